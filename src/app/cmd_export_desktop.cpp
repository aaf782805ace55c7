/*
 * Turns the command line into DesktopExportOptions, lets tools::export_desktop do the work, and
 * prints where the game is and how to start it. The command spec is shared with the web export, so
 * options that belong only to that one are refused here.
 */
#include <cstdio>
#include <filesystem>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "tools/desktop_entry.h"
#include "tools/desktop_export.h"
#ifdef LK_HAVE_DESKTOP
#include "backends/desktop/curl_library.h"
#include "backends/desktop/image_library.h"
#include "backends/desktop/mixer_library.h"
#include "backends/desktop/scene_renderer.h"
#endif

namespace lk::cli {

int cmd_export_desktop(const std::vector<std::string>& args) {
    const CommandSpec& spec = *find_command("export");
    // Taken with or without the "desktop" that chose this export.
    std::vector<std::string> rest = args;
    if (!rest.empty() && rest[0] == "desktop") rest.erase(rest.begin());
    ParsedArgs parsed;
    if (int rc = parse_command(spec, rest, parsed, 2, 2); rc >= 0) return rc;
    // The shared spec makes the parser accept these, and without this loop they would be ignored
    // in silence.
    for (const char* web_only : {"--runtime", "--portal", "--webp", "--save-bar", "--report"})
        if (parsed.has(web_only)) return usage_error(spec, std::string(web_only) + " is for export web");
    tools::DesktopExportOptions options;
    options.scene = parsed.positional[0];
    options.out = parsed.positional[1];
    options.tar = parsed.has("--tar");
    std::error_code ec;
    // The program bundled is this one, so exporting needs no compiler.
    options.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    // On Linux /proc/self/exe links to the running program's file. The error is tested before
    // options.program is used, as a failed read leaves the path empty.
    if (ec) {
        std::fprintf(stderr, "latchkey export desktop: cannot find this program's file: %s\n", ec.message().c_str());
        return 1;
    }
#ifdef LK_HAVE_DESKTOP
    // The font function and the library names come from headers included under the same condition;
    // a build without the desktop back end leaves both fields at their defaults.
    options.font = default_font_path();
    options.opened_later = {kCurlSoname, kMixerSoname, kImageSoname};
#endif
    tools::DesktopExportResult result;
    std::string error;
    if (!tools::export_desktop(options, game_registry(), result, error)) {
        // Scene faults, if there are any, come first, then the one line that says why the export
        // stopped.
        for (const auto& f : result.faults) std::fprintf(stderr, "%s\n", f.format().c_str());
        std::fprintf(stderr, "latchkey export desktop: %s\n", error.c_str());
        return 1;
    }
    // Sizes are in decimal megabytes: 52,400,000 bytes print as 52.4 MB.
    std::printf("The desktop game is in %s: %.1f MB, %zu libraries bundled, %zu scene files.\n"
                "  Play it:             %s/%s\n"
                "  Add it to the menu:  %s/%s --install\n",
                options.out.c_str(), static_cast<double>(result.bytes) / 1e6, result.bundled.size(),
                result.scene_files.size() + 1, options.out.c_str(), tools::kLauncherName, options.out.c_str(),
                tools::kLauncherName);
    if (!result.archive.empty()) std::printf("  The archive:         %s\n", result.archive.c_str());
    return 0;
}

} // namespace lk::cli
