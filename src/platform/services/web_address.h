#pragma once
// Strict parsing of absolute http(s) addresses. Anything the game hands to
// a browser or compares as an origin goes through here, so a malformed or
// hostile string ("javascript:...", "https://a.com.evil.test") cannot pass
// as something it is not. Hosts follow the browser's rules (a host ending in
// a number is an IPv4 address or nothing); in the web build the page's own
// URL parser must accept the address too.
#include <optional>
#include <string>
#include <string_view>

namespace lk {

struct WebAddress {
    std::string scheme;  // "http" or "https", lower case
    // As a browser's URL parser reads it: lower case, an IPv4 address in
    // dotted decimal (0x7f.1 is 127.0.0.1), an IPv6 literal in brackets in
    // its shortest form.
    std::string host;
    int port = 0;        // explicit port, or the scheme's default
    std::string rest;    // path, query and fragment as written (may be empty)
};

std::optional<WebAddress> parse_web_address(std::string_view url);

// True only for a well-formed absolute http: or https: address.
bool is_web_address(std::string_view url);

// "scheme://host[:port]" with the default port left out; nullopt if not a web address.
std::optional<std::string> web_origin(std::string_view url);

// Scheme, host and port are all equal; never a prefix or substring match.
bool same_origin(std::string_view a, std::string_view b);

} // namespace lk
