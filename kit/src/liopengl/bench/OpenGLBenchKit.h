// The kit the OpenGL renderer's benchmarks draw with: memory, the shader
// database and machine, the shading stand-in, geometry, transforms, views,
// the light shaders, the tests' shaders, the geometry operators, the OpenGL
// driver and the renderer, started; 0 when it started.
#pragma once

#include "../tests/OpenGLFixture.h"
#include "FakeGeometryOperators.h"

namespace opengltest
{

inline LtStatus StartBenchKit()
{
    FakeOGLDrvReset();
    LtStatus status = LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine})
        status |= LiInstallModule(entry);
    status |= InstallShading();
    for (LtEntryFunc entry : {LiEntryGeometry, LiEntryTransforms, LiEntryView, LiEntrySuperLiteShaders,
                              TestShadersEntry, FakeGeometryOperatorsEntry, LiEntryOGLDrv, LiEntryOpenGL})
        status |= LiInstallModule(entry);
    return status | LiSystemStart();
}

} // namespace opengltest
