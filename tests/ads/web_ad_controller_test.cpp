// The web build's ad controller on the ads_web scene: the start-up fetch of
// the ad-controller file, the network picked for each ad request, the ad
// notice and the host-page bridge.
#include <algorithm>
#include <string>
#include <vector>

#include "ads/ads_state.h"
#include "ads/web_ad_controller.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

// The first address the start-up fetch asks for. When its answer is accepted, the tests expect
// this to be the sole entry in requests().
const std::string kFirst = "https://assets.example.net/example-escape/Ad_Controller.json";
// The fallback address, asked for only after kFirst fails. Its host, games.example.com, is also
// what website_name holds until vexa_call sets another, so the fetch tests list that host to make
// the home portal match.
const std::string kSecond = "https://games.example.com/games/Vexa3D/JSON/Ad_Controller.json";

// What the fake network answers for one address.
struct Answer {
    std::string url;
    // Zero makes start() register an error for the address, and body is then not used.
    int status = 200; // 0: a network error
    std::string body;
};

// Builds a one-element array by plain concatenation, with no escaping, so a quote or backslash in
// an argument would change the JSON itself. The parameters run gd, a4g, adinplay, cpm, which is
// not the order of precedence (gd, cpm, a4g, adinplay); swapping two arguments still compiles and
// tests another row.
std::string controller(const std::string& gd, const std::string& a4g, const std::string& adinplay,
                       const std::string& cpm, const std::string& others) {
    return R"([{"gd_websites":")" + gd + R"(","a4g_websites":")" + a4g + R"(","adinplay_websites":")" + adinplay +
           R"(","cpm_websites":")" + cpm + R"(","others_ad":")" + others + R"("}])";
}

// Rebuilds the whole game for each start, so that every case begins with an empty log, no bridge
// calls and no requests. The helpers count over the current game only, from its first frame on,
// which is why expected counts in a test add up until the next start.
class WebAds : public SceneTest {
protected:
    WebAds() : SceneTest("ads_web") {}

    // A fresh program start whose fetches get `answers`; `frames` frames run.
    HeadlessGame& start(PlatformKind kind, const std::vector<Answer>& answers, int frames = 3) {
        // Autoplay is built on *game, so it goes before the game it refers to.
        autoplay.reset();
        game.reset();
        HeadlessOptions o;
        o.kind = kind;
        // The directory belongs to the fixture, so a second start within one test is pointed at
        // the same place as the first.
        o.save_dir = save_dir.string();
        game = std::make_unique<HeadlessGame>(game_registry(), o);
        std::vector<SceneError> errors;
        // A failed load is reported with its first error but does not stop the function, as EXPECT
        // is not fatal.
        EXPECT_TRUE(game->load(std::string(LK_TEST_DATA) + "/ads_web", &errors))
            << (errors.empty() ? "" : errors[0].format());
        // Behaviours start with the first frame, so the fetch has not been made yet.
        for (auto& a : answers) {
            if (a.status == 0) game->platform().http().answer_error(a.url);
            else game->platform().http().answer(a.url, a.status, a.body);
        }
        // Three frames cover both attempts: the first address is settled in frame 1 and the
        // fallback in frame 2. Tests that need the state in between pass 1.
        game->step(frames);
        autoplay = std::make_unique<Autoplay>(*game, ".");
        return *game;
    }
    HeadlessGame& start_web(const std::vector<Answer>& answers, int frames = 3) {
        return start(PlatformKind::Web, answers, frames);
    }

    // Counts calls by exact name since this game started, whatever their arguments.
    int bridge(const std::string& name) {
        auto& calls = game->platform().host_page().bridge_calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const BridgeCall& c) { return c.name == name; }));
    }
    // Compares whole lines, so "run_cpm" does not also count "apply_run_cpm" or "other_run_cpm".
    int lines(const std::string& text) {
        auto& all = game->world().log().lines();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const LogLine& l) { return l.text == text; }));
    }
    const std::vector<std::string>& requests() { return game->platform().http().requests(); }
};

// ---- the decision table -----------------------------------------------------

struct Row {
    const char* what;
    bool fetched;        // the file was read; else both fetches fail
    std::string body;
    std::string portal;  // what the page passes to vexa_call
    // Number of the rule that must win, from 1 to 10. Rows 1, 2 and 6 lead to the timed gd call,
    // the others to an immediate one.
    int row;
    const char* line;
    const char* network; // the bridge called at once; nullptr for the timed gd call
};

// Built once and shared by reference. Several entries match two rules on purpose, to pin the
// precedence: the cpm entry is also listed for a4g, the a4g entry also for adinplay, and the
// adinplay entry has others_ad naming cpm, so a listed portal beats others_ad.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"no file read", false, "", "portal.example.org", 1, "json_fail_run_gd_ad", nullptr},
        {"listed for gd", true, controller("a.example,portal.example.org", "", "", "", ""), "portal.example.org",
         2, "run_gd_ad", nullptr},
        {"listed for gd and cpm: gd comes first", true,
         controller("portal.example.org", "", "", "portal.example.org", ""), "portal.example.org", 2, "run_gd_ad",
         nullptr},
        {"listed for cpm", true, controller("x.example", "portal.example.org", "", "portal.example.org", ""),
         "portal.example.org", 3, "run_cpm", "cpm_ad_fun"},
        {"listed for a4g", true, controller("", "portal.example.org", "portal.example.org", "", ""),
         "portal.example.org", 4, "run_a4g_ad", "a4g_ad_fun"},
        {"listed for adinplay", true, controller("", "", "portal.example.org", "", "cpm_websites"),
         "portal.example.org", 5, "run_adinplay_ad", "adinplay_ad_fun"},
        {"the tail of a listed name counts as listed", true, controller("", "", "", "www.portal.example.org", ""),
         "portal.example.org", 3, "run_cpm", "cpm_ad_fun"},
        {"unlisted, others say gd", true, controller("a.example", "", "", "", "gd_websites"), "portal.example.org",
         6, "other_gd_ad", nullptr},
        {"unlisted, others say cpm and a4g: cpm", true,
         controller("", "", "", "", "a4g_websites cpm_websites"), "portal.example.org", 7, "other_run_cpm",
         "cpm_ad_fun"},
        {"unlisted, others say a4g", true, controller("", "", "", "", "a4g_websites"), "portal.example.org", 8,
         "other_run_a4g_ad", "a4g_ad_fun"},
        {"unlisted, others say adinplay", true, controller("", "", "", "", "adinplay_websites"),
         "portal.example.org", 9, "other_run_adinplay_ad", "adinplay_ad_fun"},
        {"unlisted, others name no network", true, controller("", "", "", "", "none"), "portal.example.org", 10,
         "other_run_error_a4g_ad", "a4g_ad_fun"},
        {"members missing from the element list nothing", true, R"([{"others_ad":"cpm_websites"}])",
         "portal.example.org", 7, "other_run_cpm", "cpm_ad_fun"},
    };
    return table;
}

TEST_F(WebAds, PlayPicksTheNetworkOfTheDecisionTable) {
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.what);
        std::vector<Answer> answers;
        // With no answer registered for either address both attempts fail, which leads to row 1.
        if (r.fetched) answers.push_back({kFirst, 200, r.body});
        start_web(answers);
        EXPECT_EQ(gs().ad_json, r.fetched);
        // Asks the decision function directly with the row's portal, before the page has called
        // in. A wrong row is then told apart from a fault in the click, log or timer steps below.
        EXPECT_EQ(web_ads::choose(gs().ad_json, global().state<AdsState>().web_names, r.portal).row, r.row);

        // vexa_call has to come before the click: the ad request uses website_name, which would
        // otherwise still be the home portal host.
        script("call . Global.vexa_call " + r.portal + "\nclick Title/Play_Page/Play\nframes 1");
        script("expect log \"web_name..." + r.portal + "\"\nexpect log \"" + r.line + "\"");
        // At most one bridge function may have been called by now. The null test on r.network
        // comes first because a std::string must not be built from a null pointer; for the timed
        // rows it makes each expected count 0.
        for (const char* other : {"gd_ad_fun", "cpm_ad_fun", "a4g_ad_fun", "adinplay_ad_fun"})
            EXPECT_EQ(bridge(other), r.network && std::string(r.network) == other ? 1 : 0) << other;
        // This wait and the next one bracket the 10 s delay: nothing at 9.8 s, one call by 10.2 s.
        game->wait(9.8);
        EXPECT_EQ(bridge("gd_ad_fun"), 0) << "gd is never called at once";

        game->wait(0.4);
        bool gd_after_10 = r.row == 1 || r.row == 2;
        EXPECT_EQ(bridge("gd_ad_fun"), gd_after_10 ? 1 : 0);
        EXPECT_EQ(lines("gd...playing"), gd_after_10 ? 1 : 0);
        // Row 6 has its own timer. The waits add up to 20.2 s, just past the first call at 20 s,
        // and then to 320.2 s, just past the second at 320 s.
        if (r.row == 6) {
            game->wait(10);
            EXPECT_EQ(bridge("gd_ad_fun"), 1) << "first after 20 s";
            game->wait(300);
            EXPECT_EQ(bridge("gd_ad_fun"), 2) << "then every 300 s";
        } else {
            game->wait(300);
            EXPECT_EQ(bridge("gd_ad_fun"), gd_after_10 ? 1 : 0) << "a 10 s call does not repeat";
        }
    }
}

// Requests do not replace or merge with each other's timers. Two requests give 2 calls by 20.1 s
// and 4 by 320.1 s; a shared or restarted timer would give 1 and 2.
TEST_F(WebAds, EveryRequestOnAnUnlistedGdPortalAddsARepeatingSchedule) {
    start_web({{kFirst, 200, controller("", "", "", "", "gd_websites")}});
    script("call . Global.vexa_call portal.example.org\nclick Title/Play_Page/Play\nframes 1");
    web_ads::skip_adfun(global()); // a second request, as the skip button makes
    game->wait(20.1);
    EXPECT_EQ(bridge("gd_ad_fun"), 2);
    game->wait(300);
    EXPECT_EQ(bridge("gd_ad_fun"), 4);
}

TEST_F(WebAds, AnAdRequestBeforeTheFileArrivesTakesTheFirstRow) {
    // The first address fails in frame 1; the second answers a frame later.
    start_web({{kFirst, 0, ""}, {kSecond, 200, controller("games.example.com", "", "", "", "")}}, 1);
    EXPECT_FALSE(gs().ad_json);
    // The pending file lists this very host for gd, so row 2 and "run_gd_ad" would apply had it
    // been read. The log line therefore shows that the choice is made at the time of the request,
    // without waiting.
    web_ads::play_web_ad(global());
    script("expect log \"json_fail_run_gd_ad\"");
    game->step(1);
    // The early request does not cancel the fetch, so later requests can use the file.
    EXPECT_TRUE(gs().ad_json);
}

// ---- the fetch ----------------------------------------------------------------

TEST_F(WebAds, AnsweredFetchLogsWhichNetworkThePortalGets) {
    struct Case {
        std::string body;
        const char* line; // nullptr: none of the apply lines
        // Whether the node ad_sdk is active after the fetch. The cases allow it just where the
        // portal is in no list and others_ad names gd: being listed for adinplay keeps it off even
        // with others_ad set to gd.
        bool sdk;
    };
    // The two-list cases repeat the precedence of the decision table for the apply lines. In the
    // last body 1e999 and -1E400 are valid JSON numbers but too large for a double, so converting
    // members that are not needed could spoil a usable file.
    const std::vector<Case> cases = {
        {controller("games.example.com", "", "", "games.example.com", ""), "apply_run_gd_ad", false},
        {controller("", "games.example.com", "", "games.example.com", ""), "apply_run_cpm", false},
        {controller("", "games.example.com", "games.example.com", "", ""), "apply_run_a4g_ad", false},
        {controller("", "", "games.example.com", "", "gd_websites"), "apply_run_adinplay_ad", false},
        {controller("", "", "", "", "gd_websites"), nullptr, true},
        {controller("", "", "", "", "cpm_websites"), nullptr, false},
        // Members the game does not read are skipped whatever they hold.
        {R"([{"version":1e999,"gd_websites":"games.example.com","meta":{"tags":[-1E400,null]}}])",
         "apply_run_gd_ad", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        start_web({{kFirst, 200, c.body}});
        // website_name is still the home portal host: the page has not called in yet.
        EXPECT_EQ(gs().website_name, "games.example.com");
        script("expect log \"json_loaded\"");
        for (const char* line : {"apply_run_gd_ad", "apply_run_cpm", "apply_run_a4g_ad", "apply_run_adinplay_ad"})
            EXPECT_EQ(lines(line), c.line && std::string(c.line) == line ? 1 : 0) << line;
        EXPECT_EQ(node("ad_sdk")->active_in_hierarchy(), c.sdk);
        // An accepted first answer must leave the fallback address unasked.
        EXPECT_EQ(requests(), std::vector<std::string>{kFirst});
    }
}

// Refused answers count as failed fetches: one retry on the home portal host.
TEST_F(WebAds, AFailedFirstFetchFallsBackOnceToTheHomePortalHost) {
    struct Case {
        const char* what;
        int status;
        std::string body;
    };
    // The last two bodies are not single JSON values on their own, but could pass if the text were
    // pasted into a wrapper before being checked. Inside {"data":...} the last one becomes
    // {"data":[],"data":[{...}]}, whose second member lists the host. The 404 case carries a good
    // body to show that the status alone refuses it.
    const std::vector<Case> failures = {
        {"network error", 0, ""},
        {"HTTP error status with a valid body", 404, controller("games.example.com", "", "", "", "")},
        {"server error", 500, ""},
        {"not JSON", 200, "<html>not found</html>"},
        {"an object, not an array", 200, R"({"gd_websites":"games.example.com"})"},
        {"an empty array", 200, "[]"},
        {"elements that are not objects", 200, R"(["games.example.com"])"},
        {"a member that is not text", 200, R"([{"gd_websites":["games.example.com"]}])"},
        {"text that closes the wrapper early", 200, R"([]},"data":[{"gd_websites":"games.example.com"}])"},
        {"text that adds a second wrapper key", 200, R"([],"data":[{"gd_websites":"games.example.com"}])"},
    };
    for (const Case& f : failures) {
        SCOPED_TRACE(f.what);
        // Second attempt answered: the file is read from there.
        start_web({{kFirst, f.status, f.body}, {kSecond, 200, controller("games.example.com", "", "", "", "")}});
        EXPECT_EQ(requests(), (std::vector<std::string>{kFirst, kSecond}));
        script("expect log \"not_load_json\"\nexpect log \"json_loaded\"\nexpect log \"apply_run_gd_ad\"");
        EXPECT_TRUE(gs().ad_json);
        // One line per failed attempt: 1 here, and 2 below where both fail.
        EXPECT_EQ(lines("not_load_json"), 1);

        // Second attempt fails the same way: no third attempt, row 1 for the run.
        start_web({{kFirst, f.status, f.body}, {kSecond, f.status, f.body}}, 10);
        EXPECT_EQ(requests(), (std::vector<std::string>{kFirst, kSecond}));
        EXPECT_EQ(lines("not_load_json"), 2);
        EXPECT_FALSE(gs().ad_json);
        // A refused body must leave no lists behind, not even those read before the fault was
        // found.
        EXPECT_TRUE(global().state<AdsState>().web_names.empty());
        script("click Title/Play_Page/Play\nexpect log \"json_fail_run_gd_ad\"");
    }
}

TEST_F(WebAds, TheFetchIsOnlyMadeInTheWebBuild) {
    for (PlatformKind kind : {PlatformKind::Desktop, PlatformKind::Android}) {
        // The answer is ready and valid, so an empty request list means that no fetch was tried,
        // not that one failed.
        start(kind, {{kFirst, 200, controller("games.example.com", "", "", "", "")}});
        EXPECT_TRUE(requests().empty());
        EXPECT_FALSE(gs().ad_json);
    }
}

// ---- vexa_call, Android ---------------------------------------------------------

TEST_F(WebAds, VexaCallLogsAndKeepsTheDomainAsData) {
    // The domain holds the characters that would end a quoted script string. The file lists the
    // same text for cpm, so "run_cpm" below proves it is compared unchanged.
    start_web({{kFirst, 200, controller("", "", "", "');alert(1)//", "")}});
    script(R"(
        call . Global.vexa_call "');alert(1)//"
        expect log "domain_name.........');alert(1)//"
        expect log "template_version............orvelin_template_v23"
        expect log "save_variableteshgame_july49"
        expect state website_name "');alert(1)//"
        click Title/Play_Page/Play
        expect log "run_cpm"
    )");
    EXPECT_TRUE(game->platform().host_page().scripts().empty()) << "the domain never reaches a script";
    EXPECT_EQ(bridge("cpm_ad_fun"), 1);
}

TEST_F(WebAds, OnAndroidTheEntryPointsDoNothing) {
    start(PlatformKind::Android, {});
    script("click Title/Play_Page/Play\nframes 1");
    web_ads::play_web_ad(global());
    web_ads::skip_adfun(global());
    web_ads::skip_ad_alert_show(global());
    web_ads::vexa_call(global(), "portal.example.org");
    // Longer than the 10 s and 20 s delays, so a timer started by one of the calls above would
    // have fired by now.
    game->wait(30);
    EXPECT_EQ(lines("web_name...games.example.com"), 0);
    EXPECT_FALSE(gs().ad_alert_val);
    EXPECT_EQ(gs().website_name, "games.example.com");
    // An empty list also rules out SyncFiles, not just the ad functions.
    EXPECT_TRUE(game->platform().host_page().bridge_calls().empty());
}

// ---- the ad notice -------------------------------------------------------------

TEST_F(WebAds, TheAdNoticeSlidesInAndOutOncePerRun) {
    start_web({});
    // On the title screen the HUD is hidden: nothing happens, and the notice stays unused.
    script("call . Global.skip_ad_alert_show\nframes 1");
    EXPECT_FALSE(gs().ad_alert_val);
    // The early call must not use up the one showing per run, or the next script would find no
    // notice.
    EXPECT_EQ(lines("ad_alert......................"), 0);

    // Times count from the accepted call: at 0 s y is 2.72, by 1 s it is 2.11, at 5 s it is still
    // there, and by 6 s it is back at 2.72. The node outlives the slide, still active at 7.9 s and
    // inactive at 8.1 s. The repeated call at 6 s must not restart any of this.
    script(R"(
        click Title/Play_Page/Play
        call . Global.skip_ad_alert_show
        expect log "ad_alert......................"
        expect state ad_alert_val true
        expect local inventory/ad_alert position -1 2.72 0
        wait 1
        expect local inventory/ad_alert position -1 2.11 0
        wait 4
        expect local inventory/ad_alert position -1 2.11 0
        wait 1
        expect local inventory/ad_alert position -1 2.72 0
        call . Global.skip_ad_alert_show
        expect no-log "ad_alert......................"
        wait 1.9
        expect active inventory/ad_alert
        wait 0.2
        expect inactive inventory/ad_alert
    )");
    // Counts over the whole log, so it covers the title-screen call and the repeated one together.
    EXPECT_EQ(lines("ad_alert......................"), 1);
}

// ---- SyncFiles --------------------------------------------------------------------

TEST_F(WebAds, EverySaveSynchronisesThePageFilesInTheWebBuild) {
    start_web({});
    EXPECT_EQ(saves(), 1) << "the first run writes a save";
    EXPECT_EQ(bridge("SyncFiles"), 1);
    // Two saves in a row must give two calls, without merging: 1 from the first run plus 2 makes
    // 3.
    saves::save(global());
    saves::save(global());
    EXPECT_EQ(bridge("SyncFiles"), 3);
    EXPECT_EQ(bridge("SyncFiles"), saves());

    // The new game starts with an empty call list, so the 0 below is not affected by the three web
    // calls.
    start(PlatformKind::Desktop, {});
    saves::save(global());
    EXPECT_EQ(bridge("SyncFiles"), 0);
}

} // namespace
} // namespace lk::test
