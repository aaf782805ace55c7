#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/services/audio_out.h"

namespace lk {

struct AudioEvent {
    enum Kind { Play, Stop } kind;
    std::string clip;
    std::string name;
};

struct HeadlessVoice {
    std::string clip;
    std::string name;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playing = true;
};

// Clip lengths are unknown here, so a voice plays until it is stopped or
// the test ends it with finish().
class HeadlessAudio : public AudioOut {
public:
    int play(const std::string& clip, const std::string& name, float volume, float pitch, bool loop) override;
    void stop(int voice) override;
    bool is_playing(int voice) override;
    void set_paused(bool paused) override { paused_ = paused; }
    bool paused() override { return paused_; }
    void set_master_volume(float volume) override;
    float master_volume() override { return master_volume_; }

    // Ends a voice as if its clip ran out; records no Stop.
    void finish(int voice);

    const std::vector<AudioEvent>& events() const { return events_; }
    // nullptr for an id that was never handed out.
    const HeadlessVoice* voice(int id) const;
    int playing_count() const;

private:
    std::map<int, HeadlessVoice> voices_;
    std::vector<AudioEvent> events_;
    int next_id_ = 1;
    bool paused_ = false;
    float master_volume_ = 1;
};

} // namespace lk
