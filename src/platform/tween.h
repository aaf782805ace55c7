#pragma once
// Tweens: values that move from a start to an end over time, driven by the
// world's TweenManager once per frame. Factories live in lk::tw; they find
// the manager through the node's world, or use the current manager for
// tweens that have no node. A tween that cannot reach a manager is created
// dead and does nothing.
//
// Timing rules the game relies on:
//  - a tween takes its start value at the first advance after it was created
//    (after its delay), then moves by that advance's dt in the same call;
//  - tweens in a sequence take their start value when the playhead reaches them;
//  - a killed tween never touches its target again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace lk {

class Node;
class Random;
struct CloneMap;
struct SpriteRenderer;
class TweenManager;
class Tween;
class Sequence;

using TweenRef = std::shared_ptr<Tween>;
using SequenceRef = std::shared_ptr<Sequence>;

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    OutBack, InBack,
    InOutSine, OutSine, InSine,
    OutBounce, OutElastic,
};

enum class LoopType { Restart, Yoyo };

// Eased progress for t in [0, 1]; 0 and 1 map exactly to 0 and 1.
float ease_value(Ease e, float t);

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Settings; each returns the tween for chaining.
    Tween& set_ease(Ease e);                 // OutQuad unless set; sequences ignore it
    Tween& set_delay(float seconds);
    Tween& set_loops(int count, LoopType type = LoopType::Restart); // -1: endless
    Tween& set_auto_kill(bool on);           // false: stays in the manager when complete
    Tween& set_relative(bool on);            // end value = start value + given value
    Tween& set_target(const void* target);   // what kill_target / kill_all_of match
    Tween& on_complete(std::function<void()> fn);
    Tween& on_update(std::function<void()> fn);
    Tween& on_kill(std::function<void()> fn);

    // Control. A tween inside a sequence is driven by it: pause, play,
    // restart and complete are ignored there; kill still works.
    Tween& kill(bool complete = false);
    Tween& restart();
    Tween& pause();
    Tween& play();
    Tween& complete();

    // Queries.
    bool is_active() const { return !killed_; }
    bool is_playing() const { return !killed_ && !paused_ && !complete_; }
    bool is_complete() const { return complete_; }
    // Seconds played after the delay, all loops counted when asked.
    float elapsed(bool include_loops = true) const;
    // One loop, or all loops (infinity when endless).
    float duration(bool include_loops = true) const;
    int loops() const { return loops_; }
    const void* target() const { return target_; }

protected:
    Tween(const void* target, float duration);

    // Reads the start value from the target and works out the end value.
    virtual void take_start() {}
    // Writes the value at eased progress e (0 = start, 1 = end; may overshoot).
    virtual void apply(float /*e*/) {}
    // Runs once each time the tween reaches its end, before on_complete.
    virtual void on_finish() {}

    // Moves the playhead to pos (seconds since start, delay included).
    virtual void seek(double pos);
    // Back to the beginning, showing the start value if one was taken.
    virtual void rewind();
    // Jumps to the end of the last loop (or of this loop when endless).
    virtual void jump_to_end();
    virtual Sequence* as_sequence() { return nullptr; }
    // Drops callbacks and children so captured references are freed.
    virtual void release();
    // For a copy of a running world (TweenManager::copy_into): a tween of
    // the same kind with the fields of that kind, acting on the copies `map`
    // gives (the caller copies the state every tween has). Null, with the
    // reason in `why`, for a kind that runs the game's code (a setter, a
    // delayed call) or when what it moves is not in the tree.
    virtual TweenRef copy_for(TweenManager& into, CloneMap& map, std::string& why) const;

    bool relative() const { return relative_; }
    bool started() const { return started_; }
    TweenManager* manager() const { return manager_; }
    // Time one run takes inside a sequence: delay plus all loops (endless counts once).
    double span() const;
    int effective_loops() const;
    void apply_progress(double frac);
    double final_fraction() const;
    void finish_now();

    float duration_ = 0;
    float delay_ = 0;
    int loops_ = 1;
    LoopType loop_type_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    bool relative_ = false;
    bool auto_kill_ = true;
    bool killed_ = false;
    bool paused_ = false;
    bool complete_ = false;
    bool started_ = false;
    double pos_ = 0;
    std::uint32_t epoch_ = 0; // bumped by kill, restart and complete: callers stop mid-step

private:
    friend class TweenManager;
    friend class Sequence;
    friend struct TweenAccess;

    void step(double dt);
    void mark_killed();

    TweenManager* manager_ = nullptr;
    Sequence* parent_ = nullptr;
    const void* target_ = nullptr;
    bool target_tracked_ = false;
    std::function<void()> on_complete_, on_update_, on_kill_;
};

// A timeline of tweens and callbacks. Tweens added to it leave the manager's
// own list and are played by the sequence only. A sequence cannot be changed
// once it started playing; additions then are ignored. Callbacks fire once
// per forward pass (Yoyo loops play them going forward only).
class Sequence final : public Tween {
public:
    ~Sequence() override;

    Sequence& append(TweenRef t);
    Sequence& join(TweenRef t); // starts with the item added last
    Sequence& insert(float at, TweenRef t);
    Sequence& append_interval(float seconds);
    Sequence& prepend_interval(float seconds);
    Sequence& append_callback(std::function<void()> fn);
    Sequence& insert_callback(float at, std::function<void()> fn);

    // Made by tw::sequence().
    Sequence() : Tween(nullptr, 0) { ease_ = Ease::Linear; }

protected:
    void seek(double pos) override;
    void rewind() override;
    void jump_to_end() override;
    Sequence* as_sequence() override { return this; }
    void release() override;
    TweenRef copy_for(TweenManager& into, CloneMap& map, std::string& why) const override;

private:
    friend class Tween;
    friend class TweenManager;

    struct Item {
        double at = 0;
        TweenRef tween;             // or
        std::function<void()> call; // a callback
        bool fired = false;
    };

    bool accept(const TweenRef& t);
    void add_item(Item item);
    void fit_length();
    bool move_to(double t);
    void seek_pass(double p);
    void begin_pass();
    void rewind_children();
    bool backward_pass() const { return loop_type_ == LoopType::Yoyo && (loop_ & 1) != 0; }

    std::vector<Item> items_; // by start time, insertion order among equals
    double last_at_ = 0;
    double pass_pos_ = 0;
    long long loop_ = 0;
};

class TweenManager {
public:
    explicit TweenManager(Random& random);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Moves every playing tween by dt seconds. Tweens created meanwhile wait
    // for the next advance.
    void advance(double dt);
    // Kills every tween of target (also inside sequences) without completing
    // and without firing anything.
    void kill_target(const void* target);
    // Kills every tween of target; complete=true lands them on their end and
    // fires on_complete first. Returns how many were killed.
    int kill_all_of(const void* target, bool complete);
    // Whether a live, unfinished tween of target exists.
    bool is_tweening(const void* target) const;
    // Live tweens in the manager's own list (a sequence counts once).
    std::size_t active_count() const;

    Random& random() { return random_; }

    // The manager tweens without a node go to: the one advancing, else the
    // one made current last, else the newest.
    static TweenManager* current();
    void make_current();

    // Takes a tween made by a factory; returns it.
    TweenRef add(TweenRef t);

    // For World::copy: every tween of this manager copied into `out`, which
    // has none yet, in the same order and state, with targets and nodes
    // through `map`, which then records each copy. False, with the reason,
    // when one cannot be copied (it calls code, or acts outside the tree).
    bool copy_into(TweenManager& out, CloneMap& map, std::string& why) const;

private:
    friend class Tween;
    friend class Sequence;
    friend struct TweenAccess;

    void track(const void* target);
    void untrack(const void* target);
    void sweep();
    template <class Fn>
    void for_each_of(const void* target, Fn&& fn);

    Random& random_;
    std::vector<TweenRef> tweens_;
    std::unordered_map<const void*, int> targets_; // live tweens per target
    bool needs_sweep_ = false;
    bool advancing_ = false;
};

namespace tw {

// Node tweens. The z of a position is tweened like x and y.
TweenRef move(Node* n, Vec3 to, float duration);        // world position
TweenRef local_move(Node* n, Vec3 to, float duration);  // local position
TweenRef move_x(Node* n, float to, float duration);
TweenRef move_y(Node* n, float to, float duration);
TweenRef local_move_x(Node* n, float to, float duration);
TweenRef local_move_y(Node* n, float to, float duration);
TweenRef scale(Node* n, Vec3 to, float duration);       // local scale
TweenRef scale(Node* n, float uniform, float duration);
// Local z rotation along the shortest way round; relative spins by the given degrees.
TweenRef rotate_z(Node* n, float to_degrees, float duration);
// Shakes the local position around where it starts and ends exactly there.
// vibrato: shakes per second; randomness: degrees of direction spread between
// successive shakes (0..180); snapping rounds offsets to whole units. Linear
// unless set otherwise.
TweenRef shake_position(Node* n, float duration, Vec3 strength, int vibrato = 10,
                        float randomness = 90, bool snapping = false, bool fade_out = true);

// Sprite tweens.
TweenRef fade(SpriteRenderer* s, float to_alpha, float duration);
TweenRef material_float(SpriteRenderer* s, std::string property, float to, float duration);

// Free tweens, in the current manager or the one given.
TweenRef value(float from, float to, float duration, std::function<void(float)> setter,
               const void* target = nullptr);
TweenRef value(TweenManager& m, float from, float to, float duration,
               std::function<void(float)> setter, const void* target = nullptr);
TweenRef delay_call(float delay, std::function<void()> fn, const void* target = nullptr);
TweenRef delay_call(TweenManager& m, float delay, std::function<void()> fn,
                    const void* target = nullptr);
SequenceRef sequence();
SequenceRef sequence(TweenManager& m);

// Destroys n once `seconds` of game time have passed, at the tween step of
// the frame whose time reaches it: a tween of n, so it goes when n's tweens
// are killed or n goes first.
TweenRef destroy_after(Node* n, float seconds);

} // namespace tw

// A tween that a behaviour holds, in a copied world (World::copy): the copy
// `map` recorded, or, for one that no manager plays any more, a copy of its
// own. Null for null.
TweenRef copy_of(const TweenRef& t, const CloneMap& map);
SequenceRef copy_of(const SequenceRef& s, const CloneMap& map);

} // namespace lk
