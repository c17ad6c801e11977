// A kit with the session manager installed over its prerequisite modules
// (the real archive, object-stream, view, driver, JPEG, geometry and
// shading modules, the standard shader set, the interfaces module and the
// test prototypes, beside the properties of modules the kit does not hold
// yet) for one test, terminated after it.
#pragma once

#include "../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "TestShaders.h"
#include "lishaddb.h"
#include "liiomgr.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "sn_shidx.h"
#include "sn_vars.h"
#include "liobject.h"
#include "lipoly.h"
#include "ShadingModuleEntries.h"

#include <string>

// Points the session manager at the shader index the build compiled beside
// the library, so that opening the manager loads it.
inline void UseShippedShaderIndex()
{
    std::string library = ZURTKIT_LIBRARY;
    RlShaderIndexSetFileName((library.substr(0, library.find_last_of('/')) + "/shaders.lob").c_str());
}

class SessionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto, LiEntryRLAIO,
              LiEntryObject, LiEntryIOManager, LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntryVirtualMachine,
              LiEntryShader, LiEntrySuperLiteShaders, LiEntryInterfaces, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        BeforeStart();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_NE(g_snState, nullptr);
    }
    virtual void BeforeStart() {}
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};
