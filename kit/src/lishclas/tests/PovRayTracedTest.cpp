// The traced reflectances against POV-Ray, each scene traced by our own
// loop whose rays come back through the shading context's tracer.
//
// The "dielectric" glass sphere against POV-Ray's: a sphere of index 1.5
// standing on a checker floor lit by ambient light alone, no diffuse,
// ambient or highlight on the glass. Our picture traces every ray itself
// (the sphere and the floor plane, exactly): a hit on the sphere runs the
// dielectric's evaluate entry, whose reflected and refracted rays come back
// through the shading context's tracer into the same loop, ten deep at
// most, as POV-Ray's trace level is set. POV-Ray's glass is "rgbf 1" with
// "ior 1.5", Fresnel reflection and conserved energy. The mean colours
// over the sphere's pixels and over the floor's, each kept 2 pixels away
// from the sphere's outline, agree within 5 % and 1 %. Ours is the darker
// by the light partial reflections would keep inside the sphere, which the
// glass does not trace on rays leaving it: ours equals an independent
// trace under that rule (glass_trace.py) within 0.2 %, POV-Ray's the same
// trace following every internal reflection within 0.5 %.
//
// The "wrapped mirror map" on an upright panel over the same floor, its
// mask image of stripes across s: where the mask is 1 the panel mirrors
// the floor on top of its own ambient colour, where 0 it shows that colour
// alone. POV-Ray's panel takes the same mask as an image pattern choosing
// between a mirror and a matte texture. The mean colours over the
// mirrored, the matte and the floor's pixels, each kept 2 pixels from the
// mask's edges and the panel's, agree within 5 %.
//
// The "multilayer paint" sphere's lacquer alone (no highlight, no metal,
// nothing through to the base) against POV-Ray's black sphere mirroring
// by Fresnel's law up to the lacquer's mirror factor, of the lacquer's
// index: the mean colours over the sphere and the floor agree within 5 %
// and 1 %.
#include "CheckerFloor.h"
#include "ClassicTraceFixture.h"
#include "PovHarness.h"
#include "cl_decal.h"
#include "cl_fresn.h"
#include "cl_mirmp.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lishlite.h"
#include "lishpro.h"
#include "lishslte.h"
#include "lixform.h"
#include "xf_vars.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace
{

constexpr double kCentre[3] = {0, 1.1, 0}, kRadius = 1, kFloor = 0.1, kFloorHalf = 30;
constexpr int kDeepest = 10;

// The sphere's reflectance (the glass, or the lacquered paint) and the
// panel's, when the scene holds them.
LtShader g_sphere = nullptr, g_panel = nullptr;
int g_depth = 0;

// The mirror-mapped panel: x in [-1.2, 1.2], y from 0.1 to 2.1, at z = 0.5,
// facing -z; s across it, t up it. Its mask: 64 texels across, mirrored in
// the columns whose eighth is 0, 2, 3 or 6.
constexpr double kPanelZ = 0.5, kPanelHalf = 1.2, kPanelLow = 0.1, kPanelHigh = 2.1;
constexpr int kMaskWidth = 64;
bool Mirrored(int column)
{
    const int eighth = column / 8;
    return eighth == 0 || eighth == 2 || eighth == 3 || eighth == 6;
}
constexpr double kPanelColour[3] = {0.7, 0.5, 0.3};

// The nearest hit beyond a small distance: 1 the sphere (with the glass),
// 2 the floor (a square of 60 as POV-Ray's mesh), 3 the panel (with the
// mirror map), 0 none.
int Nearest(const double *o, const double *d, double *t)
{
    int what = 0;
    *t = INFINITY;
    const double oc[3] = {o[0] - kCentre[0], o[1] - kCentre[1], o[2] - kCentre[2]};
    const double b = CheckerDot(oc, d), disc = b * b - (CheckerDot(oc, oc) - kRadius * kRadius);
    if (g_sphere && disc >= 0) {
        const double r = std::sqrt(disc);
        for (double s : {-b - r, -b + r})
            if (s > 1e-7) {
                *t = s;
                what = 1;
                break;
            }
    }
    if (g_panel && std::fabs(d[2]) > 1e-12) {
        const double s = (kPanelZ - o[2]) / d[2];
        const double x = o[0] + s * d[0], y = o[1] + s * d[1];
        if (s > 1e-7 && s < *t && std::fabs(x) <= kPanelHalf && y >= kPanelLow && y <= kPanelHigh) {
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

// The colour along a ray: the glass through its evaluate entry, the floor
// its checker, nothing black.
void Radiance(const double *o, const double *d, double *out)
{
    out[0] = out[1] = out[2] = 0;
    double t = 0;
    const int what = Nearest(o, d, &t);
    const double p[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
    if (what == 2) {
        CheckerFloorColour(p, out);
        return;
    }
    if (what == 3 && g_depth < kDeepest) {
        RlShaderGlobals *g = LiShaderGetGlobals();
        for (int i = 0; i < 3; ++i) {
            g->Pw[i] = p[i];
            g->E[i] = o[i];
            g->I[i] = g->unitI[i] = d[i];
            g->N[i] = g->Ng[i] = i == 2 ? -1 : 0;
            g->Co[i] = kPanelColour[i];
        }
        g->s = (p[0] + kPanelHalf) / (2 * kPanelHalf);
        g->t = (p[1] - kPanelLow) / (kPanelHigh - kPanelLow);
        g->modI = t;
        g->inside_solid = g->reverse = 0;
        ++g_depth;
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(g_panel)[0]);
        evaluate(LiShaderGetShaderPrototype(g_panel), g, RlShaderGetDataFast(g_panel));
        --g_depth;
        for (int i = 0; i < 3; ++i)
            out[i] = g->Co[i];
        return;
    }
    if (what != 1 || g_depth >= kDeepest)
        return;
    RlShaderGlobals *g = LiShaderGetGlobals();
    double n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = (p[i] - kCentre[i]) / kRadius;
    // From inside, the normal is turned towards the ray and marked so.
    const bool inside = CheckerDot(n, d) > 0;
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
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(g_sphere)[0]);
    evaluate(LiShaderGetShaderPrototype(g_sphere), g, RlShaderGetDataFast(g_sphere));
    --g_depth;
    for (int i = 0; i < 3; ++i)
        out[i] = g->Co[i];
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

class PovRayTraced : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"dielectric", rls_dielectric_reflectance});
        runs.push_back({"wrapped mirror map", rls_wrapped_mirror_map_reflecta});
        runs.push_back({"decal", rls_decal_reflectance});
        runs.push_back({"wrapped image", rls_wrapped_image_colour});
        runs.push_back({"wrapped mask", rls_wrapped_mask_transparency});
        runs.push_back({"multilayer paint", rls_multilayer_paint_reflectanc});
        return runs;
    }
    // The mirror map's image textures and texture spaces need the driver
    // and transforms modules.
    void InstallMore() override
    {
        ClassicTraceTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    }
    void SetUp() override
    {
        ClassicTraceTest::SetUp();
        ASSERT_EQ(RlTransformModuleInitialise(), 0u);
    }
    void TearDown() override
    {
        g_sphere = g_panel = nullptr;
        // The shaders go before the transforms their texture spaces use.
        for (LtShader shader : made)
            LiShaderDestroy(shader);
        made.clear();
        for (LtImage image : {m_mask, m_picture})
            if (image)
                LiImageDestroy(image);
        RlTransformModuleTerminate();
        ClassicTraceTest::TearDown();
    }
    // A 24-bit image of the given size, each texel from the function.
    template <class F>
    static LtImage Image(LtNat32 width, LtNat32 height, F texel)
    {
        LtImage image = LiImageCreate();
        if (!image)
            return nullptr;
        image->width = width;
        image->height = height;
        image->depth = 24;
        if (LiImageAllocateData(image) != 0) {
            LiImageDestroy(image);
            return nullptr;
        }
        for (LtNat32 y = 0; y < height; ++y)
            for (LtNat32 x = 0; x < width; ++x) {
                const std::array<unsigned char, 3> c = texel(x, y);
                std::memcpy(image->data + y * image->stride + x * 3, c.data(), 3);
            }
        return image;
    }
    // The image as a binary PPM file.
    static bool WritePpm(LtImage image, const std::string &path)
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << image->width << " " << image->height << "\n255\n";
        for (LtNat32 y = 0; y < image->height; ++y)
            out.write(reinterpret_cast<const char *>(image->data + y * image->stride),
                      std::streamsize(image->width) * 3);
        return bool(out);
    }
    static void SetShaderArg(LtShader s, const char *name, LtShader value)
    {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = value;
        EXPECT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void SetImageArg(LtShader s, LtImage image)
    {
        LtData d{};
        d.type = LtTypeGenericPtr;
        d.value.ptr = image;
        EXPECT_EQ(LiShaderSetArg(s, "image", &d), 0u);
        const LtData point = RlDataReal(0, LtTypeFloat);
        EXPECT_EQ(LiShaderSetArg(s, "softness", &point), 0u);
    }
    // The sphere (g_sphere) standing on the checker floor under ambient
    // light alone, ours traced by our loop and POV-Ray's sphere as the text
    // gives it: the mean colours over the sphere's pixels and the floor's,
    // each 2 pixels from the sphere's outline, agree within the tolerance
    // given and 1 %.
    void SphereOnTheFloor(const std::string &sphere, double sphereTolerance)
    {
        PovScene scene;
        scene.camera = {{0, 2.4, -4.5}, {0, 0.9, 0}, {0, 1, 0}, 50, 200, 150};
        scene.ambient = {1, 1, 1};
        PovMesh floor = PovFloor(kFloor, kFloorHalf);
        floor.finish = "ambient 1 diffuse 0";
        floor.pigment = kCheckerFloorPigment;
        scene.meshes = {floor};
        scene.extra = "global_settings { max_trace_level 10 }\n" + sphere;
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
                        a[c] += std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i + c]))) * 255) /
                                255.0;
                        b[c] += theirs.rgb[i + c];
                    }
                    ++n;
                }
            ASSERT_GT(n, 2000) << (k == 1 ? "sphere" : "floor");
            if (k == 1)
                for (int c = 0; c < 3; ++c) {
                    m_sphereOurs[c] = a[c] / n;
                    m_spherePovRay[c] = b[c] / n;
                }
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(a[c] / n, b[c] / n, (k == 1 ? sphereTolerance : 0.01) * b[c] / n)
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
    LtImage m_mask = nullptr, m_picture = nullptr;
    // The mean colours over the sphere's pixels of the last picture.
    double m_sphereOurs[3] = {}, m_spherePovRay[3] = {};
};

// What glass_trace.py prints for a rule: its three mean channels, or
// nothing when it does not run.
std::vector<double> GlassTrace(const std::string &rule)
{
    std::vector<double> means;
    FILE *pipe = popen("/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishclas/tests/glass_trace.py", "r");
    if (!pipe)
        return means;
    char name[32];
    double r = 0, g = 0, b = 0;
    while (std::fscanf(pipe, "%31s %lf %lf %lf", name, &r, &g, &b) == 4)
        if (rule == name)
            means = {r, g, b};
    pclose(pipe);
    return means;
}

} // namespace

TEST_F(PovRayTraced, AGlassSphereOnACheckerFloorMatchesPovRaysGlass)
{
    g_sphere = Shader("dielectric", {{"ambient factor", 0},
                                     {"diffuse factor", 0},
                                     {"specular factor", 0},
                                     {"transmission factor", 1},
                                     {"mirror factor", 1},
                                     {"refraction", 1.5}});
    ASSERT_NE(g_sphere, nullptr);
    context->rayTraceCallback = reinterpret_cast<LtFunc>(Trace);

    SphereOnTheFloor("sphere { <0, 1.1, 0>, 1 pigment { rgbf 1 } interior { ior 1.5 }\n"
                     "  finish { ambient 0 diffuse 0 reflection { 0, 1 fresnel on } conserve_energy } }\n",
                     0.05);
    // An independent trace of the same scene tells where the glass and
    // POV-Ray's part: a ray leaving the solid gets no mirror term unless the
    // reflection is total, so the light a partial reflection would keep
    // inside is lost (some 2.4 % of the sphere's mean), while POV-Ray, like
    // the physical trace, follows every internal reflection.
    const std::vector<double> leaving = GlassTrace("leaving"), physical = GlassTrace("physical");
    ASSERT_EQ(leaving.size(), 3u);
    ASSERT_EQ(physical.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(m_sphereOurs[c], leaving[c], 0.002 * leaving[c]) << "channel " << c;
        EXPECT_NEAR(m_spherePovRay[c], physical[c], 0.005 * physical[c]) << "channel " << c;
        EXPECT_GT(physical[c], leaving[c] * 1.02) << "channel " << c;
    }
}

TEST_F(PovRayTraced, ALacqueredSphereMirrorsTheFloorAsPovRaysFresnelReflection)
{
    g_sphere = Shader("multilayer paint", {{"lacquer specular factor", 0},
                                           {"lacquer transmission factor", 0},
                                           {"lacquer mirror factor", 0.8},
                                           {"metallic layer factor", 0},
                                           {"base ambient factor", 0},
                                           {"base diffuse factor", 0},
                                           {"lacquer refraction", 1.59144}});
    ASSERT_NE(g_sphere, nullptr);
    context->rayTraceCallback = reinterpret_cast<LtFunc>(Trace);
    SphereOnTheFloor("sphere { <0, 1.1, 0>, 1 pigment { rgb 0 } interior { ior 1.59144 }\n"
                     "  finish { ambient 0 diffuse 0 reflection { 0, 0.8 fresnel on } } }\n",
                     0.05);
}

TEST_F(PovRayTraced, AMirrorMappedPanelMatchesPovRaysMirrorAndMatteTextures)
{
    // The mask: 64 x 8 texels, white where mirrored; as a kit image for
    // ours and a PGM file for POV-Ray's image pattern.
    m_mask = LiImageCreate();
    ASSERT_NE(m_mask, nullptr);
    m_mask->width = kMaskWidth;
    m_mask->height = 8;
    m_mask->depth = 24;
    ASSERT_EQ(LiImageAllocateData(m_mask), 0u);
    std::string pgm = "P5\n" + std::to_string(kMaskWidth) + " 8\n255\n";
    for (LtNat32 y = 0; y < 8; ++y)
        for (int x = 0; x < kMaskWidth; ++x) {
            const unsigned char v = Mirrored(x) ? 255 : 0;
            std::memset(m_mask->data + y * m_mask->stride + LtNat32(x) * 3, v, 3);
            pgm += char(v);
        }
    g_panel = Shader("wrapped mirror map", {{"ambient factor", 1},
                                            {"diffuse factor", 0},
                                            {"specular factor", 0},
                                            {"mirror factor", 1},
                                            {"softness", 0}});
    ASSERT_NE(g_panel, nullptr);
    LtData image{};
    image.type = LtTypeGenericPtr;
    image.value.ptr = m_mask;
    ASSERT_EQ(LiShaderSetArg(g_panel, "image", &image), 0u);
    ASSERT_EQ(LiShaderReset(g_panel), 0u);
    context->rayTraceCallback = reinterpret_cast<LtFunc>(Trace);
    for (int i = 0; i < 3; ++i)
        g->ambient[i] = 1;

    PovScene scene;
    scene.camera = {{1.6, 1.7, -4}, {0, 1, 0.5}, {0, 1, 0}, 50, 200, 150};
    scene.ambient = {1, 1, 1};
    PovMesh floor = PovFloor(kFloor, kFloorHalf);
    floor.finish = "ambient 1 diffuse 0";
    floor.pigment = kCheckerFloorPigment;
    scene.meshes = {floor};
    char maskFolder[] = "/tmp/mirrormaskXXXXXX";
    ASSERT_NE(mkdtemp(maskFolder), nullptr);
    const std::string maskFile = std::string(maskFolder) + "/mask.pgm";
    {
        std::ofstream out(maskFile, std::ios::binary);
        out << pgm;
    }
    scene.extra = "box { <-1.2, 0.1, 0.5>, <1.2, 2.1, 0.52>\n"
                  "  texture { image_pattern { pgm \"" +
                  maskFile +
                  "\" }\n"
                  "    texture_map {\n"
                  "      [0 pigment { rgb <0.7, 0.5, 0.3> } finish { ambient 1 diffuse 0 }]\n"
                  "      [1 pigment { rgb <0.7, 0.5, 0.3> } finish { ambient 1 diffuse 0 reflection 1 }] }\n"
                  "    scale <2.4, 2, 1> translate <-1.2, 0.1, 0> } }\n";
    std::string second, log;
    const PovPicture theirs = PovRender(scene, &second, &log);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(maskFolder) + "'").c_str()), 0);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;

    const int w = scene.camera.width, h = scene.camera.height;
    PovPicture ours;
    ours.width = w, ours.height = h;
    // Classes: 2 the floor, 4 mirrored panel, 5 matte panel, 0 nothing.
    std::vector<int> what(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const PovVector v = PovCameraRay(scene.camera, x, y);
            const double o[3] = {scene.camera.location[0], scene.camera.location[1],
                                 scene.camera.location[2]};
            const double d[3] = {v[0], v[1], v[2]};
            double t = 0, c[3];
            int k = Nearest(o, d, &t);
            if (k == 3) {
                const double s = (o[0] + t * d[0] + kPanelHalf) / (2 * kPanelHalf);
                k = Mirrored(std::clamp(int(s * kMaskWidth), 0, kMaskWidth - 1)) ? 4 : 5;
            }
            what[size_t(y) * w + size_t(x)] = k;
            Radiance(o, d, c);
            ours.rgb.insert(ours.rgb.end(), {float(c[0]), float(c[1]), float(c[2])});
        }
    EXPECT_EQ(g_depth, 0);
    for (int k : {2, 4, 5}) {
        const char *name = k == 2 ? "floor" : k == 4 ? "mirrored panel" : "matte panel";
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
        ASSERT_GT(n, 1000) << name;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a[c] / n, b[c] / n, 0.05 * b[c] / n) << name << " channel " << c;
            std::printf("[ figures  ] %s channel %d: ours %.4f, POV-Ray %.4f over %ld pixels\n", name, c,
                        a[c] / n, b[c] / n, n);
        }
    }
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", second.c_str());
    else
        PovRemoveFolder(second);
}

// A decal on the panel: the "decal" reflectance over a plain base colour,
// its decal colour a wrapped image of four coloured quarters, its selector
// a wrapped mask of a disc, both over the panel's (s, t) square; each part
// is lit by "constant". POV-Ray's panel layers a once image map of the
// same picture, the disc's outside transparent (the mask as the PNG's
// alpha), over the base texture. Each pixel takes the colour it is
// nearest of the base and the four quarters; the two pictures differ in at
// most 1 % of the panel's pixels, and their means over each colour's
// pixels, 2 pixels from its edges, agree within 2 %.
TEST_F(PovRayTraced, ADecalOnThePanelMatchesPovRaysLayeredTexture)
{
    const std::array<unsigned char, 3> quarters[4] = {
        {230, 40, 40}, {40, 200, 60}, {50, 60, 220}, {240, 220, 40}};
    const std::array<double, 3> base{0.4, 0.4, 0.4};
    constexpr LtNat32 kSize = 64;
    m_picture = Image(kSize, kSize, [&](LtNat32 x, LtNat32 y) {
        return quarters[(y < kSize / 2 ? 0 : 2) + (x < kSize / 2 ? 0 : 1)];
    });
    m_mask = Image(kSize, kSize, [&](LtNat32 x, LtNat32 y) {
        const double u = (x + 0.5) / kSize - 0.5, v = (y + 0.5) / kSize - 0.5;
        const unsigned char c = u * u + v * v < 0.35 * 0.35 ? 255 : 0;
        return std::array<unsigned char, 3>{c, c, c};
    });
    ASSERT_NE(m_picture, nullptr);
    ASSERT_NE(m_mask, nullptr);
    LtShader plain = Made(0x50001, "plain"), picture = Made(0x50001, "wrapped image"),
             disc = Made(0x50003, "wrapped mask"), under = Made(0x50002, "constant"),
             over = Made(0x50002, "constant"), decal = Made(0x50002, "decal");
    for (LtShader s : {plain, picture, disc, under, over, decal})
        ASSERT_NE(s, nullptr);
    LtData colour{};
    colour.type = LtTypeColour;
    std::copy(base.begin(), base.end(), colour.value.v);
    ASSERT_EQ(LiShaderSetArg(plain, "colour", &colour), 0u);
    SetImageArg(picture, m_picture);
    SetImageArg(disc, m_mask);
    SetShaderArg(decal, "base colour", plain);
    SetShaderArg(decal, "base reflectance", under);
    SetShaderArg(decal, "decal colour", picture);
    SetShaderArg(decal, "decal reflectance", over);
    SetShaderArg(decal, "selector", disc);
    for (LtShader s : {plain, picture, disc, under, over, decal})
        ASSERT_EQ(LiShaderReset(s), 0u);
    g_panel = decal;

    char folder[] = "/tmp/decalXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string ppm = std::string(folder) + "/picture.ppm", pgm = std::string(folder) + "/disc.ppm",
                      png = std::string(folder) + "/decal.png";
    ASSERT_TRUE(WritePpm(m_picture, ppm));
    ASSERT_TRUE(WritePpm(m_mask, pgm));
    ASSERT_EQ(
        std::system(("convert '" + ppm + "' \\( '" + pgm +
                     "' -colorspace gray \\) -alpha off -compose CopyOpacity -composite PNG32:'" + png + "'")
                        .c_str()),
        0);
    PovScene scene;
    scene.camera = {{0.6, 1.3, -3.2}, {0, 1.1, 0.5}, {0, 1, 0}, 50, 200, 150};
    scene.ambient = {1, 1, 1};
    PovMesh floor = PovFloor(kFloor, kFloorHalf);
    floor.finish = "ambient 1 diffuse 0";
    floor.pigment = kCheckerFloorPigment;
    scene.meshes = {floor};
    // The kit's images run from t = 0 at their first row; the panel's t
    // runs up it, so POV-Ray's map, whose first row is at the top, is
    // turned over.
    scene.extra = "box { <-1.2, 0.1, 0.5>, <1.2, 2.1, 0.52>\n"
                  "  texture { pigment { rgb <0.4, 0.4, 0.4> } finish { ambient 1 diffuse 0 } }\n"
                  "  texture { pigment { image_map { png \"" +
                  png +
                  "\" gamma 1.0 once } scale <2.4, -2, 1> translate <-1.2, 2.1, 0> }\n"
                  "    finish { ambient 1 diffuse 0 } } }\n";
    std::string second, log;
    const PovPicture theirs = PovRender(scene, &second, &log);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;

    const int w = scene.camera.width, h = scene.camera.height;
    PovPicture ours;
    ours.width = w, ours.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const PovVector v = PovCameraRay(scene.camera, x, y);
            const double o[3] = {scene.camera.location[0], scene.camera.location[1],
                                 scene.camera.location[2]};
            const double d[3] = {v[0], v[1], v[2]};
            double c[3];
            Radiance(o, d, c);
            ours.rgb.insert(ours.rgb.end(), {float(c[0]), float(c[1]), float(c[2])});
        }
    PovWritePpm(ours, second + "/ours.ppm");
    // Classes by the nearest colour: 0 the base, 1 to 4 the quarters, -1
    // neither (the background, edges).
    auto classes = [&](const PovPicture &p) {
        std::vector<int> out(size_t(w) * h, -1);
        for (size_t i = 0; i < out.size(); ++i) {
            double best = 0.06;
            for (int k = 0; k < 5; ++k) {
                double dist = 0;
                for (int ch = 0; ch < 3; ++ch)
                    dist += std::fabs(p.rgb[i * 3 + ch] - (k == 0 ? base[ch] : quarters[k - 1][ch] / 255.0));
                if (dist < best)
                    best = dist, out[i] = k;
            }
        }
        return out;
    };
    const std::vector<int> a = classes(ours), b = classes(theirs);
    long panel = 0, differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        panel += a[i] >= 0 || b[i] >= 0;
        differing += a[i] != b[i];
    }
    std::printf("[ figures  ] decal: %ld of %ld panel pixels differ in colour class\n", differing, panel);
    ASSERT_GT(panel, w * h / 4);
    EXPECT_LE(differing, panel / 100);
    for (int k = 0; k < 5; ++k) {
        double sa[3] = {}, sb[3] = {};
        long n = 0;
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x) {
                bool inside = true;
                for (int dy = -2; dy <= 2 && inside; ++dy)
                    for (int dx = -2; dx <= 2 && inside; ++dx) {
                        const size_t j = size_t(y + dy) * w + size_t(x + dx);
                        inside = a[j] == k && b[j] == k;
                    }
                if (!inside)
                    continue;
                const size_t i = (size_t(y) * w + size_t(x)) * 3;
                for (int ch = 0; ch < 3; ++ch) {
                    sa[ch] +=
                        std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i + ch]))) * 255) / 255.0;
                    sb[ch] += theirs.rgb[i + ch];
                }
                ++n;
            }
        EXPECT_GT(n, 100) << "colour " << k;
        if (n <= 100)
            continue;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(sa[ch] / n, sb[ch] / n, 0.02 * sb[ch] / n) << "colour " << k << " channel " << ch;
    }
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", second.c_str());
    else
        PovRemoveFolder(second);
}
