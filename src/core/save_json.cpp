/*
 * Converts a SaveData to an editable JSON object and back. Flag arrays become lists of the indexes
 * that are set, and the inventory is split into its items, capacity and version. Reading is
 * strict: the key set is checked first, then each value in turn, and the first problem ends the
 * parse with a message naming the key or element. Results gather in local objects and reach the
 * caller's output only once everything has passed.
 */
#include "core/save_json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "core/nrbf_writer.h"

namespace lk {
namespace {

using nlohmann::json;

constexpr std::string_view kCapacity = "inv_capacity";
constexpr std::string_view kVersion = "inv_version";

std::string kind_of(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_float: return "a fraction";
    default: return "a number";
    }
}

// Yields a value only for whole numbers that fit 32 bits. The unsigned case comes first because
// is_number_integer is also true for unsigned values, and reading a huge one as int64 could turn
// it negative.
std::optional<std::int32_t> as_int32(const json& j) {
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
}

// Lists the set indexes in ascending order: flags 0 and 104 alone give [0,104]. Starting from
// json::array() makes an empty set come out as [] and not null.
json flags_to_json(const SaveData::Flags& flags) {
    json a = json::array();
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) a.push_back(i);
    return a;
}

// Accepts indexes in any order but refuses repeats, so the list length always equals the number of
// flags set. `out` is assigned only after the whole list has passed.
bool flags_from_json(const json& j, std::string_view key, SaveData::Flags& out, std::string& error) {
    if (!j.is_array()) {
        error = std::string(key) + ": expected an array of indexes, found " + kind_of(j);
        return false;
    }
    SaveData::Flags flags{};
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto at = std::string(key) + "[" + std::to_string(i) + "]";
        // Fractions are refused here even when their value is whole, such as 3.0; negative and
        // oversized integers get through to the range check below, which quotes them.
        if (!j[i].is_number_integer()) {
            error = at + ": expected an index, found " + kind_of(j[i]);
            return false;
        }
        auto v = as_int32(j[i]);
        if (!v || *v < 0 || static_cast<std::size_t>(*v) >= SaveData::flag_count) {
            error = at + ": index " + j[i].dump() + " is outside 0.." + std::to_string(SaveData::flag_count - 1);
            return false;
        }
        if (flags[static_cast<std::size_t>(*v)]) {
            error = at + ": index " + std::to_string(*v) + " is listed twice";
            return false;
        }
        flags[static_cast<std::size_t>(*v)] = true;
    }
    out = flags;
    return true;
}

bool int_from_json(const json& j, std::string_view key, std::int32_t& out, std::string& error) {
    auto v = as_int32(j);
    if (!v) {
        // Separates two failures: 3000000000 is an integer and reports "one out of range", while
        // 1.5 reports "a fraction".
        error = std::string(key) + ": expected a 32-bit whole number, found " +
                (j.is_number_integer() ? "one out of range" : kind_of(j));
        return false;
    }
    out = *v;
    return true;
}

} // namespace

json save_to_json(const SaveData& save) {
    const SaveData::Flags* flags[6] = {&save.hit_arr,  &save.obj_eff_arr1, &save.obj_arr,
                                       &save.seen_arr, &save.code_arr,     &save.door_arr};
    json j = json::object();
    for (int k = 0; k < 6; ++k) j[std::string(nrbf::flag_members[k])] = flags_to_json(*flags[k]);
    j[std::string(nrbf::inv_member)] = save.inv_arr.items();
    // Capacity and version are kept beside the items because the binary writer emits both; the
    // items alone could not reproduce the same file.
    j[std::string(kCapacity)] = save.inv_arr.capacity();
    j[std::string(kVersion)] = save.inv_arr.version();
    j[std::string(nrbf::resume_member)] = save.resume;
    return j;
}

bool save_from_json(const json& j, SaveData& out, std::string& error) {
    if (!j.is_object()) {
        error = "expected a JSON object, found " + kind_of(j);
        return false;
    }
    std::vector<std::string_view> keys(std::begin(nrbf::flag_members), std::end(nrbf::flag_members));
    keys.insert(keys.end(), {nrbf::inv_member, kCapacity, kVersion, nrbf::resume_member});
    // Unknown keys are looked for before missing ones, so a misspelt key is reported by the name
    // the user typed.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
            error = "unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    // Once this loop passes, the at() lookups below cannot throw for a missing key.
    for (auto key : keys) {
        if (!j.contains(key)) {
            error = "missing key \"" + std::string(key) + "\"";
            return false;
        }
    }

    SaveData save;
    // Paired by index with flag_members, in the same order as in save_to_json; swapping two
    // entries here would load one array's flags into another.
    SaveData::Flags* flags[6] = {&save.hit_arr,  &save.obj_eff_arr1, &save.obj_arr,
                                 &save.seen_arr, &save.code_arr,     &save.door_arr};
    for (int k = 0; k < 6; ++k)
        if (!flags_from_json(j.at(nrbf::flag_members[k]), nrbf::flag_members[k], *flags[k], error)) return false;

    const json& inv = j.at(nrbf::inv_member);
    if (!inv.is_array()) {
        error = "inv_arr: expected an array of numbers, found " + kind_of(inv);
        return false;
    }
    std::vector<int> items;
    items.reserve(inv.size());
    for (std::size_t i = 0; i < inv.size(); ++i) {
        std::int32_t v = 0;
        if (!int_from_json(inv[i], "inv_arr[" + std::to_string(i) + "]", v, error)) return false;
        items.push_back(v);
    }
    std::int32_t capacity = 0, version = 0;
    if (!int_from_json(j.at(kCapacity), kCapacity, capacity, error)) return false;
    if (!int_from_json(j.at(kVersion), kVersion, version, error)) return false;
    // The negative test has to come first, since the cast would turn -1 into a huge size that
    // passes. Capacity at least equal to the item count is also what keeps the binary writer's
    // capacity minus size from wrapping.
    if (capacity < 0 || static_cast<std::size_t>(capacity) < items.size()) {
        error = "inv_capacity " + std::to_string(capacity) + " is smaller than the " +
                std::to_string(items.size()) + " entries of inv_arr";
        return false;
    }
    if (capacity > InvList::max_capacity) {
        error = "inv_capacity " + std::to_string(capacity) + " is more than an ArrayList holds (" +
                std::to_string(InvList::max_capacity) + ")";
        return false;
    }
    if (version < 0) {
        error = "inv_version " + std::to_string(version) + " is negative";
        return false;
    }
    // Runs only after capacity and version have passed their checks; `items` is moved from here
    // and must not be read afterwards.
    save.inv_arr = InvList::restore(std::move(items), capacity, version);

    const json& resume = j.at(nrbf::resume_member);
    if (!resume.is_boolean()) {
        error = "resume: expected true or false, found " + kind_of(resume);
        return false;
    }
    save.resume = resume.get<bool>();
    // The only write to `out`, placed after the last check, so a failed parse leaves the caller's
    // save as it was.
    out = std::move(save);
    return true;
}

} // namespace lk
