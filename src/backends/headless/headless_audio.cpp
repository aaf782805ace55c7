/*
 * Plays no sound but tracks voices in a map and logs Play and Stop events. The id from play is the
 * key for the other calls, and an ended voice stays in the map, so it can still be inspected.
 */
#include "backends/headless/headless_audio.h"

#include <algorithm>
#include <cmath>

namespace lk {

int HeadlessAudio::play(const std::string& clip, const std::string& name, float volume, float pitch, bool loop) {
    // Ids start at 1, so 0 matches no voice.
    if (clip.empty()) return 0;
    int id = next_id_++;
    voices_[id] = HeadlessVoice{clip, name, volume, pitch, loop, true};
    events_.push_back({AudioEvent::Play, clip, name});
    return id;
}

void HeadlessAudio::stop(int voice) {
    auto it = voices_.find(voice);
    // A second stop, or one after finish(), logs nothing.
    if (it == voices_.end() || !it->second.playing) return;
    it->second.playing = false;
    events_.push_back({AudioEvent::Stop, it->second.clip, it->second.name});
}

bool HeadlessAudio::is_playing(int voice) {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.playing;
}

void HeadlessAudio::set_master_volume(float volume) {
    // std::clamp would let a NaN through; the old volume stays instead. 1.5 becomes 1.
    if (std::isnan(volume)) return;
    master_volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void HeadlessAudio::finish(int voice) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.playing = false;
}

const HeadlessVoice* HeadlessAudio::voice(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

int HeadlessAudio::playing_count() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const auto& entry) { return entry.second.playing; }));
}

} // namespace lk
