#pragma once
// Text as a JavaScript string literal, for scripts the game hands to the host
// page. Whatever the text holds, the literal stays one string: it cannot end
// early, start a new statement or close the <script> element it sits in.
#include <string>
#include <string_view>

namespace lk {

// A single-quoted literal in plain ASCII. Backslash and both quotes are
// escaped, line breaks and other control characters become escapes, '<'
// becomes \x3c, every non-ASCII character a \u escape (U+2028 and U+2029
// included), and bytes that are not valid UTF-8 become \ufffd.
std::string js_string_literal(std::string_view utf8);

} // namespace lk
