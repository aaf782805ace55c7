// The starter's scene.json, laid out as the demo game lays out its own
// (docs/designing-a-scene.md): rooms and HUD in scene units, one unit a
// pixel of the 800 x 480 design, pictures at one pixel a unit.
#include <cctype>
#include <string>

#include "items/inventory_script.h"
#include "tools/starter_game.h"

namespace lk::tools {

namespace {

using J = nlohmann::ordered_json;

// The starter's item must be an ordinary one: not the empty slot, not one
// that opens an inner view, not a reusable item or one of their hit indexes.
constexpr bool ordinary_item(int k) {
    // Slot arrays use 0 for empty, so the item number has to be positive.
    if (k <= 0) return false;
    // Both tables come from the engine's header, so a number the engine takes later is caught here
    // without a second list to keep.
    for (const auto& row : Inventory_Script::kInnerViews)
        if (row.item == k) return false;
    for (const auto& r : Inventory_Script::kReusable)
        if (r.first.item == k || r.first.index == k || r.second.item == k || r.second.index == k) return false;
    return true;
}
// Checked while compiling: changing key_item to a number with a fixed meaning stops the build
// instead of giving a game whose key behaves as something else.
static_assert(ordinary_item(StarterNumbers::key_item), "the starter's key must be an ordinary item");

std::string num(int n) { return std::to_string(n); }

// A node, built key by key in the order scene.json shows them.
class N {
public:
    // The name is set first so that it also leads the node's line in scene.json. The setters below
    // return the node itself for chaining; those that assign a key replace its earlier value,
    // while click, behaviour and child add to a list.
    explicit N(const std::string& name) { j_["name"] = name; }
    N& hidden() { j_["active"] = false; return *this; }
    N& at(double x, double y) { j_["position"] = {x, y}; return *this; }
    N& scale(double x, double y) { j_["scale"] = {x, y, 1}; return *this; }
    // A picture from images/, at one pixel a scene unit unless `world` (100 pixels a unit).
    N& picture(const std::string& image, int order, bool world = false) {
        // With `world` set, pixels_per_unit is left out. That suits a node scaled by 100: the
        // 70-pixel slot is 0.7 units wide, and 70 again after the scale.
        J s;
        s["image"] = "images/" + image + ".png";
        s["order"] = order;
        if (!world) s["pixels_per_unit"] = 1;
        j_["sprite"] = s;
        return *this;
    }
    N& sprite(J s) { j_["sprite"] = std::move(s); return *this; }
    // For nodes with a picture of their own. Nodes whose pictures hang on their children, such as
    // the door, the hotspot and the exit, give the size with the overload below.
    N& collider() { j_["collider"] = J::object(); return *this; }
    N& collider(double w, double h) { j_["collider"] = {{"size", {w, h}}}; return *this; }
    N& text(const std::string& value, int size, const char* color, int order) {
        // This replaces any scale set earlier in the chain, so scale() before text() is lost.
        j_["scale"] = {100, 100, 1}; // texts give their size in scene units at scale 100
        j_["text"] = {{"value", value}, {"size", size}, {"color", color}, {"order", order}};
        return *this;
    }
    N& set(const char* key, J value) { j_[key] = std::move(value); return *this; }
    N& click(const std::string& node, const std::string& call) {
        // The first click makes the list and later ones add to it, so a button can make several
        // calls, kept in the order written.
        j_["button"]["on_click"].push_back({{"node", node}, {"call", call}});
        return *this;
    }
    N& behaviour(J b) { j_["behaviours"].push_back(std::move(b)); return *this; }
    N& behaviour(const char* type) { return behaviour(J{{"type", type}}); }
    // The child is copied as it stands now. Finish it before handing it over: what is added to `c`
    // afterwards never reaches the parent.
    N& child(const N& c) { j_["children"].push_back(c.j_); return *this; }
    const J& json() const { return j_; }

private:
    J j_ = J::object();
};

// A button: a picture with its label on it.
N labelled(const std::string& name, double x, double y, const std::string& label, int order) {
    // The label takes the next order up, so it is drawn over its button; callers must leave that
    // number free.
    N b(name);
    b.at(x, y).picture("button", order).collider();
    b.child(N("label").text(label, 22, "#2B2118", order + 1));
    return b;
}

std::string title_of(const std::string& name) { return name.empty() ? std::string("My escape room") : name; }

N title_screen(const std::string& title) {
    N inst("inst");
    // The title's pictures use orders from 700 up, over the HUD at about 300 and the end pages at
    // 600.
    inst.hidden().picture("inst_panel", 705).behaviour(J{{"type", "Probe"}, {"label", "instructions page"}});
    // Empty here on purpose: the wording is in Global's "instruction", and Global's "inst_txt"
    // holds this node's path, so renaming the node means changing that path too.
    inst.child(N("text").at(0, 25).text("", 17, "#2B2118", 706));
    N back = labelled("Back", 0, -125, "Back", 710);
    // Two calls on two nodes: show_fun on Back's own Probe, whose target is the play page, then
    // hide_fun on the Probe of the instructions page. Node paths count from the root, not from the
    // button.
    back.click("Title/inst/Back", "Probe.show_fun").click("Title/inst", "Probe.hide_fun");
    back.behaviour(J{{"type", "Probe"}, {"label", "back to the play page"}, {"target", "Title/Play_Page"}});
    inst.child(back);

    N page("Play_Page");
    // The buttons stand 70 apart and are 56 high, which leaves 14 between them.
    page.child(labelled("Play", 0, -10, "New game", 710).click("Title", "Title.play_fun"));
    page.child(labelled("Resume", 0, -80, "Continue", 710).click("Title", "Title.resume_fun"));
    page.child(labelled("HowTo", 0, -150, "How to play", 710).click("Title", "Title.inst_fun"));

    N t("Title");
    t.hidden().picture("title", 700).behaviour("Title");
    t.child(N("heading").at(0, 125).text(title, 40, "#F2E6C8", 701));
    t.child(page).child(inst);
    return t;
}

// A room "Bg<n>": its picture, its name on the wall, the arrows' neighbours.
N room(int n, int rooms) {
    // 0 means no room on that side. With three rooms, the first gets 0 and 2, the second 1 and 3,
    // the third 2 and 0.
    J enter{{"type", "Bg_Enter"}, {"left_bg_num", n > 1 ? n - 1 : 0}, {"right_bg_num", n < rooms ? n + 1 : 0}};
    N r("Bg" + num(n));
    // Each room starts hidden, the first included; the walkthrough expects Bg1 to be active only
    // after New game is clicked.
    r.hidden().picture("room_" + num(n), 0).behaviour(enter);
    // x = -45 is the middle of what the HUD strip leaves free: the strip is 90 wide at 355, so the
    // room shows from -400 to 310. The close-up views use the same centre.
    r.child(N("label").at(-45, 190).text("Room " + num(n), 24, "#F2E6C8", 1));
    return r;
}

// The cupboard: a door that shows the lock's code and marks its clue seen.
N cupboard() {
    const int clue = StarterNumbers::lock_view;
    N d("door" + num(StarterNumbers::door));
    d.at(-220, 0).collider(120, 200);
    // The clue number is the lock's view number, which ties the cupboard to that lock. The path to
    // the note is fixed to Bg1, so the cupboard and the note must both stay in the first room.
    d.behaviour(J{{"type", "Door_script"}, {"saw_another_hint", clue}, {"show_arr", {"Bg1/clue"}}});
    // Closed and open pictures share place, size and order, with only the closed one active at the
    // start. The safe and the exit use the same "panel" and "object" pair.
    d.child(N("panel").picture("cupboard_closed", 6));
    d.child(N("object").hidden().picture("cupboard_open", 6));
    return d;
}

N clue_note() {
    // Taken from the lock's own answer, so the note cannot disagree with it: "1,3,2," becomes "1 3
    // 2". It works character by character, so each wheel's answer must be a single digit.
    std::string code;
    for (char c : std::string(StarterNumbers::lock_answer))
        if (c != ',') code += code.empty() ? std::string(1, c) : std::string(" ") + c;
    N c("clue");
    // Placed over the cupboard, which is also at x = -220, and one order above its pictures.
    c.hidden().at(-220, 20).picture("note", 7);
    c.child(N("code").text(code, 28, "#2B2118", 8));
    return c;
}

// The hotspot that opens the lock's view; its "object" holds the reward.
N safe() {
    const int k = StarterNumbers::key_item;
    // The item's number is part of the node name and of the picture name, so both follow key_item.
    N obj("obj" + num(k));
    obj.picture("item_" + num(k), 9).collider().behaviour("Object_Collect");
    // The hotspot and the view it opens share the name "zoom1"; one hangs in a room, the other in
    // zoom_container.
    N z("zoom" + num(StarterNumbers::lock_view));
    z.at(-20, -60).collider(110, 100).behaviour("Zoom_Touch");
    z.child(N("panel").picture("safe_closed", 5));
    // The key hangs under the hidden open picture, not beside it, so it is out of reach while the
    // safe is closed.
    z.child(N("object").hidden().picture("safe_open", 5).child(obj));
    return z;
}

// The exit: the final target, which takes the key and ends the game.
N exit_door() {
    const int k = StarterNumbers::key_item;
    // The number in the name and the one in hit_arr must be the same item, the one the safe gives
    // out.
    N b("board" + num(k));
    b.at(180, 20).collider(140, 230);
    b.behaviour(J{{"type", "HitScript"}, {"hit_arr", {k}}, {"char_scale", 1.4}, {"Panel_Active", true}});
    b.child(N("panel").picture("exit_closed", 4));
    b.child(N("object").hidden().picture("exit_open", 4));
    // Hidden and at scale 0 to begin with; order 7 puts the figure in front of both door pictures.
    b.child(N("char").hidden().at(0, -40).scale(0, 0).picture("figure", 7));
    return b;
}

// The lock's view: wheels showing 0 to 3; the answer is each wheel's face.
N lock_view() {
    N lock("lock");
    // The answer has a comma after every wheel, the last one too.
    lock.behaviour(J{{"type", "NumberLock"}, {"answer", StarterNumbers::lock_answer}});
    for (int i = 1; i <= StarterNumbers::lock_wheels; ++i) {
        N key("b" + num(i));
        // Spreads the wheels evenly about the view's centre for any count: three of them stand at
        // -120, 0 and 120, with 40 between wheels 80 wide.
        key.at(120 * (i - 1) - 60 * (StarterNumbers::lock_wheels - 1), 0).picture("wheel", 120).collider();
        for (int f = 0; f < StarterNumbers::wheel_faces; ++f) {
            N face("f" + num(f));
            // Every wheel starts on face 0, so the number of presses a wheel needs equals its
            // digit; the walkthrough counts on this.
            if (f) face.hidden();
            key.child(face.text(num(f), 44, "#2B2118", 121));
        }
        lock.child(key);
    }
    N v("zoom" + num(StarterNumbers::lock_view));
    // 600 x 400 centred on -45 reaches from -345 to 255, clear of the HUD strip at 310. Its orders
    // rise from the panel at 110 to the digits at 121, all above the backdrop at 100.
    v.hidden().at(-45, -5).picture("zoom1_bg", 110);
    v.child(N("hint").at(0, 140).text("Turn the wheels to the code", 22, "#F2E6C8", 111));
    v.child(lock);
    return v;
}

N zoom_container() {
    N bg("bg");
    // Two backdrops make two layers: this one at 100 lies under the lock's view, and "ibg" at 200
    // covers that view when an inner view at 210 opens over it. The close button at 250 stays on
    // top of both.
    bg.hidden().picture("zoom_backdrop", 100, true).behaviour(J{{"type", "SimpleRectangle"}, {"m_Texture", "screenshot"}});
    N c("zoom_container");
    c.child(bg);
    c.child(N("ibg").hidden().picture("inner_backdrop", 200));
    c.child(N("zoom_close").hidden().at(232, 172).picture("close", 250, true).collider().behaviour("Click_fun"));
    c.child(lock_view());
    // The engine's inner views: the close-ups its fixed items open. The
    // slot template has a child for each of those items, so each needs its view.
    for (std::size_t i = 1; i < Inventory_Script::kInnerViews.size(); ++i) {
        // Row 0 of the table is skipped. The node name carries the row, the label the item number
        // in that row, and the two need not be equal.
        N v("inner" + num(static_cast<int>(i)));
        v.hidden().at(-45, -5).picture("inner_view", 210);
        v.child(N("label").text("Close-up of item " + num(Inventory_Script::kInnerViews[i].item), 24, "#2B2118", 211));
        c.child(v);
    }
    return c;
}

N hud() {
    N slot_item("{i}");
    // A template: {i} stands for the item number in both the node name and the picture path.
    // key_item must lie within this range. The picture is optional because the starter makes one
    // for its own item only.
    slot_item.set("repeat", {{"from", 0}, {"to", 50}}).hidden();
    slot_item.sprite({{"image", "images/item_{i}.png"}, {"optional", true}, {"pixels_per_unit", 100}, {"order", 310}});
    slot_item.behaviour("Inventory_Script");
    N ibox("iBox");
    // The slot pattern is hidden and also parked at -1000, far outside the design's left edge at
    // -400.
    ibox.hidden().at(-1000, 0).scale(100, 100).picture("slot", 300, true).child(slot_item);

    N h("inventory");
    h.hidden().behaviour("box_add");
    h.child(N("strip").at(355, 0).picture("hud_strip", 290));
    // Starts without slots; Global knows it as "Boxes" and the pattern above as "iBox", both by
    // path.
    h.child(N("Boxes").at(350, 96.6001).scale(100, 100));
    h.child(ibox);
    h.child(N("ipanel_up").at(350, 178).picture("panel_up", 305).collider().behaviour("Click_fun"));
    h.child(N("ipanel_down").at(350, -218).picture("panel_down", 305).collider().behaviour("Click_fun"));
    for (const char* name : {"left_arw", "right_arw"}) {
        N a(name);
        // The right arrow ends at 272 + 30 = 302, just short of the strip's left edge at 310.
        a.at(name[0] == 'l' ? -368 : 272, -205).picture("arrow", 301).collider();
        // Paths count from the root, so "." is the root itself, where the Global behaviour sits.
        a.click(".", "Global.bg_change_eff").behaviour("Bgmove");
        h.child(a);
    }
    N sound("sound");
    sound.at(-375, 218).picture("icon_sound", 305).collider().behaviour("Click_fun");
    sound.child(N("off").hidden().picture("icon_sound_off", 306));
    h.child(sound);
    return h;
}

N flight() {
    N pic("{i}");
    pic.set("repeat", {{"from", 0}, {"to", 50}}).hidden();
    // One pixel a unit here but 100 in the slots, because the slots sit under a scale of 100 and
    // this node does not. A 60-pixel item is therefore 60 units wide in both places and keeps its
    // size in flight.
    pic.sprite({{"image", "images/item_{i}.png"}, {"optional", true}, {"pixels_per_unit", 1}, {"order", 400}});
    N t("tween_mc");
    t.child(pic).child(N("effect").hidden().picture("effect_glow", 399));
    return t;
}

N score_label(int order) { return N("label").at(0, 30).text("Your score", 26, "#F1E6C8", order); }
N score(int order) { return N("Score").at(0, -10).text("", 44, "#E6C64E", order); }

N game_complete() {
    N g("GameComplete");
    // Order 600 covers the rooms, the HUD and the effects, but stays under the title at 700.
    g.hidden().picture("end_page", 600).behaviour("GameComplete");
    g.child(N("heading").at(0, 150).text("You escaped!", 40, "#F2E6C8", 601));
    g.child(score_label(601)).child(score(601));
    g.child(labelled("more", -120, -170, "More games", 602).click("GameComplete", "GameComplete.more_game"));
    g.child(labelled("social", 120, -170, "Follow us", 602).click("GameComplete", "GameComplete.fb_fun"));
    return g;
}

N android_complete() {
    N a("AndroidComplete");
    // The share message is found by its path, so the "message" child below must keep its name.
    a.hidden().picture("end_page", 600).behaviour(J{{"type", "AndroidComplete"}, {"oneStepShareMessage", "AndroidComplete/message"}});
    a.child(N("heading").at(0, 150).text("You escaped!", 40, "#F2E6C8", 601));
    a.child(score_label(601)).child(score(601));
    a.child(N("message").at(0, -70).set("input_field", {{"text", ""}}));
    a.child(labelled("rate", -120, -170, "Rate it", 602).click("AndroidComplete", "AndroidComplete.RequestRating"));
    a.child(labelled("share_score", 120, -170, "Share score", 602).click("AndroidComplete", "AndroidComplete.ShareScreenshot"));
    return a;
}

N effects() {
    N e("effects");
    // The three effect paths name the particle nodes added below; a rename has to be made in both
    // places.
    e.behaviour(J{{"type", "Custom_Script"},
                  {"cursor_arr", {"images/cursor.png", "images/cursor_zoom.png"}},
                  {"hotSpot", {3, 3}},
                  {"hit_eff", "effects/hit"},
                  {"open_eff", "effects/open"},
                  {"obj_col_eff", "effects/collect"}});
    auto particles = [](const char* name, int count, double life, double speed, double size, const char* color) {
        return N(name).set("particles", {{"count", count}, {"lifetime", life}, {"speed", speed}, {"start_size", size},
                                          {"color", color}, {"order", 500}});
    };
    e.child(particles("hit", 18, 0.5, 2.5, 0.12, "#FFE9A8"));
    e.child(particles("open", 28, 0.7, 2, 0.15, "#D4A84B"));
    e.child(particles("collect", 14, 0.5, 1.5, 0.1, "#FBF7EC"));
    return e;
}

N sound_table() {
    struct Entry {
        const char* name;
        const char* file;
        double volume;
        bool loop;
    };
    // Names differ by case: Clk_snd and clk_snd are two sounds with their own clips. Each clip
    // must be one of the files starter_media writes.
    static const Entry kSounds[] = {
        {"Bg_snd", "bg_loop", 0.5, true},       {"Bgmove_snd", "whoosh", 1, false}, {"Clk_snd", "click", 1, false},
        {"clk_snd", "tick", 1, false},          {"Dooropen_snd", "door", 1, false}, {"Objhit_snd", "thunk", 1, false},
        {"Gameover_snd", "fanfare", 1, false},  {"objtake_snd", "pickup", 1, false}, {"move_btn_snd", "slide", 1, false},
        {"wrong_clk_snd", "buzz", 1, false},
    };
    J list = J::array();
    for (const Entry& s : kSounds)
        list.push_back({{"name", s.name}, {"clip", std::string("sounds/") + s.file + ".wav"}, {"volume", s.volume}, {"loop", s.loop}});
    return N("audio").behaviour(J{{"type", "AudioManager"}, {"sounds", list}});
}

} // namespace

std::string app_id_for(const std::string& name) {
    // Each run of other characters becomes one '_', never at the start, and a trailing one is
    // removed: "Bob's Game!" gives "bob_s_game".
    std::string id;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // The character functions need an unsigned value; a plain char can be negative for bytes
        // above 127.
        if (std::isalnum(u)) id += static_cast<char>(std::tolower(u));
        else if (!id.empty() && id.back() != '_') id += '_';
    }
    while (!id.empty() && id.back() == '_') id.pop_back();
    // A leading digit gets a word in front, so "2 Rooms" ends as "game_2_rooms"; a name with no
    // usable character ends as plain "game".
    if (id.empty() || !std::isalpha(static_cast<unsigned char>(id[0]))) id = "game" + std::string(id.empty() ? "" : "_") + id;
    return "com.example." + id;
}

J starter_scene(const StarterOptions& o) {
    const int rooms = o.rooms;
    const int lock_room = StarterNumbers::lock_room(rooms);
    const std::string app_id = app_id_for(o.name);
    // The part after the last dot, "my_game" for "com.example.my_game"; the name itself can add no
    // dots.
    const std::string id = app_id.substr(app_id.rfind('.') + 1);
    const std::string title = title_of(o.name);

    // The node paths here must match the tree built below. The hotspot's path follows lock_room:
    // "Bg1/zoom1" in a one-room game, "Bg2/zoom1" in any longer one.
    J global{{"type", "Global"},
             {"Canvas", "."},
             {"zoom_container", "zoom_container"},
             {"Zoom_Touch", "Bg" + num(lock_room) + "/zoom" + num(StarterNumbers::lock_view)},
             {"box_add", "inventory"},
             {"EMP_Script", "ads"},
             {"iBox", "inventory/iBox"},
             {"Boxes", "inventory/Boxes"},
             {"Custom_Script", "effects"},
             {"inst_txt", "Title/inst/text"},
             {"tween_mc", "tween_mc"},
             {"MyScreenShot", "screenshot"},
             {"testing", false},
             {"instruction", "Find your way out.\n\nWalk between the rooms with the arrows at the bottom. Click things to "
                             "look closer. Click an object to pick it up; drag it from the panel on the right onto "
                             "where it belongs."},
             {"walkthrough", "https://walkthrough.example.com/" + id},
             {"android", "https://store.example.com/store/apps/details?id=" + app_id}};

    N root("Root");
    // Brings the whole tree from scene units to world units: the 800-wide design becomes 8 wide.
    root.scale(0.01, 0.01).behaviour(global).behaviour("GD_Main");
    for (int n = 1; n <= rooms; ++n) {
        N r = room(n, rooms);
        // In a one-room game all three tests hold for Bg1, and the things still fit side by side:
        // the cupboard ends at x = -160, the safe covers -75 to 35 and the exit starts at 110.
        // With two rooms the second holds safe and exit; with four, the third has only its arrows.
        if (n == 1) r.child(cupboard()).child(clue_note());
        if (n == lock_room) r.child(safe());
        if (n == rooms) r.child(exit_door());
        root.child(r);
    }
    root.child(zoom_container());
    root.child(hud());
    root.child(N("Box").at(350, 96.6001).picture("slot", 300, true));
    root.child(flight());
    // Order 95 lies over everything in a room and under the zoom backdrop at 100, so an open view
    // stays sharp.
    root.child(N("blur_mc").hidden().sprite({{"image", "images/blur.png"}, {"pixels_per_unit", 1}, {"order", 95},
                                             {"material", {{"_Size", 0}}}}));
    root.child(N("complete").hidden().picture("complete", 520, true));
    root.child(game_complete());
    root.child(android_complete());
    root.child(N("gd_mc").hidden().set("web_view", {{"size", {800, 480}}}).behaviour("GD_AD"));
    root.child(title_screen(title));
    root.child(N("Ad_Loader").hidden().picture("ad_loader", 2000));
    root.child(effects());
    root.child(sound_table());
    root.child(N("ads").behaviour("EMP_Script"));
    // Order -100 puts it behind the rooms. The zoom backdrop and this node's own behaviour refer
    // to it by name.
    root.child(N("screenshot")
                   .set("raw_image", {{"size", {800, 480}}, {"order", -100}})
                   .set("rect", {{"size", {800, 480}}})
                   .behaviour(J{{"type", "MyScreenShot"}, {"m_Texture", "screenshot"}, {"m_ImageContainer", "screenshot"}}));

    // Keys are added in the order the file shows them, with the long root last.
    J scene;
    scene["format"] = "latchkey-scene-1";
    scene["game"] = {{"app_id", app_id},
                     {"design_size", {800, 480}},
                     {"hosts", {{"home_portal_host", "games.example.com"},
                                {"home_portal_address", "https://games.example.com/"},
                                {"html5_asset_host", "assets.example.com"},
                                {"html5_game_id", id},
                                {"store_host", "store.example.com"},
                                {"developer_name", "Example+Games"},
                                {"social_page", "https://social.example.com/examplegames"}}}};
    scene["root"] = root.json();
    return scene;
}

} // namespace lk::tools
