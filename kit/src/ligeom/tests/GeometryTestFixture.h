// A kit with the memory module and the geometry module's initialise steps
// (units, property tables, contents), in the order the module's entry runs
// them, terminated in reverse after the test; diagnostics are recorded.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "ge_vars.h"

class GeometryTest : public ::testing::Test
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
        Recorded().clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(RlContentsTerminate(), 0u);
        EXPECT_EQ(RlPropertyTablesTerminate(), 0u);
        EXPECT_EQ(RlUnitsDestroyTable(), 0u);
        EXPECT_EQ(RlGeometryModuleTerminate(), 0u);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};
