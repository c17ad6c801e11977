// Drawing kit primitive trees into the test context: pixels read back, the
// display-list threshold, GL_NORMALIZE and the front face around scaled and
// reflecting transforms, interrupted drawing, and trees nested deeper than
// OpenGL's model-view stack landing where the product of their matrices
// puts them. What OpenGL holds while a primitive is drawn is read from the
// interruption callback, which the drawing asks once per primitive it
// expands.
#include "PrimitiveDrawFixture.h"

#include <cmath>
#include <fstream>

#include <sstream>
#include <string>

namespace
{

// What the interruption callback saw each time it was asked.
struct Probe
{
    std::vector<GLboolean> normalise;
    std::vector<GLint> frontFace;
    std::vector<Matrix> matrices;
    bool modelView = false;
    int calls = 0;
    int stopAt = -1; // answer "stop" on this call (0 the first)
};
Probe g_probe;

LtStatus ProbeInterrupt(LtStatus)
{
    g_probe.normalise.push_back(glIsEnabled(GL_NORMALIZE));
    GLint face = 0;
    glGetIntegerv(GL_FRONT_FACE, &face);
    g_probe.frontFace.push_back(face);
    if (g_probe.modelView) {
        Matrix m{};
        glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
        g_probe.matrices.push_back(m);
    }
    return g_probe.calls++ == g_probe.stopAt ? 1 : 0;
}

void Probed(int stopAt = -1)
{
    g_probe = Probe{};
    g_probe.stopAt = stopAt;
    RlOpenGLInterruptSet(ProbeInterrupt);
    RlOpenGLInterruptReset();
}

TEST_F(PrimitiveDrawTest, AQuadFillsTheHalfItCovers)
{
    LtPrimitive quad = Quad(-1, 0, -1, 1);
    EXPECT_EQ(LiOpenGLPrimitiveRender(quad), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(Lit(10, 32));
    EXPECT_FALSE(Lit(50, 32));
    EXPECT_EQ(LitPixels(), 32 * 64);
    // The quadrilateral was cut into its two triangles before drawing: the
    // primitive is marked triangulated.
    EXPECT_TRUE(LiPrimitiveGetFlags(quad) & 0x80);
    EXPECT_EQ(RlModelRingCount(quad, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT), 2u);
}

TEST_F(PrimitiveDrawTest, MissingPrimitivesAndListsAnswerTwo)
{
    EXPECT_EQ(LiOpenGLPrimitiveRender(nullptr), 2u);
    ASSERT_EQ(LiPrimitiveListGet(), nullptr);
    EXPECT_EQ(RlOpenGLPrimitiveListDraw(nullptr), 2u);
}

TEST_F(PrimitiveDrawTest, TheCurrentListIsDrawnWhenNoneIsGiven)
{
    LtPrimitive left = Quad(-1, -0.5, -1, 1), right = Quad(0.5, 1, -1, 1);
    std::vector<LtPrimitive> members = {left, right};
    LtReference *list = LiPrimitiveListCreate(2, members.data());
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    EXPECT_EQ(RlOpenGLPrimitiveListDraw(nullptr), 0u);
    EXPECT_TRUE(Lit(4, 32));
    EXPECT_TRUE(Lit(60, 32));
    EXPECT_FALSE(Lit(32, 32));
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
}

// Direct drawing, display lists, no strips and vertex arrays draw the same
// pixels, the first frame and the next (from the caches).
TEST_F(PrimitiveDrawTest, EveryListModeDrawsTheSamePixels)
{
    std::vector<uint8_t> reference;
    const Matrix shift = Translate(0.4, 0.45, 0);
    for (LtNat32 mode : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        state_->displayListMode = mode;
        // Each mode starts from primitives without caches.
        LtPrimitive row = TriangleRow(24, -0.9, 0.1, -0.9, -0.2);
        LtPrimitive moved = Instance({Quad(-0.3, 0.3, -0.3, 0.3)}, &shift);
        for (int frame = 0; frame < 2; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_EQ(LiOpenGLPrimitiveRender(row), 0u);
            EXPECT_EQ(LiOpenGLPrimitiveRender(moved), 0u);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            const std::vector<uint8_t> pixels = m_gl.ReadPixels();
            if (reference.empty())
                reference = pixels;
            EXPECT_EQ(pixels, reference) << "frame " << frame;
        }
    }
    EXPECT_GT(LitPixels(), 0);
}

// In display-list mode a mesh of at least the threshold's polygons is
// compiled once and called afterwards: moving its vertices does not move
// what is drawn. One below the threshold is drawn from its vertices every
// time.
TEST_F(PrimitiveDrawTest, OnlyMeshesOfTwentyPolygonsAreCompiled)
{
    state_->displayListMode = 1;
    ASSERT_EQ(state_->displayListThreshold, 20u);
    struct Case
    {
        int triangles;
        bool compiled;
    } cases[] = {{19, false}, {20, true}, {21, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.triangles);
        LtPrimitive mesh = TriangleRow(c.triangles, -1, 0, -1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLPrimitiveRender(mesh), 0u);
        RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(mesh);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->displayList != 0, c.compiled);
        EXPECT_EQ(record->displayList != 0 && glIsList(record->displayList), c.compiled);
        const GLuint list = record->displayList;
        ASSERT_TRUE(Lit(16, 32));
        // The vertices move to the right half.
        for (void *v = RlModelFirst(mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
            RlModelDoubles(mesh, v, LI_PROP_VERT_WORLD)[0] += 1;
            v = RlModelNext(mesh, v, LI_PROP_VERT_NEXT);
            if (v == entry)
                break;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLPrimitiveRender(mesh), 0u);
        EXPECT_EQ(Lit(16, 32), c.compiled);
        EXPECT_EQ(Lit(48, 32), !c.compiled);
        EXPECT_EQ(RlOpenGLPrimitiveRecordGet(mesh)->displayList, list);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// GL_NORMALIZE is on inside a transform whose diagonal leaves 1 by more
// than 0.00001, and off again only when the outermost such level is left.
TEST_F(PrimitiveDrawTest, NormalisationFollowsTheOutermostScaledLevel)
{
    struct Case
    {
        const char *name;
        Matrix outer, inner;
        GLboolean innerChild, laterSibling;
    } cases[] = {
        {"both scaled", Scale(1, 1, 1.00002), Scale(1, 1, 1.00002), GL_TRUE, GL_TRUE},
        {"inner scaled", Translate(0.1, 0, 0), Scale(1, 1, 1.00002), GL_TRUE, GL_FALSE},
        {"outer scaled", Scale(1.00002, 1, 1), Translate(0, 0.1, 0), GL_TRUE, GL_TRUE},
        {"within tolerance", Translate(0.1, 0, 0), Scale(1, 1, 1.000005), GL_FALSE, GL_FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtPrimitive first = Quad(-0.5, 0, -0.5, 0), second = Quad(0, 0.5, 0, 0.5);
        LtPrimitive inner = Instance({first}, &c.inner);
        LtPrimitive outer = Instance({inner, second}, &c.outer);
        Probed();
        EXPECT_EQ(LiOpenGLPrimitiveRender(outer), 0u);
        ASSERT_EQ(g_probe.normalise.size(), 2u);
        EXPECT_EQ(g_probe.normalise[0], c.innerChild);
        EXPECT_EQ(g_probe.normalise[1], c.laterSibling);
        EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    }
}

// Under kit control 0x20008 a reflecting transform draws its subtree with
// GL_CW as the front face, so a mirrored quad survives back-face culling;
// GL_CCW is back after the primitive.
TEST_F(PrimitiveDrawTest, AReflectionTurnsTheFrontFaceForItsSubtree)
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    struct Case
    {
        LtNat32 control;
        GLint faceInside;
        bool drawn;
    } cases[] = {{1, GL_CW, true}, {0, GL_CCW, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        const LtData value = RlDataNat32(c.control, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(0x20008, &value), 0u);
        const Matrix mirror = Scale(-1, 1, 1);
        LtPrimitive quad = Quad(0.2, 0.8, -0.5, 0.5), later = Quad(0.2, 0.3, 0.6, 0.7);
        LtPrimitive mirrored = Instance({quad, later}, &mirror);
        glClear(GL_COLOR_BUFFER_BIT);
        Probed();
        EXPECT_EQ(LiOpenGLPrimitiveRender(mirrored), 0u);
        ASSERT_EQ(g_probe.frontFace.size(), 2u);
        EXPECT_EQ(g_probe.frontFace[1], c.faceInside);
        GLint face = 0;
        glGetIntegerv(GL_FRONT_FACE, &face);
        EXPECT_EQ(face, GL_CCW);
        // The quad lands at x -0.8..-0.2: pixel 16 of 64.
        EXPECT_EQ(Lit(16, 32), c.drawn);
        EXPECT_FALSE(Lit(48, 32));
    }
    glDisable(GL_CULL_FACE);
}

// An interruption during the expansion of the first primitive leaves its
// record unexpanded, stops the group's loop and answers bit 0x40.
TEST_F(PrimitiveDrawTest, AnInterruptedExpansionStopsTheTree)
{
    LtPrimitive first = Quad(-1, 0, -1, 1), second = Quad(0, 1, -1, 1);
    LtPrimitive group = Instance({first, second});
    Probed(0);
    EXPECT_EQ(LiOpenGLPrimitiveRender(group), 0x40u);
    EXPECT_EQ(g_probe.calls, 1);
    RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(first);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->expanded);
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(second), nullptr);
    EXPECT_EQ(LitPixels(), 0);
    // The interruption holds until it is reset: the next frame stops at
    // once, without asking again.
    EXPECT_EQ(LiOpenGLPrimitiveRender(second), 0x40u);
    EXPECT_EQ(g_probe.calls, 1);
    RlOpenGLInterruptReset();
    g_probe.stopAt = -1;
    EXPECT_EQ(LiOpenGLPrimitiveRender(group), 0u);
    EXPECT_TRUE(RlOpenGLPrimitiveRecordGet(first)->expanded);
    EXPECT_EQ(LitPixels(), 64 * 64);
}

// data/deep_nesting.txt (deep_nesting.py): 200 nested transforms and where
// numpy's product of them puts a triangle's corners.
struct DeepNesting
{
    std::vector<Matrix> matrices;
    std::vector<Point> corners, landed;
};

DeepNesting LoadDeepNesting()
{
    DeepNesting d;
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/liopengl/tests/data/deep_nesting.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        char kind = 0;
        f >> kind;
        if (kind == 'm') {
            Matrix m{};
            for (double &v : m)
                f >> v;
            d.matrices.push_back(m);
        } else {
            Point p{};
            f >> p[0] >> p[1] >> p[2];
            (kind == 'c' ? d.corners : d.landed).push_back(p);
        }
    }
    return d;
}

TEST_F(PrimitiveDrawTest, TwoHundredNestedLevelsLandWhereTheirProductPutsThem)
{
    const DeepNesting d = LoadDeepNesting();
    ASSERT_EQ(d.matrices.size(), 200u);
    ASSERT_EQ(d.corners.size(), 3u);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &limit);
    ASSERT_LT(limit, 200) << "the tree must be deeper than the context's stack";
    LtPrimitive level = Mesh(d.corners, {{0, 1, 2}});
    for (size_t i = d.matrices.size(); i-- > 0;)
        level = Instance({level}, &d.matrices[i]);
    // The model-view matrix OpenGL holds while the innermost mesh is drawn
    // (read when its expansion asks whether to stop) carries its corners.
    Probed();
    g_probe.modelView = true;
    EXPECT_EQ(LiOpenGLPrimitiveRender(level), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(g_probe.matrices.size(), 1u);
    const Matrix &m = g_probe.matrices[0];
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Point &c = d.corners[i];
        double out[4];
        for (int j = 0; j < 4; ++j)
            out[j] =
                c[0] * m[size_t(j)] + c[1] * m[size_t(4 + j)] + c[2] * m[size_t(8 + j)] + m[size_t(12 + j)];
        EXPECT_NEAR(out[0] / out[3], d.landed[i][0], 1e-5);
        EXPECT_NEAR(out[1] / out[3], d.landed[i][1], 1e-5);
        EXPECT_NEAR(out[2] / out[3], d.landed[i][2], 1e-5);
    }
    // And the triangle is drawn there: the pixel under its centroid is lit.
    double cx = 0, cy = 0;
    for (const Point &p : d.landed)
        cx += p[0] / 3, cy += p[1] / 3;
    EXPECT_TRUE(Lit(int((cx + 1) * 32), int((cy + 1) * 32)));
    // The model-view matrix is back as it was.
    double after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], i % 5 == 0 ? 1.0 : 0.0);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

} // namespace
