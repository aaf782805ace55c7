/*
 * Cuts an absolute http or https address into scheme, host, port and rest, and refuses the whole
 * address when one part fails its check. The host is rewritten into a single spelling by the name,
 * IPv4 or IPv6 helpers, so that comparing origins comes down to comparing strings. The yes-or-no
 * check and the origin functions all go through the same parse, so they agree on what counts as an
 * address. No state is kept between calls. In an Emscripten build the host read by the page
 * replaces the one worked out here.
 */
#include "platform/services/web_address.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#ifdef __EMSCRIPTEN__
// In a browser the page's own URL parser decides (library_latchkey.js): 0
// with the host it reads in `out`, -1 when it refuses the address or reads
// another scheme.
extern "C" int lkjs_url_host(const char* url, char* out, int size);
#endif

namespace lk {
namespace {

// Plain ASCII ranges: the answers do not depend on the locale, and bytes from 0x80 up are simply
// no match even where char is signed.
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
        // Both digits must lie inside the string: in "%4" i + 2 equals the size, so it is refused
        // before s[i + 2] is read.
        if (i + 2 >= s.size() || !is_hex(s[i + 1]) || !is_hex(s[i + 2])) return false;
        i += 2;
    }
    return true;
}

// '@' is not in the accepted set. The caller splits at the last '@', so "a@b@host" arrives here as
// "a@b" and is refused; a literal '@' has to be written %40.
bool userinfo_ok(std::string_view s) {
    for (char c : s) {
        if (!(is_unreserved(c) || is_sub_delim(c) || c == ':' || c == '%')) return false;
    }
    return escapes_ok(s);
}

// One part of an IPv4 address as browsers read it: decimal, octal with a
// leading 0, hex with 0x ("0x" alone is 0). Values past 2^32 only need to
// be known as too large.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    unsigned radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        // From here a digit 8 or 9 makes the part invalid, so "010" is 8 but "08" is no number. A
        // lone "0" is too short for this branch and stays decimal.
        radix = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : part) {
        unsigned digit;
        if (is_digit(c)) digit = static_cast<unsigned>(c - '0');
        else if (radix == 16 && is_hex(c)) digit = static_cast<unsigned>(to_lower(c) - 'a' + 10);
        else return std::nullopt;
        if (digit >= radix) return std::nullopt;
        // The cap keeps a long run of digits from wrapping round to a small, valid-looking value.
        // It lies above 2^32, so a capped part still fails the range checks in ipv4_dotted, and
        // 2^40 * 16 + 15 still fits in 64 bits.
        value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t{1} << 40);
    }
    return value;
}

// A host whose last label is a number is an IPv4 address to a browser,
// whatever its other labels are ("a.0x7f" is no name, and no address).
bool ends_in_number(std::string_view host) {
    std::size_t dot = host.rfind('.');
    std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    if (last.empty()) return false;
    // All-digit labels count even when ipv4_number refuses them: "a.08" is bad octal, yet it must
    // go to ipv4_dotted and fail there instead of passing as a name.
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    return digits || ipv4_number(last).has_value();
}

// One to four parts, every one but the last below 256, the last filling
// the bytes left: 127.1, 0x7f.1, 0177.0.0.1 and 2130706433 are all 127.0.0.1.
std::optional<std::string> ipv4_dotted(std::string_view host) {
    std::uint64_t parts[4] = {};
    std::size_t count = 0, start = 0;
    while (true) {
        // Checked before the store, so a fifth part never writes past the array.
        if (count == 4) return std::nullopt;
        std::size_t dot = host.find('.', start);
        std::size_t end = dot == std::string_view::npos ? host.size() : dot;
        auto value = ipv4_number(host.substr(start, end - start));
        if (!value) return std::nullopt;
        parts[count++] = *value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    std::uint64_t address = parts[count - 1];
    if (address >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > 255) return std::nullopt;
        // Leading parts fill the bytes from the top: in "127.1" the 127 is shifted by 24 bits and
        // added to the last part, 1, giving 127.0.0.1.
        address += parts[i] << (8 * (3 - i));
    }
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) out += '.';
        out += std::to_string((address >> shift) & 0xff);
    }
    return out;
}

// DNS-style name: dot-separated labels of letters, digits and inner hyphens.
bool reg_name_ok(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    // The "<=" gives a trailing dot one more round: for "a." start reaches 2, the size, the label
    // there is empty, and the name is refused.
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
    return true;
}

// The inside of "[...]": eight 16-bit pieces, one "::" for a run of zeros,
// an IPv4 tail in plain decimal in place of the last two. Written back as
// browsers write it: lower-case hex, the first longest run of zeros as "::".
std::optional<std::string> ipv6_canonical(std::string_view in) {
    std::uint16_t pieces[8] = {};
    int index = 0;
    int compress = -1;
    std::size_t i = 0;
    // Reads past the end give NUL, which is no hex digit, dot or colon, so the tests below need no
    // bounds check of their own.
    auto at = [&](std::size_t k) { return k < in.size() ? in[k] : '\0'; };
    if (at(0) == ':') {
        if (at(1) != ':') return std::nullopt;
        i = 2;
        // One zero piece is set aside for the "::", and compress is the index just after it, where
        // the pieces that follow the run begin.
        compress = ++index;
    }
    while (i < in.size()) {
        if (index == 8) return std::nullopt;
        if (in[i] == ':') {
            // The colon that ends a piece is consumed along with that piece, so a colon seen here
            // is the second of a "::". Only one such run may occur, otherwise the lengths of the
            // two would be ambiguous.
            if (compress >= 0) return std::nullopt;
            ++i;
            compress = ++index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && is_hex(at(i))) {
            char c = to_lower(in[i]);
            value = value * 16 + static_cast<unsigned>(is_digit(c) ? c - '0' : c - 'a' + 10);
            ++i;
            ++length;
        }
        if (at(i) == '.') {
            // An IPv4 tail takes two pieces, so it can start no later than index 6, and it needs a
            // digit before its first dot.
            if (length == 0 || index > 6) return std::nullopt;
            // The first decimal part was just read as hex; step back and read it again as decimal.
            i -= length;
            int seen = 0;
            while (i < in.size()) {
                if (seen > 0) {
                    if (in[i] != '.' || seen >= 4) return std::nullopt;
                    ++i;
                }
                if (!is_digit(at(i))) return std::nullopt;
                int part = -1;
                while (is_digit(at(i))) {
                    int digit = in[i] - '0';
                    if (part == 0) return std::nullopt; // no leading zeros
                    part = part < 0 ? digit : part * 10 + digit;
                    if (part > 255) return std::nullopt;
                    ++i;
                }
                // Two decimal parts share a piece, high byte first: 1.2 gives 0x0102. That is why
                // index moves on only after the second and fourth part.
                pieces[index] = static_cast<std::uint16_t>(pieces[index] * 0x100 + part);
                ++seen;
                if (seen == 2 || seen == 4) ++index;
            }
            if (seen != 4) return std::nullopt;
            break;
        }
        if (at(i) == ':') {
            ++i;
            // A single colon at the end has no piece after it. In "1::" another colon still
            // follows, so that form gets through to the "::" branch.
            if (i == in.size()) return std::nullopt;
        } else if (i < in.size()) {
            return std::nullopt;
        }
        pieces[index++] = static_cast<std::uint16_t>(value);
    }
    if (compress >= 0) {
        // Moves the pieces read after the "::" to the end, last one first, leaving zeros in the
        // gap. "1::2" is read as 1,0,2 with compress 2 and index 3, so one swap takes the 2 from
        // slot 2 to slot 7.
        int swaps = index - compress;
        for (int k = 7; k != 0 && swaps > 0; --k, --swaps) std::swap(pieces[k], pieces[compress + swaps - 1]);
    } else if (index != 8) {
        return std::nullopt;
    }

    // Starting at length 1 means a single zero piece is never shortened, and the strict comparison
    // below keeps the first of two equally long runs. Without a run, run_at stays -1 and matches
    // no piece.
    int run_at = -1, run_len = 1;
    for (int k = 0; k < 8;) {
        int len = 0;
        while (k + len < 8 && pieces[k + len] == 0) ++len;
        if (len > run_len) {
            run_at = k;
            run_len = len;
        }
        k += len ? len : 1;
    }
    static const char* const kHex = "0123456789abcdef";
    std::string out = "[";
    for (int k = 0; k < 8; ++k) {
        if (k == run_at) {
            // After an earlier piece its own ':' is already written, so one more completes the
            // "::"; at the start both are needed.
            out += k == 0 ? "::" : ":";
            k += run_len - 1;
            continue;
        }
        bool digit = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned nibble = (pieces[k] >> shift) & 0xf;
            // Leading zeros are dropped, but the last nibble is always written so that a zero
            // piece prints as "0".
            if (nibble || digit || shift == 0) {
                out += kHex[nibble];
                digit = true;
            }
        }
        if (k != 7) out += ':';
    }
    return out + "]";
}

// The host as the browser's URL parser reads it, or nullopt where that
// parser refuses it (or where we are stricter: plain LDH names only).
std::optional<std::string> canonical_host(std::string_view host) {
    if (!host.empty() && host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return std::nullopt;
        return ipv6_canonical(host.substr(1, host.size() - 2));
    }
    if (!reg_name_ok(host)) return std::nullopt;
    std::string name = lower(host);
    // The result is final even when it is nullopt: a host ending in a number never falls back to
    // being a name.
    if (ends_in_number(name)) return ipv4_dotted(name);
    return name;
}

bool parse_port(std::string_view digits, int* port) {
    // Five digits at most keep value within 99999, so it cannot overflow. "00080" is accepted as
    // 80, and *port is left alone on failure.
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
        // char may be signed; without the cast, bytes from 0x80 up could be negative and the range
        // test would not tell them from control characters.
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
    // Both slashes are required, so "http:a.com" is refused.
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
    // A bracketed literal has colons of its own, so the port is looked for only after the ']'.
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
    } else {
        // The first colon splits, so in "a.com:80:90" the port text is "80:90", which parse_port
        // refuses.
        std::size_t port_colon = authority.find(':');
        if (port_colon != std::string_view::npos) {
            host = authority.substr(0, port_colon);
            port_text = authority.substr(port_colon + 1);
            has_port = true;
        }
    }
    auto canonical = canonical_host(host);
    if (!canonical) return std::nullopt;
    // has_port tells "a.com:" from "a.com": the first has an empty port and is refused, the second
    // keeps the scheme's default.
    if (has_port && !parse_port(port_text, &out.port)) return std::nullopt;
    if (!rest_ok(rest)) return std::nullopt;

    out.host = std::move(*canonical);
    out.rest = std::string(rest);
#ifdef __EMSCRIPTEN__
    char page_host[320];
    // A string_view need not end in NUL, hence the copy. The checks above let no NUL through, so
    // the C string holds the whole address.
    if (lkjs_url_host(std::string(url).c_str(), page_host, sizeof page_host) != 0) return std::nullopt;
    out.host = page_host;
#endif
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
    // Both must have parsed: two empty optionals would compare equal, and two invalid addresses
    // would then count as one origin.
    return origin_a && origin_b && *origin_a == *origin_b;
}

} // namespace lk
