// The fragment queue over geometry paged in from a real page file:
// fragments handed on in order as their geometry arrives, skipping ahead,
// the size limit, one read per shared page, pages that fail to read, and
// the locks that Cancel, Clear and the destructor give back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TkFilePageFile.h"
#include "archive/LcOaArchive.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "queue/LcOaFragmentQueue.h"
#include "shape/LcOaCoreShape.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"

namespace
{

// A strip of n vertices: geometries of different sizes tell pages apart.
ZuglTriStripSet *NewStrip(int n)
{
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    coords->Coord().SetNum(n);
    for (int i = 0; i < n; ++i)
        coords->Coord().Set(i, ZuglVec3f((float)i, (float)(i % 2), 0.0f));
    ZuglTriStripSet *set = new ZuglTriStripSet;
    set->SetCoordSet(coords);
    set->StripLength().SetNum(1);
    set->StripLength().Set(0, n);
    return set;
}

int VertexCount(const ZuglGeometry *geometry)
{
    const ZuglTriStripSet *set = dynamic_cast<const ZuglTriStripSet *>(geometry);
    if (!set)
        return -1;
    const ZuglCoordSet3f *coords = dynamic_cast<const ZuglCoordSet3f *>(set->GetCoordSet());
    return coords ? coords->Coord().GetNum() : -1;
}

// What the process method saw: each fragment's index and the vertex count
// of the geometry it had (-1 when it had none).
struct Seen
{
    int m_index;
    int m_vertices;
    int m_type;
    bool operator==(const Seen &o) const
    {
        return m_index == o.m_index && m_vertices == o.m_vertices && m_type == o.m_type;
    }
};

class FragmentQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUPage::Initialise();
        LcOaArchive::Initialise();
        ZuglGeomRef::Initialise();
        LcOaCoreShape::Initialise();
        LcOaFragmentQueue::Initialise();
        m_file = TkFilePageFile::New();
        ASSERT_TRUE(m_file->IsOpen());
        m_saved_limit = LcUPage::GetAllocMemoryLimit64();
        // Plenty of memory unless a test says otherwise: nothing is paged
        // out behind the queue's back.
        LcUPage::SetAllocMemoryLimit64(std::uint64_t(1) << 40);
        LcUError::SetHandler(&Quiet, LcUError::eWARNING, nullptr);
    }
    void TearDown() override
    {
        LcUError::SetHandler(nullptr, LcUError::eWARNING, nullptr);
        for (LcOaCoreShape *shape : m_shapes)
            delete shape;
        for (ZuglGeomRef *ref : m_refs)
            ref->Unref();
        m_file->Unref();
        LcUPage::SetAllocMemoryLimit64(m_saved_limit);
        LcOaFragmentQueue::Terminate();
        LcOaCoreShape::Terminate();
        ZuglGeomRef::Terminate();
        LcOaArchive::Terminate();
        LcUPage::Terminate();
    }
    static int Quiet(int, const LcUComponent *, int, const void *, const char *) { return 1; }

    // A reference whose geometry (n vertices) was written to a new page of
    // the file and paged out.
    ZuglGeomRef *PagedRef(int n)
    {
        ZuglGeomRef *ref = new ZuglGeomRef;
        ref->Ref();
        ref->SetPageFile(m_file);
        ref->SetGeometry(NewStrip(n));
        EXPECT_EQ(ref->PageOut(), 1);
        EXPECT_EQ(ref->LoadedGeometry(), nullptr);
        EXPECT_NE(ref->GetPageId(), 0u);
        m_refs.push_back(ref);
        return ref;
    }
    // Another reference to the page of ref.
    ZuglGeomRef *SamePage(const ZuglGeomRef *ref)
    {
        ZuglGeomRef *other = new ZuglGeomRef;
        other->Ref();
        other->SetPageFile(m_file);
        other->SetPageId(ref->GetPageId());
        m_refs.push_back(other);
        return other;
    }
    LcOaFragment *Fragment(ZuglGeomRef *ref)
    {
        LcOaCoreShape *shape = new LcOaCoreShape;
        shape->SetGeometryRef(ref);
        m_shapes.push_back(shape);
        return shape;
    }
    int IndexOf(const LcOaFragment *fragment) const
    {
        for (size_t i = 0; i < m_shapes.size(); ++i)
            if (m_shapes[i] == fragment)
                return (int)i;
        return -1;
    }

    // The process method: records what it was handed. Asked to wait, it
    // waits for the page, as a renderer with time left would.
    static int Record(LcOaFragmentQueue::ProcessType type, LcOaFragment *fragment, void *data)
    {
        FragmentQueueTest *self = static_cast<FragmentQueueTest *>(data);
        ZuglGeomRef *ref = fragment->GetGeomRef();
        if (type == LcOaFragmentQueue::ePROCESS_WAIT && self->m_give_up_waiting)
            return 0;
        const ZuglGeometry *geometry =
            type == LcOaFragmentQueue::ePROCESS_WAIT ? ref->GetGeometry(0) : ref->LoadedGeometry();
        self->m_seen.push_back({self->IndexOf(fragment), geometry ? VertexCount(geometry) : -1, (int)type});
        return 1;
    }

    TkFilePageFile *m_file = nullptr;
    std::vector<ZuglGeomRef *> m_refs;
    std::vector<LcOaCoreShape *> m_shapes;
    std::vector<Seen> m_seen;
    int m_give_up_waiting = 0;
    std::uint64_t m_saved_limit = 0;
};

// Memory that another allocator reports as in use while the scope lives.
struct MemoryInUse
{
    explicit MemoryInUse(unsigned bytes) : m_bytes(bytes) { LcUMemory::ReportExternalAlloc(bytes); }
    ~MemoryInUse() { LcUMemory::ReportExternalDealloc(m_bytes); }
    unsigned m_bytes;
};

} // namespace

TEST_F(FragmentQueueTest, FragmentsAreHandedOnInOrderAsTheirPagesArrive)
{
    LcOaFragmentQueue queue(1, &Record, this, 500);
    const int sizes[] = {3, 4, 5, 6, 7};
    for (int n : sizes)
        Fragment(PagedRef(n));

    // Each Add pumps the page file once, so a page arrives one Add after
    // it was asked for: the queue hands each fragment on at the next Add.
    queue.Add(m_shapes[0], LcOaFragmentQueue::ePROCESS_WAIT, 0);
    EXPECT_TRUE(m_seen.empty());
    EXPECT_EQ(queue.GetSize(), 1);
    for (int i = 1; i < 5; ++i) {
        queue.Add(m_shapes[(size_t)i], LcOaFragmentQueue::ePROCESS_WAIT, 0);
        ASSERT_EQ(m_seen.size(), (size_t)i);
        EXPECT_EQ(m_seen.back(), (Seen{i - 1, sizes[i - 1], LcOaFragmentQueue::ePROCESS_NOW}));
        EXPECT_EQ(queue.GetSize(), 1);
    }
    // The last page has not arrived: polling hands nothing on; waiting does.
    EXPECT_EQ(queue.Process(LcOaFragmentQueue::ePROCESS_POLL, 1), 0);
    EXPECT_EQ(queue.Drain(LcOaFragmentQueue::ePROCESS_WAIT, 0), 1);
    ASSERT_EQ(m_seen.size(), 5u);
    EXPECT_EQ(m_seen.back(), (Seen{4, 7, LcOaFragmentQueue::ePROCESS_WAIT}));
    EXPECT_TRUE(queue.IsEmpty());
    for (unsigned id = 1; id <= 5; ++id)
        EXPECT_EQ(m_file->DecodedCount(id), 1) << id;
    // An empty queue drains at once.
    EXPECT_EQ(queue.Drain(LcOaFragmentQueue::ePROCESS_WAIT, 1), 1);
    EXPECT_EQ(queue.Process(LcOaFragmentQueue::ePROCESS_WAIT, 1), 0);
}

TEST_F(FragmentQueueTest, SkipAheadTakesALaterFragmentWhoseGeometryIsHere)
{
    LcOaFragmentQueue queue(1, &Record, this, 500);
    ZuglGeomRef *slow = PagedRef(3);
    ZuglGeomRef *fast = PagedRef(4);
    Fragment(slow);
    Fragment(fast);
    // Give the queue the pages by hand: the later page arrives first.
    queue.AddCancel(m_shapes[0]);
    queue.AddCancel(m_shapes[1]);
    EXPECT_TRUE(m_file->GetPrepared().empty());
    queue.Prepare();
    ASSERT_EQ(m_file->GetPrepared().size(), 2u);
    m_file->CancelPrepared();
    m_file->PrepareRead(fast->GetPageId());
    m_file->Pump();

    // In order, the queue waits for the head...
    EXPECT_EQ(queue.Process(LcOaFragmentQueue::ePROCESS_POLL, 0), 0);
    EXPECT_TRUE(m_seen.empty());
    // ...but skipping ahead it takes the fragment whose page is here.
    EXPECT_EQ(fast->RequestGeometry(1, ZuglGeomRef::eREQUEST_NO_WAIT, nullptr), 1);
    EXPECT_EQ(queue.Process(LcOaFragmentQueue::ePROCESS_POLL, 1), 1);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0], (Seen{1, 4, LcOaFragmentQueue::ePROCESS_NOW}));
    EXPECT_EQ(queue.GetSize(), 1);

    // A method that gives up waiting leaves the head queued.
    m_give_up_waiting = 1;
    EXPECT_EQ(queue.Process(LcOaFragmentQueue::ePROCESS_WAIT, 1), 0);
    EXPECT_EQ(queue.GetSize(), 1);
    m_give_up_waiting = 0;
    EXPECT_EQ(queue.Drain(LcOaFragmentQueue::ePROCESS_WAIT, 1), 1);
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[1], (Seen{0, 3, LcOaFragmentQueue::ePROCESS_WAIT}));
}

TEST_F(FragmentQueueTest, TheQueueNeverHoldsMoreThanItsLimit)
{
    constexpr int kLimit = 3;
    LcOaFragmentQueue queue(1, &Record, this, kLimit);
    for (int i = 0; i < 12; ++i)
        Fragment(PagedRef(3 + i));
    // No page arrives in the background: over the limit the oldest entry
    // must be waited for.
    m_file->SetHeld(1);
    for (int i = 0; i < 12; ++i) {
        queue.Add(m_shapes[(size_t)i], LcOaFragmentQueue::ePROCESS_WAIT, 0);
        EXPECT_LE(queue.GetSize(), kLimit) << i;
    }
    EXPECT_EQ(queue.Drain(LcOaFragmentQueue::ePROCESS_WAIT, 0), 1);
    ASSERT_EQ(m_seen.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m_seen[(size_t)i], (Seen{i, 3 + i, LcOaFragmentQueue::ePROCESS_WAIT}));
    for (unsigned id = 1; id <= 12; ++id)
        EXPECT_EQ(m_file->DecodedCount(id), 1) << id;
}

// A queue that must not wait for geometry takes out what is still on its
// way, unprocessed, and counts it: over its limit as when it is emptied.
// What is here is handed on, and the reads of what was skipped go on, so
// that a later frame finds that geometry.
TEST_F(FragmentQueueTest, SkippingTakesOutWhatIsStillOnItsWayAndItsReadGoesOn)
{
    constexpr int kLimit = 2;
    LcOaFragmentQueue queue(1, &Record, this, kLimit);
    for (int i = 0; i < 4; ++i)
        Fragment(PagedRef(3 + i));
    // The second geometry is in memory already; no page arrives meanwhile.
    ASSERT_EQ(m_refs[1]->RequestGeometry(1, ZuglGeomRef::eREQUEST_WAIT, nullptr), 1);
    m_file->SetHeld(1);
    for (int i = 0; i < 4; ++i) {
        queue.Add(m_shapes[(size_t)i], LcOaFragmentQueue::ePROCESS_SKIP, 1);
        EXPECT_LE(queue.GetSize(), kLimit) << i;
    }
    // Over the limit the queue first skipped ahead to what was here, then
    // took out the oldest entry.
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0], (Seen{1, 4, LcOaFragmentQueue::ePROCESS_NOW}));
    EXPECT_EQ(queue.GetSkippedCount(), 1u);
    // Emptied, every Process takes one entry out.
    EXPECT_EQ(queue.Process(LcOaFragmentQueue::ePROCESS_SKIP, 0), 0);
    EXPECT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(queue.Process(LcOaFragmentQueue::ePROCESS_SKIP, 1), 0);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetSkippedCount(), 3u);
    EXPECT_EQ(queue.GetDroppedCount(), 0u);
    EXPECT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_file->GetCancelCount(), 0);

    // The pages come: each skipped geometry is had without waiting.
    m_file->SetHeld(0);
    for (int i : {0, 2, 3}) {
        m_file->Pump();
        ZuglGeomRef *ref = m_refs[(size_t)i];
        EXPECT_EQ(ref->RequestGeometry(1, ZuglGeomRef::eREQUEST_NO_WAIT, nullptr), 1) << i;
        EXPECT_EQ(VertexCount(ref->LoadedGeometry()), 3 + i) << i;
    }
}

TEST_F(FragmentQueueTest, ASharedPageIsReadOnceAndHeldForTheFragmentsThatShareIt)
{
    // Memory short: processed geometry is paged out at once, so a later
    // fragment of the same page lives on the lock taken for it.
    LcUPage::SetAllocMemoryLimit64(1);
    MemoryInUse in_use(1u << 20);
    LcOaFragmentQueue queue(1, &Record, this, 500);
    ZuglGeomRef *first = PagedRef(5);
    ZuglGeomRef *second = SamePage(first);
    ZuglGeomRef *other = PagedRef(6);
    Fragment(first);
    Fragment(second);
    Fragment(other);
    for (LcOaCoreShape *shape : m_shapes)
        queue.Add(shape, LcOaFragmentQueue::ePROCESS_WAIT, 0);
    // One read asked for per page, whatever shares it.
    EXPECT_EQ(m_file->GetPreparedCount(first->GetPageId()), 1);
    EXPECT_EQ(m_file->GetPreparedCount(other->GetPageId()), 1);
    EXPECT_EQ(queue.Drain(LcOaFragmentQueue::ePROCESS_WAIT, 0), 1);
    ASSERT_EQ(m_seen.size(), 3u);
    EXPECT_EQ(m_seen[0], (Seen{0, 5, LcOaFragmentQueue::ePROCESS_NOW}));
    EXPECT_EQ(m_seen[1], (Seen{1, 5, LcOaFragmentQueue::ePROCESS_NOW}));
    EXPECT_EQ(m_seen[2], (Seen{2, 6, LcOaFragmentQueue::ePROCESS_WAIT}));
    EXPECT_EQ(m_file->DecodedCount(first->GetPageId()), 1);
    // Everything went back: nothing stays loaded or cached.
    for (ZuglGeomRef *ref : m_refs)
        EXPECT_EQ(ref->LoadedGeometry(), nullptr);
    EXPECT_EQ(m_file->GetCachedCount(), 0);
}

TEST_F(FragmentQueueTest, AFragmentWhosePageFailsToReadIsDroppedUnprocessed)
{
    LcOaFragmentQueue queue(1, &Record, this, 500);
    Fragment(PagedRef(3));
    ZuglGeomRef *bad = PagedRef(4);
    Fragment(bad);
    Fragment(PagedRef(5));
    m_file->CorruptPage(bad->GetPageId());

    struct Case
    {
        const char *name;
        LcOaFragmentQueue::ProcessType type;
        int pump; // pages arrive in the background before processing
    };
    const Case cases[] = {{"arrived, processed now", LcOaFragmentQueue::ePROCESS_NOW, 1},
                          {"arrived, polled", LcOaFragmentQueue::ePROCESS_POLL, 1},
                          {"waited for", LcOaFragmentQueue::ePROCESS_WAIT, 0}};
    unsigned dropped = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_seen.clear();
        for (ZuglGeomRef *ref : m_refs)
            ref->PageOut();
        for (LcOaCoreShape *shape : m_shapes)
            queue.AddCancel(shape);
        queue.Prepare();
        if (c.pump) {
            for (int i = 0; i < 3; ++i)
                m_file->Pump();
        }
        // Processing stops at the bad page (its Process answers 0) and goes
        // on after it.
        int rounds = 0;
        while (!queue.IsEmpty() && rounds++ < 10)
            queue.Drain(c.type, 0);
        EXPECT_TRUE(queue.IsEmpty());
        ++dropped;
        EXPECT_EQ(queue.GetDroppedCount(), dropped);
        // The method was never handed the bad fragment without geometry; a
        // method told to wait learns of the failure from the empty geometry.
        for (const Seen &s : m_seen) {
            if (s.m_index == 1) {
                EXPECT_EQ(c.type, LcOaFragmentQueue::ePROCESS_WAIT);
                EXPECT_EQ(s.m_vertices, -1);
            } else {
                EXPECT_EQ(s.m_vertices, s.m_index == 0 ? 3 : 5);
            }
        }
        EXPECT_EQ(bad->LoadedGeometry(), nullptr);
        EXPECT_TRUE(bad->IsPageInFailed());
        EXPECT_EQ(bad->GetPageId(), 2u);
    }
}

TEST_F(FragmentQueueTest, CancelClearAndTheDestructorGiveTheLocksBack)
{
    ZuglGeomRef *ref = PagedRef(5);
    const ZuglGeometry *geometry = ref->GetGeometry(0);
    ASSERT_NE(geometry, nullptr);
    const unsigned base = geometry->GetRefCount();
    Fragment(ref);
    Fragment(SamePage(ref));
    ZuglGeomRef *missing = PagedRef(6);
    Fragment(missing);
    {
        LcOaFragmentQueue queue(1, &Record, this, 500);
        for (LcOaCoreShape *shape : m_shapes)
            queue.AddCancel(shape);
        queue.Prepare();
        // Locks on the loaded page (one per entry); the missing page is asked for.
        EXPECT_GT(geometry->GetRefCount(), base);
        EXPECT_EQ(m_file->GetPreparedCount(missing->GetPageId()), 1);
        queue.Cancel();
        EXPECT_GT(m_file->GetCancelCount(), 0);
        EXPECT_TRUE(m_file->GetPrepared().empty());
        EXPECT_EQ(queue.GetSize(), 3);
        // Prepare again; then Clear drops the entries with their locks.
        queue.Prepare();
        EXPECT_EQ(m_file->GetPreparedCount(missing->GetPageId()), 2);
        queue.Clear();
        EXPECT_TRUE(queue.IsEmpty());
        // Locked again and left to the destructor.
        for (LcOaCoreShape *shape : m_shapes)
            queue.AddCancel(shape);
        queue.Prepare();
    }
    EXPECT_TRUE(m_seen.empty());
    // What is left: the page file's cache and the holds of both references
    // (the second took the cached geometry too).
    EXPECT_EQ(geometry->GetRefCount(), base + 1);
    ref->PageOut();
    m_refs[1]->PageOut();
    EXPECT_EQ(m_file->GetCachedCount(), 0);
    EXPECT_EQ(ref->LoadedGeometry(), nullptr);
}
