// The empty Cornell box: its published walls (data/cornell-box.txt) with
// the measured reflectance spectra reduced to linear sRGB, lit by a point
// light inside. Each wall's mean irradiance per channel after the light's
// step and after a solve to 99.9 % is within 1 % of a dense solve of
// H = E + F diag(rho) H over 8 x 8 patches a wall with closed-form factors
// (cornell_box_reference.py, whose figures agree with 12 x 12 patches
// within 0.1 %). With both blocks and shadows, each surface's mean
// luminance seen from the published camera (the solution's vertex
// colours interpolated over the nearest element of each pixel) is within
// 10 % of POV-Ray 3.7's radiosity picture of the same meshes and point
// light, over the pixels whose neighbours within 3 px see the same surface;
// so is the hybrid picture, the solution without its direct light and the
// light's own shadowed illumination added at each point.
// POV-Ray runs with count 1000, recursion limit 6 and an error bound of 0.6
// (its default 1.8 leaves the short block 21 % brighter than its own
// finer solve at 0.3, where every surface is within 5 % of ours but the
// run takes 35 s); the surfaces then agree within 5.1 %.
// Under the lamp's own area light (the kit's area light over a black
// quadrilateral of the lamp's size 1 mm under the ceiling, POV-Ray's a
// jittered grid of the same size and place) the surfaces agree within
// 2.6 %; a point light of the same power, or POV-Ray's light 50 mm off
// along x, is more than 10 % off on some surface.
#include "CornellBoxData.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "RadiosityBoxScene.h"
#include "RadiosityMesh.h"
#include "limultit.h"
#include "rc_api.h"
#include "rp_entity.h"
#include "rp_state.h"
#include "rp_source.h"
#include "../../lishpro/lishpro.h"
#include "../../lishpro/pr_arealt.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using RadiosityCornellBox = RadiosityBoxScene;

// The box with the ray tracer started, for shadows.
class RadiosityCornellBoxTraced : public RadiosityBoxScene
{
protected:
    std::vector<LtEntryFunc> ExtraModules() override
    {
        return {LiEntryMultiThread, LiEntryRayTraceCore, LiEntryRayTraceShadows};
    }
    void SetUp() override
    {
        RadiosityBoxScene::SetUp();
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(0x880004, &on), 0u);
    }
};

TEST_F(RadiosityCornellBox, EachWallOfTheEmptyBoxMeetsADenseSolvePerChannel)
{
    // The measured spectra in linear sRGB (colormath, D65, 2 degrees).
    const RadiosityVec white{0.739306, 0.737842, 0.739339}, green{0.068618, 0.399148, 0.086383},
        red{0.489096, 0.048806, 0.051674};
    struct Wall
    {
        const char *name;
        RadiosityVec rho, total;
        double direct;
    };
    const Wall walls[] = {{"floor", white, {9.343200, 8.947084, 7.985490}, 3.623833},
                          {"ceiling", white, {19.017770, 18.527308, 17.368840}, 14.073366},
                          {"back", white, {11.519382, 11.068252, 9.986135}, 5.789661},
                          {"right", green, {12.640862, 11.628425, 11.042600}, 5.783107},
                          {"left", red, {11.992799, 12.277124, 11.164451}, 5.829300}};
    const auto surfaces = CornellSurfaces();
    std::vector<LtPrimitive> made;
    for (const Wall &w : walls) {
        ASSERT_EQ(surfaces.count(w.name), 1u) << w.name;
        ASSERT_EQ(surfaces.at(w.name).size(), 1u) << w.name;
        materials_.push_back(Material(w.rho));
        made.push_back(Quad(surfaces.at(w.name)[0]));
        ASSERT_EQ(LiPrimitiveSetMaterial(made.back(), materials_.back()), 0u);
    }
    // The blocks of the fixture are there too (five faces each).
    ASSERT_EQ(surfaces.at("short").size(), 5u);
    ASSERT_EQ(surfaces.at("tall").size(), 5u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.278, 0.45, 0.28}, 1.0));
    const LtData exact = RlDataNat32(2, LtTypeEnum), one = RlDataNat32(1, LtTypeNat32),
                 area = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_FF_ACCURACY, &exact), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_SAMPLES, &one), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MIN_SAMPLES, &one), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_ELT_AREA, &area), 0u);
    // Each wall's area mean of its copy's corner colours, per channel.
    auto means = [&] {
        std::vector<RadiosityVec> out;
        for (LtPrimitive wall : made) {
            RadiosityVec sum{0, 0, 0};
            double total = 0;
            for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
                if (e->scene != wall)
                    continue;
                LtPrimitive p = e->mesh;
                for (void *q = RlModelFirst(p, LI_PROP_PRIM_POLYS), *first = q; q;) {
                    const double a = RlRadiosityElementArea(p, q);
                    for (void *v : RlRadiosityElementCorners(p, q))
                        for (int c = 0; c < 3; ++c)
                            sum[c] += a * RlModelDoubles(p, v, LI_PROP_VERT_COLOUR)[c] / 3;
                    total += a;
                    q = RlModelNext(p, q, LI_PROP_POLY_NEXT);
                    if (q == first)
                        break;
                }
            }
            for (double &c : sum)
                c = total > 0 ? c / total : 0;
            out.push_back(sum);
        }
        return out;
    };
    ASSERT_EQ(LiExecute(0x60009), 0u);
    const std::vector<RadiosityVec> direct = means();
    const LtData target = RlDataReal(99.9, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<RadiosityVec> total = means();
    for (size_t i = 0; i < std::size(walls); ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(direct[i][c], walls[i].direct, 0.01 * walls[i].direct) << walls[i].name << " " << c;
            EXPECT_NEAR(total[i][c], walls[i].total[c], 0.01 * walls[i].total[c])
                << walls[i].name << " " << c;
        }
}


// The pictures of the shadowed test: 160 x 160 from the published camera.
constexpr int kSide = 160;

// A 16-bit binary PPM's linear pixels, or none.
std::vector<RadiosityVec> ReadPpm16(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, top = 0;
    in >> magic;
    auto skip = [&] {
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 20, '\n');
    };
    skip();
    in >> width;
    skip();
    in >> height;
    skip();
    in >> top;
    in.get();
    std::vector<RadiosityVec> out;
    if (magic != "P6" || width != kSide || height != kSide || top != 65535)
        return out;
    for (int i = 0; i < width * height && in; ++i) {
        RadiosityVec c{};
        for (double &v : c) {
            const int hi = in.get(), lo = in.get();
            v = double((hi << 8) | lo) / 65535.0;
        }
        out.push_back(c);
    }
    if (out.size() != size_t(width * height))
        out.clear();
    return out;
}

double Luminance(const RadiosityVec &c)
{
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// The direction through pixel (i, j) of the published camera: 35 mm focal
// length and a 25 mm film, the image's right towards -x (the data's axes).
RadiosityVec PixelDirection(int i, int j)
{
    const double x = 0.0125 - (i + 0.5) / kSide * 0.025, y = 0.0125 - (j + 0.5) / kSide * 0.025;
    const double l = std::sqrt(x * x + y * y + 0.035 * 0.035);
    return {x / l, y / l, 0.035 / l};
}

const char *const kNames[] = {"floor", "ceiling", "back", "right", "left", "short", "tall"};
const std::map<std::string, RadiosityVec> kRho = {{"white", {0.739306, 0.737842, 0.739339}},
                                                  {"green", {0.068618, 0.399148, 0.086383}},
                                                  {"red", {0.489096, 0.048806, 0.051674}}};
// The lamp's quadrilateral, surface 7 of the area-lit pictures: black, so
// that it reflects nothing.
constexpr int kLampSurface = 7;
const RadiosityVec &SurfaceRho(int k)
{
    static const RadiosityVec black{0, 0, 0};
    if (k == kLampSurface)
        return black;
    const std::string name = kNames[k];
    return kRho.at(name == "right" ? "green" : name == "left" ? "red" : "white");
}
// A point light under the lamp, casting ray-traced shadows; dim enough
// that POV-Ray's picture does not clip.
constexpr double kIntensity = 0.02;
const RadiosityVec kLamp{0.278, 0.45, 0.28};
const RadiosityVec kEye{0.278, 0.273, -0.8};

RadiosityVec Sub(const RadiosityVec &a, const RadiosityVec &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
RadiosityVec Cross(const RadiosityVec &a, const RadiosityVec &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const RadiosityVec &a, const RadiosityVec &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// One picture from the published camera: each pixel's surface (-1 for
// none) and linear colour.
struct CornellPicture
{
    std::vector<int> id = std::vector<int>(kSide * kSide, -1);
    std::vector<RadiosityVec> colour = std::vector<RadiosityVec>(kSide * kSide);
};

// The box with both blocks, its pictures and POV-Ray's.
class RadiosityCornellScene : public RadiosityCornellBoxTraced
{
protected:
    // The seven surfaces made the primitive list, with the lamp's
    // quadrilateral too when asked for.
    void BuildSurfaces(LtPrimitive *lamp = nullptr)
    {
        const auto surfaces = CornellSurfaces();
        for (int k = 0; k < 7; ++k) {
            ASSERT_EQ(surfaces.count(kNames[k]), 1u) << kNames[k];
            materials_.push_back(Material(SurfaceRho(k)));
            for (const auto &quad : surfaces.at(kNames[k])) {
                LtPrimitive p = Quad(quad);
                ASSERT_EQ(LiPrimitiveSetMaterial(p, materials_.back()), 0u);
                surfaceOf_[p] = k;
            }
            quads_[k] = surfaces.at(kNames[k]);
        }
        if (lamp) {
            materials_.push_back(Material(0.0));
            *lamp = Quad(kLampCorner, {kLampSize[0], 0, 0}, {0, 0, kLampSize[1]});
            ASSERT_EQ(LiPrimitiveSetMaterial(*lamp, materials_.back()), 0u);
            surfaceOf_[*lamp] = kLampSurface;
        }
        ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    }

    // Shadows through the ray tracer, exact factors, elements of at most
    // 1 % of the scene, solved to 99 %.
    static void Solve()
    {
        const LtData on = RlDataNat32(1, LtTypeBoolean), exact = RlDataNat32(2, LtTypeEnum),
                     area = RlDataReal(1.0, LtTypeFloat), target = RlDataReal(99.0, LtTypeFloat);
        ASSERT_EQ(LiControlSet(0x60002, &on), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_FF_ACCURACY, &exact), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_ELT_AREA, &area), 0u);
        ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
        ASSERT_EQ(LiExecute(0x60009), 0u);
        ASSERT_EQ(LiExecute(0x60007), 0u);
    }

    // The lamp's corner nearest the origin and its sides along x and z
    // (the fixture's light, 130 x 105 mm), 1 mm under the ceiling.
    static constexpr RadiosityVec kLampCorner{0.213, 0.5478, 0.227};
    static constexpr double kLampSize[2] = {0.130, 0.105};

    // The solution's picture: each pixel's nearest element, its corners'
    // irradiance interpolated and times its surface's reflectance. With a
    // light, the light's own shadowed irradiance at the point is added
    // before the reflectance, as a renderer lights a hybrid solution.
    void CastPicture(LtShader light, CornellPicture &out)
    {
        struct Triangle
        {
            RadiosityVec p[3], h[3], n;
            int surface;
        };
        // The elements of each mesh copy with the copy's box, so that a
        // pixel tests the copies its ray meets, nearest box first.
        struct Group
        {
            std::vector<Triangle> triangles;
            RadiosityVec lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        };
        std::vector<Group> groups;
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
            ASSERT_EQ(surfaceOf_.count(e->scene), 1u);
            Group g;
            for (void *q : RadiosityElements(e)) {
                const std::vector<void *> c = RlRadiosityElementCorners(e->mesh, q);
                ASSERT_EQ(c.size(), 3u);
                Triangle t{};
                t.surface = surfaceOf_.at(e->scene);
                for (int k = 0; k < 3; ++k) {
                    std::memcpy(t.p[k].data(), RlModelDoubles(e->mesh, c[k], LI_PROP_VERT_WORLD),
                                sizeof t.p[k]);
                    std::memcpy(t.h[k].data(), RlModelDoubles(e->mesh, c[k], LI_PROP_VERT_COLOUR),
                                sizeof t.h[k]);
                    for (int a = 0; a < 3; ++a) {
                        g.lo[a] = std::min(g.lo[a], t.p[k][a] - 1e-9);
                        g.hi[a] = std::max(g.hi[a], t.p[k][a] + 1e-9);
                    }
                }
                t.n = Cross(Sub(t.p[1], t.p[0]), Sub(t.p[2], t.p[0]));
                const double l = std::sqrt(Dot(t.n, t.n));
                for (double &v : t.n)
                    v /= l;
                g.triangles.push_back(t);
            }
            groups.push_back(g);
        }
        // Where the ray enters the box, or infinity when it misses it.
        auto entry = [&](const Group &g, const RadiosityVec &d) {
            double t0 = 0, t1 = HUGE_VAL;
            for (int a = 0; a < 3; ++a) {
                if (std::fabs(d[a]) < 1e-300) {
                    if (kEye[a] < g.lo[a] || kEye[a] > g.hi[a])
                        return HUGE_VAL;
                    continue;
                }
                double n = (g.lo[a] - kEye[a]) / d[a], f = (g.hi[a] - kEye[a]) / d[a];
                if (n > f)
                    std::swap(n, f);
                t0 = std::max(t0, n);
                t1 = std::min(t1, f);
            }
            return t0 <= t1 ? t0 : HUGE_VAL;
        };
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                const RadiosityVec d = PixelDirection(i, j);
                std::vector<std::pair<double, const Group *>> order;
                for (const Group &g : groups)
                    if (const double t = entry(g, d); t < HUGE_VAL)
                        order.push_back({t, &g});
                std::sort(order.begin(), order.end(),
                          [](const auto &a, const auto &b) { return a.first < b.first; });
                double nearest = HUGE_VAL;
                const Triangle *hit = nullptr;
                RadiosityVec h{};
                for (const auto &[enter, g] : order) {
                    if (enter >= nearest)
                        break;
                    for (const Triangle &t : g->triangles) {
                        const RadiosityVec e1 = Sub(t.p[1], t.p[0]), e2 = Sub(t.p[2], t.p[0]),
                                           pv = Cross(d, e2);
                        const double det = Dot(e1, pv);
                        if (std::fabs(det) < 1e-14)
                            continue;
                        const RadiosityVec s = Sub(kEye, t.p[0]), qv = Cross(s, e1);
                        const double u = Dot(s, pv) / det, v = Dot(d, qv) / det, dist = Dot(e2, qv) / det;
                        if (u < 0 || v < 0 || u + v > 1 || dist <= 1e-9 || dist >= nearest)
                            continue;
                        nearest = dist;
                        hit = &t;
                        for (int c = 0; c < 3; ++c)
                            h[c] = (1 - u - v) * t.h[0][c] + u * t.h[1][c] + v * t.h[2][c];
                    }
                }
                if (!hit)
                    continue;
                if (light) {
                    // The light at the point, on the side the eye sees.
                    RadiosityVec point, normal = hit->n;
                    for (int a = 0; a < 3; ++a)
                        point[a] = kEye[a] + nearest * d[a];
                    if (Dot(normal, d) > 0)
                        for (double &v : normal)
                            v = -v;
                    LtLightSample ring = nullptr;
                    ASSERT_EQ(LiLightIlluminatePoint(light, 1, nullptr, nullptr, point.data(), normal.data(),
                                                     0, 1, 0, &ring),
                              0u);
                    int n = 0;
                    for (LtLightSample p = ring; p && n < 1000; p = p->visible, ++n) {
                        for (int c = 0; c < 3; ++c)
                            h[c] += p->colour[c] * p->diffuse;
                        if (p->visible == ring)
                            break;
                    }
                }
                out.id[j * kSide + i] = hit->surface;
                for (int c = 0; c < 3; ++c)
                    out.colour[j * kSide + i][c] = SurfaceRho(hit->surface)[c] * h[c];
            }
    }

    // POV-Ray's radiosity picture of the same meshes (millimetres) and
    // light: its fall-off 2 / (1 + d^2) at a fade distance of 1 mm is
    // 2 / d^2 within 1e-5 here, so the colour is the intensity in square
    // millimetres over two.
    // A light other than the point light is given as POV-Ray's own line.
    void PovRayPicture(std::vector<RadiosityVec> &out, const std::string &light = {})
    {
        ASSERT_NO_FATAL_FAILURE(PovRayPictures({light}, {&out}));
    }
    // One picture a light, the renders run side by side.
    void PovRayPictures(const std::vector<std::string> &lights,
                        const std::vector<std::vector<RadiosityVec> *> &outs)
    {
        ASSERT_EQ(lights.size(), outs.size());
        char folder[] = "/tmp/RadiosityCornellXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string dir = folder;
        std::string command = "(";
        for (size_t n = 0; n < lights.size(); ++n) {
            const std::string name = dir + "/cornell" + std::to_string(n), &light = lights[n];
            std::ofstream pov(name + ".pov");
            pov.precision(10);
            pov << "global_settings { assumed_gamma 1 ambient_light 0 radiosity { count 1000 recursion_limit "
                   "6 "
                   "error_bound 0.6 pretrace_end 0.01 } }\n"
                   "camera { perspective location <278, 273, -800> direction <0, 0, 0.035> up <0, 0.025, 0>"
                   " right <-0.025, 0, 0> }\n";
            if (light.empty())
                pov << "light_source { <" << kLamp[0] * 1000 << ", " << kLamp[1] * 1000 << ", "
                    << kLamp[2] * 1000 << "> color rgb " << kIntensity * 1e6 / 2
                    << " fade_distance 1 fade_power 2 }\n";
            else
                pov << light << "\n";
            for (int k = 0; k < 7; ++k) {
                const RadiosityVec &r = SurfaceRho(k);
                pov << "mesh {\n";
                for (const auto &q : quads_[k]) {
                    auto v = [&](int c) {
                        std::ostringstream o;
                        o.precision(10);
                        o << '<' << q[c][0] * 1000 << ", " << q[c][1] * 1000 << ", " << q[c][2] * 1000 << '>';
                        return o.str();
                    };
                    pov << "  triangle { " << v(0) << ", " << v(1) << ", " << v(2) << " }\n  triangle { "
                        << v(0) << ", " << v(2) << ", " << v(3) << " }\n";
                }
                pov << "  texture { pigment { rgb <" << r[0] << ", " << r[1] << ", " << r[2]
                    << "> } finish { diffuse 1 ambient 0 emission 0 } }\n}\n";
            }
            command += "povray +I" + name + ".pov +O" + name +
                       ".ppm +W160 +H160 +FP16 File_Gamma=1.0 +WT1 -D -GA > " + name + ".log 2>&1 & ";
        }
        command += "wait)";
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (size_t n = 0; n < lights.size(); ++n) {
            const std::string name = dir + "/cornell" + std::to_string(n);
            *outs[n] = ReadPpm16(name + ".ppm");
            ASSERT_EQ(outs[n]->size(), size_t(kSide * kSide))
                << "povray (scripts/packages.txt) failed, see " << name << ".log";
            for (const char *f : {".pov", ".ppm", ".log"})
                std::remove((name + f).c_str());
        }
        rmdir(folder);
    }

    // Each surface's mean luminance in both pictures, over the pixels
    // whose neighbours within 3 px all see the same surface in ours.
    static std::vector<std::pair<double, double>> SurfaceMeans(const CornellPicture &ours,
                                                               const std::vector<RadiosityVec> &theirs)
    {
        double sumOurs[7] = {}, sumTheirs[7] = {};
        int count[7] = {};
        for (int j = 3; j < kSide - 3; ++j)
            for (int i = 3; i < kSide - 3; ++i) {
                const int k = ours.id[j * kSide + i];
                bool inside = k >= 0 && k < 7;
                for (int dj = -3; dj <= 3 && inside; ++dj)
                    for (int di = -3; di <= 3 && inside; ++di)
                        inside = ours.id[(j + dj) * kSide + i + di] == k;
                if (!inside)
                    continue;
                sumOurs[k] += Luminance(ours.colour[j * kSide + i]);
                sumTheirs[k] += Luminance(theirs[j * kSide + i]);
                ++count[k];
            }
        std::vector<std::pair<double, double>> out;
        for (int k = 0; k < 7; ++k) {
            EXPECT_GT(count[k], 30) << kNames[k];
            out.push_back({sumOurs[k] / std::max(count[k], 1), sumTheirs[k] / std::max(count[k], 1)});
        }
        return out;
    }

    std::map<LtPrimitive, int> surfaceOf_;
    std::vector<std::array<RadiosityVec, 4>> quads_[7];
};

// Both blocks in the box under a point light, solved to 99 % with shadows.
class RadiosityCornellBoxShadowed : public RadiosityCornellScene
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RadiosityCornellBoxTraced::SetUp());
        ASSERT_NO_FATAL_FAILURE(BuildSurfaces());
        ASSERT_NO_FATAL_FAILURE(PointLight(kLamp, kIntensity));
        const LtData casts = RlDataNat32(1, LtTypeBoolean), traced = RlDataNat32(2, LtTypeEnum);
        ASSERT_EQ(LiShaderSetArg(shaders_.back(), "shadows", &casts), 0u);
        ASSERT_EQ(LiShaderSetArg(shaders_.back(), "shadow type", &traced), 0u);
        ASSERT_NO_FATAL_FAILURE(Solve());
    }
};

TEST_F(RadiosityCornellBoxShadowed, WithBothBlocksEachSurfaceLooksAsPovRaysRadiosityDoes)
{
    CornellPicture ours;
    ASSERT_NO_FATAL_FAILURE(CastPicture(nullptr, ours));
    std::vector<RadiosityVec> theirs;
    ASSERT_NO_FATAL_FAILURE(PovRayPicture(theirs));
    const auto means = SurfaceMeans(ours, theirs);
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(means[k].first, means[k].second, 0.1 * means[k].second) << kNames[k];
}

// The hybrid picture: the solution with the lights' direct share taken
// out, and the light itself, with its ray-traced shadows, lighting each
// visible point on top. Each surface is within 1 % of the full solution's
// picture (the light counted twice leaves the ceiling 76 % brighter, the
// light without its shadows the floor 20 %) and within 5.6 % of POV-Ray's
// (the tall block, as in the full picture).
TEST_F(RadiosityCornellBoxShadowed, TheHybridPictureLooksAsPovRaysRadiosityAndTheFullSolutionDo)
{
    CornellPicture full;
    ASSERT_NO_FATAL_FAILURE(CastPicture(nullptr, full));
    ASSERT_EQ(LiPrimitiveListSet(static_cast<LtReference *>(LiRadiosityGetSolution())), 0u);
    ASSERT_EQ(LiExecute(0x6000A), 0u);
    CornellPicture hybrid;
    ASSERT_NO_FATAL_FAILURE(CastPicture(shaders_.back(), hybrid));
    std::vector<RadiosityVec> theirs;
    ASSERT_NO_FATAL_FAILURE(PovRayPicture(theirs));
    ASSERT_EQ(hybrid.id, full.id);
    const auto means = SurfaceMeans(hybrid, theirs);
    const auto fullMeans = SurfaceMeans(full, theirs);
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(kNames[k]);
        EXPECT_NEAR(means[k].first, means[k].second, 0.1 * means[k].second);
        EXPECT_NEAR(means[k].first, fullMeans[k].first, 0.02 * fullMeans[k].first);
    }
}

// The pro utilities' area light, constructed as the core runtime
// constructs the kit's shaders.
LtStatus CornellAreaLightEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 242},
        .initialise = rls_area_light,
        .name = "radiosity test area light",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The box with the lamp's quadrilateral, lit by the kit's area light over
// it or by other lights, beside POV-Ray's radiosity under a jittered area
// light of the lamp's size and place.
class RadiosityCornellBoxAreaLit : public RadiosityCornellScene
{
protected:
    std::vector<LtEntryFunc> ExtraModules() override
    {
        return {LiEntryMultiThread, LiEntryRayTraceCore, LiEntryRayTraceShadows, LiEntryProShaders,
                CornellAreaLightEntry};
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RadiosityCornellScene::SetUp());
        ASSERT_NO_FATAL_FAILURE(BuildSurfaces(&lamp_));
    }

    // Makes the light the only one of the list, casting ray-traced shadows.
    void UseLight(LtShader light)
    {
        ASSERT_NE(light, nullptr);
        shaders_.push_back(light);
        const LtData casts = RlDataNat32(1, LtTypeBoolean), traced = RlDataNat32(2, LtTypeEnum);
        ASSERT_EQ(LiShaderSetArg(light, "shadows", &casts), 0u);
        ASSERT_EQ(LiShaderSetArg(light, "shadow type", &traced), 0u);
        LtShaderReference *old = LiLightListGet();
        ASSERT_EQ(LiLightListSet(LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(light))), 0u);
        if (old)
            LiShaderReferenceDestroy(old, 0);
    }
    // The area light over the lamp, of this exitance (watts a square metre).
    LtShader AreaLight(double exitance)
    {
        LtShader l = LiShaderCreate(0x50008, "area");
        EXPECT_NE(l, nullptr);
        LtData geometry{};
        geometry.type = LtTypeGenericPtr;
        geometry.value.ptr = lamp_;
        const LtData intensity = RlDataReal(exitance, LtTypeFloat);
        EXPECT_EQ(LiShaderSetArg(l, "primitive", &geometry), 0u);
        EXPECT_EQ(LiShaderSetArg(l, "intensity", &intensity), 0u);
        return l;
    }
    LtPrimitive lamp_ = nullptr;
};

// What the lights of the kit's solutions are compared with: POV-Ray's
// area light, a jittered 8 x 8 grid of spot lights under the lamp whose
// fall-off is the cosine from straight down (a Lambertian emitter, as the
// kit's area light is), each lighting with its own direction; 0.02 W/sr
// on its axis. Its centre is the lamp's, or moved by dx along x.
constexpr double kAxisIntensity = 0.02;
double LampExitance()
{
    return kAxisIntensity * M_PI / (0.130 * 0.105);
}
std::string PovRayAreaLight(double dx = 0)
{
    std::ostringstream light;
    const double x = 278 + 1000 * dx;
    light << "light_source { <" << x << ", 547.7, 279.5> color rgb " << kAxisIntensity * 1e6 / 2
          << " spotlight point_at <" << x << ", 0, 279.5> radius 90 falloff 90 tightness 1"
          << " area_light <130, 0, 0>, <0, 0, 105>, 8, 8 jitter area_illumination on"
             " fade_distance 1 fade_power 2 }";
    return light.str();
}

// The worst per-surface difference of the solution's picture from POV-Ray's.
double WorstSurface(const std::vector<std::pair<double, double>> &means)
{
    double worst = 0;
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(kNames[k]);
        EXPECT_GT(means[k].second, 0.0);
        worst = std::max(worst, std::fabs(means[k].first / means[k].second - 1));
    }
    return worst;
}

// The kit's area light over the lamp: each surface within 10 % of POV-Ray
// (floor -1.4 %, ceiling -1.4 %, back +1.0 %, right +2.4 %, left +1.9 %,
// short block -2.6 %, tall block +0.7 %); against POV-Ray's light moved
// 50 mm along x the same picture is off by more than 10 % on some surface
// (the right wall +21 %, the left -16 %).
TEST_F(RadiosityCornellBoxAreaLit, UnderTheLampsAreaLightEachSurfaceLooksAsPovRaysRadiosityDoes)
{
    std::vector<RadiosityVec> theirs, moved;
    ASSERT_NO_FATAL_FAILURE(PovRayPictures({PovRayAreaLight(), PovRayAreaLight(0.05)}, {&theirs, &moved}));
    ASSERT_NO_FATAL_FAILURE(UseLight(AreaLight(LampExitance())));
    ASSERT_NO_FATAL_FAILURE(Solve());
    CornellPicture ours;
    ASSERT_NO_FATAL_FAILURE(CastPicture(nullptr, ours));
    const auto means = SurfaceMeans(ours, theirs);
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(means[k].first, means[k].second, 0.1 * means[k].second) << kNames[k];
    SCOPED_TRACE("POV-Ray's light off along x");
    EXPECT_GT(WorstSurface(SurfaceMeans(ours, moved)), 0.1);
}

// A point light of the lamp's power at its centre, 1 mm under the lamp's
// black quadrilateral, leaves every surface 39-70 % darker than POV-Ray's
// area light does.
TEST_F(RadiosityCornellBoxAreaLit, APointLightOfTheLampsPowerLooksOtherwise)
{
    std::vector<RadiosityVec> theirs;
    ASSERT_NO_FATAL_FAILURE(PovRayPicture(theirs, PovRayAreaLight()));
    const RadiosityVec centre{kLampCorner[0] + kLampSize[0] / 2, kLampCorner[1] - 0.001,
                              kLampCorner[2] + kLampSize[1] / 2};
    const double lampArea = kLampSize[0] * kLampSize[1];
    ASSERT_NO_FATAL_FAILURE(UseLight(Point(centre, LampExitance() * lampArea / (4 * M_PI))));
    ASSERT_NO_FATAL_FAILURE(Solve());
    CornellPicture ours;
    ASSERT_NO_FATAL_FAILURE(CastPicture(nullptr, ours));
    EXPECT_GT(WorstSurface(SurfaceMeans(ours, theirs)), 0.1);
}

} // namespace
