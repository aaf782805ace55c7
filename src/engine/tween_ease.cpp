// Standard easing curves, written out from their defining equations.
#include <cmath>

#include "platform/tween.h"

namespace lk {

namespace {

// Maps linear progress to eased progress, one formula per curve. Both ends are pinned before the
// switch, so the formulas only see 0 < t < 1. The Back curves and OutElastic leave the 0 to 1
// range on the way, so callers must cope with values outside it.
constexpr float kBack = 1.70158f;

// d squared equals n, so the arcs meet at 1: at t = 1 / d the first gives 7.5625 / 7.5625 = 1, and
// the second starts there with 0.25 + 0.75.
float out_bounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

} // namespace

float ease_value(Ease e, float t) {
    if (!(t > 0)) return 0; // NaN lands here too
    // Needed for OutElastic, whose own formula gives about 1.0005 at t = 1.
    if (t >= 1) return 1;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: {
        if (t < 0.5f) return 2 * t * t;
        float u = -2 * t + 2;
        return 1 - u * u / 2;
    }
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4 * t * t * t;
        float u = -2 * t + 2;
        return 1 - u * u * u / 2;
    }
    case Ease::OutBack: {
        float u = t - 1;
        return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutBounce: return out_bounce(t);
    case Ease::OutElastic: {
        constexpr float c = 2 * kPi / 3;
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
    }
    }
    return t;
}

} // namespace lk
