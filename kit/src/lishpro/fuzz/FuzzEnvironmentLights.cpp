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

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 243},
        .initialise = Constructors,
        .name = "environment light constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntryProShaders);
    LiInstallModule(ConstructorsEntry);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadingFuzzQuiet));
    return true;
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
