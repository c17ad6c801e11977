// The modules of the description suites that reach the shading services,
// in start order: the stored-class kit's over the real driver module with
// its images and the JPEG driver, then the kit's virtual machine, the
// shading module, the standard shader set, the lite library and the
// interfaces module, ahead of the session manager. The shading module's
// own header is left out: its class numbers are not the session manager's
// material classes these suites read.
#pragma once

#include "StoredClassFixture.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"

#include <vector>

LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryLiteShaders(LtNat32 query, LtData *answer);

inline std::vector<LtEntryFunc> ShadingModules()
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
            LiEntryLiteShaders,
            LiEntryInterfaces,
            LiEntrySessionManager};
}
