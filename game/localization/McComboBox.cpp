#include "game/localization/McComboBox.h"

#include <glib.h>

#include "game/localization/LocalizationBase.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/TextField.h"

namespace game {
namespace {

constexpr std::string_view kPrefix = "[Localization] ";

bool hasLabel(const rt::MovieClip& clip, const std::string& label) {
    for (const auto& [name, frame] : clip.currentLabels())
        if (name == label) return true;
    return false;
}

std::string upper(const std::string& s) {
    gchar* up = g_utf8_strup(s.c_str(), static_cast<gssize>(s.size()));
    std::string out(up);
    g_free(up);
    return out;
}

}  // namespace

McComboBox::McComboBox(LocalizationBase* loc, ChangeCallback eventChangeLang, int flagColumnNum, std::string alignment)
    : _loc(loc),
      _eventChangeLang(std::move(eventChangeLang)),
      _flagColumnNum(flagColumnNum > 0 ? flagColumnNum : 1),
      _alignment(std::move(alignment)) {
    stop();  // frame 1 closed, frame 2 open: never played
    if (auto flag = child<rt::MovieClip>("flag")) flag->stop();
    _selectPopUp = std::make_shared<rt::Sprite>();
    _selectPopUp->setName("selectPopUp");
    _selectPopUp->setAlpha(0);
    // Hidden as well as transparent: a transparent button would still take the pointer.
    _selectPopUp->setVisible(false);
    addChild(_selectPopUp);

    // The listeners live on the picker itself, so capturing `this` is safe.
    addEventListener(rt::MouseEvent::MOUSE_OVER, [this](rt::Event&) { _selectPopUpShow = true; });
    addEventListener(rt::MouseEvent::MOUSE_OUT, [this](rt::Event&) { _selectPopUpShow = false; });
    addEventListener(rt::Event::ADDED, [this](rt::Event& e) {
        // The engine refits its areas whenever the picker is added to the display.
        if (e.target() == this && _loc) _loc->redrawAreas();
    });
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) startUpdates();
    });
    addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) stopUpdates();
    });
    if (stage()) startUpdates();
}

McComboBox::~McComboBox() = default;

std::shared_ptr<McComboBox> McComboBox::create(LocalizationBase* loc, ChangeCallback eventChangeLang,
                                               int flagColumnNum, const std::string& alignment) {
    auto tl = rt::art::Library::instance().timeline("LocComboBoxMc");
    if (!tl) rt::log(kPrefix, "no art symbol 'LocComboBoxMc'; the language picker is drawn empty");
    rt::MovieClip::pushPending({tl ? tl : std::make_shared<const rt::Timeline>(), "LocComboBoxMc"});
    struct Pop {
        ~Pop() { rt::MovieClip::popPending(); }
    } pop;
    auto picker = std::make_shared<McComboBox>(loc, std::move(eventChangeLang), flagColumnNum, alignment);
    picker->setClassName("LocComboBoxMc");
    return picker;
}

void McComboBox::detachEngine() {
    _loc = nullptr;
    _eventChangeLang = nullptr;
}

void McComboBox::startUpdates() {
    if (_enterFrameId) return;
    _enterFrameId = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { update(); });
}

void McComboBox::stopUpdates() {
    if (!_enterFrameId) return;
    removeEventListener(_enterFrameId);
    _enterFrameId = 0;
}

void McComboBox::update() {
    if (!visible() || !parent()) return;
    if (_selectPopUpShow) {
        _selectPopUp->setVisible(true);
        if (_selectPopUp->alpha() < 1) _selectPopUp->setAlpha(_selectPopUp->alpha() + 0.5);
    } else if (_selectPopUp->alpha() > 0) {
        _selectPopUp->setAlpha(_selectPopUp->alpha() - 0.5);
    } else {
        _selectPopUp->setVisible(false);
    }
    gotoAndStop(_selectPopUp->visible() ? 2 : 1);
}

void McComboBox::addLang(const LocLanguagePtr& lang) {
    if (!lang) return;
    auto btn = rt::art::Library::instance().createAs<rt::MovieClip>("LocBtnMc");
    if (!btn) {
        rt::log(kPrefix, "no art symbol 'LocBtnMc'; no button for '" + lang->iconLabel + "'");
        return;
    }
    btn->stop();
    btn->setName(lang->iconLabel);
    if (auto txt = btn->child<rt::TextField>("txt"); txt && _loc) _loc->writeInArea(*txt, lang->longName, 1, 12);

    if (auto msk = btn->getChildByName("msk")) {
        std::weak_ptr<McComboBox> self = std::static_pointer_cast<McComboBox>(shared_from_this());
        std::weak_ptr<rt::MovieClip> weakBtn = btn;
        msk->addEventListener(rt::MouseEvent::CLICK, [self, lang](rt::Event&) {
            if (auto p = self.lock()) p->choose(lang);
        });
        msk->addEventListener(rt::MouseEvent::MOUSE_OVER, [weakBtn](rt::Event&) {
            if (auto b = weakBtn.lock(); b && b->currentFrame() != 2) b->gotoAndStop(2);
        });
        msk->addEventListener(rt::MouseEvent::MOUSE_OUT, [weakBtn](rt::Event&) {
            if (auto b = weakBtn.lock(); b && b->currentFrame() != 1) b->gotoAndStop(1);
        });
    } else {
        rt::log(kPrefix, "the language button has no 'msk'; '" + lang->iconLabel + "' cannot be chosen");
    }

    if (auto flag = btn->child<rt::MovieClip>("flag")) {
        if (hasLabel(*flag, lang->iconLabel)) {
            flag->gotoAndStop(lang->iconLabel);
        } else {
            rt::log(kPrefix, "flag clip missing for '" + lang->iconLabel + "'; the 'gg' flag is shown");
            if (hasLabel(*flag, "gg")) flag->gotoAndStop("gg");
            else flag->stop();
        }
    }

    const int n = static_cast<int>(_arrBtn.size());
    _arrBtn.push_back({btn, lang});
    const int c = _flagColumnNum;
    const int w = static_cast<int>(btn->width());
    const int row = n / c, column = n - c * row;
    double x = column * w;
    if (_alignment == "menuAlignmentCenter") x = (150.0 - c * w) / 2 + column * w;
    btn->setX(x);
    btn->setY(-26 - row * 23);
    _selectPopUp->addChildAt(btn, 0);
}

void McComboBox::choose(const LocLanguagePtr& lang) {
    if (_eventChangeLang) {
        auto cb = _eventChangeLang;  // the switch may redraw the picker; keep the callback alive
        cb(lang);
    }
    _selectPopUp->setAlpha(0);
    _selectPopUp->setVisible(false);
    _selectPopUpShow = false;
}

void McComboBox::redrawChosenLang(const LocLanguagePtr& lang) {
    if (!lang) return;
    if (auto flag = child<rt::MovieClip>("flag"); flag && hasLabel(*flag, lang->iconLabel))
        flag->gotoAndStop(lang->iconLabel);
    if (auto txt = child<rt::TextField>("txt"); txt && _loc) {
        txt->setY(0);
        _loc->writeInArea(*txt, upper(lang->longName), 1, 20);
    }
}

std::shared_ptr<McComboBox> McComboBox::INS() {
    if (_arrBtn.size() < 2) return nullptr;
    return std::static_pointer_cast<McComboBox>(shared_from_this());
}

}  // namespace game
