#pragma once
#include <string>
#include <vector>

namespace lk {

// The web page that hosts the web build.
class HostPage {
public:
    virtual ~HostPage() = default;
    // Runs a script in the page; fire and forget.
    virtual void eval_script(const std::string& script) = 0;
    // Calls a function the page registered on its bridge object, with string arguments.
    virtual void call_bridge(const std::string& name, const std::vector<std::string>& args) = 0;
};

} // namespace lk
