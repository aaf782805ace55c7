#pragma once
// Inventory_Script: an item in an inventory slot, on the slot's child named
// with its item number. A press either opens the item's inner view (a
// close-up that reveals a clue) or starts a drag; the item follows the
// pointer, tracks the "Finish" collider under it through trigger contacts,
// and on release is checked against the target there (HitScript). A fitting
// drop records the hit, and the item is used up or, for the two reusable
// items, comes back to its slot.
#include <array>
#include <cstdint>

#include "platform/behaviour.h"
#include "platform/math.h"

namespace lk {

class BehaviourRegistry;
class Global;
class HitScript;
class Node;

// The class-wide fields of Inventory_Script, one set per world.
struct Inventory_ScriptState {
    lk::Global* Global = nullptr;
    float char_scale = 0; // of the final scene's figure, from the final target
    bool game_end = false; // never cleared within a run
    lk::HitScript* HitScript = nullptr; // the target of the current drop

    void remap(const CloneMap& m);
};

class Inventory_Script : public BehaviourOf<Inventory_Script> {
public:
    static constexpr const char* kClassName = "Inventory_Script";

    // Inner views: row i opens "inner<i>" for its item and marks its clue
    // seen. Row 0 is never matched.
    struct InnerRow {
        int item;
        int seen;
    };
    static constexpr std::array<InnerRow, 7> kInnerViews{
        {{0, 0}, {1, 0}, {19, 5}, {24, 6}, {33, 7}, {36, 10}, {35, 8}}};
    // The row of an item, or 0 for none.
    static int inner_row_of(int item);

    // Reusable items: each has two targets, matched by name, each with a hit
    // index of its own. The item comes back until both are done.
    struct ReuseRule {
        const char* name;
        int item;
        int index;
    };
    struct ReuseItem {
        const char* family; // what a target's name contains
        ReuseRule first, second;
    };
    static constexpr std::array<ReuseItem, 2> kReusable{{
        {"sward_hit", {"sward_hit1", 2, 2}, {"sward_hit2", 2, 51}},
        {"blade_hit", {"blade_hit1", 20, 52}, {"blade_hit2", 20, 20}},
    }};

    Inventory_Script() = default;
    // A copy keeps the settings but none of the contacts of a drag.
    Inventory_Script(const Inventory_Script& o) : BehaviourOf(o), drag_val(o.drag_val), dragging(o.dragging) {}

    // ---- per item
    int drag_val = 0;      // item number, from the node name at each press
    bool dragging = false; // set by each press, cleared only by one that opens an inner view

    // ---- class-wide
    Inventory_ScriptState& cs() const { return state<Inventory_ScriptState>(); }

    void start() override;
    void update() override;
    void on_pointer_down() override;
    void on_pointer_drag() override;
    void on_pointer_up() override;
    void on_trigger_enter(Node& other) override;
    void on_trigger_exit(Node& other) override;

    // Back into the slot, 1.5 s after a reusable item's hit.
    void repeat_inv_fun();
    // The end sequence (0.5 s after the final drop): the figure grows at the
    // final target and the banner flies to the centre; then the end page.
    void game_complete_fun();
    // The end page (3 s after game_complete_fun): the room and the HUD hide,
    // the page of the platform shows and input is free again.
    void congrts_page();

    static void register_class(BehaviourRegistry& reg);

    // ---- a copy of the running world (World::copy)
    // The drag in progress: its contacts and the target it found.
    void resume_copy(const Inventory_Script& original, const CloneMap& map);

private:
    void open_inner(int row);
    // Steps of the release; each sets hit / hit_complete / repeat_hit.
    void check_single();
    void check_multi();
    void check_reusable();
    void reuse_rule(const ReuseRule& rule);
    // Plays the board's "panel" animation when it has one and, unless the
    // panel stays, shows the done look and removes the panel after
    // Animation_Time. False when there is no animation.
    bool animate_panel(lk::HitScript* target);
    bool hit_node_alive() const;
    lk::Global* root_global() const;

    Vec3 screenPoint{}; // only its depth is used, and it stays 0
    Vec3 offset{};      // item minus pointer, in the world, at the press
    bool hitted = false;
    Node* hit_node = nullptr;
    std::uint64_t hit_node_key = 0; // its collider's id: tells it from a later node at the same address
    Node* board = nullptr;
    Node* final_board = nullptr; // the final target, kept for the end sequence
    bool hit = false;
    bool repeat_hit = false;
    bool hit_complete = false;
};

} // namespace lk
