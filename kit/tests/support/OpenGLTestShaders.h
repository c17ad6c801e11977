// The shaders the OpenGL renderer's initialise makes by name ("z plane",
// "auto axis", "plain coverage", the "eye" light) and those a material is
// made of, run as the interfaces module runs the standard set's
// constructors at kit start: one set for the renderer's tests, the
// driver's road render and the fuzz targets.
#pragma once

#include "lishslte.h"

namespace opengltest
{

// An entry that has nothing to do, for the tests' own shaders.
inline LtStatus Nothing(void *)
{
    return 0;
}

// The constructors in the standard set's order, the dictionary first; the
// "eye" light only when no module made one before.
inline LtStatus MakeTestShaders()
{
    LtStatus status = 0;
    for (auto run : {rls_shader_arguments_dictionary, rls_plain_colour, rls_none_displacement,
                     rls_auto_axis_texture_space, rls_z_plane_texture_space, rls_none_transparency,
                     rls_plain_coverage_transparency, rls_constant_reflectance, rls_matte_reflectance,
                     rls_metal_reflectance, rls_phong_reflectance, rls_plastic_reflectance})
        status |= run();
    if (!LiShaderPrototypeFindFromName(0x50008, "eye"))
        status |= rls_eye_light();
    return status;
}

} // namespace opengltest
