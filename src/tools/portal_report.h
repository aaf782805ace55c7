#pragma once
// What a portal asks of an upload, measured on a staged web game: the bytes
// that load before the first frame, the total, the file count, the largest
// files, the requests at load; held to a portal's profile, whose limits are
// errors and whose recommendations are warnings.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/web_stage.h"

namespace lk::tools {

struct PortalProfile {
    std::string name, description;
    // Each a most (bytes or a count); unset: no check.
    struct Figures {
        std::optional<std::uint64_t> initial_bytes, total_bytes, files, requests_at_load, script_bytes, picture_bytes;
        bool webp = false;                 // every picture has a WebP copy
        bool no_fullscreen_button = false; // the page draws no fullscreen button of its own
        bool runs_in_iframe = false;       // the page never leaves or reaches past its frame
    };
    Figures limits, recommended;
};

// The built-in profiles' names, for the help and the errors.
std::vector<std::string> portal_names();

// A built-in profile by name, or one read from a JSON file ({"name",
// "description", "limits": {...}, "recommended": {...}} with the keys of
// PortalProfile::Figures). nullopt with `error` otherwise.
std::optional<PortalProfile> portal_profile(const std::string& name_or_file, std::string& error);

struct Finding {
    std::string check;   // "total_bytes", "webp", ...
    bool limit = false;  // a limit (an error), else a recommendation (a warning)
    std::string text;    // what is wrong, with the figures
};

struct PortalReport {
    std::uint64_t initial_bytes = 0, total_bytes = 0, files = 0, requests_at_load = 0, script_bytes = 0;
    std::vector<std::pair<std::string, std::uint64_t>> largest; // at most ten, largest first
    std::vector<std::string> at_load;                           // the files fetched before the first frame
    std::string largest_picture;
    std::uint64_t largest_picture_bytes = 0;
    int pictures_without_webp = 0;
    bool fullscreen_button = false, leaves_frame = false;
    std::optional<std::string> portal;
    std::vector<Finding> findings;

    bool passed() const;
};

PortalReport measure(const StagedGame& game, const PortalProfile* profile);

// The report as report.json holds it, and as the command prints it.
std::string report_json(const PortalReport& report, const StagedGame& game);
std::string report_text(const PortalReport& report);

} // namespace lk::tools
