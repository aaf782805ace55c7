#pragma once
// The scene's "game" section: identity and the hosts, identifiers and
// addresses that a build fills in.
#include <map>
#include <string>

#include "platform/math.h"

namespace lk {

struct GameSettings {
    std::string app_id = "com.example.latchkey";
    std::string title; // the window's title; "" for one made of the app id
    Vec2 design_size{800, 480};
    std::map<std::string, std::string> hosts;
    std::string folder; // the scene folder, for files named at run time

    std::string host(const std::string& key, const std::string& fallback = "") const {
        auto it = hosts.find(key);
        return it == hosts.end() ? fallback : it->second;
    }
};

} // namespace lk
