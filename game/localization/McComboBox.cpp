#include "game/localization/McComboBox.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "game/localization/LocalizationBase.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"

namespace game {
namespace {

constexpr std::string_view kPrefix = "[Localization] ";
constexpr double kPopupGap = 8;       // between the closed picker and the grid's first row
constexpr double kPanelMargin = 10;   // of the panel behind the grid
constexpr double kMaxCell = 100000;   // a grid cell's side, at most (far beyond any screen)

// A button's width or height cut to whole units, as the grid has always been laid out. A size that
// is not a number counts as none and one beyond any screen is held at kMaxCell, so neither the cut
// nor the grid's sums after it can overflow, whatever the art or a language's text made the button.
double cellSide(double side) { return std::isnan(side) ? 0 : std::trunc(std::clamp(side, -kMaxCell, kMaxCell)); }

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
    _closedHeight = height();
    _selectPopUp = std::make_shared<rt::Sprite>();
    _selectPopUp->setName("selectPopUp");
    _selectPopUp->setAlpha(0);
    // Hidden as well as transparent: a transparent button would still take the pointer.
    _selectPopUp->setVisible(false);
    addChild(_selectPopUp);

    // The listeners live on the picker itself, so capturing `this` is safe.
    // A press on the closed picker opens the grid; it stays open while the pointer is over the
    // picker or the grid and closes once the pointer leaves. A touch screen's pointer stays where the
    // last finger was, so the pointer merely resting over the picker (the picker shown again under
    // it) must not open a grid that would catch the child's next tap anywhere on the screen.
    // Over and out reach the picker from every child: moving between two of them gives an out and
    // an over in the same frame, and the frame's update sees where the pointer ended.
    addEventListener(rt::MouseEvent::MOUSE_OVER, [this](rt::Event&) { _pointerOver = true; });
    addEventListener(rt::MouseEvent::MOUSE_OUT, [this](rt::Event&) { _pointerOver = false; });
    addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) {
        if (isPopupPart(e.target())) return;  // the buttons answer their own taps
        // A second press on the open picker closes it again.
        if (_selectPopUp->visible() && _selectPopUpShow) closeAtOnce();
        else _selectPopUpShow = _pointerOver = true;
    });
    addEventListener(rt::Event::ADDED, [this](rt::Event& e) {
        // The engine refits its areas whenever the picker is added to the display.
        if (e.target() == this && _loc) _loc->redrawAreas();
    });
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) startUpdates();
    });
    addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() != this) return;
        stopUpdates();
        closeAtOnce();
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
    if (!_pointerOver) _selectPopUpShow = false;
    if (_selectPopUpShow) {
        if (!_selectPopUp->visible()) fitButtonNames();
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
    // The name is written when the grid is first shown (fitButtonNames): 27 fittings at start-up
    // would cost a hundred milliseconds for a grid most players never open, and a closed grid holds
    // no text.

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

    const std::size_t n = _arrBtn.size();
    _arrBtn.push_back({btn, lang});
    const std::size_t c = static_cast<std::size_t>(_flagColumnNum);
    const double w = cellSide(btn->width());
    const double h = cellSide(btn->height());
    const double row = static_cast<double>(n / c), column = static_cast<double>(n % c);
    double x = column * w;
    if (_alignment == "menuAlignmentCenter") x = (150.0 - static_cast<double>(c) * w) / 2 + column * w;
    btn->setX(x);
    btn->setY(gridTop() + row * h);
    _selectPopUp->addChildAt(btn, 0);
    drawPanel();
}

double McComboBox::gridTop() const { return _closedHeight + kPopupGap; }

void McComboBox::drawPanel() {
    if (!_panel) {
        _panel = std::make_shared<rt::Shape>();
        _panel->setName("panel");
        _selectPopUp->addChildAt(_panel, 0);
    }
    double left = 0, right = 0, bottom = gridTop();
    for (const auto& b : _arrBtn) {
        left = std::min(left, b.clip->x());
        right = std::max(right, b.clip->x() + b.clip->width());
        bottom = std::max(bottom, b.clip->y() + b.clip->height());
    }
    auto& g = _panel->graphics();
    g.clear();
    g.lineStyle(4, 0x2B2B3A);
    g.beginFill(0xEAF6FF, 0.96);
    g.drawRoundRect(left - kPanelMargin, gridTop() - kPanelMargin, right - left + 2 * kPanelMargin,
                    bottom - gridTop() + 2 * kPanelMargin, 36);
    g.endFill();
    _selectPopUp->setChildIndex(_panel.get(), 0);
}

void McComboBox::fitButtonNames() {
    if (_namesFitted || !_loc) return;
    _namesFitted = true;
    for (const auto& b : _arrBtn)
        if (auto txt = b.clip->child<rt::TextField>("txt")) _loc->writeInArea(*txt, b.lang->longName, 1, -1);
}

void McComboBox::choose(const LocLanguagePtr& lang) {
    if (_eventChangeLang) {
        auto cb = _eventChangeLang;  // the switch may redraw the picker; keep the callback alive
        cb(lang);
    }
    closeAtOnce();
}

void McComboBox::closeAtOnce() {
    _selectPopUp->setAlpha(0);
    _selectPopUp->setVisible(false);
    _selectPopUpShow = false;
    if (!stage()) _pointerOver = false;
    gotoAndStop(1);
}

bool McComboBox::isPopupPart(const rt::EventDispatcher* target) const {
    for (auto* o = dynamic_cast<const rt::DisplayObject*>(target); o; o = o->parent())
        if (o == _selectPopUp.get()) return true;
    return false;
}

void McComboBox::redrawChosenLang(const LocLanguagePtr& lang) {
    if (!lang) return;
    if (auto flag = child<rt::MovieClip>("flag"); flag && hasLabel(*flag, lang->iconLabel))
        flag->gotoAndStop(lang->iconLabel);
    if (auto txt = child<rt::TextField>("txt"); txt && _loc) {
        txt->setY(0);
        _loc->writeInArea(*txt, upper(lang->longName), 1, -1);
    }
}

std::shared_ptr<McComboBox> McComboBox::INS() {
    if (_arrBtn.size() < 2) return nullptr;
    return std::static_pointer_cast<McComboBox>(shared_from_this());
}

}  // namespace game
