// The root behaviour: start-up, the per-frame step and its shared services.
#include <csignal>
#include <fstream>
#include <set>
#include <string>

#include <sys/resource.h>

#include "core/core_fixture.h"
#include "assembly/game_registry.h"
#include "core/global.h"
#include "core/nrbf_reader.h"
#include "core/saves.h"
#include "platform/components.h"

namespace lk::test {
namespace {

// Lowers the largest file this process may write, as a full disk would.
struct FullDisk {
    rlimit saved{};
    void (*old_handler)(int);
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process. Ignored, it lets a write past the limit fail with
        // an error code, which is the path the test wants to reach.
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the saved limits keeps the hard limit as it was, so the destructor can
        // raise the soft limit again without special rights.
        rlimit low = saved;
        // Sixteen bytes is far below the size of a save, which runs to about a thousand, so no
        // complete save can be written while this object lives.
        low.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &low);
    }
    ~FullDisk() {
        // The limit goes back before the handler: in the other order, a write from another thread
        // in between could still raise SIGXFSZ with its default action.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
};

std::vector<std::uint8_t> read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an exception, so a missing save
    // shows up in the caller's decode or comparison.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CoreScene, FirstRunWritesTheInitialStateAndOffersNoResume) {
    run();
    script(R"(
        expect log "save file not exist"
        expect log "com.example.core"
        expect state resume false
        expect active Title
        expect inactive Title/Play_Page/Resume
        expect inactive Box
        expect inactive inventory
        expect active Title/Test_Btn
        expect order Ad_Loader 2000
        expect text Title/inst/text "Find the key."
        expect state ibox_pos 350,150,0
        expect state Score 5000..14999
    )");
    // Decoding the file, not looking at the live state, proves that start-up itself wrote a
    // complete save equal to a default SaveData.
    SaveData saved;
    std::string error;
    ASSERT_TRUE(decode_save(read_all(save_file()), saved, error)) << error;
    EXPECT_EQ(saved, SaveData{});
}

TEST_F(CoreScene, SecondRunResumesEvenFromTheInitialSave) {
    run();
    // This run finds the file the first one left. Its stored resume flag is still false, since a
    // default SaveData encodes it so; the true below therefore comes from loading a save, not from
    // the saved value.
    run();
    script(R"(
        expect log "load game"
        expect no-log "save file not exist"
        expect state resume true
        expect active Title/Play_Page/Resume
    )");
}

TEST_F(CoreScene, ScreenFitAndTheAndroidRootScale) {
    struct Case { PlatformKind kind; int w, h; float fit; Vec3 scale; };
    // The expected fit equals the screen's aspect ratio divided by that of 1600x960: 2160/1080 =
    // 2, and 2 / 1.6667 = 1.2. On Android the root's x scale is multiplied by it, 0.01 * 1.2 =
    // 0.012, and z becomes 0; on the desktop the scale stays as it is.
    const Case cases[] = {
        {PlatformKind::Desktop, 1600, 960, 1.0f, {0.01f, 0.01f, 1}},
        {PlatformKind::Desktop, 2160, 1080, 1.2f, {0.01f, 0.01f, 1}},
        {PlatformKind::Android, 2160, 1080, 1.2f, {0.012f, 0.01f, 0}},
        {PlatformKind::Android, 800, 480, 1.0f, {0.01f, 0.01f, 0}},
    };
    for (auto& c : cases) {
        run(c.kind, c.w, c.h);
        EXPECT_NEAR(gs().screen_fit, c.fit, 1e-5) << c.w << "x" << c.h;
        Vec3 s = game->world().root()->local_scale();
        EXPECT_NEAR(s.x, c.scale.x, 1e-6);
        EXPECT_NEAR(s.y, c.scale.y, 1e-6);
        EXPECT_NEAR(s.z, c.scale.z, 1e-6);
        EXPECT_NEAR(gs().Canvas_scale.x, c.scale.x, 1e-6);
    }
}

TEST_F(CoreScene, DamagedSaveIsKeptAsideAndTheGameStartsFresh) {
    // The game has not run yet, so the directory has to exist before the test can plant a file in
    // it.
    std::filesystem::create_directories(save_dir);
    const std::string junk = "this is not a save file";
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the game starts.
    std::ofstream(save_file(), std::ios::binary) << junk;
    run();
    script(R"(
        expect active Title
        expect inactive Title/Play_Page/Resume
        expect warning "damaged save file kept as teshgame_july49.damaged.txt"
        expect state resume false
    )");
    auto kept = read_all(save_dir / "teshgame_july49.damaged.txt");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), junk);
    // A save may be any file the player put there: its copy is theirs alone.
    EXPECT_EQ(std::filesystem::status(save_dir / "teshgame_july49.damaged.txt").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The original path must hold a readable save again: the damaged bytes live on only in the
    // copy.
    SaveData fresh;
    std::string error;
    EXPECT_TRUE(decode_save(read_all(save_file()), fresh, error)) << error;
    bool logged = false;
    // A search with rfind at position 0 is a prefix test, so the rest of the message may vary.
    for (auto& l : game->world().log().lines()) logged |= l.level == LogLevel::Error && l.text.rfind("save file damaged", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(CoreScene, DamagedSaveCopiesNumberOnPastAThousandAndNoneIsReplaced) {
    std::filesystem::create_directories(save_dir);
    std::ofstream(save_file(), std::ios::binary) << "junk";
    // The first copy carries no number: 1 gives "damaged.txt", 2 gives "damaged-2.txt".
    auto copy = [&](int n) {
        return save_dir / (n == 1 ? std::string("teshgame_july49.damaged.txt")
                                  : "teshgame_july49.damaged-" + std::to_string(n) + ".txt");
    };
    // With the names for 1 to 999 taken, the first free one is 1000, which shows that the
    // numbering does not stop at three digits.
    for (int n = 1; n <= 999; ++n) std::ofstream(copy(n), std::ios::binary) << "copy " << n;
    run();
    script(R"(
        expect warning "damaged save file kept as teshgame_july49.damaged-1000.txt"
        expect active Title
    )");
    auto kept = read_all(copy(1000));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "junk");
    // Each older copy holds its own number as text, so one that was overwritten or swapped with
    // another is noticed.
    for (int n = 1; n <= 999; ++n) {
        auto old = read_all(copy(n));
        ASSERT_EQ(std::string(old.begin(), old.end()), "copy " + std::to_string(n));
    }
}

TEST_F(CoreScene, FailedSaveKeepsTheOldFileAndTheGamePlayable) {
    run();
    auto before = read_all(save_file());
    // The state must differ from the file on disk; otherwise the comparison below would hold even
    // if the save had gone through.
    gs().hit_arr[3] = true;
    {
        // The limit has to cover the flush as well as the save call, because the write happens on
        // another thread and could otherwise start after the limit is lifted.
        FullDisk full; // every write past a few bytes fails, even as root
        saves::save(*game->world().root()->get<Global>());
        // The write fails on the writer thread; the wait reports it.
        saves::flush(game->world().platform(), game->world().log());
    }
    EXPECT_EQ(read_all(save_file()), before);
    // The error must be the newest log line, so nothing may be logged after the failed write is
    // reported.
    EXPECT_EQ(game->world().log().lines().back().level, LogLevel::Error);
    script("click Title/Play_Page/Play\nexpect active Bg1");
}

TEST_F(CoreScene, WebSavesSynchroniseTheHostPage) {
    run(PlatformKind::Web);
    script("expect bridge SyncFiles");
}

TEST_F(CoreScene, ConditionCheckCountsARunOfHitFlags) {
    run();
    auto* g = game->world().root()->get<Global>();
    gs().hit_arr[10] = gs().hit_arr[11] = true;
    // Flags 10 and 11 are set but 12 is not, so a run of three from 10 is incomplete.
    EXPECT_FALSE(g->condition_check(10, 3));
    gs().hit_arr[12] = true;
    EXPECT_TRUE(g->condition_check(10, 3));
    // A count of zero or less asks for no flags and so holds anywhere, even at 50 where none is
    // set.
    EXPECT_TRUE(g->condition_check(10, 0));
    EXPECT_TRUE(g->condition_check(50, -2));
    // The run must begin at the given index: 10 is set, but 9 is not.
    EXPECT_FALSE(g->condition_check(9, 2));
}

TEST_F(CoreScene, CloseButtonFollowsTheViewFlagsEveryFrame) {
    run();
    Node* close = game->world().find("zoom_container/zoom_close");
    gs().zoom = true;
    // The flag alone changes nothing on screen; the button is updated during a frame, so each
    // change here is followed by a step.
    game->step(1);
    EXPECT_TRUE(close->active_in_hierarchy());
    EXPECT_EQ(close->local_scale(), (Vec3{100, 100, 1}));
    // The test spoils the button by hand while the flag stays the same. It must be right again
    // after one frame, which fails if the button is updated only when a flag changes.
    close->set_active(false);
    close->set_local_scale({1, 1, 1});
    game->step(1);
    EXPECT_TRUE(close->active_in_hierarchy());
    EXPECT_EQ(close->local_scale(), (Vec3{100, 100, 1}));
    gs().zoom = false;
    // Either flag alone keeps the button visible; it hides only once both are off.
    gs().inner_open = true;
    game->step(1);
    EXPECT_TRUE(close->active_in_hierarchy());
    gs().inner_open = false;
    game->step(1);
    EXPECT_FALSE(close->active_in_hierarchy());
}

TEST_F(CoreScene, DebugOverlayShowsOnlyWhenTestingOffAndroid) {
    run();
    auto* g = game->world().root()->get<Global>();
    gs().zoom = true;
    g->test_fun("7", true, 3, 2);
    script(R"(
        expect active testing_mc
        expect active testing_mc/view
        expect text testing_mc/zoom "Zoom-7"
        expect text testing_mc/clue "Clue-True"
        expect text testing_mc/i_remove "Remove-3"
        expect text testing_mc/hint "Hint-2"
    )");
    // With zoom off the same call takes another branch: the view hides, the zoom text is emptied
    // and the clue line shows the hint text instead.
    gs().zoom = false;
    g->test_fun("7", false, 0, 0);
    script("expect text testing_mc/clue \"Hint Showing-7\"\nexpect inactive testing_mc/view\nexpect text testing_mc/zoom \"\"");
    g->testing_disable();
    // These are the arguments that showed the overlay above, so only testing_disable can explain
    // why it stays hidden.
    g->test_fun("7", true, 3, 2);
    script("expect inactive testing_mc\nexpect inactive Title/Test_Btn");

    run(PlatformKind::Android);
    // The new run has its own Global, so the pointer is fetched again and the one from the earlier
    // run is not used.
    g = game->world().root()->get<Global>();
    gs().zoom = true;
    g->test_fun("1", true, 0, 0);
    script("expect inactive testing_mc");
}

TEST_F(CoreScene, ShakeVibratesAndReturnsHome) {
    run();
    auto* g = game->world().root()->get<Global>();
    Vec3 home = game->world().root()->local_position();
    g->shake_effect();
    game->step(10);
    Vec3 mid = game->world().root()->local_position();
    EXPECT_FALSE(mid == home);
    // By now the shake must have ended exactly at the starting position; the comparison allows no
    // leftover offset.
    game->wait(0.5);
    EXPECT_EQ(game->world().root()->local_position(), home);
    EXPECT_EQ(game->platform().app().vibrations(), 1);
}

TEST_F(CoreScene, EffectsPlayAtTheNode) {
    run();
    auto* g = game->world().root()->get<Global>();
    Node* target = game->world().find("Box");
    g->open_eff_fun(target);
    game->step(1);
    auto* fx = game->world().find("effects/open")->get<ParticleEffect>();
    EXPECT_EQ(fx->plays, 1);
    // This has to stop the test on failure, since the next check reads the first particle.
    ASSERT_FALSE(fx->particles().empty());
    EXPECT_NEAR(fx->particles()[0].position.x, target->position().x, 0.1);
}

TEST_F(CoreScene, MouseEnabReleasesTheLockAndHidesTheBlur) {
    run();
    gs().mouse_enabled = false;
    game->world().find("blur_mc")->set_active(true);
    game->world().root()->get<Global>()->invoke("mouse_enab_fun", 0.1);
    // The delay of 0.1 must run out after the fifth frame and by the seventh; with frames of 1/60
    // second those fall at 0.083 and 0.117.
    game->step(5);
    EXPECT_FALSE(gs().mouse_enabled);
    game->step(2);
    script("expect state mouse_enabled true\nexpect inactive blur_mc");
}

// The services in core/, rooms/, items/ and ads/ add their operations to the
// root's entry: the scenes and the host page still find every one on Global.
TEST(GlobalClass, AnswersEveryOperationOfTheRootAndNoOther) {
    const BehaviourClass* global = game_registry().find("Global");
    ASSERT_NE(global, nullptr);
    std::set<std::string> names;
    for (const auto& [name, op] : global->operations) names.insert(name);
    const std::set<std::string> expected{
        // the root's own
        "open_eff_fun", "obj_col_eff_fun", "shake_effect", "testing_disable", "test_fun", "Play_Sound", "Stop_Sound",
        // the save file and the input lock (core)
        "SaveGame", "LoadGame", "ResetData", "mouse_enab_fun",
        // the room change (rooms) and the inventory panel (items)
        "bg_change_eff", "down_arw_fun", "up_arw_fun", "i_box_move_enab_fun", "iobj_remove_fun",
        // web portal and mobile ads (ads)
        "play_web_ad", "skip_adfun", "gd_ads_calling", "vexa_call", "skip_ad_alert_show", "ad_alert_hide",
        "RewardedAdCompletedHandler", "RewardedAdSkippedHandler"};
    // Comparing whole sets catches both a missing operation and an extra one, so adding an
    // operation to Global means adding its name above.
    EXPECT_EQ(names, expected);
}

} // namespace
} // namespace lk::test
