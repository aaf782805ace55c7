#pragma once
// The engine's built-in components. They carry data; the world, the draw
// list and the back ends give them their effect.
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
    TextureRef texture;               // null: a flat colour rectangle of `size`
    Vec2 size{0, 0};                  // pixels; from the texture when it has one
    float pixels_per_unit = 100;
    Vec2 pivot{0.5f, 0.5f};
    Color color{};
    int order = 0;
    std::map<std::string, float> material; // named float properties, e.g. "_Size"

    // The sprite's rectangle in the node's own units.
    Vec2 unit_size() const { return {size.x / pixels_per_unit, size.y / pixels_per_unit}; }
    Vec2 unit_center() const {
        Vec2 u = unit_size();
        return {(0.5f - pivot.x) * u.x, (0.5f - pivot.y) * u.y};
    }
    void set_texture(TextureRef t) {
        texture = std::move(t);
        if (texture) size = {static_cast<float>(texture->width), static_cast<float>(texture->height)};
    }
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
    std::string value;
    float font_size = 24;
    Color color{};
    std::string align = "center"; // left, center, right
    Vec2 box{0, 0};               // pixels; 0 means unbounded
    std::string font;             // file path, empty for the default font
    int order = 0;
};

struct UIImage final : ComponentOf<UIImage> {
    std::string_view type_name() const override { return "UIImage"; }
    TextureRef texture;
    Color color{};
    Vec2 size{0, 0};
    int order = 0;
};

// Shows a texture that code sets (captures, downloaded icons).
struct RawImage final : ComponentOf<RawImage> {
    std::string_view type_name() const override { return "RawImage"; }
    TextureRef texture;
    Vec2 size{0, 0}; // pixels at 100 per unit
    Color color{};
    int order = 0;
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
// the burst is emitted (the frame's tween step after play()).
struct ParticleEffect final : ComponentOf<ParticleEffect> {
    std::string_view type_name() const override { return "ParticleEffect"; }
    int count = 24;
    float lifetime = 0.6f;
    float speed = 2;
    float start_size = 0.2f;
    Color color{};
    int order = 500;

    struct Particle { Vec2 position, velocity; float age = 0, size = 0; };
    std::vector<Particle> particles;
    bool emit_pending = false;
    int plays = 0;

    void play() { emit_pending = true; ++plays; }
    void stop() { emit_pending = false; particles.clear(); }
    bool is_playing() const { return emit_pending || !particles.empty(); }
    ParticleEffect(const ParticleEffect& o) : ComponentOf(o), count(o.count), lifetime(o.lifetime),
        speed(o.speed), start_size(o.start_size), color(o.color), order(o.order) {}
    ParticleEffect() = default;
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
