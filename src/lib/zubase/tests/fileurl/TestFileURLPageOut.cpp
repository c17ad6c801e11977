// The block cache as a page-out of the memory pager, and its status reports.
// Level 0 gives back clean blocks one by one until the stop test is met,
// levels 1 to 5 give nothing, level 6 also writes dirty blocks into the file;
// with a small allocator limit the pager takes back just enough clean blocks
// and the cache keeps few of them. The status callback and GetStatus follow
// opening, reading, waiting and idling, locally and over a loopback server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "AsciiWide.h"
#include "LoopbackHttpServer.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "fileurl/LcUFileURLStatusCB.h"
#include "fileurl/LcUFileURLStatusData.h"
#include "memory/LcUMemory.h"
#include "memory/LcUSysVirtualMemory.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"
#include "platform/LcUSysFilePosix.h"

namespace
{

using basetest::Widen;

constexpr std::uint32_t kBlock = LcUFileURL::kBlockSize;

std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 29 + (i >> 16) * 3) & 0xFF);
    return s;
}

// Stops after a number of questions (never when 0); counts them.
class CountingStop : public LcUPageOutProgress
{
public:
    CountingStop(int stopAfter, int canBlock) : LcUPageOutProgress(canBlock), m_stop_after(stopAfter) {}
    int m_asked = 0;

protected:
    int IShouldStop(int) override { return ++m_asked == m_stop_after; }

private:
    int m_stop_after;
};

class RecordingStatus : public LcUFileURLStatusCB
{
public:
    void UpdateStatus(LcUFileURL::EUpdateType type, const LcUFileURLStatusData *status) override
    {
        m_types.push_back(type);
        m_last = *status;
    }
    std::vector<int> m_types;
    LcUFileURLStatusData m_last;
};

class FileURLPageOutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUFileURL::Initialise();
        LcUFileURLManager::SetBackgroundDelay(1u << 30);
        // Plenty of room: the cache keeps its clean blocks until asked.
        LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() + (256u << 20));
        char dir[] = "/tmp/fileurlpageXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override
    {
        LcUPage::SetAllocMemoryTargetFactor(0.0);
        LcUPage::SetAllocMemoryTargetOffset(0);
        LcUPage::SetAllocMemoryLimit(0);
        LcUPage::ClearOutOfMemory();
        LcUFileURLManager::SetBackgroundDelay(LcUFileURL::kIdleBeforeBackgroundMs);
        LcUSysFilePosix::RemoveTree(m_dir);
        LcUFileURL::Terminate();
    }
    std::string WriteFile(const char *name, const std::string &data)
    {
        std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(data.data(), (std::streamsize)data.size());
        return path;
    }
    static std::string ReadFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Reads blocks [first, first + count) in one announced run; they end on
    // the clean list.
    static void ReadBlocks(LcUFileURL *url, LcUFileURLHandle *h, std::uint64_t first, int count,
                           const std::string &data)
    {
        url->PrepareRead(h, first * kBlock, (std::uint32_t)count * kBlock);
        std::string got(kBlock, '\0');
        for (int i = 0; i < count; ++i) {
            std::uint64_t pos = (first + (std::uint64_t)i) * kBlock;
            ASSERT_EQ(url->Read(h, LcUFileURL::eWAIT, pos, got.data(), kBlock), LcUFileURL::eDONE) << pos;
            ASSERT_EQ(got, data.substr((size_t)pos, kBlock)) << pos;
        }
    }
    std::string m_dir;
};

} // namespace

TEST_F(FileURLPageOutTest, LevelsGiveBackCleanBlocksThenWriteDirtyOnes)
{
    std::string data = Pattern(16 * (size_t)kBlock);
    std::string path = WriteFile("levels.tkd", data);
    LcUFileURL url;
    LcUFileURLManager *manager = url.GetManager();
    LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), 0);
    ASSERT_NE(h, nullptr);

    ReadBlocks(&url, h, 0, 8, data);
    std::string patch(3 * (size_t)kBlock, 'P');
    url.PrepareWrite(h, 10 * (std::uint64_t)kBlock, (std::uint32_t)patch.size());
    ASSERT_EQ(url.Write(h, LcUFileURL::eWAIT, 10 * (std::uint64_t)kBlock, patch.data(),
                        (std::uint32_t)patch.size()),
              LcUFileURL::eDONE);
    ASSERT_EQ(manager->GetCleanCount() + manager->GetDirtyCount() > 8, true);
    int dirty = manager->GetDirtyCount();

    // Level 0: every clean block, each followed by a stop question; not done.
    CountingStop never(0, 1);
    int cleanBefore = manager->GetCleanCount();
    EXPECT_EQ(manager->PageOut(0, 0, 0, 0, &never), 0);
    EXPECT_EQ(manager->GetCleanCount(), 0);
    EXPECT_EQ(never.m_asked, cleanBefore);
    EXPECT_EQ(manager->GetDirtyCount(), dirty);
    // Levels 1 to 5 give nothing.
    for (int level = 1; level <= 5; ++level) {
        EXPECT_EQ(manager->PageOut(0, 0, 0, level, &never), 0) << level;
        EXPECT_EQ(manager->GetDirtyCount(), dirty) << level;
    }
    EXPECT_EQ(never.m_asked, cleanBefore);
    // Level 6 writes the dirty blocks into the file, frees them and is done.
    EXPECT_EQ(manager->PageOut(0, 0, 0, 6, &never), 1);
    EXPECT_EQ(manager->GetDirtyCount(), 0);
    EXPECT_EQ(manager->GetCleanCount(), 0);
    std::string expected = data;
    expected.replace(10 * (size_t)kBlock, patch.size(), patch);
    EXPECT_EQ(ReadFile(path), expected);

    // A stop test met after three blocks ends level 0 there.
    ReadBlocks(&url, h, 0, 8, expected);
    ASSERT_EQ(manager->GetCleanCount(), 8);
    CountingStop afterThree(3, 1);
    EXPECT_EQ(manager->PageOut(0, 0, 0, 0, &afterThree), 0);
    EXPECT_EQ(afterThree.m_asked, 3);
    EXPECT_EQ(manager->GetCleanCount(), 5);
    // Blocks given back read again from the file.
    ReadBlocks(&url, h, 0, 8, expected);
    url.CloseURL(h);
    EXPECT_EQ(ReadFile(path), expected);
}

// Closing a file gives back the data areas of all its blocks at once (the
// clean ones, those paged out and read again, the dirty ones after writing
// them into the file): each close leaves at most the manager's own small
// records, never a data area, and the file holds what was written.
TEST_F(FileURLPageOutTest, ClosingAFileGivesBackEveryBlockAndWritesItsDirtyOnes)
{
    std::string data = Pattern(24 * (size_t)kBlock);
    std::string path = WriteFile("close.tkd", data);
    LcUFileURL url;
    LcUFileURLManager *manager = url.GetManager();
    std::string expected = data;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const unsigned before = LcUMemory::GetDirectMemoryAllocated();
        LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), 0);
        ASSERT_NE(h, nullptr);
        ReadBlocks(&url, h, 0, 12, expected);
        CountingStop afterFour(4, 1);
        manager->PageOut(0, 0, 0, 0, &afterFour);
        ReadBlocks(&url, h, 2, 14, expected);
        std::string patch(2 * (size_t)kBlock + 100, char('Q' + round));
        const std::uint64_t at = (20 - (std::uint64_t)round) * kBlock + 7;
        url.PrepareWrite(h, at, (std::uint32_t)patch.size());
        ASSERT_EQ(url.Write(h, LcUFileURL::eWAIT, at, patch.data(), (std::uint32_t)patch.size()),
                  LcUFileURL::eDONE);
        expected.replace((size_t)at, patch.size(), patch);
        ASSERT_GT(manager->GetDirtyCount(), 0);
        ASSERT_GT(manager->GetCleanCount(), 8);
        EXPECT_GE(LcUMemory::GetDirectMemoryAllocated(), before + 16 * kBlock);
        url.CloseURL(h);
        EXPECT_EQ(manager->GetCleanCount(), 0);
        EXPECT_EQ(manager->GetDirtyCount(), 0);
        EXPECT_LT(LcUMemory::GetDirectMemoryAllocated(), before + kBlock);
        EXPECT_EQ(ReadFile(path), expected);
    }
}

// A block that finds no memory for its data area fails its read, whether
// the reader waits or only tests, and the pager learns that memory ran out;
// once memory is back the same block reads.
TEST_F(FileURLPageOutTest, ABlockWithoutMemoryForItsDataFailsTheReadAsOutOfMemory)
{
    std::string data = Pattern(4 * (size_t)kBlock);
    std::string path = WriteFile("nomemory.tkd", data);
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), 0);
    ASSERT_NE(h, nullptr);
    LcUPage::ClearOutOfMemory();
    std::string got(kBlock, '\0');
    {
        // No new address space for a 64 KB data area.
        LcUSysVirtualMemory::SetMaxReservation(1);
        url.PrepareRead(h, kBlock, kBlock);
        EXPECT_EQ(url.Read(h, LcUFileURL::eTEST, kBlock, got.data(), kBlock), LcUFileURL::eFAILED);
        url.PrepareRead(h, 2 * (std::uint64_t)kBlock, kBlock);
        EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 2 * (std::uint64_t)kBlock, got.data(), kBlock),
                  LcUFileURL::eFAILED);
        LcUSysVirtualMemory::SetMaxReservation(0);
    }
    EXPECT_TRUE(LcUPage::IsOutOfMemory());
    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_FAILED);
    LcUPage::ClearOutOfMemory();

    url.PrepareRead(h, kBlock, kBlock);
    ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, kBlock, got.data(), kBlock), LcUFileURL::eDONE);
    EXPECT_EQ(got, data.substr(kBlock, kBlock));
    EXPECT_FALSE(LcUPage::IsOutOfMemory());
    url.CloseURL(h);
}

// Pages of this process held in memory now.
long ResidentPages()
{
    long size = 0, resident = -1;
    std::ifstream statm("/proc/self/statm");
    statm >> size >> resident;
    return resident;
}

// A file opened for new contents reads zero in every block not written yet,
// whatever the file held. A block that gets new memory for its data is not
// cleared (new memory reads zero, and clearing would bring every page of it
// in); one that takes the data area of a clean block of another file, as it
// does while memory is to be conserved, is.
TEST_F(FileURLPageOutTest, UnwrittenBlocksOfNewContentsReadZeroWithNewOrReusedMemory)
{
    // Under a memory checker data areas come from the C heap, are never
    // new memory and are always cleared.
    const bool fresh = LcUMemory::AllocRegionIsZeroed();
    const int kNew = 32;
    std::string old = Pattern(kNew * (size_t)kBlock);
    std::string path = WriteFile("new.tkd", old);
    std::string otherPath = WriteFile("other.tkd", old);
    LcUFileURL url;
    LcUFileURLManager *manager = url.GetManager();
    const std::string patch(300, 'N');
    const std::uint64_t patchAt = kBlock + 1000;
    auto checkBlocks = [&](LcUFileURLHandle *h, int count) {
        std::string got(kBlock, 'x');
        for (int i = 0; i < count; ++i) {
            std::string expected(kBlock, '\0');
            if (i == 1)
                expected.replace(1000, patch.size(), patch);
            const std::uint64_t pos = (std::uint64_t)i * kBlock;
            ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, pos, got.data(), kBlock), LcUFileURL::eDONE) << i;
            ASSERT_EQ(got, expected) << "block " << i;
        }
    };

    // New memory: announcing the writes brings no page of the data in.
    LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_NEW_CONTENTS);
    ASSERT_NE(h, nullptr);
    const long before = ResidentPages();
    url.PrepareWrite(h, 0, kNew * kBlock);
    const long grown = ResidentPages() - before;
    if (fresh) {
        EXPECT_LT(grown * (long)LcUSysVirtualMemory::GetSystemPageSize(), 4L * kBlock)
            << "announcing " << kNew << " blocks touched their memory";
    }
    ASSERT_EQ(url.Write(h, LcUFileURL::eWAIT, patchAt, patch.data(), (std::uint32_t)patch.size()),
              LcUFileURL::eDONE);
    checkBlocks(h, kNew);
    url.CloseURL(h);

    // Reused memory: the clean blocks of another file give their data areas
    // (holding that file's bytes) to the new blocks, which are cleared.
    LcUFileURLHandle *other = url.OpenURL(Widen(otherPath).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(other, nullptr);
    ReadBlocks(&url, other, 0, 8, old);
    ASSERT_EQ(manager->GetCleanCount(), 8);
    LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() / 2 + 1);
    ASSERT_TRUE(LcUPage::ShouldConserveMemory());
    h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_NEW_CONTENTS);
    ASSERT_NE(h, nullptr);
    url.PrepareWrite(h, 0, 4 * kBlock);
    EXPECT_EQ(manager->GetCleanCount(), 4) << "four data areas taken from the other file's blocks";
    ASSERT_EQ(url.Write(h, LcUFileURL::eWAIT, patchAt, patch.data(), (std::uint32_t)patch.size()),
              LcUFileURL::eDONE);
    checkBlocks(h, 4);
    url.CloseURL(h);
    url.CloseURL(other);
}

TEST_F(FileURLPageOutTest, SmallAllocatorLimitTakesBackJustEnoughCleanBlocks)
{
    std::string data = Pattern(24 * (size_t)kBlock);
    std::string path = WriteFile("limit.tkd", data);
    LcUFileURL url;
    LcUFileURLManager *manager = url.GetManager();
    LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    ReadBlocks(&url, h, 0, 8, data);
    ASSERT_EQ(manager->GetCleanCount(), 8);

    // The limit is what is allocated now and the target two and a half
    // blocks below it: the pager asks the cache, which frees clean blocks
    // oldest first until the allocator is under the target.
    unsigned base = LcUMemory::GetMemoryAllocated();
    LcUPage::SetAllocMemoryTargetFactor(0.01);
    LcUPage::SetAllocMemoryTargetOffset(5 * kBlock / 2);
    LcUPage::SetAllocMemoryLimit(base);
    ASSERT_EQ(LcUPage::GetAllocMemoryTarget(), base - 5 * kBlock / 2);
    EXPECT_TRUE(LcUPage::ShouldConserveMemory());
    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_SUCCEEDED);
    EXPECT_LT(LcUMemory::GetMemoryAllocated(), LcUPage::GetAllocMemoryTarget());
    int freed = 8 - manager->GetCleanCount();
    EXPECT_GE(freed, 1);
    EXPECT_LE(freed, 3);
    EXPECT_FALSE(LcUPage::IsOutOfMemory());

    // While memory is to be conserved, released blocks do not pile up: a
    // release trims the clean list and the buffer queue to the floor before
    // the released block joins them.
    LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() / 2 + 1);
    ASSERT_TRUE(LcUPage::ShouldConserveMemory());
    ReadBlocks(&url, h, 8, 12, data);
    EXPECT_LE(manager->GetCleanCount() + manager->GetBufferCount(), LcUFileURL::kBufferQueueFloor + 1);
    url.CloseURL(h);
}

TEST_F(FileURLPageOutTest, StatusFollowsOpeningReadingWaitingAndIdling)
{
    std::string data = Pattern(4 * (size_t)kBlock);
    std::string path = WriteFile("status.tkd", data);
    // A large sparse file whose announced blocks cannot all start at once.
    std::string bigPath = m_dir + "/big.tkd";
    {
        int fd = open(bigPath.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 200 * (off_t)kBlock), 0);
        close(fd);
    }
    LcUFileURL url;
    RecordingStatus status;
    // Setting the callback reports at once: nothing open.
    url.SetStatusCB(&status);
    ASSERT_EQ(status.m_types, (std::vector<int>{LcUFileURL::eUPDATE_NORMAL}));
    EXPECT_EQ(status.m_last.m_local_state, 0);
    EXPECT_EQ(status.m_last.m_remote_state, 0);

    LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    LcUFileURLStatusData now;
    url.GetStatus(&now);
    EXPECT_EQ(now.m_local_state, 1);
    EXPECT_EQ(now.m_read_fraction, 0.0);
    // Half the file read: a read fraction of one half; hints move it.
    std::string got(2 * (size_t)kBlock, '\0');
    url.PrepareRead(h, 0, 2 * kBlock);
    ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), 2 * kBlock), LcUFileURL::eDONE);
    url.GetStatus(&now);
    EXPECT_DOUBLE_EQ(now.m_read_fraction, 0.5);
    url.ReadStatusHint(h, (std::int64_t)kBlock);
    url.GetStatus(&now);
    EXPECT_DOUBLE_EQ(now.m_read_fraction, 0.75);
    url.ReadStatusHint(h, -(std::int64_t)data.size());
    url.GetStatus(&now);
    EXPECT_DOUBLE_EQ(now.m_read_fraction, 0.0);
    url.ReadStatusHint(h, 2 * (std::int64_t)kBlock);

    // Requests still waiting and a test that would block: state 3.
    LcUFileURLHandle *big = url.OpenURL(Widen(bigPath).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(big, nullptr);
    url.PrepareRead(big, 0, 200 * kBlock);
    EXPECT_GT(url.GetManager()->GetRequestCount(), 0);
    EXPECT_EQ(url.TestRead(big, 199 * (std::uint64_t)kBlock, 10), LcUFileURL::eWOULD_BLOCK);
    url.GetStatus(&now);
    EXPECT_EQ(now.m_local_state, 3);
    url.FinishedWaiting();
    url.CancelPreparedRequests(big);
    // Idle once the transfers are over: the idle update, state 1.
    status.m_types.clear();
    while (url.OnIdle()) {
    }
    ASSERT_FALSE(status.m_types.empty());
    EXPECT_EQ(status.m_types.back(), LcUFileURL::eUPDATE_IDLE);
    EXPECT_EQ(status.m_last.m_local_state, 1);
    EXPECT_EQ(status.m_last.m_remote_state, 0);
    url.CloseURL(big);
    url.CloseURL(h);
    // Closing reports too: nothing open again.
    EXPECT_EQ(status.m_last.m_local_state, 0);
    url.SetStatusCB(nullptr);
}

TEST_F(FileURLPageOutTest, RemoteStatusCountsDownloadedBlocks)
{
    std::string data = Pattern(4 * (size_t)kBlock);
    LoopbackHttpServer server(data);
    ASSERT_TRUE(server.Start());
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    LcUFileURLStatusData now;
    url.GetStatus(&now);
    EXPECT_EQ(now.m_remote_state, 1);
    EXPECT_EQ(now.m_download_fraction, 0.0);
    std::string got(kBlock, '\0');
    url.PrepareRead(h, kBlock, kBlock);
    ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, kBlock, got.data(), kBlock), LcUFileURL::eDONE);
    EXPECT_EQ(got, data.substr(kBlock, kBlock));
    url.GetStatus(&now);
    EXPECT_EQ(now.m_remote_state, 1);
    EXPECT_DOUBLE_EQ(now.m_download_fraction, 0.25);
    EXPECT_DOUBLE_EQ(now.m_read_fraction, 0.25);
    url.CloseURL(h);
    url.GetStatus(&now);
    EXPECT_EQ(now.m_remote_state, 0);
}
