// Conversion of older session files, which hold a directory instead of a
// session: the directory's "Current" held the default containers and the
// current scene. Its "Materials" directory and its scene move into a new
// session, which is saved over the file at once through the sessions' own
// save (a temporary file renamed over the old one, the old one kept as
// "<name>.bak"), so a failed write never costs the user the older file.
#include "sn_sconv.h"

#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_slib.h"
#include "sn_vars.h"

#include <new>

LI_EXPORT LtEntity RlSessionSceneCreate(const char *scene, const char *studio, const char *scenery);

namespace
{

constexpr LtNat32 kMaterialClass = 3;
constexpr LtNat32 kSceneClass = 8;
constexpr LtNat32 kQuietDestroy = 0x40000000u;
// Exact names, hidden children included.
constexpr LtNat32 kFindExact = 0x1000002;
// A quiet move: out of the old container and into the new one.
constexpr LtNat32 kQuietMove = 0x40030000;
// The write bits of owner, group and others.
constexpr LtNat32 kWriteBits = 0x92;

// The first entity below the start, down to the depth (0: any), with
// exactly the name.
LtEntity FindNamed(LtEntity start, const char *name, LtNat32 depth)
{
    LtEntityRef list = nullptr;
    const int count = RlEntityFind(start, name, kRlEveryClass, nullptr, nullptr, depth, kFindExact, 1, &list);
    LtEntity found = count > 0 && list ? list->entity : nullptr;
    RlEntityRefListFree(list);
    return found;
}

// Binds one of the session's own parts into it: moved when it has a
// parent, else put under the session.
LtStatus BindPart(LtEntity part, LtEntity session)
{
    if (RlEntityGetParent(part))
        return RlEntitySetEntity(part, session, nullptr, kQuietMove);
    return RlEntitySetParent(part, session);
}

// The session's parts taken from the directory: the new "Current" holding
// the old "Materials", and the scene, bound in while the session builds.
bool Populate(RlSessionRecord *r, LtEntity materials, LtEntity scene)
{
    r->flags |= kRlSessionBuilding;
    struct Built
    {
        RlSessionRecord *r;
        ~Built() { r->flags &= ~kRlSessionBuilding; }
    } built{r};
    r->current = RlSessionCurrentDirectoryCreate();
    if (!r->current)
        return false;
    if (RlEntitySetParent(r->current, r->entity) != 0) {
        RlEntityDestroy(r->current, kQuietDestroy | 1);
        r->current = nullptr;
        return false;
    }
    if (RlEntitySetEntity(materials, r->current, nullptr, kQuietMove) != 0)
        return false;
    try {
        r->madeDefaults[kMaterialClass] = materials;
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (!scene)
        return true;
    if (BindPart(scene, r->entity) != 0) {
        // A scene made here and bound nowhere is nobody's.
        if (!RlEntityGetParent(scene))
            RlEntityDestroy(scene, kQuietDestroy | 1);
        return false;
    }
    return (RlSessionSetCurrentScene(r, scene) & 2) == 0;
}

} // namespace

LtEntity RlSessionConvertDirectory(LtEntity directory, const char *sessionName, const char *fileName)
{
    // The directory goes whatever becomes of the conversion; what moved
    // out of it into the session stays there.
    struct Restored
    {
        LtEntity directory;
        ~Restored() { RlEntityDestroy(directory, kQuietDestroy | 1); }
    } restored{directory};
    RlSessionRecord *r = RlSessionRecordNew(fileName);
    if (!r)
        return nullptr;
    LtEntity oldCurrent = FindNamed(directory, "Current", 1);
    if (!oldCurrent) {
        RlSessionNotify(3, 203, {RlDataText(fileName)});
        RlSessionRecordRelease(r);
        return nullptr;
    }
    // The old "Current" gives up what it holds.
    if (RlEntityNode *n = RlEntityNodeOf(oldCurrent); n && n->body)
        RlFlagsUpdate(&n->body->flags, 0x40000000 | kWriteBits);

    const char *name = RlEntityGetName(directory);
    if (!name || !*name)
        name = sessionName && *sessionName ? sessionName : fileName;
    const LtNat32 modes = (g_snState ? g_snState->entityDefaultModes : 0x2017F) | 0x1FF;
    LtEntity entity = RlEntityCreateWithModes(name, RlEntityClassFind(kRlSessionClass), r, modes);
    if (!entity) {
        RlSessionRecordRelease(r);
        return nullptr;
    }
    r->entity = entity;
    // The library, as every new session gets it.
    RlSessionGiveLibrary(r);
    LtEntity materials = FindNamed(oldCurrent, "Materials", 1);
    if (!materials) {
        RlEntityDestroy(entity, kQuietDestroy | 1);
        return nullptr;
    }
    // Only a scene serves as the current scene; without one the session
    // makes its own, as a new session does.
    LtEntity scene = FindNamed(oldCurrent, "$Current scene", 0);
    if (scene && !RlEntityIsOfType(scene, kSceneClass))
        scene = nullptr;
    if (!scene) {
        scene = RlSessionSceneCreate("$Current scene", "$Current light studio", "$Current scenery");
        if (!scene) {
            RlEntityDestroy(entity, kQuietDestroy | 1);
            return nullptr;
        }
    }
    if (!Populate(r, materials, scene)) {
        RlEntityDestroy(entity, kQuietDestroy | 1);
        return nullptr;
    }
    RlSessionTrace(nullptr, "Convert directory -> session\n");
    // A failed save has told the application and left the file as it was;
    // the session is still the one the file held.
    LtData flags[1] = {};
    flags[0].type = LtTypeBitfield;
    flags[0].value.n32 = 1;
    RlSessionAction(entity, 0xC08001, flags);
    RlEntityDestroy(directory, kQuietDestroy | 1);
    restored.directory = nullptr;
    if (RlSessionsEnter(entity) != 0) {
        RlEntityDestroy(entity, kQuietDestroy | 1);
        return nullptr;
    }
    if (!RlSessionCurrentEntity())
        RlSessionSetCurrent(entity);
    return entity;
}
