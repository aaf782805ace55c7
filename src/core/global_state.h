#pragma once
// The game state the root keeps for every behaviour: where the player is,
// what is found, used, seen and open, the sound switches and the ads' flags.
// One per world (see platform/state.h); these initial values are a new game's.
#include <string>

#include "core/inv_list.h"
#include "core/save_data.h"
#include "platform/codec.h"
#include "platform/math.h"

namespace lk {

class Node;

struct GlobalState {
    using Flags = SaveData::Flags;

    int current_zoom = 1;
    int current_inner_num = 0;
    int current_bg = 1;
    bool mouse_enabled = true; // the input lock: false while a move or an effect runs
    int tween_val = 0;
    Node* current_inner_box = nullptr;
    bool inner_open = false;
    bool music = true;
    bool vfx_sound = true;
    bool zoom = false;
    bool Pause = false;
    int left_bg_num = 0;
    int right_bg_num = 0;
    std::string game_name = "teshgame_july49";
    int Score = 500;
    Vec2 Canvas_scale{0, 0};
    Vec3 ibox_pos{0, 0, 0};
    Flags hit_arr{};
    Flags obj_arr{};
    Flags obj_eff_arr1{};
    Flags seen_arr{};
    Flags code_arr{};
    Flags door_arr{};
    InvList inv_arr = InvList::new_game();
    bool resume = false;
    float screen_fit = 0.01f;
    float ibox_gap = 1;
    bool i_box_move = true;
    bool ibox_moving = true;
    Node* current_zoom_mc = nullptr;
    float ss_scale = 1;
    std::string website_name; // the home portal host, filled in when the root wakes
    std::string android_ad_type = "admob";
    bool RV_own_all_come = false;
    bool ad_json = false;
    bool ad_alert_val = false;

    void remap(const CloneMap& m) {
        Codec<Node*>::remap(current_inner_box, m);
        Codec<Node*>::remap(current_zoom_mc, m);
    }
};

} // namespace lk
