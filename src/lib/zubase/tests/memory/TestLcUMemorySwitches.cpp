// The TK4_ environment switches: how a variable is read, the rule for the
// force switches, and their effect in a child process started with them.

#include "memory/LcUMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "ScopedEnv.h"

extern char **environ;

namespace
{
// Runs this test program's hidden child test with extra environment
// variables; returns the child's exit status (0 when its test passed).
int RunChild(const std::vector<std::string> &env)
{
    std::vector<std::string> all;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "TK4_", 4) != 0 && std::strncmp(*e, "TK_MEMORY_CHILD", 15) != 0)
            all.emplace_back(*e);
    }
    all.insert(all.end(), env.begin(), env.end());
    all.emplace_back("TK_MEMORY_CHILD=1");
    std::vector<char *> envp;
    for (std::string &s : all)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=LcUMemoryChild.DISABLED_ReportsSwitches";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::vector<char *> argv = {self.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(LcUMemorySwitchesTest, EnvironmentSwitchValues)
{
    const char *name = "TK4_TEST_MEMORY_SWITCH";
    struct Case
    {
        const char *value;
        int on;
    } cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"yes", 1}, {"00", 1}, {" ", 1}};
    for (const Case &c : cases) {
        ScopedEnv env(name, c.value);
        EXPECT_EQ(LcUMemory::IsEnvironmentSwitchOn(name), c.on) << (c.value ? c.value : "(unset)");
    }
}

TEST(LcUMemorySwitchesTest, ForceSwitchRule)
{
    // (tool running, TK4_..._NO_..., TK4_...) -> on
    struct Case
    {
        int tool;
        const char *no;
        const char *yes;
        int on;
    } cases[] = {
        {0, nullptr, nullptr, 0}, {0, nullptr, "1", 1}, {0, "1", "1", 1}, {0, "1", nullptr, 0},
        {1, nullptr, nullptr, 1}, {1, "1", nullptr, 0}, {1, "1", "1", 1}, {1, "0", nullptr, 1},
    };
    for (const Case &c : cases) {
        ScopedEnv no("TK4_TEST_FORCE_NO", c.no);
        ScopedEnv yes("TK4_TEST_FORCE", c.yes);
        EXPECT_EQ(LcUMemory::ReadForceSwitch(c.tool, "TK4_TEST_FORCE_NO", "TK4_TEST_FORCE"), c.on)
            << c.tool << " " << (c.no ? c.no : "-") << " " << (c.yes ? c.yes : "-");
    }
}

TEST(LcUMemorySwitchesTest, ChildProcessesReadTheSwitches)
{
    EXPECT_EQ(RunChild({}), 0);
    EXPECT_EQ(RunChild({"TK4_FORCE_MALLOC=1"}), 0);
    EXPECT_EQ(RunChild({"TK4_FORCE_MALLOC=0", "TK4_SCRUB_MEMORY=1", "TK4_CHECK_MEMORY=1"}), 0);
    EXPECT_EQ(RunChild({"TK4_FORCE_NO_MALLOC=1", "TK4_FORCE_MALLOC_REGION=1"}), 0);
}

// Started by ChildProcessesReadTheSwitches only: checks that the switches of
// its environment took effect, and that blocks still work with them.
TEST(LcUMemoryChild, DISABLED_ReportsSwitches)
{
    if (!std::getenv("TK_MEMORY_CHILD"))
        GTEST_SKIP();
    LcUMemory::Initialise();
    EXPECT_EQ(LcUMemory::IsForceMalloc(), LcUMemory::IsEnvironmentSwitchOn("TK4_FORCE_MALLOC"));
    EXPECT_EQ(LcUMemory::IsScrubMemory(), LcUMemory::IsEnvironmentSwitchOn("TK4_SCRUB_MEMORY"));
    EXPECT_EQ(LcUMemory::IsCheckMemory(), LcUMemory::IsEnvironmentSwitchOn("TK4_CHECK_MEMORY"));
    EXPECT_EQ(LcUMemory::IsMallocRegion(), LcUMemory::IsEnvironmentSwitchOn("TK4_FORCE_MALLOC_REGION"));

    unsigned blocks = LcUMemory::GetHistogramNumBlocks(48);
    unsigned char *p = static_cast<unsigned char *>(LcUMemory::Alloc(48, 8));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 48);
    // Force-malloc sends the block to the heap; otherwise the 48-byte arena serves it.
    EXPECT_EQ(LcUMemory::GetHistogramNumBlocks(48), blocks + (LcUMemory::IsForceMalloc() ? 0u : 1u));
    LcUMemory::Dealloc(p, 48, 8);

    // Malloc-region: regions come from the heap, still region-aligned.
    unsigned char *r = static_cast<unsigned char *>(LcUMemory::AllocRegion(65536));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % 65536, 0u);
    r[0] = r[65535] = 1;
    LcUMemory::DeallocRegion(r, 65536);

    // A size that is a whole region is large, unless malloc-region sends it
    // down the medium path (to the heap).
    unsigned direct = LcUMemory::GetDirectMemoryAllocated();
    unsigned char *big = static_cast<unsigned char *>(LcUMemory::Alloc(131072, 8));
    ASSERT_NE(big, nullptr);
    big[131071] = 1;
    if (LcUMemory::IsMallocRegion() || LcUMemory::IsForceMalloc())
        EXPECT_GE(LcUMemory::GetDirectMemoryAllocated(), direct + 131072u);
    else
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct + 131072u);
    LcUMemory::Dealloc(big, 131072, 8);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated(), direct);
}
