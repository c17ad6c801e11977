// The fuzz body of the "light scattering" foreground: arguments stored
// past the checks (samples up to ten million, AA levels past ten, NaN,
// infinite and huge densities, thresholds, depths, attenuations, noise
// settings and bounds), a scattering spot whose place, aim and cone come
// from the input, and eye rays of any origin, direction (NaN among them)
// and surface distance, lit between a prerender and a postrender. The body
// answers how many colours came back not finite from finite rays. The kit
// must run the memory, shader database, view, shading and pro modules with
// the foreground and the "spot" light registered.
#pragma once

#include "../pr_lsfg.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "si_light.h"
#include "st_light.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace fuzz_light_scattering
{

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool More() const { return at < size; }
};

inline double AnyReal(Reader &in)
{
    switch (in.Byte() % 7) {
    case 0:
        return std::nan("");
    case 1:
        return in.Byte() % 2 ? INFINITY : -INFINITY;
    case 2:
        return 0;
    case 3:
        return (in.Byte() % 2 ? 1 : -1) * std::ldexp(1.0, in.Byte() % 128 - 64);
    default:
        return (static_cast<int>(in.Byte()) - 128) / 8.0;
    }
}

inline LtData Point(Reader &in, LtNat32 type)
{
    LtData d{};
    d.type = type;
    for (double &c : d.value.v)
        c = in.Byte() % 3 ? (static_cast<int>(in.Byte()) - 128) / 8.0 : AnyReal(in);
    return d;
}

} // namespace fuzz_light_scattering

inline int FuzzLightScattering(const uint8_t *data, size_t size)
{
    using namespace fuzz_light_scattering;
    Reader in{data, size};
    LtShader spot = LiShaderCreate(kRlStLightClass, "spot");
    LtShader fg = LiShaderCreate(0x50006, "light scattering");
    if (!spot || !fg || !RlStLightAttach(spot)) {
        if (spot)
            LiShaderDestroy(spot);
        if (fg)
            LiShaderDestroy(fg);
        return 1;
    }
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    LiShaderSetArg(spot, "scattering", &on);
    const LtData location = Point(in, LtTypePoint), to = Point(in, LtTypePoint);
    LiShaderSetArg(spot, "location", &location);
    LiShaderSetArg(spot, "to", &to);
    const LtData cone = RlDataReal(in.Byte() % 4 ? in.Byte() * 0.7 : AnyReal(in), LtTypeFloat);
    LiShaderSetArg(spot, "cone angle", &cone);
    const LtData fallOff = RlDataNat32(1 + in.Byte() % 5, LtTypeEnum);
    LiShaderSetArg(spot, "fall off", &fallOff);
    LiShaderReset(spot);
    LiLightGenericLightInitialise(LiLightAliasGetLight(spot));
    RlGenericReference *list = LiGenericReferenceCreate(spot);
    LiLightListSet(reinterpret_cast<LtShaderReference *>(list));
    void *fgData = RlShaderGetDataFast(fg);
    int broken = 0;
    for (int op = 0; op < 12 && in.More(); ++op) {
        switch (in.Byte() % 4) {
        case 0: {
            // A real argument past the checks.
            static const LtNat32 kReals[] = {1, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14};
            const LtData v = RlDataReal(AnyReal(in), LtTypeFloat);
            RlShaderDataSetItem(fgData, 1, kReals[in.Byte() % 11], &v);
            break;
        }
        case 1: {
            // Whole numbers past the checks: samples, AA level, octaves,
            // the model and the bounds flag.
            static const LtNat32 kWhole[] = {2, 4, 11, 0, 15};
            const int k = in.Byte() % 5;
            LtData v{};
            v.type = k == 3 ? LtTypeEnum : k == 4 ? LtTypeBoolean : LtTypeInt32;
            v.value.i32 = in.Byte() % 3 == 0 ? 10000000 : static_cast<LtInt32>(in.Byte()) - 8;
            RlShaderDataSetItem(fgData, 1, kWhole[k], &v);
            break;
        }
        case 2: {
            LtData box{};
            box.type = 44;
            for (double &c : box.value.v)
                c = AnyReal(in);
            RlShaderDataSetItem(fgData, 1, 16, &box);
            break;
        }
        default: {
            // A new maximum depth clears the prepared mark.
            const LtData depth = RlDataReal(in.Byte() % 2 ? 1000 : AnyReal(in), LtTypeFloat);
            LiShaderSetArg(fg, "max depth", &depth);
            LiShaderReset(fg);
            LtData entry{};
            LiShaderGetEntry(fg, 11, &entry);
            if (entry.value.func)
                reinterpret_cast<LtStatus (*)(void *)>(entry.value.func)(fgData);
            RlShaderGlobals *g = LiShaderGetGlobals();
            LtFunc *pair = RlShaderGetEvaluationPair(fg);
            for (int ray = 0; g && pair && ray < 3; ++ray) {
                bool finite = true;
                for (int i = 0; i < 3; ++i) {
                    g->Co[i] = 0.5;
                    g->E[i] = (static_cast<int>(in.Byte()) - 128) / 8.0;
                    g->unitI[i] = in.Byte() % 5 ? (static_cast<int>(in.Byte()) - 128) / 128.0 : AnyReal(in);
                    finite = finite && std::isfinite(g->unitI[i]);
                }
                const double l = std::sqrt(g->unitI[0] * g->unitI[0] + g->unitI[1] * g->unitI[1] +
                                           g->unitI[2] * g->unitI[2]);
                if (l > 0 && std::isfinite(l))
                    for (double &c : g->unitI)
                        c /= l;
                g->modI = in.Byte() % 4 ? in.Byte() : AnyReal(in);
                finite = finite && l > 0 && std::isfinite(g->modI);
                reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(pair[0])(
                    LiShaderGetShaderPrototype(fg), g, fgData);
                if (finite)
                    for (double c : g->Co)
                        broken += std::isfinite(c) ? 0 : 1;
            }
            LiShaderGetEntry(fg, 13, &entry);
            if (entry.value.func)
                reinterpret_cast<LtStatus (*)(void *)>(entry.value.func)(fgData);
            break;
        }
        }
    }
    LiLightListSet(nullptr);
    LiGenericReferenceDestroy(list, 0);
    RlStLightDetach(spot);
    LiShaderDestroy(spot);
    LiShaderDestroy(fg);
    return broken;
}
