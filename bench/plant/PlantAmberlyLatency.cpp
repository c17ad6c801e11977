// How long Amberly's window takes to answer a drag on the plant: the time
// from a drag's first move to the first picture in the window that shows
// the view the move turned to. Needs a display: run it under
// scripts/with-display.sh.
//
// Amberly opens the document in a 1024 × 720 window; xdotool presses the
// left button in the middle of the view and, 30 ms later, moves the
// pointer by --dx pixels (the drag's first move; the clock starts before
// xdotool is started, so its own start counts against the figure). The
// moves with the button held are relative ones, which the X server makes
// as a device's motion, as a mouse's; an absolute move only warps the
// pointer, an event no device sends. The
// middle of the view is read from the X server as fast as it answers
// (a few milliseconds a picture, far more often than the window swaps) and
// kept with its time; then the button is let go, the new view's picture
// settles, and the pictures read are judged: one shows the new view when,
// of its covered pixels where the picture before the move and the new
// view's finished one differ, more match the new one.
//
// A trial starts either from the finished picture (--after settled) or that
// many seconds after a drag the other way ended, while the full-quality
// picture still develops (--after SECONDS); trials drag left and right in
// turn.
//
// Usage: tk_plant_amberly_latency AMBERLY DOC [--trials N] [--after settled|SECONDS] [--dx PIXELS]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PlantBenchClock.h"
#include "TkTestRunProgram.h"

namespace
{

// The view's place in the window that the settings below give it, and the
// part of it read back.
const int kViewX = 0;
const int kViewY = 58;
const int kViewWidth = 1024;
const int kViewHeight = 640;
const int kShotWidth = 640;
const int kShotHeight = 400;
// Pictures are read this long after the move.
const double kTrialSeconds = 1.2;
// A picture is finished when it has not changed for this long.
const double kSettledSeconds = 0.6;
const double kSettleGuardSeconds = 120.0;

using Picture = std::vector<std::uint32_t>;

class ViewReader
{
public:
    ViewReader() : m_display(XOpenDisplay(nullptr)) {}
    ~ViewReader()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    ViewReader(const ViewReader &) = delete;
    ViewReader &operator=(const ViewReader &) = delete;
    bool IsOpen() const { return m_display != nullptr; }
    void SetOrigin(int x, int y)
    {
        m_x = x + kViewX + (kViewWidth - kShotWidth) / 2;
        m_y = y + kViewY + (kViewHeight - kShotHeight) / 2;
    }
    Picture Shot()
    {
        Picture p;
        XImage *image = XGetImage(m_display, DefaultRootWindow(m_display), m_x, m_y, kShotWidth, kShotHeight,
                                  AllPlanes, ZPixmap);
        if (!image)
            return p;
        p.resize(size_t(kShotWidth) * kShotHeight);
        for (int y = 0; y < kShotHeight; ++y)
            for (int x = 0; x < kShotWidth; ++x)
                p[size_t(y) * kShotWidth + x] = std::uint32_t(XGetPixel(image, x, y)) & 0xffffffu;
        XDestroyImage(image);
        return p;
    }

private:
    Display *m_display;
    int m_x = 0;
    int m_y = 0;
};

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2)
            return false;
    return true;
}

// 1 when more of the picture's covered pixels match the new view's finished
// picture than the picture on show before the move.
int ShowsNewView(const Picture &p, const Picture &before, const Picture &new_view)
{
    long as_old = 0, as_new = 0;
    for (size_t i = 0; i < p.size() && i < before.size() && i < new_view.size(); ++i) {
        if (!p[i] || Near(before[i], new_view[i]))
            continue;
        as_old += Near(p[i], before[i]);
        as_new += Near(p[i], new_view[i]);
    }
    return as_new > as_old;
}

// The picture once it stops changing; empty when it never does.
Picture Settle(ViewReader *reader)
{
    const double guard = PlantNow() + kSettleGuardSeconds;
    Picture last = reader->Shot();
    double since = PlantNow();
    while (PlantNow() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Picture p = reader->Shot();
        if (p != last) {
            last = std::move(p);
            since = PlantNow();
        } else if (PlantNow() - since >= kSettledSeconds)
            return last;
    }
    return {};
}

void Xdotool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    TkTestRunProgram(argv);
}

struct Trial
{
    double m_latency = -1.0;
    int m_pictures = 0;
    int m_stale = 0; // pictures read after the move that differ from the one before and show the old view
};

// One measured drag by dx from (cx, cy): either from the finished picture
// (after < 0) or `after` seconds after a drag the other way ended. The
// pictures read for kTrialSeconds after the move are judged once the new
// view's picture has settled.
Trial Measure(ViewReader *reader, int cx, int cy, int dx, double after)
{
    if (after < 0.0)
        Settle(reader);
    else {
        Xdotool({"mousemove", std::to_string(cx), std::to_string(cy)});
        Xdotool({"mousedown", "1"});
        Xdotool({"mousemove_relative", "--", std::to_string(-dx), "0"});
        Xdotool({"mouseup", "1"});
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
    }
    Xdotool({"mousemove", std::to_string(cx), std::to_string(cy)});
    Xdotool({"mousedown", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const Picture before = reader->Shot();
    const double start = PlantNow();
    Xdotool({"mousemove_relative", "--", std::to_string(dx), "0"});
    std::vector<std::pair<double, Picture>> shots;
    while (PlantNow() < start + kTrialSeconds) {
        Picture p = reader->Shot();
        shots.emplace_back(PlantNow(), std::move(p));
    }
    Xdotool({"mouseup", "1"});
    const Picture new_view = Settle(reader);
    Trial trial;
    trial.m_pictures = int(shots.size());
    const Picture *last = &before;
    for (const auto &[t, p] : shots) {
        if (ShowsNewView(p, before, new_view)) {
            trial.m_latency = t - start;
            break;
        }
        if (p != *last)
            ++trial.m_stale;
        last = &p;
    }
    return trial;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s AMBERLY DOC [--trials N] [--after settled|SECONDS] [--dx PIXELS]\n",
                     argv[0]);
        return 2;
    }
    const std::string amberly = argv[1];
    const std::string doc = argv[2];
    int trials = 6;
    std::string after = "settled";
    int dx = 80;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--trials"))
            trials = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--after"))
            after = argv[i + 1];
        else if (!std::strcmp(argv[i], "--dx"))
            dx = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const double after_seconds = after == "settled" ? -1.0 : std::atof(after.c_str());
    ViewReader screen;
    if (!screen.IsOpen()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }

    // A settings folder of this run's own, with the window's place.
    std::string folder = std::filesystem::temp_directory_path().string() + "/amberly-latency-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::filesystem::create_directories(folder + "/tarnwick");
    std::ofstream(folder + "/tarnwick/settings.ini")
        << "[Software\\Tarnwick\\Tarnwick\\4.0\\Tarnwick Amberly SR\\MainFrm]\n"
           "\"WindowPos\"=text:\"0,1,-1,-1,-1,-1,0,0,1024,720\"\n";
    const pid_t pid =
        TkTestSpawnProgram({amberly, doc}, {{"XDG_CONFIG_HOME", folder}, {"TK_MACHINE_CONFIG", folder}},
                           folder + "/out.txt", folder + "/err.txt");
    int status = 1;
    do {
        if (pid == 0) {
            std::fprintf(stderr, "could not start %s\n", amberly.c_str());
            break;
        }
        const std::string title = std::filesystem::path(doc).filename().string() + " - Tarnwick Amberly SR";
        std::string window;
        for (int i = 0; i < 300 && window.empty(); ++i) {
            TkTestRunProgram({"xdotool", "search", "--onlyvisible", "--name", title}, &window);
            window = window.substr(0, window.find('\n'));
            if (window.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (window.empty()) {
            std::fprintf(stderr, "no window named %s\n", title.c_str());
            break;
        }
        std::string geometry;
        TkTestRunProgram({"xdotool", "getwindowgeometry", "--shell", window}, &geometry);
        auto field = [&](const char *key) {
            const size_t at = geometry.find(key);
            return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + std::strlen(key));
        };
        const int wx = field("X="), wy = field("Y=");
        screen.SetOrigin(wx, wy);
        const int cx = wx + kViewX + kViewWidth / 2, cy = wy + kViewY + kViewHeight / 2;

        std::printf("amberly %s, %s: load %s\n", amberly.c_str(), doc.c_str(), PlantLoadAverage().c_str());
        if (Settle(&screen).empty()) {
            std::fprintf(stderr, "the picture never settled\n");
            break;
        }
        std::vector<double> latencies;
        int missed = 0;
        for (int t = 0; t < trials; ++t) {
            const Trial trial = Measure(&screen, cx, cy, (t % 2) ? -dx : dx, after_seconds);
            std::printf(
                "trial %d (after %s): %s %.1f ms, %d pictures read, %d changes of the old view before\n", t,
                after.c_str(), trial.m_latency >= 0.0 ? "new view after" : "no new view in",
                (trial.m_latency >= 0.0 ? trial.m_latency : kTrialSeconds) * 1e3, trial.m_pictures,
                trial.m_stale);
            if (trial.m_latency >= 0.0)
                latencies.push_back(trial.m_latency);
            else
                ++missed;
        }
        std::sort(latencies.begin(), latencies.end());
        std::printf("summary after=%s: median %.1f ms, min %.1f ms, max %.1f ms over %zu trials, %d without; "
                    "load %s\n",
                    after.c_str(), latencies.empty() ? -1.0 : latencies[latencies.size() / 2] * 1e3,
                    latencies.empty() ? -1.0 : latencies.front() * 1e3,
                    latencies.empty() ? -1.0 : latencies.back() * 1e3, latencies.size(), missed,
                    PlantLoadAverage().c_str());
        status = 0;
    } while (false);
    if (pid != 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
    return status;
}
