// A viewer over a model whose geometry lives in a page file: a frame whose
// geometry does not arrive stops at its budget, reports how long it waited,
// and the frames after it draw the picture once the reads come in; a
// viewer that must not wait draws what is in memory and counts the rest.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "archive/LcOaArchive.h"
#include "error/LcUError.h"
#include "fragment/LcOaFragment.h"
#include "node/LcOcVisitor.h"
#include "shape/LcOaCoreShape.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "queue/TkFilePageFile.h"

using namespace viewertest;

namespace
{

// A page file whose background reads make progress while the renderer
// polls for them, unless they are held back.
class PolledPageFile : public TkFilePageFile
{
protected:
    void *IRead(unsigned id, Type type, Status *status) override
    {
        ++m_polls;
        if (type == 1)
            Pump();
        return TkFilePageFile::IRead(id, type, status);
    }

public:
    // The renderer says it stopped waiting for a read.
    void FinishedWaiting() override { ++m_finished_waiting; }
    // The renderer sleeps until a read ends; with m_release_on_wait the
    // held reads are let go then, so that a frame that waits ends.
    int WaitForData(unsigned maxMs) override
    {
        ++m_waits;
        if (m_release_on_wait)
            SetHeld(0);
        return TkFilePageFile::WaitForData(maxMs);
    }

    int m_polls = 0;
    int m_finished_waiting = 0;
    int m_waits = 0;
    int m_release_on_wait = 0;
};

// Warnings posted while the scope lives.
class Warnings
{
public:
    Warnings()
    {
        Texts().clear();
        LcUError::SetHandler(&Handler, LcUError::eWARNING, nullptr);
    }
    ~Warnings() { LcUError::SetHandler(nullptr, LcUError::eWARNING, nullptr); }
    static std::vector<std::string> &Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static int Handler(int, const LcUComponent *, int, const void *, const char *text)
    {
        Texts().push_back(text ? text : "");
        return 1;
    }
};

class ViewerPagingTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LcUPage::Initialise();
        LcOaArchive::Initialise();
        m_saved_limit = LcUPage::GetAllocMemoryLimit64();
        // Plenty of memory: nothing is paged out behind the test's back.
        LcUPage::SetAllocMemoryLimit64(std::uint64_t(1) << 40);
        m_file = new PolledPageFile;
        m_file->Ref();
        ASSERT_TRUE(m_file->IsOpen());
    }
    void TearDown() override
    {
        ViewerTest::TearDown();
        m_file->Unref();
        LcUPage::SetAllocMemoryLimit64(m_saved_limit);
        LcOaArchive::Terminate();
        LcUPage::Terminate();
    }

    // The partition's fragments.
    std::vector<LcOaFragment *> Fragments()
    {
        struct Collect : LcOcVisitor
        {
            void VisitShape(LcOcShape *shape) override
            {
                m_out.push_back(dynamic_cast<LcOaFragment *>(shape));
            }
            std::vector<LcOaFragment *> m_out;
        } collect;
        collect.Apply(m_partition->GetTravRoot());
        return collect.m_out;
    }

    // Writes every fragment's geometry to its own page and drops it from
    // memory.
    void PageOutAll()
    {
        const std::vector<LcOaFragment *> fragments = Fragments();
        for (LcOaFragment *f : fragments) {
            ZuglGeomRef *ref = f->GetGeomRef();
            ASSERT_NE(ref, nullptr);
            ref->SetPageFile(m_file);
            ASSERT_EQ(ref->PageOut(), 1);
            ASSERT_EQ(ref->LoadedGeometry(), nullptr);
        }
        m_paged = (int)fragments.size();
    }

    PolledPageFile *m_file = nullptr;
    int m_paged = 0;
    std::uint64_t m_saved_limit = 0;
};

TEST_F(ViewerPagingTest, AFrameWaitsForGeometryOnlyWithinItsBudget)
{
    // Four cubes side by side.
    for (int i = 0; i < 4; ++i)
        m_partition->AddChild(new CubeGeometry(LcLPos3f(-2.0 + i, -0.4, -0.4), LcLPos3f(-1.2 + i, 0.4, 0.4),
                                               LcLVec3f(1, 0.5, 0)));
    if (!StartViewer(200, 150))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);

    // The picture with the geometry in memory.
    ZuglImage reference;
    EXPECT_EQ(DrawAll(&reference), 1);
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 4u);
    PageOutAll();
    ASSERT_EQ(m_paged, 4);

    SimulatedClock clock;
    clock.Install(m_viewer.get(), 0.0);
    Warnings warnings;

    // Nothing arrives while the user moves: the frame waits for the first
    // geometry until its budget has gone, draws nothing, says how long it
    // waited and asks for the rest. (A full-quality frame has no budget: it
    // waits until the read is done or has failed.)
    m_file->SetHeld(1);
    m_viewer->ForceNextFrameInteractive();
    m_viewer->GLRender(1);
    LcOcPrioritizedTraversal *traversal = m_viewer->GetRenderTraversal();
    EXPECT_TRUE(traversal->IsFrameClipped());
    EXPECT_TRUE(traversal->IsInteractive());
    EXPECT_GE(traversal->GetLastFrameTime(), 0.1 * traversal->GetHighBand());
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 0u);
    EXPECT_GT(m_file->m_polls, 1);
    EXPECT_GT(m_viewer->GetRenderingContext()->GetBusyWaitSeconds(), 0.0);
    // The wait that the budget cut short tells the page file so, once.
    EXPECT_EQ(m_file->m_finished_waiting, 1);
    ASSERT_EQ(warnings.Texts().size(), 1u);
    EXPECT_EQ(warnings.Texts()[0].rfind("GLRender: Render 0 shapes, ", 0), 0u) << warnings.Texts()[0];
    EXPECT_NE(warnings.Texts()[0].find("Busy waited for"), std::string::npos);
    EXPECT_TRUE(m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE);
    ZuglImage first;
    ASSERT_EQ(m_viewer->ReadPicture(&first), 1);
    EXPECT_EQ(first.GetPixel(100, 75)[0], 0);
    EXPECT_LT(m_viewer->GetRenderProgress(), 1.0);

    // The reads come in: the continuation draws the picture that the
    // geometry in memory drew.
    m_file->SetHeld(0);
    const int frames = m_viewer->DrawPending(20);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);
    EXPECT_DOUBLE_EQ(m_viewer->GetRenderProgress(), 1.0);
    // Waits that ended with the geometry in are not given up.
    EXPECT_EQ(m_file->m_finished_waiting, 1);
    ZuglImage finished;
    ASSERT_EQ(m_viewer->ReadPicture(&finished), 1);
    KeepPicture(finished, "paged-cubes");
    int differing = 0;
    for (int y = 0; y < finished.GetHeight(); ++y)
        for (int x = 0; x < finished.GetWidth(); ++x)
            differing += std::memcmp(finished.GetPixel(x, y), reference.GetPixel(x, y), 3) != 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(ViewerPagingTest, AViewerThatMustNotWaitDrawsWhatIsHereAndCountsTheRest)
{
    // Four cubes side by side, two of them in memory.
    for (int i = 0; i < 4; ++i)
        m_partition->AddChild(new CubeGeometry(LcLPos3f(-2.0 + i, -0.4, -0.4), LcLPos3f(-1.2 + i, 0.4, 0.4),
                                               LcLVec3f(1, 0.5, 0)));
    if (!StartViewer(200, 150))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    ZuglImage reference;
    EXPECT_EQ(DrawAll(&reference), 1);
    PageOutAll();
    ASSERT_EQ(m_paged, 4);
    // From the left: the first and the third cube are read in.
    std::vector<LcOaFragment *> fragments = Fragments();
    std::sort(fragments.begin(), fragments.end(), [](LcOaFragment *a, LcOaFragment *b) {
        return a->CalcShapeBox().GetMin()[0] < b->CalcShapeBox().GetMin()[0];
    });
    for (size_t i : {size_t(0), size_t(2)})
        ASSERT_EQ(fragments[i]->GetGeomRef()->RequestGeometry(1, ZuglGeomRef::eREQUEST_WAIT, nullptr), 1);

    // A full-quality frame, which has no budget, while nothing arrives: it
    // ends without waiting (a wait would let the reads go), with the two
    // cubes in memory drawn and the other two counted.
    LcOaGLContext *context = m_viewer->GetRenderingContext();
    context->SetGeometryWait(0);
    m_file->SetHeld(1);
    m_file->m_release_on_wait = 1;
    ZuglImage part;
    DrawAll(&part);
    EXPECT_EQ(m_file->m_waits, 0);
    EXPECT_EQ(context->GetGeometryWaits(), 0);
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 2u);
    EXPECT_EQ(context->GetFragmentsSkipped(), 2u);
    EXPECT_FALSE(m_viewer->GetRenderTraversal()->IsFrameClipped());
    // The cubes in memory are drawn, the others not: the middles of the
    // first and the second cube.
    EXPECT_EQ(std::memcmp(part.GetPixel(52, 75), reference.GetPixel(52, 75), 3), 0);
    EXPECT_NE(std::memcmp(part.GetPixel(82, 75), reference.GetPixel(82, 75), 3), 0);

    // The reads go on: later frames find the geometry and draw the picture
    // that the geometry in memory drew.
    m_file->SetHeld(0);
    ZuglImage finished;
    for (int frame = 0; frame < 10 && (frame == 0 || context->GetFragmentsSkipped() > 0); ++frame)
        DrawAll(&finished);
    EXPECT_EQ(context->GetFragmentsSkipped(), 0u);
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 4u);
    EXPECT_EQ(m_file->m_waits, 0);
    int differing = 0;
    for (int y = 0; y < finished.GetHeight(); ++y)
        for (int x = 0; x < finished.GetWidth(); ++x)
            differing += std::memcmp(finished.GetPixel(x, y), reference.GetPixel(x, y), 3) != 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(ViewerPagingTest, GeometryFirstReadWithTranslucentColoursIsDrawnWithTheTransparentOnes)
{
    // A red sphere with vertex alpha 0.3 in front of a blue box.
    m_partition->AddChild(new SphereGeometry(LcLPos3f(0.0, 0.0, 0.0), 0.8, LcLVec3f(1, 0, 0), 0.3));
    m_partition->AddChild(
        new CubeGeometry(LcLPos3f(-1.0, -0.3, -2.5), LcLPos3f(1.0, 0.3, -2.0), LcLVec3f(0, 0, 1)));
    if (!StartViewer(200, 150))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    ZuglImage reference;
    EXPECT_EQ(DrawAll(&reference), 1);
    const unsigned char *mixed = reference.GetPixel(100, 75);
    EXPECT_GT(mixed[0], 30);
    EXPECT_GT(mixed[2], 50);

    // As a document opened with its geometry on pages: references that
    // name the pages and have never held the geometry, so nothing says
    // before the read that the sphere's colours are translucent.
    PageOutAll();
    struct Collect : LcOcVisitor
    {
        void VisitShape(LcOcShape *shape) override { m_out.push_back(dynamic_cast<LcOaCoreShape *>(shape)); }
        std::vector<LcOaCoreShape *> m_out;
    } collect;
    collect.Apply(m_partition->GetTravRoot());
    for (LcOaCoreShape *shape : collect.m_out) {
        ASSERT_NE(shape, nullptr);
        const ZuglGeomRef *old = shape->GetGeomRef();
        ZuglGeomRef *fresh = new ZuglGeomRef;
        ASSERT_NE(fresh, nullptr);
        fresh->SetPageFile(old->GetPageFile());
        fresh->SetPageId(old->GetPageId());
        fresh->SetUserBox(old->GetUserBox());
        fresh->SetUserOffset(old->GetUserOffset());
        fresh->SetUserScale(old->GetUserScale());
        fresh->SetUserChecksum(old->GetUserChecksum());
        EXPECT_EQ(fresh->HasTranslucentColors(), 0);
        shape->SetGeometryRef(fresh);
    }

    // Queued with the opaque fragments, the sphere goes over to the
    // transparent ones once its geometry is read, and the picture is the
    // one drawn from memory.
    ZuglImage finished;
    EXPECT_GE(DrawAll(&finished), 1);
    KeepPicture(finished, "paged-vertex-alpha");
    int differing = 0;
    for (int y = 0; y < finished.GetHeight(); ++y)
        for (int x = 0; x < finished.GetWidth(); ++x)
            differing += std::memcmp(finished.GetPixel(x, y), reference.GetPixel(x, y), 3) != 0;
    EXPECT_EQ(differing, 0);
}

} // namespace
