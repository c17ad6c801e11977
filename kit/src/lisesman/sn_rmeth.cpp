// Render-method slots: the interface a method id stands for and its
// options from the renderers' kit controls, capabilities, copies, moves
// and the stored form.
#include "sn_rmeth.h"

#include "LcTagIntShader.h"
#include "liobject.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_shade.h"
#include "sn_store.h"

// Turns a method id into a render-style interface shader, sets that shader's options from the kit
// controls, and keeps the result in a slot. Setting, copying and reading a slot by id go through
// RlRenderMethodCreateInterface, which picks a named interface and runs option groups on it. A
// slot owns either that shader or a style entity; with an entity, the shader field is a borrowed
// pointer that RlRenderMethodResolve fills in. RlRenderMethodClear relies on this split to decide
// what to destroy. A status with the value-2 bit set is a failure; other bits can accompany
// success.
LI_EXPORT LtShader LiInterfaceCreate(LtNat32 interfaceClass, const char *name);
LI_EXPORT LtStatus RlRenderStyleGetCapabilities(LtShader shader, LtNat32 *capabilities);
LI_EXPORT LtStatus LiShaderParameterEnquire(LtShader shader, const char *name, LtNat32 enquiry, LtData *out)
    __attribute__((weak));

namespace
{

// Both codes carry the value-2 bit (low bytes 0x12 and 0x06), so the tests of status & 2 see them
// as failures.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kRenderStyleInterface = 0x8C0001;
// Entity variables: what an entity resolves to, and a style's interface.
constexpr LtNat32 kResolvedVariable = 4, kStyleInterfaceVariable = 0x1100001;
// Copy mode of an owned style entity.
constexpr LtNat32 kCopyFlags = 4;
// The capability an interface reports when it oversamples by itself.
constexpr LtNat32 kOwnOversampling = 0x40;
// Stream object kind of the stored method word.
constexpr LtNat32 kMethodWordKind = 3;
// Parameter enquiry answering an argument's enumeration mask.
constexpr LtNat32 kEnumerationMaskEnquiry = 0x9B0005;
// The kit module whose controls feed the frame-rate arguments.
constexpr LtNat32 kFrameRateModule = 133;

// RlRenderMethodSetId and RlRenderMethodRead ask this first: such an id goes into vrPass and
// leaves the slot's method, shader and entity alone.
bool IsVrPass(LtNat32 id)
{
    return id == kRlRenderMethodVrPanorama || id == kRlRenderMethodVrObject;
}

// Answers plain 2, a failure, when the set call is absent, so callers that chain steps stop
// instead of calling through null.
LtStatus Set(LtShader s, const char *name, LtNat32 type, LtNat32 value)
{
    if (!LiShaderSetArg)
        return 2;
    LtData d = RlDataNat32(value, type);
    return LiShaderSetArg(s, name, &d);
}

LtStatus SetBool(LtShader s, const char *name, bool value)
{
    return Set(s, name, LtTypeBoolean, value ? 1 : 0);
}

LtStatus SetEnum(LtShader s, const char *name, LtNat32 value)
{
    return Set(s, name, LtTypeEnum, value);
}

// Sets the arguments in order while the earlier ones succeeded.
struct Steps
{
    LtShader shader;
    LtStatus status = 0;
    Steps &Bool(const char *name, bool value)
    {
        // Bits other than the value-2 one are collected but do not stop the chain.
        if (!(status & 2))
            status |= SetBool(shader, name, value);
        return *this;
    }
    Steps &Enum(const char *name, LtNat32 value)
    {
        if (!(status & 2))
            status |= SetEnum(shader, name, value);
        return *this;
    }
};

// Any nonzero answer counts as unreadable here, not just the value-2 bit. The output is emptied
// first, so a reused LtData carries nothing over from the control read before it.
bool Control(LtNat32 code, LtData *out)
{
    *out = LtData{};
    return LiControlGet(code, out) == 0;
}

// Float and double values are held as doubles; only the single type holds
// a float.
double Real(const LtData &d)
{
    if (d.type == LtTypeSingle)
        return d.value.single;
    if (d.type == LtTypeFloat || d.type == LtTypeDouble)
        return d.value.d;
    // Types other than the three floating ones are read as an unsigned 32-bit number.
    return static_cast<double>(d.value.n32);
}

// Word compares and copies the raw 32 bits and ignores the scale; Real goes through double and
// applies it.
enum class Kind
{
    Word,
    Real
};

// One copy of a kit control into an argument: only when both can be read
// and they differ. false when a read or the set fails (later steps of the
// group then do not run); a step that is skipped because the values agree
// succeeds.
bool CopyOption(LtShader s, LtNat32 control, const char *name, Kind kind, double scale, LtStatus *status)
{
    LtData value{}, current{};
    // A failed read returns false without touching the status, so a group that stops here hands
    // back just the bits of the sets it made before.
    if (!Control(control, &value) || !LiShaderGetArg || LiShaderGetArg(s, name, &current) != 0)
        return false;
    // Starting from the argument's current value keeps its type, so the shader gets back the type
    // it reported even when the control is held in another one.
    LtData wanted = current;
    bool differ = false;
    if (kind == Kind::Real) {
        // With scale 100, a control of 0.25 is compared with, and stored as, 25.0 in the argument.
        const double v = Real(value) * scale;
        differ = v != Real(current);
        if (current.type == LtTypeSingle)
            wanted.value.single = static_cast<float>(v);
        else
            wanted.value.d = v;
    } else {
        differ = value.value.n32 != current.value.n32;
        wanted.value.n32 = value.value.n32;
    }
    if (!differ)
        return true;
    const LtStatus set = LiShaderSetArg ? LiShaderSetArg(s, name, &wanted) : 2;
    *status |= set;
    return !(set & 2);
}

// Maps the control to an on/off argument plus a quality: 0 turns transparency off and leaves the
// quality alone, 2 gives quality 1, 3 and 5 give 2, and other values such as 1 or 4 give 0.
void RealTimeTransparency(LtShader s, LtNat32 v)
{
    if (v == 0) {
        SetBool(s, "transparency", false);
        return;
    }
    SetBool(s, "transparency", true);
    SetEnum(s, "transparency quality", v == 2 ? 1 : (v == 3 || v == 5) ? 2 : 0);
}

// 0 gives 0, 2 gives 2, 3 and 5 give 3; everything else, 1 and 4 included, gives 1.
LtNat32 ColourQuality(LtNat32 v)
{
    return v == 0 ? 0 : v == 2 ? 2 : (v == 3 || v == 5) ? 3 : 1;
}

// 1 gives 1, 2 and 4 give 2; 0, 3 and unknown values fall to 0.
LtNat32 BackgroundQuality(LtNat32 v)
{
    return v == 1 ? 1 : (v == 2 || v == 4) ? 2 : 0;
}

// One less than the control for 1 and 2; any other value, 0 included, gives the highest setting,
// 2.
LtNat32 FacetingQuality(LtNat32 v)
{
    return v == 1 ? 0 : v == 2 ? 1 : 2;
}

// The frame-rate arguments of the real-time methods, when the module
// whose controls feed them is there.
void FrameRate(LtShader s, bool guaranteeFromControl)
{
    // Zero means the module is initialised; otherwise both arguments keep what they had.
    if (LiModuleIsInitialised(kFrameRateModule, 0) != 0)
        return;
    LtData d{};
    // The caller passes false when the method id itself has already decided the guarantee, so that
    // the control does not override it.
    if (guaranteeFromControl && Control(0x850001, &d))
        SetBool(s, "guarantee frame rate", d.value.n32 != 0);
    // The control's LtData is handed on unchanged, with its own type.
    if (Control(0x850003, &d) && LiShaderSetArg)
        LiShaderSetArg(s, "frame rate", &d);
}

// The hidden-line options: each step only while the earlier succeeded.
LtStatus HiddenLineOptions(LtShader s)
{
    LtData d{};
    LtStatus status = 0;
    // Moves one control into one argument. With complement the bits are inverted and cut to those
    // the argument allows; with a mask the value becomes 0 or 1; with neither it is copied as it
    // is. An unreadable control counts as a failure and stops the later steps, unlike in
    // CopyOption, where it leaves the status alone.
    auto copy = [&](LtNat32 control, const char *name, LtNat32 type, LtNat32 mask, bool complement) {
        if (status & 2)
            return;
        if (!Control(control, &d)) {
            status |= 2;
            return;
        }
        LtNat32 v = d.value.n32;
        if (complement) {
            v = ~v;
            LtData enumeration{};
            // The enquiry answers the argument's allowed bits, or a pointer
            // to them.
            LtNat32 allowed = 0;
            // The enquiry is a weak symbol and may be null. Without an answer allowed stays 0 and
            // the inverted word is passed uncut.
            if (LiShaderParameterEnquire &&
                LiShaderParameterEnquire(s, name, kEnumerationMaskEnquiry, &enumeration) == 0)
                allowed =
                    enumeration.type == LtTypeGenericPtr
                        ? (enumeration.value.ptr ? *static_cast<const LtNat32 *>(enumeration.value.ptr) : 0)
                        : enumeration.value.n32;
            // For example a control of 0x3 inverts to 0xFFFFFFFC, and with allowed bits 0xF the
            // argument receives 0xC.
            if (allowed != 0)
                v &= allowed;
        } else if (mask) {
            // A mask of 0x400000 turns 0x400005 into 1 and 0x5 into 0, which suits a boolean
            // argument.
            v = (v & mask) != 0;
        }
        status |= Set(s, name, type, v);
    };
    copy(0x190006, "show intersections", LtTypeBoolean, 0, false);
    copy(0x190002, "visible edges", LtTypeBitfield, 0, false);
    copy(0x19001A, "exclude marked edges", LtTypeBoolean, 0x400000, false);
    // Reads the same control as the marked-edge step above, this time as a whole inverted word.
    copy(0x190001, "ignore edges", LtTypeBitfield, 0, true);
    if (!(status & 2))
        status |= SetBool(s, "show all edges", false);
    return status;
}

LtShader Made(const char *name)
{
    return LiInterfaceCreate(kRenderStyleInterface, name);
}

// Accepts null, so a slot whose id has no interface can be cleared like any other.
void DestroyShader(LtShader s)
{
    if (s && LiShaderDestroy)
        LiShaderDestroy(s);
}

} // namespace

LtStatus RlRenderMethodApplyKitOptions(LtShader s)
{
    if (!s)
        return kRefused;
    LtStatus status = 0;
    LtNat32 capabilities = 0;
    // An interface that cannot report its capabilities is treated as not oversampling by itself,
    // so it still gets the kit's level.
    const bool ownOversampling =
        RlRenderStyleGetCapabilities(s, &capabilities) == 0 && (capabilities & kOwnOversampling);
    // CopyOption is not called at all for an interface with its own oversampling; the remaining
    // options still follow.
    if (!ownOversampling && !CopyOption(s, 0xC000E, "oversampling level", Kind::Word, 1, &status))
        return status;
    if (!CopyOption(s, 0x2000B, "contract geometry", Kind::Word, 1, &status))
        return status;
    if (!CopyOption(s, 0xC0014, "min ray contribution", Kind::Real, 100.0, &status))
        return status;
    // The last step's result is not tested because nothing comes after it; a failed set is still
    // recorded in the status.
    CopyOption(s, 0xC0013, "max ray bounces", Kind::Word, 1, &status);
    return status;
}

LtStatus RlRenderMethodApplyIIROptions(LtShader s)
{
    if (!s)
        return kRefused;
    LtStatus status = 0;
    static const struct
    {
        LtNat32 control;
        const char *name;
    } kOptions[] = {{0x2000A, "use geometry groups"}, {0x720064, "regenerate flags"},
                    {0x720003, "initial progress"},   {0x720004, "progress frequency"},
                    {0x720001, "initial interrupt"},  {0x720002, "interrupt frequency"}};
    // The table order is the order of setting; the first option that cannot be read or set ends
    // the loop.
    for (const auto &o : kOptions)
        if (!CopyOption(s, o.control, o.name, Kind::Word, 1, &status))
            break;
    return status;
}

LtStatus RlRenderMethodApplyRealTimeOptions(LtShader s)
{
    if (!s)
        return kRefused;
    // The options here are independent: a control that cannot be read leaves its argument as it
    // was and the next one is still tried. The answer is 0 whatever the sets returned.
    LtData d{};
    if (Control(0x6F000C, &d) && LiShaderSetArg)
        LiShaderSetArg(s, "textures", &d);
    if (Control(0x6F0007, &d))
        SetEnum(s, "texture quality", d.value.n32 == 1 ? 0 : 1);
    if (Control(0x6F0006, &d))
        RealTimeTransparency(s, d.value.n32);
    if (Control(0x6F0005, &d))
        SetEnum(s, "colour quality", ColourQuality(d.value.n32));
    if (Control(0x6F0010, &d))
        SetEnum(s, "background quality", BackgroundQuality(d.value.n32));
    if (Control(0x6F0003, &d))
        SetEnum(s, "faceting quality", FacetingQuality(d.value.n32));
    if (Control(0x6F0001, &d)) {
        // One control drives two flags: 1 sets both, 2 just the memory saving, 3 just the
        // precompiling, and other values clear both.
        const LtNat32 v = d.value.n32;
        SetBool(s, "precompile geometry", v == 3 || v == 1);
        SetBool(s, "save model memory", v == 2 || v == 1);
    }
    return 0;
}

// Makes the interface by name and then sets its options. Option failures are not reported: a
// shader that was made is returned even if some arguments kept their defaults. An id without a
// case, such as 0 or the entity marker, yields null. The caller owns the result.
LtShader RlRenderMethodCreateInterface(LtNat32 id)
{
    LtShader s = nullptr;
    switch (id) {
    case 0xA0001:
        if ((s = Made("vector")))
            SetBool(s, "show all edges", true);
        break;
    case 0x190001:
        if ((s = Made("vector")))
            HiddenLineOptions(s);
        break;
    case 0xC0001:
        if ((s = Made("simple shaded")))
            SetBool(s, "use smoothing", false);
        break;
    case 0xC0002:
    case 0xC0003:
        if ((s = Made("simple shaded")))
            Steps{s}.Bool("use smoothing", true).Enum("smoothing effect", id == 0xC0003 ? 1 : 0);
        break;
    case 0x170001:
    case 0x200004:
    case 0x880001:
        if ((s = Made("photorealistic"))) {
            Steps{s}.Bool("anti aliasing", false).Bool("transparency", true).Bool("reflections", true);
            // The fixed arguments go in first; the kit group then sets different ones, so neither
            // undoes the other.
            RlRenderMethodApplyKitOptions(s);
        }
        break;
    case 0x170002:
    case 0x200002:
        if ((s = Made("photorealistic"))) {
            Steps{s}
                .Bool("transparency", true)
                .Bool("reflections", true)
                .Bool("anti aliasing", true)
                .Bool("anti alias edges", true)
                .Enum("texture quality", 1);
            RlRenderMethodApplyKitOptions(s);
        }
        break;
    case 0x170003:
    case 0x890001:
        if ((s = Made("photorealistic")))
            Steps{s}
                .Bool("transparency", true)
                .Bool("reflections", true)
                .Bool("anti aliasing", true)
                .Bool("anti alias edges", true)
                .Bool("anti alias shadows", true);
        break;
    case 0x200001:
        if ((s = Made("photorealistic"))) {
            Steps{s}.Bool("transparency", false).Bool("anti aliasing", false).Bool("reflections", true);
            RlRenderMethodApplyKitOptions(s);
        }
        break;
    case 0x170004:
    case 0x170005:
        if ((s = Made("real time shaded"))) {
            RlRenderMethodApplyRealTimeOptions(s);
            // Set from the id: 0x170005 guarantees the rate, 0x170004 does not. FrameRate is then
            // called with false so that this choice stands.
            SetBool(s, "guarantee frame rate", id == 0x170005);
            FrameRate(s, false);
        }
        break;
    case 0x6F0001:
        if ((s = Made("real time shaded"))) {
            RlRenderMethodApplyRealTimeOptions(s);
            FrameRate(s, true);
        }
        break;
    case 0x720001:
    case 0x720005:
    case 0x720006:
        if ((s = Made("IIR"))) {
            // 0x720001 is the one id of the three without transparency.
            Steps{s}.Bool("transparency", id != 0x720001).Bool("reflections", true);
            RlRenderMethodApplyKitOptions(s);
            RlRenderMethodApplyIIROptions(s);
        }
        break;
    default:
        break;
    }
    return s;
}

LtStatus RlRenderMethodInitialise(RlRenderMethodSlot *slot)
{
    if (!slot)
        return kRefused;
    *slot = RlRenderMethodSlot{};
    return 0;
}

LtStatus RlRenderMethodHandleInitialise(void **handle)
{
    if (!handle)
        return kRefused;
    *handle = nullptr;
    return 0;
}

// Releases what the slot owns and leaves it empty. The status comes from destroying the entity and
// is 0 when there was none; the fields are reset even if that fails.
LtStatus RlRenderMethodClear(RlRenderMethodSlot *slot)
{
    if (!slot)
        return kRefused;
    LtStatus status = 0;
    slot->id = 0;
    slot->vrPass = 0;
    // With an entity the shader belongs to the style it was fetched from, so destroying the entity
    // is enough; without one the shader was made for this slot and must be destroyed here.
    if (slot->entity)
        status = RlEntityDestroy(slot->entity, 0);
    else
        DestroyShader(slot->shader);
    slot->entity = nullptr;
    slot->shader = nullptr;
    return status;
}

LtStatus RlRenderMethodSetId(RlRenderMethodSlot *slot, LtNat32 id)
{
    if (!slot)
        return kRefused;
    // Returns before the clear, so the pass is laid over the current method. Setting an ordinary
    // id afterwards clears it again, so the method has to be set first and the pass second.
    if (IsVrPass(id)) {
        slot->vrPass = id;
        return 0;
    }
    RlRenderMethodClear(slot);
    slot->id = id;
    // An id without an interface is still kept and still answers 0; the slot then has a null
    // shader, and RlRenderMethodResolve reports 2 for it.
    slot->shader = RlRenderMethodCreateInterface(id);
    return 0;
}

LtStatus RlRenderMethodSetEntity(RlRenderMethodSlot *slot, LtEntity entity)
{
    if (!slot)
        return kRefused;
    // The entity the slot holds already stays; anything else it owned goes.
    if (entity && slot->entity == entity) {
        // Forgetting the pointers first keeps the clear below from destroying the entity that is
        // about to be stored again; the id and the VR pass are reset all the same.
        slot->entity = nullptr;
        slot->shader = nullptr;
    }
    RlRenderMethodClear(slot);
    // The slot now owns the entity. Null is accepted and just leaves the slot empty.
    slot->entity = entity;
    return 0;
}

LtStatus RlRenderMethodCopy(RlRenderMethodSlot *to, RlRenderMethodSlot *from)
{
    if (!to || !from)
        return kRefused;
    // Without this check the clear below would destroy the source itself.
    if (to == from)
        return 0;
    // What the destination held is released first: overwriting it would
    // lose an owned entity or interface shader.
    RlRenderMethodClear(to);
    if (from->entity) {
        // If the entity cannot be copied the destination stays empty, since its old contents are
        // already gone.
        if (!(to->entity = RlEntityCopy(from->entity, nullptr, kCopyFlags)))
            return kNoMemory;
        return 0;
    }
    to->id = from->id;
    // The shader is made anew rather than duplicated, so its options follow the controls as they
    // are now and not the source's arguments.
    to->shader = RlRenderMethodCreateInterface(from->id);
    return 0;
}

LtStatus RlRenderMethodMove(RlRenderMethodSlot *from, RlRenderMethodSlot *to)
{
    // The destination is overwritten without being released, so it must not own anything;
    // RlRenderMethodReplace is the form for a slot in use. Emptying the source leaves a single
    // owner.
    if (!from || !to)
        return kRefused;
    if (from == to)
        return 0;
    *to = *from;
    *from = RlRenderMethodSlot{};
    return 0;
}

LtStatus RlRenderMethodReplace(RlRenderMethodSlot *slot, RlRenderMethodSlot *other)
{
    if (!slot || !other)
        return kRefused;
    // Replacing a slot by itself must stop here, or the clear would release the contents before
    // they are copied.
    if (slot == other)
        return 0;
    RlRenderMethodClear(slot);
    *slot = *other;
    *other = RlRenderMethodSlot{};
    return 0;
}

// Makes the shader field usable. An id slot already has its shader or fails with 2; an entity slot
// goes from the entity to its style and from the style to the interface. On failure the field
// keeps its earlier value, so callers must test the status before using it.
LtStatus RlRenderMethodResolve(RlRenderMethodSlot *slot)
{
    if (!slot)
        return kRefused;
    if (!slot->entity)
        return slot->shader ? 0 : 2;
    LtData d{};
    LtStatus status = RlEntityGetVariable(slot->entity, kResolvedVariable, &d);
    if (status & 2)
        return status;
    auto *style = static_cast<LtEntity>(d.value.ptr);
    if (!style)
        return 2;
    status = RlEntityGetVariable(style, kStyleInterfaceVariable, &d);
    if (status & 2)
        return status;
    slot->shader = static_cast<LtShader>(d.value.ptr);
    return 0;
}

LtEntity RlRenderMethodGetStyleEntity(RlRenderMethodSlot *slot)
{
    if (!slot || !slot->entity)
        return nullptr;
    LtData d{};
    if (RlEntityGetVariable(slot->entity, kResolvedVariable, &d) & 2)
        return nullptr;
    return static_cast<LtEntity>(d.value.ptr);
}

LtStatus RlRenderMethodGetAllCapabilities(RlRenderMethodSlot *slot, LtNat32 *capabilities)
{
    if (!capabilities)
        return kRefused;
    *capabilities = 0;
    LtStatus status = RlRenderMethodResolve(slot);
    // The QuickTime VR pass and the scene-output pass are the slot's own:
    // they count whether or not an interface stands behind the method (the
    // scene-output pass has none).
    const bool ownBits = slot && (slot->vrPass || slot->id == kRlRenderMethodSceneOutput);
    if ((status & 2) && !ownBits)
        return status;
    LtNat32 bits = 0;
    // The resolve status is tested before the shader is used, because after a failure the field
    // may be null or out of date. An interface reporting 0x41 under a VR pass ends as 0xC1; a
    // scene-output slot with no interface ends as 0x100.
    if (!(status & 2) && !(RlRenderStyleGetCapabilities(slot->shader, &bits) & 2))
        *capabilities = bits;
    if (slot->vrPass)
        *capabilities |= kRlRenderMethodVrCapability;
    else if (slot->id == kRlRenderMethodSceneOutput)
        *capabilities |= kRlRenderMethodSceneCapability;
    return 0;
}

LtNat32 RlRenderMethodGetCapabilities(RlRenderMethodSlot *slot, LtNat32 mask)
{
    LtNat32 bits = 0;
    // A failure reads as no capabilities, so callers can test the result directly.
    if (!slot || (RlRenderMethodGetAllCapabilities(slot, &bits) & 2))
        return 0;
    return bits & mask;
}

int RlRenderMethodDiffers(RlRenderMethodSlot *a, RlRenderMethodSlot *b)
{
    if (!a || !b)
        return 1;
    // Slots are compared as they stand, without resolving, so an entity slot takes part with the
    // shader from its last resolve. The ids count just when neither slot has a shader.
    if (a->shader || b->shader)
        return RlShaderEqual(a->shader, b->shader) ? 0 : 1;
    return a->id != b->id ? 1 : 0;
}

LtStatus RlRenderMethodWrite(RlRenderMethodSlot *slot, void *stream)
{
    if (!slot)
        return kRefused;
    auto *s = static_cast<RlObjectStream *>(stream);
    if (slot->entity) {
        // The marker id goes first and the entity reference after it; RlRenderMethodRead depends
        // on that order to know that a reference follows.
        LtNat32 id = kRlRenderMethodEntityId;
        LtStatus status = LiDataObjectWrite(kMethodWordKind, &id, s);
        return status | RlEntityRefWrite(slot->entity, stream);
    }
    LtNat32 id = slot->id;
    return LiDataObjectWrite(kMethodWordKind, &id, s);
}

LtStatus RlRenderMethodRead(RlRenderMethodSlot *slot, void *stream)
{
    if (!slot)
        return kRefused;
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 id = 0;
    LtStatus status = LiDataObjectRead(kMethodWordKind, &id, s);
    if (status & 2)
        return status;
    // As in RlRenderMethodSetId, a stored pass is added to the slot without clearing its method.
    if (IsVrPass(id)) {
        slot->vrPass = id;
        return status;
    }
    if (id != kRlRenderMethodEntityId) {
        RlRenderMethodClear(slot);
        slot->id = id;
        slot->shader = RlRenderMethodCreateInterface(id);
        return status;
    }
    // The entity is read before the slot lets go of what it held, so a
    // failed read leaves the slot as it was.
    LtEntity style = nullptr;
    LtStatus read = RlEntityRefRead(&style, stream);
    if (read & 2) {
        // A failed read can still have handed back an entity, which no one else would release.
        if (style)
            RlEntityDestroy(style, 1);
        return read;
    }
    RlRenderMethodClear(slot);
    slot->entity = style;
    return status | read;
}
