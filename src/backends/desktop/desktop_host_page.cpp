#include "backends/desktop/desktop_host_page.h"

#include <cstdio>
#include <string_view>

#include "platform/services/url_opener.h"

namespace lk {

namespace {

// The text as one printable line for the log.
std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

void DesktopHostPage::open_in_new_tab(const std::string& url) {
    HeadlessHostPage::open_in_new_tab(url);
    std::fprintf(stderr, "latchkey: host page: new tab %s\n", printable(url).c_str());
    // The opener checks the address itself; it opens only http(s).
    opener_.open_url(url);
}

void DesktopHostPage::call_bridge(const std::string& name, const std::vector<std::string>& args) {
    HeadlessHostPage::call_bridge(name, args);
    std::string line = name + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + printable(args[i]);
    std::fprintf(stderr, "latchkey: host page: bridge %s)\n", printable(line).c_str());
}

} // namespace lk
