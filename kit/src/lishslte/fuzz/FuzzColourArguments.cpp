// Random arguments on the colour, transparency and displacement shaders
// of the standard set, as documents may hold them: NaN, infinities, zero
// and huge scales, softness and colours, values of other types, long and
// odd file names and images of random sizes, stored past the checks or set
// through them. Each shader is reset and evaluated at random globals by
// both evaluate entries. Every colour or transmitted colour the image and
// plain shaders write from finite arguments and globals is finite;
// nothing crashes, reads out of bounds or leaks.
#include "ShadingFuzzKit.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lishslte.h"
#include "sh_pipe.h"
#include "ss_entry.h"
#include "st_cnstr.h"
#include "xf_vars.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

constexpr int kMaxOperations = 48;
struct Shader
{
    LtNat32 shaderClass;
    const char *name;
    // The argument count, and whether its output is checked finite.
    LtNat32 arguments;
    bool guarded;
};
const Shader kShaders[] = {{0x50001, "plain", 1, true},
                           {0x50001, "wrapped image", 12, true},
                           {0x50001, "wrapped filtered image", 15, true},
                           {0x50003, "plain coverage", 1, false},
                           {0x50003, "plain", 1, true},
                           {0x50003, "none", 0, false},
                           {0x50004, "none", 0, false}};
constexpr int kShaderCount = sizeof kShaders / sizeof kShaders[0];
// Longer than any path the kit's file search builds.
constexpr size_t kLongestName = 5000;

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c : {rls_plain_colour, rls_wrapped_image_colour, rls_wrapped_filtered_image_colo,
                   rls_plain_coverage_transparency, rls_plain_transparency, rls_none_transparency,
                   rls_none_displacement})
        status |= c();
    return status;
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Constructors,
        .name = "colour constructors",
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
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(ConstructorsEntry);
    if (LiSystemStart() != 0 || RlTransformModuleInitialise() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadingFuzzQuiet));
    return true;
}

using Reader = ShadingFuzzReader;

double AnyReal(Reader &in)
{
    return in.AnyReal(16);
}

std::string AnyName(Reader &in)
{
    static const char *const kNames[] = {"", "/", ".", "..", "/dev/null", "/proc/self/mem", "/tmp", "x.png"};
    std::string name = kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])];
    if (in.Byte() % 2)
        name.append(in.Byte() % 2 ? kLongestName : in.Byte(), static_cast<char>('a' + in.Byte() % 26));
    return name;
}

constexpr LtNat32 kTypes[] = {LtTypeFloat,  LtTypeColour,     LtTypeInt32,
                              LtTypeString, LtTypeGenericPtr, LtTypeDouble};

// A value of a random type; strings point into `text`, images are the
// target's own.
LtData AnyValue(Reader &in, std::string &text, LtImage image)
{
    LtData d{};
    d.type = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
    switch (d.type) {
    case LtTypeColour:
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = AnyReal(in);
        break;
    case LtTypeFloat:
    case LtTypeDouble:
        d.value.d = AnyReal(in);
        break;
    case LtTypeString:
        text = AnyName(in);
        d.value.str = text.c_str();
        break;
    case LtTypeGenericPtr:
        d.value.ptr = in.Byte() % 2 ? image : nullptr;
        break;
    default:
        d.value.i32 = static_cast<LtInt32>(in.Byte()) - 128;
        break;
    }
    return d;
}

// An image of a random size (none past 64 texels a side).
LtImage AnyImage(Reader &in)
{
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    image->width = in.Byte() % 65;
    image->height = in.Byte() % 65;
    if (image->width && image->height && LiImageAllocateData(image) == 0)
        for (LtNat32 y = 0; y < image->height; ++y)
            for (LtNat32 x = 0; x < 3 * image->width; ++x)
                image->data[size_t(y) * image->stride + x] = in.Byte();
    return image;
}

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool Finite3(const double *c)
{
    return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]);
}

// Whether every argument the shader holds is finite (strings, pointers and
// whole numbers count as finite).
bool FiniteArguments(LtShader s, LtNat32 count)
{
    for (LtNat32 i = 0; i < count; ++i) {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), 1, i, &v);
        if ((v.type == LtTypeFloat || v.type == LtTypeDouble) && !std::isfinite(v.value.d))
            return false;
        if (v.type == LtTypeColour && !Finite3(v.value.v))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    Reader in{data, size};
    LtImage image = AnyImage(in);
    LtShader shaders[kShaderCount] = {};
    for (int i = 0; i < kShaderCount; ++i)
        Check((shaders[i] = LiShaderCreate(kShaders[i].shaderClass, kShaders[i].name)) != nullptr);
    RlShaderGlobals *g = LiShaderGetGlobals();
    Check(g != nullptr);
    std::string text;
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        const int which = in.Byte() % kShaderCount;
        const Shader &shader = kShaders[which];
        LtShader s = shaders[which];
        switch (in.Byte() % 4) {
        case 0:
            // A value stored as a document holds it, past the checks.
            // Strings are the shader database's copies: they are set
            // through the checks only.
            if (shader.arguments) {
                const LtData v = AnyValue(in, text, image);
                const LtNat32 at = in.Byte() % shader.arguments;
                LtData held{};
                RlShaderDataGetItem(RlShaderGetDataFast(s), 1, at, &held);
                if (v.type != LtTypeString && held.type != LtTypeString)
                    RlShaderDataSetItem(RlShaderGetDataFast(s), 1, at, &v);
            }
            break;
        case 1: {
            // A value set through the checks (refused or converted).
            static const char *const kNames[] = {"colour", "coverage",     "file name",     "image",
                                                 "scale",  "aspect ratio", "filter colour", "softness"};
            const LtData v = AnyValue(in, text, image);
            LiShaderSetArg(s, kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])], &v);
            break;
        }
        default: {
            g->P = g->storageP, g->N = g->storageN, g->dPds = g->storageDPds, g->dPdt = g->storageDPdt;
            const bool finite = in.Byte() % 4 != 0;
            auto real = [&] { return finite ? (static_cast<int>(in.Byte()) - 128) / 8.0 : AnyReal(in); };
            g->s = real(), g->t = real(), g->ds = real(), g->dt = real();
            for (int i = 0; i < 3; ++i)
                g->P[i] = real(), g->dPds[i] = real(), g->dPdt[i] = real();
            for (int i = 0; i < 3; ++i)
                g->Co[i] = g->To[i] = 0;
            LiShaderReset(s);
            const bool guard = shader.guarded && finite && FiniteArguments(s, shader.arguments);
            LtFunc *pair = RlShaderGetEvaluationPair(s);
            Check(pair != nullptr);
            for (int entry = 0; entry < 2; ++entry) {
                auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[entry]);
                Check(evaluate != nullptr);
                evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
                if (guard)
                    Check(Finite3(shader.shaderClass == 0x50003 ? g->To : g->Co));
            }
            break;
        }
        }
    }
    for (LtShader s : shaders)
        LiShaderDestroy(s);
    if (image)
        LiImageDestroy(image);
    return 0;
}
