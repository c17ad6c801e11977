// Paged geometry references: cache sharing, non-blocking reads, page-out
// and locks, failed page-ins that are retried and never saved empty, and
// frames drawn under a memory budget that forces page-outs.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "../ZuglTestStreams.h"
#include "../strip/ZuglTestStrips.h"
#include "compress/ZuglStreamContext.h"
#include "error/LcUError.h"
#include "paged/ZuglGeomLock.h"
#include "paged/ZuglGeomPageFile.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOut.h"
#include "paging/LcUPageOutProgress.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglColorSet4f.h"

namespace
{

// Pages kept as stored bytes in memory; reads make new geometry from them.
class TestPageFile : public ZuglGeomPageFile
{
public:
    std::vector<std::string> m_pages;
    std::map<unsigned, int> m_fail;    // reads of the id that fail
    std::map<unsigned, int> m_pending; // non-blocking reads that find nothing yet
    int m_can_write = 1;
    int m_reads = 0;
    std::vector<unsigned> m_prepared;
    std::vector<std::pair<unsigned, int>> m_hints;
    int m_edited = 0;

    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned id) override { m_prepared.push_back(id); }
    void CancelPrepared() override { m_prepared.clear(); }
    void ReadStatusHint(unsigned id, int hint) override { m_hints.push_back({id, hint}); }
    // As a document's page file: an edited geometry leaves its page.
    void GeometryEdited(ZuglGeomRef *ref) override
    {
        ++m_edited;
        ref->SetPageId(0);
        ref->SetPageFile(nullptr);
    }

protected:
    void *IRead(unsigned id, Type type, Status *status) override
    {
        if (type == 1 && m_pending[id] > 0) {
            --m_pending[id];
            *status = 1;
            return nullptr;
        }
        if (m_fail[id] > 0 || id == 0 || id > m_pages.size()) {
            --m_fail[id];
            *status = 2;
            return nullptr;
        }
        ++m_reads;
        ZuglNode *node = nullptr;
        ReadWith(m_pages[id - 1], [&](LcUReadStream &r) { node = ZuglNode::Read(&r); });
        *status = node ? 0 : 2;
        return node;
    }
    unsigned IWrite(void *object) override
    {
        if (!m_can_write)
            return 0;
        const ZuglNode *node = static_cast<const ZuglNode *>(object);
        m_pages.push_back(WriteWith([&](LcUWriteStream &w) { ZuglNode::Write(&w, node); }));
        return (unsigned)m_pages.size();
    }
};

// Page-file lifetime in a test: one count held by the test.
TestPageFile *NewFile()
{
    TestPageFile *file = new TestPageFile;
    file->Ref();
    return file;
}

ZuglGeomRef *NewRef()
{
    ZuglGeomRef *ref = new ZuglGeomRef;
    ref->Ref();
    return ref;
}

ZuglTriStripSet *NewStrip(int n = 4)
{
    ZuglTriStripSet *set = new ZuglTriStripSet;
    set->SetCoordSet(MakeCoords(n));
    SetInts(set->StripLength(), {n});
    return set;
}

// A reference paged out to page id of file.
ZuglGeomRef *PagedOutRef(TestPageFile *file, int n = 4)
{
    ZuglGeomRef *ref = NewRef();
    ref->SetPageFile(file);
    ref->SetGeometry(NewStrip(n));
    EXPECT_EQ(ref->PageOut(), 1);
    EXPECT_EQ(ref->LoadedGeometry(), nullptr);
    return ref;
}

struct PagingLayer : ZuglLayer
{
    PagingLayer() { LcUPage::Initialise(); }
    ~PagingLayer() { LcUPage::Terminate(); }
};

// Collects the texts of warnings and errors posted while it lives.
struct PostedTexts
{
    static std::vector<std::string> &Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static int Handler(int, const LcUComponent *, int, const void *, const char *text)
    {
        Texts().push_back(text ? text : "");
        return 1;
    }
    PostedTexts()
    {
        Texts().clear();
        LcUError::SetHandler(&Handler, LcUError::eWARNING, nullptr);
        LcUError::SetHandler(&Handler, LcUError::eERROR, nullptr);
    }
    ~PostedTexts()
    {
        LcUError::RemoveHandler(LcUError::eWARNING, nullptr);
        LcUError::RemoveHandler(LcUError::eERROR, nullptr);
    }
    int Count(const std::string &part) const
    {
        int n = 0;
        for (const std::string &t : Texts())
            n += t.find(part) != std::string::npos;
        return n;
    }
};

} // namespace

TEST(ZuglGeomRef, RequestsUseTheSharedCache)
{
    PagingLayer layer;
    TestPageFile *file = NewFile();
    ZuglGeomRef *a = PagedOutRef(file);
    const unsigned id = a->GetPageId();
    ASSERT_NE(id, 0u);
    ZuglGeomRef *b = NewRef();
    b->SetPageFile(file);
    b->SetPageId(id);
    EXPECT_TRUE(b->IsSameGeometry(a));

    // Cache only: nothing is read.
    EXPECT_EQ(a->RequestGeometry(0, ZuglGeomRef::eREQUEST_CACHE_ONLY, nullptr), 0);
    EXPECT_EQ(file->m_reads, 0);
    // Waiting read: loaded and cached; the other reference shares it from the cache.
    EXPECT_EQ(a->RequestGeometry(0, ZuglGeomRef::eREQUEST_WAIT, nullptr), 1);
    EXPECT_EQ(file->m_reads, 1);
    EXPECT_EQ(b->RequestGeometry(0, ZuglGeomRef::eREQUEST_CACHE_ONLY, nullptr), 1);
    EXPECT_EQ(file->m_reads, 1);
    ASSERT_NE(a->LoadedGeometry(), nullptr);
    EXPECT_EQ(a->LoadedGeometry(), b->LoadedGeometry());
    EXPECT_EQ(a->LoadedGeometry()->GetRefCount(), 3u);
    EXPECT_EQ(file->GetCachedCount(), 1);

    // One lets go: still cached for the other. Both: deleted, slot empty.
    EXPECT_EQ(a->PageOut(), 0);
    EXPECT_EQ(file->GetCache(id), b->LoadedGeometry());
    EXPECT_EQ(b->PageOut(), 1);
    EXPECT_EQ(file->GetCache(id), nullptr);
    EXPECT_EQ(file->GetCachedCount(), 0);

    // Prefetch of a page not in the cache goes to the page file.
    a->PrepareGeometry();
    EXPECT_EQ(file->m_prepared, std::vector<unsigned>{id});
    a->Unref();
    b->Unref();
    file->Unref();
}

TEST(ZuglGeomRef, NonBlockingRequestWaitsForItsData)
{
    PagingLayer layer;
    TestPageFile *file = NewFile();
    ZuglGeomRef *ref = PagedOutRef(file);
    file->m_pending[ref->GetPageId()] = 2;
    EXPECT_EQ(ref->RequestGeometry(1, ZuglGeomRef::eREQUEST_NO_WAIT, nullptr), 0);
    EXPECT_EQ(ref->RequestGeometry(1, ZuglGeomRef::eREQUEST_NO_WAIT, nullptr), 0);
    EXPECT_EQ(ref->LoadedGeometry(), nullptr);
    EXPECT_NE(ref->GetPageId(), 0u);
    EXPECT_EQ(ref->RequestGeometry(1, ZuglGeomRef::eREQUEST_NO_WAIT, nullptr), 1);
    EXPECT_NE(ref->LoadedGeometry(), nullptr);
    ref->Unref();
    file->Unref();
}

TEST(ZuglGeomRef, PageOutWritesAndLocksKeepGeometryAlive)
{
    PagingLayer layer;
    TestPageFile *file = NewFile();
    ZuglGeomRef *ref = NewRef();
    ref->SetPageFile(file);
    ref->SetGeometry(NewStrip());
    {
        ZuglGeomLock lock(ref);
        ASSERT_NE(lock.GetGeom(), nullptr);
        // Written, but kept cached for the lock.
        EXPECT_EQ(ref->PageOut(), 0);
        EXPECT_EQ(file->m_pages.size(), 1u);
        EXPECT_EQ(ref->LoadedGeometry(), nullptr);
        EXPECT_EQ(file->GetCache(1), lock.GetGeom());
        EXPECT_EQ(lock.GetGeom()->GetTris(), 2u);
    }
    // The unlock freed it.
    EXPECT_EQ(file->GetCache(1), nullptr);
    EXPECT_EQ(file->GetCachedCount(), 0);

    // Locked while loaded from its page: the lock, the cache and the reference.
    {
        ZuglGeomLock lock(ref);
        ASSERT_NE(lock.GetGeom(), nullptr);
        EXPECT_EQ(lock.GetGeom()->GetRefCount(), 3u);
    }
    EXPECT_EQ(ref->PageOut(), 1);

    // A page file that cannot write is dropped; the geometry stays.
    file->m_can_write = 0;
    ZuglGeomRef *other = NewRef();
    other->SetPageFile(file);
    other->SetGeometry(NewStrip());
    EXPECT_EQ(other->PageOut(), 0);
    EXPECT_EQ(other->GetPageFile(), nullptr);
    EXPECT_NE(other->LoadedGeometry(), nullptr);

    // Editing a document's geometry takes it off its page.
    EXPECT_NE(ref->EditGeometry(0), nullptr);
    EXPECT_EQ(file->m_edited, 1);
    EXPECT_EQ(ref->GetPageId(), 0u);
    other->Unref();
    ref->Unref();
    file->Unref();
}

// A page that cannot be read is reported once; the reference keeps its
// page, a later request reads it, and saving meanwhile fails instead of
// writing the shape empty.
TEST(ZuglGeomRef, FailedPageInIsReportedAndRetriedNeverSavedEmpty)
{
    PagingLayer layer;
    PostedTexts posted;
    LcUPage::ClearPageFileCorrupt();
    TestPageFile *file = NewFile();
    ZuglGeomRef *ref = PagedOutRef(file);
    const unsigned id = ref->GetPageId();
    file->m_fail[id] = 3;

    EXPECT_EQ(ref->GetGeometry(0), nullptr);
    EXPECT_EQ(ref->RequestGeometry(0, ZuglGeomRef::eREQUEST_WAIT, nullptr), 1);
    EXPECT_EQ(ref->IsPageInFailed(), 1);
    EXPECT_EQ(posted.Count("Failed to page in geometry id " + std::to_string(id)), 1);
    const unsigned short *corrupt = LcUPage::GetPageFileCorrupt();
    ASSERT_NE(corrupt, nullptr);
    EXPECT_EQ(corrupt[0], 'Z');
    EXPECT_EQ(ref->GetPageId(), id);
    EXPECT_EQ(ref->GetPageFile(), file);

    // Saving while the page cannot be read fails the stream.
    int ok = 1;
    WriteWith([&](LcUWriteStream &w) { ZuglNode::Write(&w, ref); }, 72, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(posted.Count("cannot be read to be written"), 1);

    // The failure passes: the next request reads the geometry.
    EXPECT_NE(ref->GetGeometry(0), nullptr);
    EXPECT_EQ(ref->IsPageInFailed(), 0);
    EXPECT_EQ(ref->LoadedGeometry()->GetTris(), 2u);

    // And now it saves with its geometry.
    std::string bytes = WriteWith([&](LcUWriteStream &w) { ZuglNode::Write(&w, ref); }, 72, &ok);
    EXPECT_EQ(ok, 1);
    ZuglNode *read = nullptr;
    ASSERT_EQ(ReadWith(bytes,
                       [&](LcUReadStream &r) {
                           read = ZuglNode::Read(&r);
                           if (read)
                               read->Ref();
                       }),
              0);
    ASSERT_NE(read, nullptr);
    ZuglGeomRef *back = static_cast<ZuglGeomRef *>(read);
    ASSERT_NE(back->LoadedGeometry(), nullptr);
    EXPECT_EQ(back->LoadedGeometry()->Equals(ref->LoadedGeometry()), 1);
    back->Unref();
    ref->Unref();
    file->Unref();
    LcUPage::ClearPageFileCorrupt();
}

TEST(ZuglGeomRef, StreamFormsByVersionAndPaging)
{
    PagingLayer layer;
    TestPageFile *file = NewFile();
    ZuglStreamContext context;
    context.SetGeomPageFile(file);
    ZuglGeomRef *ref = PagedOutRef(file);
    ref->SetUserChecksum(1234);
    ref->SetUserScale(2.5f);
    ref->SetUserOffset(LcLVec3f(1, 2, 3));
    struct Case
    {
        int version;
        int paged;
        int inline_geometry;
        unsigned checksum;
    } cases[] = {{72, 1, 0, 1234}, {25, 1, 0, 1234}, {24, 1, 1, 1234}, {25, 0, 1, 1234}, {4, 0, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        context.SetPaged(c.paged);
        std::string bytes = WriteWith(
            [&](LcUWriteStream &w) {
                ZuglDB::SetStreamContext(&w, &context);
                ZuglNode::Write(&w, ref);
            },
            c.version);
        ZuglNode *read = nullptr;
        ASSERT_EQ(ReadWith(
                      bytes,
                      [&](LcUReadStream &r) {
                          ZuglDB::SetStreamContext(&r, &context);
                          read = ZuglNode::Read(&r);
                          if (read)
                              read->Ref();
                      },
                      c.version),
                  0);
        ASSERT_NE(read, nullptr);
        ZuglGeomRef *back = static_cast<ZuglGeomRef *>(read);
        EXPECT_EQ(back->GetPageId(), ref->GetPageId());
        EXPECT_EQ(back->GetUserChecksum(), c.checksum);
        EXPECT_EQ(back->GetUserScale(), 2.5f);
        EXPECT_EQ(back->LoadedGeometry() != nullptr, c.inline_geometry != 0);
        if (!c.inline_geometry) {
            EXPECT_EQ(back->GetPageFile(), file);
            EXPECT_NE(back->GetGeometry(0), nullptr);
        }
        back->Unref();
        ref->PageOut();
    }
    ref->Unref();
    file->Unref();
}

namespace
{

// A scene's page-out: pages out the least recently drawn references until
// the stop test is satisfied.
class ScenePageOut : public LcUPageOut
{
public:
    std::deque<ZuglGeomRef *> m_lru;
    int m_page_outs = 0;
    int PageOut(LcUPage::Context, LcUPage::Action, int, int, LcUPageOutProgress *progress) override
    {
        for (ZuglGeomRef *ref : m_lru) {
            if (progress->ShouldStop(1))
                return 0;
            if (ref->LoadedGeometry()) {
                ref->PageOut();
                ++m_page_outs;
            }
        }
        return progress->ShouldStop(1) ? 0 : 1;
    }
    void Touch(ZuglGeomRef *ref)
    {
        for (auto it = m_lru.begin(); it != m_lru.end(); ++it)
            if (*it == ref) {
                m_lru.erase(it);
                break;
            }
        m_lru.push_back(ref);
    }
};

// The memory budget: at most m_limit geometries loaded.
class BudgetProgress : public LcUPageOutProgress
{
public:
    const std::vector<ZuglGeomRef *> *m_refs = nullptr;
    int m_limit = 0;

protected:
    int IShouldStop(int) override
    {
        int loaded = 0;
        for (ZuglGeomRef *ref : *m_refs)
            loaded += ref->LoadedGeometry() != nullptr;
        return loaded < m_limit;
    }
};

} // namespace

// Frames request every geometry of a scene; the page-out machinery keeps
// the loaded ones within the budget. Every frame sees all geometry, the
// pages stay in their file and nothing leaks (ASan).
TEST(ZuglGeomRef, FramesPageInAndOutUnderMemoryPressure)
{
    // The budget below is the only measure of memory: no process counter,
    // no allocator limit.
    LcUPage::SetProcessMemoryFunc(nullptr);
    PagingLayer layer;
    LcUPage::SetAllocMemoryLimit(0xFFFFFFFFu);
    LcUPage::ClearOutOfMemory();
    TestPageFile *file = NewFile();
    std::vector<ZuglGeomRef *> refs;
    for (int i = 0; i < 20; ++i)
        refs.push_back(PagedOutRef(file, 3 + i));
    ScenePageOut pageOut;
    LcUPage::AddPageOut(&pageOut);
    BudgetProgress budget;
    budget.m_refs = &refs;
    budget.m_limit = 5;
    for (int frame = 0; frame < 10; ++frame) {
        unsigned tris = 0;
        for (size_t i = 0; i < refs.size(); ++i) {
            ZuglGeomRef *ref = refs[(i + (size_t)frame * 7) % refs.size()];
            ASSERT_EQ(ref->RequestGeometry(1, ZuglGeomRef::eREQUEST_WAIT, &budget), 1);
            ZuglGeomLock lock(ref);
            ASSERT_NE(lock.GetGeom(), nullptr);
            tris += lock.GetGeom()->GetTris();
            pageOut.Touch(ref);
        }
        EXPECT_EQ(tris, 20u * 1 + 190u); // sum of (3 + i - 2)
        int loaded = 0;
        for (ZuglGeomRef *ref : refs)
            loaded += ref->LoadedGeometry() != nullptr;
        EXPECT_LE(loaded, budget.m_limit + 1);
    }
    EXPECT_GT(pageOut.m_page_outs, 0);
    EXPECT_EQ(file->m_pages.size(), 20u);
    LcUPage::RemovePageOut(&pageOut);
    EXPECT_EQ(LcUPage::IsOutOfMemory(), 0);
    LcUPage::SetAllocMemoryLimit(0);
    LcUPage::SetProcessMemoryFunc(LcUPage::GetDefaultProcessMemoryFunc());
    for (ZuglGeomRef *ref : refs) {
        EXPECT_NE(ref->GetPageId(), 0u);
        ref->Unref();
    }
    file->Unref();
}

// Whether the colours are translucent is known from the geometry when it is
// set, not asked of it at every draw: a change that does not go through
// EditGeometry is not seen; after EditGeometry it is asked again, and it is
// remembered while the geometry is paged out.
TEST(ZuglGeomRef, TranslucencyIsKnownWhenTheGeometryIsSet)
{
    PagingLayer layer;
    auto colours = [](float alpha) {
        ZuglColorSet4f *set = new ZuglColorSet4f;
        set->Color().SetNum(24);
        for (int i = 0; i < 24; ++i)
            set->Color().Set(i, ZuglVec4f(0.5f, 0.5f, 0.5f, alpha));
        return set;
    };
    TestPageFile *file = new TestPageFile;
    file->Ref();
    ZuglGeomRef *ref = new ZuglGeomRef;
    ref->Ref();
    ref->SetPageFile(file);
    ZuglTriStripSet *cube = MakeCube();
    cube->SetColorSet(colours(1.0f));
    ref->SetGeometry(cube);
    EXPECT_EQ(ref->HasTranslucentColors(), 0);
    // Behind the reference's back: not seen.
    cube->SetColorSet(colours(0.5f));
    EXPECT_EQ(ref->HasTranslucentColors(), 0);
    // Through an edit: seen.
    ZuglTriStripSet *edited = static_cast<ZuglTriStripSet *>(ref->EditGeometry(0));
    ASSERT_EQ(edited, cube);
    edited->SetColorSet(colours(0.25f));
    EXPECT_EQ(ref->HasTranslucentColors(), 1);
    // Remembered while paged out, without paging in (the edit took the
    // geometry off its page: it goes to a new one).
    ref->SetPageFile(file);
    EXPECT_EQ(ref->PageOut(), 1);
    EXPECT_EQ(ref->LoadedGeometry(), nullptr);
    const int reads = file->m_reads;
    EXPECT_EQ(ref->HasTranslucentColors(), 1);
    EXPECT_EQ(file->m_reads, reads);
    // A geometry set anew tells its own.
    ZuglTriStripSet *opaque = MakeCube();
    opaque->SetColorSet(colours(1.0f));
    ref->SetGeometry(opaque);
    EXPECT_EQ(ref->HasTranslucentColors(), 0);
    ref->Unref();
    file->Unref();
}
