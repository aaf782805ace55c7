#pragma once
#include <string>
#include <vector>

namespace lk {

// The web page that hosts the web build.
class HostPage {
public:
    virtual ~HostPage() = default;
    // Opens a web address in a new tab of the page's browser, without an
    // opener; the address goes as a value, never inside script text. Fire
    // and forget; anything failing is_web_address is ignored.
    virtual void open_in_new_tab(const std::string& url) = 0;
    // Calls a function the page registered on its bridge object, with string
    // arguments; fire and forget. The game calls SyncFiles after every save
    // and gd_ad_fun, a4g_ad_fun, adinplay_ad_fun, cpm_ad_fun for ads, all
    // without arguments. The page calls back only through Global.vexa_call.
    virtual void call_bridge(const std::string& name, const std::vector<std::string>& args) = 0;
};

} // namespace lk
