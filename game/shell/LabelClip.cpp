#include "game/shell/LabelClip.h"

#include "game/localization/LocalizationGAMETITLE.h"
#include "game/shell/GameMain.h"
#include "game/taskgame/Main.h"
#include "runtime/core/Log.h"
#include "runtime/display/Filters.h"
#include "runtime/display/ShowHint.h"
#include "runtime/display/Sprite.h"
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
    if (writeFrame > 1) addFrameScript(1, [this] { writeAhead(); });
}

bool LabelClip::target(GameMain*& root, std::shared_ptr<rt::TextField>& field, std::string& key, bool quiet) {
    rt::DisplayObject* rootObj = nullptr;
    if (rootFrom_ == RootFrom::DisplayRoot)
        rootObj = this->root();
    else if (auto main = taskgame::Main::INS.lock())
        rootObj = main->root();
    root = dynamic_cast<GameMain*>(rootObj);
    field = child<rt::TextField>("txt");
    if (!root || !root->LOC || !field) {
        if (!quiet) rt::log(kLog, "label clip '" + name() + "': no root catalogue or no field txt; skipped");
        return false;
    }
    key = key_.empty() ? LocalizationGAMETITLE::constantByName(name()) : key_;
    if (key.empty()) {
        if (!quiet) rt::log(kLog, "label clip '" + name() + "' is not a key of the catalogue; skipped");
        return false;
    }
    return true;
}

void LabelClip::write() {
    GameMain* root = nullptr;
    std::shared_ptr<rt::TextField> field;
    std::string key;
    if (target(root, field, key, false)) root->locTx(*field, key, maxLines_, true, caseMode_);
}

void LabelClip::writeAhead() {
    GameMain* root = nullptr;
    std::shared_ptr<rt::TextField> field;
    std::string key;
    // What is missing now is logged when the label writes.
    if (!target(root, field, key, true) || !field->parent()) return;
    // The stand-in sits where the field does (the fitting reads the field's scale on the screen)
    // and is written as the field will be, though not recorded for rewriting on a language change.
    auto place = std::make_shared<rt::Sprite>();
    place->setMatrix(field->parent()->concatenatedMatrix());
    auto copy = std::make_shared<rt::TextField>();
    copy->setMatrix(field->matrix());
    copy->setDefaultTextFormat(field->defaultTextFormat());
    copy->setMultiline(field->multiline());
    copy->setWordWrap(field->wordWrap());
    copy->setBoxWidth(field->boxWidth());
    copy->setBoxHeight(field->boxHeight());
    copy->setAutoSize(field->autoSize());
    copy->setBorder(field->border());
    copy->setBorderColor(field->borderColor());
    copy->setBackground(field->background());
    copy->setBackgroundColor(field->backgroundColor());
    copy->setText(field->text());
    copy->setTextFormat(field->getTextFormat());
    place->addChild(copy);
    root->locTx(*copy, key, maxLines_, false, caseMode_);
    rt::hintDrawSoon(place, place->matrix());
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
