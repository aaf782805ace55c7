#pragma once
// What a desktop export names the game by: the scene's game.title (else its
// app_id) and game.icon, a picture in the scene folder (else a plain one drawn
// here).
#include <string>

#include <nlohmann/json.hpp>

namespace lk::tools {

struct GameIdentity {
    std::string app_id;
    std::string title; // never empty: the app id when the scene has no title
    std::string icon;  // the icon's path in the scene folder; "" for the drawn one
};

// From the scene file's "game" section (missing or mistyped keys fall back).
GameIdentity game_identity(const nlohmann::json& scene);

// A file name made of the app id's letters, digits, '.', '-' and '_' ("game" when none are left).
std::string file_name_for(const std::string& app_id);

// The plain icon: a 256 x 256 PNG of a keyhole on a dark tile.
std::string plain_icon_png();

} // namespace lk::tools
