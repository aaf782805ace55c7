/*
 * Draws flat shapes into an array of pixels and packs that array into a PNG held in a string. The
 * shapes set pixels through put, which replaces the colour without blending, so the order of
 * drawing decides what shows. encode_png subtracts from each row the one above it, zlib_compress
 * turns the repeats this makes into matches, and chunk wraps the result with its length and
 * checksum. Bits pass through one BitWriter per stream, which must be finished once, at the end.
 */
#include "tools/png_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace lk::tools {

Rgba rgba(const char* hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // A null string counts as length 0 and returns below before hex[0] is read.
    std::size_t n = hex ? std::strlen(hex) : 0;
    if ((n != 7 && n != 9) || hex[0] != '#') return {};
    // Alpha starts opaque because the short form fills just three bytes: "#D8A040" has (7 - 1) / 2
    // = 3 pairs, the first being 13 * 16 + 8 = 216.
    std::uint8_t v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (n - 1) / 2; ++i) {
        int hi = nibble(hex[1 + 2 * i]), lo = nibble(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) return {};
        v[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return {v[0], v[1], v[2], v[3]};
}

// Sizes below 1 become 1, so there is at least one pixel. px_ is sized from w_ and h_, which must
// stay declared before it.
Picture::Picture(int width, int height, Rgba fill)
    : w_(std::max(1, width)), h_(std::max(1, height)),
      px_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), fill) {}

void Picture::put(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)] = c;
}

void Picture::rect(int x, int y, int w, int h, Rgba c) {
    // Clamping the loops, not just put, keeps a large shape from walking pixels outside the
    // picture: x = -2 with w = 5 visits columns 0 to 2.
    for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(w_, x + w); ++i) put(i, j, c);
}

// Four strips that overlap at the corners, which is harmless as put overwrites. t must not exceed
// w or h, or the far strips start outside the rectangle.
void Picture::frame(int x, int y, int w, int h, int t, Rgba c) {
    rect(x, y, w, t, c);
    rect(x, y + h - t, w, t, c);
    rect(x, y, t, h, c);
    rect(x + w - t, y, t, h, c);
}

void Picture::disc(double cx, double cy, double radius, Rgba c) {
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) {
            // Tests the pixel's centre: with cx = 128 and radius 36, column 163 (35.5 away) is in
            // and column 164 (36.5 away) is out.
            double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) put(i, j, c);
        }
}

void Picture::triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba c) {
    // The sign tells on which side of the line a-b the point lies; 0 is on the line.
    auto side = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) {
            double px = i + 0.5, py = j + 0.5;
            double a = side(x0, y0, x1, y1, px, py), b = side(x1, y1, x2, y2, px, py), d = side(x2, y2, x0, y0, px, py);
            // Accepting all signs positive or all negative lets the corners come in either turning
            // order. Points on an edge count as inside.
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) put(i, j, c);
        }
}

namespace {

// Deflate writes bits from the least significant end; Huffman codes go most
// significant bit first.
class BitWriter {
public:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bit((value >> i) & 1u);
    }
    void code(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) bit((code >> i) & 1u);
    }
    // Pads the last partial byte with zero bits and moves the string out.
    std::string finish() {
        if (used_) out_ += static_cast<char>(cur_);
        cur_ = used_ = 0;
        return std::move(out_);
    }

private:
    void bit(std::uint32_t b) {
        // b must be 0 or 1, or it would spill into later bits of the byte.
        cur_ |= b << used_;
        if (++used_ == 8) {
            out_ += static_cast<char>(cur_);
            cur_ = used_ = 0;
        }
    }
    std::string out_;
    std::uint32_t cur_ = 0;
    int used_ = 0;
};

// The fixed literal/length code (RFC 1951, 3.2.6).
void literal(BitWriter& w, int v) {
    // Each range has its own first code and length: 200 becomes 0x190 + 56 = 0x1C8 in 9 bits, and
    // 256, the end of a block, is seven zero bits.
    if (v < 144) w.code(0x30u + static_cast<std::uint32_t>(v), 8);
    else if (v < 256) w.code(0x190u + static_cast<std::uint32_t>(v - 144), 9);
    else if (v < 280) w.code(static_cast<std::uint32_t>(v - 256), 7);
    else w.code(0xC0u + static_cast<std::uint32_t>(v - 280), 8);
}

// Symbol 257 + i stands for lengths from kLengthBase[i] up; kLengthExtra[i] further bits carry the
// offset from that base. The distance tables pair up the same way.
constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& w, int length, int distance) {
    // Finds the largest base not above the length, so length must be 3 to 258 or the search runs
    // off the table. Length 20 gives li = 12 (base 19): symbol 269, then offset 1 in 2 bits.
    int li = 28;
    while (kLengthBase[static_cast<std::size_t>(li)] > length) --li;
    literal(w, 257 + li);
    w.bits(static_cast<std::uint32_t>(length - kLengthBase[static_cast<std::size_t>(li)]),
           kLengthExtra[static_cast<std::size_t>(li)]);
    // Distance 1025, the row stride of a picture 256 wide, gives di = 20 and nine zero extra bits.
    // Distance must be at least 1.
    int di = 29;
    while (kDistBase[static_cast<std::size_t>(di)] > distance) --di;
    w.code(static_cast<std::uint32_t>(di), 5);
    w.bits(static_cast<std::uint32_t>(distance - kDistBase[static_cast<std::size_t>(di)]),
           kDistExtra[static_cast<std::size_t>(di)]);
}

std::uint32_t adler32(const std::string& data) {
    // Starting a at 1 makes the checksum of empty data 1. Both sums stay below 65521, so each fits
    // its 16 bits of the result.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

void be32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xffu);
}

// The length counts the data alone, while the checksum also covers the four type letters.
void chunk(std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, crc32(body));
}

} // namespace

std::string zlib_compress(const std::string& data, const std::vector<int>& distances) {
    constexpr int kMaxMatch = 258, kMinMatch = 3, kMaxDistance = 32768;
    BitWriter w;
    w.bits(1, 1); // the final block
    w.bits(1, 2); // fixed codes
    const std::size_t n = data.size();
    std::size_t i = 0;
    while (i < n) {
        int best = 0, best_d = 0;
        for (int d : distances) {
            // A distance greater than i would reach before the start of the data.
            if (d < 1 || d > kMaxDistance || static_cast<std::size_t>(d) > i) continue;
            int len = 0;
            // The copy may overlap its own output: in ten equal bytes the first goes out as a
            // literal, then distance 1 matches the other nine.
            while (len < kMaxMatch && i + static_cast<std::size_t>(len) < n &&
                   data[i + static_cast<std::size_t>(len)] == data[i + static_cast<std::size_t>(len) - static_cast<std::size_t>(d)])
                ++len;
            // On a tie the distance listed first wins, so listing short ones first saves extra
            // bits.
            if (len > best) best = len, best_d = d;
        }
        if (best >= kMinMatch) {
            match(w, best, best_d);
            i += static_cast<std::size_t>(best);
        } else {
            // Without the cast, bytes above 127 could be negative and get a wrong code.
            literal(w, static_cast<unsigned char>(data[i]));
            ++i;
        }
    }
    literal(w, 256); // end of block
    std::string out("\x78\x01", 2);
    out += w.finish();
    // Taken over the uncompressed data, as a zlib reader checks what it has unpacked.
    be32(out, adler32(data));
    return out;
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        // The subtraction gives a mask of all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

std::string encode_png(const Picture& p) {
    const std::size_t w = static_cast<std::size_t>(p.width()), h = static_cast<std::size_t>(p.height());
    // One filter byte, then four bytes per pixel.
    const std::size_t stride = w * 4 + 1;
    std::string raw;
    raw.reserve(stride * h);
    const auto& px = p.pixels();
    for (std::size_t y = 0; y < h; ++y) {
        raw += '\x02'; // "Up": identical rows become zeros
        for (std::size_t x = 0; x < w; ++x) {
            const Rgba& c = px[y * w + x];
            // The row above the first counts as zeros. Differences wrap modulo 256 (10 - 20 is
            // stored as 246), and the reader's addition wraps back.
            Rgba up = y ? px[(y - 1) * w + x] : Rgba{0, 0, 0, 0};
            raw += static_cast<char>(static_cast<std::uint8_t>(c.r - up.r));
            raw += static_cast<char>(static_cast<std::uint8_t>(c.g - up.g));
            raw += static_cast<char>(static_cast<std::uint8_t>(c.b - up.b));
            raw += static_cast<char>(static_cast<std::uint8_t>(c.a - up.a));
        }
    }
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    be32(ihdr, static_cast<std::uint32_t>(w));
    be32(ihdr, static_cast<std::uint32_t>(h));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", ihdr);
    // Distance 1 catches runs of one byte, 4 a repeated pixel and stride a repeated row. A stride
    // above 32768 is skipped by zlib_compress, which costs size but not correctness.
    chunk(out, "IDAT", zlib_compress(raw, {1, 4, static_cast<int>(stride)}));
    chunk(out, "IEND", "");
    return out;
}

} // namespace lk::tools
