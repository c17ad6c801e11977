// Strip sets drawn from buffer objects: the same pixels as from client
// arrays and vertex by vertex, the buffers made once a context and let go
// when the geometry is paged out, edited or destroyed (with the memory
// manager's external count back where it was), another OpenGL context never
// drawing from them, and a context without buffer objects (switched off, or
// every extension off) drawing from client arrays. Also the client-array
// switches that the context caches across draws.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../ZuglTestStreams.h"
#include "ZuglTestStrips.h"
#include "appearance/ZuglAppearance.h"
#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "geometry/ZuglBufferedDraw.h"
#include "geometry/ZuglDrawRun.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "memory/LcUMemory.h"
#include "paged/ZuglGeomPageFile.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "registry/LcUSysRegistry.h"
#include "state/ZuglBufferPool.h"
#include "state/ZuglContext.h"
#include "strip/ZuglTriStripSet.h"
#include "vector/LcLVec3f.h"
#include "vertex/ZuglColorSet4f.h"

namespace
{

// Sets an extension switch of the user section while it lives.
class ScopedSwitch
{
public:
    ScopedSwitch(const char *name, int value) : m_name(name)
    {
        LcUSysRegistry::SetInt32(ZuglContext::kRegistrySection, name, value, LcUSysRegistry::eUser);
    }
    ~ScopedSwitch()
    {
        LcUSysRegistry::SetInt32(ZuglContext::kRegistrySection, m_name, 0, LcUSysRegistry::eUser);
    }
    ScopedSwitch(const ScopedSwitch &) = delete;
    ScopedSwitch &operator=(const ScopedSwitch &) = delete;

private:
    const char *m_name;
};

// Pages kept as stored bytes in memory.
class MemoryPageFile : public ZuglGeomPageFile
{
public:
    std::vector<std::string> m_pages;
    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned) override {}
    void CancelPrepared() override {}
    void ReadStatusHint(unsigned, int) override {}
    void GeometryEdited(ZuglGeomRef *) override {}

protected:
    void *IRead(unsigned id, Type, Status *status) override
    {
        if (id == 0 || id > m_pages.size()) {
            *status = 2;
            return nullptr;
        }
        ZuglNode *node = nullptr;
        ReadWith(m_pages[id - 1], [&](LcUReadStream &r) { node = ZuglNode::Read(&r); });
        *status = node ? 0 : 2;
        return node;
    }
    unsigned IWrite(void *object) override
    {
        const ZuglNode *node = static_cast<const ZuglNode *>(object);
        m_pages.push_back(WriteWith([&](LcUWriteStream &w) { ZuglNode::Write(&w, node); }));
        return (unsigned)m_pages.size();
    }
};

// The cube with one vertex index a strip position.
ZuglTriStripSet *IndexedCube()
{
    ZuglTriStripSet *cube = MakeCube();
    cube->StripIndices().SetNum(24);
    for (int i = 0; i < 24; ++i)
        cube->StripIndices().Set(i, i);
    return cube;
}

// The cube with a translucent-free colour a vertex.
ZuglTriStripSet *ColouredCube()
{
    ZuglTriStripSet *cube = MakeCube();
    ZuglColorSet4f *colours = new ZuglColorSet4f;
    colours->Color().SetNum(24);
    for (int i = 0; i < 24; ++i)
        colours->Color().Set(i, ZuglVec4f(0.04f * (float)i, 0.9f - 0.03f * (float)i, 0.5f, 1.0f));
    cube->SetColorSet(colours);
    return cube;
}

// A fan of n narrow strips across the view, of 3 to 6 vertices (odd and
// even lengths keep their winding), with a two-vertex strip among them that
// draws nothing; indexed in reverse when indexed. More strips than one call
// takes at once.
ZuglTriStripSet *ManyStrips(int n, int indexed)
{
    ZuglTriStripSet *set = new ZuglTriStripSet;
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normals = new ZuglNormalSet3f;
    std::vector<int> lengths;
    int total = 0;
    for (int k = 0; k < n; ++k) {
        const int len = k == n / 2 ? 2 : 3 + k % 4;
        lengths.push_back(len);
        total += len;
    }
    coords->Coord().SetNum(total);
    normals->Normal().SetNum(total);
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const float x = -1.4f + 2.8f * (float)k / (float)n;
        for (int j = 0; j < lengths[(std::size_t)k]; ++j, ++v) {
            coords->Coord().Set(v, ZuglVec3f(x + 0.02f * (float)(j / 2),
                                             -0.8f + 0.35f * (float)(j % 2) + 0.1f * (float)j,
                                             0.1f * (float)(k % 3)));
            normals->Normal().Set(v, ZuglVec3f(0.0f, 0.0f, 1.0f));
        }
    }
    set->SetCoordSet(coords);
    set->SetNormalSet(normals);
    set->StripLength().SetNum(n);
    for (int k = 0; k < n; ++k)
        set->StripLength().Set(k, lengths[(std::size_t)k]);
    if (indexed) {
        // Strip k's positions name the same vertices, stored back to front
        // in the coordinates' mirror: coordinates reversed, indices too.
        ZuglCoordSet3f *reversed = new ZuglCoordSet3f;
        ZuglNormalSet3f *rn = new ZuglNormalSet3f;
        reversed->Coord().SetNum(total);
        rn->Normal().SetNum(total);
        set->StripIndices().SetNum(total);
        for (int i = 0; i < total; ++i) {
            reversed->Coord().Set(total - 1 - i, coords->Coord().Get(i));
            rn->Normal().Set(total - 1 - i, normals->Normal().Get(i));
            set->StripIndices().Set(i, total - 1 - i);
        }
        set->SetCoordSet(reversed);
        set->SetNormalSet(rn);
    }
    return set;
}

// The set with its normals tilted off the axes, each a little differently,
// so that no byte holds them exactly.
ZuglTriStripSet *Slanted(ZuglTriStripSet *set)
{
    ZuglNormalSet3f *normals = static_cast<ZuglNormalSet3f *>(set->GetNormalSet());
    for (int v = 0; v < normals->Normal().GetNum(); ++v) {
        const float tilt = 0.05f + 0.3f * (float)(v % 7) / 7.0f;
        normals->Normal().Set(v, ZuglVec3f(tilt, 0.0f, std::sqrt(1.0f - tilt * tilt)));
    }
    return set;
}

// The indices of the strips joined into one: strips of fewer than three
// vertices left out, two repeated vertices between strips and one more
// before a strip that would start at an odd position.
int JoinedLength(const ZuglTriStripSet *set)
{
    int count = 0;
    for (int k = 0; k < set->GetNumStrips(); ++k) {
        const int n = set->StripLength().Get(k);
        if (n < 3)
            continue;
        if (count > 0)
            count += 2 + (count & 1);
        count += n;
    }
    return count;
}

class StripBuffers : public ::testing::Test
{
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;
    static void SetUpTestSuite()
    {
        ZuglOffscreenContext::Initialise();
        ZuglContext::Initialise();
    }
    static void TearDownTestSuite()
    {
        ZuglContext::Terminate();
        ZuglOffscreenContext::Terminate();
    }

    void SetUp() override
    {
        if (!m_gl.Create(kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    }

    // A drawing context made with buffer objects (else with the switch
    // "Disable Buffer Objects" on).
    static ZuglContext *NewContext(int buffers)
    {
        ScopedSwitch off("Disable Buffer Objects", !buffers);
        return new ZuglContext;
    }

    // A render's view: the picture's size and clear colour, an orthographic
    // box of the given half sizes, the light's direction and the turns of
    // the model about x, then y (degrees).
    struct View
    {
        int width, height;
        float clear[3];
        double halfWidth, halfHeight, halfDepth;
        float light[3];
        float turnX, turnY;
    };

    // Begins a render of ctx with the feature bits through view, lit by one
    // white directional light.
    static void BeginView(ZuglContext *ctx, unsigned features, const View &view)
    {
        ctx->Begin(1);
        ctx->SetFeatureBits(features);
        glViewport(0, 0, view.width, view.height);
        glClearColor(view.clear[0], view.clear[1], view.clear[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-view.halfWidth, view.halfWidth, -view.halfHeight, view.halfHeight, -view.halfDepth,
                view.halfDepth);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat direction[4] = {view.light[0], view.light[1], view.light[2], 0};
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glEnable(GL_LIGHT0);
        glRotatef(view.turnX, 1, 0, 0);
        glRotatef(view.turnY, 0, 1, 0);
    }

    static void Prepare(ZuglContext *ctx, unsigned features)
    {
        BeginView(ctx, features, {kWidth, kHeight, {0.0f, 0.0f, 0.25f}, 1.5, 1, 2, {0.3f, 0.5f, 1}, 30, 40});
    }

    // Draws the sets in one render of ctx and reads the picture.
    void Draw(ZuglContext *ctx, std::initializer_list<ZuglGeometry *> sets, unsigned features,
              ZuglImage *image)
    {
        Prepare(ctx, features);
        for (ZuglGeometry *g : sets)
            g->GLRender(ctx);
        ctx->End();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, image), 1);
    }

    static int SamePixels(const ZuglImage &a, const ZuglImage &b)
    {
        return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
               std::equal(a.GetData(), a.GetData() + a.GetStride() * a.GetHeight(), b.GetData());
    }

    static int Lit(const ZuglImage &image)
    {
        int lit = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char *p = image.GetPixel(x, y);
                lit += p[0] != 0 || p[1] != 0 || p[2] != 64;
            }
        return lit;
    }

    // Pixels not background (black).
    static long Covered(const ZuglImage &image)
    {
        long n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const unsigned char *p = image.GetPixel(x, y);
                n += p[0] || p[1] || p[2];
            }
        return n;
    }

    // Pixels whose colour differs anywhere, and the intersection over union
    // of the two silhouettes (pixels not background).
    static void Compare(const ZuglImage &a, const ZuglImage &b, double *differing, double *iou)
    {
        long differ = 0, both = 0, either = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x) {
                const unsigned char *p = a.GetPixel(x, y);
                const unsigned char *q = b.GetPixel(x, y);
                differ += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
                const int inA = p[0] || p[1] || p[2];
                const int inB = q[0] || q[1] || q[2];
                both += inA && inB;
                either += inA || inB;
            }
        *differing = double(differ) / (double(a.GetWidth()) * a.GetHeight());
        *iou = either ? double(both) / double(either) : 1.0;
    }

    ZuglLayer m_layer;
    ZuglOffscreenContext m_gl;
};

} // namespace

// Every kind of set draws the same pixels from buffers, from client arrays
// and vertex by vertex; the buffers are made once and drawn again.
TEST_F(StripBuffers, BufferDrawsMatchClientArraysPixelForPixel)
{
    // Blocks of at most 65,536 vertices keep 16-bit indices where the
    // context draws from a base vertex, larger ones 32-bit ones; normals
    // along the axes go up as bytes, any others as floats.
    struct Case
    {
        const char *what;
        ZuglTriStripSet *(*make)();
        int index_bytes;
        int byte_normals;
    } cases[] = {
        {"consecutive strips", [] { return MakeCube(); }, 2, 1},
        {"indexed strips", IndexedCube, 2, 1},
        {"vertex colours", ColouredCube, 2, 1},
        {"150 strips, consecutive", [] { return ManyStrips(150, 0); }, 2, 1},
        {"150 strips, indexed", [] { return ManyStrips(150, 1); }, 2, 1},
        {"15,000 strips, 67,500 vertices", [] { return ManyStrips(15000, 1); }, 4, 1},
        {"slanted normals", [] { return Slanted(ManyStrips(150, 1)); }, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZuglTriStripSet *set = c.make();
        set->Ref();
        ZuglContext *plain = NewContext(0);
        ZuglContext *buffered = NewContext(1);
        ZuglImage client, immediate, buffer, again;
        Draw(plain, {set}, 3, &client);
        EXPECT_EQ(set->GetGLBuffers(), nullptr);
        Draw(plain, {set}, 1, &immediate);
        Draw(buffered, {set}, 3, &buffer);
        const ZuglVertexBuffer *made = set->GetGLBuffers();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->m_name, 0u);
        EXPECT_EQ(made->m_count, static_cast<const ZuglCoordSet3f *>(set->GetCoordSet())->Coord().GetNum());
        EXPECT_EQ(made->m_index_count, JoinedLength(set));
        EXPECT_EQ(made->m_index_bytes, buffered->HasBaseVertexDraws() ? c.index_bytes : 4);
        EXPECT_EQ(made->m_byte_normals, c.byte_normals);
        Draw(buffered, {set}, 3, &again);
        EXPECT_EQ(set->GetGLBuffers(), made) << "uploaded again";
        EXPECT_GT(Lit(client), 100);
        EXPECT_TRUE(SamePixels(client, immediate));
        EXPECT_TRUE(SamePixels(client, buffer));
        EXPECT_TRUE(SamePixels(client, again));
        set->Unref();
        delete plain;
        delete buffered;
    }
}

// Paging the geometry out lets its buffer go: the memory manager's external
// count returns to where it started, the shared buffer is emptied and its
// name is deleted when the context next ends a render; drawn again, the
// geometry is paged in and uploaded anew. Editing and destroying the
// geometry let go of the buffers too.
TEST_F(StripBuffers, PagedOutGeometryReleasesItsBuffer)
{
    LcUPage::Initialise();
    const std::uint64_t start = LcUMemory::GetExternalMemoryAllocated64();
    ZuglContext *ctx = NewContext(1);
    MemoryPageFile *file = new MemoryPageFile;
    file->Ref();
    ZuglGeomRef *ref = new ZuglGeomRef;
    ref->Ref();
    ref->SetPageFile(file);
    ref->SetGeometry(IndexedCube());

    ZuglImage before, after;
    Prepare(ctx, 3);
    ref->GLRender(ctx);
    ZuglBufferPool *pool = ctx->GetBufferPool();
    ASSERT_NE(pool, nullptr);
    const ZuglTriStripSet *set = static_cast<const ZuglTriStripSet *>(ref->LoadedGeometry());
    ASSERT_NE(set->GetGLBuffers(), nullptr);
    const unsigned name = set->GetGLBuffers()->m_name;
    const std::int64_t bytes = set->GetGLBuffers()->m_bytes;
    // Coordinates and normals of 24 vertices side by side (the cube's
    // normals lie along the axes, so they go up as 4 bytes each), then the
    // six strips of four joined into one of 4 + 5 * (2 + 4) = 34 indices,
    // 16-bit where the context draws from a base vertex, padded to 16 bytes.
    ASSERT_TRUE(ctx->HasBaseVertexDraws());
    EXPECT_EQ(set->GetGLBuffers()->m_index_bytes, 2);
    EXPECT_EQ(set->GetGLBuffers()->m_byte_normals, 1);
    EXPECT_EQ(bytes, 24 * (12 + 4) + 80);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start + (std::uint64_t)bytes);
    EXPECT_EQ(pool->GetBytes(), bytes);
    EXPECT_EQ(pool->GetNumBuffers(), 1);
    ctx->End();
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &before), 1);

    EXPECT_EQ(ref->PageOut(), 1);
    EXPECT_EQ(ref->LoadedGeometry(), nullptr);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start);
    EXPECT_EQ(pool->GetBytes(), 0);
    EXPECT_EQ(pool->GetNumBuffers(), 0);
    EXPECT_EQ(glIsBuffer(name), GL_TRUE) << "deleted only where the context renders";

    // The next render deletes the name, pages the geometry in and uploads it.
    Prepare(ctx, 3);
    EXPECT_EQ(glIsBuffer(name), GL_FALSE);
    ref->GLRender(ctx);
    set = static_cast<const ZuglTriStripSet *>(ref->LoadedGeometry());
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetGLBuffers(), nullptr);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start + (std::uint64_t)bytes);
    ctx->End();
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &after), 1);
    EXPECT_TRUE(SamePixels(before, after));

    // An edit lets the buffers go (the arrays may change under them).
    EXPECT_NE(ref->EditGeometry(0), nullptr);
    EXPECT_EQ(set->GetGLBuffers(), nullptr);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start);

    // So does the geometry's end.
    ZuglTriStripSet *alone = ColouredCube();
    alone->Ref();
    Prepare(ctx, 3);
    alone->GLRender(ctx);
    ASSERT_NE(alone->GetGLBuffers(), nullptr);
    EXPECT_GT(LcUMemory::GetExternalMemoryAllocated64(), start);
    ctx->End();
    alone->Unref();
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start);

    ref->Unref();
    file->Unref();
    delete ctx;
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start);
    LcUPage::Terminate();
}

// Without buffer objects (switched off, or every extension off) the set
// draws from client arrays, and the picture is the same. Buffer objects are
// on by default: the value an older version stored for them, off, does not
// turn them off.
TEST_F(StripBuffers, ContextWithoutBufferObjectsDrawsFromClientArrays)
{
    ZuglTriStripSet *set = ManyStrips(80, 1);
    set->Ref();
    ZuglImage reference;
    {
        ZuglContext *ctx = NewContext(1);
        Draw(ctx, {set}, 3, &reference);
        ASSERT_NE(set->GetGLBuffers(), nullptr);
        delete ctx;
    }
    struct Case
    {
        const char *what;
        int enable;
        int olderEnable; // "Enable Buffer Objects" as an older version stored it
        int disableAll;
        int buffers;
        int multiDraw;
    } cases[] = {
        {"switched off", 0, 0, 0, 0, 1},
        {"by default", 1, 0, 0, 1, 1},
        {"older version's value off", 1, 0, 0, 1, 1},
        {"older version's value on", 1, 1, 0, 1, 1},
        {"every extension off", 1, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The buffers of a context that is gone are not drawn from again.
        set->ReleaseGLBuffers();
        ScopedSwitch all("Disable Extensions", c.disableAll);
        ScopedSwitch older("Enable Buffer Objects", c.olderEnable);
        ZuglContext *ctx = NewContext(c.enable);
        ZuglImage image;
        Prepare(ctx, 3);
        EXPECT_EQ(ctx->GetBufferPool() != nullptr, c.buffers != 0);
        EXPECT_EQ(ctx->HasMultiDraw(), c.multiDraw);
        set->GLRender(ctx);
        EXPECT_EQ(set->GetGLBuffers() != nullptr, c.buffers != 0);
        ctx->End();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        EXPECT_TRUE(SamePixels(reference, image));
        delete ctx;
    }
    set->Unref();
}

// Buffers belong to the OpenGL context they were made in: a drawing context
// begun on another (unshared) OpenGL context makes a pool of its own there,
// the geometry is uploaded anew for it, and the picture is right in both.
// While the first context's pool lives, a second drawing context leaves the
// geometry's buffers alone and draws from client memory.
TEST_F(StripBuffers, BuffersAreUsedOnlyInTheirOwnContext)
{
    ZuglOffscreenContext other;
    ASSERT_EQ(other.Create(kWidth, kHeight), 1);
    ZuglTriStripSet *set = IndexedCube();
    set->Ref();

    ZuglContext *first = NewContext(1);
    ZuglImage a, b, c;
    ASSERT_EQ(m_gl.MakeCurrent(), 1);
    Draw(first, {set}, 3, &a);
    const ZuglVertexBuffer *inFirst = set->GetGLBuffers();
    ASSERT_NE(inFirst, nullptr);
    ZuglBufferPool *firstPool = inFirst->m_pool;

    // A second drawing context on the other OpenGL context: the first
    // pool is alive, so the set draws from client memory there.
    ZuglContext *second = NewContext(1);
    ASSERT_EQ(other.MakeCurrent(), 1);
    Prepare(second, 3);
    ASSERT_NE(second->GetBufferPool(), nullptr);
    EXPECT_NE(second->GetBufferPool(), firstPool);
    set->GLRender(second);
    EXPECT_EQ(set->GetGLBuffers(), inFirst);
    second->End();
    ASSERT_EQ(other.ReadPixels(ZuglOffscreenContext::eBACK, &b), 1);
    EXPECT_TRUE(SamePixels(a, b));

    // The first drawing context begun on the other OpenGL context: its old
    // pool is not that context's, so it makes a new one and the set is
    // uploaded into it.
    Prepare(first, 3);
    ASSERT_NE(first->GetBufferPool(), nullptr);
    set->GLRender(first);
    ASSERT_NE(set->GetGLBuffers(), nullptr);
    EXPECT_EQ(set->GetGLBuffers()->m_pool, first->GetBufferPool());
    EXPECT_NE(set->GetGLBuffers()->m_pool, second->GetBufferPool());
    first->End();
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    ASSERT_EQ(other.ReadPixels(ZuglOffscreenContext::eBACK, &c), 1);
    EXPECT_TRUE(SamePixels(a, c));

    set->Unref();
    delete second;
    delete first;
    other.Destroy();
    ASSERT_EQ(m_gl.MakeCurrent(), 1);
}

// The context switches client arrays only when a draw needs another set of
// them: a set with colours, then one without, leaves the colour array off;
// the picture of the second is the same as drawn alone.
TEST_F(StripBuffers, ClientArraySwitchesFollowEachDraw)
{
    for (int buffers : {0, 1}) {
        SCOPED_TRACE(buffers ? "buffers" : "client arrays");
        ZuglTriStripSet *coloured = ColouredCube();
        ZuglTriStripSet *plain = ManyStrips(20, 0);
        coloured->Ref();
        plain->Ref();
        ZuglContext *ctx = NewContext(buffers);
        ZuglImage alone, after;
        Draw(ctx, {plain}, 3, &alone);
        Prepare(ctx, 3);
        coloured->GLRender(ctx);
        EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        plain->GLRender(ctx);
        EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_TRUE);
        // No buffer stays bound for code that draws from client memory.
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
        EXPECT_EQ(bound, 0);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &bound);
        EXPECT_EQ(bound, 0);
        ctx->End();
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &after), 1);
        EXPECT_TRUE(SamePixels(alone, after));
        coloured->Unref();
        plain->Unref();
        delete ctx;
    }
}

// Filled strips go out joined into one strip by triangles of no area; drawn
// as lines or points those triangles would show, so then (and whenever the
// context does not send the appearances, so cannot know the polygon mode)
// the strips go out one by one. Every way gives the picture drawn vertex by
// vertex, strip by strip: odd and even strip lengths, a two-vertex strip,
// consecutive and indexed vertices, from client arrays and from buffers.
TEST_F(StripBuffers, OnlyFilledStripsAreJoined)
{
    struct Case
    {
        const char *what;
        GLenum mode;
        int viaAppearance; // else set straight with appearances off
    } cases[] = {
        {"filled", GL_FILL, 1},
        {"lines", GL_LINE, 1},
        {"points", GL_POINT, 1},
        {"lines, appearances off", GL_LINE, 0},
    };
    ZuglAppearance *look[3] = {};
    const GLenum modes[3] = {GL_FILL, GL_LINE, GL_POINT};
    for (int m = 0; m < 3; ++m) {
        look[m] = new ZuglAppearance;
        look[m]->Ref();
        look[m]->SetPolygonMode(modes[m]);
    }
    auto draw = [&](ZuglContext *ctx, ZuglTriStripSet *set, const Case &c, unsigned features,
                    ZuglImage *image) {
        Prepare(ctx, features);
        if (c.viaAppearance) {
            ctx->SetCurrentAppearance(look[c.mode == GL_FILL ? 0 : c.mode == GL_LINE ? 1 : 2]);
        } else {
            ctx->SetEnableAppearance(0);
            glPolygonMode(GL_FRONT_AND_BACK, c.mode);
        }
        set->GLRender(ctx);
        ctx->SetEnableAppearance(1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        ctx->End();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, image), 1);
    };
    ZuglImage filled;
    for (const Case &c : cases) {
        for (int indexed : {0, 1}) {
            for (int buffers : {0, 1}) {
                SCOPED_TRACE(std::string(c.what) + (indexed ? ", indexed" : ", consecutive") +
                             (buffers ? ", buffers" : ", client arrays"));
                ZuglTriStripSet *set = ManyStrips(150, indexed);
                set->Ref();
                ZuglContext *ctx = NewContext(buffers);
                ZuglImage immediate, arrays;
                draw(ctx, set, c, 1, &immediate);
                draw(ctx, set, c, 3, &arrays);
                EXPECT_EQ(set->GetGLBuffers() != nullptr, buffers != 0);
                EXPECT_GT(Lit(arrays), 100);
                EXPECT_TRUE(SamePixels(immediate, arrays));
                if (c.mode == GL_FILL && c.viaAppearance && !indexed && !buffers) {
                    filled = std::move(arrays);
                } else if (c.mode != GL_FILL) {
                    EXPECT_FALSE(SamePixels(filled, arrays)) << "the polygon mode was not applied";
                }
                set->Unref();
                delete ctx;
            }
        }
    }
    for (ZuglAppearance *a : look)
        a->Unref();
}

// The joined strip goes with the tables it was made from: a set whose strip
// lengths or indices were changed in place (fewer strips; fewer indices, so
// that drawing stops at the first strip beyond them) is uploaded anew, and
// draws what drawing from client arrays draws.
TEST_F(StripBuffers, ChangedStripTablesAreUploadedAnew)
{
    struct Case
    {
        const char *what;
        int strips;        // strip lengths kept
        int indexedStrips; // strips whose indices are kept
    } cases[] = {
        {"fewer strips", 90, 150},
        {"fewer indices", 150, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZuglTriStripSet *set = ManyStrips(150, 1);
        set->Ref();
        ZuglContext *buffered = NewContext(1);
        ZuglContext *plain = NewContext(0);
        ZuglImage first, changed, client;
        Draw(buffered, {set}, 3, &first);
        ASSERT_NE(set->GetGLBuffers(), nullptr);
        int kept = 0;
        for (int k = 0; k < c.indexedStrips; ++k)
            kept += set->StripLength().Get(k);
        set->StripLength().SetNum(c.strips);
        set->StripIndices().SetNum(kept);
        Draw(buffered, {set}, 3, &changed);
        ASSERT_NE(set->GetGLBuffers(), nullptr);
        Draw(plain, {set}, 3, &client);
        EXPECT_FALSE(SamePixels(first, changed)) << "the old strip was drawn";
        EXPECT_TRUE(SamePixels(client, changed));
        set->Unref();
        delete buffered;
        delete plain;
    }
}

// The context's scratch indices: at least what was asked, kept while later
// asks fit, grown for a larger one, refused (null) for a negative count or
// one the allocator cannot count, and usable again after a refusal.
TEST_F(StripBuffers, ScratchIndicesGrowAndRefuseImpossibleSizes)
{
    ZuglContext *ctx = NewContext(0);
    Prepare(ctx, 3);
    unsigned *first = ctx->ScratchIndexArray(10);
    ASSERT_NE(first, nullptr);
    first[9] = 9;
    EXPECT_EQ(ctx->ScratchIndexArray(4096), first) << "a smaller ask reallocated";
    unsigned *grown = ctx->ScratchIndexArray(100000);
    ASSERT_NE(grown, nullptr);
    grown[0] = 1;
    grown[99999] = 2; // the address sanitizer checks the size
    EXPECT_EQ(ctx->ScratchIndexArray(-1), nullptr);
    EXPECT_EQ(ctx->ScratchIndexArray(std::int64_t(1) << 40), nullptr);
    unsigned *again = ctx->ScratchIndexArray(20);
    ASSERT_NE(again, nullptr);
    again[19] = 19;
    ctx->End();
    delete ctx;
}

namespace
{

// A plant-like scene: many small items, each with coordinates about its own
// centre and placed by an offset far from the origin, in rows that cross
// the placement grid's lines (so the items fall in several anchors), some
// sharing one geometry at two offsets, seen from a camera whose position
// the render offset takes away.
class PlacedStrips : public StripBuffers
{
protected:
    static constexpr int kPictureWidth = 320;
    static constexpr int kPictureHeight = 200;

    struct Item
    {
        ZuglGeomRef *m_ref = nullptr;
        LcLVec3f m_offset;
    };

    void SetUp() override
    {
        if (!m_gl.Create(kPictureWidth, kPictureHeight))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
        // x from 5100 crosses 5120 and y from -2050 crosses -2048: multiples
        // of the placement grid, so the rows fall in several anchors.
        const LcLVec3f origin(5100.0, -2050.0, 300.0);
        for (int i = 0; i < 240; ++i) {
            Item item;
            item.m_offset = origin + LcLVec3f(3.1 * (i % 20), 2.7 * (i / 20), 0.9 * (i % 7) + 0.013 * i);
            item.m_ref = new ZuglGeomRef;
            item.m_ref->Ref();
            // Every fifth item draws the geometry of the one before it.
            if (i % 5 == 4)
                item.m_ref->SetGeometry(m_items.back().m_ref->LoadedGeometry());
            else
                item.m_ref->SetGeometry(i % 3 ? MakeCube(0.45f + 0.1f * float(i % 9))
                                              : ManyStrips(12, i % 2));
            item.m_ref->SetUserOffset(item.m_offset);
            m_items.push_back(item);
        }
        m_base = LcLVec3f(-5131.0, 2034.0, -303.0);
    }
    void TearDown() override
    {
        for (Item &item : m_items)
            item.m_ref->Unref();
        m_items.clear();
    }

    void PrepareView(ZuglContext *ctx)
    {
        BeginView(ctx, 3, {kPictureWidth, kPictureHeight, {0, 0, 0}, 40, 25, 100, {0.3f, 0.5f, 1}, 35, 20});
    }

    // Today's way, the reference: every item from client arrays at its own
    // translation.
    void DrawTranslated(ZuglImage *image)
    {
        ZuglContext *ctx = NewContext(0);
        PrepareView(ctx);
        for (const Item &item : m_items) {
            glPushMatrix();
            const LcLVec3f t = m_base + item.m_offset;
            glTranslated(t[0], t[1], t[2]);
            item.m_ref->GLRender(ctx);
            glPopMatrix();
        }
        ctx->End();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, image), 1);
        delete ctx;
    }

    std::vector<Item> m_items;
    LcLVec3f m_base;
};

// Rounding alone may tell the two pictures apart: at most this share of the
// pixels differs, and the silhouettes overlap at least this much.
constexpr double kMaxDifferingPixels = 0.005;
constexpr double kMinSilhouetteOverlap = 0.999;

} // namespace

// Drawn at their offsets through placement, from buffers whose coordinates
// were uploaded moved by each item's offset less its anchor, the items make
// the picture that translating each one gives, up to rounding; the items of
// one anchor, drawn one after the other, share one placement, and the
// model-view matrix is back as it was when the render ends. Items sharing a
// geometry uploaded for another offset are drawn right too.
TEST_F(PlacedStrips, PlacedDrawsMatchTranslatedOnesUpToRounding)
{
    ZuglImage reference;
    DrawTranslated(&reference);
    // A picture to compare: the items cover a good part of it.
    EXPECT_GT(Covered(reference), kPictureWidth * kPictureHeight / 10);

    // The first render uploads each geometry for the offset of the first
    // item drawing it, in the items' order.
    ZuglContext *ctx = NewContext(1);
    GLint depth = 0, after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    PrepareView(ctx);
    for (const Item &item : m_items)
        item.m_ref->GLRenderAt(ctx, m_base, item.m_offset);
    ctx->End();
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    ZuglImage uploading;
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &uploading), 1);

    // Each item with a geometry of its own was moved by the rest of its
    // offset, within half the coarsest step either way; its anchor is the
    // offset less that rest.
    auto bakedOf = [&](std::size_t i) {
        return static_cast<const ZuglTriStripSet *>(m_items[i].m_ref->LoadedGeometry())
            ->GetGLBuffers()
            ->m_baked;
    };
    auto anchorOf = [&](std::size_t i) {
        const LcLVec3f &o = m_items[i].m_offset;
        const double *rest = bakedOf(i);
        return std::make_pair(i % 5 == 4,
                              std::array<double, 3>{o[0] - rest[0], o[1] - rest[1], o[2] - rest[2]});
    };
    std::vector<std::array<double, 3>> anchors;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        ASSERT_NE(static_cast<const ZuglTriStripSet *>(m_items[i].m_ref->LoadedGeometry())->GetGLBuffers(),
                  nullptr);
        if (i % 5 == 4)
            continue;
        const std::array<double, 3> anchor = anchorOf(i).second;
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::fabs(bakedOf(i)[k]), ZuglContext::kPlacementGrid / 2);
        if (std::find(anchors.begin(), anchors.end(), anchor) == anchors.end())
            anchors.push_back(anchor);
    }
    // The scene is made to cross the grid's lines.
    EXPECT_GT(anchors.size(), 1u);

    // Drawn anchor by anchor, the items with a geometry of their own first
    // (the shared ones after, at their own placements).
    std::vector<std::size_t> order(m_items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return anchorOf(a) < anchorOf(b); });
    PrepareView(ctx);
    const std::uint64_t before = ctx->GetPlacements();
    std::size_t i = 0;
    for (; i < order.size() && order[i] % 5 != 4; ++i)
        m_items[order[i]].m_ref->GLRenderAt(ctx, m_base, m_items[order[i]].m_offset);
    EXPECT_EQ(ctx->GetPlacements() - before, anchors.size()) << "one placement an anchor";
    EXPECT_TRUE(ctx->IsPlaced());
    for (; i < order.size(); ++i)
        m_items[order[i]].m_ref->GLRenderAt(ctx, m_base, m_items[order[i]].m_offset);
    ctx->End();
    EXPECT_FALSE(ctx->IsPlaced());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    EXPECT_EQ(after, depth);
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    ZuglImage placed;
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &placed), 1);

    double differing = 1.0, iou = 0.0;
    for (const ZuglImage *image : {&uploading, &placed}) {
        Compare(reference, *image, &differing, &iou);
        EXPECT_LE(differing, kMaxDifferingPixels);
        EXPECT_GE(iou, kMinSilhouetteOverlap);
    }

    // Drawn the plain way, a geometry uploaded moved draws in its place too.
    PrepareView(ctx);
    for (const Item &item : m_items) {
        glPushMatrix();
        const LcLVec3f t = m_base + item.m_offset;
        glTranslated(t[0], t[1], t[2]);
        item.m_ref->GLRender(ctx);
        glPopMatrix();
    }
    ctx->End();
    ZuglImage plain;
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &plain), 1);
    Compare(reference, plain, &differing, &iou);
    EXPECT_LE(differing, kMaxDifferingPixels);
    EXPECT_GE(iou, kMinSilhouetteOverlap);
    delete ctx;
}

// Items whose buffered draws agree (ZuglBufferedDraw::CanRunWith) drawn as
// runs, each run by one item's draw with the run handed to the context,
// make the picture that drawing them one by one makes: the scene's anchors
// and shared geometries split it into several runs, each drawn in one call.
// A run naming another buffer than the item's is left to its caller, and
// the item draws only itself.
TEST_F(PlacedStrips, RunsOfLikeDrawsMatchDrawsOneByOne)
{
    ZuglContext *ctx = NewContext(1);
    // The first render uploads every geometry; the second is the reference.
    ZuglImage reference;
    for (int pass = 0; pass < 2; ++pass) {
        PrepareView(ctx);
        for (const Item &item : m_items)
            item.m_ref->GLRenderAt(ctx, m_base, item.m_offset);
        ctx->End();
    }
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &reference), 1);
    EXPECT_GT(Covered(reference), kPictureWidth * kPictureHeight / 10);

    // The runs, in the items' order: an item joins the first run it agrees
    // with.
    PrepareView(ctx);
    struct Run
    {
        ZuglBufferedDraw m_draw;
        std::size_t m_leader;
        std::vector<int> m_counts;
        std::vector<const void *> m_indices;
        std::vector<int> m_bases;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        ZuglBufferedDraw draw;
        ASSERT_EQ(
            m_items[i].m_ref->LoadedGeometry()->GetBufferedDraw(ctx, m_base, m_items[i].m_offset, &draw), 1);
        auto run =
            std::find_if(runs.begin(), runs.end(), [&](const Run &r) { return r.m_draw.CanRunWith(draw); });
        if (run == runs.end())
            run = runs.insert(runs.end(), Run{draw, i, {}, {}, {}});
        run->m_counts.push_back(draw.m_index_count);
        run->m_indices.push_back(reinterpret_cast<const void *>(std::intptr_t(draw.m_index_offset)));
        run->m_bases.push_back(draw.m_base_vertex);
    }
    EXPECT_GT(runs.size(), 1u);
    EXPECT_LT(runs.size(), m_items.size() / 4);
    // 16-bit indices counted from blocks further into the shared buffer,
    // so each draw of a run needs its own base vertex.
    ASSERT_TRUE(ctx->HasBaseVertexDraws());
    EXPECT_EQ(runs[0].m_draw.m_index_bytes, 2);
    EXPECT_GT(*std::max_element(runs[0].m_bases.begin(), runs[0].m_bases.end()), 0);
    for (Run &run : runs) {
        ZuglDrawRun strips;
        strips.m_buffer = run.m_draw.m_buffer;
        strips.m_counts = run.m_counts.data();
        strips.m_indices = run.m_indices.data();
        strips.m_num = int(run.m_counts.size());
        strips.m_index_bytes = run.m_draw.m_index_bytes;
        strips.m_base_vertices = run.m_bases.data();
        ctx->SetDrawRun(&strips);
        const Item &leader = m_items[run.m_leader];
        leader.m_ref->GLRenderAt(ctx, m_base, leader.m_offset);
        ctx->SetDrawRun(nullptr);
        EXPECT_EQ(strips.m_drawn, 1);
    }
    ctx->End();
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    ZuglImage together;
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &together), 1);
    double differing = 1.0, iou = 0.0;
    Compare(reference, together, &differing, &iou);
    // Only where items meet at one depth may the order of runs show.
    EXPECT_LE(differing, kMaxDifferingPixels);
    EXPECT_GE(iou, kMinSilhouetteOverlap);

    // A run of another buffer: the item draws itself alone.
    const Run &first = runs.front();
    ZuglDrawRun other;
    other.m_buffer = first.m_draw.m_buffer + 1;
    other.m_counts = first.m_counts.data();
    other.m_indices = first.m_indices.data();
    other.m_num = int(first.m_counts.size());
    PrepareView(ctx);
    ctx->SetDrawRun(&other);
    m_items[first.m_leader].m_ref->GLRenderAt(ctx, m_base, m_items[first.m_leader].m_offset);
    ctx->SetDrawRun(nullptr);
    ctx->End();
    EXPECT_EQ(other.m_drawn, 0);
    ZuglImage alone;
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &alone), 1);
    EXPECT_GT(Covered(alone), 0);
    EXPECT_LT(Covered(alone), Covered(reference) / 4);
    delete ctx;
}

// Placement ends where other drawing needs the matrix as it was: a
// geometry without buffers (another context's, here a context without
// buffer objects) draws at its own translation and leaves the matrix alone.
TEST_F(PlacedStrips, DrawsWithoutBuffersEndThePlacement)
{
    ZuglImage reference;
    DrawTranslated(&reference);
    ZuglContext *ctx = NewContext(0);
    PrepareView(ctx);
    for (const Item &item : m_items) {
        item.m_ref->GLRenderAt(ctx, m_base, item.m_offset);
        EXPECT_FALSE(ctx->IsPlaced());
    }
    EXPECT_EQ(ctx->GetPlacements(), 0u);
    ctx->End();
    ZuglImage image;
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    EXPECT_TRUE(SamePixels(reference, image));
    delete ctx;
}

// Paging every item out gives every block back: the shared buffers are
// emptied, the memory manager's external count returns to its figure
// before the first draw, and the names are deleted when the context next
// begins a render.
TEST_F(PlacedStrips, PagingOutGivesEveryBufferBack)
{
    LcUPage::Initialise();
    MemoryPageFile *file = new MemoryPageFile;
    file->Ref();
    for (Item &item : m_items)
        item.m_ref->SetPageFile(file);
    const std::uint64_t start = LcUMemory::GetExternalMemoryAllocated64();
    ZuglContext *ctx = NewContext(1);
    PrepareView(ctx);
    for (const Item &item : m_items)
        item.m_ref->GLRenderAt(ctx, m_base, item.m_offset);
    ZuglBufferPool *pool = ctx->GetBufferPool();
    ASSERT_NE(pool, nullptr);
    std::vector<unsigned> names;
    std::int64_t blocks = 0;
    for (const Item &item : m_items) {
        const ZuglVertexBuffer *b =
            static_cast<const ZuglTriStripSet *>(item.m_ref->LoadedGeometry())->GetGLBuffers();
        ASSERT_NE(b, nullptr);
        if (std::find(names.begin(), names.end(), b->m_name) == names.end())
            names.push_back(b->m_name);
    }
    // Each shared geometry counted once.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (i % 5 != 4)
            blocks += static_cast<const ZuglTriStripSet *>(m_items[i].m_ref->LoadedGeometry())
                          ->GetGLBuffers()
                          ->m_bytes;
    EXPECT_EQ(pool->GetBytes(), blocks);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start + std::uint64_t(blocks));
    EXPECT_EQ(pool->GetNumBuffers(), int(names.size()));
    ctx->End();

    for (Item &item : m_items)
        item.m_ref->PageOut();
    for (const Item &item : m_items)
        EXPECT_EQ(item.m_ref->LoadedGeometry(), nullptr);
    EXPECT_EQ(pool->GetBytes(), 0);
    EXPECT_EQ(pool->GetNumBuffers(), 0);
    EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start);
    PrepareView(ctx);
    for (unsigned name : names)
        EXPECT_EQ(glIsBuffer(name), GL_FALSE);
    ctx->End();
    delete ctx;
    for (Item &item : m_items)
        item.m_ref->SetPageFile(nullptr);
    file->Unref();
    LcUPage::Terminate();
}

namespace
{

// The driver's own entry points, and the ways the hook makes them fail.
ZuglBufferPool::Procs s_real;
int s_buffers_made = 0;
enum Failure
{
    eNONE,          // buffers as the driver gives them
    eREFUSE_MEMORY, // every buffer after the pool's marker
    eNO_MAPPING,    // a range cannot be mapped
    eLOST_MAPPING   // a block's mapping is lost before it is unmapped
};
Failure s_failure = eREFUSE_MEMORY;

void RefusingData(unsigned target, std::intptr_t size, const void *data, unsigned usage)
{
    // A negative size is an error OpenGL reports, as it reports memory it
    // cannot give.
    s_real.data(target, s_buffers_made++ == 0 ? size : -1, data, usage);
}

void RefusingStorage(unsigned target, std::intptr_t, const void *data, unsigned flags)
{
    s_real.storage(target, -1, data, flags);
}

void *NoMapping(unsigned, std::intptr_t, std::intptr_t, unsigned)
{
    return nullptr;
}

unsigned char LosingUnmap(unsigned target)
{
    s_real.unmap(target);
    return 0;
}

void FailingProcs(ZuglBufferPool::Procs *procs)
{
    s_real = *procs;
    s_buffers_made = 0;
    if (s_failure == eREFUSE_MEMORY) {
        procs->data = RefusingData;
        if (procs->storage)
            procs->storage = RefusingStorage;
    } else if (s_failure == eNO_MAPPING)
        procs->map_range = NoMapping;
    else if (s_failure == eLOST_MAPPING && procs->unmap) {
        // Buffers kept mapped for good are never unmapped: each block is
        // mapped for its own write instead.
        procs->storage = nullptr;
        procs->unmap = LosingUnmap;
    }
}

} // namespace

// Uploads are right however the driver lets buffers be written (kept
// mapped, mapped a block at a time, or as sub-data): a buffer the driver
// refuses leaves the items on client arrays (nothing counted, the same
// picture as translating each one); a range that cannot be mapped, or whose
// mapping is lost, is written another way and drawn from the buffers, with
// the same picture.
TEST_F(PlacedStrips, FailedUploadsFallBackWithTheSamePicture)
{
    ZuglImage reference;
    DrawTranslated(&reference);
    struct Case
    {
        const char *what;
        Failure failure;
        int buffers;
    } cases[] = {
        {"as the driver gives them", eNONE, 1},
        {"buffer memory refused", eREFUSE_MEMORY, 0},
        {"range not mapped", eNO_MAPPING, 1},
        {"mapping lost", eLOST_MAPPING, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (Item &item : m_items)
            item.m_ref->LoadedGeometry()->ReleaseGLBuffers();
        s_failure = c.failure;
        ZuglContext::SetBufferProcsHook(FailingProcs);
        ZuglContext *ctx = NewContext(1);
        const std::uint64_t start = LcUMemory::GetExternalMemoryAllocated64();
        PrepareView(ctx);
        ZuglContext::SetBufferProcsHook(nullptr);
        ASSERT_NE(ctx->GetBufferPool(), nullptr) << "the pool's marker was refused";
        if ((c.failure == eNO_MAPPING || c.failure == eLOST_MAPPING) && !s_real.CanMapRanges()) {
            ctx->End();
            delete ctx;
            continue; // a driver that maps no ranges cannot lose a mapping
        }
        for (const Item &item : m_items)
            item.m_ref->GLRenderAt(ctx, m_base, item.m_offset);
        for (const Item &item : m_items)
            EXPECT_EQ(static_cast<const ZuglTriStripSet *>(item.m_ref->LoadedGeometry())->GetGLBuffers() !=
                          nullptr,
                      c.buffers != 0);
        if (!c.buffers) {
            EXPECT_EQ(LcUMemory::GetExternalMemoryAllocated64(), start);
            EXPECT_EQ(ctx->GetBufferPool()->GetNumBuffers(), 0);
        }
        ctx->End();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        ZuglImage image;
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        double differing = 1.0, iou = 0.0;
        Compare(reference, image, &differing, &iou);
        EXPECT_LE(differing, kMaxDifferingPixels);
        EXPECT_GE(iou, kMinSilhouetteOverlap);
        if (!c.buffers) {
            EXPECT_TRUE(SamePixels(reference, image)) << "client arrays at their own translation";
        }
        for (Item &item : m_items)
            item.m_ref->LoadedGeometry()->ReleaseGLBuffers();
        delete ctx;
    }
}

namespace
{

// A sphere of the given radius about the origin: one strip a band between
// two latitudes, normals pointing outward.
ZuglTriStripSet *MakeSphere(float radius, int bands, int segments)
{
    const double pi = 3.14159265358979323846;
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normals = new ZuglNormalSet3f;
    const int perBand = 2 * (segments + 1);
    coords->Coord().SetNum(bands * perBand);
    normals->Normal().SetNum(bands * perBand);
    ZuglTriStripSet *sphere = new ZuglTriStripSet;
    sphere->StripLength().SetNum(bands);
    int v = 0;
    for (int b = 0; b < bands; ++b) {
        for (int s = 0; s <= segments; ++s) {
            const double lon = 2.0 * pi * s / segments;
            for (int edge = 0; edge < 2; ++edge, ++v) {
                const double lat = pi * (b + 1 - edge) / bands - pi / 2;
                const ZuglVec3f n(float(std::cos(lat) * std::cos(lon)), float(std::cos(lat) * std::sin(lon)),
                                  float(std::sin(lat)));
                coords->Coord().Set(v, ZuglVec3f(radius * n.x, radius * n.y, radius * n.z));
                normals->Normal().Set(v, n);
            }
        }
        sphere->StripLength().Set(b, perBand);
    }
    sphere->SetCoordSet(coords);
    sphere->SetNormalSet(normals);
    return sphere;
}

// Parts of a millimetre (spheres 1 mm across, in metres) placed by their
// offsets and seen close up from a camera at their centre, whose position
// the render offset takes away, as the viewer draws a small model.
class SmallParts : public StripBuffers
{
protected:
    static constexpr int kSize = 256;
    static constexpr float kRadius = 0.0005f;

    void SetUp() override
    {
        if (!m_gl.Create(kSize, kSize))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    }

    // A view of half-width half about the camera, lit from the front left.
    static void PrepareView(ZuglContext *ctx, double half)
    {
        BeginView(ctx, 3, {kSize, kSize, {0, 0, 0}, half, half, 1, {-0.4f, 0.5f, 1}, 25, -15});
    }

    // Draws a part at each offset, from client arrays at its own
    // translation (buffered 0) or placed from buffers (buffered 1), each
    // part a geometry of its own, and reads the picture; placements counts
    // the translations placing made.
    void Draw(int buffered, const std::vector<LcLVec3f> &offsets, ZuglImage *image,
              std::uint64_t *placements = nullptr)
    {
        double sum[3] = {0, 0, 0};
        for (const LcLVec3f &o : offsets)
            for (int k = 0; k < 3; ++k)
                sum[k] += o[k];
        const double n = double(offsets.size());
        const LcLVec3f centre(sum[0] / n, sum[1] / n, sum[2] / n);
        double half = 0;
        for (const LcLVec3f &o : offsets)
            for (int k = 0; k < 3; ++k)
                half = std::max(half, std::fabs(o[k] - centre[k]));
        half = 1.5 * (half + kRadius);
        const LcLVec3f base = -centre;
        std::vector<ZuglTriStripSet *> parts;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            parts.push_back(MakeSphere(kRadius, 24, 48));
            parts.back()->Ref();
        }
        ZuglContext *ctx = NewContext(buffered);
        PrepareView(ctx, half);
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            if (buffered) {
                parts[i]->GLRenderAt(ctx, base, offsets[i]);
                EXPECT_NE(parts[i]->GetGLBuffers(), nullptr);
                continue;
            }
            glPushMatrix();
            const LcLVec3f t = base + offsets[i];
            glTranslated(t[0], t[1], t[2]);
            parts[i]->GLRender(ctx);
            glPopMatrix();
        }
        ctx->End();
        if (placements)
            *placements = ctx->GetPlacements();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, image), 1);
        for (ZuglTriStripSet *part : parts)
            part->Unref();
        delete ctx;
    }
};

} // namespace

// Small parts keep their shape drawn placed from buffers wherever they lie:
// at offsets just below zero or a multiple of the placement grid, half-way
// between two multiples, far from the origin on either side, and a model
// of 5 mm whose parts lie on both sides of the origin, the picture is the
// one client arrays at each part's own translation draw, up to rounding.
// The parts of that model still share one placement.
TEST_F(SmallParts, DrawnPlacedAsFromClientArrays)
{
    struct Case
    {
        const char *what;
        std::vector<LcLVec3f> offsets;
    } cases[] = {
        {"just below the origin", {LcLVec3f(-0.0001, -0.0001, -0.0001)}},
        {"mixed signs about the origin", {LcLVec3f(-0.0001, 0.0002, -0.0003)}},
        {"just below multiples of the grid", {LcLVec3f(1023.9999, -1024.0001, 2047.9999)}},
        {"just above multiples of the grid", {LcLVec3f(1024.0001, -1023.9999, 0.0001)}},
        {"half-way between multiples", {LcLVec3f(511.9999, -512.0001, 1535.9999)}},
        {"far negative", {LcLVec3f(-1000000.3, -250000.77, -30000.123)}},
        {"far positive", {LcLVec3f(1000000.3, 250000.77, 30000.123)}},
        {"a 5 mm model across the origin",
         {LcLVec3f(-0.002, -0.0015, -0.001), LcLVec3f(0.002, -0.0015, -0.001),
          LcLVec3f(-0.002, 0.0015, -0.001), LcLVec3f(0.002, 0.0015, -0.001), LcLVec3f(-0.002, -0.0015, 0.001),
          LcLVec3f(0.002, -0.0015, 0.001), LcLVec3f(-0.002, 0.0015, 0.001), LcLVec3f(0.002, 0.0015, 0.001),
          LcLVec3f(0.0001, -0.0002, 0.0)}},
    };
    const char *dir = std::getenv("TK_TEST_PNG_DIR");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZuglImage client, placed;
        std::uint64_t placements = 0;
        Draw(0, c.offsets, &client);
        Draw(1, c.offsets, &placed, &placements);
        EXPECT_EQ(placements, 1u);
        // A picture to compare: the parts cover a good part of it.
        EXPECT_GT(Covered(client), kSize * kSize / 10);
        double differing = 1.0, iou = 0.0;
        Compare(client, placed, &differing, &iou);
        EXPECT_LE(differing, kMaxDifferingPixels);
        EXPECT_GE(iou, kMinSilhouetteOverlap);
        if (dir) {
            const std::string name = std::string(dir) + "/small-parts-" + std::to_string(n);
            client.WritePNG((name + "-client.png").c_str());
            placed.WritePNG((name + "-placed.png").c_str());
        }
        ++n;
    }
}
