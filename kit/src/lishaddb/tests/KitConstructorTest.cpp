// The kit's own shader constructors define their prototypes in the
// database: the session manager's "add displacement" pipeline, with the
// shader globals it reads, its default flags and its entries.
#include "ShaderDbFixture.h"
#include "sn_dpipe.h"

#include <vector>

class KitConstructorTest : public ShaderDbTest
{};

TEST_F(KitConstructorTest, DisplacementPipelineIsRegisteredWithItsGlobalsFlagsAndEntries)
{
    ASSERT_EQ(rls_add_displacement_pipeline(), 0u);
    EXPECT_TRUE(RecordedWith(453).empty()) << "every global it reads is known";
    LtShaderPrototype p = RlShaderPrototypeFind(0x5000E, "add displacement");
    ASSERT_NE(p, nullptr);
    LtData version{};
    ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0003, nullptr, &version), 0u);
    EXPECT_EQ(version.value.n32, 0x07040300u);

    LtShader shader = LiShaderCreate(0x5000E, "add displacement");
    ASSERT_NE(shader, nullptr);
    for (const char *global : {"Co", "Ti", "To", "N", "alpha"})
        EXPECT_EQ(LiShaderGetGlobalUse(shader, global), 1u) << global;
    for (const char *global : {"Ci", "s", "P"})
        EXPECT_EQ(LiShaderGetGlobalUse(shader, global), 0u) << global;
    EXPECT_EQ(RlShaderPrototypeTextureDataFlag(shader), 0u);
    EXPECT_EQ(RlShaderPrototypeRayTraceFlag(shader), 0u);

    std::vector<LtNat32> flags;
    for (LtNat32 word = 0; word < 4; ++word) {
        LtNat32 value = 0;
        ASSERT_EQ(LiShaderGetFlags(shader, word, &value), 0u);
        flags.push_back(value);
    }
    EXPECT_EQ(flags, (std::vector<LtNat32>{3, 3, 4, 0x440023}));

    // Entries 2 and 3 are the pipeline, 4 does nothing, six are none.
    LtData two{}, three{}, four{};
    ASSERT_EQ(LiShaderGetEntry(shader, 2, &two), 0u);
    ASSERT_EQ(LiShaderGetEntry(shader, 3, &three), 0u);
    ASSERT_EQ(LiShaderGetEntry(shader, 4, &four), 0u);
    ASSERT_NE(two.value.func, nullptr);
    EXPECT_EQ(three.value.func, two.value.func);
    ASSERT_NE(four.value.func, nullptr);
    EXPECT_NE(four.value.func, two.value.func);
    // Entry 4 is the reset, called with the instance data alone.
    double untouched[3] = {0.5, 0.5, 0.5};
    EXPECT_EQ(reinterpret_cast<LtStatus (*)(void *)>(four.value.func)(untouched), 0u);
    EXPECT_EQ(untouched[0], 0.5);
    for (LtNat32 none : {5u, 6u, 11u, 13u, 14u, 15u}) {
        LtData entry{};
        ASSERT_EQ(LiShaderGetEntry(shader, none, &entry), 0u) << none;
        EXPECT_EQ(entry.value.func, nullptr) << none;
    }
    LiShaderDestroy(shader);
}
