// Entry of the pro light utilities module (module 76): its answers to the
// system's queries, its functions handed out by code, and the module
// context record that lives from initialise to terminate.
#include "pr_gonimg.h"
#include "limemman.h"
#include "lishpro.h"
#include "pr_aniso.h"
#include "pr_area.h"
#include "pr_line.h"
#include "pr_pools.h"
#include "pr_linelt.h"
#include "pr_sky.h"
#include "pr_skyhm.h"
#include "pr_skylt.h"
#include "ss_entry.h"
#include "ss_vmstb.h"

#include <cstring>

namespace
{

// Copy method handed to LiContextRegister. The copy is shallow: locks and pool pointers are the
// same ones the source holds, and the copy hook is the place to deal with the shared data.
LtStatus CopyContext(void *record, void **copy)
{
    if (!copy || !record)
        return kRlProRefused;
    *copy = nullptr;
    auto *c = static_cast<RlProModuleContextRecord *>(LiAllocate(sizeof(RlProModuleContextRecord)));
    if (!c)
        return kRlProNoMemory;
    std::memcpy(c, record, sizeof(RlProModuleContextRecord));
    LtStatus status = 0;
    // The hook runs before copyMark is set, so it still sees the mark taken over from the source
    // record.
    if (c->copyHook)
        status = c->copyHook(c->shared, c);
    c->copyMark = 1;
    *copy = c;
    // A failing hook does not withdraw the copy: *copy is already set, and the caller has to
    // release the record even when the status is not zero.
    return status;
}

// Releases a record and nothing it points to; the locks and pools are taken down in
// RlProModuleContextDestroy. Null is accepted and counts as success.
LtStatus FreeContext(void *record)
{
    auto *c = static_cast<RlProModuleContextRecord *>(record);
    if (!c)
        return 0;
    LtStatus status = 0;
    // The hook comes before the deallocation because its argument is read from the record.
    if (c->freeHook)
        status = c->freeHook(c->shared);
    LiDeallocate(c);
    return status;
}

// Gives functions of different signatures one common pointer type. A caller must cast the pointer
// back to the function's real type before calling it; calling through LtFunc itself is undefined
// in C++.
template <typename T>
LtFunc Fn(T f)
{
    return reinterpret_cast<LtFunc>(f);
}

// The functions by code, one block per family; a code with no function
// built in this module answers as unknown.
LtFunc FunctionOf(LtNat32 code)
{
    // The switch depends on nothing set up at initialise, so a code can be resolved earlier than
    // the function behind it is ready to work.
    switch (code) {
    case 0x4C0001:
        return Fn(LiFinalGatherBegin);
    case 0x4C0002:
        return Fn(LiFinalGatherEnd);
    case 0x4C0003:
        return Fn(LiFinalGatherIrradiance);
    case 0x4C0004:
        return Fn(LiFinalGatherSamples);
    case 0x4C0005:
        return Fn(LiFinalGatherDataSetArg);
    case 0x4C0006:
        return Fn(LiFinalGatherDataGetArg);
    case 0x4C0007:
        return Fn(LiFinalGatherClassCreate);
    case 0x4C0008:
        return Fn(LiFinalGatherClassDestroy);
    case 0x4C0009:
        return Fn(LiFinalGatherClassSetCallBack);
    case 0x4C000A:
        return Fn(LiFinalGatherClassGetCallBack);
    // Sets come from the list made in RlModuleInitialise's emission set step, so this function
    // returns null when called before that step.
    case 0x4C000B:
        return Fn(LiEmissionSetCreate);
    case 0x4C000C:
        return Fn(LiEmissionSetDestroy);
    case 0x4C000D:
        return Fn(LiEmissionSetPreProcess);
    case 0x4C000E:
        return Fn(LiEmissionSetDebug);
    case 0x4C000F:
        return Fn(LiEmissionSetRead);
    case 0x4C0010:
        return Fn(LiEmissionSetWrite);
    case 0x4C0011:
        return Fn(LiEmissionSetCopy);
    case 0x4C0012:
        return Fn(LiEmissionSetEnquire);
    case 0x4C0013:
        return Fn(LiEmissionSetToImage);
    case 0x4C0014:
        return Fn(LiEmissionSetFromImage);
    // These three take the set as an untyped data pointer. The emission function gives 0 until the
    // set is pre-processed, while the normalise function pre-processes it on demand.
    case 0x4C040A:
        return Fn(LiDefaultGonioFreeFunc);
    case 0x4C040B:
        return Fn(LiDefaultGonioEmissionFunc);
    case 0x4C040C:
        return Fn(LiDefaultGonioNormaliseFunc);
    case 0x4C0415:
        return Fn(LiGonioLightFree);
    case 0x4C0416:
        return Fn(LiGonioLightPower);
    case 0x4C0417:
        return Fn(LiGonioLightCreate);
    case 0x4C0418:
        return Fn(LiGonioRadiantIntensity);
    case 0x4C0419:
        return Fn(LiGonioLightOrient);
    case 0x4C041A:
        return Fn(LiGonioLightLoad);
    case 0x4C041B:
        return Fn(LiLightLineGonioRefineSolution);
    case 0x4C041C:
        return Fn(LiLightLineGonioSamplesInitialise);
    case 0x4C041D:
        return Fn(LiLightLineGonioRenderDataPrerender);
    case 0x4C041E:
        return Fn(LiLightLineGonioShadowMapCreate);
    case 0x4C041F:
        return Fn(LiLightLineGonioRenderDataDestroy);
    case 0x4C0420:
        return Fn(LiLineGonioValidatePrimitive);
    case 0x4C0421:
        return Fn(LiLightLineGonioRenderDataSetArg);
    case 0x4C0422:
        return Fn(LiLightLineGonioRenderDataCreate);
    case 0x4C042B:
        return Fn(LiLightAreaSkySamplesInitialise);
    case 0x4C042C:
        return Fn(LiLightAreaSkyEvaluatePower);
    case 0x4C042D:
        return Fn(LiLightAreaSkyDestroyShadow);
    case 0x4C042E:
        return Fn(LiLightAreaSkyCreateShadow);
    case 0x4C042F:
        return Fn(LiLightAreaSkyTypeDataDestroy);
    case 0x4C0430:
        return Fn(LiLightAreaSkyTypeDataCreate);
    case 0x4C0431:
        return Fn(LiLightAreaSkyGetPrimitive);
    // The cases follow the families, not the numbers, so this code stands ahead of 0x4C0432. Look
    // through the whole switch before adding a code; a duplicate case does not compile.
    case 0x4C0437:
        return Fn(LiLightAreaGonioGetPrimitive);
    case 0x4C0432:
        return Fn(LiLightAreaGonioSamplesInitialise);
    case 0x4C0433:
        return Fn(LiLightAreaGonioDestroyShadow);
    case 0x4C0434:
        return Fn(LiLightAreaGonioCreateShadow);
    case 0x4C0435:
        return Fn(LiLightAreaGonioTypeDataDestroy);
    case 0x4C0436:
        return Fn(LiLightAreaGonioTypeDataCreate);
    case 0x4C0438:
        return Fn(LiLightAreaGonioBindParameters);
    case 0x4C0439:
        return Fn(LiLightAreaGonioRenderDataPrerender);
    case 0x4C043A:
        return Fn(LiLightAreaSamplesInitialise);
    case 0x4C043B:
        return Fn(LiLightAreaEvaluatePower);
    case 0x4C043C:
        return Fn(LiLightAreaRefineSolution);
    case 0x4C043D:
        return Fn(LiLightAreaRenderDataGetArg);
    case 0x4C043E:
        return Fn(LiLightAreaRenderDataSetArg);
    case 0x4C043F:
        return Fn(LiLightAreaRenderDataPrerender);
    case 0x4C0440:
        return Fn(LiLightAreaRenderDataDestroy);
    case 0x4C0441:
        return Fn(LiLightAreaRenderDataCreate);
    case 0x4C0442:
        return Fn(LiLightAreaTypeDataDestroy);
    case 0x4C0443:
        return Fn(LiLightAreaTypeDataCreate);
    case 0x4C0444:
        return Fn(LiAnisotropicTermUniforms);
    case 0x4C0445:
        return Fn(LiAnisotropicSpecularTerm);
    case 0x4C0446:
        return Fn(LiAnisotropicDiffuseTerm);
    case 0x4C0447:
        return Fn(LiGonioLightLoadFromImage);
    // The sky light codes, 0x4C0423 to 0x4C042A, lie numerically between the line and area sky
    // blocks above.
    case 0x4C0423:
        return Fn(LiLightSkyRefineSolution);
    case 0x4C0424:
        return Fn(LiLightSkySamplesInitialise);
    case 0x4C0425:
        return Fn(LiSkyRadiance);
    case 0x4C0426:
        return Fn(LiLightSkyEvaluatePower);
    case 0x4C0427:
        return Fn(LiLightSkyRenderDataDestroy);
    case 0x4C0428:
        return Fn(LiLightSkyRenderDataCreate);
    case 0x4C0429:
        return Fn(LiLightSkyRenderDataPrerender);
    case 0x4C042A:
        return Fn(LiLightSkyRenderDataSetArg);
    // The codes have gaps: 0x4C0015, for example, follows the last emission set code and ends
    // here. RlProCallbackQuery turns the null into a refusal.
    default:
        return nullptr;
    }
}

// Interpreted code reaches the 76 names, but every one of them takes or
// hands out host records (sets, files, render data, light contexts, answer
// records), which a program must never hold as words: they resolve and
// refuse. The first row is the probe that finds the table registered.
const RlVmTableRow kRows[] = {
    {"LiAnisotropicTermUniforms", nullptr},
    {"LiAnisotropicDiffuseTerm", nullptr},
    {"LiAnisotropicSpecularTerm", nullptr},
    {"LiDefaultGonioEmissionFunc", nullptr},
    {"LiDefaultGonioFreeFunc", nullptr},
    {"LiDefaultGonioNormaliseFunc", nullptr},
    {"LiEmissionSetCopy", nullptr},
    {"LiEmissionSetCreate", nullptr},
    {"LiEmissionSetDebug", nullptr},
    {"LiEmissionSetDestroy", nullptr},
    {"LiEmissionSetEnquire", nullptr},
    {"LiEmissionSetFromImage", nullptr},
    {"LiEmissionSetPreProcess", nullptr},
    {"LiEmissionSetRead", nullptr},
    {"LiEmissionSetToImage", nullptr},
    {"LiEmissionSetWrite", nullptr},
    {"LiFinalGatherBegin", nullptr},
    {"LiFinalGatherClassCreate", nullptr},
    {"LiFinalGatherClassDestroy", nullptr},
    {"LiFinalGatherClassGetCallBack", nullptr},
    {"LiFinalGatherClassSetCallBack", nullptr},
    {"LiFinalGatherDataGetArg", nullptr},
    {"LiFinalGatherDataSetArg", nullptr},
    {"LiFinalGatherEnd", nullptr},
    {"LiFinalGatherIrradiance", nullptr},
    {"LiFinalGatherSamples", nullptr},
    {"LiGonioLightCreate", nullptr},
    {"LiGonioLightFree", nullptr},
    {"LiGonioLightLoad", nullptr},
    {"LiGonioLightLoadFromImage", nullptr},
    {"LiGonioLightOrient", nullptr},
    {"LiGonioLightPower", nullptr},
    {"LiGonioRadiantIntensity", nullptr},
    {"LiLightAreaEvaluatePower", nullptr},
    {"LiLightAreaGonioBindParameters", nullptr},
    {"LiLightAreaGonioCreateShadow", nullptr},
    {"LiLightAreaGonioDestroyShadow", nullptr},
    {"LiLightAreaGonioGetPrimitive", nullptr},
    {"LiLightAreaGonioRenderDataPrerender", nullptr},
    {"LiLightAreaGonioSamplesInitialise", nullptr},
    {"LiLightAreaGonioTypeDataCreate", nullptr},
    {"LiLightAreaGonioTypeDataDestroy", nullptr},
    {"LiLightAreaRefineSolution", nullptr},
    {"LiLightAreaRenderDataCreate", nullptr},
    {"LiLightAreaRenderDataDestroy", nullptr},
    {"LiLightAreaRenderDataGetArg", nullptr},
    {"LiLightAreaRenderDataPrerender", nullptr},
    {"LiLightAreaRenderDataSetArg", nullptr},
    {"LiLightAreaSamplesInitialise", nullptr},
    {"LiLightAreaSkyCreateShadow", nullptr},
    {"LiLightAreaSkyDestroyShadow", nullptr},
    {"LiLightAreaSkyEvaluatePower", nullptr},
    {"LiLightAreaSkyGetPrimitive", nullptr},
    {"LiLightAreaSkySamplesInitialise", nullptr},
    {"LiLightAreaSkyTypeDataCreate", nullptr},
    {"LiLightAreaSkyTypeDataDestroy", nullptr},
    {"LiLightAreaTypeDataCreate", nullptr},
    {"LiLightAreaTypeDataDestroy", nullptr},
    {"LiLightLineGonioRefineSolution", nullptr},
    {"LiLightLineGonioRenderDataCreate", nullptr},
    {"LiLightLineGonioRenderDataDestroy", nullptr},
    {"LiLightLineGonioRenderDataPrerender", nullptr},
    {"LiLightLineGonioRenderDataSetArg", nullptr},
    {"LiLightLineGonioSamplesInitialise", nullptr},
    {"LiLightLineGonioShadowMapCreate", nullptr},
    {"LiLightSkyEvaluatePower", nullptr},
    {"LiLightSkyRefineSolution", nullptr},
    {"LiLightSkyRenderDataCreate", nullptr},
    {"LiLightSkyRenderDataDestroy", nullptr},
    {"LiLightSkyRenderDataPrerender", nullptr},
    {"LiLightSkyRenderDataSetArg", nullptr},
    {"LiLightSkySamplesInitialise", nullptr},
    {"LiLineGonioValidatePrimitive", nullptr},
    {"LiSkyRadiance", nullptr},
    {"LiEntryProShaders", nullptr},
    {"LiInitialiseProShaders", nullptr},
};

} // namespace

// Looks the record up by module number at each call instead of keeping a pointer. Callers take
// null to mean that no context is registered.
RlProModuleContextRecord *RlProModuleContext()
{
    return static_cast<RlProModuleContextRecord *>(LiContext(kRlProModule));
}

// Replaces both hooks together, and passing null removes one, since both are tested before use.
// Records copied later inherit them through the memcpy in CopyContext; copies made earlier keep
// the hooks they had.
LtStatus RlProModuleContextSetHooks(RlProCopyHook copy, RlProFreeHook free)
{
    RlProModuleContextRecord *c = RlProModuleContext();
    if (!c)
        return kRlProRefused;
    c->copyHook = copy;
    c->freeHook = free;
    return 0;
}

// Registers the record first and fills in locks and pools afterwards. A second call while a record
// is registered is refused and leaves that record untouched.
LtStatus RlProModuleContextCreate()
{
    if (RlProModuleContext())
        return kRlProRefused;
    auto *c = static_cast<RlProModuleContextRecord *>(LiAllocate(sizeof(RlProModuleContextRecord)));
    if (!c)
        return kRlProNoMemory;
    // Clearing matters beyond the pools: null hooks are skipped, and a zero copyMark tells this
    // record from those made by CopyContext.
    std::memset(c, 0, sizeof(RlProModuleContextRecord));
    LtStatus status = LiContextRegister(kRlProModule, c, CopyContext, FreeContext, nullptr);
    // With this bit set the record is given back directly and nothing more is built. Other status
    // bits do not stop the set-up and are carried into the result.
    if (status & 2) {
        LiDeallocate(c);
        return status;
    }
    for (void *&lock : c->locks)
        lock = LiThreadLockCreate();
    // A missing lock is reported but not unwound here. The record stays registered, so
    // RlProModuleContextDestroy can still find it and release what was made.
    if (!c->locks[0] || !c->locks[1] || !c->locks[2])
        status |= kRlProNoMemory;
    // The bitwise operator makes all three run and merges their statuses; a logical one would stop
    // early and lose the codes.
    return status | RlAreaPoolsCreate(&c->areaPools) | RlLineGonioPoolsCreate(&c->linePools) |
           RlSkyListsCreate(&c->skyLists);
}

// Takes the record apart from the inside out: pools and lists, locks, registration, then the
// memory. Without a record it returns 0, so terminating after a failed initialise is no error.
LtStatus RlProModuleContextDestroy()
{
    RlProModuleContextRecord *c = RlProModuleContext();
    if (!c)
        return 0;
    LtStatus status = RlSkyListsDestroy(&c->skyLists) | RlLineGonioPoolsDestroy(&c->linePools) |
                      RlAreaPoolsDestroy(&c->areaPools);
    // A lock that could not be created is null and is passed over.
    for (void *lock : c->locks)
        if (lock)
            status |= LiThreadLockDestroy(lock);
    // The registration goes before the memory, so that a lookup cannot return a freed record.
    // FreeContext then also runs the free hook.
    status |= LiContextUnregister(kRlProModule);
    return status | FreeContext(c);
}

// Each step runs whatever the others return, and their statuses are merged. C++ does not fix the
// order in which the operands of | are evaluated, so the steps must not depend on one another.
LtStatus RlProModuleInitialise()
{
    return RlProModuleContextCreate() | RlFinalGatherRegistryCreate() | RlEmissionSetListCreate() |
           RlAnisotropicClassesCreate();
}

// Undoes the four steps of initialise. Statuses are merged here too, so one failure does not keep
// the rest from being released.
LtStatus RlProModuleTerminate()
{
    return RlAnisotropicClassesDestroy() | RlEmissionSetListDestroy() | RlFinalGatherRegistryDestroy() |
           RlProModuleContextDestroy();
}

// Registers the names in a step of its own, apart from initialise. The table has static storage,
// so its rows stay valid after the call.
LtStatus RlProModuleStart()
{
    return RlVmRegisterTable(kRows);
}

// Hands out a function by code. Replacing one is refused, and *slot is written only on success, so
// a caller's earlier pointer survives an unknown code.
LtStatus RlProCallbackQuery(int replace, LtNat32 code, LtFunc *slot)
{
    if (replace)
        return kRlProRefused;
    LtFunc f = FunctionOf(code);
    if (!f || !slot)
        return kRlProRefused;
    *slot = f;
    return 0;
}

LtStatus LiEntryProShaders(LtNat32 query, LtData *answer)
{
    // Static storage keeps the record and its strings at a fixed address after the call returns,
    // and constexpr means no set-up at the first query. In the text, each doubled backslash stands
    // for one backslash, so the n after it is a letter and not a line break.
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlProModule},
        .initialise = RlProModuleInitialise,
        .name = "lishpro",
        .terminate = RlProModuleTerminate,
        .start = RlProModuleStart,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = RlProCallbackQuery,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4166A35F},
        .multithreaded = {LtTypeBoolean, 0},
    };
    // The query is not interpreted here: the shared helper picks the answer from the record, so
    // changing what the module reports means changing the record.
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Does nothing and reports success. The real set-up is RlProModuleInitialise, which is reached
// through the entry record.
LtStatus LiInitialiseProShaders(void)
{
    return 0;
}
