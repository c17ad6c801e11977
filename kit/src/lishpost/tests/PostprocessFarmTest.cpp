// Per-pixel post-process shaders over the task farm: the same image on one
// and on sixteen workers, against sums computed here; a task kind the farm
// does not know; and the image-output control put back.
#include "PostprocessFixture.h"
#include "limultit.h"
#include "mt_vars.h"
#include "st_cnstr.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace
{

// Guards g_threads while several workers evaluate pixels at once.
std::mutex g_threadsLock;
std::condition_variable g_threadsGrew;
std::set<std::thread::id> g_threads;
// When set, the first thread that evaluates waits until a second one does,
// so that the rows are shared out however the threads are scheduled.
bool g_waitForASecondThread = false;

// A 3 x 3 weighted sum: the neighbour at (xf, yf) weighs 1 + xf + 2 yf + 3.
LtStatus WeighPrepare(void *)
{
    // Asks for a 3 x 3 filter, so xf and yf each run from -1 to 1 in WeighEvaluate.
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->Fwidth = 3;
    g->Fheight = 3;
    return RlPostprocessSetStatus(0);
}

// Evaluated once for each filter cell of a pixel. Each call yields one weighted neighbour, and the
// pixel's result is the sum of those calls, as the test's own loop adds them up.
LtStatus WeighEvaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    {
        std::unique_lock<std::mutex> hold(g_threadsLock);
        // insert reports true only for a thread not seen before, so waiters are woken when the set
        // grows and not on each evaluation.
        if (g_threads.insert(std::this_thread::get_id()).second)
            g_threadsGrew.notify_all();
        // The wait gives up the lock, which lets a second thread insert itself. With a single
        // worker it would never end, so the flag is set for the sixteen-worker run only. Once two
        // threads are in the set the condition stays true and later calls pass straight through.
        if (g_waitForASecondThread)
            g_threadsGrew.wait(hold, [] { return g_threads.size() > 1; });
    }
    // The weights run from 1 at (-1, -1) through 4 at the centre to 7 at (1, 1), and no two
    // opposite cells weigh the same, so a mirrored filter would show.
    const double w = 4 + g->xf + 2 * g->yf;
    for (int c = 0; c < 3; ++c)
        g->Co[c] = w * g->Ci[c];
    return 0;
}

LtStatus WeighShader()
{
    static const char *const kGlobals[] = {"Ci", "Co", "xf", "yf"};
    return RlStConstruct({.shaderClass = kLiPostprocessClass,
                          .name = "test weigh",
                          .version = kRlVersion56,
                          .globals = kGlobals,
                          .defaultFlags = {0, 0, 4, 0x440022, 0, 0, 0, 0},
                          .evaluate = WeighEvaluate,
                          .prepare = WeighPrepare});
}

// The remainder is 0 to 96, so the level spans 0 to 1. Level(1, 2, 0) is 171 % 97 = 74, which
// gives 74 / 96.
double Level(LtNat32 x, LtNat32 y, int c)
{
    return ((x * 29 + y * 71 + c * 13) % 97) / 96.0;
}

constexpr LtNat32 kW = 40, kH = 37;

class PostprocessFarmTest : public PostprocessTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        auto runs = PostprocessTest::Runs();
        // Adds the test's shader to the fixture's own constructors, so that Post can make it by
        // name.
        runs.push_back({"test weigh", WeighShader});
        return runs;
    }
    void InstallMore() override
    {
        PostprocessTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryMultiThread), 0u);
    }
    void SetUp() override
    {
        PostprocessTest::SetUp();
        RlMultiThreadSetWorkers(RlMultiThreadStandardWorkers());
    }
    void TearDown() override
    {
        // The fixture is torn down while the workers are still set, and they are taken away after
        // that.
        PostprocessTest::TearDown();
        RlMultiThreadSetWorkers(nullptr);
    }
    // Builds a fresh buffer and a fresh shader for each call, so two calls differ in the worker
    // count alone.
    std::vector<double> Weighed(LtInt32 workers)
    {
        const LtData count = RlDataNat32(LtNat32(workers), LtTypeInt32);
        EXPECT_EQ(LiControlSet(0x520001, &count), 0u);
        LtScreenBuffer b = Buffer(kW, kH, [](LtNat32 x, LtNat32 y) {
            return std::array<double, 3>{Level(x, y, 0), Level(x, y, 1), Level(x, y, 2)};
        });
        EXPECT_EQ(RunList(b, {Post("test weigh")}), 0u);
        return Pixels(b);
    }
};

} // namespace

TEST_F(PostprocessFarmTest, OneAndSixteenWorkersGiveTheSameSums)
{
    // Cleared before each run, so the size counts the threads of that run only.
    g_threads.clear();
    const auto one = Weighed(1);
    EXPECT_EQ(g_threads.size(), 1u);
    g_threads.clear();
    g_waitForASecondThread = true;
    const auto sixteen = Weighed(16);
    g_waitForASecondThread = false;
    // The rows were shared out among the workers.
    EXPECT_GT(g_threads.size(), 1u);
    // Exact equality, not a tolerance: a pixel's sum may not depend on which thread computes it or
    // on how the rows are split.
    EXPECT_EQ(one, sixteen);
    for (LtNat32 y = 0; y < kH; ++y)
        for (LtNat32 x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                double expected = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = int(x) + dx, ny = int(y) + dy;
                        // Neighbours outside the image are dropped and the rest is not
                        // renormalised. At the corner (0, 0) only the weights 4, 5, 6 and 7
                        // remain, 22 of the full 36.
                        if (nx < 0 || ny < 0 || nx >= int(kW) || ny >= int(kH))
                            continue;
                        const double v = Level(LtNat32(nx), LtNat32(ny), c);
                        if (v != 0)
                            expected += (4 + dx + 2 * dy) * v;
                    }
                ASSERT_NEAR(sixteen[(size_t{y} * kW + x) * 3 + c], expected, 1e-12) << x << "," << y;
            }
}

TEST_F(PostprocessFarmTest, AnUnknownTaskKindRefusesAndKeepsTheOutputControl)
{
    // The output control is set to 1 beforehand, so the check after the failed run can tell
    // whether that value was put back.
    const LtData kind = RlDataNat32(2, LtTypeEnum), output = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x520004, &kind), 0u);
    ASSERT_EQ(LiControlSet(0x520006, &output), 0u);
    LtScreenBuffer b = Buffer(8, 8, [](LtNat32 x, LtNat32) { return std::array<double, 3>{x * 0.1, 0, 0}; });
    const auto before = Pixels(b);
    EXPECT_EQ(RunList(b, {Post("test weigh")}) & 0x20000006u, 0x20000006u);
    LtData now{};
    ASSERT_EQ(LiControlGet(0x520006, &now), 0u);
    EXPECT_EQ(now.value.n32, 1u);
    // The refusal must leave the pixels exactly as they were, with no row half written.
    EXPECT_EQ(Pixels(b), before);
}
