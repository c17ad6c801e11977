// Shading bound to primitives of the real model: vertices shaded through
// the loaded stages and the "default" pipeline under a distant light give
// the hand-computed Lambert value, polygon begin and vertex shading signal
// their events, ray hits interpolate the polygon's corners at the hit
// point, the "z plane" texture space stands in where a primitive has no
// texture coordinates, and baked vertex colours land on every vertex.
#include "FakeScenePrimitives.h"
#include "LightFixture.h"
#include "TestLights.h"
#include "ge_model.h"
#include "sh_rayrq.h"

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Leaves room for rounding in a few double operations and no more; values that are copied or are
// small whole numbers are compared exactly instead.
constexpr double kExact = 1e-12;

std::vector<std::string> &Events()
{
    // Event callbacks are plain functions, so the log is static and lasts from test to test;
    // Listen and the tests clear it before they record.
    static std::vector<std::string> events;
    return events;
}

// Turns each event into a short string, so that a whole sequence can be compared at once. Event 13
// with a non-null second pointer gives "13 polygon", event 3 carrying 2 and 3 gives "3 2,3", and
// others give their number alone.
LtStatus RecordEvent(RlShadingContext *, LtNat32 event, void *data)
{
    std::string entry = std::to_string(event);
    if (event == 13 && data) {
        auto *pair = static_cast<void **>(data);
        entry += pair[1] ? " polygon" : " none";
    }
    // An eye sample's begin carries the caller's values.
    if ((event == 3 || event == 5) && data) {
        auto *values = static_cast<const double *>(data);
        // A stream prints 0.5 as "0.5", the form the expected strings use; std::to_string would
        // give "0.500000".
        std::ostringstream text;
        text << " " << values[0] << "," << values[1];
        entry += text.str();
    }
    Events().push_back(entry);
    return 0;
}

LtStatus BaseColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // These numbers enter no expectation: the baking test checks the prototype by name and reads
    // the colours from the vertex records.
    g->Co[0] = 0.25;
    g->Co[1] = 0.5;
    g->Co[2] = 0.75;
    return 0;
}

LtStatus Constant(LtShaderPrototype, RlShaderGlobals *, void *)
{
    // Leaves the globals untouched and reports success; it fills entry 4 of the "diffuse term"
    // prototype.
    return 0;
}

// A reflectance through the kit's own diffuse term.
LtStatus DiffuseTerm(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    double diffuse[3];
    // LiDiffuseTerm is given only the output array, so it must find the current point and lights
    // in the shading state that the pipeline has set up. Its result scales the colour the colour
    // stage left in Co.
    const LtStatus status = LiDiffuseTerm(diffuse);
    for (int i = 0; i < 3; ++i)
        g->Co[i] *= diffuse[i];
    return status;
}

// Primitives, vertices, lights and the event handler made through the helpers are recorded in
// members, and TearDown releases them in an order that respects who refers to whom.
class PrimitiveShadingTest : public LightShadingTest
{
protected:
    void InstallMore() override
    {
        // The primitives here belong to the real model, so the geometry module is installed as
        // well, ahead of the base class's modules.
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        LightShadingTest::InstallMore();
    }
    void SetUp() override
    {
        LightShadingTest::SetUp();
        ASSERT_EQ(TestLightsConstruct(), 0u);
        context->pluginPreShade = context->pluginPostShade = nullptr;
        context->imageShadingFlags = 2;
        context->entryLevel = 2;
        material = LiMaterialCreate();
        // This colour stage writes 0.5, the factor found in each expected colour below.
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "logged colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, "lambert"), 0u);
        // The reset follows the choice of both prototypes, as it does again where a test swaps the
        // reflectance.
        ASSERT_EQ(LiMaterialReset(material), 0u);
    }
    void TearDown() override
    {
        // The scene list may still point at one of the rings destroyed next, so it is withdrawn
        // first.
        FakeScenePrimitiveListSet(nullptr);
        // This frees the lists only; the primitives they name are destroyed by the loop that
        // follows.
        for (RlGenericReference *r : rings)
            LiGenericReferenceDestroy(r, nullptr);
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        // Null in tests that did not call Listen. Unregistering comes before destroying, so that
        // no event can reach a freed handler.
        if (handler) {
            LiEventHandlerUnregister(handler);
            LiEventHandlerDestroy(handler);
        }
        ReleaseLights();
        // Drops the creation reference, after the primitives have returned theirs.
        LiMaterialDestroy(material);
        ShadingTest::TearDown();
    }
    // A polygon primitive whose vertices carry normals, with the material.
    LtPrimitive Polygonal(LtMaterial m, bool textureCoordinates = false)
    {
        // Normals are added to the default contents because the vertex helper sets one on each
        // vertex. Texture coordinates are added on request only: their absence is what makes a
        // primitive need a texture space.
        std::vector<LtNat32> ids = {LI_PROP_VERT_NORMAL};
        if (textureCoordinates)
            ids.push_back(LI_PROP_VERT_TEXCOORDS);
        LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON),
                                              static_cast<LtNat32>(ids.size()), ids.data());
        LtPrimitive p = LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON);
        EXPECT_NE(p, nullptr);
        primitives.push_back(p);
        // With a null material the primitive is left on its default.
        if (p && m) {
            EXPECT_EQ(LiPrimitiveSetMaterial(p, m), 0u);
        }
        return p;
    }
    // A vertex at the position with the normal, joined to the ring.
    void *Vertex(LtPrimitive p, std::array<double, 3> at, std::array<double, 3> normal)
    {
        void *v = LiVertexCreate(p);
        EXPECT_NE(v, nullptr);
        // These wrap the addresses of the parameters, which live until the function returns, long
        // enough for the two sets below.
        LtData position = RlDataPointer(at.data()), n = RlDataPointer(normal.data());
        EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
        EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_NORMAL, &n), 0u);
        // Joins the vertex to the ring that the baking test walks through LI_PROP_VERT_NEXT.
        EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
        return v;
    }
    void *Polygon(LtPrimitive p, const std::vector<void *> &corners)
    {
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        LtReference *ring = nullptr;
        // The polygon lists its corners through reference nodes, so the vertices stay in the
        // primitive's own ring.
        for (void *v : corners)
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        // Done for the first polygon only, since setting the link again would replace the head of
        // the primitive's list.
        if (!RlModelFirst(p, LI_PROP_PRIM_POLYS)) {
            EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        }
        // The plane follows from the corners, so this has to come after the reference ring is
        // linked. Polygon begin later takes the shading normal Ng from it.
        EXPECT_EQ(LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE), 0u);
        return polygon;
    }
    void DistantLight(const TestDistantLight *light)
    {
        LtGenericLight record = nullptr;
        LtShader s = TestDistantLightMake(light, &record);
        ASSERT_NE(s, nullptr);
        // Shader and record are kept side by side for TearDown to release.
        made.push_back(s);
        records.push_back(record);
        lightList = LiGenericReferenceAppend(lightList, LiGenericReferenceCreate(s));
        // The list is handed over again after the append, so a light counts from this call on and
        // must be added before anything is shaded.
        ASSERT_EQ(LiLightListSet(LightList()), 0u);
    }
    void Listen(std::initializer_list<LtNat32> events)
    {
        Events().clear();
        // Call this once per test: `handler` holds a single pointer, and that one is all TearDown
        // can destroy.
        handler = LiEventHandlerCreate();
        ASSERT_NE(handler, nullptr);
        // Only the events named here get a callback, so the expected sequences contain no others.
        for (LtNat32 e : events)
            ASSERT_EQ(LiEventHandlerCallBackSet(handler, e, RecordEvent), 0u);
        ASSERT_EQ(LiEventHandlerRegister(handler), 0u);
    }

    LtMaterial material = nullptr;
    std::vector<LtPrimitive> primitives;
    // Reference lists a test has built and the fixture must free, such as the scene list of the
    // baking test.
    std::vector<RlGenericReference *> rings;
    RlEventHandler *handler = nullptr;
};

// Light from (0, 0.6, 0.8) with colour (1, 0.5, 0.25) on a surface whose
// colour stage writes 0.5.
const TestDistantLight kSky = {{0, 0.6, 0.8}, {1, 0.5, 0.25}};

} // namespace

TEST_F(PrimitiveShadingTest, AVertexUnderADistantLightGetsTheLambertValue)
{
    DistantLight(&kSky);
    LtPrimitive p = Polygonal(material);
    const struct
    {
        const char *what;
        std::array<double, 3> normal;
        // The dot product of the normal and the light's unit direction (0, 0.6, 0.8), clamped at
        // zero. Facing up gives 0.8 and a colour of 0.5 * 0.8 * (1, 0.5, 0.25) = (0.4, 0.2, 0.1);
        // facing away gives -0.6, hence 0. At 45 degrees it is 0.7071 * (0.6 + 0.8), about 0.99.
        double cosine;
    } cases[] = {
        {"facing up", {0, 0, 1}, 0.8},
        {"facing the light's side", {0, 1, 0}, 0.6},
        {"facing the light", {0, 0.6, 0.8}, 1},
        {"facing away", {0, -1, 0}, 0},
        {"at 45 degrees", {0, std::sqrt(0.5), std::sqrt(0.5)}, std::sqrt(0.5) * 1.4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds another vertex at the same position, so the normal alone changes the
        // result.
        void *v = Vertex(p, {1, 2, 3}, c.normal);
        ASSERT_EQ(RlShadeVertex(p, v), 0u);
        EXPECT_EQ(globals->material, material);
        EXPECT_EQ(globals->prim, p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(globals->Co[i], 0.5 * c.cosine * kSky.colour[i], kExact) << i;
            // Compared exactly, because the position is carried over from the vertex without
            // arithmetic.
            EXPECT_EQ(globals->Pw[i], (std::array<double, 3>{1, 2, 3})[i]) << i;
        }
    }
}

TEST_F(PrimitiveShadingTest, EachPointOfTheFullRunSamplesTheLightsAfresh)
{
    // Entries 2 and 3 share one function, so the reflectance is the same whichever of the two the
    // pipeline runs.
    const LtFunc term = reinterpret_cast<LtFunc>(DiffuseTerm);
    ASSERT_EQ(
        FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                             .name = "diffuse term",
                             .entries = {{2, term}, {3, term}, {4, reinterpret_cast<LtFunc>(Constant)}}}),
        0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, "diffuse term"), 0u);
    // The material was already set up with "lambert" in SetUp, so it is reset again now that its
    // reflectance has changed.
    ASSERT_EQ(LiMaterialReset(material), 0u);
    DistantLight(&kSky);
    // Loads the stages without any primitive, which is why the material and the pointers P and N
    // are filled in by hand below.
    ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
    globals->material = material;
    // The loop writes the point and normal through these pointers, so they must refer to the
    // globals' own storage first.
    globals->P = globals->storageP;
    globals->N = globals->storageN;
    // One point after another, each with its own normal: the light's
    // samples of one point must not light the next.
    const struct
    {
        // Neighbouring points differ in their cosine, so a result carried over from the one before
        // would show: red should run 0.4, 0.3, 0, 0.5. The lit point after the dark one checks
        // that darkness does not stick either.
        std::array<double, 3> normal;
        double cosine;
    } points[] = {{{0, 0, 1}, 0.8}, {{0, 1, 0}, 0.6}, {{0, -1, 0}, 0}, {{0, 0.6, 0.8}, 1}};
    for (const auto &p : points) {
        SCOPED_TRACE(p.cosine);
        for (int i = 0; i < 3; ++i) {
            // The position stays at the origin throughout; for a distant light the normal decides
            // the result.
            globals->P[i] = 0;
            globals->N[i] = p.normal[i];
        }
        ASSERT_EQ(RlPipelineRunFull(globals), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(globals->Co[i], 0.5 * p.cosine * kSky.colour[i], kExact) << i;
    }
}

TEST_F(PrimitiveShadingTest, PolygonBeginAndVertexShadingSignalTheirEvents)
{
    LtPrimitive p = Polygonal(material);
    void *a = Vertex(p, {0, 0, 0}, {0, 0, 1}), *b = Vertex(p, {1, 0, 0}, {0, 0, 1}),
         *c = Vertex(p, {0, 1, 0}, {0, 0, 1});
    void *polygon = Polygon(p, {a, b, c});
    Listen({11, 12, 13});
    // The first call loads the primitive and its material into the globals and signals 13 with the
    // polygon.
    ASSERT_EQ(LiShadingInitialisePolygon(p, polygon), 0u);
    EXPECT_EQ(globals->poly, polygon);
    EXPECT_EQ(globals->prim, p);
    EXPECT_EQ(globals->material, material);
    // The plane's normal, and "N" at a copy of it: the vertices' normals
    // are read by the vertex stage only.
    EXPECT_NEAR(std::fabs(globals->Ng[2]), 1, kExact);
    EXPECT_EQ(globals->xs, -1.0);
    // The same primitive and polygon again only signal 13.
    ASSERT_EQ(LiShadingInitialisePolygon(p, polygon), 0u);
    // Contributes the "11" and "12" at the end of the log, after the two 13s of the polygon calls.
    ASSERT_EQ(RlShadeVertex(p, a), 0u);
    EXPECT_EQ(Events(), (std::vector<std::string>{"13 polygon", "13 polygon", "11", "12"}));
    // A refused call signals nothing.
    Events().clear();
    // The arguments are checked before anything is signalled, so a listener is not left with a
    // begin that has no end.
    EXPECT_EQ(RlShadeVertex(nullptr, a), 0x20000012u);
    EXPECT_EQ(RlShadingPolygonBegin(nullptr, polygon), 0x20000012u);
    EXPECT_TRUE(Events().empty());
}

TEST_F(PrimitiveShadingTest, EyeSamplesAreBracketedByTheirEventsWithTheCallersValues)
{
    DistantLight(&kSky);
    LtPrimitive p = Polygonal(material);
    void *a = Vertex(p, {0, 0, 0}, {0, 0, 1}), *b = Vertex(p, {1, 0, 0}, {0, 0, 1}),
         *c = Vertex(p, {0, 1, 0}, {0, 0, 1});
    void *polygon = Polygon(p, {a, b, c});
    Listen({3, 4, 5, 6, 11, 12, 13});
    // The ray starts one unit above (0.2, 0.2), which lies inside the triangle because 0.2 + 0.2
    // is below 1.
    const double origin[3] = {0.2, 0.2, 1}, down[3] = {0, 0, -1};
    const struct
    {
        const char *what;
        // Held as a function so that each call runs inside the loop, once the globals are prepared
        // and the log is empty; a plain value would be computed while the table is built.
        std::function<LtStatus()> shade;
        // A sample flag of 1 is bracketed by events 3 and 4, a flag of 0 by 5 and 6, and the
        // opening event carries the last two arguments. The ray calls also signal 13 twice, once
        // ahead of the bracket and once within it.
        std::vector<std::string> events;
    } cases[] = {
        {"eye vertex", [&] { return LiEyeVertexShade(p, a, 1, 2, 3); }, {"3 2,3", "11", "12", "4"}},
        {"other vertex sample",
         [&] { return LiEyeVertexShade(p, b, 0, 0.5, 4); },
         {"5 0.5,4", "11", "12", "6"}},
        {"eye ray",
         [&] { return LiEyeRayShade(origin, down, p, polygon, 1, 0.25, 8); },
         {"13 polygon", "3 0.25,8", "13 polygon", "11", "12", "4"}},
        {"other ray sample",
         [&] { return LiEyeRayShade(origin, down, p, polygon, 0, 1, 1); },
         {"13 polygon", "5 1,1", "13 polygon", "11", "12", "6"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Events().clear();
        // The ray calls expect the state a tracer leaves behind: the kind of ray, the hit point in
        // Pw and the distance in modI. It is set afresh on each pass, because shading writes to
        // the globals.
        globals->sample_type = kRlRayEye;
        globals->Pw = globals->storagePw;
        globals->Pw[0] = globals->Pw[1] = 0.2;
        globals->Pw[2] = 0;
        globals->modI = 1;
        EXPECT_EQ(k.shade(), 0u);
        EXPECT_EQ(Events(), k.events);
        // The sample was shaded between the brackets: lit from the sky.
        EXPECT_NEAR(globals->Co[0], 0.5 * 0.8, kExact);
    }
    // A refused call opens no bracket.
    Events().clear();
    // Neither refused call may leave an opening event behind, since no closing one would follow.
    EXPECT_EQ(LiEyeVertexShade(nullptr, a, 1, 2, 3), 0x20000012u);
    EXPECT_EQ(LiEyeRayShade(origin, down, nullptr, polygon, 1, 2, 3), 0x20000012u);
    EXPECT_TRUE(Events().empty());
}

TEST_F(PrimitiveShadingTest, ARayHitInterpolatesTheCornersAtTheHitPoint)
{
    DistantLight(&kSky);
    LtPrimitive p = Polygonal(material);
    // A triangle in z = 0 whose normals lean the way x grows: interpolated
    // at the hit point, the normal is the corners' blend there.
    const double lean = std::sqrt(0.5);
    // Only b has a leaning normal, so the blend at a hit depends on b's weight alone.
    void *a = Vertex(p, {0, 0, 0}, {0, 0, 1}), *b = Vertex(p, {4, 0, 0}, {lean, 0, lean}),
         *c = Vertex(p, {0, 4, 0}, {0, 0, 1});
    void *polygon = Polygon(p, {a, b, c});
    // The hit point is taken from Pw and not from intersecting this ray, so one origin serves hits
    // that do not lie beneath it; origin and direction are merely expected in E and unitI.
    const double origin[3] = {1, 1, 5}, down[3] = {0, 0, -1};
    const struct
    {
        // Three points within the triangle and the corner a itself. At (2, 0.5) the weights of a,
        // b and c are 0.375, 0.5 and 0.125; at (0, 0) a has all the weight.
        double x, y;
    } hits[] = {{1, 1}, {2, 0.5}, {0.5, 3}, {0, 0}};
    for (const auto &h : hits) {
        SCOPED_TRACE(std::to_string(h.x) + ", " + std::to_string(h.y));
        globals->sample_type = kRlRayGeneral;
        globals->Pw = globals->storagePw;
        // Must be written before each call, since this is where the interpolation takes its point
        // from.
        globals->Pw[0] = h.x;
        globals->Pw[1] = h.y;
        globals->Pw[2] = 0;
        globals->modI = 5;
        ASSERT_EQ(LiRayShade(origin, down, p, polygon), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(globals->E[i], origin[i]);
            EXPECT_EQ(globals->unitI[i], down[i]);
        }
        // The interpolated position is the hit point.
        EXPECT_NEAR(globals->Pw[0], h.x, kExact);
        EXPECT_NEAR(globals->Pw[1], h.y, kExact);
        EXPECT_NEAR(globals->Pw[2], 0, kExact);
        // Barycentric weight of b is x / 4: the normal blends linearly.
        const double wb = h.x / 4;
        // The corners' normals summed by weight, a and c sharing 1 - wb. At (2, 0.5), wb is 0.5
        // and the sum is about (0.354, 0, 0.854) with length 0.924, so the cosine is 0.854 * 0.8 /
        // 0.924 = 0.739 and red comes to 0.370.
        double n[3] = {wb * lean, 0, (1 - wb) + wb * lean};
        const double length = std::sqrt(n[0] * n[0] + n[2] * n[2]);
        double cosine = (n[1] * 0.6 + n[2] * 0.8) / length;
        // The vertex stage normalises interpolated normals.
        EXPECT_NEAR(globals->Co[0], 0.5 * cosine, 1e-9);
        // After the call both pointers are back at the globals' own storage instead of the
        // temporary interpolated vertex, whose buffer the next hit may reuse.
        EXPECT_EQ(globals->P, globals->storageP);
        EXPECT_EQ(globals->N, globals->storageN);
    }
    EXPECT_EQ(LiRayShade(origin, down, nullptr, polygon), 0x20000012u);
}

TEST_F(PrimitiveShadingTest, AHitDistanceAddsUpAlongRaysAndEyeRaysStartAgain)
{
    LtPrimitive p = Polygonal(material);
    void *a = Vertex(p, {0, 0, 0}, {0, 0, 1}), *b = Vertex(p, {1, 0, 0}, {0, 0, 1}),
         *c = Vertex(p, {0, 1, 0}, {0, 0, 1});
    void *polygon = Polygon(p, {a, b, c});
    const double origin[3] = {0.2, 0.2, 1}, down[3] = {0, 0, -1};
    globals->Pw = globals->storagePw;
    globals->Pw[0] = globals->Pw[1] = 0.2;
    globals->Pw[2] = 0;
    const struct
    {
        const char *what;
        LtInt32 kind;
        // The eye ray starts both depths at its own length, 2. The next ray adds 3 to make 5, but
        // alpha was 1 before it, so the opaque depth stays at 2. The last adds 4 to make 9 and,
        // with alpha at 0.1, the opaque depth follows to 9.
        double alphaBefore, modI, accumulated, opaque;
    } steps[] = {
        {"eye ray", kRlRayEye, 1, 2, 2, 2},
        {"through an opaque surface", kRlRayGeneral, 1, 3, 5, 2},
        {"through a clear one", kRlRayGeneral, 0.1, 4, 9, 9},
    };
    // A shading context whose scratch vertex was never grown.
    LiDeallocate(context->scratchBuffer);
    context->scratchBuffer = nullptr;
    context->scratchCapacity = 0;
    context->scratchContents = nullptr;
    // One context carries the depths from step to step, so each row relies on the rows before it.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        globals->sample_type = s.kind;
        // This stands for what the previous surface left behind, and has to be set before the hit
        // is shaded.
        globals->alpha = s.alphaBefore;
        globals->modI = s.modI;
        ASSERT_EQ(RlShadeRayHit(context, origin, down, p, polygon), 0u);
        // Sums of small whole numbers are exact in a double, so no tolerance is needed.
        EXPECT_EQ(globals->accumulatedDepth, s.accumulated);
        EXPECT_EQ(RlShadingGetOpaqueDepth(), s.opaque);
        // The interpolated vertex is built in a buffer that holds a whole
        // vertex record of the primitive's contents.
        EXPECT_GE(LtNat32(context->scratchCapacity), LiContentsGetEntitySize(LiPrimitiveGetContents(p), 8));
    }
}

TEST_F(PrimitiveShadingTest, TheZPlaneSpaceStandsInWhereThePrimitiveHasNoTextureCoordinates)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
    // Naming "s" and "t" among its globals is what marks this colour shader as needing texture
    // data.
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "textured colour",
                                   .entries = {{4, reset}},
                                   .globals = {"s", "t"}}),
              0u);
    // The fallback is made from the prototype called "z plane", so that has to exist before any
    // stages are loaded.
    for (const char *name : {"z plane", "own space"})
        ASSERT_EQ(
            FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass, .name = name, .entries = {{4, reset}}}),
            0u);
    LtMaterial textured = LiMaterialCreate();
    ASSERT_EQ(LiMaterialSetShaderByPrototype(textured, kRlColourClass, "textured colour"), 0u);
    // Checks the premise of the test: without this flag no fallback would be wanted and the cases
    // below would prove nothing.
    ASSERT_NE(RlShaderPrototypeTextureDataFlag(LiMaterialGetShader(textured, kRlColourClass)), 0u);
    LtShader own = Made(kRlTextureSpaceClass, "own space");
    LtPrimitive bare = Polygonal(textured), spaced = Polygonal(textured),
                coordinates = Polygonal(textured, true), plain = Polygonal(material);
    ASSERT_EQ(LiPrimitiveSetTextureSpace(spaced, own), 0u);
    struct Case
    {
        // An empty name means that no texture space is loaded. The case with defaults off comes
        // straight after `bare` got the fallback, so a space left over from the previous load
        // would show there.
        const char *what;
        LtPrimitive primitive;
        bool defaults;
        const char *space;
    } const cases[] = {
        {"no space, no coordinates", bare, true, "z plane"}, {"the same again", bare, true, "z plane"},
        {"defaults not allowed", bare, false, ""},           {"its own space", spaced, true, "own space"},
        {"coordinates of its own", coordinates, true, ""},   {"a material that needs none", plain, true, ""},
    };
    LtShader first = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RlMaterialStagesLoadPrimitive(c.primitive, nullptr, nullptr, c.defaults), 0u);
        EXPECT_EQ(NameOf(globals->textureSpace), c.space);
        if (std::string(c.space) == "z plane") {
            // The first load makes the fallback shader and the context keeps it; later loads must
            // answer that same object instead of making another.
            if (!first)
                first = globals->textureSpace;
            EXPECT_EQ(globals->textureSpace, first);
            EXPECT_EQ(context->zPlaneTextureSpaceShader, first);
        }
    }
    // Destroyed here, ahead of `textured`, so that their references to it are returned first.
    for (LtPrimitive p : primitives)
        EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    // Emptied so that TearDown does not destroy the same primitives again.
    primitives.clear();
    LiMaterialDestroy(textured);
}

TEST_F(PrimitiveShadingTest, BakedVertexColoursLandOnEveryVertexOfTheScene)
{
    // Entries 2 and 3 get the same function, as in the "diffuse term" prototype, and entry 4 does
    // nothing.
    auto both = [](LtFunc f) {
        return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reinterpret_cast<LtFunc>(ResetNothing)}};
    };
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "base",
                                   .entries = both(reinterpret_cast<LtFunc>(BaseColour))}),
              0u);
    // The baked material's reflectance is the standard set's "constant".
    ASSERT_EQ(rls_constant_reflectance(), 0u);
    // No scene list has been set at this point, so there is nothing to bake and the answer is
    // null.
    EXPECT_EQ(LiApplyVertexShading(2), nullptr);
    // Two primitives without vertex colours, three and two vertices, shaded
    // with their own material under the light; the baked material then
    // shows the colours.
    DistantLight(&kSky);
    // Neither primitive gets a polygon: the baking works on the vertices alone.
    LtPrimitive first = Polygonal(material), second = Polygonal(material);
    for (auto [p, n] : {std::pair{first, 3}, std::pair{second, 2}})
        for (int i = 0; i < n; ++i)
            Vertex(p, {double(i), 0, 0}, {0, 0, 1});
    // Takes both entries of `primitives`, so no other primitive may be created before this line.
    RlGenericReference *scene = LiGenericListCreate(2, reinterpret_cast<void **>(primitives.data()));
    rings.push_back(scene);
    FakeScenePrimitiveListSet(scene);
    // The argument scales the baked colours, which is the leading 2 in the expected value below.
    LtMaterial baked = LiApplyVertexShading(2);
    ASSERT_NE(baked, nullptr);
    EXPECT_NE(baked, material);
    EXPECT_EQ(NameOf(LiMaterialGetShader(baked, kRlColourClass)), "base");
    EXPECT_EQ(NameOf(LiMaterialGetShader(baked, kRlReflectanceClass)), "constant");
    int coloured = 0;
    for (LtPrimitive p : {first, second}) {
        EXPECT_EQ(LiPrimitiveGetMaterial(p), baked);
        // Looked up after the baking, because the primitives were created without vertex colours
        // and gained room for them in the process. A negative offset would mean the colour is
        // still absent.
        const int32_t offset = LiContentsFindOffset(LiPrimitiveGetContents(p), LI_PROP_VERT_COLOUR);
        ASSERT_GE(offset, 0);
        // The vertices form a closed ring, so the walk notes where it began and stops on returning
        // there; testing for null alone would go round for ever.
        void *entry = RlModelFirst(p, LI_PROP_PRIM_VERTS);
        void *v = entry;
        do {
            // The colour is read straight from the vertex record at the offset found above. Facing
            // up, each vertex should hold 2 * 0.5 * 0.8 * (1, 0.5, 0.25) = (0.8, 0.4, 0.2).
            const double *colour = reinterpret_cast<const double *>(static_cast<char *>(v) + offset);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(colour[i], 2 * 0.5 * 0.8 * kSky.colour[i], kExact) << i;
            ++coloured;
            v = RlModelLink(p, v, LI_PROP_VERT_NEXT);
        } while (v && v != entry);
    }
    // Three vertices and two. Without this count, a ring that closed too early would pass
    // unnoticed.
    EXPECT_EQ(coloured, 5);
    // The caller's reference and the two primitives'.
    EXPECT_EQ(baked->references, 3u);
    // Both primitives gave up their old material when they took the baked one, leaving the
    // fixture's creation reference.
    EXPECT_EQ(material->references, 1u);
    // Drops the caller's reference; the primitives hold theirs until TearDown destroys them.
    LiMaterialDestroy(baked);
}

// A render thread's copy of the shading globals starts with no primitive
// loaded: the stages the main thread holds for the primitive it shaded last
// are its own (an earlier image's foreground among them), and a worker
// whose first primitive was that one shaded it with them (a surface of the
// full ray tracer went without its fog).
TEST_F(PrimitiveShadingTest, ARenderThreadLoadsThePrimitivesStagesItself)
{
    LtPrimitive p = Polygonal(material);
    void *a = Vertex(p, {0, 0, 0}, {0, 0, 1}), *b = Vertex(p, {1, 0, 0}, {0, 0, 1}),
         *c = Vertex(p, {0, 1, 0}, {0, 0, 1});
    void *polygon = Polygon(p, {a, b, c});
    // Makes `p` the primitive whose stages the main globals hold, loaded while no foreground was
    // set.
    ASSERT_EQ(LiShadingInitialisePolygon(p, polygon), 0u);
    EXPECT_EQ(globals->stageEntry[kRlStageForeground], nullptr);
    // Set after that load, so the stages held for `p` lack it. A copy that took `p` as already
    // loaded would skip the loading and miss the foreground.
    context->foregroundShader = Made(0x50006, "logged foreground");
    void *copy = nullptr;
    // No thread is started: the copy is examined directly, as a worker would receive it.
    ASSERT_EQ(RlShadingContextCopy(context, &copy), 0u);
    auto *thread = static_cast<RlShadingContext *>(copy);
    ASSERT_NE(thread, nullptr);
    // With no primitive or polygon named in the copy, the first one a worker meets differs from
    // what is recorded and its stages get loaded.
    EXPECT_EQ(thread->shaderGlobals->prim, nullptr);
    EXPECT_EQ(thread->shaderGlobals->poly, nullptr);
    EXPECT_EQ(RlShadingContextFree(copy), 0u);
    // The context was given the pointer without a reference being taken, so it is cleared before
    // the fixture releases the shader.
    context->foregroundShader = nullptr;
}
