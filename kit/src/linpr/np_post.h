// What the NPR module's post-process shaders share: the input and output
// buffers and sub-image of the pass, the argument forms of their
// prototypes and readers of their argument values.
#pragma once

#include "np_cartoon.h"
#include "np_sketch.h"

#include "lishpost.h"
#include "liscrbuf.h"
#include "st_kit.h"

#include <cmath>
#include <new>
#include <vector>

constexpr LtNat32 kRlNPRPostClass = 0x440001;

// The pass's buffers: "Bi" and "Bo", and the sub-image x0, x1, y0, y1 of
// the one asked for, with its width and height.
struct RlNPRPostFrame
{
    LtScreenBuffer in = nullptr, out = nullptr;
    LtNat32 x0 = 0, x1 = 0, y0 = 0, y1 = 0, W = 0, H = 0;
    LtNat32 inContents = 0, outContents = 0;

    // False when a buffer is missing or its sub-image cannot be read.
    bool Read(bool subImageOfOutput)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        if (!g)
            return false;
        in = RlPostprocessBuffer(g->Bi);
        out = RlPostprocessBuffer(g->Bo);
        if (!in || !out)
            return false;
        LtNat32 sub[4] = {};
        if (LiScreenBufferGetSubImage(subImageOfOutput ? out : in, sub) || sub[1] < sub[0] || sub[3] < sub[2])
            return false;
        x0 = sub[0];
        x1 = sub[1];
        y0 = sub[2];
        y1 = sub[3];
        W = x1 - x0 + 1;
        H = y1 - y0 + 1;
        LiScreenBufferCheckContents(in, &inContents);
        LiScreenBufferCheckContents(out, &outContents);
        return true;
    }
    bool InAlpha() const { return (inContents & LI_SCREEN_BUFFER_ALPHA) != 0; }
    bool InDepth() const { return (inContents & LI_SCREEN_BUFFER_DEPTH) != 0; }
};

// True when the pass asks the shader to stop.
inline bool RlNPRPostStop()
{
    return RlPostprocessCheckInterrupt() != 0;
}

inline LtData RlNPRItem(void *data, LtNat32 index, LtNat32 kind = kRlStArgument)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}
inline LtInt32 RlNPRInt(void *data, LtNat32 index)
{
    return RlNPRItem(data, index).value.i32;
}
inline bool RlNPRFlag(void *data, LtNat32 index)
{
    return RlNPRItem(data, index).value.n32 != 0;
}
inline void *RlNPRPointer(void *data, LtNat32 index)
{
    return RlNPRItem(data, index).value.ptr;
}

// Argument forms of the module's own definitions (version 0x5060300).
inline RlStArgument RlNPRIntArgument(LtNat32 id, const char *name, LtInt32 value)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(static_cast<LtNat32>(value), LtTypeInt32),
            .version = kRlVersion56};
}
inline RlStArgument RlNPRFlagArgument(LtNat32 id, const char *name, bool value)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(value ? 1 : 0, LtTypeBoolean),
            .version = kRlVersion56};
}
inline RlStArgument RlNPRTripleArgument(LtNat32 id, const char *name, LtNat32 type, double a, double b,
                                        double c, LtNat32 auxiliary = 0)
{
    LtData v{};
    v.type = type;
    v.value.v[0] = a;
    v.value.v[1] = b;
    v.value.v[2] = c;
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = v,
            .version = kRlVersion56,
            .auxiliary = auxiliary};
}
inline RlStArgument RlNPRPointerArgument(LtNat32 id, const char *name)
{
    return {.kind = RlStKind::Own, .id = id, .name = name, .type = LtTypeGenericPtr, .version = kRlVersion56};
}

// A value made finite: NaN and infinities take the fallback.
inline double RlNPRFinite(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}
inline double RlNPRReal(void *data, LtNat32 index)
{
    return RlNPRItem(data, index).value.d;
}

// The sub-image of "Bi" as W x H colours (three doubles each), alphas (1
// where it holds none) and depths (empty where it holds none, or when not
// asked). False when it cannot be allocated or read.
inline bool RlNPRReadImage(const RlNPRPostFrame &f, std::vector<double> &colour, std::vector<double> &alpha,
                           std::vector<double> *depth)
{
    const bool withAlpha = f.InAlpha(), withDepth = depth && f.InDepth();
    const size_t n = size_t{f.W} * f.H;
    std::vector<double> row;
    try {
        colour.resize(3 * n);
        alpha.assign(n, 1.0);
        if (withDepth)
            depth->resize(n);
        else if (depth)
            depth->clear();
        row.resize(5 * size_t{f.W});
    } catch (const std::bad_alloc &) {
        return false;
    }
    const int stride = 3 + (withAlpha ? 1 : 0) + (withDepth ? 1 : 0);
    for (LtNat32 l = 0; l < f.H; ++l) {
        LtStatus status = withAlpha && withDepth ? LiScreenBufferGetScanRGBAZFloat(f.in, l, row.data())
                          : withAlpha            ? LiScreenBufferGetScanRGBAFloat(f.in, l, row.data())
                          : withDepth            ? LiScreenBufferGetScanRGBZFloat(f.in, l, row.data())
                                                 : LiScreenBufferGetScanRGBFloat(f.in, l, row.data());
        if (status)
            return false;
        for (LtNat32 x = 0; x < f.W; ++x) {
            const size_t p = size_t{l} * f.W + x;
            const double *v = row.data() + size_t{x} * stride;
            colour[3 * p] = v[0];
            colour[3 * p + 1] = v[1];
            colour[3 * p + 2] = v[2];
            if (withAlpha)
                alpha[p] = v[3];
            if (withDepth)
                (*depth)[p] = v[withAlpha ? 4 : 3];
        }
    }
    return true;
}

// Writes W colours with alpha (four doubles each) as row l of "Bo"; the
// alpha is dropped when "Bo" holds none.
inline LtStatus RlNPRWriteRow(const RlNPRPostFrame &f, LtNat32 l, double *rgba)
{
    if (f.outContents & LI_SCREEN_BUFFER_ALPHA)
        return LiScreenBufferSetScanRGBAFloat(f.out, l, rgba);
    for (LtNat32 x = 0; x < f.W; ++x)
        for (int k = 0; k < 3; ++k)
            rgba[3 * x + k] = rgba[4 * x + k];
    return LiScreenBufferSetScanRGBFloat(f.out, l, rgba);
}
