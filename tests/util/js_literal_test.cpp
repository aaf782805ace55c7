// Text pasted into host-page scripts stays one string literal.
#include <gtest/gtest.h>

#include <string>

#include "util/js_literal.h"

namespace lk::test {
namespace {

// The result carries its own single quotes. Both kinds of quote are escaped, and < becomes \x3c,
// so neither a closing script tag nor a comment opener survives in the page.
TEST(JsLiteral, EscapesEverythingThatCouldEndTheStringOrTheScript) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"https://games.example.com/a?b=1&c=2#d", "'https://games.example.com/a?b=1&c=2#d'"},
        {"", "''"},
        {"');alert(1)//", "'\\');alert(1)//'"},
        {"\");alert(1)//", "'\\\");alert(1)//'"},
        {"a\\", "'a\\\\'"},
        {"\\'", "'\\\\\\''"},
        {"</script><script>alert(1)</script>", "'\\x3c/script>\\x3cscript>alert(1)\\x3c/script>'"},
        {"<!--", "'\\x3c!--'"},
        {"a\nb\rc\td", "'a\\nb\\rc\\td'"},
        {std::string("a\0b", 3), "'a\\x00b'"},
        {"\x01\x1f\x7f", "'\\x01\\x1f\\x7f'"},
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "'a\\u2028b\\u2029'"},
        {"caf\xc3\xa9", "'caf\\u00e9'"},
        {"\xf0\x9f\x98\x80", "'\\ud83d\\ude00'"},
        {"\xff", "'\\ufffd'"},
        {"\xc0\xaf", "'\\ufffd\\ufffd'"},          // overlong '/'
        {"\xed\xa0\x80", "'\\ufffd\\ufffd\\ufffd'"}, // a lone surrogate
        {"\xe2\x80", "'\\ufffd\\ufffd'"},            // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(js_string_literal(c.in), c.out) << c.in;
}

} // namespace
} // namespace lk::test
