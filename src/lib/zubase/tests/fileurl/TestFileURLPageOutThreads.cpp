// Page-outs asked on another thread than the caches' own. Readers and
// writers each own an LcUFileURL on a thread of their own and keep its clean
// and dirty lists busy, while one more thread (as a drawing thread that runs
// short of memory does) keeps asking the pager to give everything back. The
// bytes read and the files written must come out right, and every block must
// go back to the memory manager exactly once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AsciiWide.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "fileurl/LcUFileURLStatusCB.h"
#include "fileurl/LcUFileURLStatusData.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"
#include "platform/LcUSysFilePosix.h"

namespace
{

using basetest::Widen;

constexpr std::uint32_t kBlock = LcUFileURL::kBlockSize;
constexpr int kBlocks = 24;
constexpr int kRounds = 4;

// Satisfied after a number of blocks given back, counted from Arm.
class StopAfter : public LcUPageOutProgress
{
public:
    StopAfter(int blocks, int canBlock) : LcUPageOutProgress(canBlock), m_blocks(blocks) {}
    void Arm() { m_left = m_blocks; }

protected:
    int IShouldStop(int) override { return --m_left <= 0; }

private:
    int m_blocks;
    int m_left = 0;
};

// Counts the reports; called on the owner's thread.
class CountingStatus : public LcUFileURLStatusCB
{
public:
    void UpdateStatus(LcUFileURL::EUpdateType, const LcUFileURLStatusData *) override { ++m_updates; }
    int m_updates = 0;
};

std::string Pattern(size_t size, int seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 31 + (i >> 16) * 7 + size_t(seed) * 13) & 0xFF);
    return s;
}

class FileURLPageOutThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUFileURL::Initialise();
        LcUFileURLManager::SetBackgroundDelay(1u << 30);
        // Plenty of room: only the page-outs asked for here take blocks back.
        LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() + (256u << 20));
        char dir[] = "/tmp/fileurlpagethreadsXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override
    {
        LcUPage::SetAllocMemoryLimit(0);
        LcUPage::ClearOutOfMemory();
        LcUFileURLManager::SetBackgroundDelay(LcUFileURL::kIdleBeforeBackgroundMs);
        LcUSysFilePosix::RemoveTree(m_dir);
        LcUFileURL::Terminate();
    }
    std::string WriteFile(const std::string &name, const std::string &data)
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
    std::string m_dir;
};

// Reads the whole file in announced runs of four blocks, counting each block
// in `steps`; 1 when every byte matches.
int ReadAll(LcUFileURL *url, LcUFileURLHandle *h, const std::string &data, std::atomic<int> *steps)
{
    std::string got(kBlock, '\0');
    for (int first = 0; first < kBlocks; first += 4) {
        url->PrepareRead(h, std::uint64_t(first) * kBlock, 4 * kBlock);
        for (int i = first; i < first + 4; ++i) {
            std::uint64_t pos = std::uint64_t(i) * kBlock;
            if (url->Read(h, LcUFileURL::eWAIT, pos, got.data(), kBlock) != LcUFileURL::eDONE ||
                got != data.substr(size_t(pos), kBlock))
                return 0;
            ++*steps;
        }
    }
    return 1;
}

// Writes the whole file in announced runs of four blocks, counting each run
// in `steps`; 1 when all went.
int WriteAll(LcUFileURL *url, LcUFileURLHandle *h, const std::string &data, std::atomic<int> *steps)
{
    for (int first = 0; first < kBlocks; first += 4) {
        std::uint64_t pos = std::uint64_t(first) * kBlock;
        url->PrepareWrite(h, pos, 4 * kBlock);
        if (url->Write(h, LcUFileURL::eWAIT, pos, data.data() + pos, 4 * kBlock) != LcUFileURL::eDONE)
            return 0;
        ++*steps;
    }
    return 1;
}

} // namespace

TEST_F(FileURLPageOutThreadsTest, PageOutsFromAnotherThreadLeaveTheCachesWhole)
{
    // Readers leave clean blocks behind; writers leave dirty ones, which
    // level 6 writes out, and read them back. Page-outs that may wait for
    // the writes and page-outs that may not.
    struct Case
    {
        const char *name;
        int canBlock;
    };
    const Case cases[] = {{"page-outs may wait", 1}, {"page-outs may not wait", 0}};
    constexpr int kOwners = 4;
    // The pager's list may grow for that many caches in the first case; from
    // then on every block goes back to the memory manager.
    uint64_t settled = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths, finals;
        for (int t = 0; t < kOwners; ++t) {
            paths.push_back(
                WriteFile("file" + std::to_string(t) + ".tkd", Pattern(kBlocks * size_t(kBlock), t)));
            finals.push_back(Pattern(kBlocks * size_t(kBlock), t + (t % 2 ? 100 + kRounds - 1 : 0)));
        }

        std::atomic<int> failed{0};
        std::atomic<int> owners_left{kOwners};
        std::atomic<int> page_outs{0};
        std::atomic<int> steps{0};
        std::barrier together(kOwners + 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kOwners; ++t)
            threads.emplace_back([&, t] {
                const int writer = t % 2;
                LcUFileURL url;
                CountingStatus status;
                url.SetStatusCB(&status);
                LcUFileURLHandle *h =
                    url.OpenURL(Widen(paths[size_t(t)]).c_str(), writer ? 0 : LcUFileURL::eOPEN_READ_ONLY);
                together.arrive_and_wait();
                if (!h)
                    ++failed;
                for (int round = 0; h && round < kRounds; ++round) {
                    std::string data = Pattern(kBlocks * size_t(kBlock), t + (writer ? 100 + round : 0));
                    if ((writer && !WriteAll(&url, h, data, &steps)) || !ReadAll(&url, h, data, &steps))
                        ++failed;
                }
                if (h)
                    url.CloseURL(h);
                if (status.m_updates == 0)
                    ++failed;
                --owners_left;
            });
        // This thread asks for a page-out each time an owner has read a
        // block or written a run, until all are done.
        StopAfter stop(12, c.canBlock);
        together.arrive_and_wait();
        int seen = 0;
        while (owners_left.load() > 0) {
            int now = steps.load();
            if (now == seen) {
                std::this_thread::yield();
                continue;
            }
            seen = now;
            stop.Arm();
            LcUPage::PageOut(0, 0, &stop);
            LcUPage::ClearOutOfMemory();
            ++page_outs;
        }
        for (std::thread &t : threads)
            t.join();
        EXPECT_EQ(failed.load(), 0);
        EXPECT_GT(page_outs.load(), 0);
        for (int t = 0; t < kOwners; ++t)
            EXPECT_EQ(ReadFile(paths[size_t(t)]), finals[size_t(t)]) << t;
        if (&c != cases) {
            EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), settled);
        }
        settled = LcUMemory::GetDirectMemoryAllocated64();
        EXPECT_EQ(LcUMemory::CheckMemory(), 1);
    }
}
