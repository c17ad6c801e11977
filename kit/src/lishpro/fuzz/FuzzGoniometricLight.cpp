// Random arguments on the "goniometric" light, as documents and scripts
// may hold them: NaN and infinite points, "location" equal to "to" or to
// "equator zero", resolutions up to 8000 with quality 16, units out of
// range stored past the checks, and photometric files that are valid,
// broken, absent or made of the input's own bytes. Each render prepares,
// prerenders, lights a grid of points with and without normals, asks for
// the power and postrenders; every colour stays finite, and nothing
// crashes, hangs, reads out of bounds or leaks.
#include "ShadingFuzzKit.h"
#include "lishpro.h"
#include "lishslte.h"
#include "pr_gonlt.h"
#include "sh_light.h"
#include "si_light.h"
#include "ss_entry.h"
#include "st_light.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

LtStatus Constructors()
{
    return rls_shader_arguments_dictionary() | rls_goniometric_light();
}

// The target's own folder for its photometric files.
std::string gFolder;

bool Start()
{
    if (!ShadingFuzzKitStart({LiEntryProShaders, ShadingFuzzConstructorsEntry<Constructors>}))
        return false;
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-fuzz-gonio-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return false;
    gFolder = pattern + "/";
    std::atexit([] { std::filesystem::remove_all(gFolder); });
    if (FILE *f = std::fopen((gFolder + "iso.ies").c_str(), "wb")) {
        std::fputs("IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 5 1 1 2 0.1 0.1 0.1\n1 1 40\n0 45 90 135 180\n0\n"
                   "1000 1000 1000 1000 1000\n",
                   f);
        std::fclose(f);
    }
    return true;
}

using Reader = ShadingFuzzReader;

double AnyReal(Reader &in)
{
    switch (in.Byte() % 6) {
    case 0:
        return std::nan("");
    case 1:
        return in.Byte() % 2 ? INFINITY : -INFINITY;
    case 2:
        return 0;
    case 3:
        return (in.Byte() % 2 ? 1 : -1) * std::ldexp(1.0, in.Byte() * 4 - 512);
    default:
        return (static_cast<int>(in.Byte()) - 128) / 16.0;
    }
}

LtData Triple(Reader &in, LtNat32 type)
{
    LtData d{};
    d.type = type;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = AnyReal(in);
    return d;
}

// A file name: the valid file, a broken one, none, an absent file, or the
// rest of the input written to a file.
std::string AnyFile(Reader &in)
{
    switch (in.Byte() % 4) {
    case 0:
        return gFolder + "iso.ies";
    case 1:
        return "";
    case 2:
        return gFolder + "absent.ies";
    default: {
        const std::string name = gFolder + "input.ies";
        if (FILE *f = std::fopen(name.c_str(), "wb")) {
            const size_t n = in.Byte() * 4u;
            for (size_t i = 0; i < n && in.size; ++i)
                std::fputc(in.Byte(), f);
            std::fclose(f);
        }
        return name;
    }
    }
}

void Finite(double v)
{
    if (!std::isfinite(v)) {
        std::fprintf(stderr, "goniometric: %.17g\n", v);
        __builtin_trap();
    }
}

void Render(LtShader s)
{
    LiShaderReset(s);
    LiShaderPrerender(s);
    LtGenericLight l = LiLightAliasGetLight(s);
    if (!l)
        __builtin_trap();
    LiLightGenericLightInitialise(l);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const double P[3] = {(x - 3.5) * 2, (y - 3.5) * 2, (x + y) % 3 - 1.0}, N[3] = {0, 0, 1};
            LtLightSample samples = nullptr;
            LiLightIlluminatePoint(s, 0, nullptr, nullptr, P, (x + y) % 2 ? N : nullptr, 0, 1, 0, &samples);
            if (samples)
                for (int i = 0; i < 3; ++i)
                    Finite(samples->colour[i]);
        }
    double power[3] = {};
    LtNat32 mark = 0;
    reinterpret_cast<LtStatus (*)(LtGenericLight, double *, LtNat32 *)>(l->methods[3])(l, power, &mark);
    for (double p : power)
        Finite(p);
    LiShaderPostrender(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    Reader in{data, size};
    LtShader s = LiShaderCreate(kRlStLightClass, "goniometric");
    if (!s || !RlStLightAttach(s))
        __builtin_trap();
    static const char *const kPoints[] = {"location", "to", "equator zero"};
    for (int op = 0; op < 16 && in.size; ++op) {
        switch (in.Byte() % 6) {
        case 0: {
            const LtData v = Triple(in, LtTypePoint);
            LiShaderSetArg(s, kPoints[in.Byte() % 3], &v);
            break;
        }
        case 1: {
            // Two points made equal.
            LtData v{};
            LiShaderGetArg(s, kPoints[in.Byte() % 3], &v);
            LiShaderSetArg(s, kPoints[in.Byte() % 3], &v);
            break;
        }
        case 2: {
            const std::string name = AnyFile(in);
            LtData v{};
            v.type = LtTypeString;
            v.value.str = const_cast<char *>(name.c_str());
            LiShaderSetArg(s, "file name", &v);
            break;
        }
        case 3: {
            // Whole numbers stored past the checks: units, fall off,
            // shadow type, resolution and quality.
            static const LtNat32 kAt[] = {17, 6, 8, 11, 12};
            static const LtNat32 kType[] = {LtTypeEnum, LtTypeEnum, LtTypeEnum, LtTypeInt32, LtTypeInt32};
            const int k = in.Byte() % 5;
            LtData v{};
            v.type = kType[k];
            v.value.n32 = in.Byte() % 3 == 0 ? 8000u + in.Byte() : in.Byte();
            RlShaderDataSetItem(RlShaderGetDataFast(s), 1, kAt[k], &v);
            LtData colour{};
            LiShaderGetArg(s, "colour", &colour);
            LiShaderSetArg(s, "colour", &colour);
            break;
        }
        case 4: {
            LtData v{};
            v.type = LtTypeFloat;
            v.value.d = AnyReal(in);
            static const char *const kReals[] = {"intensity", "colour temperature", "shadow softness"};
            LiShaderSetArg(s, kReals[in.Byte() % 3], &v);
            break;
        }
        default:
            Render(s);
            break;
        }
    }
    Render(s);
    RlStLightDetach(s);
    LiShaderDestroy(s);
    return 0;
}
