// A kit with the memory module and the view state started for one test,
// with the diagnostics it reports recorded.
#pragma once

#include "KitTestFixture.h"
#include "liview.h"
#include "vc_vars.h"

#include <cmath>

class ViewTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_EQ(RlViewStateRegister(), 0u);
        RecordDiagnostics();
    }
    void TearDown() override
    {
        if (LiContext(9)) {
            EXPECT_EQ(RlViewStateUnregister(), 0u);
        }
        KitTest::TearDown();
    }
    // The evaluated camera of a view.
    static const RlViewCamera &Camera(LtView view)
    {
        EXPECT_EQ(LiViewEvaluate(view), 0u);
        return *RlViewData(view)->camera;
    }
    static const RlViewImageMap &Map(LtView view)
    {
        EXPECT_EQ(LiViewEvaluate(view), 0u);
        return *RlViewData(view)->imageMap;
    }
};

inline void ExpectVector(const double *actual, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}
