// The shaded preview and the depth image of the ray-trace core through
// the image driver: pixels against where each pixel's centre meets the
// ground, misses shaded as eye-ray misses, oversampling as integer means,
// the interrupt countdown, depths squared in perspective, the task kinds
// the driver takes, and image end after a pass that traced nothing.
#include "RayPassFixture.h"
#include "RayScene.h"
#include "sh_pipe.h"
#include "sh_tone.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

using raytest::Shaded;

namespace
{

constexpr LtNat32 kPreview = 0x880001, kDepth = 0x880064;

unsigned char Byte(double v)
{
    return v <= 0 ? 0 : v >= 1 ? 255 : static_cast<unsigned char>(v * 255 + 0.5);
}

// A triangle on the ground; the test knows whether a point lies inside.
struct GroundTriangle
{
    double a[2], b[2], c[2];

    bool Inside(double x, double y) const
    {
        auto side = [&](const double *p, const double *q) {
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
        };
        const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
        return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
    }
};

const GroundTriangle kTriangle{{-9.1, -7.3}, {8.2, -5.9}, {-2.3, 8.7}};

// The progress the core's passes reported (module 136's codes only).
std::vector<LtNat32> CoreProgress()
{
    std::vector<LtNat32> out;
    for (LtNat32 code : RayProgressCodes())
        if (code >> 16 == 0x88)
            out.push_back(code);
    return out;
}

} // namespace

// Each pixel shows the triangle's colour exactly where its centre's eye
// ray meets the triangle, and the background elsewhere; every miss was
// shaded as an eye-ray miss (flags 5).
TEST_F(RayPassTest, PreviewShadesEachPixelAlongItsEyeRay)
{
    const GroundTriangle &t = kTriangle;
    LtPrimitive p = Face({{t.a[0], t.a[1], 0}, {t.b[0], t.b[1], 0}, {t.c[0], t.c[1], 0}});
    SetList({p});
    ASSERT_EQ(looks_.Colour(p, {0.2, 0.4, 0.6}), 0u);
    ASSERT_EQ(looks_.Background({0.1, 0, 0}), 0u);
    ASSERT_EQ(LiExecute(kPreview), 0u);
    size_t hits = 0, misses = 0;
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            const auto g = Ground(x, y, W, H);
            const bool inside = t.Inside(g[0], g[1]);
            const unsigned char *px = Pixel(x, y);
            const unsigned char want[3] = {inside ? Byte(0.2) : Byte(0.1), inside ? Byte(0.4) : Byte(0),
                                           inside ? Byte(0.6) : Byte(0)};
            EXPECT_EQ(std::vector<unsigned char>(px, px + 3), std::vector<unsigned char>(want, want + 3))
                << x << " " << y;
            (inside ? hits : misses) += 1;
        }
    ASSERT_GT(hits, 40u);
    ASSERT_GT(misses, 40u);
    EXPECT_EQ(Shaded().eyeHits, hits);
    EXPECT_EQ(Shaded().emptyFlags, std::vector<LtNat32>(misses, 5u));
    // Begin, a fraction per line after the first report, end.
    const std::vector<LtNat32> codes = CoreProgress();
    ASSERT_EQ(codes.size(), H + 3);
    EXPECT_EQ(codes.front(), 0x880203u);
    EXPECT_EQ(codes[1], 0x880205u);
    EXPECT_EQ(codes.back(), 0x880209u);
}

// Rays that are not eye rays shade their misses with 0; an eye ray from
// LiRayTraceShade with 5.
// Image begin keeps the background and foreground shaders only when they
// have an image entry: the set's "plain" background and "none" foreground
// have one; a background and a foreground declared without an evaluation,
// their image entry taken away, have none.
TEST_F(RayPassTest, ImageBeginKeepsTheImageShadersThatHaveAnImageEntry)
{
    SetList({Face({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}})});
    for (LtNat32 shaderClass : {kRlBackgroundClass, kRlForegroundClass}) {
        ASSERT_EQ(RlStConstruct({.shaderClass = shaderClass,
                                 .name = "without image entry",
                                 .version = kRlVersion56,
                                 .defaultFlags = RL_ST_DEFAULT_FLAGS,
                                 .prepare = RlStNothing}),
                  0u);
        LtShaderPrototype p = LiShaderPrototypeFindFromName(shaderClass, "without image entry");
        ASSERT_NE(p, nullptr);
        LtData none{};
        none.type = LtTypeFunc;
        ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 2, 0, &none), 0u);
    }
    LtShader a = LiShaderCreate(kRlBackgroundClass, "plain"), b = LiShaderCreate(kRlForegroundClass, "none"),
             bareA = LiShaderCreate(kRlBackgroundClass, "without image entry"),
             bareB = LiShaderCreate(kRlForegroundClass, "without image entry");
    ASSERT_TRUE(a && b && bareA && bareB);
    LtData entry{};
    ASSERT_EQ(LiShaderGetEntry(bareA, 2, &entry), 0u);
    ASSERT_EQ(entry.value.func, nullptr);
    const struct
    {
        LtShader background, foreground;
        LtShader keptBackground, keptForeground;
    } cases[] = {
        {a, b, a, b},
        {a, bareB, a, nullptr},
        {bareA, b, nullptr, b},
        {bareA, bareB, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(&c - cases);
        ASSERT_EQ(LiBackgroundSet(c.background), 0u);
        ASSERT_EQ(LiForegroundSet(c.foreground), 0u);
        ASSERT_EQ(LiExecute(kPreview), 0u);
        RlRayTraceContext *context = RlRayTraceContextGet();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->image.background, c.keptBackground);
        EXPECT_EQ(context->image.foreground, c.keptForeground);
    }
    for (LtShader s : {a, b, bareA, bareB})
        LiShaderDestroy(s);
}

TEST_F(RayPassTest, MissesShadeByRayKind)
{
    SetList({Face({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}})});
    const double origin[3] = {0, 0, 5}, away[3] = {0, 0, 1};
    // A transparency continuation counts as an eye ray while no reflected
    // or refracted ray is in progress.
    struct Case
    {
        LtInt32 type;
        LtNat32 reflected;
        LtNat32 flags;
    };
    const LtNat32 one[2] = {0, 0x3FF00000};
    for (const Case &c : {Case{5, 0, 5}, Case{1, 0, 0}, Case{2, 0, 0}, Case{3, 0, 5}, Case{3, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.reflected);
        ASSERT_EQ(RlRayTraceLimitSet(1, c.reflected, one[0], one[1]), 0u);
        raytest::ShadedClear();
        double colour[3];
        EXPECT_EQ(LiRayTraceShade(colour, c.type, origin, away, 1.0), 0u);
        EXPECT_EQ(Shaded().emptyFlags, std::vector<LtNat32>{c.flags});
    }
}

// With oversampling 2 and bytes, each pixel is the integer mean of the
// four pixels the same view shows at twice the resolution, and the driver
// gets the halved window; the caller's view is current again afterwards.
TEST_F(RayPassTest, OversampledBytesAreIntegerMeansOfTheScaledPixels)
{
    const GroundTriangle &t = kTriangle;
    LtPrimitive p = Face({{t.a[0], t.a[1], 0}, {t.b[0], t.b[1], 0}, {t.c[0], t.c[1], 0}});
    SetList({p});
    ASSERT_EQ(looks_.Colour(p, {0.9, 0.5, 0.2}), 0u);
    ASSERT_EQ(looks_.Background({0, 0, 0.7}), 0u);
    ASSERT_NO_FATAL_FAILURE(LookDown(2 * W, 2 * H));
    ASSERT_NO_FATAL_FAILURE(UseImage(2 * W, 2 * H));
    ASSERT_EQ(LiExecute(kPreview), 0u);
    const std::vector<unsigned char> fine = Pixels();

    ASSERT_NO_FATAL_FAILURE(LookDown(W, H));
    ASSERT_NO_FATAL_FAILURE(UseImage(W, H));
    ASSERT_EQ(Set(0xC000E, RlDataNat32(2)), 0u);
    LtView view = LiViewGet();
    ASSERT_EQ(LiExecute(kPreview), 0u);
    EXPECT_EQ(LiViewGet(), view);
    EXPECT_EQ(image_->xmin, 0);
    EXPECT_EQ(image_->xmax, LtInt32(W - 1));
    EXPECT_EQ(image_->ymax, LtInt32(H - 1));
    size_t mixed = 0;
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x)
            for (int k = 0; k < 3; ++k) {
                unsigned sum = 0;
                for (LtNat32 dy = 0; dy < 2; ++dy)
                    for (LtNat32 dx = 0; dx < 2; ++dx)
                        sum += fine[3 * ((2 * y + dy) * 2 * W + 2 * x + dx) + k];
                EXPECT_EQ(Pixel(x, y)[k], sum / 4) << x << " " << y << " " << k;
                mixed += k == 0 && sum % 255 != 0;
            }
    EXPECT_GT(mixed, 4u);
}

namespace
{

std::vector<LtNat32> &InterruptLines()
{
    static std::vector<LtNat32> lines;
    return lines;
}
LtNat32 g_interruptAt = 0;

LtStatus CountInterrupt()
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    InterruptLines().push_back(c ? c->octree.linesFinished : 99);
    return g_interruptAt && InterruptLines().size() == g_interruptAt ? 1 : 0;
}

LtNat32 g_imageEnds = 0;
uint32_t g_statusAtEnd = 0;
LtStatus CountImageEnd()
{
    ++g_imageEnds;
    LtData word{};
    if (LiControlGet(0x10007, &word) == 0 && word.value.ptr)
        g_statusAtEnd = static_cast<std::atomic<uint32_t> *>(word.value.ptr)->load();
    return 0;
}

} // namespace

// The countdown: 0x880006 lines before the first test, 0x880007 skipped
// between tests; an interrupt stops the pass with 0x40, sets 0x40 in the
// render status word (as the driver's image end sees) and still ends the
// driver's image.
TEST_F(RayPassTest, InterruptTestsFollowTheCountdown)
{
    SetList({});
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(CountInterrupt)), 0u);
    ASSERT_EQ(LiCallBackSet(0x1A0004, reinterpret_cast<LtFunc>(CountImageEnd)), 0u);
    struct Case
    {
        LtNat32 first, every, stopAt;
        std::vector<LtNat32> lines;
        LtStatus result;
    };
    const Case cases[] = {
        {0, 1, 0, {0, 2, 4, 6, 8, 10}, 0},
        {0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0},
        {3, 1, 0, {3, 5, 7, 9, 11}, 0},
        {0, 0, 3, {0, 1, 2}, 0x40},
        {12, 1, 0, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.every << " " << c.stopAt);
        ASSERT_EQ(Set(0x880006, RlDataNat32(c.first)), 0u);
        ASSERT_EQ(Set(0x880007, RlDataNat32(c.every)), 0u);
        InterruptLines().clear();
        g_interruptAt = c.stopAt;
        g_imageEnds = 0;
        EXPECT_EQ(LiExecute(kPreview), c.result);
        EXPECT_EQ(InterruptLines(), c.lines);
        EXPECT_EQ(g_imageEnds, 1u);
        EXPECT_EQ(g_statusAtEnd & 0x40, c.result & 0x40);
    }
    g_interruptAt = 0;
}

namespace
{

constexpr LtNat32 kDepthWidth = 16;

std::vector<std::vector<double>> &DepthLines()
{
    static std::vector<std::vector<double>> lines;
    return lines;
}

LtStatus TakeDepthLine(LtInt32 line, const double *d)
{
    DepthLines().resize(std::max<size_t>(DepthLines().size(), size_t(line) + 1));
    DepthLines()[size_t(line)].assign(d, d + kDepthWidth);
    return 0;
}

} // namespace

// Depths: a miss (1e38) goes on unchanged, a hit's distance from the eye
// is squared in perspective; a parallel view hands on the plane depth the
// z-buffer pass gives, the hit's depth along the view direction beyond the
// hither plane.
// Without an output override nothing is cast, yet the pass begins and
// ends.
TEST_F(RayPassTest, DepthLinesCarryTheFirstSurfacesDepth)
{
    static_assert(kDepthWidth == W);
    const GroundTriangle &t = kTriangle;
    SetList({Face({{t.a[0], t.a[1], 0}, {t.b[0], t.b[1], 0}, {t.c[0], t.c[1], 0}})});
    ASSERT_EQ(LiExecute(kDepth), 0u);
    EXPECT_EQ(Shaded().eyeHits, 0u);
    EXPECT_TRUE(Shaded().emptyFlags.empty());
    EXPECT_EQ(CoreProgress(), (std::vector<LtNat32>{0x880203, 0x880205, 0x880209}));

    ASSERT_EQ(LiCallBackSet(0xC0001, reinterpret_cast<LtFunc>(TakeDepthLine)), 0u);
    DepthLines().clear();
    ASSERT_EQ(LiExecute(kDepth), 0u);
    ASSERT_EQ(DepthLines().size(), H);
    size_t hits = 0;
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            const auto g = Ground(x, y, W, H);
            const double d = DepthLines()[y][x];
            if (!t.Inside(g[0], g[1])) {
                EXPECT_EQ(d, 1e38) << x << " " << y;
                continue;
            }
            ++hits;
            const double squared = g[0] * g[0] + g[1] * g[1] + 100.0;
            EXPECT_NEAR(d, squared, 1e-9 * squared) << x << " " << y;
        }
    EXPECT_GT(hits, 40u);

    // Parallel, 20 units across the height.
    ASSERT_NO_FATAL_FAILURE(LookDown(W, H, 1, 20));
    DepthLines().clear();
    ASSERT_EQ(LiExecute(kDepth), 0u);
    ASSERT_EQ(DepthLines().size(), H);
    // The plane z = 0 lies 10 below the eye, the hither plane 1.
    const double along = 9.0;
    hits = 0;
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            const auto g = Ground(x, y, W, H);
            const double d = DepthLines()[y][x];
            if (t.Inside(g[0], g[1])) {
                ++hits;
                EXPECT_NEAR(d, along, 1e-9 * along) << x << " " << y;
            } else {
                EXPECT_EQ(d, 1e38) << x << " " << y;
            }
        }
    EXPECT_GT(hits, 40u);
}

namespace
{

// What the shading context held while the depth pass handed on a line,
// and the status each line answers.
struct ShadowLines
{
    std::vector<LtShader> pipelines;
    std::vector<LtFunc> hooks;
    LtStatus answer = 0;
};

ShadowLines &SeenShadowLines()
{
    static ShadowLines seen;
    return seen;
}

LtStatus TakeShadowLine(LtInt32, const double *)
{
    const RlShadingContext *c = RlShadingContextGet();
    SeenShadowLines().pipelines.push_back(c ? c->pipelineShader : nullptr);
    SeenShadowLines().hooks.push_back(c ? c->emptyPixelShadeHook : nullptr);
    return SeenShadowLines().answer;
}

} // namespace

// The shading module's shadow-map pass (action 0x50064) runs the core's
// depth pass with the shading module's "shadow map" pipeline current and
// its own empty-pixel hook in place, answers the depth pass's status, and
// puts the pipeline and the hook back; without a shadow pipeline nothing
// is rendered and the pass fails.
TEST_F(RayPassTest, TheShadowMapPassRendersDepthWithTheShadowPipelineAndPutsBothBack)
{
    const GroundTriangle &t = kTriangle;
    SetList({Face({{t.a[0], t.a[1], 0}, {t.b[0], t.b[1], 0}, {t.c[0], t.c[1], 0}})});
    ASSERT_EQ(LiCallBackSet(0xC0001, reinterpret_cast<LtFunc>(TakeShadowLine)), 0u);
    RlShadingContext *c = RlShadingContextGet();
    ASSERT_NE(c, nullptr);
    const LtShader shadowPipeline = c->shadowMapPipelineShader, before = c->pipelineShader;
    const LtFunc hook = c->emptyPixelShadeHook;
    ASSERT_NE(shadowPipeline, nullptr) << "the module makes its shadow pipeline";
    ASSERT_NE(shadowPipeline, before);
    struct Case
    {
        bool pipeline;
        LtStatus answer;
        size_t lines;
    } const cases[] = {{true, 0, H}, {true, 0x20000082, 1}, {false, 0, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.pipeline << " " << std::hex << k.answer);
        c->shadowMapPipelineShader = k.pipeline ? shadowPipeline : nullptr;
        SeenShadowLines() = ShadowLines{};
        SeenShadowLines().answer = k.answer;
        const LtStatus status = LiExecute(0x50064);
        if (k.pipeline) {
            EXPECT_EQ(status, k.answer);
        } else {
            EXPECT_NE(status, 0u) << "no pipeline to make current";
        }
        ASSERT_EQ(SeenShadowLines().pipelines.size(), k.lines);
        for (size_t i = 0; i < k.lines; ++i) {
            EXPECT_EQ(SeenShadowLines().pipelines[i], shadowPipeline) << i;
            EXPECT_NE(SeenShadowLines().hooks[i], hook) << i;
        }
        EXPECT_EQ(c->pipelineShader, before);
        EXPECT_EQ(c->emptyPixelShadeHook, hook);
    }
    c->shadowMapPipelineShader = shadowPipeline;
}

// The farm's task kind: 0 and 1 render, anything else ends the run with
// 0x20000012 before a pixel is written.
TEST_F(RayPassTest, TaskKindsTheDriverTakes)
{
    LtPrimitive white = Face({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}});
    ASSERT_EQ(looks_.Colour(white, {1, 1, 1}), 0u);
    SetList({white});
    struct Case
    {
        LtNat32 kind;
        LtStatus result;
        bool drawn;
    };
    for (const Case &c : {Case{0, 0, true}, Case{1, 0, true}, Case{2, 0x20000012, false}}) {
        SCOPED_TRACE(c.kind);
        std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
        raytest::ShadedClear();
        ASSERT_EQ(Set(0x520004, RlDataNat32(c.kind, LtTypeEnum)), 0u);
        EXPECT_EQ(LiExecute(kPreview), c.result);
        EXPECT_EQ(Pixel(W / 2, H / 2)[0], c.drawn ? 255 : 0xEE);
        EXPECT_EQ(Shaded().eyeHits, c.drawn ? W * H : 0u);
    }
    EXPECT_EQ(LiExecute(0x880002), 0x20000012u);
}

// With tracing disabled the pass still closes the driver's image and
// gives the caller's view back after oversampling; every pixel is a miss.
TEST_F(RayPassTest, DisabledTracingEndsTheImageAndRestoresTheView)
{
    SetList({Face({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}})});
    ASSERT_EQ(Set(0x880004, RlDataNat32(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(Set(0xC000E, RlDataNat32(2)), 0u);
    ASSERT_EQ(LiCallBackSet(0x1A0004, reinterpret_cast<LtFunc>(CountImageEnd)), 0u);
    g_imageEnds = 0;
    LtView view = LiViewGet();
    EXPECT_EQ(LiExecute(kPreview), 0u);
    EXPECT_EQ(g_imageEnds, 1u);
    EXPECT_EQ(LiViewGet(), view);
    EXPECT_FALSE(core_->octree.exists);
    EXPECT_EQ(Shaded().eyeHits, 0u);
    EXPECT_EQ(Shaded().emptyFlags.size(), 4 * W * H);
    EXPECT_EQ(Pixel(W / 2, H / 2)[0], 0);
}

// The preview cast by one thread and by eight workers, each over its own
// band with its own copy of the core's context (its own octree, refined by
// its own rays), gives the same lines byte for byte; so do two runs.
TEST_F(RayPassTest, BandsOnWorkersGiveTheOneThreadPicture)
{
    const LtNat32 w = 96, h = 64;
    ASSERT_NO_FATAL_FAILURE(RandomFaces(11, 60));
    const double light[3] = {0.48, 0.6, 0.64};
    ASSERT_EQ(looks_.Light(light, false), 0u);
    ASSERT_NO_FATAL_FAILURE(LookDown(w, h));
    ASSERT_NO_FATAL_FAILURE(UseImage(w, h));
    ASSERT_EQ(LiExecute(kPreview), 0u);
    const std::vector<unsigned char> first = Pixels();
    ASSERT_EQ(LiExecute(kPreview), 0u);
    EXPECT_EQ(Pixels(), first);
    size_t lit = 0;
    for (size_t i = 0; i < first.size(); ++i)
        lit += first[i] != 0;
    EXPECT_GT(lit, first.size() / 8);

    // The workers send their lines to the test instead of the image.
    ASSERT_NO_FATAL_FAILURE(TakeLines());
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    // The main thread holds the list the workers build from.
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    const LtNat32 workers = 8;
    std::vector<LtStatus> results(workers, 99);
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    // Contexts are copied from the master's records and handed back one at
    // a time (the kit's context service is not made for several at once);
    // the tracing in between runs on all workers together.
    std::mutex contexts;
    for (LtNat32 k = 0; k < workers; ++k)
        threads.emplace_back([&, k] {
            {
                std::lock_guard<std::mutex> guard(contexts);
                // A worker's context starts without a current driver.
                if (LiContextCopy() != 0 || LiDriverSet(driver_) != 0 || WorkerShadingBegin() != 0)
                    return;
            }
            const LtNat32 band[4] = {0, w - 1, k * h / workers, (k + 1) * h / workers - 1};
            LtStatus r = LiViewSetSubImage(nullptr, band);
            r |= RlRayTracePreviewBody();
            r |= LiRayTraceTerminate();
            r |= WorkerShadingEnd();
            results[k] = r;
            std::lock_guard<std::mutex> guard(contexts);
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(results, std::vector<LtStatus>(workers, 0u));
    // The workers handed their references back and left the shared list
    // to the main thread.
    EXPECT_TRUE(core_->holder->held.load());
    ASSERT_EQ(RaySentLines().size(), h);
    for (LtNat32 y = 0; y < h; ++y)
        EXPECT_EQ(RaySentLines()[LtInt32(y)],
                  std::vector<unsigned char>(first.begin() + 3 * w * y, first.begin() + 3 * w * (y + 1)))
            << "line " << y;
}

namespace
{

class RayPassUnshadedTest : public RayPassTest
{
protected:
    bool WithShading() const override { return false; }
};

} // namespace

// A kit started without the shading module traces the preview and the full
// ray tracer's pass unshaded, as the standard renderer draws: each pass
// answers 0 and writes every pixel black.
TEST_F(RayPassUnshadedTest, WithoutTheShadingModuleThePassesRunUnshaded)
{
    SetList({Face({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}})});
    for (LtNat32 pass : {kPreview, LtNat32{0x890001}}) {
        SCOPED_TRACE(pass);
        std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
        ASSERT_EQ(LiExecute(pass), 0u);
        EXPECT_EQ(Pixels(), std::vector<unsigned char>(size_t{3} * W * H, 0));
    }
}

// A fully transparent surface always continues the ray, from 2ε beyond
// the hit along the unit direction, whatever the length of the direction
// given; the continuation shows what lies behind.
TEST_F(RayPassTest, TransparentSurfacesContinueJustBeyondTheHit)
{
    LtPrimitive front = Face({{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}),
                back = Face({{-5, -5, -2}, {5, -5, -2}, {0, 5, -2}});
    SetList({front, back});
    ASSERT_EQ(looks_.Clear(front), 0u);
    ASSERT_EQ(looks_.Colour(back, {0.1, 0.2, 0.3}), 0u);
    // The materials are prepared as an image's start prepares them.
    ASSERT_EQ(LiShadingInitialiseImage(2), 0u);
    const double o[3] = {0.25, 0.5, 3};
    for (double length : {1.0, 2.0, 0.25}) {
        SCOPED_TRACE(length);
        raytest::ShadedClear();
        // A spawned ray leaves the surface being shaded: none here.
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->prim = nullptr;
        g->poly = nullptr;
        const double d[3] = {0, 0, -length};
        double colour[3] = {0, 0, 0};
        EXPECT_EQ(LiRayTraceShade(colour, 5, o, d, 1.0), 1u);
        ASSERT_EQ(Shaded().continuations.size(), 1u);
        const std::vector<double> want = {0.25, 0.5, -2e-5, 0, 0, -1};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(Shaded().continuations[0][size_t(k)], want[size_t(k)], 1e-15) << k;
        EXPECT_EQ(std::vector<double>(colour, colour + 3), (std::vector<double>{0.1, 0.2, 0.3}));
        EXPECT_EQ(core_->nesting[3], 0u);
        EXPECT_EQ(core_->nesting[0], 0u);
    }
    EXPECT_EQ(LiShadingTerminateImage(0), 0u);
}

// A hit at distance 0 is shaded with ray length 1e-10 along the ray's
// unit direction.
TEST_F(RayPassTest, AHitAtTheOriginHasTheLeastRayLength)
{
    SetList({Face({{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}})});
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    ASSERT_EQ(core_->globals, g);
    const double o[3] = {0.25, 0.5, 0}, d[3] = {0, 0, -1};
    std::memcpy(g->unitI, d, sizeof d);
    double colour[3];
    const RlRayEyeRecord eye{1, 1, 1.0, 1.0};
    EXPECT_EQ(RlRayTraceCast(core_, colour, o, d, 0.0, 10.0, nullptr, nullptr, &eye), 1u);
    EXPECT_EQ(g->modI, 1e-10);
    EXPECT_EQ(g->I[2], -1e-10);
    EXPECT_EQ(g->I[0], 0.0);
}

namespace
{

int g_pressureCalls = 0, g_pressureAt = 0;
// Whether an octree stood at the test before the line after the rebuild
// (the shading module ends the thread's octree with the image).
bool g_existsAfterRebuild = false;
int PressureOnce()
{
    ++g_pressureCalls;
    if (g_pressureAt && g_pressureCalls == g_pressureAt + 1)
        g_existsAfterRebuild = RlRayTraceContextGet() && RlRayTraceContextGet()->octree.exists;
    return g_pressureCalls == g_pressureAt ? 1 : 0;
}

} // namespace

// Memory pressure before a line rebuilds the octree from the render list
// there: the picture is the one without pressure, and the lines-finished
// count starts again from the rebuild.
TEST_F(RayPassTest, MemoryPressureRebuildsBetweenLines)
{
    const GroundTriangle &t = kTriangle;
    SetList({Face({{t.a[0], t.a[1], 0}, {t.b[0], t.b[1], 0}, {t.c[0], t.c[1], 0}})});
    ASSERT_EQ(looks_.Background({0, 0.5, 0}), 0u);
    ASSERT_EQ(LiExecute(kPreview), 0u);
    const std::vector<unsigned char> plain = Pixels();
    EXPECT_EQ(core_->octree.linesFinished, H);
    ASSERT_EQ(LiCallBackSet(0xC0012, reinterpret_cast<LtFunc>(PressureOnce)), 0u);
    g_pressureCalls = 0;
    g_pressureAt = 3;
    g_existsAfterRebuild = false;
    std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
    ASSERT_EQ(LiExecute(kPreview), 0u);
    EXPECT_EQ(g_pressureCalls, int(H));
    EXPECT_EQ(core_->octree.linesFinished, H - 2);
    EXPECT_TRUE(g_existsAfterRebuild);
    EXPECT_EQ(Pixels(), plain);
    g_pressureAt = 0;
}
