// Interpreter stubs of the interfaces module, in the kit's stub convention
// (ss_vmstb.h): shaders and primitives are handle keys of the program. An
// interface the program creates is destroyed when it ends without doing so;
// one read from a primitive stays the primitive's. The module's entry
// function installs modules, so its stub refuses.
#include "if_vars.h"
#include "ss_vmstb.h"

namespace
{

using namespace rlvm;

void DestroyShader(_LtShader *shader)
{
    if (LiShaderDestroy)
        LiShaderDestroy(shader);
}

void KeepShader(_LtShader *) {}

constexpr RlVmTableRow kStubs[] = {
    {"LiEntryInterfaces", nullptr},
    {"LiInterfaceCreate", RL_VM_STUB(LiInterfaceCreate, RKey<_LtShader, DestroyShader>, W<LtNat32>, S)},
    {"LiInterfaceGetCapabilities", RL_VM_STUB(LiInterfaceGetCapabilities, RWord, K<_LtShader>, P<LtNat32>)},
    {"LiInterfaceGetClass", RL_VM_STUB(LiInterfaceGetClass, RWord, K<_LtShader>)},
    {"LiPrimitiveGetInterface",
     RL_VM_STUB(LiPrimitiveGetInterface, RKey<_LtShader, KeepShader>, K<_LtPrimitive>)},
    {"LiPrimitiveSetInterface", RL_VM_STUB(LiPrimitiveSetInterface, RWord, K<_LtPrimitive>, K<_LtShader>)},
    {"LiRenderStyleExecute", RL_VM_STUB(LiRenderStyleExecute, RWord, K<_LtShader>)},
};

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiEntryInterfaces"; the statuses of the registrations are ORed together.
LtStatus RlInterfacesRegisterInterpreter()
{
    return RlVmRegisterTable(kStubs);
}
