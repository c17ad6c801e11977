// The lock-and-notify protocol over the real lock table: request rules,
// conflicts and their revoke order, notification order and reach, edit
// brackets, nesting, and handles that are no longer valid.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KernelTestState.h"
#include "RecordingNotify.h"
#include "TestElements.h"
#include "TkTestPostCapture.h"
#include "error/LcUError.h"
#include "scene/LcOaGroup.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpStateEvent.h"

namespace
{

using Log = std::vector<std::string>;

// Instances all carry the same name, so a test that tells two of them apart relies on the lock
// table comparing the objects themselves.
class TestEvent : public LcOpStateEvent
{
public:
    TestEvent() : LcOpStateEvent("TestEvent") {}
};

// Owns two real scene nodes for node locks.
struct Nodes
{
    // Takes one reference on each node, which the destructor gives back, so both stay alive as
    // long as this struct does.
    Nodes()
    {
        a = new LcOaGroup;
        a->Ref();
        b = new LcOaGroup;
        b->Ref();
    }
    ~Nodes()
    {
        a->Unref();
        b->Unref();
    }
    LcOaGroup *a;
    LcOaGroup *b;
};

TEST(LockTable, ReadersShareAndWritersRevokeWatchersButNotAutoLocks)
{
    KernelTestState state;
    Log log;
    // Each notify object writes its name and the call it received to the shared log, so the log
    // shows the order across all of them.
    RecordingNotify r1("r1", &log), r2("r2", &log), w("w", &log);
    r1.m_lock = state.Lock(0x2u, LcOpState::eACCESS_READ, &r1);
    r2.m_lock = state.Lock(0x2u, LcOpState::eACCESS_READ, &r2);
    ASSERT_NE(r1.m_lock, nullptr);
    ASSERT_NE(r2.m_lock, nullptr) << "a read beside a read";
    EXPECT_TRUE(log.empty());

    w.m_lock = state.Lock(0x2u, LcOpState::eACCESS_WRITE, &w);
    ASSERT_NE(w.m_lock, nullptr);
    // Each holder is asked and revoked before the next one is asked; the questions are not
    // gathered first. The refusal test below depends on this order.
    EXPECT_EQ(log, (Log{"r2 RevokeOk", "r2 Revoke", "r1 RevokeOk", "r1 Revoke"})) << "newest holder first";
    // Being revoked clears the holder's m_lock, so a holder can tell from its own field that the
    // lock is gone.
    EXPECT_EQ(r1.m_lock, nullptr);
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 1);
    state.Unlock(w.m_lock);

    LcOpAutoLock autoLock(&state, 0x2u);
    ASSERT_TRUE(autoLock.IsLocked());
    log.clear();
    EXPECT_EQ(state.Lock(0x2u, LcOpState::eACCESS_WRITE, &w), nullptr) << "an auto lock never gives up";
    // Reads share with reads, so refusing this one shows that an auto lock made without naming an
    // access holds the part for writing.
    EXPECT_EQ(state.Lock(0x2u, LcOpState::eACCESS_READ, &w), nullptr);
    EXPECT_TRUE(autoLock.IsLocked());
    EXPECT_NE(state.Lock(0x4u, LcOpState::eACCESS_WRITE, &w), nullptr) << "another part does not conflict";
}

TEST(LockTable, ARefusalLeavesEarlierRevocationsRevoked)
{
    KernelTestState state;
    Log log;
    // The last argument is the answer to RevokeOk: 1 agrees to give the lock up, 0 refuses.
    RecordingNotify old("old", &log, 1), keeper("keeper", &log, 0), young("young", &log, 1), w("w", &log);
    old.m_lock = state.Lock(0x10u, LcOpState::eACCESS_READ, &old);
    keeper.m_lock = state.Lock(0x10u, LcOpState::eACCESS_READ, &keeper);
    young.m_lock = state.Lock(0x10u, LcOpState::eACCESS_READ, &young);
    EXPECT_EQ(state.Lock(0x10u, LcOpState::eACCESS_WRITE, &w), nullptr);
    // The walk goes from newest to oldest: young agrees and loses its lock, keeper refuses and
    // ends the walk, so old is never asked. The write fails, yet young does not get its lock back.
    EXPECT_EQ(log, (Log{"young RevokeOk", "young Revoke", "keeper RevokeOk"}));
    EXPECT_EQ(young.m_lock, nullptr);
    EXPECT_NE(keeper.m_lock, nullptr);
    // What remains is old, which was not reached, and keeper, which refused.
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 2);

    // The kernel's forced write takes them without asking.
    log.clear();
    // With a second argument of 1 the holders get Revoke with no RevokeOk before it, so even
    // keeper, which would answer no, loses its lock.
    LcOpLock *kernel = state.Table().LockWrite(0x10u, 1);
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(log, (Log{"keeper Revoke", "old Revoke"}));
    // A kernel lock has no holder to ask: anyone conflicting is refused.
    EXPECT_EQ(state.Lock(0x10u, LcOpState::eACCESS_READ, &w), nullptr);
    state.Unlock(kernel);
}

TEST(LockTable, RequestRulesByKind)
{
    KernelTestState state;
    Nodes nodes;
    Log log;
    RecordingNotify n("n", &log);
    TestEvent event;
    const LcOaNode *node = nodes.a;
    // This is a group's address under the fragment type. It serves to identify an object and must
    // not be read through as a fragment.
    const LcOaFragment *fragment = reinterpret_cast<const LcOaFragment *>(nodes.b);
    // The request is stored as a function so that it runs in the loop, one row at a time, and not
    // while the table is being built. The lambdas capture by reference, so the locals above must
    // outlive the table.
    struct Case
    {
        const char *what;
        std::function<LcOpLock *()> request;
        bool granted;
    };
    // A write with a notify object may name one part: 0x100 is a single bit, while 0x300 is 0x100
    // and 0x200 and is refused. The undo bit 0x1000 and redo bit 0x2000 are left out of that
    // count, so 0x3400 leaves just 0x400 and is granted. Reads, watches and kernel writes may name
    // several parts.
    const Case cases[] = {
        {"notified write on one part", [&] { return state.Lock(0x100u, LcOpState::eACCESS_WRITE, &n); },
         true},
        {"notified write on two parts", [&] { return state.Lock(0x300u, LcOpState::eACCESS_WRITE, &n); },
         false},
        {"notified write on part 17", [&] { return state.Lock(0x20000u, LcOpState::eACCESS_WRITE, &n); },
         false},
        {"notified write on part 15", [&] { return state.Lock(0x8000u, LcOpState::eACCESS_WRITE, &n); },
         false},
        {"undo and redo bits do not count", [&] { return state.Lock(0x3400u, LcOpState::eACCESS_WRITE, &n); },
         true},
        {"two parts to read", [&] { return state.Lock(0x300u, LcOpState::eACCESS_READ, &n); }, true},
        {"kernel write on many parts", [&] { return state.Table().LockWrite(0x3FFF8F37u, 0); }, true},
        {"no notify object", [&] { return state.Lock(0x1u, LcOpState::eACCESS_READ, nullptr); }, false},
        {"access 5", [&] { return state.Lock(0x1u, (LcOpState::Access)5, &n); }, false},
        {"node lock on the selection",
         [&] { return state.Lock(node, 0x40000u, LcOpState::eACCESS_WRITE, &n); }, false},
        {"node lock on overrides", [&] { return state.Lock(node, 0x200000u, LcOpState::eACCESS_WRITE, &n); },
         true},
        {"node watch on node parts",
         [&] { return state.Lock(node, 0x18100000u, LcOpState::eACCESS_NOTIFY, &n); }, true},
        {"fragment lock on a node part",
         [&] { return state.Lock(fragment, 0x200000u, LcOpState::eACCESS_WRITE, &n); }, false},
        {"fragment lock on material",
         [&] { return state.Lock(fragment, 0x1000000u, LcOpState::eACCESS_WRITE, &n); }, true},
        {"missing node",
         [&] { return state.Lock((const LcOaNode *)nullptr, 0x200000u, LcOpState::eACCESS_READ, &n); },
         false},
        {"missing event",
         [&] { return state.Lock((const LcOpStateEvent *)nullptr, LcOpState::eACCESS_WRITE, &n); }, false},
        {"event write", [&] { return state.Lock(&event, LcOpState::eACCESS_WRITE, &n); }, true},
        {"missing class",
         [&] { return state.Lock((const LcOpElementClass *)nullptr, LcOpState::eACCESS_WRITE, &n, 0); },
         false},
        {"class with an extra part",
         [&] { return state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_WRITE, &n, 0x4u); },
         false},
        {"class with the undo bit",
         [&] { return state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_WRITE, &n, 0x1000u); },
         true},
    };
    for (const Case &c : cases) {
        LcOpLock *lock = c.request();
        EXPECT_EQ(lock != nullptr, c.granted) << c.what;
        // A refusal returns null, so there is nothing to release. A granted lock must go before
        // the next row: the first row's 0x100 is also in the kernel row's mask and would otherwise
        // still be held there.
        if (lock)
            state.Unlock(lock);
    }
}

TEST(LockTable, StoredMasksAndKinds)
{
    KernelTestState state;
    Log log;
    RecordingNotify n("n", &log);
    // A shadow class locked as parts becomes a parts lock on its part.
    LcOpLock *shadow = state.Lock(TestShadowElement::GetClass(), LcOpState::eACCESS_WRITE, &n, 0x1000u);
    ASSERT_NE(shadow, nullptr);
    // As a parts lock without an object, it conflicts with locks on the same part of whichever
    // node, which an element lock naming its class would not show here.
    EXPECT_EQ(shadow->GetLockType(), LcOpState::eLOCK_PARTS);
    EXPECT_EQ(shadow->GetObject(), nullptr);
    // The request passed just 0x1000; the stored 0x200000 is the part that belongs to the class.
    EXPECT_EQ(shadow->GetParts(), 0x200000u) << "the undo bit is not stored";
    state.Unlock(shadow);
    // A class locked as parts that is no shadow stays an element lock with its part.
    LcOpLock *view = state.Lock(TestViewElement::GetClass(), LcOpState::eACCESS_WRITE, &n, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetLockType(), LcOpState::eLOCK_ELEMENT);
    // Unlike the shadow class above, the lock keeps the class as its object and carries the
    // class's part besides.
    EXPECT_EQ(view->GetObject(), TestViewElement::GetClass());
    EXPECT_EQ(view->GetParts(), (unsigned)TestViewElement::kClassPart);
    state.Unlock(view);
    // Element locks on a class without a part have an empty mask: they never conflict.
    RecordingNotify m("m", &log);
    // Two writers hold the same class at once here. Conflicts are found by shared part bits, and
    // with an empty mask there are none to share, so such a lock does not keep a second writer
    // out.
    LcOpLock *c1 = state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_WRITE, &n, 0);
    LcOpLock *c2 = state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_WRITE, &m, 0);
    EXPECT_NE(c1, nullptr);
    EXPECT_NE(c2, nullptr);
    // Neither holder was even asked to give way.
    EXPECT_TRUE(log.empty());
}

TEST(LockTable, NodeLocksConflictOnlyOnTheSameNodeOrWithoutObject)
{
    KernelTestState state;
    Nodes nodes;
    Log log;
    RecordingNotify holder("holder", &log), other("other", &log);
    // Two locks conflict when they share a part and either name the same object or one of them
    // names none. The three requests below try another node, no object and the same node against
    // this holder.
    holder.m_lock = state.Lock(nodes.a, 0x200000u, LcOpState::eACCESS_WRITE, &holder);
    ASSERT_NE(holder.m_lock, nullptr);
    LcOpLock *b = state.Lock(nodes.b, 0x200000u, LcOpState::eACCESS_WRITE, &other);
    EXPECT_NE(b, nullptr) << "another node";
    EXPECT_TRUE(log.empty());
    state.Unlock(b);
    LcOpLock *parts = state.Lock(0x200000u, LcOpState::eACCESS_WRITE, &other);
    EXPECT_NE(parts, nullptr) << "a parts lock names no object: it conflicts";
    EXPECT_EQ(log, (Log{"holder RevokeOk", "holder Revoke"}));
    EXPECT_EQ(holder.m_lock, nullptr);
    state.Unlock(parts);
    log.clear();
    // The holder just reads this time, and a write on the same node still makes it give way.
    holder.m_lock = state.Lock(nodes.a, 0x200000u, LcOpState::eACCESS_READ, &holder);
    LcOpLock *same = state.Lock(nodes.a, 0x200000u, LcOpState::eACCESS_WRITE, &other);
    EXPECT_NE(same, nullptr);
    EXPECT_EQ(log, (Log{"holder RevokeOk", "holder Revoke"})) << "the same node";
}

TEST(LockTable, WatchersAreToldInOrderTakenAndNeverOfTheirOwnChange)
{
    KernelTestState state;
    Log log;
    RecordingNotify a("a", &log), b("b", &log), c("c", &log), writer("writer", &log), deaf("deaf", &log);
    // The watches are taken in the order c, a, deaf, writer, b, and that order, not the names,
    // decides who is told first.
    state.Lock(0x300u, LcOpState::eACCESS_NOTIFY, &c);
    state.Lock(0x100u, LcOpState::eACCESS_NOTIFY, &a);
    state.Lock(0x400u, LcOpState::eACCESS_NOTIFY, &deaf);
    // The writer watches the very part it is about to change. Its absence from the log shows that
    // a change is not reported back to the notify object whose lock made it.
    state.Lock(0x100u, LcOpState::eACCESS_NOTIFY, &writer);
    state.Lock(0x100u | 0x1u, LcOpState::eACCESS_NOTIFY, &b);
    // One notify object may hold several watches; a is told once for its begin watch and once for
    // its plain one.
    state.Lock(0x100u, LcOpState::eACCESS_BEGIN_WRITE, &a);
    state.Lock(0x100u, LcOpState::eACCESS_END_WRITE, &b);

    LcOpLock *lock = state.Lock(0x100u, LcOpState::eACCESS_WRITE, &writer);
    ASSERT_NE(lock, nullptr);
    state.Update(lock, LcOpState::ePART_CURRENT_VIEW);
    state.Unlock(lock);
    // The last number is the kind of watch: 3 begin write, 0 change, 4 end write. The mask is the
    // overlap of what was posted and what is watched, so c, watching 0x300, hears 0x100. The watch
    // on 0x400 overlaps nothing and stays silent.
    EXPECT_EQ(log, (Log{"a Notify 0x100 3", "c Notify 0x100 0", "a Notify 0x100 0", "b Notify 0x100 0",
                        "b Notify 0x100 4"}));
}

TEST(LockTable, AutoLockOnAViewClassPostsItsPartWhileStillHeld)
{
    KernelTestState state;
    Log log;
    RecordingNotify viewer("viewer", &log);
    state.Lock(0x40000000u, LcOpState::eACCESS_NOTIFY, &viewer);
    state.Lock(0x40000000u, LcOpState::eACCESS_END_WRITE, &viewer);
    {
        // No Update call is made in this block: the auto lock posts the class's part itself. The
        // inner scope ends the lock before the log is checked.
        LcOpAutoLock lock(TestViewElement::GetClass(), &state, 0);
        ASSERT_TRUE(lock.IsLocked());
        EXPECT_EQ(lock.GetParts(), 0x40000000u);
        // Edit takes the lock as well as the state, so the element is reached for writing by way
        // of the lock that covers it.
        ASSERT_NE(TestViewElement::Edit(&state, lock), nullptr);
        TestViewElement::Edit(&state, lock)->m_value = 2.5;
    }
    // The change (0) arrives before the end of the write (4), so the lock was still held when the
    // part was posted.
    EXPECT_EQ(log, (Log{"viewer Notify 0x40000000 0", "viewer Notify 0x40000000 4"}));
    ASSERT_NE(TestViewElement::Get(&state), nullptr);
    EXPECT_EQ(TestViewElement::Get(&state)->m_value, 2.5);
}

TEST(LockTable, ObjectWatchesHearOnlyOfTheirObject)
{
    KernelTestState state;
    Nodes nodes;
    // Both events have the same name, so the event rows below can tell them apart just by object.
    TestEvent e1, e2;
    Log log;
    RecordingNotify onA("onA", &log), onB("onB", &log), onE1("onE1", &log), counter("counter", &log),
        parts("parts", &log), writer("writer", &log);
    state.Lock(nodes.a, 0x200000u, LcOpState::eACCESS_NOTIFY, &onA);
    state.Lock(nodes.b, 0x200000u, LcOpState::eACCESS_NOTIFY, &onB);
    state.Lock(&e1, LcOpState::eACCESS_NOTIFY, &onE1);
    state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_NOTIFY, &counter, 0);
    // Watches parts alone: 0x200000, which the node row posts, and 0x80000000, the bit under which
    // events are reported.
    state.Lock(0x80200000u, LcOpState::eACCESS_NOTIFY, &parts);

    struct Case
    {
        const char *what;
        std::function<LcOpLock *()> lock;
        unsigned posted;
        Log told;
    };
    // An object watch hears of its own object and a parts watch of whatever overlaps its mask.
    // Writing node a tells onA and parts but not onB. Writing event 2 tells parts alone, since
    // onE1 watches the other event. The counter row posts 0x4, which is not in the mask
    // 0x80200000, so parts hears nothing.
    const Case cases[] = {
        {"node a",
         [&] { return state.Lock(nodes.a, 0x200000u, LcOpState::eACCESS_WRITE, &writer); },
         0x200000u,
         {"onA NotifyNode 0x200000 0", "parts Notify 0x200000 0"}},
        {"event 1",
         [&] { return state.Lock(&e1, LcOpState::eACCESS_WRITE, &writer); },
         0,
         {"onE1 NotifyEvent 0x0 0", "parts Notify 0x80000000 0"}},
        {"event 2",
         [&] { return state.Lock(&e2, LcOpState::eACCESS_WRITE, &writer); },
         0,
         {"parts Notify 0x80000000 0"}},
        {"counter class",
         [&] { return state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_WRITE, &writer, 0); },
         0x4u,
         {"counter NotifyElement TestCounterElement 0x0 0"}},
    };
    for (const Case &c : cases) {
        // Clearing the log first lets each row be compared with its own messages alone.
        log.clear();
        LcOpLock *lock = c.lock();
        ASSERT_NE(lock, nullptr) << c.what;
        state.Update(lock, (LcOpState::Part)c.posted);
        state.Unlock(lock);
        EXPECT_EQ(log, c.told) << c.what;
    }
}

TEST(LockTable, EditBracketsCoalesceEachWritersParts)
{
    KernelTestState state;
    Log log;
    RecordingNotify viewer("viewer", &log), a("a", &log), b("b", &log), counter("counter", &log);
    state.Lock(0xFFFu, LcOpState::eACCESS_NOTIFY, &viewer);
    // This begin watch is not told during the whole bracket: none of the logs below holds an entry
    // of kind 3.
    state.Lock(0xFFFu, LcOpState::eACCESS_BEGIN_WRITE, &viewer);
    state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_NOTIFY, &counter, 0);
    state.BeginEdit("Move");
    // The second BeginEdit nests in the first, so it takes two EndEdit calls to reach the final
    // delivery.
    state.BeginEdit("Inner");
    // Three writes by the same writer gather into one mask, 0x100 | 0x200 | 0x100 = 0x300, which
    // is later delivered as a single message.
    for (unsigned part : {0x100u, 0x200u, 0x100u}) {
        LcOpLock *lock = state.Lock(part, LcOpState::eACCESS_WRITE, &a);
        state.Update(lock, (LcOpState::Part)part);
        state.Unlock(lock);
    }
    // The log checked next holds this class's message and nothing from the three part writes,
    // which are still waiting.
    LcOpLock *c = state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_WRITE, &a, 0);
    state.Update(c, LcOpState::ePART_NONE);
    state.Unlock(c);
    EXPECT_EQ(log, (Log{"counter NotifyElement TestCounterElement 0x0 0"})) << "object watches at once";
    log.clear();
    // Another writer: what a wrote is delivered first, without telling a.
    state.Lock(0x2u, LcOpState::eACCESS_NOTIFY, &a);
    // Waiting parts belong to one writer at a time, so the change from a to b forces out the 0x300
    // that a left behind. The 0x2 written by b then starts a new wait.
    LcOpLock *lock = state.Lock(0x2u, LcOpState::eACCESS_WRITE, &b);
    state.Update(lock, LcOpState::ePART_BACKGROUND);
    state.Unlock(lock);
    EXPECT_EQ(log, (Log{"viewer Notify 0x300 0"}));
    log.clear();
    // Closes the inner bracket; the 0x2 stays pending because the outer one is still open.
    state.EndEdit();
    EXPECT_TRUE(log.empty()) << "only the outermost EndEdit delivers";
    state.EndEdit();
    // Here b is the writer, so a is an ordinary watcher and is told after viewer, whose watch is
    // older.
    EXPECT_EQ(log, (Log{"viewer Notify 0x2 0", "a Notify 0x2 0"}));
    // The front entry carries the name given to the outer BeginEdit, not the inner one.
    EXPECT_EQ(state.m_log.front(), "begin-edit Move");
    EXPECT_EQ(state.m_log.back(), "close");
}

TEST(LockTable, UndoAndRedoMarkWhatTheyPost)
{
    KernelTestState state;
    Log log;
    RecordingNotify viewer("viewer", &log), writer("writer", &log);
    state.Lock(0x4u, LcOpState::eACCESS_NOTIFY, &viewer);
    // The action adds a bit to the mask that watchers receive: doing leaves 0x4, undoing gives 0x4
    // | 0x1000 = 0x1004 and redoing 0x4 | 0x2000 = 0x2004. A watcher that tests for a part must
    // therefore mask the bits instead of comparing for equality.
    const struct
    {
        LcOpElementRWContext::Action action;
        const char *told;
    } cases[] = {{LcOpElementRWContext::eACTION_DO, "viewer Notify 0x4 0"},
                 {LcOpElementRWContext::eACTION_UNDO, "viewer Notify 0x1004 0"},
                 {LcOpElementRWContext::eACTION_REDO, "viewer Notify 0x2004 0"}};
    for (const auto &c : cases) {
        log.clear();
        state.Table().SetUndoAction(c.action);
        // Lives for one pass of the loop, so the lock is released before the next action is set.
        LcOpAutoLock lock(&state, 0x4u);
        ASSERT_TRUE(lock.IsLocked());
        state.Update(lock, LcOpState::ePART_HEADLIGHT);
        EXPECT_EQ(log, (Log{c.told}));
    }
    state.Table().SetUndoAction(LcOpElementRWContext::eACTION_DO);
}

TEST(LockTable, UndoRecordsFollowTheLocksThatCarryANotifyObject)
{
    KernelTestState state;
    Log log;
    RecordingNotify writer("writer", &log);
    // 0x1100 is the part 0x100 with the undo bit 0x1000. In a request that bit asks for a write
    // without undo, which the state logs as no-undo.
    LcOpLock *noUndo = state.Lock(0x1100u, LcOpState::eACCESS_WRITE, &writer);
    state.Unlock(noUndo);
    LcOpLock *shadow = state.Lock(0x200000u, LcOpState::eACCESS_WRITE, &writer);
    EXPECT_EQ(shadow->GetUndoClass(), TestShadowElement::GetClass()) << "the class of the lowest part";
    state.Unlock(shadow);
    // A kernel lock has no notify object, so it opens no undo record: it adds just a close to the
    // log, the second of the two that stand together.
    LcOpLock *kernel = state.Table().LockWrite(0x100u, 0);
    state.Unlock(kernel);
    // With undo switched off, a lock that carries a notify object is still recorded, but as
    // no-undo, although its request has no undo bit.
    state.Table().SetUndoOff(1);
    LcOpLock *off = state.Lock(TestCounterElement::GetClass(), LcOpState::eACCESS_WRITE, &writer, 0);
    state.Unlock(off);
    state.Table().SetUndoOff(0);
    // Two classes shadow the current view part: the one registered later,
    // the current view element, owns it.
    EXPECT_EQ(state.m_log,
              (std::vector<std::string>{"no-undo LcOpCurrentViewElement", "close", "undo TestShadowElement",
                                        "close", "close", "no-undo TestCounterElement", "close"}));
}

TEST(LockTable, RunawayNotificationIsCutAtTheDepthLimit)
{
    KernelTestState state;
    Log log;
    RecordingNotify echo("echo", &log), writer("writer", &log);
    state.Lock(0x10u, LcOpState::eACCESS_NOTIFY, &echo);
    state.Lock(0x20u, LcOpState::eACCESS_NOTIFY, &writer);
    // Each tells the other by writing back: an endless ping-pong.
    int depth = 0, deepest = 0;
    // Called again from inside Update through the callbacks below, so depth counts the writes now
    // on the stack and deepest keeps the highest count. A refused request skips both calls but
    // still lowers depth, which keeps the count balanced.
    auto write = [&](RecordingNotify *who, unsigned part) {
        ++depth;
        deepest = std::max(deepest, depth);
        LcOpLock *lock = state.Lock(part, LcOpState::eACCESS_WRITE, who);
        if (lock) {
            state.Update(lock, (LcOpState::Part)part);
            state.Unlock(lock);
        }
        --depth;
    };
    // A write to 0x10 tells echo, which writes 0x20; that tells writer, which writes 0x10 again.
    // Neither side ever stops by itself.
    echo.m_on_notify = [&] { write(&echo, 0x20u); };
    writer.m_on_notify = [&] { write(&writer, 0x10u); };
    // The handler is set by a static call and so outlasts this test unless it is removed. It must
    // be gone before other tests run, or their LcOpState errors would be compared with this text.
    LcUError::SetHandler(
        [](int, const LcUComponent *, int, const void *, const char *text) {
            EXPECT_STREQ(text, "Aborting infinite loop");
            return 1;
        },
        LcUError::eERROR, "LcOpState");
    write(&writer, 0x10u);
    LcUError::RemoveHandler(LcUError::eERROR, "LcOpState");
    EXPECT_EQ(deepest, LcOpLockTable::kMaxNotifyDepth) << "one write per delivery level, then cut";
    // The cut must unwind fully: a depth left above 0 would bring later deliveries closer to the
    // limit, and a lock left held would block other writers.
    EXPECT_EQ(state.Table().GetNotifyDepth(), 0);
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);
}

TEST(LockTable, AWatchReleasedWhileBeingToldIsOnlyMarked)
{
    KernelTestState state;
    Log log;
    RecordingNotify first("first", &log), second("second", &log), writer("writer", &log);
    first.m_lock = state.Lock(0x1u, LcOpState::eACCESS_NOTIFY, &first);
    second.m_lock = state.Lock(0x1u, LcOpState::eACCESS_NOTIFY, &second);
    // The first watcher releases the second's watch, then its own.
    first.m_on_notify = [&] {
        // The second watch is released before its turn in the delivery that is now running, so the
        // table must not go on to call it.
        state.Unlock(second.m_lock);
        // A watcher may release its own watch from inside its own callback, so the table has to
        // cope with losing the entry it is working on.
        state.Unlock(first.m_lock);
    };
    LcOpAutoLock lock(&state, 0x1u);
    state.Update(lock, LcOpState::ePART_SAVED_VIEWS);
    EXPECT_EQ(log, (Log{"first Notify 0x1 0"})) << "a released watch is not told";
    // Checked while the auto lock is still held: both watches are out of the count once Update has
    // returned, without waiting for the write to end.
    EXPECT_EQ(state.Table().GetNumWatchLocks(), 0);
}

// Watches of each kind are counted as they come and go, also while a
// delivery runs and across RevokeAll: a kind nobody watches any more is not
// told, and one watched again is.
TEST(LockTable, WatchesOfEachKindComeAndGoWhileTold)
{
    KernelTestState state;
    Log log;
    RecordingNotify a("a", &log), b("b", &log), c("c", &log), d("d", &log), e("e", &log);
    RecordingNotify writer("writer", &log);
    a.m_lock = state.Lock(0x1u, LcOpState::eACCESS_NOTIFY, &a);
    b.m_lock = state.Lock(0x1u, LcOpState::eACCESS_BEGIN_WRITE, &b);
    c.m_lock = state.Lock(0x1u, LcOpState::eACCESS_END_WRITE, &c);
    // Told of the change, a drops the begin and end watches and takes a
    // begin watch of its own for d.
    bool first = true;
    // Acts on the first change alone. On later writes it would otherwise release b and c again and
    // take one more begin watch for d.
    a.m_on_notify = [&] {
        if (!first)
            return;
        first = false;
        state.Unlock(b.m_lock);
        state.Unlock(c.m_lock);
        d.m_lock = state.Lock(0x1u, LcOpState::eACCESS_BEGIN_WRITE, &d);
    };
    // The fatal assertion returns from this lambda and not from the test, and it needs a function
    // returning void, as this one does.
    auto write = [&] {
        LcOpLock *lock = state.Lock(0x1u, LcOpState::eACCESS_WRITE, &writer);
        ASSERT_NE(lock, nullptr);
        state.Update(lock, LcOpState::ePART_SAVED_VIEWS);
        state.Unlock(lock);
    };
    write();
    // b was told of the begin before a dropped it. d took its begin watch after that point in the
    // write, so it hears nothing until the next one.
    EXPECT_EQ(log, (Log{"b Notify 0x1 3", "a Notify 0x1 0"})) << "c was released before the end";
    // The two left are a's own watch and the one taken for d.
    EXPECT_EQ(state.Table().GetNumWatchLocks(), 2);

    log.clear();
    write();
    EXPECT_EQ(log, (Log{"d Notify 0x1 3", "a Notify 0x1 0"}));

    log.clear();
    state.Table().RevokeAll();
    // RevokeAll goes from oldest to newest, the reverse of a conflict, and does not ask RevokeOk
    // first.
    EXPECT_EQ(log, (Log{"a Revoke", "d Revoke"}));
    EXPECT_EQ(state.Table().GetNumWatchLocks(), 0);
    log.clear();
    write();
    EXPECT_TRUE(log.empty());

    // The end kind lost its watcher c in the first write. If its count had gone wrong since then,
    // this new watch would be missed.
    e.m_lock = state.Lock(0x1u, LcOpState::eACCESS_END_WRITE, &e);
    write();
    EXPECT_EQ(log, (Log{"e Notify 0x1 4"}));
    EXPECT_EQ(state.Table().GetNumWatchLocks(), 1);
}

// 1,000 watchers of mixed kinds, parts and objects, some released on the
// way: each write tells exactly the ones it concerns, in the order taken.
TEST(LockTable, ManyWatchersOfMixedKindsAreToldInOrderTaken)
{
    KernelTestState state;
    Nodes nodes;
    Log log;
    const LcOpState::Access kinds[] = {LcOpState::eACCESS_NOTIFY, LcOpState::eACCESS_BEGIN_WRITE,
                                       LcOpState::eACCESS_END_WRITE};
    std::vector<std::unique_ptr<RecordingNotify>> watchers;
    std::vector<LcOpLock *> locks;
    for (int i = 0; i < 1000; ++i) {
        // The table is given plain pointers to the notify objects, so each one is allocated on its
        // own and keeps its address while the vector grows.
        watchers.push_back(std::make_unique<RecordingNotify>(("w" + std::to_string(i)).c_str(), &log));
        LcOpState::Access kind = kinds[i % 3];
        // The remainders by 3, 5 and 7 choose the kind, the part and node or parts, so the
        // combinations mix throughout the list. For example w1 is a begin watch on 0x1, w5 an end
        // watch on 0x2 and w7 a begin watch on the node.
        unsigned part = i % 5 == 0 ? 0x2u : 0x1u;
        if (i % 7 == 0)
            locks.push_back(state.Lock(nodes.a, 0x200000u, kind, watchers.back().get()));
        else
            locks.push_back(state.Lock(part, kind, watchers.back().get()));
        ASSERT_NE(locks.back(), nullptr) << i;
    }
    // Releases w0, w11 and so on up to w990, 91 watches spread over all kinds, which leaves gaps
    // that must not disturb the order of the rest.
    for (int i = 0; i < 1000; i += 11)
        state.Unlock(locks[(size_t)i]);

    RecordingNotify writer("writer", &log);
    LcOpLock *lock = state.Lock(0x1u, LcOpState::eACCESS_WRITE, &writer);
    ASSERT_NE(lock, nullptr);
    state.Update(lock, LcOpState::ePART_SAVED_VIEWS);
    state.Unlock(lock);

    Log expected;
    // Kinds are told one after the other, begin, change, end, and the order taken holds within
    // each kind.
    for (LcOpState::Access kind :
         {LcOpState::eACCESS_BEGIN_WRITE, LcOpState::eACCESS_NOTIFY, LcOpState::eACCESS_END_WRITE}) {
        for (int i = 0; i < 1000; ++i) {
            // Leaves out other kinds, released watches, those on 0x2 and those on the node. The
            // first one left is w1, giving "w1 Notify 0x1 3", followed by w4 and w13.
            if (kinds[i % 3] != kind || i % 11 == 0 || i % 5 == 0 || i % 7 == 0)
                continue;
            expected.push_back("w" + std::to_string(i) + " Notify 0x1 " + std::to_string((int)kind));
        }
    }
    EXPECT_EQ(log, expected);

    // A write on the node tells its node watches alone.
    log.clear();
    lock = state.Lock(nodes.a, 0x200000u, LcOpState::eACCESS_WRITE, &writer);
    ASSERT_NE(lock, nullptr);
    state.Update(lock, (LcOpState::Part)0x200000u);
    state.Unlock(lock);
    expected.clear();
    for (LcOpState::Access kind :
         {LcOpState::eACCESS_BEGIN_WRITE, LcOpState::eACCESS_NOTIFY, LcOpState::eACCESS_END_WRITE}) {
        for (int i = 0; i < 1000; ++i) {
            // The remainder by 5 plays no part here, since a node watch is on 0x200000 whatever
            // its number. The first entry is w7 with kind 3.
            if (kinds[i % 3] != kind || i % 11 == 0 || i % 7 != 0)
                continue;
            expected.push_back("w" + std::to_string(i) + " NotifyNode 0x200000 " + std::to_string((int)kind));
        }
    }
    EXPECT_EQ(log, expected);
}

// A handle kept after its lock is gone (revoked, released) names nothing,
// even once other clients have taken many locks since: with records whose
// memory comes back for new locks, the stale handle would otherwise release
// or update whichever client's lock now sits there.
TEST(LockTable, StaleHandlesAreIgnored)
{
    KernelTestState state;
    Log log;
    RecordingNotify viewer("viewer", &log), holder("holder", &log), w("w", &log);
    state.Lock(0x1u, LcOpState::eACCESS_NOTIFY, &viewer);
    holder.m_lock = state.Lock(0x1u, LcOpState::eACCESS_WRITE, &holder);
    // Copied before the revocation, because being revoked clears holder.m_lock and the old handle
    // would be lost.
    LcOpLock *stale = holder.m_lock;
    // The forced write takes the part from holder, which turns the copy above into a stale handle.
    LcOpLock *taken = state.Table().LockWrite(0x1u, 1);
    ASSERT_EQ(holder.m_lock, nullptr);
    state.Unlock(taken);
    // The repeated release is deliberate: the second call meets a handle whose lock has just gone
    // and must do nothing.
    state.Unlock(taken);
    LcOpLock *released = state.Lock(0x2u, LcOpState::eACCESS_READ, &w);
    state.Unlock(released);
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);

    // Other clients take locks, enough that freed records are used again.
    constexpr int kOthers = 64;
    std::vector<std::unique_ptr<RecordingNotify>> others;
    std::vector<LcOpLock *> locks;
    for (int i = 0; i < kOthers; ++i) {
        others.push_back(std::make_unique<RecordingNotify>("other", &log));
        // All of these are reads of one part, so they share it and none of them has to give way to
        // another.
        locks.push_back(state.Lock(0x4u, LcOpState::eACCESS_READ, others.back().get()));
        ASSERT_NE(locks.back(), nullptr);
    }
    log.clear();
    // The stale handles name nothing: every other client's lock survives.
    for (LcOpLock *old : {stale, taken, released}) {
        // The viewer watches the part posted here, so a stale handle taken for a live lock would
        // leave a message in the log.
        state.Update(old, LcOpState::ePART_SAVED_VIEWS);
        state.Unlock(old);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(state.Table().GetNumHeldLocks(), kOthers);
    // Asks about each handle as well as the total, so the count is known to be made up of these
    // very locks.
    for (LcOpLock *lock : locks)
        EXPECT_TRUE(state.Table().IsLocked(lock));
    for (LcOpLock *lock : locks)
        state.Unlock(lock);
    // The live handles still release normally after the stale ones were passed in.
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);
}

} // namespace
