// Geometry and vertex arrays: array contexts, merging, the generic sinks,
// and drawing on a real off-screen context, where client vertex arrays,
// immediate mode and the generic path must give the same pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ZuglTestStreams.h"
#include "appearance/ZuglAppearance.h"
#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "geometry/ZuglTestGeometry.h"
#include "vertex/ZuglColorSet3f.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglColorSet4ub.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

// A fan of n triangles around the origin in the plane z = 0 with normals
// tilted per vertex and the colour set given.
ZuglTestIndexedArray *MakeFan(int n, ZuglColorSet *colours)
{
    // The caller receives the array with one reference and gives it back with Unref. The sets are
    // passed on without a Ref taken here, so their lifetime hangs on the array.
    ZuglTestIndexedArray *g = new ZuglTestIndexedArray;
    g->Ref();
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normals = new ZuglNormalSet3f;
    // There is one entry more than there are triangles: entry 0 is the hub and 1 to n are the rim.
    // A colour set passed in needs n + 1 entries too, hence MakeFan(4, Colours(1, 5)).
    coords->Coord().SetNum(n + 1);
    normals->Normal().SetNum(n + 1);
    coords->Coord().Set(0, ZuglVec3f(0, 0, 0));
    normals->Normal().Set(0, ZuglVec3f(0, 0, 1));
    for (int i = 0; i < n; ++i) {
        // The angle stops one step short of the full turn, so no rim point is doubled: for n = 4
        // the angles are 0, 90, 180 and 270 degrees.
        float a = 6.2831853f * i / n;
        coords->Coord().Set(i + 1, ZuglVec3f(0.8f * std::cos(a), 0.8f * std::sin(a), 0));
        // The normal leans outwards along the rim point's direction. Its length before scaling is
        // sqrt(0.25 + 0.49), about 0.86, which leaves a unit normal with z of about 0.81.
        ZuglVec3f nv(0.5f * std::cos(a), 0.5f * std::sin(a), 0.7f);
        nv /= std::sqrt(nv.Dot(nv));
        normals->Normal().Set(i + 1, nv);
    }
    // The last triangle wraps back to rim point 1. For n = 4 they are (0,1,2), (0,2,3), (0,3,4)
    // and (0,4,1); without the wrap the last would ask for vertex 5, past the end.
    for (int i = 0; i < n; ++i)
        g->AddTriangle(0, i + 1, i + 1 == n ? 1 : i + 2);
    g->SetCoordSet(coords);
    g->SetNormalSet(normals);
    if (colours)
        g->SetColorSet(colours);
    return g;
}

// Kind 0 gives three floats, 1 gives four floats and any other value gives bytes. The entries vary
// with the index, so a shifted colour can be told apart, and alpha is full where the form has one.
// The new set is returned without a Ref.
ZuglColorSet *Colours(int kind, int count)
{
    if (kind == 0) {
        ZuglColorSet3f *c = new ZuglColorSet3f;
        c->Color().SetNum(count);
        for (int i = 0; i < count; ++i)
            c->Color().Set(i, ZuglVec3f(1.0f * (i % 2), 0.5f, 1.0f - 0.1f * (i % 7)));
        return c;
    }
    if (kind == 1) {
        ZuglColorSet4f *c = new ZuglColorSet4f;
        c->Color().SetNum(count);
        // The leading 1.0f makes this a float division, so green runs through 0, 0.5 and 1. In
        // integers 1 / 2 would give 0.
        for (int i = 0; i < count; ++i)
            c->Color().Set(i, ZuglVec4f(0.2f, 1.0f * (i % 3) / 2, 0.9f, 1.0f));
        return c;
    }
    ZuglColorSet4ub *c = new ZuglColorSet4ub;
    c->Color().SetNum(count);
    // The casts wrap modulo 256 and do not clamp: red at i = 7 is 280 - 256 = 24, and blue at i =
    // 9 is -15 + 256 = 241. They are also needed because braces do not allow a narrowing int.
    for (int i = 0; i < count; ++i)
        c->Color().Set(i, ZuglColor4ub{{(unsigned char)(40 * i), 200, (unsigned char)(255 - 30 * i), 255}});
    return c;
}

} // namespace

TEST(ZuglVertexArrayContext, SetVertexArrayTakesOnlyWhatIsAsked)
{
    ZuglLayer layer;
    ZuglTestIndexedArray *g = MakeFan(4, Colours(1, 5));
    ZuglTexCoordSet2f *tex = new ZuglTexCoordSet2f;
    tex->Coord().SetNum(5);
    g->SetTexCoordSet(tex);
    // The bits add up as 1 for normals, 2 for colours and 4 for texture coordinates.
    EXPECT_EQ(g->GetVertexProps(), 7u);

    ZuglVertexArrayContext arrays;
    // The mask 1 asks for normals alone. Coordinates have no bit in it and are taken anyway, which
    // is why the array size is still 5.
    arrays.SetVertexArray(g, 1);
    EXPECT_EQ(arrays.GetVertexProps(), 1u);
    EXPECT_EQ(arrays.GetArraySize(), 5);
    EXPECT_EQ(arrays.GetColorMaterial(), 0u);
    EXPECT_EQ(arrays.GetColor4f(), nullptr);
    EXPECT_EQ(arrays.GetTexCoordf(0), nullptr);
    // Comparing addresses shows that the context borrows the set's own storage and makes no copy.
    // Resizing a set can therefore leave a context with an old pointer until SetVertexArray is
    // called again.
    EXPECT_EQ(arrays.GetNormal3f(), static_cast<ZuglNormalSet3f *>(g->GetNormalSet())->Normal().GetData());

    arrays.SetVertexArray(g, 255);
    EXPECT_EQ(arrays.GetVertexProps(), 7u);
    EXPECT_EQ(arrays.GetColorMaterial(), (unsigned)GL_AMBIENT_AND_DIFFUSE);
    EXPECT_NE(arrays.GetColor4f(), nullptr);
    EXPECT_EQ(arrays.GetTexCoordNumComponents(0), 2);
    EXPECT_EQ(arrays.GetOwns(), 0u);

    // The generic set-up through the generator gives the same pointers.
    ZuglVertexArrayContext generic;
    // The qualified name bypasses virtual dispatch, so the base class version runs even if a
    // derived class overrides it.
    g->ZuglGeometry::InitArrayContext(&generic, 255);
    EXPECT_EQ(generic.GetCoord3f(), arrays.GetCoord3f());
    EXPECT_EQ(generic.GetNormal3f(), arrays.GetNormal3f());
    EXPECT_EQ(generic.GetColor4f(), arrays.GetColor4f());
    EXPECT_EQ(generic.GetTexCoordf(0), arrays.GetTexCoordf(0));
    EXPECT_EQ(generic.GetArraySize(), 5);

    // A normal array shorter than the coordinates is not used.
    static_cast<ZuglNormalSet3f *>(g->GetNormalSet())->Normal().SetNum(3);
    arrays.SetVertexArray(g, 255);
    // The property bit stays set although the array was left out. The pointer, not the bit, tells
    // whether there are normals to read.
    EXPECT_EQ(arrays.GetVertexProps() & 1u, 1u);
    EXPECT_EQ(arrays.GetNormal3f(), nullptr);

    // No ZuglCoordSet3f: nothing at all.
    ZuglTestIndexedArray *bare = new ZuglTestIndexedArray;
    bare->Ref();
    bare->AddTriangle(0, 1, 2);
    arrays.SetVertexArray(bare, 255);
    EXPECT_EQ(arrays.GetArraySize(), 0);
    EXPECT_EQ(arrays.GetCoord3f(), nullptr);
    EXPECT_TRUE(bare->GetBoundingBox().IsEmpty());
    EXPECT_TRUE(bare->ZuglGeometry::GetBoundingBox().IsEmpty());
    // The triangle was added, but the generator returns before its first BeginIndexed when there
    // are no coordinates, so neither the count nor the kinds see it.
    EXPECT_EQ(bare->GetTris(), 0u);
    EXPECT_EQ(bare->GetPrimitiveTypes(), 0u);
    bare->Unref();
    g->Unref();
}

// Whether a draw would send everything from its buffers (so that a run
// drawn with its state holds only buffered arrays): the arrays set from a
// fan with colours and texture coordinates against a block whose sources
// are those arrays, then with one array replaced, one more texture unit or
// hidden arrays.
TEST(ZuglVertexArrayContext, AllFromBuffersOnlyWhenEveryArrayWasUploaded)
{
    ZuglLayer layer;
    ZuglTestIndexedArray *g = MakeFan(4, Colours(1, 5));
    ZuglTexCoordSet2f *tex = new ZuglTexCoordSet2f;
    tex->Coord().SetNum(5);
    g->SetTexCoordSet(tex);
    ZuglVec4f other[5];
    float unit1[10] = {};
    enum Change
    {
        eNONE,
        eNO_BUFFERS,
        eCOLOURS,
        eUNIT_1,
        eHIDDEN
    };
    // Hiding is the one change that keeps the answer at 1, because the arrays still visible all
    // match their recorded sources. A replaced array or an extra unit has no matching source in
    // the block.
    const struct
    {
        Change change;
        int expected;
    } cases[] = {{eNONE, 1}, {eNO_BUFFERS, 0}, {eCOLOURS, 0}, {eUNIT_1, 0}, {eHIDDEN, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        ZuglVertexArrayContext arrays;
        arrays.SetVertexArray(g, 255);
        // The block only records source addresses here; this test has no OpenGL context and
        // uploads nothing. It is filled before the change below, so the change is what makes the
        // two differ.
        ZuglVertexBuffer block;
        block.m_source[ZuglVertexBuffer::eCOORDS] = arrays.GetCoord3f();
        block.m_source[ZuglVertexBuffer::eNORMALS] = arrays.GetNormal3f();
        block.m_source[ZuglVertexBuffer::eCOLORS] = arrays.GetColor4f();
        block.m_source[ZuglVertexBuffer::eTEXCOORDS] = arrays.GetTexCoordf(0);
        if (c.change != eNO_BUFFERS)
            arrays.SetBuffers(&block);
        // The 0 marks the stack array as borrowed; with 1 the context would try to free it.
        if (c.change == eCOLOURS)
            arrays.SetColor4f(other, 0);
        // Ten floats are two components for each of the five vertices. The arguments after the
        // data are the component count, ownership and the texture unit.
        if (c.change == eUNIT_1)
            arrays.SetTexCoordf(unit1, 2, 0, 1);
        if (c.change == eHIDDEN)
            arrays.PushArrays(1);
        EXPECT_EQ(arrays.IsAllFromBuffers(), c.expected);
    }
    g->Unref();
}

TEST(ZuglVertexArrayContext, OwnedArraysAreFreedOnceAndOnlyWhenOwned)
{
    ZuglVec4f stack[3];
    {
        ZuglVertexArrayContext arrays;
        // The second argument hands the array over to the context, so the test must not delete it.
        arrays.SetColor4f(new ZuglVec4f[3], 1);
        EXPECT_EQ(arrays.GetOwns(), (unsigned)ZuglVertexArrayContext::eOWN_COLOR4F);
        EXPECT_EQ(arrays.GetVertexProps(), 2u);
        // Replacing frees the owned one (the sanitizer reports a leak
        // otherwise) and the borrowed one is never freed.
        arrays.SetColor4f(stack, 0);
        EXPECT_EQ(arrays.GetOwns(), 0u);
        arrays.SetTexCoordf(new float[6], 2, 1, 1);
        arrays.SetNormal3f(new ZuglVec3f[2], 1);
        arrays.SetColor4ub(new unsigned char[2][4], 1);
        // There is one ownership bit for each of the three arrays just handed over, and none for
        // the borrowed colours.
        EXPECT_EQ(arrays.GetOwns(), 0x200u | 0x4u | 0x20u);
        // Null removes the normals and their property bit, leaving 2 | 4 = 6 for colours and
        // texture coordinates.
        arrays.SetNormal3f(static_cast<const ZuglVec3f *>(nullptr));
        EXPECT_EQ(arrays.GetVertexProps(), 2u | 4u);
        // Push and pop keep ownership; the destructor frees the rest.
        arrays.PushArrays(0);
        EXPECT_EQ(arrays.GetColor4ub(), nullptr);
        EXPECT_EQ(arrays.GetTexCoordf(1), nullptr);
        // Hidden arrays stay stored in the context, so the pop can bring back the same pointers
        // and they can still be freed.
        arrays.PopArrays();
        EXPECT_NE(arrays.GetColor4ub(), nullptr);
        EXPECT_NE(arrays.GetTexCoordf(1), nullptr);
    }
}

TEST(ZuglSimplePrimitives, VerticesFromEachColourForm)
{
    unsigned char bytes[1][4] = {{255, 0, 128, 255}};
    ZuglVec3f rgb[1] = {ZuglVec3f(0.1f, 0.2f, 0.3f)};
    ZuglVec4f rgba[1] = {ZuglVec4f(0.4f, 0.5f, 0.6f, 0.7f)};
    ZuglVec3f coords[1] = {ZuglVec3f(1, 2, 3)};
    ZuglSimpleVertex v;
    {
        ZuglVertexArrayContext arrays;
        arrays.SetCoord3f(coords);
        arrays.SetColor4ub(bytes);
        ZuglSimplePrimitives::BuildVertex(arrays, 0, &v);
        EXPECT_EQ(v.m_coord, coords[0]);
        EXPECT_FLOAT_EQ(v.m_color[0], 1.0f);
        EXPECT_FLOAT_EQ(v.m_color[1], 0.0f);
        // Bytes are divided by 255, not 256: 128 becomes about 0.50196, and 255 becomes exactly 1.
        EXPECT_NEAR(v.m_color[2], 128.0 / 255.0, 1e-6);
        EXPECT_FLOAT_EQ(v.m_color[3], 1.0f);
        // 3-float colours come first, with alpha 1.
        arrays.SetColor3f(rgb);
        ZuglSimplePrimitives::BuildVertex(arrays, 0, &v);
        EXPECT_EQ(v.m_color, ZuglVec4f(0.1f, 0.2f, 0.3f, 1.0f));
    }
    // A new context is used so that no earlier colour form takes precedence. It has no
    // coordinates, so only the colour is compared.
    ZuglVertexArrayContext arrays;
    arrays.SetColor4f(rgba);
    ZuglSimplePrimitives::BuildVertex(arrays, 0, &v);
    EXPECT_EQ(v.m_color, rgba[0]);
}

TEST(ZuglVertexArray, CanMergeAndMerge)
{
    ZuglLayer layer;
    // A colourKind of -1 leaves the array without colours. Point i lies at x = i, so a point's
    // origin can still be read off after a merge.
    auto makeArray = [](int points, int colourKind) {
        ZuglTestIndexedArray *g = new ZuglTestIndexedArray;
        g->Ref();
        ZuglCoordSet3f *c = new ZuglCoordSet3f;
        c->Coord().SetNum(points);
        for (int i = 0; i < points; ++i)
            c->Coord().Set(i, ZuglVec3f((float)i, 10.0f, 0.0f));
        g->SetCoordSet(c);
        if (colourKind >= 0)
            g->SetColorSet(Colours(colourKind, points));
        return g;
    };
    // Merging needs the same colour form on both sides, and that form must be four floats or none
    // at all. Two arrays with bytes, {2, 2}, or with three floats, {0, 0}, are refused although
    // they match.
    struct Case
    {
        int a, b, merge;
    } cases[] = {{-1, -1, 1}, {1, 1, 1}, {2, 2, 0}, {0, 0, 0}, {1, -1, 0}, {-1, 1, 0}};
    for (const Case &c : cases) {
        ZuglTestIndexedArray *a = makeArray(2, c.a), *b = makeArray(2, c.b);
        EXPECT_EQ(a->CanMerge(b), c.merge) << c.a << " " << c.b;
        a->Unref();
        b->Unref();
    }

    ZuglTestIndexedArray *five = makeArray(5, 1), *three = makeArray(3, 1);
    // The second argument is an offset added to the points taken over: three's point 2 at x = 2
    // lands at index 7 with x = 3. The five original points keep indices 0 to 4.
    five->Merge(three, ZuglVec3f(1, 0, 0));
    const ZuglArray3f &p = static_cast<const ZuglCoordSet3f *>(five->GetCoordSet())->Coord();
    ASSERT_EQ(p.GetNum(), 8);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.Get(5 + i), ZuglVec3f(i + 1.0f, 10.0f, 0.0f));
    EXPECT_EQ(static_cast<const ZuglColorSet4f *>(five->GetColorSet())->Color().GetNum(), 8);
    five->Unref();
    three->Unref();
}

TEST(ZuglGeometry, GenericBoundsCountsAndKinds)
{
    ZuglLayer layer;
    ZuglTestIndexedArray *g = new ZuglTestIndexedArray;
    g->Ref();
    g->SetCoordSet(
        MakeCoords({ZuglVec3f(0, 0, 0), ZuglVec3f(1, 2, 3), ZuglVec3f(-1, 5, 0), ZuglVec3f(7, 7, 7)}));
    // The cases build on each other, because each adds to the same array. Lines and points count
    // in GetTris as well, and the kinds gather as 2, 2 + 1 = 3, 3 + 4 = 7 and 7 + 8 = 15.
    struct Case
    {
        std::function<void(ZuglTestIndexedArray *)> add;
        unsigned tris, kinds;
    } cases[] = {
        {[](ZuglTestIndexedArray *x) { x->AddLine(0, 1); }, 1, 2},
        {[](ZuglTestIndexedArray *x) { x->AddTriangle(0, 1, 2); }, 2, 3},
        {[](ZuglTestIndexedArray *x) { x->AddPoint(3); }, 3, 7},
        {[](ZuglTestIndexedArray *x) { x->AddSnapPoint(2); }, 4, 15},
    };
    for (const Case &c : cases) {
        c.add(g);
        EXPECT_EQ(g->GetTris(), c.tris);
        EXPECT_EQ(g->GetPrimitiveTypes(), c.kinds);
    }
    // Both boxes span every coordinate: the generic one through the runs'
    // vertex ranges.
    for (ZuglBox3f box : {g->GetBoundingBox(), g->ZuglGeometry::GetBoundingBox()}) {
        EXPECT_EQ(box.GetMin(), ZuglVec3f(-1, 0, 0));
        EXPECT_EQ(box.GetMax(), ZuglVec3f(7, 7, 7));
    }
    g->Unref();
}

namespace
{

// Each test gets its own 64 by 64 off-screen context. Draw renders one picture along a chosen
// path, and SamePixels compares two of them byte by byte.
class GeometryDrawing : public ::testing::Test
{
protected:
    static constexpr int kSize = 64;
    static void SetUpTestSuite() { ZuglOffscreenContext::Initialise(); }
    static void TearDownTestSuite() { ZuglOffscreenContext::Terminate(); }

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so a machine without OpenGL
        // reports skipped tests and no failures.
        if (!m_gl.Create(kSize, kSize))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    }

    // Draws geometry with a fresh state context and the given feature bits
    // and reads the picture back. how: 0 the geometry's GLRender, 1 the
    // generic one, 2 vertex by vertex through SendGLVertex.
    void Draw(ZuglTestIndexedArray *g, unsigned features, int how, ZuglImage *image,
              unsigned primitiveBits = 15, ZuglAppearance *appearance = nullptr)
    {
        ZuglContext *ctx = new ZuglContext;
        ctx->Begin(1);
        ctx->SetFeatureBits(features);
        ctx->SetPrimitiveBits(primitiveBits);
        ctx->SetCurrentAppearance(appearance);
        glViewport(0, 0, kSize, kSize);
        // A blue of 0.25 is 63.75 of 255, read back as about 64. The tests recognise undrawn
        // pixels by it.
        glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat direction[4] = {0.3f, 0.2f, 1, 0};
        const GLfloat white[4] = {1, 1, 1, 1};
        // OpenGL transforms a light position by the modelview matrix current at this call, so the
        // identity must be loaded first. The fourth component 0 makes it a direction.
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glEnable(GL_LIGHT0);
        if (how == 0) {
            g->GLRender(ctx);
        } else if (how == 1) {
            g->ZuglGeometry::GLRender(ctx);
        } else {
            ZuglVertexArrayContext arrays;
            arrays.SetVertexArray(g, 255);
            // The vertex array bit is cleared before BeginGL, because the vertices are sent one at
            // a time below.
            ctx->SetFeatureBits(features & ~unsigned(ZuglContext::eVERTEX_ARRAYS));
            arrays.BeginGL(g, ctx);
            glBegin(GL_TRIANGLES);
            // The hub is not a rim point, so 13 vertices give 12 triangles. The loop repeats
            // MakeFan's order and ignores the geometry's own primitive list, so this path fits
            // only fans.
            const int n = arrays.GetArraySize() - 1;
            for (int i = 0; i < n; ++i)
                for (int k : {0, i + 1, i + 1 == n ? 1 : i + 2})
                    arrays.SendGLVertex(ctx, k);
            glEnd();
            // EndGL comes after glEnd, since OpenGL allows hardly any state calls between glBegin
            // and glEnd.
            arrays.EndGL(g, ctx);
        }
        ctx->End();
        delete ctx;
        // A failing ASSERT returns from Draw only; the calling test goes on with whatever the
        // image holds.
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, image), 1);
    }

    static int SamePixels(const ZuglImage &a, const ZuglImage &b)
    {
        // The sizes must be compared first, because std::equal reads as many bytes from b as a
        // has.
        return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
               std::equal(a.GetData(), a.GetData() + a.GetStride() * a.GetHeight(), b.GetData());
    }

    // The layer is declared before the context, so it is set up first and destroyed last.
    ZuglLayer m_layer;
    ZuglOffscreenContext m_gl;
};

} // namespace

TEST_F(GeometryDrawing, VertexArraysAndImmediateModeGiveIdenticalPixels)
{
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        ZuglTestIndexedArray *g = MakeFan(12, Colours(kind, 13));
        ZuglImage arrays, immediate, genericArrays, genericImmediate, byVertex;
        Draw(g, 3, 0, &arrays);
        Draw(g, 1, 0, &immediate);
        Draw(g, 3, 1, &genericArrays);
        Draw(g, 1, 1, &genericImmediate);
        Draw(g, 1, 2, &byVertex);
        // Lit and coloured in the middle, clear colour in the corner.
        const unsigned char *centre = arrays.GetPixel(kSize / 2, kSize / 2);
        // The clear colour alone sums to about 64, so more than 100 proves that the fan was drawn.
        // Without this check, five empty pictures would pass as identical.
        EXPECT_GT(centre[0] + centre[1] + centre[2], 100);
        const unsigned char *corner = arrays.GetPixel(0, 0);
        EXPECT_EQ(corner[0], 0);
        EXPECT_NEAR(corner[2], 64, 1);
        EXPECT_TRUE(SamePixels(arrays, immediate));
        EXPECT_TRUE(SamePixels(arrays, genericArrays));
        EXPECT_TRUE(SamePixels(arrays, genericImmediate));
        EXPECT_TRUE(SamePixels(arrays, byVertex));
        if (kind == 1) {
            const char *tmp = std::getenv("TMPDIR");
            // The process id keeps runs side by side from sharing a file. An unset or empty TMPDIR
            // falls back to /tmp.
            std::string path =
                std::string(tmp && *tmp ? tmp : "/tmp") + "/zugl-fan-" + std::to_string(getpid()) + ".png";
            EXPECT_EQ(arrays.WritePNG(path.c_str()), 1) << arrays.GetErrorText();
            if (!std::getenv("ZUGL_KEEP_PNG"))
                std::remove(path.c_str());
        }
        g->Unref();
    }
}

TEST_F(GeometryDrawing, LightingOffHidesNormalsForTheDrawOnly)
{
    ZuglTestIndexedArray *g = MakeFan(6, Colours(1, 7));
    ZuglAppearance *unlit = new ZuglAppearance;
    unlit->Ref();
    unlit->SetEnableLighting(0);
    ZuglContext *ctx = new ZuglContext;
    ctx->Begin(1);
    ctx->SetCurrentAppearance(unlit);
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(g, 255);
    const ZuglVec3f *normals = arrays.GetNormal3f();
    ASSERT_NE(normals, nullptr);
    arrays.BeginGL(g, ctx);
    EXPECT_EQ(arrays.GetNormal3f(), nullptr);
    EXPECT_NE(arrays.GetColor4f(), nullptr);
    // The original pointer stays available while the normals are hidden, and EndGL restores from
    // the hidden state. Each BeginGL therefore needs its EndGL before the context is used again.
    EXPECT_EQ(arrays.GetOrigNormal3f(), normals);
    arrays.EndGL(g, ctx);
    EXPECT_EQ(arrays.GetNormal3f(), static_cast<ZuglNormalSet3f *>(g->GetNormalSet())->Normal().GetData());
    ctx->End();
    delete ctx;
    // The appearance is released only after the context that had it as current is gone.
    unlit->Unref();
    g->Unref();
}

TEST_F(GeometryDrawing, KindsOutsideThePrimitiveBitsAreNotDrawn)
{
    ZuglTestIndexedArray *lines = new ZuglTestIndexedArray;
    lines->Ref();
    lines->SetCoordSet(
        MakeCoords({ZuglVec3f(-1, 0, 0), ZuglVec3f(1, 0, 0), ZuglVec3f(0, -1, 0), ZuglVec3f(0, 1, 0)}));
    lines->AddLine(0, 1);
    lines->AddLine(2, 3);
    EXPECT_EQ(lines->GetPrimitiveTypes(), 2u);
    // The loop value is passed as Draw's how, so both the geometry's own GLRender and the generic
    // one are covered.
    for (int generic : {0, 1}) {
        ZuglImage trianglesOnly, all;
        Draw(lines, 3, generic, &trianglesOnly, ZuglContext::eTRIANGLE_STRIPS);
        Draw(lines, 3, generic, &all);
        const unsigned char *middle = trianglesOnly.GetPixel(kSize / 2, kSize / 2);
        EXPECT_EQ(middle[0], 0);
        EXPECT_NEAR(middle[2], 64, 1);
        // The second picture, with all four kinds allowed, shows that the lines do draw, so the
        // empty middle above is due to the primitive bits.
        EXPECT_FALSE(SamePixels(trianglesOnly, all));
    }
    lines->Unref();
}
