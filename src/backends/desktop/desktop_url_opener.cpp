/*
 * Passes an http(s) address to xdg-open in a child process, then leaves a detached thread to wait
 * for that child, so the caller does not block and no zombie process stays behind.
 */
#include "backends/desktop/desktop_url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <thread>

#include "platform/services/web_address.h"

extern char** environ;

namespace lk {

void DesktopUrlOpener::open_url(const std::string& url) {
    if (!is_web_address(url)) {
        std::fprintf(stderr, "latchkey: not opening \"%s\": not an http(s) address\n", url.c_str());
        return;
    }
    std::string program = "xdg-open";
    std::string arg = url;
    // posix_spawnp wants writable char pointers ending in null, hence the local copies of both
    // strings.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "latchkey: cannot start xdg-open to open %s\n", url.c_str());
        return;
    }
    // Reap it off the game's thread; xdg-open returns once the browser has the address.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

} // namespace lk
