#pragma once
// The web view (Android): HTML pages in frames over the game. A page talks
// to the game by navigating to a message link, "latchkey://PATH"; the view
// does not follow such a link but reports PATH, and only when the link comes
// from the page it loaded (same scheme, host and port as the loaded address,
// compared exactly). Everything else is the page's own business.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lk {

// The message scheme of every web view, with its separator.
inline constexpr std::string_view kWebMessagePrefix = "latchkey://";

// PATH of a message link "latchkey://PATH"; nullopt for any other address.
inline std::optional<std::string> web_message_path(std::string_view link) {
    if (link.substr(0, kWebMessagePrefix.size()) != kWebMessagePrefix) return std::nullopt;
    return std::string(link.substr(kWebMessagePrefix.size()));
}

// One page in one frame. Destroying it closes the page and frees the view;
// nothing it reported is delivered afterwards.
class WebPage {
public:
    virtual ~WebPage() = default;
    // In screen pixels; a frame far outside the screen hides the page while it keeps running.
    virtual void set_frame(int x, int y, int width, int height) = 0;
    // Starts loading; there is no completion. Only http and https addresses load.
    virtual void load(const std::string& url) = 0;
    // Draws the view in its frame at once, without fade or slide.
    virtual void show() = 0;
    // Each message of the loaded page, by its path, on the game's main loop.
    virtual void set_message_listener(std::function<void(const std::string& path)> listener) = 0;
    // A message link the view refused (another origin, or no page loaded),
    // with that origin, on the game's main loop.
    virtual void set_refused_listener(std::function<void(const std::string& origin)> listener) = 0;
};

// The platform's web view service.
class WebView {
public:
    virtual ~WebView() = default;
    // A new view, empty and shown nowhere until it gets a frame, a page and show().
    virtual std::unique_ptr<WebPage> create() = 0;
};

} // namespace lk
