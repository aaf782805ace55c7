// The window's simulated host page (`--as web`) and its screen captures.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include "backends/desktop/desktop_app.h"
#include "backends/desktop/desktop_host_page.h"
#include "backends/desktop/shot.h"
#include "backends/headless/headless_url_opener.h"

namespace lk {
namespace {

TEST(DesktopHostPage, NewTabsGoToTheOpenerAsTheyAreAndAreRecordedAsOnTheHeadlessPage) {
    HeadlessUrlOpener opener;
    DesktopHostPage page(opener);
    HeadlessHostPage headless;
    const std::vector<std::string> addresses = {"https://portal.example.com/walkthrough",
                                                "https://e.example/');alert(1)//", "javascript:alert(1)"};
    page.call_bridge("SyncFiles", {});
    for (const std::string& a : addresses) {
        page.open_in_new_tab(a);
        headless.open_in_new_tab(a);
    }
    ASSERT_EQ(page.bridge_calls().size(), 1u);
    EXPECT_EQ(page.bridge_calls()[0].name, "SyncFiles");
    EXPECT_EQ(page.scripts(), headless.scripts());
    EXPECT_EQ(opener.opened(), std::vector<std::string>(addresses.begin(), addresses.end() - 1))
        << "the address reaches the opener byte for byte";
    EXPECT_EQ(opener.refused(), std::vector<std::string>{"javascript:alert(1)"}) << "the opener's own check refuses it";
}

class DesktopScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        kit_.emplace(renderer_, [this] { return area_; });
    }
    void TearDown() override {
        kit_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    // The draw step: the capture in flight is filled with one colour, or left as it was.
    const Texture* draw_step(Uint8 r, Uint8 g, Uint8 b, bool change = true) {
        const Texture* drawn = nullptr;
        kit_->draw_pending([&](const Texture* self, FrameMemo&, int w, int h) {
            drawn = self;
            EXPECT_EQ(w, area_.w);
            EXPECT_EQ(h, area_.h);
            SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
            if (change) SDL_RenderFillRect(renderer_, nullptr);
            return change;
        });
        return drawn;
    }

    MediaLibraries media_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Rect area_{0, 0, 400, 240};
    std::optional<DesktopScreenshot> kit_;
};

TEST_F(DesktopScreenshotTest, CapturesAreCoalescedDrawnOffScreenAndReadBackOnlyForExport) {
    TextureRef a = kit_->capture_screen();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 400);
    EXPECT_EQ(a->height, 240);
    EXPECT_TRUE(a->rgba.empty()) << "no pixels are read back for the game";
    EXPECT_EQ(kit_->capture_screen(), a) << "one capture in flight";
    std::uint64_t generation = a->generation;
    EXPECT_EQ(draw_step(200, 40, 10), a.get());
    EXPECT_EQ(a->generation, generation + 1);
    EXPECT_EQ(draw_step(0, 0, 0), nullptr) << "nothing in flight, nothing drawn";
    EXPECT_EQ(kit_->captures_drawn(), 1);
    // A capture whose pixels did not change keeps its generation, so nothing showing it is redrawn.
    TextureRef b = kit_->capture_screen();
    generation = b->generation;
    EXPECT_EQ(draw_step(0, 0, 0, false), b.get());
    EXPECT_EQ(b->generation, generation);
    EXPECT_NE(kit_->target_of(a.get()), nullptr);
    Texture foreign;
    foreign.backend_handle = a->backend_handle;
    EXPECT_EQ(kit_->target_of(&foreign), nullptr) << "only this kit's own textures resolve";

    auto path = std::filesystem::temp_directory_path() / ("latchkey-capture-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(kit_->export_png(a, path.string(), &error)) << error;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 400);
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + 120 * rgba->pitch + 200 * 4;
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 40);
    EXPECT_EQ(p[2], 10);
    SDL_FreeSurface(rgba);
    std::filesystem::remove(path);
}

TEST_F(DesktopScreenshotTest, AHeldCaptureIsNeverDrawnOverAndAFreeOneIsReused) {
    TextureRef shown = kit_->capture_screen();
    draw_step(10, 10, 10);
    const Texture* first = shown.get();
    // The game still shows the first capture: the next goes elsewhere.
    TextureRef next = kit_->capture_screen();
    EXPECT_NE(next.get(), first);
    draw_step(20, 20, 20);
    shown = std::move(next); // the game now shows the second; the first is free
    TextureRef third = kit_->capture_screen();
    EXPECT_EQ(third.get(), first) << "the free target is reused, not a new one made";
    draw_step(30, 30, 30);
    EXPECT_EQ(kit_->targets(), 2);

    // A new window size gives captures of that size.
    third.reset();
    area_ = {0, 0, 600, 360};
    TextureRef resized = kit_->capture_screen();
    EXPECT_EQ(resized->width, 600);
    EXPECT_EQ(resized->height, 360);
}

} // namespace
} // namespace lk
#endif
