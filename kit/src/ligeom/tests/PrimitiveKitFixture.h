// A kit with a fixture's modules installed and started for one test, and the
// primitives the test keeps destroyed before the kit ends.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "ligeom.h"

#include <initializer_list>
#include <vector>

class PrimitiveKitTest : public ::testing::Test
{
protected:
    explicit PrimitiveKitTest(std::initializer_list<LtEntryFunc> modules) : modules_(modules) {}

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartKitWith(modules_)); }
    // Destroys what the test kept; a test may have ended the kit itself.
    void TearDown() override
    {
        for (LtPrimitive p : made_)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        made_.clear();
        EndKit();
    }
    // A primitive destroyed when the test ends (none passes through).
    LtPrimitive Keep(LtPrimitive p)
    {
        if (p)
            made_.push_back(p);
        return p;
    }

private:
    std::vector<LtEntryFunc> modules_;
    std::vector<LtPrimitive> made_;
};
