// Without a network the desktop's http says so in one line, however many
// requests fail, and each request still gets its answer (a network error).
#ifdef LK_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "backends/desktop/desktop_http.h"

namespace lk {
namespace {

// A port on this machine that nothing listens on: bound, then let go.
int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(DesktopHttpOffline, OneLineForEveryUnreachableRequest) {
    const int port = closed_port();
    ASSERT_NE(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/list.json";
    CompletionQueue completions;
    int answers = 0, network_errors = 0;
    testing::internal::CaptureStderr();
    {
        DesktopHttp http(completions);
        for (int i = 0; i < 3; ++i)
            http.get(url, [&](const HttpResponse& r) {
                ++answers;
                network_errors += r.network_error ? 1 : 0;
            });
        // Waits for the answers; a refused connection comes back at once.
        for (int i = 0; i < 2000 && answers < 3; ++i) {
            completions.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(network_errors, 3);
    EXPECT_EQ(err.rfind("latchkey: no network, so the game plays offline (", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

} // namespace
} // namespace lk
#endif
