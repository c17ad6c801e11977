// The picture file driver's module entry: its answers, the driver
// controls, the callbacks of the writer and the reader, and the state
// that lives from initialise on.
#include "li_state.h"

#include "dr_drivr.h"

#include "limemman.h"
#include "ss_entry.h"

namespace
{

// Connects the picture file driver to the kit: one entry function answers the kit's queries from a
// constant table, which leads to the controls, the start and end of the module and the callbacks.
// The writer and the controls share this single state object, reached elsewhere through
// RlRliStateGet. The file control has to be set before an image begins, or RlRliImageBegin
// refuses.
RlRliState g_state;

constexpr LtNat32 kVersion = 0x07041319;
constexpr LtNat32 kBuildTime = 0x4017D78C;
constexpr LtNat32 kCapability = 0xB10;
constexpr LtNat32 kControlFile = 0x1A000D;

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!value || code != kControlFile)
        return kRliBadCode;
    // Only the pointer is kept; nothing here opens or closes the file.
    g_state.file = static_cast<FILE *>(value->value.ptr);
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return kRliBadCode;
    if (RlDriverFileControlGet(code, value, "lidrvrli", ".rli", g_state.file, kCapability))
        return 0;
    return kRliBadCode;
}

// Maps a callback code to its function; a null answer means the driver does not offer that
// callback.
LtFunc CallBackOf(LtNat32 code)
{
    switch (code) {
    case kRlDrvDisplayBegin:
        return RlDriverFunc(RlRliDisplayBegin);
    case kRlDrvDisplayEnd:
        return RlDriverFunc(RlRliDisplayEnd);
    case kRlDrvImageBegin:
        return RlDriverFunc(RlRliImageBegin);
    case kRlDrvImageEnd:
        return RlDriverFunc(RlRliImageEnd);
    case kRlDrvClear:
        return RlDriverFunc(RlRliClear);
    case kRlDrvColourRGBNat8:
        return RlDriverFunc(RlRliColourRGBNat8);
    case kRlDrvBGColourRGBNat8:
        return RlDriverFunc(RlRliBGColourRGBNat8);
    case kRlDrvScanRGBNat8:
        return RlDriverFunc(RlRliScanRGBNat8);
    case kRlDrvLine2:
        return RlDriverFunc(RlRliLine2);
    case kRlDrvImageType:
        return RlDriverFunc(RlRliImageType);
    case kRlDrvImagePrimitive:
        return RlDriverFunc(RlRliImagePrimitive);
    case kRlDrvInputTest:
        return RlDriverFunc(RlRliInputTest);
    case kRlDrvInputData:
        return RlDriverFunc(RlRliInputData);
    default:
        return nullptr;
    }
}

LtStatus Initialise()
{
    // The state is reset before the driver is created, so nothing from an earlier run is seen by
    // it.
    g_state = RlRliState{};
    LiDriverCreate(LiEntryDriverRli);
    return 0;
}

// The driver goes with the framework's own list, as the kit's other
// drivers made at initialise; the state is only forgotten.
LtStatus Terminate()
{
    // The driver may already be gone, so it is looked up by name rather than through a kept
    // pointer. The name must match the one in the entry table.
    if (_LtDriver *driver = LiDriverFindFromName("lidrvrli"))
        LiDriverDestroy(driver);
    g_state = RlRliState{};
    return 0;
}

} // namespace

// Never null, and always the same object, so what one callback changes the next one sees.
RlRliState *RlRliStateGet()
{
    return &g_state;
}

LtStatus LiEntryDriverRli(LtNat32 query, LtData *answer)
{
    // Static because the table is the same for every query; callBacks wraps CallBackOf, so a new
    // callback needs only a new case there.
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, RL_RLI_MODULE},
        .initialise = Initialise,
        .name = "lidrvrli",
        .terminate = Terminate,
        .text = kRlKitBuildText,
        .callBacks = RlDriverCallBacks<CallBackOf>,
        .version = {LtTypeNat32, kVersion},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
