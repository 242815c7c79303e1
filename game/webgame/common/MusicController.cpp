/*
 * Plays one looping background sound plus effect sounds held under keys, and keeps their volumes
 * in step with one switch and one level. Both ways of playing an effect end in start, which files
 * the new channel under its key; a channel pushed out while still playing moves to a second list,
 * so later volume changes and stops still reach it. Channels leave these containers when they are
 * stopped or when they end by themselves. The object has to be owned by a shared_ptr, as
 * getInstance arranges, because the completion listeners find it through a weak pointer.
 */
#include "game/webgame/common/MusicController.h"

#include <algorithm>
#include <climits>

#include "runtime/art/Library.h"
#include "runtime/core/Event.h"
#include "runtime/core/Log.h"

namespace game::webgame {

namespace {
constexpr const char* kLog = "[MusicController] ";
// The background loop's repeat count.
constexpr int kBgLoops = 9999;
}  // namespace

std::shared_ptr<MusicController> MusicController::instance;

MusicController& MusicController::getInstance() {
    if (!instance) instance = std::make_shared<MusicController>();
    return *instance;
}

void MusicController::resetForTests() {
    if (!instance) return;
    instance->stopAllSound();
    // stopAllSound covers only the effect channels, so the background loop has to be stopped
    // separately.
    if (instance->m_channel) instance->m_channel->stop();
    instance.reset();
}

MusicController::MusicController() {
    auto& lib = rt::art::Library::instance();
    clz = lib.sound(bgMusicName);
    if (clz) m_bgSound = rt::Sound::create(bgMusicName);
}

MusicController::~MusicController() = default;

void MusicController::setIsRunning(bool value) {
    if (!m_bgSound) return;  // without a background sound the switch cannot be written
    m_isRunning = value;
    bgIsRunning = value;
    // The loop starts even when the switch is written as off, only at volume 0; switching on later
    // then just raises the volume of a channel that already exists.
    if (!m_channel) m_channel = m_bgSound->play(0, kBgLoops, {value ? m_volumeSize : 0, 0});
    if (m_channel) m_channel->setSoundTransform({value ? m_volumeSize : 0, 0});
    applyVolumes();
}

void MusicController::on_music() {
    if (!rt::art::Library::instance().hasSound(bgMusicName)) {
        rt::log(kLog, "soundError:" + bgMusicName);
        return;
    }
    m_bgSound = rt::Sound::create(bgMusicName);
    if (!m_bgSound) {
        rt::log(kLog, "soundError:" + bgMusicName);
        return;
    }
    // One loop at a time, at the volume the switch and the mute give.
    if (m_channel) m_channel->stop();
    m_channel = m_bgSound->play(0, kBgLoops, {effectVolume(), 0});
}

void MusicController::setBgSoundVolume(double value) {
    m_volumeSize = value;
    // While switched off the new level is only stored; the next setIsRunning(true) hands it to the
    // loop.
    if (m_isRunning && m_channel) m_channel->setSoundTransform({value, 0});
    applyVolumes();
}

void MusicController::applyVolumes() {
    for (auto& [key, ch] : m_soundDic) ch->setSoundTransform({effectVolume(), 0});
    for (auto& [key, ch] : m_replaced) ch->setSoundTransform({effectVolume(), 0});
}

void MusicController::playSound(const std::string& name, int loop) { start(name, name, loop, Report::Log); }

void MusicController::playKeySound(const std::string& name, const std::string& key, int loop) {
    start(name, key.empty() ? name : key, loop, Report::Silent);
}

void MusicController::start(const std::string& name, const std::string& key, int loop, Report report) {
    std::shared_ptr<rt::Sound> snd;
    if (!name.empty() && rt::art::Library::instance().hasSound(name)) snd = rt::Sound::create(name);
    if (!snd) {
        if (report == Report::Log) rt::log(kLog, "soundError:" + name);
        return;
    }
    int plays = loop == -1 ? INT_MAX : loop;
    auto ch = snd->play(0, plays, {effectVolume(), 0});
    if (!ch) return;
    // When the channel ends by itself it is forgotten, whatever its repeat count.
    std::weak_ptr<MusicController> self = weak_from_this();
    // The listener keeps a plain pointer because a shared one would let the channel own itself
    // through its own listener. forget only compares the address and never dereferences it.
    rt::SoundChannel* raw = ch.get();
    ch->addEventListener(rt::Event::SOUND_COMPLETE, [self, raw](rt::Event&) {
        if (auto me = self.lock()) me->forget(raw);
    });
    auto held = m_soundDic.find(key);
    // This has to happen before the assignment below, which drops the map's reference to the older
    // channel. One that no longer plays is not kept.
    if (held != m_soundDic.end() && held->second->playing()) m_replaced.emplace_back(key, held->second);
    m_soundDic[key] = ch;
    ch->setSoundTransform({effectVolume(), 0});
}

void MusicController::forget(const rt::SoundChannel* channel) {
    for (auto it = m_soundDic.begin(); it != m_soundDic.end(); ++it) {
        if (it->second.get() == channel) {
            m_soundDic.erase(it);
            break;
        }
    }
    // Matching by channel and not by key matters here: when a replaced channel ends, its key may
    // already belong to a newer one that must stay.
    std::erase_if(m_replaced, [&](const auto& p) { return p.second.get() == channel; });
}

std::shared_ptr<rt::SoundChannel> MusicController::getSoundChannel(const std::string& key) const {
    auto it = m_soundDic.find(key);
    return it == m_soundDic.end() ? nullptr : it->second;
}

void MusicController::stopSound(const std::string& key) {
    auto it = m_soundDic.find(key);
    if (it != m_soundDic.end()) {
        // This copy keeps the channel alive once its entry is erased, so it can still be stopped.
        auto ch = it->second;
        m_soundDic.erase(it);
        ch->stop();
    }
    std::vector<std::shared_ptr<rt::SoundChannel>> older;
    for (auto& [k, ch] : m_replaced)
        if (k == key) older.push_back(ch);
    std::erase_if(m_replaced, [&](const auto& p) { return p.first == key; });
    for (auto& ch : older) ch->stop();
}

double MusicController::getSoundVolume(const std::string& key) const {
    auto ch = getSoundChannel(key);
    return ch ? ch->soundTransform().volume : -1;
}

void MusicController::setSoundVolume(const std::string& key, double volume) {
    // The volume set here is not remembered per key: the next applyVolumes puts the channel back
    // on the common level.
    if (auto ch = getSoundChannel(key)) ch->setSoundTransform({m_isRunning ? volume : 0, 0});
}

void MusicController::stopAllSound() {
    auto held = std::move(m_soundDic);
    auto older = std::move(m_replaced);
    // A moved-from container is valid but its content is unspecified, so both are cleared
    // explicitly.
    m_soundDic.clear();
    m_replaced.clear();
    for (auto& [k, ch] : held) ch->stop();
    for (auto& [k, ch] : older) ch->stop();
}

void MusicController::muteSound(int value) {
    // Muting lowers the level and leaves m_isRunning alone, so a second mute in a row records the
    // same answer.
    if (value == 0) previousSoundState = m_isRunning;
    if (previousSoundState) setBgSoundVolume(value);
}

}  // namespace game::webgame
