#pragma once
// The first bytes of pictures, nothing after them: small answers and files
// that claim any size.
#include <cstdint>
#include <string>

namespace lk::test {

// Signature and IHDR chunk of a PNG of the given size (33 bytes).
inline std::string png_header(std::uint32_t w, std::uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&s](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    };
    be32(13);
    s += "IHDR";
    be32(w);
    be32(h);
    s += std::string("\x08\x06\x00\x00\x00\x00\x00\x00\x00", 9);
    return s;
}

// A JPEG's start, an APP0 segment to skip, and a baseline frame header of the
// given size (21 bytes).
inline std::string jpeg_header(int w, int h) {
    const unsigned char b[] = {0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8,
                               static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h),
                               static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w), 1, 1, 0x11, 0};
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

} // namespace lk::test
