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
    // Calls a function the page registered on its bridge object, with string
    // arguments; fire and forget. The game calls SyncFiles after every save
    // and gd_ad_fun, a4g_ad_fun, adinplay_ad_fun, cpm_ad_fun for ads, all
    // without arguments. The page calls back only through Global.vexa_call.
    virtual void call_bridge(const std::string& name, const std::vector<std::string>& args) = 0;
};

} // namespace lk
