/*
 * Writes catalogue texts into the text fields of art clips when a chosen frame is reached. Each
 * clip's constructor registers a frame script that stops the clip and then writes. Label clips go
 * through the root's catalogue and take their key from a fixed value or the instance name, while
 * CatalogueTextClip uses the shared catalogue and a list of fields. Whatever cannot be resolved is
 * skipped, leaving the field as it was.
 */
#include "game/shell/LabelClip.h"

#include "game/localization/LocalizationGAMETITLE.h"
#include "game/shell/GameMain.h"
#include "game/taskgame/Main.h"
#include "runtime/core/Log.h"
#include "runtime/display/Filters.h"
#include "runtime/display/TextField.h"

namespace game::shell {
namespace {
constexpr const char* kLog = "[GameMain] ";
}

LabelClip::LabelClip(int writeFrame, int maxLines, RootFrom rootFrom)
    : LabelClip(writeFrame, maxLines, rootFrom, "", "caseUp") {}

LabelClip::LabelClip(int writeFrame, int maxLines, RootFrom rootFrom, std::string key, std::string caseMode)
    : maxLines_(maxLines), rootFrom_(rootFrom), key_(std::move(key)), caseMode_(std::move(caseMode)) {
    // A clip that writes on a later frame plays its first frames before it stops there.
    addFrameScript(writeFrame, [this] {
        stop();
        write();
    });
}

void LabelClip::write() {
    rt::DisplayObject* rootObj = nullptr;
    if (rootFrom_ == RootFrom::DisplayRoot)
        rootObj = root();
    else if (auto main = taskgame::Main::INS.lock())
        rootObj = main->root();
    // The cast also covers a null rootObj, which is what remains when the tooth-task game no
    // longer exists.
    auto* root = dynamic_cast<GameMain*>(rootObj);
    auto field = child<rt::TextField>("txt");
    if (!root || !root->LOC || !field) {
        rt::log(kLog, "label clip '" + name() + "': no root catalogue or no field txt; skipped");
        return;
    }
    // A fixed key wins; otherwise the instance name is looked up, and an empty result means it is
    // no catalogue key.
    const std::string key = key_.empty() ? LocalizationGAMETITLE::constantByName(name()) : key_;
    if (key.empty()) {
        rt::log(kLog, "label clip '" + name() + "' is not a key of the catalogue; skipped");
        return;
    }
    root->locTx(*field, key, maxLines_, true, caseMode_);
}

TitleClip::TitleClip() : LabelClip(1, 1, RootFrom::DisplayRoot, LocalizationGAMETITLE::IDS_TR_GAMENAME, "caseNo") {
    // A thick, barely blurred glow reads as an outline around the bold letters.
    if (auto field = child<rt::TextField>("txt"))
        field->setFilters({std::make_shared<rt::GlowFilter>(0x2B2B3A, 1.0, 7, 7, 12, 2)});
}

CatalogueTextClip::CatalogueTextClip(std::vector<FieldText> texts) : texts_(std::move(texts)) {
    addFrameScript(1, [this] {
        stop();
        write();
    });
}

void CatalogueTextClip::write() {
    auto& loc = LocalizationGAMETITLE::instance();
    // Without a catalogue nothing is written or logged, and the stopped clip does not try again by
    // itself.
    if (!loc) return;
    for (const auto& t : texts_) {
        auto field = child<rt::TextField>(t.field);
        if (!field) {
            rt::log(kLog, className() + " has no field " + t.field + "; skipped");
            // A missing field costs only its own entry; the rest are still written.
            continue;
        }
        loc->locText(*field, t.key, t.maxLines, true, t.caseMode.empty() ? "caseNo" : t.caseMode);
    }
}

}  // namespace game::shell
