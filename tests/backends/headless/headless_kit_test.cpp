#include "backends/headless/headless_kit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lk {
namespace {

// kinds() and shown() each pull one field out of the events, so that a whole sequence can be
// compared at once.
class HeadlessKitTest : public ::testing::Test {
protected:
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& e : kit_.events()) out.push_back(e.kind);
        return out;
    }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (const auto& e : kit_.events()) out.push_back(e.shown);
        return out;
    }

    // Must come before kit_, which takes it when constructed.
    CompletionQueue queue_;
    HeadlessKit kit_{queue_};
};

// Every request is on record; only a loaded ad is shown, and it is used up.
TEST_F(HeadlessKitTest, AdsShowOnlyWhenLoadedAndAreUsedUp) {
    // Asking for a load does not make an ad available here; only the set_..._loaded calls do. Both
    // shows below are therefore recorded as not shown.
    kit_.init();
    kit_.load_interstitial();
    kit_.load_rewarded();
    EXPECT_FALSE(kit_.interstitial_loaded());
    EXPECT_FALSE(kit_.rewarded_loaded());
    kit_.show_interstitial();
    kit_.show_rewarded();
    EXPECT_FALSE(kit_.rewarded_showing());

    // One loaded ad and two requests: the first uses it up, the second is not shown.
    kit_.set_interstitial_loaded(true);
    kit_.show_interstitial();
    kit_.show_interstitial();
    EXPECT_FALSE(kit_.interstitial_loaded());
    // A second rewarded ad cannot start over the one on screen.
    kit_.set_rewarded_loaded(true);
    kit_.show_rewarded();
    kit_.set_rewarded_loaded(true);
    kit_.show_rewarded();
    // The refused request did not use up the second ad.
    EXPECT_TRUE(kit_.rewarded_loaded());
    EXPECT_EQ(kinds(), (std::vector<std::string>{"interstitial", "rewarded", "interstitial", "interstitial", "rewarded",
                                                 "rewarded"}));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false, true, false}));
    // Counts calls of load_interstitial(); set_interstitial_loaded() does not add to it.
    EXPECT_EQ(kit_.interstitial_loads(), 1);
}

TEST_F(HeadlessKitTest, RewardedResultReachesTheCurrentListenerOnDrain) {
    std::vector<bool> results;
    // Ignores its argument and pushes false, so a result sent to this old listener would show up
    // as a wrong value.
    kit_.set_rewarded_listener([&](bool) { results.push_back(false); });
    kit_.set_rewarded_loaded(true);
    kit_.show_rewarded();
    EXPECT_TRUE(kit_.rewarded_showing());
    // Ends the ad and queues the result; nothing is delivered until the drain.
    EXPECT_TRUE(kit_.finish_rewarded(true));
    EXPECT_TRUE(results.empty());
    // Replaced before the drain: the game's newest listener gets the result.
    kit_.set_rewarded_listener([&](bool completed) { results.push_back(completed); });
    queue_.drain();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(kit_.finish_rewarded(false)) << "no rewarded ad is showing";
    queue_.drain();
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(HeadlessKitTest, DialogsCallBackOnDrainAndNoPopupRecordsThemAsNotShown) {
    std::vector<int> pressed;
    kit_.show_dialog("Quit?", "Progress is saved.", "Stay", "Quit", [&](int b) { pressed.push_back(b); });
    ASSERT_EQ(kit_.open_dialogs().size(), 1u);
    EXPECT_EQ(kit_.open_dialogs()[0].button1, "Quit");
    // Buttons are numbered from 0 in the order of the labels, so 1 is "Quit".
    EXPECT_TRUE(kit_.answer_dialog(1));
    EXPECT_TRUE(pressed.empty());
    queue_.drain();
    EXPECT_EQ(pressed, std::vector<int>{1});
    // The answer closed the dialog, so there is none left to answer.
    EXPECT_FALSE(kit_.answer_dialog(0));

    kit_.set_no_popup(true);
    EXPECT_FALSE(kit_.show_dialog("Rate us", "", "No", "Yes", [&](int b) { pressed.push_back(b); }));
    EXPECT_TRUE(kit_.open_dialogs().empty());
    EXPECT_FALSE(kit_.answer_dialog(0));
    queue_.drain();
    // Still the single press from the first dialog: one that was not shown never calls back.
    EXPECT_EQ(pressed.size(), 1u);
    ASSERT_EQ(kit_.events().size(), 2u);
    EXPECT_EQ(kit_.events()[0].text, "Quit?");
    EXPECT_EQ(kit_.events()[1].text, "Rate us");
    EXPECT_EQ(shown(), (std::vector<bool>{true, false}));
}

// Requests without a text of their own are recorded with an empty one, and a shared image goes by
// its caption.
TEST_F(HeadlessKitTest, RecordsRequestsInOrder) {
    auto image = std::make_shared<Texture>();
    kit_.show_banner();
    kit_.show_toast("Saved");
    kit_.share_text("I escaped!");
    kit_.share_image(image, "Look");
    kit_.request_review();
    kit_.hide_banner();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"banner", ""}, {"toast", "Saved"}, {"share", "I escaped!"},
        {"share", "Look"}, {"review", ""}, {"banner_hide", ""}};
    ASSERT_EQ(kit_.events().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(kit_.events()[i].kind, expected[i].first) << i;
        EXPECT_EQ(kit_.events()[i].text, expected[i].second) << i;
    }
    EXPECT_FALSE(kit_.banner_visible());
    ASSERT_EQ(kit_.shared_images().size(), 1u);
    // Compares pointers: the kit must hold the very texture that was shared.
    EXPECT_EQ(kit_.shared_images()[0], image);
}

} // namespace
} // namespace lk
