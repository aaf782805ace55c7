// Downloaded icons: PNG or JPEG, their size checked from the header before the
// decoder allocates anything.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include <SDL_image.h>

#include "backends/desktop/desktop_http.h"
#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"
#include "image_headers.h"

namespace lk {
namespace {

using test::jpeg_header;
using test::png_header;

// A real picture of w x h, encoded by SDL_image.
std::string real_picture(int w, int h, bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff336699u);
    // Fixed room for the whole encoded file. One flat colour compresses well, so even a picture
    // 16385 pixels wide stays small.
    std::vector<char> buffer(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 leaves the stream open after saving, so that its position can still be read below as
    // the file's length.
    if (jpeg) IMG_SaveJPG_RW(s, rw, 0, 90);
    else IMG_SavePNG_RW(s, rw, 0);
    auto size = static_cast<size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(buffer.data(), size);
}
std::string real_png(int w, int h) { return real_picture(w, h, false); }
std::string real_jpeg(int w, int h) { return real_picture(w, h, true); }

TEST(DownloadedImage, OnlyPngAndJpegIconsWithinThePictureLimitAreDecoded) {
    MediaLibraries media;
    struct Case {
        std::string body;
        int width;         // 0: refused
        std::string error; // why
    };
    // The expected errors tell the stages apart: an unknown signature, a size refused from the
    // header, and a header of acceptable size with no pixels behind it. A new case belongs beside
    // the stage it should stop at.
    const Case cases[] = {
        {real_png(5, 3), 5, ""},
        {png_header(20000, 20000), 0, "picture too large"}, // 1.6 G pixels claimed by 33 bytes
        {png_header(16385, 2), 0, "picture too large"},
        {real_png(16385, 1), 0, "picture too large"},       // would decode, but is past the limit
        {png_header(10, 10), 0, "not an image"},            // a header without pixels
        {real_jpeg(5, 3), 5, ""},
        {jpeg_header(20000, 20000), 0, "picture too large"},
        {jpeg_header(10, 10), 0, "not an image"},
        {"GIF89a\x05\x00\x03\x00", 0, "not a PNG or JPEG image"},
        {"", 0, "not a PNG or JPEG image"},
    };
    ImageLibrary jpeg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.empty() ? "a real picture" : c.error);
        std::string error;
        TextureRef tex = decode_downloaded_image(c.body, "https://icons.test/a.png", jpeg, error);
        // A refusal needs both a null texture and the exact reason; the checks further down would
        // read through the null pointer.
        if (c.width == 0) {
            EXPECT_EQ(tex, nullptr);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_NE(tex, nullptr) << error;
        // Fixed numbers, since each accepted case is 5 x 3, which makes 60 bytes of RGBA. An
        // accepted case of another size would need these changed.
        EXPECT_EQ(tex->width, 5);
        EXPECT_EQ(tex->height, 3);
        EXPECT_EQ(tex->rgba.size(), 5u * 3u * 4u);
        EXPECT_EQ(tex->source, "https://icons.test/a.png");
    }
}

TEST(DownloadedImage, SceneFilesPastTheLimitAreNotDecodedWhenDrawn) {
    // The file may have been replaced since the scene was loaded.
    MediaLibraries media;
    auto dir = std::filesystem::temp_directory_path() / ("latchkey-drawn-picture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // they are read.
    std::ofstream(dir / "small.png", std::ios::binary) << real_png(5, 3);
    std::ofstream(dir / "long.png", std::ios::binary) << real_png(16385, 1);
    std::ofstream(dir / "claims.png", std::ios::binary) << png_header(20000, 20000);
    // Only the source is set, with no pixels, so the surface has to come from the file in the
    // folder.
    Texture tex;
    tex.source = "small.png";
    SDL_Surface* s = texture_surface(tex, dir.string());
    // Proves that the folder and name are resolved rightly; otherwise the nulls expected below
    // could just mean a file not found.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 5);
    SDL_FreeSurface(s);
    // One holds real pixels and the other only a header claiming them, and both have to be
    // refused.
    for (const char* name : {"long.png", "claims.png"}) {
        tex.source = name;
        EXPECT_EQ(texture_surface(tex, dir.string()), nullptr) << name;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace lk
#endif
