#pragma once
// Object_Collect: a collectible "obj<k>" in a room or view. One press takes
// it: its picture flies into the inventory panel, k joins inv_arr and the
// game saves; it can use up a held item a second later, and an object that
// comes into view during play can pop up once per game.
#include <cstdint>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/math.h"

namespace lk {

class BehaviourRegistry;
class Global;

// The class-wide fields of Object_Collect, one set per world.
struct Object_CollectState {
    lk::Global* global = nullptr;

    void remap(const CloneMap& m);
};

class Object_Collect : public BehaviourOf<Object_Collect> {
public:
    static constexpr const char* kClassName = "Object_Collect";

    // ---- scene settings
    bool object_outside = false;   // plays the appear effect the first time it is shown
    std::int32_t iobj_remove = 0;  // item used up by collecting this; 0 for none

    // ---- working field: the pointer's world position at the press
    Vec3 target{};

    Object_CollectState& cs() const { return state<Object_CollectState>(); }

    void awake() override;
    void start() override;
    void on_pointer_down() override;
    void remove_obj_fn();

    // The object number in "obj<k>": k when it is 1 to 104, else 0.
    static int number_of(std::string_view name);

    static void register_class(BehaviourRegistry& reg);

private:
    void appear();
    void collect();
};

} // namespace lk
