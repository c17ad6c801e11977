// A procedural primitive expanded at the fine level draws each child of its
// expansion through a wrapper of the renderer's own: the wrapper holds the
// child, takes its material, texture space, bounds and transform (without
// applying the transform again), keeps the display list the child is drawn
// from, and goes with the expansion. A list compiled in another driver
// context than the one in use makes the procedural expand again.
#include "LightMaterialShaders.h"
#include "PrimitiveDrawFixture.h"
#include "lishader.h"
#include "og_light.h"
#include "si_slist.h"

#include <GL/gl.h>

#include <array>
#include <vector>

namespace
{

// The class's expansion: references to the test's children, counted.
int g_expansions = 0;
std::vector<LtPrimitive> g_children;

LtReference *ExpandToChildren(LtPrimitive, void *, LtContents, LtNat32)
{
    ++g_expansions;
    LtReference *ring = nullptr;
    for (LtPrimitive child : g_children)
        ring = LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(child));
    return ring;
}

// A class that places what it makes by the primitive's own transform, as
// the kit's expansion of polylines does: the transform it sees while the
// primitive expands, and the two children it may answer.
LtTransform g_seen = nullptr;
LtPrimitive g_unplaced = nullptr, g_placed = nullptr;

LtReference *ExpandPlaced(LtPrimitive p, void *, LtContents, LtNat32)
{
    ++g_expansions;
    g_seen = LiPrimitiveGetTransform(p);
    return LiPrimitiveReferenceCreate(g_seen ? g_placed : g_unplaced);
}

// Answers "stop" from the call numbered stopAt (0 first) on.
struct Interrupts
{
    int calls = 0;
    int stopAt = -1;
} g_interrupts;

LtStatus StopFrom(LtStatus)
{
    const int call = g_interrupts.calls++;
    return g_interrupts.stopAt >= 0 && call >= g_interrupts.stopAt ? 1 : 0;
}

using Rgb = std::array<double, 3>;

class ProceduralWrapTest : public PrimitiveDrawTest
{
protected:
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(lmtest::LightMaterialShadersConstruct(), 0u);
        class_ = LiProceduralClassCreate();
        ASSERT_NE(class_, nullptr);
        ASSERT_EQ(LiProceduralClassSetCallBack(class_, 3, reinterpret_cast<LtFunc>(ExpandToChildren)), 0u);
        g_expansions = 0;
        g_children.clear();
        g_interrupts = {};
        // Materials are drawn in their plain colours, unlit.
        state_->materialDetail = 5;
        state_->lightingMode = 0;
    }
    void TearDown() override
    {
        // The procedural primitives (and with them the wrappers) go before
        // their class and the children the test made.
        for (LtPrimitive p : procedurals_)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        procedurals_.clear();
        if (class_) {
            EXPECT_EQ(LiProceduralClassDestroy(class_), 0u);
        }
        g_children.clear();
        RlOpenGLInterruptSet(nullptr);
        RlOpenGLInterruptReset();
        // The primitives keep references of their own to the materials.
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        materials_.clear();
        PrimitiveDrawTest::TearDown();
    }

    LtPrimitive Procedural()
    {
        LtPrimitive p = LiPrimitiveCreateProcedural(class_, nullptr);
        EXPECT_NE(p, nullptr);
        if (p)
            procedurals_.push_back(p);
        return p;
    }

    // A uniform material of the colour.
    LtMaterial Coloured(const Rgb &rgb)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "test colour"), 0u);
        const LtData colour = lmtest::Triple(rgb, LtTypeColour);
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &colour), 0u);
        return m;
    }

    // The wrappers of a procedural's expansion, in order.
    static std::vector<LtPrimitive> Wrappers(LtPrimitive procedural)
    {
        std::vector<LtPrimitive> out;
        RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(procedural);
        if (!record || !record->expandedRefs)
            return out;
        RlGenericReference *n = record->expandedRefs->next;
        do {
            out.push_back(static_cast<LtPrimitive>(n->data));
            n = n->next;
        } while (n != record->expandedRefs->next);
        return out;
    }
    // The child a wrapper holds.
    static LtPrimitive Wrapped(LtPrimitive wrapper)
    {
        RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(wrapper);
        return record && record->expandedRefs ? static_cast<LtPrimitive>(record->expandedRefs->next->data)
                                              : nullptr;
    }

    void ExpectPixel(int x, int y, const Rgb &rgb)
    {
        uint8_t rgba[4] = {};
        m_gl.Pixel(x, y, rgba);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgba[k], 255 * rgb[size_t(k)], 1.0) << "pixel " << x << ", " << y << " channel " << k;
    }

    LtProceduralClass class_ = nullptr;
    std::vector<LtPrimitive> procedurals_;
    std::vector<LtMaterial> materials_;
};

const Rgb kBlue = {0.2, 0.4, 0.6}, kOrange = {0.8, 0.6, 0.2}, kGreen = {0.2, 0.8, 0.4};

// Three children: one in place with vertex colours; one placed already
// that keeps the transform it was placed by (without the flag that applies
// it); one that the expansion places by its translation. Each wrapper
// holds its child with the child's material, texture space, bounds and
// transform, without the transform flag, and the inverse of that transform
// for texture spaces; the pixels show each child once where its vertices
// are, in its own material.
TEST_F(ProceduralWrapTest, EachChildIsDrawnThroughAWrapperCarryingWhatTheChildHas)
{
    LtPrimitive inPlace = Quad(-1, 0, -1, 0, 0, ColouredContents());
    const double box[6] = {-1, 0, -1, 0, 0, 0};
    ASSERT_EQ(LiPrimitiveSetBounds(inPlace, box), 0u);
    LtPrimitive placed = Quad(0, 1, -1, 0);
    ASSERT_EQ(LiPrimitiveSetTransform(placed, Transform(Translate(1, 0, 0))), 0u);
    ASSERT_EQ(LiPrimitiveSetFlags(placed, LiPrimitiveGetFlags(placed) & ~0x200u), 0u);
    LtPrimitive moved = Quad(-1, 0, 0, 1);
    ASSERT_EQ(LiPrimitiveSetTransform(moved, Transform(Translate(1, 0, 0))), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(inPlace, Coloured(kBlue)), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(placed, Coloured(kOrange)), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(moved, Coloured(kGreen)), 0u);
    g_children = {inPlace, placed, moved};
    LtPrimitive procedural = Procedural();
    // Textures follow the world scale beneath it.
    ASSERT_EQ(LiPrimitiveSetFlags(procedural, LiPrimitiveGetFlags(procedural) | 0x20000000), 0u);
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ExpectPixel(16, 16, kBlue);
    ExpectPixel(48, 16, kOrange);
    ExpectPixel(48, 48, kGreen);
    ExpectPixel(16, 48, {0, 0, 0});

    const std::vector<LtPrimitive> wrappers = Wrappers(procedural);
    ASSERT_EQ(wrappers.size(), 3u);
    EXPECT_TRUE(RlOpenGLPrimitiveRecordGet(procedural)->wrapped);
    struct Want
    {
        LtPrimitive child;     // none: a copy the expansion made
        LtNat32 vertexColours; // the vertex-data bit
        bool inverse;          // the wrapper keeps an inverse, of a translation by 1 along x
        double left;           // the child's box starts here along x
    } want[] = {{inPlace, RL_OPENGL_VERTEX_COLOURS, false, -1}, {placed, 0, true, 0}, {nullptr, 0, false, 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        LtPrimitive wrapper = wrappers[i];
        LtPrimitive child = Wrapped(wrapper);
        ASSERT_NE(child, nullptr);
        EXPECT_NE(wrapper, child);
        if (want[i].child) {
            EXPECT_EQ(child, want[i].child) << "a child placed already stands for itself";
        } else {
            EXPECT_NE(child, moved) << "the expansion placed a copy";
        }
        RlOpenGLPrimitiveRecord *own = RlOpenGLPrimitiveRecordGet(wrapper);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->owner, wrapper);
        EXPECT_TRUE(own->expanded);
        EXPECT_EQ(own->vertexData & RL_OPENGL_VERTEX_COLOURS, want[i].vertexColours);
        EXPECT_TRUE(own->vertexData & RL_OPENGL_VERTEX_TEXTURE_SCALING);
        EXPECT_EQ(LiPrimitiveGetMaterial(wrapper), LiPrimitiveGetMaterial(child));
        EXPECT_EQ(LiPrimitiveGetTextureSpace(wrapper), LiPrimitiveGetTextureSpace(child));
        double wrapperBounds[6] = {}, childBounds[6] = {};
        ASSERT_EQ(LiPrimitiveGetBounds(wrapper, wrapperBounds), 0u);
        ASSERT_EQ(LiPrimitiveGetBounds(child, childBounds), 0u);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(wrapperBounds[k], childBounds[k]) << k;
        EXPECT_EQ(childBounds[0], want[i].left);
        EXPECT_EQ(LiPrimitiveGetFlags(wrapper) & 0x200, 0u);
        EXPECT_EQ(LiPrimitiveGetTransform(wrapper), LiPrimitiveGetTransform(child));
        if (!want[i].inverse) {
            EXPECT_EQ(own->inverse, nullptr);
        } else {
            ASSERT_NE(own->inverse, nullptr);
            double m[16] = {};
            ASSERT_EQ(LiTransformGetMatrix(own->inverse, m), 0u);
            EXPECT_NEAR(m[12], -1, 1e-12);
        }
    }

    // The next frame draws the same wrappers without expanding again.
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    EXPECT_EQ(g_expansions, 1);
    EXPECT_EQ(Wrappers(procedural), wrappers);
    ExpectPixel(16, 16, kBlue);
    ExpectPixel(48, 16, kOrange);
    ExpectPixel(48, 48, kGreen);
}

// A wrapper takes the child's material as it is at each frame.
TEST_F(ProceduralWrapTest, AWrapperFollowsItsChildsMaterial)
{
    LtPrimitive child = Quad(-1, 1, -1, 1);
    ASSERT_EQ(LiPrimitiveSetMaterial(child, Coloured(kBlue)), 0u);
    g_children = {child};
    LtPrimitive procedural = Procedural();
    for (const Rgb &colour : {kBlue, kOrange}) {
        if (colour == kOrange) {
            ASSERT_EQ(LiPrimitiveSetMaterial(child, Coloured(kOrange)), 0u);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
        ExpectPixel(32, 32, colour);
    }
    EXPECT_EQ(g_expansions, 1);
}

// References to nothing in the expansion are dropped, not wrapped.
TEST_F(ProceduralWrapTest, ReferencesToNothingAreNotWrapped)
{
    LtPrimitive child = Quad(-1, 0, -1, 1);
    ASSERT_EQ(LiPrimitiveSetMaterial(child, Coloured(kOrange)), 0u);
    g_children = {nullptr, child, nullptr};
    LtPrimitive procedural = Procedural();
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    const std::vector<LtPrimitive> wrappers = Wrappers(procedural);
    ASSERT_EQ(wrappers.size(), 1u);
    EXPECT_EQ(Wrapped(wrappers[0]), child);
    ExpectPixel(16, 32, kOrange);
    ExpectPixel(48, 32, {0, 0, 0});
}

// In list mode a mesh child is compiled into its wrapper's record. When the
// driver context in use changes, that list is of no use: the procedural
// forgets its expansion (the list goes, in the context that made it) and
// expands again, and the new wrapper compiles a list in the context now in
// use.
TEST_F(ProceduralWrapTest, AListOfAnotherDriverContextMakesTheProceduralExpandAgain)
{
    state_->displayListMode = 1;
    LtPrimitive mesh = TriangleRow(24, -1, 0, -1, 1);
    ASSERT_EQ(LiPrimitiveSetMaterial(mesh, Coloured(kBlue)), 0u);
    g_children = {mesh};
    LtPrimitive procedural = Procedural();
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    std::vector<LtPrimitive> wrappers = Wrappers(procedural);
    ASSERT_EQ(wrappers.size(), 1u);
    const RlOpenGLPrimitiveRecord *first = RlOpenGLPrimitiveRecordGet(wrappers[0]);
    const GLuint list = first->displayList;
    ASSERT_NE(list, 0u);
    const LtInt32 context = state_->currentContext;
    EXPECT_EQ(first->listContext, context);
    ExpectPixel(16, 32, kBlue);

    // The same context: the list is called, nothing is expanded again.
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    EXPECT_EQ(g_expansions, 1);
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(Wrappers(procedural)[0])->displayList, list);
    ExpectPixel(16, 32, kBlue);

    state_->currentContext = context + 3;
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    EXPECT_EQ(g_expansions, 2);
    EXPECT_FALSE(glIsList(list));
    wrappers = Wrappers(procedural);
    ASSERT_EQ(wrappers.size(), 1u);
    const RlOpenGLPrimitiveRecord *again = RlOpenGLPrimitiveRecordGet(wrappers[0]);
    EXPECT_NE(again->displayList, 0u);
    EXPECT_EQ(again->listContext, context + 3);
    ExpectPixel(16, 32, kBlue);
    ExpectPixel(48, 32, {0, 0, 0});
    state_->currentContext = context;
}

// The wrappers give their children back once a list holds what they drew
// (the release-after-caching option). When the lights the list was lit
// with change, the procedural expands again and its child is lit as the
// same mesh drawn directly is; it does not vanish.
TEST_F(ProceduralWrapTest, ChangedLightsRedrawAChildItsWrapperGaveBack)
{
    state_->displayListMode = 1;
    state_->releaseExpanded = 1;
    // Lights in software, so that the list holds lit colours.
    state_->lightingMode = 2;
    state_->lightingOption = 2;
    LtMaterial matte = Coloured(kBlue);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(matte, 0x50002, "matte"), 0u);
    // Lit, the colour is half what it is unlit.
    const LtData half = lmtest::Real(0.5), none = lmtest::Real(0);
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(matte, 0x50002), "diffuse factor", &half), 0u);
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(matte, 0x50002), "ambient factor", &none), 0u);
    // No lights yet; setting the list picks the driver context in use, so
    // the lights set later change nothing else.
    ASSERT_EQ(LiOpenGLLightListSet(nullptr), 0u);
    LtPrimitive mesh = TriangleRow(24, -1, 0, -1, 1);
    ASSERT_EQ(LiPrimitiveSetMaterial(mesh, matte), 0u);
    g_children = {mesh};
    LtPrimitive procedural = Procedural();
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    const RlOpenGLPrimitiveRecord *own = RlOpenGLPrimitiveRecordGet(Wrappers(procedural).at(0));
    ASSERT_NE(own->displayList, 0u);
    EXPECT_EQ(own->expandedRefs, nullptr) << "the child was given back";

    LtShader light = LiShaderCreate(0x50008, "distant");
    ASSERT_NE(light, nullptr);
    LtData d = lmtest::Triple({0, 0, 1}, LtTypePoint);
    ASSERT_EQ(LiShaderSetArg(light, "location", &d), 0u);
    d = lmtest::Triple({0, 0, 0}, LtTypePoint);
    ASSERT_EQ(LiShaderSetArg(light, "to", &d), 0u);
    LtShaderReference *lights = LiShaderReferenceCreate(light);
    ASSERT_EQ(LiOpenGLLightListSet(lights), 0u);
    // What the lights make of the mesh drawn directly, right of the child.
    LtPrimitive direct = TriangleRow(24, 0, 1, -1, 1);
    ASSERT_EQ(LiPrimitiveSetMaterial(direct, matte), 0u);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOpenGLPrimitiveRender(direct), 0u);
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(g_expansions, 2);
    uint8_t child[4] = {}, wanted[4] = {};
    m_gl.Pixel(16, 32, child);
    m_gl.Pixel(48, 32, wanted);
    EXPECT_NEAR(wanted[2], 255 * 0.5 * kBlue[2], 2.0) << "the light reaches the mesh";
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(child[k], wanted[k]) << k;
    glDisable(GL_LIGHTING);
    LiShaderReferenceDestroy(lights, 0);
    LiShaderDestroy(light);
}

// The primitive's transform is applied once, at its level: while it
// expands it has none, so the expansion does not place what it makes by
// it too; afterwards it has the same transform again. At the fine and the
// coarse level alike.
TEST_F(ProceduralWrapTest, TheOwnTransformIsAwayWhileThePrimitiveExpands)
{
    ASSERT_EQ(LiProceduralClassSetCallBack(class_, 3, reinterpret_cast<LtFunc>(ExpandPlaced)), 0u);
    g_unplaced = Quad(-1, 0, -1, 1);
    g_placed = Quad(0, 1, -1, 1);
    for (LtPrimitive quad : {g_unplaced, g_placed})
        ASSERT_EQ(LiPrimitiveSetMaterial(quad, Coloured(kOrange)), 0u);
    for (LtNat32 level : {0u, 0x10000000u}) {
        SCOPED_TRACE(level);
        g_seen = reinterpret_cast<LtTransform>(&g_seen);
        LtPrimitive procedural = Procedural();
        LtTransform shift = Transform(Translate(1, 0, 0));
        ASSERT_EQ(LiPrimitiveSetTransform(procedural, shift), 0u);
        ASSERT_EQ(LiPrimitiveSetFlags(procedural, LiPrimitiveGetFlags(procedural) | level), 0u);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
        EXPECT_EQ(g_seen, nullptr);
        EXPECT_EQ(LiPrimitiveGetTransform(procedural), shift);
        EXPECT_NE(LiPrimitiveGetFlags(procedural) & 0x200, 0u);
        EXPECT_FALSE(Lit(16, 32));
        EXPECT_TRUE(Lit(48, 32));
        EXPECT_EQ(LitPixels(), 32 * 64);
    }
    EXPECT_EQ(g_expansions, 2);
}

// An interruption while the procedural expands leaves it without wrappers
// (the children go back), draws nothing and answers 0x40; once reset, the
// next frame wraps and draws every child.
TEST_F(ProceduralWrapTest, AnInterruptedExpansionMakesNoWrappers)
{
    LtPrimitive left = Quad(-1, 0, -1, 1), right = Quad(0, 1, -1, 1);
    ASSERT_EQ(LiPrimitiveSetMaterial(left, Coloured(kBlue)), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(right, Coloured(kOrange)), 0u);
    g_children = {left, right};
    LtPrimitive procedural = Procedural();
    g_interrupts.stopAt = 0;
    RlOpenGLInterruptSet(StopFrom);
    EXPECT_EQ(LiOpenGLPrimitiveRender(procedural), 0x40u);
    EXPECT_EQ(g_interrupts.calls, 1);
    RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(procedural);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->expanded);
    EXPECT_FALSE(record->wrapped);
    EXPECT_EQ(record->expandedRefs, nullptr);
    EXPECT_EQ(LitPixels(), 0);

    RlOpenGLInterruptReset();
    g_interrupts.stopAt = -1;
    ASSERT_EQ(LiOpenGLPrimitiveRender(procedural), 0u);
    EXPECT_EQ(Wrappers(procedural).size(), 2u);
    ExpectPixel(16, 32, kBlue);
    ExpectPixel(48, 32, kOrange);
}

} // namespace
