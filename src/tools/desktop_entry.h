#pragma once
// The files of a desktop export that start the game: the launcher script and
// the desktop entry (the menu's and file manager's description of it).
#include <string>

namespace lk::tools {

// The launcher's file name in the export folder.
inline constexpr const char* kLauncherName = "play";

// A desktop entry for the game: its name, the launcher beside the entry
// (found through the entry's own location, so the folder may move) and the
// icon file beside it. `./play --install` writes the menu's copy with full paths.
std::string desktop_entry(const std::string& name, const std::string& icon_file);

// The launcher: plays the bundled scene from any working folder; runs another
// command on it; installs or removes the menu entry.
std::string launcher_script(const std::string& desktop_file, const std::string& icon_file);

// A desktop entry's string value: one line, backslashes and control characters escaped.
std::string desktop_string(const std::string& s);

} // namespace lk::tools
