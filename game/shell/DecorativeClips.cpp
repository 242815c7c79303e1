/*
 * Maps symbol names to short lists of frame scripts and builds clips that run them.
 * makeDecorativeClip asks scriptsOf for the list, and the DecorativeClip constructor attaches each
 * script to its frame, passing the clip itself as the argument. The scripts therefore hold no clip
 * of their own and can be shared functions such as stopClip.
 */
#include "game/shell/DecorativeClips.h"

#include "game/shell/GameMain.h"
#include "runtime/core/Log.h"

namespace game::shell {
namespace {

constexpr const char* kLog = "[GameMain] ";
using Scripts = std::vector<std::pair<int, DecorativeClip::Script>>;

void stopClip(DecorativeClip& c) { c.stop(); }

// Switches off input for the children only; the clip's own mouse setting is left as it was.
void noInputBelow(DecorativeClip& c) { c.setMouseChildren(false); }

Scripts scriptsOf(const std::string& symbol) {
    if (symbol == "ad_1065")
        // A see-through overlay: neither it nor its children take the pointer.
        return {{1, [](DecorativeClip& c) {
                     c.setMouseEnabled(false);
                     c.setMouseChildren(false);
                 }}};
    if (symbol == "gny_1629")
        return {{20, stopClip}, {100, [](DecorativeClip&) { rt::log(kLog, "gny_1629 frame 100"); }}, {145, stopClip}};
    if (symbol == "uftyigyuocc_1006")
        return {{1, stopClip}, {3, [](DecorativeClip& c) {
                                    // The sound needs a GameMain as root; under another root, or
                                    // none, the frame passes silently.
                                    if (auto* root = dynamic_cast<GameMain*>(c.root())) root->playsound("itemcollect");
                                }}};
    if (symbol == "元件10_298") return {{12, [](DecorativeClip& c) { c.parentToFirstFrame(); }}};
    if (symbol == "元件16copy_348")
        return {{81, [](DecorativeClip& c) {
                     c.stop();
                     c.parentToFirstFrame();
                 }}};
    if (symbol == "元件52_274") return {{1, noInputBelow}};
    if (symbol == "元件53_402") return {{1, [](DecorativeClip& c) { c.setAlpha(0); }}};
    // These two also asked the root for a frame with an empty label and for a check_fun the root does
    // not have; they only stop.
    if (symbol == "ASAXD_1447") return {{1, stopClip}, {20, stopClip}};
    if (symbol == "czfx_1449") return {{1, stopClip}, {17, stopClip}};
    return {};
}

}  // namespace

DecorativeClip::DecorativeClip(std::vector<std::pair<int, Script>> scripts) {
    for (auto& [frame, fn] : scripts) {
        // The handler keeps its own copy, since the scripts parameter is gone once the constructor
        // returns.
        Script script = fn;
        addFrameScript(frame, [this, script] { script(*this); });
    }
}

void DecorativeClip::parentToFirstFrame() {
    if (auto* p = dynamic_cast<rt::MovieClip*>(parent())) p->gotoAndStop(1);
}

const std::vector<std::string>& decorativeSymbols() {
    // Must name the same symbols as scriptsOf; a symbol added to one has to be added to the other.
    static const std::vector<std::string> names{"ad_1065",        "gny_1629",   "uftyigyuocc_1006",
                                                "元件10_298",     "元件16copy_348", "元件52_274",
                                                "元件53_402",     "ASAXD_1447", "czfx_1449"};
    return names;
}

std::shared_ptr<DecorativeClip> makeDecorativeClip(const std::string& symbol) {
    Scripts s = scriptsOf(symbol);
    // An empty script list is the sign of an unknown symbol, so a known one must have at least one
    // script.
    if (s.empty()) return nullptr;
    return std::make_shared<DecorativeClip>(std::move(s));
}

}  // namespace game::shell
