// Shade contexts over real primitives: the lazily computed groups, the
// accessors of both families, the copy into shader globals and the rings
// of a polygon's vertices.
#include "ShadingFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "si_contx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace
{

using Vec = std::array<double, 3>;

// What a test texture space or displacement shader leaves in the globals.
LtStatus TextureSpaceSevenEight(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // P goes into s so that the result shows which point the shader was given: a point with P.x =
    // 3 must come out as s = 7 + 3 = 10.
    g->s = 7 + g->P[0];
    g->t = 8;
    g->ds = 0.25;
    g->dt = 0.5;
    return 0;
}

LtStatus DisplaceAlongMinusZ(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // Writes all three components, so the outcome does not depend on the normal the shader starts
    // from.
    g->N[0] = g->N[1] = 0;
    g->N[2] = -1;
    return 0;
}

// Keeps a list of the primitives a test makes and destroys them at teardown, so a test frees only
// its contexts. Vertices need no freeing of their own: Vertex() puts them in their primitive's
// ring, and the primitive frees them.
class ShadeContextTest : public GeometryShadingTest
{
protected:
    void TearDown() override
    {
        // The globals may still point at one of the test's primitives. The pointer is dropped
        // before the loop frees them, so that nothing run later in the teardown can follow it.
        globals->prim = nullptr;
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ShadingTest::TearDown();
    }
    // A primitive storing the vertex and polygon properties given (the
    // position always).
    LtPrimitive Primitive(std::vector<LtNat32> ids)
    {
        // The position is what the vertices here are given, and the other two properties are the
        // links that hold a primitive's vertices together, which Vertex() needs for its ring
        // insert. The list is taken by value, so the caller's ids stay as they were.
        ids.push_back(LI_PROP_VERT_WORLD);
        ids.push_back(LI_PROP_VERT_NEXT);
        ids.push_back(LI_PROP_PRIM_VERTS);
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
        EXPECT_NE(contents, nullptr);
        // The fatal ASSERT macros cannot be used in a function that returns a value, so a failure
        // is recorded and null goes back to the caller. Only a primitive that was really made
        // enters the list, which keeps null out of the teardown loop.
        LtPrimitive p = contents ? LiPrimitiveCreate(contents, 0) : nullptr;
        EXPECT_NE(p, nullptr);
        if (p)
            primitives.push_back(p);
        return p;
    }
    // A vertex of the primitive with the properties given (id, values).
    static void *Vertex(LtPrimitive p, const std::vector<std::pair<LtNat32, std::vector<double>>> &values)
    {
        void *v = LiVertexCreate(p);
        EXPECT_NE(v, nullptr);
        if (!v)
            return nullptr;
        // The insert comes before the properties are set, so the primitive already owns the vertex
        // if one of the checks below fails.
        EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
        for (const auto &[id, doubles] : values) {
            // Only the address of the doubles is passed, without a count. The caller must list as
            // many values as the property holds: two for texture coordinates, three for a position
            // or normal, six for the parametric derivatives.
            LtData d = RlDataPointer(doubles.data());
            EXPECT_EQ(LiVertexSetProperty(p, v, id, &d), 0u);
        }
        return v;
    }
    static Vec Get(LtStatus (*get)(LtShadeContext, double *), LtShadeContext c)
    {
        Vec v{};
        EXPECT_EQ(get(c, v.data()), 0u);
        return v;
    }
    static double Scalar(LtStatus (*get)(LtShadeContext, double *), LtShadeContext c)
    {
        // No test expects -99, so a getter that reports success without writing its result still
        // fails the comparison.
        double v = -99;
        EXPECT_EQ(get(c, &v), 0u);
        return v;
    }
    std::vector<LtPrimitive> primitives;
};

} // namespace

TEST_F(ShadeContextTest, AClearedContextComputesNothing)
{
    LtPrimitive p = Primitive({});
    // Had the texture group been computed, this vertex would give s = 3 and steps of 1, so the
    // zeros read below show that it was not.
    void *v = Vertex(p, {{LI_PROP_VERT_WORLD, {3, 4, 5}}});
    globals->prim = p;
    LtShadeContext c = LiShadeContextCreate();
    ASSERT_NE(c, nullptr);
    LiShadeContextClear(c);
    // Every group counts as present: nothing reads the vertex or the globals.
    c->Vert = v;
    EXPECT_EQ(Scalar(LiShadeContextGetS, c), 0.0);
    EXPECT_EQ(Scalar(LiShadeContextGetDs, c), 0.0);
    EXPECT_EQ(Get(LiShadeContextGetP, c), (Vec{0, 0, 0}));
    EXPECT_EQ(Scalar(LiShadeContextGetU, c), 0.0);
    EXPECT_EQ(Get(LiShadeContextGetUnitI, c), (Vec{0, 0, 0}));
    // Clearing makes alpha count as set as well. The context answers with its own 0, whereas a
    // newly created context would pass on the globals' 0.25.
    globals->alpha = 0.25;
    EXPECT_EQ(Scalar(LiShadeContextGetAlpha, c), 0.0);
    LiShadeContextDestroy(c);
}

TEST_F(ShadeContextTest, TextureCoordinatesComeFromTheVertexOrFromP)
{
    LtPrimitive plain = Primitive({});
    LtPrimitive textured = Primitive({LI_PROP_VERT_TEXCOORDS});
    // The steps are in the globals for all the cases, but only the textured primitive takes them
    // up. The plain ones must still report 1, which shows that the two sources are not mixed.
    globals->ds = 0.125;
    globals->dt = 0.375;
    const struct
    {
        LtPrimitive p;
        std::vector<std::pair<LtNat32, std::vector<double>>> values;
        double s, t, ds, dt;
    } cases[] = {
        // Without texture coordinates: s = P.x, t = -P.y, steps of 1.
        {plain, {{LI_PROP_VERT_WORLD, {3, 4, 5}}}, 3, -4, 1, 1},
        {plain, {{LI_PROP_VERT_WORLD, {-2.5, -0.5, 9}}}, -2.5, 0.5, 1, 1},
        // With them: the vertex's values and the globals' steps.
        {textured,
         {{LI_PROP_VERT_WORLD, {3, 4, 5}}, {LI_PROP_VERT_TEXCOORDS, {0.25, 0.75}}},
         0.25,
         0.75,
         0.125,
         0.375},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.s);
        // SetVert takes no primitive, so the globals' one is all that tells the context how to
        // read the vertex. It is therefore set before the context is created.
        globals->prim = k.p;
        LtShadeContext c = LiShadeContextCreate();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(LiShadeContextSetVert(c, Vertex(k.p, k.values)), 0u);
        EXPECT_EQ(Scalar(LiShadeContextGetS, c), k.s);
        EXPECT_EQ(Scalar(LiShadeContextGetT, c), k.t);
        EXPECT_EQ(Scalar(LiShadeContextGetDs, c), k.ds);
        EXPECT_EQ(Scalar(LiShadeContextGetDt, c), k.dt);
        LiShadeContextDestroy(c);
    }
}

TEST_F(ShadeContextTest, SetSHoldsOnlyOnceTheTextureGroupCountsAsPresent)
{
    LtPrimitive p = Primitive({});
    globals->prim = p;
    LtShadeContext c = LiShadeContextCreate();
    ASSERT_NE(c, nullptr);
    LiShadeContextSetVert(c, Vertex(p, {{LI_PROP_VERT_WORLD, {3, 4, 5}}}));
    LiShadeContextSetS(c, 42);
    // SetS stores the number but does not mark the texture group as present. This read therefore
    // computes the group from the vertex and replaces 42 with P.x = 3.
    EXPECT_EQ(Scalar(LiShadeContextGetS, c), 3.0);
    LiShadeContextSetS(c, 42);
    // With the flag raised after the value is stored, the next read finds the group present and
    // returns 42 instead of computing it.
    LiShadeContextSetTexValid(c, 1);
    EXPECT_EQ(Scalar(LiShadeContextGetS, c), 42.0);
    LiShadeContextDestroy(c);
}

TEST_F(ShadeContextTest, SetPwMovesPAndRecomputesTheTextureGroup)
{
    LtPrimitive p = Primitive({});
    globals->prim = p;
    LtShadeContext c = LiShadeContextCreate();
    ASSERT_NE(c, nullptr);
    LiShadeContextSetVert(c, Vertex(p, {{LI_PROP_VERT_WORLD, {3, 4, 5}}}));
    // Reading s here gets the texture group computed from the vertex. The -6 read after the move
    // can then only come from a second computation, with s = P.x = -6 and t = -P.y = -2.
    EXPECT_EQ(Scalar(LiShadeContextGetS, c), 3.0);
    const double moved[3] = {-6, 2, 1};
    ASSERT_EQ(LiShadeContextSetPw(c, moved), 0u);
    EXPECT_EQ(Scalar(LiShadeContextGetS, c), -6.0);
    EXPECT_EQ(Scalar(LiShadeContextGetT, c), -2.0);
    // SetP alone forces the texture group too.
    const double again[3] = {0.5, 0.5, 0};
    LiShadeContextSetP(c, again);
    EXPECT_EQ(Scalar(LiShadeContextGetS, c), 0.5);
    LiShadeContextDestroy(c);
    // On a context whose point group counts as present, both positions
    // read back moved.
    _LtShadeContext cleared = {};
    LiShadeContextClear(&cleared);
    LiShadeContextSetPw(&cleared, moved);
    EXPECT_EQ(Get(LiShadeContextGetP, &cleared), (Vec{-6, 2, 1}));
    EXPECT_EQ(Get(LiShadeContextGetPw, &cleared), (Vec{-6, 2, 1}));
    // The clear had counted the texture group as present, so a zero here means that SetPw itself
    // marked it for recomputing.
    EXPECT_EQ(cleared.texValid, 0);
}

TEST_F(ShadeContextTest, AlphaFallsBackToTheGlobals)
{
    LtShadeContext c = LiShadeContextCreate();
    ASSERT_NE(c, nullptr);
    globals->alpha = 0.25;
    EXPECT_EQ(Scalar(LiShadeContextGetAlpha, c), 0.25);
    globals->alpha = 0.5;
    // A second read follows the changed globals, so the first fallback was not stored in the
    // context. Only SetAlpha gives the context a value of its own, and from then on the globals no
    // longer matter.
    EXPECT_EQ(Scalar(LiShadeContextGetAlpha, c), 0.5);
    LiShadeContextSetAlpha(c, 0.75);
    globals->alpha = 0.125;
    EXPECT_EQ(Scalar(LiShadeContextGetAlpha, c), 0.75);
    LiShadeContextDestroy(c);
}

TEST_F(ShadeContextTest, ThePointGroupReadsTheVertexAndTheGlobals)
{
    LtPrimitive withNormal = Primitive({LI_PROP_VERT_NORMAL});
    LtPrimitive without = Primitive({});
    // With the vertex at (4, 5, 1) and the eye at (1, 1, 1), the eye vector is P - E = (3, 4, 0),
    // of length exactly 5. The geometric normal lies along y and the vertex normal along z, so N
    // shows which of the two was used.
    const double eye[3] = {1, 1, 1}, ng[3] = {0, 1, 0};
    const struct
    {
        LtPrimitive p;
        LtInt32 reverse;
        LtInt32 perspective;
        Vec n;
    } cases[] = {
        {withNormal, 0, 1, {0, 0, 1}},
        {withNormal, 1, 1, {0, 0, -1}},
        // Without a vertex normal N is the globals' geometric normal, never
        // negated.
        {without, 1, 1, {0, 1, 0}},
        // A parallel view leaves the eye vector alone.
        {without, 0, 0, {0, 1, 0}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.reverse << k.perspective);
        globals->prim = k.p;
        globals->reverse = k.reverse;
        context->perspectiveView = k.perspective;
        for (int i = 0; i < 3; ++i) {
            globals->E[i] = eye[i];
            globals->Ng[i] = ng[i];
        }
        std::vector<std::pair<LtNat32, std::vector<double>>> values = {{LI_PROP_VERT_WORLD, {4, 5, 1}}};
        if (k.p == withNormal)
            values.push_back({LI_PROP_VERT_NORMAL, {0, 0, 1}});
        LtShadeContext c = LiShadeContextCreate();
        ASSERT_NE(c, nullptr);
        // Setting the field is enough here: a context just created has no point group yet, so the
        // first read below computes it from this vertex. SetVert matters when values already
        // present have to be marked for recomputing.
        c->Vert = Vertex(k.p, values);
        EXPECT_EQ(Get(LiShadeContextGetPw, c), (Vec{4, 5, 1}));
        EXPECT_EQ(Get(LiShadeContextGetP, c), (Vec{4, 5, 1}));
        EXPECT_EQ(Get(LiShadeContextGetN, c), k.n);
        EXPECT_EQ(Get(LiShadeContextGetNg, c), (Vec{0, 1, 0}));
        if (k.perspective) {
            EXPECT_EQ(Get(LiShadeContextGetI, c), (Vec{3, 4, 0}));
            EXPECT_EQ(Scalar(LiShadeContextGetModI, c), 5.0);
        } else {
            EXPECT_EQ(Get(LiShadeContextGetI, c), (Vec{0, 0, 0}));
        }
        LiShadeContextDestroy(c);
    }
    context->perspectiveView = 1;
    globals->reverse = 0;
}

TEST_F(ShadeContextTest, TheEyeGroupStartsWhereTheViewSays)
{
    // The globals' ray reached (2, 0, 0) from (2, 0, -4); the eye point is
    // the origin.
    for (int i = 0; i < 3; ++i) {
        globals->E[i] = 0;
        globals->Pw[i] = 0;
    }
    globals->Pw[0] = 2;
    globals->unitI[2] = 1;
    globals->unitI[0] = globals->unitI[1] = 0;
    globals->modI = 4;
    globals->I[0] = globals->I[1] = 0;
    globals->I[2] = 4;
    const struct
    {
        LtInt32 perspective, method;
        Vec unitI;
        double modI;
    } cases[] = {
        // From the eye point: (3, 4, 0) away.
        {1, 5, {0.6, 0.8, 0}, 5},
        // From the origin of the globals' ray: (1, 4, 4) away.
        {1, 3, {1 / std::sqrt(33.0), 4 / std::sqrt(33.0), 4 / std::sqrt(33.0)}, std::sqrt(33.0)},
        // Parallel: the globals' direction and the depth along it.
        {0, 3, {0, 0, 1}, 4},
    };
    // From (2, 0, -4) this point is (1, 4, 4) away, a length of sqrt(1 + 16 + 16) = sqrt(33). In
    // the parallel case only the part along (0, 0, 1) counts, which is 4. From the origin the
    // length is 5.
    const double pw[3] = {3, 4, 0};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.perspective << " " << k.method);
        context->perspectiveView = k.perspective;
        context->shadingMethod = k.method;
        _LtShadeContext c = {};
        LiShadeContextClear(&c);
        LiShadeContextSetPw(&c, pw);
        // The clear made the eye group count as present. Lowering this one flag lets the next read
        // compute the direction and the distance, while the point group stays present and keeps
        // the position set above.
        c.unitIValid = 0;
        Vec unitI = Get(LiShadeContextGetUnitI, &c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(unitI[i], k.unitI[i], 1e-15);
        // The distance belongs to the same group as the direction, so it was computed by the read
        // above. The tolerances allow for rounding in the square root and the division.
        EXPECT_NEAR(Scalar(LiShadeContextGetModI, &c), k.modI, 1e-14);
    }
    context->perspectiveView = 1;
    context->shadingMethod = 0;
}

TEST_F(ShadeContextTest, TheParameterGroupHasDefaultsWithoutVertexData)
{
    LtPrimitive plain = Primitive({});
    LtPrimitive full = Primitive(
        {LI_PROP_VERT_PARAMETRICCOORDS, LI_PROP_VERT_PARAMETRICCHANGE, LI_PROP_VERT_PARAMETRICDERIVS});
    const struct
    {
        LtPrimitive p;
        double u, v, du, dv;
        Vec dPdu, dPdv;
    } cases[] = {
        {plain, 0, 0, 1, 1, {1, 0, 0}, {0, 1, 0}},
        {full, 0.25, 0.5, 0.125, 2, {0, 0, 3}, {4, 0, 0}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.u);
        globals->prim = k.p;
        std::vector<std::pair<LtNat32, std::vector<double>>> values = {{LI_PROP_VERT_WORLD, {1, 2, 3}}};
        if (k.p == full) {
            values.push_back({LI_PROP_VERT_PARAMETRICCOORDS, {0.25, 0.5}});
            values.push_back({LI_PROP_VERT_PARAMETRICCHANGE, {0.125, 2}});
            // One property carries both derivatives, dPdu first: (0, 0, 3) and then (4, 0, 0).
            values.push_back({LI_PROP_VERT_PARAMETRICDERIVS, {0, 0, 3, 4, 0, 0}});
        }
        LtShadeContext c = LiShadeContextCreate();
        ASSERT_NE(c, nullptr);
        LiShadeContextSetVert(c, Vertex(k.p, values));
        EXPECT_EQ(Scalar(LiShadeContextGetU, c), k.u);
        EXPECT_EQ(Scalar(LiShadeContextGetV, c), k.v);
        EXPECT_EQ(Scalar(LiShadeContextGetDu, c), k.du);
        EXPECT_EQ(Scalar(LiShadeContextGetDv, c), k.dv);
        EXPECT_EQ(Get(LiShadeContextGetdPdu, c), k.dPdu);
        EXPECT_EQ(Get(LiShadeContextGetdPdv, c), k.dPdv);
        LiShadeContextDestroy(c);
    }
}

TEST_F(ShadeContextTest, ATextureSpaceShaderGivesTheTextureCoordinates)
{
    LtPrimitive p = Primitive({});
    globals->prim = p;
    LtShader space = Made(kRlColourClass, "plain");
    ASSERT_NE(space, nullptr);
    globals->textureSpace = space;
    globals->stageEntry[kRlStageTextureSpace] = reinterpret_cast<LtFunc>(TextureSpaceSevenEight);
    // A mark that the shader cannot produce from this vertex. If it is still there after the
    // reads, the shader's s went to the context and the globals got their old value back.
    globals->s = -1;
    LtShadeContext c = LiShadeContextCreate();
    ASSERT_NE(c, nullptr);
    LiShadeContextSetVert(c, Vertex(p, {{LI_PROP_VERT_WORLD, {3, 4, 5}}}));
    // The shader saw this context's P; the globals are as they were after.
    EXPECT_EQ(Scalar(LiShadeContextGetS, c), 10.0);
    EXPECT_EQ(Scalar(LiShadeContextGetT, c), 8.0);
    EXPECT_EQ(globals->s, -1.0);
    // P is a pointer, so this compares addresses: the globals must point at their own storage
    // again and not at a position belonging to the context.
    EXPECT_EQ(globals->P, globals->storageP);
    globals->textureSpace = nullptr;
    globals->stageEntry[kRlStageTextureSpace] = nullptr;
    LiShadeContextDestroy(c);
}

TEST_F(ShadeContextTest, TheDisplacedNormalLeavesTheContextsOwn)
{
    _LtShadeContext c = {};
    LiShadeContextClear(&c);
    const double n[3] = {0, 1, 0};
    LiShadeContextSetN(&c, n);
    // With no displacement stage installed, the displaced normal is simply the context's own N.
    EXPECT_EQ(Get(LiShadeContextGetDisplacedN, &c), (Vec{0, 1, 0}));
    globals->stageEntry[kRlStageDisplacement] = reinterpret_cast<LtFunc>(DisplaceAlongMinusZ);
    // N is a pointer in the globals, so the components are copied. A saved pointer would be
    // compared with itself and hide a change.
    const Vec globalN = {globals->N[0], globals->N[1], globals->N[2]};
    EXPECT_EQ(Get(LiShadeContextGetDisplacedN, &c), (Vec{0, 0, -1}));
    EXPECT_EQ(Get(LiShadeContextGetN, &c), (Vec{0, 1, 0}));
    EXPECT_EQ((Vec{globals->N[0], globals->N[1], globals->N[2]}), globalN);
    globals->stageEntry[kRlStageDisplacement] = nullptr;
}

TEST_F(ShadeContextTest, CopyToGlobalsComputesWhatIsMissing)
{
    LtPrimitive p = Primitive({});
    globals->prim = p;
    for (int i = 0; i < 3; ++i)
        globals->E[i] = 0;
    // The context is given no To. The value must reach the target through the copy of the globals
    // below and survive the transfer.
    globals->To[0] = 0.5;
    LtShadeContext c = LiShadeContextCreate();
    ASSERT_NE(c, nullptr);
    c->Vert = Vertex(p, {{LI_PROP_VERT_WORLD, {0, 3, 4}}});
    const double co[3] = {0.1, 0.2, 0.3};
    LiShadeContextSetCo(c, co);
    // Copying the globals copies the pointers P, Pw and N too, which would leave the target
    // writing into the live globals' storage. They are redirected to local arrays before the
    // transfer.
    RlShaderGlobals to = *globals;
    double storage[3][3] = {};
    to.P = storage[0];
    to.Pw = storage[1];
    to.N = storage[2];
    // This method measures from the globals' eye point, here the origin, so the vertex at (0, 3,
    // 4) is sqrt(9 + 16) = 5 away.
    context->shadingMethod = 5;
    ASSERT_EQ(RlShadeContextToGlobals(c, &to), 0u);
    EXPECT_EQ((Vec{to.Pw[0], to.Pw[1], to.Pw[2]}), (Vec{0, 3, 4}));
    EXPECT_EQ((Vec{to.P[0], to.P[1], to.P[2]}), (Vec{0, 3, 4}));
    EXPECT_EQ(to.modI, 5.0);
    EXPECT_EQ(to.s, 0.0);
    EXPECT_EQ(to.t, -3.0);
    EXPECT_EQ(to.u, 0.0);
    EXPECT_EQ((Vec{to.Co[0], to.Co[1], to.Co[2]}), (Vec{0.1, 0.2, 0.3}));
    EXPECT_EQ(to.To[0], 0.5);
    context->shadingMethod = 0;
    LiShadeContextDestroy(c);
}

TEST_F(ShadeContextTest, TheGlobalsFamilyIgnoresItsContext)
{
    double ci[3] = {};
    // Ci is a pointer as well, so the setter must write through it into this local array. It is
    // pointed back at the globals' own storage before the array goes out of scope.
    globals->Ci = ci;
    const double v[3] = {0.25, 0.5, 0.75};
    EXPECT_EQ(LiShadeContextSetCi(nullptr, v), 0u);
    EXPECT_EQ((Vec{ci[0], ci[1], ci[2]}), (Vec{0.25, 0.5, 0.75}));
    globals->Ci = globals->storageCi;
    LiShadeContextSetCb(nullptr, v);
    LiShadeContextSetTo(nullptr, v);
    LiShadeContextSetE(nullptr, v);
    EXPECT_EQ(globals->Cb[2], 0.75);
    EXPECT_EQ(globals->To[1], 0.5);
    EXPECT_EQ(globals->E[0], 0.25);
    const struct
    {
        LtStatus (*set)(LtShadeContext, LtInt32);
        LtStatus (*get)(LtShadeContext, LtInt32 *);
        LtInt32 *field;
    } ints[] = {
        {LiShadeContextSetXp, LiShadeContextGetXp, &globals->xp},
        {LiShadeContextSetYp, LiShadeContextGetYp, &globals->yp},
        {LiShadeContextSetXf, LiShadeContextGetXf, &globals->xf},
        {LiShadeContextSetYf, LiShadeContextGetYf, &globals->yf},
        {LiShadeContextSetFWidth, LiShadeContextGetFWidth, &globals->Fwidth},
        {LiShadeContextSetFHeight, LiShadeContextGetFHeight, &globals->Fheight},
        {LiShadeContextSetPhongPower, LiShadeContextGetPhongPower, &globals->phong_power},
        {LiShadeContextSetSpecularPower, LiShadeContextGetSpecularPower, &globals->specular_power},
        {LiShadeContextSetReverse, LiShadeContextGetReverse, &globals->reverse},
        {LiShadeContextSetBo, LiShadeContextGetBo, &globals->Bo},
        {LiShadeContextSetBi, LiShadeContextGetBi, &globals->Bi},
    };
    // The number grows by one per row, from 11 to 21, so the trace names the failing row and a
    // value left by one row cannot satisfy the next. Each field is also put back to 0 after its
    // check.
    LtInt32 value = 11;
    for (const auto &k : ints) {
        SCOPED_TRACE(value);
        ASSERT_EQ(k.set(nullptr, value), 0u);
        EXPECT_EQ(*k.field, value);
        LtInt32 back = 0;
        ASSERT_EQ(k.get(nullptr, &back), 0u);
        EXPECT_EQ(back, value);
        *k.field = 0;
        ++value;
    }
    const struct
    {
        LtStatus (*set)(LtShadeContext, double);
        LtStatus (*get)(LtShadeContext, double *);
        double *field;
    } doubles[] = {
        {LiShadeContextSetXi, LiShadeContextGetXi, &globals->xi},
        {LiShadeContextSetYi, LiShadeContextGetYi, &globals->yi},
        {LiShadeContextSetKGauss, LiShadeContextGetKGauss, &globals->kgauss},
        {LiShadeContextSetKMean, LiShadeContextGetKMean, &globals->kmean},
        {LiShadeContextSetKAbs, LiShadeContextGetKAbs, &globals->kabs},
        {LiShadeContextSetKMin, LiShadeContextGetKMin, &globals->kmin},
        {LiShadeContextSetKMax, LiShadeContextGetKMax, &globals->kmax},
    };
    double d = 0.5;
    for (const auto &k : doubles) {
        SCOPED_TRACE(d);
        ASSERT_EQ(k.set(nullptr, d), 0u);
        EXPECT_EQ(*k.field, d);
        EXPECT_EQ(Scalar(k.get, nullptr), d);
        *k.field = 0;
        d += 1;
    }
}

TEST_F(ShadeContextTest, APolygonRingHasOneContextPerVertexAtItsImagePosition)
{
    // The context stores the addresses of these locals, not their values, which is why both
    // pointers are set to null before the test ends.
    LtNat32 width = 640, height = 480;
    context->imageWidth = &width;
    context->imageHeight = &height;
    // The pixel is subtracted from the scaled screen position. For the first corner that gives 0.5
    // * 640 - 10 = 310 and 0.25 * 480 - 20 = 100. With w = 2 the position is halved first, giving
    // 150 and 40. With w = 0 there is no division, so the third corner lands on the first one's
    // place.
    globals->xp = 10;
    globals->yp = 20;
    LtPrimitive p =
        Primitive({LI_PROP_VERT_SCREEN, LI_PROP_POLY_VREFS, LI_PROP_POLY_PLANE, LI_PROP_PRIM_POLYS});
    globals->prim = p;
    // Screen positions (x, y, z, w): w of 1, of 2 and of 0.
    std::vector<void *> corners = {
        Vertex(p, {{LI_PROP_VERT_WORLD, {0, 0, 0}}, {LI_PROP_VERT_SCREEN, {0.5, 0.25, 0, 1}}}),
        Vertex(p, {{LI_PROP_VERT_WORLD, {1, 0, 0}}, {LI_PROP_VERT_SCREEN, {0.5, 0.25, 0, 2}}}),
        Vertex(p, {{LI_PROP_VERT_WORLD, {0, 1, 0}}, {LI_PROP_VERT_SCREEN, {0.5, 0.25, 0, 0}}}),
    };
    void *polygon = LiPolygonCreate(p);
    ASSERT_NE(polygon, nullptr);
    LtReference *ring = nullptr;
    for (void *v : corners)
        ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
    ASSERT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
    ASSERT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
    // The plane comes from the corners, so the vertex ring has to be linked first. The edges (1,
    // 0, 0) and (0, 1, 0) give the normal (0, 0, 1), which the contexts are checked for below.
    ASSERT_EQ(LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE), 0u);

    LtShadeContextReference *first = LiShadeContextPolygonCreate(p, polygon);
    ASSERT_NE(first, nullptr);
    const struct
    {
        double xo, yo;
        Vec pw;
    } expected[] = {
        {0.5 * 640 - 10, 0.25 * 480 - 20, {0, 0, 0}},
        {0.25 * 640 - 10, 0.125 * 480 - 20, {1, 0, 0}},
        {0.5 * 640 - 10, 0.25 * 480 - 20, {0, 1, 0}},
    };
    std::set<void *> contexts, references;
    LtShadeContextReference *r = first;
    for (const auto &k : expected) {
        SCOPED_TRACE(k.xo);
        ASSERT_NE(r->context, nullptr);
        EXPECT_EQ(Scalar(LiShadeContextGetXo, r->context), k.xo);
        EXPECT_EQ(Scalar(LiShadeContextGetYo, r->context), k.yo);
        // The polygon's normal, as the build left it (the point group, once
        // computed, takes the globals' geometric normal).
        EXPECT_EQ(Get(LiShadeContextGetNg, r->context), (Vec{0, 0, 1}));
        EXPECT_EQ(Get(LiShadeContextGetPw, r->context), k.pw);
        void *prim = nullptr;
        LiShadeContextGetPrim(r->context, &prim);
        EXPECT_EQ(prim, p);
        contexts.insert(r->context);
        references.insert(r);
        r = r->next;
    }
    // Three steps lead back to the start, so the ring is closed and has exactly one reference per
    // corner.
    EXPECT_EQ(r, first);
    // Destroying the ring gives six records back: the next six taken from
    // the two lists are those.
    EXPECT_EQ(LiShadeContextPolygonDestroy(first), nullptr);
    // Sets are compared because the order in which the records come back is not part of the check.
    // All three of each kind stay taken until the loop is over, otherwise the same record could be
    // handed out twice.
    std::set<void *> again, againReferences;
    std::vector<LtShadeContextReference *> taken;
    for (int i = 0; i < 3; ++i) {
        again.insert(LiShadeContextCreate());
        taken.push_back(LiShadeContextReferenceCreate());
        againReferences.insert(taken.back());
    }
    EXPECT_EQ(again, contexts);
    EXPECT_EQ(againReferences, references);
    for (void *c : again)
        LiShadeContextDestroy(static_cast<LtShadeContext>(c));
    for (LtShadeContextReference *t : taken)
        LiShadeContextReferenceDestroy(t, 0);
    EXPECT_EQ(LiShadeContextPolygonCreate(p, nullptr), nullptr);
    EXPECT_EQ(LiShadeContextPolygonCreate(nullptr, polygon), nullptr);
    context->imageWidth = context->imageHeight = nullptr;
}

TEST_F(ShadeContextTest, AReferenceFreesItsContextOnlyWhenAsked)
{
    LtShadeContextReference *r = LiShadeContextReferenceCreate();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(r->context, nullptr);
    LtShadeContext c = LiShadeContextCreate();
    r->context = c;
    EXPECT_EQ(LiShadeContextReferenceDestroy(r, 0), 0u);
    // The context is still taken: the next one is another record.
    LtShadeContext other = LiShadeContextCreate();
    // A freed context is handed out again by the next create, as the end of this test shows.
    // Getting a different record here means that c was not freed with its reference.
    EXPECT_NE(other, c);
    LiShadeContextDestroy(other);
    LtShadeContextReference *s = LiShadeContextReferenceCreate();
    s->context = c;
    EXPECT_EQ(LiShadeContextReferenceDestroy(s, 1), 0u);
    // Here c was freed after the other context, and it is the one returned: the record freed last
    // is taken first.
    EXPECT_EQ(LiShadeContextCreate(), c);
    LiShadeContextDestroy(c);
    EXPECT_EQ(LiShadeContextReferenceDestroy(nullptr, 1), 0u);
    EXPECT_EQ(LiShadeContextDestroy(nullptr), nullptr);
}

TEST_F(ShadeContextTest, TheOffsetPolygonTestTakesTheRingFirst)
{
    // A square of image positions; the point argument comes second.
    _LtShadeContext corners[4];
    // The contexts and references live on the stack, so they must not be given to the destroy
    // functions, which put records on the lists that creation takes from.
    LtShadeContextReference ring[4];
    const double at[4][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        corners[i] = {};
        LiShadeContextClear(&corners[i]);
        LiShadeContextSetXo(&corners[i], at[i][0]);
        LiShadeContextSetYo(&corners[i], at[i][1]);
        // All corners carry the same normal, so interpolating it with weights that add up to 1
        // gives (0, 0, 1) wherever the point lies inside.
        const double ng[3] = {0, 0, 1};
        LiShadeContextSetNg(&corners[i], ng);
        // The index wraps, so the last reference points back to the first and the ring is closed.
        ring[i] = {&ring[(i + 1) % 4], &corners[i]};
    }
    const struct
    {
        double xo, yo;
        // The square covers 0 to 4 in x and 0 to 2 in y. The point (5, 1) misses it in x only and
        // (2, 3) in y only, and no point lies on an edge.
        LtNat32 inside;
    } cases[] = {{1, 0.5, 1}, {3.5, 1.5, 1}, {5, 1, 0}, {2, 3, 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.xo << ", " << k.yo);
        _LtShadeContext point = {};
        LiShadeContextClear(&point);
        LiShadeContextSetXo(&point, k.xo);
        LiShadeContextSetYo(&point, k.yo);
        EXPECT_EQ(LiShadeContextPointInOffsetPolygon(ring, &point), k.inside);
        // The test also fills the point: a hit receives the corners' normal, while a miss leaves
        // the zeros from the clear.
        EXPECT_EQ(Get(LiShadeContextGetNg, &point), (k.inside ? Vec{0, 0, 1} : Vec{0, 0, 0}));
    }
}
