#pragma once
#include "platform/services/url_opener.h"

namespace lk {

// Hands web addresses to the desktop's browser through xdg-open. The address
// is one argv entry of a directly spawned program: no shell ever sees it.
class DesktopUrlOpener : public UrlOpener {
public:
    void open_url(const std::string& url) override;
};

} // namespace lk
