// The environment map's texture: the renderer's build of a cube environment
// of six 512 x 512 faces (the kit's images of the faces at 256 x 256, each
// reoriented into OpenGL's face frame, and the cube map loaded), beside a
// bare OpenGL program that loads the same six 256 x 256 faces, already
// reoriented, into a cube map of its own with the same parameters (llvmpipe
// under Mesa). Every iteration forgets the texture first. The ratio is
// printed.
#define GL_GLEXT_PROTOTYPES 1
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "OpenGLBenchKit.h"
#include "liiomgr.h"
#include "og_env.h"
#include "og_state.h"
#include "si_env.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kFaceSize = 512;
// The count becomes part of each benchmark's reported name, so main builds the same text from it
// to pair the two runs. With 20, the name is BM_Kit/iterations:20/real_time.
constexpr int kIterations = 20;

struct Scene
{
    GlTestContext gl;
    RlEnvironmentMap *map = nullptr;
    // The faces as OpenGL takes them, for the bare program.
    std::vector<std::vector<unsigned char>> faces;
    // Zero until the first bare iteration. Each iteration deletes the texture of the one before,
    // and main deletes the last.
    GLuint bare = 0;
};
// A benchmark function is handed only its State, so it reaches the scene through this pointer,
// which main sets before the runs.
Scene *g_scene = nullptr;

// Makes one face of noise. The same seed gives the same bytes on every run; null means the pixels
// could not be allocated.
LtImage Face(unsigned seed)
{
    LtImage image = LiImageCreate();
    LtImageFields f{};
    // The fields are read first so that the ones not changed here keep the values the new image
    // came with.
    RlImageGetFields(image, &f);
    f.width = f.height = kFaceSize;
    f.bitsPerPixel = 24;
    RlImageSetFields(image, &f);
    if (LiImageAllocateData(image) != 0)
        return nullptr;
    std::mt19937 random(seed);
    auto *p = static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
    for (size_t k = 0; k < size_t(kFaceSize) * kFaceSize * 3; ++k)
        p[k] = static_cast<unsigned char>(random());
    return image;
}

void BM_Kit(benchmark::State &state)
{
    for (auto _ : state) {
        RlOpenGLEnvTextureInvalidate(nullptr, 0);
        const RlOpenGLEnvTexture *r = RlOpenGLEnvTextureGet();
        // Waits for OpenGL to finish, so the upload is counted in the iteration that asked for it.
        glFinish();
        if (!r || !r->texture) {
            state.SkipWithError("no environment texture was made");
            return;
        }
    }
    // An item is one face: 20 iterations count as 120 items.
    state.SetItemsProcessed(state.iterations() * 6);
}

void BM_Bare(benchmark::State &state)
{
    const GLsizei n = GLsizei(kRlOpenGLEnvImageSize);
    for (auto _ : state) {
        if (g_scene->bare)
            glDeleteTextures(1, &g_scene->bare);
        glGenTextures(1, &g_scene->bare);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_CUBE_MAP, g_scene->bare);
        // The six face targets are consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so
        // faces must be stored in that order.
        for (int f = 0; f < 6; ++f)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGB, n, n, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         g_scene->faces[size_t(f)].data());
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The default minifying filter reads mipmaps. Only level 0 is loaded, so without this the
        // cube map would be incomplete.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 6);
}

BENCHMARK(BM_Kit)->Iterations(kIterations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare)->Iterations(kIterations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    static Scene scene;
    std::string reason;
    if (!scene.gl.Create(64, 64, &reason)) {
        std::fprintf(stderr, "no OpenGL here: %s\n", reason.c_str());
        // A machine without OpenGL ends with 0, so a missing context does not count as a failure.
        return 0;
    }
    if (opengltest::StartBenchKit() != 0 || !RlOpenGLStateGet() || LiOpenGLInitialise() != 0 ||
        RlOpenGLContextCurrentSelect() != 0) {
        std::fprintf(stderr, "the kit did not start\n");
        return 1;
    }
    g_scene = &scene;
    LtImage faces[6] = {};
    for (int f = 0; f < 6; ++f)
        if (!(faces[f] = Face(unsigned(f) + 1))) {
            std::fprintf(stderr, "the faces were not made\n");
            return 1;
        }
    scene.map = LiEnvironmentCreateCube(faces);
    for (LtImage face : faces)
        LiImageDestroy(face);
    if (!scene.map) {
        std::fprintf(stderr, "the environment was not made\n");
        return 1;
    }
    // BM_Kit names no map when it asks for the texture, so the environment has to be set before
    // the benchmarks run.
    LiEnvironmentSet(scene.map);
    // The bare program's faces: the kit's own images, reoriented once.
    LtImage images[6] = {};
    if (RlEnvironmentGetImages(scene.map, kRlOpenGLEnvImageSize, kRlOpenGLEnvImageSize, images) != 0) {
        std::fprintf(stderr, "the environment's images were not made\n");
        return 1;
    }
    // One turn per face, indexed like the cube map targets: entry 1 is for -X, entry 2 for +Y.
    LtStatus (*const turns[6])(LtImage) = {RlImageTranspose,   RlImageAntiTranspose, RlImageFlipRows,
                                           RlImageFlipColumns, RlImageTranspose,     RlImageTranspose};
    for (int f = 0; f < 6; ++f) {
        turns[f](images[f]);
        const auto *p = static_cast<const unsigned char *>(RlImageGetPixelBuffer(images[f]));
        // Copies 256 * 256 * 3 = 196,608 bytes out of the reoriented image, so the image can be
        // destroyed straight after.
        scene.faces.emplace_back(p, p + size_t(kRlOpenGLEnvImageSize) * kRlOpenGLEnvImageSize * 3);
        LiImageDestroy(images[f]);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string suffix = "/iterations:" + std::to_string(kIterations) + "/real_time";
    reporter.PrintRatios({{"BM_Kit" + suffix, "BM_Bare" + suffix}});
    // The context is still alive here, as scene is static and is destroyed only after main
    // returns.
    if (scene.bare)
        glDeleteTextures(1, &scene.bare);
    // Takes the map out of use before it is destroyed.
    LiEnvironmentSet(nullptr);
    LiEnvironmentDestroy(scene.map);
    LiOpenGLTerminate();
    benchmark::Shutdown();
    EndKit();
    return 0;
}
