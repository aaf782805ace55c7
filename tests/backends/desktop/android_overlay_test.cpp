// The simulated Android kit and web view as drawn and clicked in the window:
// each overlay appears for the kit's state, takes the presses a device's
// would, and answers through the kit's and view's steering calls.
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "backends/desktop/android_overlay.h"
#include "backends/desktop/scene_renderer.h"
#include "backends/desktop/shot.h"
#include "backends/headless/headless_kit.h"
#include "backends/headless/headless_web_view.h"
#include "platform/completion_queue.h"

namespace lk {
namespace {

// Every test draws through a software renderer into an 800x480 surface in memory, so results can
// be read back as pixels without a window. State set on kit_ or view_ shows up in overlay_ once
// frame() has run, and answers come back through completions_, which click() drains.
class AndroidOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RGBA32 fixes the byte order as red, green, blue, alpha on every platform, which pixel()
        // relies on.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        overlay_.emplace(renderer_, default_font_path(), kit_, view_);
        kit_.init();
    }
    // googletest runs this even when an ASSERT in SetUp stopped early, hence the null checks. The
    // overlay goes first because it was built on the renderer, and the renderer goes before the
    // surface it draws into.
    void TearDown() override {
        overlay_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    // One displayed frame: the overlay follows the kit and draws over a black game.
    void frame(double seconds = 1.0 / 60.0) {
        // A large step stands in for waiting: a test passes the seconds that should go by instead
        // of sleeping.
        overlay_->update(seconds);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        overlay_->draw(SDL_Rect{0, 0, 800, 480});
        // Presenting flushes SDL's batched draw commands, so pixel() reads the finished frame.
        SDL_RenderPresent(renderer_);
    }
    // The pointer refers to the overlay's own entry, so look the button up again after a frame()
    // instead of keeping it.
    const AndroidOverlay::Button* button(const std::string& label) const {
        for (const auto& b : overlay_->buttons())
            if (b.label == label) return &b;
        return nullptr;
    }
    // Press and release at the button's centre, as a player's click.
    bool click(const std::string& label) {
        // False means that no such button is shown or that the overlay declined the press or
        // release. The queue is drained after the release so that a waiting answer reaches its
        // callback, and the closing frame brings the buttons up to date for the next lookup.
        const AndroidOverlay::Button* b = button(label);
        if (!b) return false;
        int x = b->rect.x + b->rect.w / 2, y = b->rect.y + b->rect.h / 2;
        bool down = overlay_->pointer_down(x, y);
        bool up = overlay_->pointer_up(x, y);
        completions_.drain();
        frame();
        return down && up;
    }
    SDL_Color pixel(int x, int y) const {
        // Rows are pitch bytes apart and pixels four: with a pitch of 3200, pixel (4, 4) starts at
        // byte 4 * 3200 + 4 * 4 = 12816.
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // Declaration order matters here: completions_ must be built before the kit and view that are
    // constructed with it. The overlay is optional because it has to wait for SetUp to make the
    // renderer.
    MediaLibraries media_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    CompletionQueue completions_;
    HeadlessKit kit_{completions_};
    HeadlessWebView view_{completions_};
    std::optional<AndroidOverlay> overlay_;
};

TEST_F(AndroidOverlayTest, DialogIsDrawnTakesEveryPressAndAClickAnswersIt) {
    std::vector<int> answers;
    ASSERT_TRUE(kit_.show_dialog("Exit Game", "Do you really want to exit?", "Yes", "No",
                                 [&](int b) { answers.push_back(b); }));
    frame();
    ASSERT_NE(button("Yes"), nullptr);
    ASSERT_NE(button("No"), nullptr);
    // The frame was cleared to black, so a near-white pixel here can only come from the dialog's
    // card.
    SDL_Color card = pixel(200, 140);
    EXPECT_EQ(card.r, 250);
    EXPECT_EQ(card.g, 250);
    EXPECT_TRUE(overlay_->modal());

    // The game beside the dialog gets nothing; a press on Yes released on No answers nothing.
    EXPECT_TRUE(overlay_->pointer_down(20, 20));
    EXPECT_TRUE(overlay_->pointer_up(20, 20));
    const auto* yes = button("Yes");
    const auto* no = button("No");
    EXPECT_TRUE(overlay_->pointer_down(yes->rect.x + 4, yes->rect.y + 4));
    EXPECT_TRUE(overlay_->pointer_up(no->rect.x + 4, no->rect.y + 4));
    // Without this drain an answer wrongly queued by the split press would go unnoticed.
    completions_.drain();
    EXPECT_TRUE(answers.empty());

    EXPECT_TRUE(click("No"));
    // Buttons are numbered from 0 in the order given, so "No" is 1. The single entry also shows
    // that the earlier presses added nothing.
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_TRUE(kit_.open_dialogs().empty());
    EXPECT_FALSE(overlay_->modal());
    EXPECT_FALSE(overlay_->pointer_down(20, 20)) << "with no dialog the game gets its presses back";
}

TEST_F(AndroidOverlayTest, StackedDialogsAreAnsweredNewestFirst) {
    std::vector<std::string> answered;
    kit_.show_dialog("Need HELP", "Watch our Walkthrough for this game", "WATCH", "Cancel",
                     [&](int b) { answered.push_back("help " + std::to_string(b)); });
    kit_.show_dialog("Exit Game", "Do you really want to exit?", "Yes", "No",
                     [&](int b) { answered.push_back("exit " + std::to_string(b)); });
    frame();
    EXPECT_EQ(button("WATCH"), nullptr) << "only the newest dialog is on top";
    EXPECT_TRUE(click("No"));
    // This finds its button because the click on "No" ended with a frame, which brought the older
    // dialog to the top.
    EXPECT_TRUE(click("WATCH"));
    EXPECT_EQ(answered, (std::vector<std::string>{"exit 1", "help 0"}));
}

TEST_F(AndroidOverlayTest, RewardedAdEndsWithTheChosenOutcome) {
    for (bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete" : "skip");
        std::vector<bool> outcomes;
        // Set anew on each pass, since the listener captures that pass's own outcomes vector by
        // reference.
        kit_.set_rewarded_listener([&](bool done) { outcomes.push_back(done); });
        kit_.set_rewarded_loaded(true);
        kit_.show_rewarded();
        frame();
        EXPECT_TRUE(overlay_->modal());
        EXPECT_TRUE(click(complete ? "complete" : "skip"));
        EXPECT_EQ(outcomes, std::vector<bool>{complete});
        EXPECT_FALSE(kit_.rewarded_showing());
        EXPECT_EQ(button("complete"), nullptr);
    }
}

TEST_F(AndroidOverlayTest, InterstitialClosesOnClickAndAdsRefillUnlessThereIsNoFill) {
    kit_.set_interstitial_loaded(true);
    kit_.show_interstitial();
    frame();
    EXPECT_TRUE(overlay_->interstitial_showing());
    EXPECT_TRUE(overlay_->modal());
    EXPECT_TRUE(click("Close"));
    EXPECT_FALSE(overlay_->interstitial_showing());

    // The used-up interstitial is filled again a moment later, as a kit keeps one loaded.
    EXPECT_FALSE(kit_.interstitial_loaded());
    // Half the fill time must not be enough; the full step after it takes the total past
    // kFillSeconds.
    frame(AndroidOverlay::kFillSeconds / 2);
    EXPECT_FALSE(kit_.interstitial_loaded());
    frame(AndroidOverlay::kFillSeconds);
    EXPECT_TRUE(kit_.interstitial_loaded());
    // The test never loaded a rewarded ad, so this one came from the overlay's refill.
    EXPECT_TRUE(kit_.rewarded_loaded());

    overlay_->set_fill(false);
    // No frame runs in between: turning fill off drops the loaded ad at once.
    EXPECT_FALSE(kit_.interstitial_loaded());
    frame(10);
    EXPECT_FALSE(kit_.interstitial_loaded()) << "no fill: nothing loads";
    EXPECT_FALSE(kit_.rewarded_loaded());
}

TEST_F(AndroidOverlayTest, ToastShowsForItsTimeWithoutTakingPresses) {
    kit_.show_toast("Please Watch a ad complete to see walkthrough");
    kit_.show_toast("second");
    frame();
    ASSERT_NE(overlay_->toast(), nullptr);
    EXPECT_EQ(*overlay_->toast(), "Please Watch a ad complete to see walkthrough");
    EXPECT_FALSE(overlay_->pointer_down(400, 400));
    // The first toast has already had one short frame, so this step takes it past its time and the
    // second follows.
    frame(AndroidOverlay::kToastSeconds);
    ASSERT_NE(overlay_->toast(), nullptr);
    EXPECT_EQ(*overlay_->toast(), "second") << "toasts follow one another";
    frame(AndroidOverlay::kToastSeconds);
    EXPECT_EQ(overlay_->toast(), nullptr);
}

TEST_F(AndroidOverlayTest, BannerStripIsDrawnTopLeftAndLetsPressesThrough) {
    kit_.show_banner();
    frame();
    // Red is 48 on the strip and 0 on the cleared background, so one channel tells them apart.
    SDL_Color c = pixel(4, 4);
    EXPECT_EQ(c.r, 48);
    EXPECT_EQ(pixel(700, 4).r, 0) << "the strip has the kit's standard width, not the screen's";
    EXPECT_FALSE(overlay_->pointer_down(4, 4));
    kit_.hide_banner();
    frame();
    EXPECT_EQ(pixel(4, 4).r, 0);
}

TEST_F(AndroidOverlayTest, WebViewPanelSendsThePageMessages) {
    std::vector<std::string> messages;
    auto page = view_.create();
    page->set_message_listener([&](const std::string& path) { messages.push_back(path); });
    // Wholly outside the 800x480 screen, yet shown, which is the case that gets a strip instead of
    // a panel.
    page->set_frame(-8000, -8000, 800, 480);
    page->load("https://games.example.com/games/ad.html");
    page->show();
    frame();
    // The hidden page is spoken for by a strip: the game keeps presses above it.
    EXPECT_FALSE(overlay_->pointer_down(400, 100));
    EXPECT_TRUE(click("ad_start"));
    EXPECT_EQ(messages, std::vector<std::string>{"ad_start"});

    page->set_frame(0, 0, 800, 480);
    frame();
    EXPECT_TRUE(overlay_->pointer_down(400, 100)) << "a full-screen page takes every press in its frame";
    EXPECT_TRUE(overlay_->pointer_up(400, 100));
    for (const char* path : {"reward", "skip", "home"}) EXPECT_TRUE(click(path)) << path;
    // The list keeps growing from the strip's click, so it checks the order and that each click
    // sent exactly one message.
    EXPECT_EQ(messages, (std::vector<std::string>{"ad_start", "reward", "skip", "home"}));

    // Dropping the handle closes the page; the next frame removes its panel and buttons.
    page.reset();
    frame();
    EXPECT_EQ(button("home"), nullptr) << "a closed view leaves no panel";
    EXPECT_FALSE(overlay_->pointer_down(400, 100));
}

} // namespace
} // namespace lk
#endif
