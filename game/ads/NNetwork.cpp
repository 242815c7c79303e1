#include "game/ads/NNetwork.h"

#include <cstdlib>

#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/device/Definitions.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::ads {
namespace {
constexpr const char* kLog = "[NNetwork] ";
}

std::shared_ptr<NNetwork> NNetwork::create(const std::shared_ptr<rt::DisplayObjectContainer>& container) {
    auto holder = std::make_shared<NNetwork>(container);
    if (holder->_nnetworkMc) holder->_nnetworkMc->setHolder(holder);
    INS = holder;
    // Holders whose dialog left the display tree some other way (a stage that went) are let go.
    std::erase_if(shown(), [](const std::shared_ptr<NNetwork>& h) { return !h->_nnetworkMc || !h->_nnetworkMc->stage(); });
    return holder;
}

std::vector<std::shared_ptr<NNetwork>>& NNetwork::shown() {
    static std::vector<std::shared_ptr<NNetwork>> list;
    // The dialogs are display objects: let them go before the runtime's statics at exit.
    static const bool released = (std::atexit([] {
                                      INS.reset();
                                      list.clear();
                                  }),
                                  true);
    (void)released;
    return list;
}

NNetwork::NNetwork(const std::shared_ptr<rt::DisplayObjectContainer>& container) : _dsp(container) {
    _nnetworkMc = rt::art::Library::instance().createAs<NNetworkDialog>(NNetworkDialog::SYMBOL);
    if (!_nnetworkMc) rt::log(kLog, "no dialog art; nothing can be shown");
}

bool NNetwork::showing() const { return _nnetworkMc && _nnetworkMc->parent(); }

void NNetwork::showDialog() {
    auto dsp = _dsp.lock();
    if (!dsp || !_nnetworkMc || showing()) return;
    double w = dsp->width(), h = dsp->height();
    if (auto* stage = dynamic_cast<rt::Stage*>(dsp.get())) {
        w = stage->stageWidth();
        h = stage->stageHeight();
    }
    const double dw = _nnetworkMc->width(), dh = _nnetworkMc->height();
    _nnetworkMc->setX((w - dw) / 2);
    _nnetworkMc->setY((h - dh) / 2);
    rt::log(kLog, "dialog at " + std::to_string(int(_nnetworkMc->x())) + "," + std::to_string(int(_nnetworkMc->y())) +
                      " size " + std::to_string(int(dw)) + "x" + std::to_string(int(dh)) + " on " +
                      std::to_string(int(w)) + "x" + std::to_string(int(h)));
    // The cover: a fill of alpha 0 still takes hits, and presses on it go no further.
    cover_ = std::make_shared<rt::Sprite>();
    cover_->setName("nnetworkCover");
    cover_->graphics().beginFill(0x000000, 0);
    cover_->graphics().drawRect(0, 0, w, h);
    cover_->graphics().endFill();
    for (const char* type : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_UP, rt::MouseEvent::CLICK,
                             rt::MouseEvent::MOUSE_MOVE})
        cover_->addEventListener(type, [](rt::Event& e) { e.stopPropagation(); });
    dsp->addChild(cover_);
    dsp->addChild(_nnetworkMc);
    shown().push_back(shared_from_this());
}

void NNetwork::closeDialog() {
    auto keep = shared_from_this();  // the dialog's hold may be the last one
    if (_nnetworkMc && _nnetworkMc->parent()) _nnetworkMc->parent()->removeChild(_nnetworkMc.get());
    if (cover_ && cover_->parent()) cover_->parent()->removeChild(cover_.get());
    cover_.reset();
    std::erase(shown(), keep);
}

NNetworkDialog::NNetworkDialog() {
    rt::log(kLog, "NNetworkDialog");
    setName("nnetworkDialog");
    addFrameScript(1, [this] { stop(); });
    // A catalogue registered as "TranslateClass" would write the two texts; this build has none, so
    // the dialog shows its art: a wordless picture of a lost signal and a tick on its OK button.
    if (rt::device::hasDefinition("TranslateClass"))
        rt::log(kLog, "TranslateClass is defined but offers no catalogue here; the art's texts stay");
    for (const char* name : {"closeBtn", "okBtn"}) {
        auto btn = getChildByName(name);
        if (!btn) {
            rt::log(kLog, std::string("the dialog has no ") + name);
            continue;
        }
        if (auto* sp = dynamic_cast<rt::Sprite*>(btn.get())) sp->setButtonMode(true);
        btn->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { close(); });
    }
}

void NNetworkDialog::close() {
    if (auto holder = holder_.lock())
        holder->closeDialog();
    else if (parent())
        parent()->removeChild(this);
}

}  // namespace game::ads
