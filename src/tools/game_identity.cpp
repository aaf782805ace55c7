/*
 * Takes the names an export uses from the scene's JSON, with a fallback for the id and the title,
 * and cuts an app id down to a plain file name.
 */
#include "tools/game_identity.h"

#include "platform/game_settings.h"

namespace lk::tools {

GameIdentity game_identity(const nlohmann::json& scene) {
    GameIdentity id;
    id.app_id = GameSettings{}.app_id;
    const nlohmann::json* game = nullptr;
    // When this fails, game stays null and text() gives "" for each key.
    if (scene.is_object() && scene.contains("game") && scene["game"].is_object()) game = &scene["game"];
    auto text = [&](const char* key) -> std::string {
        if (!game || !game->contains(key) || !(*game)[key].is_string()) return "";
        return (*game)[key].get<std::string>();
    };
    if (std::string a = text("app_id"); !a.empty()) id.app_id = a;
    id.title = text("title");
    // Comes after the app id is settled, because the title borrows it.
    if (id.title.empty()) id.title = id.app_id;
    id.icon = text("icon");
    return id;
}

// Leading dots go last, so "../My Game" first becomes "..MyGame" and then "MyGame", neither hidden
// nor a step upwards.
std::string file_name_for(const std::string& app_id) {
    std::string out;
    for (char c : app_id) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                    c == '_';
        if (keep) out += c;
    }
    while (!out.empty() && out.front() == '.') out.erase(out.begin());
    return out.empty() ? "game" : out;
}

} // namespace lk::tools
