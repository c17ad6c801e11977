// Automation locks over a review state: read-only and invalidated wrappers,
// scoped writes and their kernel locks, the lock set's renewal, and a
// state that goes while wrappers hold its locks.
#include <gtest/gtest.h>

#include "error/LcOcomErrorSource.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "lock/LcOcomLockSet.h"
#include "lock/LockTestState.h"

namespace
{
constexpr unsigned kParts = 0x40; // a part no other test lock covers
constexpr IID kReportIID = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};

int CodeOf(const LcOcomLockRef &ref, unsigned bits)
{
    try {
        ref.Check(bits);
    } catch (const LcOcomErr &e) {
        return e.GetCode();
    }
    return 0;
}

// A member's write through a wrapper's reference: check, then change.
int Write(const LcOcomLockRef &ref, int *data, int value)
{
    try {
        LcOcomScopedLockRef write(ref);
        write.Check(LcOcomLock::eCHECK_WRITE);
        *data = value;
    } catch (const LcOcomErr &e) {
        return e.GetCode();
    }
    return 0;
}
} // namespace

TEST(AutomationLocks, ReadOnlyFailsWritesAndPassesReads)
{
    LockTestState state;
    InstallLockSet(&state);
    LcOcomLockSet *set = LcOcomLockSet::Of(&state);
    ASSERT_NE(set, nullptr);
    LcOcomLockRef readOnly(set->GetReadOnly()), writable(set->GetWritable()), permanent(set->GetPermanent());
    int data = 0;
    EXPECT_EQ(CodeOf(readOnly, LcOcomLock::eCHECK_READ), 0);
    EXPECT_EQ(Write(readOnly, &data, 1), 503);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(Write(writable, &data, 2), 0);
    EXPECT_EQ(Write(permanent, &data, 3), 0);
    EXPECT_EQ(data, 3);
    // The set's references reached from any reference of the state.
    EXPECT_EQ(writable.ReadOnlyLockRef().GetLock(), set->GetReadOnly().GetLock());
    EXPECT_EQ(LcOcomLockRef().PermanentLockRef().GetLock(), nullptr);
    EXPECT_EQ(CodeOf(LcOcomLockRef(), LcOcomLock::eCHECK_READ), 513);
}

TEST(AutomationLocks, NewDocumentInvalidatesOldWrappersButNotPermanentOnes)
{
    LockTestState state;
    InstallLockSet(&state);
    LcOcomLockSet *set = LcOcomLockSet::Of(&state);
    LcOcomLockRef oldWritable(set->GetWritable()), oldReadOnly(set->GetReadOnly()),
        permanent(set->GetPermanent());
    LcOcomLockRef parts(&state, kParts);
    LcOcomLock *before = set->GetWritable().GetLock();

    state.NewDocument();

    for (const LcOcomLockRef *ref : {&oldWritable, &oldReadOnly, &parts}) {
        EXPECT_EQ(CodeOf(*ref, LcOcomLock::eCHECK_READ), 513);
        EXPECT_EQ(CodeOf(*ref, LcOcomLock::eCHECK_WRITE), 513);
    }
    int data = 0;
    EXPECT_EQ(Write(permanent, &data, 1), 0);
    // New wrappers get fresh locks.
    EXPECT_NE(set->GetWritable().GetLock(), before);
    EXPECT_EQ(CodeOf(set->GetWritable(), LcOcomLock::eCHECK_WRITE), 0);
    EXPECT_EQ(CodeOf(set->GetReadOnly(), LcOcomLock::eCHECK_READ), 0);
    // And a second new document renews them again.
    LcOcomLockRef second(set->GetWritable());
    state.NewDocument();
    EXPECT_EQ(CodeOf(second, LcOcomLock::eCHECK_READ), 513);
    EXPECT_EQ(CodeOf(set->GetWritable(), LcOcomLock::eCHECK_READ), 0);
}

TEST(AutomationLocks, RenewalInsideItsOwnNotificationKeepsTheNotifiedLock)
{
    // The set's writable and read-only locks are shared by no wrapper: the
    // renewal their own notification starts drops the set's last reference
    // to them while they are being told (ASan sees any use after free).
    LockTestState state;
    InstallLockSet(&state);
    const int watches = state.Table().GetNumWatchLocks();
    state.NewDocument();
    state.NewDocument();
    // Old locks gave their watches back; the set holds three again.
    EXPECT_EQ(state.Table().GetNumWatchLocks(), watches);
}

TEST(AutomationLocks, LastReleaseDeletesTheLockAndGivesItsWatchBack)
{
    LockTestState state;
    InstallLockSet(&state);
    const int watches = state.Table().GetNumWatchLocks();
    {
        LcOcomLockRef a(&state, kParts);
        LcOcomLockRef b(a);
        EXPECT_EQ(a.GetLock()->GetCount(), 2);
        EXPECT_EQ(state.Table().GetNumWatchLocks(), watches + 1);
        a = LcOcomLockRef();
        EXPECT_EQ(b.GetLock()->GetCount(), 1);
        EXPECT_EQ(state.Table().GetNumWatchLocks(), watches + 1);
    }
    EXPECT_EQ(state.Table().GetNumWatchLocks(), watches);
}

TEST(AutomationLocks, PartsLockWritesOnlyUnderItsKernelLock)
{
    LockTestState state;
    LcOcomLockRef parts(&state, kParts);
    int data = 0;
    // Outside a scoped write a parts lock holds no kernel lock.
    EXPECT_EQ(CodeOf(parts, LcOcomLock::eCHECK_WRITE), 504);
    EXPECT_EQ(Write(parts, &data, 1), 0);
    EXPECT_EQ(data, 1);
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);
    EXPECT_EQ(state.m_updates, 1); // the change was posted when the lock went

    // A kernel lock the state refuses: 504, and the data unchanged.
    state.m_refuse_writes = true;
    EXPECT_EQ(Write(parts, &data, 2), 504);
    LcOcomLockRef element(static_cast<const LcOpElementClass *>(nullptr), &state, kParts);
    EXPECT_EQ(Write(element, &data, 3), 504);
    EXPECT_EQ(data, 1);
}

TEST(AutomationLocks, NestedScopedWritesShareTheKernelLockAndNeverWriteUnlocked)
{
    LockTestState state;
    LcOcomLockRef parts(&state, kParts);
    {
        LcOcomScopedLockRef outer(parts);
        LcOpLock *held = parts.GetLock()->GetKernelLock();
        ASSERT_NE(held, nullptr);
        {
            LcOcomScopedLockRef inner(parts);
            inner.Check(LcOcomLock::eCHECK_WRITE);
            EXPECT_EQ(parts.GetLock()->GetKernelLock(), held);
        }
        // The outer write keeps its kernel lock after the inner one ends.
        EXPECT_EQ(parts.GetLock()->GetKernelLock(), held);
        EXPECT_EQ(state.Table().GetNumHeldLocks(), 1);
        outer.Check(LcOcomLock::eCHECK_WRITE);
    }
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);

    // The kernel takes the lock back during the outer write: an inner write
    // fails with 504 instead of writing unlocked.
    int data = 0;
    {
        LcOcomScopedLockRef outer(parts);
        state.ForceWrite(kParts);
        EXPECT_EQ(parts.GetLock()->GetKernelLock(), nullptr);
        EXPECT_EQ(Write(parts, &data, 1), 504);
        EXPECT_EQ(CodeOf(outer, LcOcomLock::eCHECK_WRITE), 504);
    }
    EXPECT_EQ(data, 0);
    EXPECT_EQ(state.Table().GetNumHeldLocks(), 0);
}

TEST(AutomationLocks, RaisingWriteGivesItsKernelLockBackBeforeTheReport)
{
    // A source that records what the state held when the error was reported.
    struct Recorder : LcOcomErrorSource
    {
        explicit Recorder(LockTestState *s) : LcOcomErrorSource(CLSID_tkOpState, kReportIID), state(s) {}
        HRESULT ReportLcOcomErr(const LcOcomErr &e) override
        {
            heldAtReport = state->Table().GetNumHeldLocks();
            return LcOcomErrorSource::ReportLcOcomErr(e);
        }
        LockTestState *state;
        int heldAtReport = -1;
    };
    LockTestState state;
    LcOcomLockRef parts(&state, kParts);
    Recorder member(&state);
    HRESULT hr = member.Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(parts);
        write.Check(LcOcomLock::eCHECK_WRITE);
        EXPECT_EQ(state.Table().GetNumHeldLocks(), 1);
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    });
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80040000u));
    EXPECT_EQ(member.heldAtReport, 0);
    LcAuErrorInfo info;
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_EQ(LcAuNarrow(info.description.data(), info.description.size()),
              "<<Tarnwick Error - Invalid argument>>");
}

TEST(AutomationLocks, StateThatGoesLeavesNoLockReachingIt)
{
    LcOcomLockRef writable, permanent, parts;
    int watchesAfter = -1;
    {
        LockTestState state;
        InstallLockSet(&state);
        writable = LcOcomLockSet::Of(&state)->GetWritable();
        permanent = LcOcomLockSet::Of(&state)->GetPermanent();
        parts = LcOcomLockRef(&state, kParts);
        watchesAfter = state.Table().GetNumWatchLocks();
    }
    EXPECT_EQ(watchesAfter, 4);
    for (const LcOcomLockRef *ref : {&writable, &permanent, &parts})
        EXPECT_EQ(ref->GetState(), nullptr);
    // Wrappers of the state's data answer 513; owners of their data go on.
    EXPECT_EQ(CodeOf(writable, LcOcomLock::eCHECK_READ), 513);
    EXPECT_EQ(CodeOf(parts, LcOcomLock::eCHECK_READ), 513);
    EXPECT_EQ(CodeOf(permanent, LcOcomLock::eCHECK_WRITE), 0);
    int data = 0;
    EXPECT_EQ(Write(permanent, &data, 1), 0);
    // Released after the state: nothing reaches it (ASan).
    writable = LcOcomLockRef();
    parts = LcOcomLockRef();
}
