// Two threads that follow the kit's thread rule (the application begins
// threads, the worker copies the contexts, each works in a session of its
// own) build and tear down entity trees at once: the session list, the
// name indexes of containers, the interned entity masks, the material
// class's change bits and the tree's parent stamp they share stay whole,
// so each thread sees the names a thread alone would see and under
// ThreadSanitizer nothing races; so do primitives bound to materials of
// their own session's while the primitive role tables track them. A
// session a worker makes while none is current stays the worker's own, and
// update passes that run at once on both threads are each given a change
// stamp of their own.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "TestMeshes.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_updat.h"

#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kRounds = 20;
constexpr int kChildren = 6;
constexpr int kBound = 8;

using Texts = std::vector<std::string>;

// The application's message handler: the work's messages are not looked at.
int Quiet(void *, LtNat32, LtNat32, const char *, LtData *, const LtData *, LtNat32)
{
    return 0;
}

// Where one thread's update pass waits, inside its entity's update, until
// the other thread's pass is over.
struct Meeting
{
    std::mutex lock;
    std::condition_variable changed;
    LtEntity waiter = nullptr;
    bool inside = false, otherDone = false;
};

Meeting &TheMeeting()
{
    static Meeting meeting;
    return meeting;
}

LtStatus MeetingUpdate(LtEntity entity, void *, LtNat32, LtNat32 *status)
{
    *status = 4;
    Meeting &m = TheMeeting();
    std::unique_lock<std::mutex> hold(m.lock);
    if (entity == m.waiter) {
        m.inside = true;
        m.changed.notify_all();
        m.changed.wait(hold, [&] { return m.otherDone; });
    }
    return 0;
}

class SessionTwoThreads : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Quiet)), 0u);
    }
    // The names of the container's children, in list order.
    static Texts Names(LtEntity container)
    {
        LtEntityRef list = nullptr;
        Texts names;
        LiEntityGetChildren(container, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next)
            names.push_back(RlEntityGetName(c->entity));
        LiEntityRefDestroy(list);
        return names;
    }
    // One thread's work: a session of its own, a directory in which
    // materials and directories of one name are bound (so each is given a
    // numbered name), a mask made of their classes, then all destroyed.
    // Answers what the thread saw, to compare with a thread alone.
    static std::string Work(const std::string &tag)
    {
        std::string seen;
        LtEntity session = RlSessionCreate(("session " + tag).c_str(), nullptr);
        LtEntity shelf = LiEntityCreateDirectory(("shelf " + tag).c_str(), nullptr);
        if (!session || !shelf)
            return "(no session or directory)";
        std::vector<LtEntity> made;
        for (int i = 0; i < kChildren; ++i) {
            LtEntity e =
                i % 2 ? LiEntityCreateDirectory("Red", nullptr) : LiEntityCreateMaterial("Red", nullptr);
            if (!e)
                return "(nothing made)";
            if (LtStatus status = LiEntitySetEntity(shelf, e, nullptr, 0x20000); status)
                seen += "(bind " + std::to_string(status) + ")";
            made.push_back(e);
        }
        // The second child takes its first sibling's name: it keeps its own
        // number.
        if (LtStatus status = RlEntityRename(made[1], shelf, "Red"); status)
            seen += "(rename " + std::to_string(status) + ")";
        for (const std::string &name : Names(shelf))
            seen += name + ";";
        const LtNat32 classes[2] = {RlEntityGetType(made[0], nullptr), RlEntityGetType(made[1], nullptr)};
        _LtEntityMask *mask = RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, 2, classes);
        seen += RlEntityMaskHasFlags(mask, classes[0]) && RlEntityMaskHasFlags(mask, classes[1]) ? "mask;"
                                                                                                 : "(mask);";
        LtEntityRef held = nullptr;
        seen += std::to_string(LiEntityGetChildren(shelf, mask, 0, &held)) + ";";
        LiEntityRefDestroy(held);
        for (LtEntity e : made)
            if (LtStatus status = LiEntityDestroy(e); status)
                seen += "(destroy " + std::to_string(status) + ")";
        seen += std::to_string(Names(shelf).size()) + ";";
        if (LiEntityDestroy(shelf) != 0 || LiEntityDestroy(session) != 0)
            seen += "(destroy)";
        return seen;
    }
    // Triangles bound to a material entity of the application's, made
    // on the application thread: the geometry module builds and reshapes
    // primitives there; the threads only move the bindings.
    struct Bench
    {
        LtMaterial material = nullptr;
        LtEntity home = nullptr;
        std::vector<LtPrimitive> triangles;
    };
    static void Make(Bench &b, const char *name)
    {
        b.material = LiMaterialCreate();
        b.home = LiEntityCreateMaterial(name, b.material);
        for (int i = 0; i < kBound; ++i) {
            b.triangles.push_back(TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
            EXPECT_EQ(LiPrimitiveSetEntity(b.triangles.back(), 3, b.home), 0u);
        }
    }
    static void Drop(Bench &b)
    {
        EXPECT_EQ(LiEntityDestroy(b.home), 0u);
        for (LtPrimitive p : b.triangles)
            LiPrimitiveDestroy(p);
        LiMaterialDestroy(b.material);
        b = Bench{};
    }
    static int RingLength(LtEntity e)
    {
        int n = 0;
        if (LtReference *first = RlPrimitiveRoleRing(RlBindMaterial, e)) {
            LtReference *at = first;
            do {
                ++n;
                at = at->next;
            } while (at != first && n <= kBound);
        }
        return n;
    }
    // One thread's binding work in a session of its own: two material
    // entities of the bench's material, every triangle bound to the first,
    // then to the second, then back home (the role tables move each
    // triangle from ring to ring), and both destroyed. Answers what the
    // thread saw.
    static std::string BindWork(const Bench &b, const std::string &tag)
    {
        std::string seen;
        LtEntity session = RlSessionCreate(("binding " + tag).c_str(), nullptr);
        LtEntity first = LiEntityCreateMaterial(("First " + tag).c_str(), b.material),
                 second = LiEntityCreateMaterial(("Second " + tag).c_str(), b.material);
        if (!session || !first || !second)
            return "(no session or material)";
        for (LtEntity to : {first, second, b.home}) {
            int bound = 0;
            for (LtPrimitive p : b.triangles) {
                if (LtStatus status = LiPrimitiveSetEntity(p, 3, to); status)
                    seen += "(bind " + std::to_string(status) + ")";
                bound += LiPrimitiveGetEntity(p, 3) == to;
            }
            seen += std::to_string(bound) + "," + std::to_string(RingLength(first)) + "," +
                    std::to_string(RingLength(second)) + "," + std::to_string(RingLength(b.home)) + ";";
        }
        if (LiEntityDestroy(first) != 0 || LiEntityDestroy(second) != 0 || LiEntityDestroy(session) != 0)
            seen += "(destroy)";
        return seen;
    }
};

// Twenty rounds of the application thread and a worker, each doing the same
// work in its own session at once: each gives what the work gives alone,
// and as many entities live afterwards as before.
TEST_F(SessionTwoThreads, EachThreadsSessionWorkGivesWhatItGivesAlone)
{
    // The application's own session stays current throughout, so neither
    // thread's new session becomes the current one.
    LtEntity home = RlSessionCreate("home", nullptr);
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(LiSessionGet(), home);
    const LtNat32 live = RlEntityLiveCount();
    const std::string alone = Work("alone");
    ASSERT_EQ(alone, "Red (6);Red (5);Red (4);Red (3);Red (2);Red;mask;6;0;")
        << "the work done by one thread";
    ASSERT_EQ(RlEntityLiveCount(), live);
    int differ = 0;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(LiThreadBegin(), 0u);
        std::string workerSaw;
        LtStatus copied = 1, dropped = 1;
        std::promise<void> ready;
        std::thread worker([&] {
            copied = LiContextCopy();
            ready.set_value();
            workerSaw = Work("worker");
            dropped = LiContextDestroy();
        });
        ready.get_future().wait();
        const std::string applicationSaw = Work("application");
        worker.join();
        EXPECT_EQ(LiThreadEnd(), 0u);
        EXPECT_EQ(copied, 0u);
        EXPECT_EQ(dropped, 0u);
        differ += workerSaw != alone || applicationSaw != alone;
        EXPECT_EQ(workerSaw, alone) << "round " << round;
        EXPECT_EQ(applicationSaw, alone) << "round " << round;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(RlEntityLiveCount(), live);
    EXPECT_EQ(LiSessionGet(), home);
    EXPECT_EQ(LiEntityDestroy(home), 0u);
}

// Twenty rounds of both threads moving triangles between material entities
// of their own sessions with the role tables on: each sees what one thread
// alone sees.
TEST_F(SessionTwoThreads, EachThreadsBindingsGiveWhatTheyGiveAlone)
{
    LtEntity home = RlSessionCreate("home", nullptr);
    ASSERT_NE(home, nullptr);
    const LtNat32 classes[3] = {3, 13, 16};
    LtData mask{};
    mask.type = LtTypeGenericPtr;
    mask.value.ptr = RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, 3, classes);
    ASSERT_EQ(LiControlSet(0x17000B, &mask), 0u);
    Bench application, workers;
    Make(application, "Home");
    Make(workers, "Workshop");
    const std::string alone = BindWork(application, "alone");
    ASSERT_EQ(alone, "8,8,0,0;8,0,8,0;8,0,0,8;") << "the work done by one thread";
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(LiThreadBegin(), 0u);
        std::string workerSaw;
        LtStatus copied = 1, dropped = 1;
        std::promise<void> ready;
        std::thread worker([&] {
            copied = LiContextCopy();
            ready.set_value();
            workerSaw = BindWork(workers, "worker");
            dropped = LiContextDestroy();
        });
        ready.get_future().wait();
        const std::string applicationSaw = BindWork(application, "application");
        worker.join();
        EXPECT_EQ(LiThreadEnd(), 0u);
        EXPECT_EQ(copied, 0u);
        EXPECT_EQ(dropped, 0u);
        EXPECT_EQ(workerSaw, alone) << "round " << round;
        EXPECT_EQ(applicationSaw, alone) << "round " << round;
    }
    Drop(application);
    Drop(workers);
    EXPECT_EQ(LiEntityDestroy(home), 0u);
}

// With no session current, a worker makes one: it is not made current for
// the application, whose own new session is.
TEST_F(SessionTwoThreads, ASessionAWorkerMakesWhileNoneIsCurrentStaysTheWorkersOwn)
{
    ASSERT_EQ(LiSessionGet(), nullptr);
    ASSERT_EQ(LiThreadBegin(), 0u);
    LtEntity made = nullptr;
    LtStatus copied = 1, destroyed = 1, dropped = 1;
    std::promise<void> workerMade, applicationMade;
    std::thread worker([&] {
        copied = LiContextCopy();
        made = RlSessionCreate("worker", nullptr);
        workerMade.set_value();
        applicationMade.get_future().wait();
        destroyed = made ? LiEntityDestroy(made) : 1;
        dropped = LiContextDestroy();
    });
    workerMade.get_future().wait();
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(LiSessionGet(), nullptr) << "the worker's session became current";
    LtEntity own = RlSessionCreate("application", nullptr);
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(LiSessionGet(), own);
    applicationMade.set_value();
    worker.join();
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(destroyed, 0u);
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(LiSessionGet(), own);
    EXPECT_EQ(LiEntityDestroy(own), 0u);
}

// The worker's update pass waits inside its entity's update while the
// application runs a whole pass of its own: each pass answers its own
// stamp, and the tree's stamp is the later one.
TEST_F(SessionTwoThreads, UpdatePassesRunAtOnceAreGivenStampsOfTheirOwn)
{
    _LtEntityClass *test = FakeTestClassRegister();
    ASSERT_NE(test, nullptr);
    ASSERT_EQ(LiEntityClassSetCallBack(test, RlClassUpdate, reinterpret_cast<LtFunc>(MeetingUpdate)), 0u);
    LtEntity mine = RlEntityCreate("application's", test, FakeData(0)),
             theirs = RlEntityCreate("worker's", test, FakeData(0));
    ASSERT_TRUE(mine && theirs);
    Meeting &m = TheMeeting();
    m.waiter = theirs;
    m.inside = m.otherDone = false;
    const LtNat32 before = RlEntityTreeChangeStamp();
    ASSERT_EQ(LiThreadBegin(), 0u);
    LtStatus copied = 1, dropped = 1;
    LtNat32 workerStamp = 0;
    std::thread worker([&] {
        copied = LiContextCopy();
        workerStamp = LiEntityUpdate(theirs, 0x80000000);
        dropped = LiContextDestroy();
    });
    {
        std::unique_lock<std::mutex> hold(m.lock);
        m.changed.wait(hold, [&] { return m.inside; });
    }
    const LtNat32 applicationStamp = LiEntityUpdate(mine, 0x80000000);
    {
        std::lock_guard<std::mutex> hold(m.lock);
        m.otherDone = true;
    }
    m.changed.notify_all();
    worker.join();
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(workerStamp, before + 1);
    EXPECT_EQ(applicationStamp, before + 2);
    EXPECT_EQ(RlEntityTreeChangeStamp(), before + 2);
    m.waiter = nullptr;
    RlEntityDestroy(mine, 0x80000000);
    RlEntityDestroy(theirs, 0x80000000);
}

} // namespace
