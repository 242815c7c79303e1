/*
 * Keeps the current language and brings the texts already on screen into line with it. Entries are
 * registered first, then the start choice picks one, and both that choice and later switches go
 * through changeLang(), which saves the entry, fills the dictionary and rewrites the listed
 * fields. Two lists of weak field pointers drive the rewriting: one for fields written by key, one
 * for fields fitted with a given text. Dead fields stay listed until a redraw prunes them.
 */
#include "game/localization/LocalizationBase.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "game/localization/LanguageFile.h"
#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/display/InputEvents.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/text/TextLayout.h"

namespace game {

LocalizationBase::LocalizationBase(std::string logPrefix) : _logPrefix(std::move(logPrefix)) {
    _langSizeAdditive = {{"SV", -2}, {"FR", -1}, {"PL", -1}};
}

LocalizationBase::~LocalizationBase() = default;

void LocalizationBase::addLanguage(const std::string& dataClass, const std::string& iconLabel,
                                   const std::string& shortCode, const std::string& longName) {
    auto lang = std::make_shared<const LocLanguage>(langfile::read(dataClass), iconLabel, shortCode, longName);
    _arrLang.push_back(lang);
    onLanguageAdded(lang);
}

void LocalizationBase::addLanguage(const std::string& dataClass, const std::string& iconLabel,
                                   const std::string& shortCode) {
    std::string text = langfile::read(dataClass);
    // The name has to be taken out before the text is moved into the entry on the next line.
    std::string name = textIn(text, LANGUAGE_NAME_KEY, dataClass);
    auto lang = std::make_shared<const LocLanguage>(std::move(text), iconLabel, shortCode, std::move(name));
    _arrLang.push_back(lang);
    onLanguageAdded(lang);
}

// Gives null for an unknown label, which lets a saved entry that no longer exists fall through to
// the search by code.
LocLanguagePtr LocalizationBase::languageByIcon(const std::string& iconLabel) const {
    for (const auto& l : _arrLang)
        if (l->iconLabel == iconLabel) return l;
    return nullptr;
}

int LocalizationBase::sizeAdditive(const std::string& shortCode) const {
    auto it = _langSizeAdditive.find(shortCode);
    return it == _langSizeAdditive.end() ? 0 : it->second;
}

// Settles on a two-letter code, from the store if it holds a non-empty text and otherwise from the
// device, then looks for an entry carrying it. A saved value of the wrong type is logged and
// treated as absent. Needs the entries registered beforehand.
void LocalizationBase::loadCookiesOrUseOSlangOrSetDefault() {
    if (_arrLang.empty()) {
        rt::log(_logPrefix, "no language entry registered; the language stays unchosen");
        return;
    }
    std::string code, savedEntry;
    bool fromStore = false;
    rt::Value& data = rt::SharedObject::getLocal(STORE_NAME)->data();
    if (data.is_object()) {
        auto it = data.find(STORE_FIELD);
        if (it != data.end() && it->is_string()) {
            code = it->get<std::string>();
            fromStore = !code.empty();
        } else if (it != data.end() && !it->is_null()) {
            rt::log(_logPrefix, "the saved language is not a text; ignored: " + it->dump());
        }
        auto e = data.find(STORE_ENTRY_FIELD);
        if (e != data.end() && e->is_string()) savedEntry = e->get<std::string>();
    }
    if (code.empty()) code = rt::device::languageFull();
    // Entries are compared by two upper-case letters, so "pt-BR" becomes "PT" and picks pt, not
    // br, whose code is "BR".
    if (code.size() > 2) code.resize(2);
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    LocLanguagePtr chosen;
    if (!code.empty()) {
        // The saved entry itself, when it still carries the saved code: the code alone cannot tell
        // en_us from en_uk or es_ar from Arabic, and a restart must not change the language.
        if (fromStore && !savedEntry.empty()) {
            auto e = languageByIcon(savedEntry);
            if (e && e->shortCode == code) chosen = e;
        }
        // Otherwise the last entry with the code wins (so "EN" is en_uk and "AR" Arabic).
        for (auto it = _arrLang.rbegin(); !chosen && it != _arrLang.rend(); ++it)
            if ((*it)->shortCode == code) chosen = *it;
    }
    if (!chosen) {
        if (!code.empty()) rt::log(_logPrefix, "no language entry for the code '" + code + "'; the first entry is used");
        chosen = _arrLang.front();
    }
    // This also saves the outcome, so a language taken from the device or from the fallback counts
    // as the saved choice at the next start.
    changeLang(chosen);
}

std::string LocalizationBase::languageTag(const std::string& iconLabel) {
    static const std::map<std::string, std::string> regional = {
        {"en_us", "en-US"}, {"en_uk", "en-GB"}, {"es_ar", "es-AR"}, {"es_mx", "es-MX"},
        {"br", "pt-BR"},    {"pt", "pt-PT"},    {"zh", "zh-CN"},
    };
    auto it = regional.find(iconLabel);
    return it != regional.end() ? it->second : iconLabel;
}

// The order matters: the current entry, the layout language and the dictionary must all be new
// before the fields are redrawn, since the redraw reads them. The picker hook and changeLangEvent
// come last and so see the finished switch. A null entry changes and saves nothing.
void LocalizationBase::changeLang(const LocLanguagePtr& lang) {
    if (!lang) return;
    _langNow = lang;
    auto store = rt::SharedObject::getLocal(STORE_NAME);
    rt::Value& data = store->data();
    // Fields can only be set on an object, so a store holding any other kind of value is replaced
    // by an empty one.
    if (!data.is_object()) data = rt::Value::object();
    data[STORE_FIELD] = lang->shortCode;
    data[STORE_ENTRY_FIELD] = lang->iconLabel;
    store->flush();

    // Texts are laid out in the entry's language: Japanese in Japanese glyph forms, Chinese in
    // Chinese ones, and each script with the fallback font meant for it.
    rt::text::setLanguage(languageTag(lang->iconLabel));
    parseAndFillDic(lang->strFile, "language '" + lang->iconLabel + "'");
    // Unknown keys are only reported; they do not stop the switch.
    if (const auto* keys = catalogueKeys()) {
        const std::unordered_set<std::string> known(keys->begin(), keys->end());
        for (const std::string& k : entryKeys())
            if (!known.count(k)) rt::log(_logPrefix, "language '" + lang->iconLabel + "': key not in the catalogue: " + k);
    }
    redrawTextFieldsText();
    onLanguageShown(lang);
    if (changeLangEvent) changeLangEvent();
}

// Gives null for a field that no shared pointer owns, as such a field cannot be held weakly in the
// lists. The cast is needed because the weak pointer may be typed to a base class.
std::shared_ptr<rt::TextField> LocalizationBase::owned(rt::TextField& field) const {
    auto sp = field.weak_from_this().lock();
    return sp ? std::static_pointer_cast<rt::TextField>(sp) : nullptr;
}

// The result points into the vector, so it is valid only until an entry is added or erased. An
// expired entry locks to null and cannot match a real field.
LocalizationBase::ListedText* LocalizationBase::findText(const rt::TextField& field) {
    for (auto& e : _redrawList)
        if (auto f = e.field.lock(); f.get() == &field) return &e;
    return nullptr;
}

LocalizationBase::ListedArea* LocalizationBase::findArea(const rt::TextField& field) {
    for (auto& e : _redrawListAreas)
        if (auto f = e.field.lock(); f.get() == &field) return &e;
    return nullptr;
}

const LocalizationBase::TextRecord* LocalizationBase::textRecord(const rt::TextField& field) const {
    // The cast only lets the const query share the search, which changes nothing.
    auto* e = const_cast<LocalizationBase*>(this)->findText(field);
    return e ? &e->rec : nullptr;
}

const LocalizationBase::AreaRecord* LocalizationBase::areaRecord(const rt::TextField& field) const {
    auto* e = const_cast<LocalizationBase*>(this)->findArea(field);
    return e ? &e->rec : nullptr;
}

// Counts the live entries, not the vector's size, because expired ones remain until the next
// redraw.
std::size_t LocalizationBase::redrawListSize() const {
    return static_cast<std::size_t>(
        std::count_if(_redrawList.begin(), _redrawList.end(), [](const ListedText& e) { return !e.field.expired(); }));
}

std::size_t LocalizationBase::redrawAreasSize() const {
    return static_cast<std::size_t>(std::count_if(_redrawListAreas.begin(), _redrawListAreas.end(),
                                                  [](const ListedArea& e) { return !e.field.expired(); }));
}

void LocalizationBase::redrawTextFieldsText() {
    // A copy: a rewrite must not see the list change under it.
    std::vector<std::weak_ptr<rt::TextField>> fields;
    fields.reserve(_redrawList.size());
    for (const auto& e : _redrawList) fields.push_back(e.field);
    // Runs from the last listed field to the first. The empty key and the 0 are placeholders: a
    // recorded field uses its own key and line limit.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (auto f = it->lock()) locText(*f, "", 0, false);
    std::erase_if(_redrawList, [](const ListedText& e) { return e.field.expired(); });
    redrawAreas();
}

void LocalizationBase::redrawAreas() {
    std::vector<std::weak_ptr<rt::TextField>> fields;
    fields.reserve(_redrawListAreas.size());
    for (const auto& e : _redrawListAreas) fields.push_back(e.field);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        auto f = it->lock();
        if (!f) continue;
        // The entry is looked up afresh for each field and not used after writeInArea(), which may
        // change the list and leave the pointer dangling.
        const ListedArea* e = findArea(*f);
        // Refit what the field shows; when that is still the last fitted text, start again from the
        // text as it was handed in, so the breaks of an earlier fitting do not stay.
        std::string text = f->text();
        // If "PLAY NOW" was fitted as two lines and the field still shows those, fitting restarts
        // from "PLAY NOW". If other code has since set the field's text, that newer text is fitted
        // instead.
        if (e && text == e->rec.fittedText) text = e->rec.givenText;
        // The 0 and -1 give way to the recorded line limit and start size.
        writeInArea(*f, text, 0, -1);
    }
    std::erase_if(_redrawListAreas, [](const ListedArea& e) { return e.field.expired(); });
}

void LocalizationBase::removeFromAreas(const rt::TextField& field) {
    // Entries whose field has died do not match here; redrawAreas() prunes them.
    std::erase_if(_redrawListAreas, [&](const ListedArea& e) {
        auto f = e.field.lock();
        return f.get() == &field;
    });
}

void LocalizationBase::mcToBtn(rt::MovieClip& clip) {
    const rt::ListenerKey over{&clip, "locBtnMode"};
    // The keyed listener doubles as the mark that the clip was set up, so no separate flag is
    // needed.
    if (clip.hasListenerKey(rt::MouseEvent::MOUSE_OVER, over)) return;  // already a hover button
    clip.setButtonMode(true);
    clip.setUseHandCursor(true);
    // With the children out of mouse handling, the clip itself is the target wherever the pointer
    // is over it.
    clip.setMouseChildren(false);
    // The listeners live on the clip itself, so capturing it is safe.
    clip.addEventListener(rt::MouseEvent::MOUSE_OVER, over, [&clip](rt::Event&) { clip.gotoAndStop(2); });
    clip.addEventListener(rt::MouseEvent::MOUSE_OUT, rt::ListenerKey{&clip, "locBtnModeOut"},
                          [&clip](rt::Event&) { clip.gotoAndStop(1); });
}

void LocalizationBase::redrawEveryNseconds(double seconds, int framesPerSecond) {
    // Seconds become whole frames, with any fraction cut: 2 seconds at 30 frames per second give
    // 60. A second call replaces the entry, since the key is fixed.
    _redrawStack["RedrawEveryNSec"] = {0, static_cast<long long>(seconds * framesPerSecond), 999999999};
}

}  // namespace game
