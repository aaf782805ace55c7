#pragma once
// The script lines whose meaning needs only the world and the simulated
// services (kit, web view, host page records, a save count): the headless
// runner and the web build's test runtime both answer them here, so a line
// means the same and fails with the same message on either.
#include <cstddef>
#include <string>
#include <vector>

namespace lk {

class World;
class HeadlessKit;
class HeadlessWebView;

// A number of a script's text (all of it, finite).
bool parse_script_number(const std::string& s, double& out);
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

} // namespace lk
