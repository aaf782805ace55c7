// Mobile ads, the walkthrough offer, the quit dialog, sharing and the
// web-only banner, on the simulated kit, driven as a player would.
#include <string>
#include <vector>

#include "ads/emp_script.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

constexpr const char* kWalkthrough = "https://video.example.com/watch?v=walkthrough";
constexpr const char* kRewardLog = "Rewarded ad has completed. The user should be rewarded now.";

// Adds short readers for the simulated kit to the scene fixture. Tests drive the game with script
// text, in which expect lines check along the way, and then compare totals through these readers.
// A fresh run or play starts a new record of events, so counts cover only what came after it.
class MobileAdsTest : public SceneTest {
protected:
    MobileAdsTest() : SceneTest("ads_mobile") {}

    // Fetched through game on each call, so it stays right when a test starts the game again.
    HeadlessKit& kit() { return game->platform().kit(); }
    // Requests of that kind; with `shown_only`, those the kit could show.
    int count(const std::string& kind, bool shown_only = false) {
        int n = 0;
        for (auto& e : kit().events())
            if (e.kind == kind && (e.shown || !shown_only)) ++n;
        return n;
    }
    const std::vector<std::string>& opened() { return game->platform().url_opener().opened(); }
    bool active(const std::string& path) {
        // A path that does not exist also reads as inactive. The tests here use this only to
        // expect true, where a missing node fails as it should.
        Node* n = node(path);
        return n && n->active_in_hierarchy();
    }
};

// ---- kit start-up ----------------------------------------------------------

TEST_F(MobileAdsTest, KitStartsOnceOnAndroidAndNotElsewhere) {
    // The creation step runs twice (the root's creation hook and the
    // behaviour's own); the second finds the kit running.
    run(PlatformKind::Android);
    EXPECT_TRUE(kit().initialized());
    EXPECT_EQ(kit().init_calls(), 1);
    EXPECT_EQ(part<EMP_ScriptState>().Ad_Timer, 300.0f);

    // The same test starts the game again as a web build, where the kit has to stay off.
    run(PlatformKind::Web);
    EXPECT_FALSE(kit().initialized());
}

// ---- the first interstitial of a run ---------------------------------------

TEST_F(MobileAdsTest, FirstInterstitialComesFiveSecondsAfterPlayOncePerRun) {
    run(PlatformKind::Android);
    // The ad is loaded before the click, because arming depends on one being ready. The waits
    // bracket the five seconds: nothing at 4.95, the ad by 5.05. While it is armed, Ad_Loader
    // covers the screen and ita_fst_ad is still false.
    script("kit interstitial loaded\n"
           "click Title/Play_Page/Play\n"
           "expect active Ad_Loader\n"
           "expect ad banner\n"
           "expect state EMP_Script.ita_fst_ad false\n"
           "wait 4.95");
    EXPECT_EQ(count("interstitial"), 0);
    EXPECT_TRUE(active("Ad_Loader"));
    script("wait 0.1\n"
           "expect ad interstitial\n"
           "expect inactive Ad_Loader\n"
           "expect state EMP_Script.ita_fst_ad true");

    // Ten seconds after the first call, with the title shown again and an ad
    // loaded: the banner is asked for again, nothing is armed.
    script("wait 4.95\n"
           "kit interstitial loaded");
    // The title is brought back so that its flag cannot be what stops a second arming; ita_fst_ad
    // is then the one thing left to do so.
    node("Title")->set_active(true);
    script("call ads EMP_Script.ShowBannerAds\n"
           "expect ad banner\n"
           "expect inactive Ad_Loader\n"
           "wait 6");
    // The six seconds outlast the five-second delay, so a wrongly armed second ad would be counted
    // here.
    EXPECT_EQ(count("interstitial"), 1);
    // One banner request came from the Play click and one from the direct call.
    EXPECT_EQ(count("banner"), 2);
}

// The Play click finds no interstitial ready, so it asks for the banner alone and leaves
// ita_fst_ad false. That leaves the run's first ad still open for a later call.
TEST_F(MobileAdsTest, FirstInterstitialIsArmedByALaterCallWhenNoneWasLoadedAtFirst) {
    run(PlatformKind::Android);
    script("click Title/Play_Page/Play\n"
           "expect ad banner\n"
           "expect inactive Ad_Loader\n"
           "wait 6");
    EXPECT_EQ(count("interstitial"), 0);
    // Had the failed attempt set this flag, the second half of the test could not arm anything.
    EXPECT_FALSE(part<EMP_ScriptState>().ita_fst_ad);

    // Arming needs the title active, and the Play click has hidden it.
    node("Title")->set_active(true);
    script("kit interstitial loaded\n"
           "call ads EMP_Script.ShowBannerAds\n"
           "expect active Ad_Loader\n"
           "wait 5.05\n"
           "expect ad interstitial\n"
           "expect inactive Ad_Loader");
}

TEST_F(MobileAdsTest, NothingIsArmedOnceTheTitleIsGone) {
    // The title's own flag decides: a call from the game screen never arms.
    run(PlatformKind::Android);
    // The ad loads only after the click, so the click itself arms nothing and the later call is
    // the one under test.
    script("click Title/Play_Page/Play\nkit interstitial loaded\nwait 6");
    script("call ads EMP_Script.ShowBannerAds\nexpect inactive Ad_Loader\nwait 6");
    EXPECT_EQ(count("interstitial"), 0);
    // The banner is asked for both times; only the interstitial depends on the title.
    EXPECT_EQ(count("banner"), 2);
}

// An ad is loaded here as well, so the empty event list is due to the platform and not to a lack
// of ads.
TEST_F(MobileAdsTest, PlayOutsideAndroidShowsNoAds) {
    for (PlatformKind kind : {PlatformKind::Desktop, PlatformKind::Web}) {
        run(kind);
        script("kit interstitial loaded\nclick Title/Play_Page/Play\nwait 6\nexpect inactive Ad_Loader");
        EXPECT_TRUE(kit().events().empty()) << platform_kind_name(kind);
    }
}

// ---- the end screen's interstitial -------------------------------------------

TEST_F(MobileAdsTest, EndScreenInterstitialComesThreeSecondsAfterTheCoverEvenAfterTheFirstOne) {
    run(PlatformKind::Android);
    // Uses up the run's first interstitial, to show that ita_fst_ad does not hold back the one for
    // the end screen.
    script("kit interstitial loaded\nclick Title/Play_Page/Play\nwait 5.05\nexpect ad interstitial");
    // Another ad is loaded for the second request. The waits bracket three seconds: at 2.95 the
    // count is still 1 and the cover is up, by 3.05 the ad has been asked for.
    script("kit interstitial loaded\n"
           "call ads EMP_Script.final_app_ita\n"
           "expect active Ad_Loader\n"
           "wait 2.95");
    EXPECT_EQ(count("interstitial"), 1);
    EXPECT_TRUE(active("Ad_Loader"));
    script("wait 0.1\nexpect ad interstitial\nexpect inactive Ad_Loader");
}

// The interstitials are asked for without a readiness test: the request is
// on record even when the kit has nothing to show.
TEST_F(MobileAdsTest, InterstitialsAskedForWithNoneLoadedAreRecordedAsNotShown) {
    run(PlatformKind::Android);
    script("call ads EMP_Script.final_app_ita\nwait 3.05\nexpect inactive Ad_Loader\n"
           "expect ad interstitial");
    // The plain count includes refused requests and the second one leaves them out, so 1 and 0
    // together mean asked for but not shown.
    EXPECT_EQ(count("interstitial"), 1);
    EXPECT_EQ(count("interstitial", true), 0);

    // Armed while one was loaded, gone by the time the first one is due.
    run(PlatformKind::Android);
    // The ad is there when Play arms the delay and gone when it ends. The request is still made,
    // and ita_fst_ad becomes true although nothing was shown.
    script("kit interstitial loaded\nclick Title/Play_Page/Play\nexpect active Ad_Loader\n"
           "kit interstitial unloaded\nwait 5.05\nexpect inactive Ad_Loader\n"
           "expect state EMP_Script.ita_fst_ad true\nexpect ad interstitial not-shown");
    // A loaded one is shown; the qualifier tells the two apart.
    script("kit interstitial loaded\ncall ads EMP_Script.final_app_ita\nwait 3.05\n"
           "expect ad interstitial shown");
    // Counts since the second run call: the first interstitial, not shown, and the end screen's,
    // shown.
    EXPECT_EQ(count("interstitial"), 2);
    EXPECT_EQ(count("interstitial", true), 1);
}

// ---- the walkthrough offer ---------------------------------------------------

TEST_F(MobileAdsTest, WalkthroughBehindARewardedAdOpensOnlyWhenWatchedToTheEnd) {
    // One way the rewarded ad can end, and whether the walkthrough should open after it.
    struct Case {
        const char* outcome;
        bool opens;
    };
    for (Case c : {Case{"complete", true}, Case{"skip", false}}) {
        SCOPED_TRACE(c.outcome);
        play(PlatformKind::Android);
        script("kit rewarded loaded\n"
               "click inventory/Walkthrough\n"
               "expect dialog \"Watch Walkthrough\"");
        // An ASSERT, because the next line indexes the list.
        ASSERT_EQ(kit().open_dialogs().size(), 1u);
        // This refers into the kit's list of open dialogs, which an answer takes the dialog off,
        // so its texts are checked before the answer is given.
        const KitDialog& d = kit().open_dialogs()[0];
        EXPECT_EQ(d.message, "Watch a ad complete to see walkthrough");
        EXPECT_EQ(d.button0, "WATCH");
        EXPECT_EQ(d.button1, "Cancel");
        // The button gives input back on its own, whatever the dialog does.
        script("wait 0.3\nexpect state mouse_enabled true");

        // Answer 0 is the WATCH button. It must lead to the ad first; the link is not yet due.
        script("kit answer 0\nframes 2\nexpect ad rewarded");
        // The outcome is sent apart from the request, as it would come from the ad itself, and two
        // frames pass before its effects are checked.
        script(std::string("kit rewarded ") + c.outcome + "\nframes 2");
        if (c.opens) {
            script(std::string("expect log \"") + kRewardLog + "\"\nexpect opened " + kWalkthrough);
            EXPECT_EQ(count("toast"), 0);
        } else {
            // Skipping gives the reminder in place of the reward: no reward line in the log and no
            // link opened.
            script("expect toast \"Please Watch a ad complete to see walkthrough\"");
            EXPECT_FALSE(logged(kRewardLog));
            EXPECT_TRUE(opened().empty());
        }
    }
}

// With no rewarded ad loaded at the click, the game offers a different dialog, and its WATCH
// button opens the link with no ad request in between.
TEST_F(MobileAdsTest, WalkthroughWithoutARewardedAdOffersTheLinkDirectly) {
    play(PlatformKind::Android);
    script("click inventory/Walkthrough\nexpect dialog \"Need HELP\"");
    ASSERT_EQ(kit().open_dialogs().size(), 1u);
    EXPECT_EQ(kit().open_dialogs()[0].message, "Watch our Walkthrough for this game");
    EXPECT_EQ(kit().open_dialogs()[0].button0, "WATCH");
    EXPECT_EQ(kit().open_dialogs()[0].button1, "Cancel");
    script(std::string("kit answer 0\nframes 2\nexpect opened ") + kWalkthrough);
    EXPECT_EQ(count("rewarded"), 0);
    // The reward line belongs to a completed ad, so the direct way must not write it.
    EXPECT_FALSE(logged(kRewardLog));
}

// Three ways an offer can end without an ad, a link or a toast.
TEST_F(MobileAdsTest, WalkthroughOfferThatLeadsNowhere) {
    struct Case {
        const char* name;
        const char* before_answer; // kit state set while the dialog is open
        // Whether a rewarded ad is loaded at the click, which decides the kind of dialog offered.
        bool rewarded_at_offer;
        int button;
    };
    // Button 0 is WATCH and button 1 is Cancel in both dialogs. The first case presses WATCH after
    // the ad has been unloaded; the other two decline.
    const Case cases[] = {
        {"ad gone before WATCH", "kit rewarded unloaded", true, 0},
        {"Cancel on the rewarded offer", "", true, 1},
        {"Cancel on the direct offer", "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(PlatformKind::Android);
        if (c.rewarded_at_offer) script("kit rewarded loaded");
        script("click inventory/Walkthrough");
        ASSERT_EQ(kit().open_dialogs().size(), 1u);
        // The kit's state changes while the dialog is already open, just before the answer. With
        // no such change the script merely begins with an empty line.
        script(std::string(c.before_answer) + "\nkit answer " + std::to_string(c.button) + "\nframes 2");
        // In the first case this shows that readiness is tested again after WATCH: unlike the
        // interstitials, a rewarded ad that has gone is not even asked for.
        EXPECT_EQ(count("rewarded"), 0);
        EXPECT_TRUE(opened().empty());
        EXPECT_EQ(count("toast"), 0);
    }
}

// The game still asks for each dialog; the kit records it as not shown.
TEST_F(MobileAdsTest, DialogsUnderNoPopupAreAskedForButEndSilently) {
    play(PlatformKind::Android);
    // Goes through all three dialogs: the rewarded offer, the direct offer once the ad is
    // unloaded, and the quit question. The wait lets the button give input back before it is
    // clicked again.
    script("kit no-popup\nkit rewarded loaded\nclick inventory/Walkthrough\nwait 0.3\nexpect state mouse_enabled true\n"
           "expect dialog \"Watch Walkthrough\" not-shown\nkit rewarded unloaded\nclick inventory/Walkthrough\n"
           "expect dialog \"Need HELP\"\nkey escape\nexpect dialog \"Exit Game\" not-shown");
    // Three requests on record, none shown and none left open, so nothing could be answered and no
    // ad, link or quit may follow.
    EXPECT_EQ(count("dialog"), 3);
    EXPECT_EQ(count("dialog", true), 0);
    EXPECT_TRUE(kit().open_dialogs().empty());
    EXPECT_EQ(count("rewarded"), 0);
    EXPECT_TRUE(opened().empty());
    EXPECT_FALSE(game->platform().app().quit_requested());
}

// A rewarded ad is loaded, so on Android this click would bring up the offer; on desktop it must
// leave no event at all.
TEST_F(MobileAdsTest, WalkthroughButtonOnDesktopAsksTheKitNothing) {
    play(PlatformKind::Desktop);
    script("kit rewarded loaded\nclick inventory/Walkthrough\nwait 0.3");
    EXPECT_TRUE(kit().events().empty());
}

TEST_F(MobileAdsTest, AnswerToADialogWhoseSenderIsGoneIsDropped) {
    play(PlatformKind::Android);
    script("click inventory/Walkthrough\nexpect dialog \"Need HELP\"");
    // The node with the ads behaviour goes while its dialog is still open. The answer then arrives
    // for a sender that no longer exists and must open nothing.
    node("ads")->destroy();
    script("frames 1\nkit answer 0\nframes 2");
    EXPECT_TRUE(opened().empty());
}

// ---- the rewarded-ad subscriptions -----------------------------------------

TEST_F(MobileAdsTest, RewardedEventsAreHeardExactlyWhileTheRootIsEnabledOnAndroid) {
    // On the web nothing subscribes, although the same root is enabled.
    run(PlatformKind::Web);
    EXPECT_EQ(kit().rewarded_subscribers(), 0);

    play(PlatformKind::Android);
    EXPECT_EQ(kit().rewarded_subscribers(), 1);
    // Brings an ad to the point where only its outcome is missing, so the root can be disabled in
    // between.
    script("kit rewarded loaded\nclick inventory/Walkthrough\nkit answer 0\nframes 2\nexpect ad rewarded");
    global().set_enabled(false);
    EXPECT_EQ(kit().rewarded_subscribers(), 0);
    // The ad completes with nobody listening, so neither the reward line nor the link may appear.
    script("kit rewarded complete\nframes 2");
    EXPECT_FALSE(logged(kRewardLog));
    EXPECT_TRUE(opened().empty());

    global().set_enabled(true);
    // Exactly one again: enabling the root subscribes once more without leaving an earlier
    // subscription behind.
    EXPECT_EQ(kit().rewarded_subscribers(), 1);
}

// ---- quitting ----------------------------------------------------------------

TEST_F(MobileAdsTest, BackKeyOnAndroidAsksEveryTimeAndQuitsOnYes) {
    play(PlatformKind::Android);
    script("key escape\nexpect dialog \"Exit Game\"");
    // Guards the indexed reads of the dialog's texts that follow.
    ASSERT_EQ(kit().open_dialogs().size(), 1u);
    EXPECT_EQ(kit().open_dialogs()[0].message, "Do you really want to exit?");
    EXPECT_EQ(kit().open_dialogs()[0].button0, "Yes");
    EXPECT_EQ(kit().open_dialogs()[0].button1, "No");

    // Button 1 is No. The game goes on and this dialog leaves the open list.
    script("kit answer 1\nframes 2");
    EXPECT_FALSE(game->platform().app().quit_requested());
    // No dialog is remembered as open: each press asks anew.
    script("key escape\nexpect dialog \"Exit Game\"\nkey escape\nexpect dialog \"Exit Game\"");
    // Two and not three, because the first dialog has already been answered.
    EXPECT_EQ(kit().open_dialogs().size(), 2u);
    // One Yes is enough, even with a second dialog still open.
    script("kit answer 0\nframes 2");
    EXPECT_TRUE(game->platform().app().quit_requested());
}

// The key is pressed on both other platforms, where it must neither ask nor quit.
TEST_F(MobileAdsTest, BackKeyElsewhereDoesNothing) {
    for (PlatformKind kind : {PlatformKind::Web, PlatformKind::Desktop}) {
        play(kind);
        script("key escape\nframes 2");
        EXPECT_EQ(count("dialog"), 0) << platform_kind_name(kind);
        EXPECT_FALSE(game->platform().app().quit_requested());
    }
}

// ---- sharing and the end page's helpers ------------------------------------

TEST_F(MobileAdsTest, ShareButtonSharesTheStoreLink) {
    play(PlatformKind::Android);
    // The whole address is compared, including the application id at its end.
    script("click inventory/share\n"
           "expect share \"https://store.example.com/store/apps/details?id=com.example.mobileads\"");
}

TEST_F(MobileAdsTest, EndPageHelpersUseTheKit) {
    run(PlatformKind::Android);
    auto* emp = global().EMP_Script;
    ASSERT_NE(emp, nullptr);
    EXPECT_EQ(emp->developer_page_link(), "store.example.com/store/apps/developer?id=Example+Studio");
    auto image = std::make_shared<Texture>();
    // Sharing a picture leaves two traces: the image with its name, and a share event whose text
    // is the link.
    emp->share_screenshot(image, "My Game Score", emp->developer_page_link());
    emp->request_rating();
    ASSERT_EQ(kit().shared_images().size(), 1u);
    EXPECT_EQ(kit().shared_image_names()[0], "My Game Score");
    script("expect share \"store.example.com/store/apps/developer?id=Example+Studio\"");
    // The rating request is recorded by the kit as an event of the kind review.
    EXPECT_EQ(count("review"), 1);

    // The HTML ad view's outcomes.
    script(std::string("call ads EMP_Script.show_skip_toast\n"
                       "expect toast \"Please Watch a ad complete to see walkthrough\"\n"
                       "call ads EMP_Script.open_walkthrough\n"
                       "expect opened ") + kWalkthrough);
}

// ---- the web-only banner -------------------------------------------------------

TEST_F(MobileAdsTest, WebOnlyBannersHideThemselvesOnAndroid) {
    run(PlatformKind::Android);
    // Reads the node's own flag and not the one in the hierarchy, so a hidden parent cannot pass
    // for a banner that hid itself.
    EXPECT_FALSE(node("title_banner")->active_self());
    EXPECT_FALSE(node("inventory/Android_banner")->active_self());

    run(PlatformKind::Web);
    EXPECT_TRUE(node("title_banner")->active_self());
    EXPECT_TRUE(node("inventory/Android_banner")->active_self());
    // On the web the banner stays until it is closed by its own method.
    script("call title_banner Banner_Script.close_title_banner\nexpect inactive title_banner");
}

// The same fixture on a variant of the scene that has no banner in the inventory.
class MobileAdsBareSceneTest : public SceneTest {
protected:
    MobileAdsBareSceneTest() : SceneTest("ads_mobile/no_banner") {}
};

TEST_F(MobileAdsBareSceneTest, BannerWithoutTheHudBannerHidesOnlyItself) {
    run(PlatformKind::Android);
    EXPECT_FALSE(node("title_banner")->active_self());
    // The inventory must survive: without the banner inside it, nothing else may be hidden or
    // removed in its place.
    EXPECT_NE(node("inventory"), nullptr);
    // The missing banner must be tolerated quietly, so an error line in the log fails the test and
    // prints its text.
    for (auto& l : game->world().log().lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// Runs the scene check without starting a game, so it needs no fixture. A broken scene must give
// exactly the listed findings, and the full test scene none.
TEST(MobileAdsCheck, ReportsWhatTheAdsBehaviourCannotServe) {
    // The root serves as its own Canvas and has neither Ad_Loader nor Title below it, and the
    // youtube setting contains a space: one fault for each expected message.
    const char* scene = R"({
      "format": "latchkey-scene-1",
      "root": { "name": "Root", "behaviours": [ { "type": "Global", "Canvas": ".", "youtube": "bad host/x" } ],
                "children": [ { "name": "ads", "behaviours": [ { "type": "EMP_Script" } ] } ] } })";
    auto result = load_scene_text(scene, ".", "scene.json", game_registry());
    // Loading has to succeed, because these faults are for the check to report and not for the
    // loader.
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].format());
    std::vector<std::string> got;
    // Only findings on the node that holds EMP_Script are kept, so what other behaviours report
    // about so bare a scene does not matter.
    for (const Finding& f : test::scene_errors(*result.scene->root))
        if (f.node && f.node->get<EMP_Script>()) got.push_back(f.message);
    const std::vector<std::string> expected = {
        "EMP_Script needs \"Ad_Loader\" under the root's Canvas",
        "EMP_Script needs \"Title\" under the root's Canvas",
        "the walkthrough link, https:// and the root's youtube setting, is not a web address",
    };
    // The vectors are compared whole, so the order of the messages counts as well as their text.
    EXPECT_EQ(got, expected);

    auto good = load_scene(std::string(LK_TEST_DATA) + "/ads_mobile", game_registry());
    ASSERT_TRUE(good.ok());
    // No filter here: a finding on any node of the full scene is a failure, reported with its
    // path.
    for (const Finding& f : test::scene_errors(*good.scene->root))
        ADD_FAILURE() << (f.node ? f.node->path() : "") << ": " << f.message;
}

} // namespace
} // namespace lk::test
