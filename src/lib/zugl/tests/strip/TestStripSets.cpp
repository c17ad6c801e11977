// Triangle-strip, line-strip and point sets: strip walks, counts, merging,
// stream forms by version, bad strip tables in documents, and drawing a lit
// cube off screen.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../ZuglTestMemory.h"
#include "../ZuglTestStreams.h"
#include "ZuglTestStrips.h"
#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "paged/ZuglGeomRef.h"
#include "pick/ZuglPickFrustumContext.h"
#include "state/ZuglContext.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglPointSet.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglColorSet4f.h"

namespace
{

using Prims = std::vector<std::array<int, 3>>;

Prims Generate(const ZuglGeometry *g)
{
    ZuglTestRecordingSink sink;
    g->GenerateSimplePrimitives(&sink);
    return sink.m_prims;
}

template <typename T>
T *Hold(T *node)
{
    node->Ref();
    return node;
}

// Three quads one unit high side by side, centred at x = -1, 0 and 1 and
// 0.8 wide, each a strip of four vertices through the index table. The last
// index of the middle strip is last (7 keeps it within the 12 coordinates).
ZuglTriStripSet *ThreeQuads(int last)
{
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    coords->Coord().SetNum(12);
    for (int q = 0; q < 3; ++q)
        for (int k = 0; k < 4; ++k)
            coords->Coord().Set(4 * q + k,
                                ZuglVec3f((float)(q - 1) + (k % 2 ? 0.4f : -0.4f), k < 2 ? -0.5f : 0.5f, 0));
    ZuglTriStripSet *set = new ZuglTriStripSet;
    set->SetCoordSet(coords);
    SetInts(set->StripLength(), {4, 4, 4});
    SetInts(set->StripIndices(), {0, 1, 2, 3, 4, 5, 6, last, 8, 9, 10, 11});
    return set;
}

// Whether frustum picking hits the set in the lower left of the quad
// centred at x = centre (inside the quad's first triangle).
int PickedAt(ZuglGeometry *set, float centre)
{
    const LcLPlane3f planes[6] = {
        LcLPlane3f(LcLUnitVec3f(1, 0, 0), centre - 0.3), LcLPlane3f(LcLUnitVec3f(-1, 0, 0), -(centre - 0.1)),
        LcLPlane3f(LcLUnitVec3f(0, 1, 0), -0.4),         LcLPlane3f(LcLUnitVec3f(0, -1, 0), 0.2),
        LcLPlane3f(LcLUnitVec3f(0, 0, -1), -10.0),       LcLPlane3f(LcLUnitVec3f(0, 0, 1), -10.0),
    };
    const LcLPickFrustum3f frustum(planes, 6);
    ZuglPickFrustumContext pick(&frustum);
    set->PickFrustum(&pick);
    return pick.GetPickType() != ZuglPickFrustumContext::ePICK_NONE;
}

} // namespace

TEST(ZuglStripSets, TriangleStripWalk)
{
    ZuglLayer layer;
    struct Case
    {
        std::initializer_list<int> lengths;
        std::initializer_list<int> indices;
        unsigned tris;
        Prims expected;
    } cases[] = {
        {{4, 3}, {}, 3, {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}}},
        {{4, 3}, {9, 8, 7, 6, 1, 2, 3}, 3, {{9, 8, 7}, {7, 8, 6}, {1, 2, 3}}},
        // Short strips yield nothing and the strips after them keep their vertices.
        {{2, 1, 3}, {}, 1, {{3, 4, 5}}},
        {{5}, {}, 3, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {{}, {}, 0, {}},
    };
    for (const Case &c : cases) {
        ZuglTriStripSet *set = Hold(new ZuglTriStripSet);
        set->SetCoordSet(MakeCoords(10));
        SetInts(set->StripLength(), c.lengths);
        SetInts(set->StripIndices(), c.indices);
        EXPECT_EQ(set->GetTris(), c.tris);
        EXPECT_EQ(Generate(set), c.expected);
        EXPECT_EQ(set->GetPrimitiveTypes(), 1u);
        set->Unref();
    }
}

// Every path walks the strips with one bounds rule: a strip is used only
// when all of it lies within the arrays, and the first strip that does not
// ends the walk, so a bad index anywhere in a strip leaves exactly the
// strips before it.
TEST(ZuglStripSets, StripWithABadIndexEndsTheWalkBeforeIt)
{
    ZuglLayer layer;
    const Prims all = {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 7}, {8, 9, 10}, {10, 9, 11}};
    const Prims first = {{0, 1, 2}, {2, 1, 3}};
    struct Case
    {
        const char *what;
        int last;
        Prims expected;
        int picked[3];
    } cases[] = {
        {"all within", 7, all, {1, 1, 1}},
        {"index one beyond the coordinates", 12, first, {1, 0, 0}},
        {"index far beyond", 1 << 30, first, {1, 0, 0}},
        {"negative index", -1, first, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZuglTriStripSet *set = Hold(ThreeQuads(c.last));
        EXPECT_EQ(Generate(set), c.expected);
        for (int q = 0; q < 3; ++q)
            EXPECT_EQ(PickedAt(set, (float)(q - 1)), c.picked[q]) << "quad " << q;
        set->Unref();
    }
}

TEST(ZuglStripSets, LineStripsAndPoints)
{
    ZuglLayer layer;
    ZuglLineStripSet *lines = Hold(new ZuglLineStripSet);
    lines->SetCoordSet(MakeCoords(6));
    SetInts(lines->StripLength(), {4, 1, 1});
    EXPECT_EQ(lines->GetTris(), 3u);
    EXPECT_EQ(Generate(lines), (Prims{{0, 1, -1}, {1, 2, -1}, {2, 3, -1}}));
    EXPECT_EQ(lines->GetPrimitiveTypes(), 2u);
    lines->Unref();

    ZuglPointSet *points = Hold(new ZuglPointSet);
    points->SetCoordSet(MakeCoords(3));
    EXPECT_EQ(points->GetTris(), 3u);
    EXPECT_EQ(points->GetPrimitiveTypes(), 4u);
    EXPECT_EQ(Generate(points), (Prims{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}));
    points->SetSnap(1);
    EXPECT_EQ(points->GetPrimitiveTypes(), 8u);
    EXPECT_EQ(Generate(points), (Prims{{0, -2, -2}, {1, -2, -2}, {2, -2, -2}}));
    points->Unref();

    // Without coordinates nothing is generated, not even BeginIndexed.
    ZuglTriStripSet *empty = Hold(new ZuglTriStripSet);
    SetInts(empty->StripLength(), {3});
    ZuglTestRecordingSink sink;
    empty->GenerateSimplePrimitives(&sink);
    EXPECT_EQ(sink.m_begins, 0);
    empty->Unref();
}

TEST(ZuglStripSets, MergeAppendsStripsAndShiftsIndices)
{
    ZuglLayer layer;
    ZuglTriStripSet *a = Hold(new ZuglTriStripSet);
    ZuglTriStripSet *b = Hold(new ZuglTriStripSet);
    ZuglTriStripSet *plain = Hold(new ZuglTriStripSet);
    a->SetCoordSet(MakeCoords(5));
    b->SetCoordSet(MakeCoords(3));
    plain->SetCoordSet(MakeCoords(3));
    SetInts(a->StripLength(), {3});
    SetInts(a->StripIndices(), {4, 2, 0});
    SetInts(b->StripLength(), {3});
    SetInts(b->StripIndices(), {0, 1, 2});
    SetInts(plain->StripLength(), {3});
    EXPECT_EQ(a->CanMerge(plain), 0);
    EXPECT_EQ(plain->CanMerge(a), 0);
    ASSERT_EQ(a->CanMerge(b), 1);
    a->Merge(b, ZuglVec3f(10, 0, 0));
    EXPECT_EQ(Generate(a), (Prims{{4, 2, 0}, {5, 6, 7}}));
    EXPECT_EQ(a->IsValid(), 1);
    a->Unref();
    b->Unref();
    plain->Unref();
}

namespace
{

// A set of kind 0 (triangle strips with indices), 1 (line strips) or 2
// (points) with n coordinates and n 4-float colours, and strip tables that
// fit them.
ZuglVertexArray *MergeSet(int kind, int n, std::initializer_list<int> lengths,
                          std::initializer_list<int> indices)
{
    ZuglVertexArray *set;
    if (kind == 0) {
        ZuglTriStripSet *t = new ZuglTriStripSet;
        SetInts(t->StripLength(), lengths);
        SetInts(t->StripIndices(), indices);
        set = t;
    } else if (kind == 1) {
        ZuglLineStripSet *l = new ZuglLineStripSet;
        SetInts(l->StripLength(), lengths);
        set = l;
    } else {
        set = new ZuglPointSet;
    }
    set->Ref();
    set->SetCoordSet(MakeCoords(n));
    ZuglColorSet4f *colours = new ZuglColorSet4f;
    colours->Color().SetNum(n);
    for (int i = 0; i < n; ++i)
        colours->Color().Set(i, ZuglVec4f(0.1f * (float)i, 0.5f, 1.0f, 1.0f));
    set->SetColorSet(colours);
    return set;
}

int IsWithinArrays(const ZuglVertexArray *set)
{
    if (set->IsOfType(ZuglTriStripSet::GetClassType()))
        return static_cast<const ZuglTriStripSet *>(set)->IsValid();
    if (set->IsOfType(ZuglLineStripSet::GetClassType()))
        return static_cast<const ZuglLineStripSet *>(set)->IsValid();
    return 1;
}

} // namespace

// A merge that runs out of memory for any one of the grown arrays returns 0
// and leaves the set exactly as it was: no table then claims vertices the
// arrays do not hold. Merging 3 vertices into 5 grows the coordinates to
// 96 bytes and the colours to 128, the strip lengths (2 + 1) to 12 and the
// indices (5 + 3) to 32, so exhausting one of those sizes fails one array.
TEST(ZuglStripSets, MergeThatRunsOutOfMemoryChangesNothing)
{
    ZuglLayer layer;
    struct Case
    {
        const char *what;
        int kind;
        unsigned failing;
    } cases[] = {
        {"triangle strips, enough memory", 0, 0},  {"triangle strips, coordinates", 0, 96},
        {"triangle strips, colours", 0, 128},      {"triangle strips, strip lengths", 0, 12},
        {"triangle strips, strip indices", 0, 32}, {"line strips, enough memory", 1, 0},
        {"line strips, coordinates", 1, 96},       {"line strips, strip lengths", 1, 12},
        {"points, enough memory", 2, 0},           {"points, coordinates", 2, 96},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZuglVertexArray *a = MergeSet(c.kind, 5, {3, 2}, {4, 3, 2, 1, 0});
        ZuglVertexArray *before = MergeSet(c.kind, 5, {3, 2}, {4, 3, 2, 1, 0});
        ZuglVertexArray *b = MergeSet(c.kind, 3, {3}, {0, 1, 2});
        ASSERT_EQ(a->CanMerge(b), 1);
        const unsigned tris = a->GetTris();
        int merged;
        {
            ZuglTestExhaustedSize exhausted(c.failing);
            if (c.failing && !exhausted.IsExhausted())
                GTEST_SKIP() << "the memory manager serves from the heap; nothing can run out";
            merged = a->Merge(b, ZuglVec3f(10, 0, 0));
        }
        EXPECT_EQ(merged, c.failing ? 0 : 1);
        EXPECT_EQ(IsWithinArrays(a), 1);
        if (c.failing) {
            EXPECT_EQ(a->Equals(before), 1);
            EXPECT_EQ(a->GetTris(), tris);
        } else {
            const ZuglArray3f &coords = static_cast<const ZuglCoordSet3f *>(a->GetCoordSet())->Coord();
            ASSERT_EQ(coords.GetNum(), 8);
            EXPECT_EQ(coords.Get(7), ZuglVec3f(12, 0, 0));
            EXPECT_EQ(static_cast<const ZuglColorSet4f *>(a->GetColorSet())->Color().GetNum(), 8);
            EXPECT_EQ(a->GetTris(), tris + b->GetTris());
        }
        a->Unref();
        before->Unref();
        b->Unref();
    }
}

// The sets' components count their starts as the layer's other counted
// components do: each call returns the number of starts still in force
// (the layer's own start among them).
TEST(ZuglStripSets, ComponentsCountTheirStarts)
{
    ZuglLayer layer;
    struct Case
    {
        const char *what;
        int (*initialise)();
        int (*terminate)();
        int (*isInitialised)();
    } cases[] = {
        {"triangle strips", &ZuglTriStripSet::Initialise, &ZuglTriStripSet::Terminate,
         &ZuglTriStripSet::IsInitialised},
        {"line strips", &ZuglLineStripSet::Initialise, &ZuglLineStripSet::Terminate,
         &ZuglLineStripSet::IsInitialised},
        {"points", &ZuglPointSet::Initialise, &ZuglPointSet::Terminate, &ZuglPointSet::IsInitialised},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int held = c.isInitialised();
        ASSERT_GE(held, 1);
        EXPECT_EQ(c.initialise(), held + 1);
        EXPECT_EQ(c.initialise(), held + 2);
        EXPECT_EQ(c.terminate(), held + 1);
        EXPECT_EQ(c.terminate(), held);
        EXPECT_EQ(c.isInitialised(), held);
    }
}

TEST(ZuglStripSets, StreamFormsByVersion)
{
    ZuglLayer layer;
    ZuglTriStripSet *tri = Hold(new ZuglTriStripSet);
    tri->SetCoordSet(MakeCoords(10));
    SetInts(tri->StripLength(), {4, 3});
    SetInts(tri->StripIndices(), {9, 8, 7, 6, 1, 2, 3});
    ZuglPointSet *points = Hold(new ZuglPointSet);
    points->SetCoordSet(MakeCoords(2));
    points->SetSnap(1);
    for (int version : {72, 20, 19, 14, 13}) {
        SCOPED_TRACE(version);
        std::string bytes = WriteWith(
            [&](LcUWriteStream &w) {
                ZuglNode::Write(&w, tri);
                ZuglNode::Write(&w, points);
            },
            version);
        ZuglNode *readTri = nullptr, *readPoints = nullptr;
        int error = ReadWith(
            bytes,
            [&](LcUReadStream &r) {
                readTri = ZuglNode::ReadChecked(&r, ZuglTriStripSet::GetClassType());
                readPoints = ZuglNode::ReadChecked(&r, ZuglPointSet::GetClassType());
                if (readTri)
                    readTri->Ref();
                if (readPoints)
                    readPoints->Ref();
            },
            version);
        ASSERT_EQ(error, 0);
        ASSERT_TRUE(readTri && readPoints);
        const ZuglTriStripSet *t = static_cast<const ZuglTriStripSet *>(readTri);
        // Old documents hold consecutive strips only.
        EXPECT_EQ(t->StripIndices().GetNum(), version >= 20 ? 7 : 0);
        EXPECT_EQ(t->StripLength().GetNum(), 2);
        EXPECT_EQ(readTri->Equals(tri), version >= 20 ? 1 : 0);
        EXPECT_EQ(static_cast<const ZuglPointSet *>(readPoints)->IsSnap(), version >= 14 ? 1 : 0);
        readTri->Unref();
        readPoints->Unref();
    }
    tri->Unref();
    points->Unref();
}

// A document whose strip table does not fit its arrays is refused when it
// is read: the stream fails with bad data and the set keeps no strip, so
// nothing is drawn or picked beyond the arrays.
TEST(ZuglStripSets, StripTablesBeyondTheArraysAreRejectedOnRead)
{
    ZuglLayer layer;
    struct Case
    {
        const char *what;
        int lines;
        std::initializer_list<int> lengths;
        std::initializer_list<int> indices;
        int error;
    } cases[] = {
        {"fits", 0, {4, 3}, {}, 0},
        {"fits with indices", 0, {4, 3}, {9, 8, 7, 6, 1, 2, 3}, 0},
        {"more vertices than coordinates", 0, {4, 7}, {}, LcUStream::ePARSE_ERROR},
        {"index beyond the coordinates", 0, {3}, {0, 1, 10}, LcUStream::ePARSE_ERROR},
        {"negative index", 0, {3}, {0, -1, 2}, LcUStream::ePARSE_ERROR},
        {"more positions than indices", 0, {4, 3}, {1, 2, 3}, LcUStream::ePARSE_ERROR},
        {"negative length", 0, {-3, 8}, {}, LcUStream::ePARSE_ERROR},
        {"lines fit", 1, {4, 6}, {}, 0},
        {"lines beyond", 1, {4, 7}, {}, LcUStream::ePARSE_ERROR},
        {"negative line length", 1, {-1, 2}, {}, LcUStream::ePARSE_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZuglVertexArray *set;
        if (c.lines) {
            ZuglLineStripSet *l = new ZuglLineStripSet;
            SetInts(l->StripLength(), c.lengths);
            set = l;
        } else {
            ZuglTriStripSet *t = new ZuglTriStripSet;
            SetInts(t->StripLength(), c.lengths);
            SetInts(t->StripIndices(), c.indices);
            set = t;
        }
        set->Ref();
        set->SetCoordSet(MakeCoords(10));
        std::string bytes = WriteWith([&](LcUWriteStream &w) { ZuglNode::Write(&w, set); });
        ZuglGeometry *read = nullptr;
        int error = ReadWith(bytes, [&](LcUReadStream &r) {
            read = static_cast<ZuglGeometry *>(ZuglNode::Read(&r));
            if (read)
                read->Ref();
        });
        EXPECT_EQ(error, c.error);
        if (read) {
            if (c.error) {
                // Nothing left to draw, pick or generate.
                EXPECT_EQ(read->GetTris(), 0u);
                EXPECT_TRUE(Generate(read).empty());
            } else {
                EXPECT_EQ(read->Equals(set), 1);
            }
            read->Unref();
        }
        set->Unref();
    }
}

// Every prefix of a stored set, and every single-byte corruption of it,
// reads to an error or a set whose tables fit its arrays.
TEST(ZuglStripSets, TruncatedAndCorruptedDocuments)
{
    ZuglLayer layer;
    ZuglTriStripSet *tri = Hold(new ZuglTriStripSet);
    tri->SetCoordSet(MakeCoords(10));
    SetInts(tri->StripLength(), {4, 3});
    SetInts(tri->StripIndices(), {9, 8, 7, 6, 1, 2, 3});
    const std::string bytes = WriteWith([&](LcUWriteStream &w) { ZuglNode::Write(&w, tri); });
    auto check = [&](const std::string &data) {
        ReadWith(data, [&](LcUReadStream &r) {
            ZuglNode *node = ZuglNode::Read(&r);
            if (!node)
                return;
            node->Ref();
            if (node->IsOfType(ZuglTriStripSet::GetClassType())) {
                const ZuglTriStripSet *t = static_cast<const ZuglTriStripSet *>(node);
                if (!r.IsError()) {
                    EXPECT_EQ(t->IsValid(), 1);
                }
                Generate(t);
            }
            node->Unref();
        });
    };
    for (size_t n = 0; n < bytes.size(); ++n)
        check(bytes.substr(0, n));
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (unsigned char x : {0x01, 0x80, 0xFF}) {
            std::string damaged = bytes;
            damaged[i] = (char)(damaged[i] ^ x);
            check(damaged);
        }
    }
    tri->Unref();
}

TEST(ZuglStripSets, OldLayoutCreatesAReferenceHoldingTheSet)
{
    ZuglLayer layer;
    ZuglGeomRef *ref = Hold(new ZuglGeomRef);
    ZuglTriStripSet *tri = new ZuglTriStripSet;
    tri->SetCoordSet(MakeCoords(4));
    SetInts(tri->StripLength(), {4});
    ref->SetGeometry(tri);
    ref->SetUserChecksum(77);
    std::string bytes = WriteWith(
        [&](LcUWriteStream &w) { ZuglNode::WriteTK3(&w, ref, ZuglTriStripSet::GetClassType()); }, 20);
    ZuglNode *read = nullptr;
    ASSERT_EQ(ReadWith(
                  bytes,
                  [&](LcUReadStream &r) {
                      read = ZuglNode::ReadChecked(&r, ZuglGeomRef::GetClassType());
                      if (read)
                          read->Ref();
                  },
                  20),
              0);
    ASSERT_NE(read, nullptr);
    ZuglGeomRef *back = static_cast<ZuglGeomRef *>(read);
    EXPECT_EQ(back->GetUserChecksum(), 77u);
    ASSERT_NE(back->LoadedGeometry(), nullptr);
    EXPECT_EQ(back->LoadedGeometry()->Equals(tri), 1);
    EXPECT_EQ(back->GetPageId(), 0u);
    back->Unref();
    ref->Unref();
}

namespace
{

class StripDrawing : public ::testing::Test
{
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;
    static void SetUpTestSuite() { ZuglOffscreenContext::Initialise(); }
    static void TearDownTestSuite() { ZuglOffscreenContext::Terminate(); }

    void SetUp() override
    {
        if (!m_gl.Create(kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    }

    // Draws g seen from above at an angle, or straight from the front.
    void Draw(ZuglGeometry *g, unsigned features, ZuglImage *image, unsigned primitiveBits = 15,
              int turned = 1)
    {
        ZuglContext *ctx = new ZuglContext;
        ASSERT_NE(ctx, nullptr);
        ctx->Begin(1);
        ctx->SetFeatureBits(features);
        ctx->SetPrimitiveBits(primitiveBits);
        ctx->SetDefaultPointSize(5.0f);
        ctx->SetDefaultSnapPointSize(5.0f);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.5, 1.5, -1, 1, -2, 2);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat direction[4] = {0.3f, 0.5f, 1, 0};
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glEnable(GL_LIGHT0);
        if (turned) {
            glRotatef(30, 1, 0, 0);
            glRotatef(40, 0, 1, 0);
        }
        g->GLRender(ctx);
        ctx->End();
        delete ctx;
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, image), 1);
    }

    static int SamePixels(const ZuglImage &a, const ZuglImage &b)
    {
        return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
               std::equal(a.GetData(), a.GetData() + a.GetStride() * a.GetHeight(), b.GetData());
    }

    static std::string OutputPath(const char *name)
    {
        const char *dir = std::getenv("TK_TEST_OUTPUT_DIR");
        if (!dir || !*dir)
            dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/zugl-" + std::to_string(getpid()) + "-" + name;
    }

    ZuglLayer m_layer;
    ZuglOffscreenContext m_gl;
};

} // namespace

TEST_F(StripDrawing, LitCubeWritesAPictureOfTheRightSize)
{
    ZuglTriStripSet *cube = Hold(MakeCube());
    ZuglImage arrays, immediate;
    Draw(cube, 3, &arrays);
    Draw(cube, 1, &immediate);
    const unsigned char *centre = arrays.GetPixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 150);
    const unsigned char *corner = arrays.GetPixel(0, 0);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 64);
    EXPECT_TRUE(SamePixels(arrays, immediate));

    const std::string path = OutputPath("cube.png");
    ASSERT_EQ(arrays.WritePNG(path.c_str()), 1) << arrays.GetErrorText();
    FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char header[24] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
    std::fclose(f);
    // The PNG's header chunk carries width and height, big-endian.
    EXPECT_EQ((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19], kWidth);
    EXPECT_EQ((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23], kHeight);
    if (!std::getenv("TK_KEEP_TEST_OUTPUT"))
        std::remove(path.c_str());

    // Triangles switched off: nothing but the clear colour.
    ZuglImage none;
    Draw(cube, 3, &none, ZuglContext::eLINE_STRIPS | ZuglContext::ePOINTS);
    EXPECT_EQ(none.GetPixel(kWidth / 2, kHeight / 2)[2], 64);
    cube->Unref();
}

// The same cube with an index table draws the same picture.
TEST_F(StripDrawing, IndexedStripsDrawLikeConsecutiveOnes)
{
    ZuglTriStripSet *cube = Hold(MakeCube());
    ZuglTriStripSet *indexed = Hold(MakeCube());
    indexed->StripIndices().SetNum(24);
    for (int i = 0; i < 24; ++i)
        indexed->StripIndices().Set(i, i);
    ZuglImage a, b, c;
    Draw(cube, 3, &a);
    Draw(indexed, 3, &b);
    Draw(indexed, 1, &c);
    EXPECT_TRUE(SamePixels(a, b));
    EXPECT_TRUE(SamePixels(a, c));
    cube->Unref();
    indexed->Unref();
}

// A table filled wrongly in memory stops the draw at the first strip that
// leaves the arrays instead of reading beyond them (ASan watches).
TEST_F(StripDrawing, StripsBeyondTheArraysAreNotDrawn)
{
    for (unsigned features : {3u, 1u}) {
        ZuglTriStripSet *cube = Hold(MakeCube());
        SetInts(cube->StripLength(), {4, 4, 4, 4, 4, 4, 400000});
        EXPECT_EQ(cube->IsValid(), 0);
        ZuglImage image;
        Draw(cube, features, &image);
        cube->Unref();

        ZuglLineStripSet *lines = Hold(new ZuglLineStripSet);
        lines->SetCoordSet(MakeCoords(4));
        SetInts(lines->StripLength(), {2, 1000000});
        Draw(lines, features, &image);
        lines->Unref();
    }
}

// Drawn straight from the front, the three quads of ThreeQuads cover three
// separate columns of the picture. A bad index in the middle strip leaves
// only the first quad, with client arrays and in immediate mode alike,
// exactly what picking and generation see.
TEST_F(StripDrawing, StripWithABadIndexDrawsOnlyTheStripsBeforeIt)
{
    // Lit pixels inside the quad centred at x = centre (with a margin of two
    // pixels); the view spans x in [-1.5, 1.5] and y in [-1, 1].
    auto litIn = [](const ZuglImage &image, float centre) {
        const int x0 = (int)((centre - 0.4f + 1.5f) / 3.0f * kWidth) + 2;
        const int x1 = (int)((centre + 0.4f + 1.5f) / 3.0f * kWidth) - 2;
        int lit = 0;
        for (int y = kHeight / 4 + 2; y < 3 * kHeight / 4 - 2; ++y)
            for (int x = x0; x < x1; ++x)
                lit += image.GetPixel(x, y)[0] > 0;
        return lit;
    };
    struct Case
    {
        const char *what;
        int last;
        int drawn[3];
    } cases[] = {
        {"all within", 7, {1, 1, 1}},
        {"index one beyond the coordinates", 12, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        for (unsigned features : {3u, 1u}) {
            SCOPED_TRACE(std::string(c.what) + (features == 3 ? ", client arrays" : ", immediate mode"));
            ZuglTriStripSet *set = Hold(ThreeQuads(c.last));
            ZuglImage image;
            Draw(set, features, &image, 15, 0);
            for (int q = 0; q < 3; ++q) {
                const int lit = litIn(image, (float)(q - 1));
                if (c.drawn[q])
                    EXPECT_GT(lit, 0) << "quad " << q;
                else
                    EXPECT_EQ(lit, 0) << "quad " << q;
            }
            set->Unref();
        }
    }
}

TEST_F(StripDrawing, SnapPointsNeedTheirOwnPrimitiveBit)
{
    ZuglPointSet *points = Hold(new ZuglPointSet);
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    coords->Coord().SetNum(1);
    coords->Coord().Set(0, ZuglVec3f(0, 0, 0));
    points->SetCoordSet(coords);
    points->SetSnap(1);
    ZuglImage image;
    auto lit = [&](const ZuglImage &im) {
        const unsigned char *p = im.GetPixel(kWidth / 2, kHeight / 2);
        return p[0] + p[1] > 0;
    };
    Draw(points, 3, &image, ZuglContext::ePOINTS);
    EXPECT_FALSE(lit(image));
    Draw(points, 3, &image, ZuglContext::eSNAP_POINTS);
    EXPECT_TRUE(lit(image));
    points->SetSnap(0);
    Draw(points, 1, &image, ZuglContext::eSNAP_POINTS);
    EXPECT_FALSE(lit(image));
    Draw(points, 1, &image, ZuglContext::ePOINTS);
    EXPECT_TRUE(lit(image));
    points->Unref();
}
