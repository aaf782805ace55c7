#pragma once
// The scene's "game" section: identity and the hosts, identifiers and
// addresses that a build fills in.
#include <map>
#include <optional>
#include <string>

#include "platform/math.h"

namespace lk {

struct GameSettings {
    std::string app_id = "com.example.latchkey";
    Vec2 design_size{800, 480};
    std::map<std::string, std::string> hosts;
    std::string title;   // the page's and the window's title, a desktop export's name ("" for the default)
    std::string icon;    // a picture of the scene: the page's icon ("" for none)
    std::string loading; // the loading screen: "#RRGGBB" or a picture of the scene ("" for black)
    std::optional<bool> save_bar; // the page's save export/import bar; unset: on for development, off in an export
    std::string folder; // the scene folder, for files named at run time

    std::string host(const std::string& key, const std::string& fallback = "") const {
        auto it = hosts.find(key);
        return it == hosts.end() ? fallback : it->second;
    }
};

} // namespace lk
