#pragma once
// The one check every file a scene names goes through (pictures, sounds,
// fonts, file settings): a relative path without "..", without NUL, that
// still lies inside the scene folder once links are resolved. A link inside
// the folder that points inside it is fine; one that points out is not.
// A folder whose files are known from a list (the web page's, staged with
// links out already refused) has no links to resolve: there the path is
// checked by its text alone and the file system is not asked.
#include <filesystem>
#include <optional>
#include <string>

namespace lk {

class SceneFolder {
public:
    explicit SceneFolder(std::string folder, bool resolve_links = true)
        : folder_(std::move(folder)), resolve_links_(resolve_links) {}

    // The path to open for `rel`, or "" with `error` set.
    std::string file(const std::string& rel, std::string& error) const;

private:
    std::string folder_;
    bool resolve_links_;
    mutable std::optional<std::filesystem::path> real_; // resolved once, on first use
};

} // namespace lk
