#pragma once
// Step 4, the germ search: the child moves a lens (stepMC.lookMc, pressed on its innerCircle)
// over the patient's mouth and holds each of four find tools (stepMC.tool_1 .. tool_4) to find
// that tool's germs (stepMC children p1_* .. p4_*) inside the lens. When every tool is complete,
// Next (btnNext) shows and the timed gold reward is given against 60 s; Next goes on through the
// interstitial pause. The price tags of tools 2 to 4 are laid out open.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/steps/BaseGameStep.h"
#include "game/steps/Hook.h"
#include "game/steps/downHelp/XiaoduDownHelp.h"
#include "game/steps/help/LockStringHelp.h"
#include "game/webgame/commonLink/IProgressBar.h"

namespace game::steps {

class GameStep2 : public BaseGameStep {
public:
    static constexpr int kTools = 4;
    static constexpr double kLensLift = 150;  // the lens's origin stands this far above the finger

    GameStep2();
    ~GameStep2() override;
    void dispose() override;

    // The find tool k (1 to 4), null when its button is missing.
    std::shared_ptr<XiaoduDownHelp> tool(int k) const;
    const std::shared_ptr<AbstractHelp>& currentTool() const { return m_currentTool; }
    const std::shared_ptr<LockStringHelp>& lockHelp() const { return m_lockHelp1; }
    int radius = 300;

    // The hand art class and the finding sound of tool k.
    static std::string handClassOf(int k);
    static std::string soundOf(int k);
    // Whether a part's name marks it as a target ("p", a digit, "_", a digit, anywhere, any case).
    static bool isTargetName(const std::string& name);

protected:
    int standardTime() const override { return 60; }

private:
    void buildTool(int k);
    void completeCheck();
    void onUnlock(int k);
    void lensPress(double stageX, double stageY);
    void placeLens(double stageX, double stageY);
    void lensRelease();

    std::shared_ptr<rt::MovieClip> m_stepMC, m_bindMC, m_lookMC, m_innerCircle;
    webgame::IProgressBar* m_progressBar = nullptr;
    std::shared_ptr<rt::DisplayObject> m_progressBarObj;
    std::shared_ptr<LockStringHelp> m_lockHelp1;
    std::shared_ptr<AbstractHelp> m_currentTool;
    std::array<std::shared_ptr<XiaoduDownHelp>, kTools> m_help{};
    Hook lensPressHook_, lensUpHook_, lensMoveHook_, unlockHook_;
};

}  // namespace game::steps
