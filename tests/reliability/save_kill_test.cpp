// Saves under kill: a helper process saves changing states in a loop through
// Global::SaveGame and the real FileStorage; it is killed with SIGKILL at
// random moments, and after every kill the save file must decode to a state
// that was saved, and to the last one reported done or the one after it
// (never torn, empty or older).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/nrbf_reader.h"
#include "reliability/save_states.h"

extern char** environ;

namespace lk::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 1000;

std::optional<SaveData> read_save(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no save file";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SaveData s;
    if (!decode_save(bytes, s, error)) return std::nullopt;
    return s;
}

struct Child {
    pid_t pid = -1;
    int acks = -1; // read end of the acknowledgement pipe
};

Child spawn_loop(const fs::path& dir, std::uint32_t run) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    // The write end goes to the child under its own number; clear its
    // close-on-exec flag just for the spawn.
    ::fcntl(fds[1], F_SETFD, 0);
    std::string fd_text = std::to_string(fds[1]);
    std::string dir_text = dir.string();
    std::string run_text = std::to_string(run);
    std::string helper = LK_SAVE_LOOP;
    char* argv[] = {helper.data(), dir_text.data(), run_text.data(), fd_text.data(), nullptr};
    Child c;
    if (::posix_spawn(&c.pid, helper.c_str(), nullptr, nullptr, argv, environ) != 0) c.pid = -1;
    ::close(fds[1]);
    c.acks = fds[0];
    return c;
}

// Reads what the child acknowledged; the last whole value is the newest.
// Returns false at end of file (the child is gone).
bool drain(int fd, std::uint32_t& last, std::vector<unsigned char>& partial, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, timeout_ms) > 0) {
        unsigned char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        partial.insert(partial.end(), buf, buf + n);
        while (partial.size() >= 4) {
            last = partial[0] | (partial[1] << 8) | (partial[2] << 16) | (std::uint32_t(partial[3]) << 24);
            partial.erase(partial.begin(), partial.begin() + 4);
        }
        timeout_ms = 0;
    }
    return true;
}

TEST(SaveUnderKill, EveryKillLeavesTheLastSaveOrTheOneAfterIt) {
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("latchkey-savekill-" + std::to_string(rd()));
    fs::create_directories(dir);
    const fs::path file = dir / "teshgame_july49.txt";
    std::mt19937 rng(20261223);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    double startup_ms = 20; // refined from what the runs show
    int killed_at_startup = 0, killed_saving = 0;
    std::uint64_t saves_reported = 0;
    std::optional<SaveData> before;
    for (std::uint32_t run = 1; run <= kKills; ++run) {
        Child c = spawn_loop(dir, run);
        ASSERT_GT(c.pid, 0) << "cannot start " << LK_SAVE_LOOP;
        const auto t0 = Clock::now();
        std::uint32_t last = 0;
        std::vector<unsigned char> partial;
        bool alive = true;
        if (unit(rng) < 0.25) {
            // Anywhere in start-up: loading the last run's save, or the first save.
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(unit(rng) * startup_ms));
            ++killed_at_startup;
        } else {
            // Somewhere in the save loop, after the first save is reported.
            while (alive && last == 0 && Clock::now() - t0 < std::chrono::seconds(10))
                alive = drain(c.acks, last, partial, 50);
            double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            startup_ms = 0.9 * startup_ms + 0.1 * took;
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(unit(rng) * 8.0));
            ++killed_saving;
        }
        ::kill(c.pid, SIGKILL);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        drain(c.acks, last, partial, 0);
        ::close(c.acks);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << run << ": the save loop stopped by itself (exit " << WEXITSTATUS(status) << ")";
        saves_reported += last;

        std::string error;
        auto now = read_save(file, error);
        ASSERT_TRUE(now || (run == 1 && !fs::exists(file)))
            << "run " << run << ", " << last << " saves reported: " << error;
        if (!now) continue;
        std::uint32_t got_run, got_k;
        state_id(*now, got_run, got_k);
        if (got_run == run) {
            ASSERT_TRUE(got_k == last || got_k == last + 1)
                << "run " << run << ": file holds save " << got_k << ", " << last << " reported";
            ASSERT_EQ(*now, save_state(run, got_k)) << "run " << run << ": save " << got_k << " is not as written";
        } else {
            // Nothing of this run reached the file: it is the one left before,
            // or the first run's start-up save.
            ASSERT_EQ(last, 0u) << "run " << run << ": a reported save is missing";
            if (before) ASSERT_EQ(*now, *before) << "run " << run;
            else ASSERT_EQ(*now, SaveData{}) << "run " << run;
        }
        before = now;
    }
    int leftovers = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path() != file) ++leftovers;
    std::printf("[ save-kill ] %d kills (%d in start-up, %d while saving), %llu saves reported, "
                "start-up about %.1f ms, %d temporary files left behind\n",
                kKills, killed_at_startup, killed_saving, static_cast<unsigned long long>(saves_reported),
                startup_ms, leftovers);
    // The next writer removes what a killed one left; only the last kill's may remain.
    EXPECT_LE(leftovers, 1);
    fs::remove_all(dir);
}

} // namespace
} // namespace lk::test
