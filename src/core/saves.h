#pragma once
// The save file service: the progress arrays, the inventory and `resume` of
// the world's GlobalState, kept as one [MS-NRBF] stream of Global+SaveData in
// the persistent data folder, written whole after nearly every action. Each
// function acts for the root it is given; the scenes call them as
// Global.SaveGame, Global.LoadGame and Global.ResetData.
#include <string>

#include "core/save_data.h"

namespace lk {

class BehaviourRegistry;
struct GlobalState;
class Global;
class Log;
struct Platform;

namespace saves {

// "<game_name>.txt"
std::string file_name(const Global& g);

// What a save holds of the state: the progress arrays, the inventory, `resume`.
SaveData progress(const GlobalState& s);

// Global.SaveGame: writes the save, keeping the previous one whole on failure.
void save(Global& g);
// Logs the saves that failed after save() returned (the writer thread's).
void report_failures(Platform& p, Log& log);
// Waits until every save is on disk (quit, the window hidden), then reports
// the failures.
void flush(Platform& p, Log& log);
// Global.LoadGame: reads the save into the state; a damaged one changes nothing.
void load(Global& g);
// Global.ResetData: a new game's progress, when there is a save.
void reset(Global& g);

// Start-up: loads the save, or keeps a damaged one aside and writes a fresh
// save, or writes the first one.
void start(Global& g);

// Adds the operations above to Global's entry.
void register_ops(BehaviourRegistry& reg);

} // namespace saves
} // namespace lk
