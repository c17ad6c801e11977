// Final gather: the class registry, gathers of a test class of the
// test's own (begin keeps a record as argument 1, irradiance answers the
// normal it receives), and the refusals with their diagnostics.
#include "ProTestKit.h"

#include <array>
#include <vector>

namespace
{

using FinalGather = ProTestKit;

struct Seen
{
    double normal[3] = {};
    int begins = 0, ends = 0;
};
Seen g_seen;

LtStatus Begin(void *data, LtNat32, RlFinalGather **gather)
{
    ++g_seen.begins;
    (*gather)->argument1 = data;
    return 0;
}

LtStatus End(RlFinalGather *)
{
    ++g_seen.ends;
    return 0;
}

LtStatus Irradiance(RlFinalGather *, const double *, const double *normal, double *irradiance, LtNat32 *lit)
{
    for (int i = 0; i < 3; ++i) {
        g_seen.normal[i] = normal[i];
        irradiance[i] = 0.5;
    }
    *lit = 1;
    return 0;
}

TEST_F(FinalGather, RegistryRefusalsAndDiagnostics)
{
    struct Case
    {
        const char *what;
        LtStatus got;
        LtStatus status;
        LtNat32 message;
    };
    const LtStatus first = LiFinalGatherClassCreate(1);
    const std::vector<Case> cases = {
        {"class 1", first, 0, 0},
        {"class 1 twice", LiFinalGatherClassCreate(1), 0x40000012, 0},
        {"unknown destroy", LiFinalGatherClassDestroy(99), 2, 0},
        {"callback type 6", LiFinalGatherClassSetCallBack(1, 6, nullptr), 0x40000012, 1273},
        {"unregistered set", LiFinalGatherClassSetCallBack(7, 0, nullptr), 0x40000012, 1274},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.status) << c.what;
    EXPECT_EQ(RecordedWith(1273).size(), 1u);
    EXPECT_EQ(RecordedWith(1274).size(), 1u);
    RlFinalGather *gather = reinterpret_cast<RlFinalGather *>(&g_seen);
    EXPECT_EQ(LiFinalGatherBegin(nullptr, 5, &gather), 0x40000012u);
    EXPECT_EQ(gather, nullptr);
    EXPECT_EQ(RecordedWith(1274).size(), 2u);
    EXPECT_EQ(LiFinalGatherClassCreate(0), 0u);
    EXPECT_EQ(LiFinalGatherClassDestroy(0), 2u);
    EXPECT_EQ(LiFinalGatherClassDestroy(1), 0u);
}

TEST_F(FinalGather, GatherOfATestClass)
{
    g_seen = {};
    ASSERT_EQ(LiFinalGatherClassCreate(3), 0u);
    ASSERT_EQ(LiFinalGatherClassSetCallBack(3, 0, reinterpret_cast<LtFunc>(Begin)), 0u);
    ASSERT_EQ(LiFinalGatherClassSetCallBack(3, 5, reinterpret_cast<LtFunc>(Irradiance)), 0u);
    int data = 0;
    RlFinalGather *gather = nullptr;
    ASSERT_EQ(LiFinalGatherBegin(&data, 3, &gather), 0u);
    ASSERT_NE(gather, nullptr);
    LtData value{};
    ASSERT_EQ(LiFinalGatherDataGetArg(gather, 0, &value), 0u);
    EXPECT_EQ(value.type, 11u);
    EXPECT_EQ(value.value.ptr, &data);
    ASSERT_EQ(LiFinalGatherDataGetArg(gather, 1, &value), 0u);
    EXPECT_EQ(value.value.ptr, &data);
    // No class callback for index 2: refused with diagnostic 1275.
    EXPECT_EQ(LiFinalGatherDataGetArg(gather, 2, &value), 0x40000012u);
    EXPECT_EQ(RecordedWith(1275).size(), 1u);
    const double at[3] = {0, 0, 0};
    double irradiance[3] = {};
    LtNat32 lit = 0;
    EXPECT_EQ(LiFinalGatherIrradiance(gather, at, std::array<double, 3>{0, 0, 2}.data(), irradiance, &lit),
              0u);
    EXPECT_EQ(g_seen.normal[2], 1);
    EXPECT_EQ(lit, 1u);
    EXPECT_EQ(LiFinalGatherIrradiance(gather, at, at, irradiance, &lit), 0x40000012u);
    EXPECT_EQ(RecordedWith(1276).size(), 1u);
    // Without an end callback the gather is kept, and so is its class.
    EXPECT_EQ(LiFinalGatherEnd(gather), 0x40000012u);
    EXPECT_EQ(LiFinalGatherClassDestroy(3), 0x40000012u);
    ASSERT_EQ(LiFinalGatherClassSetCallBack(3, 1, reinterpret_cast<LtFunc>(End)), 0u);
    EXPECT_EQ(LiFinalGatherEnd(gather), 0u);
    EXPECT_EQ(g_seen.ends, 1);
    EXPECT_EQ(LiFinalGatherClassDestroy(3), 0u);
}

// A gather that never ended goes with the registry at terminate (the
// leak check of the sanitized build sees no record left).
TEST_F(FinalGather, OpenGatherIsFreedAtTerminate)
{
    ASSERT_EQ(LiFinalGatherClassCreate(4), 0u);
    RlFinalGather *gather = nullptr;
    ASSERT_EQ(LiFinalGatherBegin(nullptr, 4, &gather), 0u);
    EXPECT_EQ(gather->state, 1u);
    EndKit();
}

} // namespace
