#pragma once
// The engine's built-in components. They carry data; the world, the draw
// list and the back ends give them their effect. What the draw list reads is
// written through setters, so the world knows when a frame may differ from
// the last one listed (World::draw_list); a setter given the value the field
// holds changes nothing.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/texture.h"

namespace lk {

class BehaviourRegistry;
struct OperationInfo;

// Sizes are in pixels of the picture; pixels_per_unit turns them into node units.
struct SpriteRenderer final : ComponentOf<SpriteRenderer> {
    std::string_view type_name() const override { return "SpriteRenderer"; }
    // Null: a flat colour rectangle of `size`.
    const TextureRef& texture() const { return texture_; }
    // The picture, and its size with it when there is one.
    void set_texture(TextureRef t) {
        set_drawn(texture_, std::move(t));
        if (texture_) set_size({static_cast<float>(texture_->width), static_cast<float>(texture_->height)});
    }
    Vec2 size() const { return size_; } // pixels; from the texture when it has one
    void set_size(Vec2 s) { set_drawn(size_, s); }
    float pixels_per_unit() const { return pixels_per_unit_; }
    void set_pixels_per_unit(float p) { set_drawn(pixels_per_unit_, p); }
    Vec2 pivot() const { return pivot_; }
    void set_pivot(Vec2 p) { set_drawn(pivot_, p); }
    Color color() const { return color_; }
    void set_color(Color c) { set_drawn(color_, c); }
    void set_alpha(float a) { set_drawn(color_, Color{color_.r, color_.g, color_.b, a}); }
    int order() const { return order_; }
    void set_order(int o) { set_drawn(order_, o); }
    // Named float properties, e.g. "_Size".
    const std::map<std::string, float>& material() const { return material_; }
    void set_material(const std::string& name, float v) {
        auto it = material_.find(name);
        if (it != material_.end() && it->second == v) return;
        material_[name] = v;
        drawing_changed();
    }

    // The sprite's rectangle in the node's own units.
    Vec2 unit_size() const { return {size_.x / pixels_per_unit_, size_.y / pixels_per_unit_}; }
    Vec2 unit_center() const {
        Vec2 u = unit_size();
        return {(0.5f - pivot_.x) * u.x, (0.5f - pivot_.y) * u.y};
    }

private:
    TextureRef texture_;
    Vec2 size_{0, 0};
    float pixels_per_unit_ = 100;
    Vec2 pivot_{0.5f, 0.5f};
    Color color_{};
    int order_ = 0;
    std::map<std::string, float> material_;
};

struct BoxCollider final : ComponentOf<BoxCollider> {
    std::string_view type_name() const override { return "BoxCollider"; }
    Vec2 size{1, 1};  // node units
    Vec2 offset{0, 0};
    bool trigger = false;
    bool contains_local(Vec2 p) const {
        return p.x >= offset.x - size.x / 2 && p.x <= offset.x + size.x / 2 &&
               p.y >= offset.y - size.y / 2 && p.y <= offset.y + size.y / 2;
    }
};

// Marks a node for trigger contacts.
struct Body final : ComponentOf<Body> {
    std::string_view type_name() const override { return "Body"; }
};

struct UIText final : ComponentOf<UIText> {
    std::string_view type_name() const override { return "UIText"; }
    const std::string& value() const { return value_; }
    void set_value(std::string v) { set_drawn(value_, std::move(v)); }
    float font_size() const { return font_size_; }
    void set_font_size(float s) { set_drawn(font_size_, s); }
    Color color() const { return color_; }
    void set_color(Color c) { set_drawn(color_, c); }
    const std::string& align() const { return align_; } // left, center, right
    void set_align(std::string a) { set_drawn(align_, std::move(a)); }
    Vec2 box() const { return box_; } // pixels; 0 means unbounded
    void set_box(Vec2 b) { set_drawn(box_, b); }
    const std::string& font() const { return font_; } // file path, empty for the default font
    void set_font(std::string f) { set_drawn(font_, std::move(f)); }
    int order() const { return order_; }
    void set_order(int o) { set_drawn(order_, o); }

private:
    std::string value_;
    float font_size_ = 24;
    Color color_{};
    std::string align_ = "center";
    Vec2 box_{0, 0};
    std::string font_;
    int order_ = 0;
};

struct UIImage final : ComponentOf<UIImage> {
    std::string_view type_name() const override { return "UIImage"; }
    const TextureRef& texture() const { return texture_; }
    void set_texture(TextureRef t) { set_drawn(texture_, std::move(t)); }
    Color color() const { return color_; }
    void set_color(Color c) { set_drawn(color_, c); }
    Vec2 size() const { return size_; }
    void set_size(Vec2 s) { set_drawn(size_, s); }
    int order() const { return order_; }
    void set_order(int o) { set_drawn(order_, o); }

private:
    TextureRef texture_;
    Color color_{};
    Vec2 size_{0, 0};
    int order_ = 0;
};

// Shows a texture that code sets (captures, downloaded icons).
struct RawImage final : ComponentOf<RawImage> {
    std::string_view type_name() const override { return "RawImage"; }
    const TextureRef& texture() const { return texture_; }
    void set_texture(TextureRef t) { set_drawn(texture_, std::move(t)); }
    Vec2 size() const { return size_; } // pixels at 100 per unit
    void set_size(Vec2 s) { set_drawn(size_, s); }
    Color color() const { return color_; }
    void set_color(Color c) { set_drawn(color_, c); }
    int order() const { return order_; }
    void set_order(int o) { set_drawn(order_, o); }

private:
    TextureRef texture_;
    Vec2 size_{0, 0};
    Color color_{};
    int order_ = 0;
};

// A UI rectangle whose size code reads.
struct RectShape final : ComponentOf<RectShape> {
    std::string_view type_name() const override { return "Rect"; }
    Vec2 size{0, 0};
};

// Fires when a press and its release both land on the node.
struct UIButton final : ComponentOf<UIButton> {
    std::string_view type_name() const override { return "UIButton"; }
    struct Binding {
        Node* target = nullptr;
        std::string call; // "Behaviour.operation"
        nlohmann::json arg;
        // `call` read once, by the scene loader or else at the first click:
        // its two names, and the operation (null when either is unknown).
        std::string class_name{}, op_name{};
        const OperationInfo* op = nullptr;
        bool resolved = false;
        void resolve(const BehaviourRegistry* registry);
    };
    std::vector<Binding> on_click;                  // from the scene
    std::vector<std::function<void()>> listeners;   // added by code
    bool interactable = true;
    void add_listener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
    void remove_all_listeners() { listeners.clear(); }
};

struct InputField final : ComponentOf<InputField> {
    std::string_view type_name() const override { return "InputField"; }
    std::string text;
};

// A burst of particles, simulated in world space from where the node is when
// the burst is emitted (the frame's tween step after play()). The burst's
// settings are read when it is emitted; its colour, order and lifetime (the
// fade) when it is drawn.
struct ParticleEffect final : ComponentOf<ParticleEffect> {
    std::string_view type_name() const override { return "ParticleEffect"; }
    int count = 24;
    float speed = 2;
    float start_size = 0.2f;
    float lifetime() const { return lifetime_; }
    void set_lifetime(float l) { set_shown(lifetime_, l); }
    Color color() const { return color_; }
    void set_color(Color c) { set_shown(color_, c); }
    int order() const { return order_; }
    void set_order(int o) { set_shown(order_, o); }

    struct Particle { Vec2 position, velocity; float age = 0, size = 0; };
    // Moved by the world's frame step.
    const std::vector<Particle>& particles() const { return particles_; }
    bool emit_pending = false;
    int plays = 0;

    void play() { emit_pending = true; ++plays; }
    void stop() {
        emit_pending = false;
        if (particles_.empty()) return;
        particles_.clear();
        drawing_changed();
    }
    bool is_playing() const { return emit_pending || !particles_.empty(); }
    ParticleEffect(const ParticleEffect& o) : ComponentOf(o), count(o.count), speed(o.speed),
        start_size(o.start_size), lifetime_(o.lifetime_), color_(o.color_), order_(o.order_) {}
    ParticleEffect() = default;

private:
    friend class World;
    friend struct WorldCopy;
    // Without a particle alive the effect draws nothing.
    template <class T>
    void set_shown(T& field, T value) {
        if (particles_.empty()) field = value;
        else set_drawn(field, value);
    }

    float lifetime_ = 0.6f;
    Color color_{};
    int order_ = 500;
    std::vector<Particle> particles_;
};

struct SoundSource final : ComponentOf<SoundSource> {
    std::string_view type_name() const override { return "SoundSource"; }
    std::string clip; // file path
    std::string name; // the game's name for the sound
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool play_on_awake = false;
    int voice = -1;

    void play();  // restarts from the beginning
    void stop();
    bool is_playing() const;
    SoundSource() = default;
    SoundSource(const SoundSource& o) : ComponentOf(o), clip(o.clip), name(o.name), volume(o.volume), pitch(o.pitch),
        loop(o.loop), play_on_awake(o.play_on_awake) {}
};

// A short clip of property tweens from scene data, played by code.
struct Animation final : ComponentOf<Animation> {
    std::string_view type_name() const override { return "Animation"; }
    struct Key {
        float at = 0, duration = 0;
        enum Property { Position, Scale, Rotation, Alpha } property = Scale;
        Vec3 value{};   // position or scale; rotation and alpha in x
    };
    std::vector<Key> clip;
    int plays = 0;

    void play();       // starts the clip from its beginning
    bool is_playing() const;
    float length() const {
        float l = 0;
        for (auto& k : clip) l = std::max(l, k.at + k.duration);
        return l;
    }
    double started_at = -1; // game time of the last play
};

} // namespace lk

namespace lk {
// Where a web view's page is shown on screen; the page itself is the
// platform's web view service.
struct WebViewFrame final : ComponentOf<WebViewFrame> {
    std::string_view type_name() const override { return "WebView"; }
    Vec2 size{0, 0};
};
} // namespace lk
