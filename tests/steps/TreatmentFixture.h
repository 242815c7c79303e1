#pragma once
// The treatment screen reached headless, with a finger that takes tools and rubs them on targets
// through real pointer input, and a play-through of all ten tools in their order.
#include <cstdlib>
#include <string>
#include <vector>

#include "steps/StepsFixture.h"

#include "game/steps/GameStep1.h"
#include "game/steps/commands/SOData.h"
#include "runtime/device/Accelerometer.h"

namespace steptest {

class TreatmentTest : public StepsTest {
protected:
    using PointerInput = rt::host::PointerInput;

    // The treatment screen by the sequencer's replay path, its fade cover gone.
    void enterTreatment(int patient = 1) {
        startToTitle();
        root().char_num = patient;
        goToStep(3);
        ASSERT_TRUE(step());
        runFrames(1);
    }
    std::shared_ptr<game::steps::GameStep1> step() {
        return std::dynamic_pointer_cast<game::steps::GameStep1>(root().m_gameStep);
    }
    rt::DisplayObjectPtr part(const std::string& name) { return driver().find("main.#0.stepMC." + name); }
    template <class T> std::shared_ptr<T> partAs(const std::string& name) {
        return std::dynamic_pointer_cast<T>(part(name));
    }
    rt::Point centre(const std::string& name) {
        auto p = part(name);
        EXPECT_TRUE(p) << name;
        return p ? rt::host::Driver::centreOf(*p) : rt::Point{0, 0};
    }
    // Where a tool's tip (its origin) must go to touch a target: the target's centre.
    rt::Point on(const std::string& target) { return centre(target); }

    void press(rt::Point p) {
        player().queuePointer({PointerInput::Kind::Move, p.x, p.y});
        player().queuePointer({PointerInput::Kind::Down, p.x, p.y});
        runFrames(1);
    }
    void moveTo(rt::Point p) {
        player().queuePointer({PointerInput::Kind::Move, p.x, p.y});
        runFrames(1);
    }
    void release(rt::Point p) {
        player().queuePointer({PointerInput::Kind::Up, p.x, p.y});
        runFrames(1);
    }
    // Small moves on a point: each one is a contact of the tool in hand.
    void rub(rt::Point p, int moves) {
        for (int i = 0; i < moves; ++i) moveTo({p.x + (i % 2 ? 2 : -2), p.y + (i % 3 == 0 ? 1 : -1)});
    }
    // Presses a button at its centre.
    void take(const std::string& button) { press(centre(button)); }

    bool buttonLit(int k) {
        auto b = part("btn" + std::to_string(k));
        return b && b->alpha() == 1 && b->visible();
    }
    // The active tool is lit and no copy is out.
    bool waitForTool(int k, int frames = 120) {
        return runUntil([&] { return buttonLit(k) && step()->num_var == k && !step()->currentItem; }, frames);
    }

    // Works every target of a list with the tool of the type, each until it leaves the list, then
    // lets go and waits for the copy to glide home.
    void useOn(int type, const std::vector<std::string>& targets, const std::string& picture = "") {
        take("btn" + std::to_string(type));
        for (const auto& t : targets) {
            const rt::Point p = on(t);
            moveTo(p);
            auto& list = step()->manager[type];
            auto target = std::dynamic_pointer_cast<rt::MovieClip>(part(t));
            for (int i = 0; i < 80 && std::find(list.begin(), list.end(), target) != list.end(); ++i) {
                rub(p, 1);
                if (i == 20 && !picture.empty()) snap(picture);
            }
            EXPECT_EQ(std::find(list.begin(), list.end(), target), list.end()) << t << " still to work";
        }
        release(on(targets.back()));
        runUntil([&] { return step()->itemArr.empty(); }, 60);
    }
    // The syringe: one gum per copy; the button comes back with the gum's "die".
    void inject(const std::vector<std::string>& gums) {
        for (const auto& g : gums) {
            ASSERT_TRUE(runUntil([&] { return buttonLit(4); }, 60)) << g;
            take("btn4");
            moveTo(on(g));
            release(on(g));
        }
    }
    // Quick left-right tilts, two frames apart (the accelerometer reads every 50 ms).
    void shakeDevice(int events) {
        for (int i = 0; i < events; ++i, ++tilts_) {
            rt::device::Accelerometer::setTilt(tilts_ % 2 ? 0 : (tilts_ % 4 == 0 ? 0.5 : -0.5), 0);
            runFrames(2);
        }
    }
    int tilts_ = 0;
    // Pins the pliers on a bad tooth, waits for the clip to ask for shaking, shakes until the
    // tooth is out.
    void pull(const std::string& tooth) {
        ASSERT_TRUE(runUntil([&] { return buttonLit(7) && !step()->isMove; }, 90)) << tooth;
        take("btn7");
        moveTo(on(tooth));
        release(on(tooth));
        ASSERT_TRUE(step()->currentItem && step()->currentItem->isDing)
            << tooth << " not pinned";
        ASSERT_TRUE(runUntil([&] { return step()->shaking(); }, 90)) << "no shaking asked";
        snap("treatment-pull-" + tooth + ".png");
        const int before = step()->extractions();
        for (int i = 0; i < 40 && step()->extractions() == before; ++i) {
            shakeDevice(1);
            if (i == 5) snap("treatment-shaking-" + tooth + ".png");
        }
        ASSERT_EQ(step()->extractions(), before + 1) << tooth << " never came out";
    }

    // The targets of a type by class, in stepMC's order.
    std::vector<std::string> targetsOf(int type) {
        std::vector<std::string> out;
        for (auto& t : step()->manager[type]) out.push_back(pathOf(*t));
        return out;
    }
    std::string pathOf(const rt::DisplayObject& obj) {
        const std::string full = driver().pathOf(obj);
        const std::string prefix = "main.#0.stepMC.";
        return full.rfind(prefix, 0) == 0 ? full.substr(prefix.size()) : full;
    }

    // With DENTIST_TREATMENT_SNAPSHOTS set to a folder, a picture of the screen goes there.
    void snap(const std::string& name) {
        if (const char* dir = std::getenv("DENTIST_TREATMENT_SNAPSHOTS")) driver().snapshot(std::string(dir) + "/" + name);
    }

    // All ten tools in their order with the lamp switched on first, both bad teeth pulled.
    void playAllTools() {
        auto s = step();
        ASSERT_TRUE(waitForTool(0));
        ASSERT_TRUE(driver().tap("main.#0.stepMC.btn10"));  // the lamp on
        useOn(0, targetsOf(0));
        snap("treatment-start.png");
        for (int k : {1, 2, 9, 3}) {
            ASSERT_TRUE(waitForTool(k)) << k;
            useOn(k, targetsOf(k), k == 1 ? "treatment-polisher.png" : "");
            if (k == 9) snap("treatment-cavities-shown.png");
        }
        ASSERT_TRUE(waitForTool(4));
        inject(targetsOf(4));
        for (int k : {5, 6}) {
            ASSERT_TRUE(waitForTool(k, 150)) << k;
            useOn(k, targetsOf(k));
        }
        ASSERT_TRUE(waitForTool(7));
        pull("y4");
        pull("y20");
        ASSERT_TRUE(waitForTool(8));
        snap("treatment-suction.png");
        useOn(8, {"koushui"});
    }
};

}  // namespace steptest
