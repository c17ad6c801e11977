// The transforms module's entry (module 15, "lixform"): its answers to the
// module queries, the group-transform control, the callback look-up with
// the functions it hands out, and the order in which its parts are
// initialised, started, purged and terminated.
#include "limemman.h"
#include "ss_entry.h"
#include "xf_procl.h"

#include <initializer_list>

// Steps of the module that other files provide: the stored forms of
// transforms and the interpreter's names of the module's calls.
LtStatus RlTransformStreamStart();
LtStatus RlTransformArchiveStart();
LtStatus RlTransformInterpreterBind();
// The transform property of primitives, with the primitive binding; weak,
// since a test program over its own primitive transform calls cannot link
// that binding.
LtStatus RlTransformPropertyDeclare() __attribute__((weak));

namespace
{

constexpr LtNat32 kGroupTransformControl = 0xF0001;

constexpr const char kBuildText[] = "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60";

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (code != kGroupTransformControl || !value || !g_rlXformClasses)
        return kRlXformRefused;
    g_rlXformClasses->groupTransform = value->value.n32;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (code != kGroupTransformControl || !value || !g_rlXformClasses)
        return kRlXformRefused;
    *value = RlDataNat32(g_rlXformClasses->groupTransform, LtTypeBoolean);
    return 0;
}

template <auto F>
LtFunc Fn()
{
    return reinterpret_cast<LtFunc>(F);
}

struct CallBackRow
{
    LtNat32 code;
    LtFunc function;
};

LtStatus CallBacks(int flags, LtNat32 code, LtFunc *value)
{
    static const CallBackRow kRows[] = {
        {0xF0001, Fn<LiTransformPoint>()},
        {0xF0002, Fn<LiTransformBounds>()},
        {0xF0003, Fn<LiTransformCreate>()},
        {0xF0004, Fn<LiTransformCopy>()},
        {0xF0005, Fn<LiTransformConcatenate>()},
        {0xF0006, nullptr}, // the primitive binding, below
        {0xF0007, Fn<LiTransformDestroy>()},
        {0xF0008, Fn<LiTransformInversePoint>()},
        {0xF0009, Fn<LiTransformVector>()},
        {0xF000A, Fn<LiTransformGetType>()},
        {0xF000B, Fn<LiTransformNormal>()},
        {0xF000C, Fn<LiTransformInverseNormal>()},
        {0xF000D, Fn<LiTransformInverseVector>()},
        {0xF000E, Fn<LiTransformUpdate>()},
        {0xF000F, Fn<LiTransformAssign>()},
        {0xF0010, nullptr},
        {0xF0402, Fn<LiTransformDebug>()},
        {0xF0403, Fn<LiTransformGetComponents>()},
        {0xF0404, Fn<LiTransformMirror>()},
        {0xF0405, Fn<LiTransformRotateMatrix>()},
        {0xF0406, Fn<LiTransformSkew>()},
        {0xF0407, Fn<LiTransformScale>()},
        {0xF0408, Fn<LiTransformRotateAxis>()},
        {0xF0409, Fn<LiTransformTranslate>()},
        {0xF040A, Fn<LiTransformInverseDoubleNormal>()},
        {0xF040B, Fn<LiTransformInverseDoublePoint>()},
        {0xF040C, Fn<LiTransformDoublePlaneEquation>()},
        {0xF040D, Fn<LiTransformDoublePlane>()},
        {0xF040E, Fn<LiTransformDoubleHPoint>()},
        {0xF040F, Fn<LiTransformDoubleVector>()},
        {0xF0410, Fn<LiTransformDoubleNormal>()},
        {0xF0411, Fn<LiTransformDoublePoint>()},
        {0xF0416, Fn<LiTransformPlaneEquation>()},
        {0xF0417, Fn<LiTransformPlane>()},
        {0xF0418, Fn<LiTransformHPoint>()},
        {0xF041D, Fn<LiTransformInvert>()},
        {0xF041F, Fn<LiTransformReset>()},
        {0xF0420, Fn<LiTransformGetMatrix>()},
        {0xF0422, Fn<LiTransformSetType>()},
        {0xF0423, Fn<LiTransformCreateProcedural>()},
        {0xF0424, Fn<LiTransformClassDestroy>()},
        {0xF0425, Fn<LiTransformClassSetCallBack>()},
        {0xF0426, Fn<LiTransformClassSetName>()},
        {0xF0427, Fn<LiTransformClassCreate>()},
        {0xF042B, Fn<LiTransformDefine>()},
    };
    if (flags || !value)
        return kRlXformRefused;
    for (const CallBackRow &row : kRows) {
        if (row.code != code)
            continue;
        LtFunc f = row.function;
        // The primitive binding lives with the primitive model, which may
        // not be linked.
        if (code == 0xF0006)
            f = LiPrimitiveSetTransform ? reinterpret_cast<LtFunc>(LiPrimitiveSetTransform) : nullptr;
        else if (code == 0xF0010)
            f = LiPrimitiveGetTransform ? reinterpret_cast<LtFunc>(LiPrimitiveGetTransform) : nullptr;
        if (!f)
            return kRlXformRefused;
        *value = f;
        return 0;
    }
    return kRlXformRefused;
}

// Runs steps in order up to the first status with bit 2, which is answered.
LtStatus RunSteps(std::initializer_list<LtStatus (*)()> steps)
{
    LtStatus status = 0;
    for (LtStatus (*step)() : steps) {
        status = step();
        if (status & 2)
            return status;
    }
    return status;
}

LtStatus Initialise()
{
    if (g_rlXform)
        return kRlXformRefused;
    if (LtStatus status = RlTransformModuleInitialise(); status & 2)
        return status;
    if (LtStatus status = RlTransformPropertyDeclare ? RlTransformPropertyDeclare() : 0; status & 2) {
        RlTransformModuleTerminate();
        return status;
    }
    if (LtStatus status = RlTransformClassesInitialise(); status & 2) {
        RlTransformModuleTerminate();
        return status;
    }
    const LtStatus status = RlLinearMotionInitialise();
    if (status & 2) {
        RlTransformClassesTerminate();
        RlTransformModuleTerminate();
    }
    return status;
}

LtStatus Start()
{
    LtStatus status = RlTransformStreamStart();
    if (status & 2)
        return status;
    status = RlTransformArchiveStart();
    if (status & 2)
        return status;
    return RlTransformInterpreterBind();
}

LtStatus Purge()
{
    if (!g_rlXform)
        return kRlXformRefused;
    if (LtStatus status = LiFreeListPurge(g_rlXform->transforms); status & 2)
        return status;
    if (LtStatus status = LiFreeListPurge(g_rlXform->linearData); status & 2)
        return status;
    return g_rlXformClasses ? RlTransformClassesPurge() : 0;
}

LtStatus Terminate()
{
    if (!g_rlXform)
        return kRlXformRefused;
    return RunSteps({RlLinearMotionTerminate, RlTransformClassesTerminate, RlTransformModuleTerminate});
}

} // namespace

LtStatus LiEntryTransforms(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kLiTransformsModule},
        .initialise = Initialise,
        .name = "lixform",
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07041319},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D792},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    if (query == 7) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(Purge);
        return 0;
    }
    return RlModuleEntryAnswer(kEntry, query, answer);
}
