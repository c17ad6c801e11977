// Loads random compiled module images and runs every function they hold,
// each with a slot budget: a damaged image must be refused and a faulty
// program stopped, never reaching outside the machine. Code that passed
// the verifier never pops more than its frame holds.
#include "FuzzVmNatives.h"
#include "livm.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

LtStatus Text(LtData *args, void *callPointer, LtData *result)
{
    const char *text = nullptr;
    auto *call = static_cast<RlVmCall *>(callPointer);
    if (call->count < 1 || !rlvm::S::Get(*call, args, 0, text))
        return rlvm::Refuse(result);
    result->type = 0;
    result->value.n32 = static_cast<uint32_t>(std::strlen(text));
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RlVmNatives natives = [] {
        RlVmNatives n;
        n.Register("sum", FuzzSumNative);
        n.Register("length", Text);
        RlVmBuiltinsRegister(n);
        return n;
    }();
    RlVmModule module;
    RlVmError error;
    if (!RlVmModuleParse(data, size, &natives, module, error))
        return 0;
    static RlVmMachine machine;
    LtData args[3] = {RlDataNat32(7, LtTypeInt32), RlDataReal(0.5), RlDataText("text")};
    for (uint32_t i = 0; i < module.functions.size() && i < 8; ++i) {
        LtData result{};
        machine.Run(module, i, args, 3, &result, 200000);
        if (machine.Fault() == RlVmFault::StackUnderflow)
            __builtin_trap();
    }
    return 0;
}
