#pragma once
// The game's save record, field for field as the save file holds it.
#include <array>
#include <cstddef>

#include "core/inv_list.h"

namespace lk {

struct SaveData {
    // The game indexes every flag array 0..104.
    static constexpr std::size_t flag_count = 105;
    using Flags = std::array<bool, flag_count>;

    Flags hit_arr{}, obj_eff_arr1{}, obj_arr{}, seen_arr{}, code_arr{}, door_arr{};
    InvList inv_arr = InvList::new_game();
    bool resume = false;

    bool operator==(const SaveData&) const = default;
};

} // namespace lk
