// Entry of the interfaces module (module 140): its answers to the system's
// queries, its read-only callback slots, and the initialise step that makes
// the render-interface context, declares the interface property, creates
// two shader classes and defines the built-in shaders.
#include "if_vars.h"
#include "limemman.h"
#include "ss_entry.h"

#include <cstring>

// Declares primitive property 331; answers its status (if_props).
LtStatus RlInterfacesDeclareProperty();

namespace
{

// A new thread's copy of the context: both words.
LtStatus CopyContext(void *record, void **copy)
{
    if (!copy)
        return 0x20000012;
    *copy = nullptr;
    auto *c = static_cast<RlIIRContext *>(LiAllocate(sizeof(RlIIRContext)));
    if (!c)
        return 0x20000006;
    std::memcpy(c, record, sizeof(RlIIRContext));
    *copy = c;
    return 0;
}

LtStatus FreeContext(void *record)
{
    LiDeallocate(record);
    return 0;
}

LtStatus FurtherContext()
{
    return 0;
}

LtStatus Initialise()
{
    if (RlInterfacesContext())
        return 0x20000012;
    auto *c = static_cast<RlIIRContext *>(LiAllocate(sizeof(RlIIRContext)));
    if (!c)
        return 0x20000006;
    std::memset(c, 0, sizeof(RlIIRContext));
    LtStatus status = LiContextRegister(kRlInterfacesModule, c, CopyContext, FreeContext,
                                        reinterpret_cast<LtFunc>(FurtherContext));
    if (status & 2) {
        LiDeallocate(c);
        return status;
    }
    c->current = nullptr;
    status |= RlInterfacesDeclareProperty();
    if (LiShaderClassCreate) {
        status |= LiShaderClassCreate(0x440001, "postprocess");
        status |= LiShaderClassCreate(0x6F0001, "realtime libs");
    }
    // The built-in shaders' statuses are not part of the step's.
    RlBuiltInShadersDefine();
    return status;
}

LtStatus Terminate()
{
    RlIIRContext *c = RlInterfacesContext();
    if (!c)
        return 0;
    LtStatus status = LiContextUnregister(kRlInterfacesModule);
    LiDeallocate(c);
    return status;
}

LtStatus Start()
{
    return RlInterfacesRegisterInterpreter();
}

LtFunc SlotFunction(LtNat32 slot)
{
    switch (slot) {
    case 0x8C0400:
        return reinterpret_cast<LtFunc>(LiRenderStyleExecute);
    case 0x8C0401:
        return reinterpret_cast<LtFunc>(LiInterfaceGetClass);
    case 0x8C0402:
        return reinterpret_cast<LtFunc>(LiInterfaceCreate);
    case 0x8C0403:
        return reinterpret_cast<LtFunc>(LiInterfaceGetCapabilities);
    case 0x8C0404:
        return reinterpret_cast<LtFunc>(RlInterfaceSetRenderStatus);
    default:
        return nullptr;
    }
}

// The slots are read only.
LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (!value)
        return 0x20000012;
    if (set)
        return 0x20000012;
    *value = SlotFunction(slot);
    return *value ? 0 : 0x20000012;
}

} // namespace

RlIIRContext *RlInterfacesContext()
{
    return static_cast<RlIIRContext *>(LiContext(kRlInterfacesModule));
}

void RlBuiltInShadersDefine()
{
#define RL_CALL_BUILT_IN(name)                                                                               \
    if (name)                                                                                                \
        name();
    RL_BUILT_IN_SHADERS(RL_CALL_BUILT_IN)
#undef RL_CALL_BUILT_IN
}

LtStatus LiEntryInterfaces(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlInterfacesModule},
        .initialise = Initialise,
        .name = "liitface",
        .terminate = Terminate,
        .start = Start,
        .text = kRlKitBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7041319},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D778},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
