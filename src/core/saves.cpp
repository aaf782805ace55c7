#include "core/saves.h"

#include "core/global.h"
#include "core/nrbf_reader.h"
#include "core/nrbf_writer.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/log.h"
#include "platform/world.h"

namespace lk::saves {

std::string file_name(const Global& g) { return g.gs().game_name + ".txt"; }

SaveData progress(const GlobalState& s) {
    SaveData data;
    data.hit_arr = s.hit_arr;
    data.obj_eff_arr1 = s.obj_eff_arr1;
    data.obj_arr = s.obj_arr;
    data.seen_arr = s.seen_arr;
    data.code_arr = s.code_arr;
    data.door_arr = s.door_arr;
    data.inv_arr = s.inv_arr;
    data.resume = s.resume;
    return data;
}

void save(Global& g) {
    Platform& p = g.platform();
    const SaveData data = progress(g.gs());
    if (!p.storage) {
        g.log().error("could not save the game: no storage");
    } else {
        report_failures(p, g.log());
        // Written to a temporary file and renamed over the save, so a crash or
        // a full disk leaves the previous save whole; on the storage's writer
        // thread where it has one, and not at all when the file holds these
        // bytes already.
        std::string error;
        if (!p.storage->save(file_name(g), encode_save(data), &error))
            g.log().error("could not save the game: " + error);
    }
    // The page stores its files on every save, as it always has; an
    // unchanged file costs it nothing.
    if (p.kind == PlatformKind::Web && p.host_page) p.host_page->call_bridge("SyncFiles", {});
}

void report_failures(Platform& p, Log& log) {
    if (!p.storage) return;
    for (const std::string& error : p.storage->take_save_failures())
        log.error("could not save the game: " + error);
}

void flush(Platform& p, Log& log) {
    if (!p.storage) return;
    p.storage->flush();
    report_failures(p, log);
}

namespace {

// Reads and decodes the save file; false with the reason.
bool read_save(const Global& g, SaveData& out, std::string& error) {
    Storage* storage = g.platform().storage;
    if (!storage) {
        error = "no storage";
        return false;
    }
    auto bytes = storage->read(file_name(g), &error);
    if (!bytes) return false;
    return decode_save(*bytes, out, error);
}

void apply(Global& g, SaveData& data) {
    g.gs().inv_arr = std::move(data.inv_arr);
    g.gs().resume = data.resume;
    g.gs().hit_arr = data.hit_arr;
    g.gs().code_arr = data.code_arr;
    g.gs().door_arr = data.door_arr;
    g.gs().seen_arr = data.seen_arr;
    g.gs().obj_arr = data.obj_arr;
    g.gs().obj_eff_arr1 = data.obj_eff_arr1;
}

} // namespace

void load(Global& g) {
    Storage* storage = g.platform().storage;
    if (!storage || !storage->exists(file_name(g))) {
        g.log().info("There is no save data!");
        return;
    }
    SaveData data;
    std::string error;
    if (!read_save(g, data, error)) {
        // The state stays as it is; the file is left for the player to recover.
        g.log().error("save file damaged: " + error);
        return;
    }
    apply(g, data);
}

void reset(Global& g) {
    Storage* storage = g.platform().storage;
    if (!storage || !storage->exists(file_name(g))) return;
    g.gs().obj_eff_arr1 = {};
    g.gs().hit_arr = {};
    g.gs().obj_arr = {};
    g.gs().seen_arr = {};
    g.gs().code_arr = {};
    g.gs().door_arr = {};
    g.gs().inv_arr = InvList::new_game();
    g.gs().resume = false;
    g.log().info("Data reset complete!");
}

namespace {

// A save file that cannot be read is kept under another name; true when it
// was (or there was nothing to keep), so a fresh save may replace it.
// The copy is made, never renamed or linked, so the save's own name stays for
// the fresh save. A save that is a link is not copied: the next save replaces
// the link and leaves whatever it points at alone.
bool keep_damaged_save(Global& g) {
    Storage* storage = g.platform().storage;
    std::string error;
    auto bytes = storage->read_no_follow(file_name(g), &error);
    if (!bytes) {
        g.log().error("could not keep the damaged save file: " + error);
        return false;
    }
    // Numbers go on past any count, and a name already there is skipped,
    // never replaced, so no earlier copy is lost.
    for (unsigned long long n = 1;; ++n) {
        const std::string aside =
            g.gs().game_name + (n == 1 ? std::string(".damaged.txt") : ".damaged-" + std::to_string(n) + ".txt");
        bool taken = false;
        if (storage->create_private(aside, *bytes, &error, &taken)) {
            g.log().warning("damaged save file kept as " + aside);
            return true;
        }
        if (!taken) {
            g.log().error("could not keep the damaged save file: " + error);
            return false;
        }
    }
}

} // namespace

void start(Global& g) {
    Platform& p = g.platform();
    bool loaded = false;
    if (p.storage && p.storage->exists(file_name(g))) {
        std::string error;
        SaveData data;
        if (read_save(g, data, error)) {
            apply(g, data);
            loaded = true;
            g.gs().resume = true;
            g.log().info("load game");
        } else {
            g.log().error("save file damaged: " + error);
            bool kept = keep_damaged_save(g);
            g.gs().resume = false;
            if (kept) save(g);
        }
    }
    if (!loaded && !(p.storage && p.storage->exists(file_name(g)))) {
        g.log().info("save file not exist");
        g.gs().resume = false;
        save(g);
    }
}

void register_ops(BehaviourRegistry& reg) {
    reg.extend<Global>()
        .op<&save>("SaveGame")
        .op<&load>("LoadGame")
        .op<&reset>("ResetData");
}

} // namespace lk::saves
