#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/art/Library.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Event.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Log.h"
#include "runtime/host/SdlApi.h"
#include "runtime/media/Audio.h"
#include "runtime/media/Sound.h"
#include "runtime/media/Synth.h"

using namespace rt;
using namespace rt::media;

namespace {

constexpr double kFrameMs = 1000.0 / 30;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&clock);
        art::Library::instance().clear();
        art::Library::instance().loadJson(Value::parse(R"({
            "sounds": {
              "pop":   { "wave": "square", "hz": [880, 440], "ms": 90, "volume": 0.4 },
              "beep":  { "wave": "sine", "hz": 441, "ms": 100, "volume": 1, "attack": 0, "release": 0 },
              "hiss":  { "wave": "noise", "hz": 22050, "ms": 50 },
              "tune":  { "wave": "triangle", "notes": [["C4", 100], ["-", 50], ["E4", 100]], "volume": 0.5 }
            } })"),
                                          "test");
        ASSERT_EQ(Audio::init(Backend::Silent), Backend::Silent);
    }
    void TearDown() override {
        Audio::shutdown();
        art::Library::instance().clear();
        setClock(nullptr);
    }
    // One frame: the clock moves on, then enterFrame (which delivers the completions).
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance(kFrameMs);
            Event ev(Event::ENTER_FRAME);
            EventDispatcher::broadcast(ev);
        }
    }
    // Counts SOUND_COMPLETE of a channel (the listener holds no reference to it).
    static void countCompletions(const std::shared_ptr<SoundChannel>& ch, int& count) {
        ch->addEventListener(Event::SOUND_COMPLETE, [&count](Event&) { ++count; });
    }
    static std::vector<std::string> events() {
        std::vector<std::string> out;
        for (auto& e : Audio::log()) out.push_back(e.event + " " + e.sound);
        return out;
    }

    VirtualClock clock;
};

}  // namespace

TEST_F(SoundTest, MissingSoundIsNullWithALogLine) {
    LogCapture log;
    EXPECT_EQ(Sound::create("noSuchSound"), nullptr);
    EXPECT_EQ(Sound::create(""), nullptr);
    EXPECT_TRUE(log.contains("[Sound] "));
    EXPECT_TRUE(log.contains("noSuchSound"));
    EXPECT_TRUE(Audio::log().empty());
}

TEST_F(SoundTest, SynthesisedPcmMatchesTheDescription) {
    auto pop = Sound::create("pop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->length(), 90);
    const Pcm& pcm = pop->pcm();
    EXPECT_EQ(pcm.sampleRate, 44100);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.frames(), 3969u);  // 90 ms * 44.1
    EXPECT_NEAR(pcm.lengthMs(), 90, 1e-9);
    int peak = 0;
    for (auto s : pcm.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_EQ(peak, std::lround(0.4 * 32767));
    EXPECT_EQ(pcm.samples.front(), 0);  // attack and release start and end at silence
    EXPECT_EQ(pcm.samples.back(), 0);

    // Synthesised once per name.
    EXPECT_EQ(Sound::create("pop")->pcmPtr(), pop->pcmPtr());

    // A tune: notes one after another, the rest silent, the length the sum of the notes.
    auto tune = Sound::create("tune");
    EXPECT_EQ(tune->length(), 250);
    ASSERT_EQ(tune->pcm().frames(), 11025u);
    const auto& t = tune->pcm().samples;
    for (std::size_t i = 4410; i < 6615; ++i) ASSERT_EQ(t[i], 0) << i;
    EXPECT_NE(t[2205], 0);
    EXPECT_NE(t[8820], 0);
}

TEST_F(SoundTest, PitchAndDeterministicNoise) {
    // 441 Hz for 100 ms: 44.1 cycles, two zero crossings (sign changes) each.
    auto beep = Sound::create("beep");
    const auto& s = beep->pcm().samples;
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 88, 1);

    art::SoundDescription noise;
    noise.wave = "noise";
    noise.ms = 20;
    Pcm a = synthesise(noise, 7), b = synthesise(noise, 7), c = synthesise(noise, 8);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, c.samples);
    // An art sound's noise is seeded from its name, so every run hears the same hiss.
    const auto* hiss = art::Library::instance().sound("hiss");
    EXPECT_EQ(Sound::create("hiss")->pcm().samples, synthesise(*hiss, seedForName("hiss")).samples);
}

TEST_F(SoundTest, PlayOnceEndsWithOneCompletion) {
    for (int loops : {0, 1}) {
        SCOPED_TRACE(loops);
        Audio::clearLog();
        const double start = clock.nowMs();
        auto ch = Sound::create("pop")->play(0, loops);
        ASSERT_NE(ch, nullptr);
        int done = 0;
        countCompletions(ch, done);
        EXPECT_TRUE(ch->playing());
        EXPECT_EQ(ch->endTimeMs(), start + 90);
        frames(2);  // 66.7 ms
        EXPECT_EQ(done, 0);
        EXPECT_NEAR(ch->position(), 2 * kFrameMs, 1e-9);
        frames();  // 100 ms
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(ch->playing());
        EXPECT_EQ(ch->position(), 90);
        frames(10);
        EXPECT_EQ(done, 1);
        ASSERT_EQ(events(), (std::vector<std::string>{"play pop", "complete pop"}));
        EXPECT_EQ(Audio::log()[0].loops, loops);
        EXPECT_EQ(Audio::log()[1].timeMs, start + 3 * kFrameMs);
    }
}

TEST_F(SoundTest, ThreeLoopsPlayThreeTimesInAll) {
    auto ch = Sound::create("pop")->play(0, 3);
    int done = 0;
    countCompletions(ch, done);
    EXPECT_EQ(ch->plays(), 3);
    frames(3);  // 100 ms: into the second play
    EXPECT_NEAR(ch->position(), 100 - 90, 1e-9);
    frames(5);  // 266.7 ms
    EXPECT_EQ(done, 0);
    frames();  // 300 ms, past 270
    EXPECT_EQ(done, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"play pop", "complete pop"}));
    EXPECT_EQ(Audio::log()[0].loops, 3);
}

TEST_F(SoundTest, MinusOneLoopsWithoutEndAndStopGivesNoCompletion) {
    auto ch = Sound::create("pop")->play(0, -1);
    int done = 0;
    countCompletions(ch, done);
    frames(3000);  // 100 s
    EXPECT_TRUE(ch->playing());
    EXPECT_EQ(done, 0);
    ch->stop();
    ch->stop();  // twice: nothing more
    EXPECT_FALSE(ch->playing());
    const double frozen = ch->position();
    frames(30);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(ch->position(), frozen);
    EXPECT_EQ(events(), (std::vector<std::string>{"play pop", "stop pop"}));
    EXPECT_EQ(Audio::log()[0].loops, -1);

    // A sound played once and stopped early gives no completion either.
    auto once = Sound::create("pop")->play();
    countCompletions(once, done);
    frames();
    once->stop();
    frames(10);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Audio::activeChannels(), 0);
}

TEST_F(SoundTest, VolumeAndPanChangesAreLoggedAndClamped) {
    auto ch = Sound::create("pop")->play(0, -1, {0.7, 0});
    EXPECT_EQ(ch->soundTransform().volume, 0.7);
    ch->setSoundTransform({0.5, -0.25});
    ch->setSoundTransform({2, 3});
    EXPECT_EQ(ch->soundTransform().volume, 1);
    EXPECT_EQ(ch->soundTransform().pan, 1);
    SoundMixer::setVolume(0.3);
    EXPECT_EQ(SoundMixer::volume(), 0.3);
    const auto& log = Audio::log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].event, "play");
    EXPECT_EQ(log[0].volume, 0.7);
    EXPECT_EQ(log[1].event, "transform");
    EXPECT_EQ(log[1].volume, 0.5);
    EXPECT_EQ(log[1].pan, -0.25);
    EXPECT_EQ(log[1].channel, ch->id());
    EXPECT_EQ(log[2].volume, 1);
    EXPECT_EQ(log[2].pan, 1);
    EXPECT_EQ(log[3].event, "mixerVolume");
    EXPECT_EQ(log[3].volume, 0.3);
    EXPECT_EQ(log[1].text(), "t=0 transform pop loops=-1 volume=0.5 pan=-0.25 ch=" + std::to_string(ch->id()));
}

TEST_F(SoundTest, StartPositionAndStopAll) {
    auto ch = Sound::create("pop")->play(30, 0);
    EXPECT_EQ(ch->position(), 30);
    EXPECT_EQ(ch->endTimeMs(), 60);
    auto other = Sound::create("tune")->play(0, 9999);
    int done = 0;
    countCompletions(ch, done);
    countCompletions(other, done);
    frames(2);
    EXPECT_EQ(done, 1);  // the first ended at 60 ms
    SoundMixer::stopAll();
    frames(100);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"play pop", "play tune", "complete pop", "stop tune"}));
}

TEST_F(SoundTest, CompletionsInEndOrderAndListenersMayPlayAgain) {
    auto pop = Sound::create("pop");
    auto tune = Sound::create("tune");
    std::vector<std::string> order;
    auto a = tune->play(0, 0);  // ends at 250 ms
    auto b = pop->play(0, 2);   // ends at 180 ms
    a->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { order.push_back("tune"); });
    b->addEventListener(Event::SOUND_COMPLETE, [&](Event& e) {
        EXPECT_EQ(e.target(), b.get());
        order.push_back("pop");
        auto again = pop->play();  // a new channel from inside the completion
        EXPECT_NE(again, nullptr);
    });
    clock.advance(300);
    Audio::poll();
    Audio::poll();  // a second poll delivers nothing again
    EXPECT_EQ(order, (std::vector<std::string>{"pop", "tune"}));
    EXPECT_EQ(Audio::activeChannels(), 1);
}

TEST_F(SoundTest, AllChannelsBusy) {
    auto pop = Sound::create("pop");
    std::vector<std::shared_ptr<SoundChannel>> held;
    for (int i = 0; i < Audio::kChannels; ++i) {
        held.push_back(pop->play(0, -1));
        ASSERT_NE(held.back(), nullptr);
    }
    LogCapture log;
    EXPECT_EQ(pop->play(), nullptr);
    EXPECT_TRUE(log.contains("[Sound] no free channel for 'pop'"));
    held[5]->stop();
    EXPECT_NE(pop->play(), nullptr);
}

TEST_F(SoundTest, SdlBackendPlaysAndStopsOrFallsBack) {
    // Headless test runs use SDL's dummy audio driver; without any device the silent backend is used.
    LogCapture log;
    Backend b = Audio::init(Backend::Sdl);
    if (b == Backend::Silent) {
        EXPECT_TRUE(log.contains("[Sound] "));
    }
    auto ch = Sound::create("tune")->play(0, -1, {0.5, 0.5});
    ASSERT_NE(ch, nullptr);
    int done = 0;
    countCompletions(ch, done);
    ch->setSoundTransform({0.2, -1});
    SoundMixer::setVolume(0.5);
    ch->stop();
    frames(3);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"play tune", "transform tune", "mixerVolume ", "stop tune"}));
    // Played from its end there is nothing to hear: the end is reported at once (on SDL through the
    // channel-finished flag) and delivered by the next poll.
    auto empty = Sound::create("pop")->play(90, 0);
    ASSERT_NE(empty, nullptr);
    countCompletions(empty, done);
    Audio::poll();
    EXPECT_EQ(done, 1);
    Audio::shutdown();
}

// A device with nothing to play is closed after a quiet spell (its thread stops waking) and opened
// again by the next sound; a sound that plays on keeps it open.
TEST_F(SoundTest, SdlDeviceRestsWhileQuietAndReopensForTheNextSound) {
    if (Audio::init(Backend::Sdl) != Backend::Sdl) GTEST_SKIP() << "no SDL audio device";
    const auto* sdl = rt::sdl::video();
    ASSERT_NE(sdl, nullptr);
    auto audioOpen = [&] { return sdl->SDL_WasInit(SDL_INIT_AUDIO) != 0; };
    const int quietFrames = int(Audio::kRestAfterMs / kFrameMs) + 2;
    auto loop = Sound::create("tune")->play(0, -1);
    ASSERT_NE(loop, nullptr);
    frames(quietFrames);
    EXPECT_TRUE(audioOpen()) << "closed under a playing sound";
    loop->stop();
    frames(quietFrames - 4);
    EXPECT_TRUE(audioOpen()) << "closed before the quiet spell ended";
    frames(4);
    EXPECT_FALSE(audioOpen());
    // Stopping, changing and the global volume are harmless while it rests; the next sound plays.
    loop->setSoundTransform({0.3, 0});
    SoundMixer::setVolume(0.4);
    auto again = Sound::create("tune")->play(0, -1);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(audioOpen());
    again->stop();
    Audio::shutdown();
    EXPECT_FALSE(audioOpen());
}

TEST_F(SoundTest, SdlFallsBackToSilentWithoutADevice) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    EXPECT_EQ(Audio::init(Backend::Sdl), Backend::Silent);
    EXPECT_TRUE(log.contains("[Sound] "));
    EXPECT_NE(Sound::create("pop")->play(), nullptr);
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}
