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
    std::string wrapped;
    wrapped.reserve(json.size() + 9);
    wrapped.append("{\"data\":").append(json).append("}");
    nlohmann::json doc = nlohmann::json::parse(wrapped, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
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
