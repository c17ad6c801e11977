// The NPR module's entry answers, its controls with their defaults, the
// executes and their edge lists, the callback table and the names it
// registers with the interpreter.
#include "NprFixture.h"
#include "ss_vmstb.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

LtData Answer(LtNat32 query)
{
    LtData d{};
    EXPECT_EQ(LiEntryNPR(query, &d), 0u);
    return d;
}

} // namespace

TEST(NprEntry, AnswersEveryQueryOfTheTable)
{
    struct Row
    {
        LtNat32 query, type, word;
        const char *text;
    };
    const Row rows[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 96, nullptr},
        {6, LtTypeString, 0, "linpr"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4164EA58, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
    };
    for (const Row &r : rows) {
        const LtData d = Answer(r.query);
        EXPECT_EQ(d.type, r.type) << r.query;
        if (r.text)
            EXPECT_STREQ(d.value.str, r.text) << r.query;
        else
            EXPECT_EQ(d.value.n32, r.word) << r.query;
    }
    for (LtNat32 q : {1u, 2u, 5u, 8u, 9u, 10u, 12u}) {
        const LtData d = Answer(q);
        EXPECT_EQ(d.type, LtNat32(LtTypeFunc)) << q;
        EXPECT_NE(d.value.func, nullptr) << q;
    }
    for (LtNat32 q : {0u, 7u, 17u, 18u, 19u, 20u, 21u, 99u})
        EXPECT_EQ(Answer(q).type, LtNat32(LtTypeNull)) << q;
    // The backslashes are single characters of the banner.
    EXPECT_EQ(std::strlen(Answer(11).value.str),
              std::strlen("KIVO 7.48.38 (release)   Built for intel") + 12);
}

TEST_F(NprTest, ControlsStartAtTheirDefaults)
{
    struct Row
    {
        LtNat32 code, type;
        double value;
    };
    const Row rows[] = {
        {0x600002, LtTypeBoolean, 1},   {0x600003, LtTypeBoolean, 1},  {0x600005, LtTypeFloat, 0.0},
        {0x600006, LtTypeFloat, 0.002}, {0x600007, LtTypeFloat, 0.0},  {0x600008, LtTypeFloat, 0.002},
        {0x600009, LtTypeFloat, 1.0},   {0x60000A, LtTypeBoolean, 0},  {0x60000B, LtTypeFloat, 1.0},
        {0x60000C, LtTypeBoolean, 0},   {0x60000D, LtTypeFloat, 1.0},  {0x60000E, LtTypeFloat, 1.0},
        {0x60000F, LtTypeFloat, 1.0},   {0x600010, LtTypeFloat, 10.0}, {0x600011, LtTypeFloat, 10.0},
        {0x600012, LtTypeFloat, 0.0},   {0x600013, LtTypeBoolean, 0},  {0x600014, LtTypeFloat, 0.0},
        {0x600015, LtTypeFloat, 0.0},   {0x600016, LtTypeBoolean, 0},  {0x600017, LtTypeBoolean, 0},
        {0x600018, LtTypeBitfield, 4},  {0x600019, LtTypeDouble, 1.0},
    };
    for (const Row &r : rows) {
        const LtData d = Get(r.code);
        EXPECT_EQ(d.type, r.type) << std::hex << r.code;
        if (r.type == LtTypeFloat || r.type == LtTypeDouble)
            EXPECT_DOUBLE_EQ(d.value.d, r.value) << std::hex << r.code;
        else
            EXPECT_EQ(d.value.n32, LtNat32(r.value)) << std::hex << r.code;
    }
    EXPECT_EQ(Get(0x600001).value.ptr, nullptr);
    EXPECT_NE(Get(0x600004).value.ptr, nullptr) << "the built-in edge material";
}

TEST_F(NprTest, ControlsReadBackWhatIsSetAndRefuseUnknownCodes)
{
    SetReal(0x600014, 0.25);
    EXPECT_DOUBLE_EQ(Get(0x600014).value.d, 0.25);
    SetReal(0x600019, 3.0, LtTypeDouble);
    EXPECT_DOUBLE_EQ(Get(0x600019).value.d, 3.0);
    const LtData bits = RlDataNat32(0x55, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(0x600018, &bits), 0u);
    EXPECT_EQ(Get(0x600018).value.n32, 0x55u);
    // The default-flag bits: setting sketchy keeps wobble and object
    // coordinates as they were.
    SetFlag(0x60000C, true);
    SetFlag(0x60000A, true);
    EXPECT_EQ(Get(0x60000A).value.n32, 1u);
    EXPECT_EQ(Get(0x60000C).value.n32, 1u);
    EXPECT_EQ(Get(0x600013).value.n32, 0u);
    SetFlag(0x60000A, false);
    EXPECT_EQ(Get(0x60000A).value.n32, 0u);
    EXPECT_EQ(Get(0x60000C).value.n32, 1u);
    // Edges stay enabled whatever the default flags are set to.
    EXPECT_EQ(LiPrimitiveGetNPREdgeEnabled(nullptr), 1);
    const auto get = reinterpret_cast<LtControlGetFunc>(Answer(2).value.func);
    const auto set = reinterpret_cast<LtControlSetFunc>(Answer(1).value.func);
    const LtData v = RlDataReal(1.0);
    for (LtNat32 code : {0x600000u, 0x60001Au, 0x600400u}) {
        LtData d{};
        EXPECT_EQ(get(code, &d), 2u) << std::hex << code;
        EXPECT_EQ(set(code, &v), 2u) << std::hex << code;
    }
}

TEST_F(NprTest, EdgeListControlTakesOwnershipAndSettingNullDestroysIt)
{
    RlNPREdge *a = Edge({{0, 0, 0}, {1, 0, 0}});
    RlNPREdgeList *list = Append(nullptr, a);
    SetEdges(list);
    EXPECT_EQ(Edges(), list);
    // Setting the current list again keeps it.
    SetEdges(list);
    ASSERT_EQ(Edges(), list);
    EXPECT_EQ(Visit(Edges()).front(), a);
    SetEdges(nullptr);
    EXPECT_EQ(Edges(), nullptr);
    // The edge went with the list: destroying it again is a no-op, not a
    // second release of its record.
    EXPECT_EQ(LiNPREdgeDestroy(a), 0u);
}

TEST_F(NprTest, UnknownExecuteChangesNothing)
{
    RlNPREdgeList *list = Append(nullptr, Edge({{0, 0, 0}, {1, 0, 0}}));
    SetEdges(list);
    EXPECT_EQ(LiExecute(0x600006), 0x102u);
    EXPECT_EQ(Edges(), list);
}

TEST_F(NprTest, CollectWithoutPrimitivesKeepsTheEdgeList)
{
    RlNPREdgeList *list = Append(nullptr, Edge({{0, 0, 0}, {1, 0, 0}}));
    SetEdges(list);
    LiPrimitiveListSet(nullptr);
    EXPECT_EQ(LiExecute(0x600001), 0u);
    EXPECT_EQ(Edges(), list);
}

TEST_F(NprTest, CallBackTableHandsTheExportedFunctions)
{
    EXPECT_EQ(LiCallBackGet(0x600430), reinterpret_cast<LtFunc>(LiNPREdgeCreateFromHPoints));
    EXPECT_EQ(LiCallBackGet(0x600400), reinterpret_cast<LtFunc>(LiNPRBackgroundSample));
    EXPECT_EQ(LiCallBackGet(0x600421), reinterpret_cast<LtFunc>(LiPrimitiveSetNPREdgeMaterial));
    EXPECT_EQ(LiCallBackGet(0x600424), reinterpret_cast<LtFunc>(LiNPRAddHintPoint));
    EXPECT_EQ(LiCallBackGet(0x600431), nullptr);
    EXPECT_EQ(LiCallBackSet(0x600400, reinterpret_cast<LtFunc>(LiNPRResetHintPoints)), 0x20000012u);
    EXPECT_EQ(LiCallBackGet(0x600400), reinterpret_cast<LtFunc>(LiNPRBackgroundSample));
    // Every code of the table answers a function.
    for (LtNat32 code = 0x600400; code <= 0x600430; ++code)
        EXPECT_NE(LiCallBackGet(code), nullptr) << std::hex << code;
}

TEST_F(NprTest, RunTwiceStartsAndEndsWithAnEmptyList)
{
    LtPrimitive cube = Mesh(
        {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}});
    ASSERT_NE(cube, nullptr);
    Scene({cube});
    EXPECT_EQ(LiExecute(0x600004), 0u);
    EXPECT_EQ(Edges(), nullptr);
    EXPECT_GT(Ink(), 0u) << "the strokes were drawn";
    EXPECT_EQ(LiExecute(0x600004), 0u);
    EXPECT_EQ(Edges(), nullptr);
    // The collect stage alone leaves the edges for the caller.
    EXPECT_EQ(LiExecute(0x600001), 0u);
    EXPECT_FALSE(Visit(Edges()).empty());
    SetEdges(nullptr);
}

namespace
{

typedef LtStatus (*VmRegister)(const char *name, RlVmStub stub);
typedef LtStatus (*VmUnregister)(const char *name);
typedef RlVmStub (*VmLookUp)(const char *name);

RlVmStub Find(const char *name)
{
    return reinterpret_cast<VmLookUp>(LiCallBackGet(0x9A0016))(name);
}

} // namespace

TEST_F(NprTest, InterpreterNamesAreRegisteredOnce)
{
    ASSERT_NE(LiCallBackGet(0x9A0016), nullptr);
    const char *const names[] = {"LiEntryNPR",
                                 "LiNPRAddHintPoint",
                                 "LiNPRBackgroundCreate",
                                 "LiNPREdgeCreateFromHPoints",
                                 "LiNPREdgeReferenceRemove",
                                 "LiNPRResetHintPoints",
                                 "LiPrimitiveGetNPREdgeEnabled",
                                 "LiPrimitiveGetNPRWobbleUseObjCoors",
                                 "LiPrimitiveSetNPREdgeEnabled",
                                 "LiPrimitiveSetNPRWobbleUseObjCoors",
                                 "LiPrimitiveSetNPRWobbleNoise1",
                                 "LiPrimitiveGetNPREdgeNearZ"};
    for (const char *name : names)
        EXPECT_NE(Find(name), nullptr) << name;
    // A second update finds the probe and registers nothing: a name taken
    // out stays out.
    auto unregister = reinterpret_cast<VmUnregister>(LiCallBackGet(0x9A0015));
    ASSERT_NE(unregister, nullptr);
    unregister("LiNPRResetHintPoints");
    ASSERT_EQ(LiSystemUpdate(), 0u);
    EXPECT_EQ(Find("LiNPRResetHintPoints"), nullptr);
    // Without the probe the whole table is registered again.
    unregister("LiEntryNPR");
    ASSERT_EQ(LiSystemUpdate(), 0u);
    EXPECT_NE(Find("LiNPRResetHintPoints"), nullptr);
}

TEST_F(NprTest, InterpreterStubsCallOrRefuse)
{
    RlVmCall call;
    LtData args[2]{}, result{};
    // The debug functions answer no result: the first word is 1.
    call.count = 1;
    RlVmStub debug = Find("LiNPREdgeDebug");
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug(args, &call, &result), 0u);
    EXPECT_EQ(result.type, 1u);
    // Resetting the hint points reaches the module.
    const LtPoint p = {1, 2, 3};
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(LiNPRAddHintPoint(&p), 0u);
    ASSERT_EQ(LiNPRAddHintPoint(&p), 2u);
    call.count = 0;
    EXPECT_EQ(Find("LiNPRResetHintPoints")(args, &call, &result), 0u);
    EXPECT_EQ(result.type, 0u);
    EXPECT_EQ(LiNPRAddHintPoint(&p), 0u);
    // Host records never cross: a call short of its arguments, or with no
    // handle table for the keys it hands out, is refused, and the edge
    // material, which goes by key, refuses a bare word.
    call.count = 2;
    for (const char *name :
         {"LiNPREdgeCreateFromPoints", "LiNPRBackgroundCreate", "LiPrimitiveGetNPREdgeMaterial"})
        EXPECT_EQ(Find(name)(args, &call, &result), 0x20000012u) << name;
    // A primitive is a handle key: a bare word is refused.
    args[0].value.n32 = 4000;
    EXPECT_EQ(Find("LiPrimitiveGetNPREdgeNearZ")(args, &call, &result), 0x20000012u);
}
