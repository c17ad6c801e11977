// Callback slots, the kit's functions by slot, contexts and thread services.
#include "VmTestProgram.h"
#include "KitTestFixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Checks the kit's process-wide services through its public calls: the slot table that hands out
// functions by number, contexts, pseudo-threads, the recursive lock, and the names a module
// registers with the interpreter. Pseudo-threads made by LiThreadCreate run their function at the
// join, so those tests depend on the order of create, check and join. The lock test uses real
// std::thread objects instead, because it needs true contention.
LtStatus Hook(uint32_t *)
{
    return 0;
}
} // namespace

// Each row sets a slot and then reads it back, so a refused set must also show that the old
// function is still there. Slot 0x1000F, for example, answers 0x20000012 and still reads
// LiExecute, while 0x1000D accepts Hook and reads Hook.
TEST_F(KitTest, SlotTable)
{
    struct Case
    {
        LtNat32 slot;
        LtFunc set;
        LtStatus status;
        LtFunc read;
    } cases[] = {
        {0x10013, nullptr, 0, reinterpret_cast<LtFunc>(RlFileCloseDefault)},
        {0x1000F, reinterpret_cast<LtFunc>(Hook), 0x20000012, reinterpret_cast<LtFunc>(LiExecute)},
        {0x1000D, reinterpret_cast<LtFunc>(Hook), 0, reinterpret_cast<LtFunc>(Hook)},
        {0x10016, reinterpret_cast<LtFunc>(Hook), 0x20000012, nullptr},
        {0x110400, reinterpret_cast<LtFunc>(Hook), 0x20000012, reinterpret_cast<LtFunc>(LiReallocate)},
        {0x110402, reinterpret_cast<LtFunc>(Hook), 0x20000012, reinterpret_cast<LtFunc>(LiAllocate)},
        {0x630001, reinterpret_cast<LtFunc>(Hook), 2, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LiCallBackSet(c.slot, c.set), c.status) << std::hex << c.slot;
        EXPECT_EQ(LiCallBackGet(c.slot), c.read) << std::hex << c.slot;
    }
    EXPECT_EQ(LiCallBackGet(0x104C2), reinterpret_cast<LtFunc>(LiCallBackSet));
    EXPECT_EQ(LiCallBackGet(0x10481), reinterpret_cast<LtFunc>(LiRandomInt32));
    EXPECT_EQ(LiCallBackGet(0x10488), nullptr);
    EXPECT_EQ(LiCallBackGet(0x10430), reinterpret_cast<LtFunc>(LiContextThreadSpecificData));
}

TEST_F(KitTest, ContextsAreCopiedPerThread)
{
    // Static storage lets the lambdas below use these without a capture; a lambda with captures
    // would not convert to the plain function pointers that are passed here.
    static int main = 1, other = 2;
    auto copy = [](void *, void **out) -> LtStatus {
        *out = &other;
        return 0;
    };
    auto release = [](void *) -> LtStatus { return 0; };
    ASSERT_EQ(LiContextRegister(60, &main, copy, release, nullptr), 0u);
    EXPECT_EQ(LiContext(60), &main);
    EXPECT_EQ(LiContext(61), nullptr);
    // The copy has to be made before the thread is created, so that the thread's function can find
    // &other in slot 60.
    EXPECT_EQ(LiContextCopy(), 0u);
    // The thread's own copy shows only while pseudo-threads run.
    EXPECT_EQ(LiContext(60), &main);
    LtNat32 t = LiThreadCreate(nullptr, nullptr, [](void *) -> void * {
        EXPECT_EQ(LiContext(60), &other);
        return nullptr;
    });
    // The kit counts as multithreaded from the create until the join, even though the function has
    // not run yet.
    EXPECT_TRUE(RlKitMultithreaded());
    EXPECT_EQ(LiThreadJoin(t, nullptr), 0u);
    EXPECT_FALSE(RlKitMultithreaded());
    EXPECT_EQ(LiContextDestroy(), 0u);
    EXPECT_EQ(LiContextUnregister(60), 0u);
    EXPECT_EQ(LiContext(60), nullptr);
}

TEST_F(KitTest, ThreadsRunWhenJoinedInAnyOrder)
{
    static std::vector<int> ran;
    ran.clear();
    // Each run appends its argument, so the vector records the order in which the functions really
    // ran.
    LtThreadFunc f = [](void *a) -> void * {
        ran.push_back(*static_cast<int *>(a));
        return nullptr;
    };
    int one = 1, two = 2;
    LtNat32 a = LiThreadCreate(nullptr, &one, f);
    LtNat32 b = LiThreadCreate(nullptr, &two, f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    // Starts non-null so that the check for null proves the join wrote the thread's return value.
    void *result = &one;
    EXPECT_EQ(LiThreadJoin(b, &result), 0u);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(RlKitMultithreaded());
    EXPECT_EQ(LiThreadJoin(a, nullptr), 0u);
    EXPECT_FALSE(RlKitMultithreaded());
    // Thread b was joined first, so 2 comes before 1 although a was created first.
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
    // A handle never made, or joined already, is ignored.
    EXPECT_EQ(LiThreadJoin(a, nullptr), 0u);
    EXPECT_EQ(ran.size(), 2u);
    RlRecursiveLock *lock = LiThreadLockRecursiveCreate();
    LiThreadLockRecursive(lock, nullptr);
    LiThreadLockRecursive(lock, nullptr);
    // Two locks are followed by three unlocks: the third finds the lock free and must change
    // nothing, so the destroy still succeeds.
    LiThreadUnlockRecursive(lock, nullptr);
    LiThreadUnlockRecursive(lock, nullptr);
    LiThreadUnlockRecursive(lock, nullptr);
    EXPECT_EQ(LiThreadLockRecursiveDestroy(lock), 0u);
    void *key = LiThreadSpecificDataCreate();
    EXPECT_EQ(LiThreadDebugTSDSet(key, &one), &one);
    EXPECT_EQ(LiThreadDebugTSDGet(key), &one);
    EXPECT_EQ(LiThreadSpecificDataDestroy(key), 0u);
}

TEST_F(KitTest, MemoryModuleRegistersItsInterpreterNames)
{
    // The module has to be installed before the start, which is when its names get registered.
    ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    // The system module's 300 names come first.
    constexpr size_t kSystemNames = 300;
    std::vector<std::string> names;
    for (size_t i = kSystemNames; i < VmTestNames().size(); ++i)
        names.push_back(VmTestNames()[i].first);
    EXPECT_EQ(names, (std::vector<std::string>{"LiAllocate", "LiDeallocate", "LiEntryMemory",
                                               "LiMemoryExhausted", "LiReallocate"}));
    // A later start finds the probe name and registers nothing twice.
    ASSERT_EQ(LiSystemUpdate(), 0u);
    EXPECT_EQ(VmTestNames().size(), kSystemNames + 5u);
    // Host memory is outside the program's arena: the allocator's stubs
    // refuse; LiMemoryExhausted does nothing and answers nothing.
    VmTestProgram program;
    // The index counts from the first name after the system's, in the order checked above: 0 is
    // LiAllocate, 3 is LiMemoryExhausted and 4 is LiReallocate.
    auto stub = [&](size_t i) { return reinterpret_cast<RlVmStub>(VmTestNames()[kSystemNames + i].second); };
    LtData result{};
    EXPECT_EQ(program.Call(stub(0), {Nat(32)}, &result), kRlVmRefused);
    EXPECT_EQ(result.type, 0u);
    EXPECT_EQ(result.value.n32, kRlVmRefused);
    EXPECT_EQ(program.Call(stub(4), {Nat(0), Nat(32)}, &result), kRlVmRefused);
    // A marker value: the call sets the type to 1 but must leave this 5 in place.
    result.value.n32 = 5;
    EXPECT_EQ(program.Call(stub(3), {}, &result), 0u);
    EXPECT_EQ(result.type, 1u);
    EXPECT_EQ(result.value.n32, 5u);
}

// The recursive lock keeps out every other thread while one holds it, at
// any depth; an unlock by a thread that does not hold it changes nothing.
TEST_F(KitTest, TheRecursiveLockKeepsOtherThreadsOut)
{
    RlRecursiveLock *lock = LiThreadLockRecursiveCreate();
    ASSERT_NE(lock, nullptr);
    constexpr int kThreads = 4, kRounds = 20000;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                LiThreadLockRecursive(lock, nullptr);
                // The second lock makes the depth two, so the first unlock below leaves the lock
                // held and the write to counter is still protected.
                LiThreadLockRecursive(lock, nullptr);
                // A read and a write apart: without the lock, rounds are lost.
                const long seen = counter;
                LiThreadUnlockRecursive(lock, nullptr);
                counter = seen + 1;
                LiThreadUnlockRecursive(lock, nullptr);
            }
        });
    for (std::thread &t : threads)
        t.join();
    // With no round lost, 4 threads of 20000 rounds give 80000.
    EXPECT_EQ(counter, long{kThreads} * kRounds);

    LiThreadLockRecursive(lock, nullptr);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        LiThreadUnlockRecursive(lock, nullptr);
        LiThreadLockRecursive(lock, nullptr);
        entered = true;
        LiThreadUnlockRecursive(lock, nullptr);
    });
    // The other thread's unlock did not free it: it waits until this one's.
    std::this_thread::yield();
    // Holds whether or not the other thread has started yet, since it cannot pass its lock call
    // while this thread holds the lock.
    EXPECT_FALSE(entered.load());
    // Must come before the join, or both threads would wait for each other for ever.
    LiThreadUnlockRecursive(lock, nullptr);
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(LiThreadLockRecursiveDestroy(lock), 0u);
}
