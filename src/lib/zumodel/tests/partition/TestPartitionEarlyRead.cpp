// Partition documents of version 28, written here field by field as such
// documents hold them: the graph, the run paths stored as node paths (by
// which core shape records name their run path), the compact fragments
// stored ahead of the others and the runtime hierarchy numbering both read
// back into a partition that draws the same triangles. Bad counts, table
// positions beyond the stored paths and every truncation are refused.

#include <functional>
#include <string>
#include <vector>

#include "../shape/EarlyObjectWriter.h"
#include "PartitionTestSupport.h"
#include "TkTestFuzzSeeds.h"
#include "archive/LcOaArchive.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "hierarchy/LcOaCoreStream.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaTempPath.h"
#include "shape/LcOaRunPath.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"

using namespace parttest;

namespace
{

// A geometry node holding one triangle of the geometry store.
LcOaExGeometry *StoredTriangle()
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(0, 3);
    for (const LcLPos3f &p : {LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0)})
        store.TriangleVertex(p);
    store.End();
    LcOaExGeometry *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    return node;
}

// What a hand-written document changes from the good one.
struct Damage
{
    int pathCount = -2;     // stored run path count (-2: the right one)
    int compactCount = -2;  // compact fragment count (-2: the right one)
    unsigned pathIndex = 0; // added to the second fragment's table position
};

class PartitionEarlyReadTest : public PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        // Two instances of one stored triangle, one moved.
        LcOaExGeometry *triangle = StoredTriangle();
        LcOaExGroup *moved = new LcOaExGroup;
        moved->AddAttribute(Translation(5.0, 0.0, 0.0));
        moved->AddChild(triangle);
        m_partition->AddChild(moved);
        m_partition->AddChild(triangle);
        ASSERT_EQ(m_partition->Update(), 1);
        m_fragments = Fragments(m_partition);
        ASSERT_EQ(m_fragments.size(), 2u);
    }

    // One core shape record of version 28 naming its run path by position.
    void WriteShape(LcUWriteStream *stream, const LcOaFragment *fragment, unsigned position)
    {
        WriteEarly(stream, "LcOaCoreShape", [=](LcUWriteStream *s) {
            s->WriteDouble(1.0);
            s->WriteNat32(1);
            s->WriteBitfield(0x1u << 2);
            s->WriteNat32(0x2u);
            s->WriteNat32(position);
            LcOaBase::Write(s, nullptr);
            ZuglNode::Write(s, nullptr);
            ZuglNode::Write(s, fragment->GetGeomRef());
        });
    }

    // The root partition's record as a document of version 28 keeps it.
    // The run paths are stored in reverse order, so that positions and
    // instances differ; the first fragment is a compact one.
    std::vector<unsigned char> WriteDocument(const Damage &damage = {})
    {
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            EXPECT_EQ(archive.SetWriteVersion(28), 1);
            EXPECT_EQ(archive.BeginWrite(0), 1);
            WriteEarly(
                &archive, "LcOaPartition",
                [&](LcUWriteStream *s) {
                    static_cast<const LcOaNode *>(m_partition)->LcOaNode::WriteContents(s);
                    // The graph, then the run paths by their node paths.
                    s->WriteInt32((int)m_partition->GetChildren().size());
                    for (const LcOaNode *child : m_partition->GetChildren())
                        LcOaBase::Write(s, child);
                    s->WriteInt32(damage.pathCount != -2 ? damage.pathCount : 2);
                    for (int i = 1; i >= 0; --i)
                        LcOaTempPath(static_cast<const LcOaPathLink *>(m_fragments[(size_t)i]->GetFragPath()))
                            .WriteContents(s);
                    // The compact fragments, then the others.
                    s->WriteInt32(damage.compactCount != -2 ? damage.compactCount : 1);
                    WriteShape(s, m_fragments[0], 1);
                    s->WriteBoolean(1);
                    s->WriteInt32(1);
                    WriteShape(s, m_fragments[1], 0 + damage.pathIndex);
                    // The runtime hierarchy: a group of both fragments.
                    s->WriteEnum(LcOaCoreStream::eGROUP);
                    s->WriteInt32(2);
                    for (unsigned i = 0; i < 2; ++i) {
                        s->WriteEnum(LcOaCoreStream::eSHAPE);
                        s->WriteNat32(i);
                    }
                    // Usage, lights, ambient, a spare word, creator, file
                    // version and units.
                    s->WriteEnum(1);
                    s->WriteInt32(0);
                    for (int k = 0; k < 3; ++k)
                        s->WriteFloat(0.25);
                    s->WriteNat32(0);
                    s->WriteString("early writer");
                    s->WriteEnum(28);
                    s->WriteEnum(3);
                    s->WriteEnum(1);
                },
                m_partition);
            EXPECT_EQ(archive.EndWrite(), 1);
        }
        EarlyBodies().clear();
        const unsigned char *data = buffer.GetAlignedBuffer();
        return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
    }

    // The partition read back (one reference, the caller's), or null.
    static LcOaPartition *ReadDocument(const std::vector<unsigned char> &bytes, int *error)
    {
        LcUStreamBuffer buffer;
        buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                         LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&buffer);
        if (!archive.BeginRead(0))
            return nullptr;
        LcOaBase *root = LcOaBase::ReadChecked(archive.GetReadStream(), LcOaPartition::GetClassType());
        if (root)
            root->Ref();
        *error = archive.GetReadStream()->GetError();
        if (!archive.EndRead(1) && root) {
            root->Unref();
            return nullptr;
        }
        return static_cast<LcOaPartition *>(root);
    }

    std::vector<LcOaFragment *> m_fragments;
};

// The translation of the fragment's run path.
double PathX(const LcOaFragment *fragment)
{
    LcLTransform3f t;
    int reverses = 0;
    t.MakeIdentity();
    static_cast<const LcOaRunPath *>(fragment->GetFragPath())->LocalToWorldMatrix(&t, &reverses);
    return t.GetTranslation()[0];
}

} // namespace

TEST_F(PartitionEarlyReadTest, Version28DocumentsReadTheirRunPathsAndCompactFragments)
{
    const std::vector<unsigned char> written = WriteDocument();
    const std::vector<unsigned char> bytes =
        TkTestSeedBytes(TkTestFuzzCorpus("FuzzPartitionRead") + "handwritten-partition-v28", written);
    EXPECT_EQ(bytes, written);
    int error = -1;
    LcOaPartition *back = ReadDocument(bytes, &error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetUsage(), 1);
    EXPECT_EQ(back->GetLinearUnits(), 3);
    EXPECT_EQ(back->GetAngularUnits(), 1);
    EXPECT_EQ(back->GetNumTris(), 2u);
    EXPECT_EQ(back->GetNumCompactFrags(), 0);
    EXPECT_EQ(back->IsCompactFragsOnce(), 0);
    // Each record found the run path of the instance stored at its
    // position: the compact one (position 1, the first path written from
    // the second fragment) and the other (position 0).
    const std::vector<LcOaFragment *> fragments = Fragments(back);
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_EQ(PathX(fragments[0]), PathX(m_fragments[0]));
    EXPECT_EQ(PathX(fragments[1]), PathX(m_fragments[1]));
    EXPECT_NE(PathX(fragments[0]), PathX(fragments[1]));
    // Nothing is pending: an update generates nothing.
    EXPECT_EQ(back->Update(), 1);
    EXPECT_EQ(Fragments(back).size(), 2u);
    EXPECT_EQ(back->GetNumTris(), 2u);
    back->Unref();
}

TEST_F(PartitionEarlyReadTest, BadVersion28DocumentsAreRefused)
{
    struct Case
    {
        const char *what;
        Damage damage;
    } cases[] = {
        {"negative run path count", {-1, -2, 0}},
        {"too few run paths for the positions", {1, -2, 0}},
        {"negative compact count", {-2, -1, 0}},
        {"position beyond the table", {-2, -2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int error = 0;
        LcOaPartition *back = ReadDocument(WriteDocument(c.damage), &error);
        EXPECT_NE(error, 0);
        if (back)
            back->Unref();
    }
    // Every truncation of a good document fails without a crash or a leak.
    const std::vector<unsigned char> bytes = WriteDocument();
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (long)cut);
        int error = 0;
        LcOaPartition *back = ReadDocument(part, &error);
        EXPECT_EQ(back, nullptr) << cut;
        if (back)
            back->Unref();
    }
}
