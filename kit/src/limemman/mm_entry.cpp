// Entry of the memory module (module 17): it hands out the kit allocator
// through its callback slots and answers no control.
#include "mm_vars.h"

#include <new>

namespace
{

LtStatus RlMemoryControlUnsupported(LtNat32, LtData *)
{
    return 0x20000102;
}

LtStatus RlMemoryInitialise()
{
    if (!g_rlMemoryState && !(g_rlMemoryState = new (std::nothrow) RlMemoryState{}))
        return 0x20000006;
    return 0;
}

LtStatus RlMemoryTerminate()
{
    delete g_rlMemoryState;
    g_rlMemoryState = nullptr;
    return 0;
}

LtStatus RlMemoryStart()
{
    ++g_rlMemoryState->starts;
    return RlMemoryRegisterInterpreter();
}

LtStatus RlMemoryCallBacks(int set, LtNat32 slot, LtFunc *value)
{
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

LtStatus LiEntryMemory(LtNat32 query, LtData *answer)
{
    auto fn = [answer](auto f) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(f);
    };
    switch (query) {
    case 1:
        fn(RlMemoryControlUnsupported);
        break;
    case 2:
        fn(RlMemoryControlUnsupported);
        break;
    case 3:
        answer->type = LtTypeNat32;
        answer->value.n32 = 8;
        break;
    case 4:
        answer->type = LtTypeNat32;
        answer->value.n32 = 17;
        break;
    case 5:
        fn(RlMemoryInitialise);
        break;
    case 6:
        answer->type = LtTypeString;
        answer->value.str = "limemman";
        break;
    case 9:
        fn(RlMemoryTerminate);
        break;
    case 10:
        fn(RlMemoryStart);
        break;
    case 11:
        answer->type = LtTypeString;
        answer->value.str = "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60";
        break;
    case 12:
        fn(RlMemoryCallBacks);
        break;
    case 13:
        answer->type = LtTypeNat32;
        answer->value.n32 = 0x7041319;
        break;
    case 14:
        answer->type = LtTypeString;
        answer->value.str = "dud_";
        break;
    case 15:
        answer->type = LtTypeNat32;
        answer->value.n32 = 0x4017D763;
        break;
    case 16:
        answer->type = LtTypeBoolean;
        answer->value.n32 = 0;
        break;
    default:
        answer->type = LtTypeNull;
        break;
    }
    return 0;
}
