#include "TkTestDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

pid_t g_server = 0;
std::string g_name;

// Whether the current process was asked only to list its tests.
bool IsListingTests()
{
    FILE *file = std::fopen("/proc/self/cmdline", "rb");
    if (!file)
        return false;
    std::string line;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        line.append(buffer, got);
    std::fclose(file);
    return line.find("--gtest_list_tests") != std::string::npos;
}

} // namespace

int TkTestDisplay::Start()
{
    setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);
    if (g_server > 0)
        return 1;
    if (IsListingTests())
        return 0;
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return 0;
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return 0;
    }
    if (child == 0) {
        // The server ends with the test process, however that ends: a test
        // program that exits without its tear-down, or is killed, would
        // otherwise leave a server behind holding a display.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(0);
        // The display number comes back on descriptor 3.
        dup2(pipe_fds[1], 3);
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string number;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipe_fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "TkTestDisplay: Xvfb did not start (is it installed?)\n");
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        return 0;
    }
    g_server = child;
    g_name = ":" + number;
    setenv("DISPLAY", g_name.c_str(), 1);
    return 1;
}

void TkTestDisplay::Stop()
{
    if (g_server <= 0)
        return;
    // A server told to end while it is still starting can miss the signal
    // and run on: it is told again each second, and after ten it is killed.
    const int watch = int(syscall(SYS_pidfd_open, g_server, 0));
    for (int second = 0; second < 10; ++second) {
        kill(g_server, SIGTERM);
        if (watch < 0)
            break;
        pollfd ended{watch, POLLIN, 0};
        if (poll(&ended, 1, 1000) > 0)
            break;
        if (second == 9)
            kill(g_server, SIGKILL);
    }
    if (watch >= 0)
        close(watch);
    while (waitpid(g_server, nullptr, 0) < 0 && errno == EINTR) {
    }
    g_server = 0;
}

const char *TkTestDisplay::GetName()
{
    return g_name.c_str();
}
