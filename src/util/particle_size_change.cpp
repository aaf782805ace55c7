/*
 * Finds the node's particle effect at start, then each frame applies the slider's value to it and
 * draws the slider for the next one. A value dragged in this frame therefore reaches the effect a
 * frame later.
 */
#include "util/particle_size_change.h"

#include "platform/components.h"
#include "platform/gui.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk {

void particle_size_change::start() { ps = node()->get<ParticleEffect>(); }

void particle_size_change::update() {
    // Without an effect on the node the slider is still drawn but changes nothing else.
    if (ps) ps->start_size = hSliderValue;
    hSliderValue = world()->gui().horizontal_slider({25, 45, 100, 30}, hSliderValue, 0, 10);
}

void particle_size_change::register_class(BehaviourRegistry& reg) {
    reg.add<particle_size_change>()
        .summary("A debug slider over the game that sets the start size of its node's particle effect.")
        .setting("hSliderValue", &particle_size_change::hSliderValue, "start size of the node's particle effect, the slider's value");
}

void particle_size_change::resume_copy(const particle_size_change&, const CloneMap& map) {
    // The pointer was found at run time, so a copied world needs it mapped to its own effect.
    Codec<ParticleEffect*>::remap(ps, map);
}

} // namespace lk
