// The interactive image renderer's module entry (module 114, "liiir"):
// its controls and callback slots, its start, which registers its names
// with the kit's interpreter, and its passes. Every pass runs with one
// worker thread and puts the multithread control back whatever happens.
// A code outside the six passes answers 18.
#include "RlIIRModuleControls.h"
#include "RlIIRSavedControls.h"
#include "ii_object.h"
#include "ii_regen.h"
#include "ii_vmstb.h"
#include "rn_frame.h"

#include <cstdint>

namespace
{

constexpr LtNat32 kFirstPass = 0x720001, kLastPass = 0x720006;
constexpr LtNat32 kBuildTime = 0x4164E161;

bool g_initialised = false;

LtStatus Execute(LtNat32 code)
{
    if (code < kFirstPass || code > kLastPass)
        return kRlIIRBad;
    RlIIRSavedControls saved;
    LtData one{};
    one.type = LtTypeInt32;
    one.value.i32 = kRlIIROneThread;
    // Without the multithread module there is nothing to switch off.
    saved.Change(kRlIIRThreadsControl, one);
    if (code == kRlIIRCacheRenderingPass)
        return RlIIRCacheRender(LiIIRObjectGet());
    return RlIIRRegenerate(code);
}

const char *PassName(void *process)
{
    switch (reinterpret_cast<uintptr_t>(process)) {
    case 1:
        return "IIR - regeneration";
    case 2:
        return "IIR - cache rendering";
    default:
        return nullptr;
    }
}

LtStatus Initialise()
{
    g_initialised = true;
    *RlIIRModuleControlsGet() = RlIIRModuleControls{};
    return 0;
}

LtStatus Start()
{
    return RlIIRInterpreterRegister();
}

LtStatus Terminate()
{
    g_initialised = false;
    LiIIRObjectSet(nullptr);
    RlIIRCacheFullSet(RlIIRDefaultCacheFull);
    RlIIRPrioritySet(RlIIRDefaultPriority);
    *RlIIRModuleControlsGet() = RlIIRModuleControls{};
    return 0;
}

const RlRenderModuleEntry kEntry = {kRlIIRModule,
                                    "liiir",
                                    RlRenderVersionCode(7, 48, 38),
                                    RL_RENDER_BANNER("7.48.38"),
                                    kBuildTime,
                                    kRlRenderQueriesAll,
                                    RlIIRControlSet,
                                    RlIIRControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Start,
                                    RlIIRCallBacks,
                                    PassName};

} // namespace

LtStatus LiEntryIIR(LtNat32 query, LtData *answer)
{
    return RlRenderEntryAnswer(&kEntry, query, answer);
}
