#pragma once
#include <string>
#include <vector>

#include "platform/services/host_page.h"
#include "util/js_literal.h"

namespace lk {

struct BridgeCall {
    std::string name;
    std::vector<std::string> args;
};

// The script a page would run for a new tab, as `expect script` matches it.
inline std::string new_tab_script(const std::string& url) {
    return "window.open(" + js_string_literal(url) + ", '_blank', 'noopener,noreferrer')";
}

// Records what the game asks of the page; the page never answers on its own.
class HeadlessHostPage : public HostPage {
public:
    void open_in_new_tab(const std::string& url) override { scripts_.push_back(new_tab_script(url)); }
    void call_bridge(const std::string& name, const std::vector<std::string>& args) override {
        bridge_calls_.push_back({name, args});
    }

    // Each new tab as the text of its script.
    const std::vector<std::string>& scripts() const { return scripts_; }
    const std::vector<BridgeCall>& bridge_calls() const { return bridge_calls_; }

private:
    std::vector<std::string> scripts_;
    std::vector<BridgeCall> bridge_calls_;
};

} // namespace lk
