// Entry of the memory module (module 17): it hands out the kit allocator
// through its callback slots and answers no control.
#include "mm_vars.h"
#include "ss_entry.h"

#include <new>

namespace
{

// One signature fits both control slots because neither argument is read and no answer is written.
LtStatus RlMemoryControlUnsupported(LtNat32, LtData *)
{
    return 0x20000102;
}

// A repeated call keeps the existing record and its start count; if the nothrow allocation fails,
// the pointer stays null and 0x20000006 is returned.
LtStatus RlMemoryInitialise()
{
    if (!g_rlMemoryState && !(g_rlMemoryState = new (std::nothrow) RlMemoryState{}))
        return 0x20000006;
    return 0;
}

LtStatus RlMemoryTerminate()
{
    // Deleting null does nothing, so a second call is harmless, and the reset lets a later
    // initialise allocate a fresh record.
    delete g_rlMemoryState;
    g_rlMemoryState = nullptr;
    return 0;
}

// Needs a successful initialise first, since the record is used without a null check.
LtStatus RlMemoryStart()
{
    ++g_rlMemoryState->starts;
    return RlMemoryRegisterInterpreter();
}

LtStatus RlMemoryCallBacks(int set, LtNat32 slot, LtFunc *value)
{
    // Only set 0 has slots; this refusal leaves the caller's value untouched, while an unknown
    // slot below clears it.
    if (set || !value)
        return 0x20000012;
    switch (slot) {
    case 0x110400:
        *value = reinterpret_cast<LtFunc>(LiReallocate);
        return 0;
    case 0x110401:
        *value = reinterpret_cast<LtFunc>(LiDeallocate);
        return 0;
    case 0x110402:
        *value = reinterpret_cast<LtFunc>(LiAllocate);
        return 0;
    default:
        *value = nullptr;
        return 0x20000012;
    }
}

} // namespace

// The entry is static, so every query is answered from the same table.
LtStatus LiEntryMemory(LtNat32 query, LtData *answer)
{
    // One refusing function answers both controls, as a set and as a get.
    static const RlModuleEntry kEntry{
        .controlSet = reinterpret_cast<LtControlSetFunc>(RlMemoryControlUnsupported),
        .controlGet = RlMemoryControlUnsupported,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 17},
        .initialise = RlMemoryInitialise,
        .name = "limemman",
        .terminate = RlMemoryTerminate,
        .start = RlMemoryStart,
        .text = kRlKitBuildText,
        .callBacks = RlMemoryCallBacks,
        .version = {LtTypeNat32, 0x7041319},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D763},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
