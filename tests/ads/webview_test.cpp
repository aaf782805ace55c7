// The HTML ad page in a web view: GD_Main opens a copy of "gd_mc", the copy's
// GD_AD runs the page and reacts to its message links.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/gd_ad.h"
#include "ads/gd_main.h"
#include "engine/scene_loader.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

// Opened by rv_btn and RV_call, with RV_ad_show set to true.
const char* const kRvPage = "https://games.example.com/games/Vexa3D/Android_Ad_Controller/RV_Ad.html";
// Opened by ita_btn and Ita_Call, with RV_ad_show set to false.
const char* const kItaPage = "https://games.example.com/games/Vexa3D/Android_Ad_Controller/Ita_Ad.html";
// Position, then size. The right edge is at -8000 + 800 = -7200 and the bottom at -7520, so no
// part reaches the screen. The view is hidden by its place alone: it counts as shown and can load
// its page.
const WebFrame kHidden{-8000, -8000, 800, 480};

// Drives GD_Main through its buttons or by direct calls and plays the page's part by sending
// messages to the fake web view. The checks then compare three things that must agree: the copy in
// the scene, the open view and the reference GD_Main holds.
class WebViewAd : public SceneTest {
protected:
    WebViewAd() : SceneTest("ads_webview") {}

    HeadlessWebView& views() { return game->platform().web_view(); }
    // Hands out an empty state when nothing is open, so a test reports the failure and goes on
    // instead of following a null pointer. Fetch it again after a page is replaced, since it
    // stands for the view open at the time of the call.
    const HeadlessPageState& page() {
        const HeadlessPageState* p = views().open_page();
        EXPECT_NE(p, nullptr) << "no web view is open";
        static const HeadlessPageState none;
        return p ? *p : none;
    }
    // Looks at direct children of the root only. Counting by name, rather than asking node() for
    // one, is what reveals a second copy left beside the first.
    int copies() {
        int n = 0;
        Node* root = game->world().root();
        for (int i = 0; i < root->child_count(); ++i) n += root->child(i)->name() == "gd_ad_mc" ? 1 : 0;
        return n;
    }
    // Closed: no copy, no view, nothing held by GD_Main, the template untouched.
    void expect_closed() {
        EXPECT_EQ(copies(), 0);
        EXPECT_EQ(views().open_count(), 0);
        EXPECT_EQ(part<GD_MainState>().temp_game_mc, nullptr);
        // A fatal failure here leaves only this helper; the test that called it carries on.
        ASSERT_NE(node("gd_mc"), nullptr);
        EXPECT_FALSE(node("gd_mc")->active_self());
        // Closing must drop the copy and keep the template, or the next call would have nothing to
        // copy.
        EXPECT_EQ(part<GD_MainState>().game_mc, node("gd_mc"));
    }
};

TEST_F(WebViewAd, EachCallLoadsItsPageHiddenInACopyOfTheTemplate) {
    struct Case {
        const char* button;
        bool rewarded;
        const char* url;
    } cases[] = {{"rv_btn", true, kRvPage}, {"ita_btn", false, kItaPage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh game for each button, so neither case sees the other's page or flag.
        run(PlatformKind::Android);
        script(std::string("click ") + c.button + R"(
            frames 1
            expect active gd_ad_mc
            expect inactive gd_mc
            expect local gd_ad_mc position 0 0 0
            expect local gd_ad_mc scale 1 1 1
            expect page )" + c.url + R"(
            expect volume 1
        )");
        EXPECT_EQ(part<GD_MainState>().RV_ad_show, c.rewarded);
        EXPECT_EQ(part<GD_MainState>().temp_game_mc, node("gd_ad_mc"));
        EXPECT_NE(node("gd_ad_mc/frame"), nullptr) << "the copy has the template's children";
        EXPECT_EQ(views().open_count(), 1);
        EXPECT_EQ(page().frame, kHidden);
        // Shown, although the frame lies off screen.
        EXPECT_TRUE(page().shown);
        EXPECT_EQ(page().url, c.url);
        ASSERT_NE(node("gd_ad_mc")->get<GD_AD>(), nullptr);
        // The copy has to find the GD_Main on the root, not one of its own, for its page's
        // messages to act on the page that GD_Main holds.
        EXPECT_EQ(part<GD_ADState>().GD_Main, game->world().root()->get<GD_Main>());
    }
}

TEST_F(WebViewAd, AdStartMutesTheGameAndFillsTheScreen) {
    // A size other than the 800 by 480 of the hidden frame, so the full-screen frame must come
    // from the actual screen.
    run(PlatformKind::Android, 1280, 720);
    script(R"(
        click rv_btn
        frames 1
        page message ad_start
        frames 1
        expect log "message.Path"
        expect volume 0
    )");
    EXPECT_EQ(page().frame, (WebFrame{0, 0, 1280, 720}));
}

TEST_F(WebViewAd, RewardOpensTheWalkthroughAndHomeCloses) {
    run(PlatformKind::Android);
    // Both messages are sent before the next frame, so several may arrive together and each must
    // be handled. The reward leaves the page open and the game muted; closing is left to "home".
    script(R"(
        click rv_btn
        frames 1
        page message ad_start
        page message reward
        frames 1
        expect opened https://video.example.com/watch?v=walk
        expect active gd_ad_mc
        expect volume 0
        page message home
        frames 1
        expect missing gd_ad_mc
        expect volume 1
    )");
    expect_closed();
    // The list of pages keeps closed ones, so the last entry can be checked after its view is
    // gone.
    EXPECT_TRUE(views().pages().back()->destroyed);
    EXPECT_EQ(game->platform().url_opener().opened().size(), 1u);
}

TEST_F(WebViewAd, SkipShowsTheToastEachTimeAndKeepsThePage) {
    run(PlatformKind::Android);
    script(R"(
        click rv_btn
        frames 1
        page message skip
        frames 1
        expect toast "Please Watch a ad complete to see walkthrough"
        page message skip
        frames 1
        expect toast "Please Watch a ad complete to see walkthrough"
        expect active gd_ad_mc
    )");
    // Skipping must not give the walkthrough that the reward opens.
    EXPECT_TRUE(game->platform().url_opener().opened().empty());
    EXPECT_EQ(views().open_count(), 1);
}

TEST_F(WebViewAd, OtherPathsOnlyLog) {
    // Compared case-sensitively: "Home" is not "home".
    for (const char* path : {"Home", "HOME", "home ", "ad_started", "reward/1", ""}) {
        SCOPED_TRACE(path);
        run(PlatformKind::Android);
        script("click rv_btn\nframes 1");
        // Sent directly instead of through a script line, so the trailing space and the empty path
        // arrive exactly as written.
        views().page_message(path);
        script(R"(
            frames 1
            expect log "message.Path"
            expect active gd_ad_mc
            expect volume 1
        )");
        EXPECT_EQ(page().frame, kHidden);
        EXPECT_TRUE(game->platform().url_opener().opened().empty());
    }
}

TEST_F(WebViewAd, MessagesFromAnotherOriginAreIgnoredAndLogged) {
    run(PlatformKind::Android);
    // The js delimiter is needed because the expected warning ends in a parenthesis followed by a
    // quote, which would close a plain raw string early.
    script(R"js(
        click rv_btn
        frames 1
        page foreign ad_start
        page foreign reward
        page foreign home
        frames 1
        expect warning "web view message ignored: it did not come from the loaded page (origin 'https://foreign.invalid')"
        expect no-log "message.Path"
        expect active gd_ad_mc
        expect volume 1
    )js");
    EXPECT_TRUE(game->platform().url_opener().opened().empty());
    EXPECT_EQ(page().frame, kHidden);
    // An address that only starts like the portal's is another origin too.
    views().foreign_message("https://games.example.com.evil.test", "home");
    script("frames 1\nexpect active gd_ad_mc");
}

TEST_F(WebViewAd, TheBackKeyClosesThePage) {
    // Before ad_start the page is off screen and the sound is on; after it the game is muted. The
    // back key must end in the same closed state from both.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "playing" : "still loading");
        run(PlatformKind::Android);
        script("click ita_btn\nframes 1");
        if (started) script("page message ad_start\nframes 1\nexpect volume 0");
        script(R"(
            key escape
            expect log "Back Button was clicked."
            frames 1
            expect missing gd_ad_mc
            expect volume 1
        )");
        expect_closed();
    }
}

TEST_F(WebViewAd, ABackKeyPressAndReleaseInOneFrameCounts) {
    run(PlatformKind::Android);
    script("click rv_btn\nframes 1");
    // Press and release reach the input with no frame between them, so the key is already up when
    // the next frame looks. A check for a key being held would miss it; the press itself has to be
    // remembered.
    game->world().input().key_down(Key::Escape);
    game->world().input().key_up(Key::Escape);
    script("frames 2\nexpect log \"Back Button was clicked.\"\nexpect missing gd_ad_mc");
}

TEST_F(WebViewAd, RvCallOverAnOpenPageReplacesItWithoutClosing) {
    run(PlatformKind::Android);
    // The first page has muted the game when the second button is clicked. The new page has not
    // started its ad, so the volume must be back at 1 without a "home" from the old one.
    script(R"(
        click ita_btn
        frames 1
        page message ad_start
        frames 1
        expect volume 0
        click rv_btn
        frames 1
        expect page )" + std::string(kRvPage) + R"(
        expect volume 1
    )");
    EXPECT_EQ(copies(), 1);
    auto pages = views().pages();
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0]->destroyed) << "the old copy's view goes with it";
    EXPECT_EQ(pages[1]->url, kRvPage);
    EXPECT_EQ(pages[1]->frame, kHidden);
    EXPECT_TRUE(part<GD_MainState>().RV_ad_show);
    // Must be the new copy. If removing the old one cleared this reference, GD_Main could no
    // longer close the page it had just opened.
    EXPECT_EQ(part<GD_MainState>().temp_game_mc, node("gd_ad_mc"));
    // Closing still works after a replacement: the message goes to the page now open.
    script(R"(
        page message home
        frames 1
        expect missing gd_ad_mc
        expect volume 1
    )");
    expect_closed();
}

TEST_F(WebViewAd, AReplacedPagesLastMessageCannotCloseItsSuccessor) {
    // The order inside the frame matters: the message is sent between press and release, while the
    // ita page is still the open one, and the release then opens the rv page. Were the late "home"
    // passed on to whatever copy GD_Main holds by then, it would close the wrong one.
    run(PlatformKind::Android);
    // "home" of the old page arrives in the very frame the button replaces it.
    script(R"(
        click ita_btn
        frames 1
        page message ad_start
        frames 1
        press rv_btn
        page message home
        release
        frames 1
        expect active gd_ad_mc
        expect volume 1
    )");
    EXPECT_EQ(views().open_count(), 1);
    EXPECT_EQ(views().open_page()->url, kRvPage);
}

// A page that muted the game gives the sound back however it goes, also
// without its own closing step.
TEST_F(WebViewAd, EveryWayAPlayingPageGoesRestoresTheVolume) {
    // The two direct calls check the volume before a frame runs, so they must restore it within
    // the call. The others are allowed one frame.
    struct Case {
        const char* name;
        const char* lines;
    } cases[] = {
        {"home", "page message home\nframes 1"},
        {"back key", "key escape\nframes 1"},
        {"GD_Main.CloseWebView", "call . GD_Main.CloseWebView\nexpect volume 1\nframes 1"},
        {"replaced by Ita_Call", "click ita_btn\nframes 1\nexpect active gd_ad_mc"},
        {"replaced by RV_call", "call . GD_Main.RV_call\nexpect volume 1\nframes 1\nexpect active gd_ad_mc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(PlatformKind::Android);
        script("click ita_btn\nframes 1\npage message ad_start\nframes 1\nexpect volume 0");
        script(std::string(c.lines) + "\nexpect volume 1");
    }
    // Removed by anything else, the copy still gives the volume back.
    run(PlatformKind::Android);
    script("click rv_btn\nframes 1\npage message ad_start\nframes 1\nexpect volume 0");
    // Bypasses CloseWebView entirely, so the volume can only come back if the copy's own removal
    // restores it.
    node("gd_ad_mc")->destroy();
    script("frames 1\nexpect missing gd_ad_mc\nexpect volume 1");
    // The page that replaced a muted one mutes again when its own ad starts.
    script("click ita_btn\nframes 1\npage message ad_start\nframes 1\nexpect volume 0\n"
           "click rv_btn\nframes 1\nexpect volume 1\npage message ad_start\nframes 1\nexpect volume 0");
}

TEST_F(WebViewAd, ThePageCanBeOpenedAgainAfterClosing) {
    run(PlatformKind::Android);
    script(R"(
        click rv_btn
        frames 1
        key escape
        frames 1
        expect missing gd_ad_mc
        click ita_btn
        frames 1
        expect page )" + std::string(kItaPage) + R"(
        page message ad_start
        frames 1
        expect volume 0
        page message home
        frames 1
        expect missing gd_ad_mc
        expect volume 1
    )");
    // After two rounds of opening and closing the template must still be there and inactive, ready
    // for another copy.
    expect_closed();
    EXPECT_FALSE(part<GD_MainState>().RV_ad_show) << "keeps the last page's kind after closing";
    // One entry per opening, closed pages included.
    EXPECT_EQ(views().pages().size(), 2u);
}

TEST_F(WebViewAd, FullScreenOperationsNeedALiveCopy) {
    run(PlatformKind::Android, 1024, 600);
    // With no copy present these calls must change nothing, and must not open a page either.
    script("call . GD_Main.ad_starting\ncall . GD_Main.web_smallscreen\ncall . GD_Main.CloseWebView\nframes 1");
    expect_closed();
    // Despite the second name, both operations give the same full-screen frame. Neither mutes:
    // called directly they leave the volume at 1, unlike the page's ad_start message.
    for (const char* op : {"ad_starting", "web_smallscreen"}) {
        SCOPED_TRACE(op);
        script(std::string("click rv_btn\nframes 1\ncall . GD_Main.") + op + "\nexpect volume 1");
        EXPECT_EQ(page().frame, (WebFrame{0, 0, 1024, 600}));
        script("call . GD_Main.CloseWebView\nframes 1\nexpect missing gd_ad_mc");
    }
    EXPECT_EQ(part<GD_MainState>().temp_game_mc, nullptr);
}

TEST_F(WebViewAd, OutsideAndroidNoPageOpens) {
    for (PlatformKind kind : {PlatformKind::Desktop, PlatformKind::Web}) {
        run(kind);
        // Both buttons are tried and two frames run, so a page opened with a delay would be seen
        // as well.
        script("click rv_btn\nclick ita_btn\nframes 2\nexpect missing gd_ad_mc");
        // The list includes closed pages, so this also rules out one that opened and went away
        // again.
        EXPECT_TRUE(views().pages().empty());
    }
}

TEST_F(WebViewAd, OnlyAnHttpsPageOnTheHomePortalLoads) {
    struct Case {
        const char* host;
        const char* path;
        const char* url; // "" when refused
    } cases[] = {
        {"games.example.com", "/ads/rv.html", "https://games.example.com/ads/rv.html"},
        {"Games.Example.com:8443", "/rv.html", "https://Games.Example.com:8443/rv.html"},
        {"games.example.com", "@evil.test/rv.html", ""},
        {"games.example.com", "//evil.test/rv.html", ""},
        {"games.example.com", ".evil.test/rv.html", ""},
        {"games.example.com", "rv.html", ""},
        {"games.example.com", "", ""},
        {"", "/rv.html", ""},
        {"evil.test/x?", "/rv.html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.path);
        run(PlatformKind::Android);
        // Changed after the game has started and before the click, so the address has to be put
        // together when the page is opened, not at start-up.
        auto& hosts = game->world().game().hosts;
        hosts["home_portal_host"] = c.host;
        hosts["rv_ad_path"] = c.path;
        script("click rv_btn\nframes 1\nexpect active gd_ad_mc");
        // Tests the first character: an empty string marks a refused pair.
        if (*c.url) {
            EXPECT_EQ(views().loaded_pages(), std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(views().loaded_pages().empty());
            EXPECT_TRUE(logged("HTML ad page not loaded: the home portal host and the page path make no https address"));
            // Invisible and silent, yet the back key still closes it.
            EXPECT_EQ(page().frame, kHidden);
            script("page message ad_start\nframes 1\nexpect volume 1\nkey escape\nframes 1\nexpect missing gd_ad_mc");
        }
    }
}

// Runs no game: it loads the scenes and applies the static scene check to them.
TEST(WebViewAdCheck, TheTemplateMustBeAnInactiveRootChildWithGdAd) {
    // Returns the check's findings as sorted "path: message" strings, limited to nodes that carry
    // GD_Main or are named gd_mc, so that unrelated findings in the test scenes do not matter.
    // Findings without a node are dropped.
    auto findings_of = [](const std::string& folder) {
        auto result = load_scene(std::string(LK_TEST_DATA) + "/" + folder, game_registry());
        EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].format());
        std::vector<std::string> got;
        // The failed load has already been reported above, so the empty result only avoids using a
        // missing scene.
        if (!result.scene) return got;
        for (const Finding& f : test::scene_errors(*result.scene->root))
            if (f.node && (f.node->get<GD_Main>() || f.node->name() == "gd_mc"))
                got.push_back(f.node->path() + ": " + f.message);
        // Sorted so that the expected lists do not depend on the order in which the check visits
        // the nodes.
        std::sort(got.begin(), got.end());
        return got;
    };
    EXPECT_EQ(findings_of("ads_webview"), std::vector<std::string>{});
    // The first entry starts with a colon because the root's path is empty. The template gives two
    // findings at once, so one fault must not hide another on the same node.
    EXPECT_EQ(findings_of("ads_webview/active_template"),
              (std::vector<std::string>{
                  ": Global has no EMP_Script: the page's \"reward\" and \"skip\" would do nothing",
                  "gd_mc: \"gd_mc\" carries no GD_AD",
                  "gd_mc: \"gd_mc\" must be inactive: an active template opens a page at start",
                  "holder: GD_Main belongs on the root node, beside Global",
              }));
}

} // namespace
} // namespace lk::test
