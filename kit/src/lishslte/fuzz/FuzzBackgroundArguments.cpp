// Random argument values on the standard set's foreground and backgrounds,
// its "scale" tone and its "shadow catcher", as documents may hold them
// (NaN, infinities, zero and huge factors, long and odd file names, values
// of other types stored past the checks or set through them), images of
// every pixel layout, empty ones and rows shorter than their width, a
// random oversampling level and display gamma, copies and destruction,
// and each shader prepared, pre-rendered and evaluated on random globals.
// The background colours are always finite; the tone's and the catcher's
// colours are finite for finite colours of a sane size; nothing crashes,
// reads out of bounds or leaks.
#include "SetFuzzKit.h"
#include "lidriver.h"
#include "lishslte.h"
#include "sh_tone.h"
#include "ss_entry.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

constexpr int kMaxOperations = 64;
struct Kind
{
    LtNat32 shaderClass;
    const char *name;
    // The argument count of its list.
    LtNat32 arguments;
};
const Kind kKinds[] = {{0x50006, "none", 0},          {0x50007, "none", 0},      {0x50007, "plain", 1},
                       {0x50007, "image", 6},         {0x50007, "graduated", 2}, {0x5000C, "scale", 4},
                       {0x50002, "shadow catcher", 7}};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];
constexpr int kImage = 3, kTone = 5, kCatcher = 6;

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c : {rls_none_foreground, rls_none_background, rls_plain_background, rls_image_background,
                   rls_graduated_background, rls_scale_tone, rls_shadow_catcher_reflectance})
        status |= c();
    return status;
}

// The oversampling level and the display gamma the run answers.
LtData g_level{}, g_gamma{};

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    const LtData &held = code == 0xC000E ? g_level : g_gamma;
    if (!value || held.type == LtTypeNull)
        return 2;
    *value = held;
    return 0;
}

LtStatus ControlsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 12},
        .initialise = Constructors,
        .name = "background constructors and the oversampling level",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus GammaEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 26},
        .name = "display gamma",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

bool Start()
{
    return SetFuzzKitStart({ControlsEntry, GammaEntry});
}

using Reader = ShadingFuzzReader;

double AnyReal(Reader &in)
{
    return SetFuzzAnyReal(in);
}

LtNat32 AnyWord(Reader &in)
{
    uint32_t word = 0;
    in.Bytes(&word, sizeof word);
    return in.Byte() % 2 ? word : word % 20;
}

// A name of any length, of any bytes but NUL, often one that exists.
std::string AnyName(Reader &in)
{
    static const char *const kNamed[] = {"",
                                         "/dev/zero",
                                         "/",
                                         "/etc",
                                         "/proc/self/mem",
                                         "missing.ppm",
                                         "../../../etc/passwd",
                                         "tone contrast scale"};
    if (in.Byte() % 3)
        return kNamed[in.Byte() % (sizeof kNamed / sizeof kNamed[0])];
    std::string name(static_cast<size_t>(in.Byte()) * 32, 'a');
    for (char &c : name)
        if (in.size)
            c = static_cast<char>(in.Byte() | 1);
    return name;
}

constexpr LtNat32 kTypes[] = {LtTypeFloat, LtTypeColour, LtTypeEnum,    LtTypeInt32,
                              LtTypeNat32, LtTypeDouble, LtTypeBoolean, LtTypeBitfield};

LtData AnyValue(Reader &in)
{
    LtData d{};
    d.type = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
    if (d.type == LtTypeColour) {
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = AnyReal(in);
    } else if (d.type == LtTypeFloat || d.type == LtTypeDouble) {
        d.value.d = AnyReal(in);
    } else {
        d.value.n32 = AnyWord(in);
    }
    return d;
}

// A kit image of any layout: RGB of 8, 16, 24, 32 or 48 bits, or HDRI,
// small, empty, without pixels, or with rows shorter than its width.
LtImage AnyImage(Reader &in)
{
    LtImage image = in.Byte() % 4 ? LiImageCreate() : LiHDRIImageCreate();
    if (!image)
        return nullptr;
    static const LtNat32 kDepths[] = {8, 16, 24, 32, 48, 96};
    image->width = in.Byte() % 9;
    image->height = in.Byte() % 9;
    image->depth = kDepths[in.Byte() % 6];
    if (image->width && image->height && LiImageAllocateData(image) == 0) {
        const size_t bytes = size_t{image->stride} * image->height;
        for (size_t i = 0; i < bytes && in.size; ++i)
            image->data[i] = in.Byte();
        if (in.Byte() % 8 == 0)
            image->stride /= 2;
        if (in.Byte() % 8 == 0)
            image->width += 1000;
    }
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

bool Sane3(const double *c)
{
    constexpr double kSane = 1e6;
    return Finite3(c) && std::fabs(c[0]) < kSane && std::fabs(c[1]) < kSane && std::fabs(c[2]) < kSane;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    Reader in{data, size};
    LtShader shaders[kKindCount] = {};
    LtImage images[2] = {};
    for (int i = 0; i < kKindCount; ++i) {
        shaders[i] = LiShaderCreate(kKinds[i].shaderClass, kKinds[i].name);
        Check(shaders[i] != nullptr);
    }
    g_level = g_gamma = LtData{};
    RlShaderGlobals *g = LiShaderGetGlobals();
    Check(g != nullptr);
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        const int which = in.Byte() % kKindCount;
        LtShader s = shaders[which];
        switch (in.Byte() % 8) {
        case 0:
            if (kKinds[which].arguments) {
                // A value stored as a document holds it, past the checks;
                // pointers (the image given, shaders) are never such values.
                const LtNat32 index = in.Byte() % kKinds[which].arguments;
                LtData v = AnyValue(in);
                // Nor are texts written over raw: the data block owns them.
                if (which == kImage && index != 2 && index != 3)
                    break;
                if (which == kTone && index == 1)
                    break;
                if (which == kTone && index >= 2)
                    v = RlDataNat32(0, LtTypeShader);
                if (which == kCatcher && (index == 3 || index == 6))
                    v = RlDataNat32(0, LtTypeShader);
                if (v.type == LtTypeNull)
                    break;
                RlShaderDataSetItem(RlShaderGetDataFast(s), 1, index, &v);
                LiShaderSetArg(s, "catch", &v);
            }
            break;
        case 1: {
            static const char *const kNames[] = {"colour",       "top colour",          "bottom colour",
                                                 "scale factor", "shadow brightness",   "shadow colour",
                                                 "catch",        "wrapped x resolution"};
            const LtData v = AnyValue(in);
            LiShaderSetArg(s, kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])], &v);
            break;
        }
        case 2: {
            const std::string name = AnyName(in);
            const LtData text = RlDataText(name.c_str());
            LiShaderSetArg(shaders[in.Byte() % 2 ? kImage : kTone],
                           in.Byte() % 2 ? "file name" : "auto setup shader name", &text);
            break;
        }
        case 3: {
            LtImage &slot = images[in.Byte() % 2];
            // The image given is the caller's: it outlives its use.
            LtData none = RlDataPointer(nullptr);
            LiShaderSetArg(shaders[kImage], "image", &none);
            LiShaderReset(shaders[kImage]);
            if (slot)
                LiImageDestroy(slot);
            slot = in.Byte() % 4 ? AnyImage(in) : nullptr;
            const LtData given = RlDataPointer(slot);
            LiShaderSetArg(shaders[kImage], "image", &given);
            break;
        }
        case 4:
            g_level = in.Byte() % 4 ? RlDataNat32(AnyWord(in), in.Byte() % 2 ? LtTypeNat32 : LtTypeInt32)
                                    : AnyValue(in);
            g_gamma = in.Byte() % 4 ? RlDataReal(AnyReal(in), LtTypeFloat) : LtData{};
            break;
        case 5: {
            // A copy takes the original's place; the original goes.
            LtShader copy = LiShaderCopy(s);
            if (copy) {
                LiShaderDestroy(s);
                shaders[which] = copy;
            }
            break;
        }
        case 6:
            if (which == kTone)
                LiShaderAutoSetup(s, nullptr);
            LiShaderPrerender(s);
            break;
        default: {
            LiShaderReset(s);
            LiShaderPrerender(s);
            g->xi = AnyReal(in), g->yi = AnyReal(in);
            g->xp = static_cast<LtInt32>(AnyWord(in)), g->yp = static_cast<LtInt32>(AnyWord(in));
            for (double &c : g->Co)
                c = AnyReal(in);
            for (double &c : g->Cb)
                c = in.Byte() % 2 ? AnyReal(in) : 0.5;
            const bool sane = Sane3(g->Co) && Sane3(g->Cb);
            // The catcher shows the image background behind it, or none.
            const bool behind = which == kCatcher && in.Byte() % 2;
            if (behind) {
                LiShaderReset(shaders[kImage]);
                LiShaderPrerender(shaders[kImage]);
                LiBackgroundSet(shaders[kImage]);
            }
            LtFunc *pair = RlShaderGetEvaluationPair(s);
            Check(pair && pair[0]);
            reinterpret_cast<RlStEvaluateFunc>(pair[0])(LiShaderGetShaderPrototype(s), g,
                                                        RlShaderGetDataFast(s));
            if (behind)
                LiBackgroundSet(nullptr);
            if (which >= 2 && which <= 4)
                Check(Finite3(g->Cb));
            if (which == kTone && sane) {
                Check(Finite3(g->Co));
                LiShaderInverse(s);
                Check(Finite3(g->Co));
            }
            if (which == kCatcher && sane)
                Check(Finite3(g->Co));
            break;
        }
        }
    }
    for (LtShader &s : shaders) {
        LiShaderDestroy(s);
        s = nullptr;
    }
    for (LtImage &image : images)
        if (image) {
            LiImageDestroy(image);
            image = nullptr;
        }
    return 0;
}
