// The SDL2_mixer backend: one mixer channel per audio system slot.
//
// The device is opened at exactly 44.1 kHz, signed 16-bit, stereo (no format changes allowed, so
// SDL converts for the hardware if it must), and each synthesised sound is widened once to that
// format and kept; a play wraps the buffer from its start frame in a chunk without copying it.
// SDL tells of a channel's end on its audio thread (or inside Mix_HaltChannel); the callback only
// sets an atomic flag, which the audio system reads on the main thread in poll().
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/host/SdlApi.h"
#include "runtime/media/Audio.h"
#include "runtime/media/AudioBackend.h"

namespace rt::media {
namespace {

constexpr int kDeviceChannels = 2;
// Frames of one device buffer: 46 ms, so the audio thread wakes 22 times a second (a sound starts
// at most one buffer late). 1024 frames woke it twice as often for half the delay.
constexpr int kDeviceFrames = 2048;

std::array<std::atomic<bool>, Audio::kChannels> g_finished{};

void SDLCALL channelFinished(int channel) {
    if (channel >= 0 && channel < Audio::kChannels) g_finished[channel].store(true, std::memory_order_release);
}

// Opens the device at 44.1 kHz, 16-bit stereo with the channels and their end callback; false
// (with a "[Sound] " line) when it does not open so.
bool openDevice(const sdl::Video& lib, const sdl::Mixer& mix) {
    if (lib.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        rt::log("[Sound] ", std::string("SDL audio unavailable: ") + lib.SDL_GetError());
        return false;
    }
    if (mix.Mix_OpenAudioDevice(Pcm::kSampleRate, AUDIO_S16SYS, kDeviceChannels, kDeviceFrames, nullptr, 0) != 0) {
        rt::log("[Sound] ", std::string("Mix_OpenAudioDevice failed: ") + lib.SDL_GetError());
        lib.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!mix.Mix_QuerySpec(&freq, &format, &channels) || freq != Pcm::kSampleRate || format != AUDIO_S16SYS ||
        channels != kDeviceChannels) {
        rt::log("[Sound] ", "the audio device did not open in 44.1 kHz 16-bit stereo");
        mix.Mix_CloseAudio();
        lib.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix.Mix_AllocateChannels(Audio::kChannels);
    for (auto& f : g_finished) f.store(false);
    mix.Mix_ChannelFinished(channelFinished);
    return true;
}

class SdlBackend : public AudioBackend {
public:
    SdlBackend(const sdl::Video& video, const sdl::Mixer& mixer) : sdl_(video), mix_(mixer) {}
    ~SdlBackend() override { rest(); }

    bool play(int slot, const std::shared_ptr<const Pcm>& pcm, std::size_t fromFrame, int plays, double volume,
              double pan) override {
        if (!open_) {
            if (!openDevice(sdl_, mix_)) return false;
            open_ = true;
        }
        release(slot);
        const std::vector<std::int16_t>& buf = deviceBuffer(pcm);
        const std::size_t frames = buf.size() / kDeviceChannels;
        if (fromFrame >= frames) {
            // Nothing to hear: ends at once, as a device would report it.
            g_finished[slot].store(true, std::memory_order_release);
            return true;
        }
        const std::size_t bytes = (frames - fromFrame) * kDeviceChannels * sizeof(std::int16_t);
        // QuickLoad_RAW neither copies nor writes the buffer; the cast only meets its signature.
        auto* mem = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(buf.data() + fromFrame * kDeviceChannels));
        Mix_Chunk* chunk = mix_.Mix_QuickLoad_RAW(mem, static_cast<Uint32>(bytes));
        if (!chunk) {
            rt::log("[Sound] ", std::string("Mix_QuickLoad_RAW failed: ") + sdl_.SDL_GetError());
            return false;
        }
        setTransform(slot, volume, pan);
        g_finished[slot].store(false, std::memory_order_release);
        if (mix_.Mix_PlayChannel(slot, chunk, plays < 0 ? -1 : plays - 1) < 0) {
            rt::log("[Sound] ", std::string("Mix_PlayChannel failed: ") + sdl_.SDL_GetError());
            mix_.Mix_FreeChunk(chunk);
            return false;
        }
        chunks_[slot] = chunk;
        return true;
    }

    // While the device rests nothing plays, so there is nothing to stop or change.
    void stop(int slot) override {
        if (open_) release(slot);
    }

    void setTransform(int slot, double volume, double pan) override {
        if (!open_) return;
        mix_.Mix_Volume(slot, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        // Full on the panned-to side; the other side fades linearly to silence at +-1.
        auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0, 1.0 - pan)));
        auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0, 1.0 + pan)));
        mix_.Mix_SetPanning(slot, left, right);
    }

    bool takeFinished(int slot) override { return g_finished[slot].exchange(false, std::memory_order_acq_rel); }
    bool clockTimed() const override { return false; }

    void rest() override {
        if (!open_) return;
        open_ = false;
        mix_.Mix_ChannelFinished(nullptr);
        mix_.Mix_HaltChannel(-1);
        for (auto& chunk : chunks_) {
            if (chunk) mix_.Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
        mix_.Mix_CloseAudio();
        sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    // Halts the slot and frees its chunk. Mix_HaltChannel holds the audio lock, so no end callback
    // of the old sound can come after the flag is cleared here.
    void release(int slot) {
        mix_.Mix_HaltChannel(slot);
        g_finished[slot].store(false, std::memory_order_release);
        if (chunks_[slot]) {
            mix_.Mix_FreeChunk(chunks_[slot]);
            chunks_[slot] = nullptr;
        }
    }

    const std::vector<std::int16_t>& deviceBuffer(const std::shared_ptr<const Pcm>& pcm) {
        auto it = buffers_.find(pcm.get());
        if (it != buffers_.end()) return it->second.samples;
        Converted c;
        c.source = pcm;
        const int in = std::max(1, pcm->channels);
        const std::size_t frames = pcm->frames();
        c.samples.resize(frames * kDeviceChannels);
        for (std::size_t f = 0; f < frames; ++f)
            for (int ch = 0; ch < kDeviceChannels; ++ch)
                c.samples[f * kDeviceChannels + ch] = pcm->samples[f * in + std::min(ch, in - 1)];
        return buffers_.emplace(pcm.get(), std::move(c)).first->second.samples;
    }

    struct Converted {
        std::shared_ptr<const Pcm> source;  // keeps the key alive
        std::vector<std::int16_t> samples;
    };
    const sdl::Video& sdl_;
    const sdl::Mixer& mix_;
    bool open_ = true;  // made with the device open
    std::map<const Pcm*, Converted> buffers_;
    std::array<Mix_Chunk*, Audio::kChannels> chunks_{};
};

}  // namespace

std::unique_ptr<AudioBackend> openSdlBackend() {
    const sdl::Video* lib = sdl::video();
    const sdl::Mixer* mix = sdl::mixer();
    if (!lib || !mix) {
        rt::log("[Sound] ", "SDL audio unavailable: the SDL libraries cannot be loaded");
        return nullptr;
    }
    if (!openDevice(*lib, *mix)) return nullptr;
    return std::make_unique<SdlBackend>(*lib, *mix);
}

}  // namespace rt::media
