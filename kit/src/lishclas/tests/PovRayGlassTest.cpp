// The "dielectric" glass sphere against POV-Ray's: a sphere of index 1.5
// standing on a checker floor lit by ambient light alone, no diffuse,
// ambient or highlight on the glass. Our picture traces every ray itself
// (the sphere and the floor plane, exactly): a hit on the sphere runs the
// dielectric's evaluate entry, whose reflected and refracted rays come back
// through the shading context's tracer into the same loop, ten deep at
// most, as POV-Ray's trace level is set. POV-Ray's glass is "rgbf 1" with
// "ior 1.5", Fresnel reflection and conserved energy. The mean colours
// over the sphere's pixels and over the floor's, each kept 2 pixels away
// from the sphere's outline, agree within 5 % and 1 %.
#include "ClassicTraceFixture.h"
#include "PovHarness.h"
#include "cl_fresn.h"

#include <cmath>
#include <cstdio>

namespace
{

constexpr double kCentre[3] = {0, 1.1, 0}, kRadius = 1, kFloor = 0.1, kFloorHalf = 30;
constexpr int kDeepest = 10;

LtShader g_glass = nullptr;
int g_depth = 0;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The floor's checker, POV-Ray's "checker" of squares 0.5 wide: the first
// colour where the square indices sum even.
void Floor(const double *p, double *out)
{
    const long k = long(std::floor(p[0] / 0.5)) + long(std::floor(p[1] / 0.5)) + long(std::floor(p[2] / 0.5));
    const double light[3] = {0.9, 0.9, 0.8}, dark[3] = {0.1, 0.3, 0.6};
    const double *c = (k % 2 == 0) ? light : dark;
    for (int i = 0; i < 3; ++i)
        out[i] = c[i];
}

// The nearest hit beyond a small distance: 1 the sphere, 2 the floor (a
// square of 60 as POV-Ray's mesh), 0 none.
int Nearest(const double *o, const double *d, double *t)
{
    int what = 0;
    *t = INFINITY;
    const double oc[3] = {o[0] - kCentre[0], o[1] - kCentre[1], o[2] - kCentre[2]};
    const double b = Dot(oc, d), disc = b * b - (Dot(oc, oc) - kRadius * kRadius);
    if (disc >= 0) {
        const double r = std::sqrt(disc);
        for (double s : {-b - r, -b + r})
            if (s > 1e-7) {
                *t = s;
                what = 1;
                break;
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

// The colour along a ray: the glass through its evaluate entry, the floor
// its checker, nothing black.
void Radiance(const double *o, const double *d, double *out)
{
    out[0] = out[1] = out[2] = 0;
    double t = 0;
    const int what = Nearest(o, d, &t);
    const double p[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
    if (what == 2) {
        Floor(p, out);
        return;
    }
    if (what != 1 || g_depth >= kDeepest)
        return;
    RlShaderGlobals *g = LiShaderGetGlobals();
    double n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = (p[i] - kCentre[i]) / kRadius;
    // From inside, the normal is turned towards the ray and marked so.
    const bool inside = Dot(n, d) > 0;
    for (int i = 0; i < 3; ++i) {
        g->Pw[i] = p[i];
        g->E[i] = o[i];
        g->I[i] = g->unitI[i] = d[i];
        g->N[i] = g->Ng[i] = inside ? -n[i] : n[i];
        g->Co[i] = 1;
    }
    g->modI = t;
    g->inside_solid = inside ? 1 : 0;
    g->reverse = inside ? 1 : 0;
    ++g_depth;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(g_glass)[0]);
    evaluate(LiShaderGetShaderPrototype(g_glass), g, RlShaderGetDataFast(g_glass));
    --g_depth;
    for (int i = 0; i < 3; ++i)
        out[i] = g->Co[i];
}

LtStatus Trace(double *out, LtInt32, const double *origin, const double *direction, double)
{
    double d[3] = {direction[0], direction[1], direction[2]};
    const double l = std::sqrt(Dot(d, d));
    for (double &c : d)
        c /= l;
    Radiance(origin, d, out);
    return 0;
}

class PovRayGlass : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"dielectric", rls_dielectric_reflectance});
        return runs;
    }
    void TearDown() override
    {
        g_glass = nullptr;
        ClassicTraceTest::TearDown();
    }
};

} // namespace

TEST_F(PovRayGlass, AGlassSphereOnACheckerFloorMatchesPovRaysGlass)
{
    g_glass = Shader("dielectric", {{"ambient factor", 0},
                                    {"diffuse factor", 0},
                                    {"specular factor", 0},
                                    {"transmission factor", 1},
                                    {"mirror factor", 1},
                                    {"refraction", 1.5}});
    ASSERT_NE(g_glass, nullptr);
    context->rayTraceCallback = reinterpret_cast<LtFunc>(Trace);

    PovScene scene;
    scene.camera = {{0, 2.4, -4.5}, {0, 0.9, 0}, {0, 1, 0}, 50, 200, 150};
    scene.ambient = {1, 1, 1};
    PovMesh floor = PovFloor(kFloor, kFloorHalf);
    floor.finish = "ambient 1 diffuse 0";
    floor.pigment = "checker rgb <0.9, 0.9, 0.8>, rgb <0.1, 0.3, 0.6> scale 0.5";
    scene.meshes = {floor};
    scene.extra = "global_settings { max_trace_level 10 }\n"
                  "sphere { <0, 1.1, 0>, 1 pigment { rgbf 1 } interior { ior 1.5 }\n"
                  "  finish { ambient 0 diffuse 0 reflection { 0, 1 fresnel on } conserve_energy } }\n";
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;

    const int w = scene.camera.width, h = scene.camera.height;
    PovPicture ours;
    ours.width = w, ours.height = h;
    std::vector<int> what(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const PovVector v = PovCameraRay(scene.camera, x, y);
            const double o[3] = {scene.camera.location[0], scene.camera.location[1],
                                 scene.camera.location[2]};
            const double d[3] = {v[0], v[1], v[2]};
            double t = 0, c[3];
            what[size_t(y) * w + size_t(x)] = Nearest(o, d, &t);
            Radiance(o, d, c);
            ours.rgb.insert(ours.rgb.end(), {float(c[0]), float(c[1]), float(c[2])});
        }
    EXPECT_EQ(g_depth, 0);
    ASSERT_TRUE(PovWritePpm(ours, folder + "/ours.ppm"));
    for (int k : {1, 2}) {
        double a[3] = {}, b[3] = {};
        long n = 0;
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x) {
                bool inside = true;
                for (int dy = -2; dy <= 2 && inside; ++dy)
                    for (int dx = -2; dx <= 2 && inside; ++dx)
                        inside = what[size_t(y + dy) * w + size_t(x + dx)] == k;
                if (!inside)
                    continue;
                const size_t i = (size_t(y) * w + size_t(x)) * 3;
                for (int c = 0; c < 3; ++c) {
                    a[c] +=
                        std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i + c]))) * 255) / 255.0;
                    b[c] += theirs.rgb[i + c];
                }
                ++n;
            }
        ASSERT_GT(n, 2000) << (k == 1 ? "sphere" : "floor");
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a[c] / n, b[c] / n, (k == 1 ? 0.05 : 0.01) * b[c] / n)
                << (k == 1 ? "sphere" : "floor") << " channel " << c;
            std::printf("[ figures  ] %s channel %d: ours %.4f, POV-Ray %.4f over %ld pixels\n",
                        k == 1 ? "sphere" : "floor", c, a[c] / n, b[c] / n, n);
        }
    }
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}
