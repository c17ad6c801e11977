// What the primitive drawing keeps in a primitive's OpenGL record and how
// it is forgotten: display lists dropped by invalidation or compiled again
// for another driver context, copies drawn in place of the application's
// primitives, edge lists in the edge style, the shadow casters' filter and
// textures that follow the world transform's scale.
#include "PrimitiveDrawFixture.h"
#include "lishader.h"
#include "og_mater.h"

namespace
{

// Moves every vertex of the primitive along x.
void Shift(LtPrimitive mesh, double dx)
{
    for (void *v = RlModelFirst(mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
        RlModelDoubles(mesh, v, LI_PROP_VERT_WORLD)[0] += dx;
        v = RlModelNext(mesh, v, LI_PROP_VERT_NEXT);
        if (v == entry)
            break;
    }
}

TEST_F(PrimitiveDrawTest, InvalidationDropsTheDisplayList)
{
    state_->displayListMode = 1;
    LtPrimitive mesh = TriangleRow(20, -1, 0, -1, 1);
    ASSERT_EQ(LiOpenGLPrimitiveRender(mesh), 0u);
    const GLuint list = RlOpenGLPrimitiveRecordGet(mesh)->displayList;
    ASSERT_NE(list, 0u);
    EXPECT_EQ(LiOpenGLPrimitiveInvalidate(mesh, 0x01), 0u);
    EXPECT_FALSE(glIsList(list));
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(mesh)->displayList, 0u);
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(mesh)->listContext, -1);
    // Compiled again from the vertices as they are now.
    Shift(mesh, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOpenGLPrimitiveRender(mesh), 0u);
    EXPECT_FALSE(Lit(16, 32));
    EXPECT_TRUE(Lit(48, 32));
    EXPECT_NE(RlOpenGLPrimitiveRecordGet(mesh)->displayList, 0u);
}

// An instance's invalidation reaches the meshes it holds.
TEST_F(PrimitiveDrawTest, InvalidatingAnInstanceReachesItsMembers)
{
    state_->displayListMode = 1;
    LtPrimitive mesh = TriangleRow(24, -1, 0, -1, 1);
    LtPrimitive holder = Instance({Instance({mesh})});
    ASSERT_EQ(LiOpenGLPrimitiveRender(holder), 0u);
    const GLuint list = RlOpenGLPrimitiveRecordGet(mesh)->displayList;
    ASSERT_NE(list, 0u);
    EXPECT_EQ(LiOpenGLPrimitiveInvalidate(holder, 0x20), 0u);
    EXPECT_FALSE(glIsList(list));
}

TEST_F(PrimitiveDrawTest, AListOfAnotherDriverContextIsCompiledAgain)
{
    state_->displayListMode = 1;
    LtPrimitive mesh = TriangleRow(20, -1, 0, -1, 1);
    ASSERT_EQ(LiOpenGLPrimitiveRender(mesh), 0u);
    const LtInt32 first = RlOpenGLPrimitiveRecordGet(mesh)->listContext;
    EXPECT_EQ(first, state_->currentContext);
    Shift(mesh, 1);
    state_->currentContext = first + 3;
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOpenGLPrimitiveRender(mesh), 0u);
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(mesh)->listContext, first + 3);
    EXPECT_TRUE(Lit(48, 32));
    EXPECT_FALSE(Lit(16, 32));
    state_->currentContext = first;
}

// With the copy option the copy is drawn (and triangulated); the
// application's quadrilateral stays as it was. Without it the
// application's own primitive is cut into its two triangles.
TEST_F(PrimitiveDrawTest, CopiesAreDrawnInPlaceOfTheApplicationsPrimitives)
{
    struct Case
    {
        LtBoolean copies;
        int polygonsAfter;
    } cases[] = {{1, 1}, {0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.copies);
        state_->copyPrimitives = c.copies;
        LtPrimitive quad = Quad(-1, 0, -1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLPrimitiveRender(quad), 0u);
        EXPECT_TRUE(Lit(16, 32));
        EXPECT_EQ(int(RlModelRingCount(quad, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)), c.polygonsAfter);
        EXPECT_EQ(RlOpenGLPrimitiveRecordGet(quad)->copy != nullptr, bool(c.copies));
    }
}

// In the edge style a primitive marked with an edge list draws its edges
// as lines; one without edges answers 0x20000000.
TEST_F(PrimitiveDrawTest, TheEdgeStyleDrawsEdgeLists)
{
    state_->drawStyle = 4;
    // Its sides run through the centres of pixels 16 and 47.
    const double side = 15.5 / 32;
    LtPrimitive quad = Quad(-side, side, -side, side);
    ASSERT_EQ(LiPrimitiveSetFlags(quad, LiPrimitiveGetFlags(quad) | 0x100), 0u);
    EXPECT_EQ(LiOpenGLPrimitiveRender(quad), 0x20000000u);
    EXPECT_EQ(LitPixels(), 0);
    ASSERT_EQ(RlEdgesBuild(quad), 0u);
    ASSERT_EQ(RlModelRingCount(quad, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT), 4u);
    EXPECT_EQ(LiOpenGLPrimitiveRender(quad), 0u);
    // The outline is lit; the inside is not, and the quadrilateral was left
    // whole.
    EXPECT_TRUE(Lit(32, 16));
    EXPECT_TRUE(Lit(16, 40));
    EXPECT_FALSE(Lit(32, 32));
    EXPECT_EQ(RlModelRingCount(quad, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT), 1u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Vertex colours are the surface colour when the material's colour is the
// uniform "base": each vertex is drawn in its own colour, unlit.
TEST_F(PrimitiveDrawTest, VertexColoursColourAUniformMaterial)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(opengltest::Nothing);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001, .name = "base", .entries = {{4, reset}}}), 0u);
    LtShader base = LiShaderCreate(0x50001, "base");
    ASSERT_NE(base, nullptr);
    // The material takes a reference of its own.
    ASSERT_EQ(LiMaterialSetShader(state_->material, base), 0u);
    EXPECT_EQ(LiShaderDestroy(base), 0u);
    state_->materialDetail = 5;
    LtPrimitive red = Quad(-1, 0, -1, 1, 0, ColouredContents()),
                blue = Quad(0, 1, -1, 1, 0, ColouredContents());
    Colour(red, {1, 0, 0});
    Colour(blue, {0, 0, 1});
    // A primitive without a material of its own is drawn in the shading
    // state's default material: these two take the renderer's.
    ASSERT_EQ(LiPrimitiveSetMaterial(red, state_->material), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(blue, state_->material), 0u);
    EXPECT_EQ(LiOpenGLPrimitiveRender(Instance({red, blue})), 0u);
    uint8_t left[4] = {}, right[4] = {};
    m_gl.Pixel(16, 32, left);
    m_gl.Pixel(48, 32, right);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[2], 255);
}

TEST_F(PrimitiveDrawTest, TheShadowCasterFilterSkipsPrimitivesThatCastNone)
{
    LtPrimitive caster = Quad(-1, 0, -1, 1), other = Quad(0, 1, -1, 1);
    ASSERT_EQ(LiPrimitiveSetShadowCast(caster, 1), 0u);
    ASSERT_EQ(LiPrimitiveSetShadowCast(other, 0), 0u);
    LtPrimitive both = Instance({caster, other});
    RlOpenGLDrawFilterSet(1, 0, 0);
    EXPECT_EQ(LiOpenGLPrimitiveRender(both), 0u);
    RlOpenGLDrawFilterSet(0, 0, 0);
    EXPECT_TRUE(Lit(16, 32));
    EXPECT_FALSE(Lit(48, 32));
}

// A primitive marked for texture scaling inside a scaled level puts that
// scale onto the texture matrix of an automatic-axis unit.
TEST_F(PrimitiveDrawTest, TextureScalingFollowsTheWorldScale)
{
    RlOpenGLProcRenContext *c = RlOpenGLProcRenContextGet();
    ASSERT_NE(c, nullptr);
    c->units[0].autoAxisOn = 1;
    struct Case
    {
        bool marked;
        double sx, sy;
    } cases[] = {{true, 2, 3}, {false, 1, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.marked);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        LtPrimitive quad = Quad(-0.2, 0.2, -0.2, 0.2);
        if (k.marked) {
            ASSERT_EQ(LiPrimitiveSetFlags(quad, LiPrimitiveGetFlags(quad) | 0x20000000), 0u);
        }
        const Matrix scale = Scale(2, 3, 1);
        EXPECT_EQ(LiOpenGLPrimitiveRender(Instance({quad}, &scale)), 0u);
        double m[16];
        glGetDoublev(GL_TEXTURE_MATRIX, m);
        EXPECT_NEAR(m[0], k.sx, 1e-12);
        EXPECT_NEAR(m[5], k.sy, 1e-12);
        EXPECT_NEAR(m[10], 1, 1e-12);
    }
    c->units[0].autoAxisOn = 0;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace

namespace
{

// A procedural class whose expansion is one quadrilateral of the test's.
int g_expansions = 0;
LtPrimitive g_expansion = nullptr;

LtReference *ExpandToQuad(LtPrimitive, void *, LtContents, LtNat32)
{
    ++g_expansions;
    return g_expansion ? LiPrimitiveReferenceCreate(g_expansion) : nullptr;
}

LtStatus StopAlways(LtStatus)
{
    return 1;
}

class ProceduralDrawTest : public PrimitiveDrawTest
{
protected:
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        class_ = LiProceduralClassCreate();
        ASSERT_NE(class_, nullptr);
        ASSERT_EQ(LiProceduralClassSetCallBack(class_, 3, reinterpret_cast<LtFunc>(ExpandToQuad)), 0u);
        g_expansions = 0;
        g_expansion = Quad(-1, 0, -1, 1);
    }
    void TearDown() override
    {
        // The procedural primitives go before their class.
        for (auto p = made_.rbegin(); p != made_.rend(); ++p)
            EXPECT_EQ(LiPrimitiveDestroy(*p), 0u);
        made_.clear();
        if (class_) {
            EXPECT_EQ(LiProceduralClassDestroy(class_), 0u);
        }
        g_expansion = nullptr;
        PrimitiveDrawTest::TearDown();
    }
    LtProceduralClass class_ = nullptr;
};

// A procedural primitive is expanded once and its expansion drawn every
// frame; an interruption while it expands leaves it unexpanded.
TEST_F(ProceduralDrawTest, AProceduralIsExpandedOnceAndDrawn)
{
    LtPrimitive procedural = Keep(LiPrimitiveCreateProcedural(class_, nullptr));
    ASSERT_EQ(LiPrimitiveGetFlags(procedural) & 0xF, 15u);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
        EXPECT_TRUE(Lit(16, 32));
        EXPECT_FALSE(Lit(48, 32));
    }
    EXPECT_EQ(g_expansions, 1);
    EXPECT_TRUE(RlOpenGLPrimitiveRecordGet(procedural)->expanded);
}

TEST_F(ProceduralDrawTest, AnInterruptedProceduralStaysUnexpanded)
{
    LtPrimitive procedural = Keep(LiPrimitiveCreateProcedural(class_, nullptr));
    RlOpenGLInterruptReset();
    RlOpenGLInterruptSet(StopAlways);
    EXPECT_EQ(LiOpenGLPrimitiveRender(procedural), 0x40u);
    EXPECT_FALSE(RlOpenGLPrimitiveRecordGet(procedural)->expanded);
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(procedural)->expandedRefs, nullptr);
    EXPECT_EQ(LitPixels(), 0);
    RlOpenGLInterruptSet(nullptr);
    RlOpenGLInterruptReset();
    EXPECT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    EXPECT_TRUE(Lit(16, 32));
}

} // namespace

namespace
{

// Blended primitives wait for image end: far to near in the sorted
// representation modes (equal distances newest first), newest first in
// the others.
TEST_F(PrimitiveDrawTest, BlendedPrimitivesWaitInDistanceOrder)
{
    // A transparency that varies in three dimensions is blended.
    const LtFunc reset = reinterpret_cast<LtFunc>(opengltest::Nothing);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50003,
                                   .name = "solid see-through",
                                   .entries = {{4, reset}},
                                   .defaultFlags = {2}}),
              0u);
    LtShader seeThrough = LiShaderCreate(0x50003, "solid see-through");
    ASSERT_NE(seeThrough, nullptr);
    ASSERT_EQ(LiMaterialSetShader(state_->material, seeThrough), 0u);
    EXPECT_EQ(LiShaderDestroy(seeThrough), 0u);
    // A black surface, so that drawing it shows on the white background.
    LtData black{};
    black.type = LtTypeColour;
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(state_->material, 0x50001), "colour", &black), 0u);
    state_->materialDetail = 5;
    struct Case
    {
        LtNat32 mode;
        std::vector<int> order; // indices of the primitives below, head first
    } cases[] = {{3, {1, 0, 2}}, {5, {1, 0, 2}}, {2, {2, 1, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        state_->materialRepMode = c.mode;
        // Two at the same distance from the eye (the origin), one nearer;
        // their boxes say so.
        const std::vector<LtPrimitive> made = {Quad(-0.5, -0.4, -0.1, 0.1, -0.5),
                                               Quad(0.4, 0.5, -0.1, 0.1, -0.5),
                                               Quad(-0.05, 0.05, -0.05, 0.05, -0.2)};
        const double boxes[3][6] = {{-0.5, -0.4, -0.1, 0.1, -0.5, -0.5},
                                    {0.4, 0.5, -0.1, 0.1, -0.5, -0.5},
                                    {-0.05, 0.05, -0.05, 0.05, -0.2, -0.2}};
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_EQ(LiPrimitiveSetBounds(made[i], boxes[i]), 0u);
            ASSERT_EQ(LiPrimitiveSetMaterial(made[i], state_->material), 0u);
        }
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (LtPrimitive p : made)
            ASSERT_EQ(LiOpenGLPrimitiveRender(p), 0u);
        std::vector<LtPrimitive> waiting;
        for (RlOpenGLBlendItem *item = RlOpenGLBlendListGet(); item; item = item->next)
            waiting.push_back(item->primitive);
        ASSERT_EQ(waiting.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(waiting[i], made[size_t(c.order[i])]) << i;
        // Nothing is drawn until image end, which draws them all.
        EXPECT_TRUE(Lit(32, 32));
        EXPECT_EQ(RlOpenGLImageEndPrimitives(), 0u);
        EXPECT_EQ(RlOpenGLBlendListGet(), nullptr);
        EXPECT_FALSE(Lit(32, 32));
    }
    glClearColor(0, 0, 0, 1);
}

} // namespace
