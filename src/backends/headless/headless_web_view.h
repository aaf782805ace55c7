#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/completion_queue.h"
#include "platform/services/web_view.h"

namespace lk {

struct WebMessage {
    std::string origin;
    std::string path;
};

// A web view whose page the test speaks for. Messages reach the game only
// when their origin is exactly the loaded page's.
class HeadlessWebView : public WebView {
public:
    explicit HeadlessWebView(CompletionQueue& completions) : completions_(completions) {}

    void load(const std::string& url) override;
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    bool visible() override { return visible_; }
    void set_message_listener(std::function<void(const std::string& path)> listener) override {
        listener_ = std::move(listener);
    }

    // A message from the loaded page itself.
    void page_message(const std::string& path);
    // A message claiming to come from `origin`; anything but the loaded page's origin is ignored.
    void foreign_message(const std::string& origin, const std::string& path);

    const std::vector<std::string>& loaded_pages() const { return loaded_pages_; }
    const std::vector<WebMessage>& ignored_messages() const { return ignored_; }

private:
    void receive(const std::string& origin, const std::string& path);

    CompletionQueue& completions_;
    bool visible_ = false;
    std::optional<std::string> origin_;  // of the loaded page; none if it was not a web address
    std::function<void(const std::string&)> listener_;
    std::vector<std::string> loaded_pages_;
    std::vector<WebMessage> ignored_;
};

} // namespace lk
