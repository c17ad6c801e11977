// Two threads use the kit at once, as the render-queue thread and the
// application do: control and action dispatch with alternating codes,
// diagnostics and every printer's result buffer. Run under ThreadSanitizer
// (TK_TSAN) this shows the shared state is guarded; in every build each
// thread must read back its own texts.
#include "KitTestFixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace
{

std::atomic<LtNat32> g_values[2];
std::atomic<int> g_actions{0};

LtStatus Get(LtNat32 code, LtData *v)
{
    *v = Nat(g_values[code & 1].load());
    return 0;
}

LtStatus Set(LtNat32 code, const LtData *v)
{
    g_values[code & 1] = v->value.n32;
    return 0;
}

LtStatus Execute(LtNat32)
{
    ++g_actions;
    return 0;
}

LtStatus Initialise()
{
    return 0;
}

LtStatus Entry(LtNat32 query, LtData *answer)
{
    auto fn = [answer](auto f) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(f);
    };
    switch (query) {
    case 1:
        fn(Set);
        break;
    case 2:
        fn(Get);
        break;
    case 3:
        *answer = Nat(8);
        break;
    case 4:
        *answer = Nat(60);
        break;
    case 5:
        fn(Initialise);
        break;
    case 8:
        fn(Execute);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

TEST_F(KitTest, TwoThreadsDispatchReportAndPrintAtOnce)
{
    ASSERT_EQ(LiInstallModule(Entry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    FILE *out = std::tmpfile();
    LtData file{};
    file.type = LtTypeGenericPtr;
    file.value.ptr = out;
    ASSERT_EQ(LiControlSet(0x10002, &file), 0u);
    constexpr int kRounds = 2000;
    std::atomic<int> mismatches{0};
    auto work = [&](int id) {
        for (int i = 0; i < kRounds; ++i) {
            LtNat32 code = 0x3C0000u | static_cast<LtNat32>(i & 1);
            LtData v = Nat(static_cast<LtNat32>(i));
            if (LiControlSet(code, &v) != 0)
                ++mismatches;
            LtData back{};
            if (LiControlGet(code, &back) != 0 || back.type != LtTypeNat32)
                ++mismatches;
            if (LiExecute(0x3C0001u + static_cast<LtNat32>(i & 1)) != 0)
                ++mismatches;
            LiAssert("thread", id);
            LtData n = Nat(static_cast<LtNat32>(id * 100000 + i));
            const char *text = nullptr;
            LiDataToString(&n, &text);
            std::string expected = std::to_string(id * 100000 + i);
            if (!text || expected != text)
                ++mismatches;
            const char *printed = LiSprintf("%d:%d", id, i);
            if (std::string(printed) != std::to_string(id) + ":" + std::to_string(i))
                ++mismatches;
            const char *version = nullptr;
            LiVersionToString(id ? 0x07040300 : 0x07041205, &version);
            if (std::strcmp(version, id ? "7.4r" : "7.4.1.5b") != 0)
                ++mismatches;
            if (std::strlen(LiTimeGetString(id * 86400.0)) != 25)
                ++mismatches;
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(g_actions.load(), 2 * kRounds);
    file.value.ptr = nullptr;
    ASSERT_EQ(LiControlSet(0x10002, &file), 0u);
    // Every diagnostic line arrived whole.
    std::rewind(out);
    char line[256];
    int lines = 0;
    while (std::fgets(line, sizeof line, out)) {
        ++lines;
        EXPECT_EQ(std::strncmp(line, "DEBUG:  Module 1, diagnostic code 100 [ \"thread\" ", 48), 0) << line;
    }
    EXPECT_EQ(lines, 2 * kRounds);
    std::fclose(out);
}

// From the application's LiThreadBegin to its LiThreadEnd the kit runs
// multithreaded: a list shared by two threads hands no record out twice, a
// worker reads the copies of the contexts it made, and the calls that only
// the application thread makes while no other thread uses the kit answer
// 0x20000022 with diagnostic 893 naming them.
TEST_F(KitTest, TheApplicationsOwnThreadsRunTheKitMultithreaded)
{
    RecordDiagnostics();
    static int main = 1, copy = 2;
    ASSERT_EQ(LiContextRegister(
                  60, &main,
                  [](void *, void **out) -> LtStatus {
                      *out = &copy;
                      return 0;
                  },
                  [](void *) -> LtStatus { return 0; }, nullptr),
              0u);
    RlFreeList *shared = LiFreeListCreate(0x10100, 16);
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(RlKitMultithreaded());
    ASSERT_EQ(LiThreadBegin(), 0u);
    ASSERT_EQ(LiThreadBegin(), 0u);
    EXPECT_TRUE(RlKitMultithreaded());
    struct Refused
    {
        const char *name;
        LtNat32 code;
        LtStatus (*call)();
    };
    const Refused lifecycle[] = {
        {"LiSystemStart", 0x104D6, LiSystemStart},
        {"LiSystemUpdate", 0x104D2, LiSystemUpdate},
        {"LiSystemPurge", 0x104D4, LiSystemPurge},
        {"LiSystemGarbageCollect", 0x104D3, LiSystemGarbageCollect},
        {"LiInstallModule", 0x104D1, [] { return LiInstallModule(LiEntryMemory); }},
        {"LiSystemTerminate", 0x104D5, LiSystemTerminate},
    };
    for (const Refused &r : lifecycle) {
        Recorded().clear();
        EXPECT_EQ(r.call(), 0x20000022u) << r.name;
        auto told = RecordedWith(kApplicationThreadMessage);
        ASSERT_EQ(told.size(), 1u) << r.name;
        EXPECT_EQ(told[0].status, 0x20000022u);
        EXPECT_EQ(static_cast<LtNat32>(told[0].arguments[0].value.i32), r.code) << r.name;
    }
    // A callback change still stands while other threads use the kit, and
    // the update that follows it is left out without a word: a farm's
    // workers set their relays so, and a diagnostic from their threads
    // would reach the application where it does not expect one.
    constexpr LtNat32 kProgressSlot = 0x1000C;
    const LtFunc before = LiCallBackGet(kProgressSlot);
    auto progress = reinterpret_cast<LtFunc>(+[](LtNat32, LtNat32) -> LtStatus { return 0; });
    Recorded().clear();
    EXPECT_EQ(LiCallBackSet(kProgressSlot, progress), 0u);
    EXPECT_EQ(LiCallBackGet(kProgressSlot), progress);
    EXPECT_TRUE(RecordedWith(kApplicationThreadMessage).empty());
    LtStatus workerSet = 1;
    std::thread setter([&] { workerSet = LiCallBackSet(kProgressSlot, before); });
    setter.join();
    EXPECT_EQ(workerSet, 0u);
    EXPECT_EQ(LiCallBackGet(kProgressSlot), before);
    EXPECT_TRUE(RecordedWith(kApplicationThreadMessage).empty());
    ASSERT_NE(g_rlRegistry, nullptr);
    constexpr int kRecords = 64, kRounds = 2000;
    std::atomic<int> twice{0};
    LtStatus workerBegin = 0, workerEnd = 0, workerPurge = 0, workerCopy = 1;
    void *workerContext = nullptr;
    auto work = [&](LtNat32 id) {
        for (int round = 0; round < kRounds; ++round) {
            LtNat32 *records[kRecords];
            for (LtNat32 *&r : records) {
                r = static_cast<LtNat32 *>(LiFreeListAllocate(shared));
                r[1] = id;
            }
            for (LtNat32 *r : records) {
                twice += r[1] != id;
                LiFreeListDeallocate(shared, r);
            }
        }
    };
    std::thread worker([&] {
        workerCopy = LiContextCopy();
        workerContext = LiContext(60);
        workerBegin = LiThreadBegin();
        workerEnd = LiThreadEnd();
        workerPurge = LiSystemPurge();
        work(2);
        LiContextDestroy();
    });
    work(1);
    worker.join();
    EXPECT_EQ(twice.load(), 0);
    EXPECT_EQ(RlFreeListRecordsInUse(shared), 0u);
    EXPECT_EQ(workerCopy, 0u);
    EXPECT_EQ(workerContext, &copy);
    EXPECT_EQ(LiContext(60), &main);
    EXPECT_EQ(workerBegin, 0x20000022u);
    EXPECT_EQ(workerEnd, 0x20000022u);
    EXPECT_EQ(workerPurge, 0x20000022u);
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_TRUE(RlKitMultithreaded());
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_FALSE(RlKitMultithreaded());
    // One end too many changes nothing.
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_FALSE(RlKitMultithreaded());
    Recorded().clear();
    EXPECT_EQ(LiSystemPurge(), 0u);
    EXPECT_TRUE(RecordedWith(kApplicationThreadMessage).empty());
    EXPECT_EQ(LiFreeListDestroy(shared), 0u);
    EXPECT_EQ(LiContextUnregister(60), 0u);
}
