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
    // The last holder is a display object's owner: let it go before the runtime's statics at exit.
    static const bool released = (std::atexit([] { INS.reset(); }), true);
    (void)released;
    INS = std::make_shared<NNetwork>(container);
    return INS;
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
    _nnetworkMc->showOn(*dsp, w, h);
}

void NNetwork::closeDialog() {
    if (_nnetworkMc) _nnetworkMc->close();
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
    // However the dialog leaves its container (its buttons, a holder, anyone), its cover goes too.
    addEventListener(rt::Event::REMOVED, [this](rt::Event& e) {
        if (e.target() == this) dropCover();
    });
}

void NNetworkDialog::showOn(rt::DisplayObjectContainer& container, double w, double h) {
    dropCover();
    // The cover dims what lies behind; a press on it goes no further.
    cover_ = std::make_shared<rt::Sprite>();
    cover_->setName(COVER_NAME);
    cover_->graphics().beginFill(0x000000, COVER_ALPHA);
    cover_->graphics().drawRect(0, 0, w, h);
    cover_->graphics().endFill();
    for (const char* type : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_UP, rt::MouseEvent::CLICK,
                             rt::MouseEvent::MOUSE_MOVE})
        cover_->addEventListener(type, [](rt::Event& e) { e.stopPropagation(); });
    container.addChild(cover_);
    container.addChild(self());
}

void NNetworkDialog::close() {
    if (parent()) parent()->removeChild(this);  // its cover goes with it
}

void NNetworkDialog::dropCover() {
    auto cover = std::move(cover_);
    if (cover && cover->parent()) cover->parent()->removeChild(cover.get());
}

}  // namespace game::ads
