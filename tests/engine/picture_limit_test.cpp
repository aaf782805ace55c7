// Pictures past the size limit are refused from their PNG header, with the
// place that names them, before anything decodes their pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "image_headers.h"

namespace lk {
namespace {

// A file of 33 bytes that claims any size.
void write_png_header(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h) {
    std::ofstream(path, std::ios::binary) << test::png_header(w, h);
}

TEST(PictureLimit, CheckRefusesPicturesPastTheLimitWithTheirPlace) {
    struct Case {
        std::uint32_t w, h;
        bool allowed;
    };
    const Case cases[] = {
        {20000, 20000, false}, // 1.6 G pixels from a 33-byte file
        {4096, 4096, true},    // the most pixels allowed
        {4097, 4096, false},
        {16384, 1024, true},   // the longest side allowed
        {16385, 16, false},
        {16, 16385, false},
    };
    auto dir = std::filesystem::temp_directory_path() / ("latchkey-picture-limit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        write_png_header(dir / "big.png", c.w, c.h);
        std::ofstream(dir / "scene.json") << "{\"format\": \"latchkey-scene-1\",\n"
                                             " \"root\": {\"name\": \"Root\", \"children\": [\n"
                                             "  {\"name\": \"Wall\", \"sprite\": {\"image\": \"big.png\"}}]}}\n";
        auto r = load_scene(dir.string(), game_registry(), {}, NodeLocations::keep);
        if (c.allowed) {
            EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
            continue;
        }
        ASSERT_EQ(r.errors.size(), 1u);
        std::string text = r.errors[0].format();
        std::string file = (dir / "scene.json").string();
        ASSERT_EQ(text.rfind(file, 0), 0u) << text;
        EXPECT_EQ(text.substr(file.size()),
                  ":3:40: Wall: \"big.png\" is " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                      " pixels; a picture may have at most 16777216 pixels and 16384 on a side");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace lk
