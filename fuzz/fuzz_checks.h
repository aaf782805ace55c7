#pragma once
// What each fuzz target demands of its reader, as functions that return ""
// when the input was handled soundly and a reason when not. The fuzz targets
// abort on a reason; the test suite replays the seed corpora through the same
// checks, so every input kept here stays a regression test.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game_registry.h"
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

// JsonHelper::GetArray accepts exactly the bodies that are, parsed on their
// own without the wrapper, a bare array of objects whose known members are
// strings, and copies those strings unchanged.
inline std::string check_json_array(std::string_view text) {
    auto records = JsonHelper::GetArray<FetchedRecord>(text);
    // nlohmann's parser stops at a NUL byte as at the end of the text; JSON
    // text never holds a raw NUL, so such a body is not JSON at all.
    nlohmann::json body = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    bool expected = text.find('\0') == std::string_view::npos && !body.is_discarded() && body.is_array();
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
