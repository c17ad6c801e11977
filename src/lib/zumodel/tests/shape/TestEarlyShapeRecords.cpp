// Core shape records of early documents and the drawing classes they hold:
// materials, appearances, triangle strip sets and vertex sets of the early
// layouts, written here field by field as those documents hold them, read
// into today's nodes; run paths named by a table position (versions 28 to
// 31) or by a stored path of nodes (before 28); bad bitfields, wrong classes,
// strips beyond their vertices and truncations refused.

#include <functional>
#include <string>
#include <vector>

#include "../partition/PartitionTestSupport.h"
#include "EarlyObjectWriter.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "archive/LcOaArchive.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "object/LcOaBase.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaTempPath.h"
#include "object/LcOaBaseStreamContext.h"
#include "shape/LcOaCoreShape.h"
#include "shape/LcOaEarlyShapeClasses.h"
#include "shape/LcOaRunPath.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUWriteStream.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"

using namespace parttest;

namespace
{

// Three singles with no alpha. The early layouts have no field names, so the number and order of
// the values written are what the reader goes by.
void WriteColor(LcUWriteStream *s, float r, float g, float b)
{
    s->WriteSingle(r);
    s->WriteSingle(g);
    s->WriteSingle(b);
}

// The four colours stand in the order ambient, diffuse, specular, emissive, and the last two
// singles are shininess and transparency; the reading test finds them back in these places. The
// values differ from one another so that a swapped field shows.
void WriteMaterial(LcUWriteStream *stream, float transparency)
{
    WriteEarly(stream, "LcOa_csMaterial", [=](LcUWriteStream *s) {
        // This single and the three shorts further down are not looked for in the node read, but
        // they must be written: leaving one out would shift the fields after it.
        s->WriteSingle(7.0f);
        WriteColor(s, 0.1f, 0.2f, 0.3f);
        WriteColor(s, 0.4f, 0.5f, 0.6f);
        WriteColor(s, 0.7f, 0.8f, 0.9f);
        WriteColor(s, 0.0f, 0.5f, 1.0f);
        for (int i = 0; i < 3; ++i)
            s->WriteInt16((short)(i - 1));
        s->WriteSingle(0.25f);
        s->WriteSingle(transparency);
    });
}

// An appearance of the given bitfields; fields lacking 0x1000000 holds a
// material (or what material writes instead), lacking 0x2000000 a second
// material, lacking 0x200 a Boolean, lacking 0x400 an enumeration.
void WriteAppearance(LcUWriteStream *stream, unsigned fields, unsigned second,
                     const std::function<void(LcUWriteStream *)> &material = nullptr)
{
    // Captured by value, because EarlyBodies keeps the body until Write clears the list, after
    // this call has returned.
    WriteEarly(stream, "LcOa_csAppearance", [=](LcUWriteStream *s) {
        s->WriteBitfield(fields);
        s->WriteBitfield(second);
        // A set bit means that the field is absent from the stream. 0xfcfff9ff lacks 0x1000000,
        // 0x2000000, 0x200 and 0x400 and so writes all four optional fields; 0xffffffff writes
        // none.
        if (!(fields & 0x1000000u)) {
            if (material)
                material(s);
            else
                WriteMaterial(s, 0.5f);
        }
        // Opaque, unlike the first material's 0.5, so that a reader keeping the wrong one of the
        // two is noticed.
        if (!(fields & 0x2000000u))
            WriteMaterial(s, 0.0f);
        if (!(fields & 0x200u))
            s->WriteBoolean(1);
        if (!(fields & 0x400u))
            s->WriteEnum(2);
    });
}

// A unit quad as one strip of four vertices (two triangles); stripLength
// says how many vertices the strip claims.
void WriteStripSet(LcUWriteStream *stream, int stripLength = 4, bool coordsAsMaterial = false)
{
    // The slots come in a fixed order: the leading enumerations and count, then coordinates,
    // normals, colours, five empty slots, and last the strip lengths. The coordinates precede the
    // strips, so a reader can hold the lengths against the number of vertices.
    WriteEarly(stream, "LcOa_csTriStripSet", [=](LcUWriteStream *s) {
        s->WriteEnum(1);
        s->WriteInt32(0);
        for (int i = 0; i < 3; ++i)
            s->WriteEnum(0);
        // Puts an object of a wrong but known class into the coordinate slot, which the reader
        // must refuse with eWRONG_ENTRY.
        if (coordsAsMaterial) {
            WriteMaterial(s, 0.0f);
        } else {
            WriteEarly(s, "LcOa_csCoordSet3f", [](LcUWriteStream *c) {
                // Four points of three values each; the count written is in points, the array
                // length in singles, so 4 goes with 12.
                const float v[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
                c->WriteInt32(4);
                c->WriteSingleArray(v, 12);
            });
        }
        WriteEarly(s, "LcOa_csNormalSet3f", [](LcUWriteStream *c) {
            const float v[] = {0, 0, 1};
            c->WriteInt32(1);
            c->WriteSingleArray(v, 3);
        });
        WriteEarly(s, "LcOa_csColorSet4f", [](LcUWriteStream *c) {
            // Two colours of four components, so the count 2 goes with 8 singles.
            const float v[] = {1, 0, 0, 1, 0, 1, 0, 1};
            c->WriteInt32(2);
            c->WriteSingleArray(v, 8);
        });
        // An unused slot still takes its place in the stream, as a null object with entry 0. The
        // set read back has no texture coordinates.
        s->WriteObjectExt(nullptr, 0, nullptr);
        for (int i = 0; i < 4; ++i)
            s->WriteObjectExt(nullptr, 0, nullptr);
        s->WriteEnum(0);
        // A strip of n vertices gives n - 2 triangles: the default 4 gives the two triangles of
        // the quad, while 5 asks for a vertex that the four coordinates do not have.
        const int lengths[] = {stripLength};
        s->WriteInt32(1);
        s->WriteInt32Array(lengths, 1);
    });
}

// Runs body on an archive of the given version and returns the finished bytes. The archive lives
// in an inner scope, so it is ended and destroyed before the buffer is read.
std::vector<unsigned char> Write(int version, const std::function<void(LcOaArchive &)> &body)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        // Uncompressed, so that truncation and damage reach the readers.
        archive.SetCompressed(0);
        // Version and compression are set before BeginWrite, so that they hold for the document
        // from its start.
        EXPECT_EQ(archive.SetWriteVersion(version), 1);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        body(archive);
        EXPECT_EQ(archive.EndWrite(), 1);
    }
    // The bodies are of no use once the document is written, and some of them refer to local
    // variables of callers that are about to return.
    EarlyBodies().clear();
    const unsigned char *data = buffer.GetAlignedBuffer();
    // The bytes are copied out because the buffer goes away with this function.
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// Runs body on a reader of bytes; the stream's error afterwards.
int Read(const std::vector<unsigned char> &bytes, const std::function<void(LcOaArchive &)> &body)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    // If the document cannot even be opened, body does not run and -1 is returned; a caller
    // expecting any failure can test for a result other than 0.
    if (!archive.BeginRead(0))
        return -1;
    body(archive);
    // Taken before EndRead, while the read stream is still in use.
    const int error = archive.GetReadStream()->GetError();
    archive.EndRead(1);
    return error;
}

// Adds the core shape class to what PartitionTest sets up. Initialisation follows the base's and
// termination comes before it, so the shapes' class is in place only while the partition is.
class EarlyShapeRecordsTest : public PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        LcOaCoreShape::Initialise();
    }
    void TearDown() override
    {
        LcOaCoreShape::Terminate();
        PartitionTest::TearDown();
    }
};

void ExpectColor(const ZuglVec3f &c, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(c[0], r);
    EXPECT_FLOAT_EQ(c[1], g);
    EXPECT_FLOAT_EQ(c[2], b);
}

} // namespace

// Writes in the early layout and reads through the ordinary ZuglNode entry, asking for today's
// class: the stored class name alone leads to the conversion.
TEST_F(EarlyShapeRecordsTest, EarlyMaterialsAndAppearancesReadIntoTodaysNodes)
{
    const std::vector<unsigned char> material = Write(20, [](LcOaArchive &a) { WriteMaterial(&a, 0.75f); });
    EXPECT_EQ(Read(material,
                   [](LcOaArchive &a) {
                       ZuglNode *node =
                           ZuglNode::ReadChecked(a.GetReadStream(), ZuglMaterial::GetClassType());
                       ASSERT_NE(node, nullptr);
                       // The node is held for the checks and let go by Unref at the end. A failed
                       // ASSERT in here leaves only the lambda; Read still ends the archive and
                       // returns the error.
                       node->Ref();
                       const ZuglMaterial *m = static_cast<ZuglMaterial *>(node);
                       ExpectColor(m->GetAmbient(), 0.1f, 0.2f, 0.3f);
                       ExpectColor(m->GetDiffuse(), 0.4f, 0.5f, 0.6f);
                       ExpectColor(m->GetSpecular(), 0.7f, 0.8f, 0.9f);
                       ExpectColor(m->GetEmissive(), 0.0f, 0.5f, 1.0f);
                       EXPECT_FLOAT_EQ(m->GetShininess(), 0.25f);
                       EXPECT_FLOAT_EQ(m->GetTransparency(), 0.75f);
                       node->Unref();
                   }),
              0);

    // Every optional field present, and none.
    for (unsigned fields : {0xfcfff9ffu, 0xffffffffu}) {
        SCOPED_TRACE(fields);
        const std::vector<unsigned char> bytes =
            Write(20, [&](LcOaArchive &a) { WriteAppearance(&a, fields, 0xffffffffu); });
        EXPECT_EQ(Read(bytes,
                       [&](LcOaArchive &a) {
                           ZuglNode *node =
                               ZuglNode::ReadChecked(a.GetReadStream(), ZuglAppearance::GetClassType());
                           ASSERT_NE(node, nullptr);
                           node->Ref();
                           ZuglAppearance *appearance = static_cast<ZuglAppearance *>(node);
                           // With the bit set no material was written, and the node must have none
                           // rather than a default one.
                           if (fields & 0x1000000u) {
                               EXPECT_EQ(appearance->GetMaterial(), nullptr);
                           } else {
                               ASSERT_NE(appearance->GetMaterial(), nullptr);
                               // 0.5 is the first material's transparency; the second was written
                               // with 0.
                               EXPECT_FLOAT_EQ(appearance->GetMaterial()->GetTransparency(), 0.5f);
                               EXPECT_TRUE(appearance->IsTransparent());
                           }
                           node->Unref();
                       }),
                  0);
    }
}

TEST_F(EarlyShapeRecordsTest, BadAppearancesAreRefused)
{
    // The first three rows change one bit of words that are otherwise accepted: 0x1 and 0x400000
    // are missing from the first word, 0x80000000 from the second. The last two keep the words
    // right and put a null object or an appearance where the material belongs. An empty material
    // function means the usual material.
    struct Case
    {
        const char *what;
        unsigned fields, second;
        std::function<void(LcUWriteStream *)> material;
        int error;
    } cases[] = {
        {"a fixed bit missing", 0xfcfff9feu, 0xffffffffu, nullptr, LcUStream::ePARSE_ERROR},
        {"another fixed bit missing", 0xfcbff9ffu, 0xffffffffu, nullptr, LcUStream::ePARSE_ERROR},
        {"second word not all ones", 0xffffffffu, 0x7fffffffu, nullptr, LcUStream::ePARSE_ERROR},
        {"material missing", 0xfcfff9ffu, 0xffffffffu,
         [](LcUWriteStream *s) { s->WriteObjectExt(nullptr, 0, nullptr); }, LcUStream::ePARSE_ERROR},
        {"material of another class", 0xfcfff9ffu, 0xffffffffu,
         [](LcUWriteStream *s) { WriteAppearance(s, 0xffffffffu, 0xffffffffu); }, LcUStream::eWRONG_ENTRY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes =
            Write(20, [&](LcOaArchive &a) { WriteAppearance(&a, c.fields, c.second, c.material); });
        // A null material is a parse error, one of another class a wrong entry; in both cases no
        // half-filled appearance may come back.
        EXPECT_EQ(Read(bytes,
                       [](LcOaArchive &a) {
                           EXPECT_EQ(ZuglNode::ReadChecked(a.GetReadStream(), ZuglAppearance::GetClassType()),
                                     nullptr);
                       }),
                  c.error);
    }
}

TEST_F(EarlyShapeRecordsTest, EarlyStripSetsReadAsGeometryReferences)
{
    const std::vector<unsigned char> bytes = Write(20, [](LcOaArchive &a) { WriteStripSet(&a); });
    EXPECT_EQ(
        Read(bytes,
             [](LcOaArchive &a) {
                 // The record is stored as a strip set but comes back as a geometry reference
                 // around one, the form in which a core shape holds its geometry.
                 ZuglNode *node = ZuglNode::ReadChecked(a.GetReadStream(), ZuglGeomRef::GetClassType());
                 ASSERT_NE(node, nullptr);
                 node->Ref();
                 ZuglGeomRef *ref = static_cast<ZuglGeomRef *>(node);
                 ASSERT_NE(ref->LoadedGeometry(), nullptr);
                 ASSERT_EQ(ref->LoadedGeometry()->GetType(), ZuglTriStripSet::GetClassType());
                 const ZuglTriStripSet *set = static_cast<const ZuglTriStripSet *>(ref->LoadedGeometry());
                 // One strip of four vertices makes 4 - 2 = 2 triangles.
                 EXPECT_EQ(set->GetTris(), 2u);
                 ASSERT_NE(set->GetCoordSet(), nullptr);
                 ASSERT_EQ(set->GetCoordSet()->GetType(), ZuglCoordSet3f::GetClassType());
                 EXPECT_EQ(static_cast<const ZuglCoordSet3f *>(set->GetCoordSet())->Coord().GetNum(), 4);
                 EXPECT_NE(set->GetNormalSet(), nullptr);
                 EXPECT_NE(set->GetColorSet(), nullptr);
                 EXPECT_EQ(set->GetTexCoordSet(), nullptr);
                 node->Unref();
             }),
        0);

    // A strip claiming more vertices than the coordinates hold, and a
    // material where the coordinates belong.
    const std::vector<unsigned char> beyond = Write(20, [](LcOaArchive &a) { WriteStripSet(&a, 5); });
    // The strip claims 5 vertices where 4 are stored; accepting it would let drawing read past the
    // coordinates.
    EXPECT_EQ(Read(beyond, [](LcOaArchive &a) { EXPECT_EQ(ZuglNode::Read(a.GetReadStream()), nullptr); }),
              LcUStream::ePARSE_ERROR);
    const std::vector<unsigned char> wrong = Write(20, [](LcOaArchive &a) { WriteStripSet(&a, 4, true); });
    EXPECT_EQ(Read(wrong, [](LcOaArchive &a) { EXPECT_EQ(ZuglNode::Read(a.GetReadStream()), nullptr); }),
              LcUStream::eWRONG_ENTRY);
    // Every truncation fails without a node.
    for (size_t cut = 1; cut < bytes.size(); cut += 7) {
        // Lengths 1, 8, 15 and so on, so that cuts fall in the document's head as well as in the
        // fields. Read gives -1 for a head that cannot be opened, which counts as a failure here
        // too.
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (long)cut);
        EXPECT_NE(Read(part, [](LcOaArchive &a) { EXPECT_EQ(ZuglNode::Read(a.GetReadStream()), nullptr); }),
                  0)
            << cut;
    }
}

namespace
{

// What a core shape record of an early version holds in its slots.
struct EarlyRecord
{
    // Decides how the run path is written: from 28 on index is used, before that path if it is
    // set, else nodes.
    int version = 20;
    // Position in the table of old run paths (28 to 31).
    unsigned index = 1;
    // The nodes of the stored run path (before 28); the path must be one of
    // the partition's run paths.
    std::vector<LcOaNode *> nodes;
    // Writes the run path slot instead, before 28.
    std::function<void(LcUWriteStream *)> path;
    // Left empty, an appearance without any optional field is written.
    std::function<void(LcUWriteStream *)> appearance;
    // Left empty, the early strip set is written; a record of version 23 or later needs a geometry
    // reference here instead.
    std::function<void(LcUWriteStream *)> geometry;
};

// Builds a partition with a single triangle and keeps its run path and the nodes on it, which
// WriteRecord stores and ReadRecord must find again. The path already holds the partition's own
// shape, so its list counts 1 before a record is read, 2 while the shape read exists, and 1 again
// after that shape is deleted.
class EarlyCoreShapeTest : public EarlyShapeRecordsTest
{
protected:
    void SetUp() override
    {
        EarlyShapeRecordsTest::SetUp();
        // A stored geometry node, of a class that documents name.
        LcOaGeometryImpl store;
        // Vertices are only fed between Begin and End; the node then takes the finished geometry
        // from the store.
        store.Begin();
        store.BeginMesh(0, 3);
        for (const LcLPos3f &p : {LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0)})
            store.TriangleVertex(p);
        store.End();
        LcOaExGeometry *node = new LcOaExGeometry;
        node->AddGeometry(&store);
        m_partition->AddChild(node);
        // The fragment and its run path come from the update, so they can be looked up only after
        // it.
        ASSERT_EQ(m_partition->Update(), 1);
        const std::vector<LcOaFragment *> fragments = Fragments(m_partition);
        ASSERT_EQ(fragments.size(), 1u);
        m_path = dynamic_cast<LcOaRunPath *>(fragments[0]->GetFragPath());
        ASSERT_NE(m_path, nullptr);
        // The path is taken apart into its nodes because the stored form is written from a node
        // list.
        const LcOaTempPath nodes(static_cast<const LcOaPathLink *>(m_path));
        for (int i = 0; i < nodes.GetLength(); ++i)
            m_nodes.push_back(nodes.GetNode(i));
    }

    // Returns the document's bytes and appends to ids the numbers that the nodes were given in the
    // stream. The reader has to register the same nodes under the same numbers, in the same order
    // as m_nodes.
    std::vector<unsigned char> WriteRecord(const EarlyRecord &r, std::vector<unsigned> *ids)
    {
        return Write(r.version, [&](LcOaArchive &a) {
            // The graph comes first in a document: the stored path names
            // its nodes by their numbers.
            for (LcOaNode *node : m_nodes)
                ids->push_back(a.AddObject(node, LcOaBase::GetEntryForType(node->GetType())));
            WriteEarly(&a, "LcOaCoreShape", [&](LcUWriteStream *s) {
                s->WriteDouble(2.0);
                s->WriteNat32(12);
                // The word is 0x2 + 0xc + 0x100 = 0x10e. Read back, 0x2 is the hidden state, the
                // two bits from 0x4 up hold the primitives (3), and 0x100 is the modified bits.
                s->WriteBitfield(0x2u | (0x3u << 2) | 0x100u);
                // Of 0x42 only 0x40 survives reading, as 0x2 is the solid bit.
                s->WriteNat32(0x2u | 0x40u);
                // From version 28 on the slot is a plain number; before, it is an object nested in
                // the record, which may be of any class and so can be wrong in more ways.
                if (r.version >= 28) {
                    s->WriteNat32(r.index);
                } else if (r.path) {
                    r.path(s);
                } else {
                    // Built by a lambda called at once, so that the path is complete and const
                    // before the body below copies it. An empty node list stands for the real
                    // path.
                    const LcOaTempPath stored = [&] {
                        LcOaTempPath p;
                        for (LcOaNode *node : r.nodes.empty() ? m_nodes : r.nodes)
                            p.Push(node);
                        return p;
                    }();
                    WriteEarly(s, "LcOaRunPath", [stored](LcUWriteStream *s) { stored.WriteContents(s); });
                }
                // A null object for the slot between run path and appearance.
                LcOaBase::Write(s, nullptr);
                if (r.appearance)
                    r.appearance(s);
                else
                    WriteAppearance(s, 0xffffffffu, 0xffffffffu);
                if (r.geometry)
                    r.geometry(s);
                else
                    WriteStripSet(s);
            });
        });
    }

    // The shape read back (null on failure) and the stream's error.
    LcOaCoreShape *ReadRecord(const EarlyRecord &r, int *error)
    {
        // Must be the ids of this very document: they are filled by WriteRecord and used when the
        // nodes are registered below.
        std::vector<unsigned> ids;
        const std::vector<unsigned char> bytes = WriteRecord(r, &ids);
        LcOaCoreShape *shape = nullptr;
        *error = Read(bytes, [&](LcOaArchive &a) {
            LcUReadStream *stream = a.GetReadStream();
            LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
            ASSERT_NE(context, nullptr);
            // Gives the stream the existing nodes under the numbers used in the document, so that
            // the stored path leads to the partition's nodes instead of to new ones.
            for (size_t i = 0; i < m_nodes.size(); ++i)
                stream->AddObject(m_nodes[i], LcOaBase::GetEntryForType(m_nodes[i]->GetType()), ids[i]);
            // The root partition is set only for the read, and cleared after it. The table filled
            // next has null at position 0 and the real path at 1, so index 1 finds the path and
            // index 2 lies beyond the end.
            context->SetRootPartition(m_partition);
            *context->Get15688CompatibilityRunPaths() = {nullptr, m_path};
            shape = LcOaCoreShape::ReadObject(stream);
            context->SetRootPartition(nullptr);
        });
        // The caller deletes the shape, which also takes it off the run path.
        return shape;
    }

    LcOaRunPath *m_path = nullptr;
    std::vector<LcOaNode *> m_nodes;
};

} // namespace

TEST_F(EarlyCoreShapeTest, RecordsOfEarlyVersionsFindTheirRunPaths)
{
    // The versions lie around the changes of layout: 28 to 31 use the table, 27 and below a stored
    // path, 23 and later a geometry reference, and 9 does not take the primitives from the record.
    struct Case
    {
        int version;
        // The record stores 3 in all cases; version 9 is expected to give 1 instead.
        unsigned primitives;
        // Where the shape stands in its run path's list: sorted by geometry
        // checksum before 28 (the read shape has checksum 0 below 5 only
        // when its geometry is empty), appended from 28 on.
        int place;
    } cases[] = {{31, 3, 1}, {28, 3, 1}, {27, 3, 0}, {20, 3, 0}, {9, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        EarlyRecord r;
        r.version = c.version;
        // From 23 on the geometry slot holds a reference node, here one with an empty strip set;
        // older versions get the default early strip set.
        if (c.version >= 23)
            r.geometry = [](LcUWriteStream *s) {
                ZuglGeomRef *ref = new ZuglGeomRef;
                ref->Ref();
                ZuglTriStripSet *set = new ZuglTriStripSet;
                ref->SetGeometry(set);
                ZuglNode::Write(s, ref);
                ref->Unref();
            };
        int error = -1;
        LcOaCoreShape *shape = ReadRecord(r, &error);
        EXPECT_EQ(error, 0);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetRunPath(), m_path);
        // The shape read joins the one that the partition already made on this path.
        ASSERT_EQ(m_path->GetNumShapes(), 2);
        EXPECT_EQ(m_path->GetShape(c.place), shape);
        EXPECT_EQ(shape->GetPrimitives(), c.primitives);
        EXPECT_TRUE(shape->IsHideRender());
        EXPECT_EQ(shape->GetModified(), 0x100u);
        EXPECT_DOUBLE_EQ(shape->GetScale(), 2.0);
        // The triangle count is the stored 12, not the 2 that the strip set really has: it is
        // taken from the record and not recomputed.
        EXPECT_EQ(shape->GetTris(), 12u);
        // The solid bit of records before 65 is not trusted.
        EXPECT_EQ(shape->GetShapeFlags() & ~unsigned(LcOaFragment::eTRANSFORM_OVERRIDE), 0x40u);
        ASSERT_NE(shape->GetGeomRef(), nullptr);
        if (c.version < 23) {
            EXPECT_EQ(shape->GetGeomRef()->LoadedGeometry()->GetTris(), 2u);
        }
        // Leaves the path with its single own shape, so that the next version starts from the same
        // state.
        delete shape;
        EXPECT_EQ(m_path->GetNumShapes(), 1);
    }
}

TEST_F(EarlyCoreShapeTest, VersionsBelowFiveComputeTheGeometryChecksum)
{
    EarlyRecord r;
    r.version = 3;
    int error = -1;
    LcOaCoreShape *shape = ReadRecord(r, &error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(shape, nullptr);
    // Belongs to the first shape, which therefore must not be deleted before the last check.
    ZuglGeomRef *computed = shape->GetGeomRef();
    r.version = 5;
    LcOaCoreShape *stored = ReadRecord(r, &error);
    ASSERT_NE(stored, nullptr);
    // The same geometry read as version 5 keeps checksum 0, since from that version on none is
    // computed; as version 3 it must be given one other than 0.
    EXPECT_EQ(stored->GetGeomRef()->GetUserChecksum(), 0u);
    EXPECT_NE(computed->GetUserChecksum(), 0u);
    delete shape;
    delete stored;
}

TEST_F(EarlyCoreShapeTest, BadEarlyRecordsAreRefused)
{
    // A well-formed object of a class that fits none of the three object slots; the rows below put
    // it into each of them in turn.
    auto material = [](LcUWriteStream *s) { WriteMaterial(s, 0.0f); };
    struct Case
    {
        const char *what;
        EarlyRecord record;
        // The code depends on the slot: a wrong class gives eWRONG_ENTRY for run path and
        // appearance, but ePARSE_ERROR for the geometry, the same as when the geometry is null.
        int error;
    } cases[] = {
        {"table position out of range", {30, 2, {}, nullptr, nullptr, nullptr}, LcUStream::ePARSE_ERROR},
        {"stored path not at a geometry",
         {20, 1, {nullptr}, nullptr, nullptr, nullptr},
         LcUStream::ePARSE_ERROR},
        {"run path of another class", {20, 1, {}, material, nullptr, nullptr}, LcUStream::eWRONG_ENTRY},
        {"appearance of another class", {20, 1, {}, nullptr, material, nullptr}, LcUStream::eWRONG_ENTRY},
        {"geometry of another class", {20, 1, {}, nullptr, nullptr, material}, LcUStream::ePARSE_ERROR},
        {"no geometry",
         {20, 1, {}, nullptr, nullptr, [](LcUWriteStream *s) { s->WriteObjectExt(nullptr, 0, nullptr); }},
         LcUStream::ePARSE_ERROR},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The null entry in the table only marks the row. It becomes a path of the partition
        // alone, which ends at no geometry and so names no run path.
        if (!c.record.nodes.empty())
            c.record.nodes = {m_partition};
        int error = -1;
        LcOaCoreShape *shape = ReadRecord(c.record, &error);
        EXPECT_EQ(shape, nullptr);
        EXPECT_EQ(error, c.error);
        // A record may fail after its run path was found, as with a bad geometry in the last slot;
        // the shape must then not stay on the path's list.
        EXPECT_EQ(m_path->GetNumShapes(), 1);
        delete shape;
    }
}

// The first layout: boxes and the geometry's scale in the record, the run
// path as a path object of that layout, and a Boolean that must be true.
TEST_F(EarlyCoreShapeTest, FirstLayoutRecordsCarryTheGeometrysBoxAndScale)
{
    // The same record twice: with the Boolean true it is read, with false it is refused.
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        std::vector<unsigned> ids;
        const std::vector<unsigned char> bytes = Write(5, [&](LcOaArchive &a) {
            for (LcOaNode *node : m_nodes)
                ids.push_back(a.AddObject(node, LcOaBase::GetEntryForType(node->GetType())));
            // The six doubles of 99 stand before the scale. The box expected on the geometry is
            // the second one, so a reader that took the first would show 99.
            WriteEarly(&a, "LcOaCoreShape", [&](LcUWriteStream *s) {
                for (int k = 0; k < 6; ++k)
                    s->WriteDouble(99.0);
                s->WriteDouble(1.0);
                s->WriteNat32(2);
                s->WriteBitfield(0);
                s->WriteNat32(0);
                LcOaTempPath stored;
                for (LcOaNode *node : m_nodes)
                    stored.Push(node);
                // The same contents as a later stored run path, but under the entry LcOaPath.
                WriteEarly(s, "LcOaPath", [stored](LcUWriteStream *p) { stored.WriteContents(p); });
                // The minimum corner first, then the maximum.
                const double box[6] = {-1, -2, -3, 4, 5, 6};
                for (double d : box)
                    s->WriteDouble(d);
                // The geometry's scale, which belongs on the reference; the shape's own scale is
                // the 1.0 above.
                s->WriteDouble(0.5);
                LcOaBase::Write(s, nullptr);
                ZuglNode::Write(s, nullptr);
                s->WriteBoolean(flag);
                WriteStripSet(s);
            });
        });
        LcOaCoreShape *shape = nullptr;
        const int error = Read(bytes, [&](LcOaArchive &a) {
            LcUReadStream *stream = a.GetReadStream();
            // The document was written as version 5; switching the stream to 0 before the record
            // makes ReadObject take the first layout.
            stream->SetCurrentReadVersion(0);
            for (size_t i = 0; i < m_nodes.size(); ++i)
                stream->AddObject(m_nodes[i], LcOaBase::GetEntryForType(m_nodes[i]->GetType()), ids[i]);
            LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
            context->SetRootPartition(m_partition);
            shape = LcOaCoreShape::ReadObject(stream);
            context->SetRootPartition(nullptr);
        });
        if (!flag) {
            EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
            EXPECT_EQ(shape, nullptr);
            EXPECT_EQ(m_path->GetNumShapes(), 1);
            // Null when the checks above hold; if they fail, this still takes the shape off the
            // path before the next round.
            delete shape;
            continue;
        }
        EXPECT_EQ(error, 0);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetRunPath(), m_path);
        ASSERT_NE(shape->GetGeomRef(), nullptr);
        // Box and scale are written beside the path, not in the strip set, so finding them here
        // shows that they were carried over to the reference.
        const ZuglBox3f &box = shape->GetGeomRef()->GetUserBox();
        EXPECT_FLOAT_EQ(box.GetMin()[0], -1.0f);
        EXPECT_FLOAT_EQ(box.GetMin()[2], -3.0f);
        EXPECT_FLOAT_EQ(box.GetMax()[1], 5.0f);
        EXPECT_FLOAT_EQ(shape->GetGeomRef()->GetUserScale(), 0.5f);
        // The bitfield was written as 0, yet the shape has 1 as its primitives, as with version 9.
        EXPECT_EQ(shape->GetPrimitives(), 1u);
        delete shape;
    }
}

// Every byte of an early record corrupted in turn: refused or read, never a
// crash, a leak or a shape left on the run path by a refused record.
TEST_F(EarlyCoreShapeTest, CorruptedEarlyRecordsAreSafe)
{
    // One version with a stored path of nodes and one with a table position, so that both ways of
    // naming the run path are damaged.
    for (int version : {20, 30}) {
        SCOPED_TRACE(version);
        EarlyRecord r;
        r.version = version;
        std::vector<unsigned> ids;
        const std::vector<unsigned char> good = WriteRecord(r, &ids);
        for (size_t at = 0; at < good.size(); ++at) {
            std::vector<unsigned char> bad = good;
            // The exclusive or with a value other than 0 surely changes the byte: 0x00 becomes
            // 0x5a, 0x5a becomes 0x00.
            bad[at] ^= 0x5a;
            LcOaCoreShape *shape = nullptr;
            // The error is ignored, since a damaged byte may still give a readable record.
            // ReadRecord cannot be used, as it reads the bytes exactly as written.
            Read(bad, [&](LcOaArchive &a) {
                LcUReadStream *stream = a.GetReadStream();
                LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
                for (size_t i = 0; i < m_nodes.size(); ++i)
                    stream->AddObject(m_nodes[i], LcOaBase::GetEntryForType(m_nodes[i]->GetType()), ids[i]);
                context->SetRootPartition(m_partition);
                *context->Get15688CompatibilityRunPaths() = {nullptr, m_path};
                shape = LcOaCoreShape::ReadObject(stream);
                context->SetRootPartition(nullptr);
            });
            // Two shapes are right only if a shape came back and stands on this path; a refused
            // record, or a shape without this path, must leave one.
            EXPECT_EQ(m_path->GetNumShapes(), shape && shape->GetRunPath() == m_path ? 2 : 1) << at;
            // Done in each round, so that the count expected for the next byte again starts from
            // one.
            delete shape;
        }
    }
}
