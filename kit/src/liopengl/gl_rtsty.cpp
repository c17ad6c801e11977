// The real-time render styles' shared helpers.
#include "gl_rtsty.h"

#include "liopengl.h"

#include <cstring>

// Moves values between a style instance, where kind 1 is an argument and kind 2 a private value,
// and the renderer's controls. A style saves the controls before it sets them and restores them
// from the same private values after the frame. In between, it compares arguments with their
// last-applied copies and passes the resulting flags to the invalidation.
LI_EXPORT LtReference *LiPrimitiveListGet(void);
LI_EXPORT LtShader LiBackgroundGet(void);

namespace
{

// The type of a alone picks the comparison, so both values should have the same type. Reals are
// compared exactly, and types not named here by their 32-bit word.
bool SameValue(const LtData &a, const LtData &b)
{
    if (a.type == LtTypeColour || a.type == LtTypeVector || a.type == LtTypePoint)
        return a.value.v[0] == b.value.v[0] && a.value.v[1] == b.value.v[1] && a.value.v[2] == b.value.v[2];
    if (a.type == LtTypeFloat || a.type == LtTypeDouble)
        return a.value.d == b.value.d;
    return a.value.n32 == b.value.n32;
}

} // namespace

LtData RlRtValue(void *data, LtNat32 kind, LtNat32 index)
{
    LtData value{};
    RlShaderDataGetItem(data, kind, index, &value);
    return value;
}

LtNat32 RlRtWord(void *data, LtNat32 index)
{
    return RlRtValue(data, 1, index).value.n32;
}

void RlRtSetPrivate(void *data, LtNat32 index, const LtData &value)
{
    RlShaderDataSetItem(data, 2, index, &value);
}

void RlRtSetArgument(void *data, LtNat32 index, const LtData &value)
{
    RlShaderDataSetItem(data, 1, index, &value);
}

void RlRtSave(void *data, LtNat32 index, LtNat32 control)
{
    LtData value{};
    // If the control cannot be read, the private value keeps what it held before.
    if (LiControlGet(control, &value) == 0)
        RlRtSetPrivate(data, index, value);
}

void RlRtRestore(void *data, LtNat32 index, LtNat32 control)
{
    const LtData value = RlRtValue(data, 2, index);
    LiControlSet(control, &value);
}

void RlRtSetWord(LtNat32 control, LtNat32 type, LtNat32 value)
{
    const LtData d = RlDataNat32(value, type);
    LiControlSet(control, &d);
}

void RlRtSetReal(LtNat32 control, double value)
{
    const LtData d = RlDataReal(value, LtTypeFloat);
    LiControlSet(control, &d);
}

bool RlRtChanged(void *data, LtNat32 argument, LtNat32 last)
{
    const LtData now = RlRtValue(data, 1, argument), before = RlRtValue(data, 2, last);
    if (SameValue(now, before))
        return false;
    // The new value is stored at once, so a second call for the same change answers false. Call
    // this once per argument and frame, and keep the answer.
    RlRtSetPrivate(data, last, now);
    return true;
}

void RlRtRemember(void *data, LtNat32 argument, LtNat32 last)
{
    RlRtSetPrivate(data, last, RlRtValue(data, 1, argument));
}

LtNat32 RlRtDisplayListMode(bool saveMemory, bool precompile)
{
    // Both on gives 1, saving alone 2, precompiling alone 3, neither 0.
    if (saveMemory)
        return precompile ? 1 : 2;
    return precompile ? 3 : 0;
}

LtNat32 RlRtFacetingPreset(LtNat32 quality)
{
    switch (quality) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 0;
    // Values beyond the three choices fall back to the preset of quality 0.
    default:
        return 1;
    }
}

LtStatus RlRtInvalidate(LtNat32 geometry, LtNat32 shader)
{
    if (geometry)
        LiOpenGLPrimitiveListInvalidate(LiPrimitiveListGet(), geometry);
    // A zero flag word skips its call, and the status of the geometry invalidation is not
    // reported.
    return shader ? LiOpenGLShaderInvalidate(LiBackgroundGet(), shader) : 0;
}

bool RlRtModule133()
{
    return LiModuleIsInitialised(kRlRtModule133, 0) == 0;
}
