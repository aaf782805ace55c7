// Autoplay: the script language and its expectations on a small scene.
#include <gtest/gtest.h>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"

namespace lk {
namespace {

TEST(AutoplayScript, SplitsWordsQuotesAndComments) {
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(parse_script("click inventory/Boxes/#4/7  # the fifth slot\n"
                             "# a whole comment line\n\n"
                             "expect log \"a \\\"quoted\\\" # text\"\r\n",
                             lines, error));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 1);
    // The "#" in "#4" sits inside a word and stays; the one after the spaces starts a comment and
    // is dropped with its text.
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"click", "inventory/Boxes/#4/7"}));
    EXPECT_EQ(lines[1].number, 4);
    // Quotes make one word of text with spaces, turn \" into a plain quote and keep a "#" as text.
    // The carriage return of the CRLF ending must not end up in the word.
    EXPECT_EQ(lines[1].words, (std::vector<std::string>{"expect", "log", "a \"quoted\" # text"}));
    EXPECT_FALSE(parse_script("expect log \"open", lines, error));
    EXPECT_EQ(error, "line 1: unterminated quoted text");
}

// Each case sets a JSON value against the text a script would hold. Numbers match with a small
// tolerance: 1.2004 is 0.0004 off "1.2" and passes, 1.202 is 0.002 off and fails. "a..b" is a
// range, arrays must agree in length as well as in values, and JSON null is written "none".
TEST(AutoplayScript, ValuesMatchAsTheScriptWritesThem) {
    using nlohmann::json;
    struct Case { json actual; const char* expected; bool match; };
    const Case cases[] = {
        {5, "5", true},           {5, "6", false},        {1.2004, "1.2", true},  {1.202, "1.2", false},
        {7000, "5000..14999", true}, {500, "5000..14999", false},
        {json::array({0, 0, 7}), "0,0,7", true},         {json::array({0, 7}), "0,0,7", false},
        {true, "true", true},     {false, "true", false}, {"Bg1", "Bg1", true},   {nullptr, "none", true},
    };
    for (auto& c : cases) EXPECT_EQ(value_matches(c.actual, c.expected), c.match) << c.actual << " ~ " << c.expected;
}

// A fresh game per test with one clickable node, B, whose Probe behaviour logs under the label
// "b". The root scale of 0.01 makes its 100-pixel sprite 1 world unit wide.
class AutoplayRun : public ::testing::Test {
protected:
    HeadlessGame game{game_registry(), {}};
    void SetUp() override {
        ASSERT_TRUE(game.load_text(R"({"format": "latchkey-scene-1", "root": {"name": "Root", "scale": [0.01, 0.01, 1],
            "children": [{"name": "B", "sprite": {"color": "#FFFFFF", "size": [100, 100]}, "collider": {},
                          "behaviours": [{"type": "Probe", "label": "b"}]}]}})"));
    }
    // Each call builds a new Autoplay over the same game. What the game has logged, counted or
    // recorded therefore carries over from one script to the next, while the position in the log
    // and in the kit's events starts afresh. The parse check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    AutoplayResult run(const std::string& text) {
        std::vector<ScriptLine> lines;
        std::string error;
        EXPECT_TRUE(parse_script(text, lines, error)) << error;
        Autoplay play(game, ".");
        return play.run(lines);
    }
};

// One click logs "b down" before "b click". Each "expect log" searches after the previous match,
// so the two expectations must stand in that order.
TEST_F(AutoplayRun, PassingScript) {
    auto r = run("frames 1\nclick B\nexpect log \"b down\"\nexpect log \"b click\"\nexpect field B Probe.clicks 1\n"
                 "expect world B position 0 0\nexpect collider B enabled\nwait 0.5\nexpect no-log \"b drag\"\n");
    EXPECT_TRUE(r.ok) << r.message;
}

TEST_F(AutoplayRun, FailureNamesTheLineAndWhatWasFound) {
    struct Case { const char* script; const char* message; };
    // The cases share one game, so their order matters: the second finds Probe.clicks at 1 because
    // no earlier case has clicked B. Another click placed above it would change the expected
    // message.
    const Case cases[] = {
        {"frames 1\nexpect log \"b click\"", "line 2: expect log \"b click\": no log line \"b click\" after the previous match"},
        {"click B\nexpect field B Probe.clicks 2", "line 2: expect field B Probe.clicks 2: found 1"},
        {"click Nowhere", "line 1: click Nowhere: no node at \"Nowhere\""},
        {"expect state Probe.nothing 1", "line 1: expect state Probe.nothing 1: no class-wide field Probe.nothing"},
        {"jump B", "line 1: jump B: unknown command \"jump\""},
        {"call B Probe.fly_fun", "line 1: call B Probe.fly_fun: Trying to invoke Probe.fly_fun: no such operation"},
        {"expect ad banner seen", "line 1: expect ad banner seen: expected \"shown\" or \"not-shown\" after the ad"},
        {"expect ad interstitial", "line 1: expect ad interstitial: no ad \"interstitial\"; none since the previous one"},
    };
    for (auto& c : cases) {
        auto r = run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        // Only the start of the message is compared, so it may go on with further detail after the
        // expected text.
        EXPECT_EQ(r.message.substr(0, std::string(c.message).size()), c.message) << r.message;
    }
}

// "expect ad" and "expect dialog" hold for any request; "shown" and
// "not-shown" also ask whether the kit could show it.
TEST_F(AutoplayRun, KitExpectationsTellAskedFromShown) {
    // The first interstitial is asked for with none loaded and recorded as not shown; the second
    // follows a load and is shown. The dialog comes after set_no_popup, so it is on record but not
    // shown.
    HeadlessKit& kit = game.platform().kit();
    kit.show_interstitial();
    kit.set_interstitial_loaded(true);
    kit.show_interstitial();
    kit.set_no_popup(true);
    kit.show_dialog("Exit Game", "", "Yes", "No", nullptr);
    struct Case { const char* script; bool ok; };
    // The record holds two interstitials, not-shown then shown. Expecting them in the reverse
    // order fails, and so does expecting "shown" twice, since one event cannot satisfy two
    // expectations.
    const Case cases[] = {
        {"expect ad interstitial\nexpect ad interstitial", true},
        {"expect ad interstitial not-shown\nexpect ad interstitial shown", true},
        {"expect ad interstitial shown\nexpect ad interstitial not-shown", false},
        {"expect ad interstitial shown\nexpect ad interstitial shown", false},
        {"expect dialog \"Exit Game\"", true},
        {"expect dialog \"Exit Game\" not-shown", true},
        {"expect dialog \"Exit Game\" shown", false},
    };
    for (auto& c : cases) EXPECT_EQ(run(c.script).ok, c.ok) << c.script;
}

} // namespace
} // namespace lk
