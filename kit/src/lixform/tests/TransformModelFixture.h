// A kit with the memory module, the real primitive model (geometry, units,
// property tables, contents and primitives) and the transforms module
// initialised and started through its own entry; diagnostics are recorded.
// Torn down in the reverse order.
#pragma once

#include "TransformModuleFixture.h"
#include "ge_model.h"

class TransformModelTest : public ::testing::Test
{
protected:
    // Further modules a test needs started with the kit.
    virtual void InstallModules() {}
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        InstallModules();
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
        ASSERT_EQ(RlGeometryModuleInitialise(), 0u);
        ASSERT_EQ(RlUnitsCreateTable(), 0u);
        ASSERT_EQ(RlPropertyTablesInitialise(), 0u);
        ASSERT_EQ(RlContentsInitialise(), 0u);
        ASSERT_EQ(RlPrimitiveInitialise(), 0u);
        RlObjectRegistryTerminate();
        ASSERT_EQ(TransformStep(5), 0u);
        ASSERT_EQ(TransformStep(10), 0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(TransformStep(9), 0u);
        RlObjectRegistryTerminate();
        EXPECT_EQ(RlPrimitiveTerminate(), 0u);
        EXPECT_EQ(RlContentsTerminate(), 0u);
        EXPECT_EQ(RlPropertyTablesTerminate(), 0u);
        EXPECT_EQ(RlUnitsDestroyTable(), 0u);
        EXPECT_EQ(RlGeometryModuleTerminate(), 0u);
        LiSystemTerminate();
    }
};
