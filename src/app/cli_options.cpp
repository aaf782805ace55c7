#include <cstdio>
#include <cstdlib>

#include "app/cli.h"

namespace lk::cli {

namespace {
bool to_int(const std::string& s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0';
}
} // namespace

bool parse_run_options(const std::vector<std::string>& args, HeadlessOptions& options,
                       std::vector<std::string>& positional, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) { error = a + " needs " + what; return nullptr; }
            return &args[++i];
        };
        if (a == "--as") {
            auto v = value("desktop, android or web");
            if (!v) return false;
            auto kind = parse_platform_kind(*v);
            if (!kind) { error = "--as takes desktop, android or web, not \"" + *v + "\""; return false; }
            options.kind = *kind;
        } else if (a == "--save-dir") {
            auto v = value("a folder");
            if (!v) return false;
            options.save_dir = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            long long n;
            if (!v) return false;
            if (!to_int(*v, n) || n < 0) { error = "--seed takes a whole number"; return false; }
            options.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--screen") {
            long long w, h;
            if (i + 2 >= args.size() || !to_int(args[i + 1], w) || !to_int(args[i + 2], h) || w < 1 || h < 1 ||
                w > 16384 || h > 16384) {
                error = "--screen takes a width and a height in pixels";
                return false;
            }
            options.screen_w = static_cast<int>(w);
            options.screen_h = static_cast<int>(h);
            i += 2;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return false;
        } else {
            positional.push_back(a);
        }
    }
    return true;
}

bool load_or_report(HeadlessGame& game, const std::string& scene) {
    std::vector<SceneError> errors;
    if (game.load(scene, &errors)) return true;
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.format().c_str());
    return false;
}

} // namespace lk::cli
