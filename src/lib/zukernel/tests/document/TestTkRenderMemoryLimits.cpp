// tkrender under a table of address-space limits: each run, in a child
// process of its own with the limit set, either writes its picture or ends
// with status 1 saying that there is not enough memory - never by a signal
// (the OpenGL driver faults where its own allocations find no memory, so
// the drawing layer must refuse before it gets there) and never with
// another reason (a file that "may be damaged", framebuffers OpenGL
// "refused"). The renderer's thread count is set for each row, as each
// thread takes memory of its own.
//
// Sanitizers reserve far more address space than a limit here leaves, so
// the test runs only in builds without them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TkRenderTest.h"

namespace
{

// Large enough that its geometry and its drawing need memory of their own
// beyond the driver's; small enough that a run takes about a second.
constexpr std::uint64_t kTriangles = 300000;
constexpr std::uint64_t kMB = 1ull << 20;
// Every refusal of the drawing layer says this; the load's own refusal
// says the other.
const char *const kMemoryReasons[] = {"not enough memory", "The memory for models ran out"};
// A run takes about a second; one still going after this long hangs (a
// read waiting for memory that never comes) and is ended by its alarm.
constexpr unsigned kHangSeconds = 300;

enum End
{
    ePICTURE,
    eNO_MEMORY
};

class TkRenderMemoryLimits : public TkRenderTest
{
protected:
    TkRenderMemoryLimits() : TkRenderTest("tk-render-memory") {}

    // Runs tkrender on input under limit bytes of address space with
    // threads renderer threads; how it ended, with a failure added for
    // anything but a picture or a refusal for want of memory.
    End Run(const std::string &input, std::uint64_t limit, int threads)
    {
        const std::string program = std::string(TK_BINARY_DIR) + "/bin/tkrender";
        const std::string picture = Path("picture.png"), log = Path("tkrender.log"),
                          errors = Path("tkrender.err");
        unlink(picture.c_str());
        const std::string threadsText = std::to_string(threads);
        pid_t pid = fork();
        if (pid == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(120);
            setenv("LP_NUM_THREADS", threadsText.c_str(), 1);
            rlimit rl{(rlim_t)limit, (rlim_t)limit};
            if (setrlimit(RLIMIT_AS, &rl) != 0)
                _exit(121);
            alarm(kHangSeconds);
            execl(program.c_str(), program.c_str(), input.c_str(), picture.c_str(), (char *)nullptr);
            _exit(122);
        }
        EXPECT_GT(pid, 0);
        int status = 0;
        while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const std::string printed = TakeFile(log), complained = TakeFile(errors);
        const std::string run = std::to_string(limit / kMB) + " MB, " + threadsText + " threads: ";
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
            ADD_FAILURE() << run << "still running after " << kHangSeconds << " s: it hangs\n"
                          << printed << complained;
            return eNO_MEMORY;
        }
        if (WIFSIGNALED(status)) {
            ADD_FAILURE() << run << "signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status))
                          << ")\n"
                          << printed << complained;
            return eNO_MEMORY;
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        struct stat st;
        if (code == 0) {
            EXPECT_TRUE(stat(picture.c_str(), &st) == 0 && st.st_size > 0) << run << "no picture written";
            return ePICTURE;
        }
        bool memory = false;
        for (const char *reason : kMemoryReasons)
            memory = memory || complained.find(reason) != std::string::npos;
        EXPECT_EQ(code, 1) << run << printed << complained;
        EXPECT_TRUE(memory) << run << "not a want of memory:\n" << complained;
        return eNO_MEMORY;
    }
};

} // namespace

TEST_F(TkRenderMemoryLimits, EveryLimitGivesAPictureOrNotEnoughMemoryNeverASignal)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit here leaves; "
                    "the optimised build without sanitizers runs this test";
#endif
    const std::string input = PublishPlant(kTriangles);
    // From below what the driver maps to enough for the whole run; the
    // limits where the driver used to fault (creating the context, or in a
    // draw call once geometry took the rest) lie between.
    const int limitsMB[] = {300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1300, 1600, 2500};
    const int threadCounts[] = {1, 3};
    for (int threads : threadCounts) {
        std::vector<End> ends;
        for (int mb : limitsMB)
            ends.push_back(Run(input, (std::uint64_t)mb * kMB, threads));
        EXPECT_EQ(ends.front(), eNO_MEMORY) << threads << " threads";
        EXPECT_EQ(ends.back(), ePICTURE) << threads << " threads";
    }
}
