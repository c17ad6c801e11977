// Geometry nodes: results handed over as attributes reach a store once and
// from the last attribute first; a procedural node's fan becomes the
// store's triangles; a compound node runs its children into one store; the
// stored form of old documents carries a box and count; a geometry
// attribute without a result is refused.

#include <gtest/gtest.h>

#include "geometry/GeometryTestSupport.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometryAttribute.h"
#include "geomnode/LcOaGeometry.h"
#include "geomnode/LcOaMultiGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "archive/LcOaArchive.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "strip/ZuglTriStripSet.h"

namespace
{

class GeometryNodeTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOaExGeometry::Initialise(); }
    void TearDown() override { LcOaExGeometry::Terminate(); }
};

// A result whose count tells it apart.
LcOaGeometryResult *Result(int count)
{
    // The strip set is empty and the count is only a label, so these results suit tests that pass
    // them along but not ones that decode triangles.
    return new LcOaGeometryResult(new ZuglTriStripSet, LcLVec3f(0, 0, 0), count,
                                  LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), 1.0, 0);
}

// Five corners around corner 0 make the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4), which the
// tests spell out with FanTri.
class Fan : public LcOaGeometry
{
public:
    explicit Fan(double z = 0.0) : m_z(z) {}
    void Generate() override
    {
        Begin(0, 5);
        for (int i = 0; i < 5; ++i)
            TriFanVertex(Corner(i) + LcLVec3f(0, 0, m_z));
        // Ends the fan, so that the strip vertices below start a sequence of their own.
        SeqEnd();
        // Two strip vertices make no triangle.
        TriStripVertex(LcLPos3f(5, 5, 0));
        TriStripVertex(LcLPos3f(6, 5, 0));
        End();
    }
    // Static, so that FanTri takes its expected corners from the same table without a node. The
    // index must be 0 to 4, and the height is left to the caller.
    static LcLPos3f Corner(int i)
    {
        static const double xy[5][2] = {{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}};
        return LcLPos3f(xy[i][0], xy[i][1], 0);
    }
    // Lifts the whole fan, which lets two fans in one store be told apart.
    double m_z;
};

// Runs the node into a fresh store and joins the triangles of all results, so callers need not
// care how the store divides them.
std::vector<geomtest::Tri> StoreTriangles(LcOaExGeometry *node)
{
    LcOaGeometryImpl store;
    store.Begin();
    node->Execute(&store);
    store.End();
    std::vector<geomtest::Tri> tris;
    for (int i = 0; i < store.GetResult().Size(); ++i)
        for (const geomtest::Tri &t : geomtest::DecodeResult(*store.GetResult()[i]))
            tris.push_back(t);
    return tris;
}

// A document of one root object at an archive version.
std::vector<unsigned char> WriteDocument(const LcOaBase *root, int version, int *ok = nullptr)
{
    LcUStreamBuffer buffer;
    {
        // The inner block destroys the archive before the bytes are taken, while the buffer
        // outlives it.
        LcOaArchive archive(&buffer);
        EXPECT_EQ(archive.SetWriteVersion(version), 1);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        const int written = LcOaBase::Write(&archive, root);
        // Kept in a variable of its own so that EndWrite runs even when the write failed; inside
        // the && below it would be skipped.
        const int ended = archive.EndWrite();
        if (ok)
            *ok = written && ended;
    }
    // The bytes are copied out because the buffer is local to this function.
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// The root read back (one reference, the caller's), with the stream error.
LcOaBase *ReadDocument(const std::vector<unsigned char> &bytes, int *error)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    // On this return *error keeps the caller's value, which is why callers start it at -1.
    if (!archive.BeginRead(0))
        return nullptr;
    LcOaBase *root = LcOaBase::ReadChecked(archive.GetReadStream(), LcOaNode::GetClassType());
    // The reference is taken before EndRead. It passes to the caller on success and is given back
    // if EndRead fails.
    if (root)
        root->Ref();
    *error = archive.GetReadStream()->GetError();
    // EndRead comes first in the condition so that it is called for a null root too.
    if (!archive.EndRead(1) && root) {
        root->Unref();
        return nullptr;
    }
    return root;
}

// Names a triangle by fan corners: FanTri(0, 2, 3, 1.0) is (0, 0, 1), (3, 1, 1), (2, 2, 1).
geomtest::Tri FanTri(int a, int b, int c, double z = 0.0)
{
    auto p = [z](int i) {
        LcLPos3f q = Fan::Corner(i);
        return geomtest::Point{q[0], q[1], q[2] + z};
    };
    return {p(a), p(b), p(c)};
}

} // namespace

TEST_F(GeometryNodeTest, AttributesReachTheStoreOnceLastFirst)
{
    LcOaExGeometry *node = new LcOaExGeometry;
    node->Ref();
    EXPECT_TRUE(node->IsModified());
    EXPECT_TRUE(node->CalcBoundingBox(0).IsEmpty());

    LcOaGeometryImpl given;
    given.GetResult().PushBackOwn(Result(1));
    given.GetResult().PushBackOwn(Result(2));
    given.GetResult().PushBackOwn(Result(3));
    node->AddGeometry(&given);
    // AddGeometry takes the results out of the given store rather than sharing them.
    EXPECT_EQ(given.GetResult().Size(), 0);
    ASSERT_EQ(node->GetNumAttributes(), 3);
    for (int i = 0; i < 3; ++i) {
        auto *attribute = static_cast<LcOaExGeometryAttribute *>(node->GetAttribute(i));
        ASSERT_EQ(attribute->GetType(), LcOaExGeometryAttribute::GetClassType());
        // Attributes keep the order of the results, so attribute 0 holds count 1 and attribute 2
        // holds count 3.
        EXPECT_EQ(attribute->GetResult()->GetCount(), unsigned(i + 1));
        EXPECT_TRUE(attribute->IsExecuteOnce());
    }

    LcOaGeometryImpl store;
    node->Execute(&store);
    ASSERT_EQ(store.GetResult().Size(), 3);
    // The counts come out as 3, 2, 1, the reverse of the attribute order.
    EXPECT_EQ(store.GetResult()[0]->GetCount(), 3u);
    EXPECT_EQ(store.GetResult()[1]->GetCount(), 2u);
    EXPECT_EQ(store.GetResult()[2]->GetCount(), 1u);
    // Attributes marked to execute once leave the node as it runs, so the second store below stays
    // empty.
    EXPECT_EQ(node->GetNumAttributes(), 0);

    LcOaGeometryImpl again;
    node->Execute(&again);
    EXPECT_EQ(again.GetResult().Size(), 0);
    node->Unref();
}

TEST_F(GeometryNodeTest, ProceduralFanAndCompoundNodes)
{
    Fan *fan = new Fan;
    fan->Ref();
    // Multisets ignore the order of triangles but still notice one that is missing or doubled.
    const std::multiset<geomtest::TriKey> want =
        geomtest::KeysOf({FanTri(0, 1, 2), FanTri(0, 2, 3), FanTri(0, 3, 4)});
    EXPECT_EQ(geomtest::KeysOf(StoreTriangles(fan)), want);

    LcOaMultiGeometry *multi = new LcOaMultiGeometry;
    multi->Ref();
    multi->AddGeom(fan);
    // A null child is not added: three calls leave two children.
    multi->AddGeom(nullptr);
    multi->AddGeom(new Fan(1.0));
    ASSERT_EQ(multi->GetNumGeom(), 2);
    std::multiset<geomtest::TriKey> both = want;
    for (const geomtest::TriKey &k :
         geomtest::KeysOf({FanTri(0, 1, 2, 1.0), FanTri(0, 2, 3, 1.0), FanTri(0, 3, 4, 1.0)}))
        both.insert(k);
    // The first fan has already run once above and must generate its triangles again here, giving
    // six in all.
    EXPECT_EQ(geomtest::KeysOf(StoreTriangles(multi)), both);
    multi->Unref();
    // The test's own reference keeps the fan alive until here, even after the compound node is
    // released.
    fan->Unref();
}

TEST_F(GeometryNodeTest, OldDocumentsCarryABoxAndCountAfterTheNode)
{
    LcOaExGeometry *node = new LcOaExGeometry;
    node->Ref();
    // Versions 30 and 31 lie on either side of the layout change, so the same node gives two
    // different sizes.
    std::vector<unsigned char> v30 = WriteDocument(node, 30);
    std::vector<unsigned char> v31 = WriteDocument(node, 31);
    // The old layout holds the box and count too; each reads back whole.
    EXPECT_GT(v30.size(), v31.size());
    for (const auto *bytes : {&v30, &v31}) {
        int error = -1;
        LcOaBase *back = ReadDocument(*bytes, &error);
        ASSERT_NE(back, nullptr);
        // A reader that mishandled the extra box and count could still return a node, so the
        // stream error is checked as well.
        EXPECT_EQ(error, 0);
        EXPECT_EQ(back->GetType(), LcOaExGeometry::GetClassType());
        back->Unref();
    }
    node->Unref();
}

TEST_F(GeometryNodeTest, GeometryAttributesNeedAResultAndANewEnoughDocument)
{
    LcOaExGeometry *node = new LcOaExGeometry;
    node->Ref();
    LcOaExGeometryAttribute *empty = new LcOaExGeometryAttribute;
    node->AddAttribute(empty);
    // Starts at 1 so that the 0 expected below can come only from WriteDocument.
    int ok = 1;
    WriteDocument(node, 72, &ok);
    EXPECT_EQ(ok, 0);

    LcOaGeometryResult *result = new LcOaGeometryResult(
        new ZuglTriStripSet, LcLVec3f(1, 2, 3), 7, LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), 1.0, 0);
    // Only the result is new: the same node and attribute at the same version can now be written.
    empty->SetResult(result);
    std::vector<unsigned char> bytes = WriteDocument(node, 72);
    int error = -1;
    LcOaBase *back = ReadDocument(bytes, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, 0);
    LcOaExGeometry *read = static_cast<LcOaExGeometry *>(back);
    ASSERT_EQ(read->GetNumAttributes(), 1);
    auto *attribute = static_cast<LcOaExGeometryAttribute *>(read->GetAttribute(0));
    ASSERT_NE(attribute->GetResult(), nullptr);
    // The count of 7 shows that the result itself went through the document, not just an attribute
    // of the right type.
    EXPECT_EQ(attribute->GetResult()->GetCount(), 7u);
    back->Unref();
    node->Unref();
}
