// "$vertex" through the module's entry: a run reaches the vertex record of
// the point it shades, as long as the records of the shaded primitive are,
// and nothing when that length is unknown.
#include "../../ligeom/tests/PrimitiveModelFixture.h"
#include "VmTestSupport.h"
#include "sh_pipe.h"

namespace
{

using Load = LtStatus (*)(const void *, RlVmModule **);
using Free = LtStatus (*)(RlVmModule *);
using CallName = LtStatus (*)(RlVmModule *, const char *, const LtData *, LtNat32, LtData *);
using ByName = LtStatus (*)(RlVmModule *, const char *, RlVmGlobal **);
using SetValue = LtStatus (*)(RlVmGlobal *, const LtData *);

template <typename F>
F Op(LtNat32 code)
{
    LtFunc f = LiCallBackGet(code);
    EXPECT_NE(f, nullptr) << std::hex << code;
    return reinterpret_cast<F>(f);
}

class VmVertexTest : public PrimitiveModelTest
{
protected:
    void InstallModules() override { ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u); }

    // Sets one of the module's two special globals to a generic pointer.
    void Point(RlVmModule *module, const char *name, void *at)
    {
        RlVmGlobal *global = nullptr;
        ASSERT_EQ(Op<ByName>(0x9A000A)(module, name, &global), 0u);
        const LtData pointer = RlDataPointer(at);
        ASSERT_EQ(Op<SetValue>(0x9A0010)(global, &pointer), 0u);
    }
};

TEST_F(VmVertexTest, ARunReadsAndWritesTheShadedPrimitivesVertexRecord)
{
    LtPrimitive p = Make(nullptr, 1);
    ASSERT_NE(p, nullptr);
    void *vertex = LiVertexCreate(p);
    ASSERT_NE(vertex, nullptr);
    double *world = RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD);
    ASSERT_NE(world, nullptr);
    world[0] = 1.5;
    world[1] = 2.5;
    world[2] = 4.0;
    const LtContents contents = LiPrimitiveGetContents(p);
    const LtNat32 bytes = LiContentsGetEntitySize(contents, 8);
    const int32_t at = LiContentsFindOffset(contents, LI_PROP_VERT_WORLD);
    ASSERT_GT(bytes, 0u);
    ASSERT_GE(at, 0);
    // Doubles the position's z in the record and answers its y; the last
    // byte of the record is read too, so a window shorter than the record
    // faults.
    const std::string at8 = std::to_string(at + 8), at16 = std::to_string(at + 16);
    std::vector<uint8_t> image =
        Assembled(Program("  VertexAddress.507\n  PushInt.117 " + at16 +
                              "\n  Add.247\n  Dup.113\n  Load.152\n  PushReal.142 2\n"
                              "  Mul.269\n  StorePop.220\n  VertexAddress.507\n  PushInt.117 " +
                              std::to_string(bytes - 1) +
                              "\n  Add.247\n  Load.146\n  Pop.115\n  VertexAddress.507\n  PushInt.117 " +
                              at8 + "\n  Add.247\n  Load.152\n  Stop.112",
                          4));
    RlVmModule *module = nullptr;
    ASSERT_EQ(Op<Load>(0x9A0003)(image.data(), &module), 0u);
    RlShaderGlobals globals{};
    Point(module, "$shader_globals", &globals);
    Point(module, "$vertex", vertex);
    auto call = Op<CallName>(0x9A0005);
    struct Case
    {
        void *primitive;
        LtStatus status;
        double z;
    } cases[] = {
        {p, 0, 8.0},
        {p, 0, 16.0},
        // Without the shaded primitive the record's length is unknown:
        // byte code reaches no record, and nothing is left of the last
        // run's window.
        {nullptr, kRlVmFailed, 16.0},
    };
    for (const Case &c : cases) {
        globals.prim = c.primitive;
        LtData result{};
        EXPECT_EQ(call(module, "main", nullptr, 0, &result), c.status);
        EXPECT_EQ(world[2], c.z);
        if (c.status == 0) {
            EXPECT_EQ(result.value.d, 2.5);
        }
    }
    EXPECT_EQ(world[0], 1.5) << "the rest of the record is as it was";
    EXPECT_EQ(Op<Free>(0x9A0004)(module), 0u);
}

} // namespace
