// Three reflectances that sum the kit's lighting terms: "translucent
// plastic" (a plastic that also passes light from behind into its diffuse
// part), "translucency" (a matte surface lit from both sides) and
// "radiosity" (lit only by the colour the kit hands in Ci, plus a
// constant ambient).
#include "lishpro.h"
#include "pr_hilit.h"

#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "st_refl.h"

#include <cmath>

namespace
{

// Builds three reflectances, each as an argument table, a prepare step and an evaluation handed
// together to RlStConstruct. A prepare step derives values from the arguments, and the evaluation
// then reads them for the shaded point. Co in the shared globals carries the data both ways: it
// arrives as the surface colour and leaves as the lit result, so an evaluation must read each
// channel before writing it. Slots are addressed by number, so each enum has to keep the order of
// the table in its constructor.
constexpr LtNat32 kReflectanceClass = 0x50002;

// --- translucent plastic ------------------------------------------------

enum : LtNat32
{
    // Positions in the argument table of rls_translucent_plastic_reflect. Slot 7, the kt
    // reflectance, has no name because nothing here reads it.
    kAmbient,
    kDiffuse,
    kSpecular,
    kRoughness,
    kSpecularColour,
    kTranslucency,
    kKd,
};
enum : LtNat32
{
    kExponent,
    kWholeExponent,
    kHighlight,
};

LtStatus PlasticPrepare(void *data)
{
    // This is the plastic's whole prepare step, so the exponent, whole exponent and highlight that
    // PlasticEvaluate reads depend on it.
    RlProHighlightPrepare(data, kKd);
    return 0;
}

LtStatus PlasticEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // The terms start at zero, so one that adds nothing counts as black.
    double A[3] = {}, D[3] = {}, S[3] = {}, T[3] = {}, highlight[3];
    LiAmbientTerm(A);
    LiDiffuseTerm(D);
    LtData whole{};
    RlShaderDataGetItem(data, kRlStUniform, kWholeExponent, &whole);
    // Set before the specular term runs, so that code reached from there sees this shader's power
    // and not one left by another.
    g->specular_power = whole.value.i32;
    LiSpecularTerm(S, RlStUniformReal(data, kExponent));
    LiTranslucentTerm(T);
    RlStUniformTriple(data, kHighlight, highlight);
    const double ka = RlStReal(data, kAmbient), kd = RlStReal(data, kDiffuse),
                 kt = RlStReal(data, kTranslucency);
    // The highlight is added outside the product, so it keeps its own colour even on a black
    // surface. With T 0.2, D 0.4, A 0.1, kt 1, kd 0.75, ka 1, Co 0.5, S 0.3 and highlight 0.5, the
    // result is 0.6 * 0.5 + 0.15 = 0.45. Nothing is clamped, so strong light can go past 1.
    for (int c = 0; c < 3; ++c)
        g->Co[c] = (T[c] * kt + D[c] * kd + A[c] * ka) * g->Co[c] + S[c] * highlight[c];
    return 0;
}

// --- translucency -------------------------------------------------------

enum : LtNat32
{
    kMatteAmbient,
    kMatteTranslucency,
    kMatteDiffuse,
    kMatteKd,
};

LtStatus TranslucencyPrepare(void *data)
{
    // Copies the diffuse factor into the kd argument, which therefore follows a changed factor at
    // the next prepare. The evaluation reads the factor itself and not this copy.
    RlStSetReal(data, kRlStArgument, kMatteKd, RlStReal(data, kMatteDiffuse));
    return 0;
}

LtStatus TranslucencyEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double A[3] = {}, D[3] = {}, T[3] = {};
    LiAmbientTerm(A);
    LiDiffuseTerm(D);
    LiTranslucentTerm(T);
    const double ka = RlStReal(data, kMatteAmbient), kt = RlStReal(data, kMatteTranslucency),
                 kd = RlStReal(data, kMatteDiffuse);
    // All three terms are multiplied by the surface colour, so a black surface stays black under
    // any light.
    for (int c = 0; c < 3; ++c)
        g->Co[c] = (A[c] * ka + T[c] * kt + D[c] * kd) * g->Co[c];
    return 0;
}

// --- radiosity ----------------------------------------------------------

enum : LtNat32
{
    kRadiosityAmbient,
    kBrightness,
};

// Calls none of the light terms: the light comes from Ci and the ambient colour alone, so the
// lights' own settings have no direct part here.
LtStatus RadiosityEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double ambient[3];
    RlStColour(data, kRadiosityAmbient, ambient);
    const double brightness = RlStReal(data, kBrightness);
    for (int c = 0; c < 3; ++c) {
        // Without a Ci the incoming light counts as black, which leaves the ambient part.
        const double in = g->Ci ? g->Ci[c] : 0;
        // For example, ambient 0.1, Ci 0.5, Co 0.8 and brightness 1 give 0.6 * 0.8 = 0.48.
        g->Co[c] = (ambient[c] + in) * g->Co[c] * brightness;
    }
    return 0;
}

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    return d;
}

} // namespace

LtStatus rls_translucent_plastic_reflect(void)
{
    // The first eight entries are the slots the enum counts; the five own arguments follow at
    // positions 8 to 12. A new entry in between would shift both the enum and the histories.
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Clone, .id = 10007, .newId = 24, .fallback = RlDataReal(0.75, LtTypeFloat)},
        {.kind = RlStKind::Dictionary, .id = 10008},
        {.kind = RlStKind::Dictionary, .id = 10005},
        RlStSpecularColour(),
        {.kind = RlStKind::Dictionary, .id = 10011},
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        RlStOwn56(29, "ambient factor", 1.0),
        RlStOwn56(30, "diffuse factor", 0.75),
        RlStOwn56(31, "specular factor", 0.5),
        RlStOwn56(32, "roughness", 0.1),
        RlStOwn56(33, "translucency factor", 1.0),
    };
    // Each pair joins a leading slot to the own argument of the same role, by position and not by
    // id: {5, 12} ties translucency to "translucency factor". Slots 4, 6 and 7 have no partner.
    static const RlStHistory kHistories[] = {{0, 8}, {1, 9}, {2, 10}, {3, 11}, {5, 12}};
    // Same order as kExponent, kWholeExponent and kHighlight; the types must suit the reads in
    // PlasticEvaluate, a real, an i32 and a triple.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeInt32, 0x100}, {"Unnamed", LtTypeColour, 0x100}};
    static const char *const kGlobals[] = {"Co", "specular_power"};
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "translucent plastic",
        .version = kRlVersion56,
        .arguments = kArguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = PlasticEvaluate,
        .prepare = PlasticPrepare,
    });
}

LtStatus rls_translucency_reflectance(void)
{
    // Translucency comes before diffuse here, unlike in the plastic, so the two enums cannot be
    // exchanged.
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Dictionary, .id = 10011},
        {.kind = RlStKind::Clone, .id = 10007, .newId = 25, .fallback = RlDataReal(1.0, LtTypeFloat)},
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        RlStOwn56(26, "ambient factor", 1.0),
        RlStOwn56(27, "translucency factor", 1.0),
        RlStOwn56(28, "diffuse factor", 1.0),
    };
    static const RlStHistory kHistories[] = {{0, 5}, {1, 6}, {2, 7}};
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "translucency",
        .version = kRlVersion56,
        .arguments = kArguments,
        .histories = kHistories,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = TranslucencyEvaluate,
        .prepare = TranslucencyPrepare,
    });
}

LtStatus rls_radiosity_reflectance(void)
{
    // Static because the argument table holds the addresses of these ranges.
    static constexpr RlStRange kNonNegative = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "ambient",
         .fallback = Colour(0, 0, 0),
         .version = kRlVersion56,
         .limits = &kNonNegative,
         .second = &kUnit},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "brightness",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kUnit},
        RlStReflectanceKd(),
        RlStReflectanceKt(),
    };
    static const char *const kGlobals[] = {"Ci", "Co"};
    // There are no uniforms to derive, so the prepare step does nothing and the evaluation reads
    // the arguments directly.
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "radiosity",
        .version = kRlVersion56,
        .arguments = kArguments,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = RadiosityEvaluate,
        .prepare = RlStNothing,
    });
}
