#include "backends/headless/png_size.h"

#include <cstdint>

namespace lk {
namespace {

std::uint32_t read_be32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

std::optional<ImageSize> png_size(std::string_view bytes) {
    static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    // Signature, IHDR length and type, then width and height.
    constexpr std::size_t needed = 8 + 4 + 4 + 8;
    if (bytes.size() < needed || bytes.substr(0, 8) != signature) return std::nullopt;
    if (read_be32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    std::uint32_t width = read_be32(bytes, 16);
    std::uint32_t height = read_be32(bytes, 20);
    // The format caps both at 2^31 - 1, which also keeps them in an int.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
    return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

bool image_size_allowed(ImageSize size) {
    return size.width > 0 && size.height > 0 && size.width <= kMaxImageSide && size.height <= kMaxImageSide &&
           static_cast<long long>(size.width) * size.height <= kMaxImagePixels;
}

} // namespace lk
