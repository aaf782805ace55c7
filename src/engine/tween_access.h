#pragma once
// What the tween factories need beyond the public interface.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/copy_option.h"
#include "platform/tween.h"

namespace lk {

class Component;

struct TweenAccess {
    // What a factory returns when it has nothing to act on.
    static TweenRef dead() {
        struct Dead final : Tween {
            Dead() : Tween(nullptr, 0) {}
        };
        auto t = std::make_shared<Dead>();
        t->killed_ = true;
        return t;
    }

    // Registers t with m, or leaves it dead when there is no manager.
    template <class T>
    static std::shared_ptr<T> finish(TweenManager* m, std::shared_ptr<T> t) {
        if (m) m->add(t);
        else t->killed_ = true;
        return t;
    }

    // For World::copy (tween_copy.cpp). A build without world copies leaves
    // the kinds' copy_for empty (`if (!kWorldCopy) return refused(why);`),
    // so the module carries none of their code.
    static TweenRef refused(std::string& why);
    // The copy of t that plays in `into`,
    // recorded in `map` (the same copy for every tween that holds t); null
    // with the reason in `why`.
    static TweenRef copy(const Tween& t, TweenManager& into, CloneMap& map, std::string& why);
    // The copies of what a tween acts on; null with the reason when the map
    // has none.
    static Node* node_in(const Node* n, const CloneMap& map, std::string& why);
    static Component* component_in(const Component* c, const CloneMap& map, std::string& why);
    // "a tween of node "Bg1/door"", for reasons.
    static std::string describe(const Tween& t, const CloneMap& map);
    // What is left of t once no manager plays it: its state without its kind.
    static TweenRef spent_copy(const Tween& t);
    // The state every tween has, but the target, the manager and the parent.
    static void copy_state(const Tween& from, Tween& to);
};

// Float time sums drift; a playhead this close to an end has reached it.
constexpr double kEndSlack = 1e-9;

// Calls a copy, so a callback that replaces itself does not destroy the running lambda.
inline void fire_callback(const std::function<void()>& fn) {
    if (!fn) return;
    auto f = fn;
    f();
}

// Negative and NaN durations act as 0.
inline float sane_time(float s) { return std::isfinite(s) && s > 0 ? s : (s > 0 ? 1e9f : 0.0f); }

// Exact at both ends: a at 0, b at 1.
inline float lerp(float a, float b, float e) { return a * (1 - e) + b * e; }
inline Vec3 lerp(Vec3 a, Vec3 b, float e) { return {lerp(a.x, b.x, e), lerp(a.y, b.y, e), lerp(a.z, b.z, e)}; }

// A NaN target component keeps the start value.
inline float target_or(float to, float start) { return std::isnan(to) ? start : to; }

} // namespace lk
