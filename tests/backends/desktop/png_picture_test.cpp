// The PNG reader gives the pixels SDL2_image gave for every kind of PNG file,
// and what the writer writes reads back the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include "backends/desktop/png_picture.h"

namespace lk {
namespace {

// Makes small PNG files in memory with libpng and uses SDL_image as the reference for the
// project's own reader and writer. A Kind describes one file; make_png encodes it, and the bytes
// are then decoded by both libraries and compared through pixels_of, which leaves out row padding.
// Each file is read twice, once to an RGBA surface and once into memory supplied by the caller.
// The remaining tests feed the reader damaged bytes and check a saved picture by loading it with
// SDL_image.
struct Kind {
    const char* name;
    int color_type, bit_depth;
    bool interlaced = false;
    int trans = 0; // tRNS: 0 none, 1 one fully transparent colour, 2 partial alphas (palette only)
};

// libpng calls this repeatedly with pieces of the file; the pointer it hands back is the string
// given to png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// A 7 x 5 PNG file of the kind, its samples a pattern over every value.
std::string make_png(const Kind& k) {
    // An odd width makes rows of low bit depth end inside a byte: 7 samples of 4 bits fill three
    // and a half bytes.
    const int w = 7, h = 5;
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a non-zero value. The empty string
    // returned then fails the caller's check.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, w, h, k.bit_depth, k.color_type, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The largest sample, 3 at 2 bits and 255 at 8; also the last palette index.
    const int max = (1 << k.bit_depth) - 1;
    if (k.color_type == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colors;
        // One entry for each index, the casts wrapping at 256: entry 10 is 114, 145, 50.
        for (int i = 0; i <= max; ++i)
            colors.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5)});
        png_set_PLTE(png, info, colors.data(), max + 1);
        if (k.trans) {
            // Entries are opaque except index 1, and for partial alpha also index 2, so that kind
            // needs a palette of at least three colours.
            std::vector<png_byte> alpha(static_cast<size_t>(max + 1), 255);
            alpha[1] = 0;
            if (k.trans == 2) alpha[2] = 100;
            png_set_tRNS(png, info, alpha.data(), max + 1, nullptr);
        }
    } else if (k.trans) {
        png_color_16 key{};
        // Grey files use the gray field and RGB files the other three, so all are set. At 8 bits
        // the key is 85.
        key.red = key.green = key.blue = key.gray = static_cast<png_uint_16>(max / 3);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const int row_bytes = static_cast<int>(png_get_rowbytes(png, info));
    // Zero-filled, which the packing of small samples relies on, as it only sets bits. The size is
    // final here, so the row pointers taken below stay valid.
    std::vector<png_byte> rows(static_cast<size_t>(row_bytes * h));
    std::vector<png_bytep> row_ptrs;
    for (int y = 0; y < h; ++y) {
        png_bytep row = rows.data() + y * row_bytes;
        row_ptrs.push_back(row);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // The remainder keeps samples, and so palette indices, in range: x 2, y 1, c 1
                // gives 18 at 8 bits and 2 at 4 bits.
                int v = (x * 3 + y * 5 + c * 7) % (max + 1);
                // Every third pixel along a row gets the key in all channels, since a pixel is
                // transparent only when its whole colour matches.
                if (k.trans == 1 && k.color_type != PNG_COLOR_TYPE_PALETTE && (x + y) % 3 == 0) v = max / 3;
                int sample = x * channels + c;
                if (k.bit_depth == 16) {
                    // PNG stores 16-bit samples with the high byte first.
                    row[sample * 2] = static_cast<png_byte>(v >> 8);
                    row[sample * 2 + 1] = static_cast<png_byte>(v);
                } else if (k.bit_depth == 8) {
                    row[sample] = static_cast<png_byte>(v);
                } else {
                    int per_byte = 8 / k.bit_depth;
                    // The leftmost sample takes the highest bits: at 4 bits, sample 0 is shifted
                    // by 4 and sample 1 by 0.
                    int shift = 8 - k.bit_depth * (sample % per_byte + 1);
                    row[sample / per_byte] = static_cast<png_byte>(row[sample / per_byte] | (v << shift));
                }
            }
    }
    // Takes all the rows at once, which lets libpng make the interlacing passes itself.
    png_write_image(png, row_ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<Uint8> pixels_of(SDL_Surface* s) {
    std::vector<Uint8> out;
    // Expects four bytes a pixel. Null gives an empty list, so two failed decodes would compare
    // equal; callers check for null first.
    if (!s) return out;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        out.insert(out.end(), row, row + s->w * 4);
    }
    return out;
}

SDL_Surface* sdl_image_rgba(const std::string& bytes) {
    // The 1 has SDL_image close the stream, even when loading fails.
    SDL_Surface* loaded = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, "PNG");
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

TEST(PngPicture, EveryKindReadsAsSdlImageReadsIt) {
    const Kind kinds[] = {
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16},
        {"rgb 8, one transparent colour", PNG_COLOR_TYPE_RGB, 8, false, 1},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey 8, one transparent value", PNG_COLOR_TYPE_GRAY, 8, false, 1},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette 8, one transparent index", PNG_COLOR_TYPE_PALETTE, 8, false, 1},
        {"palette 4, partial alpha", PNG_COLOR_TYPE_PALETTE, 4, false, 2},
        {"rgba 8, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        {"palette 8, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::string bytes = make_png(k);
        ASSERT_FALSE(bytes.empty());
        SDL_Surface* want = sdl_image_rgba(bytes);
        ASSERT_NE(want, nullptr) << IMG_GetError();
        std::string error;
        SDL_Surface* got = decode_png_rgba(bytes, &error);
        ASSERT_NE(got, nullptr) << error;
        EXPECT_EQ(got->w, want->w);
        EXPECT_EQ(got->h, want->h);
        EXPECT_EQ(pixels_of(got), pixels_of(want));
        SDL_FreeSurface(got);
        // Written in place in the window's order, as converting gives it; a
        // picture with a colour key given back as a surface.
        std::vector<Uint8> room;
        bool written = false;
        SDL_Surface* other = decode_png_into(
            bytes,
            [&](int w, int h, int& pitch) {
                // For a width of 7 the pitch is 36: 28 bytes of pixels and 8 spare, 180 bytes over
                // 5 rows. A reader that assumed packed rows would put the second row in the wrong
                // place.
                pitch = w * 4 + 8; // rows need not be packed
                room.assign(static_cast<size_t>(pitch * h), 0);
                return room.data();
            },
            written, &error);
        // Kinds with a single transparent colour or index come back as a surface; the others,
        // partial alpha included, are written in place.
        EXPECT_EQ(written, k.trans != 1);
        if (written) {
            SDL_Surface* native = SDL_ConvertSurfaceFormat(want, SDL_PIXELFORMAT_ARGB8888, 0);
            // Wraps the room without copying it, so room has to outlive this surface, and the
            // pitch must match the one handed out above.
            SDL_Surface* in_room = SDL_CreateRGBSurfaceWithFormatFrom(room.data(), native->w, native->h, 32,
                                                                      native->w * 4 + 8, SDL_PIXELFORMAT_ARGB8888);
            EXPECT_EQ(pixels_of(in_room), pixels_of(native));
            SDL_FreeSurface(in_room);
            SDL_FreeSurface(native);
        } else {
            ASSERT_NE(other, nullptr) << error;
            SDL_Surface* rgba = png_surface_rgba(other);
            EXPECT_EQ(pixels_of(rgba), pixels_of(want));
            SDL_FreeSurface(rgba);
        }
        SDL_FreeSurface(want);
    }
}

TEST(PngPicture, BrokenFilesAreRefusedWithAReason) {
    std::string whole = make_png({"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8});
    std::string flipped = whole;
    // XOR with a non-zero value is sure to change the byte while the length stays right, so the
    // damage has to be found in the content.
    flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x55);
    for (const std::string& bytes : {std::string(), std::string("not a picture"), whole.substr(0, whole.size() / 2), flipped}) {
        std::string error;
        SDL_Surface* s = decode_png_rgba(bytes, &error);
        EXPECT_EQ(s, nullptr);
        EXPECT_FALSE(error.empty());
        if (s) SDL_FreeSurface(s);
    }
}

TEST(PngPicture, WrittenFileReadsBackPixelForPixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 9, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    // Here x counts bytes, not pixels, so alpha varies too: byte 35 of row 3 is 1228, stored as
    // 204.
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w * 4; ++x)
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(x * 29 + y * 71);
    auto path = std::filesystem::temp_directory_path() / ("latchkey-png-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(save_png(s, path.string(), &error)) << error;
    // Read by SDL_image rather than by the project's own reader, so that matching mistakes in
    // reader and writer can't cancel out.
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* back = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(pixels_of(back), pixels_of(s));
    SDL_FreeSurface(back);
    SDL_FreeSurface(loaded);
    // A path in a folder that doesn't exist has to be reported as a failure.
    EXPECT_FALSE(save_png(s, (path.parent_path() / "no-such-folder" / "a.png").string(), &error));
    SDL_FreeSurface(s);
    std::filesystem::remove(path);
}

} // namespace
} // namespace lk
