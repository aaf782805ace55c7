#pragma once
#include <string>

namespace lk {

// The mixer the engine's sound sources play through.
class AudioOut {
public:
    virtual ~AudioOut() = default;
    // Starts a clip and returns its voice id; 0 means nothing plays. `name`
    // is the game's name for the sound, for logs and tests.
    virtual int play(const std::string& clip, const std::string& name, float volume, float pitch, bool loop) = 0;
    // Stops a voice; unknown or finished voices are ignored.
    virtual void stop(int voice) = 0;
    virtual bool is_playing(int voice) = 0;
    // Pauses every voice, e.g. while the app is in the background.
    virtual void set_paused(bool paused) = 0;
    virtual bool paused() = 0;
    // Scales every voice, 0..1.
    virtual void set_master_volume(float volume) = 0;
    virtual float master_volume() = 0;
};

} // namespace lk
