// Helper program for the save-under-kill test: starts the game on a minimal
// scene with the given save folder (start-up loads the save left by the last
// run, or writes the first one), then saves save_state(run, 1), (run, 2), ...
// through Global::SaveGame until it is killed. The storage's writer thread
// writes them; once save k is on disk (the storage flushed) it writes k as
// four bytes to the file descriptor it was given, so the test knows which
// saves were reported done.
//
//   latchkey_save_loop SAVE_DIR RUN ACK_FD
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assembly/game_registry.h"
#include "backends/headless/headless_game.h"
#include "core/global.h"
#include "core/saves.h"
#include "platform/log.h"
#include "reliability/save_states.h"

namespace {

const char* kScene = R"({
  "format": "latchkey-scene-1",
  "game": { "app_id": "com.example.saveloop" },
  "root": { "name": "Root", "behaviours": [ { "type": "Global", "Canvas": "." } ] }
})";

bool write_ack(int fd, std::uint32_t k) {
    unsigned char bytes[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                              static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 24)};
    while (true) {
        ssize_t n = ::write(fd, bytes, sizeof bytes);
        if (n == static_cast<ssize_t>(sizeof bytes)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: latchkey_save_loop SAVE_DIR RUN ACK_FD\n");
        return 2;
    }
    const auto run = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const int ack_fd = std::atoi(argv[3]);

    lk::HeadlessOptions options;
    options.save_dir = argv[1];
    lk::HeadlessGame game(lk::game_registry(), options);
    std::vector<lk::SceneError> errors;
    if (!game.load_text(kScene, "", &errors)) {
        std::fprintf(stderr, "save loop: %s\n", errors.empty() ? "scene failed" : errors[0].format().c_str());
        return 2;
    }
    game.step(1); // start-up: load or first save
    auto* global = game.world().root()->get<lk::Global>();
    const lk::Log& log = game.world().log();
    lk::GlobalState& gs = global->gs();
    for (std::uint32_t k = 1;; ++k) {
        lk::SaveData s = lk::test::save_state(run, k);
        gs.hit_arr = s.hit_arr;
        gs.obj_eff_arr1 = s.obj_eff_arr1;
        gs.obj_arr = s.obj_arr;
        gs.seen_arr = s.seen_arr;
        gs.code_arr = s.code_arr;
        gs.door_arr = s.door_arr;
        gs.inv_arr = s.inv_arr;
        gs.resume = s.resume;
        const std::size_t lines = log.lines().size();
        lk::saves::save(*global);
        lk::saves::flush(game.world().platform(), game.world().log());
        if (log.lines().size() != lines) {
            std::fprintf(stderr, "save loop: %s\n", log.lines().back().text.c_str());
            return 3;
        }
        if (!write_ack(ack_fd, k)) return 4;
    }
}
