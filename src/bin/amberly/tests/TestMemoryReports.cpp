// What the window programs say when a thread or a window picture cannot be
// had: the lines of Qt and of the base library become the program's own,
// each said once, while every other line and report goes where it went.
// Run in a child process, as the reports change the process's handlers and
// a failed thread ends the process.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "AmberlyTestKit.h"
#include "TkMemoryShortage.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "thread/LcUThread.h"

namespace
{

TEST(MemoryReports, QtsAndTheThreadsLinesBecomeTheProgramsAndOtherReportsPassOn)
{
    amberlytest::Scratch folder;
    const std::string errors = folder / "errors.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 2) < 0)
            _exit(120);
        LcUError::Initialise();
        // The program's own handler of every report, as the program sets one.
        LcUError::SetHandler(
            [](int, const LcUComponent *, int, const void *, const char *message) {
                std::fprintf(stderr, "%s\n", message);
                return 1;
            },
            -1, nullptr, -1);
        TkInstallMemoryReports("amberly");
        for (int i = 0; i < 2; ++i) {
            qWarning("qt.qpa.xcb: failed to mmap segment from X server (12: Cannot allocate memory) for size "
                     "691200");
            qWarning("QThread::start: Thread creation error (Resource temporarily unavailable)");
        }
        qWarning("another line of Qt");
        // A report of another component, and another report of the thread
        // component, are not the failed thread's: the program goes on.
        LcUComponent other;
        other.Initialise("LcOpKernel", nullptr);
        LcUError::Post(LcUError::eERROR, &other, -1, nullptr, "%s", "a report of the kernel");
        LcUError::Post(LcUError::eERROR, LcUThread::GetComponent(), 2, nullptr, "%s", "a thread still runs");
        std::fprintf(stderr, "still running\n");
        LcUError::Post(LcUError::eERROR, LcUThread::GetComponent(), 0, nullptr, "%s",
                       "LcUThread::Create - Can't create thread");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string said = amberlytest::ReadFile(errors);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    const struct
    {
        const char *line;
        int times;
    } expected[] = {
        {"amberly: not enough memory for a window's picture: the window system's shared memory could not be "
         "mapped, so the window may not be drawn\n",
         1},
        {"amberly: not enough memory to start a thread of the window system\n", 1},
        {"another line of Qt\n", 1},
        {"a report of the kernel", 1},
        {"a thread still runs", 1},
        {"still running\n", 1},
        {"amberly: not enough memory to start a thread: the address space or memory the process may use has "
         "run out\n",
         1},
        {"failed to mmap segment", 0},
        {"Thread creation error", 0},
        {"Can't create thread", 0},
    };
    for (const auto &e : expected) {
        int times = 0;
        for (std::size_t at = said.find(e.line); at != std::string::npos; at = said.find(e.line, at + 1))
            ++times;
        EXPECT_EQ(times, e.times) << e.line << "\nin:\n" << said;
    }
}

} // namespace
