// Tweens without a node: a float through a setter, a delayed call, sequences.
#include <cmath>
#include <string>
#include <utility>

#include "engine/tween_access.h"
#include "platform/tween.h"

namespace lk {

namespace {

// Makes tweens that drive a function instead of a node: one feeds interpolated floats to a setter,
// the other fires a callback when its time is up. The factories hand each new tween to a manager,
// either the one given or the current one, which during a step is the manager being advanced.
// Releasing a tween drops its function and with it whatever the function captured. A tween that
// still holds a function refuses to be copied and gives the reason in why.
class ValueTween final : public Tween {
public:
    ValueTween(float from, float to, float duration, std::function<void(float)> setter, const void* target)
        : Tween(target, duration), from_(from), to_(to), setter_(std::move(setter)) {}

protected:
    void take_start() override {
        // A NaN start would make every interpolated value NaN, so it is replaced first; the end
        // below is computed from the result.
        if (std::isnan(from_)) from_ = target_or(to_, 0);
        end_ = relative() ? from_ + target_or(to_, 0) : target_or(to_, from_);
    }
    void apply(float e) override {
        // Calling an empty std::function throws, and the setter is empty after release and in
        // copies.
        if (setter_) setter_(lerp(from_, end_, e));
    }
    void release() override {
        setter_ = nullptr;
        Tween::release();
    }
    TweenRef copy_for(TweenManager&, CloneMap&, std::string& why) const override {
        if (!kWorldCopy) return TweenAccess::refused(why);
        if (setter_) {
            why = "it sets its value through a function of the game";
            return nullptr;
        }
        auto t = std::make_shared<ValueTween>(from_, to_, duration_, nullptr, nullptr);
        // The constructor does not take the end value, so the copy gets the one already worked
        // out, which may include the relative offset.
        t->end_ = end_;
        return t;
    }

private:
    float from_, to_, end_ = 0;
    std::function<void(float)> setter_;
};

// Waits its duration, then calls.
class CallTween final : public Tween {
public:
    CallTween(float delay, std::function<void()> fn, const void* target)
        : Tween(target, delay), fn_(std::move(fn)) {
        ease_ = Ease::Linear;
    }

protected:
    void on_finish() override { fire_callback(fn_); }
    // Clearing the function runs the destructors of its captures now, even if someone still holds
    // a reference to the tween.
    void release() override {
        fn_ = nullptr;
        Tween::release();
    }
    TweenRef copy_for(TweenManager&, CloneMap&, std::string& why) const override {
        if (!kWorldCopy) return TweenAccess::refused(why);
        if (fn_) {
            why = "it is a delayed call of a function of the game";
            return nullptr;
        }
        // Reached only when no function is set, so the copy just keeps the same delay.
        return std::make_shared<CallTween>(duration_, nullptr, nullptr);
    }

private:
    std::function<void()> fn_;
};

} // namespace

namespace tw {

TweenRef value(TweenManager& m, float from, float to, float duration,
               std::function<void(float)> setter, const void* target) {
    return TweenAccess::finish<Tween>(&m, std::make_shared<ValueTween>(from, to, duration, std::move(setter), target));
}

TweenRef value(float from, float to, float duration, std::function<void(float)> setter, const void* target) {
    // Called from a tween callback, this picks the manager whose step is running, and the new
    // tween first moves at that manager's next advance. The manager may be null when none is
    // alive.
    return TweenAccess::finish<Tween>(TweenManager::current(),
                                      std::make_shared<ValueTween>(from, to, duration, std::move(setter), target));
}

TweenRef delay_call(TweenManager& m, float delay, std::function<void()> fn, const void* target) {
    return TweenAccess::finish<Tween>(&m, std::make_shared<CallTween>(delay, std::move(fn), target));
}

TweenRef delay_call(float delay, std::function<void()> fn, const void* target) {
    return TweenAccess::finish<Tween>(TweenManager::current(),
                                      std::make_shared<CallTween>(delay, std::move(fn), target));
}

SequenceRef sequence(TweenManager& m) {
    auto s = std::make_shared<Sequence>();
    m.add(s);
    return s;
}

// Without a manager the sequence joins the manager of the first tween added.
SequenceRef sequence() {
    auto s = std::make_shared<Sequence>();
    // The sequence is listed while still empty, so tweens added to it later must belong to this
    // same manager.
    if (TweenManager* m = TweenManager::current()) m->add(s);
    return s;
}

} // namespace tw

} // namespace lk
