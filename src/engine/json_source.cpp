#include "engine/json_source.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

namespace lk {

using json = nlohmann::json;

namespace {

// Offsets are kept as 32 bits and columns as int.
constexpr std::size_t kMaxTextBytes = INT_MAX;
// Longest piece of the input quoted in an error message.
constexpr std::size_t kMaxQuoted = 40;

bool is_gap(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':';
}

bool has_bom(std::string_view text) {
    return text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

// A character iterator over the text that publishes how far the lexer has read,
// since nlohmann's SAX interface reports no positions.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at;
    const char** consumed; // shared by every copy: one past the last character handed out

    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        *consumed = ++at;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return at == o.at; }
    bool operator!=(const CountingIterator& o) const { return at != o.at; }
};

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c == 0xED) n = 3, hi = 0x9F; // no surrogates
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else return 0;
    if (i + n > s.size()) return 0;
    const auto c1 = static_cast<unsigned char>(s[i + 1]);
    if (c1 < lo || c1 > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// Messages quote the input; keep them valid UTF-8 so that they can be printed or put into JSON.
std::string valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t n = utf8_length(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(s[i]));
            out += hex;
            ++i;
        }
    }
    return out;
}

void replace_end(std::string& s, std::string_view tail, std::string_view with) {
    if (s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0)
        s.replace(s.size() - tail.size(), tail.size(), with);
}

// nlohmann's message without its "[json.exception.parse_error.101] parse error at line 1, column 5: "
// prefix, with long quotes of the input cut to their end (where the fault is), and with the
// expectations it leaves out (a ',' may also follow a member or an element; '}' may close an empty object).
std::string clean_message(const nlohmann::detail::exception& ex, const std::string& last_read,
                          bool in_empty_object) {
    std::string m = ex.what();
    if (m.rfind("[json.exception.", 0) == 0)
        if (auto end = m.find("] "); end != std::string::npos) m.erase(0, end + 2);
    if (m.rfind("parse error", 0) == 0)
        if (auto end = m.find(": "); end != std::string::npos) m.erase(0, end + 2);

    if (last_read.size() > kMaxQuoted)
        if (auto at = m.find(last_read); at != std::string::npos) {
            std::size_t from = last_read.size() - kMaxQuoted;
            while (from < last_read.size() && (static_cast<unsigned char>(last_read[from]) & 0xC0) == 0x80) ++from;
            m.replace(at, last_read.size(), "..." + last_read.substr(from));
        }

    if (m.find("while parsing object - ") != std::string::npos)
        replace_end(m, "; expected '}'", "; expected ',' or '}'");
    if (m.find("while parsing array - ") != std::string::npos)
        replace_end(m, "; expected ']'", "; expected ',' or ']'");
    if (in_empty_object && m.find("while parsing object key - ") != std::string::npos)
        replace_end(m, "; expected string literal", "; expected string literal or '}'");
    return valid_utf8(m);
}

// nlohmann reports how much the lexer has read, the end of input included. When it stopped inside
// a token, the fault is at the last byte read; when a whole token was out of place, point at its
// start: `last_read` is the raw text of a string or number token, but not of literals.
std::size_t faulty_token_size(const nlohmann::detail::exception& ex, const std::string& last_read) {
    const std::string what = ex.what();
    auto says = [&](const char* part) { return what.find(part) != std::string::npos; };
    if (says("; last read: '")) return 1;
    if (ex.id == 406 || says("unexpected string literal") || says("unexpected number literal")) return last_read.size();
    if (says("unexpected true literal") || says("unexpected null literal")) return 4;
    if (says("unexpected false literal")) return 5;
    return 1; // a bracket, ',', ':' or the end of input
}

} // namespace

// Builds the DOM and the position table from nlohmann's SAX events.
//
// At each event the lexer has just read the event's token (a key, a value, or the bracket that
// closes a container); after a number it has also read one character more, which is a space,
// ',', ':', ']', '}' or the end in any valid text. So everything between the end of what was
// read at the previous event and the token is blanks, ',' and ':', and the token starts at
// the first other byte after it.
class JsonDocBuilder final : public nlohmann::json_sax<json> {
public:
    JsonDocBuilder(std::string_view text, JsonDoc& doc, JsonError& err, int max_depth)
        : text_(text), doc_(doc), err_(err), max_depth_(max_depth), read_end_(text.data()),
          scan_from_(has_bom(text) ? 3 : 0) {}

    bool run() {
        index_lines();
        const char* begin = text_.data();
        CountingIterator first{begin, &read_end_}, last{begin + text_.size(), &read_end_};
        if (json::sax_parse(first, last, static_cast<nlohmann::json_sax<json>*>(this))) {
            doc_.nodes_.shrink_to_fit();
            doc_.links_.shrink_to_fit();
            doc_.keys_.shrink_to_fit();
            return true;
        }
        if (err_.message.empty()) fail(read(), "invalid JSON");
        return false;
    }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& v) override { return scalar(std::move(v)); }
    bool binary(binary_t& v) override { return scalar(json::binary(std::move(v))); } // not made by JSON text

    bool start_object(std::size_t) override { return open(JsonDoc::Kind::object); }
    bool start_array(std::size_t) override { return open(JsonDoc::Kind::array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        const std::uint32_t at = token_start();
        auto& members = frames_.back().container->get_ref<json::object_t&>();
        auto [it, inserted] = members.try_emplace(std::move(k)); // leaves k alone when it is already there
        if (!inserted) {
            std::size_t shown = std::min(k.size(), kMaxQuoted);
            while (shown < k.size() && (static_cast<unsigned char>(k[shown]) & 0xC0) == 0x80) --shown;
            std::string quoted = json(k.substr(0, shown)).dump(-1, ' ', false, json::error_handler_t::replace);
            if (shown < k.size()) quoted.insert(quoted.size() - 1, "...");
            return fail(at, "duplicate key " + quoted);
        }
        member_ = &it->second;
        key_at_ = at;
        key_begin_ = static_cast<std::uint32_t>(doc_.keys_.size());
        key_size_ = static_cast<std::uint32_t>(it->first.size());
        doc_.keys_ += it->first;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& last_read,
                     const nlohmann::detail::exception& ex) override {
        const std::size_t size = faulty_token_size(ex, last_read);
        const std::size_t at = std::min(position >= size ? position - size : 0, text_.size());
        const bool in_empty_object = !frames_.empty() && frames_.back().kind == JsonDoc::Kind::object &&
                                     frames_.back().container->empty();
        return fail(at, clean_message(ex, last_read, in_empty_object));
    }

private:
    struct Frame {
        std::uint32_t node;
        json* container;
        std::size_t pending_begin; // its children so far are pending_[pending_begin..]
        JsonDoc::Kind kind;
    };

    std::size_t read() const { return static_cast<std::size_t>(read_end_ - text_.data()); }

    std::uint32_t token_start() {
        const std::size_t end = read();
        std::size_t i = scan_from_;
        while (i < end && is_gap(text_[i])) ++i;
        scan_from_ = end;
        return static_cast<std::uint32_t>(i);
    }

    void index_lines() {
        auto& starts = doc_.line_starts_;
        starts.push_back(static_cast<std::uint32_t>(scan_from_));
        const char* p = text_.data();
        const char* end = p + text_.size();
        while (p != end) {
            const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (!nl) break;
            p = static_cast<const char*>(nl) + 1;
            starts.push_back(static_cast<std::uint32_t>(p - text_.data()));
        }
        starts.shrink_to_fit();
    }

    // Puts a new value where the parser is: the document, the next element, or the member just keyed.
    json* place(json&& v) {
        if (frames_.empty()) {
            doc_.value = std::move(v);
            return &doc_.value;
        }
        if (frames_.back().kind == JsonDoc::Kind::array) {
            auto& elements = frames_.back().container->get_ref<json::array_t&>();
            elements.push_back(std::move(v));
            return &elements.back();
        }
        *member_ = std::move(v);
        return member_;
    }

    std::uint32_t add_node(std::uint32_t at, JsonDoc::Kind kind) {
        JsonDoc::Node n;
        n.at = at;
        n.kind = kind;
        if (!frames_.empty() && frames_.back().kind == JsonDoc::Kind::object) {
            n.key_at = key_at_;
            n.key_begin = key_begin_;
            n.key_size = key_size_;
        }
        const auto index = static_cast<std::uint32_t>(doc_.nodes_.size());
        doc_.nodes_.push_back(n);
        if (!frames_.empty()) pending_.push_back(index);
        return index;
    }

    bool scalar(json&& v) {
        const std::uint32_t at = token_start();
        place(std::move(v));
        add_node(at, JsonDoc::Kind::scalar);
        return true;
    }

    bool open(JsonDoc::Kind kind) {
        const std::uint32_t at = token_start();
        // Stopping here keeps nlohmann's stack, ours and the DOM shallow whatever the input.
        if (frames_.size() >= static_cast<std::size_t>(std::max(max_depth_, 0)))
            return fail(at, "nesting deeper than " + std::to_string(max_depth_) + " levels");
        json* container = place(kind == JsonDoc::Kind::object ? json::object() : json::array());
        const std::uint32_t node = add_node(at, kind);
        frames_.push_back({node, container, pending_.size(), kind});
        return true;
    }

    bool close() {
        scan_from_ = read();
        const Frame f = frames_.back();
        frames_.pop_back();
        auto children = pending_.begin() + static_cast<std::ptrdiff_t>(f.pending_begin);
        if (f.kind == JsonDoc::Kind::object)
            std::sort(children, pending_.end(), [this](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
        JsonDoc::Node& n = doc_.nodes_[f.node];
        n.first = static_cast<std::uint32_t>(doc_.links_.size());
        n.count = static_cast<std::uint32_t>(pending_.size() - f.pending_begin);
        doc_.links_.insert(doc_.links_.end(), children, pending_.end());
        pending_.resize(f.pending_begin);
        return true;
    }

    std::string_view key(std::uint32_t node) const {
        const JsonDoc::Node& n = doc_.nodes_[node];
        return std::string_view(doc_.keys_).substr(n.key_begin, n.key_size);
    }

    bool fail(std::size_t at, std::string message) {
        err_.pos = doc_.to_pos(static_cast<std::uint32_t>(at));
        err_.message = std::move(message);
        return false;
    }

    std::string_view text_;
    JsonDoc& doc_;
    JsonError& err_;
    int max_depth_;
    const char* read_end_;   // advanced by the lexer's input
    std::size_t scan_from_;  // everything before it belongs to earlier tokens
    std::vector<Frame> frames_;
    std::vector<std::uint32_t> pending_; // children of the open containers, innermost last
    json* member_ = nullptr;
    std::uint32_t key_at_ = 0, key_begin_ = 0, key_size_ = 0;
};

namespace {

// The DOM alone, with the checks of JsonDocBuilder (duplicate keys, depth);
// any fault just stops it.
class PlainDocBuilder final : public nlohmann::json_sax<json> {
public:
    PlainDocBuilder(json& root, int max_depth) : root_(root), max_depth_(max_depth) {}

    bool null() override { return place(nullptr) != nullptr; }
    bool boolean(bool v) override { return place(v) != nullptr; }
    bool number_integer(number_integer_t v) override { return place(v) != nullptr; }
    bool number_unsigned(number_unsigned_t v) override { return place(v) != nullptr; }
    bool number_float(number_float_t v, const string_t&) override { return place(v) != nullptr; }
    bool string(string_t& v) override { return place(std::move(v)) != nullptr; }
    bool binary(binary_t& v) override { return place(json::binary(std::move(v))) != nullptr; }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_object() override { stack_.pop_back(); return true; }
    bool end_array() override { stack_.pop_back(); return true; }

    bool key(string_t& k) override {
        auto [it, inserted] = stack_.back()->get_ref<json::object_t&>().try_emplace(std::move(k));
        member_ = &it->second;
        return inserted;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    json* place(json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        if (stack_.back()->is_array()) {
            auto& elements = stack_.back()->get_ref<json::array_t&>();
            elements.push_back(std::move(v));
            return &elements.back();
        }
        *member_ = std::move(v);
        return member_;
    }

    bool open(json&& container) {
        if (stack_.size() >= static_cast<std::size_t>(std::max(max_depth_, 0))) return false;
        stack_.push_back(place(std::move(container)));
        return true;
    }

    json& root_;
    int max_depth_;
    std::vector<json*> stack_;
    json* member_ = nullptr;
};

} // namespace

std::optional<JsonDoc> parse_json(std::string_view text, int max_depth) {
    try {
        if (text.size() > kMaxTextBytes) return std::nullopt;
        std::optional<JsonDoc> doc(std::in_place);
        PlainDocBuilder builder(doc->value, max_depth);
        // The same input and handler types as the read with positions: one
        // copy of the parser in the module.
        const char* begin = text.data();
        const char* consumed = begin;
        CountingIterator first{begin, &consumed}, last{begin + text.size(), &consumed};
        if (!json::sax_parse(first, last, static_cast<nlohmann::json_sax<json>*>(&builder))) return std::nullopt;
        return doc;
    } catch (const std::exception&) { // out of memory
        return std::nullopt;
    }
}

std::optional<JsonDoc> parse_json_with_positions(std::string_view text, JsonError& err, int max_depth) {
    err = JsonError{};
    try {
        if (text.size() > kMaxTextBytes) {
            err.message = "JSON text larger than 2 GiB";
            return std::nullopt;
        }
        std::optional<JsonDoc> doc(std::in_place);
        JsonDocBuilder builder(text, *doc, err, max_depth);
        if (!builder.run()) return std::nullopt;
        return doc;
    } catch (const std::exception& e) { // out of memory
        err = {{}, std::string("cannot parse JSON: ") + e.what()};
        return std::nullopt;
    }
}

std::optional<JsonDoc> load_json_file(const std::string& path, JsonError& err, int max_depth) {
    err = JsonError{};
    std::string text;
    try {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
        if (!file) {
            err.message = std::string("cannot open the file (") + std::strerror(errno) + ")";
            return std::nullopt;
        }
        char buffer[1 << 16];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
            if (text.size() + n > kMaxTextBytes) {
                err.message = "file larger than 2 GiB";
                return std::nullopt;
            }
            text.append(buffer, n);
        }
        if (std::ferror(file.get())) {
            err.message = std::string("cannot read the file (") + std::strerror(errno) + ")";
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        err = {{}, std::string("cannot read the file: ") + e.what()};
        return std::nullopt;
    }
    return parse_json_with_positions(text, err, max_depth);
}

// --- JsonDoc

SourcePos JsonDoc::to_pos(std::uint32_t offset) const {
    if (line_starts_.empty()) return {};
    auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    if (after == line_starts_.begin()) return {1, 1}; // inside a byte order mark
    return {static_cast<int>(after - line_starts_.begin()), static_cast<int>(offset - *(after - 1)) + 1};
}

const JsonDoc::Node* JsonDoc::find(const json::json_pointer& ptr, bool& complete) const {
    complete = false;
    if (nodes_.empty()) return nullptr;
    const Node* node = &nodes_[0];
    const std::string path = ptr.to_string(); // "" or "/token/token", with '~' and '/' escaped
    std::string token;
    for (std::size_t i = 0; i < path.size();) {
        std::size_t end = path.find('/', i + 1);
        if (end == std::string::npos) end = path.size();
        token.clear();
        for (std::size_t k = i + 1; k < end; ++k) {
            if (path[k] == '~' && k + 1 < end) {
                token += path[k + 1] == '1' ? '/' : '~';
                ++k;
            } else {
                token += path[k];
            }
        }
        i = end;

        const std::uint32_t* first = links_.data() + node->first;
        const std::uint32_t* last = first + node->count;
        const std::uint32_t* hit = last;
        if (node->kind == Kind::array) {
            // An array index as json_pointer spells it: digits, no leading zero.
            const bool digits = !token.empty() && token.size() <= 10 && (token.size() == 1 || token[0] != '0') &&
                                std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (digits) {
                const unsigned long long index = std::stoull(token);
                if (index < node->count) hit = first + index;
            }
        } else if (node->kind == Kind::object) {
            auto key_of = [this](std::uint32_t n) {
                return std::string_view(keys_).substr(nodes_[n].key_begin, nodes_[n].key_size);
            };
            hit = std::lower_bound(first, last, std::string_view(token),
                                   [&](std::uint32_t n, std::string_view k) { return key_of(n) < k; });
            if (hit != last && key_of(*hit) != token) hit = last;
        }
        if (hit == last) return node;
        node = &nodes_[*hit];
    }
    complete = true;
    return node;
}

SourcePos JsonDoc::pos(const json::json_pointer& ptr) const {
    bool complete = false;
    const Node* node = find(ptr, complete);
    return node ? to_pos(node->at) : SourcePos{};
}

SourcePos JsonDoc::key_pos(const json::json_pointer& member) const {
    bool complete = false;
    const Node* node = find(member, complete);
    if (!node) return {};
    return to_pos(complete && node->key_at != kNone ? node->key_at : node->at);
}

} // namespace lk
