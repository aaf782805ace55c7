/*
 * Builds the text of a game's desktop entry and of its launcher shell script; both come back as
 * strings, and writing them is the caller's work. The two depend on each other: the script's
 * --install branch copies the entry and swaps its Exec= and Icon= lines for ones with full paths.
 * Those keys must therefore stay at the start of a line, each with its value on that one line.
 */
#include "tools/desktop_entry.h"

namespace lk::tools {

// Escaping the newline keeps a title from starting a new key in the entry. Control characters
// without an escape here become a space. The unsigned cast lets bytes from 0x80 up through, so
// UTF-8 text stays whole.
std::string desktop_string(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (static_cast<unsigned char>(c) < 0x20) out += ' ';
        else out += c;
    }
    return out;
}

std::string desktop_entry(const std::string& name, const std::string& icon_file) {
    // Exec: sh runs `exec "${1%/*}/play"` with %k, this entry's own path, as
    // $1. Written with the entry's quoting: \\" is ", \\$ is $, %% is %.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.5\n"
           "Name=" + desktop_string(name) + "\n"
           "Comment=A point-and-click escape-room game\n"
           "Exec=sh -c \"exec \\\\\"\\\\${1%%/*}/" + std::string(kLauncherName) + "\\\\\"\" sh %k\n"
           "Icon=" + desktop_string(icon_file) + "\n"
           "Terminal=false\n"
           "Categories=Game;AdventureGame;\n";
}

// An empty or dashed first argument means play; another word is taken as the command, so "./play
// shot a.png" runs latchkey shot on the scene folder with a.png. Awk gets the install paths
// through ENVIRON because -v would process their backslashes again.
std::string launcher_script(const std::string& desktop_file, const std::string& icon_file) {
    // The text starts right after the opening delimiter because "#!" must be the file's first two
    // bytes.
    std::string s = R"sh(#!/bin/sh
# Starts the game in this folder, from any working folder.
#   ./play                      plays the game in a window
#   ./play --OPTION ...         the same with latchkey play's options (--save-dir DIR, --verbose, ...)
#   ./play COMMAND [ARGS...]    latchkey COMMAND on the game's scene: autoplay SCRIPT, shot OUT.png, check
#   ./play --install            adds the game to the desktop's menu; --uninstall takes it away
# The program finds its libraries in lib/ beside itself (its rpath), so
# nothing here changes the environment of the programs it starts.
set -e
here=$(dirname "$(readlink -f "$0")")
entry="${XDG_DATA_HOME:-$HOME/.local/share}/applications/@DESKTOP@"
# The bundled font, unless one is chosen.
if [ -z "${LATCHKEY_FONT:-}" ] && [ -f "$here/fonts/default.ttf" ]; then
  LATCHKEY_FONT="$here/fonts/default.ttf"
  export LATCHKEY_FONT
fi
case "${1:-}" in
  --install)
    mkdir -p "$(dirname "$entry")"
    # The menu's copy names the launcher and the icon by their full paths,
    # quoted as a desktop entry quotes: \\ before " ` $, \\\\ for \, and % doubled.
    EXEC=$(printf '%s' "$here/play" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
    ICON=$(printf '%s' "$here/@ICON@" | sed -e 's/\\/\\\\/g')
    EXEC="\"$EXEC\"" ICON="$ICON" awk '
      /^Exec=/ { print "Exec=" ENVIRON["EXEC"]; next }
      /^Icon=/ { print "Icon=" ENVIRON["ICON"]; next }
      { print }' "$here/@DESKTOP@" >"$entry"
    echo "added to the menu: $entry"
    exit 0 ;;
  --uninstall)
    rm -f "$entry"
    echo "taken off the menu: $entry"
    exit 0 ;;
  ""|-*) exec "$here/latchkey" play "$here/scene" "$@" ;;
  *) command=$1; shift; exec "$here/latchkey" "$command" "$here/scene" "$@" ;;
esac
)sh";
    // The search goes on behind the inserted value, so a value that contains the key cannot make
    // the loop endless.
    auto replace = [&s](const std::string& key, const std::string& value) {
        for (auto p = s.find(key); p != std::string::npos; p = s.find(key, p + value.size())) s.replace(p, key.size(), value);
    };
    replace("@DESKTOP@", desktop_file);
    replace("@ICON@", icon_file);
    return s;
}

} // namespace lk::tools
