// Geometry of a published document is numbered in the order a viewer draws
// it from the document's first view: nearest first, then whatever that view
// does not draw, in fragment order, so that nothing is left out; the
// numbering survives a read and a save byte for byte. Stored geometry is
// asked for from its page file a bounded number of geometries ahead of the
// one being written.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../zugl/tests/strip/ZuglTestStrips.h"
#include "TkdTestBoxes.h"
#include "TkdTestFiles.h"
#include "camera/LcNvCamera.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "document/LcOpTkdDrawOrder.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdGeometryWriteChunk.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriteStream.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "paged/ZuglGeomRef.h"
#include "scene/LcOpSceneProps.h"
#include "standard/LcOpStandardElements.h"
#include "strip/ZuglTriStripSet.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// Four distinct boxes in a row along z, one group each, z = 0, 5, 10, 15;
// fragment k is the box at z = 5k.
int FillRow(LcOpTkdDocument *doc)
{
    LcOaPartition *root = new LcOaPartition;
    for (int k = 0; k < 4; ++k) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(new LcOaExTransform(
            LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(0, 0, 5.0 * k)), 0));
        group->AddChild(TkdStoredBox(0.1 * k));
        root->AddChild(group);
    }
    doc->SetPartition(root);
    return root->Update() == 1;
}

// Where each fragment of the partition comes in order (fragment order
// indices).
std::vector<int> Positions(LcOaPartition *partition, const std::vector<LcOaFragment *> &order)
{
    std::vector<LcOaFragment *> fragments;
    partition->GetFragments(&fragments);
    std::vector<int> out;
    for (LcOaFragment *f : order)
        out.push_back((int)(std::find(fragments.begin(), fragments.end(), f) - fragments.begin()));
    return out;
}

// A camera at z looking down -z, seeing up to far.
LcNvViewPoint LookingDown(double z)
{
    LcNvViewPoint vp;
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(0.5, 0.5, z));
    camera.PointAt(LcLPos3f(0.5, 0.5, z - 1.0));
    camera.SetNear(0.01);
    camera.SetFar(1000.0);
    vp.SetCamera(camera);
    return vp;
}

class TkdDrawOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkdStartBoxClasses();
        char folder[] = "/tmp/tkd-order-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        if (DIR *d = opendir(m_folder.c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    unlink((m_folder + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(m_folder.c_str());
        TkdEndBoxClasses();
    }
    std::u16string Name(const std::string &file) const
    {
        std::string path = m_folder + "/" + file;
        return std::u16string(path.begin(), path.end());
    }
    std::string Path(const std::string &file) const { return m_folder + "/" + file; }

    LcOpTkdWriter::Status Save(LcOpTkdDocument *doc, const std::string &file)
    {
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        return writer.Save(W(Name(file)), doc, nullptr);
    }
    int Load(LcOpTkdDocument *doc, const std::string &file)
    {
        LcOpTkdReader reader;
        reader.SetReadSettings(0);
        return reader.Read(W(Name(file)), doc, nullptr);
    }

    std::string m_folder;
};

// The view decides the order: what it draws, nearest first, then the rest
// in fragment order; every fragment comes exactly once.
TEST_F(TkdDrawOrder, FragmentsComeNearestFirstThenThoseTheViewDoesNotDraw)
{
    LcOpTkdDocument doc;
    ASSERT_TRUE(FillRow(&doc));
    LcOaPartition *root = doc.GetPartition();
    struct Case
    {
        const char *what;
        LcNvViewPoint viewpoint;
        std::vector<int> expected;
    };
    LcNvViewPoint away = LookingDown(40.0);
    away.EditCamera()->PointAt(LcLPos3f(0.5, 0.5, 80.0));
    const Case cases[] = {
        {"all in view from beyond the last", LookingDown(40.0), {3, 2, 1, 0}},
        {"from between: the box behind the eye last", LookingDown(13.0), {2, 1, 0, 3}},
        {"looking away: fragment order", away, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LcOaFragment *> order;
        LcOpTkdDrawOrder::Collect(root, c.viewpoint, &order);
        EXPECT_EQ(Positions(root, order), c.expected);
    }
    // Without a stored view the whole model is in view.
    LcNvViewPoint first;
    LcOpTkdDrawOrder::InitialViewPoint(root, &doc.GetSceneProps(), &first);
    ASSERT_TRUE(first.HasPart(LcNvViewPoint::eCAMERA));
    std::vector<LcOaFragment *> order;
    LcOpTkdDrawOrder::Collect(root, first, &order);
    // The default camera looks down -z at the whole row.
    EXPECT_EQ(Positions(root, order), (std::vector<int>{3, 2, 1, 0}));
    // A partition without a static hierarchy keeps fragment order.
    LcOaPartition empty;
    LcOpTkdDrawOrder::Collect(&empty, first, &order);
    EXPECT_TRUE(order.empty());
}

// The saved geometry ids follow the drawing order of the first view, and a
// document read and saved again is the same file.
TEST_F(TkdDrawOrder, SavedIdsFollowTheDrawingOrderAndSurviveAResave)
{
    LcOpTkdDocument doc;
    ASSERT_TRUE(FillRow(&doc));
    LcOaPartition *root = doc.GetPartition();
    LcNvViewPoint first;
    LcOpTkdDrawOrder::InitialViewPoint(root, &doc.GetSceneProps(), &first);
    std::vector<LcOaFragment *> order;
    LcOpTkdDrawOrder::Collect(root, first, &order);
    ASSERT_EQ(Positions(root, order), (std::vector<int>{3, 2, 1, 0}));
    ASSERT_EQ(Save(&doc, "a.tkd"), LcOpTkdWriter::eSAVED);
    for (size_t i = 0; i < order.size(); ++i) {
        ZuglGeomRef *ref = order[i]->GetGeomRef();
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->GetPageId(), (unsigned)i + 1) << i;
    }

    LcOpTkdDocument read;
    ASSERT_EQ(Load(&read, "a.tkd"), 0);
    ASSERT_EQ(Save(&read, "b.tkd"), LcOpTkdWriter::eSAVED);
    EXPECT_EQ(TkTestFileBytes(Path("b.tkd")), TkTestFileBytes(Path("a.tkd")));
}

// A document's stored current view is its first view: the geometry is
// numbered from there, and the view and the numbering read back and save
// again unchanged.
TEST_F(TkdDrawOrder, TheStoredCurrentViewDecidesTheNumbering)
{
    LcOpStandardElements::Initialise();
    {
        LcOpTkdDocument doc;
        ASSERT_TRUE(FillRow(&doc));
        const LcNvViewPoint between = LookingDown(13.0);
        doc.EditSceneProps().SetCurrentViewPoint(&between);
        LcNvViewPoint first;
        LcOpTkdDrawOrder::InitialViewPoint(doc.GetPartition(), &doc.GetSceneProps(), &first);
        std::vector<LcOaFragment *> order;
        LcOpTkdDrawOrder::Collect(doc.GetPartition(), first, &order);
        ASSERT_EQ(Positions(doc.GetPartition(), order), (std::vector<int>{2, 1, 0, 3}));
        ASSERT_EQ(Save(&doc, "a.tkd"), LcOpTkdWriter::eSAVED);
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i]->GetGeomRef()->GetPageId(), (unsigned)i + 1) << i;

        LcOpTkdDocument read;
        ASSERT_EQ(Load(&read, "a.tkd"), 0);
        ASSERT_NE(read.GetSceneProps().GetCurrentViewPoint(), nullptr);
        ASSERT_EQ(Save(&read, "b.tkd"), LcOpTkdWriter::eSAVED);
        EXPECT_EQ(TkTestFileBytes(Path("b.tkd")), TkTestFileBytes(Path("a.tkd")));
    }
    LcOpStandardElements::Terminate();
}

// A page file of cubes that records when each id is asked for ahead and
// when it is read; one id can be made to fail.
class RecordingPages : public ZuglGeomPageFile
{
public:
    struct Event
    {
        char kind; // 'P' prepared, 'R' read, 'C' cancelled
        unsigned id;
    };
    std::vector<Event> m_events;
    unsigned m_fail = 0;

    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned id) override { m_events.push_back({'P', id}); }
    void CancelPrepared() override { m_events.push_back({'C', 0}); }
    void ReadStatusHint(unsigned, int) override {}
    void GeometryEdited(ZuglGeomRef *) override {}

protected:
    void *IRead(unsigned id, Type, Status *status) override
    {
        m_events.push_back({'R', id});
        if (id == m_fail) {
            *status = 2;
            return nullptr;
        }
        *status = 0;
        return static_cast<ZuglGeometry *>(MakeCube(0.5f + 0.001f * (float)id));
    }
};

TEST_F(TkdDrawOrder, StoredGeometryIsAskedForABoundedWayAhead)
{
    ZuglTriStripSet::Initialise();
    const unsigned count = 2 * LcOpTkdGeometryWriteChunk::kReadAhead + 37;
    for (unsigned fail : {0u, 300u}) {
        SCOPED_TRACE(fail);
        RecordingPages *pages = new RecordingPages;
        pages->Ref();
        pages->m_fail = fail;
        std::vector<LcOpTkdGeometryWriteChunk::Source> sources(count);
        for (unsigned i = 0; i < count; ++i) {
            sources[i].file = pages;
            sources[i].id = i + 1;
        }
        LcUChunkFileBuffer file;
        LcOpSceneProps props;
        int written;
        {
            LcOpTkdWriteStream writer(&file, LcOpElementRWContext::eACTION_TKD, nullptr);
            ASSERT_TRUE(writer.SetWriteVersion(72));
            new LcOpTkdGeometryWriteChunk(&writer, sources);
            writer.AddElementChunks(&props, nullptr);
            written = writer.Write(nullptr);
        }
        EXPECT_EQ(written != 0, fail == 0);

        // Every id is asked for once, before it is read, never more than
        // the read-ahead beyond the last one read; reads go in id order.
        std::vector<int> prepared(count + 1, 0);
        unsigned asked = 0, lastRead = 0, cancels = 0;
        for (const RecordingPages::Event &e : pages->m_events) {
            if (e.kind == 'P') {
                ASSERT_GE(e.id, 1u);
                ASSERT_LE(e.id, count);
                ++prepared[e.id];
                asked = std::max(asked, e.id);
                EXPECT_LE(asked, lastRead + LcOpTkdGeometryWriteChunk::kReadAhead) << e.id;
            } else if (e.kind == 'R') {
                EXPECT_EQ(e.id, lastRead + 1);
                EXPECT_EQ(prepared[e.id], 1) << e.id;
                lastRead = e.id;
            } else {
                ++cancels;
            }
        }
        if (fail == 0) {
            EXPECT_EQ(lastRead, count);
            EXPECT_EQ(asked, count);
            EXPECT_EQ(cancels, 0u);
        } else {
            // What was asked for and never read is taken back.
            EXPECT_EQ(lastRead, fail);
            EXPECT_EQ(asked, fail - 1 + LcOpTkdGeometryWriteChunk::kReadAhead);
            EXPECT_EQ(cancels, 1u);
        }
        pages->Unref();
    }
    ZuglTriStripSet::Terminate();
}

} // namespace
