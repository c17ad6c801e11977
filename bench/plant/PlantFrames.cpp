// The plant benchmark: the synthetic process plant (an OBJ written by the
// plant generator) drawn off screen at 1280 × 800 through the drawing layer
// by the prioritized traversal, configured as the viewer configures it, over
// a runtime hierarchy built as a partition builds it.
//
// It reports the first frame (a full-quality frame that shows its
// developing picture once its budget is spent) and then a run of budgeted
// interactive frames along an orbit: priority tests (nodes the walk
// tested), walk time (the frame's time outside drawing), nanoseconds of walk
// per priority test, shapes and triangles drawn, frame time and whether the
// frame was clipped. The developing and the finished picture of the first
// frame are written as PNG files, with the share of the finished picture's
// covered pixels that the developing one covers. All times are wall-clock
// times: llvmpipe rasterises on threads of its own.
//
// Usage: tk_plant_frames OBJ [--threshold N|auto] [--queries 0|1] [--frames N] [--out DIR]
//
// --threshold auto splits as the partition's runtime hierarchy does: the
// larger of the scene model's default threshold and one that keeps the
// hierarchy to about kAutoLeaves leaves, so that a large model's walk does
// not spend a budgeted frame opening groups.

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PlantContext.h"
#include "PlantModel.h"
#include "context/ZuglOffscreenContext.h"
#include "error/LcUError.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOgHierarchyBuilder.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "node/ZuglDB.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "state/ZuglContext.h"
#include "strip/LcOgTriMeshOut.h"
#include "strip/ZuglTriStripSet.h"
#include "time/LcUTime.h"
#include "trimesh/LcOgTriMeshBuilder.h"

namespace
{

const int kWidth = 1280;
const int kHeight = 800;

// The scene model's default split threshold, and the number of leaves the
// effective threshold aims the hierarchy at on large models.
const int kDefaultThreshold = 25;
const unsigned long long kAutoLeaves = 10000;

// The effective split threshold: max(setting, ceil(triangles / kAutoLeaves)).
int EffectiveThreshold(int setting, unsigned long long tris)
{
    const unsigned long long per_leaf = (tris + kAutoLeaves - 1) / kAutoLeaves;
    return per_leaf > unsigned(setting) ? int(per_leaf) : setting;
}

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

int Register(const char *, ZuglNode::WriteCallback, ZuglNode::CreateFunction, ZuglNode::ReadCallback, int)
{
    return -1;
}
void Unregister(int) {}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The viewer's default render configuration.
void ConfigureLikeViewer(LcOcPrioritizedTraversal *t)
{
    t->SetLowBand(0.8);
    t->SetHighBand(0.95);
    t->SetTargetFrameTime(0.1);
    t->SetMaxStress(1.0);
    t->SetCullArea(1.0);
    t->SetCullExtent(1.0);
    t->SetPolicy(LcOcRenderTraversal::ePOLICY_ADAPTIVE);
    t->SetPrimary(LcOcRenderTraversal::ePRIORITY_AREA);
    t->SetSecondary(LcOcRenderTraversal::eSECONDARY_DISTANCE_SCALES |
                    LcOcRenderTraversal::eSECONDARY_NODE_SCALE |
                    LcOcRenderTraversal::eSECONDARY_HYSTERESIS_SCALES);
    t->SetDevelopFrame(1);
    const double distances[3] = {10.0, 100.0, 1000.0};
    const double distance_scales[3] = {0.1, 0.25, 0.5};
    t->SetDistanceScales(distances, distance_scales, 3);
    const double hysteresis[2] = {0.001, 1000.0};
    t->SetHysteresisScales(hysteresis, 2);
}

// A 45-degree view of the model from a point on an orbit around its centre,
// 1.2 bounding radii away and raised by half that.
LcLFrustum3f OrbitView(const LcLBox3f &box, double angle)
{
    const LcLPos3f &a = box.GetMin();
    const LcLPos3f &b = box.GetMax();
    const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    const double radius = (b - a).Length() / 2;
    const LcLVec3f offset(std::cos(angle) * radius * 1.2, std::sin(angle) * radius * 1.2, 0.5 * radius * 1.2);
    const LcLPos3f eye = centre + offset;
    LcLVec3f back = offset * (1.0 / offset.Length());
    LcLVec3f right = LcLVec3f(0, 0, 1).Cross(back);
    right = right * (1.0 / right.Length());
    const LcLVec3f up = back.Cross(right);
    LcLFrustum3f f(45.0 * M_PI / 180.0, double(kWidth) / kHeight, 0.5, 4.0 * radius);
    // Eye coordinates to world: rows are the images of the eye's axes.
    const LcLMatrix3f l(right[0], right[1], right[2], up[0], up[1], up[2], back[0], back[1], back[2]);
    f.Transform(LcLAffine3f(l, LcLVec3f(eye[0], eye[1], eye[2])));
    return f;
}

// Pixels that are not background.
bool Covered(const unsigned char *p)
{
    return p[0] || p[1] || p[2];
}

void CountCoverage(const ZuglImage &first, const ZuglImage &finished, long *both, long *all)
{
    *both = 0;
    *all = 0;
    if (first.IsEmpty() || finished.IsEmpty() || first.GetWidth() != finished.GetWidth() ||
        first.GetHeight() != finished.GetHeight())
        return;
    for (int y = 0; y < finished.GetHeight(); ++y)
        for (int x = 0; x < finished.GetWidth(); ++x)
            if (Covered(finished.GetPixel(x, y))) {
                ++*all;
                if (Covered(first.GetPixel(x, y)))
                    ++*both;
            }
}

struct FrameFigures
{
    unsigned m_tests;
    double m_walk_ms;
    double m_ns_per_test;
    unsigned m_shapes;
    unsigned m_tris;
    double m_frame_ms;
    int m_clipped;
};

void PrintFrame(const char *label, const FrameFigures &f)
{
    std::printf("%-10s tests %8u  walk %7.2f ms  %6.1f ns/test  shapes %7u  tris %9u  frame %8.2f ms  %s\n",
                label, f.m_tests, f.m_walk_ms, f.m_ns_per_test, f.m_shapes, f.m_tris, f.m_frame_ms,
                f.m_clipped ? "clipped" : "complete");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OBJ [--threshold N|auto] [--queries 0|1] [--frames N] [--out DIR]\n",
                     argv[0]);
        return 2;
    }
    const std::string obj = argv[1];
    int threshold = kDefaultThreshold;
    int automatic = 0;
    int queries = 1;
    int frames = 20;
    std::string out;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--threshold")) {
            automatic = !std::strcmp(argv[i + 1], "auto");
            threshold = automatic ? kDefaultThreshold : std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--queries"))
            queries = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frames"))
            frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
    }

    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcUTime::Initialise();
    LcOcContext::Initialise();
    LcOcTraversable::Initialise();
    LcOcShape::Initialise();
    LcOcStaticGroup::Initialise();
    LcOcPrioritizedTraversal::Initialise();
    LcOgHierarchyBuilder::Initialise();
    LcOgTriMeshBuilder::Initialise();
    LcOgTriMeshOut::Initialise();
    ZuglDB::Initialise(&Register, &Unregister);
    ZuglOffscreenContext::Initialise();

    ZuglOffscreenContext gl;
    if (!gl.Create(kWidth, kHeight)) {
        std::fprintf(stderr, "no off-screen OpenGL context: %s\n", gl.GetErrorText());
        return 1;
    }
    ZuglContext *zugl = new ZuglContext;
    PlantContext context(&gl, zugl, kWidth, kHeight);
    context.SetQueries(queries);

    double t0 = Now();
    PlantModel model;
    std::string error;
    if (!model.Read(obj, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double read_s = Now() - t0;
    if (automatic)
        threshold = EffectiveThreshold(threshold, model.GetTris());
    t0 = Now();
    unsigned nodes = 0;
    LcOcTraversable *root = model.BuildHierarchy(threshold, &context, &nodes);
    const double build_s = Now() - t0;
    if (!root) {
        std::fprintf(stderr, "the model holds no triangles\n");
        return 1;
    }
    std::printf("model %s: %llu triangles, %zu items, %llu strips; read and stripped in %.1f s\n",
                obj.c_str(), model.GetTris(), model.GetItems().size(), model.GetStrips(), read_s);
    std::printf("hierarchy: split threshold %d%s, %u nodes, built in %.2f s; occlusion queries %s\n",
                threshold, automatic ? " (auto)" : "", nodes, build_s, queries ? "on" : "off");

    LcOcPrioritizedTraversal traversal(&context);
    context.SetTraversal(&traversal);
    ConfigureLikeViewer(&traversal);
    // The viewer asks for occlusion culling unless told otherwise; the
    // context still issues no query before a frame has drawn enough to
    // hide anything.
    traversal.SetOcclusionCulling(queries);

    // Mesa compiles its shaders on the first draw of a state; that is paid
    // once per process and belongs to no frame.
    zugl->Begin(1);
    model.GetItems()[0].m_strips->GLRender(zugl);
    zugl->End();
    glFinish();

    // The first frame: full quality, showing its developing picture.
    traversal.SetViewFrustum(OrbitView(model.GetBox(), 0.0));
    context.SetCaptureShown(1);
    t0 = Now();
    traversal.Apply(root);
    const double first_s = Now() - t0;
    context.SetCaptureShown(0);
    ZuglImage finished;
    gl.ReadPixels(ZuglOffscreenContext::eBACK, &finished);
    const PlantContext::Shown &shown = context.GetShown();
    long both = 0, all = 0;
    CountCoverage(context.GetShownImage(), finished, &both, &all);
    if (shown.m_valid) {
        const double walk = shown.m_elapsed - shown.m_draw_seconds;
        FrameFigures f = {shown.m_tests,
                          walk * 1e3,
                          shown.m_tests ? walk * 1e9 / shown.m_tests : 0.0,
                          shown.m_shapes,
                          shown.m_tris,
                          shown.m_elapsed * 1e3,
                          1};
        PrintFrame("developing", f);
        std::printf("developing picture covers %.1f %% of the finished picture (%ld of %ld pixels)\n",
                    all ? 100.0 * double(both) / double(all) : 0.0, both, all);
    } else {
        std::printf("the first frame finished within its budget; no developing picture was shown\n");
    }
    {
        const double walk = traversal.GetElapsedTime() - context.GetDrawSeconds();
        FrameFigures f = {traversal.GetNumFrustumCullTests(),
                          walk * 1e3,
                          traversal.GetNumFrustumCullTests() ? walk * 1e9 / traversal.GetNumFrustumCullTests()
                                                             : 0.0,
                          traversal.GetShapesRendered(),
                          traversal.GetTrisRendered(),
                          first_s * 1e3,
                          traversal.IsFrameClipped()};
        PrintFrame("finished", f);
    }
    if (!out.empty()) {
        const std::string a = out + "/developing.png", b = out + "/finished.png";
        if (!context.GetShownImage().IsEmpty())
            context.GetShownImage().WritePNG(a.c_str());
        finished.WritePNG(b.c_str());
        std::printf("pictures: %s %s\n", a.c_str(), b.c_str());
    }

    // Budgeted interactive frames along the orbit.
    traversal.StartInteractive();
    double walk_sum = 0.0, tests_sum = 0.0, frame_sum = 0.0, shapes_sum = 0.0;
    double walk_max = 0.0, frame_max = 0.0;
    int clipped = 0, over_band = 0;
    for (int i = 0; i < frames; ++i) {
        traversal.SetViewFrustum(OrbitView(model.GetBox(), 2.0 * M_PI * (i + 1) / 60.0));
        t0 = Now();
        traversal.Apply(root);
        const double frame = Now() - t0;
        const double walk = traversal.GetElapsedTime() - context.GetDrawSeconds();
        const unsigned tests = traversal.GetNumFrustumCullTests();
        FrameFigures f = {tests,
                          walk * 1e3,
                          tests ? walk * 1e9 / tests : 0.0,
                          traversal.GetShapesRendered(),
                          traversal.GetTrisRendered(),
                          frame * 1e3,
                          traversal.IsFrameClipped()};
        char label[32];
        std::snprintf(label, sizeof label, "frame %d", i + 1);
        PrintFrame(label, f);
        std::printf("           target %u tris, limit %u, traversal factor %.2f, queries %u\n",
                    traversal.GetTriangleTarget(), traversal.GetTriangleLimit(),
                    traversal.GetTraversalFactor(), context.GetQueriesIssued());
        walk_sum += walk;
        tests_sum += tests;
        frame_sum += frame;
        shapes_sum += traversal.GetShapesRendered();
        walk_max = std::fmax(walk_max, walk);
        frame_max = std::fmax(frame_max, frame);
        clipped += traversal.IsFrameClipped() != 0;
        // The budget's high band: the walk stops there and the context's
        // drawing with it.
        const double high =
            (traversal.GetTargetFrameTime() - traversal.GetOverheadTime()) * traversal.GetHighBand();
        over_band += frame > high;
    }
    traversal.EndInteractive();
    if (frames > 0)
        std::printf(
            "budgeted frames: mean walk %.2f ms (max %.2f), %.1f ns/test, mean shapes %.0f, mean frame "
            "%.2f ms (max %.2f), %d of %d clipped, %d past the high band\n",
            walk_sum * 1e3 / frames, walk_max * 1e3, tests_sum ? walk_sum * 1e9 / tests_sum : 0.0,
            shapes_sum / frames, frame_sum * 1e3 / frames, frame_max * 1e3, clipped, frames, over_band);

    delete root;
    context.ReleaseQueries();
    delete zugl;
    gl.Destroy();
    return 0;
}
