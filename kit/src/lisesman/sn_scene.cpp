// Scene and scenery entities; see sn_scene.h.
#include "sn_scene.h"

#include "LcElementFrame.h"
#include "LcTagIntObjects.h"
#include "LcTagManager.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_dir.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_icon.h"
#include "sn_notfy.h"
#include "sn_store.h"
#include "sn_light.h"
#include "sn_prim.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include <cstring>
#include <new>

// Writes one value as the element of its tag code. The writers below pass the role's flag byte as
// the group, which SceneTagEnd uses to find the role again, and group 0 for the preview.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

// The primitives' shadow switch, there when the geometry module is linked in.
LI_EXPORT LtStatus LiPrimitiveSetShadowCast(LtPrimitive primitive, LtNat32 on) __attribute__((weak));
LI_EXPORT void *RlRadiosityDefaultRefinement();

namespace
{

constexpr LtNat32 kSceneClass = 8, kSceneryClass = 9, kPrimitiveClass = 10;
constexpr LtNat32 kSceneTag = 0x170019, kSceneryTag = 0x17001A, kListTag = 0x17006D, kEntityTag = 0x17000A,
                  kImageTag = 18, kTagShared = 0x1000000;
constexpr LtNat32 kSceneList = 0x170025, kSceneryList = 0x170026;
// Variable and action codes arrive with call bits mixed in. The callbacks compare code &
// ~kCallBits, so 0x18001 is still action 0x8001, and the actions then look at kAskOnly and
// kReadOnly separately.
constexpr LtNat32 kCallBits = 0xF0000;
constexpr LtNat32 kAskOnly = 0x10000, kReadOnly = 0x20000;
// Both codes have bit 0x2 set (low bytes 0x12 and 0x06). That is why failures are tested with
// status & 2 and why statuses may be ORed together: the failure bit survives the OR, while other
// bits do not count as a failure.
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;
// kPartlyMade is the destroy mode for what this code made itself: half-built records, temporary
// icon entities and the class defaults. kQuietInternal goes with bindings made by the code rather
// than asked for by a user.
constexpr LtNat32 kPartlyMade = 0x40000001, kQuietInternal = 0x40030000;
// Data-object kinds of the entity stream.
constexpr LtNat32 kWord = 2, kShaderObject = 0x100001E, kImageObject = 0x1000025, kEntityBody = 0x170002;
constexpr LtNat32 kTypeBounds = 44, kTypeRealPointer = 14, kTypeDoubleVector = 43;

// The role classes in record order, and the order in which an insertion
// looks for its role.
constexpr LtNat32 kRoleClass[RlSceneRoles] = {6, 9, 19, 18, 14, 16};
// Archive flag bytes of the roles in record order (0 marks the preview).
constexpr LtNat32 kRoleGroup[RlSceneRoles] = {4, 5, 1, 2, 3, 6};

// Scene flags that switch roles off for the rendering queries.
constexpr LtNat32 kOffBackground = 0x01, kOffForeground = 0x02, kOffScenery = 0x04, kOffEnvironment = 0x08,
                  kOffEnvironmentGeometry = 0x10, kOffRadiosity = 0x20;

// Scenery flags: the kind, the settable bits, and the two change bits.
constexpr LtNat32 kKindBits = 0xF, kSettable = 0x0FFFF000, kChildrenChanged = 0x10000000,
                  kPlacementChanged = 0x20000000;
// These two scenery flags are mirrored into the placement flags by SetSceneryFlags: 0x2000 into
// kPlacement100 and 0x1000 into kPlacement80. Changing one side alone leaves the record
// inconsistent.
constexpr LtNat32 kOwnBounds = 0x2000, kOrientationFlag80 = 0x1000;
// One hide bit for each marker, in the order of kMarkerNames: 0x10000 for Base, 0x20000 for Sides,
// 0x40000 for Top.
constexpr LtNat32 kHideBits = 0x70000;
// RlScenerySetKind indexes two tables of five rows with the kind, so a higher limit needs a new
// row in both of them.
constexpr LtNat32 kHighestKind = 4;
// Placement flags: bounds given, the two flags the scenery flags set, and
// which vectors were given.
constexpr LtNat32 kPlacementBounds = 0x20, kPlacement80 = 0x80, kPlacement100 = 0x100, kScaleGiven = 0x200,
                  kRotationGiven = 0x400, kTranslationGiven = 0x800;
// A kit primitive of a scenery is marked as such.
constexpr LtNat32 kSceneryPrimitive = 0x20000000;
// A primitive entity's flag that hides it.
constexpr LtNat32 kPrimitiveHidden = 0x1;
constexpr LtNat32 kPrimitiveFlags = 0xA0C001, kPrimitiveOf = 0xA00002;

// The preview: its size and camera.

struct SceneRecord
{
    // At most one entity for each role, indexed in the order of kRoleClass and kRoleGroup; an
    // empty role is null. The scene owns its role entities: SceneFree destroys them and SceneCopy
    // copies them.
    LtEntity roles[RlSceneRoles];
    // The preview, owned by the record. A variable set hands an image over without a copy, and
    // SceneFree destroys it.
    LtImage image;
    // The kOff bits, read only by the rendering queries. A role that is switched off stays in the
    // record and is still copied, listed and written.
    LtNat32 flags;
    void *element;
};

// Where a scenery is put: two kind numbers, scale, rotation and
// translation, a box to fit into, and the placement flags.
struct Placement
{
    LtNat32 kind1, kind2;
    // Scale starts at 1 on each axis and the other two at 0, see PlacementInitialise. A setter
    // also raises the matching "given" bit in the flags, which tells a default from a value that
    // was set.
    double scale[3], rotation[3], translation[3];
    double bounds[6];
    LtNat32 flags;
};

struct SceneryRecord
{
    // The cached ring of the visible children's primitives, named by its last node. It belongs to
    // the record and callers get copies of it. It is null until SceneryRing first finds a visible
    // child, and is neither copied nor stored.
    LtReference *ring;
    Placement placement;
    // The child primitives' entity list, owned. RlSceneryEntityCreate makes it only after the
    // entity exists, so code that can run before then has to cope with null.
    RlEntityList *list;
    LtImage image;
    // Changes when the ring or the placement is seen to have changed, so that a reader of variable
    // 0x900004 can tell whether what it built from the ring is still current. It moves only inside
    // SceneryRing.
    LtNat32 stamp;
    // Three things share this word: the kind in the low four bits, the bits a caller may set
    // (kSettable), and the two change bits that SceneryRing consumes. Change one part with a mask,
    // as SetSceneryFlags does, or the others are lost.
    LtNat32 flags;
    void *element;
};

// What lives from class initialise to class terminate. The creators answer none while g_scene is
// null, so nothing can be made outside that span.
struct SceneClass
{
    _LtEntityClass *scene = nullptr, *scenery = nullptr;
    RlFreeList *scenes = nullptr, *sceneries = nullptr;
    LtEntity defaultScene = nullptr, defaultScenery = nullptr;
    bool started = false;
};

SceneClass *g_scene = nullptr;
// The record free lists outlive the class data: scenes destroyed after the
// class terminated (in a session or under the tree's root) give their
// records back until the registry destroys the lists.
RlFreeList *g_scenes = nullptr, *g_sceneries = nullptr;

// The position counts twice: name i belongs to hide bit 0x10000 << i, and the marker table in
// RlScenerySetKind refers to the names by index.
const char *const kMarkerNames[3] = {"Base", "Sides", "Top"};

// Answers true for a wrong type and also for a missing value, which is traced as type 0. A setter
// that has passed this check may therefore read the value without a null test of its own.
bool BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    if (value && value->type == expected)
        return false;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? static_cast<unsigned>(value->type) : 0u, static_cast<unsigned>(expected),
                   static_cast<unsigned>(code));
    return true;
}

void DestroyImage(LtImage &image)
{
    if (image)
        LiImageDestroy(image);
    image = nullptr;
}

LtImage CopyImage(LtImage image)
{
    return RlImageDuplicate(image);
}

// Maps an entity class number to its role index, or -1 for a class that has no role: 9 gives 1 and
// 10 gives -1.
int RoleOfClass(LtNat32 number)
{
    for (int r = 0; r < RlSceneRoles; ++r)
        if (kRoleClass[r] == number)
            return r;
    return -1;
}

// ---- Scene callbacks ---------------------------------------------------

SceneRecord *SceneOf(void *data)
{
    return static_cast<SceneRecord *>(data);
}

// The record is cleared after allocation, since a free list hands out used storage again. With all
// pointers null, SceneFree can take a record at any stage of being filled.
SceneRecord *NewScene()
{
    auto *r = static_cast<SceneRecord *>(LiFreeListAllocate(g_scenes));
    if (r)
        *r = SceneRecord{};
    return r;
}

// Destroys the role entities, then the image and the record. When a role entity refuses to go, the
// record stays alive with that role and its image, and the refusal is returned. Roles that did go
// are already empty, so a later call tries only what is left.
LtStatus SceneFree(LtEntity, void *data, LtNat32 mode)
{
    SceneRecord *r = SceneOf(data);
    LtStatus kept = 0;
    for (LtEntity &role : r->roles) {
        if (!role)
            continue;
        // The role is emptied before its entity is destroyed, so that a removal arriving through
        // SceneOperation during the destroy finds nothing to take out. The entity is put back only
        // if the destroy was refused.
        LtEntity entity = role;
        role = nullptr;
        if (LtStatus status = RlEntityDestroy(entity, mode); status & 2) {
            role = entity;
            kept = status;
        }
    }
    if (kept)
        return kept;
    DestroyImage(r->image);
    LiFreeListDeallocate(g_scenes, r);
    return 0;
}

// Copies the flags, the role entities and the image into a new record. Flag 8 leaves the roles
// empty. A failure part way hands the new record to SceneFree, which destroys the copies made so
// far; the source is never changed.
LtStatus SceneCopy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    SceneRecord *source = SceneOf(data);
    SceneRecord *r = NewScene();
    if (!r)
        return kNoMemory;
    r->flags = source->flags;
    if (!(flags & 8))
        for (int i = 0; i < RlSceneRoles; ++i)
            if (source->roles[i] && !(r->roles[i] = RlEntityCopy(source->roles[i], nullptr, 4))) {
                SceneFree(nullptr, r, kPartlyMade);
                return kNoMemory;
            }
    if (source->image && !(r->image = CopyImage(source->image))) {
        SceneFree(nullptr, r, kPartlyMade);
        return kNoMemory;
    }
    *out = r;
    return 0;
}

// Answers 0 for yes or done and 1 for refused. Bit 1 only asks; 0x10000 stands for removal and
// 0x20000 for insertion. For example 0x20001 asks whether the entity's class has a role, and
// 0x20000 puts it there. The position is ignored, because the class alone decides the role.
int SceneOperation(LtEntity, void *data, LtEntity entity, LtEntity, LtNat32 mode)
{
    SceneRecord *r = SceneOf(data);
    if (!r)
        return 1;
    int held = -1;
    for (int i = 0; i < RlSceneRoles; ++i)
        if (r->roles[i] == entity)
            held = i;
    const int role = RoleOfClass(RlEntityGetType(entity, nullptr));
    if (mode & 1) {
        if (mode & 0x10000)
            return held >= 0 ? 0 : 1;
        if (mode & 0x20000)
            return role >= 0 ? 0 : 1;
        return 1;
    }
    if (mode & 0x10000) {
        if (held < 0)
            return 1;
        r->roles[held] = nullptr;
        return 0;
    }
    if (!(mode & 0x20000) || role < 0)
        return 1;
    // An occupied role is replaced, not refused. The old entity is destroyed first, and if it
    // refuses, the insertion fails with the old one still in place.
    if (LtEntity old = r->roles[role]) {
        // Destroying the old entity takes it out of its role first.
        if (RlEntityDestroy(old, 1) & 2)
            return 1;
        r->roles[role] = nullptr;
    }
    r->roles[role] = entity;
    return 0;
}

// Adds the held roles to the caller's list in record order, subject to the filter, and answers the
// count. -1 means there was no record, which is different from 0 for an empty scene.
int SceneChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    *out = nullptr;
    SceneRecord *r = SceneOf(data);
    if (!r)
        return -1;
    int count = 0;
    for (LtEntity role : r->roles)
        if (role)
            RlEntityChildListAdd(out, role, static_cast<_LtEntityMask *>(filter), flags, &count);
    return count;
}

// Handles the icon actions. The answer 2 means the action is not carried out here: an unknown
// code, or a read-only call, since rendering the icon changes the record. A question (kAskOnly) is
// answered 0 without rendering.
LtStatus SceneAction(LtEntity entity, void *data, LtNat32 code, LtData *)
{
    const LtNat32 plain = code & ~kCallBits;
    if (plain != 0x8001 && plain != 0x808001)
        return 2;
    if (code & kReadOnly)
        return 2;
    if (code & kAskOnly)
        return 0;
    return RlSceneRenderIcon(entity, &SceneOf(data)->image);
}

LtStatus SceneSetVariable(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    SceneRecord *r = SceneOf(data);
    switch (code & ~kCallBits) {
    case 0x8040:
        if (BadType(value, LtTypeGenericPtr, code))
            return kBadArgument;
        // The record takes over the pointer itself, so the old image is destroyed unless the
        // caller sets the same one again; destroying it then would leave the record with a freed
        // image. A null pointer clears the preview.
        if (r->image != value->value.ptr)
            DestroyImage(r->image);
        r->image = static_cast<LtImage>(value->value.ptr);
        return 0;
    case 0x80C001:
        if (BadType(value, LtTypeBitfield, code))
            return kBadArgument;
        r->flags = value->value.n32;
        return 0;
    default:
        return 2;
    }
}

// A role's answer to a rendering query: the role entity's variable, or the
// typed none when the role is empty or switched off.
LtStatus RoleQuery(LtEntity role, bool off, LtNat32 variable, LtNat32 noneType, LtData *out)
{
    // An empty or switched-off role is not an error: the caller gets status 0 and a zero value of
    // the type it expects, and needs no special case for a scene without, say, a background.
    if (!role || off) {
        *out = LtData{};
        out->type = noneType;
        return 0;
    }
    return RlEntityGetVariable(role, variable, out);
}

// Rendering queries are passed on to the entity in the matching role, under that entity's own
// variable code. Only the background, foreground, scenery, environment and radiosity answers
// depend on the scene's flags; the light studio cannot be switched off here.
LtStatus SceneGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    SceneRecord *r = SceneOf(data);
    const LtNat32 f = r->flags;
    LtEntity *role = r->roles;
    switch (code & ~kCallBits) {
    case 0x8040:
        *out = RlDataPointer(r->image);
        return 0;
    case 0x800002:
        return RoleQuery(role[RlSceneStudio], false, 0x600002, LtTypeGenericPtr, out);
    case 0x800003:
        return RoleQuery(role[RlSceneStudio], false, 0x600003, LtTypeGenericPtr, out);
    case 0x80000A:
        return RoleQuery(role[RlSceneStudio], false, 0x600006, LtTypeGenericPtr, out);
    case 0x800004:
        return RoleQuery(role[RlSceneScenery], f & kOffScenery, 0x900003, LtTypeGenericPtr, out);
    case 0x800005:
        return RoleQuery(role[RlSceneBackground], f & kOffBackground, 0x1300001, LtTypeShader, out);
    case 0x800006:
        return RoleQuery(role[RlSceneForeground], f & kOffForeground, 0x1200001, LtTypeShader, out);
    case 0x800007:
        return RoleQuery(role[RlSceneEnvironment], f & kOffEnvironment, 0xE0000E, LtTypeShader, out);
    case 0x800008:
        // The environment role has two switches: 0x08 stops its shader and 0x10 its geometry, so
        // one can be shown without the other.
        return RoleQuery(role[RlSceneEnvironment], f & kOffEnvironmentGeometry, 0xE0000F, LtTypeGenericPtr,
                         out);
    case 0x800009:
        // Unlike the other roles, a missing or switched-off radiosity role answers the default
        // refinement instead of a null pointer.
        if (role[RlSceneRadiosity] && !(f & kOffRadiosity))
            return RlEntityGetVariable(role[RlSceneRadiosity], 0x1000005, out);
        *out = RlDataPointer(RlRadiosityDefaultRefinement());
        return 0;
    case 0x80C001:
        *out = RlDataNat32(f, LtTypeBitfield);
        return 0;
    default:
        return 2;
    }
}

// With no version chosen this answers 0xFFFF, which passes each "v >= n" test in the writers, so
// the newest layout is written.
LtNat32 StreamWriteVersion()
{
    const LtNat32 v = RlEntityArchiveVersion();
    // No version chosen: the current form.
    return v ? v : 0xFFFF;
}

// The order of the fields is the format, and SceneRead must take them in the same order under the
// same version limits. At version 12, for example, the stream holds the flags, two null
// references, the environment, studio and scenery, the image and the radiosity reference.
LtStatus SceneWrite(LtEntity, void *data, void *stream)
{
    SceneRecord *r = SceneOf(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    const LtNat32 v = StreamWriteVersion();
    if (v < 1)
        return kBadArgument;
    LtEntity *role = r->roles;
    LtStatus status = LiDataObjectWrite(kWord, &r->flags, s);
    if (v >= 3) {
        // From version 3 to 15 the background and foreground are written as null references. They
        // must still be written, because the reader expects three references here for each version
        // above 2.
        status |= RlEntityRefWrite(v >= 16 ? role[RlSceneBackground] : nullptr, stream);
        status |= RlEntityRefWrite(v >= 16 ? role[RlSceneForeground] : nullptr, stream);
        status |= RlEntityRefWrite(role[RlSceneEnvironment], stream);
    } else {
        // Versions below 3 have two shaders in this place and no environment. Null shaders fill
        // it, and ReadShaderRole makes no entity from a null one.
        LtShader none = nullptr;
        status |= LiDataObjectWrite(kShaderObject, &none, s) | LiDataObjectWrite(kShaderObject, &none, s);
    }
    status |= RlEntityRefWrite(role[RlSceneStudio], stream) | RlEntityRefWrite(role[RlSceneScenery], stream);
    if (v >= 5)
        status |= LiDataObjectWrite(kImageObject, &r->image, s);
    if (v >= 10)
        status |= RlEntityRefWrite(role[RlSceneRadiosity], stream);
    return status;
}

// An old scene's background or foreground: a shader entity made from the
// stored shader.
LtStatus ReadShaderRole(RlObjectStream *s, const char *name, LtEntity *role)
{
    // A null shader is a valid stored value and leaves the role empty with status 0; only a failed
    // read is passed on as a failure.
    LtShader shader = nullptr;
    if (LtStatus status = LiDataObjectRead(kShaderObject, &shader, s); status & 2)
        return status;
    if (!shader)
        return 0;
    *role = RlShaderEntityCreate(name, shader);
    return 0;
}

LtStatus SceneRead(LtEntity, void *stream, void **data)
{
    auto *s = static_cast<RlObjectStream *>(stream);
    SceneRecord *r = NewScene();
    if (!r)
        return kNoMemory;
    *data = r;
    // The version is that of the entity body being read, not the one chosen for writing. Each step
    // below runs only if the one before it did not fail, since after a failed read the stream
    // position means nothing.
    const LtNat32 v = LiDataObjectGetVersion(s, kEntityBody);
    LtEntity *role = r->roles;
    LtStatus status = LiDataObjectRead(kWord, &r->flags, s);
    if (!(status & 2)) {
        if (v > 2)
            status = RlEntityRefRead(&role[RlSceneBackground], stream) |
                     RlEntityRefRead(&role[RlSceneForeground], stream) |
                     RlEntityRefRead(&role[RlSceneEnvironment], stream);
        else
            status = ReadShaderRole(s, "Background", &role[RlSceneBackground]) |
                     ReadShaderRole(s, "Foreground", &role[RlSceneForeground]);
    }
    if (!(status & 2))
        status =
            RlEntityRefRead(&role[RlSceneStudio], stream) | RlEntityRefRead(&role[RlSceneScenery], stream);
    if (!(status & 2) && v >= 5)
        status = LiDataObjectRead(kImageObject, &r->image, s);
    if (!(status & 2) && v >= 10)
        status = RlEntityRefRead(&role[RlSceneRadiosity], stream);
    // On failure the store hands the record back to the free callback.
    return status & 2 ? status : 0;
}

LtStatus SceneDebug(void *data, LtNat32 flags)
{
    SceneRecord *r = SceneOf(data);
    // Traces only when one of the two bits 0x3000000 is set; otherwise the call does nothing and
    // succeeds.
    if (!(flags & 0x3000000))
        return 0;
    RlSessionTrace(nullptr, "Light-Studio: 0x%p, Scenery: 0x%p\n",
                   static_cast<void *>(r->roles[RlSceneStudio]),
                   static_cast<void *>(r->roles[RlSceneScenery]));
    RlSessionTrace(nullptr, "Background: 0x%p Foreground: 0x%p Environment: 0x%p\n",
                   static_cast<void *>(r->roles[RlSceneBackground]),
                   static_cast<void *>(r->roles[RlSceneForeground]),
                   static_cast<void *>(r->roles[RlSceneEnvironment]));
    return 0;
}

// Writes the flags as attribute 1, then the preview in group 0 and each held role under its own
// group number. The attribute has to be set before the element begins, because the begin call is
// what receives the attributes.
LtStatus SceneTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    if (!n || !n->body || !n->body->privateData)
        return kBadArgument;
    SceneRecord *r = SceneOf(n->body->privateData);
    const LtData flags = RlDataNat32(r->flags, LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kSceneTag, attributes);
    if (r->image)
        status |= RlArchiveWriteByTagCode(kImageTag | kTagShared, writer, 0, 0, r->image);
    // In the order of the flag bytes: background, foreground, environment,
    // light studio, scenery, radiosity reference.
    for (int group = 1; group <= RlSceneRoles && !(status & 2); ++group)
        for (int i = 0; i < RlSceneRoles; ++i)
            if (kRoleGroup[i] == static_cast<LtNat32>(group) && r->roles[i]) {
                RlEntityNode *role = RlEntityNodeOf(r->roles[i]);
                // A borrowed role entity is written as a null value and not in full. SceneTagEnd
                // skips null values, so that role is empty after reading.
                if (role && role->body && (role->body->flags & kRlFlagBorrowed))
                    role = nullptr;
                status |= RlArchiveWriteByTagCode(kEntityTag | kTagShared, writer, group, 0, role);
            }
    return status | RlArchiveWriterEndElement(writer, kSceneTag);
}

// Builds the record when the element closes, from the flags attribute and the values collected for
// the element. A missing attribute leaves the flags at 0 and a missing value leaves its role
// empty, so an empty element still gives a valid scene.
LtStatus SceneTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    SceneRecord *r = NewScene();
    if (!r)
        return kNoMemory;
    if (LtData *flags = RlArchiveElementGetAttribute(element, 1, 1))
        r->flags = flags->value.n32;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            if (v->record.code == -1 || !v->record.value)
                continue;
            const LtNat32 group = v->record.group;
            if (group == 0 && v->record.code == static_cast<int32_t>(kImageTag)) {
                // The first image wins. Taking a value over means blanking its slot in the ring,
                // so that the ring and the record never both refer to it. A second image stays in
                // the ring.
                if (!r->image) {
                    r->image = static_cast<LtImage>(v->record.value);
                    v->record = RlArchiveValue{};
                }
                continue;
            }
            // The group number picks the role: group 1 matches index 2 of kRoleGroup and group 4
            // matches index 0. The first entity for a role is taken, and a value that gives no
            // entity is left where it is.
            for (int i = 0; i < RlSceneRoles; ++i)
                if (kRoleGroup[i] == group && !r->roles[i]) {
                    if (LtEntity e =
                            RlEntityOfElementValue(static_cast<LtNat32>(v->record.code), v->record.value)) {
                        r->roles[i] = e;
                        v->record = RlArchiveValue{};
                    }
                }
        }
    // The record belongs to the element only once the return succeeds; until then this function
    // must free it.
    if (RlArchiveElementReturnValue(element, r) != 0) {
        SceneFree(nullptr, r, kPartlyMade);
        return 2;
    }
    return 0;
}

void SceneTagFree(RlArchiveValue *record)
{
    if (record->value)
        SceneFree(nullptr, record->value, kPartlyMade);
    record->value = nullptr;
}

// ---- Scenery callbacks -------------------------------------------------

SceneryRecord *SceneryOf(void *data)
{
    return static_cast<SceneryRecord *>(data);
}

// A zeroed placement would scale everything to nothing, so the scale is set to 1 on each axis. No
// "given" bit is raised, because this is a default.
void PlacementInitialise(Placement &p)
{
    p = Placement{};
    p.scale[0] = p.scale[1] = p.scale[2] = 1.0;
}

SceneryRecord *NewScenery()
{
    auto *r = static_cast<SceneryRecord *>(LiFreeListAllocate(g_sceneries));
    if (r) {
        *r = SceneryRecord{};
        PlacementInitialise(r->placement);
    }
    return r;
}

void DropRing(SceneryRecord *r)
{
    // The reference calls may be absent when the geometry module is not linked in, hence the test
    // of the function itself. A ring cannot exist without them, since RingBuilder makes none then.
    if (r->ring && LiPrimitiveReferenceDestroy)
        LiPrimitiveReferenceDestroy(r->ring, 0);
    r->ring = nullptr;
}

// The list goes first, because it is the only part that can refuse. In that case nothing else has
// been touched and the record stays usable. A record without a list is accepted, as failed reads
// and copies leave one.
LtStatus SceneryFree(LtEntity, void *data, LtNat32 mode)
{
    SceneryRecord *r = SceneryOf(data);
    if (r->list) {
        if (RlEntityListDestroy(r->list, mode) & 2)
            return 2;
        r->list = nullptr;
    }
    DropRing(r);
    DestroyImage(r->image);
    LiFreeListDeallocate(g_sceneries, r);
    return 0;
}

LtStatus SceneryCopy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    SceneryRecord *source = SceneryOf(data);
    SceneryRecord *r = NewScenery();
    if (!r)
        return kNoMemory;
    // The kind and the settable flags are copied, the change bits are not. The copy starts with no
    // ring and stamp 0, so its first ring query builds a ring anyway and takes a stamp if a
    // visible child is found.
    r->flags = source->flags & ~(kChildrenChanged | kPlacementChanged);
    r->placement = source->placement;
    if (source->list)
        if (LtStatus status = RlEntityListCopy(source->list, flags, &r->list); status & 2) {
            SceneryFree(nullptr, r, kPartlyMade);
            return status;
        }
    if (source->image && !(r->image = CopyImage(source->image))) {
        SceneryFree(nullptr, r, kPartlyMade);
        return kNoMemory;
    }
    *out = r;
    return 0;
}

// Only primitive entities are accepted, and only once the list exists. As in SceneOperation, 0
// means yes or done, 1 means refused, and bit 1 only asks.
int SceneryOperation(LtEntity, void *data, LtEntity entity, LtEntity position, LtNat32 mode)
{
    SceneryRecord *r = SceneryOf(data);
    if (!r || !r->list || !RlEntityIsOfType(entity, kPrimitiveClass))
        return 1;
    if (mode & 1) {
        if (mode & 0x10000)
            return RlEntityListContains(r->list, entity) ? 0 : 1;
        // Asked about a plain insertion, a scenery says yes only while its kind is 0: mode 0x20001
        // gives 0 for kind 0 and 1 for kind 2. A question with 0x100000 is answered yes for each
        // kind. RlScenerySetKind relies on this when it adds its markers.
        if ((mode & 0x20000) && (r->flags & kKindBits) == 0)
            return 0;
        return (mode & 0x100000) ? 0 : 1;
    }
    LtStatus status = 0;
    if (mode & 0x10000)
        status = RlEntityListRemove(r->list, entity);
    else if (mode & 0x20000)
        status = RlEntityListAdd(r->list, entity, position, mode);
    else if (mode & 0x100000)
        return RlEntityListAdd(r->list, entity, position, mode) & 2 ? 1 : 0;
    else
        return 1;
    if (status & 2)
        return 1;
    // Tells SceneryRing to drop its cached ring. An addition through 0x100000 returns earlier and
    // does not set the bit; SceneryRing still notices it by comparing members.
    r->flags |= kChildrenChanged;
    return 0;
}

int SceneryChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    *out = nullptr;
    SceneryRecord *r = SceneryOf(data);
    return r ? RlEntityListCollect(r->list, static_cast<_LtEntityMask *>(filter), flags, out) : -1;
}

// The kit primitive of a visible primitive entity, none otherwise.
LtPrimitive VisiblePrimitive(LtEntity child)
{
    // A child counts as visible unless its flags could be read and have the hidden bit. A failed
    // flags query therefore shows the child, while a failed or null primitive query leaves it out.
    LtData primitive{}, flags{};
    if (RlEntityGetVariable(child, kPrimitiveOf, &primitive) & 2 || !primitive.value.ptr)
        return nullptr;
    if (!(RlEntityGetVariable(child, kPrimitiveFlags, &flags) & 2) && (flags.value.n32 & kPrimitiveHidden))
        return nullptr;
    return static_cast<LtPrimitive>(primitive.value.ptr);
}

// Compares members and order, walking both rings in step from the nodes that name them. The walk
// stops as soon as either ring is back at its start, and the rings are equal only if both are:
// three members against two end with one still under way, which gives false.
bool SameRing(LtReference *a, LtReference *b)
{
    LtReference *x = a, *y = b;
    if (!a || !b)
        return a == b;
    do {
        if (x->object != y->object)
            return false;
        x = x->next;
        y = y->next;
    } while (x != a && y != b);
    return x == a && y == b;
}

// Builds a reference ring in order. A ring is circular through its nodes'
// next words and named by its last node, as the primitive model keeps its
// rings: its members run from the node after it.
struct RingBuilder
{
    LtReference *first = nullptr, *last = nullptr;
    LtReference *Ring() const { return last; }
    bool Add(LtPrimitive primitive)
    {
        LtReference *node = LiPrimitiveReferenceCreate ? LiPrimitiveReferenceCreate(primitive) : nullptr;
        if (!node)
            return false;
        // The ring is closed after each addition, so it can be used or dropped at any time. The
        // first node points to itself; with A and B in place, adding C sets C.next to A and B.next
        // to C, and C then names the ring.
        node->next = first ? first : node;
        if (last)
            last->next = node;
        else
            first = node;
        last = node;
        return true;
    }
    void Drop()
    {
        if (last && LiPrimitiveReferenceDestroy)
            LiPrimitiveReferenceDestroy(last, 0);
        first = last = nullptr;
    }
};

LtReference *CopyRing(LtReference *ring)
{
    RingBuilder copy;
    if (!ring)
        return nullptr;
    // Starts at the node after the named one, which is the first member, so the copy has the same
    // order and is again named by its last member. Starting at the ring itself would move the last
    // member to the front.
    LtReference *node = ring->next;
    do {
        if (!copy.Add(static_cast<LtPrimitive>(node->object))) {
            copy.Drop();
            return nullptr;
        }
        node = node->next;
    } while (node != ring->next);
    return copy.Ring();
}

// Brings the ring of the visible children's kit primitives up to date and
// answers a copy of it (none when empty).
LtStatus SceneryRing(SceneryRecord *r, LtData *out)
{
    // The bits are read into a local and cleared at once. They have two uses here: what to do with
    // the cached ring now, and whether to take a new stamp at the end.
    const LtNat32 changes = r->flags & (kChildrenChanged | kPlacementChanged);
    if (r->ring) {
        // Changed children make the cached ring useless, so it is dropped and built anew. A
        // changed placement leaves the members as they are, so the ring is kept and its primitives
        // are only notified.
        if (changes & kChildrenChanged)
            DropRing(r);
        else if (changes & kPlacementChanged)
            RlPrimitiveRingNotify(r->ring, 4);
    }
    r->flags &= ~(kChildrenChanged | kPlacementChanged);
    RingBuilder built;
    LtEntityRef children = nullptr;
    // The ring is built on each query, even with no change bit set, because a child can be hidden
    // or given another primitive without the scenery being told. Only the comparison below shows
    // whether the cached ring still holds.
    RlEntityListCollect(r->list, reinterpret_cast<_LtEntityMask *>(5), 0x4000000, &children);
    for (LtEntityRef c = children; c; c = c->next) {
        LtPrimitive p = VisiblePrimitive(c->entity);
        if (!p)
            continue;
        // Each visible primitive is marked as scenery and has its shadow casting turned off before
        // it joins the ring. Both calls are tested first, since the geometry module may not be
        // linked in.
        if (LiPrimitiveSetFlags)
            LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | kSceneryPrimitive);
        if (LiPrimitiveSetShadowCast)
            LiPrimitiveSetShadowCast(p, 0);
        built.Add(p);
    }
    RlEntityRefListFree(children);
    LtReference *ring = built.Ring();
    bool rebuilt = false;
    // When the members are the same, the old ring is kept and the new one dropped, so the stamp
    // does not move for a query that changed nothing. Otherwise the new ring replaces the cached
    // one, and a ring with members counts as rebuilt.
    if (r->ring && SameRing(r->ring, ring)) {
        if (ring)
            LiPrimitiveReferenceDestroy(ring, 0);
    } else {
        DropRing(r);
        r->ring = ring;
        rebuilt = ring != nullptr;
    }
    if (changes || rebuilt) {
        r->stamp = RlEntityTreeChangeStampTake();
    }
    *out = RlDataPointer(r->ring ? CopyRing(r->ring) : nullptr);
    return 0;
}

// Shows or hides the first child of a marker name.
void ShowMarker(SceneryRecord *r, const char *name, bool hide)
{
    LtEntityRef children = nullptr;
    RlEntityListCollect(r->list, reinterpret_cast<_LtEntityMask *>(5), 0, &children);
    for (LtEntityRef c = children; c; c = c->next) {
        const char *own = RlEntityGetName(c->entity);
        if (own && std::strcmp(own, name) == 0) {
            // Bit 1 is kPrimitiveHidden in both words; the top bits tell the two requests apart,
            // 0x40000001 being sent to hide the marker and 0x80000001 to show it.
            const LtData flags = RlDataNat32(hide ? 0x40000001 : 0x80000001, LtTypeBitfield);
            RlEntitySetVariable(c->entity, kPrimitiveFlags, &flags);
            break;
        }
    }
    RlEntityRefListFree(children);
}

// Replaces the settable bits and carries out what follows from those that changed. The kind and
// the change bits lie outside kSettable, so no caller can alter them here. For example 0x40060000
// on a fresh scenery is cut to 0x60000, and the loop hides Sides and Top and leaves Base alone.
void SetSceneryFlags(SceneryRecord *r, LtNat32 value)
{
    const LtNat32 old = r->flags;
    r->flags = (old & ~kSettable) | (value & kSettable);
    const LtNat32 changed = old ^ r->flags;
    for (int i = 0; i < 3 && (changed & kHideBits); ++i)
        if (changed & (0x10000u << i))
            ShowMarker(r, kMarkerNames[i], r->flags & (0x10000u << i));
    const struct
    {
        LtNat32 scenery, placement;
    } follow[] = {{kOwnBounds, kPlacement100}, {kOrientationFlag80, kPlacement80}};
    for (const auto &f : follow)
        if (changed & f.scenery) {
            // Copies the scenery flag to its placement flag in both directions, set or cleared,
            // and reports a changed placement so that the next ring query notifies the primitives.
            r->placement.flags =
                (r->flags & f.scenery) ? r->placement.flags | f.placement : r->placement.flags & ~f.placement;
            r->flags |= kPlacementChanged;
        }
}

// Shared by scale, rotation and translation. The type is checked before the copy, because three
// doubles are read from the value without any further test.
LtStatus SetVector(SceneryRecord *r, double *place, LtNat32 given, const LtData *value, LtNat32 code)
{
    if (BadType(value, kTypeDoubleVector, code))
        return kBadArgument;
    std::memcpy(place, value->value.v, 3 * sizeof(double));
    r->placement.flags |= given;
    r->flags |= kPlacementChanged;
    return 0;
}

LtStatus ScenerySetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    SceneryRecord *r = SceneryOf(data);
    Placement &p = r->placement;
    switch (code & ~kCallBits) {
    case 0x8040:
        if (BadType(value, LtTypeGenericPtr, code))
            return kBadArgument;
        if (r->image != value->value.ptr)
            DestroyImage(r->image);
        r->image = static_cast<LtImage>(value->value.ptr);
        return 0;
    case 0x908002: {
        if (BadType(value, LtTypeEnum, code))
            return kBadArgument;
        const LtNat32 kind = value->value.n32 & kKindBits;
        // Setting the kind the scenery already has must do nothing: going on would destroy its
        // primitives and put fresh markers in their place.
        if (kind == (r->flags & kKindBits))
            return 0;
        RlEntityListDestroyEntities(r->list, 1);
        // A kind the scenery does not know is refused, where it used to be
        // answered as done.
        return RlScenerySetKind(entity, r, kind);
    }
    case 0x90800A:
    case 0x90800B:
        if (BadType(value, LtTypeEnum, code))
            return kBadArgument;
        ((code & ~kCallBits) == 0x90800A ? p.kind1 : p.kind2) = value->value.n32;
        r->flags |= kPlacementChanged;
        return 0;
    case 0x90800C:
        return SetVector(r, p.scale, kScaleGiven, value, code);
    case 0x90800D:
        return SetVector(r, p.rotation, kRotationGiven, value, code);
    case 0x90800E:
        return SetVector(r, p.translation, kTranslationGiven, value, code);
    case 0x908014:
        // A null pointer of this type, instead of a box, takes the given bounds away. It has to be
        // recognised before the type check, which would refuse it.
        if (value && value->type == kTypeRealPointer && !value->value.ptr) {
            p.flags &= ~kPlacementBounds;
            return 0;
        }
        if (BadType(value, kTypeBounds, code))
            return kBadArgument;
        std::memcpy(p.bounds, value->value.v, sizeof p.bounds);
        p.flags |= kPlacementBounds;
        r->flags |= kPlacementChanged;
        return 0;
    case 0x90C001:
        if (BadType(value, LtTypeBitfield, code))
            return kBadArgument;
        SetSceneryFlags(r, value->value.n32);
        return 0;
    default:
        return 2;
    }
}

LtData Vector(const double *v)
{
    LtData d{};
    d.type = kTypeDoubleVector;
    std::memcpy(d.value.v, v, 3 * sizeof(double));
    return d;
}

LtStatus SceneryGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    SceneryRecord *r = SceneryOf(data);
    const Placement &p = r->placement;
    switch (code & ~kCallBits) {
    case 0x8040:
        *out = RlDataPointer(r->image);
        return 0;
    case 0x900003:
        // This query is not passive: it may rebuild the cached ring, mark primitives and take a
        // new stamp. Ask for the ring before the stamp at 0x900004, as the stamp alone does not
        // notice pending changes.
        return SceneryRing(r, out);
    case 0x900004:
        *out = RlDataNat32(r->stamp);
        return 0;
    case 0x908002:
        *out = RlDataNat32(r->flags & kKindBits, LtTypeEnum);
        return 0;
    case 0x90800A:
        *out = RlDataNat32(p.kind1, LtTypeEnum);
        return 0;
    case 0x90800B:
        *out = RlDataNat32(p.kind2, LtTypeEnum);
        return 0;
    case 0x90800C:
        *out = Vector(p.scale);
        return 0;
    case 0x90800D:
        *out = Vector(p.rotation);
        return 0;
    case 0x90800E:
        *out = Vector(p.translation);
        return 0;
    case 0x908014:
        *out = LtData{};
        if (r->flags & kOwnBounds) {
            out->type = kTypeBounds;
            std::memcpy(out->value.v, p.bounds, sizeof p.bounds);
        } else {
            out->type = kTypeRealPointer;
        }
        return 0;
    case 0x90C001:
        *out = RlDataNat32(r->flags & kSettable, LtTypeBitfield);
        return 0;
    default:
        return 2;
    }
}

LtStatus SceneryAction(LtEntity entity, void *data, LtNat32 code, LtData *)
{
    const LtNat32 plain = code & ~kCallBits;
    if (plain != 0x8001 && plain != 0x908001)
        return 2;
    if (code & kReadOnly)
        return 2;
    if (code & kAskOnly)
        return 0;
    // The scenery is shown in a scene of its own.
    LtEntity scene = RlSceneEntityCreate("$Scenery icon scene");
    if (!scene)
        return kNoMemory;
    // A copy made with flag 1 is bound into the temporary scene, so the scenery itself stays where
    // it is. Once bound, the copy goes with the scene; only a failed binding has to destroy it
    // separately.
    LtEntity link = RlEntityCopy(entity, nullptr, 1);
    LtStatus status = link ? RlEntitySetEntity(link, scene, nullptr, kQuietInternal) : kNoMemory;
    if (status & 2)
        RlEntityDestroy(link, kPartlyMade);
    else
        status = RlSceneRenderIcon(scene, &SceneryOf(data)->image);
    RlEntityDestroy(scene, kPartlyMade);
    return status;
}

LtStatus SceneryWrite(LtEntity, void *data, void *stream)
{
    SceneryRecord *r = SceneryOf(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    const LtNat32 v = StreamWriteVersion();
    if (v < 1)
        return kBadArgument;
    // The whole flag word is stored, kind included. The order flags, list, image (from version 5)
    // has to match SceneryRead.
    LtStatus status = LiDataObjectWrite(kWord, &r->flags, s);
    status |= RlEntityListWrite(r->list, stream);
    if (v >= 5)
        status |= LiDataObjectWrite(kImageObject, &r->image, s);
    return status;
}

LtStatus SceneryRead(LtEntity, void *stream, void **data)
{
    auto *s = static_cast<RlObjectStream *>(stream);
    SceneryRecord *r = NewScenery();
    if (!r)
        return kNoMemory;
    const LtNat32 v = LiDataObjectGetVersion(s, kEntityBody);
    LtStatus status = LiDataObjectRead(kWord, &r->flags, s);
    if (!(status & 2))
        status = RlEntityListRead(stream, &r->list);
    if (!(status & 2) && v >= 5)
        status = LiDataObjectRead(kImageObject, &r->image, s);
    // A scenery without a list is of no use to the callbacks that add or list children, so a
    // stream that gives none counts as failed even if each read succeeded.
    if (!(status & 2) && !r->list)
        status = 2;
    // Unlike SceneRead, this gives the record out only on success, so it has to free the record
    // itself on failure.
    if (status & 2) {
        SceneryFree(nullptr, r, kPartlyMade);
        return status;
    }
    // Loaded children have never been put into a ring, so the first ring query must treat them as
    // new, whatever change bits were stored.
    r->flags |= kChildrenChanged;
    *data = r;
    return 0;
}

LtStatus SceneryDebug(void *data, LtNat32)
{
    RlSessionTrace(nullptr, "Prims: 0x%p\n", static_cast<void *>(SceneryOf(data)->ring));
    return 0;
}

LtStatus SceneryTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    if (!n || !n->body || !n->body->privateData)
        return kBadArgument;
    SceneryRecord *r = SceneryOf(n->body->privateData);
    const LtData flags = RlDataNat32(r->flags, LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kSceneryTag, attributes);
    if (r->image)
        status |= RlArchiveWriteByTagCode(kImageTag | kTagShared, writer, 0, 0, r->image);
    status |= RlDirectoryListWriteElement(r->list, writer);
    return status | RlArchiveWriterEndElement(writer, kSceneryTag);
}

// The record is made when the element opens and carried as its user data until SceneryTagEnd,
// which takes it over on success and failure alike.
LtStatus SceneryTagBegin(LcElementFrame *element)
{
    SceneryRecord *r = g_sceneries ? NewScenery() : nullptr;
    if (!r)
        return kNoMemory;
    return RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(r));
}

LtStatus SceneryTagEnd(LcElementFrame *element, LtStatus status)
{
    auto *r = reinterpret_cast<SceneryRecord *>(RlArchiveElementGetUserData(element));
    if (!r)
        return kBadArgument;
    // The element lets go of the record before anything can fail, so that from here on this
    // function is the only owner and each way out either frees it or returns it.
    RlArchiveElementSetUserData(element, 0);
    if (status & 2) {
        SceneryFree(nullptr, r, kPartlyMade);
        return status;
    }
    if (LtData *flags = RlArchiveElementGetAttribute(element, 1, 1))
        r->flags = flags->value.n32;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            if (v->record.group != 0 || !v->record.value)
                continue;
            // As for scenes, the first image and the first list are taken and their slots in the
            // ring blanked, which moves ownership to the record.
            if (v->record.code == static_cast<int32_t>(kImageTag) && !r->image) {
                r->image = static_cast<LtImage>(v->record.value);
                v->record = RlArchiveValue{};
            } else if (v->record.code == static_cast<int32_t>(kListTag) && !r->list) {
                r->list = static_cast<RlEntityList *>(v->record.value);
                v->record = RlArchiveValue{};
            }
        }
    if (!r->list) {
        SceneryFree(nullptr, r, kPartlyMade);
        return 2;
    }
    r->flags |= kChildrenChanged;
    if (RlArchiveElementReturnValue(element, r) != 0) {
        SceneryFree(nullptr, r, kPartlyMade);
        return 2;
    }
    return 0;
}

void SceneryTagFree(RlArchiveValue *record)
{
    if (record->value)
        SceneryFree(nullptr, record->value, kPartlyMade);
    record->value = nullptr;
}

// ---- Registration ------------------------------------------------------

_LtEntityClass *MakeClass(const char *name, LtNat32 number, LtNat32 tag,
                          const LtFunc (&slots)[RlClassSlotCount])
{
    // Creates a class and installs the callbacks that are given; null slots are not set, so they
    // keep what the registry put there. The tag ties the class to the archive element registered
    // in RegisterTags.
    _LtEntityClass *c = RlEntityClassCreate(name, number);
    if (!c)
        return nullptr;
    for (LtNat32 slot = 0; slot < RlClassSlotCount; ++slot)
        if (slots[slot])
            RlEntityClassSetCallBack(c, slot, slots[slot]);
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(tag));
    return c;
}

// Erases a callback's type so that it fits the slot table. The compiler no longer checks the
// signature, so a callback must have exactly the parameters the registry uses for its slot.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Registers each archive element only if its tag is not known yet, so initialising again after a
// terminate does not register it twice. Argument 1 is the flags attribute that the tag writers set
// and the end callbacks read.
LtStatus RegisterTags()
{
    if (!RlArchiveTagFind(kSceneTag)) {
        LcTagIntBase *tag = RlArchiveUserTagRegister(kSceneTag, "SceneEntity", nullptr, SceneTagEnd,
                                                     SceneTagWrite, SceneTagFree, nullptr, nullptr, nullptr);
        if (!tag || (RlArchiveUserTagAddArg(tag, 1, "scene_flags", LtTypeBitfield) & 2))
            return 2;
    }
    if (!RlArchiveTagFind(kSceneryTag)) {
        LcTagIntBase *tag =
            RlArchiveUserTagRegister(kSceneryTag, "SceneryEntity", SceneryTagBegin, SceneryTagEnd,
                                     SceneryTagWrite, SceneryTagFree, nullptr, nullptr, nullptr);
        if (!tag || (RlArchiveUserTagAddArg(tag, 1, "scenery_flags", LtTypeBitfield) & 2))
            return 2;
    }
    return 0;
}

// A scenery of kind 2 showing only its base when the session manager's
// option bit 2 asks for it, else kind 1.
LtEntity MakeStageScenery(const char *name)
{
    const bool based = g_snState && (g_snState->optionFlags & 0x4);
    LtEntity scenery = RlSceneryEntityCreate(name, reinterpret_cast<void *>(uintptr_t(based ? 2 : 1)));
    if (!scenery || !based)
        return scenery;
    // The settable part of this word is 0x60000, the hide bits of Sides and Top, which leaves Base
    // as the only visible marker. This works only after creation, because the markers must already
    // be in the list to be found by name.
    const LtData flags = RlDataNat32(0x40060000, LtTypeBitfield);
    const LtData kind2 = RlDataNat32(3, LtTypeEnum), kind1 = RlDataNat32(2, LtTypeEnum);
    RlEntitySetVariable(scenery, 0x90C001, &flags);
    RlEntitySetVariable(scenery, 0x90800B, &kind2);
    RlEntitySetVariable(scenery, 0x90800A, &kind1);
    return scenery;
}

// Binds an entity into a scene as an internal change; a refused one is
// destroyed.
bool BindRole(LtEntity scene, LtEntity entity)
{
    // Takes ownership either way: a bound entity belongs to the scene and a refused one is
    // destroyed, so the caller must not use it after a false answer. A null entity counts as a
    // failure, which lets a creator's result be passed in directly.
    if (!entity)
        return false;
    if (RlEntitySetEntity(entity, scene, nullptr, kQuietInternal) & 2) {
        RlEntityDestroy(entity, kPartlyMade);
        return false;
    }
    return true;
}

// A scene with a copy of the default light studio (when the light classes
// have one) and a stage scenery; none when either cannot be made.
LtEntity MakeScene(const char *name, const char *studio, const char *scenery)
{
    LtEntity scene = RlSceneEntityCreate(name);
    if (!scene)
        return nullptr;
    // No default studio is no error, and the scene is then made without lights. A studio that
    // exists but cannot be copied or bound does fail the whole scene.
    if (LtEntity source = RlLightDefaultStudio())
        if (!BindRole(scene, RlEntityCopy(source, studio, 0))) {
            RlEntityDestroy(scene, kPartlyMade);
            return nullptr;
        }
    if (!BindRole(scene, MakeStageScenery(scenery))) {
        RlEntityDestroy(scene, kPartlyMade);
        return nullptr;
    }
    return scene;
}

} // namespace

bool RlSceneIsRoleClass(LtNat32 number)
{
    return RoleOfClass(number) >= 0;
}

LtEntity RlSceneEntityCreate(const char *name)
{
    if (!g_scene)
        return nullptr;
    SceneRecord *r = NewScene();
    if (!r)
        return nullptr;
    // The entity takes the record over. If it cannot be made, the record goes straight back to the
    // free list, as it owns nothing yet.
    LtEntity entity = RlEntityCreate(name, g_scene->scene, r);
    if (!entity)
        LiFreeListDeallocate(g_scenes, r);
    return entity;
}

LtEntity RlSceneryEntityCreate(const char *name, void *kind)
{
    if (!g_scene)
        return nullptr;
    SceneryRecord *r = NewScenery();
    if (!r)
        return nullptr;
    LtEntity entity = RlEntityCreate(name, g_scene->scenery, r);
    if (!entity) {
        LiFreeListDeallocate(g_sceneries, r);
        return nullptr;
    }
    // From here the entity owns the record, so a failure destroys the entity and the record goes
    // with it. The list must exist before the kind is set, because SceneryOperation refuses
    // markers without one.
    r->list = RlEntityListCreate(0, RlEntityMaskForFlag(kPrimitiveClass));
    if (!r->list) {
        RlEntityDestroy(entity, kPartlyMade);
        return nullptr;
    }
    if (RlScenerySetKind(entity, r, static_cast<LtNat32>(reinterpret_cast<uintptr_t>(kind))) & 2) {
        RlEntityDestroy(entity, kPartlyMade);
        return nullptr;
    }
    return entity;
}

// Gives the scenery a kind and the marker primitives that belong to it. It adds markers but
// removes none, so a scenery that already has children must have them destroyed first, as the
// setter of variable 0x908002 does.
LtStatus RlScenerySetKind(LtEntity entity, void *record, LtNat32 kind)
{
    auto *r = SceneryOf(record);
    if (!r)
        return kBadArgument;
    // The kind is cleared here and set again only after the markers are in, because
    // SceneryOperation says yes to a plain insertion only while the kind is 0. Setting the new
    // kind first would make the scenery refuse its own markers.
    r->flags &= ~kKindBits;
    if (kind > kHighestKind)
        return kBadArgument;
    struct Marker
    {
        int name;
        uintptr_t number;
    };
    // Kinds 0 and 1 have no markers, kinds 2 and 3 have all three, and kind 4 has only Sides.
    // Number 0 marks an unused place, so kind 4 makes one primitive, named "Sides", with number 8.
    static const Marker kMarkers[5][3] = {
        {}, {}, {{0, 2}, {1, 3}, {2, 4}}, {{0, 5}, {1, 6}, {2, 7}}, {{1, 8}}};
    static const LtNat32 kOrientationKind[5] = {3, 3, 3, 2, 1};
    LtStatus status = 0;
    for (const Marker &m : kMarkers[kind]) {
        if (!m.number)
            continue;
        LtEntity marker =
            RlPrimitiveEntityCreate(kMarkerNames[m.name], 1, reinterpret_cast<LtPrimitiveCell *>(m.number));
        if (!marker || (RlEntitySetEntity(marker, entity, nullptr, 0x30000) & 2)) {
            RlEntityDestroy(marker, kPartlyMade);
            status = kNoMemory;
        }
    }
    r->placement.kind2 = kOrientationKind[kind];
    r->flags |= kind | kChildrenChanged;
    return status;
}

LtStatus RlSceneRenderIcon(LtEntity scene, LtImage *image)
{
    // Renders the scene through a temporary session view looking from (30, 40, 20) at the origin
    // with z up. What it makes is destroyed again on each way out; only the image stays with the
    // caller.
    if (!scene || !image)
        return kBadArgument;
    LtView view = LiViewCreate();
    if (!view)
        return kNoMemory;
    const double eye[3] = {30, 40, 20}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    LiViewSetPinhole(view, eye, at, up, 2, 60.0);
    // The session view keeps a copy of the kit view.
    LtEntity sessionView = RlPreviewViewCreate("$Scene icon view", view, 0x200002);
    LiViewDestroy(view);
    if (!sessionView)
        return kNoMemory;
    // The view is given a copy made with flag 1, so the caller's scene is not moved into a view
    // that is destroyed below. A copy the view did not accept is destroyed here.
    LtEntity link = RlEntityCopy(scene, nullptr, 1);
    const LtData shown = RlDataPointer(link), flags = RlDataNat32(0x40000004, LtTypeBitfield);
    LtStatus status = link ? RlEntitySetVariable(sessionView, 0xB08408, &shown) : kNoMemory;
    if ((status & 2) && link)
        RlEntityDestroy(link, kPartlyMade);
    if (!(status & 2))
        status = RlEntitySetVariable(sessionView, 0xB0800B, &flags);
    LtData show[3] = {RlDataNat32(4), RlDataNat32(1), RlDataPointer(nullptr)};
    if (!(status & 2))
        status = RlEntityAction(sessionView, 0xB08003, show);
    if (!(status & 2))
        status = RlPreviewViewRender(sessionView, image);
    RlEntityDestroy(sessionView, kPartlyMade);
    // Status bits that are no failure are dropped, so callers see either 0 or a failure.
    return status & 2 ? status : 0;
}

LtEntity RlSessionSceneCreate(const char *scene, const char *studio, const char *scenery)
{
    return g_scene ? MakeScene(scene, studio, scenery) : nullptr;
}

LtEntity RlSceneDefault()
{
    return g_scene ? g_scene->defaultScene : nullptr;
}

LtEntity RlSceneDefaultScenery()
{
    return g_scene ? g_scene->defaultScenery : nullptr;
}

// Makes both classes and their free lists, and sets g_scene only when all four exist, so a failed
// start leaves no class data behind and can be tried again. Each failure branch undoes the steps
// before it in reverse order.
LtStatus RlSceneClassInitialise()
{
    if (g_scene)
        return kBadArgument;
    auto *s = new (std::nothrow) SceneClass;
    if (!s)
        return kNoMemory;
    // The position in the table is the slot number: free is 0, copy 2, operation 4, children 5,
    // set and get 7 and 8, action 11, write, read and debug 12 to 14. The null entries keep the
    // positions and must not be removed.
    const LtFunc sceneSlots[RlClassSlotCount] = {
        Fn(SceneFree),        nullptr,           Fn(SceneCopy), nullptr,
        Fn(SceneOperation),   Fn(SceneChildren), nullptr,       Fn(SceneSetVariable),
        Fn(SceneGetVariable), nullptr,           nullptr,       Fn(SceneAction),
        Fn(SceneWrite),       Fn(SceneRead),     Fn(SceneDebug)};
    const LtFunc scenerySlots[RlClassSlotCount] = {Fn(SceneryFree),
                                                   nullptr,
                                                   Fn(SceneryCopy),
                                                   nullptr,
                                                   Fn(SceneryOperation),
                                                   Fn(SceneryChildren),
                                                   nullptr,
                                                   Fn(ScenerySetVariable),
                                                   Fn(SceneryGetVariable),
                                                   nullptr,
                                                   nullptr,
                                                   Fn(SceneryAction),
                                                   Fn(SceneryWrite),
                                                   Fn(SceneryRead),
                                                   Fn(SceneryDebug)};
    s->scene = MakeClass("scene", kSceneClass, kSceneTag, sceneSlots);
    s->scenes = s->scene ? LiFreeListCreate(kSceneList, sizeof(SceneRecord)) : nullptr;
    if (!s->scenes) {
        if (s->scene)
            RlEntityClassDestroy(s->scene);
        delete s;
        return kNoMemory;
    }
    s->scenery = MakeClass("scenery", kSceneryClass, kSceneryTag, scenerySlots);
    s->sceneries = s->scenery ? LiFreeListCreate(kSceneryList, sizeof(SceneryRecord)) : nullptr;
    if (!s->sceneries) {
        if (s->scenery)
            RlEntityClassDestroy(s->scenery);
        LiFreeListDestroy(s->scenes);
        RlEntityClassDestroy(s->scene);
        delete s;
        return kNoMemory;
    }
    // The same classes as kRoleClass. The mask tells the registry what a scene can hold and
    // SceneOperation decides by kRoleClass, so the two lists must change together.
    const LtNat32 roles[RlSceneRoles] = {6, 9, 19, 18, 14, 16};
    const LtData scenes = RlDataPointer(s->scenes), sceneries = RlDataPointer(s->sceneries);
    const LtData roleMask =
        RlDataPointer(RlEntityMaskApply(kRlMaskAll, kRlMaskIntersection, RlSceneRoles, roles));
    const LtData primitives = RlDataPointer(RlEntityMaskForFlag(kPrimitiveClass));
    // Attribute 32 hands the free list to the class registry, which destroys it later. From here
    // on this code must not destroy the lists itself, which is why the failure branches that do so
    // come earlier.
    RlEntityClassSetAttribute(s->scene, 32, &scenes);
    RlEntityClassSetAttribute(s->scene, 2, &roleMask);
    RlEntityClassSetAttribute(s->scenery, 32, &sceneries);
    RlEntityClassSetAttribute(s->scenery, 2, &primitives);
    // The record functions use these globals and not the class data, so records can still be given
    // back after g_scene has been cleared.
    g_scenes = s->scenes;
    g_sceneries = s->sceneries;
    g_scene = s;
    return RegisterTags();
}

// Makes the default scenery and the default scene; the scene gets a stage scenery of its own and
// does not share the default one. A second call finds the scene and does nothing. The light
// classes must have their default studio by now for the scene to get lights.
LtStatus RlSceneClassStart()
{
    SceneClass *s = g_scene;
    if (!s)
        return kBadArgument;
    if (s->defaultScene)
        return 0;
    s->defaultScenery = MakeStageScenery("Default scene lights");
    s->defaultScene = MakeScene("Default scene", "Default scenery", "Default scene lights");
    // An allocation that failed is reported, where it used to be answered
    // as done.
    return s->defaultScenery && s->defaultScene ? 0 : kNoMemory;
}

LtStatus RlSceneClassPurge()
{
    if (!g_scene)
        return kBadArgument;
    // Purges both lists in one go; ORing the answers keeps the failure bit of either.
    return LiFreeListPurge(g_scene->scenes) | LiFreeListPurge(g_scene->sceneries);
}

LtStatus RlSceneClassTerminate()
{
    SceneClass *s = g_scene;
    if (!s)
        return kBadArgument;
    LtStatus status = 0;
    // The defaults are destroyed while the class data is still there. Each pointer is cleared even
    // if its destroy failed, and the failure is returned at the end, so terminating always runs
    // through.
    for (LtEntity *e : {&s->defaultScenery, &s->defaultScene})
        if (*e) {
            status |= RlEntityDestroy(*e, kPartlyMade);
            *e = nullptr;
        }
    // The free lists went to the class registry with attribute 32.
    g_scene = nullptr;
    delete s;
    return status & 2 ? status : 0;
}
