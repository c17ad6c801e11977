// Entity records: links share one body and its data, copies make new data
// through the class, assignment moves or shares content, destruction
// re-parents children to a surviving link and frees the data once, link
// cycles resolve to none, and handles of destroyed entities stay safe, also
// for another thread looking handles up while entities come and go.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "TestCatalogue.h"
#include "sn_udata.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_rqueu.h"
#include "sn_view.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Numbers of the messages heard, in order. The handler and the tests share this list, and SetUp
// empties it for each test.
std::vector<LtNat32> &Notified()
{
    static std::vector<LtNat32> numbers;
    return numbers;
}

// Keeps only the message number. It is registered through a cast to LtFunc, so the compiler does
// not check its parameters: they must match what the kit passes.
int RecordHandler(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    Notified().push_back(number);
    return 0;
}

class EntityRecords : public SessionManagerTest
{
protected:
    // The base fixture comes first, because the handler and both classes are registered with the
    // kit it sets up. The fake classes' record and the message list are process-wide and must lose
    // what an earlier test left. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        FakeClassCalls() = FakeClassRecord{};
        Notified().clear();
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(RecordHandler)), 0u);
        test = FakeTestClassRegister();
        link = FakeLinkClassRegister();
        ASSERT_NE(test, nullptr);
        ASSERT_NE(link, nullptr);
    }
    // Starts from null, so an entity whose data cannot be had gives null rather than an undefined
    // pointer.
    FakeEntityData *DataOf(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<FakeEntityData *>(data);
    }
    // Starts the kit's render queue: an update of an empty view record,
    // which renders nothing, starts its thread; the edit lock then waits
    // for that update and empties the queue, so nothing runs beside the test.
    static void StartRenderQueue()
    {
        // Static, so the record stays alive however long the queue holds its address.
        static RlSessionViewRecord none;
        ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
        ASSERT_EQ(RlRenderQueuePush(&none, kRlQueueUpdate), 0u);
        // The unlock that follows has to pair with this lock, or the edit lock would stay held
        // during the test.
        ASSERT_EQ(RlRenderQueueLockForEdit(kRlEditWait | kRlEditEmpty), 0u);
        ASSERT_EQ(RlRenderQueueUnlockForEdit(), 0u);
    }
    // The ordinary fake class, with data that can be copied. Its counterpart `link` has data
    // naming a target entity, which type queries, copies and assignments follow.
    _LtEntityClass *test = nullptr;
    TestCatalogue catalogue;
    _LtEntityClass *link = nullptr;
};

TEST_F(EntityRecords, LinksShareTheBodyAndTheDataIsFreedOnceAfterTheLastNode)
{
    // The edit lock acts on a running render queue only.
    StartRenderQueue();
    // The entity takes over the raw pointer and its class frees it. Afterwards the test compares
    // only the address, never the contents.
    FakeEntityData *data = FakeData(7);
    LtEntity a = LiEntityCreate("a", test, data);
    ASSERT_NE(a, nullptr);
    LtEntity b = LiEntityLink(a, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(DataOf(b), data);
    EXPECT_EQ(RlEntityNodeOf(a)->body, RlEntityNodeOf(b)->body);
    EXPECT_STREQ(RlEntityGetName(b), "b");
    // Ends only one of two nodes on the body, so the data must survive and stay readable through
    // b.
    EXPECT_EQ(LiEntityDestroy(a), 0u);
    EXPECT_TRUE(FakeClassCalls().freed.empty()) << "b still holds the content";
    EXPECT_EQ(DataOf(b)->value, 7);
    EXPECT_EQ(LiEntityDestroy(b), 0u);
    EXPECT_EQ(FakeClassCalls().freed, std::vector<const FakeEntityData *>{data});
    EXPECT_EQ(FakeClassCalls().editDepthInFree, 1) << "destruction holds the render edit lock";
    EXPECT_EQ(FakeEditLockDepth(), 0);
    // One message 102 for each node destroyed, although the shared data was freed once.
    EXPECT_EQ(Notified(), (std::vector<LtNat32>{102, 102}));
    // The handles are gone for good: every call answers as for a destroyed
    // entity and reads nothing freed.
    EXPECT_EQ(LiEntityIsLeaf(a), 1);
    EXPECT_EQ(LiEntityGetType(b, nullptr), 0u);
    // Destroying again succeeds and does nothing, while copying answers null and assigning gives
    // an error status.
    EXPECT_EQ(LiEntityDestroy(b), 0u);
    EXPECT_EQ(LiEntityCopy(a, nullptr), nullptr);
    EXPECT_EQ(LiEntityAssign(a, b, 0), 0x20000012u);
    EXPECT_EQ(RlEntityLiveCount(), 0u);
    // Stops the queue that StartRenderQueue began with action 0.
    EXPECT_EQ(RlRenderQueueAction(1, nullptr), 0u);
}

TEST_F(EntityRecords, ChildrenOfADestroyedNodeMoveToASurvivingLink)
{
    FakeEntityData *box = FakeData(1);
    LtEntity container = LiEntityCreate("box", test, box);
    LtEntity child = LiEntityCreate("child", test, FakeData(2));
    ASSERT_EQ(RlEntitySetParent(child, container), 0u);
    // RlEntitySetParent sets the child's side only. The container's own list lives in its fake
    // data, so the test keeps both sides in step by hand.
    box->children.push_back(child);
    // The link must exist before the container goes; otherwise the body would lose its last node
    // and there would be nothing left to take the child.
    LtEntity survivor = LiEntityLink(container, "box link");
    ASSERT_EQ(LiEntityDestroy(container), 0u);
    EXPECT_EQ(RlEntityGetParent(child), survivor);
    EXPECT_EQ(LiEntityIsLeaf(survivor), 0);
    EXPECT_EQ(LiEntityDestroy(child), 0u);
    EXPECT_EQ(LiEntityDestroy(survivor), 0u);
    // Three entities but two pieces of data: the box's, shared by the container and its link, and
    // the child's.
    EXPECT_EQ(FakeClassCalls().freed.size(), 2u);
}

TEST_F(EntityRecords, ReferencesPointingAtEachOtherResolveToNone)
{
    FakeEntityData *first = FakeData(0), *second = FakeData(0);
    LtEntity x = LiEntityCreate("x", link, first);
    LtEntity y = LiEntityCreate("y", link, second);
    // x points at y and y at x, so following either link never reaches an ordinary entity.
    first->target = y;
    second->target = x;
    // The second round shows that the first left nothing marked: the cycle is found again and 108
    // is reported once more.
    for (int round = 1; round <= 2; ++round) {
        EXPECT_EQ(RlEntityResolveLink(x, x, 1, nullptr), nullptr);
        EXPECT_EQ(Notified(), std::vector<LtNat32>(static_cast<size_t>(round), 108));
    }
    EXPECT_EQ(LiEntityGetType(x, nullptr), 0u) << "a broken link has no type";
    LtEntity plain = LiEntityCreate("plain", test, FakeData(3));
    // Turning y towards an ordinary entity opens the cycle: x now leads through y to plain, whose
    // class becomes the type of x.
    second->target = plain;
    LtNat32 linkType = 0;
    EXPECT_EQ(LiEntityGetType(x, &linkType), LiEntityClassGetType(test));
    // The second result is the class of x itself, before any link is followed.
    EXPECT_EQ(linkType, LiEntityClassGetType(link));
    EXPECT_EQ(LiEntityIsType(x, LiEntityClassGetType(link)), 1);
    EXPECT_EQ(LiEntityIsType(x, LiEntityClassGetType(test)), 1);
    // Type 3 is neither the link's class nor its target's, so it does not match, whereas 0 matches
    // whatever the entity is.
    EXPECT_EQ(LiEntityIsType(x, 3), 0);
    EXPECT_EQ(LiEntityIsType(x, 0), 1);
    for (LtEntity e : {x, y, plain})
        LiEntityDestroy(e);
}

// The callback captures nothing, so its answers go into globals. They start at values no expected
// answer has (99, and a pointer of 1), so a call that never ran cannot pass as a correct refusal.
LtEntity g_reentered = nullptr;
LtStatus g_reenterDestroy = 99;
LtEntity g_reenterCopy = reinterpret_cast<LtEntity>(1);
LtStatus g_reenterAssign = 99;

TEST_F(EntityRecords, AFreeCallbackCallingBackIntoItsEntityIsRefused)
{
    FakeEntityData *data = FakeData(5);
    // Runs while LiEntityDestroy is releasing the data, with the entity half gone. Each call must
    // be turned away without starting a second destruction or touching the content.
    data->onFree = [](LtEntity e) {
        g_reentered = e;
        g_reenterDestroy = LiEntityDestroy(e);
        g_reenterCopy = LiEntityCopy(e, "again");
        g_reenterAssign = LiEntityAssign(e, nullptr, 0);
    };
    LtEntity e = LiEntityCreate("e", test, data);
    ASSERT_EQ(LiEntityDestroy(e), 0u);
    EXPECT_EQ(g_reentered, e);
    EXPECT_EQ(g_reenterDestroy, 0u) << "a second destruction";
    EXPECT_EQ(g_reenterCopy, nullptr);
    EXPECT_EQ(g_reenterAssign, 0x20000012u);
    // The inner destruction answers 0 but must not announce itself, so 102 is heard once.
    EXPECT_EQ(Notified(), std::vector<LtNat32>{102}) << "only the destruction's own notification";
}

TEST_F(EntityRecords, DefaultNamesComeFromTheCatalogueOrAreNewEntity)
{
    LtEntity unnamed = LiEntityCreate("", test, FakeData(0));
    EXPECT_STREQ(RlEntityGetName(unnamed), "New Entity");
    // Set only after the first entity was made, so the two creations show the fallback and the
    // catalogue text in turn.
    catalogue.Set({{420, "Thing"}});
    LtEntity second = LiEntityCreate(nullptr, test, FakeData(0));
    EXPECT_STREQ(RlEntityGetName(second), "Thing");
    // The name was fixed at creation, so a catalogue entry added later does not change it.
    EXPECT_STREQ(RlEntityNameText(unnamed, 1), "New Entity");
    for (LtEntity e : {unnamed, second})
        LiEntityDestroy(e);
}

TEST_F(EntityRecords, CopiesMakeNewDataOrLinkWithoutACopyCallback)
{
    FakeEntityData *data = FakeData(11);
    LtEntity a = LiEntityCreate("a", test, data);
    // Set directly on the body to show which copies carry it: LiEntityCopy drops it, and creation
    // with flag 0x20 keeps it.
    RlEntityNodeOf(a)->body->flags |= kRlFlagBorrowed;
    LtEntity copy = LiEntityCopy(a, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(DataOf(copy), data);
    EXPECT_EQ(DataOf(copy)->value, 11);
    EXPECT_STREQ(RlEntityGetName(copy), "a") << "an empty name takes the source's";
    EXPECT_EQ(RlEntityTestFlags(copy, kRlFlagBorrowed), 0u);
    LtEntity kept = LiEntityCreateCopy("kept", a, 0x20);
    EXPECT_EQ(RlEntityTestFlags(kept, kRlFlagBorrowed), kRlFlagBorrowed);
    EXPECT_EQ(FakeClassCalls().calls[2], 2);
    // The link class has no copy callback: a copy follows the link and
    // shares its target's content.
    FakeEntityData *pointer = FakeData(0);
    // The link leads to a, so copying it adds another node to a's body instead of new data.
    pointer->target = a;
    LtEntity l = LiEntityCreate("l", link, pointer);
    LtEntity viaLink = LiEntityCopy(l, "via");
    ASSERT_NE(viaLink, nullptr);
    EXPECT_EQ(RlEntityNodeOf(viaLink)->body, RlEntityNodeOf(a)->body);
    for (LtEntity e : {a, copy, kept, l, viaLink})
        EXPECT_EQ(LiEntityDestroy(e), 0u);
    // Five entities but four pieces of data: a and viaLink share one, and copy, kept and the
    // link's pointer have one each.
    EXPECT_EQ(FakeClassCalls().freed.size(), 4u);
}

TEST_F(EntityRecords, AssignmentCopiesSharesOrRefuses)
{
    LtEntity source = LiEntityCreate("s", test, FakeData(3));
    FakeEntityData *old = FakeData(9);
    LtEntity destination = LiEntityCreate("d", test, old);
    EXPECT_EQ(LiEntityAssign(source, source, 0), 0x20000012u);
    // A missing source is accepted only for a link, which can supply its target instead.
    EXPECT_EQ(LiEntityAssign(destination, nullptr, 0), 0x20000012u) << "not a link";
    // With no flags the destination gets its own copy, and its former data is freed in the
    // process.
    ASSERT_EQ(LiEntityAssign(destination, source, 0), 0u);
    EXPECT_EQ(DataOf(destination)->value, 3);
    EXPECT_NE(DataOf(destination), DataOf(source));
    EXPECT_EQ(FakeClassCalls().freed, std::vector<const FakeEntityData *>{old});
    // Flag 1 shares the source's body instead of copying, so a second attempt has nothing to do
    // and is refused.
    ASSERT_EQ(LiEntityAssign(destination, source, 1), 0u);
    EXPECT_EQ(RlEntityNodeOf(destination)->body, RlEntityNodeOf(source)->body);
    EXPECT_EQ(LiEntityAssign(destination, source, 1), 0x20000012u) << "already sharing";
    // Only the two assignments that succeeded report 128; the three refused ones report nothing.
    EXPECT_EQ(Notified(), (std::vector<LtNat32>{128, 128}));
    // A link without a source takes a copy of its target's content.
    FakeEntityData *pointer = FakeData(0);
    pointer->target = source;
    LtEntity l = LiEntityCreate("l", link, pointer);
    // The link stops being one: its pointer data is replaced by a copy of the target's content,
    // and it takes the target's class.
    ASSERT_EQ(LiEntityAssign(l, nullptr, 0), 0u);
    EXPECT_EQ(LiEntityGetType(l, nullptr), LiEntityClassGetType(test));
    EXPECT_EQ(DataOf(l)->value, 3);
    EXPECT_NE(DataOf(l), DataOf(source));
    // Classes that differ after following links need flag 0x100.
    _LtEntityClass *other = LiEntityClassCreate("other");
    // Its class differs from the source's, so the plain assignment fails, and with 0x100 it takes
    // over the source's class as well.
    LtEntity stranger = LiEntityCreate("stranger", other, nullptr);
    EXPECT_EQ(LiEntityAssign(stranger, source, 0), 0x20000012u);
    ASSERT_EQ(LiEntityAssign(stranger, source, 0x100), 0u);
    EXPECT_EQ(LiEntityGetType(stranger, nullptr), LiEntityClassGetType(test));
    for (LtEntity e : {source, destination, l, stranger})
        EXPECT_EQ(LiEntityDestroy(e), 0u);
    EXPECT_EQ(RlEntityLiveCount(), 0u);
}

TEST_F(EntityRecords, ClassDirectoriesAreDirectoriesNamingAClass)
{
    FakeTestClassRegisterAs("directory", 1);
    RlEntityClassCreate("material", 3);
    _LtEntityClass *directory = RlEntityClassFind(1);
    FakeEntityData *top = FakeData(0);
    LtEntity session = LiEntityCreate("session", directory, top);
    LtEntity plain = LiEntityCreate("Misc", directory, FakeData(0));
    LtEntity materials = LiEntityCreate("Materials", directory, FakeData(0));
    // Has a class's name but is no directory, so the name alone must not count.
    LtEntity leaf = LiEntityCreate("material", test, FakeData(0));
    const struct
    {
        std::vector<LtEntity> children;
        int answer;
    } cases[] = {
        {{}, 0}, {{plain}, 0}, {{plain, materials}, 1}, {{leaf, materials}, 0}, {{materials, leaf}, 1}};
    // Order decides. A directory naming no class is passed over, one that names a class answers 1,
    // and an entity that is no directory answers 0 at once. So {leaf, materials} gives 0 and
    // {materials, leaf} gives 1.
    for (const auto &c : cases) {
        top->children = c.children;
        EXPECT_EQ(RlEntityHasClassDirectories(session), c.answer) << c.children.size();
    }
    // Emptied first, so that destroying the session finds no children and the loop alone ends each
    // entity.
    top->children.clear();
    for (LtEntity e : {session, plain, materials, leaf})
        LiEntityDestroy(e);
}

TEST_F(EntityRecords, UserDataIsSharedByLinksCopiedByCopiesAndClearedWithTheBody)
{
    LtEntity a = LiEntityCreate("a", test, FakeData(1));
    LtData colour = Nat(7);
    // Written straight to the body, the part that links share.
    ASSERT_EQ(RlUserDataListUpdate(&RlEntityNodeOf(a)->body->userData, "colour", 0, &colour), 0u);
    LtEntity b = LiEntityLink(a, "b");
    EXPECT_EQ(RlEntityNodeOf(b)->body->userData, RlEntityNodeOf(a)->body->userData);
    LtEntity copy = LiEntityCopy(a, "copy");
    void *copied = RlEntityNodeOf(copy)->body->userData;
    ASSERT_NE(copied, nullptr);
    // A different list with the same entry: a copy must not share the list, or freeing both bodies
    // would free it twice.
    EXPECT_NE(copied, RlEntityNodeOf(a)->body->userData);
    LtData found{};
    ASSERT_EQ(RlUserDataListQuery(copied, "colour", 0, &found), 0u);
    EXPECT_EQ(found.value.n32, 7u);
    for (LtEntity e : {a, b, copy})
        EXPECT_EQ(LiEntityDestroy(e), 0u);
    // Leak checking shows both lists were freed with their bodies.
}

TEST_F(EntityRecords, TakingOverContentMovesTheChildrenAndEndsTheSource)
{
    FakeEntityData *box = FakeData(4);
    LtEntity source = LiEntityCreate("source", test, box);
    LtEntity child = LiEntityCreate("child", test, FakeData(5));
    ASSERT_EQ(RlEntitySetParent(child, source), 0u);
    box->children.push_back(child);
    LtEntity destination = LiEntityCreate("destination", test, FakeData(6));
    // Flag 0x10000 moves the content over instead of copying it, which leaves the source without
    // any and so ends it.
    ASSERT_EQ(LiEntityAssign(destination, source, 0x10000), 0u);
    EXPECT_EQ(DataOf(destination), box) << "the data itself, not a copy";
    EXPECT_TRUE(RlEntityIsDestroyed(source));
    EXPECT_EQ(RlEntityGetParent(child), destination);
    EXPECT_EQ(FakeClassCalls().freed.size(), 1u) << "only the destination's old data";
    // The box still lists the child, which the loop destroys on its own.
    box->children.clear();
    for (LtEntity e : {destination, child})
        EXPECT_EQ(LiEntityDestroy(e), 0u);
}

// The render-queue thread turns handles into nodes while the application
// thread makes and destroys entities. Enough entities come and go to grow
// the handle table several times over and reuse every slot, yet the other
// thread always finds the kept entities' nodes and never a destroyed
// entity's, and afterwards every handle answers for its own entity only.
TEST_F(EntityRecords, HandlesAnswerTrueForAnotherThreadWhileEntitiesComeAndGo)
{
    // Both vectors are filled before the reader starts and stay unchanged while it runs, so it can
    // read them without a lock.
    std::vector<LtEntity> kept;
    std::vector<RlEntityNode *> nodes;
    for (int i = 0; i < 8; ++i) {
        kept.push_back(LiEntityCreate(("kept" + std::to_string(i)).c_str(), test, nullptr));
        ASSERT_NE(kept.back(), nullptr);
        nodes.push_back(RlEntityNodeOf(kept.back()));
    }
    // Destroyed before the churn, so its slot may be taken again many times while the old handle
    // must go on giving no node.
    LtEntity gone = LiEntityCreate("gone", test, nullptr);
    ASSERT_EQ(LiEntityDestroy(gone), 0u);

    std::atomic<bool> done{false};
    std::atomic<long> passes{0}, wrong{0};
    // The reader only counts mistakes, and the main thread checks the totals after joining. The
    // do-while makes at least one pass even if `done` is already set.
    std::thread reader([&] {
        do {
            for (size_t i = 0; i < kept.size(); ++i)
                if (RlEntityNodeOf(kept[i]) != nodes[i])
                    ++wrong;
            if (RlEntityNodeOf(gone) != nullptr)
                ++wrong;
            ++passes;
        } while (!done.load());
    });
    constexpr int kRounds = 3, kPerRound = 10000;
    std::vector<LtEntity> earlier, last;
    for (int round = 0; round < kRounds; ++round) {
        // Collects the handles of finished rounds: 10000 after the first and 20000 when the last
        // begins.
        earlier.insert(earlier.end(), last.begin(), last.end());
        last.clear();
        for (int i = 0; i < kPerRound; ++i)
            last.push_back(LiEntityCreate(("e" + std::to_string(i)).c_str(), test, nullptr));
        // The last round's entities stay alive, so their handles can be checked beside the old
        // ones.
        if (round + 1 == kRounds)
            break;
        // EXPECT rather than ASSERT: leaving the test here would destroy a thread that has not
        // been joined, which ends the whole process.
        for (LtEntity e : last)
            EXPECT_EQ(LiEntityDestroy(e), 0u);
    }
    done = true;
    reader.join();
    EXPECT_GE(passes.load(), 1);
    EXPECT_EQ(wrong.load(), 0);

    // 20000 handles whose slots may now serve other entities; none may resolve to a newer one.
    for (LtEntity e : earlier) {
        ASSERT_EQ(RlEntityNodeOf(e), nullptr);
    }
    // The first and last entity, and the two on either side of index 4096.
    for (int i : {0, 4095, 4096, kPerRound - 1}) {
        ASSERT_NE(last[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(RlEntityGetName(last[static_cast<size_t>(i)]), "e" + std::to_string(i));
    }
    // The 8 kept entities and the last round's 10000 make 10008.
    EXPECT_EQ(RlEntityLiveCount(), kept.size() + kPerRound);
    for (LtEntity e : last)
        EXPECT_EQ(LiEntityDestroy(e), 0u);
    for (LtEntity e : kept)
        EXPECT_EQ(LiEntityDestroy(e), 0u);
    EXPECT_EQ(RlEntityLiveCount(), 0u);
}

} // namespace
