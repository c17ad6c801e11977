// A kit with the memory, interpreter, geometry and radiosity modules
// started for one test, with the diagnostics it reports recorded.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "ligeom.h"
#include "liradios.h"
#include "rp_state.h"

// The fixture starts a fresh kit before each test and ends it afterwards, so module state doesn't
// carry over. State reaches the module's live record by reference, so a test's writes take effect
// directly. Get and Criterion report a failed read without stopping the test and then hand back a
// zeroed value.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);

class RadiosityModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry, LiEntryRadiosity}));
    }
    void TearDown() override { EndKit(); }

    static RlRadiosityState &State() { return *RlRadiosityStateGet(); }
    static LtData Real(double d) { return RlDataReal(d, LtTypeFloat); }
    static LtData Bool(bool b) { return Nat(b ? 1 : 0, LtTypeBoolean); }
    static LtData Get(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
        return v;
    }
    static LtData Criterion(RlRadiosityRefinement *r, LtNat32 n)
    {
        LtData v{};
        EXPECT_EQ(LiRadiosityRefinementGetCriterion(r, n, &v), 0u) << n;
        return v;
    }
};
