// Position shake: a path of random offsets around the start, drawn from the
// manager's Random when the tween is made, ending on the start itself.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/tween_access.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace {

// Shakes a node around its local position. The factory draws the whole path from the world's
// Random up front, as offsets that end in zero, and the tween then only interpolates along it.
// Playback therefore uses no random numbers, and replays and copies follow the same path. The
// start position is read when the tween starts, and the offsets are added to it.
constexpr int kMaxShakes = 10000;

class ShakeTween final : public Tween {
public:
    ShakeTween(Node* n, float duration, std::vector<Vec3> offsets)
        : Tween(n, duration), node_(n), offsets_(std::move(offsets)) {
        ease_ = Ease::Linear;
    }

protected:
    void take_start() override { from_ = node_->local_position(); }
    void apply(float e) override {
        // Overshooting eases land on the start, which is also the end.
        if (!(e > 0) || e >= 1 || offsets_.empty()) {
            node_->set_local_position(from_);
            return;
        }
        // With 4 offsets and e = 0.6, x is 2.4, so the node is 0.4 of the way from offset 1 to
        // offset 2.
        float x = e * static_cast<float>(offsets_.size());
        // Keeps the index inside the vector however the product rounds.
        auto i = std::min(static_cast<std::size_t>(x), offsets_.size() - 1);
        Vec3 a = i == 0 ? Vec3{} : offsets_[i - 1];
        node_->set_local_position(from_ + lerp(a, offsets_[i], x - static_cast<float>(i)));
    }
    TweenRef copy_for(TweenManager&, CloneMap& map, std::string& why) const override {
        if (!kWorldCopy) return TweenAccess::refused(why);
        Node* n = TweenAccess::node_in(node_, map, why);
        if (!n) return nullptr;
        auto t = std::make_shared<ShakeTween>(n, duration_, offsets_);
        t->from_ = from_;
        return t;
    }

private:
    Node* node_;
    std::vector<Vec3> offsets_; // waypoints after the start; the last is zero
    Vec3 from_{};
};

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

} // namespace

namespace tw {

TweenRef shake_position(Node* n, float duration, Vec3 strength, int vibrato, float randomness,
                        bool snapping, bool fade_out) {
    World* w = n ? n->world() : nullptr;
    if (!w) return TweenAccess::dead();
    float d = sane_time(duration);
    Random& r = w->tweens().random();
    // Vibrato counts shakes per second: 10 over 0.5 s gives 5. Clamping as a double comes before
    // the cast, since converting an out-of-range value to int is undefined. At least 2 keeps count
    // - 1 above zero for the fade below.
    double wanted = std::round(static_cast<double>(std::max(vibrato, 1)) * d);
    int count = static_cast<int>(std::clamp(wanted, 2.0, static_cast<double>(kMaxShakes)));
    float spread = std::clamp(finite_or_zero(randomness), 0.0f, 180.0f);
    Vec3 s{finite_or_zero(strength.x), finite_or_zero(strength.y), finite_or_zero(strength.z)};

    std::vector<Vec3> offsets;
    offsets.reserve(static_cast<std::size_t>(count));
    // The order and number of draws decide the path and what later users of this Random get, so
    // changing them alters both.
    float angle = r.range(0.0f, 360.0f);
    for (int i = 0; i + 1 < count; ++i) {
        // Each shake swings roughly opposite the last one.
        if (i > 0) angle += 180.0f + r.range(-spread, spread);
        // With a count of 5 the fading strengths are 1, 0.75, 0.5 and 0.25.
        float k = fade_out ? 1.0f - static_cast<float>(i) / static_cast<float>(count - 1) : 1.0f;
        float rad = deg_to_rad(angle);
        Vec3 o{std::cos(rad) * s.x * k, std::sin(rad) * s.y * k, s.z * k * r.range(-1.0f, 1.0f)};
        // Only the waypoints are rounded; positions between them are still fractional.
        if (snapping) o = {std::round(o.x), std::round(o.y), std::round(o.z)};
        offsets.push_back(o);
    }
    // The closing zero leads the path back smoothly, so the node does not jump at the end.
    offsets.push_back({});
    return TweenAccess::finish<Tween>(&w->tweens(), std::make_shared<ShakeTween>(n, d, std::move(offsets)));
}

} // namespace tw

} // namespace lk
