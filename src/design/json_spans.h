#pragma once
// Where each value of a JSON text lies, as byte ranges, so that one value can
// be replaced and the rest of the text kept byte for byte. Only valid JSON
// is read (the scene loader has accepted the text already).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lk::design {

struct JsonSpan {
    enum Kind { Scalar, Array, Object } kind = Scalar;
    std::size_t begin = 0, end = 0;         // the value's text
    std::size_t key_begin = 0, key_end = 0; // an object member's key, quotes included
    std::string key;                        // the key's text between its quotes
    std::vector<int> children;              // members or elements, in text order
};

class JsonSpans {
public:
    // False when the text is no JSON value.
    bool parse(std::string_view text);

    const JsonSpan& at(int i) const { return spans_[static_cast<std::size_t>(i)]; }
    int root() const { return spans_.empty() ? -1 : 0; }
    // The member of an object with that key; -1 when there is none.
    int member(int object, std::string_view key) const;
    // A number's value; false for anything else.
    bool number(int i, std::string_view text, double& out) const;

private:
    int value(std::string_view t, std::size_t& p, int depth);
    std::vector<JsonSpan> spans_;
};

} // namespace lk::design
