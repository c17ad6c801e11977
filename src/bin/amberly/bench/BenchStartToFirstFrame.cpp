// Times the viewer from its start to the first finished frame of a plant in
// its window, beside OpenSceneGraph's osgviewer starting on the same plant
// in a window of the same size, and beside the command-line renderer drawing
// the document's first frame off screen (what a user would run for a picture
// without a window); prints the ratios. Needs a display: run it under
// scripts/with-display.sh or xvfb-run -a.
//
// The viewer is timed twice: with settings it has written before (a user's
// usual start) and with a fresh settings folder holding only the window's
// place (a user's first start, when every option's default is stored).
//
// The plant is the shared generator's OBJ (plant.py, found through
// TK_SHARED_BENCH or beside the source tree), published by
// tk_plant_published for the viewer and converted by osgconv for the peer,
// so both draw the same triangles. TK_START_TRIANGLES sets its size
// (default 200,000). Without the generator the project's own plant builder
// writes the document and the peer is left out; without osgviewer, too.
//
// A frame counts as finished when the window shows the model and two
// pictures of it in a row agree, so each figure includes the program's
// start, the opening of the model and the drawing.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TkTestRunProgram.h"

namespace
{

unsigned long long Triangles()
{
    const char *text = std::getenv("TK_START_TRIANGLES");
    const unsigned long long n = text ? std::strtoull(text, nullptr, 10) : 0;
    return n > 0 ? n : 200000;
}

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

// The full path of a program in PATH, or "" when it is not there.
std::string FindInPath(const char *name)
{
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

std::string SharedGenerator()
{
    const char *folder = std::getenv("TK_SHARED_BENCH");
    const std::string path =
        folder ? std::string(folder) + "/plant.py" : TK_SOURCE_DIR "/../shared/bench/plant.py";
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

// The plant: the document the viewer and the renderer open, and the peer's
// model ("" when the peer cannot have it). Written once.
struct Plant
{
    std::string m_document, m_peer_model;
};

const Plant &ThePlant()
{
    static Plant plant = [] {
        Plant p;
        const std::string generator = SharedGenerator();
        const std::string document = Folder() + "/plant.tkd";
        const std::string triangles = std::to_string(Triangles());
        std::string out;
        if (generator.empty()) {
            if (TkTestRunProgram({Program("tkplant"), "--triangles", triangles, document}, &out) == 0)
                p.m_document = document;
            return p;
        }
        const std::string obj = Folder() + "/plant.obj";
        if (TkTestRunProgram({"python3", generator, triangles, obj}, &out) != 0 ||
            TkTestRunProgram({Program("tk_plant_published"), "publish", obj, document}, &out) != 0)
            return p;
        p.m_document = document;
        const std::string osgb = Folder() + "/plant.osgb";
        if (!FindInPath("osgconv").empty() && TkTestRunProgram({"osgconv", obj, osgb}, &out) == 0)
            p.m_peer_model = osgb;
        std::filesystem::remove(obj);
        return p;
    }();
    return plant;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Totals and counts of the timed runs, for the ratios of the means.
struct Mean
{
    double m_seconds = 0;
    int m_runs = 0;
    void Add(double seconds)
    {
        m_seconds += seconds;
        ++m_runs;
    }
    double Get() const { return m_runs > 0 ? m_seconds / m_runs : 0; }
};
Mean g_viewer, g_viewer_first, g_peer, g_renderer;

// Starts a program and waits until its window, found by the xdotool search
// arguments, shows a finished frame; then ends it. The seconds from the
// start, or -1 when the program ended first or never finished.
double TimeToFinishedFrame(const std::vector<std::string> &argv,
                           const std::map<std::string, std::string> &env,
                           const std::vector<std::string> &search)
{
    const std::string shot = Folder() + "/shot.png";
    // A guard against a program that never finishes, not a measure.
    constexpr double kGuardSeconds = 300;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = TkTestSpawnProgram(argv, env, "/dev/null", "/dev/null");
    if (pid == 0)
        return -1;
    std::vector<std::string> find = {"xdotool", "search", "--all", "--onlyvisible"};
    find.insert(find.end(), search.begin(), search.end());
    std::string window, previous, signature;
    bool finished = false;
    while (!finished && kill(pid, 0) == 0 && Seconds(start) < kGuardSeconds) {
        if (window.empty()) {
            TkTestRunProgram(find, &window);
            window = window.substr(0, window.find('\n'));
            continue;
        }
        TkTestRunProgram({"import", "-window", window, shot}, nullptr);
        TkTestRunProgram({"identify", "-format", "%k %#", shot}, &signature);
        finished = signature == previous && std::atoi(signature.c_str()) > 50;
        previous = signature;
    }
    const double seconds = Seconds(start);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return finished ? seconds : -1;
}

// The viewer's settings folder with only the window's place in it.
std::string FreshSettings(const std::string &name)
{
    const std::string config = Folder() + "/" + name;
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config + "/tarnwick");
    std::ofstream(config + "/tarnwick/settings.ini")
        << "[Software\\Tarnwick\\Tarnwick\\4.0\\Tarnwick Amberly SR\\MainFrm]\n"
           "\"WindowPos\"=text:\"0,1,-1,-1,-1,-1,0,0,1024,720\"\n";
    return config;
}

void TimeViewer(benchmark::State &state, bool firstStart, Mean *mean)
{
    if (!std::getenv("DISPLAY") || ThePlant().m_document.empty()) {
        state.SkipWithError("needs a display and the sample plant");
        return;
    }
    const std::vector<std::string> argv = {Program("amberly"), ThePlant().m_document};
    // Only the viewer's window has this title.
    const std::vector<std::string> search = {"--name", "plant.tkd - Tarnwick Amberly SR"};
    std::string config;
    if (!firstStart) {
        // One untimed start stores the options, as any earlier start would,
        // and the file is dated an hour back, as a user's settings are.
        config = FreshSettings("config");
        TimeToFinishedFrame(argv, {{"XDG_CONFIG_HOME", config}}, search);
        const std::filesystem::path file = config + "/tarnwick/settings.ini";
        std::error_code error;
        std::filesystem::last_write_time(
            file, std::filesystem::last_write_time(file, error) - std::chrono::hours(1), error);
    }
    for (auto _ : state) {
        if (firstStart)
            config = FreshSettings("config-first");
        const double seconds = TimeToFinishedFrame(argv, {{"XDG_CONFIG_HOME", config}}, search);
        if (seconds < 0) {
            state.SkipWithError("the viewer ended before its first frame");
            return;
        }
        mean->Add(seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_ViewerStartToFirstFrame(benchmark::State &state)
{
    TimeViewer(state, false, &g_viewer);
}

void BM_ViewerFirstStartToFirstFrame(benchmark::State &state)
{
    TimeViewer(state, true, &g_viewer_first);
}

void BM_OsgviewerStartToFirstFrame(benchmark::State &state)
{
    const std::string peer = FindInPath("osgviewer");
    if (!std::getenv("DISPLAY") || peer.empty() || ThePlant().m_peer_model.empty()) {
        state.SkipWithError("needs a display, osgviewer and osgconv, and the shared plant generator");
        return;
    }
    for (auto _ : state) {
        // Its window has no title and no process id; its class names it.
        const double seconds =
            TimeToFinishedFrame({peer, "--window", "0", "0", "1024", "720", ThePlant().m_peer_model}, {},
                                {"--class", "osgViewer"});
        if (seconds < 0) {
            state.SkipWithError("osgviewer ended before its first frame");
            return;
        }
        g_peer.Add(seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_RendererFirstFrame(benchmark::State &state)
{
    if (ThePlant().m_document.empty()) {
        state.SkipWithError("needs the sample plant");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string out;
        if (TkTestRunProgram(
                {Program("tkrender"), "--size", "1024x640", ThePlant().m_document, Folder() + "/render.png"},
                &out) != 0) {
            state.SkipWithError("the renderer failed");
            return;
        }
        const double seconds = Seconds(start);
        g_renderer.Add(seconds);
        state.SetIterationTime(seconds);
    }
    std::printf("plant: %llu triangles\n", Triangles());
    auto ratio = [](const char *what, const Mean &a, const Mean &b) {
        if (a.m_runs > 0 && b.m_runs > 0)
            std::printf("%s, mean over runs: %.2f\n", what, a.Get() / b.Get());
    };
    ratio("viewer start to first frame / osgviewer", g_viewer, g_peer);
    ratio("viewer first start to first frame / osgviewer", g_viewer_first, g_peer);
    ratio("viewer start to first frame / off-screen renderer", g_viewer, g_renderer);
}

BENCHMARK(BM_ViewerStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerFirstStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OsgviewerStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
