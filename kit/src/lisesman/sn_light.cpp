// Light-studio and light entities: their class registration, records,
// variables, actions, the studio transform baked into the lights'
// arguments, the geometry of a light in studio or world space, and both
// stored forms. Shader descriptions, child lists, orientations, transforms
// and light primitives belong to neighbouring modules, reached through
// their functions when those are linked in; a step whose service is
// missing answers a failure and changes nothing.
#include "sn_light.h"
#include "sn_lprim.h"

#include "LcElementFrame.h"
#include "LcUnknownElement.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liitface.h"
#include "lishaddb.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_sess.h"
#include "sn_shade.h"
#include "sn_shidx.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_notfy.h"
#include "sn_store.h"
#include "sn_thumb.h"
#include "sn_utils.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include <cmath>
#include <cstring>
#include <new>

// The code word carries the tag number in its low bits and may have a flag such as kByPointer
// or-ed in. The value has to be of the kind that tag writes: a matrix tag gets 16 doubles, the
// directory tag an entity list, the shader description tag a description.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

// The views module, there when it is linked in: looking through a light
// makes a pinhole view, placing one reads it back.
LI_EXPORT _LtView *LiViewCreate();
// LookThrough destroys the view it makes itself. The view PlaceAtView reads from a view entity is
// not destroyed here.
LI_EXPORT LtStatus LiViewDestroy(_LtView *view);
LI_EXPORT LtStatus LiViewGetParameter(_LtView *view, LtNat32 parameter, LtData *value);
LI_EXPORT LtStatus LiViewGetPinhole(_LtView *view, double *eye, double *at, double *up, LtNat32 *projection,
                                    double *fieldOfView);
LI_EXPORT LtStatus LiViewSetPinhole(_LtView *view, const double *eye, const double *at, const double *up,
                                    LtNat32 projection, double fieldOfView);

namespace
{

// Failure is bit 2 of a status, which is why callers test status & 2 and may or several statuses
// together. All three values carry it: 0x12 and 0x06 both contain 2, and kUnknown is the bare bit,
// meaning the code is not handled.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kUnknown = 2;
// These bits travel inside a variable or action code and have to be masked off before the code is
// compared. For example 0x718008 splits into the question bit 0x10000 and the variable 0x708008.
constexpr LtNat32 kAsk = 0x10000, kReadOnly = 0x20000, kJournalled = 0x40000, kCallFlags = 0xF0000;
constexpr LtNat32 kStudioClass = 6, kLightClass = 7;
constexpr LtNat32 kStudioTag = 0x170017, kLightTag = 0x170016, kShaderDescTag = 0x170065,
                  kDirectoryTag = 0x17006D, kOrientationTag = 0x170073, kMatrixTag = 97, kImageTag = 18;
// Or-ed onto a tag number when the value is to be written by pointer, as the studio's preview
// image is.
constexpr LtNat32 kByPointer = 0x1000000;
// The same number as kBodyType below, but a separate use: this one names the form of a shader
// argument query, the other is the type whose version is asked of an object stream.
constexpr LtNat32 kQueryValue = 0x170002;
constexpr LtNat32 kStudioInterface = 0x8C0007;
constexpr LtNat32 kBodyType = 0x170002;
// Below this intensity scale a studio scales its lights to nothing.
constexpr double kSmallestScale = 0.01;
// Shorter vectors are not renormalised and directions are refused.
constexpr double kTinyVector = 1e-10, kTinyDirection = 0.00001;
// Geometry flags.
constexpr LtNat32 kWorld = 0x10000, kPosition = 0x20000, kTarget = 0x40000, kUnit = 0x80000;
// Destroy flags for a record made in part.
constexpr LtNat32 kPartlyMade = 0x40000001;

// The studio whose own settings this thread is changing. Working out its
// placement can update the session tree (the session's view gives the
// bounds), and that update would have the studio's instance hand back the
// settings from before the change, which reach the instance only once the
// change mirrors them at its end: the studio takes no hand-over meanwhile.
thread_local RlLightStudioRecord *g_changing = nullptr;

// A scope guard: for its lifetime RlLightStudioSetData ignores hand-overs for this record on this
// thread. It has to stay alive until the settings have been mirrored, so its users declare it
// ahead of their first change and return the result of Mirror while it still stands.
struct ChangingStudio
{
    // The studio marked before is remembered and put back at the end, so a change of one studio
    // nested in a change of another leaves the outer one still marked.
    explicit ChangingStudio(RlLightStudioRecord *r) : previous(g_changing) { g_changing = r; }
    ~ChangingStudio() { g_changing = previous; }
    // A copy would put the previous studio back a second time, possibly in the middle of another
    // change.
    ChangingStudio(const ChangingStudio &) = delete;
    ChangingStudio &operator=(const ChangingStudio &) = delete;
    RlLightStudioRecord *previous;
};

// The state shared by both classes, made by RlLightClassInitialise and deleted by
// RlLightClassTerminate. The two free lists belong to the entity classes once those exist, so
// deleting this record does not destroy them.
struct ClassData
{
    RlFreeList *studios = nullptr;
    RlFreeList *lights = nullptr;
    _LtEntityClass *studioClass = nullptr;
    _LtEntityClass *lightClass = nullptr;
    _LtEntityMask *lightMask = nullptr;
    _LtEntityMask *studioMask = nullptr;
    _LtEntityMask *listMask = nullptr;
    LtEntity defaultStudio = nullptr;
    // Nonzero when module 136 did not report itself initialised as the class started.
    int rayTraceAbsent = 0;
};
// Null before the class is initialised and after it terminates. The allocators refuse without it,
// and the free functions then skip handing blocks back to lists that no longer exist.
ClassData *g_light = nullptr;

// The whole value is zeroed first, so the bytes beyond the 32-bit number are defined whatever type
// the receiver reads it as.
LtData Word(LtNat32 type, LtNat32 value)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return d;
}

// Also used with LtTypeFloat: a float value travels in the double member too, as the spot light's
// field of view and the archived intensity scale do.
LtData Real(LtNat32 type, double value)
{
    LtData d{};
    d.type = type;
    d.value.d = value;
    return d;
}

LtData Triple(LtNat32 type, const double *v)
{
    LtData d{};
    d.type = type;
    std::memcpy(d.value.v, v, 3 * sizeof(double));
    return d;
}

// Returns the refusal itself, so a setter can trace and leave in one statement. A null value is
// reported as type 0.
LtStatus BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? value->type : 0u, expected, code);
    return kRefused;
}

// ---- Records ----------------------------------------------------------------

RlLightStudioRecord *StudioNew()
{
    if (!g_light)
        return nullptr;
    // A null answer means either that the class is not running or that memory ran out, and the
    // callers treat both alike.
    auto *r = static_cast<RlLightStudioRecord *>(LiFreeListAllocate(g_light->studios));
    if (!r)
        return nullptr;
    // Zeroing comes before the orientation is initialised and the defaults are set. It leaves the
    // description, list, transforms, preview and kept content null, which is what lets
    // StudioRelease and StudioFree run on a record that is only partly filled.
    std::memset(r, 0, sizeof *r);
    // A studio is placed in the view's frame and sized by the bounds'
    // extents along each axis.
    RlOrientationInitialise(&r->orientation, 3, 3);
    // These defaults are what a stored studio keeps for settings its stored form lacks: resolution
    // 256, a scale of 1 and usage 7.
    r->shadowResolution = 256;
    r->intensityScale = 1.0;
    r->usage = 7;
    return r;
}

// The record takes over the description on success. When none can be made the description is still
// the caller's, and the callers here then destroy it themselves.
RlLightRecord *LightNew(LtShaderDesc description)
{
    if (!g_light)
        return nullptr;
    auto *r = static_cast<RlLightRecord *>(LiFreeListAllocate(g_light->lights));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    r->description = description;
    r->usage = 7;
    return r;
}

// Takes the pointer by reference and clears it, so a second call on the same field does nothing.
void DestroyTransform(LtTransform &t)
{
    if (t)
        LiTransformDestroy(t);
    t = nullptr;
}

// Null stands both for no transform and for a copy that failed. StudioCopy tells the two apart by
// looking at the source's field again.
LtTransform CopyTransform(LtTransform t)
{
    return t ? LiTransformCopy(t) : nullptr;
}

// The parts of a stored form this kit does not know, kept for writing back.
void ReleaseKept(void *&kept)
{
    if (kept)
        RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(kept));
    kept = nullptr;
}

// Storing frees what was kept before and takes over the pointer handed in. Asking only lends the
// pointer: the record stays its owner and frees it when the record goes.
LtStatus ExchangeKept(void *&kept, int store, LcUnknownElement **io)
{
    if (!io)
        return 0;
    if (store) {
        ReleaseKept(kept);
        kept = *io;
    } else {
        *io = static_cast<LcUnknownElement *>(kept);
    }
    return 0;
}

// Frees what a studio record holds beyond its description and list.
void StudioRelease(RlLightStudioRecord *r)
{
    // The references go before the group they refer to. Here and below, the test of a function's
    // own name asks whether the module that holds it is linked in.
    if (r->groupReferences && LiLightGroupReferenceDestroy)
        LiLightGroupReferenceDestroy(r->groupReferences, 0);
    if (r->group && LiLightGroupDestroy)
        LiLightGroupDestroy(r->group);
    DestroyTransform(r->baked);
    DestroyTransform(r->layout);
    if (r->preview)
        LiImageDestroy(r->preview);
    ReleaseKept(r->archiveObject);
    RlOrientationRelease(&r->orientation);
    // Sessions end after the class: by then the class's free list has gone
    // with the class record, and the record's block with it.
    if (g_light)
        LiFreeListDeallocate(g_light->studios, r);
}

// The entity is not used, so records that never became an entity are freed by passing null for it.
// If destroying the description or the list reports a failure, the record and its list pointer are
// kept and the status returned; otherwise StudioRelease takes the rest.
LtStatus StudioFree(LtEntity, void *data, LtNat32 flags)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    if (!r)
        return 0;
    LtStatus status = 0;
    if (r->description && RlShaderDescDestroy)
        status |= RlShaderDescDestroy(r->description, flags);
    r->description = nullptr;
    if (r->lights)
        status |= RlEntityListDestroy(r->lights, flags);
    if (status & 2)
        return status;
    r->lights = nullptr;
    StudioRelease(r);
    return status;
}

// Points a studio's settings instance at the studio's record, so that the
// instance's prepare (at every update of the studio) hands the settings to
// this studio and no other.
LtStatus TellInstance(LtShaderDesc d, RlLightStudioRecord *r)
{
    // A missing description or service is no failure: the studio then has no settings instance and
    // works from its record alone.
    if (!d || !RlShaderDescSetInterfaceData)
        return 0;
    return RlShaderDescSetInterfaceData(d, r);
}

// Gives a new studio record its settings instance, the interface shader
// "light studio" in a description of its own. Without the descriptions or
// the interface the studio has none and answers 0.
LtStatus Describe(RlLightStudioRecord *r)
{
    if (!RlShaderDescCreate)
        return 0;
    LtShader shader = LiInterfaceCreate(kStudioInterface, "light studio");
    if (!shader)
        return 0;
    // Until the description exists the shader belongs to this function and is destroyed by hand.
    // Afterwards it goes with the description, so the later failure path destroys the description
    // and nothing else.
    LtShaderDesc d = RlShaderDescCreate(shader, RlShaderGetIndex(shader));
    if (!d) {
        LiShaderDestroy(shader);
        return kNoMemory;
    }
    if (LtStatus status = TellInstance(d, r); status & 2) {
        RlShaderDescDestroy(d, kPartlyMade);
        return status;
    }
    // Set last, so a failed call leaves the record without a description and the caller may drop
    // it with StudioRelease.
    r->description = d;
    return 0;
}

// Tells the renderer an object it prepared changed or goes away.
void TellRenderer(void *object, LtNat32 code)
{
    // The object is passed by address, so this has to be called while it still exists. The callers
    // use code 7 for a render shader that changed or is about to go, and 255 for a light primitive
    // about to be destroyed.
    if (!object)
        return;
    RlRenderContext *c = RlSessionRenderContext(LiSessionGet());
    if (c && c->change)
        c->change(object, code);
}

// Unlike StudioFree, this goes on after a failed description destroy and releases everything else
// the record holds, setting each pointer to null. The record's block is then kept if the failure
// bit is set, and a later call finds nothing left to release twice.
LtStatus LightFree(LtEntity, void *data, LtNat32 flags)
{
    auto *r = static_cast<RlLightRecord *>(data);
    if (!r)
        return 0;
    LtStatus status = 0;
    if (r->description && RlShaderDescDestroy)
        status |= RlShaderDescDestroy(r->description, flags);
    r->description = nullptr;
    if (r->renderShader) {
        // The renderer hears of it first, while the pointer is still valid.
        TellRenderer(r->renderShader, 7);
        if (LiShaderDestroy)
            LiShaderDestroy(r->renderShader);
        r->renderShader = nullptr;
    }
    if (r->queryShader && LiShaderDestroy)
        LiShaderDestroy(r->queryShader);
    r->queryShader = nullptr;
    if (r->group && LiLightGroupDestroy)
        LiLightGroupDestroy(r->group);
    r->group = nullptr;
    if (r->primitive) {
        TellRenderer(r->primitive, 255);
        RlLightPrimitiveDestroy(r->primitive);
        r->primitive = nullptr;
    }
    ReleaseKept(r->archiveObject);
    if (status & 2)
        return status;
    if (g_light)
        LiFreeListDeallocate(g_light->lights, r);
    return status;
}

// ---- The studio's settings mirrored into its description --------------------

// One argument of a description by its shader-index number: action 10
// reads it, 0x8009 sets it.
LtStatus DescriptionArgument(LtEntity entity, LtShaderDesc d, LtNat32 action, LtNat32 argument, LtData *value)
{
    // Argument number 0 is refused because the shader table uses 0 for an argument the light does
    // not have, such as the target of index 107. On a read the description writes the answer
    // through the value pointer in the block.
    if (!d || !argument || !RlShaderDescAction)
        return kRefused;
    RlShaderDescArgBlock block{argument, kQueryValue, value};
    return RlShaderDescAction(entity, d, action, &block);
}

LtStatus MirrorOne(LtEntity entity, LtShaderDesc d, LtNat32 argument, const LtData &value)
{
    // The action takes a pointer it may write through, so it gets a copy and the caller's constant
    // value stays as it was.
    LtData copy = value;
    // A bit word (the usage) is the studio's own bits, not a list of the
    // index's bit values: it goes in as a value (argument flag 0x002).
    if (value.type == LtTypeBitfield && RlShaderDescSetArgValue)
        return RlShaderDescSetArgValue(entity, d, argument, 0x302, &copy);
    return DescriptionArgument(entity, d, 0x8009, argument, &copy);
}

LtStatus Mirror(LtEntity entity, RlLightStudioRecord *r)
{
    // Without a description there is nothing to keep in step, and that counts as success.
    if (!r->description || !RlShaderDescAction)
        return 0;
    // The flag word is split into one argument per choice, and the enum arguments carry the raw
    // bits. Flags 0x81, for instance, give 1 for argument 1546, 0x80 for 1547 and 0 for 1553.
    // Argument 1548 is the exception among the flag enums and is reduced to 1 or 0.
    LtShaderDesc d = r->description;
    const RlOrientation &o = r->orientation;
    const LtNat32 f = r->flags;
    const struct
    {
        LtNat32 argument;
        LtData value;
    } rows[] = {
        {1555, Word(LtTypeEnum, o.kind)},
        {1556, Word(LtTypeEnum, o.scale_mode)},
        {1551, Word(LtTypeNat32, r->shadowResolution)},
        {1549, Real(LtTypeDouble, r->intensityScale)},
        {1563, Word(LtTypeBitfield, r->usage)},
        {1557, Triple(43, o.user_scale)},
        {1558, Triple(43, o.user_rotation)},
        {1559, Triple(43, o.user_offset)},
        {1546, Word(LtTypeEnum, f & 0x3)},
        {1547, Word(LtTypeEnum, f & 0xC0)},
        {1553, Word(LtTypeEnum, f & 0x40020)},
        {1550, Word(LtTypeBoolean, (f & 0x4) != 0)},
        {1548, Word(LtTypeEnum, (f & kRlStudioNormalise) ? 1 : 0)},
        {1554, Word(LtTypeBoolean, (f & 0x8) != 0)},
        {1560, Word(LtTypeBoolean, (f & kRlStudioOpenGLMaps) != 0)},
        {1552, Word(LtTypeBoolean, (f & kRlStudioBaked) != 0)},
        {1562, Word(LtTypeBoolean, (f & kRlStudioUsage) != 0)},
    };
    LtStatus status = 0;
    // A failing argument does not stop the rest: every row is tried and the statuses are gathered.
    for (const auto &row : rows)
        status |= MirrorOne(entity, d, row.argument, row.value);
    return status;
}

// ---- Transforms --------------------------------------------------------------

// The transform the orientation gives: a copy of the layout transform of
// the last render-list build when there is one.
LtTransform StudioTransform(RlLightStudioRecord *r)
{
    // The caller owns the result in both cases, which is why the stored layout is copied and not
    // handed out.
    if (r->layout)
        return CopyTransform(r->layout);
    return RlOrientationGetTransform(&r->orientation, nullptr, nullptr);
}

// Applies a transform to every light (not nested studio) of the studio.
LtStatus ApplyToLights(RlLightStudioRecord *r, LtTransform t)
{
    if (!r->lights)
        return 0;
    // The reference list belongs to this function and is freed after the walk; the entities in it
    // are not. A light that fails does not stop the others from being moved.
    LtEntityRef list = nullptr;
    RlEntityListCollect(r->lights, g_light->lightMask, 0x1000001, &list);
    LtStatus status = 0;
    for (LtEntityRef c = list; c; c = c->next)
        status |= RlLightApplyTransform(c->entity, t);
    RlEntityRefListFree(list);
    return status;
}

// Moves the lights from the baked placement (none: their own) to `t`,
// which becomes the baked transform.
LtStatus Bake(RlLightStudioRecord *r, LtTransform t)
{
    // The transform is taken over on every path: it ends up in the record or is destroyed when
    // memory runs out, so callers must not touch it again. Null is refused, which covers a caller
    // whose transform could not be computed.
    if (!t)
        return kRefused;
    LtStatus status = 0;
    if (r->baked) {
        LtTransform step = CopyTransform(r->baked);
        if (!step) {
            LiTransformDestroy(t);
            return kNoMemory;
        }
        // The lights already contain the old placement, so they are moved by its inverse followed
        // by the new one. With an old shift of 2 along x and a new one of 5, the step is -2 + 5 =
        // 3, and a light shifted by 2 ends up shifted by 5.
        LiTransformInvert(step);
        LiTransformConcatenate(step, t);
        status = ApplyToLights(r, step);
        LiTransformDestroy(step);
    } else {
        status = ApplyToLights(r, t);
    }
    // The old placement is dropped only now, since the step above was derived from it.
    DestroyTransform(r->baked);
    r->baked = t;
    r->flags |= kRlStudioBaked;
    return status;
}

// Does nothing for a studio without a baked transform. The baked flag is not touched here:
// SetStudioFlags has already stored a word without it when it calls this.
LtStatus Unbake(RlLightStudioRecord *r)
{
    if (!r->baked)
        return 0;
    LtTransform t = StudioTransform(r);
    if (!t)
        return kRefused;
    LiTransformInvert(t);
    LtStatus status = ApplyToLights(r, t);
    LiTransformDestroy(t);
    DestroyTransform(r->baked);
    return status;
}

// The flag rules: 2 over 1, 0x80 over 0x40, 0x20 over 0x40000.
LtNat32 FlagRules(LtNat32 f)
{
    // Where both bits of a pair are set, one is dropped, so Mirror never hands a combined value
    // such as 3 to an enum argument. For example 0x400E3 comes out as 0xA2: 0x40000, 0x40 and 1
    // go, while 0x80, 0x20 and 2 stay.
    if (f & kRlStudioShadowsOn)
        f &= ~kRlStudioShadowsOff;
    if (f & kRlStudioShadowType2)
        f &= ~kRlStudioShadowType1;
    if (f & kRlStudioShowAll)
        f &= ~kRlStudioShowNone;
    return f;
}

LtStatus SetStudioFlags(RlLightStudioRecord *r, LtNat32 flags)
{
    const LtNat32 old = r->flags;
    r->flags = flags;
    LtStatus status = 0;
    // Only a change of the baked bit moves lights. Setting the same flags again leaves them where
    // they are, so the placement is not applied twice.
    if ((old ^ flags) & kRlStudioBaked) {
        if (flags & kRlStudioBaked) {
            // The bit is taken off first and Bake puts it back once it has moved the lights. When
            // no transform can be had, the flag therefore stays clear and agrees with the record
            // having no baked transform.
            r->flags &= ~kRlStudioBaked;
            status = Bake(r, StudioTransform(r));
        } else {
            status = Unbake(r);
        }
    }
    // The rules run after the baking step because Bake changes the flag word as well.
    r->flags = FlagRules(r->flags);
    return status;
}

double Length(const double *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void Normalise(double *v)
{
    // A vector too short to give a reliable direction is left as it is and not divided by a length
    // near zero.
    const double l = Length(v);
    if (l >= kTinyVector)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

// Carries one typed value through a transform: points as points, vectors
// as vectors renormalised; 0 when the type is neither.
bool TransformValue(LtData &v, LtTransform t)
{
    // The result is built apart from the input, which the transform call still reads, and is
    // copied over at the end. The value keeps its type, and a value of another type is left
    // untouched.
    double out[3] = {};
    switch (v.type) {
    case LtTypePoint:
        LiTransformPoint(out, v.value.v, t);
        break;
    case 42:
        LiTransformDoublePoint(out, v.value.v, t);
        break;
    // Renormalising removes any scale in the transform: under a scale of 2 the vector (0, 0, 1)
    // becomes (0, 0, 2) and is brought back to (0, 0, 1). The incoming length is lost too, so a
    // caller that needs it must call LiTransformVector directly, as SetGeometry does.
    case LtTypeVector:
        LiTransformVector(out, v.value.v, t);
        Normalise(out);
        break;
    case 43:
        LiTransformDoubleVector(out, v.value.v, t);
        Normalise(out);
        break;
    default:
        return false;
    }
    std::memcpy(v.value.v, out, sizeof out);
    return true;
}

} // namespace

_LtEntityMask *RlLightMask()
{
    return g_light ? g_light->lightMask : nullptr;
}

_LtEntityMask *RlLightStudioMask()
{
    return g_light ? g_light->studioMask : nullptr;
}

// Answers 1 when the class is not running, so the core counts as absent until RlLightClassStart
// has looked.
int RlLightRayTraceCoreAbsent()
{
    return g_light ? g_light->rayTraceAbsent : 1;
}

// Carries the shader's point and vector arguments through the transform in place. A missing
// service, a missing shader or an index entry without arguments answers 0 and changes nothing.
LtStatus RlLightTransformArguments(LtShader shader, LtNat32 index, LtTransform transform)
{
    if (!shader || !transform || !RlShaderEnquireByIndex || !RlShaderQueryArgByIndex ||
        !RlShaderSetArgByIndex)
        return 0;
    LtNat32 shaderClass = 0, entryFlags = 0, count = 0;
    const uint16_t *numbers = nullptr;
    if ((RlShaderEnquireByIndex(index, &shaderClass, &entryFlags, &count, &numbers) & 2) || !numbers)
        return 0;
    // The result array is the index's own and the next call overwrites it;
    // an index entry without arguments may give none.
    uint16_t own[64];
    // At most 64 argument numbers are taken. They are copied before the loop because the calls
    // inside it may overwrite the index's array.
    count = !numbers ? 0 : count > 64 ? 64 : count;
    if (count)
        std::memcpy(own, numbers, count * sizeof(uint16_t));
    LtStatus status = 0;
    for (LtNat32 i = 0; i < count; ++i) {
        LtData v{};
        // An argument that cannot be read is passed over and does not count as a failure. Of those
        // read, only points and vectors are written back.
        if (RlShaderQueryArgByIndex(shader, own[i], kQueryValue, 0, &v) & 2)
            continue;
        if (TransformValue(v, transform))
            status |= RlShaderSetArgByIndex(shader, own[i], 0, &v);
    }
    return status;
}

// Moves a light together with the lights attached to its shader's arguments, by calling itself for
// each of them. World-space lights are left alone, since a studio's placement does not apply to
// them, and so is an entity without a light record or description.
LtStatus RlLightApplyTransform(LtEntity light, LtTransform transform)
{
    auto *r = RlLightDataOf<RlLightRecord>(light);
    if (!r || !r->description || (r->flags & kRlLightWorld) || !RlShaderDescGetShader)
        return 0;
    LtStatus status = RlLightTransformArguments(RlShaderDescGetShader(r->description),
                                                RlShaderDescGetIndex(r->description), transform);
    if (RlShaderDescGetArgEntities) {
        LtEntityRef list = nullptr;
        RlShaderDescGetArgEntities(r->description, g_light->lightMask, 0x1000001, &list);
        // The light itself may appear in the collected list. It has just been moved, so passing
        // over it prevents both a second move and a recursion without end.
        for (LtEntityRef c = list; c; c = c->next)
            if (c->entity != light)
                status |= RlLightApplyTransform(c->entity, transform);
        RlEntityRefListFree(list);
    }
    return status;
}

// Gives the position and target argument numbers of a light shader, with 0 for one the shader
// lacks: index 107 gives 110 and 0. An index not in the table returns 0 and leaves both outputs as
// they were, so callers set them to 0 beforehand.
int RlLightShaderNumbers(LtNat32 index, LtNat32 *position, LtNat32 *target)
{
    static const struct
    {
        LtNat32 index, position, target;
    } kShaders[] = {{93, 96, 97}, {107, 110, 0}, {122, 125, 126}, {415, 418, 419}, {587, 607, 592}};
    for (const auto &s : kShaders)
        if (s.index == index) {
            *position = s.position;
            *target = s.target;
            return 1;
        }
    return 0;
}

namespace
{

// ---- Geometry of one light ---------------------------------------------------

// The studio transform of a light: its studio's orientation (a studio
// whose transform is baked gives none), then the light primitive's own
// transform; none for a world-space light. The caller destroys it.
LtTransform LightStudioTransform(LtEntity light, RlLightRecord *r, LtEntity geometry)
{
    // Null means that the light's arguments already hold the coordinates to be used, and the
    // callers then skip the transform step.
    if (r->flags & kRlLightWorld)
        return nullptr;
    LtEntity parent = RlEntityGetParent(light);
    if (!parent || !RlEntityIsOfType(parent, kStudioClass))
        return nullptr;
    auto *s = RlLightDataOf<RlLightStudioRecord>(parent);
    // A baked placement is already contained in the lights' arguments, so applying the orientation
    // as well would move the light twice.
    if (!s || s->baked)
        return nullptr;
    LtTransform t = RlOrientationGetTransform(&s->orientation, nullptr, geometry);
    // The primitive's own transform is only read here: it is joined onto the new transform and not
    // destroyed.
    if (t && r->primitive && LiPrimitiveGetTransform)
        if (LtTransform own = LiPrimitiveGetTransform(r->primitive))
            LiTransformConcatenate(t, own);
    return t;
}

// The output is cleared first, so after a failed read it holds zeros and nothing left from an
// earlier use.
LtStatus ReadArgument(LtEntity light, RlLightRecord *r, LtNat32 argument, LtData *out)
{
    *out = LtData{};
    return DescriptionArgument(light, r->description, 10, argument, out);
}

LtStatus WriteArgument(LtEntity light, RlLightRecord *r, LtNat32 argument, const LtData &value)
{
    LtData copy = value;
    return DescriptionArgument(light, r->description, 0x8009, argument, &copy);
}

// Whether the light's shader has the arguments a geometry request needs.
bool HasGeometry(RlLightRecord *r, LtNat32 flags, LtNat32 *position, LtNat32 *target)
{
    // The two numbers are filled in on the way, so a caller gets the arguments and the verdict
    // from one call. Asking index 107 for a target or a direction fails because its target number
    // is 0.
    if (!r->description || !RlShaderDescGetIndex ||
        !RlLightShaderNumbers(RlShaderDescGetIndex(r->description), position, target))
        return false;
    if ((flags & kPosition) && !*position)
        return false;
    return !((flags & kTarget) && !*target);
}

// A null transform leaves the value in the light's own space.
LtStatus ReadPlaced(LtEntity light, RlLightRecord *r, LtNat32 argument, LtTransform world, LtData *out)
{
    LtStatus status = ReadArgument(light, r, argument, out);
    if (!(status & 2) && world)
        TransformValue(*out, world);
    return status;
}

// With one of the position and target flags this reads that argument. With both it answers the
// vector from position to target. The world transform, if one is asked for, belongs to this
// function, and so no path returns between making and destroying it.
LtStatus GetGeometry(LtEntity light, RlLightRecord *r, LtNat32 flags, LtEntity geometry, LtData *out)
{
    LtNat32 position = 0, target = 0;
    if (!HasGeometry(r, flags, &position, &target))
        return kRefused;
    LtTransform world = (flags & kWorld) ? LightStudioTransform(light, r, geometry) : nullptr;
    LtStatus status = 0;
    const LtNat32 which = flags & (kPosition | kTarget);
    if (which != (kPosition | kTarget)) {
        status = ReadPlaced(light, r, which == kPosition ? position : target, world, out);
    } else {
        LtData p{}, q{};
        // Both points are carried to world space before they are subtracted, so a shift in the
        // transform cancels out while its rotation and scale act on the direction.
        status = ReadPlaced(light, r, position, world, &p) | ReadPlaced(light, r, target, world, &q);
        if (!(status & 2)) {
            double d[3] = {q.value.v[0] - p.value.v[0], q.value.v[1] - p.value.v[1],
                           q.value.v[2] - p.value.v[2]};
            // With position (0, 0, 5) and target (0, 0, 1) the vector is (0, 0, -4), and the unit
            // flag turns it into (0, 0, -1). A vector shorter than 0.00001 is returned as it is
            // and not divided.
            if (flags & kUnit) {
                const double l = Length(d);
                if (l >= kTinyDirection)
                    for (double &x : d)
                        x /= l;
            }
            *out = Triple(LtTypeVector, d);
        }
    }
    if (world)
        LiTransformDestroy(world);
    return status;
}

// The counterpart of GetGeometry. With both flags the value is a direction: the stored position
// stays and the target is moved. With one flag the value replaces that argument, carried into the
// light's own space first when the world flag is set.
LtStatus SetGeometry(LtEntity light, RlLightRecord *r, LtNat32 flags, LtEntity geometry, const LtData &value)
{
    LtNat32 position = 0, target = 0;
    if (!HasGeometry(r, flags, &position, &target))
        return kRefused;
    LtData v = value;
    LtNat32 argument = (flags & kPosition) ? position : target;
    if ((flags & (kPosition | kTarget)) == (kPosition | kTarget)) {
        double d[3] = {v.value.v[0], v.value.v[1], v.value.v[2]};
        // Without a usable length there is no direction to place the target along, so the light is
        // left as it was.
        if (Length(d) < kTinyDirection)
            return kRefused;
        LtData p{}, q{};
        // Position and target as stored: the new target is computed in the
        // light's own space, the direction carried there first.
        LtStatus status = ReadArgument(light, r, position, &p) | ReadArgument(light, r, target, &q);
        if (status & 2)
            return status;
        if (flags & kWorld) {
            LtTransform world = LightStudioTransform(light, r, geometry);
            if (world) {
                // The studio transform leads from the light's space to the world, so its inverse
                // brings the direction back. LiTransformVector is called directly because
                // TransformValue would normalise the vector and lose a length that counts when the
                // unit flag is absent.
                LiTransformInvert(world);
                double local[3];
                LiTransformVector(local, d, world);
                std::memcpy(d, local, sizeof d);
                LiTransformDestroy(world);
            }
        }
        // With the unit flag the target keeps its present distance from the light. For position
        // (0, 0, 0), target (0, 0, 4) and direction (1, 0, 0) the step becomes (4, 0, 0), and so
        // does the new target. If the two points nearly coincide there is no distance to keep and
        // the direction is used at its own length.
        if (flags & kUnit) {
            double e[3] = {q.value.v[0] - p.value.v[0], q.value.v[1] - p.value.v[1],
                           q.value.v[2] - p.value.v[2]};
            const double distance = Length(e), l = Length(d);
            if (distance >= kTinyDirection)
                for (double &x : d)
                    x *= distance / l;
        }
        double t[3] = {p.value.v[0] + d[0], p.value.v[1] + d[1], p.value.v[2] + d[2]};
        v = Triple(LtTypePoint, t);
        argument = target;
    } else if (flags & kWorld) {
        LtTransform world = LightStudioTransform(light, r, geometry);
        if (world) {
            LiTransformInvert(world);
            // Callers hand in the double types 42 and 43, while the arguments are written as plain
            // points and vectors. The type is changed before the value is carried over, and the
            // check further down does the same for points that needed no transform.
            if (v.type == 42 || v.type == 43)
                v.type = v.type == 42 ? LtTypePoint : LtTypeVector;
            TransformValue(v, world);
            LiTransformDestroy(world);
        }
    }
    if (v.type == 42)
        v.type = LtTypePoint;
    return WriteArgument(light, r, argument, v);
}

// ---- Views through and onto a light ------------------------------------------

// Session-view variables: the kit view it shows, its flags, the bounds of
// what it shows.
constexpr LtNat32 kViewKitView = 0xB0800D, kViewFlags = 0xB0800B, kViewBounds = 0xB0800C;
// Flag words that set or clear the session view's own-field-of-view bits.
constexpr LtNat32 kNoOwnFieldOfView = 0x4000000C, kOwnFieldOfView = 0x8000000C;
constexpr double kDefaultFieldOfView = 60;
// Shader-index numbers of the lights a view can look through or place.
constexpr LtNat32 kDistantLight = 93, kPointLight = 107, kSpotLight = 122;
constexpr LtNat32 kSpotFieldOfView = 128;

// The up vector of the current session's view, (0, 0, 1) without one.
void SessionUp(double *up)
{
    // The default is written first, so each early return leaves a usable up vector.
    up[0] = up[1] = 0;
    up[2] = 1;
    LtEntity session = RlSessionCurrentEntity();
    LtData d{};
    if (!session || (RlEntityGetVariable(session, 0xC0800D, &d) & 2) || !d.value.ptr)
        return;
    LtData p{};
    // The parameter is answered as a pointer to three doubles, which are copied out here.
    if (LiViewGetParameter(static_cast<_LtView *>(d.value.ptr), 18, &p) == 0 && p.value.ptr)
        std::memcpy(up, p.value.ptr, 3 * sizeof(double));
}

// The middle of what the geometry entity shows; the origin when its bounds
// cannot be had.
void GeometryCentre(LtEntity geometry, double *centre)
{
    centre[0] = centre[1] = centre[2] = 0;
    LtData bounds{};
    if (!geometry || (RlEntityGetVariable(geometry, kViewBounds, &bounds) & 2))
        return;
    // The two ends of each axis lie side by side in the bounds. An x range from -1 to 5, in
    // elements 0 and 1, gives a centre of 2.
    for (int i = 0; i < 3; ++i)
        centre[i] = (bounds.value.v[2 * i] + bounds.value.v[2 * i + 1]) / 2;
}

// Gives the view entity a pinhole view from the light: (geometry entity,
// view entity, render argument).
LtStatus LookThrough(LtEntity light, RlLightRecord *r, const LtData *arguments)
{
    auto geometry = static_cast<LtEntity>(arguments[0].value.ptr);
    auto viewEntity = static_cast<LtEntity>(arguments[1].value.ptr);
    if (!viewEntity || !r->description || !RlShaderDescGetIndex)
        return kRefused;
    const LtNat32 index = RlShaderDescGetIndex(r->description);
    if (index != kDistantLight && index != kPointLight && index != kSpotLight)
        return kRefused;
    // Index 107 has no target, so its target number is 0 and the view is aimed at the centre of
    // the geometry.
    LtNat32 position = 0, target = 0;
    RlLightShaderNumbers(index, &position, &target);
    double up[3], centre[3], eye[3], at[3];
    SessionUp(up);
    GeometryCentre(geometry, centre);
    LtTransform world = LightStudioTransform(light, r, geometry);
    LtData p{}, q{}, angle{};
    // Position and target are read in world space, with the same geometry entity that PlaceAtView
    // uses for the way back. Each later read is skipped once one has failed.
    LtStatus status = ReadPlaced(light, r, position, world, &p);
    if (target && !(status & 2))
        status |= ReadPlaced(light, r, target, world, &q);
    if (index == kSpotLight && !(status & 2))
        status |= ReadArgument(light, r, kSpotFieldOfView, &angle);
    // Destroyed before the status is looked at, so a failed read does not leak the transform.
    if (world)
        LiTransformDestroy(world);
    if (status & 2)
        return status;
    LtNat32 projection = 2;
    for (int i = 0; i < 3; ++i) {
        eye[i] = p.value.v[i];
        at[i] = centre[i];
    }
    // The eye becomes position + centre - target. With position (0, 0, 10), target (0, 0, 0) and
    // centre (1, 2, 3) the eye is (1, 2, 13) looking at (1, 2, 3), which keeps the light's
    // direction and distance.
    if (index == kDistantLight) {
        // A distant light looks at the middle of the model from as far
        // off, along its own direction.
        for (int i = 0; i < 3; ++i)
            eye[i] += centre[i] - q.value.v[i];
        projection = 1;
    } else if (index == kSpotLight) {
        std::memcpy(at, q.value.v, sizeof at);
    }
    // The angle is read for the spot light alone and is 0 for the others, so a zero selects the
    // default of 60. The flag word further down rests on the same test, so the view is told it has
    // an own field of view only when the light supplied one.
    const double fieldOfView = angle.value.d != 0 ? angle.value.d : kDefaultFieldOfView;
    _LtView *view = LiViewCreate();
    if (!view)
        return kNoMemory;
    status = LiViewSetPinhole(view, eye, at, up, projection, fieldOfView);
    if (!(status & 2)) {
        LtData v{};
        v.type = LtTypeGenericPtr;
        v.value.ptr = view;
        // The view entity keeps a copy of the view.
        status = RlEntitySetVariable(viewEntity, kViewKitView, &v);
    }
    // The local view is destroyed whether or not the entity accepted it.
    LiViewDestroy(view);
    if (status & 2)
        return status;
    const LtData flags = Word(LtTypeBitfield, angle.value.d != 0 ? kOwnFieldOfView : kNoOwnFieldOfView);
    status = RlEntitySetVariable(viewEntity, kViewFlags, &flags);
    // A nonzero third argument also asks for a rendering. It is sent last, when both the view and
    // its flags are in place.
    if (!(status & 2) && arguments[2].value.n32) {
        LtData render = arguments[2];
        status = RlEntityAction(viewEntity, 0xB08001, &render);
    }
    return status;
}

// Moves the light to the camera of the view entity: (geometry entity, view
// entity).
LtStatus PlaceAtView(LtEntity light, RlLightRecord *r, const LtData *arguments)
{
    // The reverse of LookThrough: the view entity's eye and target become the light's arguments.
    // Nothing is written until the view has been read successfully.
    auto geometry = static_cast<LtEntity>(arguments[0].value.ptr);
    auto viewEntity = static_cast<LtEntity>(arguments[1].value.ptr);
    if (!viewEntity || !r->description || !RlShaderDescGetIndex)
        return kRefused;
    const LtNat32 index = RlShaderDescGetIndex(r->description);
    if (index != kDistantLight && index != kPointLight && index != kSpotLight)
        return kRefused;
    LtData v{};
    if (LtStatus status = RlEntityGetVariable(viewEntity, kViewKitView, &v); status & 2)
        return status;
    if (!v.value.ptr)
        return kRefused;
    double eye[3], at[3], up[3], fieldOfView = 0;
    LtNat32 projection = 0;
    if (LtStatus status =
            LiViewGetPinhole(static_cast<_LtView *>(v.value.ptr), eye, at, up, &projection, &fieldOfView);
        status & 2)
        return status;
    LtData e = Triple(LtTypePoint, eye), t = Triple(LtTypePoint, at);
    // The camera is in world space and the arguments are in the light's own, so both points go
    // through the inverse of the studio transform. Without such a transform the two spaces are the
    // same.
    if (LtTransform world = LightStudioTransform(light, r, geometry)) {
        LiTransformInvert(world);
        TransformValue(e, world);
        TransformValue(t, world);
        LiTransformDestroy(world);
    }
    LtNat32 position = 0, target = 0;
    RlLightShaderNumbers(index, &position, &target);
    LtStatus status = WriteArgument(light, r, position, e);
    if (target && !(status & 2))
        status |= WriteArgument(light, r, target, t);
    // Only the spot light takes over the camera's field of view, through the argument LookThrough
    // reads it from.
    if (index == kSpotLight && !(status & 2))
        status |= WriteArgument(light, r, kSpotFieldOfView, Real(LtTypeFloat, fieldOfView));
    return status;
}

// ---- Light variables ---------------------------------------------------------

LtNat32 LightCode(LtNat32 code)
{
    // Maps the short codes onto the light's own numbers, so the switches in LightSet and LightGet
    // need one case per variable. Other codes pass through unchanged. The call flags have to be
    // masked off first.
    switch (code) {
    case 0x41:
        return 0x700002;
    case 0x47:
        return 0x700007;
    case 0x4E:
        return 0x708003;
    case 0x8045:
        return 0x708004;
    case 0x8046:
        return 0x708005;
    case 0x804B:
        return 0x708006;
    case 0x8048:
        return 0x708008;
    case 0x8049:
        return 0x708009;
    case 0x804A:
        return 0x70800A;
    case 0x804C:
        return 0x70800B;
    default:
        return code;
    }
}

LtNat32 GeometryFlags(LtNat32 code)
{
    // Builds the request from the flags used by GetGeometry: 0x30000 is the world position,
    // 0x50000 the world target, 0x70000 the direction between them and 0xF0000 the same at unit
    // length. Zero means the variable is not a geometry one. The bits coincide with the call
    // flags, so the two must not be mixed in one word.
    switch (code) {
    case 0x708008:
        return 0x30000;
    case 0x708009:
        return 0x50000;
    case 0x70800A:
        return 0x70000;
    case 0x70800B:
        return 0xF0000;
    default:
        return 0;
    }
}

LtStatus LightAction(LtEntity entity, void *data, LtNat32 code, LtData *arguments);

// Short codes are resolved first, then the geometry variables are handled as a group, then the
// rest one by one. A question answers whether the variable can be set and changes nothing, though
// it still needs a value pointer.
LtStatus LightSet(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlLightRecord *>(data);
    const LtNat32 access = code & kCallFlags;
    code = LightCode(code & ~kCallFlags);
    if (!r || !value)
        return kRefused;
    auto expect = [&](LtNat32 type) { return value->type == type; };
    if (const LtNat32 g = GeometryFlags(code)) {
        const LtNat32 type = code == 0x708008 || code == 0x708009 ? 42 : 43;
        LtNat32 position = 0, target = 0;
        // A question depends on the light's shader: a light without a target refuses the target
        // and direction variables.
        if (access & kAsk)
            return HasGeometry(r, g, &position, &target) ? 0 : kRefused;
        if (!expect(type))
            return BadType(value, type, code);
        return SetGeometry(entity, r, g, nullptr, *value);
    }
    switch (code) {
    case 0x708003:
        if (access & kAsk)
            return 0;
        if (!expect(LtTypeGenericPtr))
            return BadType(value, LtTypeGenericPtr, code);
        // The primitive is normally made by the first LightUpdate, so a light that has not been
        // updated yet refuses this.
        return r->primitive
                   ? RlLightPrimitiveSetGeometry(r->primitive, static_cast<_LtPrimitive *>(value->value.ptr))
                   : kRefused;
    case 0x708004: {
        if (access & kAsk)
            return 0;
        if (!expect(LtTypeNat32))
            return BadType(value, LtTypeNat32, code);
        if (!r->description || !RlShaderDescSetIndex)
            return kRefused;
        LtStatus status = RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF);
        // The primitive was made for the former shader, so it is refreshed once the index has
        // changed.
        if (!(status & 2) && r->primitive)
            RlLightPrimitiveUpdate(r->primitive);
        return status;
    }
    case 0x708005:
        if (access & kAsk)
            return 0;
        if (!expect(LtTypeBitfield))
            return BadType(value, LtTypeBitfield, code);
        return r->description && RlShaderDescEdit ? RlShaderDescEdit(entity, r->description, value->value.n32)
                                                  : kRefused;
    case 0x708006: {
        if (access & kAsk)
            return 0;
        if (!expect(LtTypeGenericPtr))
            return BadType(value, LtTypeGenericPtr, code);
        // A value of the right type is taken over: the transform is destroyed after it has been
        // offered to the primitive, even if there was no primitive to take it. The caller must not
        // use it afterwards.
        auto t = static_cast<LtTransform>(value->value.ptr);
        LtStatus status =
            r->primitive && LiPrimitiveSetTransform ? LiPrimitiveSetTransform(r->primitive, t) : kRefused;
        if (t)
            LiTransformDestroy(t);
        return status;
    }
    case 0x70C001: {
        if (access & kAsk)
            return 0;
        if (!expect(LtTypeBitfield))
            return BadType(value, LtTypeBitfield, code);
        const LtNat32 flags = value->value.n32;
        // A change of the off bit goes through the switch action, whose argument has the opposite
        // sense: setting the bit sends 0, clearing it sends 1. The complete word is stored
        // afterwards, which covers the other bits.
        if ((flags ^ r->flags) & kRlLightOff) {
            LtData on = Word(LtTypeBitfield, (flags & kRlLightOff) ? 0 : 1);
            LightAction(entity, r, 0x8010, &on);
        }
        r->flags = flags;
        return 0;
    }
    case 0x70C00C:
        if (access & kAsk)
            return 0;
        if (!expect(LtTypeBitfield))
            return BadType(value, LtTypeBitfield, code);
        r->usage = value->value.n32;
        return 0;
    default:
        return kUnknown;
    }
}

LtStatus LightGet(LtEntity entity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlLightRecord *>(data);
    const LtNat32 access = code & kCallFlags;
    code = LightCode(code & ~kCallFlags);
    if (!r || !out)
        return kRefused;
    if (const LtNat32 g = GeometryFlags(code)) {
        LtNat32 position = 0, target = 0;
        if (access & kAsk)
            return HasGeometry(r, g, &position, &target) ? 0 : kRefused;
        // The geometry comes back as a plain point or vector and is relabelled 42 or 43, the types
        // LightSet expects for the same variables, so a value read here can be set again
        // unchanged.
        LtStatus status = GetGeometry(entity, r, g, nullptr, out);
        if (!(status & 2))
            out->type = (code == 0x708008 || code == 0x708009) ? 42 : 43;
        return status;
    }
    const bool ask = access & kAsk;
    switch (code) {
    case 0x700002: {
        if (ask)
            return 0;
        if (!r->description || !RlShaderDescPrepare)
            return kRefused;
        // The prepared shader is kept in the record, reused by the next query and destroyed by
        // LightFree. The caller borrows it and must not destroy it.
        LtNat32 result = 0;
        LtStatus status = RlShaderDescPrepare(r->description, &r->queryShader, &result);
        out->type = LtTypeShader;
        out->value.ptr = r->queryShader;
        return status;
    }
    case 0x700007:
        if (ask)
            return 0;
        if (!r->description || !RlShaderDescGetClass)
            return kRefused;
        *out = Word(LtTypeBitfield, RlShaderDescGetClass(r->description));
        return 0;
    case 0x708003:
        if (ask)
            return 0;
        out->type = LtTypeGenericPtr;
        // The primitive is handed out only if it has geometry of its own; otherwise the answer is
        // a null pointer and success.
        out->value.ptr = r->primitive && RlLightPrimitiveHasGeometry(r->primitive) ? r->primitive : nullptr;
        return 0;
    case 0x708004:
        if (ask)
            return 0;
        *out =
            Word(LtTypeNat32,
                 r->description && RlShaderDescGetIndex ? RlShaderDescGetIndex(r->description) & 0xFFFF : 0);
        return 0;
    case 0x708005:
        if (ask)
            return 0;
        *out = Word(LtTypeBitfield,
                    r->description && RlShaderDescEditState ? RlShaderDescEditState(r->description) : 0);
        return 0;
    case 0x708006:
        if (ask)
            return 0;
        out->type = LtTypeGenericPtr;
        out->value.ptr =
            r->primitive && LiPrimitiveGetTransform ? LiPrimitiveGetTransform(r->primitive) : nullptr;
        return 0;
    case 0x70C001:
        if (!ask)
            *out = Word(LtTypeBitfield, r->flags);
        return 0;
    case 0x70C00C:
        if (!ask)
            *out = Word(LtTypeBitfield, r->usage);
        return 0;
    default:
        return kUnknown;
    }
}

// Writes a light action's arguments into the journal statement the call
// opened (nothing is written when none is open), in the order the action
// lists them: argument numbers as 16-bit numbers, flags as bit fields,
// entities as pointers, a value as typed data (the read value as output).
void JournalArguments(LtNat32 action, const LtData *arguments)
{
    // Each case relies on the argument layout that RunLightAction reads for the same code, so a
    // change to one has to be made in the other. Actions without a case record nothing here.
    if (!arguments)
        return;
    const auto word = [&](int i) { return arguments[i].value.n32; };
    const auto pointer = [&](int i) { return arguments[i].value.ptr; };
    switch (action) {
    case 0x8010:
        LiJournalBitfield(word(0));
        break;
    case 0x700001:
        LiJournalGenericPtr(pointer(0));
        LiJournalGenericPtr(pointer(1));
        LiJournalBitfield(word(2));
        break;
    case 0x70000A:
        LiJournalNat16(static_cast<uint16_t>(word(0)));
        LiJournalNat32(word(1));
        LiJournalBitfield(word(2));
        LiJournalGenericPtr(pointer(3));
        LiJournalDataPtrForOutput(static_cast<const LtData *>(pointer(4)));
        break;
    case 0x708002:
        LiJournalGenericPtr(pointer(0));
        LiJournalGenericPtr(pointer(1));
        break;
    case 0x708009:
        LiJournalNat16(static_cast<uint16_t>(word(0)));
        LiJournalBitfield(word(1));
        LiJournalGenericPtr(pointer(2));
        LiJournalDataPtr(&arguments[3]);
        break;
    default:
        break;
    }
}

LtStatus RunLightAction(LtEntity entity, void *data, LtNat32 code, LtData *arguments);

// With the journal bit a light's own action records its arguments before
// it runs; a read records them after, with the value it read.
LtStatus LightAction(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    // A question runs nothing, so it leaves no arguments in the journal.
    const bool journalled = (code & kJournalled) && !(code & kAsk);
    const LtNat32 action = code & ~kCallFlags;
    if (journalled && action != 0x70000A)
        JournalArguments(action, arguments);
    const LtStatus status = RunLightAction(entity, data, code, arguments);
    if (journalled && action == 0x70000A)
        JournalArguments(action, arguments);
    return status;
}

// Each case answers a question before it looks at the arguments, so a question may come without
// them. Actions that change the light report themselves as unknown when the read-only bit is set.
LtStatus RunLightAction(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    auto *r = static_cast<RlLightRecord *>(data);
    const LtNat32 access = code & kCallFlags;
    code &= ~kCallFlags;
    if (!r)
        return kRefused;
    switch (code) {
    case 0x8010:
        if (access & kAsk)
            return 0;
        if (access & kReadOnly)
            return kUnknown;
        if (!arguments)
            return kRefused;
        // Bit 1 of the argument switches the light on, and the record stores the opposite: a set
        // flag means off.
        if (arguments[0].value.n32 & 1)
            r->flags &= ~kRlLightOff;
        else
            r->flags |= kRlLightOff;
        return 0;
    case 0x70000A: {
        // (argument number, query kind, geometry flags, geometry entity,
        // out value)
        if (access & kAsk)
            return 0;
        if (!arguments || !arguments[4].value.ptr)
            return kRefused;
        auto *out = static_cast<LtData *>(arguments[4].value.ptr);
        const LtNat32 flags = arguments[2].value.n32;
        auto geometry = static_cast<LtEntity>(arguments[3].value.ptr);
        // With a position or target flag the argument number is ignored, since the shader table
        // supplies it. Flags 0x30000 read the world position whatever number came along.
        if (flags & (kPosition | kTarget))
            return GetGeometry(entity, r, flags, geometry, out);
        LtStatus status = ReadArgument(entity, r, arguments[0].value.n32 & 0xFFFF, out);
        if (!(status & 2) && (flags & kWorld))
            if (LtTransform world = LightStudioTransform(entity, r, geometry)) {
                TransformValue(*out, world);
                LiTransformDestroy(world);
            }
        return status;
    }
    case 0x700001:
        // (geometry entity, view entity, render argument)
        if (access & kAsk)
            return 0;
        return arguments ? LookThrough(entity, r, arguments) : kRefused;
    case 0x708002:
        // (geometry entity, view entity)
        if (access & kAsk)
            return 0;
        if (access & kReadOnly)
            return kUnknown;
        return arguments ? PlaceAtView(entity, r, arguments) : kRefused;
    case 0x708009: {
        // (argument number, geometry flags, geometry entity, value)
        if (access & kAsk)
            return 0;
        if (access & kReadOnly)
            return kUnknown;
        if (!arguments)
            return kRefused;
        const LtNat32 flags = arguments[1].value.n32;
        auto geometry = static_cast<LtEntity>(arguments[2].value.ptr);
        if (flags & (kPosition | kTarget))
            return SetGeometry(entity, r, flags, geometry, arguments[3]);
        LtData v = arguments[3];
        if (flags & kWorld)
            if (LtTransform world = LightStudioTransform(entity, r, geometry)) {
                // The value arrives in world space, so it goes through the inverse before it is
                // stored.
                LiTransformInvert(world);
                TransformValue(v, world);
                LiTransformDestroy(world);
            }
        return WriteArgument(entity, r, arguments[0].value.n32 & 0xFFFF, v);
    }
    default:
        // Codes that are not the light's own go to its shader description, with the call flags put
        // back so that a question stays a question there.
        return r->description && RlShaderDescAction
                   ? RlShaderDescAction(entity, r->description, code | access, arguments)
                   : kUnknown;
    }
}

// ---- Studio variables and actions --------------------------------------------

LtNat32 StudioCode(LtNat32 code)
{
    // Works as LightCode does, for the studio's variables.
    switch (code) {
    case 0x47:
        return 0x60001F;
    case 0x4F:
        return 0x600021;
    case 0x8045:
        return 0x60801E;
    case 0x8046:
        return 0x608020;
    default:
        return code;
    }
}

// The table decides first whether a code exists and which type it needs, so an unknown code is
// told apart from a refused value before anything changes. The switch then stores the value, and
// Mirror brings the settings instance up to date.
LtStatus StudioSet(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    const LtNat32 access = code & kCallFlags;
    code = StudioCode(code & ~kCallFlags);
    if (!r || !value)
        return kRefused;
    const ChangingStudio changing(r);
    struct Row
    {
        LtNat32 code, type;
    };
    // Type 0 skips the type check. The bounds need it, because a value of a type other than 44 is
    // how they are released.
    static const Row kRows[] = {{0x8040, LtTypeGenericPtr},
                                {0x60801E, LtTypeNat32},
                                {0x608020, LtTypeBitfield},
                                {0x608004, LtTypeNat32},
                                {0x608005, LtTypeDouble},
                                {0x60800A, LtTypeEnum},
                                {0x60800B, LtTypeEnum},
                                {0x60800C, 43},
                                {0x60800D, 43},
                                {0x60800E, 43},
                                {0x608014, 0},
                                {0x60C001, LtTypeBitfield},
                                {0x60C007, LtTypeBitfield}};
    const Row *row = nullptr;
    for (const Row &x : kRows)
        if (x.code == code)
            row = &x;
    if (!row)
        return kUnknown;
    if (access & kAsk)
        return 0;
    if (row->type && value->type != row->type)
        return BadType(value, row->type, code);
    RlOrientation &o = r->orientation;
    LtStatus status = 0;
    switch (code) {
    case 0x8040:
        // The studio owns its preview, so the old one is destroyed and the image handed in is
        // taken over.
        if (r->preview)
            LiImageDestroy(r->preview);
        r->preview = static_cast<LtImage>(value->value.ptr);
        break;
    case 0x60801E:
        if (!r->description || !RlShaderDescSetIndex)
            return kRefused;
        status = RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF);
        break;
    case 0x608020:
        if (!r->description || !RlShaderDescEdit)
            return kRefused;
        status = RlShaderDescEdit(entity, r->description, value->value.n32);
        break;
    case 0x608004:
        r->shadowResolution = value->value.n32;
        break;
    case 0x608005:
        // A scale below the smallest (or not a number) scales to nothing.
        r->intensityScale = value->value.d >= kSmallestScale ? value->value.d : 0.0;
        break;
    case 0x60800A:
        o.kind = value->value.n32;
        break;
    case 0x60800B:
        o.scale_mode = value->value.n32;
        break;
    // The user's adjustments count as in use once they differ from none.
    case 0x60800C:
        std::memcpy(o.user_scale, value->value.v, sizeof o.user_scale);
        o.flags |= kRlOrientDeriveScale;
        break;
    case 0x60800D:
        std::memcpy(o.user_rotation, value->value.v, sizeof o.user_rotation);
        o.flags |= kRlOrientDeriveRotation;
        break;
    case 0x60800E:
        std::memcpy(o.user_offset, value->value.v, sizeof o.user_offset);
        o.flags |= kRlOrientDeriveOffset;
        break;
    case 0x608014:
        // Type 44 carries six doubles and fixes the bounds. A value of another type only clears
        // the fixed flag, and later placements may work the bounds out again.
        if (value->type == 44)
            status = RlOrientationSetBounds(&o, value->value.v, 0, nullptr);
        else
            o.flags &= ~kRlOrientBoundsFixed;
        break;
    case 0x60C001:
        status = SetStudioFlags(r, value->value.n32);
        break;
    case 0x60C007:
        r->usage = value->value.n32;
        break;
    }
    // A refused change returns before anything is mirrored, so the settings instance keeps its
    // former values.
    if (status & 2)
        return status;
    // Still under the guard, so an update set off by mirroring cannot bring the old settings back
    // into the record.
    return status | Mirror(entity, r);
}

LtStatus StudioGet(LtEntity entity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    const LtNat32 access = code & kCallFlags;
    code = StudioCode(code & ~kCallFlags);
    if (!r || !out)
        return kRefused;
    const bool ask = access & kAsk;
    const RlOrientation &o = r->orientation;
    auto needsDescription = [&]() { return !r->description; };
    switch (code) {
    case 0x60001F:
        // Variables answered by the description refuse even a question when there is none, while
        // those stored in the record itself are always available.
        if (needsDescription() || !RlShaderDescGetClass)
            return kRefused;
        if (!ask)
            *out = Word(LtTypeBitfield, RlShaderDescGetClass(r->description));
        return 0;
    case 0x600021:
        if (needsDescription())
            return kRefused;
        if (!ask)
            *out = Word(LtTypeBitfield, kStudioInterface);
        return 0;
    case 0x8040:
        if (!ask) {
            out->type = LtTypeGenericPtr;
            out->value.ptr = r->preview;
        }
        return 0;
    case 0x60801E:
        if (needsDescription() || !RlShaderDescGetIndex)
            return kRefused;
        if (!ask)
            *out = Word(LtTypeNat32, RlShaderDescGetIndex(r->description) & 0xFFFF);
        return 0;
    case 0x608020:
        if (needsDescription() || !RlShaderDescEditState)
            return kRefused;
        if (!ask)
            *out = Word(LtTypeBitfield, RlShaderDescEditState(r->description));
        return 0;
    case 0x600002:
        return ask ? 0 : RlLightStudioRenderList(entity, r, out);
    case 0x600003:
        return ask ? 0 : RlLightStudioPrimitiveList(entity, r, out);
    case 0x600006:
        return ask ? 0 : RlLightStudioGroupList(entity, r, out);
    case 0x608004:
        if (!ask)
            *out = Word(LtTypeNat32, r->shadowResolution);
        return 0;
    case 0x608005:
        if (!ask)
            *out = Real(LtTypeDouble, r->intensityScale);
        return 0;
    case 0x60800A:
        if (!ask)
            *out = Word(LtTypeEnum, o.kind);
        return 0;
    case 0x60800B:
        if (!ask)
            *out = Word(LtTypeEnum, o.scale_mode);
        return 0;
    case 0x60800C:
        if (!ask)
            *out = Triple(43, o.user_scale);
        return 0;
    case 0x60800D:
        if (!ask)
            *out = Triple(43, o.user_rotation);
        return 0;
    case 0x60800E:
        if (!ask)
            *out = Triple(43, o.user_offset);
        return 0;
    case 0x608014:
        if (ask)
            return 0;
        // Free bounds are answered as a null pointer of type 14. Handing that value back to
        // StudioSet leaves them free, since its type is not 44.
        if (o.flags & kRlOrientBoundsFixed) {
            out->type = 44;
            RlOrientationGetBounds(&o, nullptr, out->value.v);
        } else {
            out->type = 14;
            out->value.ptr = nullptr;
        }
        return 0;
    case 0x60C001:
        if (!ask)
            *out = Word(LtTypeBitfield, r->flags);
        return 0;
    case 0x60C007:
        if (!ask)
            *out = Word(LtTypeBitfield, r->usage);
        return 0;
    default:
        return kUnknown;
    }
}

LtStatus StudioAction(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    const LtNat32 access = code & kCallFlags;
    code &= ~kCallFlags;
    if (!r)
        return kRefused;
    switch (code) {
    case 0x8001:
    case 0x608001:
    case 0x8010:
    case 0x608002:
        if (access & kAsk)
            return 0;
        if (access & kReadOnly)
            return kUnknown;
        break;
    default:
        // Other codes are left to the studio's settings description, flags included.
        return r->description && RlShaderDescAction
                   ? RlShaderDescAction(entity, r->description, code | access, arguments)
                   : kUnknown;
    }
    // Accepted so that callers may send the switch action to lights and studios alike, but a
    // studio does nothing with it.
    if (code == 0x8010)
        return 0;
    if (code != 0x608002)
        return RlThumbnailRender(entity, 0, &r->preview);
    // Fit and bake: (bounds or none, geometry entity or none).
    const ChangingStudio changing(r);
    auto *bounds = arguments ? static_cast<const double *>(arguments[0].value.ptr) : nullptr;
    auto geometry = arguments ? static_cast<LtEntity>(arguments[1].value.ptr) : nullptr;
    // Bounds or a geometry entity have a new placement worked out from the orientation. Without
    // either, the layout of the last render-list build is used when there is one. Bake then owns
    // the result and refuses a null one.
    LtTransform t = bounds || geometry ? RlOrientationGetTransform(&r->orientation, bounds, geometry)
                                       : StudioTransform(r);
    LtStatus status = Bake(r, t);
    return status | Mirror(entity, r);
}

// ---- Copy, children, update, purge, debug ------------------------------------

LtStatus StudioCopy(LtEntity, void *sourceData, LtEntity, LtNat32 flags, void **newData)
{
    auto *s = static_cast<RlLightStudioRecord *>(sourceData);
    *newData = nullptr;
    LtShaderDesc d = nullptr;
    if (s->description) {
        if (!RlShaderDescCopy)
            return kRefused;
        // The description is copied before the new record exists, so a failure here has nothing to
        // undo.
        if (LtStatus status = RlShaderDescCopy(s->description, flags, &d); status & 2)
            return status;
    }
    RlLightStudioRecord *r = StudioNew();
    if (!r) {
        if (d)
            RlShaderDescDestroy(d, kPartlyMade);
        return kNoMemory;
    }
    // The copied instance still names the source's record.
    if (LtStatus told = TellInstance(d, r); told & 2) {
        // The record does not hold the description yet and StudioRelease would not destroy it, so
        // the two are dropped one by one.
        RlShaderDescDestroy(d, kPartlyMade);
        StudioRelease(r);
        return told;
    }
    r->description = d;
    // The light groups and the kept archive content are not copied: they stay null from StudioNew,
    // and the copy does not share them with its source.
    r->baked = CopyTransform(s->baked);
    r->layout = CopyTransform(s->layout);
    r->shadowResolution = s->shadowResolution;
    r->intensityScale = s->intensityScale;
    r->flags = s->flags;
    r->usage = s->usage;
    LtStatus status = 0;
    // A source without a list still gives the copy an empty one, because a studio without a list
    // cannot take children.
    if (s->lights)
        status = RlEntityListCopy(s->lights, flags, &r->lights);
    else
        r->lights = RlEntityListCreate(0, g_light->listMask);
    if (!(status & 2) && !r->lights)
        status = kNoMemory;
    RlOrientationCopy(&r->orientation, &s->orientation);
    if (s->preview && !(r->preview = RlImageDuplicate(s->preview)))
        status |= kNoMemory;
    // A null transform is a failure only if the source had one. StudioFree then undoes everything
    // at once, including the list and the description, which belong to the record by now.
    if ((status & 2) || ((s->baked && !r->baked) || (s->layout && !r->layout))) {
        StudioFree(nullptr, r, kPartlyMade);
        return status & 2 ? status : kNoMemory;
    }
    *newData = r;
    return 0;
}

LtStatus LightCopy(LtEntity, void *sourceData, LtEntity, LtNat32 flags, void **newData)
{
    auto *s = static_cast<RlLightRecord *>(sourceData);
    *newData = nullptr;
    LtShaderDesc d = nullptr;
    if (s->description) {
        if (!RlShaderDescCopy)
            return kRefused;
        if (LtStatus status = RlShaderDescCopy(s->description, flags, &d); status & 2)
            return status;
    }
    RlLightRecord *r = LightNew(d);
    if (!r) {
        if (d)
            RlShaderDescDestroy(d, kPartlyMade);
        return kNoMemory;
    }
    // The shaders, the group and the primitive are left null. The copy gets a primitive of its own
    // at its first update and shares nothing of the source's rendering state.
    r->flags = s->flags;
    r->usage = s->usage;
    *newData = r;
    return 0;
}

int StudioSetEntity(LtEntity, void *data, LtEntity child, LtEntity position, LtNat32 mode)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    if (!r || !r->lights)
        return 1;
    const bool takes = RlEntityListAccepts(r->lights, child, position, mode);
    // Answers are 0 for yes or done, 1 for no and 4 for a studio the list does not take. Bit 1 of
    // the mode only asks. Then 0x10000 stands for removing, 0x20000 for adding what the list
    // accepts, and 0x100000 for adding without that acceptance test.
    if (mode & 1) {
        if (mode & 0x10000)
            return RlEntityListContains(r->lights, child) ? 0 : 1;
        if (mode & 0x100000)
            return 0;
        if (mode & 0x20000)
            return takes ? 0 : (RlEntityIsOfType(child, kStudioClass) ? 4 : 1);
        return 1;
    }
    if (mode & 0x10000)
        return RlEntityListRemove(r->lights, child) & 2 ? 1 : 0;
    if (mode & 0x100000)
        return RlEntityListAdd(r->lights, child, position, mode) & 2 ? 1 : 0;
    if (mode & 0x20000) {
        if (!takes)
            return RlEntityIsOfType(child, kStudioClass) ? 4 : 1;
        return RlEntityListAdd(r->lights, child, position, mode) & 2 ? 1 : 0;
    }
    return 1;
}

// A light's children are the lights attached to its shader's arguments, so adding one means
// finding an argument that matches it. Removing passes argument number 0 and leaves it to the
// description to find the child.
int LightSetEntity(LtEntity, void *data, LtEntity child, LtEntity, LtNat32 mode)
{
    auto *r = static_cast<RlLightRecord *>(data);
    if (!r || !r->description || !RlShaderDescMatchEntity)
        return 1;
    if (mode & 1) {
        if (mode & 0x10000)
            return 0;
        if (mode & 0x20000)
            return RlEntityIsOfType(child, kLightClass) && RlShaderDescMatchEntity(r->description, child) ? 0
                                                                                                          : 1;
        return 1;
    }
    if (mode & 0x10000)
        return RlShaderDescSetArgEntity(r->description, 0, child) & 2 ? 1 : 0;
    if (mode & 0x20000) {
        // Zero means that no argument of the shader takes this entity.
        const LtNat32 argument = RlShaderDescMatchEntity(r->description, child);
        if (!argument)
            return 1;
        return RlShaderDescSetArgEntity(r->description, argument, child) & 2 ? 1 : 0;
    }
    return 1;
}

int StudioChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    *out = nullptr;
    if (!r || !r->lights)
        return 0;
    return RlEntityListCollect(r->lights, static_cast<_LtEntityMask *>(filter), flags, out);
}

int LightChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *r = static_cast<RlLightRecord *>(data);
    *out = nullptr;
    if (!r || !r->description || !RlShaderDescGetArgEntities)
        return 0;
    return RlShaderDescGetArgEntities(r->description, static_cast<_LtEntityMask *>(filter), flags, out);
}

LtStatus StudioUpdate(LtEntity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    // Preparing the settings instance is what brings its values into the record, through
    // RlLightStudioSetData. The result starts at 1 and the description may replace it; a studio
    // without an instance reports 4.
    r->renderState = 0;
    if (!r->description || !RlShaderDescPrepare) {
        *result = 4;
        return 0;
    }
    *result = 1;
    return RlShaderDescPrepare(r->description, nullptr, result);
}

LtStatus LightUpdate(LtEntity entity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RlLightRecord *>(data);
    if (r->description && RlShaderDescGetIndex && RlShaderDescGetIndex(r->description) == 989 &&
        LiShaderReset)
        LiShaderReset(RlShaderDescGetShader(r->description));
    // The primitive is made on the first update and refreshed on later ones. Variables that need
    // it, such as the transform, are refused until it exists.
    if (r->primitive)
        RlLightPrimitiveUpdate(r->primitive);
    else
        r->primitive = RlLightPrimitiveCreate(entity, r);
    // The renderer may still hold what it prepared from this light, so it is told of the change.
    // Before the first rendering the shader is null and nothing is sent.
    TellRenderer(r->renderShader, 7);
    *result = 4;
    return 0;
}

LtStatus StudioPurge(LtEntity, void *data, LtNat32 flags)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    if (!r || !r->lights)
        return 0;
    LtEntityRef list = nullptr;
    RlEntityListCollect(r->lights, nullptr, 0x1000000, &list);
    LtStatus status = 0;
    // Each entity in the list is purged even if an earlier one failed. The reference list is freed
    // afterwards, the entities stay.
    for (LtEntityRef c = list; c; c = c->next)
        status |= RlEntityPurge(c->entity, flags);
    RlEntityRefListFree(list);
    return status;
}

LtStatus LightPurge(LtEntity, void *data, LtNat32)
{
    auto *r = static_cast<RlLightRecord *>(data);
    // Only the shadow data of the render shader is given up. A light without a render shader has
    // none and answers 0.
    return r && r->renderShader && LiLightDestroyShadow ? LiLightDestroyShadow(r->renderShader) : 0;
}

LtStatus StudioDebug(void *data, LtNat32)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    if (!r)
        return kRefused;
    LtEntityRef list = nullptr;
    const int count = r->lights ? RlEntityListCollect(r->lights, nullptr, 0x1000000, &list) : 0;
    // Only the count was wanted, so the reference list is freed straight away.
    RlEntityRefListFree(list);
    RlSessionTrace(nullptr, "Lights: %s\n", count > 0 ? "yes" : "none");
    RlSessionTrace(nullptr, "Shadow Resolution: %d\n", static_cast<int>(r->shadowResolution));
    RlSessionTrace(nullptr, "Intensity Scale: %g\n", r->intensityScale);
    RlSessionTrace(nullptr, "Flags: 0x%x\n", r->flags);
    RlSessionTrace(nullptr, "Usage: 0x%x\n", r->usage);
    return RlOrientationPrint(&r->orientation);
}

LtStatus LightDebug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlLightRecord *>(data);
    return r && r->description && RlShaderDescDebugPrint ? RlShaderDescDebugPrint(r->description, flags) : 0;
}

// ---- Object stream -----------------------------------------------------------

RlObjectStream *StreamOf(void *stream)
{
    return static_cast<RlObjectStream *>(stream);
}

// Transforms travel as the object module's transform type (a 4 x 4 matrix
// through the transforms module), by pointer.
constexpr LtNat32 kTransformObject = 0x1000016;

// StudioRead takes the fields in this same order, so an added field needs a version test on both
// sides. At version 5, for instance, the stream holds flags, resolution, scale, preview, baked
// transform and lights, without an orientation. The usage is not stored here, so a studio read
// back has the default 7.
LtStatus StudioWrite(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlLightStudioRecord *>(data);
    RlObjectStream *s = StreamOf(stream);
    const LtNat32 v = RlEntityArchiveVersion();
    if (!r || v < 1)
        return kRefused;
    LtNat32 flags = r->flags;
    LtStatus status = LiDataObjectWrite(2, &flags, s);
    status |= LiDataObjectWrite(2, &r->shadowResolution, s);
    if (v >= 4)
        status |= LiDataObjectWrite(5, &r->intensityScale, s);
    status |= LiDataObjectWrite(0x1000025, &r->preview, s);
    if (v >= 6)
        status |= RlOrientationWrite(&r->orientation, stream);
    status |= LiDataObjectWrite(kTransformObject, &r->baked, s);
    if (status & 2)
        return status;
    return status | RlEntityListWrite(r->lights, stream);
}

LtStatus StudioRead(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    RlObjectStream *s = StreamOf(stream);
    const LtNat32 v = LiDataObjectGetVersion(s, kBodyType);
    RlLightStudioRecord *r = StudioNew();
    if (!r)
        return kNoMemory;
    *data = r;
    LtStatus status = LiDataObjectRead(2, &r->flags, s);
    // The top byte does not belong to the stored settings and is dropped: 0x12000081 becomes 0x81.
    r->flags &= 0xFFFFFF;
    status |= LiDataObjectRead(2, &r->shadowResolution, s);
    if (!(status & 2) && v >= 4)
        status |= LiDataObjectRead(5, &r->intensityScale, s);
    if (!(status & 2))
        status |= LiDataObjectRead(0x1000025, &r->preview, s);
    if (status & 2)
        return status;
    if (v >= 6) {
        if ((status = RlOrientationRead(&r->orientation, stream)) & 2)
            return status;
    } else {
        // Before version 6 the orientation kind sat in bits 8 to 11 of the flags. A word of 0x305
        // gives kind 3 and leaves 0x5, so the old bits are not mistaken for other flags later.
        r->orientation.kind = (r->flags >> 8) & 0xF;
        r->flags &= ~LtNat32(0xF00);
    }
    if ((status = LiDataObjectRead(kTransformObject, &r->baked, s)) & 2)
        return status;
    if ((status = RlEntityListRead(stream, &r->lights)) & 2)
        return status;
    if (!r->lights)
        return kRefused;
    if (v < 23 && !(RlSessionGetFlags() & 0x20))
        RlEntityListSetFilter(r->lights, g_light->listMask);
    // A studio read gets a settings instance of its own, as a new one does.
    if ((status = Describe(r)) & 2)
        return status;
    r->flags = FlagRules(r->flags);
    // The new instance has to get the settings just read. Otherwise the next update would hand its
    // own values back and overwrite them.
    Mirror(entity, r);
    return 0;
}

LtStatus LightWrite(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlLightRecord *>(data);
    RlObjectStream *s = StreamOf(stream);
    const LtNat32 v = RlEntityArchiveVersion();
    if (!r || v < 1)
        return kRefused;
    LtTransform t = r->primitive && LiPrimitiveGetTransform ? LiPrimitiveGetTransform(r->primitive) : nullptr;
    // Both stored bits describe the stream and not the light, so they are taken out and the
    // transform bit is set afresh when a transform is written. The reader uses it to know whether
    // one follows the description.
    LtNat32 flags = r->flags & ~(kRlLightStoredTransform | kRlLightStoredDescription);
    if (v >= 15 && t)
        flags |= kRlLightStoredTransform;
    LtStatus status = LiDataObjectWrite(2, &flags, s);
    if (v < 3 || !RlShaderDescWrite)
        return kRefused;
    status |= RlShaderDescWrite(r->description, stream);
    if (flags & kRlLightStoredTransform)
        status |= LiDataObjectWrite(kTransformObject, &t, s);
    return status;
}

LtStatus LightRead(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    RlObjectStream *s = StreamOf(stream);
    LtNat32 flags = 0;
    LtStatus status = LiDataObjectRead(2, &flags, s);
    if (status & 2)
        return status;
    if (!RlShaderDescRead)
        return kRefused;
    LtShaderDesc d = nullptr;
    if ((status = RlShaderDescRead(entity, stream, &d)) & 2)
        return status;
    if (!d)
        return kRefused;
    RlLightRecord *r = LightNew(d);
    if (!r) {
        RlShaderDescDestroy(d, kPartlyMade);
        return kNoMemory;
    }
    *data = r;
    // The description has already been read in front of the flags' other data, and a light stored
    // with this bit is refused. The record is in the caller's hands by then.
    if (flags & kRlLightStoredDescription)
        return kRefused;
    if (flags & kRlLightStoredTransform) {
        LtTransform t = nullptr;
        if ((status = LiDataObjectRead(kTransformObject, &t, s)) & 2)
            return status;
        // The primitive usually waits for the first update. It is made here because the stored
        // transform needs somewhere to live. The local transform is destroyed even if the
        // primitive could not be made.
        r->primitive = RlLightPrimitiveCreate(entity, r);
        if (r->primitive && t && LiPrimitiveSetTransform)
            LiPrimitiveSetTransform(r->primitive, t);
        if (t)
            LiTransformDestroy(t);
    }
    // The stored bits only told how to read the stream, so they do not stay on the light.
    r->flags = flags & 0xFFFFFF & ~(kRlLightStoredTransform | kRlLightStoredDescription);
    return 0;
}

// ---- Tagged archive ----------------------------------------------------------

template <typename Record>
Record *RecordOfWritten(void *value)
{
    // A writer is given the entity's node, and the record hangs on its body. A node without a body
    // gives null, which the writers refuse.
    auto *n = static_cast<RlEntityNode *>(value);
    return n && n->body ? static_cast<Record *>(n->body->privateData) : nullptr;
}

// The attributes are filled in before the element is begun, since they are passed to that call. A
// failed child keeps the following ones from being written, but the element is still ended.
LtStatus StudioTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *r = RecordOfWritten<RlLightStudioRecord>(value);
    if (!r)
        return kRefused;
    LtData flags = Word(LtTypeBitfield, r->flags), usage = Word(LtTypeBitfield, r->usage),
           resolution = Word(LtTypeNat32, r->shadowResolution), scale = Real(LtTypeFloat, r->intensityScale);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveAttributeSet(attributes, 4, &usage, 0);
    status |= RlArchiveAttributeSet(attributes, 2, &resolution, 0);
    status |= RlArchiveAttributeSet(attributes, 3, &scale, 0);
    status |= RlArchiveWriterBeginElement(writer, kStudioTag, attributes);
    if (!(status & 2) && r->preview)
        status |= RlArchiveWriteByTagCode(kImageTag | kByPointer, writer, 0, 0, r->preview);
    if (!(status & 2) && r->baked) {
        double m[16];
        LiTransformGetMatrix(r->baked, m);
        status |= RlArchiveWriteByTagCode(kMatrixTag, writer, 0, 0, m);
    }
    if (!(status & 2) && r->lights)
        status |= RlArchiveWriteByTagCode(kDirectoryTag, writer, 0, 0, r->lights);
    if (!(status & 2))
        status |= RlArchiveWriteByTagCode(kOrientationTag, writer, 0, 0, &r->orientation);
    return status | RlArchiveWriterEndElement(writer, kStudioTag);
}

// The begin callback's record, which the "Orientation" child reads into.
LtStatus StudioTagBegin(LcElementFrame *element)
{
    RlLightStudioRecord *r = StudioNew();
    if (!r)
        return kNoMemory;
    if (RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(r)) != 0) {
        // The record has neither a description nor a list yet, so StudioRelease frees all of it.
        StudioRelease(r);
        return kNoMemory;
    }
    return 0;
}

void FreeTaken(RlArchiveValue &record)
{
    // The value is freed by the function of its own tag and the slot is emptied, so the ring holds
    // nothing that could be freed again.
    if (LcTagIntBase *tag = RlArchiveTagFind(static_cast<LtNat32>(record.code)))
        tag->ValueFree(&record);
    record = RlArchiveValue{};
}

LtStatus StudioTagEnd(LcElementFrame *element, LtStatus status)
{
    auto *r = reinterpret_cast<RlLightStudioRecord *>(RlArchiveElementGetUserData(element));
    // The element gives up the record here. From this line each way out either returns it as the
    // element's value or frees it.
    RlArchiveElementSetUserData(element, 0);
    if (!r)
        return status | 2;
    if (!(status & 2)) {
        // An attribute that is absent keeps the default StudioNew gave: resolution 256, scale 1,
        // usage 7.
        if (LtData *a = RlArchiveElementGetAttribute(element, 1, 1))
            r->flags = a->value.n32;
        if (LtData *a = RlArchiveElementGetAttribute(element, 4, 1))
            r->usage = a->value.n32;
        if (LtData *a = RlArchiveElementGetAttribute(element, 2, 1))
            r->shadowResolution = a->value.n32;
        if (LtData *a = RlArchiveElementGetAttribute(element, 3, 1))
            r->intensityScale = a->value.d;
        if (LcValueRing *ring = RlArchiveElementGetValues(element))
            for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
                if (!v->record.value || (v->record.flags & RlArchiveValue::kShared))
                    continue;
                const LtNat32 code = static_cast<LtNat32>(v->record.code);
                // The first value of each kind is taken and later ones stay with the ring. Images
                // and lists are taken over by pointer, so their slot is emptied without freeing.
                // The matrix is turned into a transform, so its source is freed.
                if (code == kImageTag && !r->preview) {
                    r->preview = static_cast<LtImage>(v->record.value);
                    v->record = RlArchiveValue{};
                } else if (code == kMatrixTag && !r->baked) {
                    r->baked = LiTransformDefine(static_cast<const double *>(v->record.value));
                    FreeTaken(v->record);
                } else if (code == kDirectoryTag && !r->lights) {
                    r->lights = static_cast<RlEntityList *>(v->record.value);
                    v->record = RlArchiveValue{};
                }
            }
    }
    // An element without a directory is refused, because a studio needs its list even if that is
    // empty.
    if ((status & 2) || !r->lights) {
        StudioFree(nullptr, r, kPartlyMade);
        return status | 2;
    }
    if (LtStatus described = Describe(r); described & 2) {
        StudioFree(nullptr, r, kPartlyMade);
        return status | described;
    }
    r->flags = FlagRules(r->flags);
    Mirror(RlEntityBeingRead(), r);
    // If the element does not take the value, the record is still owned here and is freed.
    if (RlArchiveElementReturnValue(element, r) != 0) {
        StudioFree(nullptr, r, kPartlyMade);
        return status | 2;
    }
    return status;
}

void StudioValueFree(RlArchiveValue *record)
{
    StudioFree(nullptr, record->value, kPartlyMade);
    record->value = nullptr;
}

// The record of an exchange: a value being written is the entity's node, a
// value being read is the record itself.
template <typename Record>
Record *RecordOfValue(void *value)
{
    // The value is taken for a node when its handle leads back to that same node; otherwise it is
    // treated as the record itself.
    auto *n = static_cast<RlEntityNode *>(value);
    if (n && RlEntityNodeOf(n->handle) == n)
        return n->body ? static_cast<Record *>(n->body->privateData) : nullptr;
    return static_cast<Record *>(value);
}

LtStatus StudioExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    auto *r = record ? RecordOfValue<RlLightStudioRecord>(record->value) : nullptr;
    return r ? ExchangeKept(r->archiveObject, store, io) : 0;
}

// As in the object stream, the stored-transform bit is worked out at writing time and tells the
// reader that a matrix follows. A light without a description cannot be written.
LtStatus LightTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *r = RecordOfWritten<RlLightRecord>(value);
    if (!r || !r->description)
        return kRefused;
    LtTransform t = r->primitive && LiPrimitiveGetTransform ? LiPrimitiveGetTransform(r->primitive) : nullptr;
    LtNat32 stored = r->flags & ~(kRlLightStoredTransform | kRlLightStoredDescription);
    if (t)
        stored |= kRlLightStoredTransform;
    LtData flags = Word(LtTypeBitfield, stored), usage = Word(LtTypeBitfield, r->usage);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveAttributeSet(attributes, 2, &usage, 0);
    status |= RlArchiveWriterBeginElement(writer, kLightTag, attributes);
    if (!(status & 2))
        status |= RlArchiveWriteByTagCode(kShaderDescTag, writer, 0, 0, r->description);
    if (!(status & 2) && (stored & kRlLightStoredTransform)) {
        double m[16];
        LiTransformGetMatrix(t, m);
        status |= RlArchiveWriteByTagCode(kMatrixTag, writer, 0, 0, m);
    }
    return status | RlArchiveWriterEndElement(writer, kLightTag);
}

// The light has no begin callback, so its parts are collected in local variables and the record is
// made only when the description has been found. Until then each exit has to free the description
// and the transform separately.
LtStatus LightTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtNat32 flags = 0, usage = 7;
    if (LtData *a = RlArchiveElementGetAttribute(element, 1, 1))
        flags = a->value.n32;
    if (LtData *a = RlArchiveElementGetAttribute(element, 2, 1))
        usage = a->value.n32;
    LtShaderDesc d = nullptr;
    LtTransform t = nullptr;
    LtStatus result = 0;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            if (v->record.flags & RlArchiveValue::kShared)
                continue;
            const LtNat32 code = static_cast<LtNat32>(v->record.code);
            if (code == kShaderDescTag) {
                // A description element that came up empty fails the light. A second description
                // only adds 0x20000000, which lacks the failure bit, and the first one is kept.
                if (!v->record.value)
                    result |= 2;
                else if (d)
                    result |= 0x20000000;
                else {
                    d = static_cast<LtShaderDesc>(v->record.value);
                    v->record = RlArchiveValue{};
                }
            } else if (code == kMatrixTag && v->record.value && !t && (flags & kRlLightStoredTransform)) {
                t = LiTransformDefine(static_cast<const double *>(v->record.value));
                FreeTaken(v->record);
            }
        }
    RlLightRecord *r = (result & 2) || !d ? nullptr : LightNew(d);
    if (!r) {
        if (d)
            RlShaderDescDestroy(d, kPartlyMade);
        if (t)
            LiTransformDestroy(t);
        return result | (d ? kNoMemory : 2);
    }
    r->usage = usage;
    if (flags & (kRlLightStoredTransform | kRlLightStoredDescription)) {
        r->primitive = RlLightPrimitiveCreate(LiSessionGet(), r);
        if (t && r->primitive && LiPrimitiveSetTransform)
            LiPrimitiveSetTransform(r->primitive, t);
        if (t)
            LiTransformDestroy(t);
    } else if (t) {
        LiTransformDestroy(t);
    }
    r->flags = flags & 0xFFFFFF & ~(kRlLightStoredTransform | kRlLightStoredDescription);
    if (RlArchiveElementReturnValue(element, r) != 0) {
        LightFree(nullptr, r, kPartlyMade);
        return result | 2;
    }
    return result;
}

void LightValueFree(RlArchiveValue *record)
{
    LightFree(nullptr, record->value, kPartlyMade);
    record->value = nullptr;
}

LtStatus LightExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    auto *r = record ? RecordOfValue<RlLightRecord>(record->value) : nullptr;
    return r ? ExchangeKept(r->archiveObject, store, io) : 0;
}

// The studio writer's elements are registered with it: the studio, the
// light and the orientation that every studio element holds.
LtStatus TagsRegister()
{
    // Answers success without registering when module 150 is not running or the studio's tag is
    // known already, so initialising the class again does not register the tags twice.
    if (LiModuleIsInitialised(150, 0) != 0 || RlArchiveTagFind(kStudioTag))
        return 0;
    LcTagIntBase *studio =
        RlArchiveUserTagRegister(kStudioTag, "LightStudioEntity", StudioTagBegin, StudioTagEnd,
                                 StudioTagWrite, StudioValueFree, nullptr, StudioExchange, nullptr);
    LcTagIntBase *light =
        RlArchiveUserTagRegister(kLightTag, "LightEntity", nullptr, LightTagEnd, LightTagWrite,
                                 LightValueFree, nullptr, LightExchange, nullptr);
    if (!studio || !light)
        return kNoMemory;
    // The numbers are the ones the writers and end callbacks use: for a studio 1 is the flags, 2
    // the resolution, 3 the scale and 4 the usage. A change here has to be made there too.
    LtStatus status = RlArchiveUserTagAddArg(studio, 1, "light_studio_flags", LtTypeBitfield);
    status |= RlArchiveUserTagAddArg(studio, 4, "light_studio_usage", LtTypeBitfield);
    status |= RlArchiveUserTagAddArg(studio, 2, "shadow_res", LtTypeNat32);
    status |= RlArchiveUserTagAddArg(studio, 3, "intensity_scale", LtTypeFloat);
    status |= RlArchiveUserTagAddArg(light, 1, "light_flags", LtTypeBitfield);
    status |= RlArchiveUserTagAddArg(light, 2, "light_usage", LtTypeBitfield);
    status |= RlOrientationTagRegister();
    return status;
}

template <typename F>
LtFunc Fn(F f)
{
    // The cast removes the type, so the compiler cannot check a callback against its slot. Each
    // function in the table must have exactly the parameters its slot is called with.
    return reinterpret_cast<LtFunc>(f);
}

_LtEntityClass *ClassCreate(const char *name, LtNat32 number, LtNat32 tag, RlFreeList *list)
{
    _LtEntityClass *c = RlEntityClassCreate(name, number);
    if (!c)
        return nullptr;
    const bool studio = number == kStudioClass;
    const struct
    {
        LtNat32 slot;
        LtFunc function;
    } slots[] = {
        {RlClassFree, studio ? Fn(StudioFree) : Fn(LightFree)},
        {RlClassCopy, studio ? Fn(StudioCopy) : Fn(LightCopy)},
        {RlClassChildOperation, studio ? Fn(StudioSetEntity) : Fn(LightSetEntity)},
        {RlClassChildren, studio ? Fn(StudioChildren) : Fn(LightChildren)},
        {RlClassSetVariable, studio ? Fn(StudioSet) : Fn(LightSet)},
        {RlClassGetVariable, studio ? Fn(StudioGet) : Fn(LightGet)},
        {RlClassUpdate, studio ? Fn(StudioUpdate) : Fn(LightUpdate)},
        {RlClassPurge, studio ? Fn(StudioPurge) : Fn(LightPurge)},
        {RlClassAction, studio ? Fn(StudioAction) : Fn(LightAction)},
        {RlClassWrite, studio ? Fn(StudioWrite) : Fn(LightWrite)},
        {RlClassRead, studio ? Fn(StudioRead) : Fn(LightRead)},
        {RlClassDebug, studio ? Fn(StudioDebug) : Fn(LightDebug)},
    };
    for (const auto &s : slots)
        RlEntityClassSetCallBack(c, s.slot, s.function);
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(tag));
    LtData mask{};
    // The studio class gets the mask of lights and studios, the light class that of lights alone,
    // in line with what each of them takes as children. The masks must therefore exist before the
    // classes are created.
    mask.type = LtTypeGenericPtr;
    mask.value.ptr = studio ? g_light->listMask : g_light->lightMask;
    RlEntityClassSetAttribute(c, 2, &mask);
    LtData freeList{};
    freeList.type = LtTypeGenericPtr;
    freeList.value.ptr = list;
    // From here the free list belongs to the class and goes when the class is destroyed, so it
    // must not be destroyed separately as well.
    RlEntityClassSetAttribute(c, 32, &freeList);
    return c;
}

// The mask of the given classes: their union with None (handle 1).
_LtEntityMask *MaskOf(LtNat32 count, const LtNat32 *flags)
{
    return RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, count, flags);
}

} // namespace

LtStatus RlLightClassInitialise()
{
    // A second initialisation is refused and leaves the running state untouched.
    if (g_light)
        return kRefused;
    g_light = new (std::nothrow) ClassData;
    if (!g_light)
        return kNoMemory;
    static const LtNat32 kLight[] = {kLightClass}, kStudio[] = {kStudioClass},
                         kBoth[] = {kLightClass, kStudioClass};
    g_light->lightMask = MaskOf(1, kLight);
    g_light->studioMask = MaskOf(1, kStudio);
    g_light->listMask = MaskOf(2, kBoth);
    g_light->studios = LiFreeListCreate(0x170023, sizeof(RlLightStudioRecord));
    g_light->lights = LiFreeListCreate(0x170024, sizeof(RlLightRecord));
    if (!g_light->studios || !g_light->lights) {
        if (g_light->studios)
            LiFreeListDestroy(g_light->studios);
        if (g_light->lights)
            LiFreeListDestroy(g_light->lights);
        delete g_light;
        g_light = nullptr;
        return kNoMemory;
    }
    g_light->studioClass = ClassCreate("light-studio", kStudioClass, kStudioTag, g_light->studios);
    g_light->lightClass = ClassCreate("light", kLightClass, kLightTag, g_light->lights);
    // The undoing follows ownership: a class that was made takes its free list with it, while the
    // list of a class that was not made is destroyed directly.
    if (!g_light->studioClass || !g_light->lightClass) {
        if (g_light->studioClass)
            RlEntityClassDestroy(g_light->studioClass);
        else
            LiFreeListDestroy(g_light->studios);
        if (g_light->lightClass)
            RlEntityClassDestroy(g_light->lightClass);
        else
            LiFreeListDestroy(g_light->lights);
        delete g_light;
        g_light = nullptr;
        return kNoMemory;
    }
    return TagsRegister();
}

LtStatus RlLightClassStart()
{
    if (!g_light)
        return kRefused;
    g_light->rayTraceAbsent = LiModuleIsInitialised(136, 0) != 0;
    // A second start keeps the existing studio. From here on a failure still answers 0: the
    // default studio is a convenience and the class works without it.
    if (g_light->defaultStudio)
        return 0;
    LtEntity studio = RlLightStudioEntityCreate("Default light studio");
    if (!studio)
        return 0;
    g_light->defaultStudio = studio;
    LtShader eye = LiShaderCreate ? LiShaderCreate(0x50008, "eye") : nullptr;
    // A light is described by its index entry: an index without one for
    // the eye light gets one from the light's prototype.
    if (eye && !(RlShaderGetIndex(eye) & 0xFFFF))
        RlShaderIndexRegisterPrototype(LiShaderGetShaderPrototype(eye), 1);
    LtEntity light = eye ? RlLightEntityCreate("Eye", eye) : nullptr;
    if (!light) {
        if (eye)
            LiShaderDestroy(eye);
        return 0;
    }
    // Mode 0x20000 asks the studio to take the light if its list accepts it. A refused light has
    // no owner, so it is destroyed here.
    if (RlEntitySetEntity(light, studio, nullptr, 0x40020000) & 2)
        RlEntityDestroy(light, 0);
    return 0;
}

LtStatus RlLightClassPurge()
{
    if (!g_light)
        return kRefused;
    LiFreeListPurge(g_light->studios);
    LiFreeListPurge(g_light->lights);
    return 0;
}

LtStatus RlLightClassTerminate()
{
    if (!g_light)
        return kRefused;
    RlLightShadowQueueClear();
    // The kit's own studio goes quietly (0x40000000) and past the access
    // checks (0x80000000): no application asked for it.
    if (g_light->defaultStudio)
        RlEntityDestroy(g_light->defaultStudio, 0xC0000000);
    // The registry destroys the class records with their free lists.
    delete g_light;
    g_light = nullptr;
    return 0;
}

LtEntity RlLightDefaultStudio()
{
    return g_light ? g_light->defaultStudio : nullptr;
}

LtEntity RlLightStudioEntityCreate(const char *name)
{
    if (!g_light)
        return nullptr;
    RlLightStudioRecord *r = StudioNew();
    if (!r)
        return nullptr;
    // A failed Describe leaves no description behind and the list does not exist yet, so
    // StudioRelease is enough.
    if (Describe(r) & 2) {
        StudioRelease(r);
        return nullptr;
    }
    LtEntity e = RlEntityCreate(name, g_light->studioClass, r);
    // The record now has a description, which StudioRelease does not touch, so the complete
    // StudioFree is needed.
    if (!e) {
        StudioFree(nullptr, r, kPartlyMade);
        return nullptr;
    }
    // The entity owns the record from here on, so a failure destroys the entity and the record
    // goes with it.
    if (!(r->lights = RlEntityListCreate(0, g_light->listMask))) {
        RlEntityDestroy(e, kPartlyMade);
        return nullptr;
    }
    Mirror(e, r);
    return e;
}

// The shader is taken over in every case. It is destroyed directly until a description holds it,
// and goes with the description after that, so a caller that gets null back no longer has a
// shader.
LtEntity RlLightEntityCreate(const char *name, LtShader shader)
{
    if (!shader)
        return nullptr;
    if (!g_light || !RlShaderDescCreate) {
        LiShaderDestroy(shader);
        return nullptr;
    }
    LtShaderDesc d = RlShaderDescCreate(shader, RlShaderGetIndex(shader));
    if (!d) {
        LiShaderDestroy(shader);
        return nullptr;
    }
    RlLightRecord *r = LightNew(d);
    if (!r) {
        RlShaderDescDestroy(d, kPartlyMade);
        return nullptr;
    }
    LtEntity e = RlEntityCreate(name, g_light->lightClass, r);
    if (!e)
        LightFree(nullptr, r, kPartlyMade);
    return e;
}

// Points into the record and is no copy: it is valid as long as the record is.
RlOrientation *RlLightStudioGetData(RlLightStudioRecord *record)
{
    return record ? &record->orientation : nullptr;
}

// The hand-over from the settings instance, made for the record that TellInstance gave it. Nothing
// is mirrored back, because the values come from the instance itself.
LtStatus RlLightStudioSetData(LtEntity entity, RlLightStudioRecord *r, const RlOrientation *orientation,
                              double intensityScale, LtNat32 shadowResolution, LtNat32 usage, LtNat32 flags)
{
    if (!r || !orientation)
        return kRefused;
    // The record holds newer settings than the instance at this moment. The hand-over is dropped
    // and reported as a success, so the update that caused it goes on.
    if (r == g_changing)
        return 0;
    RlOrientationCopy(&r->orientation, orientation);
    r->intensityScale = intensityScale;
    r->shadowResolution = shadowResolution;
    r->usage = usage;
    // The flags come last: turning the baked bit on may compute the placement from the
    // orientation, which has to be the new one by then.
    LtStatus status = SetStudioFlags(r, flags);
    (void)entity;
    return status;
}

LtNat32 RlLightEntityGetShaderIndex(const RlLightRecord *record)
{
    return record && record->description && RlShaderDescGetIndex ? RlShaderDescGetIndex(record->description)
                                                                 : 0;
}

LtShader RlLightEntityGetShader(const RlLightRecord *record)
{
    if (!record)
        return nullptr;
    // While the renderer is updating its view it gets the light's render shader, which may still
    // be null. At other times the answer is the shader of the description, the one whose arguments
    // hold the light's settings.
    RlRenderContext *c = RlSessionRenderContext(LiSessionGet());
    if (c && c->updatingView)
        return record->renderShader;
    return record->description && RlShaderDescGetShader ? RlShaderDescGetShader(record->description)
                                                        : nullptr;
}
