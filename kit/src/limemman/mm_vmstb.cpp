// Interpreter stubs of the memory module: interpreted programs reach the
// kit allocator by name through the interpreter's name record.
#include "mm_vars.h"

namespace
{

typedef void (*LtStub)(LtData *arguments, void *unused, LtData *result);
typedef LtStatus (*LtRegisterStub)(const char *name, LtStub stub);

void StubAllocate(LtData *args, void *, LtData *result)
{
    result->type = 0;
    result->value.ptr = LiAllocate(args[0].value.n32);
}

void StubDeallocate(LtData *args, void *, LtData *result)
{
    LiDeallocate(args[0].value.ptr);
    result->type = 1;
}

void StubEntryMemory(LtData *args, void *, LtData *result)
{
    result->type = 0;
    result->value.n32 = LiEntryMemory(args[0].value.n32, static_cast<LtData *>(args[1].value.ptr));
}

void StubMemoryExhausted(LtData *, void *, LtData *result)
{
    result->type = 1;
}

void StubReallocate(LtData *args, void *, LtData *result)
{
    result->type = 0;
    result->value.ptr = LiReallocate(args[0].value.ptr, args[1].value.n32);
}

} // namespace

LtStatus RlMemoryRegisterInterpreter()
{
    auto reg = reinterpret_cast<LtRegisterStub>(LiCallBackGet(0x9A0014));
    if (!reg)
        return 0;
    // "LiAllocate" is the probe: when it is already known, the table is in.
    auto find = reinterpret_cast<LtStub (*)(const char *)>(LiCallBackGet(0x9A0016));
    if (find && find("LiAllocate"))
        return 0;
    LtStatus status = reg("LiAllocate", StubAllocate);
    status |= reg("LiDeallocate", StubDeallocate);
    status |= reg("LiEntryMemory", StubEntryMemory);
    status |= reg("LiMemoryExhausted", StubMemoryExhausted);
    status |= reg("LiReallocate", StubReallocate);
    return status;
}
