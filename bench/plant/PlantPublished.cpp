// The published-document benchmark: the synthetic plant (an OBJ written by
// the plant generator) published as a paged document, then opened in a
// review kernel and drawn off screen at 1280 × 800 through the kernel
// viewer, from disk and over loopback HTTP (nginx on 127.0.0.1), loaded
// through the kernel's document load the way a user opens a published
// plant.
//
//   tk_plant_published publish OBJ OUT.tkd [--workers N]
//     reads the OBJ (one item per object), makes one named geometry node
//     per item in groups of consecutive items, publishes the partition
//     paged with the opening view set to the first view of the orbit, and
//     prints the time it took and the file's size. --workers: the threads
//     that code and compress the geometry (default: one per processor).
//
//   tk_plant_published view DOC [--http] [--frames N] [--out DIR]
//     opens DOC (from disk, or with --http through nginx serving its
//     folder) and reports: the open (document read and shown, ready to
//     draw); the time from the open to the first developing picture (the
//     first frame's budget spent, its picture shown); the first frame
//     complete; the median and worst budgeted frame over an orbit at the
//     0.1 s budget (the peer's orbit: 60 views a turn, 1.2 bounding radii
//     out, raised by half that); peak RSS; and over HTTP the body bytes
//     nginx sent before the first frame and in all. Its figures are set
//     beside those of OpenSceneGraph on the same plant, from the peer
//     table of the benchmark inputs, with their ratios. All times are
//     wall times: llvmpipe rasterises on threads of its own.
//
// Each view runs in a process of its own, so that its peak RSS is the
// viewer's alone; run-with-peer.sh runs the three steps.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlantModel.h"
#include "TkRenderKernel.h"
#include "TkRenderViewer.h"
#include "TkViewingStart.h"
#include "TkdNginxServer.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaTransform.h"
#include "chunk/LcUChunkStream.h"
#include "context/ZuglImage.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "driver/LcNvNavigator.h"
#include "error/LcUError.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "kernel/LcOpKernel.h"
#include "library/LcUSysDynamicLib.h"
#include "light/LcOaLight.h"
#include "paging/LcUPage.h"
#include "platform/LcUSysFilePosix.h"
#include "plugindb/LcOpDB.h"
#include "partition/LcOaPartition.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "resource/LcUResource.h"
#include "scene/LcOaExGroup.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "status/LcOpFileStatus.h"
#include "strip/LcOgTriMeshOut.h"
#include "strip/ZuglTriStripSet.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"
#include "trimesh/LcOgTriMeshBuilder.h"
#include "views/LcOpAnonView.h"

namespace
{

const int kWidth = 1280;
const int kHeight = 800;
const double kBudget = 0.1;
const int kOrbitViews = 60;
const double kFieldOfView = 45.0 * M_PI / 180.0;
const double kOrbitRadii = 1.2;
const int kItemsPerGroup = 64;
const int kMaxFrames = 2000;

// OpenSceneGraph 3.6 on the same plant, 1280 × 800 on llvmpipe, from the
// peer table of the benchmark inputs.
struct PeerFigures
{
    double m_triangles;
    double m_load_s;
    double m_first_frame_s;
    double m_median_frame_s;
    double m_peak_rss_mb;
};
const PeerFigures kPeer[] = {{2e6, 2.9, 2.9, 0.39, 529.0}, {10e6, 13.6, 34.5, 2.0, 1780.0}};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double PeakRssMB()
{
    std::ifstream f("/proc/self/status");
    std::string key;
    long kb = 0;
    while (f >> key)
        if (key == "VmHWM:") {
            f >> kb;
            break;
        }
    return kb / 1024.0;
}

std::u16string Wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The orbit's camera at angle (radians) around box.
LcNvCamera OrbitCamera(const LcLBox3f &box, double angle)
{
    const LcLPos3f &a = box.GetMin();
    const LcLPos3f &b = box.GetMax();
    const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    const double radius = (b - a).Length() / 2;
    const LcLVec3f offset(std::cos(angle), std::sin(angle), 0.5);
    LcNvCamera camera;
    camera.SetPosition(centre + offset * (radius * kOrbitRadii));
    camera.PointAt(centre);
    camera.AlignUp(LcLVec3f(0, 0, 1));
    camera.SetHeightField(kFieldOfView);
    camera.SetAspectRatio(double(kWidth) / kHeight);
    camera.SetNear(0.5);
    camera.SetFar(4.0 * radius);
    return camera;
}

void Start()
{
    TkStartViewing();
    LcOgTriMeshBuilder::Initialise();
    LcOgTriMeshOut::Initialise();
}

void Stop()
{
    LcOgTriMeshOut::Terminate();
    LcOgTriMeshBuilder::Terminate();
    TkEndViewing();
}

// The plant's items as the geometry nodes a published document stores:
// each item's strips handed to a geometry store as they are, one named
// node per item, in groups of consecutive items.
LcOaPartition *MakeStoredPartition(const PlantModel &model)
{
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    LcOaExGroup *group = nullptr;
    const std::vector<PlantModel::Item> &items = model.GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i % kItemsPerGroup == 0) {
            group = new LcOaExGroup;
            partition->AddChild(group);
        }
        LcOaGeometryImpl store;
        store.Begin();
        store.Geometry(items[i].m_strips, items[i].m_offset);
        store.End();
        LcOaExGeometry *node = new LcOaExGeometry;
        node->AddGeometry(&store);
        node->AddAttribute(new LcOaExNameAttribute(W(Wide("item" + std::to_string(i)))));
        group->AddChild(node);
    }
    return partition;
}

int Publish(const std::string &obj, const std::string &out, int workers)
{
    double t0 = Now();
    PlantModel model;
    std::string error;
    if (!model.Read(obj, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (model.GetItems().empty()) {
        std::fprintf(stderr, "the model holds no triangles\n");
        return 1;
    }
    const double read_s = Now() - t0;
    t0 = Now();
    int result = 0;
    {
        LcOpTkdDocument document;
        LcOaPartition *partition = MakeStoredPartition(model);
        document.SetPartition(partition);
        partition->Unref();
        if (partition->Update(LcOaPartition::eUPDATE_ALL) != 1) {
            std::fprintf(stderr, "the partition could not be updated\n");
            return 1;
        }
        LcOpAnonView view;
        view.EditViewPoint()->SetCamera(OrbitCamera(partition->GetBoundingBox(), 0.0));
        document.EditSceneProps().SetCurrentView(view);
        const double build_s = Now() - t0;
        t0 = Now();
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_save_workers = workers;
        if (writer.Save(W(Wide(out)), &document, nullptr) != LcOpTkdWriter::eSAVED) {
            std::fprintf(stderr, "could not write %s\n", out.c_str());
            result = 1;
        } else {
            struct stat st;
            const double mb = stat(out.c_str(), &st) == 0 ? st.st_size / 1048576.0 : 0.0;
            std::printf("published %s: %u triangles, %zu items; OBJ read and stripped %.2f s, nodes and "
                        "partition %.2f s, written %.2f s; %.1f MB\n",
                        out.c_str(), partition->GetNumTris(), model.GetItems().size(), read_s, build_s,
                        Now() - t0, mb);
            std::printf("summary: publish_s=%.2f file_mb=%.1f\n", Now() - t0, mb);
        }
    }
    return result;
}

struct ViewFigures
{
    unsigned long long m_bytes_before_frame = 0;
    double m_open_s = 0.0;
    double m_first_picture_s = 0.0;
    double m_first_complete_s = 0.0;
    int m_first_frames = 0;
    double m_median_s = 0.0;
    double m_max_s = 0.0;
    int m_clipped = 0;
    unsigned m_triangles = 0;
};

// Writes the picture opaque when a folder is given.
void KeepPicture(TkRenderViewer *viewer, const std::string &out, const std::string &name)
{
    if (out.empty())
        return;
    ZuglImage image;
    if (!viewer->ReadPicture(&image))
        return;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.EditPixel(x, y)[3] = 255;
    const std::string path = out + "/" + name;
    if (image.WritePNG(path.c_str()))
        std::printf("picture: %s\n", path.c_str());
}

// sent: the body bytes the server sent so far.
int Draw(const std::string &name, int frames, const std::string &out, const std::string &label,
         const std::function<unsigned long long()> &sent, ViewFigures *f)
{
    TkRenderViewer viewer(Now);
    if (!viewer.Create(kWidth, kHeight)) {
        std::fprintf(stderr, "no off-screen OpenGL context: %s\n", viewer.GetErrorText());
        return 1;
    }
    TkRenderKernel kernel(&viewer);
    viewer.Attach(&kernel);
    // The viewer lets go of the review before the kernel ends: the shown
    // geometry is read through the kernel's file access.
    struct Release
    {
        TkRenderViewer *m_viewer;
        ~Release()
        {
            m_viewer->Detach();
            m_viewer->SetPartition(nullptr);
        }
    } release{&viewer};

    // Open to the first developing picture, as a user opening the plant
    // sees it.
    const double t0 = Now();
    const int status = kernel.Open(W(Wide(name)));
    f->m_open_s = Now() - t0;
    if (LcOpFileStatus::IsFailure(status)) {
        std::fprintf(stderr, "%s could not be opened: status %d\n", name.c_str(), status);
        for (const std::string &report : kernel.GetReports())
            std::fprintf(stderr, "%s\n", report.c_str());
        return 1;
    }
    kernel.SetFrameBudget(kBudget);
    f->m_triangles = kernel.GetTriangles();
    // Counting is outside the timed span: the open is done, the frame not
    // begun.
    const double count_start = Now();
    f->m_bytes_before_frame = sent();
    const double t1 = t0 + (Now() - count_start);
    viewer.Forget();
    viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    viewer.GLRender(1);
    const double first_end = Now();
    f->m_first_frames = 1 + viewer.DrawPending(kMaxFrames);
    f->m_first_complete_s = Now() - t1;
    f->m_first_picture_s = (viewer.GetFirstShown() >= 0.0 ? viewer.GetFirstShown() : first_end) - t1;
    KeepPicture(&viewer, out, label + "-first.png");

    // Budgeted frames along the orbit.
    const LcLBox3f box = kernel.GetPartition()->GetBoundingBox();
    std::vector<double> times;
    viewer.StartInteractive();
    for (int i = 0; i < frames; ++i) {
        LcNvNavigator *navigator = viewer.GetNavigator();
        LcNvViewPoint vp = navigator->GetViewPoint();
        vp.SetCamera(OrbitCamera(box, 2.0 * M_PI * (i + 1) / kOrbitViews));
        navigator->SetViewPoint(vp);
        viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        const double s = Now();
        viewer.GLRender(1);
        times.push_back(Now() - s);
        f->m_clipped += viewer.GetRenderTraversal()->IsFrameClipped() != 0;
        if (i == 0)
            KeepPicture(&viewer, out, label + "-budgeted.png");
    }
    viewer.EndInteractive();
    f->m_median_s = Median(times);
    f->m_max_s = times.empty() ? 0.0 : *std::max_element(times.begin(), times.end());
    return 0;
}

int View(const std::string &doc, bool http, int frames, const std::string &out)
{
    struct stat st;
    if (stat(doc.c_str(), &st) != 0) {
        std::fprintf(stderr, "%s: no such file\n", doc.c_str());
        return 1;
    }
    const unsigned long long file_bytes = (unsigned long long)st.st_size;
    std::string name = doc;
    std::unique_ptr<TkdNginxServer> nginx;
    std::string folder;
    if (http) {
        if (!TkdNginxServer::IsInstalled()) {
            std::printf("over HTTP: skipped, nginx is not installed\n");
            return 0;
        }
        char pattern[] = "/tmp/plant-nginx-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "no temporary folder for nginx\n");
            return 1;
        }
        folder = pattern;
        nginx = std::make_unique<TkdNginxServer>(folder);
        std::string reason;
        char *absolute = realpath(doc.c_str(), nullptr);
        const bool started = absolute && nginx->Start(&reason) &&
                             symlink(absolute, (nginx->WwwFolder() + "/plant.tkd").c_str()) == 0;
        std::free(absolute);
        if (!started) {
            std::fprintf(stderr, "nginx could not serve the document: %s\n", reason.c_str());
            nginx.reset();
            LcUSysFilePosix::RemoveTree(folder);
            return 1;
        }
        name = nginx->Url("/plant.tkd");
    }
    // The body bytes nginx sent for the document so far: an answered
    // request on a connection of its own first, so that every request
    // answered before it is in the log.
    auto sent = [&]() -> unsigned long long {
        if (!nginx)
            return 0;
        nginx->Probe();
        unsigned long long bytes = 0;
        for (const TkdNginxServer::Request &r : nginx->Requests())
            if (r.m_line.find(" /plant.tkd ") != std::string::npos)
                bytes += r.m_bytes;
        return bytes;
    };

    ViewFigures f;
    const int result = Draw(name, frames, out, http ? "http" : "disk", sent, &f);
    const unsigned long long all_bytes = sent();
    if (result == 0) {
        const char *how = http ? "over HTTP (nginx)" : "from disk";
        std::printf(
            "%s: %u triangles; open %.2f s, first developing picture %.2f s after the open, first frame "
            "complete %.2f s in %d frame(s); budgeted orbit frames median %.1f ms, max %.1f ms, %d of %d "
            "cut; peak RSS %.0f MB\n",
            how, f.m_triangles, f.m_open_s, f.m_first_picture_s, f.m_first_complete_s, f.m_first_frames,
            f.m_median_s * 1e3, f.m_max_s * 1e3, f.m_clipped, frames, PeakRssMB());
        if (http)
            std::printf("over HTTP: %llu of %llu bytes fetched before the first frame (%.1f %%), %llu in all "
                        "(%.1f %%)\n",
                        f.m_bytes_before_frame, file_bytes,
                        100.0 * double(f.m_bytes_before_frame) / double(file_bytes), all_bytes,
                        100.0 * double(all_bytes) / double(file_bytes));
        const PeerFigures *peer = &kPeer[0];
        for (const PeerFigures &p : kPeer)
            if (std::fabs(std::log(p.m_triangles / std::max(1.0, double(f.m_triangles)))) <
                std::fabs(std::log(peer->m_triangles / std::max(1.0, double(f.m_triangles)))))
                peer = &p;
        std::printf("beside OpenSceneGraph at %.0fM triangles (peer table):\n", peer->m_triangles / 1e6);
        std::printf("  %-40s %10s %10s %8s\n", "", "ours", "peer", "ratio");
        auto row = [](const char *what, double ours, double theirs) {
            std::printf("  %-40s %10.3f %10.3f %8.3f\n", what, ours, theirs,
                        theirs > 0 ? ours / theirs : 0.0);
        };
        row("open (s; peer: load)", f.m_open_s, peer->m_load_s);
        row("open to first picture (s; peer: frame)", f.m_first_picture_s, peer->m_first_frame_s);
        row("budgeted frame median (s)", f.m_median_s, peer->m_median_frame_s);
        row("peak RSS (MB)", PeakRssMB(), peer->m_peak_rss_mb);
        std::printf("summary: open_s=%.3f first_picture_s=%.3f first_complete_s=%.3f first_frames=%d "
                    "budget_median_ms=%.1f budget_max_ms=%.1f peak_rss_mb=%.0f triangles=%u file_bytes=%llu "
                    "bytes_before_first_frame=%llu bytes_all=%llu\n",
                    f.m_open_s, f.m_first_picture_s, f.m_first_complete_s, f.m_first_frames,
                    f.m_median_s * 1e3, f.m_max_s * 1e3, PeakRssMB(), f.m_triangles, file_bytes,
                    f.m_bytes_before_frame, all_bytes);
    }
    nginx.reset();
    if (!folder.empty())
        LcUSysFilePosix::RemoveTree(folder);
    return result;
}

int Usage()
{
    std::fprintf(stderr, "usage: tk_plant_published publish OBJ OUT.tkd [--workers N]\n"
                         "       tk_plant_published view DOC [--http] [--frames N] [--out DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return Usage();
    const std::string mode = argv[1];
    int result = 2;
    if (mode == "publish" && (argc == 4 || (argc == 6 && !std::strcmp(argv[4], "--workers")))) {
        Start();
        result = Publish(argv[2], argv[3], argc == 6 ? std::clamp(std::atoi(argv[5]), 0, 256) : 0);
        Stop();
    } else if (mode == "view") {
        bool http = false;
        int frames = 20;
        std::string out;
        for (int i = 3; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--http"))
                http = true;
            else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
                frames = std::clamp(std::atoi(argv[++i]), 0, 10000);
            else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
                out = argv[++i];
            else
                return Usage();
        }
        Start();
        result = View(argv[2], http, frames, out);
        Stop();
    } else
        return Usage();
    return result;
}
