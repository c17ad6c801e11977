// Scratch geometry page files: geometry of a model built in memory is
// written to a private file of its own at a page-out and pages back in
// equal; the file goes with the page file; two page files never share a
// file; damaged entries fail to read without harm; a finished page file
// takes nothing more; edited geometry is written again as a new entry; one
// with a file access of its own keeps few of the file's blocks in memory and
// writes and frees the geometry handed to its writer thread, whose entries
// read back at once.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "StoredGeometryBytes.h"
#include "../../../zugl/tests/strip/ZuglTestStrips.h"
#include "../../fuzz/TkScratchFuzz.h"
#include "TkTestFuzzSeeds.h"
#include "compress/ZuglStreamContext.h"
#include "document/LcOpScratchPageFile.h"
#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "memory/LcUMemory.h"
#include "node/ZuglDB.h"
#include "object/LcOaBase.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPageOutProgress.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"

namespace
{

using Bytes = std::vector<unsigned char>;

std::u16string Wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

const unsigned short *U(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += (char)*text;
    return out;
}

// Every name in a folder (none when it does not exist).
std::vector<std::string> Names(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Stops after a given number of items that freed memory (never: -1).
class CountingStop : public LcUPageOutProgress
{
public:
    explicit CountingStop(int after) : m_after(after) {}
    int m_asked = 0;

protected:
    int IShouldStop(int) override { return m_after >= 0 && ++m_asked >= m_after; }

private:
    int m_after;
};

class ScratchPageFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZuglTriStripSet::Initialise();
        ZuglGeomRef::Initialise();
        char folder[] = "/tmp/tk-scratch-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_saved_temp = Wide(Narrow(LcUSysFile::GetOverrideTempDir()));
        m_temp = Wide(m_folder);
        LcUSysFile::SetOverrideTempDir(U(m_temp), 0);
        LcUWideStringBuffer autoDelete;
        ASSERT_TRUE(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &autoDelete));
        m_auto_delete = Narrow(autoDelete.GetString());
    }
    void TearDown() override
    {
        LcUSysFile::SetOverrideTempDir(U(m_saved_temp), 0);
        LcUSysFilePosix::RemoveTree(m_folder);
        ZuglGeomRef::Terminate();
        ZuglTriStripSet::Terminate();
    }

    // A reference that holds the only count on a cube of the given size;
    // the caller holds one count on the reference.
    static ZuglGeomRef *NewRef(float half, Bytes *bytes)
    {
        ZuglGeomRef *ref = new ZuglGeomRef;
        ref->Ref();
        ZuglTriStripSet *cube = MakeCube(half);
        cube->Ref();
        ref->SetGeometry(cube);
        cube->Unref();
        if (bytes)
            *bytes = StoredGeometryBytes(cube);
        return ref;
    }

    // The page file handed every reference, then paged out at level 5.
    static void PageOutAll(LcOpScratchPageFile *pages)
    {
        CountingStop never(-1);
        ASSERT_NE(pages->GetPageOut(), nullptr);
        EXPECT_EQ(pages->GetPageOut()->PageOut(0, 0, 0, LcOpScratchPageOut::kPageOutLevel, &never), 1);
    }

    // Drops the page file the way its owner does: the job first.
    static void Release(LcOpScratchPageFile *pages, std::vector<ZuglGeomRef *> &refs)
    {
        pages->RemovePageOut();
        for (ZuglGeomRef *ref : refs)
            ref->Unref();
        refs.clear();
        pages->Unref();
    }

    std::string m_folder;
    std::string m_auto_delete;
    std::u16string m_temp;
    std::u16string m_saved_temp;
};

TEST_F(ScratchPageFile, GeometryPagesOutToAPrivateFileAndBackInEqual)
{
    LcUFileURL access;
    LcOpScratchPageFile *pages = new LcOpScratchPageFile(&access);
    pages->Ref();
    EXPECT_EQ(pages->GetNumEntries(), 1u);
    EXPECT_EQ(pages->GetPageOut(), nullptr);

    std::vector<ZuglGeomRef *> refs;
    std::vector<Bytes> bytes(3);
    for (int i = 0; i < 3; ++i) {
        refs.push_back(NewRef(0.5f + (float)i, &bytes[(size_t)i]));
        EXPECT_EQ(pages->AddGeometry(refs.back()), i + 1);
        EXPECT_EQ(refs.back()->GetPageFile(), pages);
        EXPECT_EQ(refs.back()->GetPageId(), 0u);
    }
    // Handing a reference over twice counts it once.
    EXPECT_EQ(pages->AddGeometry(refs[0]), 3);
    EXPECT_EQ(pages->GetPageOut()->GetNumRefs(), 3);

    // Nothing is written at the other levels, and no file is made.
    CountingStop never(-1);
    for (int level : {0, 1, 2, 3, 4, 6})
        EXPECT_EQ(pages->GetPageOut()->PageOut(0, 0, 0, level, &never), 0) << level;
    EXPECT_EQ(pages->GetNumEntries(), 1u);
    EXPECT_TRUE(Names(m_auto_delete).empty());
    // Nor from another thread: the file access is this thread's.
    int answer = -1;
    std::thread other(
        [&] { answer = pages->GetPageOut()->PageOut(0, 0, 0, LcOpScratchPageOut::kPageOutLevel, &never); });
    other.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(pages->GetNumEntries(), 1u);
    EXPECT_NE(refs[0]->LoadedGeometry(), nullptr);

    PageOutAll(pages);
    EXPECT_EQ(pages->GetPendingCount(), 0);
    EXPECT_EQ(pages->GetNumEntries(), 4u);
    // The file was made in the private auto-delete folder and its name
    // removed once it was open: nothing stays behind however the process
    // ends.
    EXPECT_EQ(Narrow(pages->GetFileName().GetString()).rfind(m_auto_delete + "/lcupage", 0), 0u);
    EXPECT_TRUE(Names(m_auto_delete).empty());

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(refs[(size_t)i]->LoadedGeometry(), nullptr) << i;
        EXPECT_EQ(refs[(size_t)i]->GetPageId(), (unsigned)i + 1) << i;
    }
    // Back in, out of order.
    for (int i : {2, 0, 1}) {
        const ZuglGeometry *read = refs[(size_t)i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
        ASSERT_NE(read, nullptr) << i;
        EXPECT_EQ(StoredGeometryBytes(read), bytes[(size_t)i]) << i;
    }
    EXPECT_EQ(pages->GetPageOut()->GetResumeIndex(), 0u);

    // The file goes with the page file.
    Release(pages, refs);
    EXPECT_TRUE(Names(m_auto_delete).empty());
}

// With a file access of its own, the page file keeps few of its blocks in
// memory: what it writes goes to the file, and what it read back is not kept
// beside the geometry read. 24 strips of 8,192 vertices (96 KiB each, 36
// blocks in all) are written and read back equal.
TEST_F(ScratchPageFile, WithItsOwnFileAccessItKeepsFewOfItsBlocksInMemory)
{
    LcOpScratchPageFile *pages = new LcOpScratchPageFile;
    pages->Ref();
    ASSERT_NE(pages->GetFileURL(), nullptr);
    LcUFileURLManager *manager = pages->GetFileURL()->GetManager();
    constexpr int kRefs = 24, kVertices = 8192;
    std::vector<ZuglGeomRef *> refs;
    std::vector<Bytes> bytes;
    for (int i = 0; i < kRefs; ++i) {
        ZuglTriStripSet *set = new ZuglTriStripSet;
        ZuglCoordSet3f *coords = MakeCoords(kVertices);
        coords->Coord().Set(0, ZuglVec3f((float)i, 1.0f, 2.0f));
        set->SetCoordSet(coords);
        SetInts(set->StripLength(), {kVertices});
        ZuglGeomRef *ref = new ZuglGeomRef;
        ref->Ref();
        ref->SetGeometry(set);
        bytes.push_back(StoredGeometryBytes(set));
        refs.push_back(ref);
        pages->AddGeometry(ref);
    }
    PageOutAll(pages);
    ASSERT_EQ(pages->GetNumEntries(), (unsigned)kRefs + 1);
    EXPECT_GE(LcUFileURL::GetFileSize(pages->GetHandle()), (std::uint64_t)kRefs * kVertices * 12);
    EXPECT_LE(manager->GetCleanCount() + manager->GetDirtyCount(), LcOpScratchPageFile::kCachedBlocks);
    for (int i = 0; i < kRefs; ++i) {
        const ZuglGeometry *read = refs[(size_t)i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
        ASSERT_NE(read, nullptr) << i;
        EXPECT_EQ(StoredGeometryBytes(read), bytes[(size_t)i]) << i;
        EXPECT_LE(manager->GetCleanCount() + manager->GetDirtyCount(), LcOpScratchPageFile::kCachedBlocks)
            << i;
    }
    Release(pages, refs);
    EXPECT_TRUE(Names(m_auto_delete).empty());
}

// Strip sets of n vertices, each with a coordinate of its own, held by
// nobody: what the drawing thread hands the writer.
static std::vector<ZuglTriStripSet *> NewStripSets(int count, int vertices, std::vector<Bytes> *bytes)
{
    std::vector<ZuglTriStripSet *> sets;
    for (int i = 0; i < count; ++i) {
        ZuglTriStripSet *set = new ZuglTriStripSet;
        ZuglCoordSet3f *coords = MakeCoords(vertices);
        coords->Coord().Set(0, ZuglVec3f((float)i, 1.0f, 2.0f));
        set->SetCoordSet(coords);
        SetInts(set->StripLength(), {vertices});
        set->Ref();
        bytes->push_back(StoredGeometryBytes(set));
        sets.push_back(set);
    }
    return sets;
}

// Geometry handed to the writer thread gets its entry's id at once; a read
// of the entry (as a pick or an edit makes through the reference) waits for
// the write and reads back what was handed over, newest first while the
// writer is still at the oldest; a read that does not wait asks again until
// it is written. The writer frees what it wrote: the memory goes without the
// reading thread touching it, and the file goes with the page file.
TEST_F(ScratchPageFile, GeometryHandedToTheWriterReadsBackAtOnceAndIsFreedByIt)
{
    LcOpScratchPageFile *pages = new LcOpScratchPageFile;
    pages->Ref();
    ASSERT_EQ(pages->CanWriteLater(), 1);
    constexpr int kSets = 64, kVertices = 4096;
    std::vector<Bytes> bytes;
    std::vector<ZuglTriStripSet *> sets = NewStripSets(kSets, kVertices, &bytes);
    const std::uint64_t before = LcUMemory::GetMemoryAllocated64();
    std::vector<ZuglGeomRef *> refs;
    for (int i = 0; i < kSets; ++i) {
        ZuglGeomRef *ref = new ZuglGeomRef;
        ref->Ref();
        ref->SetPageFile(pages);
        ref->SetPageId(pages->WriteGeomLater(sets[(size_t)i]));
        EXPECT_EQ(ref->GetPageId(), (unsigned)i + 1) << i;
        refs.push_back(ref);
    }
    EXPECT_EQ(pages->HasWriter(), 1);
    EXPECT_EQ(pages->GetNumEntries(), (unsigned)kSets + 1);
    // The newest first: the writer is still on its way to it.
    for (int i = kSets - 1; i >= kSets / 2; --i) {
        const ZuglGeometry *read = refs[(size_t)i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
        ASSERT_NE(read, nullptr) << i;
        EXPECT_EQ(StoredGeometryBytes(read), bytes[(size_t)i]) << i;
    }
    // A read that does not wait is answered "not yet" or read.
    for (int i = 0; i < kSets / 2; ++i) {
        while (!refs[(size_t)i]->RequestGeometry(LcUPage::eACTION_NO_PAGE_OUT, ZuglGeomRef::eREQUEST_NO_WAIT,
                                                 nullptr))
            std::this_thread::yield();
        ASSERT_NE(refs[(size_t)i]->LoadedGeometry(), nullptr) << i;
        EXPECT_EQ(refs[(size_t)i]->IsPageInFailed(), 0) << i;
        EXPECT_EQ(StoredGeometryBytes(refs[(size_t)i]->LoadedGeometry()), bytes[(size_t)i]) << i;
    }
    pages->WaitForWrites();
    EXPECT_EQ(pages->IsWriting(), 0);
    for (unsigned id = 1; id <= (unsigned)kSets; ++id) {
        std::uint64_t start = 0, end = 0;
        ASSERT_EQ(pages->GetEntryRange(id, &start, &end), 1) << id;
        EXPECT_LT(start, end) << id;
    }
    // Every reference lets its geometry go again: the sets handed over were
    // freed by the writer, and those read back go now (the file's kept
    // blocks, at most 1 MiB, may stay: half the vertices' 3 MiB must go).
    for (ZuglGeomRef *ref : refs)
        ref->PageOut();
    EXPECT_LE(LcUMemory::GetMemoryAllocated64() + (std::uint64_t)kSets * kVertices * 12 / 2, before);
    // And read again from the file.
    for (int i = 0; i < kSets; i += 7) {
        const ZuglGeometry *read = refs[(size_t)i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
        ASSERT_NE(read, nullptr) << i;
        EXPECT_EQ(StoredGeometryBytes(read), bytes[(size_t)i]) << i;
    }
    Release(pages, refs);
    EXPECT_TRUE(Names(m_auto_delete).empty());
}

TEST_F(ScratchPageFile, TwoPageFilesNeverShareAFile)
{
    LcUFileURL first, second;
    LcOpScratchPageFile *a = new LcOpScratchPageFile(&first);
    LcOpScratchPageFile *b = new LcOpScratchPageFile(&second);
    a->Ref();
    b->Ref();
    std::vector<ZuglGeomRef *> refsA{NewRef(1.0f, nullptr)}, refsB{NewRef(2.0f, nullptr)};
    Bytes bytesB;
    refsB.push_back(NewRef(3.0f, &bytesB));
    a->AddGeometry(refsA[0]);
    b->AddGeometry(refsB[0]);
    b->AddGeometry(refsB[1]);
    PageOutAll(a);
    PageOutAll(b);
    EXPECT_NE(Narrow(a->GetFileName().GetString()), Narrow(b->GetFileName().GetString()));
    EXPECT_TRUE(Names(m_auto_delete).empty());
    EXPECT_EQ(a->GetNumEntries(), 2u);
    EXPECT_EQ(b->GetNumEntries(), 3u);
    // Each reads its own entries.
    const ZuglGeometry *read = refsB[1]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(StoredGeometryBytes(read), bytesB);
    Release(a, refsA);
    Release(b, refsB);
    EXPECT_TRUE(Names(m_auto_delete).empty());
}

// Bytes of an entry overwritten through the file's own access: the read
// fails with status 2, nothing is returned, and the other entries still
// read. (Damage that still parses, zeros over numbers say, reads as some
// geometry; the cases here do not.)
TEST_F(ScratchPageFile, DamagedEntriesFailToReadWithoutHarm)
{
    struct Damage
    {
        const char *what;
        double from; // fraction of the entry
        double to;
        unsigned char fill;
        int flip;
    };
    const Damage cases[] = {
        {"tail garbage", 0.5, 1.0, 0xC3, 0},    {"header garbage", 0.0, 0.2, 0xA5, 0},
        {"middle garbage", 0.3, 0.7, 0xFF, 0},  {"all bits flipped", 0.0, 1.0, 0x00, 1},
        {"everything zero", 0.0, 1.0, 0x00, 0},
    };
    for (const Damage &damage : cases) {
        SCOPED_TRACE(damage.what);
        LcUFileURL access;
        LcOpScratchPageFile *pages = new LcOpScratchPageFile(&access);
        pages->Ref();
        std::vector<ZuglGeomRef *> refs;
        std::vector<Bytes> bytes(3);
        for (int i = 0; i < 3; ++i) {
            refs.push_back(NewRef(1.0f + (float)i, &bytes[(size_t)i]));
            pages->AddGeometry(refs.back());
        }
        PageOutAll(pages);
        std::uint64_t start = 0, end = 0;
        ASSERT_TRUE(pages->GetEntryRange(2, &start, &end));
        ASSERT_GT(end, start);
        const std::uint64_t from = start + (std::uint64_t)((double)(end - start) * damage.from);
        const std::uint64_t to = start + (std::uint64_t)((double)(end - start) * damage.to);
        Bytes junk(to - from, damage.fill);
        if (damage.flip) {
            ASSERT_EQ(access.Read(pages->GetHandle(), LcUFileURL::eWAIT, from, junk.data(),
                                  (std::uint32_t)junk.size()),
                      LcUFileURL::eDONE);
            for (unsigned char &c : junk)
                c = (unsigned char)~c;
        }
        ASSERT_EQ(access.Write(pages->GetHandle(), LcUFileURL::eWAIT, from, junk.data(),
                               (std::uint32_t)junk.size()),
                  LcUFileURL::eDONE);

        LcUPageFile::Status status = -1;
        EXPECT_EQ(pages->ReadGeom(2, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr), nullptr);
        EXPECT_EQ(status, 2);
        // Beyond the entries and id 0 fail the same way.
        for (unsigned id : {0u, 4u, 100u}) {
            status = -1;
            EXPECT_EQ(pages->ReadGeom(id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr), nullptr);
            EXPECT_EQ(status, 2);
        }
        // The reference keeps its page and draws nothing meanwhile.
        EXPECT_EQ(refs[1]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
        EXPECT_EQ(refs[1]->GetPageId(), 2u);
        for (int i : {0, 2}) {
            const ZuglGeometry *read = refs[(size_t)i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
            ASSERT_NE(read, nullptr) << i;
            EXPECT_EQ(StoredGeometryBytes(read), bytes[(size_t)i]) << i;
        }
        Release(pages, refs);
    }
    EXPECT_TRUE(Names(m_auto_delete).empty());
}

TEST_F(ScratchPageFile, AFinishedPageFileTakesNothingMore)
{
    LcUFileURL access;
    LcOpScratchPageFile *pages = new LcOpScratchPageFile(&access);
    pages->Ref();
    std::vector<ZuglGeomRef *> refs{NewRef(1.0f, nullptr), NewRef(2.0f, nullptr)};
    EXPECT_EQ(pages->AddGeometry(refs[0]), 1);
    pages->FinishAppend();
    EXPECT_TRUE(pages->IsComplete());
    EXPECT_EQ(pages->AddGeometry(refs[1]), 1);
    EXPECT_EQ(refs[1]->GetPageFile(), nullptr);
    EXPECT_EQ(pages->GetPageOut()->GetNumRefs(), 1);
    // The last pending geometry is still written after the finish.
    PageOutAll(pages);
    EXPECT_EQ(pages->GetPendingCount(), 0);
    EXPECT_EQ(refs[0]->GetPageId(), 1u);
    EXPECT_NE(refs[0]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
    Release(pages, refs);
}

TEST_F(ScratchPageFile, EditedGeometryIsWrittenAgainAsANewEntry)
{
    LcUFileURL access;
    LcOpScratchPageFile *pages = new LcOpScratchPageFile(&access);
    pages->Ref();
    std::vector<ZuglGeomRef *> refs{NewRef(1.0f, nullptr), NewRef(2.0f, nullptr)};
    for (ZuglGeomRef *ref : refs)
        pages->AddGeometry(ref);
    PageOutAll(pages);
    ASSERT_EQ(pages->GetNumEntries(), 3u);

    // Paged in, then edited: the old entry no longer holds it.
    ZuglGeometry *edited = refs[0]->EditGeometry(LcUPage::eACTION_NO_PAGE_OUT);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(refs[0]->GetPageId(), 0u);
    EXPECT_EQ(refs[0]->GetPageFile(), pages);
    EXPECT_EQ(pages->GetPendingCount(), 1);
    ZuglTriStripSet *bigger = MakeCube(7.0f);
    bigger->Ref();
    const Bytes biggerBytes = StoredGeometryBytes(bigger);
    refs[0]->SetGeometry(bigger);
    bigger->Unref();

    PageOutAll(pages);
    EXPECT_EQ(pages->GetNumEntries(), 4u);
    EXPECT_EQ(refs[0]->GetPageId(), 3u);
    EXPECT_EQ(pages->GetPendingCount(), 0);
    const ZuglGeometry *read = refs[0]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(StoredGeometryBytes(read), biggerBytes);
    Release(pages, refs);
}

// The job stops as soon as the progress reports enough and goes on from
// there at the next page-out.
TEST_F(ScratchPageFile, PageOutStopsWhenEnoughAndResumes)
{
    LcUFileURL access;
    LcOpScratchPageFile *pages = new LcOpScratchPageFile(&access);
    pages->Ref();
    std::vector<ZuglGeomRef *> refs;
    for (int i = 0; i < 3; ++i) {
        refs.push_back(NewRef(1.0f + (float)i, nullptr));
        pages->AddGeometry(refs.back());
    }
    CountingStop once(1);
    EXPECT_EQ(pages->GetPageOut()->PageOut(0, 0, 0, LcOpScratchPageOut::kPageOutLevel, &once), 0);
    EXPECT_EQ(pages->GetPageOut()->GetResumeIndex(), 1u);
    EXPECT_EQ(refs[0]->LoadedGeometry(), nullptr);
    EXPECT_NE(refs[1]->LoadedGeometry(), nullptr);
    PageOutAll(pages);
    EXPECT_EQ(refs[1]->LoadedGeometry(), nullptr);
    EXPECT_EQ(refs[2]->GetPageId(), 3u);
    Release(pages, refs);
}

// Without a private folder nothing can be written: the geometry stays in
// memory and the reference leaves the page file.
TEST_F(ScratchPageFile, GeometryStaysInMemoryWhenNoFileCanBeMade)
{
    // A plain file stands where the private folders would be.
    const std::string shared = m_auto_delete.substr(0, m_auto_delete.find_last_of('/'));
    ASSERT_EQ(LcUSysFilePosix::RemoveTree(shared), 1);
    int fd = open(shared.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    LcUFileURL access;
    LcOpScratchPageFile *pages = new LcOpScratchPageFile(&access);
    pages->Ref();
    std::vector<ZuglGeomRef *> refs{NewRef(1.0f, nullptr)};
    pages->AddGeometry(refs[0]);
    PageOutAll(pages);
    EXPECT_NE(refs[0]->LoadedGeometry(), nullptr);
    EXPECT_EQ(refs[0]->GetPageId(), 0u);
    EXPECT_EQ(refs[0]->GetPageFile(), nullptr);
    EXPECT_EQ(pages->GetNumEntries(), 1u);
    EXPECT_TRUE(pages->GetFileName().IsEmpty());
    Release(pages, refs);
    // Nor does one with a file access of its own take geometry for its
    // writer thread: the drawing thread writes it, finds that it cannot,
    // and the geometry stays where it is.
    LcOpScratchPageFile *own = new LcOpScratchPageFile;
    own->Ref();
    EXPECT_EQ(own->CanWriteLater(), 0);
    EXPECT_EQ(own->HasWriter(), 0);
    own->Unref();
    unlink(shared.c_str());
}

// The fuzz target's seed is the entry the page file writes for a cube; it
// reads through the target's road, and every cut of it and every flipped
// byte is refused or read without harm.
TEST_F(ScratchPageFile, FuzzSeedIsAStoredEntryAndItsCutsAreRefused)
{
    LcUFileURL access;
    LcOpScratchPageFile *pages = new LcOpScratchPageFile(&access);
    pages->Ref();
    Bytes cube;
    std::vector<ZuglGeomRef *> refs{NewRef(1.0f, &cube)};
    pages->AddGeometry(refs[0]);
    PageOutAll(pages);
    std::uint64_t start = 0, end = 0;
    ASSERT_TRUE(pages->GetEntryRange(1, &start, &end));
    Bytes entry(end - start);
    ASSERT_EQ(
        access.Read(pages->GetHandle(), LcUFileURL::eWAIT, start, entry.data(), (std::uint32_t)entry.size()),
        LcUFileURL::eDONE);
    Release(pages, refs);

    const Bytes seed = TkTestSeedBytes(TkTestFuzzCorpus("FuzzScratchPageRead") + "cube", entry);
    ASSERT_EQ(seed, entry);
    EXPECT_EQ(TkScratchFuzzRead(&access, seed.data(), seed.size()), 0);
    for (size_t cut = 0; cut < seed.size(); ++cut)
        EXPECT_EQ(TkScratchFuzzRead(&access, seed.data(), cut), 2) << cut;
    for (size_t at = 0; at < seed.size(); ++at) {
        Bytes flipped = seed;
        flipped[at] ^= 0x5A;
        TkScratchFuzzRead(&access, flipped.data(), flipped.size());
    }
    EXPECT_TRUE(Names(m_auto_delete).empty());
}

} // namespace
