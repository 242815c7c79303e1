#include "game/ads/NNetwork.h"

#include <cstdlib>

#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::ads {
namespace {
constexpr const char* kLog = "[NNetwork] ";
}

std::shared_ptr<NNetwork> NNetwork::create(const std::shared_ptr<rt::DisplayObjectContainer>& container) {
    if (INS && INS->showing()) {
        rt::log(kLog, "the dialog already shows");
        return INS;
    }
    auto holder = std::make_shared<NNetwork>(container);
    if (holder->_nnetworkMc) holder->_nnetworkMc->setHolder(holder);
    INS = holder;
    // The dialog is a display object: let it go before the runtime's statics at exit.
    static const bool released = (std::atexit([] { INS.reset(); }), true);
    (void)released;
    return holder;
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
}

void NNetwork::closeDialog() {
    if (_nnetworkMc && _nnetworkMc->parent()) _nnetworkMc->parent()->removeChild(_nnetworkMc.get());
    if (cover_ && cover_->parent()) cover_->parent()->removeChild(cover_.get());
    cover_.reset();
}

NNetworkDialog::NNetworkDialog() {
    rt::log(kLog, "NNetworkDialog");
    setName("nnetworkDialog");
    addFrameScript(1, [this] { stop(); });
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
