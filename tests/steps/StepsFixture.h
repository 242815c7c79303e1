#pragma once
// The whole game started headless up to the home frame, with helpers that reach the first step
// screens and read the patient gallery.
#include "shell/ShellFixture.h"

#include "game/steps/LevelSelect.h"
#include "game/steps/MainLevelSelect.h"
#include "game/webgame/common/GameType.h"

namespace steptest {

class StepsTest : public shelltest::ShellTest {
protected:
    // Home frame with the title's intro over and its Play armed.
    void startToTitle(bool adsSupported = false) {
        beforeStart_ = [adsSupported] {
            rt::services::SimAdNetwork::sim().setSupported(adsSupported);
            if (adsSupported) game::GameMain::adUnitIds() = shelltest::testAdUnits();
        };
        startToHome();
        ASSERT_TRUE(runUntil([&] { return driver().isShown("main.#0.stepMC.btnPlay"); }, 200));
        runFrames(1);
    }
    // A new install for the next case of a table: its own empty data dir.
    void freshInstall(const std::string& name) {
        rt::storage::setDataDir(base_ / name);
        rt::storage::resetForTests();
    }
    // The sequencer moved to a step index as the replay paths move it.
    void goToStep(int index) {
        send(game::webgame::GameType::NEXT_GAME, index, std::string("stay"));
        runUntil([&] { return !root().getChildByName("fadeCover"); }, 90);
    }
    std::shared_ptr<game::steps::LevelSelect> gallery() {
        return std::dynamic_pointer_cast<game::steps::LevelSelect>(root().m_gameStep);
    }
    std::shared_ptr<game::steps::MainLevelSelect> modeSelect() {
        return std::dynamic_pointer_cast<game::steps::MainLevelSelect>(root().m_gameStep);
    }
    rt::DisplayObjectPtr chars() { return driver().find("main.#0.stepMC.chars_mc"); }
    double galleryX() { return chars()->x(); }
    bool shown(const std::string& path) { return driver().isShown("main.#0." + path); }
};

}  // namespace steptest
