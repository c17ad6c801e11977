// Interpreter stubs of the memory module, in the kit's stub convention
// (ss_vmstb.h). Allocation hands out host memory outside the program's
// arena and the entry function installs modules, so interpreted code may
// name those functions but their stubs refuse; only LiMemoryExhausted,
// which does nothing, is callable.
#include "mm_vars.h"
#include "ss_vmstb.h"

namespace
{

void Exhausted() {}

constexpr RlVmTableRow kStubs[] = {
    {"LiAllocate", nullptr},    {"LiDeallocate", nullptr},
    {"LiEntryMemory", nullptr}, {"LiMemoryExhausted", RL_VM_STUB(Exhausted, rlvm::RNone)},
    {"LiReallocate", nullptr},
};

} // namespace

LtStatus RlMemoryRegisterInterpreter()
{
    return RlVmRegisterTable(kStubs);
}
