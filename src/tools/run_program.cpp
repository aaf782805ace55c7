/*
 * Starts a program with its output and error streams tied to two pipes, drains both until they
 * end, then collects the exit status. The order matters: waiting before reading could block for
 * good on a program whose pipe is full. What the program wrote to its error stream is used only
 * when it fails.
 */
#include "tools/run_program.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lk::tools {

// argv must hold at least the program's name. After a failed run, output keeps what was read.
bool run_program(const std::vector<std::string>& argv, std::string& output, std::string& error) {
    output.clear();
    error.clear();
    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0) { error = std::strerror(errno); return false; }
    if (::pipe(err_pipe) != 0) {
        error = std::strerror(errno);
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies onto 1 and 2 must precede the closes, which drop the child's original pipe ends.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    std::string err_text;
    if (rc == 0) {
        // Both pipes at once: a program that fills one while we wait on the other would stall.
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        std::string* into[2] = {&output, &err_text};
        // Counts pipes not yet at their end, which can come only because our own write ends were
        // closed above.
        int open = 2;
        char buffer[1 << 14];
        while (open > 0) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (int i = 0; i < 2; ++i) {
                // A hang-up is read too, as data may remain before the end. poll skips entries
                // whose fd is -1.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) into[i]->append(buffer, static_cast<size_t>(n));
                else if (n == 0 || errno != EINTR) {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, so rc is used, not errno.
        error = "cannot run " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Death by a signal is a failure as well.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        while (!err_text.empty() && err_text.back() == '\n') err_text.pop_back();
        error = argv[0] + " failed" + (err_text.empty() ? "" : ": " + err_text);
        return false;
    }
    return true;
}

} // namespace lk::tools
