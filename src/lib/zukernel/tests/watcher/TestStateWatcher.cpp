// State watchers over the real lock table: nested writes on one target,
// refused changes of target, revoked writes, what a watcher hears through
// its parts, element and event watches, and its destruction mid-write.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KernelTestState.h"
#include "RecordingNotify.h"
#include "TestElements.h"
#include "scene/LcOaGroup.h"
#include "watcher/LcOpStateWatcher.h"
#include "watcher/LcOpWatcherAutoWrite.h"

namespace
{

using Log = std::vector<std::string>;

// Records the part and element notifications it gets as text in a log that several watchers can
// share, so a test can compare contents and order at once. Masks print in decimal: parts 0x100
// with access 3 from "viewer" reads "viewer Notify 256 3". The log is borrowed and must outlive
// the watcher, so the tests declare it first.
class LoggingWatcher : public LcOpStateWatcher
{
public:
    LoggingWatcher(const char *name, Log *log) : m_name(name), m_log(log) {}
    void Notify(unsigned parts, Access access) override
    {
        m_log->push_back(m_name + " Notify " + std::to_string(parts) + " " + std::to_string((int)access));
        if (m_on_notify)
            m_on_notify();
    }
    void NotifyElement(const LcOpElementClass *c, unsigned parts, Access access) override
    {
        m_log->push_back(m_name + " NotifyElement " + c->GetName() + " " + std::to_string(parts) + " " +
                         std::to_string((int)access));
    }

    std::string m_name;
    Log *m_log;
    // Runs inside Notify, after the entry is logged, so a test can act in the middle of an update.
    // Empty means nothing extra happens.
    std::function<void()> m_on_notify;
};

TEST(StateWatcher, NestedWritesOnOneTargetLockAndPostOnce)
{
    KernelTestState state;
    Log log;
    LoggingWatcher viewer("viewer", &log), writer("writer", &log);
    viewer.BeginWatch(&state, 0x100u);
    // These two locks let the viewer hear a write open and close as well as its update. That is
    // why one write gives three entries below: 3 at the start, then 0 and 4 at the end.
    state.Lock(0x100u, LcOpState::eACCESS_BEGIN_WRITE, &viewer);
    state.Lock(0x100u, LcOpState::eACCESS_END_WRITE, &viewer);
    writer.BeginNoWatch(&state);
    ASSERT_EQ(writer.BeginWrite(0x100u), 1);
    ASSERT_EQ(writer.BeginWrite(0x100u), 1);
    EXPECT_EQ(writer.GetWriteCount(), 2);
    // The refusal must not change the count, or the two EndWrite calls below would no longer match
    // the two successful BeginWrite calls.
    EXPECT_EQ(writer.BeginWrite(0x200u), 0) << "a change of target is refused";
    EXPECT_TRUE(writer.IsWriteLocked()) << "and the open write stays";
    writer.EndWrite(1);
    EXPECT_EQ(log, (Log{"viewer Notify 256 3"})) << "the inner EndWrite only counts down";
    writer.EndWrite(1);
    EXPECT_EQ(log, (Log{"viewer Notify 256 3", "viewer Notify 256 0", "viewer Notify 256 4"}));
    EXPECT_FALSE(writer.IsWriteLocked());
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);
    writer.EndWrite(1);
    EXPECT_EQ(log.size(), 3u) << "EndWrite without a write does nothing";
}

TEST(StateWatcher, AWriteFromItsOwnUpdateIsRefused)
{
    KernelTestState state;
    Log log;
    LoggingWatcher viewer("viewer", &log), writer("writer", &log);
    viewer.BeginWatch(&state, 0x2u);
    writer.BeginNoWatch(&state);
    // Starts at -1 so that a callback that never ran cannot pass for a refusal, which is 0.
    int nested = -1;
    viewer.m_on_notify = [&] { nested = writer.BeginWrite(0x2u); };
    ASSERT_EQ(writer.BeginWrite(0x2u), 1);
    // The update is posted from here, so the callback asks for the part while the writer is still
    // finishing its own write on it.
    writer.EndWrite(1);
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(writer.IsWriteLocked());
}

TEST(StateWatcher, NodeWritesTakeOneNodeLock)
{
    KernelTestState state;
    Log log;
    LcOaGroup *node = new LcOaGroup;
    node->Ref();
    LoggingWatcher writer("writer", &log);
    writer.BeginNoWatch(&state);
    {
        LcOpWatcherAutoWrite write(&writer, node, 0x200000u);
        ASSERT_TRUE(write.IsLocked());
        LcOpLock *lock = write;
        EXPECT_EQ(lock->GetLockType(), LcOpState::eLOCK_NODE);
        EXPECT_EQ(lock->GetObject(), node);
        EXPECT_EQ(state.Table().GetNumHeldLocks(), 1);
    }
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);
    node->Unref();
}

TEST(StateWatcher, ARevokedWritePostsNothing)
{
    KernelTestState state;
    Log log;
    LoggingWatcher viewer("viewer", &log), writer("writer", &log);
    viewer.BeginWatch(&state, 0x4u);
    writer.BeginNoWatch(&state);
    ASSERT_EQ(writer.BeginWrite(0x4u), 1);
    // A write taken directly on the table for the same part revokes the writer's lock, which shows
    // before the writer calls EndWrite.
    LcOpLock *kernel = state.Table().LockWrite(0x4u, 1);
    EXPECT_FALSE(writer.IsWriteLocked());
    // Still brings the count back to 0, but with the lock gone there is no update for the viewer
    // to hear.
    writer.EndWrite(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(writer.GetWriteCount(), 0);
    // No watcher owns this lock, so the test releases it.
    state.Unlock(kernel);
}

TEST(StateWatcher, DestroyedMidWriteReleasesEverythingSilently)
{
    KernelTestState state;
    Log log;
    LoggingWatcher viewer("viewer", &log);
    viewer.BeginWatch(&state, 0x10u);
    {
        LoggingWatcher writer("writer", &log);
        writer.BeginWatch(&state, 0x20u);
        writer.AddWatch(TestCounterElement::GetClass());
        ASSERT_EQ(writer.BeginWrite(0x10u), 1);
        // One watch for the viewer's part, one for the writer's part and one for its element class
        // make 3. The open write is not among them, and only the viewer's watch remains after the
        // block.
        EXPECT_EQ(state.Table().GetNumWatchLocks(), 3);
    }
    EXPECT_TRUE(log.empty()) << "no update posted";
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);
    EXPECT_EQ(state.Table().GetNumWatchLocks(), 1);
}

TEST(StateWatcher, ElementWatchesByKindOfClass)
{
    KernelTestState state;
    Log log;
    LoggingWatcher watcher("w", &log);
    RecordingNotify writer("writer", &log);
    // A mask of 0 adds no watch lock, so the count of 2 below comes from the two AddWatch calls
    // alone.
    watcher.BeginWatch(&state, 0);
    watcher.AddWatch(TestShadowElement::GetClass());
    watcher.AddWatch(TestCounterElement::GetClass());
    ASSERT_EQ(state.Table().GetNumWatchLocks(), 2);

    // The shadow element is heard through its part, as Notify with 0x200000 (2097152), while the
    // counter has no part and arrives through NotifyElement with parts 0.
    const struct
    {
        const char *what;
        std::function<LcOpLock *()> lock;
        Log told;
    } cases[] = {
        {"a parts write on the shadow part",
         [&] { return state.Lock(0x200000u, LcOpState::eACCESS_WRITE, &writer); },
         {"w Notify 2097152 0"}},
        {"an element write on the counter",
         [&] { return state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_WRITE, &writer, 0); },
         {"w NotifyElement TestCounterElement 0 0"}},
        {"an element write on another class without a part",
         [&] { return state.Lock(TestListElement::GetClass(), LcOpState::eACCESS_WRITE, &writer, 0); },
         {}},
        {"a kernel write on every part",
         [&] { return state.Table().LockWrite(0x3FFF8F37u, 0); },
         {"w Notify 2097152 0"}},
    };
    for (const auto &c : cases) {
        log.clear();
        LcOpLock *lock = c.lock();
        ASSERT_NE(lock, nullptr) << c.what;
        // Every case passes the same wide mask, so the differences in the log come from the lock
        // and the watches. The kernel write covers many parts, yet the watcher is told just the
        // one it watches.
        state.Update(lock, (LcOpState::Part)0x3FFF8F37u);
        state.Unlock(lock);
        EXPECT_EQ(log, c.told) << c.what;
    }
    watcher.EndWatch();
    EXPECT_EQ(state.Table().GetNumWatchLocks(), 0);
    EXPECT_EQ(watcher.GetState(), nullptr);
}

} // namespace
