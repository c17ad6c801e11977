// What the classic pattern colours (wood, the wrapped floors, granite)
// share: the pattern generator an instance keeps in a private slot, the
// evaluate, initialise and release entries over it, the value makers their
// argument tables use and the bad-value warning their preparations give.
#pragma once

#include "si_pattn.h"
#include "st_cnstr.h"

#include <array>

// The pointer an instance keeps in a private slot.
inline void *RlClPointer(void *data, LtNat32 uniform)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, uniform, &v);
    return v.value.ptr;
}

inline void RlClSetPointer(void *data, LtNat32 uniform, void *p)
{
    LtData v = RlDataPointer(p);
    RlShaderDataSetItem(data, kRlStUniform, uniform, &v);
}

template <LtNat32 Slot>
LiPattern *RlClPattern(void *data)
{
    return static_cast<LiPattern *>(RlClPointer(data, Slot));
}

// One sample of the instance's pattern into "Co": at the point, or over
// the shaded area; 2 and "Co" unchanged without a pattern.
template <LtNat32 Slot>
LtStatus RlClPatternEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LiPattern *p = RlClPattern<Slot>(data);
    return p ? LiPatternSamplePoint(p, g->Co) : 2;
}

template <LtNat32 Slot>
LtStatus RlClPatternEvaluateArea(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LiPattern *p = RlClPattern<Slot>(data);
    return p ? LiPatternSampleArea(p, g->Co) : 2;
}

// Makes the instance's pattern, and destroys it (the slot then holds none).
template <LtNat32 Slot>
LtStatus RlClPatternInitialise(void *data)
{
    RlClSetPointer(data, Slot, LiPatternCreate());
    return 0;
}

template <LtNat32 Slot>
LtStatus RlClPatternRelease(void *data)
{
    if (LiPattern *p = RlClPattern<Slot>(data))
        LiPatternDestroy(p);
    RlClSetPointer(data, Slot, nullptr);
    return 0;
}

inline LtData RlClReal(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

inline LtData RlClTriple(const std::array<double, 3> &v, LtNat32 type = LtTypeColour)
{
    LtData d{};
    d.type = type;
    for (size_t i = 0; i < 3; ++i)
        d.value.v[i] = v[i];
    return d;
}

// An argument of the shader's own, with its limits and suggested range.
inline RlStArgument RlClOwn(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits,
                            const RlStRange *second = nullptr, LtNat32 version = kRlVersion56)
{
    return RlStArgument{.kind = RlStKind::Own,
                        .id = id,
                        .name = name,
                        .fallback = fallback,
                        .version = version,
                        .limits = limits,
                        .second = second};
}

// A value of the shader's own that renderers read back ("reflectance kd",
// "kt"): parameter kind 5, no range, a zero real unless given.
inline RlStArgument RlClExported(LtNat32 id, const char *name, LtData fallback = RlClReal(0))
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .flags = 0x5,
            .version = kRlVersion56};
}

// A dictionary definition copied with an id and default of the shader's.
inline RlStArgument RlClCloned(LtNat32 dictionary, LtNat32 id, double fallback)
{
    return {.kind = RlStKind::Clone, .id = dictionary, .newId = id, .fallback = RlClReal(fallback)};
}

// The bad-value warning of the shading module with its message number.
inline void RlClComplain(LtNat32 message)
{
    constexpr LtStatus kBadValue = 0x20000012;
    constexpr LtNat32 kShaderModule = 5;
    LiDiagnosticBegin(kBadValue, message, kShaderModule);
    LiDiagnosticEnd();
}
