// The Cornell box with both blocks solved through a session view's
// radiosity control over the shipped library and drawn by the kit's scan
// line, beside POV-Ray 3.7's radiosity picture of the same meshes and
// point light: the light's description asks for traced shadows, so the
// solve tests its shots for visibility. Each surface's mean luminance over
// the pixels whose neighbours within 3 px see the same surface is within
// 10 % of POV-Ray's, and the tall block throws its shadow onto the red
// wall. The same view drawn in its hybrid form, the direct light taken out
// of the solution and the lamp lighting the points itself, looks as the
// whole solution does. Each pixel is classed by casting the camera's ray
// against the box's quadrilaterals here.
#include "../../src/liradios/tests/CornellBoxData.h"
#include "CornellHostScene.h"
#include "RadiosityBoxScene.h"
#include "RoadPovMask.h"
#include "lishader.h"

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CORNELL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORNELL_SANITIZED 1
#endif
#endif

namespace
{

using namespace radiosity_box;

#ifdef CORNELL_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
using namespace cornell_host;

constexpr int kSize = 96;
// Each quadrilateral cut 2 x 2: the solve's own meshing refines where the
// light and the shadows ask for it.
constexpr int kCuts = 2;
// The ray-trace core's switch, which the solve's shadow rays need.
constexpr LtNat32 kRayTracing = 0x880004;
// A point light under the lamp, falling off with the square of the
// distance; bright enough that the dim blocks take several grey levels,
// so that only the ceiling round the lamp clips, in both pictures.
const Vec kLamp = {0.278, 0.45, 0.28};
constexpr double kIntensity = 0.06;

const char *const kNames[] = {"floor", "ceiling", "back", "right", "left", "short", "tall"};
// The measured reflectance spectra reduced to linear sRGB.
const std::map<std::string, Vec> kRho = {{"white", {0.739306, 0.737842, 0.739339}},
                                         {"green", {0.068618, 0.399148, 0.086383}},
                                         {"red", {0.489096, 0.048806, 0.051674}}};
const Vec &Rho(int k)
{
    const std::string name = kNames[k];
    return kRho.at(name == "right" ? "green" : name == "left" ? "red" : "white");
}

double Luminance(const unsigned char *rgb)
{
    return (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255.0;
}


// A material of plain colour rgb, matte diffuse factor 1.
LtMaterial Material(const Vec &rgb)
{
    LtMaterial m = LiMaterialCreate();
    if (!m || LiMaterialSetShaderByPrototype(m, 0x50001, "plain") != 0 ||
        LiMaterialSetShaderByPrototype(m, 0x50002, "matte") != 0)
        return nullptr;
    LtData colour{};
    colour.type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        colour.value.v[i] = rgb[i];
    const LtData one = RlDataReal(1.0, LtTypeFloat);
    if (LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &colour) != 0 ||
        LiShaderSetArg(LiMaterialGetShader(m, 0x50002), "diffuse factor", &one) != 0)
        return nullptr;
    return m;
}

class RadiosityCornellSessionHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(kRayTracing, &on), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        surfaces_ = CornellSurfaces();
        ASSERT_EQ(surfaces_.size(), 7u);
        session_ = LiEntityCreateSession("cornell", nullptr);
        ASSERT_NE(session_, nullptr);
        ASSERT_EQ(LiSessionSet(session_), 0u);
        std::vector<LtPrimitive> box;
        const Vec inside = {0.278, 0.274, 0.28};
        for (int k = 0; k < 7; ++k) {
            const std::vector<Quad> &quads = surfaces_.at(kNames[k]);
            const bool block = k >= 5;
            Vec centre = inside;
            if (block) {
                centre = {0, 0, 0};
                for (const Quad &q : quads)
                    for (const Vec &p : q)
                        for (int c = 0; c < 3; ++c)
                            centre[c] += p[c] / double(4 * quads.size());
            }
            LtPrimitive p = RoadPrimitive(SurfaceMesh(kNames[k], quads, centre, block, kCuts));
            ASSERT_NE(p, nullptr) << kNames[k];
            LtMaterial m = Material(Rho(k));
            ASSERT_NE(m, nullptr) << kNames[k];
            materials_.push_back(m);
            ASSERT_EQ(LiPrimitiveSetMaterial(p, m), 0u) << kNames[k];
            box.push_back(p);
        }
        ASSERT_TRUE(GivePrimitives(session_, box));
        scene_ = PointLightScene("cornell", "lamp", kLamp.data(),
                                 {{"intensity", RlDataReal(kIntensity, LtTypeFloat)},
                                  {"fall off", RlDataNat32(5, LtTypeEnum)},
                                  {"shadows", RlDataNat32(1, LtTypeBoolean)},
                                  {"shadow type", RlDataNat32(2, LtTypeEnum)}},
                                 true);
        ASSERT_NE(scene_, nullptr);
        view_ = SessionView(session_, driver_, scene_, kSize);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override
    {
        LiSessionSet(nullptr);
        for (LtEntity e : {scene_, view_, session_})
            if (e)
                LiEntityDestroy(e);
        if (image_)
            LiImageDestroy(image_);
        // The session's primitives went with it; their materials are ours.
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        LiSystemTerminate();
    }

    // The surface pixel (x, y) sees (-1 none), and whether the tall block
    // hides that point from the lamp.
    int Surface(int x, int y, bool *hidden = nullptr) const
    {
        const double u = (2 * (x + 0.5) / kSize - 1) * kHalfTan, v = (1 - 2 * (y + 0.5) / kSize) * kHalfTan;
        // Looking along +z with y up, the image's right is -x.
        const Vec d = {-u, v, 1};
        double nearest = INFINITY;
        int what = -1;
        for (int k = 0; k < 7; ++k)
            for (const Quad &q : surfaces_.at(kNames[k]))
                if (const double t = Hit(kEye, d, q); t < nearest) {
                    nearest = t;
                    what = k;
                }
        if (hidden && what >= 0) {
            const Vec p = {kEye[0] + nearest * d[0], kEye[1] + nearest * d[1], kEye[2] + nearest * d[2]};
            *hidden = false;
            for (const Quad &q : surfaces_.at("tall"))
                *hidden = *hidden || Hit(p, Sub(kLamp, p), q) < 1;
        }
        return what;
    }
    // Each pixel's surface and whether the tall block hides its point from
    // the lamp, cast once.
    void Classify()
    {
        ids_.assign(size_t(kSize) * kSize, -1);
        hidden_.assign(ids_.size(), 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool hidden = false;
                ids_[size_t(y) * kSize + size_t(x)] = Surface(x, y, &hidden);
                hidden_[size_t(y) * kSize + size_t(x)] = hidden;
            }
    }
    // Whether every pixel within r of (x, y) sees the surface k (and, with
    // a shadow side, is on that side of the tall block's shadow).
    bool Inner(int x, int y, int k, int r, int side = -1) const
    {
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i) {
                if (i < 0 || j < 0 || i >= kSize || j >= kSize)
                    return false;
                const size_t p = size_t(j) * kSize + size_t(i);
                if (ids_[p] != k || (side >= 0 && hidden_[p] != side))
                    return false;
            }
        return true;
    }

    // The view's picture as rows of kSize RGB pixels.
    std::vector<unsigned char> Picture() const
    {
        std::vector<unsigned char> rgb(size_t(kSize) * kSize * 3);
        for (int y = 0; y < kSize; ++y)
            std::memcpy(&rgb[size_t(y) * kSize * 3], image_->data + size_t(y) * image_->stride, kSize * 3);
        return rgb;
    }
    // How many of the solution's mesh copies have their point lights'
    // direct light taken out of their vertex colours.
    static size_t CopiesWithDirectTakenOut()
    {
        constexpr LtNat32 kMeshCopy = 0x80000, kDirectTakenOut = 0x100000;
        // The solution is a ring of references held by its last.
        auto *last = static_cast<RlGenericReference *>(LiRadiosityGetSolution());
        size_t n = 0;
        for (RlGenericReference *r = last; r;) {
            r = r->next;
            const LtNat32 flags = r && r->data ? LiPrimitiveGetFlags(static_cast<LtPrimitive>(r->data)) : 0;
            n += (flags & kMeshCopy) && (flags & kDirectTakenOut);
            if (r == last)
                break;
        }
        return n;
    }

    // POV-Ray's radiosity picture of the same quadrilaterals (in
    // millimetres) and light: its fall-off 2 / (1 + d^2) at a fade
    // distance of 1 mm is 2 / d^2 within 1e-5 here, so the colour is the
    // intensity in square millimetres over two. Empty when povray cannot
    // run (why says what it printed).
    std::vector<unsigned char> PovRayPicture(std::string *why) const
    {
        std::ostringstream pov;
        pov.precision(10);
        pov << "global_settings { assumed_gamma 1 ambient_light 0 radiosity { count 1000 recursion_limit 6 "
               "error_bound 0.6 pretrace_end 0.01 } }\n"
               "camera { perspective location <278, 273, -800> direction <0, 0, 0.035> up <0, 0.025, 0>"
               " right <-0.025, 0, 0> }\n"
            << "light_source { <" << kLamp[0] * 1000 << ", " << kLamp[1] * 1000 << ", " << kLamp[2] * 1000
            << "> color rgb " << kIntensity * 1e6 / 2 << " fade_distance 1 fade_power 2 }\n";
        for (int k = 0; k < 7; ++k) {
            pov << "mesh {\n";
            for (const Quad &q : surfaces_.at(kNames[k])) {
                auto v = [&](int c) {
                    std::ostringstream o;
                    o.precision(10);
                    o << '<' << q[c][0] * 1000 << ", " << q[c][1] * 1000 << ", " << q[c][2] * 1000 << '>';
                    return o.str();
                };
                pov << "  triangle { " << v(0) << ", " << v(1) << ", " << v(2) << " }\n  triangle { " << v(0)
                    << ", " << v(2) << ", " << v(3) << " }\n";
            }
            const Vec &r = Rho(k);
            pov << "  texture { pigment { rgb <" << r[0] << ", " << r[1] << ", " << r[2]
                << "> } finish { diffuse 1 ambient 0 emission 0 } }\n}\n";
        }
        return RoadPovRender(pov.str(), kSize, kSize, {"File_Gamma=1.0", "+WT1"}, why);
    }

    std::map<std::string, std::vector<Quad>> surfaces_;
    std::vector<int> ids_, hidden_;
    std::vector<LtMaterial> materials_;
    LtEntity session_ = nullptr, view_ = nullptr, scene_ = nullptr;
    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
};

} // namespace

TEST_F(RadiosityCornellSessionHost, EachSurfaceLooksAsPovRaysRadiosityAndTheTallBlockShadowsTheRedWall)
{
    if (kSanitized)
        GTEST_SKIP() << "a 99 % solve takes two minutes in the sanitizers' build";
    const double phases[3] = {70, 90, 99};
    ASSERT_TRUE(SetControl(view_, true, false, phases));
    image_ = LiImageCreate();
    ASSERT_NE(image_, nullptr);
    image_->width = image_->height = kSize;
    // POV-Ray renders its picture while the view solves and draws.
    std::string why;
    auto pov = std::async(std::launch::async, [this, &why] { return PovRayPicture(&why); });
    const LtStatus rendered = radiosity_box::Render(view_, driver_, image_);
    const std::vector<unsigned char> theirs = pov.get();
    ASSERT_EQ(rendered, 0u);
    ASSERT_EQ(theirs.size(), size_t(kSize) * kSize * 3) << "povray did not run: " << why;
    if (const char *keep = std::getenv("TK_KEEP_PICTURES")) {
        std::ofstream out(std::string(keep) + "/cornell-session.ppm", std::ios::binary);
        out << "P6\n" << kSize << " " << 2 * kSize << "\n255\n";
        for (int y = 0; y < kSize; ++y)
            out.write(reinterpret_cast<const char *>(image_->data + size_t(y) * image_->stride), kSize * 3);
        out.write(reinterpret_cast<const char *>(theirs.data()), std::streamsize(theirs.size()));
    }
    double ours[7] = {}, povs[7] = {};
    int count[7] = {};
    double wall[2] = {};
    int wallCount[2] = {};
    Classify();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int k = ids_[size_t(y) * kSize + size_t(x)];
            if (k < 0 || !Inner(x, y, k, 3))
                continue;
            const unsigned char *px = image_->data + size_t(y) * image_->stride + size_t(x) * 3;
            ours[k] += Luminance(px);
            povs[k] += Luminance(&theirs[(size_t(y) * kSize + size_t(x)) * 3]);
            ++count[k];
            // The red wall, in and out of the tall block's shadow, away
            // from the shadow's edge.
            const int side = hidden_[size_t(y) * kSize + size_t(x)];
            if (k == 4 && Inner(x, y, k, 2, side)) {
                wall[side] += Luminance(px);
                ++wallCount[side];
            }
        }
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(kNames[k]);
        ASSERT_GT(count[k], 20);
        const double a = ours[k] / count[k], b = povs[k] / count[k];
        std::printf("%s: ours %.4f, POV-Ray %.4f (%+.1f %%)\n", kNames[k], a, b, 100 * (a - b) / b);
        EXPECT_NEAR(a, b, 0.1 * b);
    }
    ASSERT_GT(wallCount[0], 20);
    ASSERT_GT(wallCount[1], 10);
    const double lit = wall[0] / wallCount[0], shadowed = wall[1] / wallCount[1];
    std::printf("red wall: lit %.4f, in the tall block's shadow %.4f\n", lit, shadowed);
    // Without the shots' visibility the same pixels keep two thirds of the
    // lit wall's grey, from the light's slant alone.
    EXPECT_LT(shadowed, 0.45 * lit) << "the tall block's shadow on the red wall";
}

// The view drawn with the solution's direct light taken out of the vertex
// colours and the lamp lighting the points itself looks as the view drawn
// from the whole solution: per surface within 5 %, also for the short
// block, whose faces in view the lamp does not reach, so that their light
// is the solution's indirect light alone in both pictures. Drawing the whole solution again
// puts the direct light back and gives the first picture again.
TEST_F(RadiosityCornellSessionHost, TheHybridPictureLooksAsTheWholeSolutionsSurfaceBySurface)
{
    if (kSanitized)
        GTEST_SKIP() << "a 99 % solve takes two minutes in the sanitizers' build";
    const double phases[3] = {70, 90, 99};
    ASSERT_TRUE(SetControl(view_, true, false, phases));
    image_ = LiImageCreate();
    ASSERT_NE(image_, nullptr);
    image_->width = image_->height = kSize;
    ASSERT_EQ(radiosity_box::Render(view_, driver_, image_), 0u);
    const std::vector<unsigned char> whole = Picture();
    EXPECT_EQ(CopiesWithDirectTakenOut(), 0u);
    // The same solution, met already: the display only changes.
    ASSERT_TRUE(SetControl(view_, true, true, phases));
    ASSERT_EQ(radiosity_box::Render(view_, driver_, image_), 0u);
    const std::vector<unsigned char> hybrid = Picture();
    EXPECT_EQ(CopiesWithDirectTakenOut(), 7u) << "the hybrid display took no direct light out";
    Classify();
    double means[2][7] = {};
    int count[7] = {};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int k = ids_[size_t(y) * kSize + size_t(x)];
            if (k < 0 || !Inner(x, y, k, 3))
                continue;
            const size_t at = (size_t(y) * kSize + size_t(x)) * 3;
            means[0][k] += Luminance(&whole[at]);
            means[1][k] += Luminance(&hybrid[at]);
            ++count[k];
        }
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(kNames[k]);
        ASSERT_GT(count[k], 20);
        const double a = means[1][k] / count[k], b = means[0][k] / count[k];
        std::printf("%s: hybrid %.4f, whole solution %.4f (%+.1f %%)\n", kNames[k], a, b, 100 * (a - b) / b);
        EXPECT_NEAR(a, b, 0.05 * b);
    }
    ASSERT_TRUE(SetControl(view_, true, false, phases));
    ASSERT_EQ(radiosity_box::Render(view_, driver_, image_), 0u);
    EXPECT_EQ(CopiesWithDirectTakenOut(), 0u) << "the direct light was not put back";
    const std::vector<unsigned char> again = Picture();
    size_t differing = 0;
    for (size_t i = 0; i < again.size(); ++i)
        differing += std::abs(int(again[i]) - int(whole[i])) > 1;
    EXPECT_EQ(differing, 0u) << "the whole solution drawn again differs";
}
