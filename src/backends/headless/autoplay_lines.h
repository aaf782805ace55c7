#pragma once
// The script lines whose meaning needs only the world and the simulated
// services (kit, web view, the records of the host page, the url opener and
// the sounds, a save count): the headless runner and the web build's test
// runtime both answer them here, so a line means the same and fails with the
// same message on either.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/headless/headless_audio.h"

namespace lk {

class AudioOut;
class BehaviourRegistry;
class HeadlessHostPage;
class HeadlessKit;
class HeadlessWebView;
class Node;
class World;

// A number of a script's text (all of it, finite).
bool parse_script_number(const std::string& s, double& out);
// Compares a value the game holds (as JSON) with a script's expected text:
// numbers within 0.001, "a..b" ranges, "x,y,z" lists, true/false, strings.
bool value_matches(const nlohmann::json& actual, const std::string& expected);
// The node at `path` from the root; else null, and the failure says so.
Node* find_script_node(World& world, const std::string& path, std::string& failure);
// True when the line has `total` words; else says how many arguments `args` were needed.
bool has_args(const std::vector<std::string>& w, std::size_t total, std::size_t args, std::string& failure);

// `call PATH Behaviour.operation [ARG]`: ARG read as JSON when it is valid JSON, else as text.
bool call_line(World& world, const std::vector<std::string>& w, std::string& failure);
// `kit interstitial|rewarded loaded|unloaded`, `kit rewarded complete|skip`, `kit no-popup`, `kit answer 0|1`.
bool kit_line(HeadlessKit& kit, const std::vector<std::string>& w, std::string& failure);
// `page message PATH` / `page foreign PATH`.
bool page_line(HeadlessWebView& view, const std::vector<std::string>& w, std::string& failure);

// `expect saves N`: `total` is the storage's count of saves now, `seen` its
// count at the previous `expect saves` (moved on to `total`).
bool expect_saves(int total, int& seen, const std::vector<std::string>& w, std::string& failure);
// `text` in `items` from `cursor` on, which then moves past it; `kind` names
// the items in the failure ("opened address", "script", "page", "bridge call").
bool expect_in_order(const std::vector<std::string>& items, std::size_t& cursor, const std::string& text,
                     const std::string& kind, std::string& failure);

// What expectations read, on either back end.
struct ScriptView {
    World& world;
    const BehaviourRegistry& registry;
    AudioOut& audio;
    const std::vector<AudioEvent>& sounds;  // every sound started and stopped
    const HeadlessKit& kit;
    const HeadlessWebView& web_view;
    const std::vector<std::string>& opened; // addresses the url opener opened
    const HeadlessHostPage& host_page;      // new tabs and bridge calls asked of the page
    std::function<int()> saves;             // saves that reached storage so far
};

// Where each kind of expectation last matched.
struct ScriptCursors {
    std::size_t log = 0, sound = 0, opened = 0, script = 0, bridge = 0, page = 0;
    std::size_t toast = 0, dialog = 0, share = 0, ad = 0;
    int saves = 0;
};

// An `expect` line (docs/autoplay.md), from where `at` stands; moves it on.
bool expect_line(const ScriptView& view, ScriptCursors& at, const std::vector<std::string>& w, std::string& failure);

} // namespace lk
