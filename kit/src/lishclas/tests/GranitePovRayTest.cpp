// The granite colour against POV-Ray 3.7's granite pattern: a 512 x 512
// plane seen from above, the granite's colour variation, cracks and colour
// noise off so that every point is one of the four mineral colours. The
// pattern's levels give each mineral's expected share of the area (each
// level's share of the area times its minerals' shares); POV-Ray's colour
// map gets the same minerals in bands of those shares, placed at the
// quantiles of its own granite values (read from a first, grey picture of
// the pattern). Each mineral's share of the picture agrees within 5
// points, the mean colour within 3 %.
#include "PovHarness.h"
#include "SuperLiteFixture.h"
#include "cl_granite.h"
#include "cl_pattern.h"
#include "si_pattn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

namespace
{

class GranitePovRayTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"granite", rls_granite_colour});
        return runs;
    }
};

using Minerals = std::array<PovVector, 4>;

// Each mineral's share of a picture's pixels (each pixel counted to the
// nearest mineral colour) and the picture's mean colour.
struct Tally
{
    double shares[4] = {};
    double mean[3] = {};
};

Tally Count(const PovPicture &picture, const Minerals &minerals)
{
    Tally t;
    const size_t pixels = picture.rgb.size() / 3;
    for (size_t i = 0; i < pixels; ++i) {
        const float *c = &picture.rgb[3 * i];
        int best = 0;
        double bestDistance = 1e30;
        for (int k = 0; k < 4; ++k) {
            double d = 0;
            for (int j = 0; j < 3; ++j)
                d += (c[j] - minerals[size_t(k)][size_t(j)]) * (c[j] - minerals[size_t(k)][size_t(j)]);
            if (d < bestDistance)
                bestDistance = d, best = k;
        }
        t.shares[best] += 1.0 / double(pixels);
        for (int j = 0; j < 3; ++j)
            t.mean[j] += c[j] / double(pixels);
    }
    return t;
}

PovScene Plane(double half, const std::string &pigment)
{
    PovScene scene;
    scene.camera.location = {0, 0, 5};
    scene.camera.lookAt = {0, 0, 0};
    scene.camera.up = {0, 1, 0};
    scene.camera.angle = 2 * std::atan(half / 5) * 180 / M_PI;
    scene.camera.width = scene.camera.height = 512;
    scene.ambient = {1, 1, 1};
    PovMesh plane;
    plane.vertices = {{-2 * half, -2 * half, 0},
                      {2 * half, -2 * half, 0},
                      {2 * half, 2 * half, 0},
                      {-2 * half, 2 * half, 0}};
    plane.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    plane.faces = {{0, 1, 2}, {0, 2, 3}};
    plane.finish = "ambient 1 diffuse 0";
    plane.pigment = pigment;
    scene.meshes.push_back(plane);
    return scene;
}

} // namespace

TEST_F(GranitePovRayTest, MineralSharesAndMeanAgreeWithPovRaysGranite)
{
    constexpr double kHalf = 16;
    LtShader granite = Made(0x50001, "granite");
    ASSERT_NE(granite, nullptr);
    for (const char *name : {"colour variation", "cracks", "colour noise"}) {
        const LtData zero = RlDataReal(0, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(granite, name, &zero), 0u) << name;
    }
    ASSERT_EQ(LiShaderReset(granite), 0u);
    Minerals minerals;
    for (int k = 0; k < 4; ++k) {
        const std::string name = "mineral " + std::to_string(k + 1) + " colour";
        LtData c{};
        ASSERT_EQ(LiShaderGetArg(granite, name.c_str(), &c), 0u) << name;
        minerals[size_t(k)] = {c.value.v[0], c.value.v[1], c.value.v[2]};
    }
    // The expected shares from the pattern's levels: a level takes its
    // threshold's part of what the coarser levels left.
    double weights[5][4], thresholds[5], colours[5][3];
    const LtInt32 levels =
        RlPatternGraniteLevels(RlClPattern<0>(RlShaderGetDataFast(granite)), weights, thresholds, colours);
    ASSERT_GE(levels, 1);
    double expected[4] = {}, left = 1;
    for (int l = 0; l < levels; ++l) {
        const double area = left * thresholds[l];
        left -= area;
        for (int k = 0; k < 4; ++k)
            expected[k] += area * weights[l][k];
    }
    EXPECT_NEAR(expected[0] + expected[1] + expected[2] + expected[3], 1.0, 1e-12);

    // Ours, traced point by point through the instance's evaluate entry.
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->P = g->storageP;
    g->N = g->storageN;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(granite)[0]);
    const PovScene grey = Plane(kHalf, "granite color_map { [0 rgb 0] [1 rgb 1] }");
    const PovPicture ours = PovTrace(grey, [&](const PovHit &hit) {
        g->P[0] = hit.point[0], g->P[1] = hit.point[1], g->P[2] = 0;
        g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
        evaluate(LiShaderGetShaderPrototype(granite), g, RlShaderGetDataFast(granite));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });

    // POV-Ray's granite values, then its picture through bands of the
    // expected shares at their quantiles.
    std::string folder, log;
    const PovPicture values = PovRender(grey, &folder, &log);
    PovRemoveFolder(folder);
    ASSERT_FALSE(values.rgb.empty()) << log;
    std::vector<float> sorted;
    for (size_t i = 0; i < values.rgb.size(); i += 3)
        sorted.push_back(values.rgb[i]);
    std::sort(sorted.begin(), sorted.end());
    std::ostringstream pigment;
    pigment.precision(9);
    pigment << "granite color_map {";
    double cumulative = 0, from = 0;
    for (int k = 0; k < 4; ++k) {
        cumulative += expected[k];
        const size_t at = std::min(sorted.size() - 1, size_t(cumulative * double(sorted.size())));
        // Halfway between two grey levels, so the band ends where the
        // quantile falls between POV-Ray's own values.
        const double to = k == 3 ? 1.0 : std::min(1.0, sorted[at] + 0.5 / 255);
        const PovVector &c = minerals[size_t(k)];
        for (double f : {from, to})
            pigment << " [" << f << " rgb <" << c[0] << ", " << c[1] << ", " << c[2] << ">]";
        from = to;
    }
    pigment << " }";
    const PovPicture theirs = PovRender(Plane(kHalf, pigment.str()), &folder, &log);
    PovRemoveFolder(folder);
    ASSERT_FALSE(theirs.rgb.empty()) << log;

    const Tally a = Count(ours, minerals), b = Count(theirs, minerals);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(a.shares[k], expected[k], 0.05);
        EXPECT_NEAR(a.shares[k], b.shares[k], 0.05);
        RecordProperty("share_" + std::to_string(k), std::to_string(a.shares[k]) + " " +
                                                         std::to_string(b.shares[k]) + " " +
                                                         std::to_string(expected[k]));
    }
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(a.mean[j], b.mean[j], 0.03 * b.mean[j]) << j;
}
