#pragma once
// `latchkey export desktop`: a folder a player unpacks and runs on a Debian or
// Ubuntu desktop with no development packages. Layout (docs/publishing.md):
//   latchkey        the program, with rpath $ORIGIN/lib
//   lib/            the libraries it links that are not in the system set
//   scene/          scene.json and every file it names
//   fonts/          the default font, when this machine has it
//   play            the launcher
//   APP_ID.desktop  the desktop entry, and its icon (icon.png or the scene's)
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene_loader.h"

namespace lk::tools {

struct DesktopExportOptions {
    std::string scene;   // the scene folder or its scene.json
    std::string out;     // a new or empty folder
    std::string program; // the latchkey program to bundle (the running one)
    std::string font;    // the default font to bundle; "" or a missing file for none
    bool tar = false;    // also OUT.tar.gz beside the folder
    // Libraries the program opens when first needed (libcurl): bundled with
    // what they link, as if the program linked them.
    std::vector<std::string> opened_later;
};

struct DesktopExportResult {
    std::vector<SceneError> faults;   // the scene's, when it has any (nothing is written then)
    std::vector<std::string> bundled; // library file names copied to lib/
    std::vector<std::string> scene_files;
    std::uintmax_t bytes = 0;         // the folder's size
    std::string archive;              // the .tar.gz, with tar
};

// False with `error` (or with result.faults) when nothing or not all was written.
bool export_desktop(const DesktopExportOptions& options, const BehaviourRegistry& registry,
                    DesktopExportResult& result, std::string& error);

// OUT.tar.gz for the folder OUT (its last name, without a trailing '/').
std::string archive_path(const std::string& out);

// Packs `folder` as one top folder of its own name into `archive`.
bool write_tar_gz(const std::string& folder, const std::string& archive, std::string& error);

} // namespace lk::tools
