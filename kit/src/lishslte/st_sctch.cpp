// "shadow catcher" (reflectance): a surface that shows the background
// behind it darkened by the shadows that fall on it, so that rendered
// objects cast their shadows onto a photograph or a backdrop. Under the
// wireframe and simple shaded passes the background is not drawn through
// the surface: the shadow then darkens the surface's own colour.
#include "st_refl.h"
#include "st_kit.h"

#include <algorithm>
#include <cmath>

namespace
{

// Arguments.
constexpr LtNat32 kCatch = 0, kBrightness = 1, kShadowColour = 2, kReflectance = 3;
constexpr LtNat32 kReflectanceClass = 0x50002;
// Shadows from every light group.
constexpr LtNat32 kAllLights = 7;
// Flag set 4: the shader reads the background of the sample.
constexpr LtNat32 kReadsBackground = 0x40;

// The passes that draw no background: wireframe and simple shaded.
bool BackgroundPass()
{
    constexpr LtNat32 kPlainPasses[] = {0xA0001, 0xC0001, 0xC0002, 0xC0003};
    LtNat32 pass = 0;
    // Outside a render (a material preview shading a sample) no pass runs:
    // the surface then shows its own colour, as under a simple pass.
    if (LiExecuteGet(&pass) != 0)
        return false;
    return std::find(std::begin(kPlainPasses), std::end(kPlainPasses), pass) == std::end(kPlainPasses);
}

LtShader ShaderArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.type == LtTypeShader ? static_cast<LtShader>(v.value.ptr) : nullptr;
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, RlStFlagSet(data, 4) | kReadsBackground);
    LtData brightness{};
    RlShaderDataGetItem(data, kRlStArgument, kBrightness, &brightness);
    if (!(brightness.value.d >= 0 && brightness.value.d <= 1))
        RlStSetReal(data, kRlStArgument, kBrightness, 0);
    if (LtShader inner = ShaderArgument(data, kReflectance)) {
        LtNat32 shaderClass = 0;
        if (LiShaderEnquire(inner, &shaderClass, nullptr, nullptr, nullptr) != 0 ||
            shaderClass != kReflectanceClass) {
            LtData none{};
            none.type = LtTypeShader;
            RlShaderDataSetItem(data, kRlStArgument, kReflectance, &none);
        }
    }
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const bool background = BackgroundPass();
    g->alpha = 1.0;
    if (LtShader behind = LiBackgroundGet(); behind)
        LiShaderExecute(behind);
    LtData mode{};
    RlShaderDataGetItem(data, kRlStArgument, kCatch, &mode);
    if (mode.value.n32 != 0) {
        double shadow[3] = {1, 1, 1};
        LiShadowTerm(shadow, static_cast<LtInt32>(mode.value.n32), RlStReal(data, kBrightness), kAllLights);
        if (*std::max_element(shadow, shadow + 3) < 1) {
            double ambient[3] = {0, 0, 0}, colour[3];
            RlStAmbient(ambient);
            RlStColour(data, kShadowColour, colour);
            for (int k = 0; k < 3; ++k)
                shadow[k] = std::fmin((shadow[k] + ambient[k]) * colour[k], 1.0);
        }
        for (int k = 0; k < 3; ++k)
            g->Co[k] *= (background ? g->Cb[k] : 1.0) * shadow[k];
    } else if (background) {
        for (int k = 0; k < 3; ++k)
            g->Co[k] = g->Cb[k];
    }
    if (LtShader inner = ShaderArgument(data, kReflectance); inner)
        LiShaderExecute(inner);
    return 0;
}

} // namespace

LtStatus rls_shadow_catcher_reflectance(void)
{
    static constexpr LtNat32 kCatches[] = {0, 1, 2}, kReflectances[] = {kReflectanceClass};
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kMiddle = RlStBetween(0.2, 0.8),
                               kNonNegative = RlStAtLeast(0);
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "catch",
         .fallback = RlDataNat32(1, LtTypeEnum),
         .version = kRlVersion56,
         .limitValues = kCatches},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "shadow brightness",
         .fallback = RlDataReal(0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kUnit,
         .second = &kMiddle},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "shadow colour",
         .fallback = white,
         .version = kRlVersion56,
         .limits = &kNonNegative,
         .second = &kUnit},
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "reflectance",
         .fallback = RlDataNat32(0, LtTypeShader),
         .version = kRlVersion60,
         .limitValues = kReflectances},
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "reflectance",
         .fallback = RlDataNat32(0, LtTypeShader),
         .version = kRlVersion56},
    };
    static const RlStHistory kHistories[] = {{3, 6}};
    static const char *const kGlobals[] = {"Co", "Cb", "alpha"};
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "shadow catcher",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .globals = kGlobals,
        .defaultFlags = {0, 1, 4, 0x440023, 0x10, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
