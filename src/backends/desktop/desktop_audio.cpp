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
DesktopAudio::DesktopAudio() : opener_([opened = opened_] { open_device(*opened); }) {}

void DesktopAudio::open_device(std::atomic<bool>& opened) {
    // A machine without a sound device still plays the game, silently: one
    // line says so, with the reason.
    silence_alsa_errors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "latchkey: no sound device, so the game plays silently (%s)\n", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "latchkey: no sound device, so the game plays silently (%s)\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    opened = true;
}

bool DesktopAudio::ready() {
    if (opener_.joinable()) {
        opener_.join();
        open_ = *opened_;
        if (open_) {
            channels_.assign(kChannels, Channel{});
            if (paused_) Mix_Pause(-1);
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
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    if (leave_) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int DesktopAudio::play(const std::string& clip, const std::string& name, float volume, float /*pitch*/, bool loop) {
    if (clip.empty() || !ready()) return 0;
    auto it = chunks_.find(clip);
    if (it == chunks_.end()) {
        Mix_Chunk* c = Mix_LoadWAV(clip.c_str());
        if (!c) std::fprintf(stderr, "latchkey: cannot play the sound %s (%s)\n", name.c_str(), Mix_GetError());
        it = chunks_.emplace(clip, c).first;
    }
    if (!it->second) return 0;
    int ch = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(channels_.size())) return 0;
    channels_[static_cast<size_t>(ch)] = {next_voice_, std::clamp(volume, 0.0f, 1.0f)};
    apply_volume(ch);
    if (paused_) Mix_Pause(ch);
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
    if (ch >= 0) Mix_HaltChannel(ch);
}

bool DesktopAudio::is_playing(int voice) {
    if (opener_.joinable()) return false;
    int ch = channel_of(voice);
    return ch >= 0 && Mix_Playing(ch);
}

void DesktopAudio::set_paused(bool paused) {
    paused_ = paused;
    if (opener_.joinable() || !open_) return; // applied once the device is open
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

void DesktopAudio::set_master_volume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    if (opener_.joinable() || !open_) return;
    for (size_t i = 0; i < channels_.size(); ++i) apply_volume(static_cast<int>(i));
}

void DesktopAudio::apply_volume(int channel) {
    float v = channels_[static_cast<size_t>(channel)].volume * master_;
    Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

} // namespace lk
