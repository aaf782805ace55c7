#pragma once
// A web view whose pages the test speaks for. It checks message links as a
// device's view must: a link counts only when it is in the message scheme
// and comes from the loaded page's origin.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/completion_queue.h"
#include "platform/services/web_view.h"

namespace lk {

struct WebMessage {
    std::string origin;
    std::string link;
};

struct WebFrame {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WebFrame&) const = default;
};

// What a test can see of one view, also after the view is gone.
struct HeadlessPageState {
    WebFrame frame;
    bool shown = false;
    bool destroyed = false;
    std::string url;                    // the last address asked for
    std::optional<std::string> origin;  // of the loaded page; none until a web address loads
    std::function<void(const std::string&)> on_message;
    std::function<void(const std::string&)> on_refused;
};

class HeadlessWebView : public WebView {
public:
    explicit HeadlessWebView(CompletionQueue& completions) : completions_(completions) {}

    std::unique_ptr<WebPage> create() override;

    // The newest view that is still open navigates to the message link of
    // `path` from its own page.
    void page_message(const std::string& path);
    // The same link from a frame of `origin` (an embedded frame, a redirect).
    void foreign_message(const std::string& origin, const std::string& path);
    // Any navigation of the newest open view: `link` from a frame of `origin`.
    void navigate(const std::string& origin, const std::string& link);

    // Every view ever created, oldest first.
    std::vector<std::shared_ptr<const HeadlessPageState>> pages() const {
        return {pages_.begin(), pages_.end()};
    }
    int open_count() const;
    // The newest view still open; null when none is.
    const HeadlessPageState* open_page() const;
    // Every address asked for, in order, by any view.
    const std::vector<std::string>& loaded_pages() const { return loaded_pages_; }
    // Message links refused, and navigations that were no message link.
    const std::vector<WebMessage>& ignored_messages() const { return ignored_; }

    // For a copy of a game: the records of another view's pages, its own
    // copies of them. False while a page of it is open (its listeners call
    // into the other game).
    bool copy_records(const HeadlessWebView& from);

private:
    friend class HeadlessWebPage;
    HeadlessPageState* newest_open();

    CompletionQueue& completions_;
    std::vector<std::shared_ptr<HeadlessPageState>> pages_;
    std::vector<std::string> loaded_pages_;
    std::vector<WebMessage> ignored_;
};

} // namespace lk
