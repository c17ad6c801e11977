// Page files: reference counting, the cache of loaded objects and reading
// through the cache with or without a page-out first.

#include <gtest/gtest.h>

#include <vector>

#include "memory/LcUMemory.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageFile.h"
#include "paging/LcUPageOut.h"
#include "paging/LcUPageOutProgress.h"

namespace
{

// A page file that keeps nothing and records what it is asked.
class RecordingPageFile : public LcUPageFile
{
public:
    // The counter is optional, but when given it must outlive the page file, because the
    // destructor writes to it.
    explicit RecordingPageFile(int *destroyed = nullptr) : m_destroyed(destroyed) {}
    ~RecordingPageFile() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned) override {}
    void CancelPrepared() override {}
    // Keeps each hint in order of arrival, so a test can check both which hints came and that none
    // came.
    void ReadStatusHint(unsigned id, int hint) override { m_hints.push_back({id, hint}); }

    // Open the protected interface to the test.
    using LcUPageFile::GetCache;
    using LcUPageFile::Read;
    using LcUPageFile::SetCache;
    using LcUPageFile::Write;

    std::vector<std::pair<unsigned, int>> m_hints;
    int m_reads = 0;
    int m_object = 42;

protected:
    void *IRead(unsigned, Type, Status *status) override
    {
        ++m_reads;
        *status = 0;
        // The same object is returned for every id, so a test can tell a read from the store by
        // its address.
        return &m_object;
    }

private:
    int *m_destroyed;
};

class CountingPageOut : public LcUPageOut
{
public:
    int PageOut(LcUPage::Context, LcUPage::Action, int, int, LcUPageOutProgress *progress) override
    {
        ++m_calls;
        // The answer is ignored here; asking is what lets the caller's progress end the page-out.
        progress->ShouldStop(1);
        return 1;
    }
    int m_calls = 0;
};

// With this as the caller's progress, a page-out is satisfied the first time the stop test is
// asked.
class AlwaysStop : public LcUPageOutProgress
{
protected:
    int IShouldStop(int) override { return 1; }
};

class PageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The memory manager starts before the pager, and TearDown stops them in reverse order.
        LcUMemory::Initialise();
        LcUPage::Initialise();
    }
    void TearDown() override
    {
        // Clears the out-of-memory latch in case a test left it set.
        LcUPage::ClearOutOfMemory();
        LcUPage::Terminate();
        LcUMemory::Terminate();
    }
};

TEST_F(PageFileTest, LastUnrefDestroysThePageFile)
{
    int destroyed = 0;
    // Created with new because the last Unref deletes it. Two Refs give a count of 2, so a new
    // page file starts at 0.
    auto *file = new RecordingPageFile(&destroyed);
    file->Ref();
    file->Ref();
    EXPECT_EQ(file->GetRefCount(), 2);
    // The count goes 2, 1, back to 2 with the Ref, then 1 and 0 with the two Unrefs. Only the step
    // to 0 destroys the file, and the pointer is dead after it.
    file->UnrefNoDelete();
    EXPECT_EQ(file->GetRefCount(), 1);
    file->Ref();
    file->Unref();
    EXPECT_EQ(destroyed, 0);
    file->Unref();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PageFileTest, CacheGrowsOnDemandAndReportsObjectsThatLeave)
{
    RecordingPageFile file;
    int a = 1;
    int b = 2;
    EXPECT_EQ(file.GetCacheSize(), 0u);
    EXPECT_EQ(file.GetCache(0), nullptr);
    EXPECT_EQ(file.GetCache(1), nullptr);
    file.SetCache(5, &a);
    // Ids count from 1, so the size equals the highest id stored; ids below it that were never set
    // read as null, as do ids beyond it.
    EXPECT_EQ(file.GetCacheSize(), 5u);
    EXPECT_EQ(file.GetCache(5), &a);
    EXPECT_EQ(file.GetCache(4), nullptr);
    EXPECT_EQ(file.GetCache(6), nullptr);
    file.SetCache(0, &b); // no id: ignored
    EXPECT_EQ(file.GetCacheSize(), 5u);

    file.SetCache(5, &b);      // replaced, not dropped: no hint
    file.SetCache(3, nullptr); // was empty: no hint
    EXPECT_TRUE(file.m_hints.empty());
    file.SetCache(5, nullptr);
    // Only an entry that goes from an object to null is reported, once, with the hint -1.
    ASSERT_EQ(file.m_hints.size(), 1u);
    EXPECT_EQ(file.m_hints[0], (std::pair<unsigned, int>{5, -1}));

    // Filling in order keeps every entry.
    for (unsigned id = 1; id <= 1000; ++id)
        file.SetCache(id, &a);
    EXPECT_EQ(file.GetCacheSize(), 1000u);
    EXPECT_EQ(file.GetCache(1000), &a);
    file.SetCacheSize(10);
    EXPECT_EQ(file.GetCacheSize(), 10u);
    EXPECT_EQ(file.GetCache(11), nullptr);
    // Growing again after the cut to 10 must not bring back old entries: id 20 held an object
    // before and now reads as null.
    file.SetCacheSize(20);
    EXPECT_EQ(file.GetCache(20), nullptr);
}

TEST_F(PageFileTest, ReadPagesOutFirstUnlessCachedOrToldNotTo)
{
    RecordingPageFile file;
    CountingPageOut page_out;
    AlwaysStop progress;
    LcUPage::AddPageOut(&page_out);
    // With the limit 64 MB above current use, the allocator gives no reason to page out, so the
    // caller's progress is what asks for it.
    LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() + (64u << 20));
    // Starts at a value other than 0, so that a status of 0 shows it was written.
    LcUPageFile::Status status = -1;

    // Action 6: straight to the store.
    EXPECT_EQ(file.Read(1, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, &progress), &file.m_object);
    EXPECT_EQ(page_out.m_calls, 0);
    EXPECT_EQ(file.m_reads, 1);
    // Another action: a page-out with the caller's progress first.
    EXPECT_EQ(file.Read(1, 0, &status, 0, &progress), &file.m_object);
    // One call is enough, since the progress is satisfied at the first level.
    EXPECT_EQ(page_out.m_calls, 1);
    EXPECT_EQ(file.m_reads, 2);
    // Cached: neither.
    int cached = 7;
    file.SetCache(2, &cached);
    // Reset because the reads above left it at 0; the cached read has to set it by itself.
    status = -1;
    EXPECT_EQ(file.Read(2, 0, &status, 0, &progress), &cached);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(page_out.m_calls, 1);
    EXPECT_EQ(file.m_reads, 2);
    // The base store writes nothing.
    EXPECT_EQ(file.Write(&cached), 0u);
    // The page-out is a local object, so it must leave the pager's list before the test returns.
    LcUPage::RemovePageOut(&page_out);
}

} // namespace
