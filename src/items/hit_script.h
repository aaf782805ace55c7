#pragma once
// HitScript: a target in a room or view on which inventory items are dropped
// (a lock, a slot, a panel of holes). Its settings say which items it takes
// and how it looks before and after; the drop itself is the dragged item's
// work (Inventory_Script), which calls back into hide_show_fun and
// object_mc_visible_fun. At start the target rebuilds its look from hit_arr,
// so a reload shows it as it was left.
#include <string_view>
#include <vector>

#include "core/game_numbers.h"
#include "core/global.h"
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Node;

namespace items {

using lk::flag;
using lk::in_flag_range;
using lk::set_flag;
// A name that is a decimal number ("12").
inline bool parse_number(std::string_view s, int& out) { return parse_game_int(s, out); }


// Shows or hides a node when it is there.
void set_shown(Node* n, bool on);
// Enables or disables the node's sprite / box collider when it has one.
void set_sprite(Node* n, bool on);
void set_collider(Node* n, bool on);

// Destroys `n` after `seconds` of game time; nothing happens when `n` has
// gone by then.
void destroy_later(Node* n, float seconds);

} // namespace items

class HitScript : public BehaviourOf<HitScript> {
public:
    static constexpr const char* kClassName = "HitScript";

    // ---- scene settings, in declaration order
    std::vector<int> hit_arr;     // one entry: single spot; more: consecutive spots "panel/<h>"
    std::vector<Node*> hide_arr;  // hidden when the target is done
    std::vector<Node*> show_arr;  // shown when the target is done
    bool Panel_Active = false;    // "panel" stays when done
    int Hit_Type = 1;             // multi spot: 1 the spot's flag, 2 the item's own number
    float Animation_Time = 1.5f;  // seconds from the "panel" animation to the done look
    int Saw_Another_Hint = 0;     // clue index marked seen on completion; 0 for none
    float char_scale = 0;         // not 0: the final target; scale of its "char" figure
    int Board_val = 0;            // target number; from the name ("board12") when 0
    bool sprite_render = false;   // whether the target's own sprite shows

    void start() override;
    void on_destroy() override;

    // Applies the done lists.
    void hide_show_fun();
    // Shows the child "object" after time_cnt seconds.
    void object_mc_visible_fun(float time_cnt);
    void call_fun();

    // Reusable targets are matched by name rather than by "board".
    static bool is_reusable_target(std::string_view name);

    static void register_class(BehaviourRegistry& reg);

private:
    void start_single(int h);
    void start_multi();
    void done_tail();
};

} // namespace lk
