// The task farm's overhead: an image job of 1,000 one-row strips, each a
// task of its own run through the whole farm sequence, beside a plain loop
// over the same rows doing the same work; and a blocking queue's push and
// pop beside std::deque under a std::mutex, what a user would write instead.
#include "BenchRatio.h"
#include "limultit.h"

#include <deque>
#include <mutex>
#include <vector>

namespace
{

constexpr int kRows = 1000;
constexpr int kWidth = 256;

// The farm module on top of the memory module the benchmark main starts.
void EnsureFarm()
{
    static const bool installed = [] {
        LiInstallModule(LiEntryMultiThread);
        LiSystemStart();
        return true;
    }();
    (void)installed;
}

struct Image
{
    std::vector<float> pixels = std::vector<float>(static_cast<size_t>(kRows) * kWidth);
};

// A row of shading work: a gradient written into the row.
void ShadeRow(Image &image, int row)
{
    float *p = &image.pixels[static_cast<size_t>(row) * kWidth];
    for (int x = 0; x < kWidth; ++x)
        p[x] = static_cast<float>(x * row) * (1.0f / (kWidth * kRows));
}

LtStatus ShadeStrip(int, void *subTask, void *user)
{
    auto *rect = static_cast<LtMultiThreadRect *>(subTask);
    for (int row = rect->top; row <= rect->bottom; ++row)
        ShadeRow(*static_cast<Image *>(user), row);
    return 0;
}

Image *g_image = nullptr;

void *ThreadMain(void *)
{
    LiMultiThreadWorkerBegin(nullptr, nullptr);
    LtStatus status = LiMultiThreadWorker(ShadeStrip, g_image);
    LiMultiThreadWorkerEnd(nullptr, nullptr, status);
    return nullptr;
}

void BM_FarmOneRowTasks(benchmark::State &state)
{
    EnsureFarm();
    Image image;
    g_image = &image;
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            LtMultiThreadRect rect{0, kWidth - 1, row, row};
            RlMultiThreadTask *task = LiMultiThreadTaskImageHStripe(&rect);
            LiMultiThreadBegin(task);
            LiMultiThreadSetImageInfo(4, kWidth, 1);
            LiMultiThreadFarmerBegin(ThreadMain);
            LiMultiThreadFarmer(nullptr, nullptr);
            LiMultiThreadFarmerEnd();
            LiMultiThreadEnd();
            LiMultiThreadTaskDestroy(task);
        }
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FarmOneRowTasks);

void BM_PlainRowLoop(benchmark::State &state)
{
    Image image;
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row)
            ShadeRow(image, row);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainRowLoop);

constexpr int kValues = 4096;

// A work queue's use: a burst of pushes, then pops until empty.
void BM_FarmQueuePushPop(benchmark::State &state)
{
    EnsureFarm();
    RlMultiThreadQueue *queue = LiMultiThreadQueueCreate(0);
    std::vector<int> values(kValues);
    for (auto _ : state) {
        for (int &v : values)
            LiMultiThreadQueuePush(&v, queue);
        void *out = nullptr;
        while (LiMultiThreadQueuePop(&out, queue) == 0)
            benchmark::DoNotOptimize(out);
    }
    LiMultiThreadQueueDestroy(queue);
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FarmQueuePushPop);

void BM_DequeUnderMutexPushPop(benchmark::State &state)
{
    std::deque<void *> queue;
    std::mutex lock;
    std::vector<int> values(kValues);
    for (auto _ : state) {
        for (int &v : values) {
            std::lock_guard<std::mutex> hold(lock);
            queue.push_back(&v);
        }
        for (;;) {
            std::lock_guard<std::mutex> hold(lock);
            if (queue.empty())
                break;
            void *out = queue.front();
            queue.pop_front();
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_DequeUnderMutexPushPop);

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_FarmOneRowTasks", "BM_PlainRowLoop"}, {"BM_FarmQueuePushPop", "BM_DequeUnderMutexPushPop"}};
}
