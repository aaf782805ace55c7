#include "util/js_literal.h"

#include <cstdint>
#include <cstdio>

namespace lk {
namespace {

void append_hex(std::string& out, const char* prefix, unsigned value, int digits) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%0*x", digits, value);
    out += prefix;
    out += buf;
}

void append_code_unit(std::string& out, std::uint32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        append_hex(out, "\\u", 0xD800 + (cp >> 10), 4);
        append_hex(out, "\\u", 0xDC00 + (cp & 0x3FF), 4);
    } else {
        append_hex(out, "\\u", cp, 4);
    }
}

// Decodes one UTF-8 sequence at s[i]; false for an invalid or overlong one.
bool decode(std::string_view s, std::size_t& i, std::uint32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    int extra;
    std::uint32_t min;
    // Leads C0 and C1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) extra = 1, cp = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, cp = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, cp = lead & 0x07, min = 0x10000;
    else return false;
    // The last continuation byte has to lie inside the text, so a sequence cut off at the end is
    // refused before any read past it.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + static_cast<std::size_t>(k));
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // Stops on the sequence's last byte, because the caller's loop adds the final step itself.
    i += static_cast<std::size_t>(extra);
    return true;
}

} // namespace

std::string js_string_literal(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '\'';
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            std::uint32_t cp = 0;
            if (decode(utf8, i, cp)) append_code_unit(out, cp);
            else out += "\\ufffd";
            continue;
        }
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // With no raw '<' in the output, neither </script> nor <!-- can appear in it.
        case '<': out += "\\x3c"; break;
        default:
            if (c < 0x20 || c == 0x7F) append_hex(out, "\\x", c, 2);
            else out += static_cast<char>(c);
        }
    }
    out += '\'';
    return out;
}

} // namespace lk
