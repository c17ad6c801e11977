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
// _LtPrimitive): the scene stand-in's material and texture space, and a
// tag and transform.
struct TestPrimitive : ShadedPrimitive
{
    TestPrimitive(LtNat32 t, _LtTransform *placed, LtMaterial m = nullptr, LtShader s = nullptr)
        : ShadedPrimitive{m, s}, tag(t), transform(placed)
    {}
    LtNat32 tag;
    _LtTransform *transform;
};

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
