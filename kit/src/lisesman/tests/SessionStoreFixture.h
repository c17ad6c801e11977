// A kit with the session manager over the real archive, object-stream and
// geometry modules (stand-ins for the view and JPEG modules), for tests
// that store sessions; paged archives are written, and each test chooses
// the write version, by its parameter or by SetVersion. The kit is
// terminated after the test.
#pragma once

#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "ss_state.h"
#include "lipoly.h"

#include <gtest/gtest.h>

class SessionStoreTest : public ::testing::TestWithParam<LtNat32>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryView,
              LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
              FakeNeighbourModulesEntry, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // The write version of the stored forms.
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
};
