#pragma once
// Plain pictures drawn by code and written as PNG files: the placeholder art
// of a new game. Pixels are RGBA; the file is compressed with deflate's fixed
// codes and runs, which is all flat shapes need.
#include <cstdint>
#include <string>
#include <vector>

namespace lk::tools {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// "#RRGGBB" or "#RRGGBBAA"; black for anything else.
Rgba rgba(const char* hex);

class Picture {
public:
    Picture(int width, int height, Rgba fill = {0, 0, 0, 0});

    int width() const { return w_; }
    int height() const { return h_; }
    Rgba at(int x, int y) const { return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)]; }
    const std::vector<Rgba>& pixels() const { return px_; }

    // Shapes in pixels, y down; parts outside the picture are left out.
    void rect(int x, int y, int w, int h, Rgba c);
    // A border `thickness` pixels wide just inside the rectangle.
    void frame(int x, int y, int w, int h, int thickness, Rgba c);
    void disc(double cx, double cy, double radius, Rgba c);
    void triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba c);

private:
    void put(int x, int y, Rgba c);
    int w_, h_;
    std::vector<Rgba> px_;
};

// A zlib stream of `data` (deflate, fixed codes, matches at the given
// distances only: enough for flat pictures, whose rows repeat).
std::string zlib_compress(const std::string& data, const std::vector<int>& distances);

std::uint32_t crc32(const std::string& bytes);

// The PNG file: 8-bit RGBA, every row filtered "Up".
std::string encode_png(const Picture& picture);

} // namespace lk::tools
