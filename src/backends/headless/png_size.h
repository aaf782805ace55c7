#pragma once
#include <optional>
#include <string_view>

namespace lk {

struct ImageSize {
    int width = 0;
    int height = 0;
};

// Width and height from a PNG's signature and IHDR chunk; no pixels are decoded.
std::optional<ImageSize> png_size(std::string_view bytes);

} // namespace lk
