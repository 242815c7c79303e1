// The root's frames 11 to 14: patient choice, the tool screen's and the decoration page's visits,
// the replay page, and the timeline game's sounds.
#include "game/timeline/TimelineGame.h"

#include <algorithm>
#include <set>
#include <vector>

#include "game/shell/GameMain.h"
#include "game/timeline/DecorScreen.h"
#include "game/timeline/NamedParts.h"
#include "game/timeline/ToolScreen.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/MusicController.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Sprite.h"

namespace game::timeline {
namespace {

constexpr const char* kLog = "[GameMain] ";
// The largest 32-bit signed value, used as a loop count that is endless in practice.
constexpr int kLoopForever = 2147483647;

// The tool sounds follow the music controller's switch: silent while it is off or muted.
double toolVolume() {
    auto& music = webgame::MusicController::getInstance();
    return music.isRunning() ? music.soundVolume() : 0;
}

void followVolume(rt::SoundChannel& ch, double volume) {
    // This runs on every frame, so the transform is written only when the volume has really
    // changed.
    if (ch.playing() && ch.soundTransform().volume != volume) ch.setSoundTransform({volume, 0});
}

std::shared_ptr<rt::Sound> soundOf(const std::string& name) {
    // Static, so a missing sound is logged once per name for the whole run, not once per visit.
    static std::set<std::string> logged;
    if (!rt::art::Library::instance().hasSound(name)) {
        if (logged.insert(name).second) rt::log(kLog, "no sound " + name + "; skipped");
        return nullptr;
    }
    return rt::Sound::create(name);
}

// One-shot channels still to be followed for volume. Weak pointers leave their lifetime to others;
// playOnce() prunes the list.
std::vector<std::weak_ptr<rt::SoundChannel>>& onceChannels() {
    static std::vector<std::weak_ptr<rt::SoundChannel>> channels;
    return channels;
}

}  // namespace

TimelineGame::TimelineGame() = default;

TimelineGame::~TimelineGame() {
    // The screens hold a reference to this game, so they are disposed before it goes.
    if (toolScreen_) toolScreen_->dispose();
    if (decorScreen_) decorScreen_->dispose();
    if (splChannel) splChannel->stop();
}

// The complete object must also be a MovieClip: a reference cast that fails throws std::bad_cast
// instead of giving null.
rt::MovieClip& TimelineGame::rootClip() { return dynamic_cast<rt::MovieClip&>(*this); }

// --- frame 11 ---

void TimelineGame::timelineFrame11() {
    leaveToolScreen();
    if (splChannel) splChannel->stop();
    splChannel.reset();
    // "ON" means that no loop is claimed, so the next splsound() may start one.
    soundPlays = "ON";
    if (auto* main = dynamic_cast<GameMain*>(this); main && main->sharedObj)
        main->sharedObj->data()["game1_design7"] = main->game1_design7;
    followSoundSwitch();
    char_sel_fun();
    auto& root = rootClip();
    if (auto btn = root.getChildByName("level_select_btn")) {
        setButton(*btn, true);
        // The listener needs its own id to remove itself, but the id exists only once
        // addEventListener() has returned; the shared value is filled in then.
        auto id = std::make_shared<rt::ListenerId>(0);
        *id = btn->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, id](rt::Event& e) {
            if (auto* d = dynamic_cast<rt::EventDispatcher*>(e.currentTarget())) d->removeEventListener(*id);
            level_select_fun(e);
        });
    } else {
        rt::log(kLog, "no level_select_btn; skipped");
    }
}

void TimelineGame::char_sel_fun() {
    auto& root = rootClip();
    for (int i = 1; i <= 4; ++i) {
        auto btn = root.getChildByName("char" + std::to_string(i));
        if (!btn) {
            rt::log(kLog, "no char" + std::to_string(i) + "; skipped");
            continue;
        }
        setButton(*btn, true);
        btn->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) { select_char(e); });
    }
}

void TimelineGame::select_char(rt::Event& event) {
    auto* btn = dynamic_cast<rt::DisplayObject*>(event.currentTarget());
    // The name must have something after its four-letter prefix: "char3" gives "3". showPatient in
    // TimelineClips.cpp later turns that one character into a frame number.
    if (!btn || btn->name().size() < 5) return;
    char_sel_var = btn->name().substr(4);
    rootClip().gotoAndStop("sec_lev_start");
}

void TimelineGame::level_select_fun(rt::Event& event) {
    if (auto* btn = dynamic_cast<rt::DisplayObject*>(event.currentTarget())) setButton(*btn, false);
    rootClip().gotoAndStop(2);
    webgame::API::eventListener().send(webgame::GameType::NEXT_GAME, 1, std::string("stay"));
}

// --- frame 12 ---

void TimelineGame::timelineFrame12() {
    // The old visit ends before the step arrays are cleared, so the new screen starts with no
    // hint, timer or completion left over.
    leaveToolScreen();
    indicate_var.fill(false);
    time_var.fill(0);
    true_var.fill(false);
    followSoundSwitch();
    toolScreen_ = std::make_shared<ToolScreen>(rootClip(), *this);
    // enter() is separate from construction because weak_from_this() is still empty in a
    // constructor; it works once make_shared() has returned.
    toolScreen_->enter();
}

// Ends whichever visit is open, decoration page included, despite the name. dispose() comes before
// the release because a callback may still hold the screen for a moment, and disposed() then tells
// it to stop.
void TimelineGame::leaveToolScreen() {
    if (toolScreen_) toolScreen_->dispose();
    toolScreen_.reset();
    if (decorScreen_) decorScreen_->dispose();
    decorScreen_.reset();
}

void TimelineGame::tweenFun(int tool) {
    if (toolScreen_ && !toolScreen_->disposed()) toolScreen_->complete(tool);
}

// Clip frame scripts call this and the next two functions by way of the root. A clip that reaches
// its frame after the visit has ended finds no live screen, and the call does nothing.
void TimelineGame::water_wash() {
    if (toolScreen_ && !toolScreen_->disposed()) toolScreen_->water_wash();
}

void TimelineGame::normol_six() {
    if (toolScreen_ && !toolScreen_->disposed()) toolScreen_->normol_six();
}

void TimelineGame::next_fun1() {
    if (toolScreen_ && !toolScreen_->disposed()) toolScreen_->next_fun1();
}

void TimelineGame::next_item_fun() {
    if (toolScreen_ && !toolScreen_->disposed()) toolScreen_->next_item_fun();
}

// The caller marks its step in indicate_var first, as the puzzle does with entry 10 when a piece
// is picked.
void TimelineGame::indicater_mc_fun() {
    if (toolScreen_ && !toolScreen_->disposed()) toolScreen_->showHint();
}

// --- frames 13 and 14 ---

void TimelineGame::timelineFrame13() {
    // This also drops an earlier decoration visit, so entering the frame again starts with a fresh
    // screen.
    leaveToolScreen();
    decorScreen_ = std::make_shared<DecorScreen>(rootClip(), *this);
    decorScreen_->enter();
}

// The replay page: its button leads home and, through the step change the shell's frame script
// readied, to mode select.
void TimelineGame::timelineFrame14() {
    leaveToolScreen();
    auto& root = rootClip();
    auto btn = root.getChildByName("reply_btn");
    if (!btn) {
        rt::log(kLog, "no reply_btn; skipped");
        return;
    }
    setButton(*btn, true);
    auto id = std::make_shared<rt::ListenerId>(0);
    *id = btn->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, id](rt::Event& e) {
        if (auto* b = dynamic_cast<rt::DisplayObject*>(e.currentTarget())) {
            // Removing the listener at the first press keeps a second press on the same button
            // from sending NEXT_GAME twice.
            b->removeEventListener(*id);
            setButton(*b, false);
        }
        rootClip().gotoAndStop(2);
        webgame::API::eventListener().send(webgame::GameType::NEXT_GAME);
    });
}

// --- sounds ---

void TimelineGame::splsound(const std::string& name) {
    // Repeated calls during one action pass only once: the first empties soundPlays and starts the
    // loop, later ones return here until stopLoop() or frame 11 sets "ON" again. A missing sound
    // claims the state too, so it is not looked up again before then.
    if (soundPlays != "ON") return;
    soundPlays = "";
    if (splChannel) splChannel->stop();
    splChannel.reset();
    if (auto snd = soundOf(name)) splChannel = snd->play(1, kLoopForever, {toolVolume(), 0});
}

void TimelineGame::stopLoop() {
    // The stopped channel stays in splChannel; followVolume() ignores it because it is no longer
    // playing.
    if (splChannel) splChannel->stop();
    soundPlays = "ON";
}

void TimelineGame::playOnce(const std::string& name) {
    auto snd = soundOf(name);
    if (!snd) return;
    auto& list = onceChannels();
    // Finished channels are dropped before a new one is added, so the list does not grow with
    // every sound played. expired() is tested first, so that lock() is not dereferenced when null.
    std::erase_if(list, [](const auto& w) { return w.expired() || !w.lock()->playing(); });
    if (auto ch = snd->play(1, 0, {toolVolume(), 0})) list.push_back(ch);
}

void TimelineGame::followSoundSwitch() {
    // Frames 11 and 12 both call this, and the stored id keeps it to one follower. From then on a
    // change of the music switch reaches playing sounds at the next frame: switched off, a loop
    // runs on at volume 0 and is heard again when the switch returns, without a restart.
    if (soundFollower_) return;
    soundFollower_ = rootClip().addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) {
        const double v = toolVolume();
        if (splChannel) followVolume(*splChannel, v);
        for (auto& w : onceChannels())
            if (auto ch = w.lock()) followVolume(*ch, v);
    });
}

}  // namespace game::timeline
