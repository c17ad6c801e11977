// Movie frames of 1920 x 1080 written to an AVI file: uncompressed through
// the movie writer beside ffmpeg storing the same frames as raw video, and
// Motion-JPEG through the writer beside ffmpeg's own Motion-JPEG encoder at
// a like quality (the writer's 75 of 100; ffmpeg's -q:v 5). Each iteration
// writes a movie of 30 frames, the writer through its file replacement,
// ffmpeg fed the frames on a pipe; the counters say megabytes of frames a
// second.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRatioReporter.h"
#include "export/LcOmAviWriter.h"

extern char **environ;

namespace
{

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 30;

// The bench's scratch folder, made once and removed at the end.
const std::string &Folder()
{
    static const std::string folder = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-bench-avi-XXXXXX";
        return mkdtemp(path.data()) ? path : std::string();
    }();
    return folder;
}

// Frames of a moving gradient with detail, as a rendered view has: the
// blue, green, red rows of the writer's layout.
const std::vector<std::vector<unsigned char>> &Frames()
{
    static const std::vector<std::vector<unsigned char>> frames = [] {
        std::vector<std::vector<unsigned char>> out;
        const uint32_t row = LcOmAviWriter::RowBytes(kWidth);
        for (int f = 0; f < kFrames; ++f) {
            std::vector<unsigned char> pixels(size_t(row) * kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    unsigned char *p = &pixels[size_t(y) * row + size_t(x) * 3];
                    p[0] = static_cast<unsigned char>((x + f * 8) / 8);
                    p[1] = static_cast<unsigned char>((y + f * 4) / 5);
                    p[2] = static_cast<unsigned char>(((x ^ y) & 63) + 100);
                }
            out.push_back(std::move(pixels));
        }
        return out;
    }();
    return frames;
}

double FrameBytes()
{
    return double(LcOmAviWriter::RowBytes(kWidth)) * kHeight;
}

void WriterMovie(benchmark::State &state, uint32_t handler, int quality)
{
    const std::string path = Folder() + "/writer.avi";
    const auto &frames = Frames();
    for (auto _ : state) {
        LcOmAviWriter writer;
        if (writer.Open(path.c_str(), kWidth, kHeight, 30, handler, quality) != LcOmAviWriter::eOK) {
            state.SkipWithError("the movie could not be begun");
            return;
        }
        for (const auto &frame : frames)
            if (writer.AddFrame(frame.data()) != LcOmAviWriter::eOK) {
                state.SkipWithError("a frame could not be written");
                return;
            }
        if (writer.Close() != LcOmAviWriter::eOK) {
            state.SkipWithError("the movie could not be completed");
            return;
        }
    }
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * kFrames * FrameBytes() / 1e6,
                                                benchmark::Counter::kIsRate);
}

// ffmpeg reading the frames, bottom row first as the writer's layout has
// them, from a pipe and writing them with codec.
void FfmpegMovie(benchmark::State &state, const std::vector<std::string> &codec)
{
    const std::string path = Folder() + "/ffmpeg.avi";
    const auto &frames = Frames();
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24",
                                     "-s",     size, "-r",    "30", "-i", "-",        "-vf",      "vflip"};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The frames' rows padded to 4 bytes are exactly 3 × width here.
    static_assert(kWidth * 3 % 4 == 0);
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        if (spawned != 0) {
            close(fds[1]);
            state.SkipWithError("ffmpeg could not be started");
            return;
        }
        FILE *in = fdopen(fds[1], "w");
        for (const auto &frame : frames)
            std::fwrite(frame.data(), 1, frame.size(), in);
        std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * kFrames * FrameBytes() / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_WriterUncompressed(benchmark::State &state)
{
    WriterMovie(state, LcOmAviWriter::kNoHandler, -1);
}
BENCHMARK(BM_WriterUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_FfmpegRawVideo(benchmark::State &state)
{
    FfmpegMovie(state, {"-c:v", "rawvideo", "-pix_fmt", "bgr24"});
}
BENCHMARK(BM_FfmpegRawVideo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_WriterMotionJpeg(benchmark::State &state)
{
    WriterMovie(state, LcOmAviWriter::kMotionJpeg, 7500);
}
BENCHMARK(BM_WriterMotionJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_FfmpegMotionJpeg(benchmark::State &state)
{
    FfmpegMovie(state, {"-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p"});
}
BENCHMARK(BM_FfmpegMotionJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    if (Folder().empty())
        return 1;
    const int result = BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_WriterUncompressed/min_time:1.000/real_time", "BM_FfmpegRawVideo/min_time:1.000/real_time"},
         {"BM_WriterMotionJpeg/min_time:1.000/real_time", "BM_FfmpegMotionJpeg/min_time:1.000/real_time"}},
        {46, 44, 10, 1, "ms"});
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return result;
}
