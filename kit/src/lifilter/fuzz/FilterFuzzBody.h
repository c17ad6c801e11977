// One run of the filter fuzz target over a started kit: a "generic
// filter" instance given random argument values as documents may hold them
// (NaN, infinities, huge and negative numbers, wrong type tags), prepared,
// and its filter run over pixels whose inside test, coverage and shaded
// colours come from the input. The answer must be a status, the result
// finite when every shaded sample was, and a pixel's cost bounded.
#pragma once

#include "SetFuzzKit.h"
#include "ft_vars.h"
#include "lifilter.h"
#include "si_contx.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace filterfuzz
{

constexpr int kMaxOperations = 32;
// A level-8 adaptive pixel (the cap) costs at most (2^8 + 1)^2 corner and
// centre pulses and as many again of edge midpoints.
constexpr size_t kMaxPulses = 2 * 257 * 257;

inline void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

inline double &Covered()
{
    static double area = 1;
    return area;
}

inline double Coverage()
{
    return Covered();
}

struct Pixel
{
    ShadingFuzzReader *in;
    bool finite = true;
    size_t pulses = 0;
};

inline LtStatus Map(LtShadeContext c, void *data)
{
    auto *p = static_cast<Pixel *>(data);
    ++p->pulses;
    Check(p->pulses <= kMaxPulses);
    Check(std::isfinite(c->Xo) && std::isfinite(c->Yo));
    return p->in->Byte() % 5 ? 0 : 2;
}

inline LtStatus Shade(LtShadeContext c, void *data)
{
    auto *p = static_cast<Pixel *>(data);
    for (double &v : c->Co) {
        v = p->in->Byte() % 16 ? p->in->Byte() / 255.0 : SetFuzzAnyReal(*p->in);
        p->finite = p->finite && std::isfinite(v);
    }
    c->Alpha = p->in->Byte() / 255.0;
    return p->in->Byte() % 23 ? 0 : 0x40;
}

inline LtData AnyValue(ShadingFuzzReader &in)
{
    static const LtNat32 kTypes[] = {LtTypeEnum,  LtTypeInt32,  LtTypeNat32,
                                     LtTypeFloat, LtTypeColour, LtTypeGenericPtr};
    LtData v{};
    v.type = kTypes[in.Byte() % 6];
    if (v.type == LtTypeFloat || v.type == LtTypeColour)
        v.value.d = SetFuzzAnyReal(in);
    else if (v.type == LtTypeGenericPtr)
        v.value.ptr = nullptr;
    else
        in.Bytes(&v.value.n32, sizeof v.value.n32);
    return v;
}

inline void RunOne(const uint8_t *data, size_t size)
{
    ShadingFuzzReader in{data, size};
    RlFilterModule *module = RlFilterModuleGet();
    Check(module != nullptr);
    module->coverage = Coverage;
    LtShader filter = LiShaderCreate(kRlFilterClass, "generic filter");
    Check(filter != nullptr);
    static const char *const kNames[] = {
        "pulse generator",   "map", "reconstruction filter", "width", "height", "adaptive level",
        "adaptive threshold"};
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        switch (in.Byte() % 3) {
        case 0: {
            const LtData v = AnyValue(in);
            // Stored past the checks or refused, as a document may hold it.
            LiShaderSetArg(filter, kNames[in.Byte() % 7], &v);
            break;
        }
        case 1:
            LiShaderReset(filter);
            break;
        default: {
            auto *p = static_cast<RlFilterShaderData *>(LiFilterShaderGetData(filter));
            if (!p || !p->filter)
                break;
            Covered() = in.Byte() % 4 ? 1.0 : in.Byte() / 1024.0;
            Pixel pixel{&in};
            _LtShadeContext c{};
            c.N[2] = 1;
            const LtStatus status = LiFilterExecute(p->filter, Map, &pixel, Shade, &c, &pixel);
            if (status == 0 && pixel.finite) {
                Check(std::isfinite(c.Co[0]) && std::isfinite(c.Co[1]) && std::isfinite(c.Co[2]));
                Check(std::isfinite(c.Alpha));
            }
            break;
        }
        }
    }
    module->coverage = nullptr;
    LiShaderDestroy(filter);
}

} // namespace filterfuzz
