// The checker, polka and stripe colours against POV-Ray on a floor seen
// from straight above, lit by ambient light alone so every pixel is the
// pigment's colour: POV-Ray's own checker pattern, and the polka spots and
// the stripes written as POV-Ray function pigments (floor and select),
// beside our
// point entries sampled at the same pixel centres; the pictures may differ
// in at most 1% of their pixels (ImageMagick's count).
#include "LiteFixture.h"
#include "PovHarness.h"
#include "si_tex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace
{

class PovRayPatternTest : public LiteTest
{
protected:
    // Renders the floor with POV-Ray's pigment and with our shader; the
    // count of differing pixels, or -1 when either could not be made.
    long Differing(LtShader s, const std::string &pigment)
    {
        PovScene scene;
        scene.camera.location = {0, 6, 0};
        scene.camera.lookAt = {0, 0.25, 0};
        scene.camera.up = {0, 0, 1};
        scene.camera.angle = 40;
        scene.camera.width = scene.camera.height = 160;
        scene.ambient = {1, 1, 1};
        PovMesh floor = PovFloor(0.25, 3);
        floor.finish = "ambient 1 diffuse 0";
        floor.pigment = pigment;
        scene.meshes.push_back(floor);
        std::string folder, log;
        const PovPicture theirs = PovRender(scene, &folder, &log);
        if (theirs.rgb.empty()) {
            ADD_FAILURE() << log;
            return -1;
        }
        const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
            const Colour c = Shade(s, hit.point[0], hit.point[2]);
            return PovVector{c[0], c[1], c[2]};
        });
        const std::string a = folder + "/theirs.ppm", b = folder + "/ours.ppm";
        long differing = -1;
        if (PovWritePpm(theirs, a) && PovWritePpm(ours, b))
            differing = PovCompareAbsoluteError(a, b);
        PovRemoveFolder(folder);
        return differing;
    }
};

} // namespace

TEST_F(PovRayPatternTest, TheCheckerMatchesPovRaysChecker)
{
    LtShader c = Made(0x50001, "wrapped checker");
    ASSERT_NE(c, nullptr);
    // Channels whole in 8 bits, so both pictures round them alike.
    SetColour(c, "odd colour", {0.8, 0.6, 0.2});
    SetColour(c, "even colour", {0.2, 0.4, 0.6});
    ASSERT_EQ(LiShaderReset(c), 0u);
    // Squares 0.5 wide; POV-Ray's first colour where the cell indices sum
    // even, ours (the odd colour) where s and t lie in the same half.
    const long differing = Differing(c, "checker rgb <0.8, 0.6, 0.2>, rgb <0.2, 0.4, 0.6> scale 0.5");
    ASSERT_GE(differing, 0);
    EXPECT_LE(differing, 160 * 160 / 100);
}

TEST_F(PovRayPatternTest, ThePolkaMatchesItsFunctionPigment)
{
    LtShader p = Made(0x50001, "wrapped polka");
    ASSERT_NE(p, nullptr);
    SetReal(p, "edge softness", 0);
    SetColour(p, "spot colour", {1, 0, 0});
    SetColour(p, "background colour", {1, 1, 1});
    ASSERT_EQ(LiShaderReset(p), 0u);
    // Cells of 1, spots of radius 0.4 about each cell's centre: 1 outside.
    const std::string outside =
        "function { select(pow(0.5 - (x - floor(x)), 2) + pow(0.5 - (z - floor(z)), 2) - "
        "0.16, 0, 0, 1) }";
    const long differing = Differing(p, outside + " color_map { [0 rgb <1, 0, 0>] [1 rgb <1, 1, 1>] }");
    ASSERT_GE(differing, 0);
    EXPECT_LE(differing, 160 * 160 / 100);
}

TEST_F(PovRayPatternTest, TheStripesMatchTheirFunctionPigments)
{
    for (const char *name : {"wrapped s stripe", "wrapped t stripe"}) {
        SCOPED_TRACE(name);
        const bool alongS = std::string(name) == "wrapped s stripe";
        LtShader s = Made(0x50001, name);
        ASSERT_NE(s, nullptr);
        SetReal(s, "fuzz", 0);
        SetReal(s, "width", 0.3);
        ASSERT_EQ(LiShaderReset(s), 0u);
        // The stripe covers the fraction of s in (0, 0.3] of each unit.
        const std::string c = alongS ? "x" : "z";
        const std::string stripe = "function { select(" + c + " - floor(" + c + ") - 0.3, 1, 1, 0) }";
        const long differing = Differing(s, stripe + " color_map { [0 rgb <1, 1, 1>] [1 rgb <1, 0, 0>] }");
        ASSERT_GE(differing, 0);
        EXPECT_LE(differing, 160 * 160 / 100);
    }
}

// The checker seen at a grazing angle, where the squares shrink far below
// a pixel: POV-Ray supersampling every pixel against our point entry at
// the pixel centres and our filtered entry over each pixel's footprint on
// the floor (from its neighbours' hits), one sample a pixel. The filtered
// picture lies nearer POV-Ray's.
TEST_F(PovRayPatternTest, AtAGrazingViewTheFilteredCheckerIsNearerTheSupersampledOne)
{
    LtShader c = Made(0x50001, "wrapped checker");
    ASSERT_NE(c, nullptr);
    SetColour(c, "odd colour", {1, 1, 1});
    SetColour(c, "even colour", {0, 0, 0});
    ASSERT_EQ(LiShaderReset(c), 0u);
    PovScene scene;
    // Rays from 3.3 to 13.7 degrees below the horizon: every pixel meets
    // the floor, from 6 to 26 units away.
    scene.camera.location = {0, 1.5, -5};
    scene.camera.lookAt = {0, 0, 5};
    scene.camera.up = {0, 1, 0};
    scene.camera.angle = 40;
    scene.camera.width = 160;
    scene.camera.height = 40;
    scene.ambient = {1, 1, 1};
    scene.antialias = true;
    PovMesh floor = PovFloor(0, 60);
    floor.finish = "ambient 1 diffuse 0";
    floor.pigment = "checker rgb 1, rgb 0 scale 0.5";
    scene.meshes.push_back(floor);
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, 160) << log;
    // The hits row by row (every pixel hits), then each pixel's footprint:
    // half its differences to its neighbours across and down, both ways.
    const int w = 160, h = 40;
    std::vector<std::array<double, 2>> st;
    PovTrace(scene, [&](const PovHit &hit) {
        st.push_back({hit.point[0], hit.point[2]});
        return PovVector{};
    });
    ASSERT_EQ(st.size(), size_t(w * h));
    auto at = [&](int x, int y) {
        return st[size_t(std::clamp(y, 0, h - 1)) * w + size_t(std::clamp(x, 0, w - 1))];
    };
    size_t pixel = 0;
    const PovPicture point = PovTrace(scene, [&](const PovHit &hit) {
        const Colour o = Shade(c, hit.point[0], hit.point[2]);
        return PovVector{o[0], o[1], o[2]};
    });
    const PovPicture filtered = PovTrace(scene, [&](const PovHit &) {
        const int x = int(pixel % w), y = int(pixel / w);
        ++pixel;
        const auto p = at(x, y), l = at(x - 1, y), r = at(x + 1, y), u = at(x, y - 1), d = at(x, y + 1);
        double half[2];
        for (int k = 0; k < 2; ++k)
            half[k] = 0.25 * (std::fabs(r[k] - l[k]) + std::fabs(d[k] - u[k]));
        UseFootprint({p[0] - half[0], p[0] + half[0], p[1] - half[1], p[1] + half[1]});
        const Colour o = Shade(c, p[0], p[1], 3);
        return PovVector{o[0], o[1], o[2]};
    });
    ASSERT_TRUE(PovWritePpm(theirs, folder + "/theirs.ppm"));
    ASSERT_TRUE(PovWritePpm(point, folder + "/point.ppm"));
    ASSERT_TRUE(PovWritePpm(filtered, folder + "/filtered.ppm"));
    const double pointRmse = PovCompareRmse(folder + "/point.ppm", folder + "/theirs.ppm"),
                 filteredRmse = PovCompareRmse(folder + "/filtered.ppm", folder + "/theirs.ppm");
    std::printf("[ figures  ] grazing checker RMSE to POV-Ray: point %.4f, filtered %.4f\n", pointRmse,
                filteredRmse);
    ASSERT_GE(pointRmse, 0);
    ASSERT_GE(filteredRmse, 0);
    EXPECT_LT(filteredRmse, pointRmse);
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}

// The chrome 2D reflectance on a sphere against POV-Ray's sphere mirroring
// a sky sphere that holds the shared table: rows 0 to 99 from the pole on
// +z down, the 200 columns twice round the azimuth (both halves of the
// circle reach the same columns), POV-Ray's longitude running clockwise
// from +x; no interpolation. Only the chrome term: ambient, diffuse and
// specular factors 0, POV-Ray's sphere black with reflection 1. The mean
// colour over the sphere, 2 pixels inside its outline, agrees within 2 %,
// and the RMSE there stays below 3 % (texel edges; the sky shows around
// the sphere in POV-Ray's picture only).
TEST_F(PovRayPatternTest, TheChromeEnvironmentMatchesASkySphereOfItsTable)
{
    LtShader chrome = Made(0x50002, "chrome 2D");
    ASSERT_NE(chrome, nullptr);
    for (const char *name : {"ambient factor", "diffuse factor", "specular factor"})
        SetReal(chrome, name, 0);
    SetReal(chrome, "chrome factor", 1);
    ASSERT_EQ(LiShaderReset(chrome), 0u);
    auto *info = static_cast<RlTextureInfo *>(Slot(chrome, 4).value.ptr);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->width, 200u);
    ASSERT_EQ(info->height, 200u);
    const auto *table = static_cast<const float *>(info->data);
    ASSERT_NE(table, nullptr);
    // Sky column k of 400 covers the azimuth just below 360 (1 - k / 400)
    // degrees, where our column is (499 - k) mod 200.
    PovPicture sky;
    sky.width = 400;
    sky.height = 100;
    for (int r = 0; r < 100; ++r)
        for (int k = 0; k < 400; ++k) {
            const float *t = table + (size_t(r) * 200 + size_t((499 - k) % 200)) * 3;
            sky.rgb.insert(sky.rgb.end(), {t[0], t[1], t[2]});
        }
    char folder[] = "/tmp/chromeskyXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string skyFile = std::string(folder) + "/sky.ppm";
    ASSERT_TRUE(PovWritePpm(sky, skyFile));
    PovScene scene;
    scene.camera.location = {1.5, -3.5, 2};
    scene.camera.lookAt = {0, 0, 0};
    scene.camera.up = {0, 0, 1};
    scene.camera.angle = 40;
    scene.camera.width = scene.camera.height = 160;
    PovMesh ball = PovSphere({0, 0, 0}, 1, 128, 64);
    ball.colour = {0, 0, 0};
    ball.finish = "ambient 0 diffuse 0 reflection 1";
    scene.meshes.push_back(ball);
    scene.extra = "sky_sphere { pigment { image_map { ppm \"" + skyFile +
                  "\" gamma 1.0 map_type 1 } } rotate x * 90 }\n";
    std::string povFolder, log;
    const PovPicture theirs = PovRender(scene, &povFolder, &log);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    ASSERT_EQ(theirs.width, 160) << log;
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = g->storageN;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(chrome)[0]);
    std::vector<bool> onBall(size_t(160) * 160, false);
    size_t pixel = 0;
    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        for (int i = 0; i < 3; ++i) {
            g->N[i] = hit.normal[i];
            g->unitI[i] = hit.incident[i];
            g->Co[i] = 0.5;
        }
        evaluate(LiShaderGetShaderPrototype(chrome), g, RlShaderGetDataFast(chrome));
        ++pixel;
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });
    ASSERT_GT(pixel, size_t(160 * 160 / 5));
    // The sphere's pixels: those our picture did not leave black.
    for (size_t i = 0; i < onBall.size(); ++i)
        onBall[i] = ours.rgb[i * 3] + ours.rgb[i * 3 + 1] + ours.rgb[i * 3 + 2] > 0;
    double a[3] = {}, b[3] = {}, squares = 0;
    long n = 0;
    for (int y = 2; y < 158; ++y)
        for (int x = 2; x < 158; ++x) {
            bool inside = true;
            for (int dy = -2; dy <= 2 && inside; ++dy)
                for (int dx = -2; dx <= 2 && inside; ++dx)
                    inside = onBall[size_t(y + dy) * 160 + size_t(x + dx)];
            if (!inside)
                continue;
            const size_t i = (size_t(y) * 160 + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c) {
                // Ours rounded to 8 bits, as POV-Ray's picture is.
                const double v =
                    std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i + c]))) * 255) / 255.0;
                a[c] += v;
                b[c] += theirs.rgb[i + c];
                squares += (v - theirs.rgb[i + c]) * (v - theirs.rgb[i + c]);
            }
            ++n;
        }
    ASSERT_GT(n, 3000);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(a[c] / n, b[c] / n, 0.02 * b[c] / n) << "channel " << c;
        std::printf("[ figures  ] chrome channel %d: ours %.4f, POV-Ray %.4f over %ld pixels\n", c, a[c] / n,
                    b[c] / n, n);
    }
    const double rmse = std::sqrt(squares / (3.0 * double(n)));
    std::printf("[ figures  ] chrome RMSE %.4f inside the sphere\n", rmse);
    EXPECT_LT(rmse, 0.03);
    ASSERT_TRUE(PovWritePpm(ours, povFolder + "/ours.ppm"));
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", povFolder.c_str());
    else
        PovRemoveFolder(povFolder);
}
