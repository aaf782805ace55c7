#pragma once
// A reload in place: what the player had reached (the save file's progress
// and where they stand: room, zoom view, inner view), taken from the running
// game before its scene is reloaded and given to the new one, which then
// shows the same room and view instead of the title screen.
#include <optional>
#include <string>

#include "core/global_state.h"

namespace lk {
class World;
}

namespace lk::design {

struct PlaceSnapshot {
    SaveData progress;       // the save file's fields
    int current_bg = 1;
    bool zoom = false;
    int current_zoom = 1;
    bool inner_open = false;
    int current_inner_num = 0;
    std::string inner_box;   // the path of the item whose inner view is open
};

// Nullopt on the title screen or in a scene without the game's root: then a
// reload simply starts afresh. Saves the game first, so the new one loads
// the same progress at its start.
std::optional<PlaceSnapshot> take_place(World& world);

// Runs the new world's first frames and brings it to the snapshot's room and
// view; false when the scene has no title to leave (nothing is changed then).
bool restore_place(World& world, const PlaceSnapshot& place);

} // namespace lk::design
