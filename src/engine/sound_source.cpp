/*
 * Starts, stops and queries one sound on the platform's audio output through the shared handle
 * `voice`, negative when there is none; without a world or audio output, calls do nothing or
 * return false.
 */
#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk {

void SoundSource::play() {
    World* w = world();
    if (!w || !w->platform().audio) return;
    AudioOut& out = *w->platform().audio;
    // The old voice is stopped first, as its handle is overwritten next.
    if (voice >= 0) out.stop(voice);
    voice = out.play(clip, name, volume, pitch, loop);
}

void SoundSource::stop() {
    World* w = world();
    if (!w || !w->platform().audio || voice < 0) return;
    w->platform().audio->stop(voice);
    voice = -1;
}

bool SoundSource::is_playing() const {
    World* w = world();
    return w && w->platform().audio && voice >= 0 && w->platform().audio->is_playing(voice);
}

} // namespace lk
