/*
 * Measures a staged web game and holds the figures to a portal's profile. portal_profile finds a
 * built-in profile or reads one from a file, and both go through read_profile, so they obey the
 * same strict rules. measure adds up the figures in one pass over the files, then hold compares
 * them with the profile's limits and recommendations and appends findings to the report.
 * report_json and report_text only format that finished report; the verdict comes from passed,
 * which looks at the findings.
 */
#include "tools/portal_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/file_read.h"

namespace lk::tools {

using nlohmann::json;

namespace {

// Published limits of portals, in decimal units (1 MB = 1,000,000 bytes), the
// stricter reading of "MB".
constexpr const char* kProfiles = R"([
  {"name": "large", "description": "a large portal: initial download at most 50 MB (20 MB recommended for its mobile home page), at most 250 MB and 1,500 files, runs in the portal's frame, no fullscreen button of its own",
   "limits": {"initial_bytes": 50000000, "total_bytes": 250000000, "files": 1500, "runs_in_iframe": true, "no_fullscreen_button": true},
   "recommended": {"initial_bytes": 20000000}},
  {"name": "large-mobile", "description": "the large portal's mobile home page: initial download at most 20 MB, with its other limits",
   "limits": {"initial_bytes": 20000000, "total_bytes": 250000000, "files": 1500, "runs_in_iframe": true, "no_fullscreen_button": true}},
  {"name": "small", "description": "a smaller portal: the game under 5 MB, scripts under 500 KB, under 50 requests at load, pictures at most 250 KB each, WebP preferred",
   "limits": {"total_bytes": 5000000, "script_bytes": 500000, "requests_at_load": 49, "picture_bytes": 250000, "runs_in_iframe": true},
   "recommended": {"webp": true}}
])";

// These two lists only feed the message about an unknown key. A new figure must be added here, to
// number or flag below, to the struct and to hold; otherwise it is refused, missing from the
// message or not checked.
const char* const kNumbers[] = {"initial_bytes", "total_bytes", "files", "requests_at_load", "script_bytes", "picture_bytes"};
const char* const kFlags[] = {"webp", "no_fullscreen_button", "runs_in_iframe"};

// Maps a JSON key to the field it sets, or null when the key is no number. The pointer leads into
// f and lives no longer than f does.
std::optional<std::uint64_t>* number(PortalProfile::Figures& f, const std::string& key) {
    if (key == "initial_bytes") return &f.initial_bytes;
    if (key == "total_bytes") return &f.total_bytes;
    if (key == "files") return &f.files;
    if (key == "requests_at_load") return &f.requests_at_load;
    if (key == "script_bytes") return &f.script_bytes;
    if (key == "picture_bytes") return &f.picture_bytes;
    return nullptr;
}

bool* flag(PortalProfile::Figures& f, const std::string& key) {
    if (key == "webp") return &f.webp;
    if (key == "no_fullscreen_button") return &f.no_fullscreen_button;
    if (key == "runs_in_iframe") return &f.runs_in_iframe;
    return nullptr;
}

// Stops at the first bad entry, leaving the earlier ones already stored in f; read_profile then
// drops the whole profile.
bool read_figures(const json& j, PortalProfile::Figures& f, const std::string& where, std::string& error) {
    if (!j.is_object()) {
        error = "\"" + where + "\" must be an object";
        return false;
    }
    for (auto& [key, value] : j.items()) {
        if (auto* n = number(f, key)) {
            // The parser marks just whole numbers without a sign as unsigned, so -1, 2.5 and also
            // 5e6 are refused. Write 5000000 out in full.
            if (!value.is_number_unsigned()) {
                error = where + "." + key + " must be a whole number of at least 0";
                return false;
            }
            *n = value.get<std::uint64_t>();
        } else if (bool* b = flag(f, key)) {
            if (!value.is_boolean()) {
                error = where + "." + key + " must be true or false";
                return false;
            }
            *b = value.get<bool>();
        } else {
            // An unknown key is an error because skipping a misspelt limit would silently leave
            // its check out.
            std::string known;
            for (const char* k : kNumbers) known += std::string(known.empty() ? "" : ", ") + k;
            for (const char* k : kFlags) known += std::string(", ") + k;
            error = "unknown key \"" + key + "\" in " + where + " (the keys: " + known + ")";
            return false;
        }
    }
    return true;
}

// No key is required: absent figures stay unset and are not checked, and an absent name stays
// empty for portal_profile to fill in.
std::optional<PortalProfile> read_profile(const json& j, std::string& error) {
    PortalProfile p;
    if (!j.is_object()) {
        error = "a portal profile is a JSON object";
        return std::nullopt;
    }
    for (auto& [key, value] : j.items()) {
        if (key == "name" || key == "description") {
            if (!value.is_string()) {
                error = "\"" + key + "\" must be a string";
                return std::nullopt;
            }
            (key == "name" ? p.name : p.description) = value.get<std::string>();
        } else if (key == "limits" || key == "recommended") {
            // The key doubles as the place named in errors, as in "limits.files must be ...".
            if (!read_figures(value, key == "limits" ? p.limits : p.recommended, key, error)) return std::nullopt;
        } else {
            error = "unknown key \"" + key + "\" in a portal profile (the keys: name, description, limits, recommended)";
            return std::nullopt;
        }
    }
    return p;
}

// Uses decimal units like the profiles: 1234567 gives "1.23 MB", 2500 gives "2.5 KB" and 999 gives
// "999 bytes".
std::string mb(std::uint64_t bytes) {
    char buf[64];
    if (bytes >= 1000000) std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(bytes) / 1e6);
    else if (bytes >= 1000) std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1e3);
    else std::snprintf(buf, sizeof buf, "%llu bytes", static_cast<unsigned long long>(bytes));
    return buf;
}

bool is_picture(const std::string& path) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || ext == ".webp";
}

bool ends_with(const std::string& s, const std::string& tail) {
    // The size test comes first, as the subtraction would wrap around for a string shorter than
    // the tail. Case matters here, unlike in is_picture.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Called once for each set of figures; limit marks the findings as errors or warnings and picks
// their wording.
void hold(PortalReport& r, const PortalProfile::Figures& f, bool limit) {
    auto over = [&](const char* check, const std::optional<std::uint64_t>& most, std::uint64_t value, const std::string& what,
                    bool bytes) {
        // An unset figure is not checked, and a value equal to the figure passes. That is why
        // "under 50 requests" is stored as 49: 49 passes and 50 does not.
        if (!most || value <= *most) return;
        r.findings.push_back({check, limit, what + " is " + (bytes ? mb(value) : std::to_string(value)) + "; " +
                                                (limit ? "the portal's limit is " : "the portal recommends at most ") +
                                                (bytes ? mb(*most) : std::to_string(*most))});
    };
    over("initial_bytes", f.initial_bytes, r.initial_bytes, "the initial download", true);
    over("total_bytes", f.total_bytes, r.total_bytes, "the whole game", true);
    over("files", f.files, r.files, "the number of files", false);
    over("requests_at_load", f.requests_at_load, r.requests_at_load, "the number of requests at load", false);
    over("script_bytes", f.script_bytes, r.script_bytes, "the scripts", true);
    // Without any picture the size is 0, which exceeds no figure, so the empty name never reaches
    // a message.
    over("picture_bytes", f.picture_bytes, r.largest_picture_bytes, "the largest picture (" + r.largest_picture + ")", true);
    // A flag asks for something only when true; false means no check, not the opposite demand.
    if (f.webp && r.pictures_without_webp > 0)
        r.findings.push_back({"webp", limit, std::to_string(r.pictures_without_webp) +
                                                 " pictures have no WebP copy (export with --webp; a copy is kept only where it is smaller)"});
    if (f.no_fullscreen_button && r.fullscreen_button)
        r.findings.push_back({"no_fullscreen_button", limit, "the page has a fullscreen button of its own"});
    if (f.runs_in_iframe && r.leaves_frame)
        r.findings.push_back({"runs_in_iframe", limit, "the page reaches past its frame (window.top or parent.location)"});
}

} // namespace

// Names come in the order of kProfiles. The text is parsed anew on each call and must stay valid
// JSON, as this parse throws on an error.
std::vector<std::string> portal_names() {
    std::vector<std::string> names;
    for (const auto& p : json::parse(kProfiles)) names.push_back(p["name"].get<std::string>());
    return names;
}

std::optional<PortalProfile> portal_profile(const std::string& name_or_file, std::string& error) {
    // Built-in names are tried first; anything else must end in ".json" to be taken as a file, so
    // a mistyped name gets the list of names instead of a read error.
    for (const auto& p : json::parse(kProfiles))
        if (p["name"] == name_or_file) return read_profile(p, error);
    if (!ends_with(name_or_file, ".json")) {
        std::string names;
        for (auto& n : portal_names()) names += (names.empty() ? "" : ", ") + n;
        error = "no portal profile \"" + name_or_file + "\" (built in: " + names + "; or a FILE.json)";
        return std::nullopt;
    }
    std::string text;
    if (read_file(name_or_file, text, 1 << 20) != FileRead::Ok) {
        error = "cannot read the portal profile " + name_or_file;
        return std::nullopt;
    }
    // With exceptions turned off, bad syntax comes back as a discarded value, which must be tested
    // before j is used.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = name_or_file + " is not JSON";
        return std::nullopt;
    }
    auto p = read_profile(j, error);
    // Puts the file's name before the message from read_profile. A profile without a name takes
    // the file's, so the report has one to show.
    if (!p) error = name_or_file + ": " + error;
    else if (p->name.empty()) p->name = name_or_file;
    return p;
}

// Only limits count, so a report with nothing but warnings passes, as does one measured without a
// profile.
bool PortalReport::passed() const {
    return std::none_of(findings.begin(), findings.end(), [](const Finding& f) { return f.limit; });
}

// profile may be null: the figures are still gathered, but portal stays unset and there are no
// findings.
PortalReport measure(const StagedGame& game, const PortalProfile* profile) {
    PortalReport r;
    std::set<std::string> paths;
    // All paths are collected before the main pass, since a picture's WebP copy may come later in
    // the list than the picture.
    for (const auto& f : game.files) paths.insert(f.path);
    for (const auto& f : game.files) {
        const std::uint64_t size = f.bytes.size();
        r.total_bytes += size;
        ++r.files;
        r.largest.emplace_back(f.path, size);
        if (f.at_load) {
            r.initial_bytes += size;
            ++r.requests_at_load;
            r.at_load.push_back(f.path);
        }
        // Counts every file ending in lower-case ".js", whether or not it loads at the start.
        if (ends_with(f.path, ".js")) r.script_bytes += size;
        if (is_picture(f.path)) {
            // The strict comparison keeps the first of several equally large pictures.
            if (size > r.largest_picture_bytes) {
                r.largest_picture_bytes = size;
                r.largest_picture = f.path;
            }
            auto dot = f.path.rfind('.');
            // "art/hero.png" looks for "art/hero.webp" among the staged paths, matching case. One
            // such copy also serves a "hero.jpg" beside it. is_picture has already made sure that
            // there is a dot.
            if (!ends_with(f.path, ".webp") && !paths.count(f.path.substr(0, dot) + ".webp")) ++r.pictures_without_webp;
        }
        // What the page itself does, read from its own files.
        if (f.path == "index.html" || f.path == "host.js") {
            // A plain search of the text, so a mention inside a comment or a string counts as
            // well.
            if (f.bytes.find("requestFullscreen") != std::string::npos) r.fullscreen_button = true;
            for (const char* past : {"window.top", "top.location", "parent.location"})
                if (f.bytes.find(past) != std::string::npos) r.leaves_frame = true;
        }
    }
    // Sorting must come before the cut to ten. Files of equal size keep their staged order, so the
    // same input gives the same report.
    std::stable_sort(r.largest.begin(), r.largest.end(), [](auto& a, auto& b) { return a.second > b.second; });
    if (r.largest.size() > 10) r.largest.resize(10);
    if (profile) {
        r.portal = profile->name;
        // Limits are held first, which puts errors ahead of warnings in findings.
        hold(r, profile->limits, true);
        hold(r, profile->recommended, false);
    }
    return r;
}

std::string report_json(const PortalReport& r, const StagedGame& game) {
    json j;
    j["scene"] = game.scene;
    j["initial_bytes"] = r.initial_bytes;
    j["total_bytes"] = r.total_bytes;
    j["files"] = r.files;
    j["requests_at_load"] = r.requests_at_load;
    j["script_bytes"] = r.script_bytes;
    j["at_load"] = r.at_load;
    j["largest"] = json::array();
    for (auto& [path, bytes] : r.largest) j["largest"].push_back({{"path", path}, {"bytes", bytes}});
    j["largest_picture"] = {{"path", r.largest_picture}, {"bytes", r.largest_picture_bytes}};
    j["pictures_without_webp"] = r.pictures_without_webp;
    j["webp_copies"] = game.webp_written;
    j["hosts"] = game.hosts;
    // Without a profile the key is still there, with the value null.
    j["portal"] = r.portal ? json(*r.portal) : json();
    // Both arrays are made before the loop so that they appear as [] when there are no findings.
    j["errors"] = json::array();
    j["warnings"] = json::array();
    for (const auto& f : r.findings) (f.limit ? j["errors"] : j["warnings"]).push_back({{"check", f.check}, {"text", f.text}});
    j["passed"] = r.passed();
    return j.dump(2) + "\n";
}

std::string report_text(const PortalReport& r) {
    std::string s;
    s += "initial download: " + mb(r.initial_bytes) + " in " + std::to_string(r.requests_at_load) + " requests\n";
    s += "whole game: " + mb(r.total_bytes) + " in " + std::to_string(r.files) + " files (scripts " + mb(r.script_bytes) + ")\n";
    s += "largest files:";
    // Prints at most five, though the report keeps up to ten for the JSON.
    for (std::size_t i = 0; i < r.largest.size() && i < 5; ++i)
        s += std::string(i ? "," : "") + " " + r.largest[i].first + " " + mb(r.largest[i].second);
    s += "\n";
    // Without a profile the text ends after the figures, with no verdict.
    if (r.portal) {
        for (const auto& f : r.findings) s += std::string(f.limit ? "error: " : "warning: ") + f.text + "\n";
        s += "portal " + *r.portal + ": " + (r.passed() ? "within its limits" : "over its limits") + "\n";
    }
    return s;
}

} // namespace lk::tools
