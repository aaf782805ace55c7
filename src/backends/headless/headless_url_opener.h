#pragma once
#include <string>
#include <vector>

#include "platform/services/url_opener.h"
#include "platform/services/web_address.h"

namespace lk {

// Records what a real back end would open, and what it would refuse.
class HeadlessUrlOpener : public UrlOpener {
public:
    void open_url(const std::string& url) override {
        (is_web_address(url) ? opened_ : refused_).push_back(url);
    }

    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& refused() const { return refused_; }

private:
    std::vector<std::string> opened_;
    std::vector<std::string> refused_;
};

} // namespace lk
