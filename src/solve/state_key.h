#pragma once
// What a state of the game is, for the search: the save file's fields (the
// six flag arrays and the inventory) and what is open (the room, the zoom
// view, the inner view, the title and the end page). Two moments of play
// with the same snapshot count as one state.
#include <cstddef>
#include <string>
#include <vector>

#include "core/save_data.h"

namespace lk {
class World;
}

namespace lk::solve {

struct Snapshot {
    SaveData save;           // flags and inv_arr (resume left out)
    int current_bg = 0;
    int zoom = 0;            // the open zoom view's number, 0 for none
    int inner = 0;           // the open inner view's number, 0 for none
    bool title = false;      // the title screen shows
    bool ended = false;      // an end page shows
    std::string page;        // the end page's path when it shows (not part of the key)

    // The bytes two equal states share; the search's key.
    std::string key() const;
};

Snapshot snapshot(World& world);

// Names of the flag arrays, in the order Snapshot::flags gives them.
constexpr const char* kFlagNames[6] = {"hit_arr", "obj_arr", "code_arr", "door_arr", "seen_arr", "obj_eff_arr1"};
const SaveData::Flags& flags(const SaveData& s, int which);

// The items held, in order, without the empty entries.
std::vector<int> items_held(const SaveData& s);

// "room 2", "room 1, zoom 5 open", "title screen", "end page".
std::string where(const Snapshot& s);

} // namespace lk::solve
