#pragma once
// Numbers as the game reads them from node names and settings, and the
// bounds every progress-array index must keep.
#include <cstddef>
#include <string_view>

#include "core/save_data.h"

namespace lk {

// Zoom numbers, object numbers, hit, clue and door indexes index the
// 105-flag progress arrays.
inline bool in_flag_range(int v) { return v >= 0 && v < static_cast<int>(SaveData::flag_count); }
inline bool flag(const SaveData::Flags& arr, int i) { return in_flag_range(i) && arr[static_cast<std::size_t>(i)]; }
inline void set_flag(SaveData::Flags& arr, int i) {
    if (in_flag_range(i)) arr[static_cast<std::size_t>(i)] = true;
}

// A decimal integer, the whole text: blanks around it and a leading '+'
// allowed (scene lists are written by hand); false for anything else.
bool parse_game_int(std::string_view s, int& out);

} // namespace lk
