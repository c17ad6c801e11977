// "wrapped filtered image": the wrapped image lookup tinted by a filter
// colour, component by component. It has no GPU text; it reports the
// (s, t) extent the OpenGL renderer bakes it over instead.
#include "st_image.h"
#include "sh_pipe.h"

namespace
{

// Image handling is left to the shared image code, which finds this shader's arguments and
// uniforms through the slot numbers in kLayout. Prepare readies the image and then writes the
// baked extent; each evaluation does a lookup at a point or over an area and then multiplies the
// result by the filter colour. SetFlags and Release clear and release what the image code keeps in
// those slots. The numbers in kLayout, the argument list and the histories must agree.
constexpr RlStImageLayout kLayout{.fileName = 0,
                                  .image = 4,
                                  .scale = 2,
                                  .aspectRatio = 3,
                                  .softness = 5,
                                  .mapPointer = 8,
                                  .xResolution = 9,
                                  .yResolution = 10,
                                  .imagePointer = 11,
                                  .imageFile = 12,
                                  .texture = 0,
                                  .softnessFactor = 1,
                                  .space = 2};
// The argument slots that kLayout leaves free, which this shader handles itself.
constexpr LtNat32 kFilterColour = 1, kMaxS = 6, kMaxT = 7;

// Scales what is already in Co, so it must run after the lookup. A component of 0.8 under a filter
// of 0.5 gives 0.4; a white filter changes nothing.
void Tint(RlShaderGlobals *g, void *data)
{
    double filter[3];
    RlStColour(data, kFilterColour, filter);
    for (int i = 0; i < 3; ++i)
        g->Co[i] *= filter[i];
}

LtStatus Prepare(void *data)
{
    // The status is kept and returned at the end, so the extent is written even when the image
    // could not be prepared.
    const LtStatus status = RlStImagePrepare(data, kLayout);
    // The baked extent: one repeat of the image at scale 1.
    RlStSetReal(data, kRlStArgument, kMaxS, RlStReal(data, kLayout.aspectRatio));
    // With an aspect ratio of 1.5 the extent is 1.5 in s by 1 in t.
    RlStSetReal(data, kRlStArgument, kMaxT, 1);
    return status;
}

LtStatus SetFlags(void *data)
{
    // Resets the slots named by kLayout through the image code; Release is its counterpart.
    RlStImageClear(data, kLayout);
    return 0;
}

LtStatus Release(void *data)
{
    RlStImageRelease(data, kLayout);
    return 0;
}

LtStatus EvaluatePoint(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStImageLookupPoint(g, data, kLayout);
    Tint(g, data);
    return 0;
}

LtStatus EvaluateArea(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // Differs from EvaluatePoint only in the lookup; the tint is applied once to the finished
    // result, not to each image sample.
    RlStImageLookupArea(g, data, kLayout);
    Tint(g, data);
    return 0;
}

} // namespace

LtStatus rls_wrapped_filtered_image_colo(void)
{
    // Static because the arguments keep pointers to these ranges. The filter has a lower limit of
    // 0 but no upper one; 0 to 1 is only its second range, so a filter above 1 can brighten the
    // image.
    static constexpr RlStRange kFilterLimits = RlStAtLeast(0), kFilterSecond = RlStBetween(0, 1),
                               kSoftness = RlStAtLeast(0);
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    const LtData zero = RlDataReal(0, LtTypeFloat);
    // Positions are slots: these eight entries take 0 to 7, matching kLayout and the constants
    // beside it.
    std::vector<RlStArgument> arguments = {
        RlStImageFileName(),
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "filter colour",
         .fallback = white,
         .version = kRlVersion56,
         .limits = &kFilterLimits,
         .second = &kFilterSecond},
        RlStImageDictionary(10001),
        RlStImageDictionary(10071),
        RlStImageDictionary(10062),
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "softness",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kSoftness},
        // The extent the OpenGL renderer bakes the shader over.
        {.kind = RlStKind::Own,
         .id = 3,
         .name = "texture map max s",
         .fallback = zero,
         .flags = 0x5,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 4,
         .name = "texture map max t",
         .fallback = zero,
         .flags = 0x5,
         .version = kRlVersion56},
    };
    // The order of these two calls fixes the slots: the reports take 8 to 12, as kLayout expects,
    // and the older forms follow at 13 and 14.
    RlStImageAddReports(arguments);
    RlStImageAddOlder(arguments, 24, 29);
    // Slot 0, the file name, is paired with its older form in 13, and slot 4, the image, with 14.
    static const RlStHistory kHistories[] = {{0, 13}, {4, 14}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100},
                                            {"Unnamed", LtTypeFloat, 0x100},
                                            {"Unnamed", LtTypeGenericPtr, 0x100}};
    static const char *const kGlobals[] = {"Co", "s", "t", "dPds", "dPdt", "ds", "dt"};
    // Both evaluate entries are given, so the globals include the derivatives and the s and t
    // extents as well as the position.
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "wrapped filtered image",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = EvaluatePoint,
        .evaluateFull = EvaluateArea,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = Release,
    });
}
