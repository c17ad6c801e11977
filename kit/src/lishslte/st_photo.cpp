// "photorealistic": the render style of the advanced renderer (module 32),
// the ray-trace core (136) and the full ray tracer (137). Its pre-render
// chooses the pass from "anti aliasing", "number of threads" and which of
// the full ray tracer and the multi-thread module (82) are present, sets the
// shading method and the anti-aliasing mode, and overrides the kit's
// ray-tracing controls for the one render; the post-render puts back each
// control it marked.
//
// The contribution arguments are percentages, the kit's controls
// fractions: the state keeps the saved controls as percentages.
#include "st_rstyl.h"

#include <cmath>

namespace
{

// Arguments, in index order.
enum : LtNat32
{
    // Positions in the argument table of rls_photorealistic_interface, so a row moved there has to
    // move here too. Up to kContractGeometry the id is the position plus 23: kNumberOfThreads, at
    // 16, has id 39.
    kTransparency,
    kReflections,
    kAntiAliasing,
    // Also the depth for reflections and refractions while kOverrideGlobalBounces is off.
    kMaxRayBounces,
    // Also the target for the reflection and refraction contributions while
    // kOverrideGlobalContribution is off.
    kMinRayContribution,
    kAntiAliasEdges,
    kTextureQuality,
    kAntiAliasReflections,
    kAntiAliasShadows,
    kOverrideGlobalBounces,
    kMaxReflections,
    kMaxRefractions,
    kOversamplingLevel,
    kOverrideGlobalContribution,
    kMinReflectionContribution,
    kMinRefractionContribution,
    // 0 asks for as many threads as processors, but does not count as more than one when the pass
    // is chosen.
    kNumberOfThreads,
    kContractGeometry,
    kInterfaceClass,
    kCapabilities,
};
// State, by id.
enum : LtNat32
{
    // The kBit set of the controls that the pre-render changed. A saved value below matters to the
    // post-render when its bit is set here. The ids are positions in kUniforms, whose row types
    // have to suit the values.
    kChanged,
    kSavedContract,
    kSavedThreads,
    kSavedMinRay,
    kSavedMinReflection,
    kSavedMinRefraction,
    kSavedBounces,
    kSavedRefractionDepthA,
    kSavedRefractionDepthB,
    kSavedReflectionDepth,
    // Filled before the pass is chosen, because ChoosePass compares the mode it wants with this
    // one.
    kSavedAntiAliasMode,
    kSavedOversampling,
    kSavedShadowFlags,
    kFullTracerPresent,
    kThreadsPresent,
    kFullTracerPresentAgain,
    // Written by the pre-render, run by Evaluate.
    kPass,
    // The second refraction contribution (0xC001A), which the pre-render
    // sets with the first and so must save and restore with it too.
    kSavedMinRefractionSecond,
};

// Kit controls, with the bit of the changed set each is restored under.
constexpr LtNat32 kContractControl = 0x2000B, kThreadsControl = 0x520001, kMinRayControl = 0xC0014,
                  kMinReflectionControl = 0xC0018, kMinRefractionControl = 0xC0019,
                  kMinRefractionSecondControl = 0xC001A, kRefractionDepthAControl = 0xC0017,
                  kRefractionDepthBControl = 0xC0016, kReflectionDepthControl = 0xC0015,
                  kBouncesControl = 0xC0013, kAntiAliasControl = 0x5001C, kOversamplingControl = 0xC000E,
                  kShadowFlagsControl = 0x50007;
// One bit for each control, so that the post-render can skip what the pre-render did not set.
// Rendering without transparency, for example, marks both refraction depths: 0x20 | 0x40 = 0x60.
enum : LtNat32
{
    kBitContract = 0x1,
    kBitThreads = 0x2,
    kBitMinRay = 0x4,
    kBitMinReflection = 0x8,
    kBitMinRefraction = 0x10,
    kBitRefractionDepthA = 0x20,
    kBitRefractionDepthB = 0x40,
    kBitReflectionDepth = 0x80,
    kBitBounces = 0x100,
    kBitAntiAlias = 0x200,
    kBitOversampling = 0x400,
    kBitShadowFlags = 0x800,
    // 0xC001A, set under 0x10 with 0xC0019 but saved apart: a second
    // control that cannot be read is neither saved nor changed.
    kBitMinRefractionSecond = 0x1000,
};

constexpr LtNat32 kFullTracerModule = 137, kThreadsModule = 82;
// The upper 16 bits of a pass are its module number: 0x88 is 136, 0x89 is 137 and 0x20 is 32.
constexpr LtNat32 kCorePass = 0x880001, kFullTracerPass = 0x890001, kAdvancedPass = 0x200001,
                  kAdvancedAntiAliasPass = 0x200002, kAdvancedTransparentPass = 0x200004;
// Anti-aliasing modes: everything (with the full ray tracer's shadows),
// texture quality, and the reflections' bits.
constexpr LtNat32 kModeAll = 0x75F, kModeTextures = 0xB, kModeReflections = 0x754;
// Shading methods: the renderer's own, anti-aliased, and anti-aliased in
// the mode that the evaluate entries of shading mode 3 serve.
constexpr LtInt32 kMethodRenderer = 0, kMethodAntiAlias = 2, kMethodForced = 3;
constexpr LtNat32 kCapabilityPostSecondPass = 0x4, kCapabilityUnread = 0x8;
// Percentages read back from fractions carry the conversion's rounding
// (0.07 * 100 is 7.000000000000001): values closer than this are the same
// setting, so a control is not rewritten for a rounding difference.
constexpr double kPercentTolerance = 1e-9;

// The type passed has to agree with the row of kUniforms at this id.
void SetState(void *data, LtNat32 id, LtNat32 type, LtNat32 value)
{
    RlStSetWord(data, kRlStUniform, id, type, value);
}

void SetStateReal(void *data, LtNat32 id, double value)
{
    RlStSetReal(data, kRlStUniform, id, value);
}

// Does nothing where the shading call is absent, so callers need no test of their own.
void SetMethod(LtInt32 method)
{
    if (LiShadingSetMethod)
        LiShadingSetMethod(method);
}

// 7 and 7.000000000000001 are the same setting, 7 and 7.001 are not. A NaN on either side compares
// as different, so the control is then written.
bool SamePercent(double a, double b)
{
    return std::fabs(a - b) <= kPercentTolerance;
}

double Fraction(double percent)
{
    return percent / 100.0;
}

LtStatus SetFlags(void *data)
{
    RlStSetInterfaceClass(data, kInterfaceClass);
    return 0;
}

// Looks up the optional modules once and keeps the answers as state. ChoosePass and both render
// entries rely on these instead of asking again, so a module that appears later goes unnoticed
// until the next prepare.
LtStatus Prepare(void *data)
{
    const bool full = RlStModulePresent(kFullTracerModule), threads = RlStModulePresent(kThreadsModule);
    SetState(data, kThreadsPresent, LtTypeBoolean, threads);
    SetState(data, kFullTracerPresent, LtTypeBoolean, full);
    SetState(data, kFullTracerPresentAgain, LtTypeBoolean, full);
    // The second-pass capability needs both anti-aliasing and the full ray tracer; if either is
    // missing, the other bit is written alone.
    const LtNat32 capabilities =
        RlStFlag(data, kAntiAliasing) && full ? kCapabilityPostSecondPass : kCapabilityUnread;
    RlStSetWord(data, kRlStArgument, kCapabilities, LtTypeBitfield, capabilities);
    return 0;
}

// Relies on the pre-render having stored a pass for this render; the globals are not used.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlStRunPass(RlStStateWord(data, kPass));
    return 0;
}

// Steps 2 and 3 of the pre-render: the pass, the shading method, the
// anti-aliasing mode and the oversampling level. changed collects bits.
LtNat32 ChoosePass(void *data, LtNat32 &changed, LtStatus modeStatus)
{
    const LtNat32 threads = RlStWord(data, kNumberOfThreads);
    const bool transparency = RlStFlag(data, kTransparency);
    // Without anti-aliasing the function leaves early, so the anti-aliasing mode and the
    // oversampling level are neither changed nor marked. More than one thread selects the
    // ray-trace core without a look at the modules.
    if (!RlStFlag(data, kAntiAliasing)) {
        if (threads > 1)
            return kCorePass;
        return transparency ? kAdvancedTransparentPass : kAdvancedPass;
    }
    LtNat32 pass = kAdvancedAntiAliasPass;
    // Threaded full ray tracing needs both modules. This branch sets no method and no mode, so the
    // renderer's own method, set at the start of the pre-render, stays in force. With a module
    // missing, a thread count above 1 falls through to the choices below.
    if (threads > 1 && RlStStateWord(data, kFullTracerPresent) && RlStStateWord(data, kThreadsPresent)) {
        pass = kFullTracerPass;
    } else if (RlStStateWord(data, kFullTracerPresentAgain)) {
        LtNat32 mode = 0;
        bool forced = false;
        // Anti-aliased shadows take precedence: they select the full ray tracer and the whole
        // mode, and the edge, texture and reflection options are then not consulted.
        if (RlStFlag(data, kAntiAliasShadows) && RlStStateWord(data, kFullTracerPresent)) {
            pass = kFullTracerPass;
            mode = kModeAll;
            forced = true;
        } else {
            // Without edge anti-aliasing the pass is the same as with anti-aliasing off; what
            // remains is expressed through the mode and the method.
            pass = RlStFlag(data, kAntiAliasEdges) ? kAdvancedAntiAliasPass
                   : transparency                  ? kAdvancedTransparentPass
                                                   : kAdvancedPass;
            if (RlStWord(data, kTextureQuality) == 1) {
                mode = kModeTextures;
                forced = true;
            }
            if (RlStFlag(data, kAntiAliasReflections)) {
                // Added to the texture bits, not put in their place: 0xB | 0x754 = 0x75F, the same
                // value as kModeAll, though the pass stays with the advanced renderer.
                mode |= kModeReflections;
                forced = true;
            }
        }
        // With no option on, the wanted mode is 0, so a mode left non-zero by someone else is
        // cleared for this render and marked for restoring.
        if (mode != RlStStateWord(data, kSavedAntiAliasMode)) {
            // The status of this set replaces that of the read, so a mode that is refused here
            // also keeps the oversampling level from being touched.
            modeStatus = RlStSetControlWord(kAntiAliasControl, LtTypeBitfield, mode);
            changed |= kBitAntiAlias;
        }
        // The forced method goes with a mode that has bits set; with mode 0 the plain anti-aliased
        // method is enough.
        SetMethod(forced ? kMethodForced : kMethodAntiAlias);
    } else {
        SetMethod(kMethodAntiAlias);
    }
    LtNat32 level = 0;
    if (modeStatus == 0 && RlStControlWord(kOversamplingControl, &level)) {
        SetState(data, kSavedOversampling, LtTypeNat32, level);
        const LtNat32 wanted = RlStWord(data, kOversamplingLevel);
        // The full ray tracer's pass leaves the level alone. It has been saved by then, but
        // without the bit the post-render ignores the saved value.
        if (wanted != level && pass != kFullTracerPass) {
            RlStSetControlWord(kOversamplingControl, LtTypeNat32, wanted);
            changed |= kBitOversampling;
        }
    }
    return pass;
}

// A contribution control: saved as a percentage, set to target when the
// two differ; true when it was set.
bool OverrideContribution(void *data, LtNat32 code, LtNat32 state, double target)
{
    double held = 0;
    // A control that cannot be read is left alone, since there would be no value to put back.
    if (!RlStControlReal(code, &held))
        return false;
    // Saved before the comparison, in percent like the target. A control at 0.01 with a target of
    // 5 is saved as 1 and set to 0.05; one at 0.05 is already 5 percent and stays.
    SetStateReal(data, state, held * 100.0);
    if (SamePercent(held * 100.0, target))
        return false;
    RlStSetControlReal(code, Fraction(target));
    return true;
}

// A count control: saved, and set to target when the two differ; true when
// it was set.
bool OverrideCount(void *data, LtNat32 code, LtNat32 state, LtNat32 target)
{
    LtNat32 held = 0;
    if (!RlStControlWord(code, &held))
        return false;
    // Saving comes before the set, which would otherwise destroy the value to restore.
    SetState(data, state, LtTypeNat32, held);
    if (held == target)
        return false;
    RlStSetControlWord(code, LtTypeNat32, target);
    return true;
}

// Saves the kit's controls and overrides them for one render, in an order that matters: the old
// anti-aliasing mode first, then the pass, then the controls whose targets depend on the pass.
// Each override adds its bit to changed, which is stored at the end for the post-render.
LtStatus Prerender(void *data)
{
    LtNat32 changed = 0;
    // Starts from a known method, because the paths without anti-aliasing and with threaded full
    // ray tracing choose none themselves.
    SetMethod(kMethodRenderer);
    // The anti-aliasing mode as it was (0 when it cannot be read); the
    // read's status decides whether the oversampling level is touched.
    LtData mode{};
    const LtStatus modeStatus = LiControlGet(kAntiAliasControl, &mode);
    SetState(data, kSavedAntiAliasMode, LtTypeBitfield, modeStatus == 0 ? mode.value.n32 : 0);
    const LtNat32 pass = ChoosePass(data, changed, modeStatus);
    // Needed further down, where the depth that stands for "none" differs between the advanced
    // renderer and the ray tracers.
    const bool advanced =
        pass == kAdvancedPass || pass == kAdvancedAntiAliasPass || pass == kAdvancedTransparentPass;
    SetState(data, kPass, kRlStTypeExecute, pass);

    LtNat32 word = 0;
    if (RlStControlWord(kContractControl, &word)) {
        SetState(data, kSavedContract, LtTypeBoolean, word);
        const LtNat32 contract = RlStFlag(data, kContractGeometry) ? 1 : 0;
        // Both sides are reduced to 0 or 1, so a held value of any other non-zero number counts as
        // on and is not rewritten.
        if ((word != 0 ? 1u : 0u) != contract) {
            changed |= kBitContract;
            RlStSetControlWord(kContractControl, LtTypeBoolean, contract);
        }
    }
    // Without the multi-thread module its control is not even read.
    if (RlStStateWord(data, kThreadsPresent) && RlStControlWord(kThreadsControl, &word)) {
        SetState(data, kSavedThreads, LtTypeInt32, word);
        // The control counts threads with -1 for "as many as processors".
        const LtNat32 threads = RlStWord(data, kNumberOfThreads);
        const LtInt32 wanted = threads == 0 ? -1 : static_cast<LtInt32>(threads);
        // Compared as signed numbers: the control's -1 comes back in an unsigned word, and has to
        // match the -1 that a thread count of 0 asks for.
        if (static_cast<LtInt32>(word) != wanted) {
            changed |= kBitThreads;
            RlStSetControlWord(kThreadsControl, LtTypeInt32, static_cast<LtNat32>(wanted));
        }
    }
    // The general contribution, in percent, is the target for all the contribution controls unless
    // the override flag supplies separate ones.
    const double minRay = RlStReal(data, kMinRayContribution);
    const bool overrideContribution = RlStFlag(data, kOverrideGlobalContribution);
    if (OverrideContribution(data, kMinRayControl, kSavedMinRay, minRay))
        changed |= kBitMinRay;
    if (OverrideContribution(data, kMinReflectionControl, kSavedMinReflection,
                             overrideContribution ? RlStReal(data, kMinReflectionContribution) : minRay))
        changed |= kBitMinReflection;
    const double refraction = overrideContribution ? RlStReal(data, kMinRefractionContribution) : minRay;
    // The second refraction control follows the first: it is read and set when the first one had
    // to change, and left alone when the first was already at the target or could not be read.
    if (OverrideContribution(data, kMinRefractionControl, kSavedMinRefraction, refraction)) {
        changed |= kBitMinRefraction;
        double second = 0;
        if (RlStControlReal(kMinRefractionSecondControl, &second)) {
            SetStateReal(data, kSavedMinRefractionSecond, second * 100.0);
            // Set without a comparison, so it is marked even if it already held this value;
            // restoring it is then a write of the same setting.
            RlStSetControlReal(kMinRefractionSecondControl, Fraction(refraction));
            changed |= kBitMinRefractionSecond;
        }
    }
    if (OverrideCount(data, kBouncesControl, kSavedBounces, RlStWord(data, kMaxRayBounces)))
        changed |= kBitBounces;
    const bool overrideBounces = RlStFlag(data, kOverrideGlobalBounces);
    const LtNat32 bounces = RlStWord(data, kMaxRayBounces);
    // Without reflections (or refractions) the advanced renderer still
    // needs a depth of 1; the ray tracers take 0.
    const LtNat32 none = advanced ? 1 : 0;
    if (RlStControlWord(kReflectionDepthControl, &word)) {
        SetState(data, kSavedReflectionDepth, LtTypeNat32, word);
        const LtNat32 target = !RlStFlag(data, kReflections) ? none
                               : overrideBounces             ? RlStWord(data, kMaxReflections)
                                                             : bounces;
        // With reflections off the depth is written and marked even when it already equals the
        // target. With them on, a depth of 6 and a target of 6 cause no write.
        if (!RlStFlag(data, kReflections) || word != target) {
            changed |= kBitReflectionDepth;
            RlStSetControlWord(kReflectionDepthControl, LtTypeNat32, target);
        }
    }
    LtNat32 depthA = 0, depthB = 0;
    // The two depths are handled as a pair: if either cannot be read, both stay as they are, and
    // so do the shadow flags.
    if (RlStControlWord(kRefractionDepthAControl, &depthA) &&
        RlStControlWord(kRefractionDepthBControl, &depthB)) {
        SetState(data, kSavedRefractionDepthA, LtTypeNat32, depthA);
        SetState(data, kSavedRefractionDepthB, LtTypeNat32, depthB);
        if (!RlStFlag(data, kTransparency)) {
            RlStSetControlWord(kRefractionDepthAControl, LtTypeNat32, none);
            RlStSetControlWord(kRefractionDepthBControl, LtTypeNat32, none);
            changed |= kBitRefractionDepthA | kBitRefractionDepthB;
            // The shadow flags are cleared for a render without transparency. They are saved and
            // marked apart from the depths, so an unreadable or zero value costs nothing here.
            if (RlStControlWord(kShadowFlagsControl, &word)) {
                SetState(data, kSavedShadowFlags, LtTypeBitfield, word);
                if (word != 0) {
                    RlStSetControlWord(kShadowFlagsControl, LtTypeBitfield, 0);
                    changed |= kBitShadowFlags;
                }
            }
        } else {
            // Each depth is compared on its own: with A at 6, B at 3 and a target of 6, B alone is
            // set and marked.
            const LtNat32 target = overrideBounces ? RlStWord(data, kMaxRefractions) : bounces;
            if (depthB != target) {
                RlStSetControlWord(kRefractionDepthBControl, LtTypeNat32, target);
                changed |= kBitRefractionDepthB;
            }
            if (depthA != target) {
                RlStSetControlWord(kRefractionDepthAControl, LtTypeNat32, target);
                changed |= kBitRefractionDepthA;
            }
        }
    }
    // Stored after the last override, so that the set is complete; a return placed above this line
    // would leave the post-render with the bits of an earlier render.
    SetState(data, kChanged, LtTypeBitfield, changed);
    return 0;
}

// Undoes the pre-render by its stored bits, taking each value from the state. It needs a
// pre-render before it, and it clears neither the bits nor the saved values. The shading method is
// not among the things put back.
LtStatus Postrender(void *data)
{
    const LtNat32 changed = RlStStateWord(data, kChanged);
    if (changed & kBitContract)
        RlStSetControlWord(kContractControl, LtTypeBoolean, RlStStateWord(data, kSavedContract));
    if ((changed & kBitThreads) && RlStStateWord(data, kThreadsPresent))
        RlStSetControlWord(kThreadsControl, LtTypeInt32, RlStStateWord(data, kSavedThreads));
    // Saved contributions are percentages, so each goes through Fraction on its way back: 5
    // becomes 0.05.
    if (changed & kBitMinReflection)
        RlStSetControlReal(kMinReflectionControl, Fraction(RlStStateReal(data, kSavedMinReflection)));
    if (changed & kBitMinRefraction)
        RlStSetControlReal(kMinRefractionControl, Fraction(RlStStateReal(data, kSavedMinRefraction)));
    if (changed & kBitMinRefractionSecond)
        RlStSetControlReal(kMinRefractionSecondControl,
                           Fraction(RlStStateReal(data, kSavedMinRefractionSecond)));
    if (changed & kBitMinRay)
        RlStSetControlReal(kMinRayControl, Fraction(RlStStateReal(data, kSavedMinRay)));
    if (changed & kBitReflectionDepth)
        RlStSetControlWord(kReflectionDepthControl, LtTypeNat32, RlStStateWord(data, kSavedReflectionDepth));
    if (changed & kBitRefractionDepthB)
        RlStSetControlWord(kRefractionDepthBControl, LtTypeNat32,
                           RlStStateWord(data, kSavedRefractionDepthB));
    if (changed & kBitRefractionDepthA)
        RlStSetControlWord(kRefractionDepthAControl, LtTypeNat32,
                           RlStStateWord(data, kSavedRefractionDepthA));
    if (changed & kBitBounces)
        RlStSetControlWord(kBouncesControl, LtTypeNat32, RlStStateWord(data, kSavedBounces));
    if (changed & kBitAntiAlias)
        RlStSetControlWord(kAntiAliasControl, LtTypeBitfield, RlStStateWord(data, kSavedAntiAliasMode));
    if (changed & kBitOversampling)
        RlStSetControlWord(kOversamplingControl, LtTypeNat32, RlStStateWord(data, kSavedOversampling));
    // The bit is set when non-zero flags were cleared, so what returns here is never 0.
    if (changed & kBitShadowFlags)
        RlStSetControlWord(kShadowFlagsControl, LtTypeBitfield, RlStStateWord(data, kSavedShadowFlags));
    return 0;
}

const RlStRange kCount = {0, 10000000, true, false}, kPercent = RlStBetween(0, 100),
                kSamples = RlStBetween(1, 16);
// The values listed for "texture quality"; ChoosePass compares with 1, and 0 adds no texture bits.
constexpr LtNat32 kQualities[] = {0, 1};

RlStArgument Flag(LtNat32 id, const char *name, LtNat32 fallback)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(fallback, LtTypeBoolean),
            .version = kRlVersion70};
}

// The limits are held by address, so a range passed in has to outlive the argument; kCount and
// kSamples do, being at namespace scope.
RlStArgument Count(LtNat32 id, const char *name, LtNat32 fallback, const RlStRange *limits = &kCount)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(fallback, LtTypeNat32),
            .version = kRlVersion70,
            .limits = limits};
}

// The fallback is in percent, not a fraction: 5.0 reaches a control as 0.05, and the 0.05 of the
// refraction argument as 0.0005.
RlStArgument Percent(LtNat32 id, const char *name, double fallback)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .version = kRlVersion70,
            .limits = &kPercent};
}

} // namespace

LtStatus rls_photorealistic_interface(void)
{
    RlStArgument quality = {.kind = RlStKind::Own,
                            .id = 29,
                            .name = "texture quality",
                            .fallback = RlDataNat32(0, LtTypeEnum),
                            .version = kRlVersion70};
    quality.limitValues = kQualities;
    // The rows have to stay in the order of the argument enum, since the entries look arguments up
    // by position and not by id or name.
    const RlStArgument arguments[] = {
        Flag(23, "transparency", 1),
        Flag(24, "reflections", 1),
        Flag(25, "anti aliasing", 0),
        Count(26, "max ray bounces", 6),
        Percent(27, "min ray contribution", 5.0),
        Flag(28, "anti alias edges", 0),
        quality,
        Flag(30, "anti alias reflections", 0),
        Flag(31, "anti alias shadows", 0),
        Flag(32, "override global bounces", 0),
        Count(33, "max reflections", 3),
        Count(34, "max refractions", 3),
        Count(35, "oversampling level", 1, &kSamples),
        Flag(36, "override global contribution", 0),
        Percent(37, "min reflection ray contribution", 5.0),
        Percent(38, "min refraction ray contribution", 0.05),
        Count(39, "number of threads", 0),
        Flag(40, "contract geometry", 1),
        RlStInterfaceClassArgument(),
        RlStCapabilitiesArgument(),
    };
    // One row for each state id, in the order of the state enum. The last row is a real because it
    // holds the second refraction contribution; a new state value needs a row and an enumerator at
    // the same position.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeBitfield, 0x100},   {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeInt32, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},      {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},      {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeBitfield, 0x100},   {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeBitfield, 0x100},   {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", kRlStTypeExecute, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
    };
    return RlStConstruct({
        .shaderClass = kRlStInterfaceClass,
        .name = "photorealistic",
        .version = kRlVersion70,
        .arguments = arguments,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = RlStNothing,
        .prerender = Prerender,
        .postrender = Postrender,
    });
}
