#pragma once
// What each fuzz target demands of its reader, as functions that return ""
// when the input was handled soundly and a reason when not. The fuzz targets
// abort on a reason; the test suite replays the seed corpora through the same
// checks, so every input kept here stays a regression test.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "assembly/game_registry.h"
#include "core/nrbf_reader.h"
#include "core/nrbf_writer.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "platform/services/web_address.h"
#include "util/json_helper.h"

namespace lk::fuzz {

// Any bytes are refused with a reason, leaving the caller's record alone, or
// decode to a state that encodes and decodes back to itself.
inline std::string check_save_reader(std::span<const std::uint8_t> bytes) {
    SaveData sentinel;
    sentinel.hit_arr[7] = true;
    sentinel.inv_arr.add(42);
    SaveData out = sentinel;
    std::string error;
    if (!decode_save(bytes, out, error)) {
        if (error.empty()) return "refused without a reason";
        if (!(out == sentinel)) return "a refused file changed the record";
        return "";
    }
    std::vector<std::uint8_t> again = encode_save(out);
    SaveData back;
    if (!decode_save(again, back, error)) return "our own encoding of a decoded file is refused: " + error;
    if (!(back == out)) return "decode, encode, decode changed the state";
    if (encode_save(back) != again) return "encoding is not stable";
    return "";
}

// The loader reports faults with a message and builds nothing then; a scene
// that loads goes through the checker behind `latchkey check` as well.
// `folder` is where the scene's files are looked up.
inline std::string check_scene_loader(std::string_view text, const std::string& folder) {
    static const BehaviourRegistry& registry = game_registry();
    SceneLoadResult result = load_scene_text(std::string(text), folder, "scene.json", registry);
    if (result.errors.empty() && !result.scene) return "no scene and no reason";
    for (const auto& e : result.errors)
        if (e.message.empty()) return "an error without a message";
    if (result.ok()) (void)check_scene(registry, *result.scene->root);
    return "";
}

// A record of the fetched shape: two address members and five more texts.
struct FetchedRecord {
    std::string Gameurl, IconUrl, first, second, third, fourth, fifth;
    static constexpr std::array<std::pair<const char*, std::string FetchedRecord::*>, 7> kFields{{
        {"Gameurl", &FetchedRecord::Gameurl},
        {"IconUrl", &FetchedRecord::IconUrl},
        {"gd_websites", &FetchedRecord::first},
        {"a4g_websites", &FetchedRecord::second},
        {"adinplay_websites", &FetchedRecord::third},
        {"cpm_websites", &FetchedRecord::fourth},
        {"others_ad", &FetchedRecord::fifth},
    }};
};

// nlohmann's reading of a body as GetArray judges it. A NUL byte or a leading
// byte order mark make it no JSON (nlohmann stops at the one and skips the
// other); a number beyond double range, which nlohmann refuses, reads as 0,
// since GetArray checks the form of numbers and never their size.
inline nlohmann::json reference_parse(std::string_view text) {
    using json = nlohmann::json;
    if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF"))
        return json::value_t::discarded;
    struct FirstError : nlohmann::json_sax<json> {
        int id = 0;
        std::size_t end = 0;
        std::string token;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string& last_token,
                         const nlohmann::detail::exception& ex) override {
            id = ex.id;
            end = position;
            token = last_token;
            return false;
        }
    };
    std::string body(text);
    for (;;) {
        FirstError sax;
        if (json::sax_parse(body, &sax)) return json::parse(body, nullptr, /*allow_exceptions=*/false);
        if (sax.id != 406 || sax.end < sax.token.size() ||
            body.compare(sax.end - sax.token.size(), sax.token.size(), sax.token) != 0)
            return json::value_t::discarded;
        // The space keeps what follows from joining the 0 ("1e999e1").
        body.replace(sax.end - sax.token.size(), sax.token.size(), "0 ");
    }
}

// Deepest nesting of arrays and objects in a valid JSON text.
inline std::size_t nesting_depth(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// JsonHelper::GetArray accepts exactly the bodies that are, parsed on their
// own without the wrapper, a bare array of at most kMaxRecords objects whose
// known members are strings, nested at most kMaxDepth deep; and copies those
// strings unchanged. Other members are ignored whatever they hold.
inline std::string check_json_array(std::string_view text) {
    auto records = JsonHelper::GetArray<FetchedRecord>(text);
    nlohmann::json body = reference_parse(text);
    bool expected = !body.is_discarded() && body.is_array() && body.size() <= JsonHelper::kMaxRecords &&
                    nesting_depth(text) <= JsonHelper::kMaxDepth;
    if (expected)
        for (const auto& element : body) {
            if (!element.is_object()) {
                expected = false;
                break;
            }
            for (const auto& [key, member] : FetchedRecord::kFields) {
                auto it = element.find(key);
                if (it != element.end() && !it->is_string()) expected = false;
            }
        }
    if (records.has_value() != expected) return expected ? "a valid body refused" : "an invalid body accepted";
    if (!records) return "";
    if (records->size() != body.size()) return "wrong number of records";
    for (std::size_t i = 0; i < records->size(); ++i)
        for (const auto& [key, member] : FetchedRecord::kFields) {
            auto it = body[i].find(key);
            const std::string want = it == body[i].end() ? std::string() : it->get<std::string>();
            if ((*records)[i].*member != want) return std::string("member ") + key + " read wrongly";
        }
    return "";
}

// An address that passes is a plain http(s) address whose parts agree.
inline std::string check_web_address(std::string_view url) {
    auto parsed = parse_web_address(url);
    if (parsed.has_value() != is_web_address(url)) return "parse and check disagree";
    auto origin = web_origin(url);
    if (origin.has_value() != parsed.has_value()) return "origin and parse disagree";
    if (!parsed) return "";
    if (parsed->scheme != "http" && parsed->scheme != "https") return "scheme " + parsed->scheme + " passed";
    if (parsed->host.empty()) return "empty host passed";
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return "a control character passed";
    if (!is_web_address(*origin) || !same_origin(url, *origin)) return "the origin is not of the same origin";
    if (!same_origin(url, url)) return "not of the same origin as itself";
    return "";
}

} // namespace lk::fuzz
