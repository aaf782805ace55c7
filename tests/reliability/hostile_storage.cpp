/*
 * Plays a short scripted session against a given save folder and turns whatever goes wrong into
 * text, where an empty string means success. The second function runs such a check in a forked
 * child that cannot write to the folder, and brings the text back through a pipe and the verdict
 * through the exit code. The folder's mode is changed before the fork and its owner rights are
 * restored once the child has been reaped.
 */
#include "reliability/hostile_storage.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "platform/log.h"
#include "platform/world.h"

namespace lk::test {

std::string play_a_little(const std::string& save_dir, const std::vector<std::string>& allowed_errors) {
    HeadlessOptions o;
    o.save_dir = save_dir;
    HeadlessGame game(game_registry(), o);
    std::vector<SceneError> errors;
    if (!game.load(std::string(LK_TEST_DATA) + "/items_panel", &errors))
        return "scene does not load: " + (errors.empty() ? std::string() : errors[0].format());
    game.step(2);
    std::vector<ScriptLine> lines;
    std::string parse_error;
    // Collecting obj7 has to show up twice: as 7 in the fifth inv_arr slot (index 4) and as an
    // active object under Boxes/#4.
    parse_script(R"(
        expect active Title
        expect active Title/Play_Page/Play
        click Title/Play_Page/Play
        frames 1
        expect active Bg1
        expect active inventory
        click Bg1/obj7
        wait 1.2
        expect state inv_arr 0,0,0,0,7
        expect active inventory/Boxes/#4/7
        expect state mouse_enabled true
    )",
                 lines, parse_error);
    Autoplay autoplay(game, ".");
    AutoplayResult r = autoplay.run(lines);
    // A failed script does not return early, so logged errors are reported along with it.
    std::string problems = r.ok ? "" : r.message + "\n";
    for (const LogLine& l : game.world().log().lines()) {
        if (l.level != LogLevel::Error) continue;
        bool allowed = false;
        // rfind with position 0 matches only at the start of the line, so a prefix appearing later
        // in the text excuses nothing.
        for (const auto& prefix : allowed_errors) allowed = allowed || l.text.rfind(prefix, 0) == 0;
        if (!allowed) problems += "unexpected error: " + l.text + "\n";
    }
    return problems;
}

Unprivileged run_unprivileged(const std::filesystem::path& read_only_dir, const std::function<std::string()>& fn) {
    constexpr int kSkip = 77;
    Unprivileged result;
    int fds[2];
    if (::pipe(fds) != 0) {
        result.exit_code = -1;
        result.output = "pipe failed";
        return result;
    }
    // Replaces the mode with 0555 while still the original user; a child that has dropped from
    // root could not change a folder root owns.
    std::filesystem::permissions(read_only_dir, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0) {
            // Group first: once the user is gone, so is the right to change it.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kSkip);
        }
        std::string probe = (read_only_dir / "probe").string();
        // If creating a file works even now, the permissions do not bind and fn's result would
        // prove nothing.
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) ::_exit(kSkip);
        std::string out = fn();
        // A pipe may take only part of the text, so writing resumes at `done`.
        for (std::size_t done = 0; done < out.size();) {
            ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
        // Straight out: the parent's test framework must not run again here.
        ::_exit(out.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    char buf[4096];
    ssize_t n;
    // Drained before waiting: a child with more output than the pipe holds would otherwise block
    // and never exit. End of file needs the parent's own write end closed first.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.output.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
        result.skipped = result.exit_code == kSkip;
    } else {
        result.exit_code = -1;
        result.output += "child ended by signal " + std::to_string(WTERMSIG(status));
    }
    // Adds owner rights back, 0555 becoming 0755, so the caller can delete the folder's contents.
    std::filesystem::permissions(read_only_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    return result;
}

} // namespace lk::test
