// The plant benchmark: the synthetic process plant (an OBJ written by the
// plant generator) loaded into a partition, one geometry node per item, and
// drawn off screen at 1280 × 800 through the viewer with its own render
// settings: the 0.1 s frame budget, its traversal configuration, its
// headlight, and occlusion queries only where the viewer issues them (none
// on a software rasteriser unless --queries 1 forces them).
//
// It reports the load (reading and stripping the OBJ, then the partition's
// update that makes the core shapes and the runtime hierarchy), then:
// - the first frame, full quality as when a model has just been opened: the
//   moment its developing picture is shown and the moment it is finished,
//   with the share of the finished picture's covered pixels that the
//   developing one covers;
// - budgeted interactive frames along an orbit around the model (the view
//   the peer's benchmark orbits too): nodes the walk tested, walk time (the
//   frame outside OpenGL), nanoseconds per tested node, fragments and
//   triangles drawn, frame time and whether the frame was cut;
// - the frames until a cut frame is complete again: one interactive frame,
//   then the continuations the viewer asks for;
// - triangles per second and the peak resident memory.
// The developing and finished pictures of the first frame and the picture
// of the first budgeted frame are written as PNG files. All times are wall
// times: llvmpipe rasterises on threads of its own.
//
// Usage: tk_plant_frames OBJ [--threshold N|auto] [--queries 0|1] [--runs 0|1] [--scratch 0|1]
//                         [--frames N] [--whole N] [--out DIR]
//
// --threshold sets the runtime hierarchy's split threshold setting (auto:
// the default one); the partition splits at the larger of the setting and
// one ten-thousandth of the model's triangles, and both are printed.
// --runs 0 draws every shape in a call of its own instead of like shapes in
// runs of one call (the viewer's default, 1).
// --scratch 0 keeps every item's arrays in memory as a model built with no
// scratch page file does; by default (1) the partition's geometry is handed
// to a scratch page file, as a loaded scene's is, and each shape's arrays go
// to that file once they are drawn from the buffers they were uploaded to.
// --whole N draws the whole full-quality frame of the orbit's last view N
// more times at the end and prints their median (whole_median_ms), a
// steadier figure than the one frame after the orbit, and one a profile of
// the run can be taken over.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "PlantGLMeter.h"
#include "PlantModel.h"
#include "PlantViewer.h"
#include "attribute/LcOaTransform.h"
#include "driver/LcNvNavigator.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "archive/LcOaArchive.h"
#include "document/LcOpScratchPageFile.h"
#include "fileurl/LcUFileURL.h"
#include "memory/LcUMemory.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "viewer/LcOaGLContext.h"

namespace
{

const int kWidth = 1280;
const int kHeight = 800;
// The peer's orbit: 60 views a turn, 45 degrees of vertical view, the eye
// 1.2 bounding radii from the centre and raised by half that.
const int kOrbitViews = 60;
const double kFieldOfView = 45.0 * M_PI / 180.0;
const double kOrbitRadii = 1.2;
// Frames a cut frame may take to complete before the benchmark gives up.
const int kMaxContinuations = 200;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A figure of the process's status in MB: VmHWM the peak resident memory,
// VmRSS the resident memory now.
double StatusMB(const char *field)
{
    std::ifstream f("/proc/self/status");
    std::string key;
    long kb = 0;
    while (f >> key)
        if (key == field) {
            f >> kb;
            break;
        }
    return kb / 1024.0;
}

double PeakRssMB()
{
    return StatusMB("VmHWM:");
}

double RssMB()
{
    return StatusMB("VmRSS:");
}

// What the memory manager's blocks hold, in MB.
double ManagedMB()
{
    return double(LcUMemory::GetMemoryAllocated64()) / (1024.0 * 1024.0);
}

// Groups and leaves of the runtime hierarchy below node.
void CountNodes(const LcOcBaseTraversable *node, unsigned *groups, unsigned *leaves)
{
    if (dynamic_cast<const LcOcStaticLeaf *>(node)) {
        ++*leaves;
        return;
    }
    const LcOcStaticBase *group = dynamic_cast<const LcOcStaticBase *>(node);
    if (!group)
        return;
    ++*groups;
    for (int i = 0; i < group->GetNumChildren(); ++i)
        CountNodes(group->GetChild(i), groups, leaves);
}

// Puts the camera at eye, looking at target with z up.
void LookAt(PlantViewer *viewer, const LcLPos3f &eye, const LcLPos3f &target, double near, double far)
{
    LcNvNavigator *nav = viewer->GetNavigator();
    LcNvViewPoint vp = nav->GetViewPoint();
    LcNvCamera camera;
    camera.SetPosition(eye);
    camera.PointAt(target);
    camera.AlignUp(LcLVec3f(0, 0, 1));
    camera.SetHeightField(kFieldOfView);
    camera.SetAspectRatio(double(kWidth) / kHeight);
    camera.SetNear(near);
    camera.SetFar(far);
    vp.SetCamera(camera);
    vp.SetLighting(LcNvViewPoint::eLIGHTING_HEADLIGHT);
    vp.SetRenderStyle(LcNvViewPoint::eSHADED);
    nav->SetViewPoint(vp);
}

// The view from the orbit at angle (radians).
void OrbitView(PlantViewer *viewer, const LcLBox3f &box, double angle)
{
    const LcLPos3f &a = box.GetMin();
    const LcLPos3f &b = box.GetMax();
    const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    const double radius = (b - a).Length() / 2;
    const LcLVec3f offset(std::cos(angle), std::sin(angle), 0.5);
    LookAt(viewer, centre + offset * (radius * kOrbitRadii), centre, 0.5, 4.0 * radius);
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

void PrintFrame(const char *label, const PlantViewer::Figures &f)
{
    const double walk = f.WalkSeconds();
    std::printf("%-11s tests %8u  walk %7.2f ms  %6.1f ns/test  shapes %7u  tris %9u  frame %8.2f ms  %s\n",
                label, f.m_tests, walk * 1e3, f.m_tests ? walk * 1e9 / f.m_tests : 0.0, f.m_shapes, f.m_tris,
                f.m_seconds * 1e3, f.m_clipped ? "clipped" : "complete");
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writes the picture opaque: the viewer clears to a transparent black, which
// picture viewers would show as white.
void WritePicture(ZuglImage &image, const std::string &out, const char *name)
{
    if (out.empty() || image.IsEmpty())
        return;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.EditPixel(x, y)[3] = 255;
    const std::string path = out + "/" + name;
    if (image.WritePNG(path.c_str()))
        std::printf("picture: %s\n", path.c_str());
    else
        std::printf("could not write %s\n", path.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: %s OBJ [--threshold N|auto] [--queries 0|1] [--runs 0|1] [--scratch 0|1] [--frames N] "
            "[--whole N] "
            "[--out DIR]\n",
            argv[0]);
        return 2;
    }
    const std::string obj = argv[1];
    int threshold = LcOaPartition::kDefaultSplitThreshold;
    int queries = 0;
    int runs = LcOaGLContext::IsDrawRuns();
    int frames = 20;
    int scratch = 1;
    int whole = 0;
    std::string out;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--threshold"))
            threshold = !std::strcmp(argv[i + 1], "auto") ? LcOaPartition::kDefaultSplitThreshold
                                                          : std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--queries"))
            queries = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--scratch"))
            scratch = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frames"))
            frames = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--whole"))
            whole = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (threshold < 1) {
        std::fprintf(stderr, "the split threshold must be at least 1\n");
        return 2;
    }

    PlantModel::StartLibraries();
    LcOaPartition::SetSplitThreshold(threshold);
    LcOaGLContext::SetSoftwareQueries(queries ? LcOaGLContext::eSOFTWARE_QUERIES_ON
                                              : LcOaGLContext::eSOFTWARE_QUERIES_OFF);
    LcOaGLContext::SetDrawRuns(runs);
    LcOaArchive::Initialise();
    // The scratch page file writes and reads through a file access of its
    // own, as a loaded scene's does.
    LcOpScratchPageFile *pages = scratch ? new LcOpScratchPageFile : nullptr;
    if (pages)
        pages->Ref();

    // Loading: the OBJ read and stripped, the partition made and updated.
    double t0 = Now();
    PlantModel model;
    std::string error;
    if (!model.Read(obj, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double read_s = Now() - t0;
    if (model.GetItems().empty()) {
        std::fprintf(stderr, "the model holds no triangles\n");
        return 1;
    }
    t0 = Now();
    LcOaPartition *partition = model.MakePartition();
    // The partition's nodes hold the strips now, and give them to the
    // shapes the update makes: a reader keeps no copy of its own.
    model.ReleaseStrips();
    ZuglGeomRef::SetScratchPageFile(pages);
    const int updated = partition->Update(LcOaPartition::eUPDATE_ALL);
    ZuglGeomRef::SetScratchPageFile(nullptr);
    if (pages) {
        // As after a review's root update: nothing more is handed over, and
        // memory pressure no longer pages the model out through the job.
        pages->FinishAppend();
        pages->RemovePageOut();
    }
    if (!updated || !partition->GetTravRoot()) {
        std::fprintf(stderr, "the partition could not be updated\n");
        partition->Unref();
        if (pages)
            pages->Unref();
        return 1;
    }
    const double update_s = Now() - t0;
    unsigned groups = 0, leaves = 0;
    CountNodes(partition->GetTravRoot(), &groups, &leaves);
    const LcLBox3f box = partition->GetBoundingBox();
    std::printf("model %s: %llu triangles, %zu items, %llu strips\n", obj.c_str(), model.GetTris(),
                model.GetItems().size(), model.GetStrips());
    std::printf(
        "load: read and stripped in %.2f s, partition updated in %.2f s (%u triangles), %.2f s in all; "
        "peak RSS %.0f MB, resident %.0f MB, %.0f MB in the memory manager's blocks\n",
        read_s, update_s, partition->GetNumTris(), read_s + update_s, PeakRssMB(), RssMB(), ManagedMB());
    std::printf("runtime hierarchy: split threshold setting %d, effective %d; %u groups, %u leaves\n",
                threshold, LcOaPartition::EffectiveSplitThreshold(threshold, partition->GetNumTris()), groups,
                leaves);

    PlantViewer viewer;
    if (!viewer.Create(kWidth, kHeight)) {
        std::fprintf(stderr, "no off-screen OpenGL context: %s\n", viewer.GetErrorText());
        partition->Unref();
        if (pages)
            pages->Unref();
        return 1;
    }
    viewer.SetPartition(partition);
    partition->Unref();
    LcOcPrioritizedTraversal *traversal = viewer.GetRenderTraversal();
    std::printf("viewer: budget %.2f s, bands %.2f/%.2f, occlusion queries %s on this renderer\n",
                viewer.GetTargetFrameTime(), traversal->GetLowBand(), traversal->GetHighBand(),
                queries ? "forced on" : "as the viewer chooses (none on a software rasteriser)");

    // Mesa compiles its shaders on the first draw of a state, once per
    // process: a frame close to the first item pays for that.
    {
        const LcLBox3f &item = model.GetItems()[0].m_box;
        const LcLPos3f &a = item.GetMin();
        const LcLPos3f &b = item.GetMax();
        const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
        const double size = std::max((b - a).Length(), 1.0);
        LookAt(&viewer, centre + LcLVec3f(0.6, 0.8, 0.5) * (2.0 * size), centre, 0.01 * size, 10.0 * size);
        viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        PlantViewer::Figures warm;
        double warm_s = 0.0;
        const int n = viewer.DrawPendingFrames(kMaxContinuations, &warm, &warm_s);
        std::printf("warm-up: %d frame(s) near the first item, %.1f ms, %u shapes\n", n, warm_s * 1e3,
                    warm.m_shapes);
        // The walk favours what the last frame drew; a frame that sees
        // nothing keeps the warm-up's items from jumping the queue.
        const LcLPos3f outside = box.GetMax() + LcLVec3f(10.0, 10.0, 10.0);
        LookAt(&viewer, outside, outside + LcLVec3f(1.0, 1.0, 1.0), 0.5, 100.0);
        viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        viewer.DrawPendingFrames(kMaxContinuations, &warm, &warm_s);
        if (warm.m_shapes != 0)
            std::printf("warning: the empty frame after the warm-up drew %u shapes\n", warm.m_shapes);
    }

    // The first frame: full quality, showing its developing picture once
    // the budget is spent.
    OrbitView(&viewer, box, 0.0);
    viewer.SetCaptureShown(1);
    viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    PlantGLMeter::Reset();
    const PlantViewer::Figures first = viewer.DrawFrame();
    viewer.SetCaptureShown(0);
    ZuglImage developing;
    if (viewer.IsShown())
        developing = std::move(viewer.EditShownImage());
    const PlantViewer::Figures shown = viewer.GetShown();
    const int first_shown = viewer.IsShown();
    PlantViewer::Figures last = first;
    double more_s = 0.0;
    const int more = viewer.DrawPendingFrames(kMaxContinuations, &last, &more_s);
    ZuglImage finished;
    viewer.ReadPicture(&finished);
    long both = 0, all = 0;
    if (first_shown) {
        PrintFrame("developing", shown);
        CountCoverage(developing, finished, &both, &all);
        std::printf("first frame: developing picture after %.1f ms covers %.1f %% of the finished picture "
                    "(%ld of %ld pixels)\n",
                    shown.m_seconds * 1e3, all ? 100.0 * double(both) / double(all) : 0.0, both, all);
    } else
        std::printf("first frame: finished within its budget; no developing picture was shown\n");
    PrintFrame("first", first);
    std::printf(
        "first frame: peak RSS %.0f MB, resident %.0f MB, %.0f MB in the memory manager's blocks once "
        "complete\n",
        PeakRssMB(), RssMB(), ManagedMB());
    std::printf("first frame: complete after %.1f ms in %d frame(s), %.2f M triangles/s\n",
                (first.m_seconds + more_s) * 1e3, 1 + more,
                (first.m_seconds + more_s) > 0.0 ? first.m_tris / (first.m_seconds + more_s) * 1e-6 : 0.0);
    WritePicture(developing, out, "developing.png");
    WritePicture(finished, out, "finished.png");

    // Budgeted interactive frames along the orbit.
    std::vector<double> frame_s, walk_s;
    double tests_sum = 0.0, shapes_sum = 0.0, tris_sum = 0.0, time_sum = 0.0;
    int clipped = 0, over_band = 0, queries_issued = 0;
    viewer.StartInteractive();
    for (int i = 0; i < frames; ++i) {
        OrbitView(&viewer, box, 2.0 * M_PI * (i + 1) / kOrbitViews);
        viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        const PlantViewer::Figures f = viewer.DrawFrame();
        char label[32];
        std::snprintf(label, sizeof label, "frame %d", i + 1);
        PrintFrame(label, f);
        if (i == 0) {
            ZuglImage picture;
            viewer.ReadPicture(&picture);
            WritePicture(picture, out, "budgeted.png");
        }
        frame_s.push_back(f.m_seconds);
        walk_s.push_back(f.WalkSeconds());
        tests_sum += f.m_tests;
        shapes_sum += f.m_shapes;
        tris_sum += f.m_tris;
        time_sum += f.m_seconds;
        clipped += f.m_clipped != 0;
        queries_issued += viewer.GetRenderingContext()->GetQueriesIssued();
        // The budget's high band, past which the frame should have stopped.
        const double high =
            (traversal->GetTargetFrameTime() - traversal->GetOverheadTime()) * traversal->GetHighBand();
        over_band += f.m_seconds > high;
    }
    viewer.EndInteractive();
    // Interaction has ended: the viewer asks for a full-quality frame.
    PlantViewer::Figures settle;
    double settle_s = 0.0;
    const int settle_frames = viewer.DrawPendingFrames(kMaxContinuations, &settle, &settle_s);
    const int settle_queries = viewer.GetRenderingContext()->GetQueriesIssued();
    const int settle_polls = viewer.GetRenderingContext()->GetQueryPolls();
    const int settle_runs = viewer.GetRenderingContext()->GetRunsDrawn();
    const unsigned settle_in_runs = viewer.GetRenderingContext()->GetShapesInRuns();

    // A cut frame and its continuations.
    viewer.ForceNextFrameInteractive();
    viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    PlantViewer::Figures cut_last;
    double cut_s = 0.0;
    const int cut_frames = viewer.DrawPendingFrames(kMaxContinuations, &cut_last, &cut_s);

    if (frames > 0) {
        double walk_sum = 0.0;
        for (double w : walk_s)
            walk_sum += w;
        std::printf("budgeted frames: median %.1f ms (max %.1f), walk median %.2f ms (mean %.2f, max %.2f), "
                    "%.1f ns/test, mean shapes %.0f, mean tris %.0f, %.2f M triangles/s; %d of %d clipped, "
                    "%d past the high band; %d occlusion queries\n",
                    Median(frame_s) * 1e3, *std::max_element(frame_s.begin(), frame_s.end()) * 1e3,
                    Median(walk_s) * 1e3, walk_sum / frames * 1e3,
                    *std::max_element(walk_s.begin(), walk_s.end()) * 1e3,
                    tests_sum ? walk_sum * 1e9 / tests_sum : 0.0, shapes_sum / frames, tris_sum / frames,
                    time_sum > 0.0 ? tris_sum / time_sum * 1e-6 : 0.0, clipped, frames, over_band,
                    queries_issued);
        std::printf("after the orbit: %d full-quality frame(s), %.1f ms, last %s; last frame %d occlusion "
                    "queries, %d polls for results\n",
                    settle_frames, settle_s * 1e3, settle.m_clipped ? "clipped" : "complete", settle_queries,
                    settle_polls);
        std::printf("after the orbit: last frame drew %d runs of like shapes in one call each, %u shapes in "
                    "them, of %u shapes\n",
                    settle_runs, settle_in_runs, settle.m_shapes);
    }
    std::printf(
        "cut frame: complete after %d frame(s) (one budgeted, then continuations), %.1f ms, last %s\n",
        cut_frames, cut_s * 1e3, cut_last.m_clipped ? "clipped" : "complete");
    // Whole full-quality frames of the same view, each drawn anew.
    std::vector<double> whole_s;
    for (int i = 0; i < whole; ++i) {
        viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        PlantViewer::Figures f;
        double s = 0.0;
        const int n = viewer.DrawPendingFrames(kMaxContinuations, &f, &s);
        whole_s.push_back(s);
        std::printf(
            "whole frame %d: %.1f ms in %d frame(s), %u shapes, %u tris, %d runs, %d occlusion queries, "
            "%d polls for results, %d batches polled\n",
            i + 1, s * 1e3, n, f.m_shapes, f.m_tris, viewer.GetRenderingContext()->GetRunsDrawn(),
            viewer.GetRenderingContext()->GetQueriesIssued(), viewer.GetRenderingContext()->GetQueryPolls(),
            viewer.GetRenderingContext()->GetQueryBatchesPolled());
    }
    if (whole > 0)
        std::printf("whole frames: %d, median %.1f ms, min %.1f ms\n", whole, Median(whole_s) * 1e3,
                    *std::min_element(whole_s.begin(), whole_s.end()) * 1e3);
    std::printf("peak RSS %.0f MB, resident %.0f MB at the end\n", PeakRssMB(), RssMB());
    if (pages)
        std::printf("scratch page file: %u entries, %.1f MB\n", pages->GetNumEntries() - 1,
                    pages->GetHandle()
                        ? double(LcUFileURL::GetFileSize(pages->GetHandle())) / (1024.0 * 1024.0)
                        : 0.0);
    else
        std::printf("scratch page file: none (--scratch 0)\n");

    // One line of key=value figures for scripts that set them beside a peer's.
    const double first_complete_s = first.m_seconds + more_s;
    double walk_max = 0.0;
    for (double w : walk_s)
        walk_max = std::max(walk_max, w);
    std::printf("summary: load_s=%.2f first_picture_ms=%.1f coverage_pct=%.1f first_complete_ms=%.1f "
                "first_frames=%d budget_median_ms=%.1f walk_median_ms=%.2f walk_max_ms=%.2f "
                "budget_mtris_per_s=%.2f full_mtris_per_s=%.2f full_frame_ms=%.1f cut_frames=%d queries=%d "
                "peak_rss_mb=%.0f whole_median_ms=%.1f\n",
                read_s + update_s, (first_shown ? shown.m_seconds : first.m_seconds) * 1e3,
                first_shown && all ? 100.0 * double(both) / double(all) : 100.0, first_complete_s * 1e3,
                1 + more, Median(frame_s) * 1e3, Median(walk_s) * 1e3, walk_max * 1e3,
                time_sum > 0.0 ? tris_sum / time_sum * 1e-6 : 0.0,
                first_complete_s > 0.0 ? first.m_tris / first_complete_s * 1e-6 : 0.0,
                (frames > 0 ? settle_s : first_complete_s) * 1e3, cut_frames, queries_issued, PeakRssMB(),
                Median(whole_s) * 1e3);

    viewer.Destroy();
    // The shapes hold the page file; they went with the viewer's partition.
    if (pages)
        pages->Unref();
    LcOaArchive::Terminate();
    LcOaTransform::Terminate();
    LcOaViewer::Terminate();
    return 0;
}
