// Throughput of the action queue: small actions added by the owner, run on
// one or four workers and completed back on the owner's thread.

#include <benchmark/benchmark.h>

#include <atomic>

#include "action/LcUAction.h"
#include "action/LcUActionQueue.h"

namespace
{

std::atomic<long> s_sum{0};

class SumAction : public LcUAction
{
public:
    explicit SumAction(int value) : m_value(value) {}
    void DoAction(int) override
    {
        long sum = 0;
        for (int i = 0; i < 256; ++i)
            sum += (m_value ^ i) & 0xFF;
        m_result = sum;
    }
    int ProcessResult() override
    {
        s_sum += m_result;
        return 1;
    }

private:
    int m_value;
    long m_result = 0;
};

void BM_ActionQueueRoundTrip(benchmark::State &state)
{
    LcUActionQueue::Initialise();
    const int threads = static_cast<int>(state.range(0));
    const int count = 10000;
    {
        LcUActionQueue queue(64, threads, 0);
        for (auto _ : state) {
            for (int i = 0; i < count; ++i)
                queue.AddAction(new SumAction(i), 1, LcUActionQueue::eWAIT_FOR_SPACE);
            while (!queue.IsEmpty() || queue.ProcessResults())
                queue.ProcessResults();
        }
        state.SetItemsProcessed(state.iterations() * count);
    }
    LcUActionQueue::Terminate();
}
BENCHMARK(BM_ActionQueueRoundTrip)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
