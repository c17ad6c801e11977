// The OpenGL utility module's entry and its callback table.
#include "liglutil.h"

#include "ss_entry.h"

namespace
{

// Describes the module to the kit through one constant table, which LiEntryGLUtil consults for
// each query. The drawing functions are reached through the table's callBacks member: CallBacks
// passes the code to Routine, which picks the function and hands it back as a plain LtFunc. The
// control, initialise and terminate members do no work and report success.
constexpr const char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";

LtStatus ControlSet(LtNat32, const LtData *)
{
    return 0;
}

// Leaves the answer unwritten although it reports success.
LtStatus ControlGet(LtNat32, LtData *)
{
    return 0;
}

// Fills both the initialise and terminate slots, so the shared axes and sphere are freed through
// the destroy functions, not at termination.
LtStatus Nothing()
{
    return 0;
}

LtStatus Execute(LtNat32)
{
    return 0x100;
}

// Erases the signature so that one table can serve all functions. A caller must cast the pointer
// back to the function's real type before calling it.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtFunc Routine(LtNat32 code)
{
    switch (code) {
    case RL_GLUTIL_WATERMARK_CREATE:
        return Fn(RlGLUtilWatermarkCreate);
    case RL_GLUTIL_WATERMARK_DESTROY:
        return Fn(RlGLUtilWatermarkDestroy);
    case RL_GLUTIL_WATERMARK_DRAW:
        return Fn(RlGLUtilWatermarkDraw);
    case RL_GLUTIL_LIGHT_SYMBOL_CREATE:
        return Fn(RlGLUtilLightSymbolCreate);
    case RL_GLUTIL_LIGHT_SYMBOL_DESTROY:
        return Fn(RlGLUtilLightSymbolDestroy);
    case RL_GLUTIL_LIGHT_SYMBOL_DRAW:
        return Fn(RlGLUtilLightSymbolDraw);
    case RL_GLUTIL_AXES_CREATE:
        return Fn(RlGLUtilAxesCreate);
    case RL_GLUTIL_AXES_DESTROY:
        return Fn(RlGLUtilAxesDestroy);
    case RL_GLUTIL_AXES_DRAW:
        return Fn(RlGLUtilAxesDraw);
    case RL_GLUTIL_IMAGE_HOLDER_CREATE:
        return Fn(RlGLUtilImageHolderCreate);
    case RL_GLUTIL_IMAGE_HOLDER_DESTROY:
        return Fn(RlGLUtilImageHolderDestroy);
    case RL_GLUTIL_IMAGE_READ:
        return Fn(RlGLUtilImageRead);
    default:
        return nullptr;
    }
}

// A set is accepted and ignored; a get answers the code's function.
LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    // Tested before the pointer, so a set succeeds even with a null value.
    if (set)
        return 0;
    if (!value)
        return 0x20000012;
    *value = Routine(code);
    // An unknown code leaves null in *value and gets the same status as a null pointer.
    return *value ? 0 : 0x20000012;
}

} // namespace

LtStatus LiEntryGLUtil(LtNat32 query, LtData *answer)
{
    // Static storage keeps the table in place after the call returns, so pointers into it stay
    // valid.
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlGLUtilModule},
        .initialise = Nothing,
        .name = "liglutil",
        .execute = Execute,
        .terminate = Nothing,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164DF0B},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
