// The surface evaluation colour's reflection lines on a torus against
// POV-Ray's mirror torus inside a cylinder about the x axis whose inner
// wall carries 50 hard stripes: the wall's pigment is a function of the
// angle about the axis, atan2(z, y) / 2 pi, at frequency 50, through a
// colour map of the band colour over the coverage and the base colour
// beyond, shown with ambient 1; the torus mirrors it with no light of its
// own. Our pixel loop shades each hit of the torus with the shader's
// stripe of the mirrored eye ray (fuzz 0, so the stripes' edges are hard,
// and min angle 0, so no reflection is too close to the axis). Over the
// pixels of the torus's outer half, whose mirrored rays meet the wall
// rather than the torus again, all but 1 % agree and the mean colours
// within 2 %.
#include "PovHarness.h"
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{

class PovRayReflectionLines : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"surface evaluation", rls_surface_evaluation_colour});
        return runs;
    }
    static PovVector ColourArg(LtShader s, const char *name)
    {
        LtData c{};
        EXPECT_EQ(LiShaderGetArg(s, name, &c), 0u) << name;
        return {c.value.v[0], c.value.v[1], c.value.v[2]};
    }
};

TEST_F(PovRayReflectionLines, TheStripesAreWhatAMirrorTorusShowsOfAStripedCylinder)
{
    LtShader s = Made(0x50001, "surface evaluation");
    ASSERT_NE(s, nullptr);
    const double coverage = 0.3;
    for (const auto &[name, value] :
         {std::pair{"fuzz", 0.0}, std::pair{"min angle", 0.0}, std::pair{"coverage", coverage}}) {
        const LtData d = RlDataReal(value, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    ASSERT_EQ(LiShaderReset(s), 0u);
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = g->storageN;
    g->Pw = g->storageP;
    const PovVector base = ColourArg(s, "base colour"), band = ColourArg(s, "band colour");
    auto rgb = [](const PovVector &c) {
        std::ostringstream out;
        out.precision(17);
        out << "rgb <" << c[0] << ", " << c[1] << ", " << c[2] << ">";
        return out.str();
    };

    PovScene scene;
    scene.camera = {{0.5, 2.4, 2.4}, {0, 0, 0}, {0, 1, 0}, 50, 160, 120};
    scene.ambient = {1, 1, 1};
    PovMesh torus = PovTorus(1, 0.4, 64, 32);
    torus.finish = "ambient 0 diffuse 0 reflection 1";
    torus.colour = {0, 0, 0};
    scene.meshes = {torus};
    std::ostringstream wall;
    wall.precision(17);
    wall << "cylinder { <-100000, 0, 0>, <100000, 0, 0>, 100 open pigment { function { atan2(z, y) / (2 * "
            "pi) } "
         << "frequency 50 color_map { [0 " << rgb(band) << "] [" << coverage << " " << rgb(band) << "] ["
         << coverage << " " << rgb(base) << "] [1 " << rgb(base)
         << "] } } finish { ambient 1 diffuse 0 } }\n";
    scene.extra = wall.str();
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    // The pixels of the torus's outer half, at or beyond the tube's centre
    // line from the axis: it lies on the torus's convex hull, so what it
    // mirrors is the wall, never the torus again (the inner half mirrors
    // the torus's far side in POV-Ray's picture). One trace gives both: the
    // inner half's pixels come back with 10 added to their red, taken off
    // again below.
    PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        for (int i = 0; i < 3; ++i) {
            g->N[i] = hit.normal[i];
            g->Pw[i] = hit.point[i];
            g->unitI[i] = hit.incident[i];
        }
        entry(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        const bool outer = std::hypot(hit.point[0], hit.point[2]) >= 1;
        return PovVector{g->Co[0] + (outer ? 0 : 10), g->Co[1], g->Co[2]};
    });
    std::vector<char> onTorus(ours.rgb.size() / 3);
    for (size_t p = 0; p < onTorus.size(); ++p) {
        onTorus[p] = ours.rgb[3 * p] < 5 &&
                     (ours.rgb[3 * p] > 0 || ours.rgb[3 * p + 1] > 0 || ours.rgb[3 * p + 2] > 0);
        if (ours.rgb[3 * p] >= 5)
            ours.rgb[3 * p] -= 10;
    }
    ASSERT_TRUE(PovWritePpm(ours, folder + "/ours.ppm"));
    long differ = 0, torusPixels = 0, banded = 0;
    double sumOurs[3] = {}, sumTheirs[3] = {};
    for (size_t p = 0; p < onTorus.size(); ++p) {
        if (!onTorus[p])
            continue;
        ++torusPixels;
        double worst = 0;
        for (int c = 0; c < 3; ++c) {
            const double a =
                std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[3 * p + c]))) * 255) / 255.0;
            sumOurs[c] += a;
            sumTheirs[c] += theirs.rgb[3 * p + c];
            worst = std::fmax(worst, std::fabs(a - theirs.rgb[3 * p + c]));
        }
        differ += worst > 0.02;
        banded += std::fabs(ours.rgb[3 * p + 1] - band[1]) < 1e-6;
    }
    std::printf("[ figures  ] reflection lines: %ld of %ld torus pixels differ, %ld in the band colour\n",
                differ, torusPixels, banded);
    EXPECT_GT(torusPixels, long(onTorus.size() / 6));
    // Both colours show: the stripes are neither all band nor all base.
    EXPECT_GT(banded, torusPixels / 10);
    EXPECT_LT(banded, torusPixels * 9 / 10);
    EXPECT_LE(differ, torusPixels / 100);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sumOurs[c], sumTheirs[c], 0.02 * sumTheirs[c] + 1) << "channel " << c;
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}

} // namespace
