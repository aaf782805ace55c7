// The tween base: settings, playhead and the kill / complete / restart rules.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/tween_access.h"
#include "platform/tween.h"

namespace lk {

Tween::Tween(const void* target, float duration) : duration_(sane_time(duration)), target_(target) {}

Tween& Tween::set_ease(Ease e) { ease_ = e; return *this; }
Tween& Tween::set_delay(float seconds) { delay_ = sane_time(seconds); return *this; }

// Any negative count is stored as -1, endless, and 0 is raised to 1.
Tween& Tween::set_loops(int count, LoopType type) {
    loops_ = count < 0 ? -1 : (count == 0 ? 1 : count);
    loop_type_ = type;
    return *this;
}

Tween& Tween::set_auto_kill(bool on) { auto_kill_ = on; return *this; }
Tween& Tween::set_relative(bool on) { relative_ = on; return *this; }

// Tracking has to stay balanced: the old target is untracked before the pointer changes, and the
// new one is tracked only while the tween is alive and has a manager.
Tween& Tween::set_target(const void* target) {
    if (target == target_) return *this;
    if (target_tracked_ && manager_) {
        manager_->untrack(target_);
        target_tracked_ = false;
    }
    target_ = target;
    if (!killed_ && manager_ && target_) {
        manager_->track(target_);
        target_tracked_ = true;
    }
    return *this;
}

Tween& Tween::on_complete(std::function<void()> fn) { if (!killed_) on_complete_ = std::move(fn); return *this; }
Tween& Tween::on_update(std::function<void()> fn) { if (!killed_) on_update_ = std::move(fn); return *this; }
Tween& Tween::on_kill(std::function<void()> fn) { if (!killed_) on_kill_ = std::move(fn); return *this; }

// With delay 1, duration 2 and playhead 6, t is 5 and two loops are over, so the time within the
// loop is 1. If loops_ is 2, the tween is past its end and the full duration 2 is returned.
float Tween::elapsed(bool include_loops) const {
    double t = pos_ - delay_;
    if (!(t > 0)) return 0;
    if (!include_loops && duration_ > 0) {
        double k = std::floor(t / duration_);
        if (loops_ >= 0 && k >= loops_) return duration_;
        return static_cast<float>(t - k * duration_);
    }
    if (loops_ >= 0) t = std::min(t, static_cast<double>(duration_) * loops_);
    return static_cast<float>(t);
}

float Tween::duration(bool include_loops) const {
    if (!include_loops) return duration_;
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return duration_ * static_cast<float>(loops_);
}

// Inside a parent an endless tween counts as one loop, so that it has an end.
int Tween::effective_loops() const { return loops_ < 0 && parent_ ? 1 : loops_; }

// Total length with the delay: delay 1, duration 2 and 3 loops give 7. An endless tween counts as
// one loop.
double Tween::span() const {
    int loops = loops_ < 0 ? 1 : loops_;
    return static_cast<double>(delay_) + static_cast<double>(duration_) * loops;
}

// A Yoyo with an even number of loops ends where it began, hence 0.
double Tween::final_fraction() const {
    int loops = effective_loops();
    if (loops > 0 && loop_type_ == LoopType::Yoyo && loops % 2 == 0) return 0;
    return 1;
}

void Tween::apply_progress(double frac) {
    float e = frac <= 0 ? 0.0f : frac >= 1 ? 1.0f : ease_value(ease_, static_cast<float>(frac));
    apply(e);
}

// Moves the playhead to `pos`, applies the value there and fires the callbacks that are due. The
// start value is taken once, the first time the delay has passed.
void Tween::seek(double pos) {
    double old = pos_;
    pos_ = pos;
    if (pos < delay_) {
        // Played back before the delay ended (a Yoyo sequence going back).
        if (started_ && old >= delay_) {
            apply_progress(0);
            complete_ = false;
        }
        return;
    }
    // Callbacks may restart, complete or kill this tween, and each of these raises epoch_. A
    // changed epoch after a callback means the rest of this seek is outdated and must not touch
    // the state.
    std::uint32_t epoch = epoch_;
    if (!started_) {
        started_ = true;
        take_start();
    }
    double t = pos - delay_;
    int loops = effective_loops();
    double d = duration_;
    bool done = false;
    double frac;
    // Without a duration there is no fraction to compute, and dividing by it must be avoided: the
    // final value applies at once, though an endless tween is still never done.
    if (d <= 0) {
        frac = final_fraction();
        done = loops >= 0;
    } else if (loops >= 0 && t >= d * loops - kEndSlack) {
        frac = final_fraction();
        done = true;
    } else {
        double q = t / d;
        double k = std::floor(q);
        frac = q - k;
        // Odd loops run backwards: with duration 2 and t 2.5, q is 1.25, k is 1, and the fraction
        // 0.25 becomes 0.75.
        if (loop_type_ == LoopType::Yoyo && (static_cast<long long>(k) & 1) != 0) frac = 1 - frac;
    }
    apply_progress(frac);
    fire_callback(on_update_);
    if (epoch != epoch_ || killed_) return;
    if (!done) {
        complete_ = false;
        return;
    }
    if (complete_) return;
    // Set before the callbacks, so they see a completed tween and later seeks past the end don't
    // fire on_complete again.
    complete_ = true;
    on_finish();
    if (epoch != epoch_ || killed_) return;
    fire_callback(on_complete_);
}

// started_ stays set, so a replay uses the start value taken the first time.
void Tween::rewind() {
    if (started_) apply_progress(0);
    pos_ = 0;
    complete_ = false;
}

void Tween::jump_to_end() {
    if (!started_) {
        started_ = true;
        take_start();
    }
    int loops = effective_loops();
    pos_ = delay_ + static_cast<double>(duration_) * (loops < 0 ? 1 : loops);
    apply_progress(final_fraction());
}

void Tween::finish_now() {
    // Raising the epoch makes a seek that is still running, when called from its on_update, stop
    // there instead of completing a second time.
    std::uint32_t epoch = ++epoch_;
    jump_to_end();
    if (epoch != epoch_ || killed_) return;
    complete_ = true;
    on_finish();
    if (epoch != epoch_ || killed_) return;
    fire_callback(on_complete_);
}

void Tween::step(double dt) {
    // A tween with a parent is not advanced here.
    if (killed_ || paused_ || complete_ || parent_) return;
    seek(pos_ + dt);
    if (complete_ && !killed_ && auto_kill_) {
        // Marked before on_kill fires, so a kill() from inside that callback returns at once.
        mark_killed();
        fire_callback(on_kill_);
    }
}

// Only flags the manager for a sweep and leaves its list alone. Tweens in a sequence are marked
// too, without their on_kill firing here.
void Tween::mark_killed() {
    if (killed_) return;
    killed_ = true;
    ++epoch_;
    if (manager_) {
        if (target_tracked_) manager_->untrack(target_);
        manager_->needs_sweep_ = true;
    }
    target_tracked_ = false;
    if (Sequence* s = as_sequence())
        for (auto& item : s->items_)
            if (item.tween) item.tween->mark_killed();
}

// Dropping the callbacks also frees what they captured, which could include a reference to this
// very tween.
void Tween::release() {
    on_complete_ = nullptr;
    on_update_ = nullptr;
    on_kill_ = nullptr;
    manager_ = nullptr;
}

Tween& Tween::kill(bool complete) {
    if (killed_) return *this;
    if (complete && !complete_) {
        finish_now();
        if (killed_) return *this; // on_complete killed it already
    }
    mark_killed();
    fire_callback(on_kill_);
    return *this;
}

Tween& Tween::restart() {
    if (killed_ || parent_) return *this;
    // Lets a restart from within on_update or on_complete stand: the running seek sees the new
    // epoch and returns.
    ++epoch_;
    rewind();
    paused_ = false;
    return *this;
}

Tween& Tween::pause() {
    if (!killed_ && !parent_) paused_ = true;
    return *this;
}

Tween& Tween::play() {
    if (!killed_ && !parent_) paused_ = false;
    return *this;
}

// Unlike kill(true), this leaves the tween alive when auto-kill is off, so it can be restarted.
Tween& Tween::complete() {
    if (killed_ || parent_ || complete_) return *this;
    finish_now();
    if (complete_ && !killed_ && auto_kill_) {
        mark_killed();
        fire_callback(on_kill_);
    }
    return *this;
}

} // namespace lk
