/*
 * Builds the popup's age and parents' gates, which turn presses into numbers that the script reads
 * through scriptProperty(). The parents' task has its art from construction, while the age entries
 * and the year wheel build theirs when first added to the stage and throw if ageAdult is set
 * before that. In the age entries a key press changes entry_ and refresh() derives the public
 * values from it. In the wheel, presses set a mode and frame() turns held time or pointer offset
 * into year steps.
 */
#include "game/privacy/elements/VobGates.h"

#include <algorithm>
#include <ctime>

#include "game/privacy/ScriptText.h"
#include "runtime/art/Library.h"
#include "runtime/core/Random.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::privacy {

namespace {

// Never returns null: when the library lacks the symbol an empty clip stands in, so lookups of its
// parts find nothing and the callers skip them.
std::shared_ptr<rt::MovieClip> makeArt(const std::string& name) {
    auto art = rt::art::Library::instance().createAs<rt::MovieClip>(name);
    if (!art) art = std::make_shared<rt::MovieClip>();
    art->setName("mc");
    return art;
}

// Gives null for a null parent, for one that is no container and for a missing child, so callers
// need to test just the result.
std::shared_ptr<rt::TextField> field(const rt::DisplayObjectPtr& in, const std::string& name) {
    auto* c = in ? in->asContainer() : nullptr;
    return c ? c->child<rt::TextField>(name) : nullptr;
}

int clampAge(int v) { return std::clamp(v, 0, kMaxAge); }
int clampErrors(int v) { return std::clamp(v, 0, kMaxErrors); }

// Whole number from 0 to n - 1, equal chances.
int draw(int n) { return rt::Random::global().nextInt(n); }

// The default format colours text set later and the range call recolours the characters already
// there; a lasting colour needs both.
void setTextColour(rt::TextField& tf, std::uint32_t colour) {
    rt::TextFormat f = tf.defaultTextFormat();
    f.color = colour;
    tf.setDefaultTextFormat(f);
    tf.setTextFormat(f, 0, tf.length());
}

}  // namespace

// ---- parents' task ----

VobParentsTask::VobParentsTask() {
    setClassName("VobParentsTask");
    mc = makeArt("McParentsTask");
    addChild(mc);
    if (auto w = field(mc, "txt_wrong")) w->setVisible(false);
    mcListener_ = mc->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) { answer(e); });
    makeTask();
}

void VobParentsTask::dispose() {
    if (mc && mcListener_) mc->removeEventListener(mcListener_);
    mcListener_ = 0;
    if (mc && mc->parent() == this) removeChild(mc);
    mc.reset();
    VobEf::dispose();
}

// Without art, as after dispose(), this does nothing and result keeps its old value.
void VobParentsTask::makeTask() {
    if (!mc) return;
    auto task = field(mc, "txt_task"), x = field(mc, "txt_X");
    int lowDecoy = 0;
    if (version_ == 2) {
        // X is 11 to 60 and l at most 98. Draws of 9 and 15 give r = 20 and l = 35, shown as "35 -
        // X = 15".
        int r = 11 + draw(50);
        int l = r + draw(39);
        result = r;
        if (task) task->setText(std::to_string(l) + " - X = " + std::to_string(l - r));
        if (x) x->setText("X=?");
        if (task && x) task->setY(x->y() - 70);
        lowDecoy = 11;
    } else {
        int a = 1 + draw(9), b = 1 + draw(9);
        result = a * b;
        if (task) task->setText(std::to_string(a) + " x " + std::to_string(b) + " = ");
        if (x) x->setText("");
        if (task && x) task->setY(x->y() - 35);
    }
    // Decoys run from lowDecoy to 99. In a difference task 11 + draw(89) gives 11 to 99, so no
    // decoy lies below the smallest possible X and gives itself away.
    for (int i = 5; i >= 0; --i) {
        auto tf = field(mc->getChildByName("b" + std::to_string(i)), "txt");
        if (!tf) continue;
        tf->setText(std::to_string(lowDecoy + draw(100 - lowDecoy)));
        tf->setMouseEnabled(false);
    }
    // Written after the decoys, so that none of them can replace the right answer. A decoy may
    // equal the result by chance; it then counts as right too, because answer() compares numbers
    // and not buttons.
    if (auto tf = field(mc->getChildByName("b" + std::to_string(draw(6))), "txt")) tf->setText(std::to_string(result));
}

// Sets state to 1 for a right answer, 2 for a wrong one with tries left and 3 once errorK reaches
// errorMax. With errorMax 2 the first wrong press shows txt_wrong and a new task, and the second
// gives state 3 and leaves the task as it is. A press outside the answer buttons changes nothing.
void VobParentsTask::answer(rt::Event& e) {
    // The answer button is the clip of the art that holds a `txt` part, at or above the target.
    auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
    std::shared_ptr<rt::TextField> tf;
    // The climb ends at this element, and mc itself is passed over, so only a clip inside the art
    // can count as a button.
    for (auto* o = target; o && o != this; o = o->parent()) {
        if (o != mc.get() && (tf = field(o->self(), "txt"))) break;
    }
    if (!tf) return;
    if (rt::toInt(rt::Value(tf->text())) == result && !tf->text().empty()) {
        state = 1;
        return;
    }
    errorK = clampErrors(errorK + 1);
    if (errorK < errorMax) {
        state = 2;
        if (auto w = field(mc, "txt_wrong")) w->setVisible(true);
        makeTask();
    } else {
        state = 3;
    }
}

// A new task does not reset errorK or state, so wrong answers given before the change still count.
void VobParentsTask::setVersion(int v) {
    if (v == 1 || v == 2) version_ = v;
    makeTask();
}

bool VobParentsTask::setScriptProperty(const std::string& name, const rt::Value& v) {
    if (name == "version") setVersion(scriptInt(v));
    else if (name == "errorMax") errorMax = clampErrors(scriptInt(v));
    else if (name == "state") state = scriptInt(v);
    else if (name == "errorK") errorK = clampErrors(scriptInt(v));
    else return VobEf::setScriptProperty(name, v);
    return true;
}

std::optional<rt::Value> VobParentsTask::scriptProperty(const std::string& name) {
    if (name == "state") return state;
    if (name == "result") return result;
    if (name == "errorK") return errorK;
    if (name == "errorMax") return errorMax;
    return VobEf::scriptProperty(name);
}

rt::DisplayObjectPtr VobParentsTask::scriptPart(const std::string& name) { return partIf(name, "mc", mc); }

// ---- keypad and age buttons ----

VobAgeEntry::VobAgeEntry(std::string artName) : artName_(std::move(artName)) {
    // The art waits for the stage also because setUpArt() is virtual and could not reach the
    // derived class from this constructor. The target test passes over the same event coming from
    // a child, and the mc test keeps a second adding from building the art twice.
    addedListener_ = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() != this || mc) return;
        mc = makeArt(artName_);
        addChild(mc);
        setUpArt();
        refresh();
    });
}

// With the listener gone, adding the element to a stage again does not rebuild the art.
void VobAgeEntry::dispose() {
    if (addedListener_) removeEventListener(addedListener_);
    addedListener_ = 0;
    if (mc && mc->parent() == this) removeChild(mc);
    mc.reset();
    VobEf::dispose();
}

// A key without a "txt" part still works, only unlabelled.
bool VobAgeEntry::key(const std::string& name, const std::string& label, std::function<void()> onPress) {
    auto button = mc ? mc->child<rt::DisplayObjectContainer>(name) : nullptr;
    if (!button) return false;
    if (auto tf = button->child<rt::TextField>("txt")) {
        tf->setText(label);
        tf->setMouseEnabled(false);
    }
    button->addEventListener(rt::MouseEvent::MOUSE_DOWN, [fn = std::move(onPress)](rt::Event&) { fn(); });
    return true;
}

// Derives the public values from entry_, so every change of the entry must be followed by this
// call. An empty entry gives yearUser 0 and correctValue 0, "7" gives 7 and 1, and "0" gives 0 and
// 0 and turns red. Here yearUser holds an age, not a year.
void VobAgeEntry::refresh() {
    yearUser = entry_.empty() ? 0 : rt::toInt(rt::Value(entry_));
    correctValue = 0;
    auto display = field(mc, "txt_age");
    if (display) {
        // The plus is only shown: entry_ stays "18", so the number read from it is not affected.
        display->setText(plusAt18_ && entry_ == "18" ? entry_ + "+" : entry_);
        setTextColour(*display, 0xCBCBCB);
    }
    if (entry_.empty()) return;
    if (yearUser < 1 || yearUser > 99) {
        if (display) setTextColour(*display, 0xFF0000);
        return;
    }
    correctValue = 1;
}

void VobAgeEntry::setAgeAdult(int v) {
    if (!mc) throw ScriptError("ageAdult needs the element on the stage");
    ageAdult_ = clampAge(v);
    refresh();
}

bool VobAgeEntry::setScriptProperty(const std::string& name, const rt::Value& v) {
    if (name == "ageAdult") setAgeAdult(scriptInt(v));
    else return VobEf::setScriptProperty(name, v);
    return true;
}

std::optional<rt::Value> VobAgeEntry::scriptProperty(const std::string& name) {
    if (name == "correctValue") return correctValue;
    if (name == "userAge" || name == "yearUser") return yearUser;
    return VobEf::scriptProperty(name);
}

rt::DisplayObjectPtr VobAgeEntry::scriptPart(const std::string& name) { return partIf(name, "mc", mc); }

VobAge9Btn::VobAge9Btn() : VobAgeEntry("McAge9") { setClassName("VobAge9Btn"); }

void VobAge9Btn::setUpArt() {
    // A missing digit ends the set-up: the higher digits already listen, but the lower ones and
    // the delete key do not.
    for (int n = 9; n >= 0; --n) {
        std::string digit = std::to_string(n);
        bool present = key("b" + digit, digit, [this, digit] {
            // A third digit is ignored; it does not push out the first.
            if (entry_.size() < 2) entry_ += digit;
            refresh();
        });
        if (!present) return;  // the keypad needs all ten digits
    }
    key("bb", "\u2190", [this] {
        if (!entry_.empty()) entry_.pop_back();
        refresh();
    });
}

VobAge20Btn::VobAge20Btn() : VobAgeEntry("McAge20") {
    setClassName("VobAge20Btn");
    plusAt18_ = true;
}

void VobAge20Btn::setUpArt() {
    // The labels run against the button numbers: b19 is "0", b1 is "18+" and b0 is "19".
    for (int n = 19; n >= 0; --n) {
        std::string label = std::to_string(19 - n);
        if (label == "18") label += "+";
        key("b" + std::to_string(n), label, [this, label] {
            // Two characters are enough to drop the plus: "18+" is stored as "18" and "5" stays
            // "5". A press replaces the entry instead of adding to it.
            entry_ = label.substr(0, 2);
            refresh();
        });
    }
    key("bb", "\u2190", [this] {
        if (!entry_.empty()) entry_.clear();
        refresh();
    });
}

// ---- year wheel ----

std::function<int()> VobScroll::currentYear = [] {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900, so 125 gives 2025.
    return local.tm_year + 1900;
};

VobScroll::VobScroll() {
    setClassName("VobScroll");
    addedListener_ = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() != this || mc) return;
        setUpArt();
    });
}

double VobScroll::pointerY() const {
    auto* st = stage();
    return st ? st->mouseY() : 0;
}

void VobScroll::setUpArt() {
    mc = makeArt("McScroll");
    addChild(mc);
    year_ = currentYear();
    frameListener_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { frame(); });
    pressListener_ = addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
        // A press on btnUp or btnDown also reaches this listener, after the button's own has set
        // the mode. Without this test the held button would turn into a drag.
        if (mode_ != Mode::None) return;
        mode_ = Mode::Drag;
        moved_ = 0;
        anchor_ = pointerY();
    });
    // The release is heard on the stage because the pointer may have left the wheel by then; a
    // missed release would leave the mode set and the years stepping.
    if (auto* st = stage()) {
        stageForListener_ = st;
        // Keyed on this element, so the stage never calls a wheel that is gone.
        upListener_ = st->addEventListener(rt::MouseEvent::MOUSE_UP, rt::ListenerKey(this, "wheelRelease"),
                                           [this](rt::Event&) { mode_ = Mode::None; });
    }
    if (auto up = mc->getChildByName("btnUp"))
        btnUpListener_ = up->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
            moved_ = 0;
            mode_ = Mode::UpHeld;
            step(-1);
        });
    if (auto down = mc->getChildByName("btnDown"))
        btnDownListener_ = down->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
            moved_ = 0;
            mode_ = Mode::DownHeld;
            step(1);
        });
    yearUser = year_ - ageAdult_;
    draw(true);
}

void VobScroll::dispose() {
    if (addedListener_) removeEventListener(addedListener_);
    if (frameListener_) removeEventListener(frameListener_);
    if (pressListener_) removeEventListener(pressListener_);
    // The raw stage pointer is used only while the element is still on that same stage; otherwise
    // the key given at registration has to cover the removal.
    if (stageForListener_ && upListener_ && stage() == stageForListener_) stageForListener_->removeEventListener(upListener_);
    if (mc) {
        if (auto up = mc->getChildByName("btnUp")) up->removeEventListener(btnUpListener_);
        if (auto down = mc->getChildByName("btnDown")) down->removeEventListener(btnDownListener_);
        if (mc->parent() == this) removeChild(mc);
    }
    addedListener_ = frameListener_ = pressListener_ = upListener_ = btnUpListener_ = btnDownListener_ = 0;
    stageForListener_ = nullptr;
    mc.reset();
    VobEf::dispose();
}

// Adds up movement once per frame and steps a year when the sum passes DRAG_SENSE. A held button
// adds 3 a frame, and since 21 is not yet more than 21, it steps on every eighth frame, at 24.
void VobScroll::frame() {
    if (mode_ == Mode::None) return;
    // The anchor stays put between steps, so the whole offset is added again each frame and a
    // larger offset steps faster. Held 5 above the anchor, the sum goes 5, 10, 15, 20, 25 and
    // steps on the fifth frame.
    if (mode_ == Mode::Drag) moved_ += anchor_ - pointerY();
    else if (mode_ == Mode::DownHeld) moved_ -= BUTTON_SPEED;
    else moved_ += BUTTON_SPEED;
    if (moved_ > DRAG_SENSE) {
        moved_ = 0;
        anchor_ = pointerY();
        step(-1);
    } else if (moved_ < -DRAG_SENSE) {
        moved_ = 0;
        anchor_ = pointerY();
        step(1);
    }
}

void VobScroll::step(int s) {
    // The first view stands between two years, so the first step picks one of them. With 2025 and
    // an adult age of 18 it shows 2007 and 2008: up takes 2007, which is already yearUser, and
    // down takes 2008.
    if (!stepped_ && s == -1) s = 0;
    stepped_ = true;
    yearMoved = true;
    // A birth year never passes the current year, so userAge() cannot go below 0 by stepping.
    yearUser = std::min(yearUser + s, year_);
    draw(false);
}

void VobScroll::draw(bool firstView) {
    auto tf = field(mc, "txt");
    if (!tf) return;
    // A year still to come becomes an empty line, not a missing one, which keeps the chosen year
    // in the middle.
    auto line = [&](int y) { return (y > year_ ? std::string() : std::to_string(y)) + "\n"; };
    if (firstView)
        tf->setText(line(yearUser) + "---\n" + line(yearUser + 1));
    else
        tf->setText(line(yearUser - 1) + line(yearUser) + line(yearUser + 1));
}

void VobScroll::setAgeAdult(int v) {
    // year_ is read only when the art is built; before that it is 0 and the start year would come
    // out as -18 for an adult age of 18.
    if (!mc) throw ScriptError("ageAdult needs the element on the stage");
    ageAdult_ = clampAge(v);
    yearUser = year_ - ageAdult_;
    draw(true);
}

bool VobScroll::setScriptProperty(const std::string& name, const rt::Value& v) {
    if (name == "ageAdult") setAgeAdult(scriptInt(v));
    else if (name == "yearMoved") yearMoved = scriptBool(v);
    else return VobEf::setScriptProperty(name, v);
    return true;
}

std::optional<rt::Value> VobScroll::scriptProperty(const std::string& name) {
    if (name == "yearMoved") return yearMoved;
    if (name == "userAge") return userAge();
    if (name == "yearUser") return yearUser;
    return VobEf::scriptProperty(name);
}

rt::DisplayObjectPtr VobScroll::scriptPart(const std::string& name) { return partIf(name, "mc", mc); }

}  // namespace game::privacy
