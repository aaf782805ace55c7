/*
 * Reads JSON by recursive descent into a flat list of spans, where children are indexes into the
 * list and the root is at 0. value adds its own span before those of its children and moves p past
 * the text it took; a -1 from any depth fails the whole parse and empties the list. The spans hold
 * ranges and not values, so number needs the same text that was parsed.
 */
#include "design/json_spans.h"

#include <cstdlib>
#include <string>

namespace lk::design {

namespace {

void skip_space(std::string_view t, std::size_t& p) {
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\n' || t[p] == '\r')) ++p;
}

bool skip_string(std::string_view t, std::size_t& p) {
    if (p >= t.size() || t[p] != '"') return false;
    for (++p; p < t.size(); ++p) {
        // The byte after a backslash is skipped unseen, so an escaped quote does not end the
        // string.
        if (t[p] == '\\') ++p;
        else if (t[p] == '"') {
            ++p;
            return true;
        }
    }
    return false;
}

} // namespace

bool JsonSpans::parse(std::string_view text) {
    spans_.clear();
    std::size_t p = 0;
    // A byte order mark is no part of the value.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") p = 3;
    // Offsets still count from the start of the text, mark included, so a value right after it
    // begins at 3.
    skip_space(text, p);
    if (value(text, p, 0) < 0) {
        spans_.clear();
        return false;
    }
    return true;
}

int JsonSpans::value(std::string_view t, std::size_t& p, int depth) {
    if (depth > 512 || p >= t.size()) return -1;
    // An index, not a reference: parsing a child grows spans_ and may move its elements.
    int self = static_cast<int>(spans_.size());
    spans_.push_back({});
    spans_.back().begin = p;
    char c = t[p];
    if (c == '{' || c == '[') {
        spans_[static_cast<std::size_t>(self)].kind = c == '{' ? JsonSpan::Object : JsonSpan::Array;
        char close = c == '{' ? '}' : ']';
        ++p;
        skip_space(t, p);
        if (p < t.size() && t[p] == close) {
            spans_[static_cast<std::size_t>(self)].end = ++p;
            return self;
        }
        while (p < t.size()) {
            std::size_t key_begin = 0, key_end = 0;
            if (c == '{') {
                key_begin = p;
                if (!skip_string(t, p)) return -1;
                key_end = p;
                skip_space(t, p);
                if (p >= t.size() || t[p] != ':') return -1;
                ++p;
                skip_space(t, p);
            }
            int child = value(t, p, depth + 1);
            if (child < 0) return -1;
            if (c == '{') {
                JsonSpan& m = spans_[static_cast<std::size_t>(child)];
                m.key_begin = key_begin;
                m.key_end = key_end;
                // For "name" at 10 to 16 this takes the 4 characters from 11. Escapes stay as
                // written, so member compares raw text.
                m.key = std::string(t.substr(key_begin + 1, key_end - key_begin - 2));
            }
            spans_[static_cast<std::size_t>(self)].children.push_back(child);
            skip_space(t, p);
            if (p < t.size() && t[p] == ',') {
                ++p;
                skip_space(t, p);
                continue;
            }
            if (p < t.size() && t[p] == close) {
                spans_[static_cast<std::size_t>(self)].end = ++p;
                return self;
            }
            return -1;
        }
        return -1;
    }
    if (c == '"') {
        if (!skip_string(t, p)) return -1;
    } else {
        while (p < t.size() && t[p] != ',' && t[p] != '}' && t[p] != ']' && t[p] != ' ' && t[p] != '\n' &&
               t[p] != '\r' && t[p] != '\t')
            ++p;
    }
    spans_[static_cast<std::size_t>(self)].end = p;
    // Nothing read means no value: the ] after the comma in [1,] ends up here and fails.
    return p > spans_[static_cast<std::size_t>(self)].begin ? self : -1;
}

int JsonSpans::member(int object, std::string_view key) const {
    if (object < 0 || at(object).kind != JsonSpan::Object) return -1;
    for (int c : at(object).children)
        if (at(c).key == key) return c;
    return -1;
}

bool JsonSpans::number(int i, std::string_view text, double& out) const {
    if (i < 0 || at(i).kind != JsonSpan::Scalar) return false;
    std::string s(text.substr(at(i).begin, at(i).end - at(i).begin));
    // Turns away strings, true and null, and forms that strtod takes but JSON does not have, such
    // as inf.
    if (s.empty() || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so 12x is refused here.
    return end && *end == '\0';
}

} // namespace lk::design
