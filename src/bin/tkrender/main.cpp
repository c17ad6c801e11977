// tkrender: loads a document (a local path or an http(s) URL) into a review
// kernel, draws its first frame off screen through the kernel viewer and
// writes the finished picture as a PNG. It prints how long the
// document took to open, when the first picture appeared (the developing
// picture a frame shows once its budget is spent) and when the first frame
// was complete.
//
// With --passes N (2 to 66) the complete picture is drawn N times more,
// each time shifted by a different fraction of a pixel, and the N pictures
// are averaged in the off-screen context's floating-point accumulation
// buffer: the picture written has smooth edges.
//
// With --first-picture the run ends as soon as the first picture is on show
// (the developing picture, or the frame itself when it is complete within
// the budget): it prints the time from the process's start to that
// picture and the processor time and peak memory spent up to it, writes it
// when OUTPUT is given and exits 0. The output is
// optional then: many renderers started at once to measure a server only
// need the time.
//
// With --rendered the picture is the materials module's rendered image
// instead of the viewer's: the module runs as in an embedded viewer, the
// review is rendered by the kit (--renderer scanline or raytrace, scan line
// when not given) at the size asked for, and written in the format that
// OUTPUT's extension names (.jpg, .tif, .bmp, .tga, ...; .mov is a
// QuickTime VR panorama seen from the camera's place; a format the kit has
// no driver for is refused with "No driver found"). --supersample
// lattice:WxH or adaptive:LEVEL makes a filter of that pulse generator the
// default of every shading class for the render. --renderer radiosity
// solves the review's light exchange first (--radiosity-quality 0 to 9
// picks the radiosity module's quality level, 2 when not given;
// --radiosity-solution FILE keeps the solution in FILE: one saved there
// before is restored and carried on from where it stopped instead of
// solving afresh, and the solution the picture shows is written to FILE).
// --renderer interactive renders through the interactive image renderer,
// which regenerates the view while keeping each pixel's shading inputs.
// --bake-textures FOLDER bakes the review's flat faces into TIFF textures
// in FOLDER (text001.tif and on; names that exist are passed over) before
// the render, which then draws those faces from their textures, and puts
// the review's geometry back after it.
//
// Usage: tkrender [--size WxH] [--budget SECONDS] [--passes N] [--first-picture] INPUT [OUTPUT.png]
//        tkrender --rendered [--renderer NAME] [--radiosity-quality 0-9] [--radiosity-solution FILE]
//                 [--supersample lattice:WxH|adaptive:LEVEL] [--bake-textures FOLDER] [--size WxH]
//                 INPUT OUTPUT
//
// Exit status: 0 written; 1 the document or picture failed (the reason on
// standard error), also when items of the model could not be drawn because
// their geometry could not be read (the picture is then not written); 2 the
// command line is wrong.

#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TkLoadReports.h"
#include "TkProgramArgs.h"
#include "TkRenderKernel.h"
#include "TkRenderMethods.h"
#include "TkRenderedExport.h"
#include "TkRenderViewer.h"
#include "TkSupersample.h"
#include "TkViewingStart.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaTransform.h"
#include "chunk/LcUChunkFileReplace.h"
#include "chunk/LcUChunkStream.h"
#include "context/ZuglImage.h"
#include "context/ZuglJitter.h"
#include "context/ZuglOffscreenContext.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "library/LcUSysDynamicLib.h"
#include "light/LcOaLight.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "resource/LcUResource.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"

namespace
{

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 800;
constexpr int kMaxSide = 8192;
constexpr double kDefaultBudget = 0.1;
constexpr double kMinBudget = 0.01;
constexpr double kMaxBudget = 60.0;
// Anti-aliasing passes: as many as the largest jitter table has offsets.
constexpr int kMaxPasses = ZuglJitter::kMaxSamples;
// Frames the first view may take to complete before the picture is taken
// as it stands.
constexpr int kMaxFrames = 1000;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: tkrender [--size WxH] [--budget SECONDS] [--passes N] INPUT OUTPUT.png\n"
                 "       tkrender [--size WxH] [--budget SECONDS] --first-picture INPUT [OUTPUT.png]\n"
                 "       tkrender --rendered [--renderer %s] [--radiosity-quality 0-9]\n"
                 "                [--radiosity-solution FILE]\n"
                 "                [--supersample lattice:WxH|adaptive:LEVEL] [--bake-textures FOLDER]\n"
                 "                [--size WxH] INPUT OUTPUT.jpg|.tif|.bmp|...|.mov\n"
                 "  INPUT: a document (.tkd, .tkf, .tkc), or an http:// or https:// URL of one\n",
                 TkRenderMethods::ListNames("|").c_str());
    return 2;
}

// Seconds since this process started, on the boot-time clock that the
// kernel dates processes by (/proc/self/stat's start time, in clock ticks,
// so the figure may be up to a tick long); a negative value when the start
// cannot be read.
double SecondsSinceProcessStart()
{
    std::ifstream file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: the fields are
    // counted from its closing one. The start time is field 22, the 20th
    // after the name.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 0; i < 19 && (fields >> field); ++i) {
    }
    unsigned long long ticks = 0;
    timespec now;
    const long hz = sysconf(_SC_CLK_TCK);
    if (!(fields >> ticks) || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1.0;
    return double(now.tv_sec) + now.tv_nsec * 1e-9 - double(ticks) / double(hz);
}

// "WxH" with both sides from 1 to kMaxSide.
bool ParseSize(const char *text, int *width, int *height)
{
    int w = 0, h = 0;
    const char *p = text;
    auto number = [&p](int *out) {
        if (*p < '0' || *p > '9')
            return false;
        long n = 0;
        while (*p >= '0' && *p <= '9') {
            n = n * 10 + (*p++ - '0');
            if (n > kMaxSide)
                return false;
        }
        *out = (int)n;
        return n > 0;
    };
    if (!number(&w) || (*p != 'x' && *p != 'X'))
        return false;
    ++p;
    if (!number(&h) || *p)
        return false;
    *width = w;
    *height = h;
    return true;
}

bool ParseBudget(const char *text, double *seconds)
{
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end || !std::isfinite(v) || v < kMinBudget || v > kMaxBudget)
        return false;
    *seconds = v;
    return true;
}

// Writes image opaque to path through the same replacement every document
// writer uses (LcUChunkFileReplace): an exclusive temporary beside it,
// synced and renamed over it, so path is never left half written; a
// read-only picture, a device or a FIFO is refused and a link is written
// through. The viewer clears to a transparent black, which picture viewers
// would show as white.
bool WritePicture(ZuglImage *image, const std::string &path, std::string *error)
{
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            image->EditPixel(x, y)[3] = 255;
    LcUChunkFileReplace target;
    if (!target.Open(path.c_str())) {
        const int why = target.GetError();
        if (why == EACCES)
            *error = "the file is read-only";
        else if (why == EINVAL || why == EISDIR)
            *error = "is not a regular file; only a file is replaced";
        else
            *error = std::string("cannot create a file beside it: ") + std::strerror(why);
        return false;
    }
    if (!image->WritePNG(target.GetStream())) {
        *error = std::string("cannot write the picture: ") + image->GetErrorText();
        return false;
    }
    if (!target.Commit()) {
        *error = "cannot put the picture in place (is the disk full?)";
        return false;
    }
    return true;
}

// A whole number of passes from 1 to kMaxPasses.
bool ParsePasses(const char *text, int *passes)
{
    int n = 0;
    const char *p = text;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p++ - '0');
        if (n > kMaxPasses)
            return false;
    }
    if (*p || n < 1)
        return false;
    *passes = n;
    return true;
}

// Draws the complete picture passes times, each shifted by its jitter
// offset, and leaves their average on show (the front buffer).
bool DrawPasses(TkRenderViewer *viewer, int passes, std::string *error)
{
    ZuglOffscreenContext *gl = viewer->GetOffscreenContext();
    const double t0 = Now();
    bool ok = true;
    for (int pass = 0; pass < passes && ok; ++pass) {
        double x = 0.0, y = 0.0;
        ZuglJitter::Get(passes, pass, &x, &y);
        viewer->SetJitter(x, y);
        viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        viewer->DrawPending(kMaxFrames);
        if (viewer->GetRedrawBits()) {
            *error = "an anti-aliasing pass did not complete; the picture is not written";
            ok = false;
        } else if (!gl->Accumulate(pass == 0 ? ZuglOffscreenContext::eACCUM_LOAD
                                             : ZuglOffscreenContext::eACCUM_ADD,
                                   ZuglOffscreenContext::eFRONT, 1.0f / float(passes))) {
            *error = "this OpenGL has no floating-point framebuffers for anti-aliasing passes";
            ok = false;
        }
    }
    viewer->SetJitter(0.0, 0.0);
    if (!ok)
        return false;
    if (!gl->Accumulate(ZuglOffscreenContext::eACCUM_RETURN, ZuglOffscreenContext::eFRONT, 1.0f)) {
        *error = "the anti-aliasing passes could not be combined";
        return false;
    }
    std::printf("tkrender: %d anti-aliasing passes in %.3f s\n", passes, Now() - t0);
    return true;
}

struct Options
{
    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
    double m_budget = kDefaultBudget;
    int m_passes = 1;
    bool m_first_picture = false;
    // The module's rendered picture, by this renderer (null: the default).
    bool m_rendered = false;
    const TkRenderMethod *m_method = nullptr;
    // The radiosity renderer's quality level (below 0: the module's own).
    int m_radiosity_quality = -1;
    // The file the radiosity renderer keeps its solution in (empty: none).
    std::string m_radiosity_solution;
    // The rendered picture's supersampling filter (none when not asked).
    TkSupersample m_supersample;
    // The folder the review's flat faces are baked into (empty: none).
    std::string m_bake_folder;
    std::string m_input;
    std::string m_output;
};

// Checks the input before the kernel opens it, for a plain message: a
// local file must exist and be a file, a URL must be one the reader takes.
bool CheckInput(const std::string &input, std::string *error)
{
    std::u16string name;
    if (!TkArgumentToUtf16(input.c_str(), &name)) {
        *error = "is not a valid UTF-8 name";
        return false;
    }
    const auto kind = LcUFileURL::CrackURL(reinterpret_cast<const unsigned short *>(name.c_str()));
    if (kind == LcUFileURL::eOTHER) {
        *error = "is not a file name or a URL that can be read (only local files, file://, http:// and "
                 "https:// are)";
        return false;
    }
    if (kind == LcUFileURL::eREMOTE)
        return true;
    // A file:// URL is left to the reader, which decodes it.
    if (input.rfind("file:", 0) == 0)
        return true;
    struct stat st;
    if (stat(input.c_str(), &st) != 0) {
        *error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "is not a file";
        return false;
    }
    return true;
}

// Reads the viewer's picture back and writes it to output; the exit status.
int SavePicture(TkRenderViewer *viewer, const std::string &output)
{
    ZuglImage image;
    std::string error;
    if (!viewer->ReadPicture(&image)) {
        std::fprintf(stderr, "tkrender: the picture could not be read back\n");
        return 1;
    }
    if (!WritePicture(&image, output, &error)) {
        std::fprintf(stderr, "tkrender: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    std::printf("tkrender: wrote %s (%dx%d)\n", output.c_str(), image.GetWidth(), image.GetHeight());
    return 0;
}

// Prints the processor time the process has spent so far (every thread's,
// user and system) and its peak resident size, saying when.
void PrintUsage(const char *when)
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return;
    const double user = double(usage.ru_utime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec);
    const double system = double(usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_stime.tv_usec);
    std::printf("tkrender: %s: processor time %.3f s (user %.3f s, system %.3f s), peak RSS %.0f MB\n", when,
                user + system, user, system, double(usage.ru_maxrss) / 1024.0);
}

// Ends a --first-picture run with the picture on show: the time from the
// process's start to it (taken now, less the time since it was shown), and
// the picture written when an output is given.
int FirstPicture(TkRenderViewer *viewer, const Options &options, double shown_since_open)
{
    const double since_start = SecondsSinceProcessStart();
    const double since_shown = Now() - viewer->GetFirstShown();
    if (since_start >= 0.0)
        std::printf("tkrender: first picture %.3f s after the process started (%s)\n",
                    viewer->GetFirstShown() >= 0.0 ? since_start - since_shown : since_start,
                    viewer->GetFirstShown() >= 0.0 ? "developing" : "complete within the budget");
    std::printf("tkrender: first picture after %.3f s from the open\n", shown_since_open);
    PrintUsage("up to the first picture");
    if (options.m_output.empty())
        return 0;
    return SavePicture(viewer, options.m_output);
}

int Render(Options &options)
{
    std::string error;
    if (!CheckInput(options.m_input, &error)) {
        std::fprintf(stderr, "tkrender: %s %s\n", options.m_input.c_str(), error.c_str());
        return 1;
    }
    TkRenderViewer viewer(Now);
    if (!viewer.Create(options.m_width, options.m_height)) {
        std::fprintf(stderr, "tkrender: no off-screen OpenGL: %s\n", viewer.GetErrorText());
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
    // The module's watchers follow the kernel from before the document is
    // read, so that its elements come in with it; they stop before the
    // viewer lets go, once the review is emptied, so that the module's
    // elements give their kit entities back while its kit still runs.
    struct Watch
    {
        TkRenderKernel *m_kernel;
        bool m_on;
        ~Watch()
        {
            if (!m_on)
                return;
            m_kernel->DeleteKernelContents();
            TkRenderedExport::StopWatching(m_kernel);
        }
    } watch{&kernel, options.m_rendered};
    if (options.m_rendered)
        TkRenderedExport::StartWatching(&kernel);

    std::u16string name;
    TkArgumentToUtf16(options.m_input.c_str(), &name);
    const double t0 = Now();
    const int status = kernel.Open(reinterpret_cast<const unsigned short *>(name.c_str()));
    const double opened = Now() - t0;
    if (LcOpFileStatus::IsFailure(status)) {
        TkPrintLoadFailure("tkrender", options.m_input, status, kernel.GetReports());
        return 1;
    }
    // A document may hold a review without a model: it opens, but there is
    // nothing to take a picture of.
    std::vector<LcOaFragment *> fragments;
    if (const LcOaPartition *root = kernel.GetPartition())
        root->GetFragments(&fragments);
    if (fragments.empty()) {
        std::fprintf(stderr, "tkrender: %s holds no model: there is no geometry to draw\n",
                     options.m_input.c_str());
        return 1;
    }
    // The budget of the command line, over the document's own setting.
    kernel.SetFrameBudget(options.m_budget);
    std::printf("tkrender: opened %s in %.3f s: %u triangles\n", options.m_input.c_str(), opened,
                kernel.GetTriangles());
    if (status & LcOpFileStatus::eUNKNOWN_CHUNKS)
        std::printf("tkrender: parts of the document that this version does not know were skipped\n");

    // The first frame, as a window shows a document just opened: drawn at
    // full quality, showing its developing picture once the budget is
    // spent, then continued until it is complete.
    viewer.Forget();
    viewer.SetStopAtFirstPicture(options.m_first_picture);
    viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    viewer.GLRender(1);
    const double first_frame = Now() - t0;
    if (options.m_first_picture)
        return FirstPicture(&viewer, options,
                            viewer.GetFirstShown() >= 0.0 ? viewer.GetFirstShown() - t0 : first_frame);
    int frames = 1 + viewer.DrawPending(kMaxFrames - 1);
    const double complete = Now() - t0;
    if (viewer.GetFirstShown() >= 0.0)
        std::printf("tkrender: first picture after %.3f s (developing, budget %.3g s)\n",
                    viewer.GetFirstShown() - t0, options.m_budget);
    else
        std::printf("tkrender: first picture after %.3f s (complete within the budget of %.3g s)\n",
                    first_frame, options.m_budget);
    if (viewer.GetRedrawBits())
        std::printf(
            "tkrender: the first frame was not complete after %d frames; the picture is taken as it is\n",
            frames);
    else
        std::printf("tkrender: first frame complete after %.3f s in %d frame(s), %u fragments\n", complete,
                    frames, viewer.GetFragmentsRendered());

    // Geometry that could not be paged in leaves holes in a frame that
    // looks complete: such a picture is not passed off as the model.
    LcUWideStringBuffer notDrawn;
    if (kernel.CheckGeometryPageIns(&notDrawn) > 0) {
        LcUStringBuffer text;
        LcUWideString::ExtractUTF8String(notDrawn.GetString(), &text);
        std::fprintf(stderr, "tkrender: %s\n", text.GetString() ? text.GetString() : "items were not drawn");
        return 1;
    }

    if (options.m_rendered) {
        const TkRenderMethod &method = options.m_method ? *options.m_method : TkRenderMethods::GetDefault();
        if (TkRenderedExport::Run(&kernel, &viewer, method, options.m_width, options.m_height,
                                  options.m_output, &options.m_supersample, options.m_radiosity_quality,
                                  options.m_radiosity_solution, options.m_bake_folder,
                                  &error) != TkRenderedExport::eWRITTEN) {
            std::fprintf(stderr, "tkrender: %s: %s\n", options.m_output.c_str(), error.c_str());
            return 1;
        }
        if (!options.m_bake_folder.empty())
            std::printf("tkrender: baked the flat faces into %s and put the review's geometry back\n",
                        options.m_bake_folder.c_str());
        std::printf("tkrender: wrote %s (%dx%d, rendered by %s)\n", options.m_output.c_str(), options.m_width,
                    options.m_height, method.name);
        return 0;
    }

    if (options.m_passes > 1 && !DrawPasses(&viewer, options.m_passes, &error)) {
        std::fprintf(stderr, "tkrender: %s\n", error.c_str());
        return 1;
    }

    return SavePicture(&viewer, options.m_output);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!std::strcmp(arg, "--size")) {
            if (i + 1 >= argc || !ParseSize(argv[++i], &options.m_width, &options.m_height)) {
                std::fprintf(stderr, "tkrender: --size needs WIDTHxHEIGHT, each from 1 to %d\n", kMaxSide);
                return 2;
            }
        } else if (!std::strcmp(arg, "--budget")) {
            if (i + 1 >= argc || !ParseBudget(argv[++i], &options.m_budget)) {
                std::fprintf(stderr, "tkrender: --budget needs seconds from %g to %g\n", kMinBudget,
                             kMaxBudget);
                return 2;
            }
        } else if (!std::strcmp(arg, "--passes")) {
            if (i + 1 >= argc || !ParsePasses(argv[++i], &options.m_passes)) {
                std::fprintf(stderr, "tkrender: --passes needs a whole number from 1 to %d\n", kMaxPasses);
                return 2;
            }
        } else if (!std::strcmp(arg, "--rendered")) {
            options.m_rendered = true;
        } else if (!std::strcmp(arg, "--renderer")) {
            if (i + 1 >= argc || !(options.m_method = TkRenderMethods::Find(argv[++i]))) {
                std::fprintf(stderr, "tkrender: --renderer needs one of %s\n",
                             TkRenderMethods::ListNames(", ").c_str());
                return 2;
            }
        } else if (!std::strcmp(arg, "--radiosity-quality")) {
            const char *level = i + 1 < argc ? argv[++i] : "";
            if (level[0] < '0' || level[0] > '9' || level[1]) {
                std::fprintf(stderr, "tkrender: --radiosity-quality needs a level from 0 to 9\n");
                return 2;
            }
            options.m_radiosity_quality = level[0] - '0';
        } else if (!std::strcmp(arg, "--radiosity-solution")) {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                std::fprintf(stderr, "tkrender: --radiosity-solution needs the file of the solution\n");
                return 2;
            }
            options.m_radiosity_solution = argv[++i];
        } else if (!std::strcmp(arg, "--supersample")) {
            std::string why;
            if (i + 1 >= argc || !options.m_supersample.Parse(argv[++i], &why)) {
                std::fprintf(stderr, "tkrender: %s\n",
                             why.empty() ? "--supersample needs lattice:WxH or adaptive:LEVEL" : why.c_str());
                return 2;
            }
        } else if (!std::strcmp(arg, "--bake-textures")) {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                std::fprintf(stderr, "tkrender: --bake-textures needs the folder of the textures\n");
                return 2;
            }
            options.m_bake_folder = argv[++i];
        } else if (!std::strcmp(arg, "--first-picture")) {
            options.m_first_picture = true;
        } else if (arg[0] == '-' && arg[1] == '-') {
            std::fprintf(stderr, "tkrender: unknown option %s\n", arg);
            return Usage();
        } else if (positional == 0) {
            options.m_input = arg;
            ++positional;
        } else if (positional == 1) {
            options.m_output = arg;
            ++positional;
        } else
            return Usage();
    }
    if (options.m_input.empty() || (positional == 2 && options.m_output.empty()) ||
        (positional != 2 && !(positional == 1 && options.m_first_picture)))
        return Usage();
    if (options.m_first_picture && options.m_passes > 1) {
        std::fprintf(stderr,
                     "tkrender: --passes draws the complete picture; --first-picture stops before it\n");
        return 2;
    }

    if (options.m_rendered) {
        if (options.m_first_picture || options.m_passes > 1) {
            std::fprintf(stderr, "tkrender: --rendered writes the module's picture; --first-picture and "
                                 "--passes are for the viewer's\n");
            return 2;
        }
    } else if (options.m_method) {
        std::fprintf(stderr, "tkrender: --renderer chooses the renderer of --rendered\n");
        return 2;
    } else if (options.m_supersample.GetKind() != TkSupersample::eNONE) {
        std::fprintf(stderr, "tkrender: --supersample filters the picture of --rendered\n");
        return 2;
    } else if (!options.m_bake_folder.empty()) {
        std::fprintf(stderr, "tkrender: --bake-textures bakes the faces of the picture of --rendered\n");
        return 2;
    }
    if (options.m_radiosity_quality >= 0 && !(options.m_method && options.m_method->radiosity)) {
        std::fprintf(stderr, "tkrender: --radiosity-quality sets the quality of --renderer radiosity\n");
        return 2;
    }
    if (!options.m_radiosity_solution.empty() && !(options.m_method && options.m_method->radiosity)) {
        std::fprintf(stderr, "tkrender: --radiosity-solution keeps the solution of --renderer radiosity\n");
        return 2;
    }
    // The picture's format is known from its name: a format the kit cannot
    // write is refused before the document is read.
    std::string error, driver;

    TkStartViewing();

    int result = 1;
    if (options.m_rendered && !TkRenderedExport::StartModule(&error))
        std::fprintf(stderr, "tkrender: %s\n", error.c_str());
    else if (options.m_rendered && !TkRenderedExport::CheckFormat(options.m_output, false, &driver, &error))
        std::fprintf(stderr, "tkrender: %s: %s\n", options.m_output.c_str(), error.c_str());
    else
        result = Render(options);

    TkEndViewing();
    return result;
}
