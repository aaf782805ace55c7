#pragma once
// The files a scene names (pictures, sounds, fonts, file settings), found by
// loading it: exactly what the game may open, so an export copies those and
// nothing else that lies in the folder.
#include <string>
#include <vector>

#include "engine/scene_loader.h"

namespace lk::tools {

struct SceneFileList {
    SceneLoadResult load;           // the scene as loaded, with its faults
    std::string folder;             // the scene folder
    std::vector<std::string> files; // paths in the folder, sorted, each once; files that exist only
};

// `scene` is the folder or its scene.json.
SceneFileList scene_files(const std::string& scene, const BehaviourRegistry& registry);

} // namespace lk::tools
