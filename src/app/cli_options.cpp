/*
 * Checks the shared run options and stores them for a headless run, and gives sub-commands one way
 * to load a scene and to word log lines. run_options expects arguments that parse_args has
 * accepted, since it indexes their values without counting them.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/cli.h"

namespace lk::cli {

bool to_int(const std::string& s, long long& out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would make a good
    // number fail.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0' && errno == 0;
}

bool run_options(const ParsedArgs& args, HeadlessOptions& options, std::string& error) {
    if (args.has("--as")) {
        const std::string& v = args.values("--as")[0];
        auto kind = parse_platform_kind(v);
        if (!kind) {
            error = "--as takes desktop, android or web, not \"" + v + "\"";
            return false;
        }
        options.kind = *kind;
    }
    if (args.has("--save-dir")) options.save_dir = args.values("--save-dir")[0];
    if (args.has("--seed")) {
        long long n;
        // A negative seed is refused because the cast below would wrap it to a huge unsigned
        // number.
        if (!to_int(args.values("--seed")[0], n) || n < 0) {
            error = "--seed takes a whole number";
            return false;
        }
        options.seed = static_cast<std::uint64_t>(n);
    }
    if (args.has("--screen")) {
        const auto& v = args.values("--screen");
        long long w, h;
        // The limits also keep both casts to int lossless.
        if (!to_int(v[0], w) || !to_int(v[1], h) || w < 1 || h < 1 || w > 16384 || h > 16384) {
            error = "--screen takes a width and a height in pixels";
            return false;
        }
        options.screen_w = static_cast<int>(w);
        options.screen_h = static_cast<int>(h);
    }
    return true;
}

bool load_or_report(HeadlessGame& game, const std::string& scene) {
    std::vector<SceneError> errors;
    if (game.load(scene, &errors)) return true;
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.format().c_str());
    return false;
}

std::string log_text(const LogLine& l) {
    return l.level == LogLevel::Plain ? l.text : std::string(log_level_name(l.level)) + ": " + l.text;
}

} // namespace lk::cli
