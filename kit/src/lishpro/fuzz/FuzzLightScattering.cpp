// Random arguments, beams and eye rays on the light scattering foreground
// (see FuzzLightScattering.h); a colour that is not finite from a finite
// ray aborts the run, and nothing may crash, hang, read out of bounds or
// leak.
#include "FuzzLightScattering.h"
#include "ShadingFuzzKit.h"
#include "lishpro.h"
#include "lishslte.h"
#include "ss_entry.h"

#include <cstdlib>

namespace
{

LtStatus Constructors()
{
    return rls_shader_arguments_dictionary() | rls_spot_light() | rls_light_scattering_foreground();
}

bool Start()
{
    return ShadingFuzzKitStart({LiEntryProShaders, ShadingFuzzConstructorsEntry<Constructors>});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    if (FuzzLightScattering(data, size))
        std::abort();
    return 0;
}
