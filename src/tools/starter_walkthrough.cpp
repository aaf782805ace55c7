/*
 * Writes a script that plays the starter from title to end page, using the same StarterNumbers and
 * room count as the scene, so that its node paths agree with the tree. The text grows in playing
 * order, and each step relies on the state the earlier ones left: the wheels free the key, and the
 * key is what the exit takes. starter_files then builds scene, script and media from one set of
 * options, which keeps the three in step.
 */
#include <string>

#include "tools/starter_game.h"

namespace lk::tools {

namespace {

std::string num(int n) { return std::to_string(n); }

// The walkthrough turns each wheel to its digit of the answer: one face a
// digit, one digit a wheel.
constexpr bool answer_fits_the_wheels(const char* a) {
    // Moves two characters at a time, a digit and its comma, so "1,3,2," counts three wheels. The
    // comma is checked before the step, which keeps the pointer from jumping past the end of the
    // string.
    int wheels = 0;
    for (; *a; a += 2, ++wheels)
        if (a[0] < '0' || a[0] >= '0' + StarterNumbers::wheel_faces || a[1] != ',') return false;
    return wheels == StarterNumbers::lock_wheels;
}
static_assert(answer_fits_the_wheels(StarterNumbers::lock_answer));

// Walks with the HUD arrows from room `from` to room `to`.
void walk(std::string& s, int from, int to) {
    // Writes nothing when from equals to. From 1 to 3 it clicks the right arrow twice and expects
    // room 2, then room 3.
    for (int n = from; n != to; n += to > from ? 1 : -1) {
        s += std::string("click inventory/") + (to > from ? "right_arw" : "left_arw") + "\nwait 0.3\n";
        s += "expect state current_bg " + num(n + (to > from ? 1 : -1)) + "\n";
    }
}

} // namespace

std::string starter_walkthrough(const StarterOptions& o) {
    const int rooms = o.rooms;
    const int lock_room = StarterNumbers::lock_room(rooms);
    const int k = StarterNumbers::key_item;
    const std::string view = "zoom" + num(StarterNumbers::lock_view);
    const std::string door = "Bg1/door" + num(StarterNumbers::door);
    const std::string hotspot = "Bg" + num(lock_room) + "/" + view;
    const std::string exit = "Bg" + num(rooms) + "/board" + num(k);

    std::string s;
    s += "# The whole game, from the title screen to the end page. Run it with:\n";
    s += "#   latchkey autoplay GAME GAME/walkthrough.txt\n";
    s += "# Change it as the game grows: it is the quickest way to see that the game\n";
    s += "# can still be won (docs/autoplay.md has the commands).\n\n";

    s += "# The title screen: New game.\n";
    s += "wait 0.2\nexpect active Title\nclick Title/Play_Page/Play\nwait 0.3\n";
    s += "expect active Bg1\nexpect inactive Title\nexpect sound Bg_snd\n\n";

    s += "# The cupboard opens on the code of the lock, and marks its clue seen.\n";
    s += "click " + door + "\nwait 0.2\n";
    s += "expect state door_arr[" + num(StarterNumbers::door) + "] true\n";
    s += "expect state seen_arr[" + num(StarterNumbers::lock_view) + "] true\n";
    s += "expect active Bg1/clue\n\n";

    // With a single room the lock is in Bg1 too, so there is no walk and no heading for one.
    if (lock_room != 1) {
        s += "# To the room with the safe.\n";
        walk(s, 1, lock_room);
        s += "\n";
    }

    s += "# The safe's lock: three wheels, each press shows the next number; a press\n";
    s += "# within 0.2 s of the last one is not taken, so each waits 0.3 s.\n";
    s += "click " + hotspot + "\nwait 0.1\n";
    s += "expect log \"zoom_num" + num(StarterNumbers::lock_view) + "\"\n";
    s += "expect active zoom_container/" + view + "\n";
    std::string answer = StarterNumbers::lock_answer;
    // Wheels are named from b1, and each comma moves on to the next.
    int wheel = 1;
    for (std::size_t i = 0; i < answer.size(); ++i) {
        if (answer[i] == ',') {
            ++wheel;
            continue;
        }
        // Wheels start on face 0, so the digit is the number of presses: "1,3,2," gives one click
        // on b1, three on b2 and two on b3.
        int turns = answer[i] - '0';
        for (int t = 0; t < turns; ++t)
            s += "click zoom_container/" + view + "/lock/b" + num(wheel) + "\nwait 0.3\n";
    }
    s += "wait 0.6\n";
    s += "expect log \"sucessss...zoom..." + num(StarterNumbers::lock_view) + "\"\n";
    s += "expect state code_arr[" + num(StarterNumbers::lock_view) + "] true\n";
    s += "expect inactive zoom_container/" + view + "\n";
    s += "expect active " + hotspot + "/object\n\n";

    s += "# Inside the safe: the key. It flies into the panel's first slot.\n";
    s += "click " + hotspot + "/object/obj" + num(k) + "\nwait 1.1\n";
    s += "expect log \"obj_click" + num(k) + "\"\n";
    s += "expect state inv_arr 0,0,0,0," + num(k) + "\n\n";

    // Skipped with one or two rooms, where lock and exit share a room.
    if (rooms != lock_room) {
        s += "# To the room with the exit.\n";
        walk(s, lock_room, rooms);
        s += "\n";
    }

    s += "# The key in the exit ends the game; the end page follows.\n";
    // Slots count from 0, so #4 is the fifth entry of the inv_arr checked above, the one now
    // holding the key.
    s += "drag inventory/Boxes/#4/" + num(k) + " " + exit + "\nwait 0.2\n";
    s += "expect log \"hit...True\"\n";
    s += "expect stopped Bg_snd\n";
    s += "expect state Inventory_Script.game_end true\n";
    s += "wait 4.0\n";
    s += "expect sound Gameover_snd\n";
    s += "expect inactive inventory\n";
    s += "expect state mouse_enabled true\n";
    return s;
}

std::vector<StarterFile> starter_files(const StarterOptions& o) {
    std::vector<StarterFile> files;
    files.push_back({"scene.json", format_scene(starter_scene(o))});
    files.push_back({"walkthrough.txt", starter_walkthrough(o)});
    // Moves each file out of the temporary list, so the picture and sound bytes are not copied.
    for (auto& f : starter_media(o.rooms)) files.push_back(std::move(f));
    return files;
}

} // namespace lk::tools
