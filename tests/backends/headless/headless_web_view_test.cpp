#include "backends/headless/headless_web_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lk {
namespace {

class HeadlessWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.set_message_listener([this](const std::string& path) { got_.push_back(path); });
    }

    CompletionQueue queue_;
    HeadlessWebView view_{queue_};
    std::vector<std::string> got_;
};

TEST_F(HeadlessWebViewTest, OnlyTheLoadedPagesOriginIsHeard) {
    view_.load("https://example.com/news/index.html");
    view_.page_message("close");
    view_.foreign_message("https://example.com", "same-origin");
    for (const char* origin : {"https://example.com.evil.test", "https://evil.test", "http://example.com",
                               "https://example.com:8443", "https://sub.example.com", "null", ""}) {
        view_.foreign_message(origin, "steal");
    }
    EXPECT_TRUE(got_.empty()) << "delivered before the drain";
    queue_.drain();
    EXPECT_EQ(got_, (std::vector<std::string>{"close", "same-origin"}));
    ASSERT_EQ(view_.ignored_messages().size(), 7u);
    EXPECT_EQ(view_.ignored_messages()[0].origin, "https://example.com.evil.test");
    EXPECT_EQ(view_.ignored_messages()[0].path, "steal");
}

TEST_F(HeadlessWebViewTest, LoadingAnotherPageMovesTheTrustedOrigin) {
    view_.page_message("before any load");
    view_.load("https://first.test/");
    view_.load("https://second.test/");
    view_.foreign_message("https://first.test", "old page");
    view_.page_message("new page");
    view_.load("javascript:alert(1)");
    view_.page_message("not a web page");
    queue_.drain();
    EXPECT_EQ(got_, std::vector<std::string>{"new page"});
    EXPECT_EQ(view_.ignored_messages().size(), 3u);
    EXPECT_EQ(view_.loaded_pages(),
              (std::vector<std::string>{"https://first.test/", "https://second.test/", "javascript:alert(1)"}));
}

TEST_F(HeadlessWebViewTest, ShowAndHide) {
    EXPECT_FALSE(view_.visible());
    view_.show();
    EXPECT_TRUE(view_.visible());
    view_.hide();
    EXPECT_FALSE(view_.visible());
}

} // namespace
} // namespace lk
