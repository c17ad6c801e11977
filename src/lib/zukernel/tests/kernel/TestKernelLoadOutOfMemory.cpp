// Opening a document when the address space runs out: a published plant of
// a few hundred thousand triangles is opened by a review kernel in child
// processes, each under a tighter address-space limit, from just above what
// the process already maps up to enough for the whole open. Every child
// must end by itself - the document loaded and every geometry paged in, or
// the load answering the out-of-memory status - and never by a signal, a
// hang or another status; the tightest limit fails and the widest loads.
//
// Sanitizers reserve far more address space than a limit could leave, so
// the test runs only in builds without them.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KernelDocumentTest.h"
#include "TkPlantBuilder.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "kernel/LcOpKernel.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "platform/LcUSanitizers.h"
#include "progress/LcOpDummyProgress.h"
#include "status/LcOpFileStatus.h"

namespace
{

// Large enough that the open needs tens of megabytes beyond the process.
constexpr std::uint64_t kTriangles = 300000;
// Limits tried, the last one enough for the whole open: dense enough that
// the failures of each part of the open (its threads, a stream's buffers,
// a file block, a node of the hierarchy) are met.
constexpr int kSteps = 40;
// Above the peak of an unlimited open, so that the last step loads.
constexpr std::uint64_t kHeadroom = 64ull << 20;
// The first limit: just above what the process maps when the child starts.
constexpr std::uint64_t kFirstStep = 1ull << 20;

// How a child ended.
enum ChildEnd
{
    eLOADED = 0,
    eOUT_OF_MEMORY = 1,
    eOTHER_STATUS = 2
};

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// A field of /proc/self/status in bytes ("VmSize", "VmPeak"); 0 when
// missing.
std::uint64_t StatusBytes(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stoull(line.substr(key.size())) * 1024;
    return 0;
}

class LoadOutOfMemory : public KernelDocumentTest
{
protected:
    LoadOutOfMemory() : KernelDocumentTest("tk-kernel-oom") {}

    std::string Publish(const std::string &name)
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(kTriangles);
        LcOpTkdDocument doc;
        doc.SetPartition(root);
        root->Unref();
        EXPECT_EQ(root->Update(), 1);
        std::string path = Path(name);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }

    // The child's open of path under limit bytes of address space (none
    // for 0), ending the child with a ChildEnd; the peak of its address
    // space goes down peakPipe when one is given.
    [[noreturn]] static void OpenInChild(const std::string &path, std::uint64_t limit, int peakPipe)
    {
        if (limit) {
            rlimit rl{(rlim_t)limit, (rlim_t)limit};
            if (setrlimit(RLIMIT_AS, &rl) != 0)
                _exit(eOTHER_STATUS);
        }
        int end = eOTHER_STATUS;
        {
            LcOpKernel kernel;
            LcOpDummyProgress progress;
            const int status = kernel.LoadFile(W(Wide(path)), &progress);
            if (status == LcOpFileStatus::eLOADED) {
                // Every geometry is paged in as drawing would.
                end = eLOADED;
                for (ZuglGeomRef *ref : Refs(kernel.GetPartition()))
                    if (!ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT)) {
                        end = eOUT_OF_MEMORY;
                        break;
                    }
            } else if ((status & LcOpFileStatus::kFailureMask) == LcOpFileStatus::eOUT_OF_MEMORY) {
                end = eOUT_OF_MEMORY;
            } else {
                std::fprintf(stderr, "limit %llu: load status 0x%x\n", (unsigned long long)limit, status);
            }
            if (peakPipe >= 0) {
                const std::uint64_t peak = StatusBytes("VmPeak");
                if (write(peakPipe, &peak, sizeof peak) != (ssize_t)sizeof peak)
                    end = eOTHER_STATUS;
            }
        }
        _exit(end);
    }

    static std::vector<ZuglGeomRef *> Refs(const LcOaPartition *partition)
    {
        std::vector<ZuglGeomRef *> refs;
        if (!partition)
            return refs;
        std::vector<LcOaFragment *> fragments;
        partition->GetFragments(&fragments);
        for (LcOaFragment *fragment : fragments)
            refs.push_back(fragment->GetGeomRef());
        return refs;
    }
};

TEST_F(LoadOutOfMemory, EveryLimitEndsInALoadOrTheOutOfMemoryStatusNeverASignal)
{
#if defined(TK_ASAN) || defined(TK_TSAN) || defined(TK_MSAN)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit here leaves; "
                    "the optimised build without sanitizers runs this test";
#endif
    const std::string path = Publish("plant.tkd");

    // The peak of an open without a limit.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::uint64_t base = StatusBytes("VmSize");
    ASSERT_GT(base, 0u);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        OpenInChild(path, 0, fds[1]);
    }
    close(fds[1]);
    std::uint64_t peak = 0;
    const ssize_t got = read(fds[0], &peak, sizeof peak);
    close(fds[0]);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == eLOADED) << "the open without a limit failed";
    ASSERT_EQ(got, (ssize_t)sizeof peak);
    ASSERT_GT(peak, base);

    const std::uint64_t last = peak + kHeadroom;
    std::vector<int> ends;
    for (int i = 0; i < kSteps; ++i) {
        // Steps grow by a constant factor: the open reserves far more
        // address space than it touches, and the tight limits matter most.
        const double room = (double)kFirstStep *
                            std::pow((double)(last - base) / (double)kFirstStep, (double)i / (kSteps - 1));
        const std::uint64_t limit = i == kSteps - 1 ? last : base + (std::uint64_t)room;
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            OpenInChild(path, limit, -1);
        ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
        const unsigned long long mb = (unsigned long long)((limit - base) >> 20);
        ASSERT_FALSE(WIFSIGNALED(wstatus))
            << "limit " << mb << " MB above the process: signal " << WTERMSIG(wstatus) << " ("
            << strsignal(WTERMSIG(wstatus)) << ")";
        ASSERT_TRUE(WIFEXITED(wstatus));
        ends.push_back(WEXITSTATUS(wstatus));
    }
    // The tightest limit leaves no room for the open; the widest loads;
    // every open that did not load says that memory ran out, never that
    // the file could not be read.
    EXPECT_EQ(ends.front(), eOUT_OF_MEMORY);
    EXPECT_EQ(ends.back(), eLOADED);
    for (size_t i = 0; i < ends.size(); ++i)
        EXPECT_NE(ends[i], eOTHER_STATUS) << "step " << i;
}

} // namespace
