// The tree module's interpreter stubs, in the kit's stub convention
// (ss_vmstb.h). A tree made by interpreted code reaches it as a handle key;
// the type names stay in the kit's memory, so a program is given their
// count and a names word of 0, never a host address.
#include "tr_state.h"

#include "ss_vmstb.h"

namespace
{

using namespace rlvm;


LtStatus DestroyTree(LtPrimitive p)
{
    return LiPrimitiveDestroy(p);
}

LtPrimitive Create(const char *type, double scale, double theta, double *position)
{
    return LiPrimitiveCreateSimpleTree(type, scale, theta, position);
}

LtStatus Add(const char *type, const char *image)
{
    return LiSimpleTreeAdd(type, image);
}

LtStatus TypeCount(LtNat32 *count, LtNat32 *names)
{
    char **kept = nullptr;
    const LtStatus status = LiSimpleTreeGetTypes(count, &kept);
    *names = 0;
    return status;
}

} // namespace

LtStatus RlTreeRegisterStubs(void)
{
    static const RlVmTableRow kRows[] = {
        {"LiEntryTree", rlvm::EntryStub<LiEntryTree>},
        {"LiPrimitiveCreateSimpleTree",
         RL_VM_STUB(Create, RKey<_LtPrimitive, DestroyTree>, S, R, R, P<double, 3>)},
        {"LiSimpleTreeAdd", RL_VM_STUB(Add, RWord, S, S)},
        {"LiSimpleTreeGetTypes", RL_VM_STUB(TypeCount, RWord, P<LtNat32>, P<LtNat32>)},
    };
    return RlVmRegisterTable(kRows);
}
