// The ray-trace shader module's entry: its answers to the core runtime's
// queries and its initialise step.
#include "lishray.h"

#include "ss_entry.h"

namespace
{

LtStatus Terminate(void)
{
    return 0;
}

} // namespace

LtStatus LiEntryRayTraceShaders(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlRayTraceShadersModule},
        .initialise = LiInitialiseRayTraceShaders,
        .name = "lishray",
        .terminate = Terminate,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .version = {LtTypeNat32, kRlRayTraceShadersVersion},
        .tag = "dud_",
        // 7 October 2004, 07:07:48 UTC.
        .buildTime = {LtTypeNat32, 0x4164EB44},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus LiInitialiseRayTraceShaders(void)
{
    rls_glass_reflectance();
    rls_mirror_reflectance();
    return 0;
}
