#pragma once
// Strict parsing of absolute http(s) addresses. Anything the game hands to
// a browser or compares as an origin goes through here, so a malformed or
// hostile string ("javascript:...", "https://a.com.evil.test") cannot pass
// as something it is not.
#include <optional>
#include <string>
#include <string_view>

namespace lk {

struct WebAddress {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // lower case; IPv6 literals keep their brackets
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
