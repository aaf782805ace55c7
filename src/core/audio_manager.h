#pragma once
// AudioManager: the scene's sound table. Each entry gets a sound source of
// its own on this node when the behaviour is created; sounds are played and
// stopped by name (exact, case-sensitive; the first entry of a name wins).
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/codec.h"

namespace lk {

class BehaviourRegistry;
struct SoundSource;

struct Sound {
    std::string name;
    FilePath clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    SoundSource* source = nullptr; // made at creation, not set by the scene

    static void describe(RecordFields<Sound>& f) {
        f("name", &Sound::name);
        f("clip", &Sound::clip);
        f("volume", &Sound::volume);
        f("pitch", &Sound::pitch);
        f("loop", &Sound::loop);
    }
};

class AudioManager : public BehaviourOf<AudioManager> {
public:
    static constexpr const char* kClassName = "AudioManager";

    std::vector<Sound> sounds;

    void awake() override;
    void Play_Sound(const std::string& name);
    void Stop_Sound(const std::string& name);

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // The sound sources it made for its entries.
    void resume_copy(const AudioManager& original, const CloneMap& map);

private:
    Sound* find(const std::string& name);
};

} // namespace lk
