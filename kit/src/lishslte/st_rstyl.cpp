// What the render-style interface shaders share: their predefined
// arguments, typed access to an instance's values, typed kit controls and
// the renderer pass with its render status.
#include "st_rstyl.h"

namespace
{

// The value starts zeroed and the status is dropped, so a get that fails without writing reads as
// 0, false or null in the accessors below.
LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

} // namespace

// Falls back to 0; RlStSetInterfaceClass writes the real class, at whatever index the caller gave
// this argument.
RlStArgument RlStInterfaceClassArgument()
{
    return {.kind = RlStKind::Own,
            .id = 20,
            .name = "interface class",
            .fallback = RlDataNat32(0, LtTypeNat32),
            .flags = 0x5,
            .version = kRlVersion70};
}

RlStArgument RlStCapabilitiesArgument()
{
    return {.kind = RlStKind::Own,
            .id = 21,
            .name = "capabilities",
            .fallback = RlDataNat32(0, LtTypeBitfield),
            .flags = 0x5,
            .version = kRlVersion70};
}

void RlStSetInterfaceClass(void *data, LtNat32 index)
{
    RlStSetWord(data, kRlStArgument, index, LtTypeNat32, kRlStInterfaceClass);
}

// Reads the 32-bit member without checking the stored type, so the index must name an argument of
// that width.
LtNat32 RlStWord(void *data, LtNat32 index)
{
    return Item(data, kRlStArgument, index).value.n32;
}

bool RlStFlag(void *data, LtNat32 index)
{
    return RlStWord(data, index) != 0;
}

// The type only labels the value, which is always stored as a 32-bit word. The kind selects the
// arguments or the uniforms.
void RlStSetWord(void *data, LtNat32 kind, LtNat32 index, LtNat32 type, LtNat32 value)
{
    LtData v = RlDataNat32(value, type);
    RlShaderDataSetItem(data, kind, index, &v);
}

LtNat32 RlStStateWord(void *data, LtNat32 index)
{
    return Item(data, kRlStUniform, index).value.n32;
}

// Reads the double member, so the uniform must have been stored as a real; a word stored there
// would be misread.
double RlStStateReal(void *data, LtNat32 index)
{
    return Item(data, kRlStUniform, index).value.d;
}

void *RlStStatePointer(void *data, LtNat32 index)
{
    return Item(data, kRlStUniform, index).value.ptr;
}

void RlStSetStatePointer(void *data, LtNat32 index, void *pointer)
{
    LtData v = RlDataPointer(pointer);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

// The query answers with a status, so 0 means yes.
bool RlStModulePresent(LtNat32 module)
{
    return LiModuleIsInitialised(module, 0) == 0;
}

// On failure the caller's value is left unchanged, so a default put there beforehand survives.
bool RlStControlWord(LtNat32 code, LtNat32 *value)
{
    LtData v{};
    if (LiControlGet(code, &v) != 0)
        return false;
    *value = v.value.n32;
    return true;
}

bool RlStControlReal(LtNat32 code, double *value)
{
    LtData v{};
    if (LiControlGet(code, &v) != 0)
        return false;
    *value = v.value.d;
    return true;
}

// Unlike RlStSetWord, this hands the status back to the caller.
LtStatus RlStSetControlWord(LtNat32 code, LtNat32 type, LtNat32 value)
{
    LtData v = RlDataNat32(value, type);
    return LiControlSet(code, &v);
}

LtStatus RlStSetControlReal(LtNat32 code, double value)
{
    LtData v = RlDataReal(value, LtTypeFloat);
    return LiControlSet(code, &v);
}

// A failure goes to the render status rather than to the caller. Success writes nothing, so a
// later good pass does not clear an earlier error.
void RlStRunPass(LtNat32 code)
{
    LtStatus status = LiExecute(code);
    if (status != 0)
        RlInterfaceSetRenderStatus(status);
}
