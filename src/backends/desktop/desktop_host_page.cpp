#include "backends/desktop/desktop_host_page.h"

#include <cstdint>
#include <cstdio>

#include "platform/services/url_opener.h"

namespace lk {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool read_hex(std::string_view s, size_t& i, int digits, std::uint32_t& out) {
    out = 0;
    for (int k = 0; k < digits; ++k, ++i) {
        if (i >= s.size() || hex_value(s[i]) < 0) return false;
        out = out * 16 + static_cast<std::uint32_t>(hex_value(s[i]));
    }
    return true;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A single-quoted literal starting at s[i]; i ends past the closing quote.
std::optional<std::string> read_literal(std::string_view s, size_t& i) {
    if (i >= s.size() || s[i] != '\'') return std::nullopt;
    ++i;
    std::string out;
    while (i < s.size()) {
        char c = s[i++];
        if (c == '\'') return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= s.size()) return std::nullopt;
        char e = s[i++];
        std::uint32_t cp = 0;
        switch (e) {
        case '\\': out += '\\'; break;
        case '\'': out += '\''; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            if (!read_hex(s, i, 2, cp)) return std::nullopt;
            append_utf8(out, cp);
            break;
        case 'u': {
            if (!read_hex(s, i, 4, cp)) return std::nullopt;
            if (cp >= 0xD800 && cp < 0xDC00) {
                std::uint32_t low = 0;
                if (s.substr(i, 2) != "\\u") return std::nullopt;
                i += 2;
                if (!read_hex(s, i, 4, low) || low < 0xDC00 || low >= 0xE000) return std::nullopt;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp < 0xE000) {
                return std::nullopt;
            }
            append_utf8(out, cp);
            break;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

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

std::optional<std::string> new_tab_address(std::string_view script) {
    constexpr std::string_view kHead = "window.open(";
    constexpr std::string_view kTail = ", '_blank', 'noopener,noreferrer')";
    if (script.substr(0, kHead.size()) != kHead) return std::nullopt;
    size_t i = kHead.size();
    auto address = read_literal(script, i);
    if (!address || script.substr(i) != kTail) return std::nullopt;
    return address;
}

void DesktopHostPage::eval_script(const std::string& script) {
    HeadlessHostPage::eval_script(script);
    std::fprintf(stderr, "latchkey: host page: script %s\n", printable(script).c_str());
    // The opener checks the address itself; it opens only http(s).
    if (auto address = new_tab_address(script)) opener_.open_url(*address);
}

void DesktopHostPage::call_bridge(const std::string& name, const std::vector<std::string>& args) {
    HeadlessHostPage::call_bridge(name, args);
    std::string line = name + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + printable(args[i]);
    std::fprintf(stderr, "latchkey: host page: bridge %s)\n", printable(line).c_str());
}

} // namespace lk
