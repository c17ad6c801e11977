// The lock table when memory runs out: in a child process whose address
// space may not grow, watches are taken until the table refuses one; the
// refusal is an answer, never an exception; once no lock record at all can
// be made, the kernel's forced write lock is still granted from the record
// the table keeps in reserve, so that a review can be emptied once memory
// is gone.
//
// Sanitizers reserve far more address space than the limit leaves, so the
// test runs only in builds without them.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "platform/LcUSanitizers.h"
#include "state/LcOpLock.h"
#include "state/LcOpLockTable.h"
#include "state/LcOpNotify.h"
#include "state/LcOpPluginEnum.h"

namespace
{

// How the child ended.
enum ChildEnd
{
    eGRANTED = 0,
    eNEVER_REFUSED = 1,
    eFORCED_REFUSED = 2,
    eNO_LIMIT = 3,
    // Records still came without new address space (the process had
    // reserved their range before): the reserve is never reached.
    eRECORDS_LEFT = 4
};

// Far more watches than the memory left can list.
constexpr int kMaxWatches = 1 << 22;

// A watcher that does nothing when told: telling it needs no memory.
class QuietNotify : public LcOpNotify
{
public:
    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 1; }
    void Revoke(LcOpLock *) override {}
};

std::uint64_t VmSizeBytes()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 7, "VmSize:") == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Runs in the child; noexcept, so that an exception out of the table ends
// the child by a signal.
[[noreturn]] void ExhaustAndForce() noexcept
{
    QuietNotify watcher;
    LcOpLockTable table;
    const std::uint64_t size = VmSizeBytes();
    rlimit rl{(rlim_t)size, (rlim_t)size};
    if (size == 0 || setrlimit(RLIMIT_AS, &rl) != 0)
        _exit(eNO_LIMIT);
    int refused = 0;
    for (int i = 0; i < kMaxWatches && !refused; ++i)
        refused =
            table.Lock(LcOpPluginEnum::ePART_SELECTION, LcOpPluginEnum::eACCESS_NOTIFY, &watcher) == nullptr;
    if (!refused)
        _exit(eNEVER_REFUSED);
    // Records are made until none can be: the forced write below then has
    // only the reserve one.
    int records = 0;
    while (records < kMaxWatches && new (std::nothrow) LcOpLock())
        ++records;
    if (records == kMaxWatches)
        _exit(eRECORDS_LEFT);
    LcOpLock *write = table.LockWrite(LcOpPluginEnum::ePART_SELECTION, 1);
    if (!write)
        _exit(eFORCED_REFUSED);
    table.Unlock(write);
    _exit(eGRANTED);
}

TEST(LockTableOutOfMemory, ARequestWithoutMemoryIsRefusedAndTheForcedWriteIsStillGranted)
{
#if defined(TK_ASAN) || defined(TK_TSAN) || defined(TK_MSAN)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit leaves";
#endif
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ExhaustAndForce();
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(wstatus))
        << "signal " << WTERMSIG(wstatus) << " (" << strsignal(WTERMSIG(wstatus)) << ")";
    ASSERT_TRUE(WIFEXITED(wstatus));
    if (WEXITSTATUS(wstatus) == eRECORDS_LEFT)
        GTEST_SKIP() << "lock records still come from the range this process reserved earlier; "
                        "run alone (as the test runner does), the test reaches the reserve record";
    EXPECT_EQ(WEXITSTATUS(wstatus), eGRANTED);
}

} // namespace
