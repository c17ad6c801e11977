// What the renderer is counted to need: the software rasteriser's threads
// as the driver would start them, and an off-screen context refused for
// want of memory with its own status and reason, where the driver would
// fault, under an address-space limit of a child process.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../../../zubase/tests/ScopedEnv.h"
#include "context/ZuglOffscreenContext.h"
#include "context/ZuglRendererMemory.h"
#include "paging/LcUPageSysMemory.h"

TEST(ZuglRendererMemory, CountsTheSoftwareRasterisersThreadsAsTheDriverStartsThem)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const int processors = online < 1 ? 1 : online > 32 ? 32 : (int)online;
    const struct
    {
        const char *driver;
        const char *threads; // LP_NUM_THREADS, null for unset
        const char *gallium; // GALLIUM_DRIVER, null for unset
        int expected;
    } cases[] = {
        {"swrast", "3", nullptr, 3},
        {"swrast", "0", nullptr, 0},
        {"swrast", "1000", nullptr, ZuglRendererMemory::kMaxRasterThreads},
        {"swrast", nullptr, nullptr, processors},
        {"swrast", "many", nullptr, processors},
        {"kms_swrast", "2", nullptr, 2},
        {nullptr, "5", nullptr, 5},
        {"swrast", "4", "softpipe", 0},
        {"swrast", "4", "llvmpipe", 4},
        {"iris", "4", nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.driver ? c.driver : "(unknown)") + " " + (c.threads ? c.threads : "-") +
                     " " + (c.gallium ? c.gallium : "-"));
        ScopedEnv threads("LP_NUM_THREADS", c.threads);
        ScopedEnv gallium("GALLIUM_DRIVER", c.gallium);
        EXPECT_EQ(ZuglRendererMemory::GetRasterThreads(c.driver), c.expected);
    }
}

TEST(ZuglRendererMemory, AContextNeedsItsBaseEachThreadAndItsFramebuffers)
{
    using M = ZuglRendererMemory;
    EXPECT_EQ(M::GetContextNeed(0, 0, 0), M::kContextBytes);
    EXPECT_EQ(M::GetContextNeed(100, 50, 3),
              M::kContextBytes + 3 * M::kThreadBytes + 5000 * M::kFramebufferBytesPerPixel);
    EXPECT_EQ(M::GetContextMemoryNeed(100, 50),
              M::kContextResidentBytes + 5000 * M::kFramebufferBytesPerPixel);
    // Without a limit there is always room.
    std::string reason;
    EXPECT_EQ(M::Check(0, 0, "nothing", &reason), 1);
}

// In a child under a limit just above what the process maps: the context
// is refused by the layer, with its status and a reason that says so, and
// the child ends by itself; a page-in is refused too.
TEST(ZuglRendererMemory, AContextIsRefusedForWantOfMemoryWhereTheDriverWouldFault)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit here leaves";
#endif
    enum
    {
        eREFUSED = 0,
        eNOT_REFUSED = 2,
        eWRONG_REASON = 3,
        eNO_LIMIT = 4,
        ePAGE_IN_ALLOWED = 5
    };
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::uint64_t size = 0;
        if (!LcUPageSysMemory::ReadAddressSpaceSize(&size))
            _exit(eNO_LIMIT);
        // Room for neither the driver nor a context, but for this test.
        const rlim_t limit = (rlim_t)(size + (64ull << 20));
        rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0)
            _exit(eNO_LIMIT);
        ZuglRendererMemory::Forget();
        ZuglRendererMemory::AddRenderer();
        if (ZuglRendererMemory::HasRoomForPageIn())
            _exit(ePAGE_IN_ALLOWED);
        int end = eREFUSED;
        {
            ZuglOffscreenContext context;
            if (context.Create(64, 64))
                end = eNOT_REFUSED;
            else if (!context.IsOutOfMemory() ||
                     std::strncmp(context.GetErrorText(), ZuglRendererMemory::kNoMemoryText,
                                  std::strlen(ZuglRendererMemory::kNoMemoryText)) != 0)
                end = eWRONG_REASON;
        }
        _exit(end);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), eREFUSED);
}
