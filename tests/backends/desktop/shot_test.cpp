// The shared drawing code, checked through `shot` rendering: placement,
// rotation, alpha, image orientation, blur and text at sample pixels.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL_image.h>

#include "assembly/game_registry.h"
#include "backends/desktop/shot.h"
#include "backends/headless/headless_game.h"

namespace lk {
namespace {

struct Rgb {
    int r, g, b;
};

class ShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessGame game(game_registry(), {});
        std::vector<SceneError> errors;
        ASSERT_TRUE(game.load(std::string(LK_TEST_DATA) + "/shot", &errors))
            << (errors.empty() ? "" : errors[0].format());
        game.step(2);
        path_ = (std::filesystem::temp_directory_path() / ("latchkey-shot-" + std::to_string(::getpid()) + ".png")).string();
        std::string error;
        ASSERT_TRUE(write_frame_png(game.world(), 800, 480, path_, &error)) << error;
        // Read back from the file, so the PNG writing is checked too.
        SDL_Surface* loaded = IMG_Load(path_.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        image_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(image_, nullptr);
    }
    void TearDown() override {
        if (image_) SDL_FreeSurface(image_);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(image_->pixels) + y * image_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    void expect_near(int x, int y, Rgb want, int tolerance = 8) const {
        Rgb got = at(x, y);
        EXPECT_TRUE(std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                    std::abs(got.b - want.b) <= tolerance)
            << "pixel " << x << "," << y << " is " << got.r << "," << got.g << "," << got.b << "; expected "
            << want.r << "," << want.g << "," << want.b;
    }

    MediaLibraries media_;
    std::string path_;
    SDL_Surface* image_ = nullptr;
};

constexpr Rgb kBg{32, 32, 32};

TEST_F(ShotTest, FlatRectanglesLandWhereTheCameraPutsThem) {
    ASSERT_EQ(image_->w, 800);
    ASSERT_EQ(image_->h, 480);
    // Node (-300, 150) in pixels of the 800 x 480 design: y grows upwards.
    expect_near(100, 90, {255, 0, 0});
    expect_near(60, 50, {255, 0, 0});
    expect_near(100, 150, kBg);
    expect_near(160, 90, kBg);
    expect_near(2, 2, kBg);
    expect_near(797, 477, kBg);
}

TEST_F(ShotTest, RotationAndAlphaAreApplied) {
    // A square turned 45 degrees: its corners point up and sideways.
    expect_near(300, 90 - 65, {0, 0, 255});
    expect_near(300 + 65, 90, {0, 0, 255});
    expect_near(300 + 45, 90 - 45, kBg);
    // Half-transparent white over the dark background.
    expect_near(500, 90, {143, 143, 143}, 4);
    // The same colour with a blur of 3 hides most of what is behind.
    Rgb blurred = at(100, 390);
    EXPECT_GT(blurred.r, 200);
    EXPECT_EQ(blurred.r, blurred.b);
}

TEST_F(ShotTest, ImagesKeepTheirOrientation) {
    expect_near(675, 65, {255, 0, 0});
    expect_near(725, 65, {0, 255, 0});
    expect_near(675, 115, {0, 0, 255});
    expect_near(725, 115, {255, 255, 255});
}

TEST_F(ShotTest, TextIsDrawnInItsColourAroundItsNode) {
    int yellow = 0, elsewhere = 0;
    for (int y = 300; y < 480; ++y)
        for (int x = 200; x < 800; ++x) {
            Rgb p = at(x, y);
            bool is_yellow = p.r > 200 && p.g > 200 && p.b < 80;
            bool near_node = x > 440 && x < 560 && y > 350 && y < 430;
            if (is_yellow) ++(near_node ? yellow : elsewhere);
        }
    EXPECT_GT(yellow, 300);  // two 60-pixel glyphs
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
} // namespace lk
#endif
