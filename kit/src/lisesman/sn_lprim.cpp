// Light primitives. A light primitive is a procedural primitive of the
// module's class whose data is a counted record: the light, the entity, the
// geometry shown and whether the caller set it and whether the record owns
// it. The geometry is resolved when the primitive is expanded or bounded:
// the shader's own primitive for area lights, else a bulb (with a tube or a
// cone) generated at a size that follows the bounds of the view being
// updated, at the coarse shape level 3.
#include "sn_lprim.h"

#include "sn_evars.h"
#include "sn_geom.h"
#include "sn_plist.h"
#include "sn_svupd.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The primitive model, procedural classes and transforms of their own
// modules.
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveGetProperty(LtPrimitive primitive, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiPrimitiveSetProperty(LtPrimitive primitive, LtNat32 id, const LtData *value);
LI_EXPORT LtNat32 LiPrimitiveGetFlags(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveSetFlags(LtPrimitive primitive, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveSetSidedness(LtPrimitive primitive, LtNat32 twoSided);
LI_EXPORT LtReference *LiPrimitiveReferenceCreate(LtPrimitive primitive);
LI_EXPORT LtReference *LiPrimitiveReferenceAppend(LtReference *ring, LtReference *other);
LI_EXPORT LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32 destroyPrimitives);
LI_EXPORT LtPrimitive LiPrimitiveCreateGroup(LtReference *ring);
LI_EXPORT LtPrimitive LiPrimitiveCreateInstance(LtReference *ring);
LI_EXPORT LtPrimitive LiPrimitiveCreateProcedural(LtProceduralClass procedural, void *data);
LI_EXPORT LtProceduralClass LiProceduralClassCreate(void);
LI_EXPORT LtStatus LiProceduralClassDestroy(LtProceduralClass procedural);
LI_EXPORT LtStatus LiProceduralClassSetCallBack(LtProceduralClass procedural, LtNat32 code, LtFunc callback);
LI_EXPORT LtStatus LiPrimitiveExpandUpdate(LtPrimitive source, LtPrimitive result, LtNat32 made);
LI_EXPORT LtStatus LiPrimitiveExpandUpdateProcedural(LtPrimitive source, LtPrimitive result, void *key,
                                                     LtNat32 flag);
LI_EXPORT LtStatus LiTransformRotateAxis(LtTransform transform, const LtFloat centre[3],
                                         const LtFloat axis[3], LtFloat degrees);
LI_EXPORT LtStatus LiTransformTranslate(LtTransform transform, const LtFloat vector[3]);
// The shading module's materials stand in the library beside this module;
// programs over the shading stand-ins may leave them out, and the light
// primitives are then drawn without the light's colour.
LI_EXPORT LtStatus LiPrimitiveSetMaterial(LtPrimitive primitive, LtMaterial material) __attribute__((weak));

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kPoolId = 0x170041;
constexpr LtNat32 kPropertyBounds = 267, kPropertyProceduralClass = 295, kPropertyProceduralData = 296;
constexpr LtNat32 kProceduralType = 15;
// Primitive flag of a light primitive, and the flags of the kinds whose
// geometry is generated.
constexpr LtNat32 kLightPrimitiveFlag = 0x1000, kGeneratedKindFlags = 0xC000;
// Record flags: the caller set the geometry (none shows nothing); the
// record owns it.
constexpr LtNat32 kCallerSet = 0x1, kOwned = 0x2;
// The generated geometry is this fraction of the diagonal of the view
// being updated, or this size itself without one.
constexpr double kDefaultSize = 0.025;
constexpr LtNat32 kBuildLevel = 3;
constexpr LtNat32 kViewBounds = 0xB0800C;
constexpr double kDegreesPerRadian = 57.29577951308232;

// The record is shared by each primitive that counts in `uses`. The light and the entity are
// borrowed and not freed here. Null geometry has two meanings: with kCallerSet it shows nothing,
// without it the geometry is still to be resolved.
struct LightPrimitive
{
    RlLightRecord *light;
    LtEntity entity;
    // When not null this is owned by the record. Geometry that belongs to a light's shader is
    // never stored here.
    LtPrimitive geometry;
    uint16_t uses;
    LtNat32 flags;
};

struct Module
{
    // A pool that is not null is the mark of an initialised module; initialise, purge and
    // terminate all test it.
    RlFreeList *pool = nullptr;
    LtProceduralClass procedural = nullptr;
    double size = kDefaultSize;
    // May stay null, in which case the light primitives are drawn without a colour of their own.
    LtMaterial material = nullptr;
};
Module g_lprim;

LightPrimitive *RecordOf(LtPrimitive p)
{
    // The low four bits of the flags are the primitive's type, so other types are turned away
    // before any property is read.
    if (!p || !g_lprim.procedural || (LiPrimitiveGetFlags(p) & 0xF) != kProceduralType)
        return nullptr;
    LtData value{};
    // Both properties hold keys; the class is compared before the data is
    // taken as a record, so another class's data is never read as one.
    if (LiPrimitiveGetProperty(p, kPropertyProceduralClass, &value) != 0 || !value.value.ptr ||
        RlGeomKeyObjectAt(value.value.ptr, kRlKeyGeneric) != g_lprim.procedural)
        return nullptr;
    if (LiPrimitiveGetProperty(p, kPropertyProceduralData, &value) != 0 || !value.value.ptr)
        return nullptr;
    return static_cast<LightPrimitive *>(RlGeomKeyObjectAt(value.value.ptr, kRlKeyGeneric));
}

LtNat32 KindOf(const LightPrimitive *r)
{
    // Read from the light at each call, so a change of the light's shader is seen at once. The
    // light record has to be alive whenever this runs.
    return RlLightEntityGetShaderIndex(r->light);
}

bool ShaderHoldsGeometry(LtNat32 kind)
{
    // For these kinds Resolve reads the geometry from the shader's arguments, and a caller may not
    // replace it.
    return kind == 573 || kind == 920 || kind == 925 || kind == 928;
}

bool Generated(LtNat32 kind)
{
    // The hidden kind counts as generated although the build makes nothing for it. It therefore
    // gets the generated flags and resolves to no geometry without an error.
    return kind == kRlLightKindTube || kind == kRlLightKindBulb || kind == kRlLightKindCone ||
           kind == kRlLightKindHidden;
}

void DropOwned(LightPrimitive *r)
{
    // Generated geometry may be an instance over a group over two shapes, so the whole tree goes.
    // kCallerSet is left as it was, because the caller's choice outlives the geometry.
    if ((r->flags & kOwned) && r->geometry)
        RlPrimitiveTreeDestroy(r->geometry);
    if (r->flags & kOwned)
        r->geometry = nullptr;
    r->flags &= ~kOwned;
}

bool Triple(LtShader shader, const char *name, double out[3])
{
    LtData value{};
    // Any non-zero status counts as absent, and `out` is then untouched.
    if (!shader || LiShaderGetArg(shader, name, &value) != 0)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = value.value.v[i];
    return true;
}

// The session view being updated: the update's own, else the one a render
// context names.
LtEntity ViewUnderUpdate()
{
    if (const RlSessionViewRecord *r = RlSessionViewUnderUpdate(); r && r->entity)
        return r->entity;
    RlRenderContext *context = RlSessionRenderContext(LiSessionGet());
    return context ? context->updatingView : nullptr;
}

} // namespace

double RlLightPrimitiveGeneratedSize()
{
    LtEntity view = ViewUnderUpdate();
    LtData bounds{};
    if (!view || RlEntityGetVariable(view, kViewBounds, &bounds) != 0)
        return g_lprim.size;
    // The bounds are low and high pairs for each axis. Sides of 3, 4 and 0 give a diagonal of 5
    // and, with the default fraction, a size of 0.125.
    const double *b = bounds.value.v;
    const double dx = b[1] - b[0], dy = b[3] - b[2], dz = b[5] - b[4];
    return g_lprim.size * std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace
{

// The geometry to show, none when there is none; a generated one is made
// here and then owned.
LtPrimitive Resolve(LightPrimitive *r)
{
    // Geometry made earlier is reused until an update drops it. A caller who set none gets none
    // here, and nothing is generated in its place.
    if (r->geometry || (r->flags & kCallerSet))
        return r->geometry;
    const LtNat32 kind = KindOf(r);
    LtShader shader = RlLightEntityGetShader(r->light);
    if (ShaderHoldsGeometry(kind)) {
        LtData value{};
        // These two kinds hold the area light as a shader inside their own, so the primitive is
        // looked up one step deeper.
        if (kind == 925 || kind == 928) {
            if (!shader || LiShaderGetArg(shader, "area shader", &value) != 0)
                return nullptr;
            shader = static_cast<LtShader>(value.value.ptr);
        }
        if (!shader || LiShaderGetArg(shader, "primitive", &value) != 0)
            return nullptr;
        // Handed out without being stored, since it belongs to the shader. DropOwned can then
        // never destroy it, and a new primitive in the shader is picked up at the next call.
        return static_cast<LtPrimitive>(value.value.ptr);
    }
    if (!Generated(kind))
        return nullptr;
    // The level is a setting of the whole geometry module. It is put back before the status is
    // looked at, so a failed build does not leave the coarse level behind.
    const LtNat32 level = RlGeometryGetLevel();
    RlGeometrySetLevel(kBuildLevel);
    LtPrimitive made = nullptr;
    const LtStatus status = RlLightPrimitiveBuild(shader, kind, RlLightPrimitiveGeneratedSize(), &made);
    RlGeometrySetLevel(level);
    if (status & 2)
        return nullptr;
    r->geometry = made;
    if (made)
        r->flags |= kOwned;
    else
        r->flags &= ~kOwned;
    return made;
}

// A copy of the light material in the light's colour, none without one.
void GiveColour(LtShader light, LtPrimitive p)
{
    double colour[3];
    if (!g_lprim.material || !LiPrimitiveSetMaterial || !Triple(light, "colour", colour))
        return;
    // A copy is coloured because the module's material is shared by all lights; colouring it
    // directly would change the others too.
    LtMaterial m = LiMaterialCopy(g_lprim.material);
    if (!m)
        return;
    LiMaterialSetColour(m, colour);
    LiPrimitiveSetMaterial(p, m);
    LiMaterialDestroy(m);
}

LtPrimitive Shape(LtNat32 kind, double a, double b)
{
    const double parameters[4] = {a, b, 0, 0};
    return RlGeometryCreateShape(kind, 0, parameters, nullptr);
}

// The bulb and its tube or cone grouped, as one instance placed at the
// light and turned from +z to its direction.
LtStatus BuildPointing(LtShader light, LtNat32 kind, double size, LtPrimitive *out)
{
    double location[3], direction[3];
    // Read before anything is made, so a light without a usable direction leaves nothing to free.
    if (LtStatus status = RlLightGetLocationAndDirection(light, location, direction); status & 2)
        return status;
    LtPrimitive bulb = Shape(kRlShapeSphere, size, 0);
    if (!bulb)
        return kNoMemory;
    LtPrimitive second = nullptr;
    if (kind == kRlLightKindTube) {
        // With size 0.1 the cylinder gets 0.05 and 0.4, half the bulb's measure and four times it.
        second = Shape(kRlShapeCylinder, size * 0.5, size * 4);
    } else {
        LtData cone{};
        const LtStatus read = LiShaderGetArg(light, "cone angle", &cone);
        if (read & 2) {
            LiPrimitiveDestroy(bulb);
            return read;
        }
        // Half the cone angle, in radians. For 60 degrees and size 0.1 the second measure is 0.4 *
        // cos(30 degrees), about 0.346. For 170 degrees that would be about 0.035, so the bulb's
        // size is used as the least.
        const double half = cone.value.d * std::numbers::pi / 180 * 0.5;
        second = Shape(kRlShapeCone, half, std::max(size, 4 * size * std::cos(half)));
    }
    if (!second) {
        LiPrimitiveDestroy(bulb);
        return kNoMemory;
    }
    LiPrimitiveSetSidedness(second, 1);
    LtReference *ring =
        LiPrimitiveReferenceAppend(LiPrimitiveReferenceCreate(bulb), LiPrimitiveReferenceCreate(second));
    LtPrimitive group = ring ? LiPrimitiveCreateGroup(ring) : nullptr;
    // With a group the two shapes live on in it and only the ring goes. Without one they go with
    // the ring. If there is no ring at all, nothing holds them and they are destroyed one by one.
    if (ring)
        LiPrimitiveReferenceDestroy(ring, group ? 0 : 1);
    else {
        LiPrimitiveDestroy(bulb);
        LiPrimitiveDestroy(second);
    }
    if (!group)
        return kNoMemory;
    LtReference *member = LiPrimitiveReferenceCreate(group);
    LtPrimitive instance = member ? LiPrimitiveCreateInstance(member) : nullptr;
    if (member)
        LiPrimitiveReferenceDestroy(member, 0);
    // A null transform stands for either failure, a missing instance or a missing transform. The
    // group is destroyed by itself in both cases, after the instance if there is one.
    LtTransform t = instance ? LiTransformCreate() : nullptr;
    if (!t) {
        if (instance)
            LiPrimitiveDestroy(instance);
        RlPrimitiveTreeDestroy(group);
        return kNoMemory;
    }
    // Rounding can take a unit vector's component slightly past 1, where acos would give NaN.
    const double theta = std::acos(std::clamp(direction[2], -1.0, 1.0));
    if (theta >= 1e-10) {
        // This is the cross product of +z and the direction. For direction (1, 0, 0) it is (0, 1,
        // 0), and a turn of 90 degrees about it takes +z to +x.
        double axis[3] = {-direction[1], direction[0], 0};
        // Pointing straight down -z the product vanishes. Any axis across z serves for the half
        // turn, and x is taken.
        if (std::hypot(axis[0], axis[1]) < 1e-10)
            axis[0] = 1, axis[1] = 0;
        LiTransformRotateAxis(t, nullptr, axis, theta * kDegreesPerRadian);
    }
    // The shift comes after the turn. The other way round, the turn would swing the light's
    // location about the origin as well.
    LiTransformTranslate(t, location);
    LiPrimitiveSetTransform(instance, t);
    LiTransformDestroy(t);
    GiveColour(light, instance);
    *out = instance;
    return 0;
}

LtStatus Release(LtPrimitive, void *data)
{
    auto *r = static_cast<LightPrimitive *>(data);
    if (!r)
        return 0;
    // Other primitives still use the record, so only the count drops. The last use frees the owned
    // geometry and then the record.
    if (r->uses > 1) {
        --r->uses;
        return 0;
    }
    DropOwned(r);
    return LiFreeListDeallocate(g_lprim.pool, r);
}

void *AddUse(LtPrimitive, void *data)
{
    // The same record is answered, not a copy, so the primitives that share it have one geometry
    // and one set of flags.
    if (auto *r = static_cast<LightPrimitive *>(data))
        ++r->uses;
    return data;
}

LtReference *Expand(LtPrimitive procedural, void *data)
{
    auto *r = static_cast<LightPrimitive *>(data);
    LtPrimitive geometry = r ? Resolve(r) : nullptr;
    LtReference *ring = geometry ? LiPrimitiveReferenceCreate(geometry) : nullptr;
    LtPrimitive instance = ring ? LiPrimitiveCreateInstance(ring) : nullptr;
    // Only the ring goes; the geometry stays with the record or the shader and serves the next
    // expansion.
    if (ring)
        LiPrimitiveReferenceDestroy(ring, 0);
    // Nothing to show is answered as a reference to no primitive, which differs from the null
    // answered when a reference cannot be made.
    if (!instance)
        return LiPrimitiveReferenceCreate(nullptr);
    const LtNat32 from = LiPrimitiveGetFlags(procedural);
    if (from & 0x200)
        LiPrimitiveSetTransform(instance, LiPrimitiveGetTransform(procedural));
    // The instance keeps its own type in the low four bits and takes the rest from the procedural,
    // less the light flag. From 0xD20F it receives 0xC200, so the expansion is not marked as a
    // light primitive itself.
    LiPrimitiveSetFlags(instance, (LiPrimitiveGetFlags(instance) & 0xF) | (from & ~LtNat32(0x100F)));
    LiPrimitiveExpandUpdate(procedural, instance, 1);
    LiPrimitiveExpandUpdateProcedural(procedural, instance, r, 0);
    LtReference *answer = LiPrimitiveReferenceCreate(instance);
    if (!answer)
        LiPrimitiveDestroy(instance);
    return answer;
}

LtStatus Bounds(LtPrimitive procedural, void *data)
{
    auto *r = static_cast<LightPrimitive *>(data);
    // The same Resolve serves Expand, so the bounds belong to the geometry that is drawn. Asking
    // for bounds first is enough to have it generated.
    LtPrimitive geometry = r ? Resolve(r) : nullptr;
    LtReference *ring = geometry ? LiPrimitiveReferenceCreate(geometry) : nullptr;
    double box[6];
    // Without geometry the status is the bare failure bit, and the unset box is never read.
    const LtStatus status = ring ? RlPrimitiveListGetBounds(ring, box) : 2;
    if (ring)
        LiPrimitiveReferenceDestroy(ring, 0);
    if (status & 2)
        return status;
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = box;
    return LiPrimitiveSetProperty(procedural, kPropertyBounds, &value);
}

LtStatus DebugPrint(LtPrimitive, void *data)
{
    auto *r = static_cast<LightPrimitive *>(data);
    if (!r)
        return 0;
    RlSessionTrace(nullptr, "\tLightPrim Data: 0x%p\n", data);
    RlSessionTrace(nullptr, "\t\tIndex:     \"%u\"\n", KindOf(r));
    RlSessionTrace(nullptr, "\t\tPrim:      0x%p\n", static_cast<void *>(r->geometry));
    RlSessionTrace(nullptr, "\t\tUse-count: 0x%d\n", int(r->uses));
    RlSessionTrace(nullptr, "\t\tFlags:     0x%u\n", r->flags);
    return 0;
}

// The light material: plain colour, constant reflectance, no transparency
// and no displacement. A shader whose prototype is not registered is left
// out; the material stays usable.
LtMaterial LightMaterial()
{
    // The function may be unlinked, so its address is tested before the call. No material is an
    // accepted result, not a failure of the module.
    LtMaterial m = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    if (!m)
        return nullptr;
    static constexpr struct
    {
        LtNat32 shaderClass;
        const char *name;
    } kShaders[] = {{0x50001, "plain"}, {0x50002, "constant"}, {0x50003, "none"}, {0x50004, "none"}};
    for (const auto &s : kShaders)
        LiMaterialSetShaderByPrototype(m, s.shaderClass, s.name);
    return m;
}

} // namespace

_LtPrimitive *RlLightPrimitiveCreate(LtEntity entity, RlLightRecord *light)
{
    if (!g_lprim.pool || !g_lprim.procedural)
        return nullptr;
    auto *r = static_cast<LightPrimitive *>(LiFreeListAllocate(g_lprim.pool));
    if (!r)
        return nullptr;
    *r = LightPrimitive{light, entity, nullptr, 1, 0};
    // The record starts with one use, which belongs to this primitive. If the primitive cannot be
    // made, no callback will release the record, so it is returned to the pool here.
    LtPrimitive p = LiPrimitiveCreateProcedural(g_lprim.procedural, r);
    if (!p) {
        LiFreeListDeallocate(g_lprim.pool, r);
        return nullptr;
    }
    // The flags for generated kinds are not set at this point; RlLightPrimitiveUpdate derives them
    // from the light's kind.
    LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | kLightPrimitiveFlag);
    return p;
}

LtStatus RlLightPrimitiveDestroy(_LtPrimitive *primitive)
{
    if (!primitive)
        return kRefused;
    // The record is not freed by this function. Release, registered with the class, gives it back
    // once its last use ends.
    LiPrimitiveSetFlags(primitive, LiPrimitiveGetFlags(primitive) & ~kLightPrimitiveFlag);
    return LiPrimitiveDestroy(primitive);
}

LtStatus RlLightPrimitiveUpdate(_LtPrimitive *primitive)
{
    LightPrimitive *r = RecordOf(primitive);
    if (!r)
        return kRefused;
    // Geometry chosen by the caller does not follow the light, so an update leaves both it and the
    // flags alone.
    if (r->flags & kCallerSet)
        return 0;
    // Nothing is rebuilt here. Dropping the geometry makes the next expansion or bounds build it
    // anew, with the light's present location and the size of the view then being updated.
    DropOwned(r);
    const LtNat32 flags = LiPrimitiveGetFlags(primitive);
    // The flags are set or cleared on each update, since the light may have changed from a
    // generated kind to one whose shader holds the geometry, or back.
    LiPrimitiveSetFlags(primitive,
                        Generated(KindOf(r)) ? flags | kGeneratedKindFlags : flags & ~kGeneratedKindFlags);
    return 0;
}

LtStatus RlLightPrimitiveSetGeometry(_LtPrimitive *primitive, _LtPrimitive *geometry)
{
    LightPrimitive *r = RecordOf(primitive);
    if (!r || ShaderHoldsGeometry(KindOf(r)))
        return kRefused;
    DropOwned(r);
    r->geometry = geometry;
    // Set for null geometry too, which is how a caller makes the light show nothing. Geometry that
    // is given passes to the record, which destroys it later. No code in this module takes the
    // flag off a record again.
    r->flags |= kCallerSet;
    if (geometry)
        r->flags |= kOwned;
    return 0;
}

_LtPrimitive *RlLightPrimitiveGetGeometry(_LtPrimitive *primitive, int callerSetOnly)
{
    LightPrimitive *r = RecordOf(primitive);
    if (!r || (callerSetOnly && !(r->flags & kCallerSet)))
        return nullptr;
    // Only what the record holds at this moment: nothing is generated here, and geometry held by a
    // shader is not reported. The record keeps ownership.
    return r->geometry;
}

LtEntity RlLightPrimitiveGetEntity(_LtPrimitive *primitive)
{
    LightPrimitive *r = RecordOf(primitive);
    return r ? r->entity : nullptr;
}

int RlLightPrimitiveHasGeometry(_LtPrimitive *primitive)
{
    LightPrimitive *r = RecordOf(primitive);
    if (!r)
        return 0;
    const LtNat32 kind = KindOf(r);
    // Answered from the kind without building anything, so a bulb that has not been expanded yet
    // gives 1. The hidden kind gives 1 as well, though it resolves to nothing.
    return r->geometry || ShaderHoldsGeometry(kind) || Generated(kind) ? 1 : 0;
}

LtStatus RlLightPrimitiveBuild(LtShader light, LtNat32 kind, double size, _LtPrimitive **geometry)
{
    if (!geometry)
        return kRefused;
    *geometry = nullptr;
    switch (kind) {
    case kRlLightKindHidden:
        // Success with null geometry; Resolve takes this as nothing to show and nothing to own.
        return 0;
    case kRlLightKindBulb: {
        double location[3];
        LtData value{};
        // A missing light is turned into a refusal here, so both cases leave by the same test.
        if (LtStatus status = light ? LiShaderGetArg(light, "location", &value) : kRefused; status & 2)
            return status;
        for (int i = 0; i < 3; ++i)
            location[i] = value.value.v[i];
        LtPrimitive bulb = Shape(kRlShapeSphere, size, 0);
        // A null transform covers a failed sphere as well, which is why the bulb is tested again
        // before it is destroyed.
        LtTransform t = bulb ? LiTransformCreate() : nullptr;
        if (!t) {
            if (bulb)
                LiPrimitiveDestroy(bulb);
            return kNoMemory;
        }
        // A sphere looks the same from all sides, so unlike the tube and the cone it needs no
        // direction, only its place.
        LiTransformTranslate(t, location);
        LiPrimitiveSetTransform(bulb, t);
        LiTransformDestroy(t);
        GiveColour(light, bulb);
        *geometry = bulb;
        return 0;
    }
    case kRlLightKindTube:
    case kRlLightKindCone:
        return BuildPointing(light, kind, size, geometry);
    default:
        return kRefused;
    }
}

LtStatus RlLightGetLocationAndDirection(LtShader light, double location[3], double direction[3])
{
    if (!light || !location || !direction)
        return kRefused;
    LtData from{}, to{};
    // Only the failure bit refuses; other status bits are let through.
    if (LtStatus status = LiShaderGetArg(light, "location", &from); status & 2)
        return status;
    if (LtStatus status = LiShaderGetArg(light, "to", &to); status & 2)
        return status;
    double d[3], length = 0;
    for (int i = 0; i < 3; ++i) {
        // The location is written before the distance is known, so it may be filled in even when
        // the light is refused below. The direction is written only on success.
        location[i] = from.value.v[i];
        d[i] = to.value.v[i] - from.value.v[i];
        length += d[i] * d[i];
    }
    length = std::sqrt(length);
    // Also refuses a NaN distance.
    if (!(length >= 1e-10))
        return kRefused;
    // From (0, 0, 3) to the origin the length is 3 and the direction (0, 0, -1). The test above
    // keeps this from dividing by zero.
    for (int i = 0; i < 3; ++i)
        direction[i] = d[i] / length;
    return 0;
}

LtStatus RlLightPrimitiveModuleInitialise()
{
    // A second initialise is refused, as it would lose the pool and the class that existing
    // primitives depend on.
    if (g_lprim.pool)
        return kRefused;
    if (!(g_lprim.pool = LiFreeListCreate(kPoolId, sizeof(LightPrimitive))))
        return kNoMemory;
    g_lprim.size = kDefaultSize;
    if (!(g_lprim.procedural = LiProceduralClassCreate())) {
        // The pool is undone and cleared, so the module counts as not initialised and the call can
        // be tried again.
        LiFreeListDestroy(g_lprim.pool);
        g_lprim.pool = nullptr;
        return kNoMemory;
    }
    // The casts drop the signatures, so the compiler cannot check them. Each function has to keep
    // the parameters and result that the class expects for its code.
    LiProceduralClassSetCallBack(g_lprim.procedural, 2, reinterpret_cast<LtFunc>(Release));
    LiProceduralClassSetCallBack(g_lprim.procedural, 5, reinterpret_cast<LtFunc>(AddUse));
    LiProceduralClassSetCallBack(g_lprim.procedural, 3, reinterpret_cast<LtFunc>(Expand));
    LiProceduralClassSetCallBack(g_lprim.procedural, 4, reinterpret_cast<LtFunc>(Bounds));
    LiProceduralClassSetCallBack(g_lprim.procedural, 6, reinterpret_cast<LtFunc>(DebugPrint));
    // The result is not tested: without a material GiveColour does nothing and the module still
    // works.
    g_lprim.material = LightMaterial();
    return 0;
}

LtStatus RlLightPrimitiveModulePurge()
{
    if (!g_lprim.pool)
        return kRefused;
    // The module stays initialised and its primitives stay valid.
    LiFreeListPurge(g_lprim.pool);
    return 0;
}

LtStatus RlLightPrimitiveModuleTerminate()
{
    if (!g_lprim.pool)
        return kRefused;
    if (g_lprim.material)
        LiMaterialDestroy(g_lprim.material);
    g_lprim.material = nullptr;
    // Release returns records to this pool, so the light primitives have to be destroyed before
    // the module is terminated.
    LiFreeListDestroy(g_lprim.pool);
    g_lprim.pool = nullptr;
    if (g_lprim.procedural)
        LiProceduralClassDestroy(g_lprim.procedural);
    // With the class and the pool cleared, RecordOf and the create function answer null, and the
    // module can be initialised again.
    g_lprim.procedural = nullptr;
    return 0;
}
