// The "environment", "two planes" and "ray cube" backgrounds over the real
// shader database, shading module and environment maps, with the view and
// its projection given by the shading tests' view stand-ins. A probe
// background records the screen position and pixel it is evaluated at.
#include "ClassicTraceFixture.h"
#include "liview.h"
#include "cl_bgnds.h"
#include "dr_image.h"
#include "si_env.h"

#include <array>
#include <cstring>

namespace
{

// Runs background shaders under a fixed camera and reads the result from two places: the colour
// left in the globals, and a list of the positions at which nested probe shaders were evaluated.
// Each probe returns its own constant, so the colour tells which slot was chosen and the list
// tells where it was sampled. The usual order is to set arguments, reset, pre-render and then
// execute; "two planes" settles its plane distance in the pre-render step, so a changed distance
// needs both steps again.
constexpr LtNat32 kBackground = 0x50007;

// The screen position as fractions of the image, and the pixel that belongs to it.
struct ProbeSample
{
    double xi, yi;
    LtInt32 xp, yp;
};

// The probe is a plain callback with no pointer to the fixture, so it shares this list with the
// tests through a function-local static. The list outlives a single test and has to be cleared by
// its users.
std::vector<ProbeSample> &Samples()
{
    static std::vector<ProbeSample> samples;
    return samples;
}

// Records where it is evaluated; Cb = (value, value, value).
LtStatus Probe(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // One entry is added per evaluation, so a list of size 1 shows that the probe ran exactly
    // once.
    Samples().push_back({g->xi, g->yi, g->xp, g->yp});
    g->Cb[0] = g->Cb[1] = g->Cb[2] = RlStReal(data, 0);
    return 0;
}

// Registers the probe as a background with a single real argument, "value". It is the first
// argument, which is why the evaluation reads index 0.
LtStatus ProbeConstruct()
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own, .id = 23, .name = "value", .fallback = RlDataReal(0, LtTypeFloat)}};
    return RlStConstruct({
        .shaderClass = kBackground,
        .name = "probe",
        .version = kRlVersion56,
        .arguments = arguments,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Probe,
        .prepare = RlStNothing,
    });
}

// Adds the three backgrounds and the probe to the standard constructors and owns the view, the
// environment map and its face images. The map stays null in tests that do not build one.
class ClassicBackgroundTest : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"environment", rls_environment_background});
        runs.push_back({"two planes", rls_two_planes_background});
        runs.push_back({"ray cube", rls_ray_cube_background});
        runs.push_back({"probe", ProbeConstruct});
        return runs;
    }
    void SetUp() override
    {
        ClassicTraceTest::SetUp();
        Samples().clear();
        // A pinhole camera at the origin looking down -z, of projection
        // kind 1, 640 x 480, clipped at 0.1 and 50.
        view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        const double from[3] = {0, 0, 0}, to[3] = {0, 0, -1}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(view, from, to, up, 1, 45), 0u);
        ASSERT_EQ(LiViewSetResolution(view, 640, 480, 1), 0u);
        ASSERT_EQ(LiViewSetClipping(view, 0.1, 50), 0u);
        ASSERT_EQ(LiViewSet(view), 0u);
    }
    // Where the current view puts a world point: its screen position
    // divided by its weight, the image position the background maps.
    static std::array<double, 2> Projected(double x, double y, double z)
    {
        const double world[3] = {x, y, z};
        double screen[4] = {};
        EXPECT_EQ(LiViewProjectWorldToScreen(world, screen), 0u);
        // The weight is a divisor in the return below. EXPECT is used because gtest's ASSERT
        // macros return without a value and so do not compile in a function that returns one.
        EXPECT_NE(screen[3], 0.0);
        return {screen[0] / screen[3], screen[1] / screen[3]};
    }
    // Order matters: shaders go first, then the view and the environment are each unset as current
    // before they are destroyed. The face images follow the map that was built from them, and the
    // base class comes last.
    void TearDown() override
    {
        for (LtShader s : made)
            LiShaderDestroy(s);
        made.clear();
        LiViewSet(nullptr);
        LiViewDestroy(view);
        LiEnvironmentSet(nullptr);
        if (map)
            LiEnvironmentDestroy(map);
        for (LtImage image : faces)
            LiImageDestroy(image);
        ClassicTraceTest::TearDown();
    }
    LtShader ProbeOf(double value)
    {
        LtShader s = Made(kBackground, "probe");
        EXPECT_NE(s, nullptr);
        const LtData v = RlDataReal(value, LtTypeFloat);
        EXPECT_EQ(LiShaderSetArg(s, "value", &v), 0u);
        return s;
    }
    // A null value clears the argument; the "two planes" test uses this to unset its back shader.
    static void SetShader(LtShader s, const char *name, LtShader value)
    {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = value;
        EXPECT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    // Sets the ray's origin and its normalised direction, so callers may pass a direction of any
    // length except zero. For (0.2, -0.1, -1) the divisor is the square root of 1.05.
    void Ray(const double *E, double x, double y, double z)
    {
        const double l = std::sqrt(x * x + y * y + z * z);
        for (int i = 0; i < 3; ++i)
            g->E[i] = E[i];
        g->unitI[0] = x / l, g->unitI[1] = y / l, g->unitI[2] = z / l;
    }
    // Empties the sample list first, so its size afterwards counts this execution alone. A failed
    // ASSERT in here leaves this helper but not the test that called it.
    void Background(LtShader s)
    {
        Samples().clear();
        ASSERT_EQ(LiShaderExecute(s), 0u);
    }
    LtView view = nullptr;
    RlEnvironmentMap *map = nullptr;
    std::vector<LtImage> faces;
};

} // namespace

TEST_F(ClassicBackgroundTest, ExtrapolationTilesSmearsOrPassesOn)
{
    struct Case
    {
        double u;
        LtInt32 mode;
        double expected;
    };
    // Mode 0 keeps the fractional part, so -0.25 becomes 0.75; mode 1 clamps to the range 0 to 1;
    // mode 2 returns the value unchanged. Quarters are exact in binary, which allows the
    // comparison for equality.
    const Case cases[] = {{1.25, 0, 0.25}, {-0.25, 0, 0.75}, {0.5, 0, 0.5},    {1.25, 1, 1},
                          {-0.25, 1, 0},   {1.25, 2, 1.25},  {-0.25, 2, -0.25}};
    for (const Case &c : cases)
        EXPECT_EQ(RlClExtrapolate(c.u, c.mode), c.expected) << c.u << " " << c.mode;
}

TEST_F(ClassicBackgroundTest, EnvironmentShowsTheMapScaledByItsIntensity)
{
    // Checks that every constructor of the fixture succeeded, so a failed registration is reported
    // by name here.
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    // All six faces are plain white, so the ray's direction does not affect the result and the
    // expected colour is the intensity itself.
    for (int f = 0; f < 6; ++f) {
        LtImage image = LiImageCreate();
        ASSERT_NE(image, nullptr);
        image->width = image->height = 4;
        image->depth = 24;
        ASSERT_EQ(LiImageAllocateData(image), 0u);
        // The stride is the length of one row in bytes, and the image has four rows.
        std::memset(image->data, 255, image->stride * 4);
        faces.push_back(image);
    }
    map = LiEnvironmentCreateCube(faces.data());
    ASSERT_NE(map, nullptr);
    LiEnvironmentSet(map);
    LtShader s = Made(kBackground, "environment");
    ASSERT_NE(s, nullptr);
    const double origin[3] = {0, 0, 0};
    struct Case
    {
        double intensity, expected;
    };
    // Intensity 0 leaves "Cb" as it was (0.3).
    for (const Case &c : {Case{0, 0.3}, Case{0.5, 0.5}, Case{1, 1}}) {
        const LtData v = RlDataReal(c.intensity, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, "intensity", &v), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        Ray(origin, 0.3, 0.2, -1);
        // Filled in before each run so that a background that leaves the colour alone can be told
        // from one that writes black.
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 0.3;
        Background(s);
        // The tolerance is one step of an 8-bit channel.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->Cb[i], c.expected, 1.0 / 255) << c.intensity;
    }
}

TEST_F(ClassicBackgroundTest, TwoPlanesMapsAPrimaryRayToItsOwnPixel)
{
    LtShader s = Made(kBackground, "two planes");
    ASSERT_NE(s, nullptr);
    // The two constants differ, so the colour alone shows which plane the ray met.
    SetShader(s, "front shader", ProbeOf(0.7));
    SetShader(s, "back shader", ProbeOf(0.2));
    ASSERT_EQ(LiShaderReset(s), 0u);
    // Distance 0: the planes lie at the far clip; a larger one stands.
    ASSERT_EQ(LiShaderPrerender(s), 0u);
    // 50 is the far clip that SetUp gave the view.
    EXPECT_EQ(Uniform(s, kRlTwoPlanesDistance), 50);
    const LtData far = RlDataReal(80, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(s, "distance", &far), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ASSERT_EQ(LiShaderPrerender(s), 0u);
    EXPECT_EQ(Uniform(s, kRlTwoPlanesDistance), 80);
    const double origin[3] = {0, 0, 0};
    Ray(origin, 0.2, -0.1, -1);
    Background(s);
    ASSERT_EQ(Samples().size(), 1u);
    // The ray meets the front plane at (16, -8, -80).
    const auto front = Projected(16, -8, -80);
    // A point at the centre would look the same when mirrored, since 1 - 0.5 is 0.5, so the test
    // first makes sure the expected position is off centre on both axes.
    EXPECT_NE(front[0], 0.5);
    EXPECT_NE(front[1], 0.5);
    // The sample sits 0.06 of a pixel beyond the projected point on each axis, which is 0.06 / 640
    // = 0.00009375 across.
    EXPECT_NEAR(Samples()[0].xi, front[0] + 0.06 / 640, 1e-12);
    EXPECT_NEAR(Samples()[0].yi, front[1] + 0.06 / 480, 1e-12);
    // The pixel index is the shifted position times the resolution, with the fraction cut off.
    EXPECT_EQ(Samples()[0].xp, LtInt32(640 * (front[0] + 0.06 / 640)));
    EXPECT_EQ(Samples()[0].yp, LtInt32(480 * (front[1] + 0.06 / 480)));
    EXPECT_EQ(g->Cb[0], 0.7);
    // Pushed and popped: the caller's pixel is its own again.
    EXPECT_NE(g->xi, Samples()[0].xi);
    // A ray back towards the viewer shows the back shader, mirrored
    // across for this projection kind: it meets the back plane at z = 80.
    const double behind[3] = {0, 0, -5};
    Ray(behind, 0.2, -0.1, 1);
    Background(s);
    ASSERT_EQ(Samples().size(), 1u);
    EXPECT_EQ(g->Cb[0], 0.2);
    // The ray starts at z = -5 and the back plane is at z = 80, so it covers 85 along z. Dividing
    // by the direction's z component gives its length t, and the point met is (17, -8.5, 80).
    const double t = 85 / (1 / std::sqrt(1.05)), x = 0.2 * t / std::sqrt(1.05),
                 y = -0.1 * t / std::sqrt(1.05);
    const auto back = Projected(x, y, 80);
    // Only the horizontal position is mirrored; the vertical one follows the projection as it does
    // for the front plane.
    EXPECT_NEAR(Samples()[0].xi, 1 - back[0] + 0.06 / 640, 1e-9);
    EXPECT_NEAR(Samples()[0].yi, back[1] + 0.06 / 480, 1e-9);
    // An unset shader is black.
    SetShader(s, "back shader", nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    Background(s);
    // The colour held 0.2 from the run before, so 0 here means that black was written.
    EXPECT_EQ(g->Cb[0], 0);
}

TEST_F(ClassicBackgroundTest, ModeNoneKeepsNestedPixelsInsideTheImage)
{
    LtShader s = Made(kBackground, "two planes");
    ASSERT_NE(s, nullptr);
    SetShader(s, "front shader", ProbeOf(0.7));
    // 2 is the mode that passes positions on unchanged, as the extrapolation test shows.
    const LtData none = RlDataNat32(2, LtTypeEnum);
    ASSERT_EQ(LiShaderSetArg(s, "front extrapolation", &none), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ASSERT_EQ(LiShaderPrerender(s), 0u);
    const double origin[3] = {0, 0, 0};
    Ray(origin, 0.9, 0, -1);
    Background(s);
    ASSERT_EQ(Samples().size(), 1u);
    // The planes stand at the far clip: (45, 0, -50) lies past the
    // image's right edge, beyond u = 1.
    const double u = Projected(45, 0, -50)[0];
    // Guards the premise: were the point inside the image, the check of the pixel below would
    // prove nothing about the limit.
    ASSERT_GT(u, 1.0);
    EXPECT_NEAR(Samples()[0].xi, u + 0.06 / 640, 1e-12);
    // The position keeps its value beyond 1, while the pixel, which would be 640 or more, is held
    // at the last column.
    EXPECT_EQ(Samples()[0].xp, 639);
}

// Sample types 0 and 5 take the primary shader, 1 the reflected, 2 and 3 the refracted and 4 the
// secondary. An unset reflected or refracted shader falls back to the secondary, as in the second
// row, where types 1 to 4 give 0.2. An unset primary has no fallback and gives black.
TEST_F(ClassicBackgroundTest, RayCubeChoosesByTheKindOfRay)
{
    // The flags say which slots are filled; "expected" is indexed by the sample type.
    struct Case
    {
        bool primary, secondary, reflected, refracted;
        double expected[6];
    };
    // Colours: primary 0.1, secondary 0.2, reflected 0.3, refracted 0.4;
    // sample types 0 to 5 (4 counts as other).
    const Case cases[] = {
        {true, false, false, false, {0.1, 0, 0, 0, 0, 0.1}},
        {false, true, false, false, {0, 0.2, 0.2, 0.2, 0.2, 0}},
        {true, true, true, false, {0.1, 0.3, 0.2, 0.2, 0.2, 0.1}},
        {true, true, false, true, {0.1, 0.2, 0.4, 0.4, 0.2, 0.1}},
    };
    // Each case makes a new cube, so a slot filled by an earlier case cannot show through.
    for (const Case &c : cases) {
        LtShader s = Made(kBackground, "ray cube");
        ASSERT_NE(s, nullptr);
        if (c.primary)
            SetShader(s, "primary shader", ProbeOf(0.1));
        if (c.secondary)
            SetShader(s, "secondary shader", ProbeOf(0.2));
        if (c.reflected)
            SetShader(s, "reflected shader", ProbeOf(0.3));
        if (c.refracted)
            SetShader(s, "refracted shader", ProbeOf(0.4));
        ASSERT_EQ(LiShaderReset(s), 0u);
        ASSERT_EQ(LiShaderPrerender(s), 0u);
        for (LtInt32 type = 0; type <= 5; ++type) {
            g->sample_type = type;
            // 0.9 is none of the expected values, so a cube that wrote nothing would fail the
            // check, including where black is expected.
            g->Cb[0] = 0.9;
            Background(s);
            EXPECT_EQ(g->Cb[0], c.expected[type]) << type;
        }
    }
}

TEST_F(ClassicBackgroundTest, RayCubePrerendersANestedTwoPlanesForEveryKind)
{
    // A two planes only reached by reflected rays is pre-rendered too: its
    // planes lie at the far clip, not at 0 (which would divide 0 by 0).
    LtShader planes = Made(kBackground, "two planes");
    ASSERT_NE(planes, nullptr);
    SetShader(planes, "front shader", ProbeOf(0.7));
    LtShader cube = Made(kBackground, "ray cube");
    ASSERT_NE(cube, nullptr);
    SetShader(cube, "reflected shader", planes);
    ASSERT_EQ(LiShaderReset(cube), 0u);
    ASSERT_EQ(LiShaderPrerender(cube), 0u);
    // Read from the nested shader, although only the cube was reset and pre-rendered here: both
    // steps have to reach the shaders in its slots.
    EXPECT_EQ(Uniform(planes, kRlTwoPlanesDistance), 50);
    // Type 1 is a reflected ray, the one kind for which this cube has a shader.
    g->sample_type = 1;
    const double origin[3] = {0, 0, 0};
    Ray(origin, 0.2, -0.1, -1);
    Background(cube);
    ASSERT_EQ(Samples().size(), 1u);
    EXPECT_TRUE(std::isfinite(Samples()[0].xi));
    EXPECT_EQ(g->Cb[0], 0.7);
}

TEST_F(ClassicBackgroundTest, EachTwoPlanesKeepsItsOwnGeometry)
{
    LtShader near = Made(kBackground, "two planes"), far = Made(kBackground, "two planes");
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    const LtData d = RlDataReal(500, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(far, "distance", &d), 0u);
    // Both shaders are prepared and pre-rendered before either is checked. If the distance were
    // shared, the later 500 would replace the 50 of the first.
    ASSERT_EQ(LiShaderReset(near), 0u);
    ASSERT_EQ(LiShaderReset(far), 0u);
    ASSERT_EQ(LiShaderPrerender(near), 0u);
    ASSERT_EQ(LiShaderPrerender(far), 0u);
    EXPECT_EQ(Uniform(near, kRlTwoPlanesDistance), 50);
    EXPECT_EQ(Uniform(far, kRlTwoPlanesDistance), 500);
}

// Arguments 6 and 7 hold the back and front modes as texts, and the upgrade turns them into the
// numeric modes of arguments 0 and 1.
TEST_F(ClassicBackgroundTest, AnOlderTwoPlanesTakesItsExtrapolationsFromTheirTexts)
{
    LtShaderPrototype p = Prototype("two planes", kBackground);
    ASSERT_NE(p, nullptr);
    struct Case
    {
        const char *back, *front;
        LtNat32 backMode, frontMode;
    };
    // The match is exact and sensitive to case: "smear" gives 1 and "none" gives 2, while "Smear"
    // and the unknown "x" give 0, the tiling mode.
    const Case cases[] = {
        {"smear", "none", 1, 2}, {"Smear", "tile", 0, 0}, {"none", "smear", 2, 1}, {"", "x", 0, 0}};
    for (const Case &c : cases) {
        LtShader s = Made(kBackground, "two planes");
        ASSERT_NE(s, nullptr);
        void *data = RlShaderGetDataFast(s);
        // The stored texts are the database's: they are put back after.
        LtData keptBack{}, keptFront{};
        RlShaderDataGetItem(data, kRlStArgument, 6, &keptBack);
        RlShaderDataGetItem(data, kRlStArgument, 7, &keptFront);
        const LtData back = RlDataText(c.back), front = RlDataText(c.front);
        ASSERT_EQ(RlShaderDataSetItem(data, kRlStArgument, 6, &back), 0u);
        ASSERT_EQ(RlShaderDataSetItem(data, kRlStArgument, 7, &front), 0u);
        // The upgrade is called directly on the shader's data block, so the test needs no document
        // from an older version.
        ASSERT_EQ(RlClTwoPlanesUpgrade(data), 0u);
        LtData got{};
        RlShaderDataGetItem(data, kRlStArgument, 0, &got);
        EXPECT_EQ(got.value.n32, c.backMode) << c.back;
        RlShaderDataGetItem(data, kRlStArgument, 1, &got);
        EXPECT_EQ(got.value.n32, c.frontMode) << c.front;
        RlShaderDataSetItem(data, kRlStArgument, 6, &keptBack);
        RlShaderDataSetItem(data, kRlStArgument, 7, &keptFront);
    }
}
