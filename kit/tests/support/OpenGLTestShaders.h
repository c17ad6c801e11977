// The shaders the OpenGL renderer's initialise makes by name ("z plane",
// "auto axis", "plain coverage", the "eye" light when the standard set has
// none) and those a material is made of, as test prototypes: one set for
// the renderer's tests, the driver's road render and the fuzz targets.
#pragma once

#include "FakeShaderConstructors.h"
#include "lishslte.h"

namespace opengltest
{

inline LtStatus Nothing(void *)
{
    return 0;
}

// The shaders the renderer's initialise makes by name, and those a
// material is made of, as test prototypes.
inline LtStatus MakeTestShaders()
{
    const LtFunc reset = reinterpret_cast<LtFunc>(Nothing);
    LtStatus status = 0;
    for (auto run : {rls_shader_arguments_dictionary, rls_constant_reflectance, rls_matte_reflectance,
                     rls_metal_reflectance, rls_phong_reflectance, rls_plastic_reflectance})
        status |= run();
    status |= FakeShaderConstruct({.shaderClass = 0x50001, .name = "plain", .entries = {{4, reset}}});
    for (LtNat32 shaderClass : {0x50003u, 0x50004u})
        status |= FakeShaderConstruct({.shaderClass = shaderClass, .name = "none", .entries = {{4, reset}}});
    status |= FakeShaderConstruct({.shaderClass = 0x50005,
                                   .name = "z plane",
                                   .arguments = {{"scale", RlDataReal(1.0, LtTypeFloat)}},
                                   .entries = {{4, reset}}});
    // The automatic-axis texture space every texture unit of the pass
    // context keeps.
    status |= FakeShaderConstruct({.shaderClass = 0x50005,
                                   .name = "auto axis",
                                   .arguments = {{"scale", RlDataReal(1.0, LtTypeFloat)}},
                                   .entries = {{4, reset}}});
    status |= FakeShaderConstruct({.shaderClass = 0x50003,
                                   .name = "plain coverage",
                                   .arguments = {{"coverage", RlDataReal(0.5, LtTypeFloat)}},
                                   .entries = {{4, reset}}});
    if (!LiShaderPrototypeFindFromName(0x50008, "eye"))
        status |= FakeShaderConstruct({.shaderClass = 0x50008,
                                       .name = "eye",
                                       .arguments = {{"intensity", RlDataReal(1.0, LtTypeFloat)}},
                                       .entries = {{4, reset}}});
    return status;
}

} // namespace opengltest
