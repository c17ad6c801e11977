// Random arguments, environment maps, copies and renders on the simple
// environment and simple sky light shaders (see FuzzEnvironmentLights.h);
// a colour that is not finite aborts the run, and nothing may crash, hang,
// read out of bounds or leak.
#include "FuzzEnvironmentLights.h"
#include "ShadingFuzzKit.h"
#include "lishpro.h"
#include "lishslte.h"
#include "ss_entry.h"

#include <cstdlib>

namespace
{

LtStatus Constructors()
{
    return rls_shader_arguments_dictionary() | rls_distant_light() | rls_simple_environment_light() |
           rls_simple_sky_light();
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
    if (FuzzEnvironmentLights(data, size))
        std::abort();
    return 0;
}
