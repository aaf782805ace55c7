// The starter's pictures and sounds, read back by the decoders the window
// uses: what the generator writes is what SDL_image and SDL load.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/image_size.h"
#include "tools/png_writer.h"
#include "tools/starter_game.h"
#include "tools/wav_writer.h"

namespace lk {
namespace {

using tools::Picture;
using tools::Rgba;

SDL_Surface* decode(const std::string& png) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return rgba;
}

Rgba pixel(const SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Every pixel comes back: runs along a row, rows repeating, shapes that
// change from row to row, alpha, and a row longer than a deflate match.
TEST(StarterMedia, PicturesDecodePixelForPixel) {
    std::vector<Picture> cases;
    cases.emplace_back(1, 1, tools::rgba("#12345678"));
    cases.emplace_back(700, 3, tools::rgba("#FFFFFF"));
    Picture shapes(97, 61, tools::rgba("#20304080"));
    shapes.frame(0, 0, 97, 61, 3, tools::rgba("#000000"));
    shapes.disc(30, 30, 17.5, tools::rgba("#D9B25F"));
    shapes.triangle(50, 5, 95, 30, 55, 58, tools::rgba("#C04A3AC0"));
    for (int x = 0; x < 97; x += 2) shapes.rect(x, 40, 1, 1, tools::rgba("#00FF00"));
    cases.push_back(shapes);
    for (const Picture& p : cases) {
        SDL_Surface* s = decode(tools::encode_png(p));
        ASSERT_NE(s, nullptr) << IMG_GetError();
        ASSERT_EQ(s->w, p.width());
        ASSERT_EQ(s->h, p.height());
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) ASSERT_EQ(pixel(s, x, y), p.at(x, y)) << x << "," << y;
        SDL_FreeSurface(s);
    }
}

// Every file of a starter with the most rooms: pictures decode at the size
// their header gives, sounds are 16-bit mono PCM that SDL reads.
TEST(StarterMedia, EveryFileLoads) {
    int pictures = 0, sounds = 0;
    for (const auto& f : tools::starter_media(tools::kMaxRooms)) {
        if (f.path.ends_with(".png")) {
            ++pictures;
            auto size = png_size(f.bytes);
            ASSERT_TRUE(size) << f.path;
            SDL_Surface* s = decode(f.bytes);
            ASSERT_NE(s, nullptr) << f.path << ": " << IMG_GetError();
            EXPECT_EQ(s->w, size->width) << f.path;
            EXPECT_EQ(s->h, size->height) << f.path;
            // A flat placeholder stays small: the rows compress.
            EXPECT_LT(f.bytes.size(), 16u * 1024u) << f.path;
            SDL_FreeSurface(s);
        } else {
            ASSERT_TRUE(f.path.ends_with(".wav")) << f.path;
            ++sounds;
            SDL_AudioSpec spec{};
            Uint8* buf = nullptr;
            Uint32 len = 0;
            SDL_RWops* rw = SDL_RWFromConstMem(f.bytes.data(), static_cast<int>(f.bytes.size()));
            ASSERT_NE(SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len), nullptr) << f.path << ": " << SDL_GetError();
            EXPECT_EQ(spec.freq, tools::kSampleRate);
            EXPECT_EQ(spec.format, AUDIO_S16LSB);
            EXPECT_EQ(spec.channels, 1);
            EXPECT_EQ(len, f.bytes.size() - 44) << f.path;
            EXPECT_GT(len, 0u);
            SDL_FreeWAV(buf);
        }
    }
    EXPECT_GE(pictures, tools::kMaxRooms);
    EXPECT_EQ(sounds, 10);
}

} // namespace
} // namespace lk
#endif
