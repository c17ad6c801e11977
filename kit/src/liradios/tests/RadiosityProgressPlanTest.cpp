// The progress plan of the radiosity executes: which stages each execute
// plans, their weights before and after normalising, the converging
// stage's weight, a repeated interrupted run's scaling, and the parent
// process that only a plan of several stages reports.
#include "RadiosityFixture.h"
#include "rp_prog.h"

#include <cmath>
#include <vector>

namespace
{

struct Planned
{
    LtStatus status;
    std::vector<LtNat32> kinds;
    std::vector<double> weights;
};

class RadiosityProgressPlan : public RadiosityModule
{
protected:
    // Plans execute, reads the ring and ends the plan.
    static Planned Plan(LtNat32 execute)
    {
        RlRadiosityPlanEntry *plan = nullptr;
        Planned out;
        out.status = RlRadiosityProgressPlan(execute, &plan);
        if (plan) {
            RlRadiosityPlanEntry *e = plan;
            do {
                out.kinds.push_back(e->kind);
                out.weights.push_back(e->weight);
                e = e->next;
            } while (e != plan);
        }
        EXPECT_EQ(RlRadiosityProgressPlanEnd(execute, plan), 0u);
        return out;
    }
    static double Sum(const std::vector<double> &w)
    {
        double s = 0;
        for (double x : w)
            s += x;
        return s;
    }
};

TEST_F(RadiosityProgressPlan, ThreeShootersPlanTheLightThenTwoPatches)
{
    State().meshingStage = 6;
    State().lightsWaiting = 1;
    State().shootersToShoot = 3;
    const Planned p = Plan(0x60001);
    ASSERT_EQ(p.status, 0u);
    ASSERT_EQ(p.kinds, (std::vector<LtNat32>{4, 4, 4}));
    // Without a source list the light's kind weight is 1.
    const double sum = 1.0 + 2 * 1.2173;
    EXPECT_DOUBLE_EQ(p.weights[0], 1.0 / sum);
    EXPECT_DOUBLE_EQ(p.weights[1], 1.2173 / sum);
    EXPECT_DOUBLE_EQ(p.weights[2], 1.2173 / sum);
    EXPECT_NEAR(Sum(p.weights), 1.0, 1e-15);
    EXPECT_EQ(State().parentProgress, 0u) << "ended with the plan";
    // Before the mesh is complete a meshing stage of weight 1 comes first.
    State().meshingStage = 0;
    const Planned m = Plan(0x60001);
    ASSERT_EQ(m.kinds, (std::vector<LtNat32>{1, 4, 4, 4}));
    EXPECT_DOUBLE_EQ(m.weights[0], 1.0 / (1 + sum));
}

// The shot count is a control a document or script sets to anything: a
// plan holds the light and 65,536 patch shots at most (the count up to
// 2^32 - 1 made an entry a shot, gigabytes of them).
TEST_F(RadiosityProgressPlan, AHugeShotCountPlansAtMostSixtyFiveThousandPatchShots)
{
    State().meshingStage = 6;
    State().lightsWaiting = 1;
    State().shootersToShoot = 0xFFFFFFFFu;
    const Planned p = Plan(0x60001);
    ASSERT_EQ(p.status, 0u);
    ASSERT_EQ(p.kinds.size(), 1u + 65536u);
    EXPECT_NEAR(Sum(p.weights), 1.0, 1e-9);
}

TEST_F(RadiosityProgressPlan, AMetTargetPlansNoConvergingStage)
{
    State().meshingStage = 6;
    State().lightsWaiting = 0;
    State().targetConvergence = 20;
    State().convergence = 20;
    Planned p = Plan(0x60007);
    EXPECT_EQ(p.status, 0u);
    EXPECT_TRUE(p.kinds.empty());
    // Below the target: one converging stage, alone, of weight 1 after
    // normalising, without a parent process.
    State().convergence = 5;
    State().reflectanceLuminance = 0.5;
    State().patches = 100;
    p = Plan(0x60007);
    ASSERT_EQ(p.kinds, (std::vector<LtNat32>{5}));
    EXPECT_DOUBLE_EQ(p.weights[0], 1.0);
}

TEST_F(RadiosityProgressPlan, TheConvergingWeightFollowsTheRemainingDifference)
{
    State().meshingStage = 0;
    State().lightsWaiting = 0;
    State().targetConvergence = 30;
    State().convergence = 10;
    // Before the mesh: D x 24.346 beside the meshing stage's 1.
    Planned p = Plan(0x60007);
    ASSERT_EQ(p.kinds, (std::vector<LtNat32>{1, 5}));
    EXPECT_NEAR(p.weights[1] / p.weights[0], 20 * 24.346, 1e-9);
    // After it: ln(1 - D / 100) / ln(rho) x patches x 0.987425068, with D
    // held at 99.99 (one light waiting, kind weight 1, beside it).
    State().meshingStage = 6;
    State().lightsWaiting = 1;
    State().reflectanceLuminance = 0.5;
    State().patches = 200;
    State().targetConvergence = 100;
    State().convergence = -5;
    p = Plan(0x60007);
    ASSERT_EQ(p.kinds, (std::vector<LtNat32>{4, 5}));
    const double converging = std::log(1 - 99.99 * 0.01) / std::log(0.5) * 200 * 0.987425068;
    EXPECT_NEAR(p.weights[1] / p.weights[0], converging, 1e-9 * converging);
}

TEST_F(RadiosityProgressPlan, ARepeatedInterruptedRunScalesItsWeights)
{
    State().meshingStage = 6;
    State().lightsWaiting = 2;
    State().targetConvergence = 20;
    State().convergence = 20;
    const Planned fresh = Plan(0x60007);
    ASSERT_EQ(fresh.weights.size(), 2u);
    State().interruptedCode = 0x60007;
    State().interruptedPercentage = 40;
    const Planned resumed = Plan(0x60007);
    ASSERT_EQ(resumed.weights.size(), 2u);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_DOUBLE_EQ(resumed.weights[k], fresh.weights[k] * 0.6);
    EXPECT_EQ(State().interruptedCode, 0x60007u);
    // Another execute forgets the run.
    Plan(0x60002);
    EXPECT_EQ(State().interruptedCode, 0u);
    EXPECT_EQ(State().interruptedPercentage, 0);
    // So does a complete one.
    State().interruptedCode = 0x60007;
    State().interruptedPercentage = 99.9995;
    const Planned complete = Plan(0x60007);
    EXPECT_DOUBLE_EQ(complete.weights[0], fresh.weights[0]);
}

TEST_F(RadiosityProgressPlan, ExecutesWithoutAPlanAndRefusedStages)
{
    State().meshingStage = 0;
    for (LtNat32 code : {0x60003u, 0x60004u, 0x60005u, 0x60006u, 0x6000Au, 0x6000Bu}) {
        const Planned p = Plan(code);
        EXPECT_EQ(p.status, 0u) << std::hex << code;
        EXPECT_TRUE(p.kinds.empty()) << std::hex << code;
    }
    for (LtNat32 code : {0x60000u, 0x60008u, 0x6000Cu}) {
        RlRadiosityPlanEntry *plan = nullptr;
        EXPECT_EQ(RlRadiosityProgressPlan(code, &plan), 0x40000022u) << std::hex << code;
        EXPECT_EQ(plan, nullptr);
        EXPECT_EQ(RlRadiosityProgressPlanEnd(code, nullptr), 0x40000022u);
    }
    EXPECT_EQ(RlRadiosityProgressBegin(0, true), 0x40000120u);
    EXPECT_EQ(RlRadiosityProgressEnd(7, false), 0x40000120u);
    // 0x60009 with a light waiting plans one step beside the meshing.
    State().lightsWaiting = 3;
    const Planned one = Plan(0x60009);
    EXPECT_EQ(one.kinds, (std::vector<LtNat32>{1, 4}));
}

} // namespace
