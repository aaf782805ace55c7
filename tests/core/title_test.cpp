// The title screen and the sound table, driven through real clicks.
#include "core/core_fixture.h"
#include "core/global.h"
#include "core/saves.h"

namespace lk::test {
namespace {

TEST_F(CoreScene, NewGameResetsProgressAndStartsPlay) {
    run();
    // Item 7 and a seen flag are set first so that the reset has something to clear; a fresh game
    // already has 0,0,0,0 in the list.
    gs().inv_arr.add(7);
    gs().seen_arr[4] = true;
    script(R"(
        click Title/Play_Page/Play
        expect log "Data reset complete!"
        expect inactive Title
        expect active Bg1
        expect active inventory
        expect active inventory/Boxes
        expect sound Bg_snd
        expect state inv_arr 0,0,0,0
        expect state seen_arr[4] false
        expect state resume false
    )");
}

TEST_F(CoreScene, ResumeKeepsTheLoadedProgress) {
    run();
    gs().inv_arr.add(12);
    gs().obj_arr[12] = true;
    saves::save(*game->world().root()->get<Global>());
    // The second run has to bring item 12 back from the save, since the list is checked before
    // Resume is clicked and again after it.
    run();
    script(R"(
        expect state inv_arr 0,0,0,0,12
        click Title/Play_Page/Resume
        expect no-log "Data reset complete!"
        expect active Bg1
        expect state inv_arr 0,0,0,0,12
        expect state obj_arr[12] true
        expect sound Bg_snd
    )");
}

TEST_F(CoreScene, ResetWithoutASaveFileChangesNothing) {
    run();
    // Deleted after run(), so reset finds no file even if one was there at the start. Item 3 then
    // has to survive.
    std::filesystem::remove(save_file());
    gs().inv_arr.add(3);
    saves::reset(*game->world().root()->get<Global>());
    script("expect state inv_arr 0,0,0,0,3\nexpect no-log \"Data reset complete!\"");
}

TEST_F(CoreScene, InstructionsSwapOnlyThePlayPage) {
    run();
    script(R"(
        click Title/Play_Page/Help
        expect active Title
        expect active Title/inst
        expect inactive Title/Play_Page
    )");
}

TEST_F(CoreScene, ScoreIsDrawnFromTheSeededSource) {
    run();
    int first = gs().Score;
    run();
    // The range below holds 10000 values, so two unseeded scores would rarely agree.
    EXPECT_EQ(gs().Score, first);
    EXPECT_GE(first, 5000);
    EXPECT_LE(first, 14999);
}

TEST_F(CoreScene, SoundsPlayByExactNameAndRestartRatherThanOverlap) {
    run();
    auto* g = game->world().root()->get<Global>();
    g->Play_Sound("clk_snd");
    // Case counts: clk_snd only warns, while Clk_snd plays. The repeated call gives the start,
    // stop, start that the script looks for.
    g->Play_Sound("Clk_snd");
    g->Play_Sound("Clk_snd");
    g->Stop_Sound("Nope_snd");
    script(R"(
        expect warning "Sound:clk_sndnot found!"
        expect warning "Sound:Nope_sndnot found!"
        expect sound click
        expect stopped click
        expect sound click
    )");
    // The second "Clk_snd" entry never plays.
    auto& audio = game->platform().audio();
    for (auto& e : audio.events()) EXPECT_EQ(e.clip.find("door.wav"), std::string::npos);
    // Two plays of one sound leave a count of 1; an overlap would give 2.
    EXPECT_EQ(audio.playing_count(), 1);
}

} // namespace
} // namespace lk::test
