// The shading globals record as byte code sees it: a window of the arena
// whose writes reach the record before each native call and at the run's
// end, and whose host pointers byte code can neither read nor change.
#include "VmTestSupport.h"
#include "sh_pipe.h"

#include <cstring>
#include <vector>

namespace
{

RlShaderGlobals *g_record = nullptr;
bool g_sawWrites = false;

// Checks the record holds byte code's writes, then changes it as a
// shading function would.
LtStatus Probe(LtData *, void *, LtData *result)
{
    g_sawWrites = g_record->u == 0.75 && g_record->N == g_record->storageN && g_record->storageN[2] == -1.0;
    g_record->alpha = 0.5;
    result->type = 0;
    result->value.n32 = 1;
    return 0;
}

TEST(VmShading, TheRecordIsAWindowWrittenBackAroundNativesAndAtTheEnd)
{
    RlShaderGlobals record{};
    record.N = record.storageN;
    record.storageN[2] = 1.0;
    record.u = 0.25;
    g_record = &record;
    g_sawWrites = false;
    RlVmNatives natives;
    natives.Register("probe", Probe);
    RlVmModule module =
        Loaded("import probe\n" + Program("  ShaderGlobalAddress.505 23\n  PushReal.142 0.75\n"
                                          "  StorePop.220\n  ShaderGlobalAddress.505 9\n  Load.150\n"
                                          "  TripleScaleConst.555 -1\n  Pop.115\n"
                                          "  NativeArgsClear.476\n  CallNative.475 0\n  Pop.115\n"
                                          "  ShaderGlobalAddress.505 22\n  Load.152\n"
                                          "  ShaderGlobalAddress.505 17\n  PushInt.117 9\n"
                                          "  StorePop.219\n  Stop.112",
                                          4, 4),
               natives);
    RlVmMachine machine;
    machine.SetShadingRecord(&record);
    LtData result{};
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u) << RlVmFaultName(machine.Fault());
    EXPECT_TRUE(g_sawWrites);
    // The native's change reached byte code after the call, and the last
    // write reached the record at the end.
    EXPECT_EQ(result.value.d, 0.5);
    EXPECT_EQ(record.xp, 9);
    EXPECT_EQ(record.u, 0.75);
    EXPECT_EQ(record.N, record.storageN);
    EXPECT_EQ(record.storageN[2], -1.0);
}

TEST(VmShading, ByteCodeReachesOnlyTheNamedGlobals)
{
    RlShaderGlobals record{};
    int sentinel = 0;
    record.prim = &sentinel;
    record.N = record.storageN;
    record.Ci = nullptr;
    record.scale = 2.0;
    RlVmModule module = Loaded(Program("  ShaderGlobalAddress.505 60\n  FillConst2.382 255 " +
                                       std::to_string(kRlVmShadingWindowBytes) +
                                       "\n  Pop.115\n  ShaderGlobalAddress.505 0\n  Load.150\n  Stop.112"));
    RlVmMachine machine;
    machine.SetShadingRecord(&record);
    LtData result{};
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u) << RlVmFaultName(machine.Fault());
    // What the record holds beyond the named globals stays; the pointers
    // stay the host's own, what they point at takes the writes.
    EXPECT_EQ(record.prim, &sentinel);
    EXPECT_EQ(record.scale, 2.0);
    EXPECT_EQ(record.N, record.storageN);
    EXPECT_EQ(record.Ci, nullptr);
    EXPECT_EQ(record.xp, -1);
    uint8_t bytes[24];
    std::memset(bytes, 0xFF, sizeof bytes);
    EXPECT_EQ(std::memcmp(record.storageN, bytes, 24), 0);
    // "Ci" reads as the word byte code wrote there, never a host address.
    EXPECT_EQ(result.value.n32, 0xFFFFFFFFu);
}

// The vertex record: byte code reads and writes it through VertexAddress,
// its writes reaching the record at the end; a record longer than its
// window is refused.
TEST(VmShading, TheVertexRecordIsAWindowToo)
{
    double vertex[4] = {1.0, 2.0, 3.0, 4.0};
    RlVmModule module = Loaded(Program("  VertexAddress.507\n  AddSize.524\n  Dup.113\n  Load.152\n"
                                       "  PushReal.142 10\n  Add.250\n  StorePop.220\n"
                                       "  VertexAddress.507\n  Load.152\n  Stop.112",
                                       4, 4));
    RlVmMachine machine;
    ASSERT_TRUE(machine.SetVertexRecord(vertex, sizeof vertex));
    LtData result{};
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u) << RlVmFaultName(machine.Fault());
    EXPECT_EQ(result.value.d, 1.0);
    EXPECT_EQ(vertex[1], 12.0);
    EXPECT_EQ(vertex[2], 3.0);
    std::vector<uint8_t> big(kRlVmVertexWindowBytes + 1);
    EXPECT_FALSE(machine.SetVertexRecord(big.data(), static_cast<uint32_t>(big.size())));
}

} // namespace
