// `latchkey export web SCENE OUT.zip|OUT/`: the web runtime with the scene
// staged beside it, and the portal report. `export desktop` is in its own file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "tools/portal_report.h"
#include "tools/web_stage.h"

namespace lk::cli {

namespace fs = std::filesystem;

namespace {

// The length test must come first: the sizes are unsigned, so for a shorter s the subtraction
// would wrap round to a huge position.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// OUT.zip and OUT/ both report to OUT.report.json, outside the upload.
std::string default_report(std::string out) {
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    // "out/game.zip" has 12 characters and keeps 8, which gives out/game.report.json; "out/game/"
    // lost its slash in the loop and gives the same name.
    if (ends_with(out, ".zip")) out.resize(out.size() - 4);
    return out + ".report.json";
}

} // namespace

// Chooses the export by the first word and passes on the rest. Without web or desktop the
// arguments are parsed only to answer --help or to word the error: up to 3 operands are let
// through, so that "export foo SCENE OUT" is told about foo and not about the number of operands.
int cmd_export(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "web") return cmd_export_web({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "desktop") return cmd_export_desktop({args.begin() + 1, args.end()});
    const CommandSpec& spec = *find_command("export");
    ParsedArgs parsed;
    if (int rc = parse_command(spec, args, parsed, 0, 3); rc >= 0) return rc;
    return usage_error(spec, parsed.positional.empty() ? "missing operand: web or desktop"
                                                       : "the first operand is web or desktop, not \"" + parsed.positional[0] + "\"");
}

// Checks the options, the runtime, the output place and the scene in that order, and only then
// stages and writes, so a refusal at any of these steps leaves an earlier export untouched.
// Returns 2 for a usage error and 1 for any other failure, which includes a report that did not
// pass.
int cmd_export_web(const std::vector<std::string>& args) {
    const CommandSpec& spec = *find_command("export");
    ParsedArgs parsed;
    if (int rc = parse_command(spec, args, parsed, 2, 2); rc >= 0) return rc;
    // Both exports share one command spec, so the parser lets --tar through and it has to be
    // refused here.
    if (parsed.has("--tar")) return usage_error(spec, "--tar is for export desktop; a web export is OUT.zip or OUT/");
    const std::string& scene = parsed.positional[0];
    const std::string& out = parsed.positional[1];

    tools::StageOptions options;
    if (parsed.has("--save-bar")) options.save_bar = true;
    if (parsed.has("--webp")) {
        const auto& v = parsed.values("--webp");
        options.webp = tools::parse_webp_mode(v.empty() ? "" : v[0]);
        if (!options.webp) return usage_error(spec, "--webp takes lossless or a quality 0 to 100, not \"" + v[0] + "\"");
        // The value was well formed but this build cannot act on it, so this returns 1 and not the
        // usage error's 2.
        if (!tools::webp_available()) {
            std::fputs("latchkey export: this build has no WebP encoder (install libwebp-dev and build again)\n", stderr);
            return 1;
        }
    }
    // Stays empty without --portal, and tools::measure then gets a null profile.
    std::optional<tools::PortalProfile> profile;
    if (parsed.has("--portal")) {
        std::string error;
        profile = tools::portal_profile(parsed.values("--portal")[0], error);
        if (!profile) return usage_error(spec, error);
    }
    options.runtime = parsed.has("--runtime") ? parsed.values("--runtime")[0] : tools::find_runtime();
    if (options.runtime.empty()) {
        std::fputs("latchkey export: no web runtime found; build it once with the web preset\n"
                   "  (cmake --preset web && cmake --build --preset web, which needs Emscripten)\n"
                   "  or give the folder of one with --runtime DIR\n",
                   stderr);
        return 1;
    }

    // An upload inside the scene folder would be staged into the next one.
    {
        std::error_code ec;
        // SCENE may be the folder or the scene.json in it; both lead to the same folder.
        fs::path dir = fs::path(scene).filename() == "scene.json" ? fs::path(scene).parent_path() : fs::path(scene);
        // The closing slash keeps a neighbour apart: with "/g/one/" as the prefix,
        // "/g/one-web.zip" is not taken for a file inside "/g/one". weakly_canonical resolves
        // links and ".." and also accepts a path whose last parts do not exist yet, as an output's
        // often do not.
        std::string top = fs::weakly_canonical(fs::absolute(dir), ec).string() + "/";
        // The report is tested as well as the export, since --report can place it somewhere else
        // entirely.
        for (const std::string& p : {out, parsed.has("--report") ? parsed.values("--report")[0] : default_report(out)})
            if (fs::weakly_canonical(fs::absolute(p), ec).string().rfind(top, 0) == 0) {
                std::fprintf(stderr, "latchkey export: %s lies inside the scene folder, whose files the next export would take in; "
                                     "nothing written\n", p.c_str());
                return 1;
            }
    }

    // Only a scene without faults is published.
    auto loaded = load_scene(scene, game_registry());
    if (!loaded.ok()) {
        for (auto& e : loaded.errors) std::fprintf(stderr, "%s\n", e.format().c_str());
        std::fprintf(stderr, "latchkey export: the scene has faults; nothing written (latchkey check %s)\n", scene.c_str());
        return 1;
    }

    tools::StagedGame game = tools::stage_web_game(scene, options);
    if (!game.errors.empty()) {
        for (auto& e : game.errors) std::fprintf(stderr, "latchkey export: %s\n", e.c_str());
        std::fputs("latchkey export: nothing written\n", stderr);
        return 1;
    }
    // Both branches report failure by throwing std::runtime_error, so one handler prints it.
    // Filesystem exceptions derive from that type and end up there too.
    try {
        if (ends_with(out, ".zip")) {
            std::string zip = tools::game_zip(game);
            // A bare "game.zip" has an empty parent path; made absolute, it names a real folder
            // for create_directories and for the partial file.
            fs::path p = fs::absolute(out);
            std::error_code ec;
            // The error code is not read: if the folder could not be made, opening the partial
            // file fails and the flush test below reports it.
            fs::create_directories(p.parent_path(), ec);
            // Written beside and renamed over, so a reader never meets half an archive.
            fs::path partial = p.parent_path() / ("." + p.filename().string() + ".partial");
            std::ofstream f(partial, std::ios::binary);
            f.write(zip.data(), static_cast<std::streamsize>(zip.size()));
            // write may only fill the buffer, so the flush comes before the test. A failed open
            // leaves the stream failed too, so this one test covers opening, writing and flushing.
            if (!f.flush()) throw std::runtime_error("cannot write " + out);
            f.close();
            // The partial file sits in the target's own folder, so the rename stays on one file
            // system and replaces an older archive in a single step. It must follow the close.
            fs::rename(partial, p, ec);
            if (ec) throw std::runtime_error("cannot write " + out + ": " + ec.message());
        } else {
            std::string error;
            if (!tools::write_game_folder(game, out, error)) throw std::runtime_error(error);
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "latchkey export: %s\n", e.what());
        return 1;
    }

    // Measured once the export is on disk, so a game that misses the portal's limits is still
    // there to look at.
    tools::PortalReport report = tools::measure(game, profile ? &*profile : nullptr);
    std::string report_path = parsed.has("--report") ? parsed.values("--report")[0] : default_report(out);
    {
        std::ofstream f(report_path, std::ios::binary);
        f << tools::report_json(report, game);
        // A report that cannot be written gives a message but does not change the exit code; the
        // text form still goes to stdout below.
        if (!f.flush()) std::fprintf(stderr, "latchkey export: cannot write the report %s\n", report_path.c_str());
    }
    std::printf("%s: the game %s from the runtime %s\n", out.c_str(), game.scene.c_str(), options.runtime.c_str());
    if (options.webp)
        std::printf("WebP copies: %d pictures (%d kept as they were, a copy would not be smaller)\n", game.webp_written,
                    game.webp_kept_original);
    std::fputs(tools::report_text(report).c_str(), stdout);
    std::printf("report: %s\n", report_path.c_str());
    // An exit code of 1 here does not mean that nothing was written: the export is complete, but
    // its report did not pass.
    return report.passed() ? 0 : 1;
}

} // namespace lk::cli
