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
//   tk_plant_published view DOC [--http] [--frames N] [--out DIR] [--decode-ahead 0|1]
//     opens DOC (from disk, or with --http through nginx serving its
//     folder) and reports: the open (document read and shown, ready to
//     draw); the time from the open to the first developing picture (the
//     first frame's budget spent, its picture shown); the first frame
//     complete; the median and worst budgeted frame over an orbit at the
//     0.1 s budget (the peer's orbit: 60 views a turn, 1.2 bounding radii
//     out, raised by half that); the close (the review let go); peak RSS;
//     and over HTTP the body bytes
//     nginx sent before the first frame and in all. run-with-peer.sh sets
//     them beside OpenSceneGraph's, measured in the same run. All times
//     are wall times: llvmpipe rasterises on threads of its own.
//     --decode-ahead 0 reads every geometry page on the drawing thread
//     instead of decoding the pages the traversal asks for ahead on worker
//     threads (the default, 1).
//
//   tk_plant_published readers N DOC [--timeout SECONDS]
//     the scale-out mode: starts one nginx on loopback serving DOC, then N
//     `tkrender --first-picture` processes at once (LP_NUM_THREADS=1 each,
//     llvmpipe on one thread), each reading the document under a name of
//     its own so that nginx's access log tells their bytes apart, and each
//     ending at its first picture. It waits for all of them (a reader still
//     running after the timeout, default 300 s, is ended and reported) and
//     prints the median and maximum time from a reader's start to its first
//     picture, how many came within 2 s, the body bytes nginx sent per
//     reader (median and maximum, and as a share of the document), the
//     processor time and peak RSS each reader says it spent up to its first
//     picture, and the readers' peak RSS and processor time over their
//     whole runs. nginx is stopped and its folder removed however the run
//     ends.
//
// Each view runs in a process of its own, so that its peak RSS is the
// viewer's alone; run-with-peer.sh runs the three steps.

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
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
#include "document/LcOpTkdGeomPageFile.h"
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
    // When the viewer and the kernel began to let go of the review, and how
    // long the close took (the review's model, its document and the
    // viewer freed).
    double m_close_start = 0.0;
    double m_close_s = 0.0;
    // The same span in processor time of the drawing thread, which the
    // close runs on: less swayed by the machine's load.
    double m_close_cpu_start = 0.0;
    double m_close_cpu_s = 0.0;
};

double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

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
    // The close: the review goes with the kernel and the viewer as they end.
    f->m_close_start = Now();
    f->m_close_cpu_start = ThreadCpuSeconds();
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
    f.m_close_s = Now() - f.m_close_start;
    f.m_close_cpu_s = ThreadCpuSeconds() - f.m_close_cpu_start;
    const unsigned long long all_bytes = sent();
    if (result == 0) {
        const char *how = http ? "over HTTP (nginx)" : "from disk";
        std::printf(
            "%s: %u triangles; open %.2f s, first developing picture %.2f s after the open, first frame "
            "complete %.2f s in %d frame(s); budgeted orbit frames median %.1f ms, max %.1f ms, %d of %d "
            "cut; close %.3f s (%.3f s of processor time); peak RSS %.0f MB\n",
            how, f.m_triangles, f.m_open_s, f.m_first_picture_s, f.m_first_complete_s, f.m_first_frames,
            f.m_median_s * 1e3, f.m_max_s * 1e3, f.m_clipped, frames, f.m_close_s, f.m_close_cpu_s,
            PeakRssMB());
        if (http)
            std::printf("over HTTP: %llu of %llu bytes fetched before the first frame (%.1f %%), %llu in all "
                        "(%.1f %%)\n",
                        f.m_bytes_before_frame, file_bytes,
                        100.0 * double(f.m_bytes_before_frame) / double(file_bytes), all_bytes,
                        100.0 * double(all_bytes) / double(file_bytes));
        std::printf("summary: open_s=%.3f first_picture_s=%.3f first_complete_s=%.3f first_frames=%d "
                    "budget_median_ms=%.1f budget_max_ms=%.1f peak_rss_mb=%.0f triangles=%u file_bytes=%llu "
                    "bytes_before_first_frame=%llu bytes_all=%llu close_s=%.3f close_cpu_s=%.3f\n",
                    f.m_open_s, f.m_first_picture_s, f.m_first_complete_s, f.m_first_frames,
                    f.m_median_s * 1e3, f.m_max_s * 1e3, PeakRssMB(), f.m_triangles, file_bytes,
                    f.m_bytes_before_frame, all_bytes, f.m_close_s, f.m_close_cpu_s);
    }
    nginx.reset();
    if (!folder.empty())
        LcUSysFilePosix::RemoveTree(folder);
    return result;
}

// Set by SIGINT and SIGTERM: the readers' run ends, cleaning up.
volatile std::sig_atomic_t s_interrupted = 0;

void OnInterrupt(int)
{
    s_interrupted = 1;
}

// tkrender beside this program.
std::string TkRenderPath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "tkrender";
    self[n] = 0;
    std::string path(self);
    return path.substr(0, path.rfind('/') + 1) + "tkrender";
}

struct Reader
{
    pid_t m_pid = 0;
    std::string m_log;
    int m_status = -1; // the exit status; -1 while running or when ended by a signal
    bool m_timed_out = false;
    double m_first_picture_s = -1.0;
    double m_peak_rss_mb = 0.0;
    double m_cpu_s = 0.0; // user and system time of the whole run
    // What the reader printed it had spent up to its first picture:
    // processor time of all its threads, and peak RSS; negative when not.
    double m_cpu_first_s = -1.0;
    double m_rss_first_mb = -1.0;
};

// The time from the reader's start to its first picture, from its output;
// negative when it printed none.
double FirstPictureFromLog(const std::string &text)
{
    const char key[] = "tkrender: first picture ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        double s = 0.0;
        char rest[32] = {};
        if (std::sscanf(text.c_str() + at + sizeof key - 1, "%lf s after the process %31s", &s, rest) == 2 &&
            !std::strcmp(rest, "started"))
            return s;
    }
    return -1.0;
}

// The processor time (seconds) and peak RSS (MB) the reader printed it had
// spent up to its first picture; false when it printed none.
bool UsageAtFirstPictureFromLog(const std::string &text, double *cpu_s, double *rss_mb)
{
    const char key[] = "tkrender: up to the first picture: processor time ";
    const size_t at = text.find(key);
    double user = 0.0, system = 0.0;
    return at != std::string::npos && std::sscanf(text.c_str() + at + sizeof key - 1,
                                                  "%lf s (user %lf s, system %lf s), peak RSS %lf MB", cpu_s,
                                                  &user, &system, rss_mb) == 4;
}

int Readers(int count, const std::string &doc, double timeout_s)
{
    struct stat st;
    if (stat(doc.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "%s: no such file\n", doc.c_str());
        return 1;
    }
    const unsigned long long file_bytes = (unsigned long long)st.st_size;
    if (!TkdNginxServer::IsInstalled()) {
        std::fprintf(stderr, "readers: nginx is not installed\n");
        return 1;
    }
    const std::string tkrender = TkRenderPath();
    if (access(tkrender.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "readers: %s is not there\n", tkrender.c_str());
        return 1;
    }
    char pattern[] = "/tmp/plant-readers-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "no temporary folder for nginx\n");
        return 1;
    }
    const std::string folder = pattern;
    std::vector<Reader> readers(count);
    // Whatever happens below, the readers still running are ended, nginx
    // is stopped and the folder goes.
    struct Cleanup
    {
        std::vector<Reader> *m_readers;
        std::unique_ptr<TkdNginxServer> m_nginx;
        std::string m_folder;
        ~Cleanup()
        {
            for (Reader &r : *m_readers)
                if (r.m_pid > 0) {
                    kill(r.m_pid, SIGKILL);
                    waitpid(r.m_pid, nullptr, 0);
                    r.m_pid = 0;
                }
            m_nginx.reset();
            LcUSysFilePosix::RemoveTree(m_folder);
        }
    } cleanup{&readers, nullptr, folder};
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Each reader takes a few connections at most; nginx's listening socket
    // and the probe take one each.
    cleanup.m_nginx = std::make_unique<TkdNginxServer>(folder, 4 * count + 16);
    TkdNginxServer *nginx = cleanup.m_nginx.get();
    std::string reason;
    char *absolute = realpath(doc.c_str(), nullptr);
    const bool started = absolute && nginx->Start(&reason);
    std::vector<std::string> paths;
    bool linked = started;
    for (int i = 0; i < count && linked; ++i) {
        paths.push_back("/reader-" + std::to_string(i) + ".tkd");
        linked = symlink(absolute, (nginx->WwwFolder() + paths.back()).c_str()) == 0;
    }
    std::free(absolute);
    if (!linked) {
        std::fprintf(stderr, "nginx could not serve the document: %s\n",
                     reason.empty() ? std::strerror(errno) : reason.c_str());
        return 1;
    }

    // The readers' environment: this one, llvmpipe on one thread.
    std::vector<std::string> env_text;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "LP_NUM_THREADS=", 15))
            env_text.push_back(*e);
    env_text.push_back("LP_NUM_THREADS=1");
    std::vector<char *> env;
    for (std::string &e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);

    // All readers at once: their command lines are made first.
    std::vector<std::vector<std::string>> args(count);
    for (int i = 0; i < count; ++i) {
        readers[i].m_log = folder + "/reader-" + std::to_string(i) + ".log";
        args[i] = {tkrender, "--first-picture", nginx->Url(paths[i])};
    }
    const double t0 = Now();
    for (int i = 0; i < count; ++i) {
        std::vector<char *> argv;
        for (std::string &a : args[i])
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, readers[i].m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, tkrender.c_str(), &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            std::fprintf(stderr, "reader %d could not be started: %s\n", i, std::strerror(spawned));
            return 1;
        }
        readers[i].m_pid = pid;
    }
    const double spawned_s = Now() - t0;

    int running = count;
    while (running > 0) {
        const bool late = Now() - t0 > timeout_s || s_interrupted;
        for (Reader &r : readers) {
            if (r.m_pid <= 0)
                continue;
            if (late) {
                kill(r.m_pid, SIGKILL);
                r.m_timed_out = !s_interrupted;
            }
            int status = 0;
            struct rusage usage = {};
            const pid_t done = wait4(r.m_pid, &status, late ? 0 : WNOHANG, &usage);
            if (done != r.m_pid)
                continue;
            r.m_pid = 0;
            --running;
            r.m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.m_peak_rss_mb = usage.ru_maxrss / 1024.0;
            r.m_cpu_s = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        }
        if (running > 0)
            usleep(5000);
    }
    const double all_s = Now() - t0;
    if (s_interrupted) {
        std::fprintf(stderr, "readers: interrupted\n");
        return 1;
    }

    nginx->Probe();
    const std::vector<std::uint64_t> bytes = TkdNginxServer::BytesByPath(nginx->Requests(), paths);
    std::vector<double> times, fetched, rss, cpu, cpu_first, rss_first;
    int within = 0, failed = 0;
    for (int i = 0; i < count; ++i) {
        Reader &r = readers[i];
        const std::string text = TkdNginxServer::ReadFile(r.m_log);
        r.m_first_picture_s = FirstPictureFromLog(text);
        if (UsageAtFirstPictureFromLog(text, &r.m_cpu_first_s, &r.m_rss_first_mb)) {
            cpu_first.push_back(r.m_cpu_first_s);
            rss_first.push_back(r.m_rss_first_mb);
        }
        if (r.m_status != 0 || r.m_first_picture_s < 0.0) {
            ++failed;
            const std::string log = TkdNginxServer::ReadFile(r.m_log);
            std::fprintf(stderr, "reader %d %s (status %d):\n%s", i,
                         r.m_timed_out ? "did not finish in time and was ended" : "failed", r.m_status,
                         log.c_str());
            continue;
        }
        times.push_back(r.m_first_picture_s);
        within += r.m_first_picture_s <= 2.0;
        fetched.push_back(double(bytes[i]));
        rss.push_back(r.m_peak_rss_mb);
        cpu.push_back(r.m_cpu_s);
    }
    auto max = [](const std::vector<double> &v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    const double doc_mb = double(file_bytes) / 1048576.0;
    std::printf(
        "%d readers of %s (%.1f MB) from one nginx on loopback, started in %.3f s, all ended after %.2f s; "
        "%d failed\n",
        count, doc.c_str(), doc_mb, spawned_s, all_s, failed);
    std::printf("first picture after the reader's start: median %.3f s, max %.3f s; %d of %d within 2 s\n",
                Median(times), max(times), within, count);
    std::printf("fetched per reader: median %.2f MB (%.1f %%), max %.2f MB (%.1f %%)\n",
                Median(fetched) / 1048576.0, 100.0 * Median(fetched) / double(file_bytes),
                max(fetched) / 1048576.0, 100.0 * max(fetched) / double(file_bytes));
    std::printf("peak RSS per reader: median %.0f MB, max %.0f MB; processor time per reader (its whole run, "
                "the end after the picture too): median %.2f s, max %.2f s\n",
                Median(rss), max(rss), Median(cpu), max(cpu));
    std::printf("up to the first picture per reader: processor time median %.2f s, max %.2f s; peak RSS "
                "median %.0f MB, max %.0f MB\n",
                Median(cpu_first), max(cpu_first), Median(rss_first), max(rss_first));
    std::printf("summary: readers=%d failed=%d first_picture_median_s=%.3f first_picture_max_s=%.3f "
                "within_2s=%d fetched_median_pct=%.2f fetched_max_pct=%.2f peak_rss_median_mb=%.0f "
                "peak_rss_max_mb=%.0f cpu_to_first_median_s=%.3f cpu_to_first_max_s=%.3f "
                "rss_to_first_median_mb=%.0f rss_to_first_max_mb=%.0f file_bytes=%llu\n",
                count, failed, Median(times), max(times), within,
                100.0 * Median(fetched) / double(file_bytes), 100.0 * max(fetched) / double(file_bytes),
                Median(rss), max(rss), Median(cpu_first), max(cpu_first), Median(rss_first), max(rss_first),
                file_bytes);
    return failed ? 1 : 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: tk_plant_published publish OBJ OUT.tkd [--workers N]\n"
                 "       tk_plant_published view DOC [--http] [--frames N] [--out DIR] [--decode-ahead 0|1]\n"
                 "       tk_plant_published readers N DOC [--timeout SECONDS]\n");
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
            else if (!std::strcmp(argv[i], "--decode-ahead") && i + 1 < argc)
                LcOpTkdGeomPageFile::SetDecodePagesAhead(std::atoi(argv[++i]));
            else
                return Usage();
        }
        Start();
        result = View(argv[2], http, frames, out);
        Stop();
    } else if (mode == "readers" && (argc == 4 || (argc == 6 && !std::strcmp(argv[4], "--timeout")))) {
        const int count = std::atoi(argv[2]);
        const double timeout = argc == 6 ? std::atof(argv[5]) : 300.0;
        if (count < 1 || count > 1000 || !(timeout > 0.0))
            return Usage();
        result = Readers(count, argv[3], timeout);
    } else
        return Usage();
    return result;
}
