// Two threads, each with a session of its own, at once: the application
// thread stores its session while a worker is refused the storing of its
// own; under ThreadSanitizer the free lists, hash tables and contexts they
// share raise no race.
#include "../../lirlaio/tests/CallerStore.h"
#include "SessionStoreFixture.h"
#include "sn_entty.h"
#include "sn_sess.h"
#include "sn_store.h"

#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{

constexpr int kWrites = 20;

class SessionThreads : public SessionStoreTest
{
protected:
    void SetUp() override
    {
        SessionStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        SetVersion(GetParam());
    }
    // A session with a few folders of its own below its tree.
    static LtEntity MakeSession(const char *name)
    {
        LtEntity session = RlSessionCreate(name, nullptr);
        EXPECT_NE(session, nullptr);
        RlSessionRecord *r = RlSessionRecordOf(session);
        r->bounds[3] = 10;
        r->flags |= 0x1;
        return session;
    }
    static Bytes Written(LtEntity session, LtStatus *status)
    {
        CallerStore store;
        *status = LiEntityWrite(session, &store, StoreWrite, 0);
        return store.bytes;
    }
    // What a stored session reads back as: its name, flags and bounds (the
    // object stream's seed words differ from write to write).
    static std::string ReadBack(const Bytes &bytes)
    {
        CallerStore store;
        store.bytes = bytes;
        LtEntity back = LiEntityRead(&store, StoreRead, 0);
        RlSessionRecord *r = back ? RlSessionRecordOf(back) : nullptr;
        if (!r)
            return "(nothing)";
        std::string text = std::string(RlEntityGetName(back)) + " " + std::to_string(r->flags) + " " +
                           std::to_string(r->bounds[3]);
        LiEntityDestroy(back);
        return text;
    }
};

// The application thread writes its session twenty times while a worker,
// in contexts of its own, asks twenty times to write the other session and
// uses the free lists and hash tables the writes use: each of the
// application's writes gives the bytes of a write made alone, and each of
// the worker's is refused with 0x20000022 and writes nothing, since storing
// a tree replaces kit-wide callbacks and object-type functions for its
// length.
TEST_P(SessionThreads, TheApplicationWritesItsSessionWhileAWorkerIsRefusedItsOwn)
{
    LtEntity sessions[2] = {MakeSession("first"), MakeSession("second")};
    ASSERT_NE(sessions[0], nullptr);
    ASSERT_NE(sessions[1], nullptr);
    std::string expected[2];
    for (int i = 0; i < 2; ++i) {
        LtStatus status = 1;
        expected[i] = ReadBack(Written(sessions[i], &status));
        ASSERT_EQ(status, 0u);
        ASSERT_EQ(expected[i], std::string(i ? "second" : "first") + " 1 10.000000");
    }
    int same = 0, failed = 0, refused = 0, empty = 0, tablesWrong = 0;
    LtStatus copied = 1, dropped = 1;
    ASSERT_EQ(LiThreadBegin(), 0u);
    // The worker copies the contexts while the application waits for it,
    // as a farm's workers do when they start.
    std::promise<void> ready;
    std::thread worker([&] {
        copied = LiContextCopy();
        ready.set_value();
        for (int n = 0; n < kWrites; ++n) {
            LtStatus status = 0;
            Bytes bytes = Written(sessions[1], &status);
            refused += status == 0x20000022;
            empty += bytes.empty();
            // A render's worker keeps records in tables of its own.
            RlHashTable *table = LiHashTableCreate(31);
            for (LtNat32 key = 1; key <= 200; ++key)
                LiHashTableStoreRecord(table, key, &sessions[1]);
            for (LtNat32 key = 1; key <= 200; ++key)
                tablesWrong += LiHashTableExtractRecord(table, key) != &sessions[1];
            LiHashTableDestroy(table);
        }
        dropped = LiContextDestroy();
    });
    ready.get_future().wait();
    for (int n = 0; n < kWrites; ++n) {
        LtStatus status = 1;
        Bytes bytes = Written(sessions[0], &status);
        failed += status != 0;
        same += ReadBack(bytes) == expected[0];
    }
    worker.join();
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(same, kWrites);
    EXPECT_EQ(refused, kWrites);
    EXPECT_EQ(empty, kWrites);
    EXPECT_EQ(tablesWrong, 0);
    // Back on the application thread alone, the other session writes as
    // before.
    LtStatus status = 1;
    EXPECT_EQ(ReadBack(Written(sessions[1], &status)), expected[1]);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(LiEntityDestroy(sessions[0]), 0u);
    EXPECT_EQ(LiEntityDestroy(sessions[1]), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, SessionThreads, ::testing::Values(0x07040300u, 0x07000300u));

} // namespace
