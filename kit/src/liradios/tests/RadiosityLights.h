// The standard set's lights for the radiosity tests: a module entry whose
// initialisation constructs the point, spot, eye, distant and ambient
// lights, the matte reflectance and the plain colour, as the core runtime constructs them.
#pragma once

#include "lisystem.h"
#include "lishslte.h"
#include "ss_entry.h"

inline LtStatus RadiosityConstructLights()
{
    return rls_shader_arguments_dictionary() | rls_point_light() | rls_spot_light() | rls_eye_light() |
           rls_distant_light() | rls_ambient_light() | rls_matte_reflectance() | rls_plain_colour();
}

inline LtStatus RadiosityLightsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = RadiosityConstructLights,
        .name = "radiosity test lights",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
