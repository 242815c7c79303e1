/*
 * Runs a search step in which four tools find the parts assigned to them while a lens follows the
 * pointer. The constructor looks up the clips, sets up the price tags and then builds the tools,
 * which are handed those clips. Each tool's COMPLETE event leads to completeCheck(), which brings
 * up Next once no built tool is unfinished; an unlock event sends one tool through buildTool()
 * again. The lens is placed on press and follows stage events until release.
 */
#include "game/steps/GameStep2.h"

#include <cctype>

#include "game/webgame/common/ParamEvent.h"
#include "game/webgame/utils/DragManager.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"

namespace game::steps {

namespace {
const char* const kLog = "[GameStep2] ";
const char* const kHands[GameStep2::kTools] = {"Tool_31", "Tool_32", "Tool_33", "Tool_34"};
const char* const kSounds[GameStep2::kTools] = {"chaoshengbo", "jiguang", "zidan", "shandian"};
}  // namespace

// Tools count from 1 and the arrays from 0: k = 3 reads kHands[2], "Tool_33". Any other k gives an
// empty string.
std::string GameStep2::handClassOf(int k) { return (k >= 1 && k <= kTools) ? kHands[k - 1] : ""; }
std::string GameStep2::soundOf(int k) { return (k >= 1 && k <= kTools) ? kSounds[k - 1] : ""; }

bool GameStep2::isTargetName(const std::string& name) {
    // Writing the bound as i + 3 < size() keeps name[i + 3] in range and avoids the unsigned wrap
    // that size() - 3 would give for short names. "xP2_7" matches at i = 1; "p12_3" does not, as
    // the underscore must follow a single digit.
    for (size_t i = 0; i + 3 < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) == 'p' && std::isdigit(static_cast<unsigned char>(name[i + 1])) &&
            name[i + 2] == '_' && std::isdigit(static_cast<unsigned char>(name[i + 3])))
            return true;
    }
    return false;
}

GameStep2::GameStep2() {
    addFrameScript(1, [this] { stop(); });
    init(*this);

    m_stepMC = child<rt::MovieClip>("stepMC");
    if (!m_stepMC) {
        rt::log(kLog, "no stepMC; skipped");
        return;
    }
    m_bindMC = m_stepMC->child<rt::MovieClip>("bindBox");
    m_lookMC = m_stepMC->child<rt::MovieClip>("lookMc");
    if (m_lookMC) m_innerCircle = m_lookMC->child<rt::MovieClip>("innerCircle");
    if (m_innerCircle) {
        lensPressHook_.on(m_innerCircle.get(), rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) {
            if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) lensPress(me->stageX, me->stageY);
        });
        m_innerCircle->setButtonMode(true);
    } else {
        rt::log(kLog, "no lookMc.innerCircle; the lens stays where it is");
    }

    m_progressBarObj = getChildByName("progressBar");
    // A raw view into the object that m_progressBarObj keeps alive; null when the child is missing
    // or is no IProgressBar.
    m_progressBar = dynamic_cast<webgame::IProgressBar*>(m_progressBarObj.get());
    if (m_progressBarObj) m_progressBarObj->setVisible(false);
    if (m_bindMC) m_bindMC->setVisible(false);

    m_lockHelp1 = std::make_shared<LockStringHelp>();
    m_lockHelp1->addCostNum(2, 800);
    m_lockHelp1->addCostNum(3, 1000);
    m_lockHelp1->addCostNum(4, 1200);
    m_lockHelp1->setData(m_stepMC, {2, 3, 4}, "TOOL_KILL", "tool_");
    unlockHook_.on(m_lockHelp1.get(), webgame::ParamEvent::PARAM_EVENT, [this](rt::Event& e) {
        if (auto* pe = dynamic_cast<webgame::ParamEvent*>(&e); pe && pe->data().is_number_integer())
            onUnlock(pe->data().get<int>());
    });

    for (int k = 1; k <= kTools; ++k) buildTool(k);

    // buildTool() resets the parts of tools 1 to 4; this pass also reaches names such as "p7_1" or
    // "P1_2", which match none of its prefixes.
    for (int i = 0; i < m_stepMC->numChildren(); ++i) {
        auto c = std::dynamic_pointer_cast<rt::MovieClip>(m_stepMC->getChildAt(i));
        if (c && isTargetName(c->name())) c->gotoAndStop(1);
    }
}

GameStep2::~GameStep2() { dispose(); }

std::shared_ptr<XiaoduDownHelp> GameStep2::tool(int k) const {
    return (k >= 1 && k <= kTools) ? m_help[size_t(k - 1)] : nullptr;
}

void GameStep2::buildTool(int k) {
    const std::string prefix = "p" + std::to_string(k) + "_";
    std::vector<std::shared_ptr<rt::MovieClip>> targets;
    for (int i = 0; i < m_stepMC->numChildren(); ++i) {
        auto c = std::dynamic_pointer_cast<rt::MovieClip>(m_stepMC->getChildAt(i));
        if (c && c->name().compare(0, prefix.size(), prefix) == 0) {
            c->gotoAndStop(1);
            targets.push_back(c);
        }
    }
    auto button = m_stepMC->child<rt::Sprite>("tool_" + std::to_string(k));
    auto& slot = m_help[size_t(k - 1)];
    // A tool built again replaces the old one entirely: one press handler, one hand.
    if (slot) slot->dispose();
    // Cleared before the button test, so a tool without a button leaves a null slot, which
    // completeCheck() passes over.
    slot.reset();
    if (!button) {
        rt::log(kLog, "no tool_" + std::to_string(k) + "; skipped");
        return;
    }
    auto help = std::make_shared<XiaoduDownHelp>();
    help->setBox(m_bindMC, k);
    help->setData(button, std::move(targets));
    help->setHandClz(handClassOf(k));
    help->setLook(m_lookMC, radius);
    help->setProgressBar(m_progressBar);
    help->setSound(soundOf(k), "", "");
    help->start();
    // The listener captures a raw pointer because a shared one would make the helper own itself
    // through its own listener. The owning pointer is found again in m_help, so a helper that has
    // been replaced there matches nothing.
    AbstractHelp* raw = help.get();
    help->addEventListener(AbstractHelp::OPEN, [this, raw](rt::Event&) {
        if (disposed_) return;
        for (auto& h : m_help)
            if (h.get() == raw) m_currentTool = h;
    });
    help->addEventListener(AbstractHelp::COMPLETE, [this](rt::Event&) { completeCheck(); });
    slot = help;
}

void GameStep2::completeCheck() {
    if (disposed_) return;
    for (const auto& h : m_help)
        if (h && !h->isComplete()) return;
    if (m_lockHelp1) m_lockHelp1->fresh();
    showNext();
}

void GameStep2::onUnlock(int k) {
    if (disposed_ || k < 1 || k > kTools || !m_stepMC) return;
    // Next is hidden while the tool is replaced; the new helper's COMPLETE runs completeCheck()
    // again.
    if (m_btnNext) m_btnNext->setVisible(false);
    buildTool(k);
}

void GameStep2::lensPress(double stageX, double stageY) {
    if (disposed_ || webgame::DragManager::getDragMC()) return;
    placeLens(stageX, stageY);
    auto* st = stage();
    if (!st) return;
    // Move and release are heard on the stage, so the drag goes on when the pointer leaves the
    // circle.
    lensUpHook_.on(st, rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { lensRelease(); });
    lensMoveHook_.on(st, rt::MouseEvent::MOUSE_MOVE, [this](rt::Event& e) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) placeLens(me->stageX, me->stageY);
    });
}

void GameStep2::placeLens(double stageX, double stageY) {
    if (disposed_ || !m_lookMC || !m_lookMC->parent()) return;
    // x and y are relative to the parent, hence the conversion. A pointer at y = 400 there puts
    // the lens at 250.
    const rt::Point p = m_lookMC->parent()->globalToLocal({stageX, stageY});
    m_lookMC->setX(p.x);
    m_lookMC->setY(p.y - kLensLift);
}

void GameStep2::lensRelease() {
    lensUpHook_.off();
    lensMoveHook_.off();
}

void GameStep2::dispose() {
    if (disposed_) return;
    BaseGameStep::dispose();
    lensPressHook_.off();
    lensRelease();
    unlockHook_.off();
    // The tools and the price tags hold handlers too; none may reach a disposed step.
    if (m_lockHelp1) m_lockHelp1->dispose();
    // The disposed helpers stay in their slots, so tool(k) still returns them afterwards.
    for (auto& h : m_help)
        if (h) h->dispose();
    m_currentTool.reset();
}

}  // namespace game::steps
