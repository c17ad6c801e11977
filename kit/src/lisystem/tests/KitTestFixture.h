// A kit initialised with the memory module for one test, terminated after.
#pragma once

#include "limemman.h"
#include "lisystem.h"
#include "ss_state.h"

#include <gtest/gtest.h>

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override { LiSystemTerminate(); }
};

inline LtData Nat(LtNat32 v, LtNat32 type = LtTypeNat32)
{
    LtData d{};
    d.type = type;
    d.value.n32 = v;
    return d;
}
