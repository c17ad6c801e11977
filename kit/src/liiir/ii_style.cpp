// "IIR": the render style of the interactive image renderer. Its pre-render
// sets the other renderers' ray depths and contributions, the geometry
// controls, the module's progress and interrupt pacing and the current IIR
// object's controls from its arguments, and chooses between a regeneration
// and a cache rendering; its evaluation runs that pass; its post-render
// puts back every setting it changed. The instance remembers the object it
// last rendered and whether that regeneration was interrupted, so a new
// object or an interrupted regeneration regenerates on the next render.
//
// The contribution arguments are percentages, the renderers' controls
// fractions: the saved contributions are kept as percentages.
#include "ii_object.h"
#include "st_rstyl.h"

#include <cmath>

namespace
{

// Arguments, in index order.
enum : LtNat32
{
    // Positions in the arguments array of rls_IIR_interface, which lists its entries in this same
    // order. They are not the argument ids given there: kTransparency is index 0 while its id is
    // 23, and kRegenerateFlags is index 21 with id 44. An entry added or moved in one place must
    // move in the other, or reads past it take the wrong argument.
    kTransparency,
    kReflections,
    kRegenerateCache,
    kMaxRayBounces,
    kMinRayContribution,
    kIIRRayTracing,
    kUseLightGroups,
    kUseGeometryGroups,
    kTextureQuality,
    kMemoryLimit,
    kOverrideGlobalBounces,
    kMaxReflections,
    kMaxRefractions,
    kOverrideGlobalContribution,
    kMinReflectionContribution,
    kMinRefractionContribution,
    kInterruptFrequency,
    kInitialInterrupt,
    kProgressFrequency,
    kInitialProgress,
    kContractGeometry,
    kRegenerateFlags,
    kInterfaceClass,
    kCapabilities,
};

// Uniforms, by id.
enum : LtNat32
{
    // Positions in kUniforms, whose entries share one name, so the position is the only link
    // between an id here and its declared type. kSavedMinRay, for example, is 23, and the entry at
    // 23 is a float. Postrender uses a saved value only when its bit in kRestore is set.
    kPass,
    kModulePresent,
    kPreviousObject,
    kCurrentObject,
    kRestore,
    kFullTracerPresent,
    kAlwaysRegenerate,
    kRegenerateOnChange,
    kInterrupted,
    kTwice,
    kSavedDepthA,      // 0xC0017
    kSavedDepthB,      // 0xC0016
    kSavedReflections, // 0xC0015
    kSavedObjectLimit, // object control 5
    kSavedObjectNoTracing,
    kSavedObjectGroups,
    kSavedTagShare, // 0x2000A
    kSavedContract, // 0x2000B
    kSavedInitialProgress,
    kSavedProgressFrequency,
    kSavedInitialInterrupt,
    kSavedInterruptFrequency,
    kSavedObjectBounces, // object control 2
    kSavedMinRay,        // 0xC0014
    kSavedMinReflection, // 0xC0018
    kSavedMinRefraction, // 0xC0019
    kSavedAntiAlias,     // 0x5001C
    kSavedShadowFlags,   // 0x50007
    kSavedRegenerateFlags,
};

// Restore flags: which setting the pre-render changed.
enum : LtNat32
{
    // Collected in a local word by Prerender, stored in kRestore at its end and used up by
    // Postrender. A clear bit means the control was left alone, because it already held the target
    // or could not be read, so nothing is written back. kBitMinRefraction stands for two controls
    // at once.
    kBitDepthA = 0x1,
    kBitDepthB = 0x2,
    kBitReflections = 0x4,
    kBitObjectLimit = 0x8,
    kBitObjectBounces = 0x10,
    kBitObjectGroups = 0x20,
    kBitTagShare = 0x40,
    kBitObjectNoTracing = 0x80,
    kBitContract = 0x100,
    kBitInitialProgress = 0x200,
    kBitInitialInterrupt = 0x400,
    kBitProgressFrequency = 0x800,
    kBitInterruptFrequency = 0x1000,
    kBitMinRay = 0x2000,
    kBitMinReflection = 0x4000,
    kBitMinRefraction = 0x8000,
    kBitAntiAlias = 0x10000,
    kBitShadowFlags = 0x20000,
    kBitRegenerateFlags = 0x40000,
};

constexpr LtNat32 kDepthAControl = 0xC0017, kDepthBControl = 0xC0016, kReflectionsControl = 0xC0015,
                  kMinRayControl = 0xC0014, kMinReflectionControl = 0xC0018, kMinRefractionControl = 0xC0019,
                  kMinRefractionSecondControl = 0xC001A, kTagShareControl = 0x2000A,
                  kContractControl = 0x2000B, kAntiAliasControl = 0x5001C, kShadowFlagsControl = 0x50007;
// 0x720001 and 0x720004 are also pass codes further down. The two uses do not clash: these are
// read and set as controls, the pass codes go to LiExecute.
constexpr LtNat32 kInitialInterruptControl = 0x720001, kInterruptFrequencyControl = 0x720002,
                  kInitialProgressControl = 0x720003, kProgressFrequencyControl = 0x720004,
                  kRegenerateFlagsControl = 0x720064;
// Control numbers of an IIR object, passed along with the object. Control 1 is phrased in the
// negative, so the ray tracing argument is inverted on its way in.
constexpr LtNat32 kObjectNoTracing = 1, kObjectBounces = 2, kObjectGroups = 3, kObjectLimit = 5;
constexpr LtNat32 kRegeneration = 0x720001, kCacheRendering = 0x720004, kTransparentRegeneration = 0x720005;
constexpr LtNat32 kFullTracerModule = 137;
// Bits of the regenerate flags argument. kEditBits is the pair 2 and 4, and both must be set for
// the second pass: flags 6 or 7 ask for it, 2 or 4 alone do not.
constexpr LtNat32 kViewOnly = 1, kEditBits = 6;
constexpr LtNat32 kAntiAliasMode = 11;
constexpr LtInt32 kMethodRenderer = 0, kMethodTextures = 3;
constexpr LtNat32 kCapabilitiesIIR = 0x48;
// Percentages read back from fractions carry the conversion's rounding.
constexpr double kPercentTolerance = 1e-9;

void SetState(void *data, LtNat32 id, LtNat32 type, LtNat32 value)
{
    RlStSetWord(data, kRlStUniform, id, type, value);
}

void SetMethod(LtInt32 method)
{
    // LiShadingSetMethod can be null; the choice of method is then skipped without an error and
    // the render goes on.
    if (LiShadingSetMethod)
        LiShadingSetMethod(method);
}

LtIIRObject StateObject(void *data, LtNat32 id)
{
    return static_cast<LtIIRObject>(RlStStatePointer(data, id));
}

// Fills the last two arguments, which describe the style and not the render: its interface class
// and the capability bits 0x40 and 0x08.
LtStatus SetFlags(void *data)
{
    RlStSetInterfaceClass(data, kInterfaceClass);
    RlStSetWord(data, kRlStArgument, kCapabilities, LtTypeBitfield, kCapabilitiesIIR);
    return 0;
}

// Turns arguments and module presence into uniforms ahead of the render: Prerender relies on
// kAlwaysRegenerate and kFullTracerPresent, Evaluate on kModulePresent and kTwice. Regenerate
// cache 2 leaves both regenerate booleans at 0.
LtStatus Prepare(void *data)
{
    SetState(data, kModulePresent, LtTypeBoolean, RlStModulePresent(kRlIIRModule));
    SetState(data, kFullTracerPresent, LtTypeBoolean, RlStModulePresent(kFullTracerModule));
    const LtNat32 regenerate = RlStWord(data, kRegenerateCache);
    SetState(data, kAlwaysRegenerate, LtTypeBoolean, regenerate == 1);
    SetState(data, kRegenerateOnChange, LtTypeBoolean, regenerate == 0);
    SetState(data, kTwice, LtTypeBoolean, (RlStWord(data, kRegenerateFlags) & kEditBits) == kEditBits);
    return 0;
}

// A count control: kept in its uniform and set to target when the two
// differ (or always when `force`); true when it was set.
bool OverrideWord(void *data, LtNat32 code, LtNat32 type, LtNat32 state, LtNat32 target, bool force = false)
{
    // A control that cannot be read is neither saved nor set, and the answer false keeps its
    // restore bit clear.
    LtNat32 held = 0;
    if (!RlStControlWord(code, &held))
        return false;
    // Saved before the write, since the old value is gone afterwards. With 5 held and a target of
    // 5 the answer is false and nothing is written; with 8 held, 8 is kept, 5 is set, and true
    // tells the caller to raise its bit.
    SetState(data, state, type, held);
    if (!force && held == target)
        return false;
    RlStSetControlWord(code, type, target);
    return true;
}

// A contribution control: kept as a percentage and set to the fraction of
// target when the two differ; true when it was set.
bool OverrideContribution(void *data, LtNat32 code, LtNat32 state, double target)
{
    double held = 0;
    if (!RlStControlReal(code, &held))
        return false;
    // A held fraction of 0.1 is kept as 10. Against a target of 5 percent the control is then set
    // to 0.05, and PutBackReal later turns the 10 back into 0.1.
    RlStSetReal(data, kRlStUniform, state, held * 100.0);
    if (std::fabs(held * 100.0 - target) <= kPercentTolerance)
        return false;
    RlStSetControlReal(code, target * 0.01);
    return true;
}

// An IIR object control: kept in its uniform and set when it differs.
bool OverrideObject(void *data, LtIIRObject object, LtNat32 control, LtNat32 state, LtNat32 stateType,
                    LtNat32 target)
{
    LtData held{};
    if (LiIIRObjectGetControl(object, control, &held) != 0)
        return false;
    SetState(data, state, stateType, held.value.n32);
    if (held.value.n32 == target)
        return false;
    // Starting from a copy of what was read keeps the control's own data type; only the word
    // changes. A refused set answers false, so Postrender does not try to undo a change that never
    // took place.
    LtData value = held;
    value.value.n32 = target;
    return LiIIRObjectSetControl(object, control, &value) == 0;
}

// Each override saves a control, sets it and adds a bit to changed. The pass is chosen after the
// overrides, and the collected bits are stored last.
LtStatus Prerender(void *data)
{
    LtNat32 changed = 0;
    // Cleared before any return, so that after an early exit Postrender finds no bits of an
    // earlier render and writes back no stale values.
    SetState(data, kRestore, LtTypeBitfield, 0);
    // Back to method 0 on every render, ahead of the module check, so that a texture method chosen
    // by an earlier render does not stay on when this one does not ask for it.
    SetMethod(kMethodRenderer);
    if (!RlStModulePresent(kRlIIRModule))
        return 0;
    // The object that is current at this moment. Evaluate only tests the stored pointer for null,
    // as LiExecute is given the pass code alone.
    LtIIRObject object = LiIIRObjectGet();
    RlStSetStatePointer(data, kCurrentObject, object);
    if (!object) {
        // With the last object forgotten, the next one is judged by its own valid mark and not by
        // comparison with a pointer from before.
        RlStSetStatePointer(data, kPreviousObject, nullptr);
        return 0;
    }
    // With max ray bounces 5 and both separate limits at 3, the override gives reflections and
    // refractions a depth of 3, and without it they get 5. The object's own bounce control takes 5
    // either way.
    const bool overrideBounces = RlStFlag(data, kOverrideGlobalBounces);
    const LtNat32 bounces = RlStWord(data, kMaxRayBounces);
    // Without reflections the renderers still take a depth of 1.
    const bool reflections = RlStFlag(data, kReflections);
    // With reflections off the write is forced, so the bit is raised and the old value is written
    // back later even if the control already read 1.
    if (OverrideWord(data, kReflectionsControl, LtTypeNat32, kSavedReflections,
                     !reflections      ? 1
                     : overrideBounces ? RlStWord(data, kMaxReflections)
                                       : bounces,
                     !reflections))
        changed |= kBitReflections;
    // The general minimum also serves reflections and refractions unless the override is on. With
    // the default arguments the controls get 0.05; with the override on, the refraction default of
    // 0.05 percent becomes 0.0005.
    const double minRay = RlStReal(data, kMinRayContribution);
    const bool overrideContribution = RlStFlag(data, kOverrideGlobalContribution);
    if (OverrideContribution(data, kMinRayControl, kSavedMinRay, minRay))
        changed |= kBitMinRay;
    if (OverrideContribution(data, kMinReflectionControl, kSavedMinReflection,
                             overrideContribution ? RlStReal(data, kMinReflectionContribution) : minRay))
        changed |= kBitMinReflection;
    const double refraction = overrideContribution ? RlStReal(data, kMinRefractionContribution) : minRay;
    if (OverrideContribution(data, kMinRefractionControl, kSavedMinRefraction, refraction)) {
        // The second refraction control follows the first: it is set only when the first one
        // changes, and Postrender gives both the one saved value under the same bit.
        RlStSetControlReal(kMinRefractionSecondControl, refraction * 0.01);
        changed |= kBitMinRefraction;
    }
    LtNat32 word = 0;
    if (RlStFlag(data, kTransparency)) {
        const LtNat32 target = overrideBounces ? RlStWord(data, kMaxRefractions) : bounces;
        if (OverrideWord(data, kDepthBControl, LtTypeNat32, kSavedDepthB, target))
            changed |= kBitDepthB;
        if (OverrideWord(data, kDepthAControl, LtTypeNat32, kSavedDepthA, target))
            changed |= kBitDepthA;
    } else {
        // Transparency off: one level each and no shadow flags, for this
        // render only.
        if (OverrideWord(data, kDepthBControl, LtTypeNat32, kSavedDepthB, 1, true))
            changed |= kBitDepthB;
        if (OverrideWord(data, kDepthAControl, LtTypeNat32, kSavedDepthA, 1, true))
            changed |= kBitDepthA;
        if (RlStControlWord(kShadowFlagsControl, &word)) {
            SetState(data, kSavedShadowFlags, LtTypeBitfield, word);
            if (word != 0) {
                RlStSetControlWord(kShadowFlagsControl, LtTypeBitfield, 0);
                changed |= kBitShadowFlags;
            }
        }
    }
    if (OverrideWord(data, kTagShareControl, LtTypeBoolean, kSavedTagShare,
                     RlStFlag(data, kUseGeometryGroups) ? 1 : 0))
        changed |= kBitTagShare;
    if (OverrideWord(data, kContractControl, LtTypeBoolean, kSavedContract,
                     RlStFlag(data, kContractGeometry) ? 1 : 0))
        changed |= kBitContract;
    // This word steers more than the module's control: its bit 1 goes to the scene check below,
    // and its edit bits decide on the second pass in Evaluate.
    const LtNat32 flags = RlStWord(data, kRegenerateFlags);
    if (OverrideWord(data, kRegenerateFlagsControl, LtTypeBitfield, kSavedRegenerateFlags, flags))
        changed |= kBitRegenerateFlags;
    if (OverrideWord(data, kInitialProgressControl, LtTypeNat32, kSavedInitialProgress,
                     RlStWord(data, kInitialProgress)))
        changed |= kBitInitialProgress;
    if (OverrideWord(data, kProgressFrequencyControl, LtTypeNat32, kSavedProgressFrequency,
                     RlStWord(data, kProgressFrequency)))
        changed |= kBitProgressFrequency;
    if (OverrideWord(data, kInitialInterruptControl, LtTypeNat32, kSavedInitialInterrupt,
                     RlStWord(data, kInitialInterrupt)))
        changed |= kBitInitialInterrupt;
    if (OverrideWord(data, kInterruptFrequencyControl, LtTypeNat32, kSavedInterruptFrequency,
                     RlStWord(data, kInterruptFrequency)))
        changed |= kBitInterruptFrequency;
    if (OverrideObject(data, object, kObjectBounces, kSavedObjectBounces, LtTypeNat32, bounces))
        changed |= kBitObjectBounces;
    if (OverrideObject(data, object, kObjectNoTracing, kSavedObjectNoTracing, LtTypeBoolean,
                       RlStFlag(data, kIIRRayTracing) ? 0 : 1))
        changed |= kBitObjectNoTracing;
    if (OverrideObject(data, object, kObjectGroups, kSavedObjectGroups, LtTypeBoolean,
                       RlStFlag(data, kUseLightGroups) ? 1 : 0))
        changed |= kBitObjectGroups;
    if (OverrideObject(data, object, kObjectLimit, kSavedObjectLimit, LtTypeNat32,
                       RlStWord(data, kMemoryLimit)))
        changed |= kBitObjectLimit;

    // The pass: a regeneration, unless the object is the one this instance
    // last rendered, its regeneration was not interrupted and the settings
    // allow a cache rendering. An instance that has rendered no object yet
    // (the style of a copy of a view) takes an object whose last
    // regeneration finished as one it rendered: that cache is complete.
    LtNat32 pass = RlStFlag(data, kTransparency) ? kTransparentRegeneration : kRegeneration;
    // Read before the store below replaces it; otherwise a new object would compare equal to
    // itself and could go to a cache rendering without having been regenerated.
    const LtIIRObject previous = StateObject(data, kPreviousObject);
    // kInterrupted still tells of the previous render here, since Evaluate clears it only after
    // the pass has been chosen.
    if (!RlStStateWord(data, kAlwaysRegenerate) && !RlStStateWord(data, kInterrupted) &&
        (previous == object || (!previous && object->valid))) {
        const LtNat32 regenerate = RlStWord(data, kRegenerateCache);
        // Value 2 takes the cache without looking at the scene, as the test stops at its first
        // half. Value 0 takes it only when RlIIRSceneChanged answers 0. For the same object with
        // transparency on and value 0, a change found leaves pass 0x720005, and no change gives
        // 0x720004.
        if (regenerate == 2 || (regenerate == 0 && RlIIRSceneChanged(object, (flags & kViewOnly) != 0) == 0))
            pass = kCacheRendering;
    }
    SetState(data, kPass, kRlStTypeExecute, pass);
    // Postrender reaches the object through this uniform, so it must name the object whose
    // controls were overridden above. The next pre-render compares its own object with it.
    RlStSetStatePointer(data, kPreviousObject, object);

    LtStatus status = 0;
    // The texture method and the anti-alias mode are touched only while module 137 is present.
    if (RlStStateWord(data, kFullTracerPresent)) {
        if (RlStWord(data, kTextureQuality) == 1)
            SetMethod(kMethodTextures);
        LtData mode{};
        // A failed read raises no bit, and its status becomes the answer of the whole pre-render.
        status = LiControlGet(kAntiAliasControl, &mode);
        if (status != 0) {
            SetState(data, kSavedAntiAlias, LtTypeBitfield, 0);
        } else {
            SetState(data, kSavedAntiAlias, LtTypeBitfield, mode.value.n32);
            if (mode.value.n32 != kAntiAliasMode) {
                RlStSetControlWord(kAntiAliasControl, LtTypeBitfield, kAntiAliasMode);
                changed |= kBitAntiAlias;
            }
        }
    }
    // Reached on the failure path too: without these bits Postrender would leave the controls
    // overridden above as they are.
    SetState(data, kRestore, LtTypeBitfield, changed);
    return status;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    // Cleared first, so an early return leaves no interruption on record. Only a regeneration
    // raises it again; the status of a cache rendering does not.
    SetState(data, kInterrupted, LtTypeBoolean, 0);
    // Prerender chooses no pass without the module or a current object, and kPass could then still
    // hold the code of an earlier render.
    if (!RlStStateWord(data, kModulePresent) || !StateObject(data, kCurrentObject))
        return 0;
    const LtNat32 pass = RlStStateWord(data, kPass);
    LtStatus status = LiExecute(pass);
    const bool regeneration = pass == kRegeneration || pass == kTransparentRegeneration;
    // The interruption is tested as a bit within the status. That status is not 0, so it is also
    // reported as the render's status below.
    if (regeneration && (status & kRlIIRInterrupted))
        SetState(data, kInterrupted, LtTypeBoolean, 1);
    if (status != 0)
        RlInterfaceSetRenderStatus(status);
    if (status == 0 && !regeneration && RlStStateWord(data, kTwice)) {
        // Material-edit mode with bit 4 re-renders once more over the
        // whole scene.
        const LtNat32 flags = RlStWord(data, kRegenerateFlags);
        // Flags 7 become 1 for the second execution: the edit bits go and bit 1 stays. The control
        // is set back before the status is looked at, so a failed second pass does not leave the
        // reduced flags behind.
        RlStSetControlWord(kRegenerateFlagsControl, LtTypeBitfield, flags & ~kEditBits);
        status = LiExecute(pass);
        RlStSetControlWord(kRegenerateFlagsControl, LtTypeBitfield, flags);
        if (status != 0)
            RlInterfaceSetRenderStatus(status);
    }
    // The answer is 0 even after a failed pass; the failure travels through
    // RlInterfaceSetRenderStatus.
    return 0;
}

// Writes a saved word back only when its bit is set. The type has to be the one the override used
// for the same control.
LtStatus PutBackWord(void *data, LtNat32 changed, LtNat32 bit, LtNat32 code, LtNat32 type, LtNat32 state)
{
    return (changed & bit) ? RlStSetControlWord(code, type, RlStStateWord(data, state)) : 0;
}

LtStatus PutBackReal(void *data, LtNat32 changed, LtNat32 bit, LtNat32 code, LtNat32 state)
{
    return (changed & bit) ? RlStSetControlReal(code, RlStStateReal(data, state) * 0.01) : 0;
}

// Takes the saved value itself, read by the caller. The object comes from kPreviousObject, which
// Prerender set to the object it changed, so that object must still exist when the post-render
// runs.
LtStatus PutBackObject(void *data, LtNat32 changed, LtNat32 bit, LtNat32 control, LtNat32 type, LtNat32 value)
{
    if (!(changed & bit))
        return 0;
    LtData v = RlDataNat32(value, type);
    return LiIIRObjectSetControl(StateObject(data, kPreviousObject), control, &v);
}

// Only the object controls contribute to the answer; the statuses of the kit controls are dropped,
// and one failure does not stop the remaining settings from being put back.
LtStatus Postrender(void *data)
{
    const LtNat32 c = RlStStateWord(data, kRestore);
    PutBackWord(data, c, kBitReflections, kReflectionsControl, LtTypeNat32, kSavedReflections);
    PutBackWord(data, c, kBitDepthB, kDepthBControl, LtTypeNat32, kSavedDepthB);
    PutBackWord(data, c, kBitDepthA, kDepthAControl, LtTypeNat32, kSavedDepthA);
    PutBackWord(data, c, kBitContract, kContractControl, LtTypeBoolean, kSavedContract);
    PutBackReal(data, c, kBitMinRay, kMinRayControl, kSavedMinRay);
    PutBackReal(data, c, kBitMinReflection, kMinReflectionControl, kSavedMinReflection);
    PutBackReal(data, c, kBitMinRefraction, kMinRefractionControl, kSavedMinRefraction);
    PutBackReal(data, c, kBitMinRefraction, kMinRefractionSecondControl, kSavedMinRefraction);
    PutBackWord(data, c, kBitTagShare, kTagShareControl, LtTypeBoolean, kSavedTagShare);
    PutBackWord(data, c, kBitInitialProgress, kInitialProgressControl, LtTypeNat32, kSavedInitialProgress);
    PutBackWord(data, c, kBitProgressFrequency, kProgressFrequencyControl, LtTypeNat32,
                kSavedProgressFrequency);
    PutBackWord(data, c, kBitInitialInterrupt, kInitialInterruptControl, LtTypeNat32, kSavedInitialInterrupt);
    PutBackWord(data, c, kBitInterruptFrequency, kInterruptFrequencyControl, LtTypeNat32,
                kSavedInterruptFrequency);
    PutBackWord(data, c, kBitAntiAlias, kAntiAliasControl, LtTypeBitfield, kSavedAntiAlias);
    PutBackWord(data, c, kBitShadowFlags, kShadowFlagsControl, LtTypeBitfield, kSavedShadowFlags);
    PutBackWord(data, c, kBitRegenerateFlags, kRegenerateFlagsControl, LtTypeBitfield, kSavedRegenerateFlags);
    LtStatus status = 0;
    status |= PutBackObject(data, c, kBitObjectBounces, kObjectBounces, LtTypeNat32,
                            RlStStateWord(data, kSavedObjectBounces));
    status |= PutBackObject(data, c, kBitObjectLimit, kObjectLimit, LtTypeNat32,
                            RlStStateWord(data, kSavedObjectLimit));
    status |= PutBackObject(data, c, kBitObjectNoTracing, kObjectNoTracing, LtTypeBoolean,
                            RlStStateWord(data, kSavedObjectNoTracing));
    status |= PutBackObject(data, c, kBitObjectGroups, kObjectGroups, LtTypeBoolean,
                            RlStStateWord(data, kSavedObjectGroups));
    // With the bits cleared, a second call puts nothing back and cannot overwrite settings made in
    // the meantime.
    SetState(data, kRestore, LtTypeBitfield, 0);
    return status;
}

// Kept at namespace scope because the argument records point at these and hold no copy.
const RlStRange kCount = {0, 10000000, true, false}, kPercent = RlStBetween(0, 100);
// Regenerate cache 0 regenerates when the scene changed, 1 on each render, and 2 renders from the
// cache whenever this instance may use it. The mask 7 is kViewOnly and kEditBits together.
constexpr LtNat32 kRegenerateValues[] = {0, 1, 2}, kQualities[] = {0, 1}, kFlagMask[] = {7};

RlStArgument Flag(LtNat32 id, const char *name, LtNat32 fallback)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(fallback, LtTypeBoolean),
            .version = kRlVersion70};
}

// Bit 0x1 is set on every count and the caller's flags are added to it: max ray bounces passes 480
// and ends with 481, max reflections passes none and ends with 1.
RlStArgument Count(LtNat32 id, const char *name, LtNat32 fallback, LtNat32 flags = 0)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(fallback, LtTypeNat32),
            .flags = 0x1 | flags,
            .version = kRlVersion70,
            .limits = &kCount};
}

RlStArgument Percent(LtNat32 id, const char *name, double fallback)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .version = kRlVersion70,
            .limits = &kPercent};
}

// The fallback is fixed at 0, which for the regenerate cache means regenerating on change. The
// span only refers to the values, so the array behind it must outlive the record.
RlStArgument Listed(LtNat32 id, const char *name, LtNat32 type, std::span<const LtNat32> values)
{
    RlStArgument a = {.kind = RlStKind::Own,
                      .id = id,
                      .name = name,
                      .fallback = RlDataNat32(0, type),
                      .version = kRlVersion70};
    a.limitValues = values;
    return a;
}

} // namespace

// The functions handed over here work together through the instance's data alone: Prepare leaves
// booleans, Prerender the pass and the restore bits, Evaluate runs the pass, and Postrender uses
// up the bits.
LtStatus rls_IIR_interface(void)
{
    const RlStArgument arguments[] = {
        Flag(23, "transparency", 1),
        Flag(24, "reflections", 1),
        Listed(25, "regenerate cache", LtTypeEnum, kRegenerateValues),
        Count(26, "max ray bounces", 5, 480),
        Percent(27, "min ray contribution", 5.0),
        Flag(28, "IIR ray tracing", 1),
        Flag(29, "use light groups", 1),
        Flag(30, "use geometry groups", 1),
        Listed(31, "texture quality", LtTypeEnum, kQualities),
        Count(32, "IIR memory limit", 0, 208),
        Flag(33, "override global bounces", 0),
        Count(34, "max reflections", 3),
        Count(35, "max refractions", 3, 240),
        Flag(36, "override global contribution", 0),
        Percent(37, "min reflection ray contribution", 5.0),
        Percent(38, "min refraction ray contribution", 0.05),
        Count(39, "interrupt frequency", 5, 240),
        Count(40, "initial interrupt", 1),
        Count(41, "progress frequency", 20),
        Count(42, "initial progress", 1),
        Flag(43, "contract geometry", 1),
        Listed(44, "regenerate flags", LtTypeBitfield, kFlagMask),
        RlStInterfaceClassArgument(),
        RlStCapabilitiesArgument(),
    };
    // Types follow the uniform enum entry by entry: 10 to 13 are the three depths and the object
    // limit, 23 to 25 the contribution percentages.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", kRlStTypeExecute, 0x100}, {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeBitfield, 0x100},   {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},      {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},      {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},      {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},      {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeBitfield, 0x100},   {"Unnamed", LtTypeBitfield, 0x100},
        {"Unnamed", LtTypeBitfield, 0x100},
    };
    return RlStConstruct({
        .shaderClass = kRlStInterfaceClass,
        .name = "IIR",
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
