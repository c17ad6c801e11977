// Every pattern kind, roof-tile shape and brick bond gives the same
// 512 × 512 image from one thread, from sixteen threads at once and after
// another reset, compared pixel for pixel by ImageMagick (`compare -metric
// AE`). The left half of each image is point sampled, the right half
// sampled over a footprint about the point.
#include "TextureFiles.h"
#include "PatternArgs.h"
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_noise.h"
#include "si_pattn.h"
#include "si_txs2d.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using patterntest::Enum;
using patterntest::Real;

// The footprint of every area sample: a square this wide in s and t about
// the thread's own shading point.
constexpr double kFootprint = 0.05;

LtStatus FootprintAboutThePoint(RlShadingContext *, double *range)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 2;
    range[0] = g->s - kFootprint / 2, range[1] = g->s + kFootprint / 2;
    range[2] = g->t - kFootprint / 2, range[3] = g->t + kFootprint / 2;
    return 0;
}

// Installs the footprint in the calling thread's anti-aliasing state;
// false when the thread has none.
bool InstallFootprint()
{
    RlShadingContext *shading = RlShadingContextGet();
    if (!shading || !shading->aaState)
        return false;
    for (RlAASTRangeFunc &f : static_cast<RlAAState *>(shading->aaState)->stRange)
        f = FootprintAboutThePoint;
    return true;
}

constexpr int kSize = 512, kThreads = 16;

class PatternThreadsTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        ASSERT_EQ(RlNoiseInitialise(), 0u);
        ASSERT_EQ(RlAAInitialise(), 0u);
        ASSERT_TRUE(InstallFootprint());
        pattern = LiPatternCreate();
        ASSERT_NE(pattern, nullptr);
        globals->P = globals->storageP;
        std::strcpy(folder, "/tmp/patternthreadsXXXXXX");
        ASSERT_NE(mkdtemp(folder), nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(LiPatternDestroy(pattern), 0u);
        if (space)
            LiTextureSpace2DDestroy(space);
        EXPECT_EQ(RlAATerminate(), 0u);
        EXPECT_EQ(RlNoiseTerminate(), 0u);
        std::filesystem::remove_all(folder);
        ShadingTest::TearDown();
    }
    LtStatus Set(LtNat32 argument, LtData value) { return LiPatternSetArg(pattern, argument, &value); }
    // Rows y ≡ first (mod step) of the image into bytes, sampled with the
    // given thread's shading state: s and t over 0 to 6, P on a slanted
    // plane for solid wood and granite.
    bool Rows(RlShaderGlobals *g, int first, int step, std::vector<unsigned char> &bytes)
    {
        for (int y = first; y < kSize; y += step)
            for (int x = 0; x < kSize; ++x) {
                const double u = (x % (kSize / 2) + 0.5) / (kSize / 2), v = (y + 0.5) / kSize;
                g->s = 6 * u, g->t = 6 * v;
                g->P[0] = 0.3 * u, g->P[1] = 0.1 * u + 0.05 * v - 0.02, g->P[2] = 0.07 * v - 0.035;
                double c[3] = {0, 0, 0};
                const LtStatus status =
                    x < kSize / 2 ? LiPatternSamplePoint(pattern, c) : LiPatternSampleArea(pattern, c);
                if (status != 0)
                    return false;
                for (int i = 0; i < 3; ++i)
                    bytes[3 * (size_t(y) * kSize + size_t(x)) + size_t(i)] =
                        static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, c[i])) * 255));
            }
        return true;
    }
    std::string Write(const std::vector<unsigned char> &bytes, const std::string &name)
    {
        LtImage image = TestImageCreate(kSize, kSize, 24);
        EXPECT_NE(image, nullptr);
        if (!image)
            return "";
        std::memcpy(image->data, bytes.data(), bytes.size());
        const std::string path = std::string(folder) + "/" + name + ".png";
        EXPECT_EQ(ImagePngWrite(image, path.c_str()), 0u);
        LiImageDestroy(image);
        return path;
    }
    // ImageMagick's count of differing pixels.
    static std::string Compare(const std::string &a, const std::string &b)
    {
        const std::string command = "compare -metric AE " + a + " " + b + " null: 2>&1";
        std::string out;
        if (FILE *pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }
    void Floor()
    {
        space = LiTextureSpace2DCreate();
        ASSERT_NE(space, nullptr);
        const std::pair<LtNat32, LtData> tiles[] = {{1, Enum(3)},        {2, Real(0.5)}, {3, Real(0.1)},
                                                    {4, RlDataNat32(1)}, {5, Real(0.5)}, {6, Real(0.01)},
                                                    {11, Real(2)}};
        for (const auto &[argument, value] : tiles)
            ASSERT_EQ(LiTextureSpace2DSetArg(space, argument, &value), 0u) << argument;
        ASSERT_EQ(LiTextureSpace2DReset(space), 0u);
        ASSERT_EQ(Set(16, RlDataPointer(space)), 0u);
    }
    LiPattern *pattern = nullptr;
    LiTextureSpace2D *space = nullptr;
    char folder[40] = {};
};

TEST_F(PatternThreadsTest, EveryPatternIsTheSameFromSixteenThreadsAndAfterAReset)
{
    struct Case
    {
        LtInt32 kind;
        LtNat32 argument;
        LtInt32 value;
    } cases[] = {
        {1, 0, 0},  {2, 0, 0},  {3, 0, 0},  {4, 33, 0}, {4, 33, 1}, {4, 33, 2},
        {4, 33, 3}, {4, 33, 4}, {4, 33, 5}, {4, 33, 6}, {4, 33, 7}, {5, 55, 1},
        {5, 55, 2}, {5, 55, 3}, {5, 55, 4}, {5, 55, 5}, {5, 55, 6},
    };
    for (const Case &k : cases) {
        const std::string name = "kind" + std::to_string(k.kind) + "-" + std::to_string(k.value);
        ASSERT_EQ(Set(1, Enum(k.kind)), 0u);
        if (k.kind == 2)
            Floor();
        if (k.kind == 1) {
            ASSERT_EQ(Set(11, Real(2)), 0u);
        }
        if (k.kind == 4) {
            ASSERT_EQ(Set(41, Real(0.5)), 0u);
        }
        if (k.argument) {
            ASSERT_EQ(Set(k.argument, Enum(k.value)), 0u);
        }
        ASSERT_EQ(LiPatternReset(pattern), 0u) << name;
        std::vector<unsigned char> one(size_t(kSize) * kSize * 3), many(one.size()), again(one.size());
        ASSERT_TRUE(Rows(globals, 0, 1, one)) << name;
        std::vector<LtStatus> copied(kThreads, 1);
        std::vector<char> rendered(kThreads, 0);
        std::mutex contexts;
        ASSERT_EQ(LiThreadBegin(), 0u);
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back([&, t] {
                // Thread contexts are made and freed one at a time; the
                // sampling runs in parallel.
                std::unique_lock<std::mutex> lock(contexts);
                copied[t] = LiContextCopy();
                const bool footprint = copied[t] == 0 && InstallFootprint();
                lock.unlock();
                if (RlShaderGlobals *g = footprint ? LiShaderGetGlobals() : nullptr) {
                    g->P = g->storageP;
                    rendered[t] = Rows(g, t, kThreads, many);
                }
                lock.lock();
                LiContextDestroy();
            });
        for (std::thread &w : workers)
            w.join();
        ASSERT_EQ(LiThreadEnd(), 0u);
        for (int t = 0; t < kThreads; ++t) {
            ASSERT_EQ(copied[t], 0u) << name << " thread " << t;
            ASSERT_TRUE(rendered[t]) << name << " thread " << t;
        }
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        ASSERT_TRUE(Rows(globals, 0, 1, again)) << name;
        const std::string a = Write(one, name + "-one"), b = Write(many, name + "-many"),
                          c = Write(again, name + "-again");
        EXPECT_EQ(Compare(a, b), "0") << name;
        EXPECT_EQ(Compare(a, c), "0") << name;
        // Not a blank image: the right half differs from the left where
        // footprints filter, and both show detail.
        size_t distinct = 0;
        for (size_t i = 3; i < one.size(); i += 3)
            distinct += one[i] != one[i - 3];
        EXPECT_GT(distinct, 1000u) << name;
    }
}

} // namespace
