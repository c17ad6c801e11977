// "real time shaded": the render style of textured, lit, transparent and
// shadowed views drawn by the OpenGL renderer. Its arguments become the
// renderer's controls for one frame (and kit module 133's, when that module
// is there); every control it touched is put back afterwards, and cached
// geometry or background textures are dropped only when an argument that
// shapes them changed since the last frame.
#include "gl_rtsty.h"
#include "st_cnstr.h"
#include "st_rstyl.h"

namespace
{

// Arguments, in declaration order.
enum : LtNat32
{
    // Translates the style's arguments into renderer controls around a frame. Create sets the
    // first capabilities and remembered arguments, and Reset records whether module 133 is
    // present. Prerender saves the controls in private values, writes new ones and gathers what
    // must be invalidated; Execute draws, and Postrender writes the saved values back, so it must
    // follow a Prerender on the same data. The enumerators are positions in the arguments array of
    // the constructor: "frame rate", id 28, is position 5.
    kTextures,
    kTransparency,
    kLighting,
    kShadows,
    kGuaranteeRate,
    kFrameRate,
    kProgrammable,
    kTextureQuality,
    kTransparencyQuality,
    kLightingAccuracy,
    kBackgroundQuality,
    kColourQuality,
    kSaveMemory,
    kPrecompile,
    kMaxTextureSize,
    kMaxBackgroundSize,
    kClampImages,
    kMaxImageSize,
    kSmoothing,
    kFaceting,
    kShadowDepth,
    kExpansion,
    kLowPolygons,
    kInterfaceClass,
    kCapabilities,
};
// Private values: the saved controls, whether module 133 is there, and the
// last-applied arguments.
enum : LtNat32
{
    // These are positions in the constructor's uniforms array, whose first 17 entries, 0 to 16,
    // belong to kSavedControls. One more control in that table would move every number here.
    kSavedFrameRateOn = 17,
    kSavedFrameRate = 18,
    kSavedReleaseExpanded = 19,
    kSavedClampImages = 20,
    kSavedMaxImageSize = 21,
    kSavedAntiAliasing = 22,
    kSavedProgrammable = 23,
    kModule133 = 24,
    kLastTextureQuality = 25,
    kLastMaxTextureSize,
    kLastMaxBackgroundSize,
    kLastBackgroundQuality,
    kLastFaceting,
    kLastSaveMemory,
    kLastPrecompile,
    kLastLighting,
    kLastLightingAccuracy,
};

// The controls saved at positions 0 to 16, in that order.
constexpr LtNat32 kSavedControls[17] = {0x6F000B, 0x6F000C, 0x6F0006, 0x6F0007, 0x6F0011, 0x6F0004,
                                        0x6F0013, 0x6F000F, 0x6F0018, 0x6F0010, 0x6F0002, 0x6F0005,
                                        0x6F0001, 0x6F0003, 0x6F0009, 0x6F001A, 0x6F001B};
constexpr LtNat32 kAntiAliasingControl = 0x5001C;

// Finds the private position that holds a control's saved value: 0x6F0006 gives 2. Pass only
// controls listed in the table, because the answer for an unlisted one is 0, which is also the
// position of 0x6F000B.
LtNat32 SavedPosition(LtNat32 control)
{
    for (LtNat32 i = 0; i < 17; ++i)
        if (kSavedControls[i] == control)
            return i;
    return 0;
}

bool Flag(void *data, LtNat32 index)
{
    return RlRtWord(data, index) != 0;
}

// Reads no argument itself, so a setting affects the drawing only through the controls written
// beforehand.
LtStatus Execute(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return LiExecute(0x6F0001);
}

LtStatus Reset(void *data)
{
    const bool present = RlRtModule133();
    // The answer is stored so that Prerender and Postrender take the same branch for the module's
    // controls.
    RlRtSetPrivate(data, kModule133, RlDataNat32(present ? 1 : 0, LtTypeBoolean));
    LtNat32 capabilities = RlRtWord(data, kCapabilities);
    // Bit 2 needs both the module and the guarantee: capabilities of 1 become 3 with both and stay
    // 1 otherwise.
    if (present && Flag(data, kGuaranteeRate))
        capabilities |= 2;
    else
        capabilities &= ~2u;
    RlRtSetArgument(data, kCapabilities, RlDataNat32(capabilities, LtTypeBitfield));
    if (present) {
        LtData expansion{};
        if (const LtStatus status = LiControlGet(kRlRtExpansion, &expansion))
            return status;
        // The control is written only when it differs. It has no saved position, so Postrender
        // does not touch it.
        if (expansion.value.n32 != RlRtWord(data, kExpansion))
            RlRtSetWord(kRlRtExpansion, LtTypeEnum, RlRtWord(data, kExpansion));
    }
    return 0;
}

LtStatus Create(void *data)
{
    RlStSetInterfaceClass(data, kInterfaceClass);
    RlRtSetArgument(data, kCapabilities, RlDataNat32(1, LtTypeBitfield));
    const LtNat32 pairs[][2] = {{kTextureQuality, kLastTextureQuality},
                                {kMaxTextureSize, kLastMaxTextureSize},
                                {kMaxBackgroundSize, kLastMaxBackgroundSize},
                                {kBackgroundQuality, kLastBackgroundQuality},
                                {kFaceting, kLastFaceting},
                                {kSaveMemory, kLastSaveMemory},
                                {kPrecompile, kLastPrecompile},
                                {kLighting, kLastLighting},
                                {kLightingAccuracy, kLastLightingAccuracy}};
    // Gives the remembered arguments their starting values, against which the first Prerender
    // compares.
    for (const auto &p : pairs)
        RlRtRemember(data, p[0], p[1]);
    return 0;
}

LtStatus Prerender(void *data)
{
    // All 17 are saved before any is written; a save after a write would make Postrender restore
    // this style's own value.
    for (LtNat32 i = 0; i < 17; ++i)
        RlRtSave(data, i, kSavedControls[i]);
    RlRtSave(data, kSavedProgrammable, 0x6F0020);
    RlRtSetWord(0x6F0020, LtTypeBoolean, Flag(data, kProgrammable) ? 1 : 0);
    const bool module133 = RlRtValue(data, 2, kModule133).value.n32 != 0;
    const bool guarantee = Flag(data, kGuaranteeRate);
    if (module133) {
        RlRtSave(data, kSavedFrameRateOn, kRlRtFrameRateOn);
        // The rate is saved only when it will be overwritten below. Postrender tests the same
        // argument, so the two must see the same value.
        if (guarantee)
            RlRtSave(data, kSavedFrameRate, kRlRtFrameRate);
    }
    RlRtSave(data, kSavedReleaseExpanded, 0x6F0019);
    RlRtSetWord(0x6F0019, LtTypeBoolean, 0);
    RlRtSave(data, kSavedClampImages, 0x6F001E);
    RlRtSave(data, kSavedMaxImageSize, 0x6F001F);
    RlRtSave(data, kSavedAntiAliasing, kAntiAliasingControl);
    RlRtSetWord(kAntiAliasingControl, LtTypeBitfield, 0);

    const bool textures = Flag(data, kTextures);
    RlRtSetWord(0x6F000B, LtTypeBoolean, textures ? 1 : 0);
    RlRtSetWord(0x6F000C, LtTypeBoolean, textures ? 1 : 0);
    LtNat32 geometry = 0, shader = 0;
    if (textures) {
        const LtNat32 quality = RlRtWord(data, kTextureQuality);
        // Quality 0 writes 0 and 1 to the two controls, quality 1 writes 1 and 2; another value
        // leaves both as they were found.
        if (quality == 0) {
            RlRtSetWord(0x6F0011, LtTypeEnum, 0);
            RlRtSetWord(0x6F0007, LtTypeEnum, 1);
        } else if (quality == 1) {
            RlRtSetWord(0x6F0011, LtTypeEnum, 1);
            RlRtSetWord(0x6F0007, LtTypeEnum, 2);
        }
        if (RlRtChanged(data, kTextureQuality, kLastTextureQuality))
            geometry = 2;
    }
    LtNat32 representation = 0;
    if (Flag(data, kTransparency)) {
        const LtNat32 q = RlRtWord(data, kTransparencyQuality);
        // Qualities 0, 1 and 2 become 1, 2 and 3, because 0 is what stands for transparency
        // switched off. A quality above 2 also ends as 0.
        representation = q <= 2 ? q + 1 : 0;
    }
    RlRtSetWord(0x6F0006, LtTypeEnum, representation);
    const bool lighting = Flag(data, kLighting);
    // Switching lighting off writes 0 to 0x6F0004; switching it on keeps the value already there,
    // and only the accuracy is set.
    if (!lighting) {
        RlRtSetWord(0x6F0004, LtTypeEnum, 0);
    } else {
        const LtNat32 accuracy = RlRtWord(data, kLightingAccuracy);
        if (accuracy <= 1)
            RlRtSetWord(0x6F0013, LtTypeEnum, accuracy);
    }
    const bool precompile = Flag(data, kPrecompile);
    // The comparison stands before precompile in the condition, so it is made whether or not
    // geometry is precompiled. 0xFF already contains the bits that later tests add.
    if (RlRtChanged(data, kLighting, kLastLighting) && precompile)
        geometry = 0xFF;
    if (RlRtChanged(data, kLightingAccuracy, kLastLightingAccuracy) && precompile)
        geometry = 0xFF;
    RlRtSetWord(0x6F000F, LtTypeNat32, RlRtWord(data, kMaxTextureSize));
    if (RlRtChanged(data, kMaxTextureSize, kLastMaxTextureSize))
        geometry |= 2;
    RlRtSetWord(0x6F0018, LtTypeNat32, RlRtWord(data, kMaxBackgroundSize));
    if (RlRtChanged(data, kMaxBackgroundSize, kLastMaxBackgroundSize))
        shader = 7;
    const LtNat32 background = RlRtWord(data, kBackgroundQuality);
    // Values above 2 are taken as 2, so 0, 1 and 2 are the only ones written.
    RlRtSetWord(0x6F0010, LtTypeEnum, background <= 1 ? background : 2);
    if (RlRtChanged(data, kBackgroundQuality, kLastBackgroundQuality))
        shader |= 7;
    const LtNat32 colour = RlRtWord(data, kColourQuality);
    RlRtSetWord(0x6F0005, LtTypeEnum, colour <= 3 ? colour : 3);
    RlRtSetWord(0x6F0002, LtTypeEnum, Flag(data, kSmoothing) ? 1 : 0);
    RlRtSetWord(0x6F0001, LtTypeEnum, RlRtDisplayListMode(Flag(data, kSaveMemory), precompile));
    // Both comparisons are made before the test; written inside the || the second would be skipped
    // whenever the first is true.
    const bool memoryChanged = RlRtChanged(data, kSaveMemory, kLastSaveMemory);
    const bool precompileChanged = RlRtChanged(data, kPrecompile, kLastPrecompile);
    if (memoryChanged || precompileChanged)
        geometry |= 1;
    RlRtSetWord(0x6F0003, LtTypeEnum, RlRtFacetingPreset(RlRtWord(data, kFaceting)));
    // Bits accumulate: a changed faceting together with a changed maximum texture size gives 5 | 2
    // = 7.
    if (RlRtChanged(data, kFaceting, kLastFaceting))
        geometry |= 5;
    RlRtSetWord(0x6F0009, LtTypeNat32, RlRtWord(data, kLowPolygons));
    const LtNat32 shadows = RlRtWord(data, kShadows);
    if (shadows == 0) {
        RlRtSetWord(0x6F001A, LtTypeEnum, 0);
    } else {
        // A nonzero value other than 2 counts as 1. The depth is shifted by one, 0 to 1 and 1 to
        // 2, and is left alone when shadows are off.
        RlRtSetWord(0x6F001A, LtTypeEnum, shadows == 2 ? 2 : 1);
        const LtNat32 depth = RlRtWord(data, kShadowDepth);
        if (depth <= 1)
            RlRtSetWord(0x6F001B, LtTypeEnum, depth + 1);
    }
    if (module133) {
        RlRtSetWord(kRlRtFrameRateOn, LtTypeBoolean, guarantee ? 1 : 0);
        if (guarantee)
            RlRtSetReal(kRlRtFrameRate, RlRtValue(data, 1, kFrameRate).value.d);
    }
    RlRtSetWord(0x6F001E, LtTypeBoolean, Flag(data, kClampImages) ? 1 : 0);
    RlRtSetWord(0x6F001F, LtTypeNat32, RlRtWord(data, kMaxImageSize));
    // With no argument changed both masks are 0. The status of this call is the one Prerender
    // answers.
    return RlRtInvalidate(geometry, shader);
}

LtStatus Postrender(void *data)
{
    RlRtRestore(data, kSavedAntiAliasing, kAntiAliasingControl);
    RlRtRestore(data, kSavedClampImages, 0x6F001E);
    RlRtRestore(data, kSavedMaxImageSize, 0x6F001F);
    RlRtRestore(data, kSavedReleaseExpanded, 0x6F0019);
    // Positions are looked up by control, so this list may be in any order, but it must name the
    // same controls as kSavedControls or one of them keeps the frame's value.
    for (LtNat32 control :
         {0x6F000Bu, 0x6F000Cu, 0x6F0006u, 0x6F0007u, 0x6F0011u, 0x6F0004u, 0x6F0013u, 0x6F000Fu, 0x6F0018u,
          0x6F0010u, 0x6F0002u, 0x6F0005u, 0x6F0001u, 0x6F0003u, 0x6F0009u, 0x6F001Au, 0x6F001Bu})
        RlRtRestore(data, SavedPosition(control), control);
    RlRtRestore(data, kSavedProgrammable, 0x6F0020);
    if (RlRtValue(data, 2, kModule133).value.n32) {
        RlRtRestore(data, kSavedFrameRateOn, kRlRtFrameRateOn);
        if (Flag(data, kGuaranteeRate))
            RlRtRestore(data, kSavedFrameRate, kRlRtFrameRate);
    }
    return 0;
}

constexpr LtNat32 kTwo[] = {0, 1}, kThree[] = {0, 1, 2}, kFour[] = {0, 1, 2, 3};
const RlStRange kRateLimits = RlStAtLeast(1.0), kRateRange = RlStBetween(1.0, 60.0);

// Base of the three helpers below, which differ in the type of the default value; Choice also
// attaches the permitted values.
RlStArgument Own(LtNat32 id, const char *name, LtData fallback, LtNat32 version = kRlVersion70)
{
    return {.kind = RlStKind::Own, .id = id, .name = name, .fallback = fallback, .version = version};
}

RlStArgument Flag(LtNat32 id, const char *name, bool on, LtNat32 version = kRlVersion70)
{
    return Own(id, name, RlDataNat32(on ? 1 : 0, LtTypeBoolean), version);
}

RlStArgument Word(LtNat32 id, const char *name, LtNat32 value, LtNat32 version = kRlVersion70)
{
    return Own(id, name, RlDataNat32(value, LtTypeNat32), version);
}

RlStArgument Choice(LtNat32 id, const char *name, LtNat32 value, std::span<const LtNat32> values,
                    LtNat32 version = kRlVersion70)
{
    RlStArgument a = Own(id, name, RlDataNat32(value, LtTypeEnum), version);
    // The span refers to the caller's array without owning it, which is why the value lists are
    // constants of the file.
    a.limitValues = values;
    return a;
}

// Every private value has the same name, so only its position tells it apart.
RlStUniform Private(LtNat32 type)
{
    return {.name = "Unnamed", .type = type, .flags = 0x100};
}

constexpr LtNat32 kVersion72 = 0x07020300, kVersion74 = 0x07040300;

} // namespace

LI_EXPORT LtStatus rls_real_time_shaded_interface(void)
{
    // Built apart from the list because it needs two ranges, at least 1 and 1 to 60; the default
    // of 5 lies in both.
    RlStArgument rate = Own(28, "frame rate", RlDataReal(5.0, LtTypeFloat));
    rate.limits = &kRateLimits;
    rate.second = &kRateRange;
    const RlStArgument arguments[] = {
        Flag(23, "textures", true),
        Flag(24, "transparency", true),
        Flag(25, "lighting", true),
        Choice(26, "shadows", 0, kThree),
        Flag(27, "guarantee frame rate", true),
        rate,
        Flag(29, "programmable shading", false, kVersion74),
        Choice(30, "texture quality", 0, kTwo),
        Choice(31, "transparency quality", 0, kThree),
        Choice(32, "lighting accuracy", 1, kTwo),
        Choice(33, "background quality", 2, kThree),
        Choice(34, "colour quality", 3, kFour),
        Flag(35, "save model memory", true),
        Flag(36, "precompile geometry", true),
        Word(37, "maximum texture size", 64),
        Word(38, "maximum background texture size", 256),
        Flag(39, "clamp image textures", false, kVersion72),
        Word(40, "maximum image texture size", 64, kVersion72),
        Flag(41, "colour smoothing", true),
        Choice(42, "faceting quality", 0, kThree),
        Choice(43, "shadow depth", 1, kTwo),
        Choice(44, "real time plus expansion", 0, kTwo, kVersion74),
        Word(45, "low polygon threshold", 20),
        RlStInterfaceClassArgument(),
        RlStCapabilitiesArgument(),
    };
    const LtNat32 B = LtTypeBoolean, E = LtTypeEnum, N = LtTypeNat32;
    // The types follow the positions above: the float at 18 holds the saved frame rate, and the
    // last nine entries, 25 to 33, hold the remembered arguments in the types of those arguments.
    const RlStUniform uniforms[] = {
        Private(B),
        Private(B),
        Private(E),
        Private(E),
        Private(E),
        Private(E),
        Private(E),
        Private(N),
        Private(N),
        Private(E),
        Private(E),
        Private(E),
        Private(E),
        Private(E),
        Private(N),
        Private(E),
        Private(E),
        Private(B),
        Private(LtTypeFloat),
        Private(B),
        Private(B),
        Private(N),
        Private(LtTypeBitfield),
        Private(B),
        Private(B),
        Private(E),
        Private(N),
        Private(N),
        Private(E),
        Private(E),
        Private(B),
        Private(B),
        Private(B),
        Private(E),
    };
    return RlStConstruct({.shaderClass = kRlStInterfaceClass,
                          .name = "real time shaded",
                          .version = kRlVersion70,
                          .arguments = arguments,
                          .uniforms = uniforms,
                          .defaultFlags = RL_ST_DEFAULT_FLAGS,
                          .evaluate = Execute,
                          .prepare = Reset,
                          .setFlags = Create,
                          .release = RlStNothing,
                          .prerender = Prerender,
                          .postrender = Postrender});
}
