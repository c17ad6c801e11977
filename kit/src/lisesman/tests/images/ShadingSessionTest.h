// The kit of the session-manager suites that reach the shading services:
// the stored-class kit over the real driver module with its images, the
// real JPEG driver, the kit's virtual machine, the shading module, the
// standard shader set and the interfaces module.
#pragma once

#include "StoredClassFixture.h"

#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"

#include <vector>

class ShadingSessionTest : public StoredClassTest
{
protected:
    std::vector<LtEntryFunc> Modules() const override
    {
        return {LiEntryMemory,
                LiEntryShaderDatabase,
                LiEntryCrypto,
                LiEntryRLAIO,
                LiEntryObject,
                LiEntryIOManager,
                LiEntryDriver,
                LiEntryDriverJPG,
                LiEntryView,
                LiEntryGeometry,
                LiEntryTransforms,
                LiEntryPolygons,
                FakeNeighbourModulesEntry,
                LiEntryVirtualMachine,
                LiEntryShader,
                LiEntrySuperLiteShaders,
                LiEntryInterfaces,
                LiEntrySessionManager};
    }
};
