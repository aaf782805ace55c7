/*
 * Simulates web views in memory, with one shared state record per page. The game holds a page
 * handle that writes the record; the service keeps the record after the handle is gone, so a test
 * can still read a closed page. Navigations go to the newest open page, and message links reach
 * its listeners only through the completion queue.
 */
#include "backends/headless/headless_web_view.h"

#include "platform/services/web_address.h"

namespace lk {

class HeadlessWebPage final : public WebPage {
public:
    HeadlessWebPage(HeadlessWebView& service, std::shared_ptr<HeadlessPageState> state)
        : service_(service), state_(std::move(state)) {}
    // Closing only marks the record; newest_open and deliveries still queued test this flag to
    // skip it.
    ~HeadlessWebPage() override {
        state_->destroyed = true;
        state_->shown = false;
        // The listeners point into the game; nothing may reach them now.
        state_->on_message = nullptr;
        state_->on_refused = nullptr;
    }

    void set_frame(int x, int y, int width, int height) override { state_->frame = {x, y, width, height}; }
    void load(const std::string& url) override {
        service_.loaded_pages_.push_back(url);
        state_->url = url;
        // Replaced on each load. While it is empty, navigate refuses every message link.
        state_->origin = web_origin(url);
    }
    void show() override { state_->shown = true; }
    void set_message_listener(std::function<void(const std::string&)> listener) override {
        state_->on_message = std::move(listener);
    }
    void set_refused_listener(std::function<void(const std::string&)> listener) override {
        state_->on_refused = std::move(listener);
    }

private:
    // Must outlive the page, since load writes into it.
    HeadlessWebView& service_;
    std::shared_ptr<HeadlessPageState> state_;
};

std::unique_ptr<WebPage> HeadlessWebView::create() {
    auto state = std::make_shared<HeadlessPageState>();
    // Stored before the move below, which leaves state null.
    pages_.push_back(state);
    return std::make_unique<HeadlessWebPage>(*this, std::move(state));
}

HeadlessPageState* HeadlessWebView::newest_open() {
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
        if (!(*it)->destroyed) return it->get();
    return nullptr;
}

const HeadlessPageState* HeadlessWebView::open_page() const {
    return const_cast<HeadlessWebView*>(this)->newest_open();
}

int HeadlessWebView::open_count() const {
    int n = 0;
    for (auto& p : pages_) n += p->destroyed ? 0 : 1;
    return n;
}

void HeadlessWebView::page_message(const std::string& path) {
    const HeadlessPageState* page = open_page();
    // With no origin loaded, the empty one sent here makes navigate refuse the link.
    navigate(page && page->origin ? *page->origin : "", std::string(kWebMessagePrefix) + path);
}

void HeadlessWebView::foreign_message(const std::string& origin, const std::string& path) {
    navigate(origin, std::string(kWebMessagePrefix) + path);
}

void HeadlessWebView::navigate(const std::string& origin, const std::string& link) {
    HeadlessPageState* page = newest_open();
    std::optional<std::string> path = web_message_path(link);
    if (!page || !path) {
        // No view to report to, or an ordinary navigation inside the page.
        ignored_.push_back({origin, link});
        return;
    }
    // Weak, so a queued delivery does not keep a dropped record alive.
    std::weak_ptr<HeadlessPageState> target;
    for (auto& p : pages_)
        if (p.get() == page) target = p;
    bool trusted = page->origin && same_origin(origin, *page->origin);
    // Recorded at once, while on_refused runs later and gets the origin, not the path.
    if (!trusted) ignored_.push_back({origin, link});
    // Looked up on delivery: the view may be gone, or have a new listener, by then.
    completions_.post([target, trusted, origin, value = *path] {
        auto state = target.lock();
        if (!state || state->destroyed) return;
        // A copy, because a listener may close its own page, which clears the stored function
        // while it runs.
        auto listener = trusted ? state->on_message : state->on_refused;
        if (listener) listener(trusted ? value : origin);
    });
}

bool HeadlessWebView::copy_records(const HeadlessWebView& from) {
    // Tested before anything is cleared, so a false return leaves this view's records as they
    // were.
    if (from.open_count() > 0) return false;
    pages_.clear();
    for (auto& p : from.pages_) {
        auto page = std::make_shared<HeadlessPageState>(*p);
        page->on_message = nullptr;
        page->on_refused = nullptr;
        pages_.push_back(std::move(page));
    }
    loaded_pages_ = from.loaded_pages_;
    ignored_ = from.ignored_;
    return true;
}

} // namespace lk
