#pragma once
// Reads a scene folder (scene.json and the files it names) into a node tree.
// Every fault of the file is reported at once, each with its JSON location
// and node path; nothing is built when any is found.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/image_size.h"
#include "platform/game_settings.h"
#include "platform/node.h"

namespace lk {

class BehaviourRegistry;
class World;

struct SceneError {
    std::string file;
    int line = 0, column = 0;
    std::string node_path; // from the root; "" when the fault is outside the tree
    std::string message;
    std::string format() const; // "scene.json:12:7: Bg1/zoom3: unknown key \"positon\""
};

struct LoadedScene {
    std::unique_ptr<Node> root;
    GameSettings game;
    std::string file;
    // Where each node was written, for findings about the built tree
    // (filled only when asked for: looking them up costs start-up time).
    std::unordered_map<const Node*, std::pair<int, int>> locations;
};

struct SceneLoadResult {
    std::optional<LoadedScene> scene;
    std::vector<SceneError> errors;
    // With errors: the tree as far as it could be built (a setting that did
    // not read keeps its initial value, a path that did not resolve stays
    // empty), so `check` reports the later phases' faults in the same run.
    std::optional<LoadedScene> partial;
    bool ok() const { return scene.has_value() && errors.empty(); }
};

// Where the loader learns about the files a scene names (full paths in its
// folder). Left empty, it looks in the file system and reads an image's size
// from its PNG header. The web build fetches pictures and sounds only when
// they are first needed, so it answers from the file list its build wrote.
struct SceneFiles {
    std::function<bool(const std::string& path)> exists;
    // nullopt when the file is missing (`missing` set) or is no PNG image.
    std::function<std::optional<ImageSize>(const std::string& path, bool& missing)> image_size;
    // The files are those of a list made when the scene was staged (links
    // out of the folder refused then), not of a file system: a file's path is
    // checked by its text alone (no "..", no NUL, relative), no link resolved.
    bool listed = false;
};

enum class NodeLocations { skip, keep };

// `path` is the scene folder or its scene.json.
SceneLoadResult load_scene(const std::string& path, const BehaviourRegistry& registry, const SceneFiles& files = {},
                           NodeLocations locations = NodeLocations::skip);
// The same from text, with files looked up in `folder` ("" allows no files).
SceneLoadResult load_scene_text(const std::string& text, const std::string& folder, const std::string& file_label,
                                const BehaviourRegistry& registry, const SceneFiles& files = {},
                                NodeLocations locations = NodeLocations::skip);

// Resets class-wide state and starts the scene in the world, as a fresh program start would.
Node* start_scene(World& world, LoadedScene scene, const BehaviourRegistry& registry);

// The JSON Schema of the scene format, generated from the registry.
nlohmann::json scene_schema(const BehaviourRegistry& registry);

} // namespace lk
