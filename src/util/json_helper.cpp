/*
 * Reads a JSON array of objects in one forward pass and hands each object's wanted text members to
 * a callback. read_records walks the list and its objects itself, using Reader as a cursor over
 * the caller's text. Wanted members are decoded into one slot per key; everything else goes
 * through Reader::value, which checks the form and drops it. A failed string or value may leave
 * the cursor midway, so the whole read ends with false at once.
 */
#include "util/json_helper.h"

#include <algorithm>

namespace lk::JsonHelper::detail {

namespace {

// Length of the well-formed UTF-8 sequence at s (RFC 3629: no overlong forms,
// no surrogates, nothing past U+10FFFF), 0 when there is none.
std::size_t utf8_sequence(const unsigned char* s, std::size_t avail) {
    // Needs at least one byte at s; avail is compared with the length only once the lead byte has
    // given it.
    const unsigned char c = s[0];
    std::size_t len = 0;
    // Narrowing the second byte is enough to rule out the bad forms without computing the code
    // point: E0 from A0 drops overlong forms, ED up to 9F stops at U+D7FF, F0 from 90 starts at
    // U+10000 and F4 up to 8F ends at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c == 0xE0) {
        len = 3;
        lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        len = 3;
    } else if (c == 0xED) {
        len = 3;
        hi = 0x9F;
    } else if (c == 0xF0) {
        len = 4;
        lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        len = 4;
    } else if (c == 0xF4) {
        len = 4;
        hi = 0x8F;
    } else {
        return 0;
    }
    // The length test has to come first, as it keeps s[1] and the loop below inside the text.
    if (avail < len || s[1] < lo || s[1] > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    return len;
}

// Expects a code point that is no surrogate and at most U+10FFFF, which escape ensures. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Strict RFC 8259 text, one pass, no recursion. Numbers are checked for their
// form only: the lists hold none the game reads, so their size never matters.
class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool at_end() const { return p_ == end_; }
    // A raw NUL is valid nowhere, so it doubles as "nothing left".
    char peek() const { return p_ < end_ ? *p_ : '\0'; }
    // Moves only on a match, so callers can try one character after another at the same place.
    bool eat(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    void skip_space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    // A string, decoded into *out unless out is null.
    bool string(std::string* out) {
        if (!eat('"')) return false;
        if (out) out->clear();
        while (p_ < end_) {
            // Plain ASCII is collected as a run and appended in one go; the run ends at a quote, a
            // backslash, a control character or a non-ASCII byte, each handled below.
            const char* run = p_;
            while (p_ < end_) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
                ++p_;
            }
            if (out) out->append(run, p_);
            // The text ended before the closing quote.
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            // JSON allows control characters in a string only as escapes, so a raw line break is
            // refused.
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escape(out)) return false;
                continue;
            }
            const std::size_t len =
                utf8_sequence(reinterpret_cast<const unsigned char*>(p_), static_cast<std::size_t>(end_ - p_));
            if (len == 0) return false;
            if (out) out->append(p_, len);
            p_ += len;
        }
        return false;
    }

    // Any value, checked and dropped; `depth` levels are open around it.
    bool value(std::size_t depth) {
        std::array<char, kMaxDepth> closers{}; // of the containers open inside this value
        std::size_t open = 0;
        for (;;) {
            skip_space();
            const char c = peek();
            if (c == '[' || c == '{') {
                // Called with depth 2, a value may open 126 containers of its own, 128 levels in
                // all. The same test keeps open within the closers array.
                if (depth + open >= kMaxDepth) return false;
                ++p_;
                closers[open++] = c == '[' ? ']' : '}';
                skip_space();
                // An empty container is finished at once and counts as a value. Otherwise an
                // object must give its first name before the loop goes round for the value.
                if (!eat(closers[open - 1])) {
                    if (c == '{' && !member_name()) return false;
                    continue; // its first value
                }
                --open;
            } else if (c == '"') {
                if (!string(nullptr)) return false;
            } else if (c == 't') {
                if (!word("true")) return false;
            } else if (c == 'f') {
                if (!word("false")) return false;
            } else if (c == 'n') {
                if (!word("null")) return false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!number()) return false;
            } else {
                return false;
            }
            // A value is done: next comes another of its container or the container's end.
            for (;;) {
                if (open == 0) return true;
                skip_space();
                if (eat(',')) {
                    // After a comma an object needs another name. In an array the outer loop
                    // demands a value, so the bracket in [1,] is refused there.
                    if (closers[open - 1] == '}' && !member_name()) return false;
                    break;
                }
                // Closing a container also finishes a value of the one around it, hence the inner
                // loop: for [[1]] it runs until both brackets are taken and open is 0.
                if (!eat(closers[open - 1])) return false;
                --open;
            }
        }
    }

private:
    bool member_name() {
        skip_space();
        if (!string(nullptr)) return false;
        skip_space();
        return eat(':');
    }

    bool digit() {
        if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
        ++p_;
        return true;
    }

    // Takes as much as has a number's form and leaves the rest to the caller: 01 ends after the 0,
    // and the 1 is then refused as neither a comma nor a closer.
    bool number() {
        eat('-');
        if (!eat('0')) {
            if (!digit()) return false;
            while (digit()) {}
        }
        if (eat('.')) {
            if (!digit()) return false;
            while (digit()) {}
        }
        if (eat('e') || eat('E')) {
            // At most one sign is taken, so 1e+-2 fails at the digit test.
            if (!eat('+')) eat('-');
            if (!digit()) return false;
            while (digit()) {}
        }
        return true;
    }

    // Compares only the word's own length; in truex the x is left for the caller, which refuses
    // it.
    bool word(std::string_view w) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }

    // Needs four characters left, so the loop can step without testing the end again. Both letter
    // cases are accepted.
    bool hex4(unsigned& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            unsigned d;
            if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else return false;
            v = v * 16 + d;
        }
        return true;
    }

    // After a backslash; a \u escape of a surrogate must be a whole pair.
    bool escape(std::string* out) {
        // Steps over the backslash that string() stopped on.
        ++p_;
        if (p_ == end_) return false;
        char plain;
        switch (*p_++) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            unsigned cp;
            if (!hex4(cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                unsigned low;
                if (!eat('\\') || !eat('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                return false;
            }
            if (out) append_utf8(*out, cp);
            return true;
        }
        default: return false;
        }
        if (out) out->push_back(plain);
        return true;
    }

    const char* p_;
    const char* end_;
};

} // namespace

bool read_records(std::string_view json, std::span<const std::string_view> keys,
                  const std::function<void(std::span<std::string>)>& record) {
    enum : unsigned char { Missing, Text, NotText };
    Reader r(json);
    // One set of slots serves all records, so values[k] and kind[k] belong to keys[k] throughout.
    std::vector<std::string> values(keys.size());
    std::vector<unsigned char> kind(keys.size());
    std::string name;
    std::size_t records = 0;
    r.skip_space();
    if (!r.eat('[')) return false;
    r.skip_space();
    if (!r.eat(']')) {
        for (;;) {
            r.skip_space();
            if (!r.eat('{')) return false;
            // Counted as the object opens, so exactly kMaxRecords are accepted and the next one is
            // refused before its members are read.
            if (++records > kMaxRecords) return false;
            // The callback gets the slots themselves and may move their text out. Clearing them
            // also makes a missing member read as empty instead of showing the previous record's
            // text.
            for (auto& v : values) v.clear();
            std::fill(kind.begin(), kind.end(), Missing);
            r.skip_space();
            if (!r.eat('}')) {
                for (;;) {
                    r.skip_space();
                    if (!r.string(&name)) return false;
                    r.skip_space();
                    if (!r.eat(':')) return false;
                    r.skip_space();
                    const auto k = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), name) - keys.begin());
                    if (k == keys.size()) {
                        // Two levels, the list and this record, are already open around a member's
                        // value.
                        if (!r.value(2)) return false;
                    } else if (r.peek() == '"') {
                        // A repeated name: the last one counts, as in a parsed object.
                        if (!r.string(&values[k])) return false;
                        kind[k] = Text;
                    } else {
                        if (!r.value(2)) return false;
                        values[k].clear();
                        // Only noted here, because a later member of the same name may still be a
                        // string and then sets the kind back to Text.
                        kind[k] = NotText;
                    }
                    r.skip_space();
                    if (r.eat(',')) continue;
                    if (!r.eat('}')) return false;
                    break;
                }
            }
            // Judged once the object is complete, when the last of each repeated name has been
            // seen. Missing members pass.
            if (std::find(kind.begin(), kind.end(), NotText) != kind.end()) return false;
            record(values);
            r.skip_space();
            if (r.eat(',')) continue;
            if (!r.eat(']')) return false;
            break;
        }
    }
    // Only white space may follow the list, so [] x is refused.
    r.skip_space();
    return r.at_end();
}

} // namespace lk::JsonHelper::detail
