// Times the viewer from its start to the first finished frame of a
// published plant in its window, beside the command-line renderer drawing
// the same document's first frame off screen (what a user would run for a
// picture without a window), and prints their ratio. Needs a display: run
// it under scripts/with-display.sh or xvfb-run -a.
//
// The frame counts as finished when the window shows the model and two
// pictures of it in a row agree, so the figure includes the program's
// start, the opening of the document and the drawing.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TkTestRunProgram.h"

extern char **environ;

namespace
{

constexpr unsigned long long kTriangles = 200000;

std::string Folder()
{
    static std::string folder = [] {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/amberly-bench-XXXXXX";
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return folder;
}

std::string Program(const char *name)
{
    char self[1024];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return name;
    self[n] = 0;
    return std::filesystem::path(self).parent_path().string() + "/" + name;
}

// The sample plant, written once by the project's writer.
std::string Plant()
{
    static std::string path = [] {
        const std::string p = Folder() + "/plant.tkd";
        std::string out;
        return TkTestRunProgram({Program("tkplant"), "--triangles", std::to_string(kTriangles), p}, &out) == 0
                   ? p
                   : std::string();
    }();
    return path;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Totals and counts of the timed runs, for the ratio of the means.
double g_viewer_seconds = 0, g_renderer_seconds = 0;
int g_viewer_runs = 0, g_renderer_runs = 0;

void BM_ViewerStartToFirstFrame(benchmark::State &state)
{
    if (!std::getenv("DISPLAY") || Plant().empty()) {
        state.SkipWithError("needs a display and the sample plant");
        return;
    }
    const std::string config = Folder() + "/config";
    std::filesystem::create_directories(config + "/tarnwick");
    std::ofstream(config + "/tarnwick/settings.ini")
        << "[Software\\Tarnwick\\Tarnwick\\4.0\\Tarnwick Amberly SR\\MainFrm]\n"
           "\"WindowPos\"=text:\"0,1,-1,-1,-1,-1,0,0,1024,720\"\n";
    const std::string shot = Folder() + "/shot.png";
    std::string plant = Plant();
    // A guard against a viewer that never finishes, not a measure.
    constexpr double kGuardSeconds = 300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string xdg = "XDG_CONFIG_HOME=" + config;
        std::string program = Program("amberly");
        char *argv[] = {program.data(), plant.data(), nullptr};
        std::vector<char *> env;
        for (char **e = environ; *e; ++e)
            env.push_back(*e);
        env.push_back(xdg.data());
        env.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, env.data()) != 0) {
            state.SkipWithError("the viewer did not start");
            return;
        }
        std::string window, previous, signature;
        bool finished = false;
        while (!finished && kill(pid, 0) == 0 && Seconds(start) < kGuardSeconds) {
            if (window.empty()) {
                TkTestRunProgram({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid),
                                  "--name", "plant.tkd - Tarnwick Amberly SR"},
                                 &window);
                window = window.substr(0, window.find('\n'));
                continue;
            }
            TkTestRunProgram({"import", "-window", window, shot}, nullptr);
            TkTestRunProgram({"identify", "-format", "%k %#", shot}, &signature);
            finished = signature == previous && std::atoi(signature.c_str()) > 50;
            previous = signature;
        }
        const double seconds = Seconds(start);
        g_viewer_seconds += seconds;
        ++g_viewer_runs;
        state.SetIterationTime(seconds);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (!finished) {
            state.SkipWithError("the viewer ended before its first frame");
            return;
        }
    }
}

void BM_RendererFirstFrame(benchmark::State &state)
{
    if (Plant().empty()) {
        state.SkipWithError("needs the sample plant");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string out;
        if (TkTestRunProgram({Program("tkrender"), "--size", "1024x640", Plant(), Folder() + "/render.png"},
                             &out) != 0) {
            state.SkipWithError("the renderer failed");
            return;
        }
        const double seconds = Seconds(start);
        g_renderer_seconds += seconds;
        ++g_renderer_runs;
        state.SetIterationTime(seconds);
    }
    if (g_renderer_runs > 0 && g_viewer_runs > 0)
        std::printf("viewer start to first frame / off-screen renderer, mean over runs: %.2f\n",
                    (g_viewer_seconds / g_viewer_runs) / (g_renderer_seconds / g_renderer_runs));
}

BENCHMARK(BM_ViewerStartToFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
