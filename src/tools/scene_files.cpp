/*
 * Finds the files a scene uses by loading it with callbacks that note each path found to exist.
 * The load fills seen, and the paths are then made relative to the scene's folder. The result of
 * the load is kept in the list as well.
 */
#include "tools/scene_files.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/file_read.h"
#include "engine/image_size.h"

namespace lk::tools {

namespace fs = std::filesystem;

SceneFileList scene_files(const std::string& scene, const BehaviourRegistry& registry) {
    SceneFileList list;
    std::set<std::string> seen; // full paths the loader asked about
    SceneFiles files;
    files.exists = [&](const std::string& path) {
        std::error_code ec;
        bool there = fs::is_regular_file(path, ec);
        if (there) seen.insert(path);
        return there;
    };
    // As the loader reads a picture's size by itself: the PNG header.
    files.image_size = [&](const std::string& path, bool& missing) -> std::optional<ImageSize> {
        std::string head;
        // A file that exists but cannot be read is still listed.
        missing = read_file(path, head, 64, false) == FileRead::Missing;
        if (!missing) seen.insert(path);
        return png_size(head);
    };
    list.load = load_scene(scene, registry, files);
    fs::path p(scene);
    std::error_code ec;
    // A scene given as a folder stands for its scene.json, so the folder itself becomes the base.
    if (fs::is_directory(p, ec)) p /= "scene.json";
    list.folder = p.parent_path().empty() ? "." : p.parent_path().string();
    for (const auto& full : seen)
        list.files.push_back(fs::path(full).lexically_relative(list.folder).lexically_normal().generic_string());
    std::sort(list.files.begin(), list.files.end());
    // Different spellings such as "a/./b" and "a/b" become equal once normalised.
    list.files.erase(std::unique(list.files.begin(), list.files.end()), list.files.end());
    return list;
}

} // namespace lk::tools
