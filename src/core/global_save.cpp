// The save file: one [MS-NRBF] stream of Global+SaveData in the persistent
// data folder, written whole after nearly every action.
#include "core/global.h"
#include "core/nrbf_reader.h"
#include "core/nrbf_writer.h"
#include "platform/platform.h"
#include "platform/world.h"

namespace lk {

void Global::SaveGame() {
    Platform& p = platform();
    SaveData data;
    data.hit_arr = gs().hit_arr;
    data.obj_eff_arr1 = gs().obj_eff_arr1;
    data.obj_arr = gs().obj_arr;
    data.seen_arr = gs().seen_arr;
    data.code_arr = gs().code_arr;
    data.door_arr = gs().door_arr;
    data.inv_arr = gs().inv_arr;
    data.resume = gs().resume;
    // Written to a temporary file and renamed over the save, so a crash or a
    // full disk leaves the previous save whole.
    std::string error;
    if (!p.storage || !p.storage->write_atomic(save_file_name(), encode_save(data), &error))
        log().error("could not save the game: " + (p.storage ? error : std::string("no storage")));
    if (p.kind == PlatformKind::Web && p.host_page) p.host_page->call_bridge("SyncFiles", {});
}

bool Global::read_save(SaveData& out, std::string& error) const {
    Storage* storage = platform().storage;
    if (!storage) {
        error = "no storage";
        return false;
    }
    auto bytes = storage->read(save_file_name(), &error);
    if (!bytes) return false;
    return decode_save(*bytes, out, error);
}

void Global::apply(SaveData& data) {
    gs().inv_arr = std::move(data.inv_arr);
    gs().resume = data.resume;
    gs().hit_arr = data.hit_arr;
    gs().code_arr = data.code_arr;
    gs().door_arr = data.door_arr;
    gs().seen_arr = data.seen_arr;
    gs().obj_arr = data.obj_arr;
    gs().obj_eff_arr1 = data.obj_eff_arr1;
}

void Global::LoadGame() {
    Storage* storage = platform().storage;
    if (!storage || !storage->exists(save_file_name())) {
        log().info("There is no save data!");
        return;
    }
    SaveData data;
    std::string error;
    if (!read_save(data, error)) {
        // The state stays as it is; the file is left for the player to recover.
        log().error("save file damaged: " + error);
        return;
    }
    apply(data);
}

void Global::ResetData() {
    Storage* storage = platform().storage;
    if (!storage || !storage->exists(save_file_name())) return;
    gs().obj_eff_arr1 = {};
    gs().hit_arr = {};
    gs().obj_arr = {};
    gs().seen_arr = {};
    gs().code_arr = {};
    gs().door_arr = {};
    gs().inv_arr = InvList::new_game();
    gs().resume = false;
    log().info("Data reset complete!");
}

// The copy is made, never renamed or linked, so the save's own name stays for
// the fresh save. A save that is a link is not copied: the next save replaces
// the link and leaves whatever it points at alone.
bool Global::keep_damaged_save() {
    Storage* storage = platform().storage;
    std::string error;
    auto bytes = storage->read_no_follow(save_file_name(), &error);
    if (!bytes) {
        log().error("could not keep the damaged save file: " + error);
        return false;
    }
    // Numbers go on past any count, and a name already there is skipped,
    // never replaced, so no earlier copy is lost.
    for (unsigned long long n = 1;; ++n) {
        const std::string aside =
            gs().game_name + (n == 1 ? std::string(".damaged.txt") : ".damaged-" + std::to_string(n) + ".txt");
        bool taken = false;
        if (storage->create_private(aside, *bytes, &error, &taken)) {
            log().warning("damaged save file kept as " + aside);
            return true;
        }
        if (!taken) {
            log().error("could not keep the damaged save file: " + error);
            return false;
        }
    }
}

} // namespace lk
