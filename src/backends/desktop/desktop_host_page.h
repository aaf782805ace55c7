#pragma once
// The hosting web page, simulated for `--as web` in the window: bridge calls
// and scripts are written to stderr, and the one script shape the game uses
// to open a new tab goes to the url opener. No script is ever run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless_host_page.h"

namespace lk {

class UrlOpener;

// The address of exactly `window.open(LITERAL, '_blank', 'noopener,noreferrer')`
// with LITERAL a single-quoted JS string as js_string_literal writes it;
// nullopt for any other text.
std::optional<std::string> new_tab_address(std::string_view script);

class DesktopHostPage : public HeadlessHostPage {
public:
    explicit DesktopHostPage(UrlOpener& opener) : opener_(opener) {}
    void eval_script(const std::string& script) override;
    void call_bridge(const std::string& name, const std::vector<std::string>& args) override;

private:
    UrlOpener& opener_;
};

} // namespace lk
