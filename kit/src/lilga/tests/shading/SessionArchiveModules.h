// The modules a session archive's tests and fuzz target start, in order:
// the session manager's neighbours over the real driver module and JPEG
// driver, the virtual machine, the shading module, the standard set, the
// interfaces module and the classic and pro shaders whose records an
// archive stores.
#pragma once

#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liitface.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "lishclas.h"
#include "lishpro.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"

#include <vector>

LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

inline std::vector<LtEntryFunc> SessionArchiveModules()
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
            LiEntryClassicShaders,
            LiEntryProShaders,
            LiEntrySessionManager};
}
