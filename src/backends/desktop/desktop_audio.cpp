#include "backends/desktop/desktop_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL.h>
#include <dlfcn.h>

namespace lk {

namespace {
constexpr int kChannels = 32;

// ALSA prints a page of its own errors to stderr when there is no sound
// card; the one line below says it all. SDL loads the same library, so its
// error printer is replaced here, before SDL opens the device. The library
// stays loaded: the printer must outlive every call into it.
void quiet_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_errors() {
    using Printer = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetPrinter = int (*)(Printer);
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    if (auto set = reinterpret_cast<SetPrinter>(dlsym(lib, "snd_lib_error_set_handler"))) set(&quiet_alsa_error);
}
} // namespace

// Opening the device takes a good part of a second on some machines (a sound
// server that does not answer, a list of drivers to try), so it opens on a
// thread while the window starts. The first sound waits for it; settings made
// before then are kept and applied to every voice.
DesktopAudio::DesktopAudio() : opener_([opening = opening_] { open_device(*opening); }) {}

void DesktopAudio::open_device(Opening& opening) {
    // A machine without a sound device still plays the game, silently: one
    // line says so, with the reason.
    silence_alsa_errors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "latchkey: no sound device, so the game plays silently (%s)\n", SDL_GetError());
        return;
    }
    // The mixer, its decoders and what they link (a few megabytes) load only
    // once a device is known to open: a trial open as the mixer's own asks.
    SDL_AudioSpec want{};
    want.freq = MIX_DEFAULT_FREQUENCY;
    want.format = MIX_DEFAULT_FORMAT;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID trial =
        SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (trial == 0) {
        std::fprintf(stderr, "latchkey: no sound device, so the game plays silently (%s)\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_CloseAudioDevice(trial);
    MixerLibrary& mix = opening.mix;
    std::string error;
    if (!mix.load(error)) {
        std::fprintf(stderr, "latchkey: no sound mixer, so the game plays silently (%s)\n", error.c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    if (mix.open_audio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "latchkey: no sound device, so the game plays silently (%s)\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mix.allocate_channels(kChannels);
    opening.opened = true;
}

bool DesktopAudio::ready() {
    if (opener_.joinable()) {
        opener_.join();
        open_ = opening_->opened;
        if (open_) {
            channels_.assign(kChannels, Channel{});
            if (paused_) mix_.pause(-1);
        }
    }
    return open_;
}

DesktopAudio::~DesktopAudio() {
    if (leave_ && opener_.joinable()) {
        opener_.detach(); // nothing has played: no clip is held
        return;
    }
    if (!ready()) return;
    mix_.halt_channel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) mix_.free_chunk(chunk);
    if (leave_) return;
    mix_.close_audio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int DesktopAudio::play(const std::string& clip, const std::string& name, float volume, float /*pitch*/, bool loop) {
    if (clip.empty() || !ready()) return 0;
    auto it = chunks_.find(clip);
    if (it == chunks_.end()) {
        Mix_Chunk* c = mix_.load_wav_rw(SDL_RWFromFile(clip.c_str(), "rb"), 1);
        if (!c) std::fprintf(stderr, "latchkey: cannot play the sound %s (%s)\n", name.c_str(), Mix_GetError());
        it = chunks_.emplace(clip, c).first;
    }
    if (!it->second) return 0;
    int ch = mix_.play_channel_timed(-1, it->second, loop ? -1 : 0, -1);
    if (ch < 0 || ch >= static_cast<int>(channels_.size())) return 0;
    channels_[static_cast<size_t>(ch)] = {next_voice_, std::clamp(volume, 0.0f, 1.0f)};
    apply_volume(ch);
    if (paused_) mix_.pause(ch);
    return next_voice_++;
}

int DesktopAudio::channel_of(int voice) const {
    if (voice <= 0) return -1;
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].voice == voice) return static_cast<int>(i);
    return -1;
}

void DesktopAudio::stop(int voice) {
    if (opener_.joinable()) return; // nothing has played yet
    int ch = channel_of(voice);
    if (ch >= 0) mix_.halt_channel(ch);
}

bool DesktopAudio::is_playing(int voice) {
    if (opener_.joinable()) return false;
    int ch = channel_of(voice);
    return ch >= 0 && mix_.playing(ch);
}

void DesktopAudio::set_paused(bool paused) {
    paused_ = paused;
    if (opener_.joinable() || !open_) return; // applied once the device is open
    if (paused) mix_.pause(-1);
    else mix_.resume(-1);
}

void DesktopAudio::set_master_volume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    if (opener_.joinable() || !open_) return;
    for (size_t i = 0; i < channels_.size(); ++i) apply_volume(static_cast<int>(i));
}

void DesktopAudio::apply_volume(int channel) {
    float v = channels_[static_cast<size_t>(channel)].volume * master_;
    mix_.volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

} // namespace lk
