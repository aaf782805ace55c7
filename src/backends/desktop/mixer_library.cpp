/*
 * Fills a table of SDL2_mixer functions by name. The && chain stops at the first failure and
 * leaves the later pointers null, so the table may be used only after load() has returned true.
 */
#include "backends/desktop/mixer_library.h"

namespace lk {

bool MixerLibrary::load(std::string& error) {
    bool ok = lib_.open(kMixerSoname) && lib_.find("Mix_OpenAudio", open_audio) &&
              lib_.find("Mix_CloseAudio", close_audio) && lib_.find("Mix_AllocateChannels", allocate_channels) &&
              lib_.find("Mix_LoadWAV_RW", load_wav_rw) && lib_.find("Mix_FreeChunk", free_chunk) &&
              lib_.find("Mix_PlayChannelTimed", play_channel_timed) && lib_.find("Mix_HaltChannel", halt_channel) &&
              lib_.find("Mix_Playing", playing) && lib_.find("Mix_Pause", pause) && lib_.find("Mix_Resume", resume) &&
              lib_.find("Mix_Volume", volume);
    if (!ok) error = lib_.error();
    return ok;
}

} // namespace lk
