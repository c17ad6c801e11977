// Vertex data sets: class table, equality, sizes, and persistence as shared
// nodes through a typed stream carrying the drawing layer's stream context;
// damaged streams are refused with the stream's error.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "ZuglTestStreams.h"
#include "compress/ZuglStreamContext.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglVertexArray.h"
#include "geometry/ZuglTestGeometry.h"
#include "vertex/ZuglColorSet3f.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglColorSet4ub.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

// The layer with the test vertex array registered as a persistent class.
struct VertexLayer
{
    // The layer member is constructed before this body runs and destroyed after the destructor's
    // body, so the class is registered and unregistered while the layer exists.
    VertexLayer() { ZuglTestIndexedArray::Register(); }
    ~VertexLayer() { ZuglTestIndexedArray::Unregister(); }
    ZuglLayer layer;
};

// A vertex array with n vertices of every attribute; the colours are
// 4-float, the texture coordinates vary so that compression has work.
ZuglTestIndexedArray *MakeFullArray(int n)
{
    ZuglTestIndexedArray *array = new ZuglTestIndexedArray;
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normals = new ZuglNormalSet3f;
    ZuglColorSet4f *colours = new ZuglColorSet4f;
    ZuglTexCoordSet2f *tex = new ZuglTexCoordSet2f;
    coords->Coord().SetNum(n);
    normals->Normal().SetNum(n);
    colours->Color().SetNum(n);
    tex->Coord().SetNum(n);
    for (int i = 0; i < n; ++i) {
        coords->Coord().Set(i, ZuglVec3f(0.5f * i, 1.0f - 0.25f * i, 2.0f));
        // The normals alternate between +z and +y, both of exact unit length.
        normals->Normal().Set(i, ZuglVec3f(0.0f, i % 2 ? 1.0f : 0.0f, i % 2 ? 0.0f : 1.0f));
        // Alpha is 1 throughout, so the array starts opaque; the translucency test relies on that.
        // Blue cycles through 0, 0.25, 0.5 and 0.75.
        colours->Color().Set(i, ZuglVec4f(1.0f, 0.5f, 0.25f * (i % 4), 1.0f));
        tex->Coord().Set(i, ZuglVec2f(0.125f * i, 0.5f));
    }
    // Not the GL_AMBIENT_AND_DIFFUSE that a new byte colour set reports, so that a stored value
    // can be told from such a default after reading.
    colours->SetColorMaterial(GL_DIFFUSE);
    array->SetCoordSet(coords);
    array->SetNormalSet(normals);
    array->SetColorSet(colours);
    array->SetTexCoordSet(tex);
    // This reference belongs to the caller, who must end with Unref. No separate reference is
    // taken on the four sets, so they last only as long as something else holds them.
    array->Ref();
    return array;
}

// Writes the nodes with a stream context whose record is given.
std::string WriteNodes(const ZuglCompress &record, std::initializer_list<const ZuglNode *> nodes,
                       int *ok = nullptr)
{
    return WriteWith(
        [&](LcUWriteStream &s) {
            ZuglStreamContext context;
            context.EditCompress() = record;
            // One context serves all nodes of the stream.
            ZuglDB::SetStreamContext(&s, &context);
            for (const ZuglNode *node : nodes)
                ZuglNode::Write(&s, node);
            // The context is a local of this lambda, so it is detached before it goes out of scope
            // and the stream is never left pointing at a dead object.
            ZuglDB::SetStreamContext(&s, nullptr);
        },
        72, ok);
}

// Reads count nodes with a context holding record; each read node gets a
// reference for the caller. The stream's error is returned.
int ReadNodes(const std::string &bytes, const ZuglCompress &record, int count, std::vector<ZuglNode *> *out)
{
    return ReadWith(bytes, [&](LcUReadStream &s) {
        ZuglStreamContext context;
        context.EditCompress() = record;
        ZuglDB::SetStreamContext(&s, &context);
        // The loop goes on after a failed read and stores a null for it, so out grows by count
        // entries whatever the stream holds. The tests rely on this when they look at read[0]
        // after an error.
        for (int i = 0; i < count; ++i) {
            ZuglNode *node = ZuglNode::Read(&s);
            // Taken before the next node is read, so that the caller's hold does not depend on
            // what later reads do.
            if (node)
                node->Ref();
            out->push_back(node);
        }
        ZuglDB::SetStreamContext(&s, nullptr);
    });
}

// Gives back the references ReadNodes took. Null entries are normal here, as failed reads leave
// them. Clearing the vector keeps a second call from releasing the nodes twice.
void Release(std::vector<ZuglNode *> &nodes)
{
    for (ZuglNode *node : nodes)
        if (node)
            node->Unref();
    nodes.clear();
}

// A record with all flags set, the counterpart of the default record, whose flags are 0. The
// tolerances in the round-trip test (0.001 for coordinates, 1/127 for colours, 1/1024 for texture
// coordinates) belong to these precisions, so change them together.
ZuglCompress Quantising()
{
    ZuglCompress record;
    record.SetFlags(ZuglCompress::eALL);
    record.SetCoordinatePrecision(0.001f);
    record.SetNormalPrecision(12);
    record.SetColourPrecision(8);
    record.SetTextureCoordinatePrecision(12);
    return record;
}

} // namespace

// Type numbers are handed out in order of registration, so the table must list the classes in that
// order: ZuglColorSet is 4 and ZuglVertexArray, the twelfth, is 15. A class registered in between
// shifts the numbers of all that follow. The layer has to exist before the table is built, because
// the entries call GetClassType.
TEST(ZuglVertexSets, ClassTableNamesParentsAndNumbers)
{
    ZuglLayer layer;
    struct Case
    {
        int type;
        const char *name;
        int parent;
        int abstract;
    } cases[] = {
        {ZuglColorSet::GetClassType(), "ZuglColorSet", ZuglNode::GetClassType(), 1},
        {ZuglColorSet3f::GetClassType(), "ZuglColorSet3f", ZuglColorSet::GetClassType(), 0},
        {ZuglColorSet4f::GetClassType(), "ZuglColorSet4f", ZuglColorSet::GetClassType(), 0},
        {ZuglColorSet4ub::GetClassType(), "ZuglColorSet4ub", ZuglColorSet::GetClassType(), 0},
        {ZuglNormalSet::GetClassType(), "ZuglNormalSet", ZuglNode::GetClassType(), 1},
        {ZuglNormalSet3f::GetClassType(), "ZuglNormalSet3f", ZuglNormalSet::GetClassType(), 0},
        {ZuglCoordSet::GetClassType(), "ZuglCoordSet", ZuglNode::GetClassType(), 1},
        {ZuglCoordSet3f::GetClassType(), "ZuglCoordSet3f", ZuglCoordSet::GetClassType(), 0},
        {ZuglTexCoordSet::GetClassType(), "ZuglTexCoordSet", ZuglNode::GetClassType(), 1},
        {ZuglTexCoordSet2f::GetClassType(), "ZuglTexCoordSet2f", ZuglTexCoordSet::GetClassType(), 0},
        {ZuglGeometry::GetClassType(), "ZuglGeometry", ZuglNode::GetClassType(), 1},
        {ZuglVertexArray::GetClassType(), "ZuglVertexArray", ZuglGeometry::GetClassType(), 1},
    };
    // Registered after the material (2) and the appearance (3), in this order.
    int expected = 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type, expected++);
        EXPECT_STREQ(ZuglNode::GetTypeName(c.type), c.name);
        EXPECT_EQ(ZuglNode::GetTypeParent(c.type), c.parent);
        EXPECT_EQ(ZuglNode::IsTypeAbstract(c.type), c.abstract);
    }
    EXPECT_TRUE(ZuglColorSet::IsInitialised());
    EXPECT_TRUE(ZuglGeometry::IsInitialised());
}

TEST(ZuglVertexSets, EqualityComparesArraysNotColourMaterial)
{
    ZuglLayer layer;
    ZuglColorSet4ub *a = new ZuglColorSet4ub, *b = new ZuglColorSet4ub;
    ZuglColorSet3f *c3 = new ZuglColorSet3f;
    ZuglColorSet4f *c4 = new ZuglColorSet4f;
    // The casts give the list one element type. Each node gets a reference that the loop at the
    // end drops again.
    for (ZuglNode *n : {(ZuglNode *)a, (ZuglNode *)b, (ZuglNode *)c3, (ZuglNode *)c4})
        n->Ref();
    a->Color().SetNum(2);
    b->Color().SetNum(2);
    a->Color().Set(0, ZuglColor4ub{{1, 2, 3, 4}});
    a->Color().Set(1, ZuglColor4ub{{5, 6, 7, 8}});
    b->Color().Set(0, ZuglColor4ub{{1, 2, 3, 4}});
    b->Color().Set(1, ZuglColor4ub{{5, 6, 7, 8}});
    a->SetColorMaterial(GL_DIFFUSE);
    // Only a was changed, so the two sets differ in colour material when they are compared and
    // must still be equal.
    EXPECT_EQ(b->GetColorMaterial(), (unsigned)GL_AMBIENT_AND_DIFFUSE);
    EXPECT_TRUE(a->Equals(b));
    // A single component of the last colour, 8 against 9, is enough to make them differ.
    b->Color().Set(1, ZuglColor4ub{{5, 6, 7, 9}});
    EXPECT_FALSE(a->Equals(b));
    // Empty arrays of two classes: the class decides.
    EXPECT_FALSE(c3->Equals(c4));
    for (ZuglNode *n : {(ZuglNode *)a, (ZuglNode *)b, (ZuglNode *)c3, (ZuglNode *)c4})
        n->Unref();
}

TEST(ZuglVertexSets, SizesByType)
{
    ZuglLayer layer;
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    coords->Ref();
    // An empty array owns no memory outside its object.
    EXPECT_EQ(coords->ExternalSizeOf(nullptr, 0, ZuglNode::eLOCATION_ANY), 0u);
    // Ten points of three 4-byte floats make 120 bytes, on top of 16 for the object itself.
    coords->Coord().SetNum(10);
    struct Case
    {
        // The type works as a filter: 0 takes everything, the set's own class or an ancestor of it
        // matches, and an unrelated class such as ZuglColorSet gives 0.
        int type;
        std::uint64_t size;
    } cases[] = {
        {0, 16 + 120},
        {ZuglCoordSet::GetClassType(), 16 + 120},
        {ZuglCoordSet3f::GetClassType(), 16 + 120},
        {ZuglNode::GetClassType(), 16 + 120},
        {ZuglColorSet::GetClassType(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(coords->SizeOf(c.type, ZuglNode::eLOCATION_ANY), c.size) << c.type;

    // A set shared by two arrays is counted once per query.
    ZuglTestIndexedArray *a = new ZuglTestIndexedArray, *b = new ZuglTestIndexedArray;
    a->Ref();
    b->Ref();
    a->SetCoordSet(coords);
    b->SetCoordSet(coords);
    ZuglColorSet3f *colours = new ZuglColorSet3f;
    colours->Color().SetNum(10);
    a->SetColorSet(colours);
    // The array's own 24 bytes, the coordinate set with 16 + 120 and the colour set with 20 + 120:
    // 300 in all.
    EXPECT_EQ(a->SizeOf(0, ZuglNode::eLOCATION_ANY), 24u + 136u + 20u + 120u);
    // The filter reaches the sets the array holds, while the array itself and its coordinates drop
    // out of the sum.
    EXPECT_EQ(a->SizeOf(ZuglColorSet::GetClassType(), ZuglNode::eLOCATION_ANY), 20u + 120u);
    EXPECT_EQ(a->InternalSizeOf(), 24u);
    EXPECT_EQ(colours->InternalSizeOf(), 20u);
    // The test holds no reference of its own on colours, so that pointer must not be used once a
    // is released. The coordinates stay valid until their own Unref.
    a->Unref();
    b->Unref();
    coords->Unref();
}

// Five arrays go through one stream, once plain and once quantised. Together they cover shared
// sets, the three colour classes, an empty set and a missing one. What must match exactly after
// reading depends on the record.
TEST(ZuglVertexSets, SharedSetsRoundTripOnceWithEveryStreamForm)
{
    VertexLayer layer;
    for (const ZuglCompress &record : {ZuglCompress(), Quantising()}) {
        SCOPED_TRACE(record.GetFlags());
        ZuglTestIndexedArray *a = MakeFullArray(7);
        // b shares a's coordinates and normals, with colours of its own kinds.
        ZuglTestIndexedArray *b = new ZuglTestIndexedArray;
        b->Ref();
        // The same objects are handed over, not equal copies; the pointer comparisons after
        // reading depend on it.
        b->SetCoordSet(a->GetCoordSet());
        b->SetNormalSet(a->GetNormalSet());
        ZuglColorSet4ub *bytes4 = new ZuglColorSet4ub;
        bytes4->Color().SetNum(7);
        for (int i = 0; i < 7; ++i)
            bytes4->Color().Set(i, ZuglColor4ub{{(unsigned char)(i * 30), 0, 128, 255}});
        bytes4->SetColorMaterial(GL_EMISSION);
        b->SetColorSet(bytes4);
        ZuglTestIndexedArray *c = new ZuglTestIndexedArray;
        c->Ref();
        ZuglColorSet3f *rgb = new ZuglColorSet3f;
        rgb->Color().SetNum(1);
        rgb->Color().Set(0, ZuglVec3f(0.1f, 0.2f, 0.3f));
        // Zero is a legal colour material and must survive as 0, whereas an unknown value is
        // refused on reading, as a later test shows.
        rgb->SetColorMaterial(0);
        c->SetCoordSet(MakeCoords({ZuglVec3f(1, 2, 3)}));
        c->SetColorSet(rgb);
        // An empty coordinate set and a missing one.
        ZuglTestIndexedArray *empty = new ZuglTestIndexedArray;
        empty->Ref();
        empty->SetCoordSet(new ZuglCoordSet3f);
        ZuglTestIndexedArray *bare = new ZuglTestIndexedArray;
        bare->Ref();

        int ok = 0;
        std::string bytes = WriteNodes(record, {a, b, c, empty, bare}, &ok);
        ASSERT_TRUE(ok);
        std::vector<ZuglNode *> read;
        ASSERT_EQ(ReadNodes(bytes, record, 5, &read), 0);
        // The type is checked before the static casts below, which would be undefined on a null
        // result's members or a node of another class.
        for (ZuglNode *n : read)
            ASSERT_TRUE(n && n->GetType() == ZuglTestIndexedArray::m_class_type);
        auto *ra = static_cast<ZuglTestIndexedArray *>(read[0]);
        auto *rb = static_cast<ZuglTestIndexedArray *>(read[1]);
        auto *rc = static_cast<ZuglTestIndexedArray *>(read[2]);
        auto *re = static_cast<ZuglTestIndexedArray *>(read[3]);
        auto *rbare = static_cast<ZuglTestIndexedArray *>(read[4]);

        // Shared sets are one object again, held by both arrays.
        EXPECT_EQ(ra->GetCoordSet(), rb->GetCoordSet());
        EXPECT_EQ(ra->GetNormalSet(), rb->GetNormalSet());
        // One reference from ra and one from rb; reading must leave no extra one behind, or the
        // set would never be freed.
        EXPECT_EQ(ra->GetCoordSet()->GetRefCount(), 2u);
        EXPECT_EQ(static_cast<const ZuglColorSet *>(ra->GetColorSet())->GetColorMaterial(),
                  (unsigned)GL_DIFFUSE);
        EXPECT_EQ(static_cast<const ZuglColorSet *>(rb->GetColorSet())->GetColorMaterial(),
                  (unsigned)GL_EMISSION);
        EXPECT_EQ(static_cast<const ZuglColorSet *>(rc->GetColorSet())->GetColorMaterial(), 0u);
        // Byte and 3-float colours are never quantised.
        EXPECT_TRUE(rb->GetColorSet()->Equals(b->GetColorSet()));
        // This holds for the quantising record too, so the single point (1, 2, 3) has to come back
        // exactly.
        EXPECT_TRUE(rc->Equals(c));
        EXPECT_TRUE(re->Equals(empty));
        if (record.GetFlags() == 0) {
            EXPECT_TRUE(ra->Equals(a));
            EXPECT_TRUE(rb->Equals(b));
        } else {
            // Quantised: within a step of each precision.
            const ZuglArray3f &p = static_cast<const ZuglCoordSet3f *>(ra->GetCoordSet())->Coord();
            const ZuglArray4f &q = static_cast<const ZuglColorSet4f *>(ra->GetColorSet())->Color();
            const ZuglArray2f &t = static_cast<const ZuglTexCoordSet2f *>(ra->GetTexCoordSet())->Coord();
            const ZuglArray3f &p0 = static_cast<const ZuglCoordSet3f *>(a->GetCoordSet())->Coord();
            const ZuglArray4f &q0 = static_cast<const ZuglColorSet4f *>(a->GetColorSet())->Color();
            const ZuglArray2f &t0 = static_cast<const ZuglTexCoordSet2f *>(a->GetTexCoordSet())->Coord();
            ASSERT_EQ(p.GetNum(), 7);
            ASSERT_EQ(q.GetNum(), 7);
            ASSERT_EQ(t.GetNum(), 7);
            // Coordinates, colours and texture coordinates are compared component by component,
            // since exact equality cannot be expected here.
            for (int i = 0; i < 7; ++i) {
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(p.Get(i)[k], p0.Get(i)[k], 0.001);
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(q.Get(i)[k], q0.Get(i)[k], 1.0 / 127);
                for (int k = 0; k < 2; ++k)
                    EXPECT_NEAR(t.Get(i)[k], t0.Get(i)[k], 1.0 / 1024);
            }
        }
        // An empty set comes back as a set with no points, a missing one as a null pointer; the
        // two must not be confused.
        EXPECT_EQ(static_cast<const ZuglCoordSet3f *>(re->GetCoordSet())->Coord().GetNum(), 0);
        EXPECT_EQ(rbare->GetCoordSet(), nullptr);
        EXPECT_EQ(rbare->GetColorSet(), nullptr);
        // Written again: byte-identical (plain arrays; a quantised value read
        // back does not always quantise to the same code again).
        if (record.GetFlags() == 0) {
            // The nodes go out in the same order as before. Equal bytes therefore also need the
            // sharing between ra and rb to be intact, as a duplicated set would be written twice.
            EXPECT_EQ(WriteNodes(record, {ra, rb, rc, re, rbare}), bytes);
        }

        Release(read);
        for (ZuglNode *n : {(ZuglNode *)a, (ZuglNode *)b, (ZuglNode *)c, (ZuglNode *)empty, (ZuglNode *)bare})
            n->Unref();
    }
}

TEST(ZuglVertexSets, TranslucencyFollowsTheAlphaOfTheColours)
{
    VertexLayer layer;
    ZuglTestIndexedArray *array = MakeFullArray(4);
    ZuglColorSet4f *floats = static_cast<ZuglColorSet4f *>(array->GetColorSet());
    // MakeFullArray sets each alpha to 1, so neither the set nor the array that asks it may report
    // translucency.
    EXPECT_EQ(floats->HasTranslucentColors(), 0);
    EXPECT_EQ(array->HasTranslucentColors(), 0);
    // An edit through the colour accessor is seen at the next ask.
    floats->Color().Set(2, ZuglVec4f(1.0f, 0.0f, 0.0f, 0.3f));
    EXPECT_EQ(floats->HasTranslucentColors(), 1);
    EXPECT_EQ(array->HasTranslucentColors(), 1);
    floats->Color().Set(2, ZuglVec4f(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(array->HasTranslucentColors(), 0);

    ZuglColorSet4ub *bytes = new ZuglColorSet4ub;
    bytes->Ref();
    bytes->Color().SetNum(4);
    for (int i = 0; i < 4; ++i)
        bytes->Color().Set(i, ZuglColor4ub{{255, 0, 0, 255}});
    EXPECT_EQ(bytes->HasTranslucentColors(), 0);
    // One step below full alpha, 254 of 255, already counts as translucent.
    bytes->Color().Set(1, ZuglColor4ub{{255, 0, 0, 254}});
    EXPECT_EQ(bytes->HasTranslucentColors(), 1);
    // RGB colours are drawn with alpha 1.
    ZuglColorSet3f *rgb = new ZuglColorSet3f;
    rgb->Ref();
    rgb->Color().SetNum(1);
    rgb->Color().Set(0, ZuglVec3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(rgb->HasTranslucentColors(), 0);
    // Without a colour set there is no alpha to look at, so the array counts as opaque. This also
    // drops the array's hold on the first colour set, so floats must not be used from here on.
    array->SetColorSet(nullptr);
    EXPECT_EQ(array->HasTranslucentColors(), 0);
    // The set keeps the test's own reference as well, which is why it is released separately at
    // the end.
    array->SetColorSet(bytes);
    EXPECT_EQ(array->HasTranslucentColors(), 1);

    // Read back, plain and quantised, opaque colours stay opaque and
    // translucent ones translucent.
    ZuglTestIndexedArray *opaque = MakeFullArray(3);
    // Both arrays are close calls for a lossy form. The first is translucent only through one
    // alpha of 254, which must not be rounded up to 255. The second has float alphas of exactly 1,
    // which must not come back slightly lower.
    for (const ZuglCompress &record : {ZuglCompress(), Quantising()}) {
        SCOPED_TRACE(record.GetFlags());
        std::vector<ZuglNode *> read;
        ASSERT_EQ(ReadNodes(WriteNodes(record, {array, opaque}), record, 2, &read), 0);
        ASSERT_TRUE(read[0] && read[1]);
        EXPECT_EQ(static_cast<ZuglGeometry *>(read[0])->HasTranslucentColors(), 1);
        EXPECT_EQ(static_cast<ZuglGeometry *>(read[1])->HasTranslucentColors(), 0);
        Release(read);
    }
    opaque->Unref();
    rgb->Unref();
    bytes->Unref();
    array->Unref();
}

TEST(ZuglVertexSets, StreamWithoutContextStoresPlainArrays)
{
    VertexLayer layer;
    ZuglTestIndexedArray *a = MakeFullArray(5);
    std::string bytes = WriteWith([&](LcUWriteStream &s) { ZuglNode::Write(&s, a); });
    ZuglNode *read = nullptr;
    // The node leaves the lambda without a reference and gets one only after ReadWith has
    // returned, so it has to outlive the stream it was read from.
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { read = ZuglNode::Read(&s); }), 0);
    ASSERT_TRUE(read);
    read->Ref();
    EXPECT_TRUE(read->Equals(a));
    // The same bytes as a context with every flag clear.
    EXPECT_EQ(WriteNodes(ZuglCompress(), {a}), bytes);
    read->Unref();
    a->Unref();
}

// Takes one good stream per record and damages it in two ways: cut at every length, then changed
// at every byte. Some damage may go unnoticed by the reader, so the test does not demand an error
// each time but checks whatever node comes back.
TEST(ZuglVertexSets, DamagedStreamsAreRefused)
{
    VertexLayer layer;
    for (const ZuglCompress &record : {ZuglCompress(), Quantising()}) {
        ZuglTestIndexedArray *a = MakeFullArray(9);
        std::string bytes = WriteNodes(record, {a});
        // Seeds for the vertex-set fuzz target: its first byte picks the record.
        if (const char *dir = std::getenv("ZUGL_FUZZ_SEED_DIR")) {
            // The flags end the file name, so the plain and the quantised seed do not overwrite
            // each other. Nothing is written unless the environment variable is set, and a file
            // that cannot be opened is passed over.
            std::string path = std::string(dir) + "/vertex-array-" + std::to_string(record.GetFlags());
            if (FILE *f = std::fopen(path.c_str(), "wb")) {
                const char first = record.GetFlags() ? 0x19 : 0x00;
                std::fwrite(&first, 1, 1, f);
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }

        // Every truncation fails with an error and frees what it read, unless
        // it only cut what follows the node.
        for (size_t len = 0; len < bytes.size(); ++len) {
            std::vector<ZuglNode *> read;
            int error = ReadNodes(bytes.substr(0, len), record, 1, &read);
            if (error == 0) {
                ASSERT_TRUE(read[0]) << len;
                // Equality is asked only of the plain record; with flags set the values may differ
                // by the quantising, and the second operand lets them pass.
                EXPECT_TRUE(read[0]->Equals(a) || record.GetFlags()) << len;
                // A cut may go unnoticed only within the last 8 bytes. For a stream of 500 bytes,
                // 492 may still read without error, but 491 must fail.
                EXPECT_GE(len + 8, bytes.size());
            }
            Release(read);
        }
        // Every single-byte change: no crash, no leak, and a node read
        // without error is a whole vertex array whose arrays agree in length.
        for (size_t at = 0; at < bytes.size(); ++at) {
            // Three patterns per byte: the lowest bit flipped, the highest bit flipped, and all
            // bits inverted. Each starts from a fresh copy, so there is never more than one
            // damaged byte.
            for (unsigned char x : {0x01, 0x80, 0xff}) {
                std::string bad = bytes;
                bad[at] = (char)(bad[at] ^ x);
                std::vector<ZuglNode *> read;
                int error = ReadNodes(bad, record, 1, &read);
                // Changed bytes can also give a null node or one of another class without an
                // error, so both are ruled out before the cast.
                if (error == 0 && read[0] && read[0]->GetType() == ZuglTestIndexedArray::m_class_type) {
                    auto *r = static_cast<ZuglTestIndexedArray *>(read[0]);
                    const ZuglCoordSet3f *coords = static_cast<const ZuglCoordSet3f *>(r->GetCoordSet());
                    // With no coordinate set the length to reach is 0, and the checks below then
                    // hold for any set.
                    const int n = coords ? coords->Coord().GetNum() : 0;
                    if (auto *normals = static_cast<const ZuglNormalSet3f *>(r->GetNormalSet())) {
                        // Longer sets are allowed and shorter ones are not: drawing n vertices
                        // would read past the end of a shorter array.
                        EXPECT_GE(normals->Normal().GetNum(), n);
                    }
                    if (auto *tex = static_cast<const ZuglTexCoordSet2f *>(r->GetTexCoordSet())) {
                        EXPECT_GE(tex->Coord().GetNum(), n);
                    }
                }
                // Runs for failed reads as well, so that under a leak checker anything still
                // allocated was lost by the reader.
                Release(read);
            }
        }
        a->Unref();
    }
}

TEST(ZuglVertexSets, BadColourMaterialShortSetsAndWrongSlotsSetTheirErrors)
{
    VertexLayer layer;
    // A colour material that is none: bad data.
    {
        ZuglColorSet3f *c = new ZuglColorSet3f;
        c->Ref();
        // The setter and the writer let the value through; the check sits on the reading side,
        // which is what this block tests.
        c->SetColorMaterial(0x1234);
        std::string bytes = WriteNodes(ZuglCompress(), {c});
        std::vector<ZuglNode *> read;
        EXPECT_EQ(ReadNodes(bytes, ZuglCompress(), 1, &read), LcUStream::ePARSE_ERROR);
        EXPECT_EQ(read[0], nullptr);
        Release(read);
        c->Unref();
    }
    // Normals, colours or texture coordinates shorter than the coordinates.
    for (int which = 0; which < 3; ++which) {
        // The coordinates keep 4 entries while one other set shrinks: normals to 3, colours to 2,
        // texture coordinates to 0. The last case shows that a set that is present but empty is
        // refused, although leaving a set out altogether is allowed.
        SCOPED_TRACE(which);
        ZuglTestIndexedArray *a = MakeFullArray(4);
        if (which == 0)
            static_cast<ZuglNormalSet3f *>(a->GetNormalSet())->Normal().SetNum(3);
        else if (which == 1)
            static_cast<ZuglColorSet4f *>(a->GetColorSet())->Color().SetNum(2);
        else
            static_cast<ZuglTexCoordSet2f *>(a->GetTexCoordSet())->Coord().SetNum(0);
        std::string bytes = WriteNodes(ZuglCompress(), {a});
        std::vector<ZuglNode *> read;
        // Writing a short set succeeds, so the lengths are compared when the array is read, and no
        // half-built node may be returned.
        EXPECT_EQ(ReadNodes(bytes, ZuglCompress(), 1, &read), LcUStream::ePARSE_ERROR);
        EXPECT_EQ(read[0], nullptr);
        Release(read);
        a->Unref();
    }
    // A set in the wrong slot: normals where the coordinates belong.
    {
        ZuglTestIndexedArray *a = MakeFullArray(3);
        // Makes the test array write its sets in swapped slots. All sets have 3 entries, so the
        // lengths agree and only the class of the set is wrong.
        a->m_swap_on_write = 1;
        std::string bytes = WriteNodes(ZuglCompress(), {a});
        std::vector<ZuglNode *> read;
        // A readable node of the wrong class has its own error, distinct from the ePARSE_ERROR of
        // bad values and short sets above.
        EXPECT_EQ(ReadNodes(bytes, ZuglCompress(), 1, &read), LcUStream::eWRONG_ENTRY);
        EXPECT_EQ(read[0], nullptr);
        Release(read);
        a->Unref();
    }
}
