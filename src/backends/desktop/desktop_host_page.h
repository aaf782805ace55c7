#pragma once
// The hosting web page, simulated for `--as web` in the window: bridge calls
// and new tabs are written to stderr, and a new tab's address goes to the
// url opener. Nothing is ever run as script.
#include <string>
#include <vector>

#include "backends/headless/headless_host_page.h"

namespace lk {

class UrlOpener;

class DesktopHostPage : public HeadlessHostPage {
public:
    explicit DesktopHostPage(UrlOpener& opener) : opener_(opener) {}
    void open_in_new_tab(const std::string& url) override;
    void call_bridge(const std::string& name, const std::vector<std::string>& args) override;

private:
    UrlOpener& opener_;
};

} // namespace lk
