// The window's simulated host page (`--as web`) and its screen captures.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>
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
        // A frame here: its first item's colour filled over the target, and
        // the captures it shows copied into its left half.
        kit_->set_draw([this](const Texture* self, FrameMemo&, const DrawList& list, const Camera&, int w, int h) {
            drawn_ = self;
            EXPECT_EQ(w, self->width);
            EXPECT_EQ(h, self->height);
            if (list.items.empty() || list.items[0].color.a == 0) return false;
            const Color& c = list.items[0].color;
            SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
                                   static_cast<Uint8>(c.b * 255), 255);
            SDL_RenderFillRect(renderer_, nullptr);
            for (const DrawItem& item : list.items) {
                SDL_Rect left{0, 0, w / 2, h};
                if (SDL_Texture* t = kit_->target_of(item.texture.get())) SDL_RenderCopy(renderer_, t, nullptr, &left);
            }
            return true;
        });
    }
    void TearDown() override {
        kit_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    // A frame of one colour (none: unchanged) showing these pictures.
    DrawList frame(Uint8 r, Uint8 g, Uint8 b, std::vector<TextureRef> shows = {}, bool change = true) {
        held_ = std::move(shows);
        DrawList list;
        DrawItem fill;
        fill.kind = DrawItem::Rect;
        fill.color = {r / 255.0f, g / 255.0f, b / 255.0f, change ? 1.0f : 0.0f};
        list.items.push_back(fill);
        for (const TextureRef& t : held_) {
            DrawItem image;
            image.kind = DrawItem::Image;
            image.texture = t;
            list.items.push_back(image);
        }
        return list;
    }
    // The draw step: the capture in flight taken, the captures shown drawn; the last capture drawn.
    const Texture* draw_step(const DrawList& list, bool* changed = nullptr) {
        drawn_ = nullptr;
        bool c = kit_->draw_pending(list, Camera{});
        if (changed) *changed = c;
        held_.clear(); // the kit holds what it keeps
        return drawn_;
    }
    // One pixel of a capture, read back.
    std::array<Uint8, 4> pixel(const TextureRef& tex, int x, int y) {
        std::array<Uint8, 4> p{};
        SDL_Texture* before = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, kit_->target_of(tex.get()));
        SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, p.data(), 4);
        SDL_SetRenderTarget(renderer_, before);
        return p;
    }

    MediaLibraries media_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Rect area_{0, 0, 400, 240};
    std::optional<DesktopScreenshot> kit_;
    const Texture* drawn_ = nullptr;
    std::vector<TextureRef> held_;
};

using Rgba = std::array<Uint8, 4>;

TEST_F(DesktopScreenshotTest, CapturesAreCoalescedDrawnWhenShownAndReadBackOnlyForExport) {
    TextureRef a = kit_->capture_screen();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 400);
    EXPECT_EQ(a->height, 240);
    EXPECT_TRUE(a->rgba.empty()) << "no pixels are read back for the game";
    EXPECT_EQ(kit_->capture_screen(), a) << "one capture in flight";
    std::uint64_t generation = a->generation;
    bool changed = true;
    EXPECT_EQ(draw_step(frame(200, 40, 10), &changed), nullptr) << "taken, not drawn while nothing shows it";
    EXPECT_FALSE(changed);
    EXPECT_EQ(kit_->captures_taken(), 1);
    EXPECT_EQ(a->generation, generation);
    // Shown by a later frame of another colour: drawn from its own frame first.
    EXPECT_EQ(draw_step(frame(0, 0, 90, {a}), &changed), a.get());
    EXPECT_TRUE(changed) << "the frame showing it is compared again";
    EXPECT_EQ(a->generation, generation + 1);
    EXPECT_EQ(pixel(a, 300, 120), (Rgba{200, 40, 10, 255}));
    EXPECT_EQ(draw_step(frame(0, 0, 90, {a})), nullptr) << "drawn once";
    EXPECT_EQ(kit_->captures_drawn(), 1);
    // A capture whose pixels did not change keeps its generation, so nothing showing it is redrawn.
    TextureRef b = kit_->capture_screen();
    generation = b->generation;
    draw_step(frame(0, 0, 0, {}, false));
    EXPECT_EQ(draw_step(frame(0, 0, 0, {b}), &changed), b.get());
    EXPECT_FALSE(changed);
    EXPECT_EQ(b->generation, generation);
    EXPECT_NE(kit_->target_of(a.get()), nullptr);
    Texture foreign;
    foreign.backend_handle = a->backend_handle;
    EXPECT_EQ(kit_->target_of(&foreign), nullptr) << "only this kit's own textures resolve";

    // Exported while nothing showed it: drawn for the file.
    b.reset();
    TextureRef c = kit_->capture_screen();
    draw_step(frame(20, 140, 60));
    auto path = std::filesystem::temp_directory_path() / ("latchkey-capture-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(kit_->export_png(c, path.string(), &error)) << error;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 400);
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + 120 * rgba->pitch + 200 * 4;
    EXPECT_EQ(p[0], 20);
    EXPECT_EQ(p[1], 140);
    EXPECT_EQ(p[2], 60);
    SDL_FreeSurface(rgba);
    std::filesystem::remove(path);
}

TEST_F(DesktopScreenshotTest, AHeldCaptureIsNeverDrawnOverAndAFreeOneIsReused) {
    TextureRef shown = kit_->capture_screen();
    draw_step(frame(10, 10, 10));
    const Texture* first = shown.get();
    // The game still shows the first capture: the next goes elsewhere.
    TextureRef next = kit_->capture_screen();
    EXPECT_NE(next.get(), first);
    draw_step(frame(20, 20, 20, {shown}));
    shown = std::move(next); // the game now shows the second; the first is free
    TextureRef third = kit_->capture_screen();
    EXPECT_EQ(third.get(), first) << "the free target is reused, not a new one made";
    draw_step(frame(30, 30, 30, {shown}));
    EXPECT_EQ(kit_->targets(), 2);
    EXPECT_EQ(pixel(shown, 300, 10), (Rgba{20, 20, 20, 255}));
    EXPECT_EQ(pixel(shown, 10, 10), (Rgba{10, 10, 10, 255})) << "the first capture as it was then";

    // A new window size gives captures of that size.
    third.reset();
    area_ = {0, 0, 600, 360};
    TextureRef resized = kit_->capture_screen();
    EXPECT_EQ(resized->width, 600);
    EXPECT_EQ(resized->height, 360);
}

// A capture waiting to be drawn that shows another keeps that one's pixels
// as they were: the other is drawn over only after it. Each step's captures
// read the same drawn at once or when first shown.
TEST_F(DesktopScreenshotTest, AWaitingCaptureShowsTheCapturesItShowedAsTheyWere) {
    for (bool deferred : {true, false}) {
        SCOPED_TRACE(deferred ? "drawn when shown" : "drawn at once");
        TearDown();
        area_ = {0, 0, 400, 240};
        SetUp();
        kit_->set_deferred(deferred);
        TextureRef a = kit_->capture_screen();
        draw_step(frame(200, 0, 0));
        TextureRef b = kit_->capture_screen();
        draw_step(frame(0, 200, 0, {a})); // b shows a, red
        a.reset(); // the game lets a go: its target is free while b waits
        TextureRef c = kit_->capture_screen();
        draw_step(frame(0, 0, 200, {b}));
        EXPECT_EQ(kit_->targets(), 2) << "a's target is reused";
        TextureRef d = kit_->capture_screen();
        draw_step(frame(50, 50, 50, {c}));
        EXPECT_EQ(pixel(c, 300, 10), (Rgba{0, 0, 200, 255}));
        EXPECT_EQ(pixel(c, 150, 10), (Rgba{0, 200, 0, 255})) << "c shows b";
        // b, drawn before c drew over a's target, shows a red.
        EXPECT_EQ(pixel(b, 300, 10), (Rgba{0, 200, 0, 255}));
        EXPECT_EQ(pixel(b, 10, 10), (Rgba{200, 0, 0, 255}));
        c.reset();
        b.reset();
        // Dropped while waiting, unseen: a target of another size replaces it.
        area_ = {0, 0, 200, 120};
        TextureRef e = kit_->capture_screen();
        draw_step(frame(9, 9, 9, {d}));
        EXPECT_EQ(pixel(d, 300, 10), (Rgba{50, 50, 50, 255}));
        EXPECT_EQ(pixel(d, 190, 10), (Rgba{0, 0, 200, 255})) << "d drawn before c's target went";
        EXPECT_EQ(e->width, 200);
    }
}

} // namespace
} // namespace lk
#endif
