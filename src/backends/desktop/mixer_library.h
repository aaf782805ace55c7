#pragma once
// SDL2_mixer, opened by the sound's opening thread rather than linked: it
// links every decoder its build has (MIDI synthesis, trackers, MP3, FLAC,
// Opus) and what those link, about a third of the libraries and of the
// symbol lookups the program would otherwise pay for at start.
#include <string>

#include <SDL_mixer.h>

#include "backends/desktop/library_symbols.h"

namespace lk {

// The soname opened, and what an export bundles for it (tools/linked_libraries).
inline constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

struct MixerLibrary {
    // Opens the library and finds every function below; false with the reason.
    bool load(std::string& error);

    decltype(&Mix_OpenAudio) open_audio = nullptr;
    decltype(&Mix_CloseAudio) close_audio = nullptr;
    decltype(&Mix_AllocateChannels) allocate_channels = nullptr;
    decltype(&Mix_LoadWAV_RW) load_wav_rw = nullptr;
    decltype(&Mix_FreeChunk) free_chunk = nullptr;
    decltype(&Mix_PlayChannelTimed) play_channel_timed = nullptr;
    decltype(&Mix_HaltChannel) halt_channel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_Pause) pause = nullptr;
    decltype(&Mix_Resume) resume = nullptr;
    decltype(&Mix_Volume) volume = nullptr;

private:
    LibrarySymbols lib_;
};

} // namespace lk
