// The shading kit over a fresh stand-in scene, with the model states a
// test makes destroyed after it.
#pragma once

#include "ShadingFixture.h"
#include "sh_state.h"

#include <vector>

class ModelStateShadingTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        FakeModelState() = FakeModelStateScene{};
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
