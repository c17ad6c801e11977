// Two threads that follow the kit's thread rule (the application begins
// threads, the worker copies the contexts, each works in a session of its
// own) build and tear down entity trees at once: the session list, the
// name indexes of containers, the interned entity masks, the material
// class's change bits and the tree's parent stamp they share stay whole,
// so each thread sees the names a thread alone would see and under
// ThreadSanitizer nothing races.
#include "SessionManagerFixture.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_sess.h"

#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kRounds = 20;
constexpr int kChildren = 6;

using Texts = std::vector<std::string>;

// The application's message handler: the work's messages are not looked at.
int Quiet(void *, LtNat32, LtNat32, const char *, LtData *, const LtData *, LtNat32)
{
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

} // namespace
