// The kernel plug-in "zupcollidor": every command checks its indexes
// against the review's interference element as it is now, a view is filled
// only between subcommands 2 and 4, and the filled view frames the result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "../CollidorTestModel.h"
#include "kernel/LcOpKernel.h"
#include "plugin/LcOpCollidorKernelPlugin.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpAutoLock.h"
#include "views/LcOpAnonView.h"

namespace
{

void *Index(long i)
{
    return reinterpret_cast<void *>((std::intptr_t)i);
}

class CollidorKernelPlugin : public CollidorTestModel
{
protected:
    void SetUp() override
    {
        CollidorTestModel::SetUp();
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
    }
    void TearDown() override
    {
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
        CollidorTestModel::TearDown();
    }
};

} // namespace

TEST_F(CollidorKernelPlugin, CommandsCheckTheirIndexesAndViewsAreBracketed)
{
    LcOpKernel kernel;
    LcOpCollidorKernelPlugin plugin;
    ASSERT_EQ(plugin.ExecuteCommand(1, 0, &kernel, nullptr, nullptr), 1);
    {
        LcOpAutoLock lock(LcOpCollidorElement::GetClass(), &kernel, 0);
        LcOpCollidorElement *element = LcOpCollidorElement::Edit(&kernel, lock);
        ASSERT_NE(element, nullptr);
        for (int t = 0; t < 2; ++t)
            element->EditTests().PushBackOwn(new LcOcdCollidorTest);
        // The second test holds one result far from the origin.
        auto *result = new LcOcdTestResult;
        result->m_pos1 = LcLPos3f(100, 100, 100);
        result->m_pos2 = LcLPos3f(101, 100, 100);
        result->m_box = LcLBox3f(LcLPos3f(100, 99.5, 99.5), LcLPos3f(101, 100.5, 100.5));
        element->EditTests()[1]->m_results.PushBackOwn(result);
    }
    LcOpAnonView view;
    struct Case
    {
        const char *name;
        long command, subcommand;
        void *in1, *in2;
        int answer;
    };
    const Case cases[] = {
        {"run a negative index", 0, 0, Index(-1), nullptr, 0},
        {"run past the tests", 0, 0, Index(2), nullptr, 0},
        {"run the second test", 0, 0, Index(1), nullptr, 1},
        {"run every test", 0, 1, nullptr, nullptr, 1},
        {"fill before a view began", 0, 3, Index(0), &view, 0},
        {"begin past the tests", 0, 2, Index(2), nullptr, 0},
        {"no view open", 2, 0, nullptr, nullptr, 0},
        {"begin the second test", 0, 2, Index(1), nullptr, 1},
        {"a view is open", 2, 0, nullptr, nullptr, 1},
        {"fill past the results", 0, 3, Index(1), &view, 0},
        {"fill a negative result", 0, 3, Index(-1), &view, 0},
        {"fill without a view", 0, 3, Index(0), nullptr, 0},
        {"unknown subcommand", 0, 9, nullptr, nullptr, 0},
        {"unknown command", 7, 0, nullptr, nullptr, 0},
        {"end the view", 0, 4, nullptr, nullptr, 1},
        {"the view is closed", 2, 0, nullptr, nullptr, 0},
        {"fill after the end", 0, 3, Index(0), &view, 0},
        {"no state", 1, 0, nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plugin.ExecuteCommand(c.command, c.subcommand, c.in1, c.in2, nullptr), c.answer) << c.name;
    }
    // The runs left the second test without results (its selections are
    // empty): give it one again and fill a view of it.
    {
        LcOpAutoLock lock(LcOpCollidorElement::GetClass(), &kernel, 0);
        LcOpCollidorElement *element = LcOpCollidorElement::Edit(&kernel, lock);
        auto *result = new LcOcdTestResult;
        result->m_pos1 = LcLPos3f(100, 100, 100);
        result->m_pos2 = LcLPos3f(101, 100, 100);
        result->m_box = LcLBox3f(LcLPos3f(100, 99.5, 99.5), LcLPos3f(101, 100.5, 100.5));
        element->EditTests()[1]->m_results.PushBackOwn(result);
    }
    ASSERT_EQ(plugin.ExecuteCommand(0, 2, Index(1), nullptr, nullptr), 1);
    ASSERT_EQ(plugin.ExecuteCommand(0, 3, Index(0), &view, nullptr), 1);
    ASSERT_EQ(plugin.ExecuteCommand(0, 4, nullptr, nullptr, nullptr), 1);
    // The view looks at the result from near by: the camera stands a few
    // box sizes from the box's centre, not at the model's start.
    ASSERT_TRUE(view.GetViewPoint().HasPart(LcNvViewPoint::eCAMERA));
    const LcLPos3f &eye = view.GetViewPoint().GetCamera().GetPosition();
    const double d = std::sqrt((eye[0] - 100.5) * (eye[0] - 100.5) + (eye[1] - 100) * (eye[1] - 100) +
                               (eye[2] - 100) * (eye[2] - 100));
    EXPECT_LT(d, 20.0);
    EXPECT_GT(d, 0.5);
    // A state that went is never used again.
    plugin.StateDestroyed(&kernel);
    EXPECT_EQ(plugin.ExecuteCommand(0, 1, nullptr, nullptr, nullptr), 0);
}
