// The loading bar: many pictures are uploaded in batches with the bar drawn
// before each, a few without it, and the bar shows the share done.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "backends/desktop/progress_bar.h"
#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"

namespace lk {
namespace {

// A list's items point at pictures their components hold: here, `held`.
DrawList pictures(int n, std::vector<TextureRef>& held) {
    DrawList list;
    held.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& tex = held[static_cast<size_t>(i)] = std::make_shared<Texture>();
        tex->width = tex->height = 2;
        tex->rgba.assign(16, 255);
        DrawItem item;
        item.texture = tex;
        item.size = {0.02f, 0.02f};
        item.color = {1, 1, 1, 1};
        list.items.push_back(item);
        list.items.push_back(item); // the same picture twice is uploaded once
    }
    return list;
}

class ProgressBarTest : public ::testing::Test {
protected:
    ProgressBarTest()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, 400, 240, 32, SDL_PIXELFORMAT_RGBA32)),
          renderer_(SDL_CreateSoftwareRenderer(surface_)) {}
    ~ProgressBarTest() override {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    int red_at(int x, int y) const { return static_cast<const Uint8*>(surface_->pixels)[y * surface_->pitch + x * 4]; }

    MediaLibraries media_;
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

TEST_F(ProgressBarTest, ManyPicturesAreUploadedInBatchesWithTheBarBeforeEach) {
    SceneRenderer scene(renderer_, default_font_path());
    std::vector<TextureRef> held, more;
    DrawList list = pictures(20, held);
    std::vector<std::pair<size_t, size_t>> shown;
    EXPECT_TRUE(upload_with_progress(scene, list, 8, [&](size_t done, size_t total) { shown.emplace_back(done, total); }));
    EXPECT_EQ(shown, (std::vector<std::pair<size_t, size_t>>{{0, 20}, {8, 20}, {16, 20}}));
    EXPECT_TRUE(scene.missing(list).empty());
    // Everything is there now, and a frame of a few new pictures loads without the bar.
    shown.clear();
    EXPECT_FALSE(upload_with_progress(scene, list, 8, [&](size_t d, size_t t) { shown.emplace_back(d, t); }));
    EXPECT_FALSE(upload_with_progress(scene, pictures(8, more), 8, [&](size_t d, size_t t) { shown.emplace_back(d, t); }));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProgressBarTest, BarIsFilledForTheShareDone) {
    SDL_Rect area{0, 0, 400, 240};
    draw_progress_bar(renderer_, area, 5, 20); // the bar spans x 100..300 at mid-height
    SDL_RenderPresent(renderer_);
    EXPECT_EQ(red_at(110, 120), 230); // done
    EXPECT_EQ(red_at(160, 120), 64);  // still to come
    EXPECT_EQ(red_at(50, 120), 0);    // outside the bar
    EXPECT_EQ(red_at(200, 40), 0);
    draw_progress_bar(renderer_, area, 25, 20); // more than the total fills it, no further
    SDL_RenderPresent(renderer_);
    EXPECT_EQ(red_at(298, 120), 230);
    EXPECT_EQ(red_at(302, 120), 0);
}

} // namespace
} // namespace lk
#endif
