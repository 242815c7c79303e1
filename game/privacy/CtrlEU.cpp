/*
 * Applies a consent script to a table of typed values and to the popups built from its text. parse
 * takes the parameters in order, runs the onStart commands, keeps the popup group and, while
 * int_agree is unset, shows the first popup. Commands go from parseCmdList through parseCmd to
 * doResult, which writes a value, saves, or moves on with goto; goto=game stores the table, calls
 * the formsClosed hook and takes the popups down. Presses and frames feed commands into the same
 * path. Run and Depth bound that work with shared counters, and the generation number tells a
 * half-built popup that it has been replaced.
 */
#include "game/privacy/CtrlEU.h"

#include <cctype>
#include <cmath>

#include "game/privacy/AdvertConsent.h"
#include "game/privacy/ConsentReport.h"
#include "game/privacy/ScriptText.h"
#include "game/privacy/TypedValues.h"
#include "game/privacy/elements/VobEf.h"
#include "game/privacy/elements/VobGates.h"
#include "game/privacy/elements/VobVisual.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/net/Http.h"

namespace game::privacy {

// Owning pointer to the current controller: make puts a new one here, and the old one then lives
// only as long as someone else holds it.
std::shared_ptr<CtrlEU> CtrlEU::INS;

// It has no popup group, so it shows nothing: it sets its values and goes straight to the game.
// int_callback is written as 0 before goto=game, so toGame finds it set and does not raise it to
// 1, and no report falls due.
const char* const CtrlEU::kBuiltInScript =
    "btnMainConsent.scaleX:'0', onStart:'int_callback=0; int_iba=0; int_age=null; str_country=null; "
    "int_agree=null; int_coppa=1; int_coppa_wr=1; int_coppa_eu=1; int_parental_check=0; "
    "int_fundingchoice=1; int_skip_fundingchoice=1; goto=game;'";

namespace {

constexpr const char* kLog = "[CtrlEU] ";

// The script's own failure lines: a tab, "!!!", a tab and the message.
void failLine(const std::string& msg) { rt::debugLine("\t!!!\t[CtrlEU]:" + msg); }

// Outside text (names and values of the script, messages that quote them) in a debug line.
std::string q(const std::string& text) { return rt::quoteOutside(text); }
std::string q(const std::exception& e) { return rt::quoteOutside(e.what(), 400); }

// A symbol the library cannot supply gives an empty clip, so the callers can use the result
// without a null check.
std::shared_ptr<rt::MovieClip> makeClip(const std::string& symbol, const std::string& name) {
    auto clip = rt::art::Library::instance().createAs<rt::MovieClip>(symbol);
    if (!clip) clip = std::make_shared<rt::MovieClip>();
    clip->setName(name);
    return clip;
}

// The kind is the part of the element name before its first underscore, so "btn_ok" asks for "btn"
// and gets a VobButton. An unknown kind gives nullptr, which makeElement turns into a ScriptError.
rt::DisplayObjectPtr makeElmClass(const std::string& kind) {
    if (kind == "ctrl") return std::make_shared<VobEf>();
    if (kind == "pic") return std::make_shared<VobPicture>();
    if (kind == "vec") return std::make_shared<VobVector>();
    if (kind == "txt") return std::make_shared<VobText>();
    if (kind == "btn") return std::make_shared<VobButton>();
    if (kind == "scroll") return std::make_shared<VobScroll>();
    if (kind == "prtask") return std::make_shared<VobParentsTask>();
    if (kind == "agebtns9") return std::make_shared<VobAge9Btn>();
    if (kind == "agebtns20") return std::make_shared<VobAge20Btn>();
    return nullptr;
}

}  // namespace

// Counts a nesting level for as long as it lives; one level too many is the run's fault.
struct CtrlEU::Depth {
    int& d;
    Depth(CtrlEU& c, int& depth, int max, const char* what, const char* fault) : d(depth) {
        // Checked before the increment: a constructor that throws gets no destructor call, so a
        // refused level must not have been counted. With max at 3, three levels can be open and
        // the fourth throws.
        if (d >= max) {
            std::string deeper = " nested deeper than " + std::to_string(max);
            c.noteFault(fault + deeper);
            throw ScriptError(what + deeper);
        }
        ++d;
    }
    ~Depth() { --d; }
    // A copy would lower the counter a second time on its way out.
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

// One run of the script: its application, a press, a frame's pass or a command text run from
// outside. The outermost opens it with a fresh budget and a clear fault, and when it ends tells the
// kit, which looks at how the run left the popups.
struct CtrlEU::Run {
    CtrlEU& c;
    // True only for the Run that found none open. Nested ones leave the budgets alone, so a popup
    // shown from a command draws on the same allowance as the command list that asked for it.
    bool outer;
    explicit Run(CtrlEU& ctrl) : c(ctrl), outer(!ctrl.running_) {
        if (!outer) return;
        c.running_ = true;
        c.commandsLeft_ = kMaxCommandsPerRun;
        c.popupsLeft_ = kMaxPopupsPerRun;
        c.elementsLeft_ = kMaxElementsPerRun;
        c.runFault_.clear();
    }
    ~Run() {
        if (!outer) return;
        // Cleared before the hook is called, so a script applied from inside the hook opens a run
        // of its own, with full budgets and its own report at the end.
        c.running_ = false;
        if (!c.hooks.runEnded) return;
        // Nothing may leave this destructor: it can run while a ScriptError is already unwinding,
        // and a second exception would end the program.
        try {
            auto keep = c.self();  // the kit may replace the popups; the controller stays
            c.hooks.runEnded();
        } catch (const std::exception& e) {
            log_trace(std::string("after a run of the script: ") + q(e));
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

void CtrlEU::noteFault(const std::string& words) {
    // The first fault wins, since later ones in the same run are often its consequences. The next
    // outermost run clears it.
    if (runFault_.empty()) runFault_ = words;
}

void CtrlEU::log_trace(const std::string& msg) { rt::log(kLog, msg); }

std::shared_ptr<CtrlEU> CtrlEU::make(bool loadPrev) {
    auto c = std::make_shared<CtrlEU>(loadPrev);
    INS = c;
    return c;
}

CtrlEU::CtrlEU(bool loadPrev) {
    setName("ctrlEU");
    setClassName("CtrlEU");
    // Set before load, which replaces it only when the store holds a script that is not empty.
    defaultSettingsData = kBuiltInScript;
    if (loadPrev) load();
    btnMainPrivacy_ = makeClip("BtnMainPrivacy", "btnMainPrivacy");
    btnMainConsent_ = makeClip("BtnMainConsent", "btnMainConsent");
    btnMainPrivacy_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
        if (hooks.showPrivacy) hooks.showPrivacy();
    });
    btnMainConsent_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { showSettings(); });
    // Scale 0 keeps the Consent button out of sight until a script gives it a size. BtnConfig
    // picks its menu layout by the same test, scaleX above 0.
    btnMainConsent_->setScaleX(0);
    bgShadow_ = makeClip("McBgCover", "bgShadow");
    curPopUp_ = std::make_shared<VobPopup>();
    addChild(curPopUp_);
    // Lets commands address the popup container as "this", for example "this.x=10". removeCurPopup
    // puts the entry back each time it empties the table.
    elements_.emplace_back("this", curPopUp_);
}

CtrlEU::~CtrlEU() = default;

// ---- store ----

void CtrlEU::load() {
    auto store = rt::SharedObject::getLocal(saveName_);
    rt::Value& data = store->data();
    // An empty or non-text entry leaves the script that is already set in place.
    if (auto it = data.find("defaultSettingsData"); it != data.end() && it->is_string() && !it->get<std::string>().empty())
        defaultSettingsData = it->get<std::string>();
    if (auto it = data.find("level"); it != data.end()) {
        if (it->is_object()) {
            dicVal_ = *it;
            // From here setInTable writes to the store's table as well. With no usable table in
            // the store the flag stays false until the first save.
            linked_ = true;
        } else {
            log_trace("the stored table is not a table; it is left out");
        }
    }
}

void CtrlEU::flushStore() {
    if (!rt::SharedObject::getLocal(saveName_)->flush()) log_trace("the consent store could not be written out");
}

void CtrlEU::save() {
    // Copies the whole table, which also brings in values set before the two were linked. After
    // that single writes keep them in step.
    rt::SharedObject::getLocal(saveName_)->data()["level"] = dicVal_;
    linked_ = true;
    flushStore();
}

CtrlEU::Kept CtrlEU::keep() const {
    // Takes the table, the link flag, the script and the store's data together. restore needs all
    // four: putting back the table alone would leave the store holding the newer values.
    return {dicVal_, linked_, defaultSettingsData, rt::SharedObject::getLocal(saveName_)->data()};
}

void CtrlEU::restore(const Kept& kept) {
    dicVal_ = kept.table;
    linked_ = kept.linked;
    defaultSettingsData = kept.script;
    rt::SharedObject::getLocal(saveName_)->data() = kept.store;
    // Writes the earlier state out at once, so the next start reads it rather than the one just
    // undone.
    flushStore();
}

// ---- typed values ----

rt::Value CtrlEU::getVal(const std::string& name) const {
    // The name decides the type. A name of no known type, a missing entry and a stored null all
    // read as null, so callers cannot tell them apart, and "unset" covers all three.
    auto type = typeOfName(name);
    if (!type) return nullptr;
    auto it = dicVal_.find(name);
    if (it == dicVal_.end() || it->is_null()) return nullptr;
    return convertTo(*type, *it);
}

// Stores the value as given, without the conversion setVal makes, and does not flush: the change
// is written out with the next flushStore.
void CtrlEU::setInTable(const std::string& name, const rt::Value& stored) {
    dicVal_[name] = stored;
    // Once loaded or saved, the store's table is the table itself.
    if (linked_) rt::SharedObject::getLocal(saveName_)->data()["level"][name] = stored;
}

void CtrlEU::setVal(const std::string& name, const rt::Value& value) {
    auto type = typeOfName(name);
    if (!type) return;
    // A null is stored as an entry of its own, so the name stays in the table while getVal reads
    // it as unset. A name of no known type was dropped above without a word.
    setInTable(name, writesNull(value) ? rt::Value(nullptr) : convertTo(*type, value));
}

// ---- the consent report ----

void CtrlEU::makeCallbackToServer(bool checkCallBackVar) {
    // With the check on, the report goes out only while int_callback is the integer 1, the value
    // toGame sets when the forms close for the first time. With it off, the report goes out
    // whatever the flag says.
    if (checkCallBackVar) {
        auto it = dicVal_.find("int_callback");
        if (it == dicVal_.end() || !it->is_number_integer() || it->get<std::int64_t>() != 1) return;
    }
    std::string base = hooks.consentBase ? hooks.consentBase() : "";
    if (base.empty()) {
        log_trace("no consent service address; the report is not sent");
        return;
    }
    // The answer may come after this controller has been replaced. A weak pointer lets it go, and
    // the late answer is then ignored.
    std::weak_ptr<CtrlEU> weak = selfAs<CtrlEU>();
    rt::net::Http::instance().get(reportAddress(base, dicVal_), [weak](const rt::net::Response& r) {
        auto self = weak.lock();
        if (!self) return;
        if (!r.ok()) {
            // Only an answer of the service counts; the report stays due for the next start.
            log_trace("the consent report was not taken (" + (r.status ? "HTTP " + std::to_string(r.status) : std::string("no answer")) + ")");
            return;
        }
        // Set to 0 rather than null: toGame raises the flag only when it is unset, so a report
        // already taken does not fall due again when the forms close later.
        self->setInTable("int_callback", 0);
        self->save();
    });
}

// ---- applying a script ----

bool CtrlEU::parse(const std::string& text) {
    // Returns false only for a script refused by its size. A script that stops halfway or has
    // broken braces still returns true, with the trouble kept in runFault_.
    Run run(*this);
    if (text.size() > kMaxScriptBytes) {
        log_trace("a script of " + std::to_string(text.size()) + " bytes is refused (more than " +
                  std::to_string(kMaxScriptBytes / 1024) + " KB)");
        noteFault("is longer than " + std::to_string(kMaxScriptBytes / 1024) + " KB");
        return false;
    }
    // Asked before the script is applied, because its start commands may set int_agree themselves.
    // Once the user has answered, a new script is applied but no longer replaces the stored one.
    if (getVal("int_agree").is_null()) {
        defaultSettingsData = text;
        rt::SharedObject::getLocal(saveName_)->data()["defaultSettingsData"] = text;
        flushStore();
    }
    // Must be set before the start commands run, since makePopup does nothing while it is false.
    parsed_ = true;
    auto [params, group] = script::splitGroup(text);
    bool unclosed = false;
    // Pairs take effect in the order written: a parameter ahead of onStart is in place when the
    // commands run, one after it is not. An onStart that throws ends the whole parse, while any
    // other failing parameter is only skipped.
    for (const auto& pair : script::pairs(params, &unclosed)) {
        if (pair.name == "onStart") {
            try {
                parseCmdList(pair.value);
            } catch (const std::exception& e) {
                log_trace("the start commands stopped: " + q(e));
                noteFault("stopped in its start commands (" + q(e) + ")");
                return true;
            }
            continue;
        }
        try {
            setPath(*this, pair.name, rt::Value(pair.value));
        } catch (const std::exception&) {
            failLine("mainParse: no parameter in element '" + q(pair.name) + "'");
        }
    }
    if (unclosed) {
        log_trace("a quote of the parameters is not closed; the rest is skipped");
        noteFault("has a quote of the parameters that is not closed");
    }
    screenSizeStretch();
    // Less than two characters cannot hold even an empty pair of braces.
    if (group.size() < 2) return true;
    // Read level by level, each a scan; a text nested this deep is no popup group.
    if (script::braceDepth(group) > kMaxBraceDepth) {
        std::string deeper = "braces deeper than " + std::to_string(kMaxBraceDepth);
        log_trace("the popup group nests " + deeper + "; no popups read");
        noteFault("nests " + deeper);
        return true;
    }
    bool unbalanced = false;
    auto groups = script::objects(group, &unbalanced);
    if (groups.empty()) {
        log_trace(unbalanced ? "the popup group's braces are not balanced; no popups read" : "the popup group is empty");
        if (unbalanced) noteFault("has popup braces that are not balanced");
        return true;
    }
    if (unbalanced) noteFault("has popup braces that are not balanced");
    // The group has two levels: the first outer object is the group itself, and the objects in its
    // body are the popups, kept as name and text until makePopup builds one.
    popups_ = script::objects(groups.front().body, &unbalanced);
    if (unbalanced) {
        log_trace("a popup's braces are not balanced; the popups after it are skipped");
        noteFault("has popup braces that are not balanced");
    }
    // Read again after the start commands: a script that sets int_agree in onStart keeps its
    // popups for later use but shows none now.
    if (!getVal("int_agree").is_null()) return true;
    if (popups_.empty()) return true;
    try {
        makePopup(popups_.front().name);
    } catch (const std::exception& e) {
        log_trace("the first popup stopped: " + q(e));
    }
    return true;
}

std::vector<ScriptObject> CtrlEU::parseObj(const std::string& text) const { return script::objects(text); }

void CtrlEU::screenSizeStretch() {
    auto* st = stage();
    if (!st) return;
    // The scale and position are taken once, before the first stretch, and later calls work from
    // them. With a base scale of 1 and a size of 1.5, a second script gives 1.5 again, not 2.25.
    if (!baseKept_) {
        baseScaleY_ = curPopUp_->scaleY();
        baseX_ = curPopUp_->x();
        baseKept_ = true;
    }
    auto [w, h] = hooks.screenPixels ? hooks.screenPixels() : std::pair<int, int>{st->stageWidth(), st->stageHeight()};
    // A size of zero would make the ratio below zero, infinite or undefined.
    if (w <= 0 || h <= 0) return;
    double a = double(w) / double(h);
    double size = hooks.popupSize ? hooks.popupSize() : 1.0;
    // Scaled from the unscaled container, so a second script does not grow the popups again.
    curPopUp_->setScaleY(baseScaleY_ * size);
    // The width is corrected by the stage's aspect over the screen's. When the two are equal both
    // scales match; on a screen twice as wide relative to its height, the horizontal scale is
    // halved.
    curPopUp_->setScaleX(curPopUp_->scaleY() * aspectStageWH / a);
    curPopUp_->setX(baseX_ * curPopUp_->scaleX());
}

void CtrlEU::popupXY(double x, double y) {
    // Does not touch the kept base position, so a later screenSizeStretch sets x again from baseX_
    // but leaves this y.
    curPopUp_->setX(x);
    curPopUp_->setY(y);
}

// ---- popups ----

rt::DisplayObjectPtr CtrlEU::element(const std::string& name) const {
    for (const auto& [n, el] : elements_)
        if (n == name) return el;
    return nullptr;
}

rt::DisplayObjectPtr CtrlEU::scriptPart(const std::string& name) {
    if (name == "btnMainPrivacy") return btnMainPrivacy_;
    if (name == "btnMainConsent") return btnMainConsent_;
    return nullptr;
}

namespace {

// The object can take the pointer: shown all the way up, with an area that lies on the stage.
bool canBeHit(const rt::DisplayObject& obj) {
    auto* st = obj.stage();
    if (!st) return false;
    for (const rt::DisplayObject* o = &obj; o; o = o->parent())
        if (!o->visible()) return false;
    rt::Rect b = obj.getBounds(st);
    // Written as a negated test so that a NaN size is refused along with zero and negative ones.
    // The area must also overlap the stage: on a stage 1280 wide, x = 1279 passes and x = 1280
    // does not.
    if (!(b.width > 0 && b.height > 0)) return false;
    return b.x < st->stageWidth() && b.y < st->stageHeight() && b.x + b.width > 0 && b.y + b.height > 0;
}

}  // namespace

std::string CtrlEU::deadEnd() const {
    // Empty means no dead end: either no popups are up, or at least one element that can be hit
    // leads on. Otherwise the words returned describe the stuck popup in the form noteFault uses.
    if (!efInited_) return "";
    bool watched = false;  // per-frame commands may watch a control's state and lead on
    for (const auto& [name, el] : elements_)
        if (auto* ef = dynamic_cast<IPopupEnterFramable*>(el.get()); ef && ef->onEf() && !ef->onEf()->empty())
            watched = true;
    for (const auto& [name, el] : elements_) {
        auto* vob = dynamic_cast<VobEf*>(el.get());
        if (!vob || !canBeHit(*vob)) continue;
        // A control that runs no commands itself counts only if some element has per-frame
        // commands, which could react to its state.
        if (vob->runsCommandsOnPress() || (watched && vob->isControl())) return "";
    }
    return "shows popup '" + q(currentPopup_) + "' with nothing to press";
}

void CtrlEU::startEf() {
    if (efInited_) return;
    // Also serves as the sign that popups are up: deadEnd and enterFrame both read it, and stopEf
    // clears it.
    efInited_ = true;
    efListener_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { enterFrame(); });
}

void CtrlEU::stopEf() {
    if (efListener_) removeEventListener(efListener_);
    efListener_ = 0;
    efInited_ = false;
}

void CtrlEU::removeCurPopup() {
    // The table is emptied and given its "this" entry before anything is disposed, so a lookup
    // made during disposal finds no dying element. The local copy keeps the elements alive until
    // the function ends.
    auto old = std::move(elements_);
    elements_.clear();
    elements_.emplace_back("this", curPopUp_);
    for (auto& [name, el] : old)
        if (name != "this")
            if (auto* e = dynamic_cast<IPopupElement*>(el.get())) e->dispose();
    curPopUp_->dispose();
}

void CtrlEU::makePopup(const std::string& name) {
    if (!parsed_) return;
    Run run(*this);
    // Depth catches popups that open one another while being built; the count below also catches a
    // long chain of them one after another in the same run.
    Depth depth(*this, gotoDepth_, kMaxGotoDepth, "popups shown from popups being built", "shows popups from popups");
    if (--popupsLeft_ < 0) {
        std::string more = "more than " + std::to_string(kMaxPopupsPerRun) + " popups";
        noteFault("shows " + more + " at once");
        throw ScriptError(more + " in one run");
    }
    currentPopup_ = name;
    if (auto* p = parent()) p->addChild(self());
    // The shadow goes in before the container so that it lies beneath the popup.
    addChild(bgShadow_);
    addChild(curPopUp_);
    startEf();
    removeCurPopup();
    // A goto met while building calls makePopup again and raises the number. If this popup is 5
    // and its second element goes elsewhere, the counter reads 6 and the remaining elements of 5
    // are dropped.
    unsigned generation = ++popupGeneration_;
    const ScriptObject* body = nullptr;
    for (const auto& p : popups_)
        if (p.name == name) {
            // The first popup of that name is used when the script holds several.
            body = &p;
            break;
        }
    if (!body) {
        failLine("findBody >> no key in arr " + q(name));
        noteFault("goes to no popup '" + q(name) + "'");
        if (!hooks.runEnded) {
            // A missing popup would leave the shadow over an empty popup: with no kit to judge the
            // run, the popups close, and on a first run the built-in values stand in so that the
            // game goes on.
            dispose();
            if (getVal("int_agree").is_null()) {
                log_trace("the popups close: no popup '" + q(name) + "'; the built-in script stands in");
                parse(kBuiltInScript);
            }
        }
        // Thrown even when the built-in script has just run, so the commands after the failed goto
        // are not carried out.
        throw ScriptError("no popup '" + q(name) + "'");
    }
    // A copy: a script applied meanwhile may replace the kept popups.
    std::string text = body->body;
    for (const auto& obj : script::objects(text)) {
        makeElement(obj.name, obj.body, generation);
        if (generation != popupGeneration_) return;  // a goto in the element replaced this popup
    }
}

void CtrlEU::makeElement(const std::string& name, const std::string& block, unsigned generation) {
    if (--elementsLeft_ < 0) {
        std::string more = "more than " + std::to_string(kMaxElementsPerRun) + " elements";
        noteFault("makes " + more + " at once");
        throw ScriptError(more + " in one run");
    }
    // Only the first underscore splits, so "pic_big_logo" is of kind "pic" and keeps its full name
    // for lookups.
    auto cut = name.find('_');
    if (cut == std::string::npos) throw ScriptError("element '" + q(name) + "' has no kind (no '_')");
    auto el = makeElmClass(name.substr(0, cut));
    if (!el) throw ScriptError("element '" + q(name) + "' is of no known kind");
    el->setName(name);
    curPopUp_->addChild(el);
    // A repeated name points the existing entry at the newer element, so commands reach that one
    // and the table holds no name twice. The entry is made before the parameters are applied, so
    // commands they run can already address the element.
    bool replaced = false;
    for (auto& [n, e] : elements_)
        if (n == name) {
            e = el;
            replaced = true;
        }
    if (!replaced) elements_.emplace_back(name, el);
    for (const auto& pair : script::pairs(block)) {
        // One bad parameter is written to the log and the rest still apply.
        try {
            setPath(*el, pair.name, rt::Value(pair.value));
        } catch (const std::exception& e) {
            failLine("no parameter in element '" + q(name) + "'->" + q(pair.name));
            log_trace("  " + q(e));
        }
        if (generation != popupGeneration_) return;
    }
}

void CtrlEU::enterFrame() {
    Run run(*this);
    // Commands may replace or empty elements_ while this loop runs. The copy keeps the iteration
    // valid and holds the elements alive.
    auto table = elements_;
    for (auto& [name, el] : table) {
        auto* ef = dynamic_cast<IPopupEnterFramable*>(el.get());
        if (!ef || !ef->onEf() || ef->onEf()->empty()) continue;
        // Copied because the commands may change or release the very text they came from.
        std::string text = *ef->onEf();
        try {
            parseCmdList(text);
        } catch (const std::exception& e) {
            // A failing per-frame text fails again every frame: written once.
            std::string why = q(name) + "': " + q(e);
            if (why != lastEfFailure_) log_trace("per-frame commands of '" + why);
            lastEfFailure_ = why;
            return;
        }
        // The commands just run may have closed the popups, as goto=game does; the remaining
        // elements then have nothing left to drive.
        if (!efInited_) return;
    }
}

void CtrlEU::dispose() {
    // The controller stays usable: the emptied container remains a child, and makePopup brings
    // back the listener and the shadow.
    stopEf();
    removeCurPopup();
    if (bgShadow_->parent()) bgShadow_->parent()->removeChild(bgShadow_.get());
}

void CtrlEU::gotoPopup(const std::string& name) {
    // "game" and "privacy" are taken here, so a script popup with either name cannot be reached by
    // goto.
    if (name == "game") toGame();
    else if (name == "privacy") {
        if (hooks.showPrivacy) hooks.showPrivacy();
    } else makePopup(name);
}

void CtrlEU::toGame() {
    // Must come before save, or the due report would be missing from the store at the next start.
    // A value already there, 0 included, is kept.
    if (getVal("int_callback").is_null()) setVal("int_callback", 1);
    save();
    // Called after the answers are stored and while the popups are still up.
    if (hooks.formsClosed) hooks.formsClosed();
    dispose();
}

void CtrlEU::showSettings() {
    // Stays in the table but is left out of the consent report's address.
    setVal("int_from_menu", 1);
    if (getVal("int_fundingchoice") == rt::Value(1)) {
        log_trace("show consent form from funding choice");
        if (!AdvertConsent::instance()) {
            log_trace("the consent rights are not made yet; nothing to change");
            return;
        }
        // Keyed: every later COMPLETED reloads the rights once.
        AdvertConsent::channel().addEventListener(AdvertConsent::COMPLETED, rt::ListenerKey(this, "reloadRights"),
                                                  [](rt::Event&) { reloadRights(); });
        AdvertConsent::instance()->loadConsent(3);
        return;
    }
    log_trace("show consent form normal popup");
    // Reached from a mouse listener, so a script without this popup ends in a log line instead of
    // an exception in the event dispatch.
    try {
        makePopup("popup_parents_flag");
    } catch (const std::exception& e) {
        log_trace("the consent settings stopped: " + q(e));
    }
}

// ---- commands ----

void CtrlEU::parseCmdList(const std::string& text) {
    Run run(*this);
    // Shares its counter with parseCmd, so one step of nesting takes more than one level: a list
    // of two commands opens a level for the list, one for the piece and one for the command, three
    // in all.
    Depth depth(*this, cmdDepth_, kMaxCommandDepth, "command lists", "runs command lists");
    auto list = script::pieces(text);
    if (list.empty()) return;
    if (list.size() == 1) {
        parseCmd(text);
        return;
    }
    // Each piece goes through the splitter again until it comes back as a single one, and only
    // then reaches parseCmd.
    for (const auto& piece : list) parseCmdList(piece);
}

void CtrlEU::parseCmd(const std::string& text) {
    Run run(*this);
    Depth depth(*this, cmdDepth_, kMaxCommandDepth, "command lists", "runs command lists");
    // Counts single commands over the whole run, nested lists included, so a script that keeps
    // calling itself ends even if it never nests deeply.
    if (--commandsLeft_ < 0) {
        std::string more = "more than " + std::to_string(kMaxCommandsPerRun) + " commands";
        noteFault("runs " + more + " at once");
        throw ScriptError(more + " in one run");
    }
    std::size_t open = text.find('[');
    std::size_t close = open == std::string::npos ? open : script::matching(text, open);
    // For "if(int_age>=16)[goto=game]" the bracket opens at 15, the list is "goto=game" and the
    // condition "int_age>=16". An if whose parentheses do not close does nothing.
    if (close != std::string::npos && close > open + 1) {
        std::string list = text.substr(open + 1, close - open - 1);
        if (text.find("if") != std::string::npos) {
            std::size_t po = text.find('(');
            std::size_t pc = po == std::string::npos ? po : script::matching(text, po);
            if (pc == std::string::npos) return;
            if (checkCondition(text.substr(po + 1, pc - po - 1))) parseCmdList(list);
            return;
        }
        doResult(list);
        return;
    }
    doResult(text);
}

void CtrlEU::doResult(const std::string& cmd) {
    // Splits at the first "=". Text without one is ignored, so even save needs it, as in "save=1",
    // where the right side is not used.
    std::size_t eq = cmd.find('=');
    if (eq == std::string::npos) return;
    std::string left = script::tokenBefore(cmd, eq);
    std::string right = script::tokenFrom(cmd, eq + 1);
    if (right.empty()) right = cmd;
    if (left == "save") save();
    else if (left == "goto") gotoPopup(right);
    else if (left == "tr") rt::debugLine("\t" + q(right) + " = " + q(textForm(toValue(right))));
    else if (left == "btnMainConsent") {
        btnMainConsent_->setScaleX(rt::toNumber(toValue(right)));
        // Stored unconverted: the report carries the real scale.
        setInTable("int_btn_consent", btnMainConsent_->scaleX());
    } else {
        assign(left, toValue(right));
    }
}

// The order of the tests matters. "16" is a number, "str_yes" the text "yes" and "cmd_save=1" the
// text "save=1;". Since str_ marks a literal, "str_country" gives "country"; the table's value is
// read with a prefix that names no element, as in "val.str_country".
rt::Value CtrlEU::toValue(const std::string& token) {
    if (token == "true") return true;
    if (token == "false") return false;
    if (!token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '.'))
        return rt::toNumber(rt::Value(token));
    if (token.rfind("str_", 0) == 0) return token.substr(4);
    if (token.rfind("cmd_", 0) == 0) return token.substr(4) + ";";
    std::size_t dot = token.find('.');
    if (dot != std::string::npos)
        if (auto el = element(token.substr(0, dot))) return getPath(*el, token.substr(dot + 1));
    return getVal(dot == std::string::npos ? token : token.substr(dot + 1));
}

// The left side has no literals, so "str_country" here writes the table entry. A prefix that names
// no element is dropped: "val.int_age" sets int_age.
void CtrlEU::assign(const std::string& target, const rt::Value& value) {
    std::size_t dot = target.find('.');
    if (dot != std::string::npos)
        if (auto el = element(target.substr(0, dot))) {
            setPath(*el, target.substr(dot + 1), value);
            return;
        }
    setVal(dot == std::string::npos ? target : target.substr(dot + 1), value);
}

bool CtrlEU::checkCondition(const std::string& cond) {
    // Two-character operators come first because ">=" contains ">": tried the other way round,
    // "int_age>=16" would be cut at ">" and compared with "=16".
    static const char* const ops[] = {"==", "!=", ">=", "<=", ">", "<"};
    for (const char* op : ops) {
        std::size_t at = cond.find(op);
        if (at == std::string::npos) continue;
        std::string len(op);
        rt::Value a = toValue(script::tokenBefore(cond, at));
        rt::Value b = toValue(script::tokenFrom(cond, at + len.size()));
        std::string ta = textForm(a), tb = textForm(b);
        // Equality compares text forms, while the ordering tests below compare numbers.
        if (len == "==") return ta == tb;
        if (len == "!=") return ta != tb;
        // NaN makes each ordering test false, so an unset int_age fails both "int_age>=16" and
        // "int_age<16". A script has to ask for the unset case separately.
        double x = a.is_null() ? NAN : rt::toNumber(a), y = b.is_null() ? NAN : rt::toNumber(b);
        if (len == ">=") return x >= y;
        if (len == "<=") return x <= y;
        if (len == ">") return x > y;
        return x < y;
    }
    return false;
}

}  // namespace game::privacy
