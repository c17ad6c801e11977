// Geometry references written for documents before version 23: in the old
// node layout under the geometry's old class name; before version 20 a
// strip set with strip indices becomes one substitute (made once per
// reference) of strips addressing their vertices directly, with the same
// triangles and the original's box, offset, scale and checksum; line sets
// pass from version 9 on and become an empty strip set before it.

#include <vector>

#include "../partition/PartitionTestSupport.h"
#include "archive/LcOaArchive.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "shape/LcOaEarlyGeometry.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglTriStripSet.h"
#include "trimesh/LcOgTriMesh.h"

using namespace parttest;

namespace
{

// The first result of a store fed by feed (held by the caller), or null.
template <class Feed>
ZuglGeomRef *StoreResult(Feed feed)
{
    LcOaGeometryImpl store;
    store.Begin();
    feed(&store);
    store.End();
    if (store.GetResult().Size() < 1)
        return nullptr;
    ZuglGeomRef *ref = store.GetResult()[0]->GetGeomRef();
    ref->Ref();
    return ref;
}

// A bumpy grid away from the origin: strips whose vertices are shared
// through strip indices, stored with an offset.
ZuglGeomRef *GridRef()
{
    return StoreResult([](LcOaGeometryImpl *store) {
        constexpr int n = 6;
        store->BeginMesh(0, n * n);
        auto at = [](int i, int j) { return LcLPos3f(10 + i, 20 + j, 30 + ((i * 7 + j * 3) % 5) * 0.25); };
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 0; j + 1 < n; ++j)
                for (const LcLPos3f &p :
                     {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                    store->TriangleVertex(p);
    });
}

ZuglGeomRef *LineRef()
{
    return StoreResult([](LcOaGeometryImpl *store) {
        store->LineStripVertex(LcLPos3f(0, 0, 0));
        store->LineStripVertex(LcLPos3f(1, 0, 0));
        store->LineStripVertex(LcLPos3f(1, 1, 0));
        store->SeqEnd();
    });
}

int Triangles(const ZuglGeometry *geometry)
{
    LcOgTriMesh mesh;
    LcOaGeometryImpl::MakeMesh(geometry, &mesh);
    return mesh.GetNumTris();
}

// ref written twice at version, then read back: the two nodes read (held
// by the caller) and the stream's error.
std::vector<ZuglNode *> WriteTwiceAndRead(ZuglGeomRef *ref, int version, int *error)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        EXPECT_EQ(archive.SetWriteVersion(version), 1);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        LcOaEarlyGeometry::Write(&archive, ref);
        LcOaEarlyGeometry::Write(&archive, ref);
        EXPECT_EQ(archive.GetError(), 0);
        EXPECT_EQ(archive.EndWrite(), 1);
    }
    std::vector<unsigned char> bytes(buffer.GetAlignedBuffer(),
                                     buffer.GetAlignedBuffer() + buffer.GetAlignedUsed());
    std::vector<ZuglNode *> nodes;
    LcUStreamBuffer in;
    in.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&in);
    EXPECT_EQ(archive.BeginRead(0), 1);
    for (int i = 0; i < 2; ++i) {
        ZuglNode *node = ZuglNode::Read(archive.GetReadStream());
        if (node)
            node->Ref();
        nodes.push_back(node);
    }
    *error = archive.GetReadStream()->GetError();
    archive.EndRead(1);
    return nodes;
}

class EarlyGeometryWrite : public PartitionTest
{};

} // namespace

TEST_F(EarlyGeometryWrite, StripsWithIndicesBecomeOneSubstituteBeforeVersion20)
{
    ZuglGeomRef *box = GridRef();
    ASSERT_NE(box, nullptr);
    const auto *strips = dynamic_cast<const ZuglTriStripSet *>(box->LoadedGeometry());
    ASSERT_NE(strips, nullptr);
    ASSERT_GT(strips->StripIndices().GetNum(), 0);
    ASSERT_NE(box->GetUserOffset()[0], 0.0);
    box->SetUserChecksum(0x5eedu);
    EXPECT_FALSE(LcOaEarlyGeometry::CanHold(strips, 19));
    EXPECT_TRUE(LcOaEarlyGeometry::CanHold(strips, 20));

    for (int version : {22, 19, 5}) {
        SCOPED_TRACE(version);
        int error = -1;
        std::vector<ZuglNode *> nodes = WriteTwiceAndRead(box, version, &error);
        EXPECT_EQ(error, 0);
        ASSERT_NE(nodes[0], nullptr);
        // The second reference names the one written first.
        EXPECT_EQ(nodes[1], nodes[0]);
        ASSERT_TRUE(nodes[0]->IsOfType(ZuglGeomRef::GetClassType()));
        ZuglGeomRef *back = static_cast<ZuglGeomRef *>(nodes[0]);
        const auto *read = dynamic_cast<const ZuglTriStripSet *>(back->LoadedGeometry());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Triangles(read), Triangles(strips));
        EXPECT_EQ(Triangles(read), 50);
        // From version 20 the strips keep their indices; before, the
        // substitute's address the vertices directly.
        EXPECT_EQ(read->StripIndices().GetNum() > 0, version >= 20);
        const ZuglBox3f readBox = read->GetBoundingBox(), ownBox = strips->GetBoundingBox();
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(readBox.GetMin()[k], ownBox.GetMin()[k]);
            EXPECT_FLOAT_EQ(readBox.GetMax()[k], ownBox.GetMax()[k]);
            EXPECT_EQ(back->GetUserOffset()[k], box->GetUserOffset()[k]);
        }
        EXPECT_EQ(back->GetUserScale(), box->GetUserScale());
        // The checksum is stored from version 5 on.
        EXPECT_EQ(back->GetUserChecksum(), 0x5eedu);
        for (ZuglNode *node : nodes)
            if (node)
                node->Unref();
    }
    box->Unref();
}

TEST_F(EarlyGeometryWrite, LineSetsPassFromVersionNineAndAreEmptiedBefore)
{
    ZuglGeomRef *line = LineRef();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(dynamic_cast<const ZuglLineStripSet *>(line->LoadedGeometry()), nullptr);
    for (int version : {9, 8}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(LcOaEarlyGeometry::CanHold(line->LoadedGeometry(), version), version >= 9 ? 1 : 0);
        int error = -1;
        std::vector<ZuglNode *> nodes = WriteTwiceAndRead(line, version, &error);
        EXPECT_EQ(error, 0);
        ASSERT_NE(nodes[0], nullptr);
        ASSERT_TRUE(nodes[0]->IsOfType(ZuglGeomRef::GetClassType()));
        const ZuglGeometry *read = static_cast<ZuglGeomRef *>(nodes[0])->LoadedGeometry();
        ASSERT_NE(read, nullptr);
        if (version >= 9) {
            ASSERT_NE(dynamic_cast<const ZuglLineStripSet *>(read), nullptr);
            EXPECT_EQ(static_cast<const ZuglLineStripSet *>(read)->GetNumStrips(), 1);
        } else {
            ASSERT_NE(dynamic_cast<const ZuglTriStripSet *>(read), nullptr);
            EXPECT_EQ(static_cast<const ZuglTriStripSet *>(read)->GetNumStrips(), 0);
        }
        for (ZuglNode *node : nodes)
            if (node)
                node->Unref();
    }
    line->Unref();
}

TEST_F(EarlyGeometryWrite, AReferenceWithoutGeometryFailsTheStream)
{
    ZuglGeomRef *empty = new ZuglGeomRef;
    empty->Ref();
    LcUStreamBuffer buffer;
    LcOaArchive archive(&buffer);
    ASSERT_EQ(archive.SetWriteVersion(19), 1);
    ASSERT_EQ(archive.BeginWrite(0), 1);
    LcOaEarlyGeometry::Write(&archive, empty);
    EXPECT_EQ(archive.GetError(), (int)LcUStream::eWRITE_METHOD_FAILED);
    archive.EndWrite();
    empty->Unref();
}
