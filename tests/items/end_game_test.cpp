// The end of the game: the sequence after the final drop, the two end pages,
// the more-games list and its icons, played on the headless back end.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "backends/headless/headless_game.h"
#include "core/global.h"
#include "core/saves.h"
#include "engine/scene_loader.h"
#include "items/game_complete.h"
#include "items/inventory_script.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

// Answers are registered and requests compared under this exact text, so it has to equal the
// address that the end page asks for, character by character.
const std::string kListUrl = "https://assets.example.com/example-escape/vexa_game.json";

// Binary mode keeps the PNG bytes unchanged. A file that cannot be opened gives an empty string
// and no failure here, so a missing fixture shows up only later, in the icon checks.
std::string read_file(const std::string& name) {
    std::ifstream in(std::string(LK_TEST_DATA) + "/end/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The end scene: one room with the final target board30 (char_scale 2), the
// banner "complete", both end pages and an inventory panel.
class EndScene : public SceneTest {
protected:
    EndScene() : SceneTest("end") {}

    // A saved game holding item 30 and a few flags, resumed on `kind`; the
    // room with the final target is shown.
    void resume_holding_final_item(PlatformKind kind, bool also_item5 = false) {
        // The first run only provides a state to fill and save. The second starts the game again
        // on that save, so everything the tests see has gone through saving and loading.
        run(kind);
        // A new list has four empty entries, so item 30 lands at entry 4, or at entry 5 when item
        // 5 is added before it. final_drop relies on 30 being added last.
        gs().inv_arr = InvList::new_game();
        if (also_item5) gs().inv_arr.add(5);
        gs().inv_arr.add(30);
        gs().hit_arr = {};
        // These flags give the reset at the end something to clear, and the save something to be
        // told apart by.
        gs().hit_arr[4] = true;
        gs().seen_arr = {};
        gs().seen_arr[9] = true;
        gs().door_arr[2] = true;
        saves::save(global());
        run(kind);
        script("click Title/Play_Page/Resume\nframes 2\nexpect active Bg1");
    }

    // Drops item 30 (the newest entry) on the final target; the release is
    // the last frame run.
    void final_drop() {
        const std::string item = "inventory/Boxes/#" + std::to_string(gs().inv_arr.size() - 1) + "/30";
        script("drag " + item + " Bg1/board30\nexpect log \"hit...True\"");
    }

    // Buttons count from 1 while games() counts from 0, so icon(i + 1) belongs to games()[i].
    RawImage* icon(int n) { return node("GameComplete/game" + std::to_string(n))->get<RawImage>(); }
    const std::vector<std::string>& opened() { return game->platform().url_opener().opened(); }
    const std::vector<std::string>& requests() { return game->platform().http().requests(); }

    // Looks at the state in memory only. The flag of the final drop, hit_arr[30], has to be gone
    // as well as those set before the resume.
    void expect_new_game_in_memory() {
        EXPECT_EQ(gs().inv_arr.size(), 4u);
        for (size_t i = 0; i < gs().inv_arr.size(); ++i) EXPECT_EQ(gs().inv_arr[i], 0) << "entry " << i;
        // The braced list of pointers compiles only while all six arrays have the same type. A
        // flag array of another size needs a loop of its own.
        for (const auto* flags : {&gs().hit_arr, &gs().obj_arr, &gs().obj_eff_arr1, &gs().seen_arr,
                                  &gs().code_arr, &gs().door_arr})
            for (size_t i = 0; i < flags->size(); ++i) EXPECT_FALSE((*flags)[i]) << "flag " << i;
    }
};

// Frames are counted from the release, at 60 a second. Half a second is frame 30, checked at 28
// and 31; 3.5 s is frame 210, checked at about 31 + 60 + 116 = 207 and then 212.
TEST_F(EndScene, FinalDropPlaysTheEndSequenceAndOpensThePageAfterThreeAndAHalfSeconds) {
    resume_holding_final_item(PlatformKind::Desktop);
    final_drop();
    // 0.5 s after the drop: the sound, the banner at the target, the figure.
    script(R"s(
        expect state mouse_enabled false
        frames 28
        expect inactive complete
        expect inactive Bg1/board30/char
        frames 3
        expect sound Gameover_snd
        expect active complete
        expect active Bg1/board30/char
    )s");
    // The banner set off from the target's local position at scale 0.
    Node* banner = node("complete");
    // The banner has already moved for a frame or so, hence the margin of 25. It is small beside
    // the whole way from x -200 to 13, so a banner starting elsewhere on that way would still be
    // noticed.
    Vec3 p = banner->local_position();
    EXPECT_NEAR(p.x, -200, 25);
    EXPECT_NEAR(p.y, 100, 25);
    // The scale runs from 0 to 100, so a value under 20 shows that the growth has only just begun.
    EXPECT_LT(banner->local_scale().x, 20);
    // The figure grows to char_scale within 0.5 s, the banner lands within 1 s.
    script(R"s(
        wait 0.5
        expect local Bg1/board30/char scale 2 2 2
        wait 0.5
        expect local complete position 13 -105 0
        expect local complete scale 100 100 100
        expect active Bg1
        expect inactive GameComplete
        expect state mouse_enabled false
    )s");
    // The page, 3.5 s after the drop (2 s from here, give or take a frame).
    script(R"s(
        frames 116
        expect inactive GameComplete
        expect active Bg1
        frames 5
        expect active GameComplete
        expect inactive AndroidComplete
        expect inactive Bg1
        expect inactive inventory
        expect inactive Box
        expect inactive complete
        expect state mouse_enabled true
        expect state Inventory_Script.game_end true
    )s");
}

// Inventory_Script.HitScript is shared by all items and moves on to board5 before the half second
// is over. The sequence therefore has to keep the target it was started with; reading the shared
// field when the delay ends would play it at board5.
TEST_F(EndScene, AnotherDropBeforeTheSequenceLeavesItAtTheFinalTarget) {
    // With item 5 added first, it sits at entry 4 and the final item at entry 5, which is why the
    // second drag takes slot #4.
    resume_holding_final_item(PlatformKind::Desktop, true);
    final_drop();
    // Input is locked, but a press still drags: board5 becomes the current target.
    script(R"s(
        drag inventory/Boxes/#4/5 Bg1/board5
        expect state hit_arr[5] true
        expect state Inventory_Script.HitScript Bg1/board5
        frames 20
        expect active complete
        expect active Bg1/board30/char
    )s");
    // The banner set off from the final target, not from board5 (x 150).
    EXPECT_NEAR(node("complete")->local_position().x, -200, 25);
    // Growing takes 0.5 s, so 0.6 s leaves a little room. The scale 2 is the char_scale of
    // board30, a second sign that the right target was used.
    script("wait 0.6\nexpect local Bg1/board30/char scale 2 2 2");
}

TEST_F(EndScene, EndPageShowsTheScoreAndResetsTheGameInMemoryOnly) {
    for (PlatformKind kind : {PlatformKind::Web, PlatformKind::Android}) {
        const std::string page = kind == PlatformKind::Android ? "AndroidComplete" : "GameComplete";
        SCOPED_TRACE(page);
        resume_holding_final_item(kind);
        final_drop();
        // Counted after the drop, so the saves made up to then are included and any later one
        // would raise the number.
        const int saved = saves();
        script("wait 3.6\nexpect active " + page + "\nexpect log \"Data reset complete!\"");
        // Read after the reset has run: the text on the page and the score in the state must still
        // agree.
        EXPECT_EQ(node(page + "/Score")->get<UIText>()->value(), std::to_string(gs().Score));
        expect_new_game_in_memory();
        EXPECT_FALSE(gs().resume);
        // The end flag belongs to the item script's shared state, not to the game state, and
        // survives the reset.
        EXPECT_TRUE(part<Inventory_ScriptState>().game_end);
        // What was saved is the game as it stood at the final drop.
        script("wait 5");
        EXPECT_EQ(saves(), saved);
        // Starting again reads the storage. Flag 30 from the final drop and door 2 from the setup
        // come back, which they could not if the reset had been saved.
        run(kind);
        EXPECT_TRUE(gs().hit_arr[30]);
        EXPECT_TRUE(gs().door_arr[2]);
    }
}

TEST_F(EndScene, AndroidPageShowsTheCoverForThreeSecondsThenTheLastInterstitial) {
    resume_holding_final_item(PlatformKind::Android);
    auto& kit = game->platform().kit();
    // Set before the drop, so that an interstitial is ready by the time the cover goes away.
    kit.set_interstitial_loaded(true);
    final_drop();
    // The page opens at 3.5 s and the cover stays 3 s, so it should go at 6.5 s. The checks stand
    // on both sides of that, at 3.6 + 2.8 = 6.4 s and at 6.7 s.
    script(R"s(
        wait 3.6
        expect active AndroidComplete
        expect inactive GameComplete
        expect active Ad_Loader
        wait 2.8
        expect active Ad_Loader
        wait 0.3
        expect inactive Ad_Loader
        expect ad interstitial
    )s");
    // No request of the more-games list on Android.
    for (const std::string& r : requests()) EXPECT_NE(r, kListUrl);
}

TEST_F(EndScene, AndroidPageRatesAndSharesAScreenshotAfterTheFrameIsDrawn) {
    resume_holding_final_item(PlatformKind::Android);
    final_drop();
    script("wait 3.6\nexpect active AndroidComplete");
    auto& kit = game->platform().kit();
    // Drops whatever the kit recorded on the way to the page, so that the click on rate accounts
    // for the single event expected below.
    kit.clear_events();
    script("click AndroidComplete/rate");
    ASSERT_EQ(kit.events().size(), 1u);
    EXPECT_EQ(kit.events()[0].kind, "review");

    const int captures = game->platform().screenshot().captures();
    // Press and release are sent separately and no further frame is run, so the next check still
    // sees the moment before the share goes out.
    script("press AndroidComplete/share");
    script("release");
    // The share waits for the frame of the click to be drawn.
    EXPECT_TRUE(kit.shared_images().empty());
    script("frames 1");
    ASSERT_EQ(kit.shared_images().size(), 1u);
    // The count must have risen since before the click, which shows that a new picture was taken
    // for the share.
    EXPECT_GT(game->platform().screenshot().captures(), captures);
    ASSERT_EQ(kit.shared_image_names().size(), 1u);
    EXPECT_EQ(kit.shared_image_names()[0], "My Game Score");
    const std::string message = node("AndroidComplete/message")->get<InputField>()->text;
    EXPECT_EQ(message, "store.example.com/store/apps/developer?id=Example+Studio");
    EXPECT_EQ(kit.events().back().kind, "share");
    EXPECT_EQ(kit.events().back().text, message);
}

// A more-games list of three entries and the answers to their icons.
struct IconCase {
    // Index i of both arrays stands for entry i + 1 of the list. In the second case filled[2] is
    // still true: a failed icon must not stop the ones after it.
    const char* name;
    int status[3]; // 200 with a PNG, else that status
    bool filled[3];
};

TEST_F(EndScene, MoreGamesFillTheButtonsInOrderAndEachOpensItsGame) {
    const std::string body = R"s([
        {"Gameurl": "https://games.example.com/one", "IconUrl": "https://assets.example.com/i/1.png"},
        {"Gameurl": "https://games.example.com/two", "IconUrl": "https://assets.example.com/i/2.png"},
        {"Gameurl": "https://games.example.com/three", "IconUrl": "https://assets.example.com/i/3.png"}])s";
    const IconCase cases[] = {
        {"all three icons", {200, 200, 200}, {true, true, true}},
        {"second icon missing", {200, 404, 200}, {true, false, true}},
    };
    // Entry 1 has to use first.png, because its texture is checked for a width of 64 below. The
    // neighbouring entry gets a different picture.
    const std::string png[3] = {read_file("icons/first.png"), read_file("icons/third.png"), read_file("icons/first.png")};
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is requested on the web page; the Android page makes no such request.
        resume_holding_final_item(PlatformKind::Web);
        auto& http = game->platform().http();
        http.answer(kListUrl, 200, body);
        for (int i = 0; i < 3; ++i)
            http.answer("https://assets.example.com/i/" + std::to_string(i + 1) + ".png", c.status[i],
                        c.status[i] == 200 ? png[i] : "<html>not here</html>");
        final_drop();
        // Stops at about the moment the page opens, so that the loop below can watch the icon
        // requests arrive frame by frame.
        script("wait 3.5");
        // Fetched one after another: the list, then each icon once the one
        // before it has come, never two icons in one frame.
        auto icon_requests = [&] {
            // Only icon addresses contain "/i/"; the list's own address does not. Each match adds
            // 1.
            size_t n = 0;
            for (const std::string& r : requests()) n += r.find("/i/") != std::string::npos;
            return n;
        };
        size_t seen = icon_requests();
        // Ends at the third request or after 12 frames. If requests are still lacking by then, the
        // comparison of the last four fails.
        for (int frame = 0; frame < 12 && seen < 3; ++frame) {
            script("frames 1");
            EXPECT_LE(icon_requests(), seen + 1) << "two icons asked for in one frame";
            seen = icon_requests();
        }
        // Has to be an ASSERT: with fewer than four requests, end() - 4 would point before the
        // start of the vector.
        ASSERT_GE(requests().size(), 4u);
        const std::vector<std::string> tail(requests().end() - 4, requests().end());
        EXPECT_EQ(tail, (std::vector<std::string>{kListUrl, "https://assets.example.com/i/1.png",
                                                  "https://assets.example.com/i/2.png",
                                                  "https://assets.example.com/i/3.png"}));
        // Gives the answer to the last icon time to be turned into a texture.
        script("frames 2");
        auto* page = node("GameComplete")->get<GameComplete>();
        ASSERT_EQ(page->games().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("game" + std::to_string(i + 1));
            EXPECT_EQ(icon(i + 1)->texture() != nullptr, c.filled[i]);
            // An entry whose icon failed stays in games() with a null texture, so later entries
            // keep the same index as their buttons.
            const GameComplete::Sprite& s = page->games()[static_cast<size_t>(i)].Icon;
            if (!c.filled[i]) {
                EXPECT_EQ(s.texture, nullptr);
                continue;
            }
            EXPECT_EQ(s.texture, icon(i + 1)->texture());
            EXPECT_EQ(s.rect_size.x, static_cast<float>(s.texture->width));
            EXPECT_EQ(s.rect_size.y, static_cast<float>(s.texture->height));
            EXPECT_EQ(s.pixels_per_unit, 10);
            EXPECT_EQ(s.pivot.x, 0);
            EXPECT_EQ(s.pivot.y, 0);
        }
        EXPECT_EQ(icon(1)->texture()->width, 64);
        // A click opens that entry's game; an entry without its icon has no handler.
        const size_t before = opened().size();
        // Clicked out of order so that each handler must have kept its own entry. With all icons
        // the result is two, three, one; without the second it is three, one.
        script("click GameComplete/game2\nclick GameComplete/game3\nclick GameComplete/game1");
        std::vector<std::string> now(opened().begin() + static_cast<long>(before), opened().end());
        std::vector<std::string> want;
        if (c.filled[1]) want.push_back("https://games.example.com/two");
        want.push_back("https://games.example.com/three");
        want.push_back("https://games.example.com/one");
        EXPECT_EQ(now, want);
    }
}

// Every case must end alike: no icon requested, no entries kept, and a first button that does
// nothing.
TEST_F(EndScene, RefusedListLeavesTheButtonsEmpty) {
    struct Case {
        const char* name;
        int status; // -1: no answer at all
        std::string body;
    };
    // A list that would be accepted with status 200, so in the 500 and 404 cases the status alone
    // is the reason to refuse it.
    const std::string good = R"s([{"Gameurl": "https://games.example.com/one", "IconUrl": "https://assets.example.com/i/1.png"}])s";
    // The bodies sent with status 200 range from text that is no JSON to valid JSON of the wrong
    // shape. The last one is balanced, 100,000 arrays deep, and must be refused without exhausting
    // the stack.
    const Case cases[] = {
        {"network error", -1, ""},
        {"server error with a list", 500, good},
        {"not found", 404, good},
        {"not JSON", 200, "<html>oops</html>"},
        {"an object", 200, R"s({"Gameurl": "https://games.example.com/one", "IconUrl": "https://assets.example.com/i/1.png"})s"},
        {"numbers", 200, "[1, 2]"},
        {"a member not text", 200, R"s([{"Gameurl": 5, "IconUrl": "https://assets.example.com/i/1.png"}])s"},
        {"a body that closes the array and adds its own data", 200,
         R"s([], "data": [{"Gameurl": "https://evil.example.net/", "IconUrl": "https://assets.example.com/i/1.png"}])s"},
        {"deeply nested", 200, std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resume_holding_final_item(PlatformKind::Web);
        auto& http = game->platform().http();
        if (c.status < 0) http.answer_error(kListUrl);
        else http.answer(kListUrl, c.status, c.body);
        // Answered although nobody should ask for it: if a list were accepted by mistake, the icon
        // would load and the checks below would fail.
        http.answer("https://assets.example.com/i/1.png", 200, read_file("icons/first.png"));
        final_drop();
        script("wait 3.8");
        // The list being the last request means that no icon request followed it.
        EXPECT_EQ(requests().back(), kListUrl);
        EXPECT_TRUE(node("GameComplete")->get<GameComplete>()->games().empty());
        EXPECT_EQ(icon(1)->texture(), nullptr);
        const size_t before = opened().size();
        script("click GameComplete/game1");
        EXPECT_EQ(opened().size(), before);
    }
}

TEST_F(EndScene, FetchedAddressesAreUsedOnlyWhenTheyAreWebAddresses) {
    resume_holding_final_item(PlatformKind::Web);
    auto& http = game->platform().http();
    // Entry 1 lacks its game address, entry 2 has a script for one, entry 3
    // a local file for its icon.
    http.answer(kListUrl, 200, R"s([
        {"IconUrl": "https://assets.example.com/i/1.png"},
        {"Gameurl": "javascript:alert(1)", "IconUrl": "https://assets.example.com/i/2.png"},
        {"Gameurl": "https://games.example.com/three", "IconUrl": "file:///etc/passwd"}])s");
    http.answer("https://assets.example.com/i/1.png", 200, read_file("icons/first.png"));
    http.answer("https://assets.example.com/i/2.png", 200, read_file("icons/third.png"));
    final_drop();
    script("wait 3.8");
    auto* page = node("GameComplete")->get<GameComplete>();
    // A missing or unusable address does not cost the whole list, unlike a member that is not
    // text. All three entries stay, and the missing address reads as empty text.
    ASSERT_EQ(page->games().size(), 3u);
    EXPECT_EQ(page->games()[0].Gameurl, "");
    // The game address plays no part in loading the icon, so entries 1 and 2 still get their
    // pictures and their click handlers.
    EXPECT_NE(icon(1)->texture(), nullptr);
    EXPECT_NE(icon(2)->texture(), nullptr);
    EXPECT_EQ(icon(3)->texture(), nullptr);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    for (const std::string& r : requests()) EXPECT_EQ(r.rfind("file:", 0), std::string::npos) << r;
    script(R"s(
        click GameComplete/game1
        expect warning "address not opened (not http or https): ''"
        click GameComplete/game2
        expect warning "address not opened (not http or https): 'javascript:alert(1)'"
        click GameComplete/game3
    )s");
    // Neither list of the opener has grown, so the addresses were stopped before they reached it.
    // The third entry's good address is not opened either, since its button has no icon and so no
    // handler.
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(game->platform().url_opener().refused().empty());
}

TEST_F(EndScene, PortalAndSocialButtonsOpenANewTabWithAQuotedAddress) {
    resume_holding_final_item(PlatformKind::Web);
    final_drop();
    script(R"s(
        wait 3.6
        click GameComplete/more
        expect script "window.open('https://games.example.com/', '_blank', 'noopener,noreferrer')"
        click GameComplete/fb
        expect script "window.open('https://social.example.com/example.studio', '_blank', 'noopener,noreferrer')"
    )s");
    // An address with quotes stays one string literal.
    game->world().game().hosts["social_page"] = "https://social.example.com/a');alert(1)//";
    // The host entry was changed while the page was already open, and the click uses the new
    // value, so the address is looked up at each click.
    script("click GameComplete/fb");
    // The quote after "a" gets a backslash in front, so it no longer ends the literal and the
    // rest, ");alert(1)//", remains part of the address.
    EXPECT_EQ(game->platform().host_page().scripts().back(),
              "window.open('https://social.example.com/a\\');alert(1)//', '_blank', 'noopener,noreferrer')");
    // Not an address at all: nothing is evaluated.
    game->world().game().hosts["social_page"] = "javascript:alert(1)";
    // Counted after the earlier clicks, so an unchanged number shows that this one led to the
    // warning alone.
    const size_t scripts = game->platform().host_page().scripts().size();
    script("click GameComplete/fb\nexpect warning \"address not opened (not http or https): 'javascript:alert(1)'\"");
    EXPECT_EQ(game->platform().host_page().scripts().size(), scripts);
}

// Loads the scene data without starting a game, so it needs no fixture.
TEST(EndCheck, NamesWhatTheEndPagesLack) {
    SceneLoadResult loaded = load_scene(std::string(LK_TEST_DATA) + "/end/check", game_registry());
    ASSERT_TRUE(loaded.ok());
    std::vector<std::string> found;
    for (const Finding& f : test::scene_errors(*loaded.scene->root))
        found.push_back(f.node->path() + ": " + f.message);
    const std::vector<std::string> expected = {
        "AndroidComplete: the end page has no child \"Score\" with a text",
        "AndroidComplete: oneStepShareMessage names no input field",
        "GameComplete/game1: a more-games entry needs a button",
        "GameComplete/game2: a more-games entry needs an image (raw_image or sprite)",
    };
    // Compares whole vectors, so an extra finding, a missing one or a different order fails too.
    EXPECT_EQ(found, expected);

    // The counterpart: a complete end scene must give no findings, or the check would be reporting
    // too much.
    SceneLoadResult good = load_scene(std::string(LK_TEST_DATA) + "/end", game_registry());
    ASSERT_TRUE(good.ok());
    EXPECT_TRUE(test::scene_errors(*good.scene->root).empty());
}

} // namespace
} // namespace lk::test
