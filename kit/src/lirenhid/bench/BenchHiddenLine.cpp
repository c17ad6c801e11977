// The hidden-line and wireframe passes at 1920 x 1080 into a driver that
// drops what it is given, over a soup of 2,000, 4,000 and 8,000 triangles
// that do not pierce each other (the growth must stay near n log n) and an
// icosphere of 5,120 (the soup's triangles shrink as they multiply, so
// each overlaps as many others at every size), beside Mesa's llvmpipe on one thread drawing the same
// scene as a hidden-line picture (the triangles into depth with a polygon
// offset, then the edges as lines with a less-or-equal depth test) and as
// plain lines, in the same run. The context is made before timing; each
// iteration ends with glFinish.
#include "BenchRatio.h"
#include "GlTestContext.h"
#include "LineMesa.h"
#include "LineScenes.h"
#include "PlantMeshes.h"
#include "dr_drivr.h"
#include "hl_state.h"
#include "ligeom.h"
#include "lipoly.h"
#include "lirenhid.h"
#include "lirenwir.h"
#include "liview.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // The large soups run alone: their growth is the figure (n log n at
    // most, the crossing stage's cells being bounded at a fixed image size).
    for (const char *n : {"32000", "64000", "128000"})
        pairs.push_back({std::string("BM_ContinuousHiddenLineLarge/") + n + "/real_time",
                         std::string("BM_HiddenLineLarge/") + n + "/real_time"});
    // The named scenes: the continuous style beside the plain one, and
    // beside shapely joining the plain style's visible lines.
    for (const char *n : {"0", "1", "2"}) {
        pairs.push_back({std::string("BM_ContinuousScene/") + n + "/real_time",
                         std::string("BM_PlainScene/") + n + "/real_time"});
        pairs.push_back({std::string("BM_ContinuousScene/") + n + "/real_time",
                         std::string("BM_ShapelyLinemerge/") + n + "/iterations:2/manual_time"});
    }
    for (const char *n : {"20000", "40000", "80000"}) {
        pairs.push_back({std::string("BM_ChainSearch/") + n + "/real_time",
                         std::string("BM_EndpointMapChains/") + n + "/real_time"});
        pairs.push_back({std::string("BM_OverlapSearch/") + n + "/real_time",
                         std::string("BM_CollinearIntervalUnion/") + n + "/real_time"});
    }
    for (const char *n : {"2000", "4000", "8000", "5120"}) {
        pairs.push_back({std::string("BM_HiddenLine/") + n + "/real_time",
                         std::string("BM_MesaHiddenLine/") + n + "/real_time"});
        pairs.push_back({std::string("BM_ContinuousHiddenLine/") + n + "/real_time",
                         std::string("BM_HiddenLine/") + n + "/real_time"});
        pairs.push_back({std::string("BM_Wireframe/") + n + "/real_time",
                         std::string("BM_MesaLines/") + n + "/real_time"});
    }
    return pairs;
}

namespace
{

constexpr LtNat32 kWidth = 1920, kHeight = 1080;

LtStatus Drop()
{
    return 0;
}
LtStatus DropBegin(LtInt32, LtInt32, LtInt32, LtInt32)
{
    return 0;
}
LtStatus DropWord(LtNat32)
{
    return 0;
}
LtStatus DropPrimitive(LtNat32, LtNat32, const LtDriverPointList *)
{
    return 0;
}

LineMesh SceneMesh(int n)
{
    if (n >= 32000) {
        // A dense model seen whole: the soup fills a quarter of the view's
        // height, so the edges crowd into few of the last-level cells while
        // its triangles stay a few pixels wide.
        return LineSoup(n, 11, 1.0, 0.5 / 3 * std::sqrt(2000.0 / n));
    }
    if (n == 5120) {
        const double c[3] = {0, 0, 0};
        return LineIcosphere(c, 2.5, 4);
    }
    // Smaller triangles as there are more, so that each overlaps as many
    // others at every size: the work then grows with the triangles alone.
    return LineSoup(n, 11, 3, 0.5 * std::sqrt(2000.0 / n));
}

struct Kit
{
    Kit()
    {
        for (LtEntryFunc entry : {LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry,
                                  LiEntryView, LiEntryWireframe, LiEntryHiddenLine})
            LiInstallModule(entry);
        LiSystemStart();
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 50);
        LiViewSetResolution(nullptr, kWidth, kHeight, 1.0);
        LiViewSetClipping(nullptr, 1, 100);
        LiDriverSet(LiDriverFindFromName("lidrvimg"));
        LiCallBackSet(kRlDrvImageBegin, reinterpret_cast<LtFunc>(DropBegin));
        LiCallBackSet(kRlDrvImageEnd, reinterpret_cast<LtFunc>(Drop));
        LiCallBackSet(kRlDrvPolylineBegin, reinterpret_cast<LtFunc>(DropWord));
        LiCallBackSet(kRlDrvPolylineEnd, reinterpret_cast<LtFunc>(Drop));
        LiCallBackSet(kRlDrvImagePrimitive, reinterpret_cast<LtFunc>(DropPrimitive));
        LiCallBackSet(kRlDrvEdgeFlag, reinterpret_cast<LtFunc>(DropWord));
    }
    // The scene of n triangles, or with copies above 1 that many copies of
    // a small soup at one place.
    void Use(int n, int copies = 1)
    {
        if (current == n && currentCopies == copies)
            return;
        LiPrimitiveListSet(nullptr);
        if (list)
            LiPrimitiveReferenceDestroy(list, 0);
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        made.clear();
        LineMesh m;
        if (copies <= 1)
            m = SceneMesh(n);
        const LineMesh one = copies > 1 ? LineSoup(n, 11, 1.5, 0.5) : LineMesh{};
        if (copies > 1) {
            for (int k = 0; k < copies; ++k) {
                const LtNat32 base = LtNat32(m.positions.size() / 3);
                m.positions.insert(m.positions.end(), one.positions.begin(), one.positions.end());
                for (auto f : one.faces) {
                    for (LtNat32 &v : f)
                        v += base;
                    m.faces.push_back(f);
                }
            }
        }
        std::vector<LtNat32> counts, indices;
        for (const auto &f : m.faces) {
            counts.push_back(LtNat32(f.size()));
            indices.insert(indices.end(), f.begin(), f.end());
        }
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *data[1] = {m.positions.data()};
        made.push_back(LiPrimitiveCreateMesh(LtNat32(m.faces.size()), nullptr, counts.data(), indices.data(),
                                             1, ids, data));
        list = LiPrimitiveListCreate(LtNat32(made.size()), made.data());
        LiPrimitiveListSet(list);
        current = n;
        currentCopies = copies;
    }
    std::vector<LtPrimitive> made;
    LtReference *list = nullptr;
    int current = -1, currentCopies = 1;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

// The scene sizes every benchmark here runs, in real time.
void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(2000)->Arg(4000)->Arg(8000)->Arg(5120)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Runs the kit's pass over the scene of the benchmark's size.
void KitPass(benchmark::State &state, LtNat32 pass)
{
    TheKit().Use(int(state.range(0)));
    for (auto _ : state)
        if (LiExecute(pass) & 2)
            state.SkipWithError("the pass failed");
}

void BM_HiddenLine(benchmark::State &state)
{
    KitPass(state, kRlHiddenLinePass);
}
BENCHMARK(BM_HiddenLine)->Apply(Sizes);

// The continuous style over the same scenes, beside the plain one: the
// same stages, then the segments filed and chained.
void BM_ContinuousHiddenLine(benchmark::State &state)
{
    KitPass(state, kRlHiddenLineContinuousPass);
}
BENCHMARK(BM_ContinuousHiddenLine)->Apply(Sizes);

void BM_ContinuousHiddenLineLarge(benchmark::State &state)
{
    KitPass(state, kRlHiddenLineContinuousPass);
}
BENCHMARK(BM_ContinuousHiddenLineLarge)
    ->Arg(32000)
    ->Arg(64000)
    ->Arg(128000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Dense soups of 32,000 to 128,000 triangles at the same image size: the
// crossing stage's cells stop dividing at the depth limit, so the edges
// sharing a last-level cell multiply with the scene.
void BM_HiddenLineLarge(benchmark::State &state)
{
    KitPass(state, kRlHiddenLinePass);
}
BENCHMARK(BM_HiddenLineLarge)
    ->Arg(32000)
    ->Arg(64000)
    ->Arg(128000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One soup of 50 triangles placed 500, 1,000 and 2,000 times at the same
// place (a part repeated in one spot, a face drawn twice over): copies cross
// and hide as one, so the work grows with the copies, not their square.
void BM_HiddenLineCopies(benchmark::State &state)
{
    TheKit().Use(50, int(state.range(0)));
    for (auto _ : state)
        if (LiExecute(LtNat32(state.range(1))) & 2)
            state.SkipWithError("the pass failed");
    state.SetLabel(state.range(1) == kRlHiddenLinePass ? "plain" : "continuous");
}
BENCHMARK(BM_HiddenLineCopies)
    ->ArgsProduct({{500, 1000, 2000}, {kRlHiddenLinePass, kRlHiddenLineContinuousPass}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same copies in the continuous style with both repeat removals off
// (controls 0x19000D and 0x19000E): every copy's segments are filed, so
// each chain end meets as many ends as there are copies; the chain search
// must still grow with the copies, not their square.
void BM_ContinuousCopiesUnmerged(benchmark::State &state)
{
    TheKit().Use(50, int(state.range(0)));
    const LtData off = RlDataNat32(0, LtTypeBoolean), on = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(0x19000D, &off);
    LiControlSet(0x19000E, &off);
    for (auto _ : state)
        if (LiExecute(kRlHiddenLineContinuousPass) & 2)
            state.SkipWithError("the pass failed");
    LiControlSet(0x19000D, &on);
    LiControlSet(0x19000E, &on);
}
BENCHMARK(BM_ContinuousCopiesUnmerged)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Segments as the continuous style files them: random walks of twenty
// steps each, in image units, their ends shared exactly.
std::vector<std::array<double, 4>> Walks(size_t n)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> where(0.05, 0.95), turn(-0.004, 0.004);
    std::vector<std::array<double, 4>> out;
    while (out.size() < n) {
        double x = where(random), y = where(random);
        for (int k = 0; k < 20 && out.size() < n; ++k) {
            const double nx = std::clamp(x + turn(random) + 0.003, 0.0, 1.0),
                         ny = std::clamp(y + turn(random), 0.0, 1.0);
            out.push_back({x, y, nx, ny});
            x = nx;
            y = ny;
        }
    }
    return out;
}

// The continuation search per segment: n segments filed into the endpoint
// grid of a 1920 x 1080 image and taken out as chains by the chain pass
// (into a driver that drops them), beside the peer a user would write: a
// map from each exact end point to the segments ending there, chains
// grown where exactly two ends meet.
void BM_ChainSearch(benchmark::State &state)
{
    TheKit().Use(2000);
    LiExecute(kRlHiddenLineContinuousPass);
    const auto walks = Walks(size_t(state.range(0)));
    const uint32_t whole[4] = {0, kWidth - 1, 0, kHeight - 1};
    const double tolerance = double(RlHiddenLineStateGet()->chainTolerance);
    for (auto _ : state) {
        RlHlScene scene;
        scene.grid.SetUp(kWidth, kHeight, whole);
        scene.grid.SetTolerance(tolerance * 0.1, 2 * walks.size());
        for (const auto &w : walks) {
            scene.segments.push_back({nullptr,
                                      0,
                                      0,
                                      8 | 0x200,
                                      {{w[0], w[1], 0.5, 1}, {w[2], w[3], 0.5, 1}},
                                      {{-1, -1}, {-1, -1}},
                                      {},
                                      false,
                                      -1});
            RlHiddenLineSegmentAdmit(scene, uint32_t(scene.segments.size() - 1));
        }
        RlHiddenLineChainAll(scene);
        scene.grid.Release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ChainSearch)->Arg(20000)->Arg(40000)->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EndpointMapChains(benchmark::State &state)
{
    const auto walks = Walks(size_t(state.range(0)));
    struct Key
    {
        double x, y;
        bool operator==(const Key &o) const { return x == o.x && y == o.y; }
    };
    struct Hash
    {
        size_t operator()(const Key &k) const
        {
            return std::hash<double>()(k.x) * 31 + std::hash<double>()(k.y);
        }
    };
    for (auto _ : state) {
        std::unordered_map<Key, std::vector<uint32_t>, Hash> ends;
        ends.reserve(2 * walks.size());
        for (uint32_t i = 0; i < walks.size(); ++i) {
            ends[{walks[i][0], walks[i][1]}].push_back(i);
            ends[{walks[i][2], walks[i][3]}].push_back(i);
        }
        std::vector<bool> used(walks.size(), false);
        size_t chains = 0, points = 0;
        for (uint32_t start = 0; start < walks.size(); ++start) {
            if (used[start])
                continue;
            used[start] = true;
            ++chains;
            for (int side = 0; side < 2; ++side) {
                uint32_t at = start;
                Key open = side ? Key{walks[at][0], walks[at][1]} : Key{walks[at][2], walks[at][3]};
                for (;;) {
                    const auto &here = ends[open];
                    if (here.size() != 2)
                        break;
                    const uint32_t next = here[0] == at ? here[1] : here[0];
                    if (used[next])
                        break;
                    used[next] = true;
                    ++points;
                    const bool fromStart = walks[next][0] == open.x && walks[next][1] == open.y;
                    open =
                        fromStart ? Key{walks[next][2], walks[next][3]} : Key{walks[next][0], walks[next][1]};
                    at = next;
                }
            }
        }
        benchmark::DoNotOptimize(chains + points);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EndpointMapChains)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Pairs of segments along one line, the second shifted by two fifths of
// the first's length so that they overlap: short segments in every
// direction over the image, as edges shared by two parts project.
std::vector<std::array<double, 4>> OverlappingPairs(size_t n)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> where(0.05, 0.9), angle(0, 6.283185307179586), length(0.005, 0.02);
    std::vector<std::array<double, 4>> out;
    while (out.size() < n) {
        const double x = where(random), y = where(random), a = angle(random), l = length(random);
        const double dx = std::cos(a) * l, dy = std::sin(a) * l;
        out.push_back({x, y, x + dx, y + dy});
        if (out.size() < n)
            out.push_back({x + 0.4 * dx, y + 0.4 * dy, x + 1.4 * dx, y + 1.4 * dy});
    }
    return out;
}

// The overlap search per segment: n segments admitted into the endpoint
// grid of a 1920 x 1080 image with overlap removal (each pair cut into
// three pieces, the shared one merged), beside the peer a user would
// write: the segments grouped by their line (slope and intercept rounded
// to a pixel), sorted along it and their stretches united.
void BM_OverlapSearch(benchmark::State &state)
{
    TheKit().Use(2000);
    LiExecute(kRlHiddenLineContinuousPass);
    const auto pairs = OverlappingPairs(size_t(state.range(0)));
    const uint32_t whole[4] = {0, kWidth - 1, 0, kHeight - 1};
    const double tolerance = double(RlHiddenLineStateGet()->chainTolerance);
    size_t filed = 0;
    for (auto _ : state) {
        RlHlScene scene;
        scene.grid.SetUp(kWidth, kHeight, whole);
        scene.grid.SetTolerance(tolerance * 0.1, 2 * pairs.size());
        scene.segments.reserve(3 * pairs.size());
        for (const auto &w : pairs) {
            scene.segments.push_back({nullptr,
                                      0,
                                      0,
                                      8 | 0x200,
                                      {{w[0], w[1], 0.5, 1}, {w[2], w[3], 0.5, 1}},
                                      {{-1, -1}, {-1, -1}},
                                      {},
                                      false,
                                      -1});
            RlHiddenLineSegmentAdmit(scene, uint32_t(scene.segments.size() - 1));
        }
        filed = size_t(scene.grid.EndCount() / 2);
        scene.grid.Release();
    }
    state.counters["filed"] = double(filed);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OverlapSearch)->Arg(20000)->Arg(40000)->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CollinearIntervalUnion(benchmark::State &state)
{
    const auto pairs = OverlappingPairs(size_t(state.range(0)));
    struct Key
    {
        int64_t axis, slope, intercept;
        bool operator==(const Key &o) const
        {
            return axis == o.axis && slope == o.slope && intercept == o.intercept;
        }
    };
    struct Hash
    {
        size_t operator()(const Key &k) const
        {
            return size_t(k.axis * 1000003 + k.slope * 7919 + k.intercept);
        }
    };
    size_t united = 0;
    for (auto _ : state) {
        std::unordered_map<Key, std::vector<std::pair<double, double>>, Hash> lines;
        lines.reserve(pairs.size());
        for (const auto &w : pairs) {
            const double dx = w[2] - w[0], dy = w[3] - w[1];
            const bool alongX = std::fabs(dx) > std::fabs(dy);
            const double slope = alongX ? dy / dx : dx / dy;
            const double intercept = alongX ? w[1] - slope * w[0] : w[0] - slope * w[1];
            const double pixels = alongX ? kHeight : kWidth;
            const Key key{alongX, std::llround(slope * 1e4), std::llround(intercept * pixels)};
            const double a = alongX ? w[0] : w[1], b = alongX ? w[2] : w[3];
            lines[key].push_back({std::fmin(a, b), std::fmax(a, b)});
        }
        united = 0;
        for (auto &[key, stretches] : lines) {
            std::sort(stretches.begin(), stretches.end());
            double high = -1;
            for (const auto &s : stretches) {
                if (s.first > high)
                    ++united;
                high = std::fmax(high, s.second);
            }
        }
        benchmark::DoNotOptimize(united);
    }
    state.counters["united"] = double(united);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CollinearIntervalUnion)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The named scenes at 1920 x 1080: the box stack and the icosphere of
// the line renderers' tests, each in its own view, and the sample plant
// of 200,000 triangles.
const char *const kSceneNames[] = {"box stack", "icosphere", "plant"};

struct NamedScene
{
    std::vector<LtPrimitive> made;
    std::unique_ptr<PlantMeshes> plant;
    LtReference *list = nullptr;
    bool ready = false;
    std::string why;

    explicit NamedScene(int which)
    {
        TheKit().Use(2000);
        LiPrimitiveListSet(nullptr);
        if (which == 2) {
            plant = std::make_unique<PlantMeshes>();
            if (!MakePlant(200000, plant.get(), &why))
                return;
            SetPlantView(*plant, kWidth, kHeight);
            double size = 0;
            for (int i = 0; i < 3; ++i)
                size = std::max(size, plant->hi[i] - plant->lo[i]);
            LiViewSetClipping(nullptr, 0.01 * size, 10 * size);
            list = LiPrimitiveListCreate(LtNat32(plant->prims.size()), plant->prims.data());
        } else {
            for (const LineScene &scene : LineScenes()) {
                if (scene.name != kSceneNames[which])
                    continue;
                LiViewSetPinhole(nullptr, scene.eye, scene.at, scene.up, 2, scene.angle);
                LiViewSetResolution(nullptr, kWidth, kHeight, 1.0);
                for (const LineMesh &m : scene.meshes) {
                    std::vector<LtNat32> counts, indices;
                    for (const auto &f : m.faces) {
                        counts.push_back(LtNat32(f.size()));
                        indices.insert(indices.end(), f.begin(), f.end());
                    }
                    const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
                    const double *data[1] = {m.positions.data()};
                    made.push_back(LiPrimitiveCreateMesh(LtNat32(m.faces.size()), nullptr, counts.data(),
                                                         indices.data(), 1, ids, data));
                }
            }
            if (made.empty()) {
                why = "no such scene";
                return;
            }
            list = LiPrimitiveListCreate(LtNat32(made.size()), made.data());
        }
        LiPrimitiveListSet(list);
        ready = true;
    }
    ~NamedScene()
    {
        LiPrimitiveListSet(nullptr);
        if (list)
            LiPrimitiveReferenceDestroy(list, 0);
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        // The other benchmarks' view, and their scene made again when next
        // asked for.
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 50);
        LiViewSetResolution(nullptr, kWidth, kHeight, 1.0);
        LiViewSetClipping(nullptr, 1, 100);
        TheKit().current = -1;
        TheKit().Use(2000);
    }
};

void ScenePass(benchmark::State &state, LtNat32 pass)
{
    NamedScene scene(int(state.range(0)));
    if (!scene.ready) {
        state.SkipWithError(scene.why.c_str());
        return;
    }
    for (auto _ : state)
        if (LiExecute(pass) & 2)
            state.SkipWithError("the pass failed");
    state.SetLabel(kSceneNames[state.range(0)]);
}

void BM_ContinuousScene(benchmark::State &state)
{
    ScenePass(state, kRlHiddenLineContinuousPass);
}
BENCHMARK(BM_ContinuousScene)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainScene(benchmark::State &state)
{
    ScenePass(state, kRlHiddenLinePass);
}
BENCHMARK(BM_PlainScene)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The plain style's visible lines of a run, in pixels.
std::vector<std::array<double, 4>> &VisibleLines()
{
    static std::vector<std::array<double, 4>> lines;
    return lines;
}

struct PointRecord
{
    LtInt32 **image;
    double **screen;
    double **parameters;
    double **world;
};

LtStatus RecordLine(LtNat32 code, LtNat32 count, const LtDriverPointList *points)
{
    if ((code & 0xEFF3) != 0x400 || (code & 0x8) || count != 2 || !points)
        return 0;
    const auto *record = reinterpret_cast<const PointRecord *>(points);
    double **p = record->screen;
    VisibleLines().push_back({p[0][0] / p[0][3] * kWidth, p[0][1] / p[0][3] * kHeight,
                              p[1][0] / p[1][3] * kWidth, p[1][1] / p[1][3] * kHeight});
    return 0;
}

// shapely's linemerge, the peer a user joining a line drawing would reach
// for: the plain style's visible lines of the scene (the same as numpy's
// visible stretches, as the tests show) joined where exactly two meet.
// The lines are written once before timing; the system python times linemerge alone
// (making the geometry from the coordinates included), its start not.
const char kLinemergeTimer[] = R"(import sys, time
from shapely.ops import linemerge
rows = [tuple(float(v) for v in r.split()) for r in open(sys.argv[1])]
lines = [((r[0], r[1]), (r[2], r[3])) for r in rows if len(r) == 4]
times, count = [], 0
for _ in range(int(sys.argv[2])):
    t0 = time.perf_counter()
    merged = linemerge(lines)
    times.append(time.perf_counter() - t0)
    count = len(getattr(merged, "geoms", [merged]))
print("%.9f %d %d" % (min(times), count, len(lines)))
)";

void BM_ShapelyLinemerge(benchmark::State &state)
{
    char folder[] = "/tmp/linemergeXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string script = std::string(folder) + "/time.py", input = std::string(folder) + "/lines.txt",
                      output = std::string(folder) + "/out.txt";
    bool drawn = false;
    {
        NamedScene scene(int(state.range(0)));
        if (scene.ready) {
            VisibleLines().clear();
            LiCallBackSet(kRlDrvImagePrimitive, reinterpret_cast<LtFunc>(RecordLine));
            drawn = !(LiExecute(kRlHiddenLinePass) & 2);
            LiCallBackSet(kRlDrvImagePrimitive, reinterpret_cast<LtFunc>(DropPrimitive));
        }
    }
    {
        std::ofstream(script) << kLinemergeTimer;
        std::ofstream out(input);
        out.precision(17);
        for (const auto &l : VisibleLines())
            out << l[0] << " " << l[1] << " " << l[2] << " " << l[3] << '\n';
    }
    double seconds = 0;
    long merged = -1, lines = 0;
    for (auto _ : state) {
        const std::string command =
            "/usr/bin/python3 '" + script + "' '" + input + "' 3 > '" + output + "' 2>/dev/null";
        FILE *f = drawn && std::system(command.c_str()) == 0 ? std::fopen(output.c_str(), "r") : nullptr;
        if (!f || std::fscanf(f, "%lf %ld %ld", &seconds, &merged, &lines) != 3) {
            if (f)
                std::fclose(f);
            state.SkipWithError(drawn ? "python3 with shapely is needed" : "the scene was not drawn");
            break;
        }
        std::fclose(f);
        state.SetIterationTime(seconds);
    }
    for (const std::string &name : {script, input, output})
        std::remove(name.c_str());
    rmdir(folder);
    state.counters["lines"] = double(lines);
    state.counters["merged"] = double(merged);
    state.SetLabel(kSceneNames[state.range(0)]);
}
BENCHMARK(BM_ShapelyLinemerge)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_Wireframe(benchmark::State &state)
{
    KitPass(state, kRlWireframePass);
}
BENCHMARK(BM_Wireframe)->Apply(Sizes);

// Mesa's context, made once on one llvmpipe thread.
GlTestContext *Gl()
{
    static std::unique_ptr<GlTestContext> gl = [] {
        setenv("LP_NUM_THREADS", "1", 1);
        auto c = std::make_unique<GlTestContext>();
        std::string why;
        if (!c->Create(int(kWidth), int(kHeight), &why))
            c.reset();
        return c;
    }();
    return gl.get();
}

void Draw(const LineMesh &m, const std::vector<double> &sides, bool depth)
{
    LtData v{};
    LiViewEvaluate(nullptr);
    LiViewParamGet(6, &v);
    LineMesaDraw(static_cast<const double *>(v.value.ptr), {m}, sides, depth);
}

void Mesa(benchmark::State &state, bool depth)
{
    GlTestContext *gl = Gl();
    if (!gl) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    TheKit().Use(int(state.range(0)));
    const LineMesh m = SceneMesh(int(state.range(0)));
    const std::vector<double> sides = LineFaceSides(m);
    for (auto _ : state)
        Draw(m, sides, depth);
}

void BM_MesaHiddenLine(benchmark::State &state)
{
    Mesa(state, true);
}
BENCHMARK(BM_MesaHiddenLine)->Apply(Sizes);

void BM_MesaLines(benchmark::State &state)
{
    Mesa(state, false);
}
BENCHMARK(BM_MesaLines)->Apply(Sizes);

} // namespace
