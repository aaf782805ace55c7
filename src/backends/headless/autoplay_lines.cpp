#include "backends/headless/autoplay_lines.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "backends/headless/headless_kit.h"
#include "backends/headless/headless_web_view.h"
#include "platform/behaviour.h"
#include "platform/world.h"

namespace lk {

using nlohmann::json;

bool parse_script_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool has_args(const std::vector<std::string>& w, std::size_t total, std::size_t args, std::string& failure) {
    if (w.size() >= total) return true;
    failure = "needs " + std::to_string(args) + " argument" + (args == 1 ? "" : "s");
    return false;
}

bool call_line(World& world, const std::vector<std::string>& w, std::string& failure) {
    if (!has_args(w, 3, 2, failure)) return false;
    Node* n = world.find(w[1]);
    if (!n) {
        failure = "no node at \"" + w[1] + "\"";
        return false;
    }
    auto dot = w[2].find('.');
    if (dot == std::string::npos) {
        failure = "expected Behaviour.operation";
        return false;
    }
    Behaviour* b = n->behaviour(w[2].substr(0, dot));
    if (!b) {
        failure = "no " + w[2].substr(0, dot) + " on \"" + w[1] + "\"";
        return false;
    }
    json arg;
    if (w.size() > 3) {
        arg = json::parse(w[3], nullptr, false);
        if (arg.is_discarded()) arg = w[3];
    }
    std::size_t errors_before = world.log().lines().size();
    if (!world.call(b, w[2].substr(dot + 1), arg)) {
        auto& lines = world.log().lines();
        failure = lines.size() > errors_before ? lines.back().text : "call failed";
        return false;
    }
    return true;
}

bool kit_line(HeadlessKit& kit, const std::vector<std::string>& w, std::string& failure) {
    if (!has_args(w, 2, 1, failure)) return false;
    const std::string& what = w[1];
    std::string arg = w.size() > 2 ? w[2] : "";
    if (what == "interstitial" && (arg == "loaded" || arg == "unloaded")) kit.set_interstitial_loaded(arg == "loaded");
    else if (what == "rewarded" && (arg == "loaded" || arg == "unloaded")) kit.set_rewarded_loaded(arg == "loaded");
    else if (what == "rewarded" && (arg == "complete" || arg == "skip")) {
        if (!kit.finish_rewarded(arg == "complete")) {
            failure = "no rewarded ad is showing";
            return false;
        }
    } else if (what == "no-popup") kit.set_no_popup(true);
    else if (what == "answer" && (arg == "0" || arg == "1")) {
        if (!kit.answer_dialog(arg == "1" ? 1 : 0)) {
            failure = "no dialog is open";
            return false;
        }
    } else {
        failure = "unknown kit command";
        return false;
    }
    return true;
}

bool page_line(HeadlessWebView& view, const std::vector<std::string>& w, std::string& failure) {
    if (!has_args(w, 3, 2, failure)) return false;
    if (w[1] == "message") view.page_message(w[2]);
    else if (w[1] == "foreign") view.foreign_message("https://foreign.invalid", w[2]);
    else {
        failure = "expected \"page message PATH\" or \"page foreign PATH\"";
        return false;
    }
    return true;
}

bool expect_saves(int total, int& seen, const std::vector<std::string>& w, std::string& failure) {
    double n;
    if (!has_args(w, 3, 1, failure) || !parse_script_number(w[2], n)) {
        failure = "expected a count";
        return false;
    }
    int since = total - seen;
    seen = total;
    if (since != static_cast<int>(n)) {
        failure = "found " + std::to_string(since);
        return false;
    }
    return true;
}

bool expect_in_order(const std::vector<std::string>& items, std::size_t& cursor, const std::string& text,
                     const std::string& kind, std::string& failure) {
    for (std::size_t i = cursor; i < items.size(); ++i)
        if (items[i] == text) {
            cursor = i + 1;
            return true;
        }
    failure = "no " + kind + " \"" + text + "\"";
    if (cursor < items.size()) failure += "; after the previous one came \"" + items.back() + "\"";
    else failure += "; none since the previous one";
    return false;
}

} // namespace lk
