#pragma once
// particle_size_change: a tuning aid. An on-screen slider (0 to 10) over the
// game sets the start size of the particle effect on its own node.
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
struct ParticleEffect;

class particle_size_change : public BehaviourOf<particle_size_change> {
public:
    static constexpr const char* kClassName = "particle_size_change";

    float hSliderValue = 1; // the slider's value and the start size applied

    void start() override;
    // The per-frame step, then the GUI step (the slider at x 25, y 45, 100 x 30 px).
    void update() override;

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // The effect it found at its start.
    void resume_copy(const particle_size_change& original, const CloneMap& map);

private:
    ParticleEffect* ps = nullptr;
};

} // namespace lk
