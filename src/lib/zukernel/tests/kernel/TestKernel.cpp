// The review kernel over its real lock table, elements, off-screen viewer
// and root partition: creation with the main viewer, the element access
// rules of write locks, locks on parts, nodes, fragments, element classes
// and events, edit batches, the kernel's own bookkeeping of changes, and
// destruction with locks still held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelFixture.h"
#include "kernel/LcOpKernelPlugins.h"
#include "driver/LcNvNavigator.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "selection/LcOpSelection.h"
#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaGeometry.h"
#include "path/LcOaFragPath.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "shadow/LcOpShadOrientationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSelectionElement.h"
#include "unit/LcOaUnit.h"
#include "state/LcOpAutoLock.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

using Access = LcOpState::Access;
// A notify lock makes its holder a watcher that is told of changes, while read and write locks can
// conflict and be revoked. The watcher tests therefore take notify locks first and make their
// changes under write locks.
constexpr Access kNotify = LcOpState::eACCESS_NOTIFY;
constexpr Access kRead = LcOpState::eACCESS_READ;
constexpr Access kWrite = LcOpState::eACCESS_WRITE;

class KernelTest : public KernelFixture
{};

TEST_F(KernelTest, CreatedWithItsMainViewerAndTheDefaultElements)
{
    EXPECT_EQ(m_kernel->GetViewer(), m_viewer.get());
    // The vector starts with two null entries to show that GetViewers replaces what it is given;
    // appending would leave three.
    std::vector<LcOaViewer *> viewers{nullptr, nullptr};
    m_kernel->GetViewers(&viewers);
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0], m_viewer.get());
    EXPECT_TRUE(m_kernel->IsEmpty());
    EXPECT_FALSE(m_kernel->IsModified());
    EXPECT_EQ(m_kernel->GetUndoBufferSize(), 102400u);
    // Shadow classes have their element from the start, and so do the
    // view settings and the selection (empty); others do not.
    EXPECT_NE(m_kernel->GetElement(m_shadow), nullptr);
    EXPECT_EQ(m_kernel->GetElement(m_counter), nullptr);
    EXPECT_NE(m_kernel->GetSavedViews(), nullptr);
    ASSERT_NE(m_kernel->GetSelection(), nullptr);
    EXPECT_TRUE(m_kernel->GetSelection()->IsEmptySet());
    EXPECT_EQ(m_kernel->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(m_kernel->GetCurrentSectionView(), nullptr);
    // The part table: the owning class of a part, by its highest bit; of
    // two classes on one part the later one.
    for (unsigned part :
         {(unsigned)LcOpPluginEnum::ePART_CURRENT_VIEW, (unsigned)LcOpPluginEnum::ePART_NODE_OVERRIDES}) {
        int owner = -1;
        // The loop has no break, so when two classes shadow the same part the later index
        // overwrites the earlier one, which is the rule the kernel's table is held to.
        for (int i = 0; i < LcOpElement::GetNumElements(); ++i)
            if (Class(i) && (unsigned)Class(i)->GetShadowedPart() == part)
                owner = i;
        EXPECT_GE(owner, 0);
        EXPECT_EQ(m_kernel->ElementClassIndexForPart(part), owner);
        // Adding bit 0 must not change the answer, because the highest bit decides: 0x100 | 1 is
        // 0x101, and its highest bit is still 0x100.
        EXPECT_EQ(m_kernel->ElementClassIndexForPart(part | 1), owner);
    }
    // Zero has no highest bit to look up, and a part that no class owns gives the same -1.
    EXPECT_EQ(m_kernel->ElementClassIndexForPart(0), -1);
    EXPECT_EQ(m_kernel->ElementClassIndexForPart(LcOpPluginEnum::ePART_29), -1);

    LcOpKernel alone;
    EXPECT_EQ(alone.GetViewer(), nullptr);
    // The vector still holds the viewer found above, so an empty result shows that a kernel
    // without viewers clears it.
    alone.GetViewers(&viewers);
    EXPECT_TRUE(viewers.empty());
}

TEST_F(KernelTest, TheCurrentViewGoesToTheMainViewer)
{
    int index = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
    ASSERT_GE(index, 0);
    LcNvNavigator *navigator = m_viewer->GetNavigator();
    LcNvViewPoint vp = *m_kernel->GetCurrentView();
    LcNvCamera camera = vp.GetCamera();
    camera.SetPosition(LcLPos3f(1.0, 2.0, 30.0));
    vp.SetCamera(camera);
    LcOaClipPlaneSet planes;
    // Enabling a plane makes this set differ from a default one, so the later comparison with the
    // viewer's set cannot hold by accident.
    planes.Edit(2)->m_enabled = 1;
    // The viewer must not show this view yet, or the checks after the write would pass without
    // anything being copied.
    ASSERT_FALSE(navigator->GetViewPoint().Equals(vp, LcNvViewPoint::eALL));

    RecordingNotify tool("tool", &m_scratch);
    // Just a rise of this count is checked below, as the write changes both the view point and the
    // clip planes and the number of requests is left open.
    int before = m_viewer->GetRedrawRequests();
    {
        LcOpLock *lock = m_kernel->Lock(Class(index), kWrite, &tool, 0);
        ASSERT_NE(lock, nullptr);
        LcOpCurrentViewElement *e = static_cast<LcOpCurrentViewElement *>(m_kernel->EditElement(index, lock));
        ASSERT_NE(e, nullptr);
        *e->Edit()->EditViewPoint() = vp;
        *e->Edit()->EditClipPlanes() = planes;
        // The edit above touches the element alone; the navigator and the viewer's planes are
        // compared once the change is announced and the lock released.
        m_kernel->Update(lock, LcOpPluginEnum::ePART_CURRENT_VIEW);
        m_kernel->Unlock(lock);
    }
    EXPECT_EQ(navigator->GetViewPoint().GetCamera().GetPosition()[2], 30.0f);
    EXPECT_TRUE(m_viewer->GetClipPlaneSet() == planes);
    EXPECT_GT(m_viewer->GetRedrawRequests(), before);
    EXPECT_TRUE(m_kernel->GetCurrentView()->Equals(navigator->GetViewPoint(), LcNvViewPoint::eALL));
    // The current clip planes are the viewer's.
    m_viewer->SetClipPlaneSet(LcOaClipPlaneSet());
    // The planes were reset on the viewer without any write to the element, so this answer has to
    // come from the viewer and not from the planes stored above.
    EXPECT_TRUE(*m_kernel->GetCurrentClipPlane() == LcOaClipPlaneSet());

    // Without a viewer the stored planes stay as they are.
    LcOpKernel alone;
    RecordingNotify other("other", &m_scratch);
    LcOpLock *lock = alone.Lock(Class(index), kWrite, &other, 0);
    *static_cast<LcOpCurrentViewElement *>(alone.EditElement(index, lock))->Edit()->EditClipPlanes() = planes;
    alone.Update(lock, LcOpPluginEnum::ePART_CURRENT_VIEW);
    alone.Unlock(lock);
    // The same edit as above, but with no viewer to ask, so the element's own planes are the
    // answer.
    EXPECT_TRUE(*alone.GetCurrentClipPlane() == planes);
}

TEST_F(KernelTest, TheWalkingBodyFollowsTheModelUnits)
{
    LcNvNavigator *navigator = m_viewer->GetNavigator();
    // A review without models: the defaults are the global ones.
    m_kernel->ModelUnitsChanged(LcOaUnit::eMETRES, LcOaUnit::eMETRES);
    // The body in the view is made equal to the navigator's defaults. The next step depends on
    // this, as a body at its defaults is rescaled and any other is left alone.
    LcNvViewer body = navigator->GetDefaultViewer();
    LcNvViewPoint vp = navigator->GetViewPoint();
    vp.SetViewer(body);
    navigator->SetViewPoint(vp);
    double radius = body.GetRadius();
    ASSERT_GT(radius, 0.0);

    // Millimetres to metres: the body at its defaults shrinks a thousand
    // times; the defaults are the global ones, in metres.
    m_kernel->ModelUnitsChanged(LcOaUnit::eMILLIMETRES, LcOaUnit::eMETRES);
    // From millimetres to metres the factor is 1/1000, so a body of radius r ends at r / 1000.
    EXPECT_DOUBLE_EQ(navigator->GetViewPoint().GetViewer().GetRadius(), radius / 1000.0);
    const LcNvViewer &defaults = m_kernel->GetLastGlobalProps().m_default_viewer;
    EXPECT_DOUBLE_EQ(navigator->GetDefaultViewer().GetRadius(), defaults.GetRadius());

    // A body that differs from the defaults is the user's: it stays.
    double mine = navigator->GetViewPoint().GetViewer().GetRadius();
    // The body is now at r / 1000 while the navigator's defaults are back at r. The two differ, so
    // this change leaves the body alone and rescales just the defaults, to a thousand times the
    // global radius.
    m_kernel->ModelUnitsChanged(LcOaUnit::eMETRES, LcOaUnit::eMILLIMETRES);
    EXPECT_DOUBLE_EQ(navigator->GetViewPoint().GetViewer().GetRadius(), mine);
    EXPECT_DOUBLE_EQ(navigator->GetDefaultViewer().GetRadius(), defaults.GetRadius() * 1000.0);

    // Clearing a review in millimetres goes back to metres.
    m_root->SetLinearUnits(LcOaUnit::eMILLIMETRES);
    // The units are set before the root is handed over, so the review being cleared is one in
    // millimetres and the return to metres can be seen in the defaults.
    m_kernel->SetRootPartition(m_root);
    m_kernel->DeleteKernelContents();
    EXPECT_TRUE(m_kernel->IsEmpty());
    EXPECT_DOUBLE_EQ(navigator->GetDefaultViewer().GetRadius(), defaults.GetRadius());
}

// The six faces of an axis-aligned box: geometry whose fragments a
// partition update makes.
class BoxGeometry : public LcOaGeometry
{
public:
    BoxGeometry(const LcLPos3f &lo, const LcLPos3f &hi) : m_lo(lo), m_hi(hi) {}
    void Generate() override
    {
        // The bits of i pick the high or low end on each axis: bit 0 for x, bit 1 for y, bit 2 for
        // z. Corner 5 is binary 101, so it has the high x, the low y and the high z.
        auto corner = [&](int i) {
            return LcLPos3f((i & 1) ? m_hi[0] : m_lo[0], (i & 2) ? m_hi[1] : m_lo[1],
                            (i & 4) ? m_hi[2] : m_lo[2]);
        };
        // Each row goes round one face, counter-clockwise seen from outside the box. {4, 5, 7, 6}
        // is the face at the high z, as all four numbers have bit 2 set. Reversing a row would
        // turn its face inwards.
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        // 36 is the number of vertices sent below: 6 faces of 2 triangles with 3 vertices each.
        Begin(1, 36);
        // A face is split along the diagonal from its first to its third corner: {4, 5, 7, 6}
        // gives the triangles 4 5 7 and 4 7 6, which keep the row's direction.
        for (int f = 0; f < 6; ++f)
            for (int k : {0, 1, 2, 0, 2, 3})
                TriangleVertex(corner(quads[f][k]));
        End();
    }
    LcLPos3f m_lo, m_hi;
};

// 1 when every fragment below the link is highlighted, 0 when none is, -1
// when some are or there are none.
int Highlighted(const LcOaPathLink *top)
{
    // The walk counts fragments that are on and off over the whole subtree. The stack decides the
    // order of the visit, which has no effect on the two totals.
    int on = 0, off = 0;
    std::vector<const LcOaPathLink *> stack{top};
    while (!stack.empty()) {
        const LcOaPathLink *link = stack.back();
        stack.pop_back();
        // The casts below rely on this test: a link that is not a fragment path is asked for its
        // children alone.
        if (link->IsFragPath())
            for (int f = 0; f < static_cast<const LcOaFragPath *>(link)->GetNumFragments(); ++f)
                (static_cast<LcOaFragment *>(static_cast<const LcOaFragPath *>(link)->GetFragment(f))
                         ->IsHighlight()
                     ? on
                     : off)++;
        for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            stack.push_back(child);
    }
    return on && !off ? 1 : off && !on ? 0 : -1;
}

TEST_F(KernelTest, SelectedFragmentsAreHighlighted)
{
    // The fixture's partition holds empty groups with no fragments to highlight, so this test
    // builds a root of its own with two boxes that do not touch.
    LcOaPartition *root = new LcOaPartition;
    root->Ref();
    BoxGeometry *one = new BoxGeometry(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    BoxGeometry *two = new BoxGeometry(LcLPos3f(2, 0, 0), LcLPos3f(3, 1, 1));
    ASSERT_EQ(root->AddChild(one), 1);
    ASSERT_EQ(root->AddChild(two), 1);
    ASSERT_EQ(root->Update(), 1);
    ASSERT_NE(root->GetTravRoot(), nullptr);
    m_kernel->SetRootPartition(root);
    // The instances are taken after Update, once the tree has its traversal root, and serve below
    // both as what is selected and as the top of the highlight count.
    const LcOaPathLink *a = one->GetFirstInstance();
    const LcOaPathLink *b = two->GetFirstInstance();
    ASSERT_EQ(Highlighted(a), 0);

    int index = LcOpElement::FindElement("LcOpSelectionElement");
    RecordingNotify tool("tool", &m_scratch);
    // Replaces the whole selection with one path under a single write lock. Without SelectNone the
    // second call would leave both boxes selected. A failed assertion in here leaves the lambda
    // but not the test.
    auto select = [&](const LcOaPathLink *link) {
        LcOpLock *lock = m_kernel->Lock(LcOpPluginEnum::ePART_SELECTION, kWrite, &tool);
        ASSERT_NE(lock, nullptr);
        LcOpSelection *selection =
            static_cast<LcOpSelectionElement *>(m_kernel->EditElement(index, lock))->Edit();
        selection->SelectNone();
        selection->AddPath(link);
        m_kernel->Update(lock, LcOpPluginEnum::ePART_SELECTION);
        m_kernel->Unlock(lock);
    };
    int before = m_viewer->GetRedrawRequests();
    select(a);
    EXPECT_EQ(Highlighted(a), 1);
    EXPECT_EQ(Highlighted(b), 0);
    EXPECT_GT(m_viewer->GetRedrawRequests(), before);
    select(b);
    EXPECT_EQ(Highlighted(a), 0);
    EXPECT_EQ(Highlighted(b), 1);
    // One path and not two: the kernel's record of what it highlighted follows the replacement and
    // does not pile up.
    EXPECT_EQ(m_kernel->GetHighlightedSelection().GetNumPaths(), 1);
    // Undoing the selection takes the highlight back with it.
    ASSERT_EQ(m_kernel->Undo(), 1);
    // The undone step is the move from the first box to the second, so the state after the first
    // selection comes back, not an empty selection.
    EXPECT_EQ(Highlighted(a), 1);
    EXPECT_EQ(Highlighted(b), 0);

    // Here the test takes no lock itself; the kernel clears the selection, and the highlight has
    // to follow just as after an edit.
    m_kernel->SetSelNone();
    EXPECT_TRUE(m_kernel->GetSelection()->IsEmptySet());
    EXPECT_EQ(Highlighted(a), 0);
    EXPECT_EQ(Highlighted(b), 0);
    m_kernel->DeleteKernelContents();
    // After the clearing no path into this root may stay in the highlight record, as the test
    // gives up its own reference to the root next.
    EXPECT_EQ(m_kernel->GetHighlightedSelection().GetNumPaths(), 0);
    root->Unref();
}

TEST_F(KernelTest, CommentIdentifiersAreTakenInTurn)
{
    // An argument of 0 looks at the next number without using it up, and 1 takes it. If the first
    // look gives n, the two takes give n and n + 1, and both later looks give n + 2.
    std::uint64_t first = m_kernel->GetNextCommentId(0);
    EXPECT_EQ(m_kernel->GetNextCommentId(1), first);
    EXPECT_EQ(m_kernel->GetNextCommentId(1), first + 1);
    EXPECT_EQ(m_kernel->GetNextCommentId(0), first + 2);
    EXPECT_EQ(m_kernel->GetNextCommentId(0), first + 2);
    // Handing out numbers must not leave a lock behind.
    EXPECT_EQ(m_kernel->GetNumHeldLocks(), 0);
}

TEST_F(KernelTest, ChangesOfDrawnPartsRedrawTheViewer)
{
    const struct
    {
        // The exact rise in redraw requests expected from one write of the part: 1 for a part the
        // kernel redraws for, 0 for one it does not.
        unsigned part;
        int redraws;
    } cases[] = {
        {LcOpPluginEnum::ePART_BACKGROUND, 1},     {LcOpPluginEnum::ePART_SCENE_LIGHTS, 1},
        {LcOpPluginEnum::ePART_FRAG_MATERIAL, 1},  {LcOpPluginEnum::ePART_FRAG_TRANSFORM, 1},
        {LcOpPluginEnum::ePART_SAVED_VIEWS, 0},    {LcOpPluginEnum::ePART_HEADLIGHT, 0},
        {LcOpPluginEnum::ePART_NODE_OVERRIDES, 0},
    };
    for (const auto &c : cases) {
        RecordingNotify writer("w", &m_scratch);
        int before = m_viewer->GetRedrawRequests();
        m_viewer->AddRedrawBits(0);
        LcOpLock *lock = m_kernel->Lock(c.part, kWrite, &writer);
        ASSERT_NE(lock, nullptr) << std::hex << c.part;
        // No element is edited here. Announcing the part is enough to bring about the kernel's
        // redraw.
        m_kernel->Update(lock, (LcOpPluginEnum::Part)c.part);
        m_kernel->Unlock(lock);
        // The count is read after the unlock, so a redraw asked for at any point from lock to
        // unlock is included, and a second one would fail the case.
        EXPECT_EQ(m_viewer->GetRedrawRequests() - before, c.redraws) << std::hex << c.part;
        if (c.redraws) {
            EXPECT_TRUE(m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_VIEWER);
        }
    }
    // Skipping the main viewer with no other viewer asks nobody.
    int before = m_viewer->GetRedrawRequests();
    // The first argument of 1 leaves out the main viewer, the one viewer this kernel has, so the
    // count must stay as it was.
    m_kernel->RedrawViewers(1, LcOaViewer::eREDRAW_VIEWER);
    EXPECT_EQ(m_viewer->GetRedrawRequests(), before);
}

TEST_F(KernelTest, WriteLocksGrantElementsByWhatTheyCover)
{
    RecordingNotify holder("h", &m_scratch);
    const LcOpElementClass *counter = Class(m_counter);
    const LcOpElementClass *shadow = Class(m_shadow);

    LcOpLock *read = m_kernel->Lock(counter, kRead, &holder, 0);
    ASSERT_NE(read, nullptr);
    // Holding a lock on the right class is not enough: with read access both the edit and the
    // deletion are refused.
    EXPECT_EQ(m_kernel->EditElement(m_counter, read), nullptr);
    EXPECT_EQ(m_kernel->DeleteElement(m_counter, read), 0);
    m_kernel->Unlock(read);

    LcOpLock *element = m_kernel->Lock(counter, kWrite, &holder, 0);
    ASSERT_NE(element, nullptr);
    // The counter class has no element when the kernel is created, so a non-null answer means that
    // asking to edit made one.
    EXPECT_NE(m_kernel->EditElement(m_counter, element), nullptr);
    // The lock covers the counter class alone, so the view element is refused even though the
    // access is write.
    EXPECT_EQ(m_kernel->EditElement(m_view, element), nullptr);
    EXPECT_EQ(m_kernel->DeleteElement(m_counter, element), 1);
    EXPECT_EQ(m_kernel->GetElement(m_counter), nullptr);
    m_kernel->Unlock(element);
    // A released lock grants nothing.
    EXPECT_EQ(m_kernel->EditElement(m_counter, element), nullptr);

    // A shadow class locked as parts: the class lock becomes a parts lock
    // on its part, which grants exactly that class.
    LcOpLock *parts = m_kernel->Lock(shadow, kWrite, &holder, 0);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->GetLockType(), LcOpPluginEnum::eLOCK_PARTS);
    // The test asked for a class and the lock reports a part. Code that looks at the lock type has
    // to expect this for shadow classes.
    EXPECT_EQ(parts->GetParts(), (unsigned)LcOpPluginEnum::ePART_NODE_OVERRIDES);
    EXPECT_NE(m_kernel->EditElement(m_shadow, parts), nullptr);
    EXPECT_EQ(m_kernel->EditElement(m_view, parts), nullptr);
    // A parts lock lets its holder edit the shadow element but not delete it, whereas the element
    // lock on the counter class above allowed both.
    EXPECT_EQ(m_kernel->DeleteElement(m_shadow, parts), 0);
    m_kernel->Unlock(parts);
    // Another class locked as parts, not a shadow: an element lock.
    LcOpLock *view = m_kernel->Lock(Class(m_view), kWrite, &holder, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetLockType(), LcOpPluginEnum::eLOCK_ELEMENT);
    EXPECT_NE(m_kernel->EditElement(m_view, view), nullptr);
    m_kernel->Unlock(view);
    LcOpLock *other = m_kernel->Lock(LcOpPluginEnum::ePART_BACKGROUND, kWrite, &holder);
    // This is a write lock too, but no part leads to the view class, so a lock on the background
    // does not open it.
    EXPECT_EQ(m_kernel->EditElement(m_view, other), nullptr);
    m_kernel->Unlock(other);

    // Node locks cover any class.
    LcOpLock *node = m_kernel->Lock(m_a, LcOpPluginEnum::ePART_NODE_20, kWrite, &holder);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(m_kernel->EditElement(m_shadow, node), nullptr);
    m_kernel->Unlock(node);
    // Refused edits and deletions must leave nothing held, and the locks taken above have all been
    // released.
    EXPECT_EQ(m_kernel->GetNumHeldLocks(), 0);
}

TEST_F(KernelTest, LocksOnPartsNodesFragmentsClassesAndEvents)
{
    Log log;
    // The last argument is the answer to RevokeOk: the keeper says no, the yielder yes, and the
    // asker, left at the default, yields as well. All three write to one log, so the order of
    // calls between them can be checked.
    RecordingNotify keeper("keeper", &log, 0), yielder("yielder", &log, 1), asker("asker", &log);
    const LcOaFragment *f1 = reinterpret_cast<const LcOaFragment *>(m_a);
    const LcOaFragment *f2 = reinterpret_cast<const LcOaFragment *>(m_b);

    // Requests refused outright.
    EXPECT_EQ(m_kernel->Lock(0x40100u, kWrite, &asker), nullptr);
    // The requests in this group differ in what is wrong: two parts in one write (0x40000 and
    // 0x100), a part that is refused, no holder, a fragment part on a node, a node part on a
    // fragment, parts given with a class lock that does not accept them, and an unknown access.
    // The log is not cleared before the check further down, so it also shows that these calls told
    // nobody.
    EXPECT_EQ(m_kernel->Lock(LcOpPluginEnum::ePART_15, kWrite, &asker), nullptr);
    EXPECT_EQ(m_kernel->Lock(0x100u, kWrite, nullptr), nullptr);
    EXPECT_EQ(m_kernel->Lock(m_a, LcOpPluginEnum::ePART_FRAG_MATERIAL, kRead, &asker), nullptr);
    EXPECT_EQ(m_kernel->Lock(f1, LcOpPluginEnum::ePART_NODE_OVERRIDES, kRead, &asker), nullptr);
    EXPECT_EQ(m_kernel->Lock(Class(m_counter), kRead, &asker, 0x100), nullptr);
    EXPECT_EQ(m_kernel->Lock(0x100u, (Access)5, &asker), nullptr);
    {
        // The kernel's own write of two parts is granted.
        LcOpKernelWriteScope scope(m_kernel.get(), 0x40100u, 0);
        // The same mask, 0x40100, was refused to a client above. It is granted here because the
        // scope is the kernel's own way of writing.
        EXPECT_TRUE(scope.IsLocked());
    }

    // Readers share; a writer on another node under the same parts does
    // not conflict; a holder that keeps its lock refuses a conflicting one.
    LcOpLock *r1 = m_kernel->Lock(0x100u, kRead, &keeper);
    LcOpLock *r2 = m_kernel->Lock(0x100u, kRead, &asker);
    EXPECT_NE(r1, nullptr);
    EXPECT_NE(r2, nullptr);
    // The write conflicts with both readers. The asker's lock is asked and revoked first, then the
    // keeper refuses, so the request fails although one lock is already gone.
    EXPECT_EQ(m_kernel->Lock(0x100u, kWrite, &asker), nullptr);
    // Newest first: the asker's own reader is given up and stays gone when
    // the keeper refuses.
    EXPECT_EQ(log, (Log{"asker RevokeOk", "asker Revoke", "keeper RevokeOk"}));
    // What remains is r1. The pointer r2 was revoked with its lock and must not be passed to
    // Unlock.
    EXPECT_EQ(m_kernel->GetNumHeldLocks(), 1);
    EXPECT_FALSE(m_kernel->IsRevokeOk());
    m_kernel->Unlock(r1);

    LcOpLock *na = m_kernel->Lock(m_a, LcOpPluginEnum::ePART_NODE_20, kRead, &keeper);
    // The keeper would refuse any revocation, so this write can be granted only because the two
    // locks are on different nodes.
    LcOpLock *nb = m_kernel->Lock(m_b, LcOpPluginEnum::ePART_NODE_20, kWrite, &asker);
    EXPECT_NE(na, nullptr);
    EXPECT_NE(nb, nullptr);
    LcOpLock *fa = m_kernel->Lock(f1, LcOpPluginEnum::ePART_FRAG_22, kRead, &yielder);
    LcOpLock *fb = m_kernel->Lock(f2, LcOpPluginEnum::ePART_FRAG_22, kWrite, &asker);
    EXPECT_NE(fa, nullptr);
    EXPECT_NE(fb, nullptr);
    // A write on the first fragment takes the yielding reader's lock.
    log.clear();
    // This time the holder in the way agrees, so its lock is revoked and the write granted. The
    // asker's own lock on the other fragment is not asked about.
    LcOpLock *fw = m_kernel->Lock(f1, LcOpPluginEnum::ePART_FRAG_22, kWrite, &asker);
    EXPECT_NE(fw, nullptr);
    EXPECT_EQ(log, (Log{"yielder RevokeOk", "yielder Revoke"}));

    // An element class lock and an event lock.
    LcOpLock *cl = m_kernel->Lock(Class(m_counter), kWrite, &asker, 0);
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->GetLockType(), LcOpPluginEnum::eLOCK_ELEMENT);
    LcOpLock *ev = m_kernel->Lock(m_kernel->GetIdleEvent(), kWrite, &asker);
    ASSERT_NE(ev, nullptr);
    // A lock on an event reports the event part, which tells it apart from locks on ordinary
    // parts.
    EXPECT_EQ(ev->GetParts(), (unsigned)LcOpPluginEnum::ePART_EVENT);
    // The list leaves out fa, which the write on the first fragment revoked; unlocking it again
    // would use a lock that is gone.
    for (LcOpLock *lock : {na, nb, fb, fw, cl, ev})
        m_kernel->Unlock(lock);
    EXPECT_EQ(m_kernel->GetNumHeldLocks(), 0);
}

// A kernel write scope closed inside an edit tells the watchers of its parts
// at once, apart from the edit's batch, and runs none of the kernel's own
// reactions (a background change would otherwise redraw the viewer).
TEST_F(KernelTest, AWriteScopeClosedInsideAnEditIsNotBatched)
{
    Log log;
    RecordingNotify w1("w1", &log), w2("w2", &log), writer("writer", &log);
    // The masks overlap on purpose: 0x3 covers the parts 0x1 and 0x2, while the second watcher has
    // 0x1 alone. A change of 0x2 must therefore reach the first watcher and not the second.
    LcOpLock *watch1 = m_kernel->Lock(0x3u, kNotify, &w1);
    LcOpLock *watch2 = m_kernel->Lock(0x1u, kNotify, &w2);
    ASSERT_NE(watch1, nullptr);
    ASSERT_NE(watch2, nullptr);
    int redraws = m_viewer->GetRedrawRequests();

    m_kernel->BeginEdit("Edit and scope");
    LcOpLock *a = m_kernel->Lock(0x1u, kWrite, &writer);
    m_kernel->Update(a, LcOpPluginEnum::ePART_SAVED_VIEWS);
    m_kernel->Unlock(a);
    // The change of 0x1 has been announced and its lock released, but the edit is still open, so
    // it waits.
    EXPECT_TRUE(log.empty());
    {
        LcOpKernelWriteScope scope(m_kernel.get(), LcOpPluginEnum::ePART_BACKGROUND, 0);
        ASSERT_TRUE(scope.IsLocked());
    }
    // Closing the scope told the watcher of 0x2 straight away, while the earlier change of 0x1 is
    // still held back.
    EXPECT_EQ(log, (Log{"w1 Notify 0x2 0"}));
    m_kernel->EndEdit();
    // The batch brings 0x1 alone. Had the scope's part been added to it, the first watcher would
    // see 0x3 here.
    EXPECT_EQ(log, (Log{"w1 Notify 0x2 0", "w1 Notify 0x1 0", "w2 Notify 0x1 0"}));
    EXPECT_EQ(m_viewer->GetRedrawRequests(), redraws);
    EXPECT_EQ(m_kernel->GetNumHeldLocks(), 0);
    m_kernel->Unlock(watch1);
    m_kernel->Unlock(watch2);
}

TEST_F(KernelTest, EditsNotifyEachWatcherOncePerEdit)
{
    Log log;
    RecordingNotify w1("w1", &log), w2("w2", &log), writer("writer", &log), other("other", &log);
    LcOpLock *watch1 = m_kernel->Lock(0x102u, kNotify, &w1);
    LcOpLock *watch2 = m_kernel->Lock(0x100u, kNotify, &w2);
    // The writer watches the same parts as the first watcher, which shows that a holder is not
    // told of its own changes.
    LcOpLock *mine = m_kernel->Lock(0x102u, kNotify, &writer);
    ASSERT_NE(watch1, nullptr);

    m_kernel->BeginEdit("Two changes");
    EXPECT_TRUE(m_kernel->IsEditing());
    LcOpLock *a = m_kernel->Lock(0x100u, kWrite, &writer);
    LcOpLock *b = m_kernel->Lock(0x2u, kWrite, &writer);
    m_kernel->Update(a, LcOpPluginEnum::ePART_CURRENT_VIEW);
    // The same part is announced twice to show that a repeat inside an edit does not bring a
    // second notification.
    m_kernel->Update(a, LcOpPluginEnum::ePART_CURRENT_VIEW);
    m_kernel->Update(b, LcOpPluginEnum::ePART_BACKGROUND);
    m_kernel->Unlock(a);
    m_kernel->Unlock(b);
    EXPECT_TRUE(log.empty());
    m_kernel->EndEdit();
    // The edit gathers 0x100 and 0x2 into 0x102. What a watcher gets is cut down to its own mask:
    // the first sees 0x102, the second 0x100, and the writer, though watching, sees nothing.
    EXPECT_EQ(log, (Log{"w1 Notify 0x102 0", "w2 Notify 0x100 0"}));

    // Two writers in one edit: two notifications, each without its writer.
    log.clear();
    m_kernel->BeginEdit(nullptr);
    a = m_kernel->Lock(0x100u, kWrite, &writer);
    m_kernel->Update(a, LcOpPluginEnum::ePART_CURRENT_VIEW);
    m_kernel->Unlock(a);
    b = m_kernel->Lock(0x2u, kWrite, &other);
    m_kernel->Update(b, LcOpPluginEnum::ePART_BACKGROUND);
    m_kernel->Unlock(b);
    m_kernel->EndEdit();
    // The changes are kept apart by writer. The writer's 0x100 goes to w1 and w2; the other's 0x2
    // goes to w1 and to the writer, who did not make that change, while w2 does not watch it.
    EXPECT_EQ(log, (Log{"w1 Notify 0x100 0", "w2 Notify 0x100 0", "w1 Notify 0x2 0", "writer Notify 0x2 0"}));

    // The edit events are raised once per outermost bracket.
    log.clear();
    RecordingNotify events("events", &log);
    LcOpLock *begin = m_kernel->Lock(m_kernel->GetBeginEditEvent(), kNotify, &events);
    LcOpLock *end = m_kernel->Lock(m_kernel->GetEndEditEvent(), kNotify, &events);
    // The outer bracket is opened without a name through the wide-character call and the inner one
    // through the plain call, so both count towards the same depth.
    m_kernel->BeginEditW(nullptr);
    m_kernel->BeginEdit("inner");
    m_kernel->EndEdit();
    // After the inner bracket has opened and closed, the log holds just the event of the outer
    // begin.
    EXPECT_EQ(log, (Log{"events NotifyEvent 0x0 0"}));
    m_kernel->EndEdit();
    // Both lines read the same because one holder watches both events; the second line is the end
    // event.
    EXPECT_EQ(log, (Log{"events NotifyEvent 0x0 0", "events NotifyEvent 0x0 0"}));
    for (LcOpLock *lock : {watch1, watch2, mine, begin, end})
        m_kernel->Unlock(lock);
    EXPECT_EQ(m_kernel->GetNumWatchLocks(), 0);
}

TEST_F(KernelTest, NodeChangesOutsideTheRootPartitionTellNobody)
{
    Log log;
    RecordingNotify watcher("watcher", &log), parts("parts", &log), writer("writer", &log);
    const unsigned part = LcOpPluginEnum::ePART_NODE_OVERRIDES;
    LcOpLock *wa = m_kernel->Lock(m_a, part, kNotify, &watcher);
    LcOpLock *wo = m_kernel->Lock(m_outside, part, kNotify, &watcher);
    LcOpLock *wp = m_kernel->Lock(part, kNotify, &parts);

    auto change = [&](const LcOaNode *node) {
        // The helper writes on a single node, so what changes from call to call is whether that
        // node lies inside the root partition.
        LcOpLock *lock = m_kernel->Lock(node, LcOpPluginEnum::ePART_NODE_28, kWrite, &writer);
        ASSERT_NE(lock, nullptr);
        m_kernel->Update(lock, LcOpPluginEnum::ePART_NODE_28);
        m_kernel->Unlock(lock);
    };
    // No root partition yet: every node is outside the review.
    change(m_a);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(m_kernel->IsModelDataChanged());

    // From here the nodes m_a and m_b are part of the review. The node m_outside was not added to
    // the root and stays outside it.
    m_kernel->SetRootPartition(m_root);
    EXPECT_FALSE(m_kernel->IsEmpty());
    change(m_outside);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(m_kernel->IsModelDataChanged());

    {
        // The body is empty: taking the lock and letting it go at the end of the block is enough
        // to announce the part, so no Update is needed.
        LcOpAutoLock scoped(m_a, m_kernel.get(), part);
    }
    // The holder that locked the node hears of it as a node change, and the holder that locked the
    // part as a plain part change.
    EXPECT_EQ(log, (Log{"watcher NotifyNode 0x200000 0", "parts Notify 0x200000 0"}));
    EXPECT_FALSE(m_kernel->IsModelDataChanged());
    // A change of this node part inside the root counts as model data, unlike the override change
    // just before it, which was told to watchers but left the flag alone.
    change(m_b);
    EXPECT_TRUE(m_kernel->IsModelDataChanged());
    EXPECT_TRUE(m_kernel->IsModified());
    m_kernel->ClearModifiedFlags();
    EXPECT_FALSE(m_kernel->IsModified());
    for (LcOpLock *lock : {wa, wo, wp})
        m_kernel->Unlock(lock);
}

TEST_F(KernelTest, ChangesMarkTheReviewModified)
{
    m_kernel->SetRootPartition(m_root);
    // The list class marks what changes it (flag 0x1000), the view class
    // does not; the kernel's own scene writes are not marks.
    SetView(2.0);
    EXPECT_FALSE(m_kernel->IsModified());
    RecordingNotify writer("w", &m_scratch);
    LcOpLock *lock = m_kernel->Lock(Class(m_list), kWrite, &writer, 0);
    // The update names no part. The class is known from the lock, and that is enough to mark its
    // element as modified.
    m_kernel->Update(lock, LcOpPluginEnum::ePART_NONE);
    m_kernel->Unlock(lock);
    EXPECT_TRUE(m_kernel->IsElementModified(m_list));
    EXPECT_FALSE(m_kernel->IsElementModified(m_view));
    EXPECT_TRUE(m_kernel->IsModified());
    m_kernel->ClearModifiedFlags();
    EXPECT_FALSE(m_kernel->IsElementModified(m_list));
    {
        // The scope opens and closes with nothing in between, right after the flags were cleared,
        // so a mark seen below could come from nowhere else.
        LcOpKernelWriteScope scope(m_kernel.get(), LcOpPluginEnum::ePART_17, 1);
    }
    EXPECT_FALSE(m_kernel->IsModified()) << "a write scope tells watchers only";

    // Without a root partition the review is never modified.
    m_kernel->SetRootPartition(nullptr);
    // This is the same write of the same class that marked the review above, so the missing root
    // is the one difference.
    lock = m_kernel->Lock(Class(m_list), kWrite, &writer, 0);
    m_kernel->Update(lock, LcOpPluginEnum::ePART_NONE);
    m_kernel->Unlock(lock);
    EXPECT_FALSE(m_kernel->IsModified());
}

TEST_F(KernelTest, AModelsPlacementAndTheOrientationFollowTheRoot)
{
    // A model partition placed in the root.
    LcOaPartition *model = new LcOaPartition;
    ASSERT_EQ(m_root->AddChild(model), 1);
    // The model was added after SetUp built the run paths, so they are built again before the root
    // goes to the kernel.
    ASSERT_EQ(m_root->BuildRunPaths(), 1);
    m_kernel->SetRootPartition(m_root);
    int attribs = LcOpElement::FindElement(LcOpShadNodeAttribsElement::kClassName);
    ASSERT_GE(attribs, 0);
    Log log;
    RecordingNotify watcher("watcher", &log);
    LcOpLock *watch = m_kernel->Lock(Class(attribs), kNotify, &watcher, 0);

    LcLTransform3f moved;
    moved.MakeTranslation(LcLVec3f(5.0f, 0.0f, 0.0f));
    ASSERT_EQ(LcOpShadNodeAttribsElement::UpdateTransform(m_kernel.get(), model, moved, 0, 2), 1);
    // Moving the model is told as a delta of the attributes class with no part bits, and once for
    // the whole call.
    EXPECT_EQ(log, (Log{"watcher NotifyDelta LcOpShadNodeAttribsElement 0x0 0"}));
    // A placement has a flag of its own. It makes the review modified without marking the element
    // class.
    EXPECT_TRUE(m_kernel->IsModelTransformChanged());
    EXPECT_FALSE(m_kernel->IsElementModified(attribs)) << "a placement is no element data";
    EXPECT_TRUE(m_kernel->IsModified());
    ASSERT_EQ(m_kernel->Undo(), 1);
    // Undo tells the same watcher once more, so the log grows from one entry to two.
    EXPECT_EQ(log.size(), 2u);
    m_kernel->Unlock(watch);

    // The orientation element's change takes the root's up and north.
    m_root->SetUpVector(LcLVec3f(0.0f, 1.0f, 0.0f));
    m_root->SetNorthVector(LcLVec3f(0.0f, 0.0f, -1.0f));
    int orientation = LcOpElement::FindElement(LcOpShadOrientationElement::kClassName);
    ASSERT_GE(orientation, 0);
    m_kernel->ClearModifiedFlags();
    {
        LcOpAutoLock lock(Class(orientation), m_kernel.get(), 0);
        // Nothing is edited under this lock. Its release at the end of the block counts as the
        // change that makes the kernel read the root again.
        ASSERT_TRUE(lock.IsLocked());
    }
    EXPECT_EQ(m_kernel->GetSceneSet()->GetUpVector()[1], 1.0f);
    EXPECT_EQ(m_kernel->GetSceneSet()->GetNorthVector()[2], -1.0f);
    // The flags were cleared just before, so taking over the root's directions is shown not to
    // count as a modification.
    EXPECT_FALSE(m_kernel->IsModified());
}

// A host kernel with global properties of its own.
class PropsKernel : public LcOpKernel
{
public:
    // Hands out the kernel's own properties or, with m_give at 0, null, to play a host that has
    // none at the moment.
    const LcOpGlobalProps *GetGlobalProps() const override { return m_give ? &m_props : nullptr; }
    LcOpGlobalProps m_props;
    int m_give = 1;
};

TEST_F(KernelTest, AWriteOfTheGlobalPropertiesKeepsThem)
{
    PropsKernel kernel;
    RecordingNotify writer("w", &m_scratch);
    // 0.25 serves as a marker. The first check below, that the kept value is not 0.25, shows that
    // it is not there from the start.
    kernel.m_props.m_select.m_red = 0.25;
    // Locks and unlocks without an Update, so whatever the kernel keeps is kept because of the
    // write lock alone.
    auto write = [&](unsigned parts) {
        LcOpLock *lock = kernel.Lock(parts, kWrite, &writer);
        ASSERT_NE(lock, nullptr);
        kernel.Unlock(lock);
    };
    // Only a parts write of exactly the global properties keeps them.
    write(LcOpPluginEnum::ePART_BACKGROUND);
    EXPECT_NE(kernel.GetLastGlobalProps().m_select.m_red, 0.25);
    write(LcOpPluginEnum::ePART_GLOBAL_PROPS);
    EXPECT_EQ(kernel.GetLastGlobalProps().m_select.m_red, 0.25);
    // A host that has none at the moment leaves the kept ones.
    kernel.m_give = 0;
    write(LcOpPluginEnum::ePART_GLOBAL_PROPS);
    // The host answered null this time, so the kernel goes on using the values it kept at the
    // previous write.
    EXPECT_EQ(kernel.GetLastGlobalProps().m_select.m_red, 0.25);
}

TEST_F(KernelTest, ClearingAnEmptyReviewTellsTheLoadPartsOnce)
{
    Log log;
    RecordingNotify watcher("watcher", &log), ends("ends", &log);
    // The mask is 0x7FFFFFFF, every part bit but the highest, so any part the clearing announces
    // below that bit shows in the log.
    LcOpLock *watch = m_kernel->Lock(0xFFFFFFFFu & ~0x80000000u, kNotify, &watcher);
    // Locks with the begin and end access are told around a write and not of the change itself.
    // One holder has both, and the last number of its log lines tells them apart: 3 for the begin,
    // 4 for the end.
    LcOpLock *begin = m_kernel->Lock(0x100u, LcOpState::eACCESS_BEGIN_WRITE, &ends);
    LcOpLock *end = m_kernel->Lock(0x100u, LcOpState::eACCESS_END_WRITE, &ends);
    m_kernel->DeleteKernelContents();
    // One line between the two ends shows that the parts are gathered into a single notification;
    // telling them part by part would give many lines.
    EXPECT_EQ(log, (Log{"ends Notify 0x100 3", "watcher Notify 0x3FFF8F37 0", "ends Notify 0x100 4"}));
    EXPECT_NE(m_kernel->GetSavedViews(), nullptr) << "the default elements are back";
    EXPECT_NE(m_kernel->GetElement(m_shadow), nullptr);
    EXPECT_EQ(m_kernel->GetCurrentFilename(), nullptr);
    for (LcOpLock *lock : {watch, begin, end})
        m_kernel->Unlock(lock);
}

TEST_F(KernelTest, UserPropertyAndIdleEvents)
{
    Log log;
    RecordingNotify events("events", &log);
    const LcOpUserPropertyData *seen = nullptr;
    LcOpLock *watch = m_kernel->Lock(m_kernel->GetUserPropertyEvent(), kNotify, &events);
    LcOpLock *idle = m_kernel->Lock(m_kernel->GetIdleEvent(), kNotify, &events);
    // The starting value differs from the type sent below, so the check fails if the callback does
    // not run.
    LcOpUserPropertyData::Type during = LcOpUserPropertyData::eTYPE_NO_PATH;
    // The event's data is read from inside the notification, because it is there only while the
    // watchers are being told.
    events.m_on_notify = [&] {
        seen = &m_kernel->GetUserPropertyEvent()->GetData();
        during = seen->GetType();
    };
    m_kernel->NotifyUserPropertyChanged(LcOpUserPropertyData(nullptr, "Cls", nullptr, "Prop", nullptr,
                                                             LcOpUserPropertyData::eTYPE_PATH_ADDED));
    EXPECT_EQ(during, LcOpUserPropertyData::eTYPE_PATH_ADDED);
    // Once the call returns, the event is back to its empty data: the type is reset and the class
    // name, which was Cls, is null. A watcher that needs the values later has to copy them during
    // the call.
    EXPECT_EQ(m_kernel->GetUserPropertyEvent()->GetData().GetType(), LcOpUserPropertyData::eTYPE_NO_PATH);
    EXPECT_EQ(m_kernel->GetUserPropertyEvent()->GetData().GetPropertyClassName(), nullptr);
    EXPECT_STREQ(m_kernel->GetUserPropertyEvent()->GetName(), "LcOpUserPropertyEvent");
    EXPECT_STREQ(m_kernel->GetLoadFileEvent()->GetName(), "LcOpKernelLoadFile");
    EXPECT_STREQ(m_kernel->GetApplictionCloseEvent()->GetName(), "LcOpApplicationCloseEvent");
    // The same holder also watches the idle event, so the callback is removed before OnIdle would
    // run it again.
    events.m_on_notify = nullptr;
    log.clear();
    EXPECT_EQ(m_kernel->OnIdle(0), 0);
    EXPECT_EQ(log, (Log{"events NotifyEvent 0x0 0"}));
    m_kernel->Unlock(watch);
    m_kernel->Unlock(idle);
}

class QuietWatcher : public LcOpStateWatcher
{
public:
    // Implements the notification and does nothing in it, as the test that uses this class looks
    // at how the watcher is attached and not at what it is told.
    void Notify(unsigned, Access) override {}
};

// A plug-in database with the text of one key of the kernel's strings.
class TextPlugins : public LcOpKernelPlugins
{
public:
    void StateCreated(LcOpKernel *) override {}
    void StateDestroyed(LcOpKernel *) override {}
    const unsigned short *LookupResourceString(const char *module, int key) override
    {
        // Requests are recorded in order as module and key, for example "lcopkernel 26", so that a
        // test can check which class was named first.
        m_asked.push_back(std::string(module) + " " + std::to_string(key));
        // One key has a text and the others give null, which covers both a class that is renamed
        // and one that keeps its name.
        return key == 26 ? m_text : nullptr;
    }
    const unsigned short m_text[5] = {'V', 'i', 'e', 'w', 0};
    std::vector<std::string> m_asked;
};

// No kernel is created here: the names belong to the element classes, which the whole process
// shares. The test therefore has to put back the name it changes.
TEST(KernelStartUp, NamesTheBuiltInClassesFromTheStringTable)
{
    int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
    int selection = LcOpElement::FindElement("LcOpSelectionElement");
    ASSERT_GE(view, 0);
    ASSERT_GE(selection, 0);
    auto name = [](int index) {
        // A null name comes out as an empty string. Characters are cut to one byte, which is
        // enough for the plain ASCII names compared here.
        std::string text;
        for (const unsigned short *c = LcOpElement::GetClass(index)->GetUserNameA(); c && *c; ++c)
            text += (char)*c;
        return text;
    };
    std::string viewBefore = name(view), selectionBefore = name(selection);
    std::vector<unsigned short> kept;
    for (char c : viewBefore)
        kept.push_back((unsigned short)c);
    // The terminator is added even for an empty name, so a size of 1 means that there was no text.
    kept.push_back(0);

    TextPlugins plugins;
    LcOpKernelPlugins::Install(&plugins);
    LcOpKernel::NameElementClasses();
    EXPECT_EQ(name(view), "View");
    EXPECT_EQ(name(selection), selectionBefore) << "a missing text leaves the name";
    ASSERT_FALSE(plugins.m_asked.empty());
    EXPECT_EQ(plugins.m_asked.front(), "lcopkernel 26") << "the current view is named first";
    // The database is a local object, so it is uninstalled before the test returns and leaves the
    // pointer dangling.
    LcOpKernelPlugins::Install(nullptr);
    // A class that had no name gets null back and not an empty text. "View", for comparison, would
    // be kept as 5 values with its terminator.
    LcOpElement::SetElementUserName(view, kept.size() > 1 ? kept.data() : nullptr);
}

// A plug-in database that counts the kernels it hears of.
class CountingPlugins : public LcOpKernelPlugins
{
public:
    void StateCreated(LcOpKernel *) override { ++m_created; }
    void StateDestroyed(LcOpKernel *) override { ++m_destroyed; }
    const unsigned short *LookupResourceString(const char *, int) override { return nullptr; }
    int m_created = 0, m_destroyed = 0;
};

TEST_F(KernelTest, DestructionRevokesAndFreesEveryLock)
{
    CountingPlugins plugins;
    // Installed before the kernel is made, so that its creation is counted.
    LcOpKernelPlugins::Install(&plugins);
    Log log;
    RecordingNotify reader("reader", &log), writer("writer", &log), watcher("watcher", &log);
    // Declared outside the block so that it outlives the kernel, which has to detach it.
    QuietWatcher stateWatcher;
    {
        LcOpKernel kernel(m_viewer.get());
        EXPECT_EQ(plugins.m_created, 1);
        // The results of these Lock calls are not kept, as the locks are left for the kernel's
        // destructor to deal with.
        ASSERT_NE(kernel.Lock(0x1u, kRead, &reader), nullptr);
        ASSERT_NE(kernel.Lock(m_a, LcOpPluginEnum::ePART_NODE_20, kRead, &reader), nullptr);
        ASSERT_NE(kernel.Lock(Class(m_counter), kWrite, &writer, 0), nullptr);
        ASSERT_NE(kernel.Lock(0x2u, kNotify, &watcher), nullptr);
        ASSERT_NE(kernel.Lock(kernel.GetIdleEvent(), kNotify, &watcher), nullptr);
        stateWatcher.BeginWatch(&kernel, 0x100);
        stateWatcher.AddWatch(Class(m_counter));
        ASSERT_EQ(stateWatcher.GetState(), &kernel);
        // Leaves in the log just what the destructor causes.
        log.clear();
        // The kernel's own clearing at destruction is a forced write on
        // every part: the reader and writer lose their locks on the way.
    }
    EXPECT_EQ(plugins.m_destroyed, 1);
    // The clearing's forced write revokes the readers and tells the part
    // watcher; the writer's class lock covers no part and goes at the end.
    EXPECT_EQ(log, (Log{"reader Revoke", "reader Revoke", "watcher Notify 0x2 0", "writer Revoke",
                        "watcher Revoke", "watcher Revoke"}));
    // The watcher no longer points to the kernel, so its own destructor later has no destroyed
    // kernel to reach for.
    EXPECT_EQ(stateWatcher.GetState(), nullptr);
    LcOpKernelPlugins::Install(nullptr);
}

} // namespace
