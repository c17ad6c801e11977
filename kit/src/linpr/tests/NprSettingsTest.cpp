// Per-primitive NPR settings: the fall-back to the module defaults, the
// flags' own bits, the edge material, copies of primitives, and the
// records' life across a terminate and a new start.
#include "NprFixture.h"

TEST_F(NprTest, ValueSettingsFollowTheirControlUntilSetOnThePrimitive)
{
    struct Row
    {
        double (*get)(LtPrimitive);
        LtStatus (*set)(LtPrimitive, double);
        LtNat32 control;
        double initial;
    };
    const Row rows[] = {
        {LiPrimitiveGetNPREdgeNearZ, LiPrimitiveSetNPREdgeNearZ, 0x600005, 0.0},
        {LiPrimitiveGetNPREdgeNearZSize, LiPrimitiveSetNPREdgeNearZSize, 0x600006, 0.002},
        {LiPrimitiveGetNPREdgeFarZ, LiPrimitiveSetNPREdgeFarZ, 0x600007, 0.0},
        {LiPrimitiveGetNPREdgeFarZSize, LiPrimitiveSetNPREdgeFarZSize, 0x600008, 0.002},
        {LiPrimitiveGetNPREdgeSilhouetteMul, LiPrimitiveSetNPREdgeSilhouetteMul, 0x600009, 1.0},
        {LiPrimitiveGetNPREdgeSketchyThinMul, LiPrimitiveSetNPREdgeSketchyThinMul, 0x60000B, 1.0},
        {LiPrimitiveGetNPRWobbleInterval, LiPrimitiveSetNPRWobbleInterval, 0x60000D, 1.0},
        {LiPrimitiveGetNPRWobbleRandom, LiPrimitiveSetNPRWobbleRandom, 0x600012, 0.0},
    };
    LtPrimitive p = Carrier(), q = Carrier();
    ASSERT_NE(p, nullptr);
    for (const Row &r : rows) {
        EXPECT_DOUBLE_EQ(r.get(p), r.initial) << std::hex << r.control;
        EXPECT_DOUBLE_EQ(r.get(nullptr), r.initial) << std::hex << r.control;
        SetReal(r.control, 0.004);
        EXPECT_DOUBLE_EQ(r.get(p), 0.004) << std::hex << r.control;
        ASSERT_EQ(r.set(p, 0.01), 0u);
        SetReal(r.control, 0.5);
        EXPECT_DOUBLE_EQ(r.get(p), 0.01) << "a set value no longer follows the control";
        EXPECT_DOUBLE_EQ(r.get(q), 0.5) << "another primitive still does";
    }
    // Setting a value on no primitive fails.
    EXPECT_EQ(LiPrimitiveSetNPREdgeNearZ(nullptr, 1.0), 2u);
}

TEST_F(NprTest, FlagSettingsAnswerTheirOwnBit)
{
    struct Row
    {
        LtInt32 (*get)(LtPrimitive);
        LtStatus (*set)(LtPrimitive, LtInt32);
        LtNat32 control; // 0: none
        LtInt32 bit, initial;
    };
    const Row rows[] = {
        {LiPrimitiveGetNPREdgeEnabled, LiPrimitiveSetNPREdgeEnabled, 0, 1, 1},
        {LiPrimitiveGetNPREdgeSketchyFlag, LiPrimitiveSetNPREdgeSketchyFlag, 0x60000A, 2, 0},
        {LiPrimitiveGetNPRWobbleEnabled, LiPrimitiveSetNPRWobbleEnabled, 0x60000C, 4, 0},
        {LiPrimitiveGetNPRWobbleUseObjCoors, LiPrimitiveSetNPRWobbleUseObjCoors, 0x600013, 8, 0},
    };
    LtPrimitive p = Carrier(), q = Carrier();
    for (const Row &r : rows) {
        EXPECT_EQ(r.get(p), r.initial) << r.bit;
        ASSERT_EQ(r.set(p, 7), 0u);
        EXPECT_EQ(r.get(p), r.bit) << "the flag's own bit";
        ASSERT_EQ(r.set(p, 0), 0u);
        EXPECT_EQ(r.get(p), 0) << r.bit;
        if (r.control) {
            SetFlag(r.control, true);
            EXPECT_EQ(r.get(q), r.bit) << "the default flag";
            EXPECT_EQ(r.get(p), 0) << "p's own flag stays off";
            SetFlag(r.control, false);
        }
    }
}

TEST_F(NprTest, NoisesGroupAndMaterial)
{
    LtPrimitive p = Carrier();
    double a = 0, s = 0;
    EXPECT_EQ(LiPrimitiveGetNPRWobbleNoise1(p, &a, &s), 0u);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(s, 10.0);
    SetReal(0x600011, 4.0);
    EXPECT_EQ(LiPrimitiveGetNPRWobbleNoise2(p, &a, &s), 0u);
    EXPECT_EQ(s, 4.0);
    ASSERT_EQ(LiPrimitiveSetNPRWobbleNoise1(p, 0.5, 2.0), 0u);
    ASSERT_EQ(LiPrimitiveSetNPRWobbleNoise2(p, 0.25, 3.0), 0u);
    LiPrimitiveGetNPRWobbleNoise1(p, &a, &s);
    EXPECT_EQ(a, 0.5);
    EXPECT_EQ(s, 2.0);
    LiPrimitiveGetNPRWobbleNoise2(p, &a, &s);
    EXPECT_EQ(a, 0.25);
    EXPECT_EQ(s, 3.0);
    EXPECT_EQ(LiPrimitiveGetNPREdgeGroup(p), 0);
    ASSERT_EQ(LiPrimitiveSetNPREdgeGroup(p, -3), 0u);
    EXPECT_EQ(LiPrimitiveGetNPREdgeGroup(p), -3);

    const LtMaterial builtIn = LiPrimitiveGetNPREdgeMaterial(nullptr);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(LiPrimitiveGetNPREdgeMaterial(p), builtIn);
    LtMaterial own = LiMaterialCreate();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(LiPrimitiveSetNPREdgeMaterial(p, own), 0u);
    EXPECT_EQ(LiPrimitiveGetNPREdgeMaterial(p), own);
    // The primitive counts the material: the caller's release leaves it alive.
    LiMaterialDestroy(own);
    EXPECT_EQ(LiPrimitiveGetNPREdgeMaterial(p), own);
    EXPECT_GE(LiMaterialIncrementReferenceCount(own), 2u);
    LiMaterialDecrementReferenceCount(own);
    // Null puts the primitive back on the current default.
    LtMaterial other = LiMaterialCreate();
    const LtData d = RlDataPointer(other);
    ASSERT_EQ(LiControlSet(0x600004, &d), 0u);
    ASSERT_EQ(LiPrimitiveSetNPREdgeMaterial(p, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetNPREdgeMaterial(p), other);
    const LtData back = RlDataPointer(builtIn);
    ASSERT_EQ(LiControlSet(0x600004, &back), 0u);
    LiMaterialDestroy(other);
}

TEST_F(NprTest, CopiesOfPrimitivesCarryOrClearTheSettings)
{
    LtPrimitive with = Carrier();
    ASSERT_EQ(LiPrimitiveSetNPREdgeNearZSize(with, 0.01), 0u);
    ASSERT_EQ(LiPrimitiveSetNPREdgeSketchyFlag(with, 1), 0u);
    // A copy of a primitive with settings has its own identical record.
    LtPrimitive copy = LiPrimitiveCopy(with, nullptr);
    ASSERT_NE(copy, nullptr);
    made_.push_back(copy);
    EXPECT_DOUBLE_EQ(LiPrimitiveGetNPREdgeNearZSize(copy), 0.01);
    EXPECT_EQ(LiPrimitiveGetNPREdgeSketchyFlag(copy), 2);
    ASSERT_EQ(LiPrimitiveSetNPREdgeNearZSize(copy, 0.03), 0u);
    EXPECT_DOUBLE_EQ(LiPrimitiveGetNPREdgeNearZSize(with), 0.01) << "the records are apart";
    // Destroying the original leaves the copy's record.
    made_.erase(made_.begin());
    LiPrimitiveDestroy(with);
    EXPECT_DOUBLE_EQ(LiPrimitiveGetNPREdgeNearZSize(copy), 0.03);
    // A copy of a primitive without settings reads the defaults.
    LtPrimitive bare = Carrier();
    LtPrimitive plain = LiPrimitiveCopy(bare, nullptr);
    ASSERT_NE(plain, nullptr);
    made_.push_back(plain);
    EXPECT_DOUBLE_EQ(LiPrimitiveGetNPREdgeNearZSize(plain), 0.002);
}

TEST_F(NprTest, SettingsLeftOnPrimitivesAfterTerminateReadTheDefaults)
{
    LtPrimitive p = Carrier();
    ASSERT_EQ(LiPrimitiveSetNPREdgeNearZSize(p, 0.01), 0u);
    LtMaterial own = LiMaterialCreate();
    ASSERT_EQ(LiPrimitiveSetNPREdgeMaterial(p, own), 0u);
    LiMaterialDestroy(own);
    // Terminate only the NPR module's records by a full restart of the
    // module: the primitive survives, its key goes stale.
    LtData f{};
    ASSERT_EQ(LiEntryNPR(9, &f), 0u);
    ASSERT_EQ(reinterpret_cast<LtStepFunc>(f.value.func)(), 0u);
    ASSERT_EQ(LiEntryNPR(5, &f), 0u);
    ASSERT_EQ(reinterpret_cast<LtStepFunc>(f.value.func)(), 0u);
    EXPECT_DOUBLE_EQ(LiPrimitiveGetNPREdgeNearZSize(p), 0.002);
    EXPECT_NE(LiPrimitiveGetNPREdgeMaterial(p), own);
    // The stale key is replaced by a live record when set again, and the
    // primitive's destruction later releases nothing twice.
    ASSERT_EQ(LiPrimitiveSetNPREdgeNearZSize(p, 0.02), 0u);
    EXPECT_DOUBLE_EQ(LiPrimitiveGetNPREdgeNearZSize(p), 0.02);
}
