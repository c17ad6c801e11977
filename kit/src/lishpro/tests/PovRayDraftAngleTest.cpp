// The draft angle evaluation colour on a sphere against POV-Ray's slope
// pattern along the same pull direction through a colour map of hard
// steps: POV-Ray's slope value is 1/2 + asin(N . pull) / pi, so the
// classes' bounds on N . pull (0, -sin draft, -sin(draft + tolerance))
// become steps at 1/2, 1/2 - draft / pi and 1/2 - (draft + tolerance) /
// pi. Both shown with ambient 1 and no diffuse light; the pixels of each
// class agree on all but 1 % of the picture, the mean colours within 2 %.
#include "PovHarness.h"
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{

// Traces a unit sphere through the shader's evaluate function, has POV-Ray render the same scene,
// and compares the two pictures pixel by pixel. The colours of the bands are read back from the
// shader and written into POV-Ray's pigment, so the comparison tests where the bands fall,
// whatever colours they have. Data passes through the shared shader globals: each hit writes N and
// P there and reads Co back. The arguments, the reset and the pointer setup therefore come before
// the trace.
constexpr double kDegree = 0.017453292519943295;

class PovRayDraftAngle : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"draft angle evaluation", rls_draft_angle_evaluation_colo});
        return runs;
    }
    // The check is an EXPECT because an ASSERT returns without a value and would not compile in a
    // function that returns a colour. A failed read is reported and the test goes on.
    static PovVector ColourArg(LtShader s, const char *name)
    {
        LtData c{};
        EXPECT_EQ(LiShaderGetArg(s, name, &c), 0u) << name;
        return {c.value.v[0], c.value.v[1], c.value.v[2]};
    }
};

TEST_F(PovRayDraftAngle, TheClassesFollowPovRaysSlopeAlongThePull)
{
    LtShader s = Made(0x50001, "draft angle evaluation");
    ASSERT_NE(s, nullptr);
    const double draft = 10, tolerance = 10;
    for (const auto &[name, value] :
         {std::pair{"draft angle", draft}, std::pair{"tolerance angle", tolerance}}) {
        const LtData d = RlDataReal(value, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    const LtData pull{.type = LtTypeVector, .value = {.v = {0, 1, 0}}};
    ASSERT_EQ(LiShaderSetArg(s, "pull direction", &pull), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();
    // N and P are pointers that the pixel loop writes through, so they are aimed at the globals'
    // own storage before the first hit.
    g->N = g->storageN;
    g->P = g->storageP;

    const PovVector pass = ColourArg(s, "pass colour"), warning = ColourArg(s, "warning colour"),
                    fail = ColourArg(s, "fail colour"), overhang = ColourArg(s, "overhang colour");
    auto rgb = [](const PovVector &c) {
        std::ostringstream out;
        out.precision(17);
        out << "rgb <" << c[0] << ", " << c[1] << ", " << c[2] << ">";
        return out.str();
    };
    // Degrees over 180 give each step's distance below 1/2: 0.5 - 20 / 180 is about 0.389 and 0.5
    // - 10 / 180 about 0.444. A normal 15 degrees below the horizontal has the slope value 0.417,
    // between the two, and takes the warning colour.
    const double warningAt = 0.5 - (draft + tolerance) * kDegree / M_PI,
                 failAt = 0.5 - draft * kDegree / M_PI;
    std::ostringstream pigment;
    pigment.precision(17);
    // A colour map blends linearly between neighbouring entries, so each boundary is entered
    // twice, once with the colour on either side, to make a hard step. The positions must not
    // descend, which holds while the tolerance is not negative.
    pigment << "slope <0, 1, 0> color_map { [0 " << rgb(pass) << "] [" << warningAt << " " << rgb(pass)
            << "] [" << warningAt << " " << rgb(warning) << "] [" << failAt << " " << rgb(warning) << "] ["
            << failAt << " " << rgb(fail) << "] [0.5 " << rgb(fail) << "] [0.5 " << rgb(overhang) << "] [1 "
            << rgb(overhang) << "] }";

    PovScene scene;
    scene.camera = {{0, 1.2, 3.6}, {0, 0, 0}, {0, 1, 0}, 40, 160, 120};
    scene.ambient = {1, 1, 1};
    PovMesh sphere = PovSphere({0, 0, 0}, 1, 64, 32);
    sphere.finish = "ambient 1 diffuse 0";
    sphere.pigment = pigment.str();
    scene.meshes = {sphere};
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        for (int i = 0; i < 3; ++i) {
            g->N[i] = hit.normal[i];
            g->P[i] = hit.point[i];
        }
        entry(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });
    ASSERT_TRUE(PovWritePpm(ours, folder + "/ours.ppm"));
    long differ = 0, covered = 0;
    long classes[4] = {};
    double sumOurs[3] = {}, sumTheirs[3] = {};
    const PovVector *kinds[4] = {&pass, &warning, &fail, &overhang};
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        const double worst = PovPixelDifference(ours, theirs, i, sumOurs, sumTheirs);
        const bool any = PovPixelLit(ours, i);
        covered += any;
        differ += worst > 0.02;
        // A pixel counts for a class only if all three channels match its colour, so background
        // and blended pixels fall in none. The order of kinds is the order in which the counts are
        // printed.
        for (int k = 0; k < 4; ++k)
            classes[k] += std::fabs(ours.rgb[i] - (*kinds[k])[0]) < 1e-6 &&
                          std::fabs(ours.rgb[i + 1] - (*kinds[k])[1]) < 1e-6 &&
                          std::fabs(ours.rgb[i + 2] - (*kinds[k])[2]) < 1e-6;
    }
    const long pixels = long(ours.rgb.size() / 3);
    std::printf("[ figures  ] draft angle: %ld of %ld pixels differ; pass %ld, warning %ld, fail %ld, "
                "overhang %ld\n",
                differ, pixels, classes[0], classes[1], classes[2], classes[3]);
    EXPECT_GT(covered, pixels / 5);
    // Every class shows in a band of its own.
    for (long n : classes)
        EXPECT_GT(n, 200);
    EXPECT_LE(differ, pixels / 100);
    // The sums stand in for the means, as both pictures have the same number of pixels. The added
    // 1 keeps a channel that is almost black from demanding an exact match.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sumOurs[c], sumTheirs[c], 0.02 * sumTheirs[c] + 1) << "channel " << c;
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}

} // namespace
