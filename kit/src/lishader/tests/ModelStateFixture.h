// The model-state machinery over plain store and compare callbacks of a
// fresh stand-in scene (in place of the classes' own), with the model
// states a test makes destroyed after it.
#pragma once

#include "FakeScenePrimitives.h"
#include "ShadingFixture.h"
#include "sh_state.h"

#include <vector>

struct _LtTransform;

// What the primitive model answers for the test's primitives (cast to
// _LtPrimitive): a material and texture space, a tag and a transform.
struct TestPrimitive
{
    TestPrimitive(LtNat32 t, _LtTransform *placed, LtMaterial m = nullptr, LtShader s = nullptr)
        : material(m), space(s), tag(t), transform(placed)
    {}
    LtMaterial material;
    LtShader space;
    LtNat32 tag;
    _LtTransform *transform;
};

// The scene stand-in's reader of test primitives.
inline void TestPrimitiveShading(_LtPrimitive *primitive, _LtMaterial **material, LtShader *space)
{
    const auto *p = reinterpret_cast<const TestPrimitive *>(primitive);
    *material = p->material;
    *space = p->space;
}

// The render primitive list a full store takes: a ring of test
// primitives, or (when none is set) one entry without a primitive; and how
// often it was taken.
inline RlGenericReference *&TestRenderList()
{
    static RlGenericReference *ring = nullptr;
    return ring;
}
inline int &TestRenderListTaken()
{
    static int taken = 0;
    return taken;
}

class ModelStateShadingTest : public ShadingTest
{
protected:
    // The scene's primitives are test primitives for the whole test,
    // whichever set-up and tear-down a suite gives itself.
    ModelStateShadingTest() { FakePrimitiveShadingReaderSet(TestPrimitiveShading); }
    ~ModelStateShadingTest() override { FakePrimitiveShadingReaderSet(nullptr); }
    void SetUp() override
    {
        ShadingTest::SetUp();
        FakeModelState() = FakeModelStateScene{};
        TestRenderList() = nullptr;
        ASSERT_EQ(FakeModelStateClassesInstall(), 0u);
    }
    void TearDown() override
    {
        ReleaseStates();
        ShadingTest::TearDown();
    }
    void ReleaseStates()
    {
        for (LtModelState s : states)
            LiModelStateDestroy(s);
        states.clear();
    }
    // A fresh state, destroyed after the test; Made with a class and a name
    // still makes a shader.
    using ShadingTest::Made;
    LtModelState Made()
    {
        LtModelState s = LiModelStateCreate();
        if (s)
            states.push_back(s);
        return s;
    }
    // A state stored (whole) from the live scene as it is now.
    LtModelState Stored()
    {
        LtModelState s = Made();
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
        return s;
    }
    std::vector<LtModelState> states;
};
