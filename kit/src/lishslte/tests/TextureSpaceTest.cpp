// The texture spaces evaluated as the shading state runs them: a table of
// worked cases, 10^4 random points per space against an independent numpy
// implementation (texture_space_values.py), finite differences of s and t
// along the derivatives each space reports, and the frames of the sphere
// and the cylinder.
#include "TextureSpaceFixture.h"
#include "../../lishader/tests/PythonOracle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace
{

// NaN can stand for "not checked" because it is no legitimate expected value and std::isnan finds
// it; a comparison with == would not, since NaN is unequal even to itself.
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
// A direction that is not checked.
#define ANY_DIRECTION                                                                                        \
    {                                                                                                        \
        kAny, kAny, kAny                                                                                     \
    }

struct Setting
{
    const char *name;
    LtData value;
};

// The three helpers wrap plain numbers as typed argument values, so that a table row can tell a
// point from a vector: "origin" takes Point(0, 0, 0) while "axis direction" takes Vector(0,
// 0.0005, 0).
LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}
LtData Vector(double x, double y, double z)
{
    return Triple(LtTypeVector, x, y, z);
}
LtData Point(double x, double y, double z)
{
    return Triple(LtTypePoint, x, y, z);
}

// The rows in Cases() fill this aggregate by position, so a member added or moved in the middle
// shifts the meaning of every row. Trailing members may be left out: a row that stops after dt
// leaves both directions unchecked and starts from s0 = t0 = 0.
struct Case
{
    const char *space;
    // Applied in order before the shader is reset. An empty list tests the space's own defaults.
    std::vector<Setting> settings;
    double P[3];
    double N[3];
    // What is checked; kAny is not.
    double s, t, ds, dt;
    // A row that gives only the first of these, as one of the "spherical" rows does, still leaves
    // dPdt unchecked through its default.
    double dPds[3] = {kAny, kAny, kAny}, dPdt[3] = {kAny, kAny, kAny};
    // The current coordinates the 2D spaces rewrite.
    double s0 = 0, t0 = 0;
};

// u = v = 0.25 on a surface whose parameters move along these.
constexpr double kDu = 0.1, kDv = 0.2;
// All six components differ, and so do kDu and kDv, so a space that swaps the two parameters or
// mixes up components gives a visibly wrong answer. The "uv" row expects (1, 2, 3) for dPds and
// (-4, -5, -6) for dPdt, the second negated because t runs against v.
constexpr double kDPdu[3] = {1, 2, 3}, kDPdv[3] = {4, 5, 6};

// Writes a complete starting state for one evaluation. It overwrites the surface derivatives, u,
// v, du and dv with the constants above, so a test that wants its own values has to set them after
// this call and before Evaluate.
void Fill(SpaceGlobals &globals, const double *P, const double *N, double s0, double t0)
{
    RlShaderGlobals *g = globals.Point();
    for (int i = 0; i < 3; ++i) {
        // P and Pw get the same numbers, so the answer does not depend on which of the two a space
        // reads.
        g->P[i] = g->Pw[i] = P[i];
        g->N[i] = N[i];
        globals.dPdu[i] = kDPdu[i];
        globals.dPdv[i] = kDPdv[i];
        // The comparisons yield 1 or 0: dPds starts as the x axis and dPdt as the y axis. With ds
        // = dt = 1 this is the frame that the 2D spaces rewrite, which is why the "layout" row
        // without settings expects {1, 0, 0} and {0, 1, 0} back.
        g->dPds[i] = i == 0;
        g->dPdt[i] = i == 1;
    }
    g->u = g->v = 0.25;
    g->du = kDu;
    g->dv = kDv;
    g->s = s0;
    g->t = t0;
    g->ds = g->dt = 1;
}

void ExpectNear(double got, double expected, const char *what)
{
    if (!std::isnan(expected)) {
        // The tolerance is absolute up to a magnitude of 1 and relative above it. An expected s of
        // 0.25e6 allows 2.5e-7, while an expected 0 allows 1e-12. A NaN result fails here, because
        // no comparison with NaN holds.
        EXPECT_NEAR(got, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
    }
}

// In the plane rows the coordinate is divided by the scale, and ds and dt give the distance for
// one unit of s or t. "z plane" with scale 2 at (3, 4, 5) gives s = 3 / 2 = 1.5, t = -4 / 2 = -2
// and ds = dt = 2. Round an axis, one unit of s is a whole turn: (0, 2, 3) lies at radius 2, so ds
// = 2 pi * 2 = 4 pi. A scale of 0 counts as 1 in most rows, but "scale around axis" then acts as
// 1e-6, which turns s = 0.25 into 0.25e6.
std::vector<Case> Cases()
{
    // Every space at its defaults (scale 1) unless a setting says otherwise.
    return {
        {"z plane", {{"scale", Real(2)}}, {3, 4, 5}, {0, 0, 1}, 1.5, -2, 2, 2, {1, 0, 0}, {0, -1, 0}},
        {"z plane", {{"scale", Real(0)}}, {3, 4, 5}, {0, 0, 1}, 3, -4, 1, 1},
        {"y plane", {}, {3, 4, 5}, {0, 0, 1}, -3, -5, 1, 1, {-1, 0, 0}, {0, 0, -1}},
        {"x plane", {}, {3, 4, 5}, {0, 0, 1}, 4, -5, 1, 1, {0, 1, 0}, {0, 0, -1}},
        {"x plane", {{"scale", Real(4)}}, {3, 4, 5}, {0, 0, 1}, 1, -1.25, 4, 4},
        // "uv": t runs against v; the directions are the surface's.
        {"uv", {}, {9, 9, 9}, {0, 0, 1}, 0.25, 0.75, kDu, kDv, {1, 2, 3}, {-4, -5, -6}},
        {"uv", {{"u scale", Real(0.5)}}, {9, 9, 9}, {0, 0, 1}, 0.5, 0.75, 0.5 * kDu, kDv},
        {"uv", {{"v scale", Real(0)}}, {9, 9, 9}, {0, 0, 1}, 0.25, 0.75, kDu, kDv},
        // "spherical" with centre 0, origin (1, 0, 0), axis +z.
        {"spherical", {}, {0, 1, 0}, {0, 0, 1}, 0.25, -0.5, 2 * kPi, kPi, {-1, 0, 0}, {0, 0, -1}},
        {"spherical", {}, {0, -1, 0}, {0, 0, 1}, 0.75, -0.5, 2 * kPi, kPi},
        // On the reference meridian (d.Q = 0) s is a whole turn, not 0.
        {"spherical", {}, {1, 0, 0}, {0, 0, 1}, 1.0, -0.5, 2 * kPi, kPi},
        {"spherical", {}, {0, 0, 2}, {0, 0, 1}, 0.75, -1, 1, 1, {0, 1, 0}, {0, 0, 1}},
        {"spherical", {}, {0, 0, -2}, {0, 0, 1}, 0.75, -0.001 / kPi, 1, 1},
        {"spherical", {}, {0, 0, 0}, {0, 0, 1}, 0.75, -0.001 / kPi, 1, 1},
        {"spherical", {{"latitude scale", Real(0.5)}}, {0, 1, 0}, {0, 0, 1}, 0.5, -0.5, kPi, kPi},
        // Origin on the centre: R falls back to (-1, 0, 0) and Q to
        // (0, -1, 0), so -x is the reference meridian and -y a quarter on.
        {"spherical", {{"origin", Point(0, 0, 0)}}, {-1, 0, 0}, {0, 0, 1}, 1.0, -0.5, 2 * kPi, kPi},
        {"spherical",
         {{"origin", Point(0, 0, 0)}},
         {0, -1, 0},
         {0, 0, 1},
         0.25,
         -0.5,
         2 * kPi,
         kPi,
         {1, 0, 0}},
        // A too short axis is +z.
        {"spherical",
         {{"axis direction", Vector(0, 0.0005, 0)}},
         {0, 1, 0},
         {0, 0, 1},
         0.25,
         -0.5,
         2 * kPi,
         kPi},
        // "cylindrical" with the same defaults.
        {"cylindrical", {}, {0, 2, 3}, {0, 0, 1}, 0.25, -3, 4 * kPi, 1, {-1, 0, 0}, {0, 0, -1}},
        {"cylindrical", {}, {1, 0, 5}, {0, 0, 1}, (2 * kPi - 0.001) / (2 * kPi), -5, 2 * kPi, 1},
        {"cylindrical", {{"scale along axis", Real(0)}}, {0, 2, 3}, {0, 0, 1}, 0.25, -3, 4 * kPi, 1},
        {"cylindrical", {{"scale along axis", Real(2)}}, {0, 2, 3}, {0, 0, 1}, 0.25, -1.5, 4 * kPi, 2},
        {"cylindrical",
         {{"scale around axis", Real(0)}},
         {0, 2, 3},
         {0, 0, 1},
         0.25e6,
         -3,
         4 * kPi * 1e-6,
         1},
        {"cylindrical",
         {{"axis direction", Vector(0.0001, 0, 0)}},
         {0, 2, 3},
         {0, 0, 1},
         0.25,
         -3,
         4 * kPi,
         1},
        // "auto axis": Y takes a tie with X, Z every tie it is in.
        {"auto axis", {}, {1, 2, 3}, {0.6, 0.6, 0.5}, -1, -3, 1, 1, {-1, 0, 0}, {0, 0, -1}},
        {"auto axis", {}, {1, 2, 3}, {0.5, 0.6, 0.6}, 1, -2, 1, 1, {1, 0, 0}, {0, -1, 0}},
        {"auto axis", {}, {1, 2, 3}, {0.7, 0.1, 0.7}, 1, -2, 1, 1},
        {"auto axis", {}, {1, 2, 3}, {-0.9, 0.1, 0.1}, -2, -3, 1, 1, {0, -1, 0}, {0, 0, -1}},
        {"auto axis", {}, {1, 2, 3}, {0, 0, -1}, 1, 2, 1, 1, {1, 0, 0}, {0, 1, 0}},
        {"auto axis", {}, {1, 2, 3}, {0, 0, 1}, 1, -2, 1, 1},
        // Without a primitive "local auto axis" is "auto axis" of "P".
        {"local auto axis", {}, {1, 2, 3}, {-0.9, 0.1, 0.1}, -2, -3, 1, 1, {0, -1, 0}, {0, 0, -1}},
        {"local auto axis", {{"scale", Real(2)}}, {1, 2, 3}, {0, 0, -1}, 0.5, 1, 2, 2},
        // "arbitrary plane": the default is "z plane".
        {"arbitrary plane", {}, {3, 4, 5}, {0, 0, 1}, 3, -4, 1, 1, {1, 0, 0}, {0, -1, 0}},
        {"arbitrary plane",
         {{"normal vector", Vector(1, 0, 0)}},
         {3, 4, 5},
         {0, 0, 1},
         -5,
         -4,
         1,
         1,
         {0, 0, -1},
         {0, -1, 0}},
        // Up along the normal falls back to (-n.y, n.x, 0).
        {"arbitrary plane",
         {{"normal vector", Vector(1, 0, 0)}, {"up", Vector(1, 0, 0)}},
         {3, 4, 5},
         {0, 0, 1},
         4,
         -5,
         1,
         1,
         {0, 1, 0},
         {0, 0, -1}},
        {"arbitrary plane", {{"aspect ratio", Real(2)}}, {3, 4, 5}, {0, 0, 1}, 3, -2, 1, 2},
        {"arbitrary plane", {{"aspect ratio", Real(0)}}, {3, 4, 5}, {0, 0, 1}, 3, -4, 1, 1},
        {"arbitrary plane",
         {{"scale", Real(2)}, {"aspect ratio", Real(3)}},
         {3, 4, 5},
         {0, 0, 1},
         1.5,
         -4.0 / 6,
         2,
         6},
        // A scale of 0 is 1, and the aspect ratio goes with it.
        {"arbitrary plane",
         {{"scale", Real(0)}, {"aspect ratio", Real(3)}},
         {3, 4, 5},
         {0, 0, 1},
         3,
         -4,
         1,
         1},
        {"arbitrary plane", {{"origin", Point(1, 1, 1)}}, {3, 4, 5}, {0, 0, 1}, 2, -3, 1, 1},
        // "layout" maps through the inverse of its placement (scale, then
        // rotate, then offset), as the OpenGL renderer does.
        {"layout", {}, {0, 0, 0}, {0, 0, 1}, 1, 0, 1, 1, {1, 0, 0}, {0, 1, 0}, 1, 0},
        {"layout",
         {{"s scale", Real(2)}, {"s offset", Real(0.5)}},
         {0, 0, 0},
         {0, 0, 1},
         0.25,
         0,
         2,
         1,
         ANY_DIRECTION,
         ANY_DIRECTION,
         1,
         0},
        {"layout",
         {{"rotation", Real(90)}},
         {0, 0, 0},
         {0, 0, 1},
         0,
         -1,
         kAny,
         kAny,
         ANY_DIRECTION,
         ANY_DIRECTION,
         1,
         0},
        // A singular placement leaves the coordinates as they were.
        {"layout",
         {{"t scale", Real(0)}},
         {0, 0, 0},
         {0, 0, 1},
         0.3,
         0.7,
         1,
         1,
         ANY_DIRECTION,
         ANY_DIRECTION,
         0.3,
         0.7},
        // "transformation" without a transform is the identity.
        {"transformation", {}, {0, 0, 0}, {0, 0, 1}, 0.3, 0.7, 1, 1, {1, 0, 0}, {0, 1, 0}, 0.3, 0.7},
    };
}

// Runs each row on a shader of its own, so that no setting carries over from one row to the next.
// The EXPECT checks let the remaining rows run after a wrong value, whereas a shader that cannot
// be made or an argument that is refused ends the test.
TEST_F(TextureSpaceTest, WorkedCases)
{
    for (const Case &c : Cases()) {
        // Only the first setting's name goes into the trace. Rows of one space at the same point
        // are told apart by it, and a row without settings adds nothing.
        SCOPED_TRACE(testing::Message() << c.space << " at (" << c.P[0] << ", " << c.P[1] << ", " << c.P[2]
                                        << ") " << (c.settings.empty() ? "" : c.settings[0].name));
        LtShader s = Space(c.space);
        ASSERT_NE(s, nullptr);
        for (const Setting &setting : c.settings)
            ASSERT_EQ(Set(s, setting.name, setting.value), 0u) << setting.name;
        // The reset has to come after the last Set and before Evaluate: it is the prepare step, in
        // which a space derives what it needs from its arguments. The placement of "layout", for
        // one, does not exist until then.
        ASSERT_EQ(LiShaderReset(s), 0u);
        SpaceGlobals globals;
        Fill(globals, c.P, c.N, c.s0, c.t0);
        Evaluate(s, &globals.g);
        const RlShaderGlobals &g = globals.g;
        ExpectNear(g.s, c.s, "s");
        ExpectNear(g.t, c.t, "t");
        ExpectNear(g.ds, c.ds, "ds");
        ExpectNear(g.dt, c.dt, "dt");
        for (int i = 0; i < 3; ++i) {
            ExpectNear(g.dPds[i], c.dPds[i], "dPds");
            ExpectNear(g.dPdt[i], c.dPdt[i], "dPdt");
        }
    }
}

// The 2D-transform spaces: flag set 5 and "texture transformation 2d"
// before and after the first prepare, a transform given as argument, and
// a new transform at each prepare.
TEST_F(TextureSpaceTest, TransformSpacesOwnTheirPlacement)
{
    LtShader layout = Space("layout"), transformation = Space("transformation");
    ASSERT_TRUE(layout && transformation);
    for (LtShader s : {layout, transformation}) {
        // Before any prepare the argument is already known, so found is 1, but its pointer is
        // null. Uniform slot 0 is null as well and the flags read 0. Code that asks for the
        // placement therefore has to test the pointer and not only found.
        LtData placement{};
        int found = 0;
        ASSERT_EQ(LiShaderGetPredefinedArg(s, "texture transformation 2d", &placement, &found), 0u);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(placement.value.ptr, nullptr);
        LtData space{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), kRlStUniform, 0, &space);
        EXPECT_EQ(space.value.ptr, nullptr);
        EXPECT_EQ(FlagSet(s, 5), 0u);
    }
    ASSERT_EQ(SetReal(layout, "s scale", 4), 0u);
    ASSERT_EQ(SetReal(layout, "t offset", 1), 0u);
    ASSERT_EQ(LiShaderReset(layout), 0u);
    // The prepare has raised the flags that read 0 before it. FlagSet returns 5 itself here, so
    // both bits of the mask are set and not just one of them.
    EXPECT_EQ(FlagSet(layout, 5), 5u);
    LtData placement{};
    int found = 0;
    ASSERT_EQ(LiShaderGetPredefinedArg(layout, "texture transformation 2d", &placement, &found), 0u);
    ASSERT_NE(placement.value.ptr, nullptr);
    // Sixteen numbers with the offset in the fourth row: m[0] is the s scale of 4, m[5] the
    // untouched t scale of 1, and m[13] the t offset of 1. The matrix holds the placement itself,
    // not the inverse that the coordinates go through.
    LtFloat m[16];
    ASSERT_EQ(LiTransformGetMatrix(static_cast<LtTransform>(placement.value.ptr), m), 0u);
    EXPECT_EQ(m[0], 4.0);
    EXPECT_EQ(m[5], 1.0);
    EXPECT_EQ(m[13], 1.0);
    // The next prepare makes a new placement.
    ASSERT_EQ(SetReal(layout, "s scale", 2), 0u);
    ASSERT_EQ(LiShaderReset(layout), 0u);
    // The pointer is fetched afresh because the one in placement dates from the earlier prepare.
    // That m[0] now reads 2 and not 4 shows that the change of "s scale" reached the matrix.
    LtData again{};
    ASSERT_EQ(LiShaderGetPredefinedArg(layout, "texture transformation 2d", &again, &found), 0u);
    ASSERT_NE(again.value.ptr, nullptr);
    ASSERT_EQ(LiTransformGetMatrix(static_cast<LtTransform>(again.value.ptr), m), 0u);
    EXPECT_EQ(m[0], 2.0);

    // "transformation" keeps a copy of the transform it is given.
    LtTransform given = Scaling(4, 0.5, 1);
    ASSERT_EQ(Set(transformation, "transformation", RlDataPointer(given)), 0u);
    ASSERT_EQ(LiShaderReset(transformation), 0u);
    // The caller's transform goes before anything is read back. The matrix check and the
    // evaluation below can then only succeed on a copy that the space took during the reset.
    LiTransformDestroy(given);
    EXPECT_EQ(FlagSet(transformation, 5), 5u);
    ASSERT_EQ(LiShaderGetPredefinedArg(transformation, "texture transformation 2d", &placement, &found), 0u);
    ASSERT_NE(placement.value.ptr, nullptr);
    EXPECT_NE(placement.value.ptr, given);
    ASSERT_EQ(LiTransformGetMatrix(static_cast<LtTransform>(placement.value.ptr), m), 0u);
    EXPECT_EQ(m[0], 4.0);
    SpaceGlobals globals;
    const double P[3] = {0, 0, 0}, N[3] = {0, 0, 1};
    Fill(globals, P, N, 1, 1);
    Evaluate(transformation, &globals.g);
    // The point goes through the inverse of the scaling: s = 1 / 4 = 0.25 and t = 1 / 0.5 = 2. The
    // lengths go the other way, ds = 1 * 4 and dt = 1 * 0.5, since a larger placement covers more
    // surface for each unit of s or t.
    EXPECT_DOUBLE_EQ(globals.g.s, 0.25);
    EXPECT_DOUBLE_EQ(globals.g.t, 2);
    EXPECT_DOUBLE_EQ(globals.g.ds, 4);
    EXPECT_DOUBLE_EQ(globals.g.dt, 0.5);
}

// Random arguments and points, 10^4 points per space, against numpy.
struct Sample
{
    std::string space;
    // Kept in the order in which they are written to the script's input line, which need not be
    // the order of the settings' names or be the same for two spaces.
    std::vector<double> arguments;
    // st is the starting s, t, ds and dt, the part of the state that the 2D spaces rewrite.
    double P[3], N[3], u, v, du, dv, dPdu[3], dPdv[3], st[4];
    // Holds s, t, ds, dt, then dPds and dPdt with three components each. The script's answers are
    // read back in this same order.
    double out[10];
};

// Evaluates all points first and then asks the script once for the whole batch: 9 spaces * 4 sets
// * 2500 points make 90,000 lines in one run. Answers are matched to samples by position alone.
TEST_F(TextureSpaceTest, RandomPointsAgreeWithNumpy)
{
    // The fixed seed makes a run repeatable with a given standard library. Every draw comes from
    // this one stream, so adding, dropping or reordering a draw changes all arguments and points
    // that follow it.
    std::mt19937_64 random(20270102);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    // A scale, 0 now and then.
    auto scale = [&] { return uniform(0, 1) < 0.1 ? 0.0 : uniform(0.05, 4); };
    // The braces matter: the elements of a braced list are evaluated from left to right, while
    // function arguments may be evaluated in any order. The draws therefore reach x, y and z in a
    // fixed order.
    auto triple = [&](double a, double b) {
        return std::vector<double>{uniform(a, b), uniform(a, b), uniform(a, b)};
    };
    auto join = [](std::vector<double> a, const std::vector<double> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    constexpr int kSets = 4, kPoints = 2500;
    const char *const kSpaces[] = {"z plane",   "y plane",     "x plane",         "auto axis", "uv",
                                   "spherical", "cylindrical", "arbitrary plane", "layout"};
    std::vector<Sample> samples;
    for (const char *name : kSpaces) {
        // The set number also picks the special cases: an origin on the axis, a degenerate axis,
        // an aspect ratio of 0, up along the normal, or a mirrored "layout". Lowering kSets would
        // silently drop some of them.
        for (int set = 0; set < kSets; ++set) {
            LtShader s = Space(name);
            ASSERT_NE(s, nullptr);
            const std::string space = name;
            std::vector<double> arguments;
            std::vector<std::pair<const char *, LtData>> settings;
            if (space == "uv") {
                arguments = {scale(), scale()};
                settings = {{"u scale", Real(arguments[0])}, {"v scale", Real(arguments[1])}};
            } else if (space == "spherical" || space == "cylindrical") {
                // The second set puts the origin on the axis, the third
                // gives a degenerate axis.
                const std::vector<double> centre = triple(-1, 1),
                                          axis = set == 2 ? std::vector<double>{0, 0, 1e-4} : triple(-1, 1);
                // Drawn in every set, even when the next step replaces it, so the draws that
                // follow do not depend on which set this is.
                std::vector<double> origin = triple(-2, 2);
                if (set == 1)
                    origin = {centre[0] + 0.5 * axis[0], centre[1] + 0.5 * axis[1],
                              centre[2] + 0.5 * axis[2]};
                const double a = scale(), b = scale();
                if (space == "spherical") {
                    // The sphere's line holds centre, origin, axis; the cylinder's below holds
                    // centre, axis, origin. Each has to keep its own order, because the script
                    // receives bare numbers without names.
                    arguments = join(join(join({a, b}, centre), origin), axis);
                    settings = {{"latitude scale", Real(a)},
                                {"longitude scale", Real(b)},
                                {"centre point", Point(centre[0], centre[1], centre[2])},
                                {"origin", Point(origin[0], origin[1], origin[2])},
                                {"axis direction", Vector(axis[0], axis[1], axis[2])}};
                } else {
                    arguments = join(join(join({a, b}, centre), axis), origin);
                    settings = {{"scale around axis", Real(a)},
                                {"scale along axis", Real(b)},
                                {"centre point", Point(centre[0], centre[1], centre[2])},
                                {"axis direction", Vector(axis[0], axis[1], axis[2])},
                                {"origin", Point(origin[0], origin[1], origin[2])}};
                }
            } else if (space == "arbitrary plane") {
                const std::vector<double> origin = triple(-1, 1), normal = triple(-1, 1);
                // The last set has up along the normal.
                const std::vector<double> up = set == 3 ? normal : triple(-1, 1);
                // The third set pins the aspect ratio to 0, so the fallback for that value is
                // certain to be compared and is not left to chance as the zero scale is.
                const double a = scale(), aspect = set == 2 ? 0.0 : uniform(0.1, 3);
                arguments = join(join(join({a, aspect}, origin), normal), up);
                settings = {{"scale", Real(a)},
                            {"aspect ratio", Real(aspect)},
                            {"origin", Point(origin[0], origin[1], origin[2])},
                            {"normal vector", Vector(normal[0], normal[1], normal[2])},
                            {"up", Vector(up[0], up[1], up[2])}};
            } else if (space == "layout") {
                // Odd sets get a negative s scale, which mirrors the placement. Neither scale
                // comes closer to 0 than 0.2, so the placement can be inverted in every set; the
                // singular one is a row of the worked cases.
                arguments = {uniform(-180, 180), uniform(0.2, 3) * (set % 2 ? -1 : 1), uniform(0.2, 3),
                             uniform(-2, 2), uniform(-2, 2)};
                // Paired with arguments by index, so both lists have to stay in the same order.
                const char *names[] = {"rotation", "s scale", "t scale", "s offset", "t offset"};
                for (int i = 0; i < 5; ++i)
                    settings.push_back({names[i], Real(arguments[i])});
            } else {
                // The auto axis scale's limits start at 1e-6.
                arguments = {space == "auto axis" ? uniform(0.05, 4) : scale()};
                settings = {{"scale", Real(arguments[0])}};
            }
            for (const auto &[argument, value] : settings)
                ASSERT_EQ(Set(s, argument, value), 0u) << name << " " << argument;
            ASSERT_EQ(LiShaderReset(s), 0u);
            for (int p = 0; p < kPoints; ++p) {
                Sample sample{space, arguments, {}, {}, 0, 0, 0, 0, {}, {}, {}, {}};
                for (int i = 0; i < 3; ++i) {
                    sample.P[i] = uniform(-3, 3);
                    // N is left unnormalised, and its largest component, on which "auto axis"
                    // depends, varies from point to point.
                    sample.N[i] = uniform(-1, 1);
                    sample.dPdu[i] = uniform(-1, 1);
                    sample.dPdv[i] = uniform(-1, 1);
                }
                sample.u = uniform(0, 1), sample.v = uniform(0, 1);
                sample.du = uniform(0, 0.1), sample.dv = uniform(0, 0.1);
                sample.st[0] = uniform(-2, 2), sample.st[1] = uniform(-2, 2);
                // The same 1 that Fill writes into ds and dt, so the script starts from the state
                // the shader sees.
                sample.st[2] = sample.st[3] = 1;
                SpaceGlobals globals;
                Fill(globals, sample.P, sample.N, sample.st[0], sample.st[1]);
                RlShaderGlobals *g = &globals.g;
                // These copies have to follow Fill, which has just put the constants for the
                // worked cases in the same places.
                for (int i = 0; i < 3; ++i) {
                    globals.dPdu[i] = sample.dPdu[i];
                    globals.dPdv[i] = sample.dPdv[i];
                }
                g->u = sample.u, g->v = sample.v, g->du = sample.du, g->dv = sample.dv;
                Evaluate(s, g);
                const double out[10] = {g->s,       g->t,       g->ds,      g->dt,      g->dPds[0],
                                        g->dPds[1], g->dPds[2], g->dPdt[0], g->dPdt[1], g->dPdt[2]};
                std::memcpy(sample.out, out, sizeof out);
                samples.push_back(sample);
            }
        }
    }
    std::ostringstream input;
    // Seventeen significant digits bring a double back exactly when it is read again. With fewer
    // the script would work on slightly different inputs, and the 1e-12 comparison would measure
    // the printing as well.
    input.precision(17);
    for (const Sample &sample : samples) {
        std::string word = sample.space;
        // The fields of a line are separated by spaces, so a name has to be a single word:
        // "arbitrary plane" goes out as "arbitrary_plane".
        std::replace(word.begin(), word.end(), ' ', '_');
        input << word;
        for (double a : sample.arguments)
            input << ' ' << a;
        for (const double *v : {sample.P, sample.N})
            input << ' ' << v[0] << ' ' << v[1] << ' ' << v[2];
        input << ' ' << sample.u << ' ' << sample.v << ' ' << sample.du << ' ' << sample.dv;
        for (const double *v : {sample.dPdu, sample.dPdv})
            input << ' ' << v[0] << ' ' << v[1] << ' ' << v[2];
        for (double x : sample.st)
            input << ' ' << x;
        input << '\n';
    }
    const std::vector<std::string> answers =
        RunPythonOracle("../../lishslte/tests/texture_space_values.py", input.str());
    // Guards the indexing below and also catches a script that stopped early or printed an extra
    // line, which would shift the pairing.
    ASSERT_EQ(answers.size(), samples.size());
    for (size_t n = 0; n < samples.size(); ++n) {
        const Sample &sample = samples[n];
        std::istringstream line(answers[n]);
        // "layout" is checked on s and t; its derivatives follow the 2D
        // space's own rules for the surface's directions.
        const int checked = sample.space == "layout" ? 2 : 10;
        // All ten numbers are read even where only two are compared, so a line that is cut short
        // fails for "layout" as well.
        for (int i = 0; i < 10; ++i) {
            double expected = 0;
            ASSERT_TRUE(line >> expected) << n;
            if (i >= checked)
                continue;
            ASSERT_NEAR(sample.out[i], expected, 1e-12 * std::max(1.0, std::fabs(expected)))
                << sample.space << " point " << n << " value " << i;
        }
    }
}

// Moving the point by eps ds dPds changes s by eps and leaves t; moving it
// by eps dt dPdt changes t by eps (central differences). The sphere's and
// the cylinder's two directions are perpendicular.
TEST_F(TextureSpaceTest, DerivativesMatchFiniteDifferences)
{
    std::mt19937_64 random(7);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    // wraps marks the spaces whose s runs round an axis. Those get the perpendicularity check and
    // the filter that drops points too close to a place where a difference quotient means nothing.
    struct Differenced
    {
        const char *name;
        std::vector<Setting> settings;
        bool wraps;
    };
    const Differenced kSpaces[] = {
        {"z plane", {{"scale", Real(0.7)}}, false},
        {"x plane", {{"scale", Real(3)}}, false},
        {"spherical",
         {{"latitude scale", Real(1.5)},
          {"longitude scale", Real(0.8)},
          {"centre point", Point(0.2, -0.1, 0.3)},
          {"origin", Point(1, 1, 0)},
          {"axis direction", Vector(0.3, -0.5, 0.8)}},
         true},
        {"cylindrical",
         {{"scale around axis", Real(0.6)},
          {"scale along axis", Real(2.5)},
          {"centre point", Point(-0.3, 0.2, 0)},
          {"axis direction", Vector(-0.6, 0.2, 0.7)},
          {"origin", Point(0, 1, 1)}},
         true},
        {"arbitrary plane",
         {{"scale", Real(1.7)},
          {"aspect ratio", Real(0.4)},
          {"normal vector", Vector(0.2, 0.9, -0.3)},
          {"up", Vector(0.5, 0.1, 0.7)}},
         false},
    };
    // Small enough for the curvature of the sphere and the cylinder to stay within the tolerance,
    // and large enough that rounding in s and t, divided by 2e-6, does too.
    constexpr double kStep = 1e-6;
    for (const Differenced &space : kSpaces) {
        SCOPED_TRACE(space.name);
        LtShader s = Space(space.name);
        ASSERT_NE(s, nullptr);
        for (const Setting &setting : space.settings)
            ASSERT_EQ(Set(s, setting.name, setting.value), 0u) << setting.name;
        ASSERT_EQ(LiShaderReset(s), 0u);
        int checked = 0;
        for (int n = 0; n < 10000; ++n) {
            const double P[3] = {uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)}, N[3] = {0, 0, 1};
            SpaceGlobals at;
            Fill(at, P, N, 0, 0);
            Evaluate(s, &at.g);
            const RlShaderGlobals &g = at.g;
            // Perpendicularity is asserted before the filter and so holds for all 10,000 points,
            // near the axis too. The filter's 1.25 is 1 / 0.8, the full range of the sphere's t at
            // its "longitude scale" of 0.8, so it has to follow that setting. The same limits
            // apply to the cylinder, where the ones on t merely drop some points.
            if (space.wraps) {
                ASSERT_NEAR(g.dPds[0] * g.dPdt[0] + g.dPds[1] * g.dPdt[1] + g.dPds[2] * g.dPdt[2], 0, 1e-12)
                    << n;
                // Away from the axis, the poles and the seam of s.
                if (g.ds < 0.05 || g.dt < 0.05 || std::fabs(g.t) < 0.02 ||
                    std::fabs(std::fabs(g.t) - 1.25) < 0.02)
                    continue;
                // The value s reaches after a whole turn, the inverse of the scale round the axis:
                // 1 / 1.5 for the sphere and 1 / 0.6 for the cylinder. Both numbers repeat
                // settings from the table above and have to change with them.
                const double turn = std::string(space.name) == "spherical" ? 1 / 1.5 : 1 / 0.6;
                // A step across the seam would make s jump by a whole turn, and the quotient would
                // come out near 0.667 / 2e-6, about 333,000, instead of 1. The margin of 0.01 is
                // far wider than the step of 1e-6 in s.
                if (g.s < 0.01 || g.s > turn - 0.01)
                    continue;
            }
            ++checked;
            const double *directions[2] = {g.dPds, g.dPdt};
            const double lengths[2] = {g.ds, g.dt};
            // k = 0 moves along dPds and k = 1 along dPdt. The same index picks the coordinate
            // that should change, and 1 - k the one that should stay.
            for (int k = 0; k < 2; ++k) {
                double values[2][2];
                for (int side = 0; side < 2; ++side) {
                    // One step to each side of the point. With "z plane" at scale 0.7 the point
                    // moves by 0.7e-6 in x, s = x / 0.7 changes by 1e-6, and the quotient over
                    // both sides is 2e-6 / 2e-6 = 1.
                    const double e = side ? kStep : -kStep;
                    double moved[3];
                    for (int i = 0; i < 3; ++i)
                        moved[i] = P[i] + e * lengths[k] * directions[k][i];
                    SpaceGlobals there;
                    Fill(there, moved, N, 0, 0);
                    Evaluate(s, &there.g);
                    values[side][0] = there.g.s;
                    values[side][1] = there.g.t;
                }
                const double along = (values[1][k] - values[0][k]) / (2 * kStep);
                const double across = (values[1][1 - k] - values[0][1 - k]) / (2 * kStep);
                ASSERT_NEAR(along, 1, 1e-6) << n << (k ? " t" : " s");
                ASSERT_NEAR(across, 0, 1e-6) << n << (k ? " t" : " s");
            }
        }
        // Keeps the filter honest: if it dropped nearly everything, the loop would pass without
        // testing much. More than half of the points have to get through; for the planes, which
        // are not filtered, all do.
        EXPECT_GT(checked, 5000);
    }
}

} // namespace

namespace
{

// Arguments far from the shaded points (as documents may hold them): the
// part of a point off the axis comes out of rounding parallel to the axis,
// yet the derivative directions stay unit vectors and perpendicular to
// each other.
TEST_F(TextureSpaceTest, FarArgumentsKeepUnitDirections)
{
    // At 1e30 neighbouring doubles lie about 1.4e14 apart, so subtracting a centre of 1e30 from 3
    // gives -1e30 in each component and the point's own position is lost. That difference is
    // parallel to the axis (1, 1, 1), and whatever is left off the axis is rounding. A direction
    // made by normalising such a remainder need not be perpendicular to the axis.
    const struct
    {
        const char *space;
        std::vector<Setting> settings;
        double P[3];
    } kCases[] = {
        {"cylindrical",
         {{"axis direction", Vector(1, 1, 1)}, {"origin", Point(-1e30, 0, 11.25)}},
         {2.98022, 2.98022, 2.98022}},
        {"cylindrical",
         {{"axis direction", Vector(1, 1, 1)}, {"centre point", Point(1e30, 1e30, 1e30)}},
         {3, 3, 3}},
        // The origin far along the axis: what rounding leaves of its part
        // off the axis lies along the axis, so the reference half-plane
        // has no side of its own.
        {"cylindrical",
         {{"axis direction", Vector(1, 1, 1)}, {"origin", Point(1e30, 1e30, 1e30)}},
         {2.98022, 2.98022, 2.98022}},
        {"spherical",
         {{"axis direction", Vector(1, 1, 1)}, {"centre point", Point(1e30, 1e30, 1e30)}},
         {3, 3, 3}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.space);
        LtShader s = Space(c.space);
        ASSERT_NE(s, nullptr);
        for (const Setting &setting : c.settings)
            ASSERT_EQ(Set(s, setting.name, setting.value), 0u) << setting.name;
        ASSERT_EQ(LiShaderReset(s), 0u);
        SpaceGlobals globals;
        const double N[3] = {0, 0, 1};
        Fill(globals, c.P, N, 0, 0);
        Evaluate(s, &globals.g);
        for (const double *v : {globals.g.dPds, globals.g.dPdt})
            EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1, 1e-12);
        // Unit length alone would not be enough: two equal unit vectors would pass the loop above,
        // and only the dot product tells them apart.
        const double *ds = globals.g.dPds, *dt = globals.g.dPdt;
        EXPECT_NEAR(ds[0] * dt[0] + ds[1] * dt[1] + ds[2] * dt[2], 0, 1e-12);
        // Rounding decides where such a point falls, so no particular coordinate is expected, only
        // that neither the coordinates nor the lengths become infinite or NaN.
        EXPECT_TRUE(std::isfinite(globals.g.s) && std::isfinite(globals.g.t));
        EXPECT_TRUE(std::isfinite(globals.g.ds) && std::isfinite(globals.g.dt));
    }
}

} // namespace
