// Zoom hotspots: opening a view, the backdrop's scale per platform, the
// cases that open nothing, the solved look at start and after a solve.
#include <algorithm>

#include "platform/components.h"
#include "rooms/rooms_fixture.h"
#include "rooms/zoom_touch.h"

namespace lk::test {
namespace {

// Helpers for closing a view by hand and for reading the backdrop's log lines and the last cursor
// set.
class ZoomScene : public RoomsScene {
protected:
    // What the close button does, enough to open the next view.
    void close_view(int n) {
        // The fixed names are wrapped in std::string because a braced list in a range-for needs
        // elements of one type, and the last one is a std::string.
        for (const std::string& part : {std::string("bg"), std::string("zoom_close"), "zoom" + std::to_string(n)})
            node(("zoom_container/" + part).c_str())->set_active(false);
        gs().zoom = false;
        node("Bg1")->set_active(true);
        game->step(1);
    }
    int scale_log_lines() {
        auto& lines = game->world().log().lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const LogLine& l) {
            // rfind with position 0 can match only at the start, so this is a prefix test for the
            // backdrop's scale lines.
            return l.text.rfind("....", 0) == 0;
        }));
    }
    std::string last_cursor(size_t back = 0) {
        auto& sets = game->platform().app().cursor_sets();
        // Too few cursor changes, or one without a texture, give an empty string, so the searches
        // for a file name fail cleanly instead of reading out of range.
        if (sets.size() <= back || !sets[sets.size() - 1 - back].texture) return "";
        return sets[sets.size() - 1 - back].texture->source;
    }
};

// The number in the hotspot's name picks the view, so zoom12 opens zoom_container/zoom12. Its
// seen_var is also 12, yet opening must leave seen_arr[12] unset.
TEST_F(ZoomScene, AHotspotOpensTheViewOfItsNumber) {
    play();
    int before = saves();
    script(R"(
        expect field Bg1/zoom12 Zoom_Touch.zoom_num 12
        expect field Bg1/zoom12 Zoom_Touch.seen_var 12
        expect active Bg1/zoom12/panel
        expect inactive Bg1/zoom12/object
        click Bg1/zoom12
        expect log "zoom_num12"
        expect state zoom true
        expect state current_zoom 12
        expect state seen_arr[12] false
        expect state mouse_enabled true
        expect inactive Bg1
        expect inactive inventory/left_arw
        expect inactive inventory/right_arw
        expect active zoom_container/bg
        expect active zoom_container/zoom_close
        expect active zoom_container/zoom12
        expect inactive zoom_container/zoom6
        expect local zoom_container/bg scale 100 100 100
    )");
    EXPECT_EQ(saves() - before, 1);
    EXPECT_EQ(scale_log_lines(), 0);
}

TEST_F(ZoomScene, HoverSetsTheHotspotCursorAndOpeningTheNormalOne) {
    play();
    script("move Bg1/zoom12");
    EXPECT_NE(last_cursor().find("cursor1.png"), std::string::npos);
    auto& set = game->platform().app().cursor_sets().back();
    EXPECT_EQ(set.hot_x, 4);
    EXPECT_EQ(set.hot_y, 4);
    EXPECT_EQ(set.mode, 1);
    script("move Bg1");
    EXPECT_NE(last_cursor().find("cursor0.png"), std::string::npos);
    gs().mouse_enabled = false; // hover does not look at the input lock
    script("move Bg1/zoom12");
    EXPECT_NE(last_cursor().find("cursor1.png"), std::string::npos);
    gs().mouse_enabled = true;
    // The pointer is still over the hotspot and the hotspot cursor was just confirmed, so the
    // normal cursor can only come from the opening itself.
    script("click Bg1/zoom12\nexpect log \"zoom_num12\"");
    EXPECT_NE(last_cursor().find("cursor0.png"), std::string::npos);
}

// Only Android widens x by a factor for the screen width. That factor is cached before ss_scale is
// applied, and all three axes are then multiplied by ss_scale.
TEST_F(ZoomScene, BackdropScalePerPlatform) {
    struct Case {
        PlatformKind kind;
        int w;
        float ss_scale;
        Vec3 scale;
        const char* log; // the one-time Android line, or ""
        float cached;
    };
    // In the last case the cached factor is 125, so x is 125 * 0.5 = 62.5, while y and z are 100 *
    // 0.5 = 50. The log line gives the final x, the cached factor and ss_scale in that order. Off
    // Android nothing is logged and the cache stays 0.
    const Case cases[] = {
        {PlatformKind::Desktop, 800, 1, {100, 100, 100}, "", 0},
        {PlatformKind::Web, 800, 0.5f, {50, 50, 50}, "", 0},
        {PlatformKind::Android, 1000, 1, {100, 100, 100}, "....100...100....1", 100},
        {PlatformKind::Android, 800, 1, {125, 100, 100}, "....125...125....1", 125},
        {PlatformKind::Android, 800, 0.5f, {62.5f, 50, 50}, "....62.5...125....0.5", 125},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.w) + " " + std::to_string(c.ss_scale));
        play(c.kind, c.w, 480);
        // ss_scale has to be set before the click, because the backdrop is scaled when the view
        // opens.
        gs().ss_scale = c.ss_scale;
        script("click Bg1/zoom12\nexpect log \"zoom_num12\"");
        Vec3 s = node("zoom_container/bg")->local_scale();
        EXPECT_NEAR(s.x, c.scale.x, 1e-4);
        EXPECT_NEAR(s.y, c.scale.y, 1e-4);
        EXPECT_NEAR(s.z, c.scale.z, 1e-4);
        EXPECT_EQ(part<Zoom_TouchState>().zoombg_scaleX, c.cached);
        EXPECT_EQ(scale_log_lines(), *c.log ? 1 : 0);
        if (*c.log) {
            EXPECT_TRUE(logged(c.log));
        }

        // Later openings reuse the cached factor, not the scale the first one left.
        close_view(12);
        // A different ss_scale shows what the second opening starts from. In the last case the
        // cached factor gives 125 * 2 = 250, whereas the 62.5 left on the node would give 125.
        gs().ss_scale = 2;
        script("click Bg1/zoom12\nframes 1");
        s = node("zoom_container/bg")->local_scale();
        float x = c.kind == PlatformKind::Android ? c.cached * 2 : 200;
        EXPECT_NEAR(s.x, x, 1e-4);
        EXPECT_NEAR(s.y, 200, 1e-4);
        // The number of lines must not grow, since the scale is logged only when the factor is
        // first worked out.
        EXPECT_EQ(scale_log_lines(), *c.log ? 1 : 0);
    }
}

// A release on a hotspot saves once whether or not a view opens, so the save must not be moved
// behind the tests that refuse the opening.
TEST_F(ZoomScene, ReleasesThatOpenNothingStillSave) {
    play();
    struct Case {
        const char* hotspot;
        bool lock_taken;
        int solved; // a code_arr flag set first, or 0
    };
    // zoom6 is held back by flag 5, its solve_zoom_var, and not by the flag of its own number.
    const Case cases[] = {
        {"Bg1/zoom12", true, 0}, // the input lock is taken
        {"Bg1/zoom6", false, 5}, // its solve_zoom_var puzzle is solved
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.hotspot);
        gs().mouse_enabled = !c.lock_taken;
        if (c.solved) gs().code_arr[static_cast<size_t>(c.solved)] = true;
        // Clearing the log keeps lines from an earlier case out of the search for zoom_num below.
        game->world().log().clear();
        int before = saves();
        script(std::string("click ") + c.hotspot);
        EXPECT_EQ(saves() - before, 1);
        EXPECT_FALSE(gs().zoom);
        EXPECT_EQ(gs().current_zoom, 1);
        EXPECT_TRUE(node("Bg1")->active_in_hierarchy());
        EXPECT_FALSE(node("zoom_container/bg")->active_in_hierarchy());
        for (auto& l : game->world().log().lines()) EXPECT_NE(l.text.rfind("zoom_num", 0), 0u) << l.text;
        // The game is started once for all cases, so the lock and the flags are put back here. The
        // last click of the test also needs them free.
        gs().mouse_enabled = true;
        gs().code_arr = {};
    }
    // With its puzzle unsolved, the same hotspot opens.
    script("click Bg1/zoom6\nexpect log \"zoom_num6\"\nexpect active zoom_container/zoom6");
}

TEST_F(ZoomScene, OpeningMarksTheConfiguredClue) {
    play();
    // zoom8 is set up to mark clue 7, so seen_arr[8] must stay false. Its collider stays on,
    // because opening a view does not solve it.
    script(R"(
        click Bg1/zoom8
        expect log "zoom_num8"
        expect active zoom_container/zoom8
        expect state seen_arr[7] true
        expect state seen_arr[8] false
        expect collider Bg1/zoom8 enabled
    )");
    EXPECT_EQ(std::count(gs().seen_arr.begin(), gs().seen_arr.end(), true), 1);
}

TEST_F(ZoomScene, ASolvedHotspotStartsSolvedAndNeverOpens) {
    // The flag is written to a save in the first run and must come back through Resume in the
    // second, so the hotspot meets it already set when it starts.
    run();
    gs().code_arr[12] = true;
    saves::save(global());
    run();
    // Bg1/both stays active here, but ends inactive when the puzzle is solved during play, as the
    // next test checks. The two paths must keep that difference.
    script(R"(
        expect log "load game"
        click Title/Play_Page/Resume
        frames 1
        expect active Bg1
        expect active Bg1/zoom12/object
        expect inactive Bg1/zoom12/panel
        expect collider Bg1/zoom12 disabled
        expect inactive Bg1/shelf_closed
        expect active Bg1/shelf_open
        expect active Bg1/both
        click Bg1/zoom12
        expect no-log "zoom_num12"
        expect state zoom false
        expect active Bg1
        expect inactive zoom_container/zoom12
    )");
}

TEST_F(ZoomScene, SolvingClosesTheViewAndShowsTheSolvedHotspot) {
    play();
    script("click Bg1/zoom12\nexpect active zoom_container/zoom12");
    gs().code_arr[12] = true; // as the view's puzzle does before its open step
    auto* fx = node("effects/open")->get<ParticleEffect>();
    // The count is taken beforehand so that only the play made by the solve step is measured.
    int plays = fx->plays;
    ASSERT_NE(global().Zoom_Touch, nullptr);
    // Called directly in place of the view's puzzle. The step closes the current view, shows the
    // room and its arrows again, and switches the hotspot to its solved look.
    global().Zoom_Touch->hide_show_fun();
    // zoom is still true afterwards: this step does not clear it, so the test does so itself
    // before opening the next view.
    script(R"(
        expect inactive zoom_container/bg
        expect inactive zoom_container/zoom_close
        expect inactive zoom_container/zoom12
        expect active Bg1
        expect inactive inventory/left_arw
        expect active inventory/right_arw
        expect local inventory/right_arw rotation 0 0 30
        expect active Bg1/zoom12/object
        expect inactive Bg1/zoom12/panel
        expect collider Bg1/zoom12 disabled
        expect active Bg1/shelf_open
        expect inactive Bg1/shelf_closed
        expect inactive Bg1/both
        expect state zoom true
        expect state mouse_enabled true
    )");
    EXPECT_EQ(fx->plays, plays + 1);
    // The effect must play where the hotspot is. Only x and y are compared, so its depth may
    // differ.
    Vec3 at = node("effects/open")->position(), hotspot = node("Bg1/zoom12")->position();
    EXPECT_NEAR(at.x, hotspot.x, 1e-5);
    EXPECT_NEAR(at.y, hotspot.y, 1e-5);

    // The lists are those of the root's hotspot, whichever view was solved.
    gs().zoom = false;
    // Hiding the shelf first makes the next solve prove itself: if zoom6 shows it again, the list
    // used was the one that also served zoom12.
    node("Bg1/shelf_open")->set_active(false);
    script("click Bg1/zoom6\nexpect log \"zoom_num6\"");
    gs().code_arr[6] = true;
    global().Zoom_Touch->hide_show_fun();
    // The opening of zoom6 has already logged zoom_num6, so the log is emptied before checking
    // that the solved hotspot no longer opens.
    game->world().log().clear();
    script(R"(
        expect inactive zoom_container/zoom6
        expect active Bg1
        expect collider Bg1/zoom6 disabled
        expect active Bg1/shelf_open
        click Bg1/zoom6
        expect no-log "zoom_num6"
    )");
}

} // namespace
} // namespace lk::test
