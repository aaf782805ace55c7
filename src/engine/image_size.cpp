#include "engine/image_size.h"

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

std::optional<ImageSize> jpeg_size(std::string_view bytes) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    // Each segment is skipped by its length, so the walk is linear and stops
    // at the scan data: a frame header must come before it.
    while (at + 4 <= bytes.size()) {
        if (byte(at) != 0xFF) return std::nullopt;
        unsigned char marker = byte(at + 1);
        if (marker == 0xFF) { ++at; continue; } // fill byte
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
        std::size_t length = (std::size_t{byte(at)} << 8) | byte(at + 1);
        if (length < 2 || at + length > bytes.size()) return std::nullopt;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7) return std::nullopt;
            int height = (byte(at + 3) << 8) | byte(at + 4);
            int width = (byte(at + 5) << 8) | byte(at + 6);
            if (width == 0 || height == 0) return std::nullopt;
            return ImageSize{width, height};
        }
        at += length;
    }
    return std::nullopt;
}

std::optional<ImageHeader> image_header(std::string_view bytes) {
    if (auto size = png_size(bytes)) return ImageHeader{*size, "PNG"};
    if (auto size = jpeg_size(bytes)) return ImageHeader{*size, "JPG"};
    return std::nullopt;
}

bool image_size_allowed(ImageSize size) {
    return size.width > 0 && size.height > 0 && size.width <= kMaxImageSide && size.height <= kMaxImageSide &&
           static_cast<long long>(size.width) * size.height <= kMaxImagePixels;
}

} // namespace lk
