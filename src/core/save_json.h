#pragma once
// The save record as JSON, for `latchkey save show` and `save write`:
//   {"hit_arr": [set indexes, ascending], ... "door_arr": [...],
//    "inv_arr": [numbers], "inv_capacity": N, "inv_version": N, "resume": bool}
#include <string>

#include <nlohmann/json.hpp>

#include "core/save_data.h"

namespace lk {

nlohmann::json save_to_json(const SaveData& save);

// Every key is required and no other is allowed. Leaves `out` alone and
// returns false with a reason on bad input.
bool save_from_json(const nlohmann::json& j, SaveData& out, std::string& error);

} // namespace lk
