#pragma once
#include <functional>
#include <string>

namespace lk {

// An embedded browser page over the game (news, more games).
class WebView {
public:
    virtual ~WebView() = default;
    // Loads a page; messages are accepted from its origin only from now on.
    virtual void load(const std::string& url) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() = 0;
    // Receives paths the loaded page sends (e.g. "close", "open/room2").
    virtual void set_message_listener(std::function<void(const std::string& path)> listener) = 0;
};

} // namespace lk
