// The patterns on a lit floor against POV-Ray: the floor seen at a slant
// under a point and a parallel light, our point entry at fuzz 0 giving the
// colour the "phong" reflectance lights, POV-Ray's own brick and checker
// patterns, and the grid and diagonal written as POV-Ray function pigments
// (floor, select) under the same finish. The pictures are compared twice:
// lit by ambient light alone, where every pixel is a pattern colour, the
// two may differ in at most 1 % of their pixels (ImageMagick's count); lit
// by the lights, the mean colour over each pattern colour's pixels, away
// from its edges by 2 pixels, agrees within 2 % (5 % for a colour whose
// pixels hold the highlight).
#include "LightFixture.h"
#include "LiteFixture.h"
#include "PovHarness.h"
#include "PythonReference.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lishpro.h"
#include "lixform.h"
#include "si_noise.h"
#include "si_utils.h"
#include "xf_vars.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace
{

constexpr int kSide = 160;

struct LitCase
{
    const char *what;
    const char *shader;
    // Our two pattern colours' argument names and their values, each
    // channel whole in 8 bits so both pictures round alike.
    const char *first, *second;
    Colour a, b;
    // POV-Ray's pigment of the same pattern.
    std::string pigment;
    // Further arguments set on ours.
    std::vector<std::pair<const char *, double>> reals = {};
    // A solid pattern shown on a sphere instead of the floor.
    bool sphere = false;
};

class PovRayLitPattern : public LightTest
{
protected:
    // The mask cut-out's image textures and texture spaces need the driver
    // and transforms modules.
    void InstallMore() override
    {
        LightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    }
    void SetUp() override
    {
        LightTest::SetUp();
        ASSERT_EQ(RlTransformModuleInitialise(), 0u);
    }
    // The mask cut-out destroys its shader itself, before the transforms
    // its texture space uses end here.
    void TearDown() override
    {
        RlTransformModuleTerminate();
        LightTest::TearDown();
    }
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        const std::vector<ConstructorRun> lite = LiteRuns();
        runs.insert(runs.end(), lite.begin() + StandardRuns().size(), lite.end());
        return runs;
    }

    static PovScene Floor(bool lit, const std::string &pigment, bool sphere = false)
    {
        PovScene scene;
        scene.camera = {{0.3, 3.2, -3.4}, {0, 0, 0.3}, {0, 1, 0}, 55, kSide, kSide};
        PovMesh floor = PovFloor(0, 6);
        if (sphere) {
            scene.camera = {{0.4, 1.2, -3.6}, {0, 0, 0}, {0, 1, 0}, 40, kSide, kSide};
            floor = PovSphere({0.1, 0.05, 0.15}, 1.1, 96, 48);
        }
        floor.pigment = pigment;
        if (lit) {
            scene.ambient = {0.1, 0.1, 0.1};
            floor.finish = "ambient 0.1 diffuse 0.6 phong 0.5 phong_size 10";
            scene.lights = {{PovLight::Point, {-1.5, 3, -1}, {}, {0.7, 0.7, 0.7}},
                            {PovLight::Parallel, {3, 5, -2}, {0, 0, 0}, {0.4, 0.4, 0.4}}};
        } else {
            scene.ambient = {1, 1, 1};
            floor.finish = "ambient 1 diffuse 0";
        }
        scene.meshes.push_back(floor);
        return scene;
    }

    // Our picture of the floor: the pattern's point entry at (x, z), lit
    // through the phong reflectance when lights are given, else the
    // pattern colour itself.
    PovPicture Ours(const PovScene &scene, LtShader pattern, LtShader reflectance)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        auto entry = [](LtShader s) {
            return reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        };
        g->P = g->storageP;
        if (!reflectance)
            return PovTrace(scene, [&](const PovHit &hit) {
                g->s = hit.point[0];
                g->t = hit.point[2];
                for (int i = 0; i < 3; ++i)
                    g->P[i] = hit.point[i];
                entry(pattern)(LiShaderGetShaderPrototype(pattern), g, RlShaderGetDataFast(pattern));
                return PovVector{g->Co[0], g->Co[1], g->Co[2]};
            });
        RlShadingContext *context = RlShadingContextGet();
        return PovTrace(scene, [&](const PovHit &hit) {
            g->s = hit.point[0];
            g->t = hit.point[2];
            for (int i = 0; i < 3; ++i)
                g->P[i] = hit.point[i];
            entry(pattern)(LiShaderGetShaderPrototype(pattern), g, RlShaderGetDataFast(pattern));
            for (int i = 0; i < 3; ++i) {
                g->P[i] = hit.point[i];
                g->N[i] = hit.normal[i];
                g->unitI[i] = hit.incident[i];
            }
            RlLightGroupsClearEvaluated(context);
            entry(reflectance)(LiShaderGetShaderPrototype(reflectance), g, RlShaderGetDataFast(reflectance));
            return PovVector{g->Co[0], g->Co[1], g->Co[2]};
        });
    }

    // The pattern colour (0 or 1) a flat picture shows at each pixel, or
    // -1 for one nearer neither.
    static std::vector<int> Classes(const PovPicture &p, const Colour &a, const Colour &b)
    {
        std::vector<int> out(size_t(p.width) * p.height, -1);
        for (size_t i = 0; i < out.size(); ++i) {
            double da = 0, db = 0;
            for (int k = 0; k < 3; ++k) {
                da += std::fabs(p.rgb[i * 3 + k] - a[k]);
                db += std::fabs(p.rgb[i * 3 + k] - b[k]);
            }
            if (std::min(da, db) < 0.02)
                out[i] = da < db ? 0 : 1;
        }
        return out;
    }

    void Compare(const LitCase &c)
    {
        SCOPED_TRACE(c.what);
        LtShader pattern = Made(0x50001, c.shader);
        ASSERT_NE(pattern, nullptr);
        SetColourArg(pattern, c.first, c.a);
        SetColourArg(pattern, c.second, c.b);
        if (std::string(c.shader) != "wrapped checker" && !c.sphere) {
            ASSERT_EQ(SetReal(pattern, "fuzz", 0), 0u);
        }
        for (const auto &[name, value] : c.reals)
            ASSERT_EQ(SetReal(pattern, name, value), 0u) << name;
        ASSERT_EQ(LiShaderReset(pattern), 0u);

        // Flat: the masks.
        const PovScene flat = Floor(false, c.pigment, c.sphere);
        std::string folder, log;
        const PovPicture theirsFlat = PovRender(flat, &folder, &log);
        ASSERT_EQ(theirsFlat.width, kSide) << log;
        const PovPicture oursFlat = Ours(flat, pattern, nullptr);
        ASSERT_TRUE(PovWritePpm(theirsFlat, folder + "/theirs-flat.ppm"));
        ASSERT_TRUE(PovWritePpm(oursFlat, folder + "/ours-flat.ppm"));
        const long differing =
            PovCompareAbsoluteError(folder + "/theirs-flat.ppm", folder + "/ours-flat.ppm");
        EXPECT_GE(differing, 0);
        EXPECT_LE(differing, kSide * kSide / 100);
        std::printf("[ figures  ] %s: %ld of %d pixels differ under ambient light\n", c.what, differing,
                    kSide * kSide);
        PovRemoveFolder(folder);

        // Lit: the means inside the eroded masks.
        LtShader point = Light("point"), distant = Light("distant"), ambient = Light("ambient");
        ASSERT_NE(point, nullptr);
        ASSERT_NE(distant, nullptr);
        ASSERT_NE(ambient, nullptr);
        const PovScene lit = Floor(true, c.pigment, c.sphere);
        ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, -1.5, 3, -1)), 0u);
        ASSERT_EQ(SetReal(point, "intensity", 0.7), 0u);
        ASSERT_EQ(Set(distant, "location", Triple(LtTypePoint, 3, 5, -2)), 0u);
        ASSERT_EQ(Set(distant, "to", Triple(LtTypePoint, 0, 0, 0)), 0u);
        ASSERT_EQ(SetReal(distant, "intensity", 0.4), 0u);
        for (LtShader l : {point, distant, ambient})
            ASSERT_EQ(LiShaderReset(l), 0u);
        LtShader phong = Made(0x50002, "phong");
        ASSERT_NE(phong, nullptr);
        ASSERT_EQ(SetReal(phong, "diffuse factor", 0.6), 0u);
        ASSERT_EQ(LiShaderReset(phong), 0u);
        RlGenericReference *list = nullptr;
        for (LtShader l : {point, distant, ambient})
            list = list ? LiGenericReferenceAppend(list, LiGenericReferenceCreate(l))
                        : LiGenericReferenceCreate(l);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        ASSERT_EQ(RlReflectanceTermCallbackChoose(RlShadingContextGet()), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        for (int i = 0; i < 3; ++i)
            g->E[i] = lit.camera.location[i];
        LtNat32 flags = 0;
        ASSERT_EQ(LiLightShadingInitialise(0, &flags), 0u);
        const PovPicture oursLit = Ours(lit, pattern, phong);
        EXPECT_EQ(LiLightShadingTerminate(), 0u);
        ASSERT_EQ(LiLightListSet(nullptr), 0u);
        LiGenericReferenceDestroy(list, nullptr);
        const PovPicture theirsLit = PovRender(lit, &folder, &log);
        ASSERT_EQ(theirsLit.width, kSide) << log;

        const std::vector<int> ours = Classes(oursFlat, c.a, c.b), theirs = Classes(theirsFlat, c.a, c.b);
        for (int k = 0; k < 2; ++k) {
            double sumOurs[3] = {}, sumTheirs[3] = {}, peak = 0;
            long n = 0;
            for (int y = 2; y < kSide - 2; ++y)
                for (int x = 2; x < kSide - 2; ++x) {
                    bool inside = true;
                    for (int dy = -2; dy <= 2 && inside; ++dy)
                        for (int dx = -2; dx <= 2 && inside; ++dx) {
                            const size_t j = size_t(y + dy) * kSide + size_t(x + dx);
                            inside = ours[j] == k && theirs[j] == k;
                        }
                    if (!inside)
                        continue;
                    const size_t i = size_t(y) * kSide + size_t(x);
                    for (int ch = 0; ch < 3; ++ch) {
                        // Ours rounded to 8 bits, as POV-Ray's picture is.
                        const double v =
                            std::lround(std::fmin(1.0, std::fmax(0.0, double(oursLit.rgb[i * 3 + ch]))) *
                                        255) /
                            255.0;
                        sumOurs[ch] += v;
                        sumTheirs[ch] += theirsLit.rgb[i * 3 + ch];
                        peak = std::max(peak, double(theirsLit.rgb[i * 3 + ch]));
                    }
                    ++n;
                }
            ASSERT_GT(n, 400) << "colour " << k << " covers too little of the floor";
            // A colour whose pixels reach near white holds the highlight.
            const double bound = peak > 0.9 ? 0.05 : 0.02;
            for (int ch = 0; ch < 3; ++ch) {
                const double a = sumOurs[ch] / n, b = sumTheirs[ch] / n;
                EXPECT_NEAR(a, b, bound * b) << "colour " << k << " channel " << ch;
                std::printf("[ figures  ] %s colour %d channel %d: ours %.4f, POV-Ray %.4f over %ld pixels\n",
                            c.what, k, ch, a, b, n);
            }
        }
        if (HasFailure())
            std::printf("[ pictures ] kept in %s\n", folder.c_str());
        else
            PovRemoveFolder(folder);
    }
    void SetColourArg(LtShader s, const char *name, const Colour &c)
    {
        ASSERT_EQ(Set(s, name, Triple(LtTypeColour, c[0], c[1], c[2])), 0u) << name;
    }

    // The floor under ambient light alone in POV-Ray's pigment and in the
    // colour shade gives at each hit; the count of pixels that differ, or
    // -1 when a picture could not be made.
    long FlatDiffering(const std::string &pigment, const std::function<PovVector(const PovHit &)> &shade,
                       const char *what)
    {
        const PovScene flat = Floor(false, pigment);
        std::string folder, log;
        const PovPicture theirs = PovRender(flat, &folder, &log);
        if (theirs.width != kSide) {
            ADD_FAILURE() << log;
            return -1;
        }
        const PovPicture ours = PovTrace(flat, shade);
        long differing = -1;
        if (PovWritePpm(theirs, folder + "/theirs.ppm") && PovWritePpm(ours, folder + "/ours.ppm"))
            differing = PovCompareAbsoluteError(folder + "/theirs.ppm", folder + "/ours.ppm");
        std::printf("[ figures  ] %s: %ld of %d pixels differ\n", what, differing, kSide * kSide);
        if (differing < 0 || differing > kSide * kSide / 100)
            std::printf("[ pictures ] kept in %s\n", folder.c_str());
        else
            PovRemoveFolder(folder);
        return differing;
    }
};

const Colour kWarm{0.8, 0.4, 0.2}, kCool{0.2, 0.4, 0.6};

} // namespace

TEST_F(PovRayLitPattern, BrickMatchesPovRaysBrick)
{
    // POV-Ray's bricks lie in x and y with the mortar at the start of each
    // cell: turned so y runs along z, moved by half a joint so the joints
    // are centred on the cell edges as ours are, the depth long enough to
    // show no joint on the floor. Joints of 0.25 leave both colours wide
    // areas away from their edges.
    Compare({"brick",
             "wrapped brick",
             "brick colour",
             "mortar colour",
             kWarm,
             kCool,
             "brick rgb <0.2, 0.4, 0.6>, rgb <0.8, 0.4, 0.2> brick_size <1.25, 0.75, 100> mortar 0.25 "
             "translate <0.125, 0.125, 0.5> rotate x * 90",
             {{"mortar size", 0.25}}});
}

TEST_F(PovRayLitPattern, CheckerMatchesPovRaysChecker)
{
    Compare({"checker", "wrapped checker", "odd colour", "even colour", kWarm, kCool,
             "checker rgb <0.8, 0.4, 0.2>, rgb <0.2, 0.4, 0.6> scale 0.5"});
}

TEST_F(PovRayLitPattern, GridMatchesItsFunctionPigment)
{
    // Cells of 1 with a line of 0.2 centred on each cell edge.
    Compare({"grid", "wrapped grid", "grid colour", "background colour", kWarm, kCool,
             "function { select(max(abs(x - floor(x) - 0.5), abs(z - floor(z) - 0.5)) - 0.4, 1, 1, 0) } "
             "color_map { [0 rgb <0.8, 0.4, 0.2>] [1 rgb <0.2, 0.4, 0.6>] }"});
}

TEST_F(PovRayLitPattern, DiagonalMatchesItsFunctionPigment)
{
    // The position across the stripes is u - v, or 1 + u - v where u is
    // not above v; the stripe covers what lies below 0.4.
    const std::string u = "(x - floor(x))", v = "(z - floor(z))";
    const std::string delta = "select(" + u + " - " + v + ", 1 + " + u + " - " + v + ", 1 + " + u + " - " +
                              v + ", " + u + " - " + v + ")";
    Compare({"diagonal",
             "wrapped diagonal",
             "stripe colour",
             "background colour",
             kWarm,
             kCool,
             "function { select(" + delta +
                 " - 0.4, 0, 1, 1) } color_map { [0 rgb <0.8, 0.4, 0.2>] [1 rgb <0.2, "
                 "0.4, 0.6>] }",
             {{"width", 0.4}}});
}

TEST_F(PovRayLitPattern, CubesMatchPovRaysSolidChecker)
{
    // Cubes of half a repeat (1.00017 units at scale 1): the odd colour
    // where the cell indices sum odd, POV-Ray's second colour.
    Compare({"cubes",
             "cubes",
             "odd colour",
             "even colour",
             kWarm,
             kCool,
             "checker rgb <0.2, 0.4, 0.6>, rgb <0.8, 0.4, 0.2> scale 0.500085",
             {},
             true});
}

// The cut-outs' coverage on a white floor against POV-Ray's pigment made
// wholly transmitting where ours is cut away: the black background shows
// through both.
TEST_F(PovRayLitPattern, CutOutsMatchTransmittingPigments)
{
    const struct
    {
        const char *what, *shader;
        std::vector<std::pair<const char *, double>> reals;
        std::string pigment;
    } cases[] = {
        // One rectangle, scaled by 2 to [0.4, 1.4] x [0.2, 1.2].
        {"square",
         "wrapped square",
         {{"s min", 0.2},
          {"s max", 0.7},
          {"t min", 0.1},
          {"t max", 0.6},
          {"s fuzz", 0},
          {"t fuzz", 0},
          {"scale", 2}},
         "function { select(x - 0.4, 0, 1, select(x - 1.4, 1, 1, 0)) * select(z - 0.2, 0, 1, select(z - 1.2, "
         "1, "
         "1, 0)) } color_map { [0 rgb 1 transmit 1] [1 rgb 1] }"},
        // Opaque lines of 0.2 centred on the unit cells' edges.
        {"grid",
         "wrapped grid",
         {{"fuzz", 0}},
         "function { select(max(abs(x - floor(x) - 0.5), abs(z - floor(z) - 0.5)) - 0.4, 1, 1, 0) } "
         "color_map { [0 rgb 1] [1 rgb 1 transmit 1] }"},
        // Opaque where s and t lie in the same half of a unit.
        {"checker", "wrapped checker", {{"fuzz", 0}}, "checker rgb 1, rgb 1 transmit 1 scale 0.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader cut = Made(0x50003, c.shader);
        ASSERT_NE(cut, nullptr);
        for (const auto &[name, value] : c.reals)
            ASSERT_EQ(SetReal(cut, name, value), 0u) << name;
        ASSERT_EQ(LiShaderReset(cut), 0u);
        auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(cut)[0]);
        RlShaderGlobals *g = LiShaderGetGlobals();
        const long differing = FlatDiffering(
            c.pigment,
            [&](const PovHit &hit) {
                g->s = hit.point[0];
                g->t = hit.point[2];
                g->alpha = -1;
                entry(LiShaderGetShaderPrototype(cut), g, RlShaderGetDataFast(cut));
                return PovVector{g->alpha, g->alpha, g->alpha};
            },
            c.what);
        ASSERT_GE(differing, 0);
        EXPECT_LE(differing, kSide * kSide / 100);
    }
}

// The roof tiles against POV-Ray's image map of one repeat of our own
// pattern, laid at the extents the shader exports for baking: the tiles'
// layout repeats at those extents. The generator picks one of the two tile
// colours tile by tile, which no repeat holds, so both are one colour
// here; the sharp edges are compared.
TEST_F(PovRayLitPattern, RoofTilesRepeatAsTheirExportedExtents)
{
    LtShader roof = Made(0x50001, "wrapped roof tiles");
    ASSERT_NE(roof, nullptr);
    SetColourArg(roof, "tile colour 1", {0.6, 0.6, 0.6});
    SetColourArg(roof, "tile colour 2", {0.6, 0.6, 0.6});
    ASSERT_EQ(SetReal(roof, "fuzz", 0), 0u);
    ASSERT_EQ(LiShaderReset(roof), 0u);
    LtData maxS{}, maxT{};
    ASSERT_EQ(LiShaderGetArg(roof, "texture map max s", &maxS), 0u);
    ASSERT_EQ(LiShaderGetArg(roof, "texture map max t", &maxT), 0u);
    ASSERT_GT(maxS.value.d, 0);
    ASSERT_GT(maxT.value.d, 0);
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(roof)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();
    auto colourAt = [&](double s, double t) {
        g->s = s;
        g->t = t;
        entry(LiShaderGetShaderPrototype(roof), g, RlShaderGetDataFast(roof));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    };
    // One repeat at 600 pixels along s, the top row at the high t, looked
    // up without interpolation.
    const int w = 600, h = std::max(1, int(std::lround(w * maxT.value.d / maxS.value.d)));
    PovPicture tile;
    tile.width = w;
    tile.height = h;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const PovVector c = colourAt((i + 0.5) / w * maxS.value.d, (1 - (j + 0.5) / h) * maxT.value.d);
            tile.rgb.insert(tile.rgb.end(), {float(c[0]), float(c[1]), float(c[2])});
        }
    char folder[] = "/tmp/roofXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string image = std::string(folder) + "/tile.ppm";
    ASSERT_TRUE(PovWritePpm(tile, image));
    char extents[96];
    std::snprintf(extents, sizeof extents, "<%.17g, 1, %.17g>", maxS.value.d, maxT.value.d);
    const long differing = FlatDiffering(
        "image_map { ppm \"" + image + "\" gamma 1.0 } rotate x * 90 scale " + extents,
        [&](const PovHit &hit) { return colourAt(hit.point[0], hit.point[2]); }, "roof tiles");
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    ASSERT_GE(differing, 0);
    EXPECT_LE(differing, kSide * kSide / 100);
}

// The solid noise colours on the floor against POV-Ray's image map of our
// own pattern evaluated on the floor's plane: under ambient light the two
// pictures' RMSE stays below 1 % (what is left is the map's texels, 250 to
// a unit, against our colour at each pixel's hit), so the noise is laid in
// object space where the floor is.
TEST_F(PovRayLitPattern, SolidNoiseColoursMatchAnImageMapOfThemselves)
{
    for (const char *name : {"marble", "solid clouds", "simple wood"}) {
        SCOPED_TRACE(name);
        LtShader pattern = Made(0x50001, name);
        ASSERT_NE(pattern, nullptr);
        ASSERT_EQ(LiShaderReset(pattern), 0u);
        auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(pattern)[0]);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->P = g->storageP;
        auto colourAt = [&](double x, double z) {
            g->P[0] = x, g->P[1] = 0, g->P[2] = z;
            g->s = x, g->t = z;
            entry(LiShaderGetShaderPrototype(pattern), g, RlShaderGetDataFast(pattern));
            return PovVector{g->Co[0], g->Co[1], g->Co[2]};
        };
        // The visible floor, x and z in [-6, 6], at 3000 texels a side,
        // laid once by the image map (the top row at z = 6).
        const int n = 3000;
        const double half = 6;
        PovPicture map;
        map.width = map.height = n;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const PovVector c =
                    colourAt(-half + (i + 0.5) / n * 2 * half, half - (j + 0.5) / n * 2 * half);
                map.rgb.insert(map.rgb.end(), {float(c[0]), float(c[1]), float(c[2])});
            }
        char folder[] = "/tmp/solidXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string image = std::string(folder) + "/map.ppm";
        ASSERT_TRUE(PovWritePpm(map, image));
        const std::string pigment = "image_map { ppm \"" + image +
                                    "\" gamma 1.0 once } translate <-0.5, -0.5, 0> scale 12 rotate x * 90";
        std::string povFolder, log;
        const PovScene flat = Floor(false, pigment);
        const PovPicture theirs = PovRender(flat, &povFolder, &log);
        ASSERT_EQ(theirs.width, kSide) << log;
        const PovPicture ours =
            PovTrace(flat, [&](const PovHit &hit) { return colourAt(hit.point[0], hit.point[2]); });
        ASSERT_TRUE(PovWritePpm(theirs, povFolder + "/theirs.ppm"));
        ASSERT_TRUE(PovWritePpm(ours, povFolder + "/ours.ppm"));
        const double rmse = PovCompareRmse(povFolder + "/theirs.ppm", povFolder + "/ours.ppm");
        std::printf("[ figures  ] %s: RMSE %.5f under ambient light\n", name, rmse);
        EXPECT_GE(rmse, 0);
        EXPECT_LT(rmse, 0.01);
        if (HasFailure())
            std::printf("[ pictures ] kept in %s\n", povFolder.c_str());
        else
            PovRemoveFolder(povFolder);
        EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    }
}

// The mask cut-out on a white floor against POV-Ray's image map of the
// same mask as a PNG whose alpha is the mask, so that POV-Ray transmits
// where ours is cut away: the black background shows through both. The
// mask repeats over each unit square of (s, t), its first row at t = 0 as
// the kit's images lie. Pixels are kept or cut by coverage above or below
// one half; the pictures disagree on at most 1 % of them.
TEST_F(PovRayLitPattern, TheMaskCutOutMatchesAnImageMapsAlpha)
{
    constexpr LtNat32 kSize = 32;
    LtImage mask = LiImageCreate();
    ASSERT_NE(mask, nullptr);
    mask->width = mask->height = kSize;
    mask->depth = 24;
    ASSERT_EQ(LiImageAllocateData(mask), 0u);
    // A ring and a bar: neither symmetric across s nor across t.
    std::string pgm = "P5\n" + std::to_string(kSize) + " " + std::to_string(kSize) + "\n255\n";
    for (LtNat32 y = 0; y < kSize; ++y)
        for (LtNat32 x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize - 0.4, v = (y + 0.5) / kSize - 0.6,
                         r = std::sqrt(u * u + v * v);
            const bool kept = (r > 0.15 && r < 0.3) || (y < kSize / 8 && x > kSize / 2);
            const unsigned char c = kept ? 255 : 0;
            std::memset(mask->data + y * mask->stride + x * 3, c, 3);
            pgm += char(c);
        }
    LtShader cut = Made(0x50003, "wrapped mask");
    ASSERT_NE(cut, nullptr);
    LtData image{};
    image.type = LtTypeGenericPtr;
    image.value.ptr = mask;
    ASSERT_EQ(LiShaderSetArg(cut, "image", &image), 0u);
    ASSERT_EQ(SetReal(cut, "softness", 0), 0u);
    ASSERT_EQ(LiShaderReset(cut), 0u);
    char folder[] = "/tmp/maskcutXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string pgmFile = std::string(folder) + "/mask.pgm", png = std::string(folder) + "/mask.png";
    {
        std::ofstream out(pgmFile, std::ios::binary);
        out << pgm;
    }
    ASSERT_EQ(std::system(("convert -size " + std::to_string(kSize) + "x" + std::to_string(kSize) +
                           " xc:white \\( '" + pgmFile +
                           "' \\) -alpha off -compose CopyOpacity -composite PNG32:'" + png + "'")
                              .c_str()),
              0);
    const PovScene flat =
        Floor(false, "image_map { png \"" + png +
                         "\" gamma 1.0 } scale <1, -1, 1> translate <0, 1, 0> rotate x * 90");
    std::string povFolder, log;
    const PovPicture theirs = PovRender(flat, &povFolder, &log);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    ASSERT_EQ(theirs.width, kSide) << log;
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(cut)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();
    const PovPicture ours = PovTrace(flat, [&](const PovHit &hit) {
        g->s = hit.point[0];
        g->t = hit.point[2];
        g->alpha = -1;
        entry(LiShaderGetShaderPrototype(cut), g, RlShaderGetDataFast(cut));
        return PovVector{g->alpha, g->alpha, g->alpha};
    });
    long differing = 0, kept = 0;
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        const bool a = ours.rgb[i] > 0.5, b = theirs.rgb[i] > 0.5;
        kept += a;
        differing += a != b;
    }
    std::printf("[ figures  ] mask cut-out: %ld of %d pixels differ, %ld kept\n", differing, kSide * kSide,
                kept);
    EXPECT_GT(kept, kSide * kSide / 10);
    EXPECT_LE(differing, kSide * kSide / 100);
    if (HasFailure()) {
        PovWritePpm(ours, povFolder + "/ours.ppm");
        std::printf("[ pictures ] kept in %s\n", povFolder.c_str());
    } else {
        PovRemoveFolder(povFolder);
    }
    LiShaderDestroy(cut);
    made.erase(std::remove(made.begin(), made.end(), cut), made.end());
    LiImageDestroy(mask);
}

namespace
{

// The bent floors' patch: a square of kReliefHalf about the origin, seen
// closer than the patterns' floor, and the grid of its POV-Ray mesh.
constexpr double kReliefHalf = 1.6;
constexpr int kReliefGrid = 256;

struct ReliefPicture
{
    const char *what;
    const char *shader;
    double scale;
    // Arguments in the order relief_values.py reads them after the scale.
    std::vector<std::pair<const char *, double>> settings;
};

// The frame of the floor at (x, 0, z): s along x, t along -z, so that
// (dPds, dPdt, N) turns as (x, y, z) does.
const PovVector kFloorFrame[3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};

class PovRayBentFloor : public PovRayLitPattern
{
protected:
    // The patch bent by a displacement shader on the lit floor against
    // POV-Ray's 256 x 256 mesh2 of the patch whose vertex normals are the
    // outside reference's, (ns, nt, nN) in the floor's frame per vertex
    // (x, 0, z), under the plastic finish and the two lights; ours bends
    // the floor's normal through the shader's entries (the point entry
    // alone, or then the filtered one) at each hit. Pixels are parted by
    // our normal (partOf, -1 for none); the mean colour of each part, 2
    // pixels away from the others, agrees within 2 % (5 % where the
    // highlight lies), and at most 1 % of the pixels inside the parts
    // differ by more than 0.04 in a channel.
    void Compare(const char *what, LtShader bender, bool filtered,
                 const std::function<std::vector<double>(const std::vector<PovVector> &)> &reference,
                 const std::function<int(const double *)> &partOf, int parts)
    {
        SCOPED_TRACE(what);
        PovMesh patch;
        for (int j = 0; j < kReliefGrid; ++j)
            for (int i = 0; i < kReliefGrid; ++i)
                patch.vertices.push_back({-kReliefHalf + 2 * kReliefHalf * i / (kReliefGrid - 1), 0,
                                          -kReliefHalf + 2 * kReliefHalf * j / (kReliefGrid - 1)});
        const std::vector<double> normals = reference(patch.vertices);
        ASSERT_EQ(normals.size(), 3 * patch.vertices.size());
        // POV-Ray draws a triangle whose three vertex normals are equal
        // (within its tolerance; a millionth apart still is) as flat, with
        // its face's normal: neighbouring vertices' normals are set a
        // thousandth apart, so that every triangle keeps its own.
        for (size_t v = 0; v < patch.vertices.size(); ++v) {
            PovVector n{};
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 3; ++i)
                    n[i] += normals[3 * v + k] * kFloorFrame[k][i];
            n[0] += v % 2 ? 1e-3 : -1e-3;
            patch.normals.push_back(n);
        }
        for (int j = 0; j + 1 < kReliefGrid; ++j)
            for (int i = 0; i + 1 < kReliefGrid; ++i) {
                const int a = j * kReliefGrid + i, b = a + 1, d = a + kReliefGrid, e = d + 1;
                patch.faces.push_back({a, b, e});
                patch.faces.push_back({a, e, d});
            }
        patch.colour = {0.8, 0.6, 0.4};
        patch.finish = "ambient 0.1 diffuse 0.6 phong 0.5 phong_size 10";

        PovScene lit;
        lit.camera = {{0.2, 2.0, -2.2}, {0, 0, 0.1}, {0, 1, 0}, 50, kSide, kSide};
        lit.ambient = {0.1, 0.1, 0.1};
        lit.lights = {{PovLight::Point, {-1.5, 3, -1}, {}, {0.7, 0.7, 0.7}},
                      {PovLight::Parallel, {3, 5, -2}, {0, 0, 0}, {0.4, 0.4, 0.4}}};
        lit.meshes.push_back(patch);

        LtShader point = Light("point"), distant = Light("distant"), ambient = Light("ambient");
        ASSERT_NE(point, nullptr);
        ASSERT_NE(distant, nullptr);
        ASSERT_NE(ambient, nullptr);
        ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, -1.5, 3, -1)), 0u);
        ASSERT_EQ(SetReal(point, "intensity", 0.7), 0u);
        ASSERT_EQ(Set(distant, "location", Triple(LtTypePoint, 3, 5, -2)), 0u);
        ASSERT_EQ(Set(distant, "to", Triple(LtTypePoint, 0, 0, 0)), 0u);
        ASSERT_EQ(SetReal(distant, "intensity", 0.4), 0u);
        for (LtShader l : {point, distant, ambient})
            ASSERT_EQ(LiShaderReset(l), 0u);
        LtShader phong = Made(0x50002, "phong");
        ASSERT_NE(phong, nullptr);
        ASSERT_EQ(SetReal(phong, "diffuse factor", 0.6), 0u);
        ASSERT_EQ(LiShaderReset(phong), 0u);
        RlGenericReference *list = nullptr;
        for (LtShader l : {point, distant, ambient})
            list = list ? LiGenericReferenceAppend(list, LiGenericReferenceCreate(l))
                        : LiGenericReferenceCreate(l);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        ASSERT_EQ(RlReflectanceTermCallbackChoose(RlShadingContextGet()), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        g->Pw = g->storagePw;
        g->dPds = g->storageDPds;
        g->dPdt = g->storageDPdt;
        for (int i = 0; i < 3; ++i)
            g->E[i] = lit.camera.location[i];
        LtNat32 flags = 0;
        ASSERT_EQ(LiLightShadingInitialise(0, &flags), 0u);
        LtFunc *entries = RlShaderGetEvaluationPair(bender);
        ASSERT_NE(entries, nullptr);
        double bent[3] = {};
        // The floor's frame at (x, 0, z) bent by the shader: answers the
        // part of the normal it leaves.
        auto bend = [&](double x, double z) {
            g->P[0] = x, g->P[1] = 0, g->P[2] = z;
            std::copy_n(g->P, 3, g->Pw);
            std::fill(std::begin(g->vertexOffsets), std::end(g->vertexOffsets), -1);
            g->textureOrientation[0] = g->textureOrientation[1] = 0;
            for (int entry = 0; entry < (filtered ? 2 : 1); ++entry) {
                for (int i = 0; i < 3; ++i) {
                    g->dPds[i] = kFloorFrame[0][i];
                    g->dPdt[i] = kFloorFrame[1][i];
                    g->N[i] = kFloorFrame[2][i];
                }
                g->s = x;
                g->t = -z;
                reinterpret_cast<RlStEvaluateFunc>(entries[entry])(LiShaderGetShaderPrototype(bender), g,
                                                                   RlShaderGetDataFast(bender));
            }
            // The normal in the floor's frame.
            for (int k = 0; k < 3; ++k)
                bent[k] =
                    g->N[0] * kFloorFrame[k][0] + g->N[1] * kFloorFrame[k][1] + g->N[2] * kFloorFrame[k][2];
            return partOf(bent);
        };
        // At the mesh's vertices ours and the reference agree but where a
        // vertex falls on a seam of the relief or the image.
        long astray = 0;
        for (size_t v = 0; v < patch.vertices.size(); ++v) {
            bend(patch.vertices[v][0], patch.vertices[v][2]);
            double off = 0;
            for (int k = 0; k < 3; ++k)
                off = std::max(off, std::fabs(bent[k] - normals[3 * v + k]));
            astray += off > 1e-9;
        }
        std::printf("[ figures  ] %s: %ld of %zu vertex normals differ from the reference's\n", what, astray,
                    patch.vertices.size());
        EXPECT_LE(astray, long(patch.vertices.size() / 100));
        RlShadingContext *context = RlShadingContextGet();
        auto reflect = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(phong)[0]);
        // Ours traces the patch as the two triangles it is: the shader only
        // bends its normals.
        PovScene square = lit;
        square.meshes = {PovFloor(0, kReliefHalf)};
        const PovPicture ours = PovTrace(square, [&](const PovHit &hit) {
            bend(hit.point[0], hit.point[2]);
            for (int i = 0; i < 3; ++i) {
                g->unitI[i] = hit.incident[i];
                g->Co[i] = patch.colour[i];
            }
            RlLightGroupsClearEvaluated(context);
            reflect(LiShaderGetShaderPrototype(phong), g, RlShaderGetDataFast(phong));
            return PovVector{g->Co[0], g->Co[1], g->Co[2]};
        });
        EXPECT_EQ(LiLightShadingTerminate(), 0u);
        ASSERT_EQ(LiLightListSet(nullptr), 0u);
        LiGenericReferenceDestroy(list, nullptr);
        // Each pixel's part, from where its ray meets the floor.
        std::vector<int> part(size_t(kSide) * kSide, -1);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const PovVector d = PovCameraRay(lit.camera, x, y);
                if (!(d[1] < 0))
                    continue;
                const double k = -lit.camera.location[1] / d[1];
                const double px = lit.camera.location[0] + k * d[0], pz = lit.camera.location[2] + k * d[2];
                if (std::fabs(px) < kReliefHalf && std::fabs(pz) < kReliefHalf)
                    part[size_t(y) * kSide + x] = bend(px, pz);
            }

        std::string folder, log;
        const PovPicture theirs = PovRender(lit, &folder, &log);
        ASSERT_EQ(theirs.width, kSide) << log;
        long inside = 0, differing = 0;
        int shown = 0;
        for (int k = 0; k < parts; ++k) {
            double sumOurs[3] = {}, sumTheirs[3] = {}, peak = 0;
            long n = 0;
            for (int y = 2; y < kSide - 2; ++y)
                for (int x = 2; x < kSide - 2; ++x) {
                    bool away = true;
                    for (int dy = -2; dy <= 2 && away; ++dy)
                        for (int dx = -2; dx <= 2 && away; ++dx)
                            away = part[size_t(y + dy) * kSide + size_t(x + dx)] == k;
                    if (!away)
                        continue;
                    const size_t i = size_t(y) * kSide + size_t(x);
                    double worst = 0;
                    for (int ch = 0; ch < 3; ++ch) {
                        // Ours rounded to 8 bits, as POV-Ray's picture is.
                        const double v =
                            std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i * 3 + ch]))) * 255) /
                            255.0;
                        sumOurs[ch] += v;
                        sumTheirs[ch] += theirs.rgb[i * 3 + ch];
                        peak = std::max(peak, double(theirs.rgb[i * 3 + ch]));
                        worst = std::max(worst, std::fabs(v - theirs.rgb[i * 3 + ch]));
                    }
                    ++n;
                    differing += worst > 0.04;
                }
            inside += n;
            // A part may show too little to weigh (the knurl's pyramids
            // leave hardly any floor flat).
            if (n < 400)
                continue;
            ++shown;
            const double bound = peak > 0.9 ? 0.05 : 0.02;
            for (int ch = 0; ch < 3; ++ch) {
                const double a = sumOurs[ch] / n, b = sumTheirs[ch] / n;
                EXPECT_NEAR(a, b, bound * b) << "part " << k << " channel " << ch;
                std::printf("[ figures  ] %s part %d channel %d: ours %.4f, POV-Ray %.4f over %ld pixels\n",
                            what, k, ch, a, b, n);
            }
        }
        EXPECT_GE(shown, 1) << "no part covers enough of the patch";
        std::printf("[ figures  ] %s: %ld of %ld pixels inside the parts differ by more than 0.04\n", what,
                    differing, inside);
        EXPECT_LE(differing, inside / 100);
        if (HasFailure()) {
            PovWritePpm(ours, folder + "/ours.ppm");
            PovWritePpm(theirs, folder + "/theirs.ppm");
            std::printf("[ pictures ] kept in %s\n", folder.c_str());
        } else {
            PovRemoveFolder(folder);
        }
    }
};

} // namespace

// The machined reliefs against a mesh of numpy's normals of their height
// formulas (relief_values.py), parted into the flat floor and the bent
// faces.
TEST_F(PovRayBentFloor, ReliefsMatchAMeshOfNumpysNormals)
{
    const ReliefPicture cases[] = {
        {"tread plate", "wrapped tread plate", 1.0, {{"radius", 0.4}, {"amplitude", 0.3}, {"blend", 0.2}}},
        {"knurl", "wrapped knurl", 0.5, {{"blend", 0.1}, {"amplitude", 0.2}}},
        {"dimple",
         "wrapped dimple",
         0.5,
         {{"separation", 1.0}, {"radius", 0.4}, {"centre depth", 0.2}, {"blend", 0.3}}},
    };
    for (const ReliefPicture &c : cases) {
        LtShader relief = Made(0x50004, c.shader);
        ASSERT_NE(relief, nullptr);
        ASSERT_EQ(SetReal(relief, "scale", c.scale), 0u);
        std::string header = c.shader;
        std::replace(header.begin(), header.end(), ' ', '_');
        char text[96];
        std::snprintf(text, sizeof text, " %.17g", c.scale);
        header += text;
        for (const auto &[name, value] : c.settings) {
            ASSERT_EQ(SetReal(relief, name, value), 0u) << name;
            std::snprintf(text, sizeof text, " %.17g", value);
            header += text;
        }
        ASSERT_EQ(LiShaderReset(relief), 0u);
        auto numpy = [&](const std::vector<PovVector> &vertices) {
            std::string input = header + "\n";
            for (const PovVector &v : vertices) {
                std::snprintf(text, sizeof text, "%.17g %.17g\n", v[0], -v[2]);
                input += text;
            }
            input += "end\n";
            // Height and normal per vertex: the normal kept.
            const std::vector<double> answers = PythonReference("relief_values.py", input);
            std::vector<double> normals;
            for (size_t i = 0; i + 3 < answers.size(); i += 4)
                normals.insert(normals.end(), {answers[i + 1], answers[i + 2], answers[i + 3]});
            return normals;
        };
        Compare(
            c.what, relief, true, numpy,
            [](const double *n) { return std::fabs(n[0]) < 1e-12 && std::fabs(n[1]) < 1e-12 ? 0 : 1; }, 2);
    }
}

// The bump and height maps of a grey image of pyramids against a mesh of
// numpy's normals of the same image's gradients (bump_values.py): each
// facet of a pyramid slopes evenly, so the normals part into the four
// facets, read at the nearest texel as the point entry samples.
TEST_F(PovRayBentFloor, BumpAndHeightMapsMatchAMeshOfNumpysNormals)
{
    // 64 x 32 texels, two pyramids across and one down: the levels rise
    // by 4 a texel towards each pyramid's top, a slope of 2 gradient steps.
    constexpr LtNat32 kWidth = 64, kHeight = 32;
    LtImage image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    image->width = kWidth;
    image->height = kHeight;
    image->depth = 24;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    std::string levels;
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth; ++x) {
            const int dx = std::abs(int(x % 32) - 16), dy = std::abs(int(y) - 16);
            const int level = 4 * (16 - std::max(dx, dy)) + 60;
            // A grey whose weighted sum rounds below its level gets one
            // more in blue, so that every level is its own luminance and
            // the facets slope evenly.
            unsigned char *p = image->data + y * image->stride + x * 3;
            p[0] = p[1] = p[2] = static_cast<unsigned char>(level);
            if (std::floor(0.299 * level + 0.587 * level + 0.114 * level) < level)
                p[2] = static_cast<unsigned char>(level + 1);
            for (int k = 0; k < 3; ++k)
                levels += std::to_string(p[k]) + " ";
        }
    const struct
    {
        const char *what, *shader;
        double scale, aspect, amplitude, depth;
    } cases[] = {
        {"bump map", "wrapped bump map", 1.2, 1.5, 0.08, 1},
        {"height map", "wrapped height map", 0.8, 1, 0.05, 1.25},
    };
    for (const auto &c : cases) {
        LtShader map = Made(0x50004, c.shader);
        ASSERT_NE(map, nullptr);
        LtData pointer{};
        pointer.type = LtTypeGenericPtr;
        pointer.value.ptr = image;
        ASSERT_EQ(LiShaderSetArg(map, "image", &pointer), 0u);
        ASSERT_EQ(SetReal(map, "scale", c.scale), 0u);
        ASSERT_EQ(SetReal(map, "amplitude", c.amplitude), 0u);
        if (c.aspect != 1) {
            ASSERT_EQ(SetReal(map, "aspect ratio", c.aspect), 0u);
        }
        if (c.depth != 1) {
            ASSERT_EQ(SetReal(map, "depth scale", c.depth), 0u);
        }
        ASSERT_EQ(LiShaderReset(map), 0u);
        auto numpy = [&](const std::vector<PovVector> &vertices) {
            char text[160];
            std::snprintf(text, sizeof text, "%u %u %.17g %.17g %.17g\n", kWidth, kHeight, c.scale * c.aspect,
                          c.scale, c.amplitude * c.depth);
            std::string input = text + levels + "\n";
            for (const PovVector &v : vertices) {
                std::snprintf(text, sizeof text, "%.17g %.17g\n", v[0], -v[2]);
                input += text;
            }
            return PythonReference("bump_values.py", input);
        };
        // The facets by the signs of the slopes; a normal on neither axis
        // alone (a pyramid's diagonal or top) belongs to none.
        auto facet = [](const double *n) {
            const bool s = std::fabs(n[0]) > 1e-9, t = std::fabs(n[1]) > 1e-9;
            if (s == t)
                return -1;
            return s ? (n[0] > 0 ? 0 : 1) : (n[1] > 0 ? 2 : 3);
        };
        Compare(c.what, map, false, numpy, facet, 4);
        LiShaderDestroy(map);
        made.erase(std::remove(made.begin(), made.end(), map), made.end());
    }
    LiImageDestroy(image);
}

// The wrapped rough relief against a mesh of numpy's normals of its
// creased noise heights (rough_values.py, given the kit's noise at each
// vertex and its two neighbours 0.01 away in the noise's space), the whole
// patch one part.
TEST_F(PovRayBentFloor, TheWrappedRoughReliefMatchesAMeshOfNumpysNormals)
{
    LtShader rough = Made(0x50004, "wrapped rough");
    ASSERT_NE(rough, nullptr);
    // Noise cells some 1.6 units across and three octaves, so the finest
    // crease spans a score of the mesh's vertices.
    ASSERT_EQ(SetReal(rough, "scale", 16), 0u);
    ASSERT_EQ(SetReal(rough, "amplitude", 0.06), 0u);
    LtData detail{};
    detail.type = LtTypeInt32;
    detail.value.i32 = 3;
    ASSERT_EQ(LiShaderSetArg(rough, "detail", &detail), 0u);
    ASSERT_EQ(LiShaderReset(rough), 0u);
    LtData slot{};
    ASSERT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(rough), kRlStUniform, 0, &slot), 0u);
    const double k = slot.value.d;
    ASSERT_EQ(k, 10.0 / 16);
    auto numpy = [&](const std::vector<PovVector> &vertices) {
        std::string input = "wrapped 0.06 3 1\n";
        char text[40];
        for (const PovVector &v : vertices) {
            const double x = k * v[0], y = -k * v[2];
            for (const auto &[dx, dy] : {std::pair{0.0, 0.0}, std::pair{0.01, 0.0}, std::pair{0.0, 0.01}}) {
                double px = x + dx, py = y + dy;
                for (int octave = 0; octave < 3; ++octave, px *= 2, py *= 2) {
                    std::snprintf(text, sizeof text, "%.17g ", LiNoise2(px, py));
                    input += text;
                }
            }
            input += "\n";
        }
        input += "end\n";
        // Height and normal per vertex: the normal kept.
        const std::vector<double> answers = PythonReference("rough_values.py", input);
        std::vector<double> normals;
        for (size_t i = 0; i + 3 < answers.size(); i += 4)
            normals.insert(normals.end(), {answers[i + 1], answers[i + 2], answers[i + 3]});
        return normals;
    };
    Compare(
        "wrapped rough", rough, false, numpy, [](const double *) { return 0; }, 1);
}

// The solid rough and casting reliefs against a mesh of numpy's normals of
// their heights (rough_values.py's normal blocks, given the kit's noise at
// each vertex and at the two points the kit's normal reads a step back
// along s and t), the whole patch one part.
TEST_F(PovRayBentFloor, TheSolidRoughAndCastingReliefsMatchAMeshOfNumpysNormals)
{
    const struct
    {
        const char *what, *shader;
        // k, the noise's frequency; the dents' frequency (0 for none).
        double k, dents;
        std::vector<std::pair<const char *, double>> reals;
        LtInt32 detail;
        const char *header;
    } cases[] = {
        {"rough", "rough", 10.0 / 16, 0, {{"scale", 16}, {"amplitude", 0.03}}, 3, "rough 0.03 3 1"},
        {"casting",
         "casting",
         1 / 1.6,
         1.0,
         {{"scale", 1.6},
          {"casting amplitude", 0.15},
          {"dented amplitude", 0.2},
          {"dented scale", 1},
          {"dented threshold", 0.7}},
         3,
         "casting 0.15 0.2 0.7 3"},
    };
    for (const auto &c : cases) {
        LtShader relief = Made(0x50004, c.shader);
        ASSERT_NE(relief, nullptr);
        for (const auto &[name, value] : c.reals)
            ASSERT_EQ(SetReal(relief, name, value), 0u) << name;
        LtData detail{};
        detail.type = LtTypeInt32;
        detail.value.i32 = c.detail;
        ASSERT_EQ(LiShaderSetArg(relief, "detail", &detail), 0u);
        ASSERT_EQ(LiShaderReset(relief), 0u);
        LtData slot{};
        ASSERT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(relief), kRlStUniform, 0, &slot), 0u);
        ASSERT_DOUBLE_EQ(slot.value.d, c.k) << c.what;
        // The kit's normal step: a fiftieth of the pixel, within its limits.
        const double size = RlShadePixelSize(RlShadingContextGet(), LiShaderGetGlobals());
        const double step = std::clamp(std::isfinite(size) ? 0.02 * size : 0.01, 0.0001, 0.01);
        auto numpy = [&](const std::vector<PovVector> &vertices) {
            char text[64];
            std::snprintf(text, sizeof text, " %.17g\n", step);
            std::string input = std::string("normal ") + c.header + text;
            for (const PovVector &v : vertices) {
                // The floor's normal is +y: the kit steps back along s (-x)
                // and along t (+z).
                const double p[3] = {c.k * v[0], 0, c.k * v[2]};
                for (const auto &[dx, dz] :
                     {std::pair{0.0, 0.0}, std::pair{-step, 0.0}, std::pair{0.0, step}}) {
                    double q[3] = {p[0] + dx, p[1], p[2] + dz};
                    const double dent[3] = {c.dents * q[0] + 100, c.dents * q[1] + 200, c.dents * q[2] + 300};
                    for (int octave = 0; octave < c.detail; ++octave) {
                        std::snprintf(text, sizeof text, "%.17g ", LiNoise3(q));
                        input += text;
                        for (double &x : q)
                            x *= 2;
                    }
                    if (c.dents > 0) {
                        std::snprintf(text, sizeof text, "%.17g ", LiNoise3(dent));
                        input += text;
                    }
                }
                input += "\n";
            }
            input += "end\n";
            return PythonReference("rough_values.py", input);
        };
        Compare(
            c.what, relief, false, numpy, [](const double *) { return 0; }, 1);
    }
}

namespace
{

// The bent floor with the pro reliefs registered too.
class PovRayLeatherFloor : public PovRayBentFloor
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = PovRayBentFloor::Runs();
        runs.push_back({"wrapped leather", rls_wrapped_leather_displacemen});
        runs.push_back({"leather", rls_leather_displacement});
        return runs;
    }
};

} // namespace

// The wrapped leather's cells against a mesh of normals numpy and scipy
// work from the same feature points: the border distance of the two
// nearest (cKDTree), the plateau's two-quadratic ramp over it, and the
// normal of the heights 0.01 apart in s and t, the noise terms off. The
// whole patch is one part.
TEST_F(PovRayLeatherFloor, TheWrappedLeatherMatchesAMeshOfScipysCells)
{
    LtShader leather = Made(0x50004, "wrapped leather");
    ASSERT_NE(leather, nullptr);
    constexpr double kScale = 0.4, kAmplitude = 0.06, kLow = -0.4, kHigh = 0.3;
    for (const auto &[name, value] : {std::pair{"rough amplitude", 0.0}, std::pair{"curve amplitude", 0.0},
                                      std::pair{"fold amplitude", 0.0}, std::pair{"scale", kScale},
                                      std::pair{"cell amplitude", kAmplitude}, std::pair{"smooth min", kLow},
                                      std::pair{"smooth max", kHigh}})
        ASSERT_EQ(SetReal(leather, name, value), 0u) << name;
    ASSERT_EQ(LiShaderReset(leather), 0u);
    LtData table{};
    ASSERT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(leather), kRlStUniform, 0, &table), 0u);
    ASSERT_NE(table.value.ptr, nullptr);
    auto scipy = [&](const std::vector<PovVector> &vertices) {
        // The patch spans s and t in [-1.6, 1.6], cells -4 to 4 at this
        // scale: the feature points of cells -7 to 7 cover every query's
        // two nearest.
        std::string program = "import numpy as np\nfrom scipy.spatial import cKDTree\npoints = np.array([";
        char text[96];
        for (int X = -7; X <= 7; ++X)
            for (int Y = -7; Y <= 7; ++Y) {
                double q[2];
                RlWrappedLeatherFeaturePoint(X, Y, table.value.ptr, q);
                std::snprintf(text, sizeof text, "[%.17g,%.17g],", q[0], q[1]);
                program += text;
            }
        program += "])\nst = np.array([";
        for (const PovVector &v : vertices) {
            std::snprintf(text, sizeof text, "[%.17g,%.17g],", v[0], -v[2]);
            program += text;
        }
        char settings[160];
        std::snprintf(settings, sizeof settings,
                      "])\nscale, amplitude, low, high = %.17g, %.17g, %.17g, %.17g\n", kScale, kAmplitude,
                      kLow, kHigh);
        program += settings;
        program += R"(tree = cKDTree(points)
def height(q):
    d, _ = tree.query(q / scale, k=2)
    r = np.clip((d[:, 1] - d[:, 0] - low) / (high - low), 0, 1)
    ramp = np.where(r <= 0.5, 2 * r * r, 1 - 2 * (1 - r) * (1 - r))
    return ramp * amplitude * scale
h0 = height(st)
ds = height(st + [0.01, 0]) - h0
dt = height(st + [0, 0.01]) - h0
n = np.cross(np.stack([np.full_like(ds, 0.01), np.zeros_like(ds), ds], 1),
             np.stack([np.zeros_like(dt), np.full_like(dt, 0.01), dt], 1))
n /= np.linalg.norm(n, axis=1)[:, None]
flat = (ds == 0) & (dt == 0)
n[flat] = [0, 0, 1]
for row in n:
    print("%.17g %.17g %.17g" % tuple(row))
)";
        char folder[] = "/tmp/leatherfloorXXXXXX";
        std::vector<double> normals;
        if (!mkdtemp(folder))
            return normals;
        const std::string in = std::string(folder) + "/cells.py", out = std::string(folder) + "/normals.txt";
        std::ofstream(in) << program;
        if (std::system(("/usr/bin/python3 " + in + " > " + out).c_str()) == 0) {
            std::ifstream file(out);
            for (double v; file >> v;)
                normals.push_back(v);
        }
        std::remove(in.c_str());
        std::remove(out.c_str());
        rmdir(folder);
        return normals;
    };
    Compare(
        "wrapped leather", leather, false, scipy, [](const double *) { return 0; }, 1);
}

// The solid leather's cells against a mesh of normals numpy and scipy work
// from the same feature points (the kit's permutation and jitter placed in
// each cell): the three nearest (cKDTree), the border distance as the
// nearer of the two neighbours' distance differences over the sine of
// their direction from the surface's normal, the plateau's ramp over it,
// and the normal of the heights the kit's normal reads a step back along s
// and t; the noise terms off. The whole patch is one part.
TEST_F(PovRayLeatherFloor, TheSolidLeatherMatchesAMeshOfScipysCells)
{
    LtShader leather = Made(0x50004, "leather");
    ASSERT_NE(leather, nullptr);
    constexpr double kScale = 0.8, kAmplitude = 0.06, kLow = -0.4, kHigh = 0.3;
    for (const auto &[name, value] : {std::pair{"rough amplitude", 0.0}, std::pair{"curve amplitude", 0.0},
                                      std::pair{"fold amplitude", 0.0}, std::pair{"scale", kScale},
                                      std::pair{"cell amplitude", kAmplitude}, std::pair{"smooth min", kLow},
                                      std::pair{"smooth max", kHigh}})
        ASSERT_EQ(SetReal(leather, name, value), 0u) << name;
    ASSERT_EQ(LiShaderReset(leather), 0u);
    LtData table{};
    ASSERT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(leather), kRlStUniform, 0, &table), 0u);
    ASSERT_NE(table.value.ptr, nullptr);
    const int *perm = RlLeatherPermutation(table.value.ptr);
    const double *jitter = RlLeatherJitter(table.value.ptr);
    ASSERT_NE(perm, nullptr);
    ASSERT_NE(jitter, nullptr);
    // The kit's normal step: a fiftieth of the pixel, within its limits.
    const double size = RlShadePixelSize(RlShadingContextGet(), LiShaderGetGlobals());
    const double step = std::clamp(std::isfinite(size) ? 0.02 * size : 0.01, 0.0001, 0.01);
    auto scipy = [&](const std::vector<PovVector> &vertices) {
        // The patch spans cells -2 to 2 across and the floor lies in cell
        // row 0 upwards: cells -7 to 7 across and -3 to 3 up hold every
        // query's three nearest.
        std::string program = "import numpy as np\nfrom scipy.spatial import cKDTree\npoints = np.array([";
        char text[128];
        for (int X = -7; X <= 7; ++X)
            for (int Y = -3; Y <= 3; ++Y)
                for (int Z = -7; Z <= 7; ++Z) {
                    const int k = perm[(X + perm[(Y + perm[Z & 0xFF]) & 0xFF]) & 0xFF];
                    std::snprintf(text, sizeof text, "[%.17g,%.17g,%.17g],", X + jitter[k], Y + jitter[k + 1],
                                  Z + jitter[k + 2]);
                    program += text;
                }
        program += "])\nworld = np.array([";
        for (const PovVector &v : vertices) {
            std::snprintf(text, sizeof text, "[%.17g,0,%.17g],", v[0], v[2]);
            program += text;
        }
        char settings[200];
        std::snprintf(settings, sizeof settings,
                      "])\nscale, amplitude, low, high, step = %.17g, %.17g, %.17g, %.17g, %.17g\n", kScale,
                      kAmplitude, kLow, kHigh, step);
        program += settings;
        program += R"(tree = cKDTree(points)
normal = np.array([0.0, 1.0, 0.0])
def height(q):
    p = q / scale
    d, i = tree.query(p, k=3)
    e = np.full(len(p), 1e20)
    for k in (1, 2):
        u = points[i[:, 0]] - points[i[:, k]]
        c = (u @ normal) / np.linalg.norm(u, axis=1)
        sigma = np.sqrt(np.maximum(0.0, 1 - c * c))
        ek = np.where(sigma < 1e-6, 1e20, (d[:, k] - d[:, 0]) / np.maximum(sigma, 1e-300))
        e = np.minimum(e, ek)
    r = np.clip((e - low) / (high - low), 0, 1)
    ramp = np.where(r <= 0.5, 2 * r * r, 1 - 2 * (1 - r) * (1 - r))
    return ramp * amplitude * scale
# The floor's normal is +y: the kit steps back along s (-x) and t (+z).
h0 = height(world)
ds = (height(world + [-step, 0, 0]) - h0) / step
dt = (height(world + [0, 0, step]) - h0) / step
n = np.stack([ds, dt, np.ones_like(ds)], 1)
n /= np.linalg.norm(n, axis=1)[:, None]
for row in n:
    print("%.17g %.17g %.17g" % tuple(row))
)";
        char folder[] = "/tmp/leatherfloorXXXXXX";
        std::vector<double> normals;
        if (!mkdtemp(folder))
            return normals;
        const std::string in = std::string(folder) + "/cells.py", out = std::string(folder) + "/normals.txt";
        std::ofstream(in) << program;
        if (std::system(("/usr/bin/python3 " + in + " > " + out).c_str()) == 0) {
            std::ifstream file(out);
            for (double v; file >> v;)
                normals.push_back(v);
        }
        std::remove(in.c_str());
        std::remove(out.c_str());
        rmdir(folder);
        return normals;
    };
    Compare(
        "leather", leather, false, scipy, [](const double *) { return 0; }, 1);
}
