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

// Width and height from a baseline or progressive JPEG's frame header.
std::optional<ImageSize> jpeg_size(std::string_view bytes);

// A downloaded picture (PNG or JPEG, as image servers answer) and its decoder's name.
struct ImageHeader {
    ImageSize size;
    const char* type; // "PNG" or "JPG"
};
std::optional<ImageHeader> image_header(std::string_view bytes);

// The largest picture the game decodes: a small PNG file can claim a size
// whose pixels take gigabytes, so sizes are checked from the header first.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 4096LL * 4096LL;

bool image_size_allowed(ImageSize size);

} // namespace lk
