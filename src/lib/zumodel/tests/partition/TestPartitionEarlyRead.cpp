// Partition documents of version 28, written here field by field as such
// documents hold them: the graph, the run paths stored as node paths (by
// which core shape records name their run path), the compact fragments
// stored ahead of the others and the runtime hierarchy numbering both read
// back into a partition that draws the same triangles. Bad counts, table
// positions beyond the stored paths and every truncation are refused. A
// partition read from such a document keeps its compact fragments when
// today's writer writes it again, ahead of the others.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../shape/EarlyObjectWriter.h"
#include "PartitionTestSupport.h"
#include "TkTestFuzzSeeds.h"
#include "archive/LcOaArchive.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaExTextAttribute.h"
#include "name/LcOaName.h"
#include "node/LcOcTraversable.h"
#include "object/LcOaBaseVector.h"
#include "string/LcUWideStringBuffer.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "hierarchy/LcOaCoreStream.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglVertexArray.h"
#include "vertex/ZuglCoordSet.h"
#include "vertex/ZuglNormalSet.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaTempPath.h"
#include "shape/LcOaRunPath.h"
#include "transform/LcOaRunTranslation.h"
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
            if (m_uncompressed)
                archive.SetCompressed(0);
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
    // With readVersion, the document is read as one of that version (for
    // versions the archive no longer writes).
    static LcOaPartition *ReadDocument(const std::vector<unsigned char> &bytes, int *error,
                                       int readVersion = -1)
    {
        LcUStreamBuffer buffer;
        buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                         LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&buffer);
        if (!archive.BeginRead(0)) {
            *error = archive.GetReadStream()->GetError();
            return nullptr;
        }
        if (readVersion >= 0)
            archive.GetReadStream()->SetCurrentReadVersion(readVersion);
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
    // Documents written without compression, so that damage reaches the
    // readers instead of the decompressor.
    int m_uncompressed = 0;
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

namespace
{

// How a hand-written document before version 28 is damaged.
enum class EarlyDamage
{
    eNONE,
    eGROUP_IN_LEAF,
    eSHAPE_TWICE,
    eSHAPE_AT_ROOT
};

class PartitionEarlierReadTest : public PartitionEarlyReadTest
{
protected:
    // A core shape record of the version, its run path stored as a node
    // path and its geometry in the old form below version 23.
    void WriteOldShape(LcUWriteStream *stream, int version, const LcOaFragment *fragment, const void *object)
    {
        WriteEarly(
            stream, "LcOaCoreShape",
            [=](LcUWriteStream *s) {
                s->WriteDouble(1.0);
                s->WriteNat32(1);
                s->WriteBitfield(0x1u << 2);
                s->WriteNat32(0x2u);
                const LcOaTempPath path(static_cast<const LcOaPathLink *>(fragment->GetFragPath()));
                WriteEarly(s, "LcOaRunPath", [path](LcUWriteStream *p) { path.WriteContents(p); });
                LcOaBase::Write(s, nullptr);
                ZuglNode::Write(s, nullptr);
                if (version >= 23)
                    ZuglNode::Write(s, fragment->GetGeomRef());
                else
                    ZuglNode::WriteTK3(s, fragment->GetGeomRef(),
                                       fragment->GetGeomRef()->LoadedGeometry()->GetType());
            },
            object);
    }

    // With compact, one compact fragment (a third shape on the first
    // instance) and the once-compacted flag.
    // layout: the record's own version when the stream's is another (the
    // archive writes no version below 3).
    std::vector<unsigned char> WriteOldDocument(int version, EarlyDamage damage = EarlyDamage::eNONE,
                                                bool compact = false, int layout = -1)
    {
        if (layout < 0)
            layout = version;
        static int shapeTokens[2];
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            if (m_uncompressed)
                archive.SetCompressed(0);
            EXPECT_EQ(archive.SetWriteVersion(version), 1);
            EXPECT_EQ(archive.BeginWrite(0), 1);
            // Objects in the layout of their own version, under the header
            // of the stream's.
            archive.SetFormatVersion(layout);
            WriteEarly(
                &archive, "LcOaPartition",
                [&](LcUWriteStream *s) {
                    static_cast<const LcOaGroup *>(m_partition)->LcOaGroup::WriteContents(s);
                    s->WriteEnum(2);
                    // The runtime hierarchy: a group holding a leaf of both
                    // shapes.
                    auto leaf = [&](LcUWriteStream *g) {
                        WriteEarly(g, "LcOa_LcOcStaticLeaf", [&](LcUWriteStream *l) {
                            l->WriteInt32(2);
                            WriteOldShape(l, version, m_fragments[0], &shapeTokens[0]);
                            if (damage == EarlyDamage::eGROUP_IN_LEAF)
                                WriteEarly(l, "LcOa_LcOcStaticGroup",
                                           [](LcUWriteStream *e) { e->WriteInt32(0); });
                            else
                                WriteOldShape(l, version, m_fragments[1],
                                              &shapeTokens[damage == EarlyDamage::eSHAPE_TWICE ? 0 : 1]);
                        });
                    };
                    if (damage == EarlyDamage::eSHAPE_AT_ROOT)
                        WriteOldShape(s, version, m_fragments[0], &shapeTokens[0]);
                    else
                        WriteEarly(s, "LcOa_LcOcStaticGroup", [&](LcUWriteStream *g) {
                            g->WriteInt32(1);
                            leaf(g);
                        });
                    s->WriteInt32(0);
                    for (int k = 0; k < 3; ++k)
                        s->WriteFloat(0.5);
                    s->WriteNat32(0);
                    s->WriteInt32(compact ? 1 : 0);
                    if (compact)
                        WriteOldShape(s, version, m_fragments[0], nullptr);
                    s->WriteBoolean(compact);
                    if (layout >= 2 && layout < 22) {
                        const unsigned short name[] = {'O', 'l', 'd', 0};
                        s->WriteWideString(name);
                        s->WriteWideString(name);
                    }
                    if (layout >= 3) {
                        s->WriteString("older writer");
                        s->WriteEnum((unsigned)version);
                    }
                    if (layout >= 5) {
                        s->WriteEnum(2);
                        s->WriteEnum(0);
                    }
                },
                m_partition);
            EXPECT_EQ(archive.EndWrite(), 1);
        }
        EarlyBodies().clear();
        const unsigned char *data = buffer.GetAlignedBuffer();
        return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
    }
};

} // namespace

TEST_F(PartitionEarlierReadTest, DocumentsBeforeVersion28ReadTheirHierarchyOfObjects)
{
    for (int version : {24, 20, 5, 3}) {
        SCOPED_TRACE(version);
        const std::vector<unsigned char> written = WriteOldDocument(version);
        std::vector<unsigned char> bytes = written;
        if (version == 20) {
            bytes =
                TkTestSeedBytes(TkTestFuzzCorpus("FuzzPartitionRead") + "handwritten-partition-v20", written);
            EXPECT_EQ(bytes, written);
        }
        int error = -1;
        LcOaPartition *back = ReadDocument(bytes, &error);
        EXPECT_EQ(error, 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetUsage(), 2);
        EXPECT_EQ(back->GetLinearUnits(), version >= 5 ? 2 : 0);
        EXPECT_EQ(back->GetAngularUnits(), 1);
        if (version < 22) {
            ASSERT_NE(back->GetUserNameEx(), nullptr);
            EXPECT_EQ(back->GetUserNameEx()[0], 'O');
        }
        ASSERT_NE(back->GetTravRoot(), nullptr);
        EXPECT_EQ(back->GetNumTris(), 2u);
        const std::vector<LcOaFragment *> fragments = Fragments(back);
        ASSERT_EQ(fragments.size(), 2u);
        EXPECT_NE(PathX(fragments[0]), PathX(fragments[1]));
        EXPECT_EQ(back->Update(), 1);
        EXPECT_EQ(Fragments(back).size(), 2u);
        EXPECT_EQ(back->GetNumTris(), 2u);
        back->Unref();
    }
}

TEST_F(PartitionEarlierReadTest, CompactFragmentsBeforeVersion28StayCompact)
{
    int error = -1;
    LcOaPartition *back = ReadDocument(WriteOldDocument(24, EarlyDamage::eNONE, true), &error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetNumCompactFrags(), 1);
    EXPECT_EQ(back->IsCompactFragsOnce(), 1);
    ASSERT_NE(back->GetCompactFrag(0), nullptr);
    // On the first instance's run path beside the hierarchy's shape.
    EXPECT_EQ(PathX(back->GetCompactFrag(0)), PathX(Fragments(back)[0]));
    back->Unref();
}

TEST_F(PartitionEarlierReadTest, BadHierarchiesBeforeVersion28AreRefused)
{
    for (EarlyDamage damage :
         {EarlyDamage::eGROUP_IN_LEAF, EarlyDamage::eSHAPE_TWICE, EarlyDamage::eSHAPE_AT_ROOT}) {
        SCOPED_TRACE((int)damage);
        int error = 0;
        LcOaPartition *back = ReadDocument(WriteOldDocument(24, damage), &error);
        EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
        if (back)
            back->Unref();
    }
    const std::vector<unsigned char> bytes = WriteOldDocument(20);
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (long)cut);
        int error = 0;
        LcOaPartition *back = ReadDocument(part, &error);
        EXPECT_EQ(back, nullptr) << cut;
        if (back)
            back->Unref();
    }
}

namespace
{

const unsigned short kPdsClass[] = {'L', 'c', 'O', 'p', 'P', 'D', 'S', 'A', 't',
                                    't', 'r', 'i', 'b', 'u', 't', 'e', 0};
const unsigned short kPartName[] = {'P', 'u', 'm', 'p', 0};

std::u16string Wide(const unsigned short *s)
{
    std::u16string out;
    for (; s && *s; ++s)
        out.push_back((char16_t)*s);
    return out;
}

} // namespace

// The first documents kept component data as name attributes: read at
// versions 1 and 2 they become text attributes of the class
// "LcOpDgnPDSAttrib", except those of the class "LcOpPDSAttribute".
TEST_F(PartitionEarlierReadTest, VersionsOneAndTwoTurnNameAttributesIntoComponentData)
{
    LcOaNode *geometry = m_partition->GetChildren()[1];
    LcOaExNameAttribute *converted = new LcOaExNameAttribute(kPartName);
    converted->SetClassNameEx(new LcOaName("LcOpDgnName", nullptr));
    geometry->AddAttribute(converted);
    LcOaExNameAttribute *kept = new LcOaExNameAttribute(kPartName);
    kept->SetClassNameEx(new LcOaName(kPdsClass, "LcOpPDSAttribute"));
    geometry->AddAttribute(kept);
    for (int version : {2, 1}) {
        SCOPED_TRACE(version);
        int error = -1;
        LcOaPartition *back =
            ReadDocument(WriteOldDocument(3, EarlyDamage::eNONE, false, version), &error, version);
        EXPECT_EQ(error, 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetFileVersion(), version);
        EXPECT_TRUE(back->GetCreator().empty());
        EXPECT_EQ(back->GetLinearUnits(), 0);
        const LcOaNode *node = back->GetChildren()[1];
        ASSERT_EQ(node->GetNumAttributes(), geometry->GetNumAttributes());
        const int at = node->GetNumAttributes() - 2;
        ASSERT_EQ(node->GetAttribute(at)->GetType(), LcOaExTextAttribute::GetClassType());
        LcUWideStringBuffer text;
        static_cast<LcOaTextAttribute *>(node->GetAttribute(at))->GetText(&text);
        EXPECT_EQ(Wide(text.GetString()), u"Pump");
        ASSERT_NE(node->GetAttribute(at)->GetClassNameEx(), nullptr);
        EXPECT_STREQ(node->GetAttribute(at)->GetClassNameEx()->GetInternalName(), "LcOpDgnPDSAttrib");
        LcUWideStringBuffer classUser;
        node->GetAttribute(at)->GetClassUserName(&classUser);
        EXPECT_EQ(Wide(classUser.GetString()), u"Component Data");
        EXPECT_EQ(node->GetAttribute(at + 1)->GetType(), LcOaExNameAttribute::GetClassType());
        back->Unref();
    }
}

// Corrupted bytes anywhere in early documents are refused or read, never a
// crash, a leak or a double free (the sanitizers watch). The header line
// refuses the stream: 16 in the stream's own words and at its end, 14 in
// the format word; the zero padding after it is checked (15). In the body
// a damaged byte either refuses the document with a status or changes a
// value only: the partition reads with every fragment and updates.
TEST_F(PartitionEarlierReadTest, CorruptedEarlyDocumentsAreSafe)
{
    m_uncompressed = 1;
    for (const std::vector<unsigned char> &good :
         {WriteOldDocument(20), WriteOldDocument(24, EarlyDamage::eNONE, true), WriteDocument()}) {
        int error = -1;
        LcOaPartition *whole = ReadDocument(good, &error);
        ASSERT_NE(whole, nullptr);
        const size_t fragments = Fragments(whole).size();
        whole->Unref();
        const std::string text(good.begin(), good.end());
        const size_t line = text.find('\n') + 1;
        const size_t body = (line + 7) / 8 * 8;
        // The format word follows the stream's five own words.
        size_t format = 0;
        for (int word = 0; word < 5; ++word)
            format = text.find(' ', format) + 1;
        int read = 0;
        for (size_t at = 0; at < good.size(); at += 1) {
            SCOPED_TRACE(testing::Message()
                         << "byte " << at << " of " << text.substr(format, line - format - 1));
            std::vector<unsigned char> bad = good;
            bad[at] ^= 0x5a;
            error = 0;
            LcOaPartition *back = ReadDocument(bad, &error);
            if (at < body) {
                EXPECT_EQ(back, nullptr);
                // The end of the line damaged runs the format word on
                // into the body.
                EXPECT_EQ(error, at < format || at == line - 1 ? (int)LcUStream::ePARSE_ERROR
                                 : at < line                   ? (int)LcUStream::eUNKNOWN_CONFIG
                                                               : (int)LcUStream::eMALFORMED_DATA);
            } else if (!back) {
                EXPECT_NE(error, 0);
            } else {
                EXPECT_EQ(error, 0);
                EXPECT_EQ(Fragments(back).size(), fragments);
                EXPECT_EQ(back->Update(), 1);
                EXPECT_EQ(Fragments(back).size(), fragments);
                ++read;
            }
            if (back)
                back->Unref();
        }
        // Most bytes hold values, not structure.
        EXPECT_GT(read, (int)good.size() / 4);
    }
}

namespace
{

// Documents of the first layout (version 0), written field by field: every
// node followed by a modification record and every group's children by
// another, names after each node's own part, transforms with a matrix of the
// time, and core shape records that carry their geometry's box and scale and
// name their run path by a path object starting at the partition. The
// archive writes no document older than version 3: the header is renamed.
class PartitionFirstLayoutTest : public PartitionEarlierReadTest
{
protected:
    // The node's part: the stored flags, the attributes and the record.
    static void WriteNodePart(LcUWriteStream *s, const LcOaNode *node, unsigned bits,
                              const std::vector<LcLVec3f> &translations = {})
    {
        node->LcOaSceneBase::WriteContents(s);
        s->WriteBitfield(bits);
        s->WriteInt32((int)translations.size());
        for (const LcLVec3f &t : translations)
            WriteEarly(s, "LcOaExTrans", [t](LcUWriteStream *a) {
                LcOaExTrans(t).LcOaTransform::WriteContents(a);
                const double unused[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
                a->WriteFloatArray(unused, 9);
                a->WriteFloatArray(unused, 3);
                WriteNames(a);
                a->WriteFloatArray(t.GetValue(), 3);
            });
        WriteEarly(s, "LcOaNodeModified", [](LcUWriteStream *r) {
            LcOaBase::Write(r, nullptr);
            LcOaBase::Write(r, nullptr);
        });
    }
    static void WriteGroupRecord(LcUWriteStream *s)
    {
        WriteEarly(s, "LcOaGroupModified", [](LcUWriteStream *r) {
            LcOaBaseVector empty;
            empty.WriteContents(r);
            empty.WriteContents(r);
        });
    }
    static void WriteNames(LcUWriteStream *s)
    {
        const unsigned short none[] = {0};
        s->WriteWideString(none);
        LcOaName::Write(s, nullptr);
    }

    void WriteGeometry(LcUWriteStream *s)
    {
        const LcOaNode *node = m_partition->GetChildren()[1];
        WriteEarly(
            s, "LcOaExGeometry",
            [node](LcUWriteStream *g) {
                WriteNodePart(g, node, 0);
                const double box[6] = {0, 0, 0, 1, 1, 0};
                for (double d : box)
                    g->WriteDouble(d);
                g->WriteNat32(1);
                WriteNames(g);
            },
            node);
    }

    // A core shape record placed by its own translation: the instance's
    // plus kOffset, which reading moves into the geometry's offset. With
    // pathNode, the run path names that one node instead of the fragment's.
    void WriteFirstShape(LcUWriteStream *stream, const LcOaFragment *fragment,
                         const ZuglNode *pathNode = nullptr)
    {
        WriteEarly(stream, "LcOaCoreShape", [=](LcUWriteStream *s) {
            for (int k = 0; k < 6; ++k)
                s->WriteDouble(99.0);
            s->WriteDouble(1.0);
            s->WriteNat32(1);
            s->WriteBitfield(0);
            s->WriteNat32(0x2u);
            const LcOaTempPath path(static_cast<const LcOaPathLink *>(fragment->GetFragPath()));
            WriteEarly(s, "LcOaPath", [path, pathNode](LcUWriteStream *p) {
                if (!pathNode) {
                    path.WriteContents(p);
                    return;
                }
                p->WriteInt32(1);
                ZuglNode::Write(p, pathNode);
            });
            const double box[6] = {0, 0, 0, 1, 1, 0};
            for (double d : box)
                s->WriteDouble(d);
            s->WriteDouble(0.5);
            LcOaRunTranslation *placed =
                new LcOaRunTranslation(LcLVec3f(PathX(fragment) + kOffset[0], kOffset[1], kOffset[2]));
            placed->Ref();
            LcOaBase::Write(s, placed);
            // Freed before the document ends: the stream forgets its address,
            // which the next shape's translation may be given.
            s->RemoveObject(placed);
            placed->Unref();
            ZuglNode::Write(s, nullptr);
            s->WriteBoolean(1);
            ZuglNode::WriteTK3(s, fragment->GetGeomRef(),
                               fragment->GetGeomRef()->LoadedGeometry()->GetType());
        });
    }

    // The partition (its insert flag set) holding the moved group and the
    // triangle, a runtime hierarchy of a group, a leaf and both shapes.
    // With cycle, the moved group also lists the partition among its
    // children. With secondPath, the second shape's run path names that
    // node alone: one the first shape's record stored before it.
    std::vector<unsigned char> WriteFirstDocument(bool cycle = false, const ZuglNode *secondPath = nullptr)
    {
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            archive.SetCompressed(0);
            EXPECT_EQ(archive.SetWriteVersion(3), 1);
            EXPECT_EQ(archive.BeginWrite(0), 1);
            archive.SetFormatVersion(0);
            const LcOaNode *moved = m_partition->GetChildren()[0];
            WriteEarly(
                &archive, "LcOaPartition",
                [&](LcUWriteStream *s) {
                    WriteNodePart(s, m_partition, 0x1u << 18);
                    s->WriteInt32(2);
                    WriteEarly(
                        s, "LcOaExGroup",
                        [&](LcUWriteStream *g) {
                            WriteNodePart(g, moved, 0, {LcLVec3f(5.0, 0.0, 0.0)});
                            g->WriteInt32(cycle ? 2 : 1);
                            WriteGeometry(g);
                            if (cycle)
                                LcOaBase::Write(g, m_partition);
                            WriteGroupRecord(g);
                            WriteNames(g);
                        },
                        moved);
                    WriteGeometry(s);
                    WriteGroupRecord(s);
                    s->WriteEnum(2);
                    WriteEarly(s, "LcOa_LcOcStaticGroup", [&](LcUWriteStream *g) {
                        g->WriteInt32(1);
                        WriteEarly(g, "LcOa_LcOcStaticLeaf", [&](LcUWriteStream *l) {
                            l->WriteInt32(2);
                            WriteFirstShape(l, m_fragments[0]);
                            WriteFirstShape(l, m_fragments[1], secondPath);
                        });
                    });
                    s->WriteInt32(0);
                    for (int k = 0; k < 3; ++k)
                        s->WriteFloat(0.5);
                    s->WriteNat32(0);
                },
                m_partition);
            EXPECT_EQ(archive.EndWrite(), 1);
        }
        EarlyBodies().clear();
        const unsigned char *data = buffer.GetAlignedBuffer();
        std::vector<unsigned char> bytes(data, data + buffer.GetAlignedUsed());
        const std::string from = "zumodel-1.4", to = "zumodel-1.2";
        auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
        EXPECT_NE(at, bytes.end());
        if (at != bytes.end())
            std::copy(to.begin(), to.end(), at);
        return bytes;
    }

    // The drawing-layer nodes the first shape's record stores: its geometry
    // (the reference to the strip set) and the strip set's coordinates and
    // normals.
    std::vector<const ZuglNode *> FirstShapeNodes() const
    {
        const ZuglGeomRef *ref = m_fragments[0]->GetGeomRef();
        const ZuglVertexArray *array = dynamic_cast<const ZuglVertexArray *>(ref->LoadedGeometry());
        EXPECT_NE(array, nullptr);
        if (!array)
            return {ref};
        EXPECT_NE(array->GetCoordSet(), nullptr);
        EXPECT_NE(array->GetNormalSet(), nullptr);
        return {ref, array->GetCoordSet(), array->GetNormalSet()};
    }

    static constexpr double kOffset[3] = {1.0, 2.0, 3.0};
};

} // namespace

TEST_F(PartitionFirstLayoutTest, FirstLayoutDocumentsMoveShapePlacementsIntoGeometryOffsets)
{
    const std::vector<unsigned char> written = WriteFirstDocument();
    const std::vector<unsigned char> bytes =
        TkTestSeedBytes(TkTestFuzzCorpus("FuzzPartitionRead") + "handwritten-partition-v0", written);
    EXPECT_EQ(bytes, written);
    int error = -1;
    LcOaPartition *back = ReadDocument(bytes, &error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->IsInsert(), 0);
    EXPECT_EQ(back->GetUsage(), 2);
    EXPECT_EQ(back->GetFileVersion(), 0);
    EXPECT_TRUE(back->GetCreator().empty());
    EXPECT_EQ(back->GetLinearUnits(), 0);
    EXPECT_EQ(back->GetNumCompactFrags(), 0);
    ASSERT_NE(back->GetTravRoot(), nullptr);
    EXPECT_EQ(back->GetNumTris(), 2u);
    const std::vector<LcOaFragment *> fragments = Fragments(back);
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_NE(PathX(fragments[0]), PathX(fragments[1]));
    for (LcOaFragment *fragment : fragments) {
        // Each shape's own placement beyond its instance's became the offset
        // of the geometry, once for the geometry both shapes share; the
        // checksum, stored by no record of the time, covers it.
        ZuglGeomRef *ref = fragment->GetGeomRef();
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref, fragments[0]->GetGeomRef());
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(ref->GetUserOffset()[k], kOffset[k]) << k;
        EXPECT_NE(ref->GetUserChecksum(), 0u);
        EXPECT_FLOAT_EQ(ref->GetUserScale(), 0.5f);
    }
    EXPECT_EQ(back->Update(), 1);
    EXPECT_EQ(Fragments(back).size(), 2u);

    // Saved at today's version, the offsets and the shared geometry stay.
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        ASSERT_EQ(archive.BeginWrite(0), 1);
        EXPECT_EQ(LcOaBase::Write(&archive, back), 1);
        ASSERT_EQ(archive.EndWrite(), 1);
    }
    back->Unref();
    const unsigned char *data = buffer.GetAlignedBuffer();
    LcOaPartition *again =
        ReadDocument(std::vector<unsigned char>(data, data + buffer.GetAlignedUsed()), &error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetNumTris(), 2u);
    const std::vector<LcOaFragment *> saved = Fragments(again);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]->GetGeomRef(), saved[1]->GetGeomRef());
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(saved[0]->GetGeomRef()->GetUserOffset()[k], kOffset[k]) << k;
    again->Unref();
}

// The offset is what keeps a shape of the first layout where it stood when
// its instance moves: the shape is placed at its offset within the instance.
TEST_F(PartitionFirstLayoutTest, MovingAnInstanceKeepsTheShapeAtItsOffset)
{
    int error = -1;
    LcOaPartition *back = ReadDocument(WriteFirstDocument(), &error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(back, nullptr);
    LcOaNode *moved = back->GetChildren()[0];
    ASSERT_EQ(moved->GetNumAttributes(), 1);
    ASSERT_EQ(moved->GetAttribute(0)->GetType(), LcOaExTrans::GetClassType());
    static_cast<LcOaExTrans *>(moved->GetAttribute(0))->SetTranslation(LcLVec3f(7.0, 0.0, 0.0));
    moved->Notify(LcOaSceneBase::eMODIFY_TRANSFORM);
    EXPECT_EQ(back->Update(), 1);
    back->GetTravRoot()->Update();
    int checked = 0;
    for (LcOaFragment *fragment : Fragments(back)) {
        LcLTransform3f placed;
        fragment->GetLocalToWorldMatrix(&placed);
        const LcLVec3f t = placed.GetTranslation();
        EXPECT_DOUBLE_EQ(t[0], PathX(fragment) + kOffset[0]);
        EXPECT_DOUBLE_EQ(t[1], kOffset[1]);
        EXPECT_DOUBLE_EQ(t[2], kOffset[2]);
        checked += PathX(fragment) == 7.0;
    }
    EXPECT_EQ(checked, 1);
    back->Unref();
}

TEST_F(PartitionFirstLayoutTest, TruncatedAndDamagedFirstLayoutDocumentsAreSafe)
{
    // Paths may name the partition while its record is being read; the graph
    // may not: a group holding the partition is refused.
    int refused = 0;
    EXPECT_EQ(ReadDocument(WriteFirstDocument(true), &refused), nullptr);
    EXPECT_EQ(refused, LcUStream::ePARSE_ERROR);

    // Nor may they name a drawing-layer node the shape before stored,
    // whatever number the drawing layer gave its class: the shape is
    // refused, and with it the hierarchy holding it.
    for (const ZuglNode *stored : FirstShapeNodes()) {
        SCOPED_TRACE(testing::Message() << "class " << ZuglNode::GetTypeName(stored->GetType()));
        refused = 0;
        EXPECT_EQ(ReadDocument(WriteFirstDocument(false, stored), &refused), nullptr);
        EXPECT_EQ(refused, LcUStream::ePARSE_ERROR);
    }

    const std::vector<unsigned char> bytes = WriteFirstDocument();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (long)cut);
        int error = 0;
        LcOaPartition *back = ReadDocument(part, &error);
        EXPECT_EQ(back, nullptr) << cut;
        if (back)
            back->Unref();
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<unsigned char> bad = bytes;
        bad[at] ^= 0x5a;
        int error = 0;
        LcOaPartition *back = ReadDocument(bad, &error);
        if (back) {
            back->Update();
            back->Unref();
        }
    }
}

namespace
{

// The partition written by today's writer at version, whole.
std::vector<unsigned char> WriteWithTodaysWriter(const LcOaPartition *partition, int version)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        EXPECT_EQ(archive.SetWriteVersion(version), 1);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        EXPECT_EQ(LcOaBase::Write(&archive, partition), 1);
        EXPECT_EQ(archive.EndWrite(), 1);
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

} // namespace

TEST_F(PartitionEarlierReadTest, CompactFragmentsAreWrittenAheadOfTheOthers)
{
    // Read from an early document: a compact fragment on the first
    // instance's run path beside the hierarchy's two.
    int error = -1;
    LcOaPartition *read = ReadDocument(WriteOldDocument(24, EarlyDamage::eNONE, true), &error);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNumCompactFrags(), 1);
    std::vector<double> placed;
    for (const LcOaFragment *fragment : Fragments(read))
        if (fragment->HasParent())
            placed.push_back(PathX(fragment));
    ASSERT_EQ(placed.size(), 2u);
    ASSERT_NE(placed[0], placed[1]);

    // Before version 28 the record keeps the compact list as it is, and a
    // document read and written again is the same.
    const std::vector<unsigned char> early = WriteWithTodaysWriter(read, 24);
    LcOaPartition *back = ReadDocument(early, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(back->GetNumCompactFrags(), 1);
    EXPECT_EQ(back->IsCompactFragsOnce(), 1);
    EXPECT_EQ(back->GetNumTris(), read->GetNumTris());
    EXPECT_EQ(WriteWithTodaysWriter(back, 24), early);
    back->Unref();

    // Version 28 numbers the compact fragment first and the hierarchy's
    // after it: the hierarchy read back holds the same two instances (a
    // numbering from 0 would put the compact one, on the first instance,
    // in the second's place).
    back = ReadDocument(WriteWithTodaysWriter(read, 28), &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(back->GetNumTris(), read->GetNumTris());
    std::vector<double> again;
    for (const LcOaFragment *fragment : Fragments(back))
        if (fragment->HasParent())
            again.push_back(PathX(fragment));
    EXPECT_EQ(again, placed);
    back->Unref();
    read->Unref();
}
