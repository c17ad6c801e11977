// The full ray tracer of the shipped library, started as a host starts it,
// renders a glass sphere and a mirror panel over a checker floor: the
// reflectances' reflected and refracted rays go through the ray-trace
// core, so the sphere shows the floor bent through it and the panel the
// floor mirrored, beside POV-Ray 3.7 tracing the same scene. Each region
// (the sphere, the panel where the sphere does not hide it, the floor) is
// kept 2 pixels from its edges. The floor's mean matches within 1 %; the
// panel shows the floor or the black sky where POV-Ray's does on all but
// 1 % of its pixels; the glass shows both of the checker's colours, and
// the floor upside down with the sky below it where POV-Ray's does on all
// but a fifth of its pixels; the means over the glass and the panel are
// within 10 % of POV-Ray's. The full ray tracer anti-aliases adaptively,
// so its picture is compared with POV-Ray's anti-aliased one (a mirrored
// checker sampled once a pixel is some 5 % brighter than averaged); the
// core's, one ray a pixel, with POV-Ray's one ray a pixel.
#include "RoadPovMask.h"
#include "TracedGlassScene.h"
#include "limemman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace
{

// Pixels of the region whose every neighbour within 2 pixels is in it too.
std::vector<bool> Eroded(const std::vector<bool> &region, int width, int height)
{
    std::vector<bool> kept(region.size(), false);
    for (int y = 2; y + 2 < height; ++y)
        for (int x = 2; x + 2 < width; ++x) {
            bool all = true;
            for (int dy = -2; dy <= 2 && all; ++dy)
                for (int dx = -2; dx <= 2 && all; ++dx)
                    all = region[size_t(y + dy) * size_t(width) + size_t(x + dx)];
            kept[size_t(y) * size_t(width) + size_t(x)] = all;
        }
    return kept;
}

struct Mean
{
    double colour[3] = {0, 0, 0};
    size_t pixels = 0;
};

Mean MeanOver(const std::vector<unsigned char> &rgb, const std::vector<bool> &region)
{
    Mean m;
    for (size_t p = 0; p < region.size(); ++p)
        if (region[p]) {
            for (int c = 0; c < 3; ++c)
                m.colour[c] += rgb[3 * p + size_t(c)];
            ++m.pixels;
        }
    for (double &c : m.colour)
        c /= m.pixels ? double(m.pixels) * 255 : 1;
    return m;
}

// Pixels of the region where the two pictures' classes of a pixel differ.
size_t Differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b,
                 const std::vector<bool> &region, const std::function<int(const unsigned char *)> &kind)
{
    size_t n = 0;
    for (size_t p = 0; p < region.size(); ++p)
        n += region[p] && kind(&a[3 * p]) != kind(&b[3 * p]);
    return n;
}

// Run by the full ray tracer's pass and by the ray-trace core's own (the
// one tkrender's "raytrace" renderer asks for).
class TracedGlassHostTest : public ::testing::TestWithParam<LtNat32>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override { LiSystemTerminate(); }
};

} // namespace

TEST_P(TracedGlassHostTest, GlassAndMirrorShowTheFloorAsPovRayTracesThem)
{
    const RoadCamera camera;
    const int w = int(camera.width), h = int(camera.height);
    TracedGlassKit kit(camera);
    ASSERT_TRUE(kit.ok);
    ASSERT_EQ(kit.Render(GetParam()), 0u);
    std::vector<unsigned char> ours;
    for (int y = 0; y < h; ++y)
        ours.insert(ours.end(), kit.image->data + size_t(y) * kit.image->stride,
                    kit.image->data + size_t(y) * kit.image->stride + size_t(w) * 3);

    std::string why;
    const std::vector<unsigned char> theirs =
        RoadPovRender(TracedGlassPov(camera), w, h, {"-A", "File_Gamma=1.0"}, &why);
    if (theirs.empty())
        FAIL() << "povray did not run: " << why;
    const std::vector<unsigned char> averaged =
        GetParam() == kTracedPass
            ? RoadPovRender(TracedGlassPov(camera), w, h, {"+A0.05", "+AM2", "+R3", "File_Gamma=1.0"}, &why)
            : theirs;
    ASSERT_EQ(averaged.size(), theirs.size()) << why;
    const std::vector<bool> sphere = RoadPovMask(RoadSphere(), w, h, &why),
                            panel = RoadPovMask(MirrorPanel(), w, h, &why),
                            floor = RoadPovMask(RoadFloor(), w, h, &why);
    ASSERT_EQ(sphere.size(), size_t(w) * size_t(h)) << why;
    ASSERT_EQ(panel.size(), sphere.size()) << why;
    ASSERT_EQ(floor.size(), sphere.size()) << why;
    std::vector<bool> glass = sphere, mirror(sphere.size()), ground(sphere.size());
    for (size_t p = 0; p < sphere.size(); ++p) {
        mirror[p] = panel[p] && !sphere[p];
        ground[p] = floor[p] && !panel[p] && !sphere[p];
    }
    if (const char *keep = std::getenv("TK_KEEP_PICTURES")) {
        const std::pair<const char *, const std::vector<unsigned char> *> pictures[] = {{"ours", &ours},
                                                                                        {"theirs", &theirs}};
        for (const auto &[name, rgb] : pictures) {
            std::ofstream out(std::string(keep) + "/traced-glass-" + std::to_string(GetParam()) + "-" + name +
                                  ".ppm",
                              std::ios::binary);
            out << "P6\n" << w << " " << h << "\n255\n";
            out.write(reinterpret_cast<const char *>(rgb->data()), std::streamsize(rgb->size()));
        }
    }
    // The floor seen straight matches within 1 %.
    {
        const std::vector<bool> inner = Eroded(ground, w, h);
        const Mean a = MeanOver(ours, inner), b = MeanOver(theirs, inner);
        ASSERT_GT(b.pixels, 5000u);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.colour[c], b.colour[c], 0.01 * b.colour[c]) << "floor channel " << c;
    }
    // The panel mirrors the floor below its horizon and the black sky
    // above it, where POV-Ray's does on all but 1 % of its pixels; what it
    // mirrors is as bright as POV-Ray's within 10 %.
    const std::vector<bool> mirrorInner = Eroded(mirror, w, h), glassInner = Eroded(glass, w, h);
    const size_t mirrorPixels = size_t(std::count(mirrorInner.begin(), mirrorInner.end(), true)),
                 glassPixels = size_t(std::count(glassInner.begin(), glassInner.end(), true));
    ASSERT_GT(mirrorPixels, 1000u);
    ASSERT_GT(glassPixels, 500u);
    const size_t sky =
        Differing(ours, theirs, mirrorInner, [](const unsigned char *p) { return p[0] + p[1] + p[2] > 30; });
    EXPECT_LE(sky, mirrorPixels / 100) << "of " << mirrorPixels;
    // The glass shows the floor through it: both of the checker's colours
    // (light ones redder than blue, dark ones bluer), each on at least a
    // tenth of its pixels, as POV-Ray's does.
    const std::vector<unsigned char> *const both[] = {&ours, &theirs};
    for (const std::vector<unsigned char> *picture : both) {
        size_t light = 0, dark = 0;
        for (size_t p = 0; p < glassInner.size(); ++p)
            if (glassInner[p]) {
                const unsigned char *q = &(*picture)[3 * p];
                light += q[0] > q[2] + 20;
                dark += q[2] > q[0] + 20;
            }
        EXPECT_GE(light, glassPixels / 10) << (picture == &ours ? "ours" : "POV-Ray's");
        EXPECT_GE(dark, glassPixels / 10) << (picture == &ours ? "ours" : "POV-Ray's");
    }
    // Through the glass the floor is upside down, the sky below it: each
    // pixel is sky, a light square or a dark square (or a blend of them)
    // where POV-Ray's is on all but a fifth of the glass. A sphere whose
    // far side the refracted rays miss shows the floor the right way up
    // and differs on over two fifths.
    const size_t bent = Differing(ours, averaged, glassInner, [](const unsigned char *p) {
        return p[0] + p[1] + p[2] <= 60 ? 0 : p[0] > p[2] + 20 ? 1 : p[2] > p[0] + 20 ? 2 : 3;
    });
    EXPECT_LE(bent, glassPixels / 5) << "of " << glassPixels;
    // Each mean over the glass and the mirror within 10 % of POV-Ray's.
    const struct
    {
        const char *name;
        const std::vector<bool> &region;
    } regions[] = {{"glass", glassInner}, {"mirror", mirrorInner}};
    for (const auto &r : regions) {
        const Mean a = MeanOver(ours, r.region), b = MeanOver(averaged, r.region);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.colour[c], b.colour[c], 0.1 * b.colour[c]) << r.name << " channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, TracedGlassHostTest, ::testing::Values(kTracedPass, kCorePass),
                         [](const ::testing::TestParamInfo<LtNat32> &info) {
                             return std::string(info.param == kTracedPass ? "FullRayTracer" : "RayTraceCore");
                         });
