// Random argument values on the session's layout shaders, as documents may
// hold them (NaN, infinities, zeros, huge and negative numbers, values of
// other types, stored past the checks or set through them), concatenates
// chained to one another and to themselves at random, each shader
// prepared and evaluated on random globals under both evaluate entries.
// Every call answers; a prepared "st layout" or "uv layout" given finite
// coordinates of a sane size makes finite ones; nothing crashes, recurses
// without end, reads out of bounds or leaks.
#include "ShadingFuzzKit.h"
#include "lishslte.h"
#include "lixform.h"
#include "sn_stlay.h"
#include "ss_entry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{

constexpr int kMaxOperations = 64;
constexpr LtNat32 kSpace = 0x50005;
// The argument counts of "st layout" and "uv layout"; the last argument of
// "st layout" (the transform it keeps) is the shader's own, never a
// document's.
constexpr LtNat32 kStArguments = 11, kUvArguments = 8;
// Coordinates below this size stay finite through any layout.
constexpr double kSane = 1e100;

LtStatus Constructors()
{
    return rls_z_plane_texture_space() | RlUvLayoutShaderRegister() | RlStLayoutShaderRegister() |
           RlConcatenateShaderRegister();
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Constructors,
        .name = "layout constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntryTransforms);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(ConstructorsEntry);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadingFuzzQuiet));
    return true;
}

using Reader = ShadingFuzzReader;

double AnyReal(Reader &in)
{
    return in.AnyReal(8);
}

constexpr LtNat32 kTypes[] = {LtTypeFloat,  LtTypeBoolean, LtTypeEnum,
                              LtTypeDouble, LtTypeInt32,   LtTypeColour};

LtData AnyValue(Reader &in)
{
    LtData d{};
    d.type = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
    if (d.type == LtTypeFloat || d.type == LtTypeDouble) {
        d.value.d = AnyReal(in);
    } else if (d.type == LtTypeColour) {
        for (double &v : d.value.v)
            v = AnyReal(in);
    } else {
        uint32_t word = 0;
        in.Bytes(&word, sizeof word);
        d.value.n32 = in.Byte() % 2 ? word : word % 4;
    }
    return d;
}

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool Sane(double v)
{
    return std::isfinite(v) && std::fabs(v) < kSane;
}

// The shaders of the run: two of each layout, three concatenates and a
// plane the concatenates may hold.
struct Shaders
{
    LtShader st[2] = {}, uv[2] = {}, concatenate[3] = {}, plane = nullptr;
    LtShader Any(uint8_t pick) const
    {
        const LtShader all[] = {nullptr, st[0],          st[1],          uv[0],         uv[1],
                                plane,   concatenate[0], concatenate[1], concatenate[2]};
        return all[pick % (sizeof all / sizeof all[0])];
    }
};

Shaders Make()
{
    Shaders s;
    for (LtShader &x : s.st)
        x = LiShaderCreate(kSpace, "st layout");
    for (LtShader &x : s.uv)
        x = LiShaderCreate(kSpace, "uv layout");
    for (LtShader &x : s.concatenate)
        x = LiShaderCreate(kSpace, "concatenate");
    s.plane = LiShaderCreate(kSpace, "z plane");
    return s;
}

void RandomGlobals(Reader &in, RlShaderGlobals *g)
{
    g->s = AnyReal(in), g->t = AnyReal(in), g->u = AnyReal(in), g->v = AnyReal(in);
    g->ds = AnyReal(in), g->dt = AnyReal(in), g->du = AnyReal(in), g->dv = AnyReal(in);
    static double dPdu[3], dPdv[3];
    g->dPds = g->storageDPds, g->dPdt = g->storageDPdt, g->dPdu = dPdu, g->dPdv = dPdv;
    g->P = g->storageP, g->Pw = g->storagePw, g->N = g->storageN;
    for (int i = 0; i < 3; ++i) {
        g->dPds[i] = AnyReal(in), g->dPdt[i] = AnyReal(in), dPdu[i] = AnyReal(in), dPdv[i] = AnyReal(in);
        g->P[i] = g->Pw[i] = AnyReal(in), g->N[i] = AnyReal(in);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    Reader in{data, size};
    Shaders s = Make();
    Check(s.st[0] && s.st[1] && s.uv[0] && s.uv[1] && s.concatenate[0] && s.plane);
    RlShaderGlobals *g = LiShaderGetGlobals();
    Check(g != nullptr);
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        switch (in.Byte() % 5) {
        case 0: {
            // A value stored as a document holds it, past the checks.
            const bool st = in.Byte() % 2;
            LtShader shader = st ? s.st[in.Byte() % 2] : s.uv[in.Byte() % 2];
            const LtData v = AnyValue(in);
            RlShaderDataSetItem(RlShaderGetDataFast(shader), 1,
                                in.Byte() % (st ? kStArguments : kUvArguments), &v);
            break;
        }
        case 1: {
            // A value set through the checks (refused or converted).
            static const char *const kNames[] = {
                "rotation", "s scale",   "t scale",   "s offset",      "t offset",   "s origin",
                "t origin", "s reflect", "t reflect", "offset centre", "decal mode", "angle",
                "u scale",  "v scale",   "u offset",  "v offset",      "u reflect",  "v reflect"};
            const LtData v = AnyValue(in);
            LiShaderSetArg(s.Any(static_cast<uint8_t>(1 + in.Byte() % 4)), kNames[in.Byte() % 18], &v);
            break;
        }
        case 2: {
            // A concatenate's spaces, itself among them.
            LtData v = RlDataPointer(s.Any(in.Byte()));
            v.type = LtTypeShader;
            LiShaderSetArg(s.concatenate[in.Byte() % 3], in.Byte() % 2 ? "3D to 2D" : "2D to 2D", &v);
            break;
        }
        case 3:
            LiShaderReset(s.Any(in.Byte()));
            break;
        default: {
            LtShader shader = s.Any(in.Byte());
            if (!shader || LiShaderReset(shader) != 0)
                break;
            RandomGlobals(in, g);
            if (RlShadingContext *c = RlShadingContextGet())
                c->entryLevel = in.Byte() % 2 ? 3 : 2;
            const double u = g->u, v = g->v, x = g->s, y = g->t;
            const bool layout =
                shader == s.st[0] || shader == s.st[1] || shader == s.uv[0] || shader == s.uv[1];
            const bool fromUv = shader == s.uv[0] || shader == s.uv[1];
            LiShaderExecute(shader);
            // A layout's coefficients are bounded (scales held away from
            // zero, arguments read as finite): sane coordinates stay finite.
            if (layout && (fromUv ? Sane(u) && Sane(v) : Sane(x) && Sane(y)))
                Check(std::isfinite(g->s) && std::isfinite(g->t));
            break;
        }
        }
    }
    // Concatenates hold the others: they let them go first.
    for (LtShader c : s.concatenate) {
        LtData none = RlDataPointer(nullptr);
        none.type = LtTypeShader;
        LiShaderSetArg(c, "3D to 2D", &none);
        LiShaderSetArg(c, "2D to 2D", &none);
    }
    for (LtShader x :
         {s.st[0], s.st[1], s.uv[0], s.uv[1], s.concatenate[0], s.concatenate[1], s.concatenate[2], s.plane})
        LiShaderDestroy(x);
    return 0;
}
