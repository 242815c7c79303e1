/*
 * Ties symbol names of the art library to the code that builds them. The helpers label and texts
 * turn a row of settings into a factory, so one class serves many symbols; LeaveUi is bound
 * directly as a type, while its panels' texts go through texts. Nothing is built here: a factory
 * makes a new object on each call.
 */
#include "game/shell/RootSymbols.h"

#include "game/localization/LocalizationGAMETITLE.h"
#include "game/shell/DecorativeClips.h"
#include "game/shell/LabelClip.h"
#include "game/shell/LeaveUi.h"
#include "game/shell/MoreGamesClip.h"

namespace game::shell {
namespace {

using Root = LabelClip::RootFrom;
using L = LocalizationGAMETITLE;

void label(rt::art::Library& lib, const char* symbol, int frame, int lines, Root root) {
    // The settings are captured by value because the factory outlives this call.
    lib.bindFactory(symbol, [frame, lines, root] { return std::make_shared<LabelClip>(frame, lines, root); });
}

void texts(rt::art::Library& lib, const char* symbol, std::vector<CatalogueTextClip::FieldText> list) {
    lib.bindFactory(symbol, [list] { return std::make_shared<CatalogueTextClip>(list); });
}

}  // namespace

void registerRootSymbols(rt::art::Library& lib) {
    // Label clips: the symbol, the frame that writes, the most lines, where the root is found.
    label(lib, "done_431", 3, 2, Root::DisplayRoot);
    label(lib, "next_1061", 3, 2, Root::DisplayRoot);
    label(lib, "dryxrtuftyi_89", 1, 3, Root::DisplayRoot);
    label(lib, "moregamescopy_1064", 1, 2, Root::DisplayRoot);
    label(lib, "MoreGamesLabel", 1, 2, Root::DisplayRoot);  // the steps' more-games button
    // These two look for the root through TaskGame; the labels above start from the display root.
    label(lib, "tyiyguujip_1473", 1, 2, Root::TaskGame);
    label(lib, "utiyhuo_1575", 1, 2, Root::TaskGame);

    lib.bindFactory("TitleName", [] { return std::make_shared<TitleClip>(); });

    texts(lib, "ok_button_1565", {{"ok", L::IDS_TR_OK, 1, "caseUp"}});
    lib.bindFactory("Adsxa_1062", [] { return std::make_shared<MoreGamesClip>(); });
    // Each factory keeps its own copy of the name, so makeDecorativeClip still gets it after the
    // loop has ended.
    for (const auto& name : decorativeSymbols())
        lib.bindFactory(name, [name] { return makeDecorativeClip(name); });

    // The leave and resume dialog and its panels' texts.
    lib.bind<LeaveUi>(LeaveUi::SYMBOL);
    texts(lib, "resume_gui_1564", {{"resume", L::IDS_TR_RESUME_THE_GAME, 1, "caseUpFirst"}});
    texts(lib, "exit_container_1567", {{"exit", L::IDS_TR_EXIT_THE_GAME, 1, "caseUpFirst"}});
    texts(lib, "exit_yes_1568", {{"yes", L::IDS_TR_YES, 1, "caseUp"}});
    texts(lib, "exit_no_1569", {{"no", L::IDS_TR_NO, 1, "caseUp"}});
}

}  // namespace game::shell
