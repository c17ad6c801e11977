// The bounded traversal queue: order of codes and items, many producers and
// one consumer, and Flush.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "traversal/LcOcTraversalFIFO.h"

namespace
{

void *Item(std::uintptr_t n)
{
    return reinterpret_cast<void *>(n);
}

std::uintptr_t Number(void *item)
{
    return reinterpret_cast<std::uintptr_t>(item);
}

} // namespace

TEST(LcOcTraversalFIFO, HighCodeFirstThenItemsInOrderThenLowCode)
{
    LcOcTraversalFIFO fifo(4);
    fifo.Enter(Item(1));
    fifo.Enter(Item(2));
    fifo.EnterLow(70);
    fifo.Enter(Item(3));
    fifo.EnterHigh(90);

    struct Expect
    {
        int code;
        std::uintptr_t item;
    } expected[] = {{90, 0}, {0, 1}, {0, 2}, {0, 3}, {70, 0}};
    for (const Expect &e : expected) {
        void *item = nullptr;
        int code = fifo.Remove(&item);
        EXPECT_EQ(code, e.code);
        if (e.code == 0) {
            EXPECT_EQ(Number(item), e.item);
        }
    }
}

TEST(LcOcTraversalFIFO, RingWrapsAroundAndClearKeepsCodes)
{
    LcOcTraversalFIFO fifo(3);
    void *item = nullptr;
    for (std::uintptr_t n = 1; n <= 10; ++n) {
        fifo.Enter(Item(n));
        fifo.Enter(Item(n + 100));
        EXPECT_EQ(fifo.Remove(&item), 0);
        EXPECT_EQ(Number(item), n);
        EXPECT_EQ(fifo.Remove(&item), 0);
        EXPECT_EQ(Number(item), n + 100);
    }
    fifo.Enter(Item(5));
    fifo.EnterHigh(3);
    fifo.Clear();
    EXPECT_EQ(fifo.Remove(&item), 3);
    fifo.Enter(Item(6));
    EXPECT_EQ(fifo.Remove(&item), 0);
    EXPECT_EQ(Number(item), 6u);
}

TEST(LcOcTraversalFIFO, CapacityBelowOneIsTakenAsOne)
{
    LcOcTraversalFIFO fifo(-5);
    EXPECT_EQ(fifo.GetCapacity(), 1);
    void *item = nullptr;
    fifo.Enter(Item(8));
    EXPECT_EQ(fifo.Remove(&item), 0);
    EXPECT_EQ(Number(item), 8u);
}

// A consumer that starts waiting before anything is queued, handed one item
// at a time through a ring of one: a lost wake-up would leave a side waiting
// for ever.
TEST(LcOcTraversalFIFO, HandOffThroughARingOfOneLosesNoWakeUp)
{
    LcOcTraversalFIFO fifo(1);
    const std::uintptr_t kItems = 2000;
    std::vector<std::uintptr_t> received;
    std::thread consumer([&] {
        for (;;) {
            void *item = nullptr;
            if (fifo.Remove(&item) != 0)
                break;
            received.push_back(Number(item));
        }
    });
    for (std::uintptr_t n = 1; n <= kItems; ++n)
        fifo.Enter(Item(n));
    fifo.EnterLow(1);
    consumer.join();
    ASSERT_EQ(received.size(), kItems);
    for (std::uintptr_t n = 0; n < kItems; ++n)
        ASSERT_EQ(received[n], n + 1);
}

// Several producers of items and of codes share a small ring with one
// consumer. Every item arrives exactly once, each producer's items in the
// order it entered them, and every code arrives.
TEST(LcOcTraversalFIFO, ManyProducersOneConsumerReceiveEverythingInOrder)
{
    LcOcTraversalFIFO fifo(2);
    const int kProducers = 4;
    const std::uintptr_t kPerProducer = 1500;
    const int kHighCodes = 200;
    const int kLowCodes = 200;

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&fifo, p] {
            for (std::uintptr_t n = 0; n < kPerProducer; ++n)
                fifo.Enter(Item((std::uintptr_t(p) << 20) | n));
        });
    }
    producers.emplace_back([&fifo] {
        for (int c = 1; c <= kHighCodes; ++c)
            fifo.EnterHigh(c);
    });
    producers.emplace_back([&fifo] {
        for (int c = 1; c <= kLowCodes; ++c)
            fifo.EnterLow(-c);
    });

    std::vector<std::uintptr_t> next(kProducers, 0);
    int highSeen = 0, lowSeen = 0;
    std::uintptr_t items = 0;
    int outOfOrder = 0;
    while (items < kProducers * kPerProducer || highSeen < kHighCodes || lowSeen < kLowCodes) {
        void *item = nullptr;
        int code = fifo.Remove(&item);
        if (code > 0) {
            // Codes of one kind arrive in the order they were entered.
            if (code != highSeen + 1)
                ++outOfOrder;
            ++highSeen;
        } else if (code < 0) {
            if (-code != lowSeen + 1)
                ++outOfOrder;
            ++lowSeen;
        } else {
            std::uintptr_t n = Number(item);
            int p = int(n >> 20);
            ASSERT_LT(p, kProducers);
            if ((n & 0xfffff) != next[p])
                ++outOfOrder;
            ++next[p];
            ++items;
        }
    }
    for (std::thread &t : producers)
        t.join();
    EXPECT_EQ(outOfOrder, 0);
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(next[p], kPerProducer);
}

TEST(LcOcTraversalFIFO, FlushReturnsOnceTheConsumerDrainedTheRingAndWaits)
{
    LcOcTraversalFIFO fifo(3);
    std::atomic<int> processed{0};
    std::thread consumer([&] {
        for (;;) {
            void *item = nullptr;
            if (fifo.Remove(&item) != 0)
                break;
            processed.fetch_add(1);
        }
    });
    for (int round = 1; round <= 50; ++round) {
        for (int i = 0; i < 7; ++i)
            fifo.Enter(Item(i + 1));
        fifo.Flush();
        // The consumer counts an item before it asks for the next one, and
        // Flush waits until it asks with the ring empty.
        ASSERT_EQ(processed.load(), round * 7);
    }
    fifo.EnterLow(1);
    consumer.join();
}
