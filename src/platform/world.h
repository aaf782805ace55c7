#pragma once
// The running scene: the node tree, game time and the frame. One thread runs
// it all; `tick` advances one frame in a fixed order (see world.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/draw_list.h"
#include "platform/game_settings.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/state.h"

namespace lk {

class Behaviour;
struct MethodCall;
struct OperationInfo;
struct BoxCollider;
class TweenManager;
class BehaviourRegistry;
struct Camera {
    float height = 4.8f;      // world units
    float aspect = 800.0f / 480.0f;
    int screen_w = 800, screen_h = 480;
    float width() const { return height * aspect; }
    friend bool operator==(const Camera& a, const Camera& b) {
        return a.height == b.height && a.aspect == b.aspect && a.screen_w == b.screen_w && a.screen_h == b.screen_h;
    }
    Vec2 screen_to_world(Vec2 px) const;
    Vec2 world_to_screen(Vec2 p) const;
};

class World {
public:
    explicit World(Platform platform);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Takes the tree, attaches it and runs the enable hooks of its active nodes.
    Node* set_root(std::unique_ptr<Node> root);
    Node* root() const { return root_.get(); }
    Node* find(std::string_view path) const; // from the root; "." is the root

    void tick(double dt);
    double time() const { return time_; }
    std::uint64_t frame() const { return frame_; }

    Log& log() { return log_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Gui& gui() { return gui_; } // immediate-mode controls of this frame
    TweenManager& tweens() { return *tweens_; }
    Platform& platform() { return platform_; }
    Camera& camera() { return camera_; }
    GameSettings& game() { return game_; }
    // The behaviours' class-wide state; `start_scene` gives each scene a new one.
    StateStore& state() { return state_; }
    void reset_state() { state_ = StateStore{}; }
    const BehaviourRegistry* registry() const { return registry_; }
    void set_registry(const BehaviourRegistry* r) { registry_ = r; }

    // Timed calls of registered operations by name, and of methods (typed);
    // both kinds share one queue. A null `op` cancels all of b's calls.
    void invoke(Behaviour* b, const std::string& op, double delay, double repeat = -1);
    void invoke(Behaviour* b, const MethodCall& method, double delay, double repeat = -1);
    void cancel_invoke(Behaviour* b, const std::string* op);
    void cancel_invoke(Behaviour* b, const MethodCall& method);
    bool is_invoking(const Behaviour* b, const std::string& op) const;
    bool is_invoking(const Behaviour* b, const MethodCall& method) const;
    // Timed calls still due that run once (repeating ones never run out).
    std::size_t pending_calls() const;
    // Behaviours enabled whose `start` has not run yet.
    std::size_t pending_starts() const { return start_queue_.size(); }
    // Runs a registered operation of b's class now; unknown names are logged.
    bool call(Behaviour* b, const std::string& op, const nlohmann::json& arg);

    // The first behaviour of that class in tree order, active or not.
    Behaviour* find_behaviour(std::string_view class_name);

    // Top-most enabled collider of an active node containing the world point.
    BoxCollider* collider_at(Vec2 world_point);
    // What a press at that point lands on: the collider's node, or a button's
    // sprite when it has no collider.
    Node* pick(Vec2 world_point);
    Node* pressed() const { return pressed_; }
    Node* hovered() const { return hovered_; }

    // Sprites, texts, images and particles of active nodes, in draw order.
    // The world's own buffer, good until the next call, the next tick or a
    // change to the tree (items point into components). Built again only
    // when something drawn has changed since it was last built: every
    // setter of a drawn field, each change to the tree, a node's activity or
    // transform, moving particles and the GUI's controls count one change
    // (`drawing_generation`), and the list carries the count it was built at.
    const DrawList& draw_list();
    // The list built anew whatever the count says, for checks that the
    // count misses nothing; its generation is the count as it stands.
    const DrawList& draw_list_rebuilt();
    // Changes to what is drawn so far; equal counts give equal lists.
    std::uint64_t drawing_generation() const { return drawing_generation_; }

    // A copy of this world, made between frames, that runs on by itself on
    // the services of `for_copy`: the tree with every flag, component and
    // behaviour, the state, tweens, timed calls, random source, time, input,
    // camera, settings and log. Nothing of the copy points into this world,
    // and making it changes nothing here. Null when something cannot be
    // copied as it stands (code held as a closure, a pending platform
    // completion, an open web page); `why` then says what. Component ids
    // stay as they are: they tell components apart within one world.
    std::unique_ptr<World> copy(Platform for_copy, std::string* why = nullptr) const;

    // For the engine's own parts.
    void structure_changed() {
        structure_dirty_ = true;
        ++drawing_generation_;
    }
    void drawing_changed() { ++drawing_generation_; }
    void node_activity_changed(Node& n, bool now_active);
    void behaviour_enabled_changed(Behaviour& b);
    void component_added(Component& c);
    void schedule_destroy_node(Node& n);
    void schedule_destroy_component(Component& c);
    bool ticking() const { return in_tick_; }

private:
    friend struct WorldCopy; // engine/world_copy.cpp

    struct Timer {
        double due;
        std::uint64_t seq;
        Behaviour* target;
        std::string op;                     // by name, when `method` is null
        const MethodCall* method = nullptr; // typed
        double repeat;                      // < 0: once
        bool cancelled = false;
    };
    struct Contact {
        std::uint64_t a_id, b_id;
        Node* a;
        Node* b;
    };

    // Runs an operation already looked up; null is an unknown `op`, logged.
    bool call(Behaviour* b, const OperationInfo* info, const std::string& op, const nlohmann::json& arg);
    void rebuild_caches();
    void run_starts();
    void route_input();
    void update_contacts();
    void run_updates();
    void run_timers();
    void step_particles(double dt);
    void destroy_marked();
    void enable_behaviour(Behaviour& b);
    void disable_behaviour(Behaviour& b);
    void forget(Component& c);
    void forget(Node& n);
    int draw_order_of(const Node& n) const;
    void sort_drawables();
    bool emit_draw_items();

    Platform platform_;
    std::unique_ptr<Node> root_;
    double time_ = 0;
    std::uint64_t frame_ = 0;
    Log log_;
    Random random_;
    Input input_;
    Gui gui_;
    Camera camera_;
    std::unique_ptr<TweenManager> tweens_;
    const BehaviourRegistry* registry_ = nullptr;
    GameSettings game_;
    StateStore state_;

    bool structure_dirty_ = true;
    bool in_tick_ = false;
    std::vector<Node*> nodes_;          // pre-order
    std::vector<Behaviour*> behaviours_; // tree order
    std::vector<BoxCollider*> colliders_;
    std::vector<BoxCollider*> body_colliders_; // colliders of nodes with a body
    std::vector<struct ParticleEffect*> particles_;
    // What draws, sorted by draw order, ties in tree order; each with the order
    // it was sorted by, so a changed order is seen when the list is built.
    struct Drawable {
        Component* component;
        Node* node;
        int order;
        int source; // which component class, see draw.cpp
    };
    std::vector<Drawable> drawables_;
    std::vector<Drawable> drawables_scratch_;
    bool drawables_dirty_ = true;
    DrawList draw_list_;
    std::uint64_t drawing_generation_ = 1;
    std::uint64_t listed_at_ = 0;          // the count the list was built at
    std::vector<Gui::Slider> gui_listed_; // the controls and camera it was built with
    Camera camera_listed_{};
    std::vector<Behaviour*> start_queue_;
    std::vector<Timer> timers_;
    std::vector<Timer> running_; // the due batch of this frame's timer step
    std::uint64_t timer_seq_ = 0;
    std::vector<Contact> contacts_;
    std::vector<Node*> doomed_nodes_;
    std::vector<Component*> doomed_components_;

    Node* pressed_ = nullptr;
    bool pressed_this_frame_ = false;
    Node* hovered_ = nullptr;
    bool pointer_known_ = false; // a pointer event has come in
};

World* world_of(const Node* n);

} // namespace lk
