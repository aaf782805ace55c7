// Tweens of a sprite: its alpha and its named material floats.
#include <string>

#include "engine/tween_access.h"
#include "platform/components.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace {

TweenManager* manager_of(SpriteRenderer* s) {
    World* w = s ? s->world() : nullptr;
    return w ? &w->tweens() : nullptr;
}

class SpriteFloatTween final : public Tween {
public:
    // An empty property name means the alpha.
    SpriteFloatTween(SpriteRenderer* s, std::string property, float to, float duration)
        : Tween(s, duration), sprite_(s), property_(std::move(property)), to_(to) {}

protected:
    // The start value is read here and not in the constructor, so changes made to the sprite
    // between the two still count. For a target of 0.5 on an alpha of 0.25, a relative tween ends
    // at 0.75 and an absolute one at 0.5.
    void take_start() override {
        from_ = read();
        end_ = relative() ? from_ + target_or(to_, 0) : target_or(to_, from_);
    }
    void apply(float e) override {
        float v = lerp(from_, end_, e);
        if (property_.empty()) sprite_->set_alpha(v);
        else sprite_->set_material(property_, v);
    }
    TweenRef copy_for(TweenManager&, CloneMap& map, std::string& why) const override {
        if (!kWorldCopy) return TweenAccess::refused(why);
        auto* s = static_cast<SpriteRenderer*>(TweenAccess::component_in(sprite_, map, why));
        if (!s) return nullptr;
        auto t = std::make_shared<SpriteFloatTween>(s, property_, to_, duration_);
        // The range comes from the original instead of a new read. A fade from 1 to 0 that stands
        // at 0.5 would otherwise take 0.5 as its start and no longer match the original.
        t->from_ = from_;
        t->end_ = end_;
        return t;
    }

private:
    float read() const {
        if (property_.empty()) return sprite_->color().a;
        auto it = sprite_->material().find(property_);
        // A property the material does not hold yet counts as 0, so its tween starts there; the
        // first apply then sets it through set_material.
        return it == sprite_->material().end() ? 0.0f : it->second;
    }

    SpriteRenderer* sprite_;
    std::string property_;
    float to_, from_ = 0, end_ = 0;
};

TweenRef sprite_tween(SpriteRenderer* s, std::string property, float to, float duration) {
    if (!s) return TweenAccess::dead();
    return TweenAccess::finish<Tween>(manager_of(s),
                                      std::make_shared<SpriteFloatTween>(s, std::move(property), to, duration));
}

} // namespace

namespace tw {

TweenRef fade(SpriteRenderer* s, float to_alpha, float duration) { return sprite_tween(s, "", to_alpha, duration); }

TweenRef material_float(SpriteRenderer* s, std::string property, float to, float duration) {
    // Must be caught before sprite_tween, where an empty name selects the alpha and the call would
    // fade the sprite.
    if (property.empty()) return TweenAccess::dead(); // no name to write to
    return sprite_tween(s, std::move(property), to, duration);
}

} // namespace tw

} // namespace lk
