// The geometry state through the geometry module's entry: states and their
// reference counts with the diagnostics of destroying them, the render list
// and its filtered lists over a primitive list with a group and an
// instance, caching, rebuilding on a new list, releasing with geometry
// control 0x2000B off and on, and change notification with subscribers.
#include "../../lisystem/tests/KitTestFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "lixform.h"

#include <vector>

namespace
{

struct Seen
{
    int calls = 0;
    void *notifier = nullptr, *data = nullptr;
    _LtQueryResult *result = nullptr;
};
Seen g_seen;

LtStatus Subscriber(_LtSubscriber *, void *notifier, _LtGeometryQuery *, _LtQueryResult *result, LtNat32 flag,
                    void *data, LtNat32 *)
{
    ++g_seen.calls;
    g_seen.notifier = notifier;
    g_seen.data = data;
    g_seen.result = result;
    return flag;
}

class GeometryState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen = Seen{};
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        for (LtPrimitive &p : plain_)
            p = Keep(LiPrimitiveCreate(nullptr, 0));
        // No shadow from the third.
        ASSERT_EQ(LiPrimitiveSetShadowCast(plain_[2], 0), 0u);
        LtReference *members = LiPrimitiveListCreate(2, plain_);
        group_ = Keep(LiPrimitiveCreateGroup(members));
        LiPrimitiveReferenceDestroy(members, 0);
        members = LiPrimitiveListCreate(1, &plain_[2]);
        instance_ = Keep(LiPrimitiveCreateInstance(members));
        LiPrimitiveReferenceDestroy(members, 0);
        LtPrimitive input[3] = {group_, plain_[3], instance_};
        input_ = LiPrimitiveListCreate(3, input);
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(LiPrimitiveListSet(nullptr), 0u);
        LiPrimitiveReferenceDestroy(input_, 0);
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            EXPECT_EQ(LiPrimitiveDestroy(*it), 0u);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    LtPrimitive Keep(LtPrimitive p)
    {
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }
    static LtStatus Contract(bool on)
    {
        LtData v{};
        v.type = LtTypeBoolean;
        v.value.n32 = on ? 1 : 0;
        return LiControlSet(LI_CONTROL_CONTRACT_GEOMETRY, &v);
    }
    // The render list: the group's members, the plain primitive, and the
    // instance flattened into a wrapper holding its member.
    void ExpectRenderList(LtReference *list)
    {
        std::vector<LtPrimitive> items = RingPrimitives(list);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0], plain_[0]);
        EXPECT_EQ(items[1], plain_[1]);
        EXPECT_EQ(items[2], plain_[3]);
        EXPECT_EQ(LiPrimitiveGetFlags(items[3]) & 0xF, 10u);
        EXPECT_TRUE(LiPrimitiveGetFlags(items[3]) & 0x8000000);
        // Expansion-made primitives have flag 0x400 cleared while the list holds them.
        EXPECT_FALSE(LiPrimitiveGetFlags(items[3]) & 0x400);
    }

    LtPrimitive plain_[4] = {};
    LtPrimitive group_ = nullptr, instance_ = nullptr;
    LtReference *input_ = nullptr;
    std::vector<LtPrimitive> made_;
};

TEST_F(GeometryState, DestroyingStatesPostsTheirDiagnostics)
{
    _LtGeometryState *byDefault = LiGeometryStateGet();
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(LiGeometryStateDestroy(byDefault), 0x20000012u);
    EXPECT_EQ(RecordedWith(1219).size(), 1u);
    EXPECT_EQ(LiGeometryStateDestroy(nullptr), 0x20000012u);
    EXPECT_EQ(RecordedWith(1221).size(), 1u);
    EXPECT_EQ(LiGeometryStateSet(nullptr), 0x20000012u);
    EXPECT_EQ(RecordedWith(1222).size(), 1u);

    // Made (one reference) and set (a second one): the first destroy leaves
    // it current with 1230, the second hands over to the default with 1229.
    _LtGeometryState *state = LiGeometryStateCreate();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(LiGeometryStateSet(state), 0u);
    EXPECT_EQ(LiGeometryStateGet(), state);
    EXPECT_EQ(LiPrimitiveListGet(), nullptr) << "a new state has no input list";
    EXPECT_EQ(LiGeometryStateDestroy(state), 0u);
    EXPECT_EQ(RecordedWith(1230).size(), 1u);
    EXPECT_EQ(LiGeometryStateGet(), state);
    EXPECT_EQ(LiGeometryStateDestroy(state), 0u);
    EXPECT_EQ(RecordedWith(1229).size(), 1u);
    EXPECT_EQ(LiGeometryStateGet(), byDefault);
    EXPECT_EQ(LiPrimitiveListGet(), input_);

    // A state's element keys and tables.
    _LtGeometryElement *element = nullptr;
    EXPECT_EQ(LiGeometryStateGetElement(nullptr, 0, 1, &element), 0x20000012u);
    EXPECT_EQ(LiGeometryStateGetElement(byDefault, 2, 1, &element), 0x20000012u);
    EXPECT_EQ(RecordedWith(1226).size(), 1u);
    ASSERT_EQ(LiGeometryStateGetElement(byDefault, 0, 1, &element), 0u);
    EXPECT_NE(element, nullptr);
    EXPECT_EQ(LiGeometryStateAddElement(byDefault, 0, 1, element), 0x20000012u);
    EXPECT_EQ(RecordedWith(1227).size(), 1u);
    EXPECT_EQ(LiGeometryStateRemoveElement(byDefault, 0, 99), 0x20000022u);
    EXPECT_EQ(RecordedWith(1228).size(), 1u);
}

TEST_F(GeometryState, ASecondQueryAnswersTheSameRecordAndANewListRebuilds)
{
    LtReference *first = LiRenderPrimitiveListGet();
    ExpectRenderList(first);
    LtReference *again = LiRenderPrimitiveListGet();
    EXPECT_EQ(again, first);
    ExpectRenderList(again);
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);

    // With contraction off the list stays cached after its last release.
    ASSERT_EQ(Contract(false), 0u);
    LtReference *cached = LiRenderPrimitiveListGet();
    ExpectRenderList(cached);
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);
    EXPECT_EQ(LiRenderPrimitiveListGet(), cached);
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);

    LtPrimitive one[1] = {plain_[1]};
    LtReference *other = LiPrimitiveListCreate(1, one);
    ASSERT_EQ(LiPrimitiveListSet(other), 0u);
    EXPECT_EQ(LiPrimitiveListGet(), other);
    EXPECT_EQ(RingPrimitives(LiRenderPrimitiveListGet()), (std::vector<LtPrimitive>{plain_[1]}));
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);
    ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    LiPrimitiveReferenceDestroy(other, 0);
    ExpectRenderList(LiRenderPrimitiveListGet());
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);

    // A node naming no primitive is refused and the list stays.
    LtReference *bad = LiPrimitiveReferenceCreate(nullptr);
    EXPECT_EQ(LiPrimitiveListSet(bad), 0x20000012u);
    EXPECT_EQ(RecordedWith(839).size(), 1u);
    EXPECT_EQ(LiPrimitiveListGet(), input_);
    LiPrimitiveReferenceDestroy(bad, 0);
}

// A repeated query refreshes the kept instances' materials from a fresh
// expansion: a material given to the application's instance reaches the
// wrapper the kept list holds for it.
TEST_F(GeometryState, ARepeatedQueryRefreshesTheKeptInstancesMaterials)
{
    ASSERT_EQ(LiPrimitiveDeclareProperty("lishader:material:271", LtTypeGenericPtr, 1), 271u);
    LtReference *first = LiRenderPrimitiveListGet();
    LtPrimitive wrapper = RingPrimitives(first)[3];
    LtData read{};
    const bool none = LiPrimitiveGetProperty(wrapper, LI_PROP_PRIM_MATERIAL, &read) != 0 || !read.value.ptr ||
                      !RlGeomKeyObjectAt(read.value.ptr, kRlKeyGeneric);
    EXPECT_TRUE(none) << "no material yet";
    static int material;
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = &material;
    ASSERT_EQ(LiPrimitiveSetProperty(instance_, LI_PROP_PRIM_MATERIAL, &value), 0u);
    EXPECT_EQ(LiRenderPrimitiveListGet(), first);
    ASSERT_EQ(LiPrimitiveGetProperty(wrapper, LI_PROP_PRIM_MATERIAL, &read), 0u);
    EXPECT_EQ(RlGeomKeyObjectAt(read.value.ptr, kRlKeyGeneric), &material);
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);
}

TEST_F(GeometryState, ContractionFreesTheListAtItsLastRelease)
{
    LtData on{};
    ASSERT_EQ(LiControlGet(LI_CONTROL_CONTRACT_GEOMETRY, &on), 0u);
    EXPECT_EQ(on.value.n32, 1u) << "on from the start";
    for (int cycle = 0; cycle < 1000; ++cycle) {
        LtReference *list = LiRenderPrimitiveListGet();
        ASSERT_EQ(RingPrimitives(list).size(), 4u) << cycle;
        EXPECT_EQ(LiPrimitiveGetTag(RingPrimitives(list)[3]), 2000000000u);
        ASSERT_EQ(LiRenderPrimitiveListRelease(), 0u);
        // The wrapper the expansion made went with the list; the next
        // query builds one again with the same tag.
        LtReference *next = LiRenderPrimitiveListGet();
        EXPECT_EQ(LiPrimitiveGetTag(RingPrimitives(next)[3]), 2000000000u);
        ASSERT_EQ(LiRenderPrimitiveListRelease(), 0u);
    }
    for (LtPrimitive p : plain_)
        EXPECT_FALSE(LiPrimitiveGetFlags(p) & 0x400);
}

TEST_F(GeometryState, ContextsSelectTheFilteredLists)
{
    struct Case
    {
        LtNat32 context;
        size_t count;
    } cases[] = {{0, 4}, {1, 3}, {6, 0}, {7, 4}, {4, 4}};
    for (const Case &c : cases) {
        ASSERT_EQ(LiGeometryStateSetContext(nullptr, c.context), 0u);
        LtNat32 read = 99;
        ASSERT_EQ(LiGeometryStateGetContext(nullptr, &read), 0u);
        EXPECT_EQ(read, c.context);
        std::vector<LtPrimitive> items = RingPrimitives(LiRenderPrimitiveListGet());
        EXPECT_EQ(items.size(), c.count) << c.context;
        for (LtPrimitive p : items)
            if (c.context == 1) {
                EXPECT_TRUE(LiPrimitiveGetShadowCast(p)) << "shadow casters only";
            }
        EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);
    }
    EXPECT_EQ(LiGeometryStateGetContext(nullptr, nullptr), 0x20000012u);
}

TEST_F(GeometryState, ChangesReachSubscribersAndANonZeroFlagStops)
{
    _LtQueryResult *result = nullptr;
    ASSERT_EQ(LiGeometryStateQuery(nullptr, 2, nullptr, &result), 0u);
    ASSERT_NE(result, nullptr);
    LtNat32 flags = 0;
    ASSERT_EQ(LiQueryResultGetFlags(result, &flags), 0u);
    EXPECT_EQ(flags, 3u);
    _LtSubscriber *subscriber = LiSubscriberCreate();
    ASSERT_NE(subscriber, nullptr);
    ASSERT_EQ(RlSubscriberSetFunction(subscriber, reinterpret_cast<LtFunc>(Subscriber)), 0u);
    ASSERT_EQ(LiQueryResultAddSubscriber(result, subscriber), 0u);

    LtNat32 stop = 0;
    EXPECT_EQ(LiQueryResultNotifyChange(nullptr, nullptr, result, 1, nullptr, &stop), 0u);
    EXPECT_EQ(stop, 1u);
    EXPECT_EQ(g_seen.calls, 0);
    ASSERT_EQ(LiQueryResultGetFlags(result, &flags), 0u);
    EXPECT_EQ(flags, 3u) << "a non-zero flag changes nothing";

    // A new input list notifies down to the render list's subscriber.
    ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.result, result);
    EXPECT_EQ(g_seen.data, input_);
    ASSERT_EQ(LiQueryResultGetFlags(result, &flags), 0u);
    EXPECT_EQ(flags & 1, 0u);
    void *value = &flags;
    ASSERT_EQ(LiQueryResultGetResult(result, &value), 0u);
    EXPECT_EQ(value, nullptr) << "the old record is freed";
    EXPECT_EQ(LiSubscriberNotifyChange(subscriber, nullptr, nullptr, nullptr, 0, nullptr, nullptr),
              0x20000012u);
    ExpectRenderList(LiRenderPrimitiveListGet());
    EXPECT_EQ(LiRenderPrimitiveListRelease(), 0u);
    // A subscriber stays subscribed (removal does nothing): one that is not
    // can go.
    _LtSubscriber *unused = LiSubscriberCreate();
    EXPECT_EQ(LiSubscriberDestroy(unused), 0u);
    EXPECT_EQ(LiSubscriberDestroy(nullptr), 0x20000012u);
    EXPECT_EQ(LiQueryResultRemoveSubscriber(result, nullptr), 256u);
}

TEST_F(GeometryState, QueryDefinitionsAndTheirSlots)
{
    EXPECT_EQ(LiGeometryQueryDefinitionCreate(2), 0x20000012u) << "built in";
    ASSERT_EQ(LiGeometryQueryDefinitionCreate(40), 0u);
    LtFunc f = reinterpret_cast<LtFunc>(Subscriber);
    EXPECT_EQ(LiGeometryQuerySetCallBack(40, 9, f), 0x20000012u);
    EXPECT_EQ(LiGeometryQuerySetCallBack(41, 0, f), 0x20000022u);
    LtFunc read = nullptr;
    ASSERT_EQ(LiGeometryQueryGetCallBack(40, 0, &read), 0u);
    EXPECT_EQ(read, nullptr) << "no execute by default";
    ASSERT_EQ(LiGeometryQueryGetCallBack(40, 2, &read), 0u);
    EXPECT_NE(read, nullptr) << "get result by default";
    // A class without execute answers its failure, and the element stays.
    _LtQueryResult *result = nullptr;
    EXPECT_EQ(LiGeometryStateQuery(nullptr, 40, nullptr, &result), 0x20000012u);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(LiGeometryStateQuery(nullptr, 41, nullptr, &result), 0x20000022u);
    _LtGeometryQuery *query = LiGeometryQueryCreate();
    EXPECT_EQ(LiGeometryQuerySetClass(query, 41), 0x20000022u);
    EXPECT_EQ(LiGeometryQueryDestroy(query), 0x20000012u) << "no definition";
    ASSERT_EQ(LiGeometryQuerySetClass(query, 40), 0u);
    EXPECT_EQ(LiGeometryQueryDestroy(query), 0u);
    EXPECT_EQ(LiGeometryQueryDefinitionDestroy(41), 0x20000022u);
    // The calls that do nothing.
    for (LtStatus (*call)(void) :
         {LiGeometryStateElementGetData, LiGeometryStateElementQuery, LiGeometryStateElementQueryClear,
          LiGeometryStateWrite, LiGeometryStateRead})
        EXPECT_EQ(call(), 256u);
    for (void *(*call)(void) : {LiGeometryStateDebug, LiGeometryElementDebug, LiGeometryQueryDebug,
                                LiQueryResultDebug, LiSubscriberDebug})
        EXPECT_EQ(call(), nullptr);
}

// What a caller made and has not destroyed yet is counted: primitives
// (a kept one stays until its mark is cleared) and geometry states (the
// module's default one among them, a current one until its last
// reference goes).
TEST_F(GeometryState, RecordsInUseCountWhatIsMadeAndNotYetDestroyed)
{
    const LtNat32 primitives = RlPrimitivesInUse(), states = RlGeometryStatesInUse();
    EXPECT_EQ(primitives, 6u) << "four plain, the group and the instance";
    EXPECT_GE(states, 1u);
    LtPrimitive a = LiPrimitiveCreate(nullptr, 1), b = LiPrimitiveCreate(nullptr, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(RlPrimitivesInUse(), primitives + 2);
    ASSERT_EQ(LiPrimitiveSetFlags(b, LiPrimitiveGetFlags(b) | 0x1000), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(a), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(b), 0x20000012u);
    EXPECT_EQ(RlPrimitivesInUse(), primitives + 1);
    ASSERT_EQ(LiPrimitiveSetFlags(b, LiPrimitiveGetFlags(b) & ~0x1000u), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(b), 0u);
    EXPECT_EQ(RlPrimitivesInUse(), primitives);

    _LtGeometryState *byDefault = LiGeometryStateGet();
    _LtGeometryState *state = LiGeometryStateCreate();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(RlGeometryStatesInUse(), states + 1);
    ASSERT_EQ(LiGeometryStateSet(state), 0u);
    EXPECT_EQ(LiGeometryStateDestroy(state), 0u);
    EXPECT_EQ(RlGeometryStatesInUse(), states + 1) << "still current";
    EXPECT_EQ(LiGeometryStateDestroy(state), 0u);
    EXPECT_EQ(LiGeometryStateGet(), byDefault);
    EXPECT_EQ(RlGeometryStatesInUse(), states);
}

} // namespace
