#pragma once
// Which kind of device the game runs on; decides which services make sense
// (ads and dialogs on Android, the host page on the web).
#include <optional>
#include <string_view>

namespace lk {

enum class PlatformKind { Desktop, Android, Web };

inline const char* platform_kind_name(PlatformKind kind) {
    switch (kind) {
    case PlatformKind::Desktop: return "desktop";
    case PlatformKind::Android: return "android";
    case PlatformKind::Web: return "web";
    }
    return "desktop";
}

// Exact lower-case names only, as written in scene files and on the command line.
inline std::optional<PlatformKind> parse_platform_kind(std::string_view name) {
    if (name == "desktop") return PlatformKind::Desktop;
    if (name == "android") return PlatformKind::Android;
    if (name == "web") return PlatformKind::Web;
    return std::nullopt;
}

} // namespace lk
