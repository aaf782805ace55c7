#pragma once
// A picture the game can show: loaded from a scene file, downloaded, or
// captured from the screen. Back ends upload it lazily and keep their handle
// in `backend_handle`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lk {

struct Texture {
    int width = 0;
    int height = 0;
    std::string source;            // file path or address it came from; empty for captures
    std::vector<std::uint8_t> rgba; // pixels, when the texture was made in memory
    std::uint64_t backend_handle = 0;
    std::uint64_t generation = 0;  // bumped when the pixels change, so back ends re-upload
};

using TextureRef = std::shared_ptr<Texture>;

} // namespace lk
