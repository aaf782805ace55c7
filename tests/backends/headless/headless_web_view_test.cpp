/*
 * Feeds messages and navigations into the fake web view as a page would and checks which of them
 * reach the game's listeners. A message is matched against the origin of the newest open view,
 * then its delivery or refusal waits in the CompletionQueue until drain() runs. Tests therefore
 * send first, drain second and look at the recorded lists last. Closing a view between sending and
 * draining drops what was queued for it.
 */
#include "backends/headless/headless_web_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lk {
namespace {

class HeadlessWebViewTest : public ::testing::Test {
protected:
    // A view with listeners that record what reached the game.
    std::unique_ptr<WebPage> open(const std::string& url) {
        // The listeners capture the fixture, which outlives the test body and so the page returned
        // to it. An empty url leaves the view without a loaded page.
        auto page = service_.create();
        page->set_message_listener([this](const std::string& path) { got_.push_back(path); });
        page->set_refused_listener([this](const std::string& origin) { refused_.push_back(origin); });
        if (!url.empty()) page->load(url);
        return page;
    }

    // Declared before service_, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    CompletionQueue queue_;
    HeadlessWebView service_{queue_};
    std::vector<std::string> got_;
    std::vector<std::string> refused_;
};

TEST(WebMessageLink, OnlyTheMessageSchemeIsAMessage) {
    struct Case {
        const char* link;
        bool message;
        const char* path;
    } cases[] = {
        {"latchkey://home", true, "home"},
        {"latchkey://ad_start", true, "ad_start"},
        {"latchkey://", true, ""},
        {"latchkey://Home/x?y=1", true, "Home/x?y=1"},
        {"https://games.example.com/home", false, ""},
        {"latchkey:home", false, ""},
        {"Latchkey://home", false, ""},
        {" latchkey://home", false, ""},
        {"javascript:latchkey://home", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        auto path = web_message_path(c.link);
        EXPECT_EQ(path.has_value(), c.message) << c.link;
        if (path) {
            EXPECT_EQ(*path, c.path) << c.link;
        }
    }
}

TEST_F(HeadlessWebViewTest, OnlyTheLoadedPagesOriginIsHeard) {
    auto page = open("https://games.example.com/ads/rv.html");
    service_.page_message("reward");
    service_.foreign_message("https://games.example.com", "same-origin");
    // Origins are compared after parsing, so upper case and an explicit 443 still equal the https
    // page loaded above.
    service_.foreign_message("HTTPS://GAMES.EXAMPLE.COM:443", "default port");
    const char* strangers[] = {"https://games.example.com.evil.test", "https://evil.test", "http://games.example.com",
                               "https://games.example.com:8443", "https://sub.games.example.com", "null", ""};
    for (const char* origin : strangers) service_.foreign_message(origin, "home");
    EXPECT_TRUE(got_.empty()) << "delivered before the main loop ran the completions";
    queue_.drain();
    EXPECT_EQ(got_, (std::vector<std::string>{"reward", "same-origin", "default port"}));
    EXPECT_EQ(refused_, std::vector<std::string>(std::begin(strangers), std::end(strangers)));
    // One entry for each of the seven strangers. The bare word "home" was turned into a full
    // message link before it was recorded.
    ASSERT_EQ(service_.ignored_messages().size(), 7u);
    EXPECT_EQ(service_.ignored_messages()[0].link, "latchkey://home");
}

TEST_F(HeadlessWebViewTest, NavigationsThatAreNoMessageLinkStayInThePage) {
    auto page = open("https://games.example.com/ads/rv.html");
    service_.navigate("https://games.example.com", "https://games.example.com/next.html");
    service_.navigate("https://games.example.com", "intent://home");
    queue_.drain();
    EXPECT_TRUE(got_.empty());
    EXPECT_TRUE(refused_.empty());
    // Neither link is a message, so no listener hears of them, not even the refused one, although
    // the origin matched; they are only recorded.
    EXPECT_EQ(service_.ignored_messages().size(), 2u);
}

TEST_F(HeadlessWebViewTest, AViewWithNoWebPageTrustsNoOne) {
    // Kept in a variable so that the view stays open and receives the next message.
    auto never_loaded = open("");
    service_.page_message("home");
    // This newer view takes over the messages from here on. Its address has no web origin, so even
    // its own page's message is refused.
    auto script = open("javascript:alert(1)");
    service_.page_message("home");
    service_.foreign_message("null", "home");
    queue_.drain();
    EXPECT_TRUE(got_.empty());
    // One refusal comes from the view that never loaded and two from the script view; a "null"
    // origin does not match a page without an origin.
    EXPECT_EQ(refused_.size(), 3u);
    EXPECT_EQ(service_.loaded_pages(), std::vector<std::string>{"javascript:alert(1)"});
}

TEST_F(HeadlessWebViewTest, EachViewKeepsItsFramePageAndOrigin) {
    auto first = open("https://first.example.com/a.html");
    first->set_frame(-8000, -8000, 800, 480);
    first->show();
    auto second = open("https://second.example.com/b.html");
    ASSERT_EQ(service_.open_count(), 2);
    // The records come in the order of creation and can still be read after their view is
    // destroyed, as the destroyed flag below needs.
    auto pages = service_.pages();
    EXPECT_EQ(pages[0]->frame, (WebFrame{-8000, -8000, 800, 480}));
    EXPECT_TRUE(pages[0]->shown);
    EXPECT_FALSE(pages[1]->shown);
    EXPECT_EQ(service_.open_page(), pages[1].get());

    // Messages go to the newest open view and are checked against its origin.
    service_.foreign_message("https://first.example.com", "old page");
    // The refusal of "old page" is still queued for this view, so closing it before the drain
    // discards it. The first view becomes the newest open one again.
    second.reset();
    EXPECT_TRUE(pages[1]->destroyed);
    EXPECT_EQ(service_.open_page(), pages[0].get());
    service_.page_message("first again");
    queue_.drain();
    EXPECT_EQ(refused_.size(), 0u) << "the refusal went to a view that is gone";
    EXPECT_EQ(got_, std::vector<std::string>{"first again"});
}

TEST_F(HeadlessWebViewTest, NothingReachesTheGameAfterTheViewIsGone) {
    auto page = open("https://games.example.com/ads/rv.html");
    service_.page_message("reward");
    // "reward" is already queued but not delivered; the drain must find the view gone and skip it.
    page.reset();
    queue_.drain();
    EXPECT_TRUE(got_.empty());
    EXPECT_EQ(service_.open_count(), 0);
    EXPECT_EQ(service_.open_page(), nullptr);
    service_.page_message("home");
    queue_.drain();
    EXPECT_TRUE(got_.empty());
}

TEST_F(HeadlessWebViewTest, AListenerMayCloseItsOwnView) {
    std::unique_ptr<WebPage> page = service_.create();
    page->load("https://games.example.com/ads/rv.html");
    // The listener captures the local page by reference and destroys it from inside its own call.
    // It reads path before the reset and nothing after it.
    page->set_message_listener([&](const std::string& path) {
        got_.push_back(path);
        if (path == "home") page.reset();
    });
    // All three are queued before the drain, so "skip" is dropped only because "home" closed the
    // view while the queue was running.
    for (const char* m : {"reward", "home", "skip"}) service_.page_message(m);
    queue_.drain();
    EXPECT_EQ(got_, (std::vector<std::string>{"reward", "home"}));
}

} // namespace
} // namespace lk
