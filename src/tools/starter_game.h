#pragma once
// The starter game `latchkey new` writes: a title screen, a few rooms with
// arrows between them, a cupboard (a door) that shows the code of a number
// lock, the lock's reward (a collectible), the exit that takes it (the final
// target), the end pages, the sound table and a walkthrough. Its numbers
// keep clear of the ones the engine fixes (items/inventory_script.h).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lk::tools {

constexpr int kMinRooms = 1;
constexpr int kMaxRooms = 9;
constexpr int kDefaultRooms = 2;

struct StarterOptions {
    int rooms = kDefaultRooms;
    std::string name = "mygame"; // the folder's name: the title and the app id come from it
};

// The numbers the starter's nodes carry.
struct StarterNumbers {
    static constexpr int key_item = 5;  // the collectible "obj5", taken by the exit "board5"
    static constexpr int lock_view = 1; // hotspot and view "zoom1"; its clue is seen_arr[1]
    static constexpr int door = 1;      // the cupboard "door1"
    static constexpr int lock_wheels = 3; // keys "b1".."b3"
    static constexpr int wheel_faces = 4; // faces "f0".."f3", showing 0 to 3
    static constexpr const char* lock_answer = "1,3,2,";
    // Rooms: the cupboard in the first, the lock in the second (or the only
    // one), the exit in the last.
    static int lock_room(int rooms) { return rooms >= 2 ? 2 : 1; }
};

struct StarterFile {
    std::string path; // relative, '/' between folders
    std::string bytes;
};

// The scene, as the JSON tree scene.json holds.
nlohmann::ordered_json starter_scene(const StarterOptions& options);
// walkthrough.txt: an autoplay script from the title screen to the end page.
std::string starter_walkthrough(const StarterOptions& options);
// The pictures and sounds the scene names (a picture for each of `rooms` rooms).
std::vector<StarterFile> starter_media(int rooms);
// Everything: scene.json, walkthrough.txt, images/ and sounds/.
std::vector<StarterFile> starter_files(const StarterOptions& options);

// scene.json's text: one node a line, children indented under it, as the
// demo game writes its scene.
std::string format_scene(const nlohmann::ordered_json& scene);

// "My Game" -> "com.example.my_game": lower-case letters, digits and '_', starting with a letter.
std::string app_id_for(const std::string& name);

} // namespace lk::tools
