// The image-drawing driver beside ImageMagick: 1000 lines, 1000 filled
// convex polygons and 1000 filled circles drawn into a 1024 x 1024 RGB kit
// image, and the same primitives drawn by `convert -draw` (anti-aliasing
// off) onto a 1024 x 1024 canvas written to nothing. ImageMagick's times
// include starting the program and making its canvas, so an empty scene
// is timed too: the second ratio sets ours against ImageMagick's time less
// that start-up. Times are per scene.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "dr_drivr.h"
#include "limemman.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

// The convert command spells the canvas out as 1024x1024, so a change here must be made there too.
constexpr int kSide = 1024;
constexpr int kCount = 1000;

// The numeric values travel as benchmark arguments and end up in the benchmark names, for example
// BM_DriverScene/0 for lines. The main function looks the empty scene up as "/3", so kEmpty has to
// stay fourth.
enum Kind
{
    kLines,
    kPolygons,
    kCircles,
    kEmpty
};

// Both sides of the comparison read this one scene, so they draw the same coordinates.
struct Scene
{
    // Each entry is x0, y0, x1, y1; the driver benchmark passes the addresses of elements 0 and 2
    // as the two end points.
    std::vector<std::array<LtInt32, 4>> lines;
    std::vector<std::vector<std::pair<LtInt32, LtInt32>>> polygons;
    std::vector<std::array<LtInt32, 3>> circles;
};

// Random primitives inside the image: segments, quadrilaterals about a
// centre (convex, clockwise on screen) and circles of radius 2 to 60.
const Scene &TheScene()
{
    // Built once, on first use, from a fixed seed, so a run repeats the same scene and generation
    // happens before any timed loop starts.
    static const Scene scene = [] {
        Scene s;
        std::mt19937 random(1024);
        std::uniform_int_distribution<int> at(0, kSide - 1), radius(2, 60);
        for (int i = 0; i < kCount; ++i) {
            s.lines.push_back({at(random), at(random), at(random), at(random)});
            const int cx = at(random), cy = at(random), r = radius(random);
            std::vector<std::pair<LtInt32, LtInt32>> p;
            for (int k = 0; k < 4; ++k) {
                // The corners sit a quarter turn apart, tilted by 0.3 radians so that no edge is
                // level or upright. With centre (100, 100) and r = 10 the first corner is (109.55,
                // 102.96), cut to (109, 102). Only the centre is confined to the image, so a
                // corner can lie outside it.
                const double a = k * std::acos(-1.0) / 2 + 0.3;
                p.push_back({LtInt32(cx + r * std::cos(a)), LtInt32(cy + r * std::sin(a))});
            }
            s.polygons.push_back(p);
            s.circles.push_back({at(random), at(random), radius(random)});
        }
        return s;
    }();
    return scene;
}

// The scene as ImageMagick draw primitives, one argument (the policy of
// the installed ImageMagick refuses draw files).
std::string DrawText(Kind kind)
{
    // The settings come first because they apply to the primitives after them. For kEmpty nothing
    // is appended, so convert still parses a draw argument but paints nothing.
    std::string out = "fill red stroke none ";
    const Scene &s = TheScene();
    char text[96];
    if (kind == kLines) {
        out = "stroke red fill none ";
        for (const auto &l : s.lines) {
            std::snprintf(text, sizeof text, "line %d,%d %d,%d ", l[0], l[1], l[2], l[3]);
            out += text;
        }
    } else if (kind == kPolygons) {
        for (const auto &p : s.polygons) {
            out += "polygon";
            for (auto [x, y] : p) {
                std::snprintf(text, sizeof text, " %d,%d", x, y);
                out += text;
            }
            out += " ";
        }
    } else if (kind == kCircles) {
        for (const auto &c : s.circles) {
            // ImageMagick takes a circle as its centre and a point on the rim, so centre (100, 50)
            // with radius 20 becomes "circle 100,50 120,50".
            std::snprintf(text, sizeof text, "circle %d,%d %d,%d ", c[0], c[1], c[0] + c[2], c[1]);
            out += text;
        }
    }
    return out;
}

void BM_DriverScene(benchmark::State &state)
{
    const Kind kind = static_cast<Kind>(state.range(0));
    _LtDriver *img = LiDriverFindFromName("lidrvimg");
    LtImage image = LiImageCreate();
    image->width = image->height = kSide;
    // The tests run left to right, so the display is begun only once the driver is found and the
    // image has its pixels. A failure aborts, since a time without drawing would be meaningless.
    if (!img || LiImageAllocateData(image) != 0 || LiDriverDisplayBegin(img) != 0)
        std::abort();
    const LtData value = RlDataPointer(image);
    LiDriverSetControl(img, kLiControlDriverImage, &value);
    const unsigned char red[3] = {255, 0, 0};
    const Scene &s = TheScene();
    for (auto _ : state) {
        // The bounds are inclusive, hence kSide - 1. Window and colour are set again for each
        // scene, so their cost is part of the time, the empty scene's included.
        LiDriverImageBegin(img, 0, kSide - 1, 0, kSide - 1);
        LiDriverColourRGBNat8(img, red);
        if (kind == kLines) {
            for (const auto &l : s.lines)
                LiDriverLine2(img, &l[0], &l[2]);
        } else if (kind == kPolygons) {
            for (const auto &p : s.polygons) {
                // The primitive wants an array of pointers to points, so the stored pairs are
                // copied into locals that outlive the call. This small conversion is timed with
                // the drawing.
                LtInt32 xy[4][2];
                LtInt32 *points[4];
                for (int k = 0; k < 4; ++k) {
                    xy[k][0] = p[k].first;
                    xy[k][1] = p[k].second;
                    points[k] = xy[k];
                }
                const LtDriverPointList list = {points, nullptr};
                LiDriverImagePrimitive(img, 0x202, 4, &list);
            }
        } else if (kind == kCircles) {
            for (const auto &c : s.circles) {
                // A circle goes in as three consecutive integers, x, y and radius, behind a cast
                // to the point-list type. The compiler can't check that layout, so order and
                // integer width must be kept by hand.
                LtInt32 record[3] = {c[0], c[1], c[2]};
                LiDriverImagePrimitive(img, 0x2200, 1, reinterpret_cast<const LtDriverPointList *>(record));
            }
        }
        benchmark::DoNotOptimize(image->data[kSide * 3 * 512]);
    }
    // The display ends before the image is destroyed, because the driver was handed that image as
    // its target.
    LiDriverDisplayEnd(img);
    LiImageDestroy(image);
}

void BM_ConvertScene(benchmark::State &state)
{
    const Kind kind = static_cast<Kind>(state.range(0));
    // The command is put together outside the timed loop. The single quotes make the whole scene
    // one shell argument, which works because the draw text holds no quote itself.
    const std::string command =
        "convert -size 1024x1024 xc:white +antialias -draw '" + DrawText(kind) + "' null:";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("convert failed");
}

// The ratio reporter, keeping the times for the start-up correction.
class DrawReporter : public RatioReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Wall-clock time is kept because convert runs in a child process, whose work doesn't show
        // in this process's CPU time. A later run of the same name replaces the earlier one.
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        RatioReporter::ReportRuns(runs);
    }
    // A benchmark that didn't run, for instance because a filter left it out, gives 0, which the
    // main function's test for positive times then skips.
    double Time(const std::string &name) const
    {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
};

BENCHMARK(BM_DriverScene)
    ->Arg(kLines)
    ->Arg(kPolygons)
    ->Arg(kCircles)
    ->Arg(kEmpty)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertScene)
    ->Arg(kLines)
    ->Arg(kPolygons)
    ->Arg(kCircles)
    ->Arg(kEmpty)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Modules are installed between initialising and starting the system, and all of it precedes
    // the benchmarks, which look up a driver and allocate images.
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    DrawReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int kind : {kLines, kPolygons, kCircles, kEmpty})
        pairs.push_back(
            {"BM_DriverScene/" + std::to_string(kind), "BM_ConvertScene/" + std::to_string(kind)});
    reporter.PrintRatios(pairs);
    const double empty = reporter.Time("BM_ConvertScene/3");
    for (int kind : {kLines, kPolygons, kCircles}) {
        const double ours = reporter.Time("BM_DriverScene/" + std::to_string(kind));
        const double peer = reporter.Time("BM_ConvertScene/" + std::to_string(kind)) - empty;
        // Noise can make the empty run as slow as a scene, leaving a peer time of zero or less,
        // and then no ratio is printed. With ours 3 ms, convert 40 ms and the empty run 25 ms, the
        // line shows 3 / 15 = 0.200.
        if (ours > 0 && peer > 0)
            std::printf("ratio %-44s / %-40s = %.3f\n", ("BM_DriverScene/" + std::to_string(kind)).c_str(),
                        "convert less its start-up", ours / peer);
    }
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
