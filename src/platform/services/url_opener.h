#pragma once
#include <string>

namespace lk {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens a web address in the system browser; anything failing is_web_address is ignored.
    virtual void open_url(const std::string& url) = 0;
};

} // namespace lk
