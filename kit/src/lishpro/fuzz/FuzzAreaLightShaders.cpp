// Random arguments, emitters and render orders on the area, area
// goniometric, area sky, sky and line goniometric light shaders (see
// FuzzAreaLightShaders.h); a colour that is not finite aborts the run, and
// nothing may crash, hang, read out of bounds or leak.
#include "FuzzAreaLightShaders.h"
#include "ShadingFuzzKit.h"
#include "ligeops.h"
#include "lishpro.h"
#include "lishslte.h"
#include "pr_gonlt.h"
#include "ss_entry.h"

#include <cstdlib>

namespace
{

LtStatus Constructors()
{
    return rls_shader_arguments_dictionary() | rls_area_light() | rls_area_goniometric_light() |
           rls_area_sky_light() | rls_sky_light() | rls_line_goniometric_light() | rls_goniometric_light();
}

bool Start()
{
    return ShadingFuzzKitStart({LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators, LiEntryProShaders,
                                ShadingFuzzConstructorsEntry<Constructors>});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    if (FuzzAreaLightShaders(data, size))
        std::abort();
    return 0;
}
