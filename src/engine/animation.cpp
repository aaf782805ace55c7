// Animation clips play as one sequence whose target is the component, so a
// replay or the component's end kills the whole clip at once.
#include <algorithm>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace {

TweenRef key_tween(Node* n, const Animation::Key& k) {
    switch (k.property) {
    case Animation::Key::Position: return tw::local_move(n, k.value, k.duration);
    case Animation::Key::Scale: return tw::scale(n, k.value, k.duration);
    case Animation::Key::Rotation: return tw::rotate_z(n, k.value.x, k.duration);
    case Animation::Key::Alpha:
        if (auto* s = n->get<SpriteRenderer>()) return tw::fade(s, k.value.x, k.duration);
        return nullptr;
    }
    return nullptr;
}

} // namespace

void Animation::play() {
    ++plays;
    World* w = world();
    Node* n = node();
    if (!w || !n) return;
    started_at = w->time();
    TweenManager& m = w->tweens();
    m.kill_target(this);
    if (clip.empty()) return;
    auto seq = tw::sequence(m);
    seq->set_target(this);
    for (const Key& k : clip) {
        TweenRef t = key_tween(n, k);
        if (!t) continue;
        t->set_ease(Ease::Linear);
        seq->insert(std::max(0.0f, k.at), t);
    }
}

bool Animation::is_playing() const {
    World* w = world();
    return w && w->tweens().is_tweening(this);
}

} // namespace lk
