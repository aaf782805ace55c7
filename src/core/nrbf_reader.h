#pragma once
// The save file reader: a strict [MS-NRBF] parser that accepts exactly the
// Global+SaveData graph, in any valid encoding, and nothing else. Save files
// come from outside (copied, edited, downloaded), so every count is checked
// against the bytes left before it is used, and nothing recurses on the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/save_data.h"

namespace lk {

// Larger files are refused before parsing; a real save is about 1 KiB.
inline constexpr std::size_t max_save_bytes = 1024 * 1024;

// Fills `out` and returns true, or leaves `out` alone and returns false with
// a reason naming the byte offset. Never throws.
bool decode_save(std::span<const std::uint8_t> bytes, SaveData& out, std::string& error);

} // namespace lk
