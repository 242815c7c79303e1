#pragma once
// The timeline game's part of the root document: its state and the operations that the root's
// frames 11 to 14 and the clips placed on them call by name. GameMain derives from it, so every
// member here is a member of the root.
//
// Frame 11 is the patient choice, frame 12 ("sec_lev_start") the tool screen, frame 13
// ("decor_step") and frame 14 ("replay_page") the decoration and replay pages. The tool screen's
// protocol lives in ToolScreen, one object per visit of frame 12, and the decoration page in
// DecorScreen, one per visit of frame 13, so nothing of a visit (listener, delay, timer, glide, a
// held tool, a loop sound) outlives it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/Event.h"
#include "runtime/media/Sound.h"

namespace rt {
class MovieClip;
class SharedObject;
}

namespace game::timeline {

class ToolScreen;
class DecorScreen;

class TimelineGame {
public:
    TimelineGame();
    virtual ~TimelineGame();

    // --- state of a play ---
    // The chosen patient as text, "1" to "4"; kept across visits until the next choice.
    std::string char_sel_var;
    // The looping tool sound's channel and its gate: "ON" lets a loop start, "" while one plays.
    std::shared_ptr<rt::SoundChannel> splChannel;
    std::string soundPlays = "ON";
    // Step flags 1 to 13 (index 0 unused): set when a step begins, cleared on entering frame 12.
    std::array<bool, 14> indicate_var{};
    // Tool 5: displayed frames of contact per spot and the spots finished (index 1 to 6).
    std::array<int, 7> time_var{};
    std::array<bool, 7> true_var{};

    // --- decoration page ---
    // The colour and the design last tapped; kept for the whole run of the app.
    int num3 = 0, num4 = 0;
    // The decoration tool in hand (1 colour, 2 design) and where it was picked, whole units.
    int dec_var = 0;
    int posX = 0, posY = 0;
    // Reward flags of the design and the colour gallery, and a third one only stored; set, and
    // written to the store "log2", on every entry to the decoration page.
    bool game1_design1 = false, game1_design2 = false, game1_design3 = false;
    std::shared_ptr<rt::SharedObject> sharedObj1;

    // --- frame scripts ---
    void timelineFrame11();
    void timelineFrame12();
    void timelineFrame13();
    void timelineFrame14();

    // --- frame 11 ---
    void char_sel_fun();
    void select_char(rt::Event& event);
    void level_select_fun(rt::Event& event);

    // --- called by the clips of frame 12 ---
    void tweenFun1() { tweenFun(1); }
    void tweenFun2() { tweenFun(2); }
    void tweenFun3() { tweenFun(3); }
    void tweenFun4() { tweenFun(4); }
    void tweenFun7() { tweenFun(7); }
    void tweenFun8() { tweenFun(8); }
    void tweenFun9() { tweenFun(9); }
    void tweenFun10() { tweenFun(10); }
    void tweenFun11() { tweenFun(11); }
    void tweenFun12() { tweenFun(12); }
    // Completion check of a tool: nothing unless every target stands on its last frame.
    void tweenFun(int tool);
    void water_wash();
    void normol_six();
    void next_fun1();
    // The tooth puzzle is whole: tool 10's slot wakes.
    void next_item_fun();
    void indicater_mc_fun();
    // The one looping tool sound: starts only while the gate is open.
    void splsound(const std::string& name);
    // Stops the loop and opens the gate.
    void stopLoop();
    // A library sound once, on a channel nobody stops; silent while the music is off or muted.
    void playOnce(const std::string& name);

    // The tool screen of the current visit of frame 12 (null elsewhere).
    const std::shared_ptr<ToolScreen>& toolScreen() const { return toolScreen_; }
    // The decoration page of the current visit of frame 13 (null elsewhere).
    const std::shared_ptr<DecorScreen>& decorScreen() const { return decorScreen_; }

private:
    rt::MovieClip& rootClip();
    // Ends the tool screen's and the decoration page's visits: listeners, delays, timers, the held
    // tool and the loop go with them.
    void leaveToolScreen();
    void followSoundSwitch();

    std::shared_ptr<ToolScreen> toolScreen_;
    std::shared_ptr<DecorScreen> decorScreen_;
    std::uint64_t soundFollower_ = 0;
};

}  // namespace game::timeline
