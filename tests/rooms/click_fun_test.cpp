// The named buttons, driven through real pointer events on the buttons scene.
#include <algorithm>

#include "backends/headless/headless_game.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "rooms/button_door_fixture.h"
#include "rooms/click_fun.h"
#include "rooms/keypad.h"

namespace lk::test {
namespace {

// Adds two looks at what the headless platform recorded for the current game. Neither uses up the
// records, so they can be called repeatedly and between script steps.
class ClickFunScene : public SceneRun {
protected:
    // Counts since the game began, so a test that has already clicked compares two readings.
    int clk_sounds() {
        auto& ev = game->platform().audio().events();
        return static_cast<int>(std::count_if(ev.begin(), ev.end(), [](const AudioEvent& e) {
            return e.kind == AudioEvent::Play && e.name == "Clk_snd";
        }));
    }
    // Looks for the call alone, whatever the address, which lets a test show that no page was
    // opened at all.
    bool any_window_open() {
        auto& s = game->platform().host_page().scripts();
        return std::any_of(s.begin(), s.end(), [](const std::string& t) { return t.find("window.open") != std::string::npos; });
    }
};

// A name in no row still gets the feedback, the two 0.2 s locks and a save.
TEST_F(ClickFunScene, FeedbackLocksAndTheCommonTailForAnUnknownName) {
    // The press shrinks the button to 90 within 0.1 s and sets clk_enable. The release takes the
    // input lock for 0.2 s, and the share click comes halfway through it, so it is refused and
    // saves nothing. Each "expect saves" counts from the one before, which is why 1 is followed by
    // 0.
    start("buttons");
    script(R"(
        press hud/other
        expect log "click_funTrue"
        expect state Click_fun.clk_enable 1
        expect state Click_fun.temp_scale 100,100,1
        wait 0.1
        expect local hud/other scale 90 90 1
        release
        expect state mouse_enabled false
        expect saves 1
        wait 0.1
        expect local hud/other scale 100 100 1
        expect state Click_fun.clk_enable 1
        # Within the 0.2 s every button is refused.
        click hud/share
        expect log "click_funFalse"
        expect local hud/share scale 100 100 1
        expect saves 0
        wait 0.1
        expect state mouse_enabled true
        expect state Click_fun.clk_enable 0
        click hud/share
        expect log "click_funTrue"
        expect saves 1
    )");
}

// A release that meets a taken input lock must do no action, hence 0 saves, but it must still
// clear clk_enable and restore the scale. If clk_enable stayed set, later buttons would be
// refused.
TEST_F(ClickFunScene, ReleaseAfterTheInputLockWasTakenLetsGoOfTheButton) {
    start("buttons");
    script("press hud/other\nwait 0.1\nexpect local hud/other scale 90 90 1");
    gs().mouse_enabled = false; // another action took the input lock meanwhile
    script(R"(
        release
        expect state Click_fun.clk_enable 0
        expect saves 0
        wait 0.1
        expect local hud/other scale 100 100 1
    )");
    // With the lock given back, an ordinary click has to work again, which shows that nothing
    // stayed held.
    gs().mouse_enabled = true;
    script("click hud/other\nexpect saves 1\nwait 0.25\nexpect state Click_fun.clk_enable 0");

    // A button hidden while held never gets its release; the lock goes with it.
    script("press hud/share\nwait 0.1\nexpect state Click_fun.clk_enable 1");
    // The scale is expected back at 100 without a wait, so hiding must reset it at once and not by
    // a tween. The release that follows finds no held button and must not save; the one save
    // belongs to hud/other.
    node("hud/share")->set_active(false);
    script(R"(
        expect state Click_fun.clk_enable 0
        expect local hud/share scale 100 100 1
        release
        click hud/other
        expect saves 1
    )");
}

TEST_F(ClickFunScene, ZoomCloseClosesTheTopViewLayerByLayer) {
    // An inner view opened over zoom view 2: back to the zoom view, then to the room.
    start("buttons");
    // The state is set by hand instead of being played, so numbers and nodes have to agree:
    // current_zoom 2 goes with zoom2, and current_inner_num 3 with inner3. The logged True or
    // False is the value of zoom before the click, so both clicks here log True.
    gs().zoom = true;
    gs().current_zoom = 2;
    gs().inner_open = true;
    gs().current_inner_num = 3;
    gs().current_inner_box = node("slot");
    // The room is hidden as an open view would have it; otherwise finding Bg1 active at the end
    // would prove nothing.
    node("Bg1")->set_active(false);
    for (const char* p : {"zoom_container/bg", "zoom_container/ibg", "zoom_container/inner3"}) node(p)->set_active(true);
    game->step(1); // the root shows the close button
    script(R"(
        click zoom_container/zoom_close
        expect sound Clk_snd
        expect log "zoom_closeTrue"
        expect active zoom_container/zoom2
        expect inactive zoom_container/inner3
        expect inactive zoom_container/ibg
        expect active zoom_container/bg
        expect active slot
        expect inactive Bg1
        expect state inner_open false
        expect state zoom true
        expect active zoom_container/zoom_close
        wait 0.25
        click zoom_container/zoom_close
        expect log "zoom_closeTrue"
        expect active Bg1
        expect inactive zoom_container/zoom2
        expect inactive zoom_container/bg
        expect inactive zoom_container/zoom_close
        expect state zoom false
        expect saves 2
    )");

    // An inner view opened from the room: straight back to the room.
    start("buttons");
    // zoom stays false after the fresh start, so one click has to clear every layer and logs
    // False. The extra frame at the end shows that the root does not bring the close button back.
    gs().inner_open = true;
    gs().current_inner_num = 3;
    node("Bg1")->set_active(false);
    for (const char* p : {"zoom_container/bg", "zoom_container/ibg", "zoom_container/inner3"}) node(p)->set_active(true);
    game->step(1);
    script(R"(
        click zoom_container/zoom_close
        expect log "zoom_closeFalse"
        expect active Bg1
        expect inactive zoom_container/bg
        expect inactive zoom_container/ibg
        expect inactive zoom_container/inner3
        expect inactive zoom_container/zoom_close
        expect state inner_open false
        frames 1
        expect inactive zoom_container/zoom_close
    )");
}

TEST_F(ClickFunScene, NumberLockKeysScrollByNameElseGoToTheLock) {
    start("buttons");
    // A solved lock ignores its keys, so only this behaviour's part shows.
    gs().code_arr[static_cast<size_t>(gs().current_zoom)] = true;
    // The scroll name keeps its own action under a lock, with sound and save, but gets no press
    // feedback.
    script("press lock/ipanel_down");
    EXPECT_FALSE(game->world().tweens().is_tweening(node("lock/ipanel_down")));
    script(R"(
        wait 0.1
        expect local lock/ipanel_down scale 100 100 1
        release
        expect sound Clk_snd
        expect saves 1
        wait 0.25
    )");
    // The scroll click has already sounded, so the key is judged by whether this count changes.
    int sounds = clk_sounds();
    // A lock's key takes clk_enable like any other button, although it is not scaled. After the
    // release the input lock still holds at 0.1 s and is free at 0.25 s, which fits the usual 0.2
    // s.
    script("press lock/k1\nexpect state Click_fun.clk_enable 1");
    EXPECT_FALSE(game->world().tweens().is_tweening(node("lock/k1"))) << "keys of a lock get no press feedback";
    script(R"(
        wait 0.1
        expect local lock/k1 scale 100 100 1
        release
        expect state mouse_enabled false
        expect saves 1
        wait 0.1
        expect state mouse_enabled false
        wait 0.15
        expect state mouse_enabled true
        expect state Click_fun.clk_enable 0
    )");
    EXPECT_EQ(clk_sounds(), sounds) << "the lock's row plays no sound of its own";
}

// Buttons know keypads only through the interface: any behaviour
// implementing it gets the releases of its children's buttons.
class KeysSeen final : public BehaviourOf<KeysSeen, Keypad> {
public:
    static constexpr const char* kClassName = "KeysSeen";
    std::vector<std::string> keys;
    // Names are kept in the order of release, so the list shows both which keys arrived and how
    // often.
    void key_released(Node* key) override { keys.push_back(key->name()); }
};

// share and ipanel_down both lie under hud, the node that gets the keypad. The first must be
// handed to the keypad, and the second must not.
TEST_F(ClickFunScene, AnyKeypadGetsItsKeysInsteadOfTheirNamedAction) {
    start("buttons");
    // Added once the game is running, so the buttons have to find the keypad when they are used
    // and not just when the scene loads.
    auto* pad = node("hud")->add<KeysSeen>();
    script("press hud/share");
    EXPECT_FALSE(game->world().tweens().is_tweening(node("hud/share"))) << "keys get no press feedback";
    script("release\nexpect saves 1\nwait 0.25\nclick hud/ipanel_down");
    EXPECT_EQ(pad->keys, std::vector<std::string>{"share"}) << "the scroll names keep their own row";
    EXPECT_EQ(clk_sounds(), 1) << "share's own sound is not played; the scroll's is";
}

TEST_F(ClickFunScene, ScrollAndShareClickAndSave) {
    // The waits of 0.25 s outlast the 0.2 s lock each click takes. Without them the next click
    // would be refused and the saves would not reach 3.
    start("buttons");
    script(R"(
        click hud/ipanel_down
        wait 0.25
        click hud/ipanel_up
        wait 0.25
        click hud/share
        expect sound Clk_snd
        expect sound Clk_snd
        expect sound Clk_snd
        expect saves 3
    )");
}

// Two clicks must lead back to the starting state, with the "off" child shown exactly while the
// game is paused. Each click saves.
TEST_F(ClickFunScene, SoundSwitchPausesAndResumesEverything) {
    start("buttons");
    script(R"(
        expect paused false
        click hud/sound
        expect paused true
        expect active hud/sound/off
        wait 0.25
        click hud/sound
        expect paused false
        expect inactive hud/sound/off
        expect saves 2
    )");
}

TEST_F(ClickFunScene, LinkButtonsOpenOnlyWebAddressesAndEscapeThemOnTheWeb) {
    struct Case {
        PlatformKind kind;
        const char* button;
        const char* android; // the root's android address
        const char* expect;  // autoplay expectation, or a warning when refused
    };
    // Web rows expect a script on the host page, the others an address handed to the opener. A
    // quote inside an address must come out escaped, so that it does not end the script's string.
    // The last row starts with https and is still refused, because it contains a line break.
    const Case cases[] = {
        {PlatformKind::Web, "hud/Web_logo", "",
         R"x(expect script "window.open('https://games.example.com/', '_blank', 'noopener,noreferrer')")x"},
        {PlatformKind::Web, "hud/Android_link", "https://store.example.com/app?id=1",
         R"x(expect script "window.open('https://store.example.com/app?id=1', '_blank', 'noopener,noreferrer')")x"},
        {PlatformKind::Web, "hud/Android_link", "https://store.example.com/');alert(1)//",
         R"x(expect script "window.open('https://store.example.com/\\');alert(1)//', '_blank', 'noopener,noreferrer')")x"},
        {PlatformKind::Desktop, "hud/Web_logo", "", "expect opened https://games.example.com/"},
        {PlatformKind::Android, "hud/Web_logo", "", "expect opened https://games.example.com/"},
        {PlatformKind::Android, "hud/Android_link", "https://store.example.com/app?id=1",
         "expect opened https://store.example.com/app?id=1"},
        {PlatformKind::Web, "hud/Android_link", "javascript:alert(1)",
         R"x(expect warning "address not opened (not http or https): 'javascript:alert(1)'")x"},
        {PlatformKind::Android, "hud/Android_link", "javascript:alert(1)",
         R"x(expect warning "address not opened (not http or https): 'javascript:alert(1)'")x"},
        {PlatformKind::Web, "hud/Android_link", "https://x.example.com/a\nwindow.close()",
         R"x(expect warning "address not opened (not http or https): 'https://x.example.com/a\\nwindow.close()'")x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + platform_kind_name(c.kind) + " " + c.android);
        start("buttons", c.kind);
        // Set after start(), which builds a new game, and before the click that reads it. The rows
        // for Web_logo leave it empty, as that button opens another address.
        global().android = c.android;
        // One save is expected in every row, so a refused address does not stop the rest of the
        // click.
        script(std::string("click ") + c.button + "\n" + c.expect + "\nexpect saves 1");
        // Refused rows are recognised by their expectation text, so a new one has to begin with
        // "expect warning".
        bool refused = std::string(c.expect).rfind("expect warning", 0) == 0;
        bool web = c.kind == PlatformKind::Web;
        auto& opened = game->platform().url_opener().opened();
        // The opener is used just for accepted addresses off the web. On the web the page script
        // does the opening, so the list stays empty there too.
        EXPECT_EQ(opened.size(), refused || web ? 0u : 1u);
        // A bad address is turned away before it gets to the opener, whose own list of refusals
        // therefore stays empty.
        EXPECT_TRUE(game->platform().url_opener().refused().empty());
        EXPECT_EQ(any_window_open(), web && !refused);
    }
}

// The site name decides which of two log lines appears, and the row also demands that the other is
// absent. The page opens in either case.
TEST_F(ClickFunScene, WalkthroughAdvertisesByPortalThenOpensThePage) {
    const char* kOpen = R"x(expect script "window.open('https://walk.example.com/escape', '_blank', 'noopener,noreferrer')")x";
    struct Case { const char* website; const char* logged; const char* not_logged; };
    const Case cases[] = {
        {"", "qvm_www", "w_ad_calling"}, // the home portal host, as start-up sets it
        {"play.example.com", "qvm_www", "w_ad_calling"},
        {"other.example.org", "w_ad_calling", "qvm_www"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.website);
        start("buttons", PlatformKind::Web);
        EXPECT_EQ(gs().website_name, "games.example.com");
        // An empty entry keeps the name that start-up chose, checked just above, so the first row
        // covers the default.
        if (*c.website) gs().website_name = c.website;
        script(std::string("click hud/Walkthrough\nexpect no-log \"") + c.not_logged + "\"\nexpect log \"" +
               c.logged + "\"\n" + kOpen + "\nexpect saves 1");
    }
    // Off the web the button still clicks and saves, but it logs neither line and opens nothing,
    // by opener or by script.
    for (PlatformKind kind : {PlatformKind::Android, PlatformKind::Desktop}) {
        start("buttons", kind);
        script("click hud/Walkthrough\nexpect saves 1\nexpect no-log \"qvm_www\"\nexpect no-log \"w_ad_calling\"");
        EXPECT_TRUE(game->platform().url_opener().opened().empty());
        EXPECT_FALSE(any_window_open());
    }
}

// Checks a loaded scene without running a game, so it needs no fixture.
TEST(ClickFunCheck, ReportsButtonsTheGameCannotServe) {
    auto result = load_scene(std::string(LK_TEST_DATA) + "/buttons/broken", game_registry());
    // The broken scene must load: its faults are findings about the nodes, not load errors, and
    // the root is used right below.
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].format());
    std::vector<std::string> got;
    // Findings on nodes without Click_fun are left out, so other checks can report on this scene
    // without upsetting the comparison.
    for (const Finding& f : test::scene_errors(*result.scene->root))
        if (f.node && f.node->get<Click_fun>()) got.push_back(f.node->path() + ": " + f.message);
    // Sorting makes the result independent of the order in which nodes are visited. The expected
    // list must be in the same byte order, where the capital A comes before s and z.
    std::sort(got.begin(), got.end());
    const std::vector<std::string> expected = {
        "Android_link: Android_link opens the root's android address, which is not an http or https address",
        "sound: the sound button has no child \"off\"",
        "zoom_close: the close button needs the root's zoom_container",
    };
    EXPECT_EQ(got, expected);
    // The good scene has none.
    auto good = load_scene(std::string(LK_TEST_DATA) + "/buttons", game_registry());
    // Has to stop the test on failure, since the loop below uses the scene's root.
    ASSERT_TRUE(good.ok());
    for (const Finding& f : test::scene_errors(*good.scene->root))
        EXPECT_FALSE(f.node && f.node->get<Click_fun>()) << f.node->path() << ": " << f.message;
}

} // namespace
} // namespace lk::test
