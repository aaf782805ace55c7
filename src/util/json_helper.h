#pragma once
// JsonHelper: reads a fetched body whose top level is a bare JSON array of
// records with text members, as {"data":<body>} would read: the body must be
// that one array on its own.
//
// A record type T lists its members with
//   static constexpr std::array<std::pair<const char*, std::string T::*>, N> kFields
// Members are matched by name (the last of repeated names counts); a missing
// member reads as empty text, other members are ignored whatever their value.
// Anything that is not an array of objects whose listed members are strings
// is refused (nullopt): fetched text is never trusted.
//
// The reader makes one pass over the text and keeps only the listed members,
// so its time is linear in the body and its memory that of the records.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lk::JsonHelper {

// Arrays and objects nested deeper than this (the list itself is level 1,
// each record level 2) are refused as soon as they open.
inline constexpr std::size_t kMaxDepth = 128;
// A list of more records than this is refused at the first one too many.
inline constexpr std::size_t kMaxRecords = 100000;

namespace detail {
// Reads `json` as a bare array of objects, calling `record` for each with one
// text per entry of `keys`, in that order. False when the text is refused;
// records already passed on are then to be dropped.
bool read_records(std::string_view json, std::span<const std::string_view> keys,
                  const std::function<void(std::span<std::string>)>& record);
} // namespace detail

template <class T>
std::optional<std::vector<T>> GetArray(std::string_view json) {
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(T::kFields)>>;
    std::array<std::string_view, n> keys;
    for (std::size_t i = 0; i < n; ++i) keys[i] = T::kFields[i].first;
    std::vector<T> out;
    bool ok = detail::read_records(json, keys, [&out](std::span<std::string> values) {
        T record{};
        for (std::size_t i = 0; i < n; ++i) record.*(T::kFields[i].second) = std::move(values[i]);
        out.push_back(std::move(record));
    });
    if (!ok) return std::nullopt;
    return out;
}

} // namespace lk::JsonHelper
