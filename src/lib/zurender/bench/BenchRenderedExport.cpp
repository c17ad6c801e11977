// The rendered export of the synthetic plant of 50,000, 100,000 and 200,000
// triangles at 1280 x 800, by the scan line and by the ray trace (tkrender
// --rendered, the module's export in a program of its own), beside POV-Ray
// rendering the same triangles, colours and camera with a light at the eye
// (the eye light the export gives a review without lights). Both are whole
// programs started for each picture, so each time holds its program's start
// and its reading of the model. Each run's share of the picture the plant
// covers is printed ("covered"): like shares say the camera is the same.
// The ratio of each render to POV-Ray's is printed after the run.
#include "BenchRatioReporter.h"
#include "TkPlantBuilder.h"
#include "TkViewingStart.h"

#include "camera/LcNvCamera.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "partition/LcOaPartition.h"
#include "viewpoint/LcNvViewPoint.h"
#include "views/LcOpAnonView.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace
{

constexpr int kWidth = 1280, kHeight = 800;
constexpr double kHeightField = 45.0;

std::string Folder()
{
    static const std::string folder = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-rendered-export-XXXXXX";
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return folder;
}

// Runs a program with its output thrown away, in folder; its exit status.
int Run(const std::vector<std::string> &args, const std::string &folder)
{
    std::vector<char *> argv;
    std::vector<std::string> copy = args;
    for (std::string &a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::string &command)
{
    std::string text;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

std::string Vector(const LcLPos3f &p)
{
    char text[96];
    std::snprintf(text, sizeof text, "<%.6g,%.6g,%.6g>", p[0], p[1], p[2]);
    return text;
}

// The plant's review (opening on a camera framing it from the south-west,
// the sky black) and POV-Ray's scene of the same triangles and camera, for
// a plant of triangles triangles; false when either could not be written.
bool WriteScenes(std::uint64_t triangles, const std::string &review, const std::string &scene)
{
    struct Group
    {
        std::string vertices, normals;
        std::size_t count = 0;
    };
    std::map<std::string, Group> groups;
    TkPlantBuilder builder;
    builder.SetTriangleSink(
        [&](const LcLPos3f(&corners)[3], const LcLVec3f(&normals)[3], const LcLVec3f &colour) {
            Group &g = groups[Vector(LcLPos3f(colour[0], colour[1], colour[2]))];
            for (int k = 0; k < 3; ++k) {
                g.vertices += Vector(corners[k]) + ",\n";
                g.normals += Vector(LcLPos3f(normals[k][0], normals[k][1], normals[k][2])) + ",\n";
            }
            ++g.count;
        });
    LcOaPartition *root = builder.Build(triangles);
    LcOpTkdDocument document;
    document.SetPartition(root);
    root->Unref();
    if (root->Update() != 1)
        return false;
    const LcLBox3f box = root->GetBoundingBox();
    const LcLPos3f &a = box.GetMin(), &b = box.GetMax();
    const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    const double radius = (b - a).Length() / 2;
    const LcLPos3f eye = centre + LcLVec3f(-0.62, -0.78, 0.55) * (1.7 * radius);
    LcNvCamera camera;
    camera.SetPosition(eye);
    camera.PointAt(centre);
    camera.AlignUp(LcLVec3f(0, 0, 1));
    camera.SetHeightField(kHeightField * M_PI / 180.0);
    camera.SetAspectRatio(double(kWidth) / kHeight);
    camera.SetNear(0.01 * radius);
    camera.SetFar(4.0 * radius);
    LcOpAnonView opening;
    opening.EditViewPoint()->SetCamera(camera);
    opening.EditViewPoint()->SetLighting(LcNvViewPoint::eLIGHTING_FULL);
    document.EditSceneProps().SetCurrentView(opening);
    document.EditSceneProps().SetBackgroundColor(LcLVec3f(0, 0, 0));
    const std::u16string wide(review.begin(), review.end());
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &document, nullptr) !=
        LcOpTkdWriter::eSAVED)
        return false;

    // POV-Ray's angle is across the width.
    const double across =
        2.0 * std::atan(std::tan(kHeightField * M_PI / 360.0) * kWidth / kHeight) * 180.0 / M_PI;
    std::ofstream pov(scene);
    pov << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb <0,0,0> }\n"
        << "camera {\n  perspective\n  location " << Vector(eye) << "\n  sky <0,0,1>\n  up y\n  right -x*"
        << double(kWidth) / kHeight << "\n  angle " << across << "\n  look_at " << Vector(centre) << "\n}\n"
        << "light_source { " << Vector(eye) << " color rgb <1,1,1> }\n";
    for (auto &[colour, g] : groups) {
        std::string faces;
        for (std::size_t t = 0; t < g.count; ++t)
            faces += "<" + std::to_string(3 * t) + "," + std::to_string(3 * t + 1) + "," +
                     std::to_string(3 * t + 2) + ">,\n";
        g.vertices.resize(g.vertices.size() - 2);
        g.normals.resize(g.normals.size() - 2);
        faces.resize(faces.size() - 2);
        pov << "mesh2 {\n vertex_vectors { " << 3 * g.count << ",\n"
            << g.vertices << "\n }\n normal_vectors { " << 3 * g.count << ",\n"
            << g.normals << "\n }\n face_indices { " << g.count << ",\n"
            << faces << "\n }\n texture { pigment { rgb " << colour
            << " } finish { ambient 0.1 diffuse 0.8 } }\n}\n";
    }
    return bool(pov);
}

// The review and scene of a plant size, written once.
const std::pair<std::string, std::string> &Scenes(std::uint64_t triangles)
{
    static std::map<std::uint64_t, std::pair<std::string, std::string>> made;
    auto it = made.find(triangles);
    if (it == made.end()) {
        const std::string stem = Folder() + "/plant" + std::to_string(triangles);
        std::pair<std::string, std::string> paths{stem + ".tkd", stem + ".pov"};
        if (Folder().empty() || !WriteScenes(triangles, paths.first, paths.second))
            paths = {};
        it = made.emplace(triangles, paths).first;
    }
    return it->second;
}

// The share of a picture's pixels brighter than the black sky.
double Covered(const std::string &picture)
{
    return std::atof(Output("convert '" + picture +
                            "' -colorspace Gray -threshold 4% -format '%[fx:mean]' info: 2>/dev/null")
                         .c_str());
}

void Time(benchmark::State &state, const std::vector<std::string> &args, const std::string &picture)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = Run(args, Folder());
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError((args[0] + " failed").c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["covered"] = Covered(picture);
}

void BM_Rendered(benchmark::State &state, const char *renderer)
{
    const auto &[review, scene] = Scenes(std::uint64_t(state.range(0)));
    if (review.empty()) {
        state.SkipWithError("the plant could not be written");
        return;
    }
    const std::string picture = Folder() + "/" + renderer + ".jpg";
    Time(state,
         {std::string(TK_BINARY_DIR) + "/bin/tkrender", "--rendered", "--renderer", renderer, "--size",
          std::to_string(kWidth) + "x" + std::to_string(kHeight), review, picture},
         picture);
}

void BM_PovRay(benchmark::State &state)
{
    const auto &[review, scene] = Scenes(std::uint64_t(state.range(0)));
    if (scene.empty()) {
        state.SkipWithError("the scene could not be written");
        return;
    }
    const std::string picture = Folder() + "/povray.png";
    Time(state,
         {"povray", "+I" + scene, "+O" + picture, "+FN8", "+W" + std::to_string(kWidth),
          "+H" + std::to_string(kHeight), "-A", "-D", "-P", "-V", "+Q9"},
         picture);
}

} // namespace

BENCHMARK_CAPTURE(BM_Rendered, scanline, "scanline")
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rendered, raytrace, "raytrace")
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PovRay)->Arg(50000)->Arg(100000)->Arg(200000)->UseManualTime()->Iterations(2)->Unit(
    benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The writer of the reviews needs the scene classes and the kernel.
    TkStartViewing();
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    layout.m_ours_width = 44;
    layout.m_peer_width = 34;
    const int result = BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_Rendered/scanline/50000/iterations:2/manual_time", "BM_PovRay/50000/iterations:2/manual_time"},
         {"BM_Rendered/scanline/100000/iterations:2/manual_time",
          "BM_PovRay/100000/iterations:2/manual_time"},
         {"BM_Rendered/scanline/200000/iterations:2/manual_time",
          "BM_PovRay/200000/iterations:2/manual_time"},
         {"BM_Rendered/raytrace/50000/iterations:2/manual_time", "BM_PovRay/50000/iterations:2/manual_time"},
         {"BM_Rendered/raytrace/100000/iterations:2/manual_time",
          "BM_PovRay/100000/iterations:2/manual_time"},
         {"BM_Rendered/raytrace/200000/iterations:2/manual_time",
          "BM_PovRay/200000/iterations:2/manual_time"}},
        layout);
    if (!Folder().empty())
        std::system(("rm -rf '" + Folder() + "'").c_str());
    TkEndViewing();
    return result;
}
