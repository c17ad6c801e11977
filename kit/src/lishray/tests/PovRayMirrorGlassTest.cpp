// The "glass" and "mirror" reflectances beside POV-Ray 3.7: a glass
// sphere (index 1.59144) and an upright mirror panel over a checker floor,
// lit by ambient light alone, under the same camera. Our picture is traced
// by the test's own loop: a hit on the sphere or the panel runs the
// shader's evaluate entry, whose rays come back through the shading
// context's tracer into the same loop, ten deep at most as POV-Ray's trace
// level is set. The glass transmits all (transmission 1 over a white
// surface, no highlight, no mirror term), which POV-Ray's "rgbf 1" glass
// does, total internal reflection included; the panel has ambient 0.3 and
// mirror 0.6, POV-Ray's "ambient 0.3 reflection 0.6". ImageMagick's PSNR
// of the two pictures is at least 25 dB.
#include "CheckerFloor.h"
#include "ClassicTraceFixture.h"
#include "PovHarness.h"
#include "lishray.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

constexpr double kCentre[3] = {-0.8, 0.9, 0.2}, kRadius = 0.8, kFloor = 0.1, kFloorHalf = 30;
// The panel: x in [0.1, 2.1], y from 0.1 to 2.1, at z = 1.2, facing -z.
constexpr double kPanelZ = 1.2, kPanelLeft = 0.1, kPanelRight = 2.1, kPanelLow = 0.1, kPanelHigh = 2.1;
constexpr double kPanelColour[3] = {0.7, 0.5, 0.3};
constexpr int kDeepest = 10;

LtShader g_glass = nullptr, g_mirror = nullptr;
int g_depth = 0;

// The nearest hit beyond a small distance: 1 the sphere, 2 the floor, 3
// the panel, 0 none.
int Nearest(const double *o, const double *d, double *t)
{
    int what = 0;
    *t = INFINITY;
    const double oc[3] = {o[0] - kCentre[0], o[1] - kCentre[1], o[2] - kCentre[2]};
    const double b = CheckerDot(oc, d), disc = b * b - (CheckerDot(oc, oc) - kRadius * kRadius);
    if (disc >= 0) {
        const double r = std::sqrt(disc);
        for (double s : {-b - r, -b + r})
            if (s > 1e-7) {
                *t = s;
                what = 1;
                break;
            }
    }
    if (std::fabs(d[2]) > 1e-12) {
        const double s = (kPanelZ - o[2]) / d[2];
        const double x = o[0] + s * d[0], y = o[1] + s * d[1];
        if (s > 1e-7 && s < *t && x >= kPanelLeft && x <= kPanelRight && y >= kPanelLow && y <= kPanelHigh) {
            *t = s;
            what = 3;
        }
    }
    if (std::fabs(d[1]) > 1e-12) {
        const double s = (kFloor - o[1]) / d[1];
        const double x = o[0] + s * d[0], z = o[2] + s * d[2];
        if (s > 1e-7 && s < *t && std::fabs(x) <= kFloorHalf && std::fabs(z) <= kFloorHalf) {
            *t = s;
            what = 2;
        }
    }
    return what;
}

// Runs a shader's evaluate entry at a hit; "Co" starts as the colour.
void Shade(LtShader shader, const double *o, const double *d, const double *p, const double *n, bool inside,
           const double *colour, double t, double *out)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    for (int i = 0; i < 3; ++i) {
        g->Pw[i] = p[i];
        g->E[i] = o[i];
        g->I[i] = g->unitI[i] = d[i];
        // From inside, the normal is turned towards the ray and marked so.
        g->N[i] = g->Ng[i] = inside ? -n[i] : n[i];
        g->Co[i] = colour[i];
    }
    g->modI = t;
    g->inside_solid = g->reverse = inside ? 1 : 0;
    ++g_depth;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(shader)[0]);
    evaluate(LiShaderGetShaderPrototype(shader), g, RlShaderGetDataFast(shader));
    --g_depth;
    for (int i = 0; i < 3; ++i)
        out[i] = g->Co[i];
}

void Radiance(const double *o, const double *d, double *out)
{
    out[0] = out[1] = out[2] = 0;
    double t = 0;
    const int what = Nearest(o, d, &t);
    const double p[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
    if (what == 2) {
        CheckerFloorColour(p, out);
    } else if (what == 3 && g_depth < kDeepest) {
        const double n[3] = {0, 0, -1};
        Shade(g_mirror, o, d, p, n, false, kPanelColour, t, out);
    } else if (what == 1 && g_depth < kDeepest) {
        double n[3];
        for (int i = 0; i < 3; ++i)
            n[i] = (p[i] - kCentre[i]) / kRadius;
        const double white[3] = {1, 1, 1};
        Shade(g_glass, o, d, p, n, CheckerDot(n, d) > 0, white, t, out);
    }
}

LtStatus Trace(double *out, LtInt32, const double *origin, const double *direction, double)
{
    double d[3] = {direction[0], direction[1], direction[2]};
    const double l = std::sqrt(CheckerDot(d, d));
    for (double &c : d)
        c /= l;
    Radiance(origin, d, out);
    return 0;
}

// ImageMagick's PSNR of two picture files in dB, or -1 without a figure.
double ComparePsnr(const std::string &a, const std::string &b)
{
    FILE *pipe = popen(("compare -metric PSNR '" + a + "' '" + b + "' null: 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, pipe);
    pclose(pipe);
    text[n] = 0;
    double value = -1;
    if (std::sscanf(text, "%lf", &value) != 1)
        return -1;
    return value;
}

class PovRayMirrorGlass : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"ray-trace shaders", LiInitialiseRayTraceShaders});
        return runs;
    }
    void TearDown() override
    {
        g_glass = g_mirror = nullptr;
        ClassicTraceTest::TearDown();
    }
};

} // namespace

TEST_F(PovRayMirrorGlass, AGlassSphereAndAMirrorOverACheckerFloorMatchPovRay)
{
    g_glass = Shader(
        "glass",
        {{"specular factor", 0}, {"transmission factor", 1}, {"mirror factor", 0}, {"refraction", 1.59144}});
    g_mirror = Shader(
        "mirror",
        {{"ambient factor", 0.3}, {"diffuse factor", 0}, {"specular factor", 0}, {"mirror factor", 0.6}});
    ASSERT_NE(g_glass, nullptr);
    ASSERT_NE(g_mirror, nullptr);
    context->rayTraceCallback = reinterpret_cast<LtFunc>(Trace);
    for (int i = 0; i < 3; ++i)
        g->ambient[i] = 1;

    PovScene scene;
    scene.camera = {{0.4, 2.2, -4.2}, {0.2, 0.9, 0.6}, {0, 1, 0}, 50, 200, 150};
    scene.ambient = {1, 1, 1};
    PovMesh floor = PovFloor(kFloor, kFloorHalf);
    floor.finish = "ambient 1 diffuse 0";
    floor.pigment = kCheckerFloorPigment;
    scene.meshes = {floor};
    scene.extra = "global_settings { max_trace_level 10 }\n"
                  "sphere { <-0.8, 0.9, 0.2>, 0.8 pigment { rgbf 1 } interior { ior 1.59144 }\n"
                  "  finish { ambient 0 diffuse 0 } }\n"
                  "polygon { 5, <0.1, 0.1, 1.2>, <2.1, 0.1, 1.2>, <2.1, 2.1, 1.2>, <0.1, 2.1, 1.2>, "
                  "<0.1, 0.1, 1.2>\n"
                  "  pigment { rgb <0.7, 0.5, 0.3> } finish { ambient 0.3 diffuse 0 reflection 0.6 } }\n";
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;

    const int w = scene.camera.width, h = scene.camera.height;
    PovPicture ours;
    ours.width = w, ours.height = h;
    long sphere = 0, panel = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const PovVector v = PovCameraRay(scene.camera, x, y);
            const double o[3] = {scene.camera.location[0], scene.camera.location[1],
                                 scene.camera.location[2]};
            const double d[3] = {v[0], v[1], v[2]};
            double t = 0, c[3];
            const int what = Nearest(o, d, &t);
            sphere += what == 1;
            panel += what == 3;
            Radiance(o, d, c);
            ours.rgb.insert(ours.rgb.end(), {float(c[0]), float(c[1]), float(c[2])});
        }
    EXPECT_EQ(g_depth, 0);
    // Both objects fill a good part of the picture.
    EXPECT_GT(sphere, w * h / 12);
    EXPECT_GT(panel, w * h / 12);
    ASSERT_TRUE(PovWritePpm(ours, folder + "/ours.ppm"));
    ASSERT_TRUE(PovWritePpm(theirs, folder + "/theirs.ppm"));
    const double psnr = ComparePsnr(folder + "/ours.ppm", folder + "/theirs.ppm");
    std::printf("[ figures  ] mirror and glass against POV-Ray: PSNR %.2f dB\n", psnr);
    EXPECT_GE(psnr, 25);
    if (HasFailure()) {
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    } else {
        std::remove((folder + "/theirs.ppm").c_str());
        PovRemoveFolder(folder);
    }
}
