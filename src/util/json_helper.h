#pragma once
// JsonHelper: reads a fetched body whose top level is a bare JSON array of
// records with text members, by wrapping it as {"data":<body>}.
//
// A record type T lists its members with
//   static constexpr std::array<std::pair<const char*, std::string T::*>, N> kFields
// Members are matched by name; a missing member reads as empty text, other
// members are ignored. Anything that is not an array of objects whose listed
// members are strings is refused (nullopt): fetched text is never trusted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lk::JsonHelper {

template <class T>
std::optional<std::vector<T>> GetArray(std::string_view json) {
    // The parser takes a NUL byte for the end of the text, so `[...]}\0`
    // would pass as the whole wrapper; valid JSON never holds a raw NUL.
    if (json.find('\0') != std::string_view::npos) return std::nullopt;
    std::string wrapped;
    wrapped.reserve(json.size() + 9);
    wrapped.append("{\"data\":").append(json).append("}");
    // A body such as `[],"data":[...]` would turn the wrapper into an object
    // with two "data" keys, the last one winning: count the wrapper's keys so
    // only a body that is one value on its own gets through.
    int wrapper_keys = 0;
    auto count_keys = [&wrapper_keys](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (depth == 1 && event == nlohmann::json::parse_event_t::key) ++wrapper_keys;
        return true;
    };
    nlohmann::json doc = nlohmann::json::parse(wrapped, count_keys, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object() || wrapper_keys != 1) return std::nullopt;
    auto data = doc.find("data");
    if (data == doc.end() || !data->is_array()) return std::nullopt;
    std::vector<T> out;
    out.reserve(data->size());
    for (const auto& element : *data) {
        if (!element.is_object()) return std::nullopt;
        T record{};
        for (const auto& [key, member] : T::kFields) {
            auto it = element.find(key);
            if (it == element.end()) continue;
            if (!it->is_string()) return std::nullopt;
            record.*member = it->template get<std::string>();
        }
        out.push_back(std::move(record));
    }
    return out;
}

} // namespace lk::JsonHelper
