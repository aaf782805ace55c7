#include "platform/services/web_address.h"

#include <cstddef>

namespace lk {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_lower(c);
    return out;
}

bool is_unreserved(char c) {
    return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool is_sub_delim(char c) {
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

// Every '%' must start a two-digit hex escape.
bool escapes_ok(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        if (i + 2 >= s.size() || !is_hex(s[i + 1]) || !is_hex(s[i + 2])) return false;
        i += 2;
    }
    return true;
}

bool userinfo_ok(std::string_view s) {
    for (char c : s) {
        if (!(is_unreserved(c) || is_sub_delim(c) || c == ':' || c == '%')) return false;
    }
    return escapes_ok(s);
}

bool ipv4_ok(std::string_view host) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = host.find('.', start);
        std::size_t end = dot == std::string_view::npos ? host.size() : dot;
        std::string_view part = host.substr(start, end - start);
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (!is_digit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

// DNS-style name: dot-separated labels of letters, digits and inner hyphens.
bool reg_name_ok(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        std::size_t end = dot == std::string_view::npos ? host.size() : dot;
        std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63) return false;
        if (label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!(is_alpha(c) || is_digit(c) || c == '-')) return false;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // No top-level domain is numeric; browsers read such a host as IPv4, so it must be one.
    std::size_t last_dot = host.rfind('.');
    std::string_view last = last_dot == std::string_view::npos ? host : host.substr(last_dot + 1);
    bool numeric = true;
    for (char c : last) numeric = numeric && is_digit(c);
    return !numeric || ipv4_ok(host);
}

// "[...]" with hex digits, colons and an optional embedded IPv4 tail.
bool ipv6_literal_ok(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    std::string_view inner = host.substr(1, host.size() - 2);
    bool colon = false;
    for (char c : inner) {
        if (c == ':') colon = true;
        else if (!(is_hex(c) || c == '.')) return false;
    }
    return colon;
}

bool parse_port(std::string_view digits, int* port) {
    if (digits.empty() || digits.size() > 5) return false;
    int value = 0;
    for (char c : digits) {
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

// Path, query and fragment: printable ASCII without the characters that
// browsers re-interpret or that never appear unescaped in an address.
bool rest_ok(std::string_view rest) {
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return false;
    for (char c : rest) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
        if (c == '\\' || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' ||
            c == '|' || c == '^')
            return false;
    }
    return escapes_ok(rest);
}

} // namespace

std::optional<WebAddress> parse_web_address(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    WebAddress out;
    out.scheme = lower(url.substr(0, colon));
    if (out.scheme == "http") out.port = 80;
    else if (out.scheme == "https") out.port = 443;
    else return std::nullopt;

    std::string_view after = url.substr(colon + 1);
    if (after.substr(0, 2) != "//") return std::nullopt;
    after.remove_prefix(2);

    std::size_t auth_end = after.find_first_of("/?#");
    if (auth_end == std::string_view::npos) auth_end = after.size();
    std::string_view authority = after.substr(0, auth_end);
    std::string_view rest = after.substr(auth_end);

    // Userinfo is tolerated, but only what follows the last '@' names the host.
    std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        if (!userinfo_ok(authority.substr(0, at))) return std::nullopt;
        authority.remove_prefix(at + 1);
    }

    std::string_view host = authority;
    std::string_view port_text;
    bool has_port = false;
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view tail = authority.substr(close + 1);
        if (!tail.empty()) {
            if (tail.front() != ':') return std::nullopt;
            port_text = tail.substr(1);
            has_port = true;
        }
        if (!ipv6_literal_ok(host)) return std::nullopt;
    } else {
        std::size_t port_colon = authority.find(':');
        if (port_colon != std::string_view::npos) {
            host = authority.substr(0, port_colon);
            port_text = authority.substr(port_colon + 1);
            has_port = true;
        }
        if (!reg_name_ok(host)) return std::nullopt;
    }
    if (has_port && !parse_port(port_text, &out.port)) return std::nullopt;
    if (!rest_ok(rest)) return std::nullopt;

    out.host = lower(host);
    out.rest = std::string(rest);
    return out;
}

bool is_web_address(std::string_view url) { return parse_web_address(url).has_value(); }

std::optional<std::string> web_origin(std::string_view url) {
    auto address = parse_web_address(url);
    if (!address) return std::nullopt;
    std::string origin = address->scheme + "://" + address->host;
    int default_port = address->scheme == "https" ? 443 : 80;
    if (address->port != default_port) origin += ":" + std::to_string(address->port);
    return origin;
}

bool same_origin(std::string_view a, std::string_view b) {
    auto origin_a = web_origin(a);
    auto origin_b = web_origin(b);
    return origin_a && origin_b && *origin_a == *origin_b;
}

} // namespace lk
