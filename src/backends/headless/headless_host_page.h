#pragma once
#include <string>
#include <vector>

#include "platform/services/host_page.h"

namespace lk {

struct BridgeCall {
    std::string name;
    std::vector<std::string> args;
};

// Records what the game asks of the page; the page never answers on its own.
class HeadlessHostPage : public HostPage {
public:
    void eval_script(const std::string& script) override { scripts_.push_back(script); }
    void call_bridge(const std::string& name, const std::vector<std::string>& args) override {
        bridge_calls_.push_back({name, args});
    }

    const std::vector<std::string>& scripts() const { return scripts_; }
    const std::vector<BridgeCall>& bridge_calls() const { return bridge_calls_; }

private:
    std::vector<std::string> scripts_;
    std::vector<BridgeCall> bridge_calls_;
};

} // namespace lk
