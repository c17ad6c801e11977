// The session view's set-primitives action over its main and overlay
// lists, its special contents, and the rebuilding of its primitive table.
#include "sn_sview.h"

#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_lower.h"
#include "sn_plist.h"
#include "sn_prim.h"
#include "sn_ref.h"
#include "sn_sess.h"
#include "sn_sprim.h"
#include "sn_thumb.h"
#include "sn_view.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kModeBits = 0x03, kMainList = 0x04, kOverlayList = 0x08, kCopyGiven = 0x10;
// A primitive entity's primitive and the kind its lists are stored under.
constexpr LtNat32 kEntityPrimitive = 0xA00002, kEntityKind = 0xA08005;
// The view's entity-table keys of the scene, the view configuration and
// the overlay entity; the session's variables of the overlay entity and
// of the studio preview's stand-in scene.
constexpr LtNat32 kSceneKey = 8, kConfigurationKey = 0x17, kOverlayKey = 13;
constexpr LtNat32 kSessionOverlay = 0xC0880D, kSessionStudioScene = 0xC08806, kSessionBounds = 0xC0800C;
// The scene's lights and its two optional lists, with the view options
// that leave out the lights and take in the lists.
constexpr LtNat32 kSceneLights = 0x800004, kSceneList2 = 0x800003, kSceneList3 = 0x800008;
constexpr LtNat32 kOptionNoLights = 0x80, kOptionList2 = 0x40, kOptionList3 = 0x8000;
// An entity made for a special content goes without a notice.
constexpr LtNat32 kQuiet = 0x40000001, kBindQuietly = 0x40030000;
// The entity-class flag of the classes whose entities give a view
// primitives.
constexpr LtNat32 kClassGivesPrimitives = 0x08;
// The table's list id of an empty special content.
constexpr LtNat32 kUnitId = 1;


bool Special(LtNat32 kind)
{
    return kind >= 1 && kind <= 252;
}

void DropList(void **list)
{
    auto *ring = static_cast<LtReference *>(*list);
    if (!ring)
        return;
    if (LiPrimitiveListGet && LiPrimitiveListSet && LiPrimitiveListGet() == ring)
        LiPrimitiveListSet(nullptr);
    if (LiPrimitiveReferenceDestroy)
        LiPrimitiveReferenceDestroy(ring, 0);
    *list = nullptr;
}

// Each changed ordinary list gets the next id of the session manager's one
// list counter, the one the sessions' model lists take theirs from, so a
// view's list and a session's never share an id.
LtNat32 NewListId()
{
    return RlSessionNextPrimitiveListId();
}

// The preview scene of a special kind: 3, 6 or 17; 0 for the others.
LtNat32 PreviewOf(LtNat32 kind)
{
    return kind == 20 ? 3 : kind == 21 ? 6 : kind == 22 ? 17 : 0;
}

// What a special content put in place: the main render method it saved
// and the entities it made for the view's scene and configuration keys.
// The view record holds it through its method, the first member.
struct SpecialContent
{
    RlRenderMethodSlot method;
    LtEntity made[2];
};

SpecialContent *ContentOf(RlSessionViewRecord *r)
{
    return reinterpret_cast<SpecialContent *>(r->temporaryMethod);
}

SpecialContent *MakeContent(RlSessionViewRecord *r)
{
    if (!r->temporaryMethod) {
        auto *c = new (std::nothrow) SpecialContent{};
        if (!c)
            return nullptr;
        RlRenderMethodInitialise(&c->method);
        r->temporaryMethod = &c->method;
    }
    return ContentOf(r);
}

// Puts a made entity under a table key; the one it held waits to come
// back.
void Displace(RlSessionViewRecord *r, LtNat32 key, LtEntity made, LtEntity *displaced, LtEntity *slot)
{
    LtEntity &held = r->table[key];
    *displaced = held;
    held = made;
    *slot = made;
}

// Gives a key back the entity it held before the special content and
// destroys the one made for it, unless the key was set since (the view
// then gave the displaced one back itself).
void Restore(RlSessionViewRecord *r, LtNat32 key, LtEntity *displaced, LtEntity *made)
{
    auto at = r->table.find(key);
    if (*made && at != r->table.end() && at->second == *made) {
        if (*displaced)
            at->second = *displaced;
        else
            r->table.erase(at);
        *displaced = nullptr;
        RlEntityDestroy(*made, kQuiet);
    }
    *made = nullptr;
}

// Undoes a special content: the displaced entities come back, the saved
// render method returns to the main slot, the special primitive and the
// main list go.
void UndoSpecial(RlSessionViewRecord *r)
{
    if (SpecialContent *c = ContentOf(r)) {
        Restore(r, kSceneKey, &r->displacedScene, &c->made[0]);
        Restore(r, kConfigurationKey, &r->displacedConfiguration, &c->made[1]);
        if ((r->overrideFlags & kRlSpecialMethodSaved))
            RlRenderMethodCopy(&r->main, &c->method);
        RlRenderMethodClear(&c->method);
        delete c;
        r->temporaryMethod = nullptr;
    }
    DropList(&r->primitives);
    // The table's copy of the main list names the special primitive too:
    // it goes before the primitive does.
    if (r->temporaryPrimitive && r->primitiveTable)
        RlPrimitiveTableSet(r->primitiveTable, kRlPrimitiveSlotMain, nullptr, nullptr);
    if (r->temporaryPrimitive && LiPrimitiveDestroy)
        LiPrimitiveDestroy(static_cast<LtPrimitive>(r->temporaryPrimitive));
    r->temporaryPrimitive = nullptr;
    r->overrideFlags &=
        ~(kRlSpecialScene | kRlSpecialConfiguration | kRlSpecialPrimitive | kRlSpecialMethodSaved);
    r->primitivesId = 0;
}

// Moves the main render method to the saved slot and sets `method` in
// its place.
LtStatus SaveMethod(RlSessionViewRecord *r, SpecialContent *c, LtNat32 method)
{
    if (LtStatus status = RlRenderMethodCopy(&c->method, &r->main); status & 2)
        return status;
    r->overrideFlags |= kRlSpecialMethodSaved;
    return RlRenderMethodSetId(&r->main, method) & 2 ? kRefused : 0;
}

// The preview scene of kinds 20 to 22 in place of the view's scene and
// configuration, with the render method the preview draws with.
LtStatus TakePreview(RlSessionViewRecord *r, LtNat32 kind)
{
    SpecialContent *c = MakeContent(r);
    if (!c)
        return kNoMemory;
    LtEntity scene = nullptr, configuration = nullptr;
    LtStatus status = RlThumbnailSceneCopy(PreviewOf(kind), &scene, &configuration);
    if (status & 2) {
        for (LtEntity e : {scene, configuration})
            if (e)
                RlEntityDestroy(e, kQuiet);
        return status;
    }
    if (!scene && kind == 21 && r->session) {
        // The studio preview without a scene of its own shows the
        // session's stand-in scene through a reference.
        LtData held{};
        if (RlEntityGetVariable(r->session->entity, kSessionStudioScene, &held) == 0 && held.value.ptr) {
            scene = RlReferenceEntityCreate("$Studio ref", nullptr, static_cast<LtEntity>(held.value.ptr));
            if (scene && (RlEntitySetEntity(scene, r->entity, nullptr, kBindQuietly) & 2)) {
                RlEntityDestroy(scene, kQuiet);
                scene = nullptr;
            }
        }
    }
    if (scene) {
        Displace(r, kSceneKey, scene, &r->displacedScene, &c->made[0]);
        r->overrideFlags |= kRlSpecialScene;
    }
    if (configuration) {
        Displace(r, kConfigurationKey, configuration, &r->displacedConfiguration, &c->made[1]);
        r->overrideFlags |= kRlSpecialConfiguration;
    }
    if (kind != 22)
        status = SaveMethod(r, c, kind == 20 ? 0x200004 : 0x200002);
    r->listState &= ~kRlViewListFit;
    return status & 2 ? status : 0;
}

// The special primitive of a kind as the main list: the marker primitive
// of that number; no list for a number without marker geometry.
LtStatus MakeSpecialPrimitive(RlSessionViewRecord *r, LtNat32 kind)
{
    if (!RlPrimitiveMarkerGeometry(kind))
        return 0;
    LtPrimitive p = RlPrimitiveMarkerCreate(kind);
    LtReference *ref = p && LiPrimitiveReferenceCreate ? LiPrimitiveReferenceCreate(p) : nullptr;
    if (!ref) {
        if (p)
            LiPrimitiveDestroy(p);
        return kNoMemory;
    }
    r->temporaryPrimitive = p;
    r->primitives = ref;
    r->overrideFlags |= kRlSpecialPrimitive;
    return 0;
}

LtStatus SetSpecial(RlSessionViewRecord *r, LtNat32 kind, bool first, bool hadList)
{
    DropList(&r->primitives);
    LtStatus status = MakeSpecialPrimitive(r, kind);
    if (!(status & 2) && PreviewOf(kind))
        status = TakePreview(r, kind);
    if (status & 2) {
        UndoSpecial(r);
        return status;
    }
    r->primitivesId = kind;
    if (!first && (hadList || r->primitives)) {
        DropList(&r->overlayPrimitives);
        r->overlayPrimitivesId = 0;
    }
    return 0;
}

// The copy of the lists the view last rendered goes with a change.
void DropCachedCopy(RlSessionViewRecord *r)
{
    DropList(&r->renderPrimitives);
    r->renderPrimitivesId = 0;
}

// A copy of a list's references; none for none. False without memory.
bool CopyOf(void *list, LtReference **out)
{
    *out = nullptr;
    if (!list)
        return true;
    *out = LiPrimitiveReferenceCopy ? LiPrimitiveReferenceCopy(static_cast<LtReference *>(list), 0) : nullptr;
    return *out != nullptr;
}

// Sets a slot to a copy of a list.
LtStatus SetSlotCopy(RlPrimitiveTable *t, LtNat32 slot, void *list, int *changed = nullptr)
{
    LtReference *copy = nullptr;
    if (!CopyOf(list, &copy))
        return kNoMemory;
    const LtStatus status = RlPrimitiveTableSet(t, slot, copy, changed);
    if ((status & 2) && copy && LiPrimitiveReferenceDestroy)
        LiPrimitiveReferenceDestroy(copy, 0);
    return status;
}

// An entity's list variable as a pointer; none when it has none.
void *ListVariable(LtEntity entity, LtNat32 code)
{
    LtData d{};
    return entity && RlEntityGetVariable(entity, code, &d) == 0 ? d.value.ptr : nullptr;
}

void UnitBox(double *bounds)
{
    for (int i = 0; i < 3; ++i) {
        bounds[2 * i] = -0.5;
        bounds[2 * i + 1] = 0.5;
    }
}

// The primitives of the session's children of each class that gives a
// view primitives (class flag 8) and that the view's mask shows, each
// class in its own slot; their bounds set or extend the view's. A slot
// that changed gives the combination a new id.
LtStatus BuildClassSlots(RlSessionViewRecord *r, RlPrimitiveTable *t, RlSessionRecord *session, bool *found)
{
    LtNat32 *listed = nullptr;
    const LtNat32 count = RlEntityClassListByFlags(kClassGivesPrimitives, &listed);
    // The listing is the registry's buffer: the calls below may list again.
    std::vector<LtNat32> classes(listed, listed + count);
    LtStatus status = 0;
    for (LtNat32 c : classes) {
        if (!RlEntityMaskHasFlags(r->classMask, c))
            continue;
        const LtNat32 slot = RlPrimitiveTableSlotFor(c);
        if (slot < kRlPrimitiveFirstClassSlot)
            continue;
        LtReference *list = RlSessionViewGetPrimitives(session, c);
        int changed = 0;
        const LtStatus set = RlPrimitiveTableSet(t, slot, list, &changed);
        if (set & 2) {
            if (list && LiPrimitiveReferenceDestroy)
                LiPrimitiveReferenceDestroy(list, 0);
            status |= set;
            continue;
        }
        double box[6];
        if (list && RlPrimitiveListGetBounds(list, box) == 0) {
            for (int i = 0; i < 3 && *found; ++i) {
                box[2 * i] = std::fmin(box[2 * i], r->bounds[2 * i]);
                box[2 * i + 1] = std::fmax(box[2 * i + 1], r->bounds[2 * i + 1]);
            }
            std::memcpy(r->bounds, box, sizeof box);
        }
        *found = *found || list;
        if (changed)
            t->listId = NewListId();
    }
    return status;
}

LtStatus BuildMain(RlSessionViewRecord *r, RlPrimitiveTable *t, RlSessionRecord *session)
{
    LtStatus status = 0;
    if (r->primitivesId == kUnitId) {
        if (t->listId != kUnitId) {
            status = RlPrimitiveTableSet(t, kRlPrimitiveSlotMain, nullptr, nullptr);
            t->listId = kUnitId;
            UnitBox(r->bounds);
        }
        return status;
    }
    // The lists shown are the view's own when it has a main list or no
    // session, else the session's model.
    const bool own = r->primitives || !session;
    void *list = own ? r->primitives : session->modelPrimitives;
    const LtNat32 kind = own ? r->primitivesId : session->modelPrimitivesId;
    if (r->listState & kRlViewListKeepFit) {
        status = SetSlotCopy(t, kRlPrimitiveSlotMain, list);
        t->listId = list ? kind : kUnitId;
        return status;
    }
    if (!r->primitives) {
        bool found = false;
        if (session && session->modelPrimitives) {
            found = true;
            if (session->modelPrimitivesId != t->listId) {
                status = SetSlotCopy(t, kRlPrimitiveSlotMain, session->modelPrimitives);
                t->listId = session->modelPrimitivesId;
                LtData b{};
                if (RlEntityGetVariable(session->entity, kSessionBounds, &b) == 0)
                    std::memcpy(r->bounds, b.value.v, sizeof r->bounds);
            }
        } else {
            status = RlPrimitiveTableSet(t, kRlPrimitiveSlotMain, nullptr, nullptr);
        }
        if (session)
            status |= BuildClassSlots(r, t, session, &found);
        if (!found) {
            t->listId = 0;
            UnitBox(r->bounds);
        }
        return status;
    }
    if (r->primitivesId != t->listId) {
        status = SetSlotCopy(t, kRlPrimitiveSlotMain, r->primitives);
        t->listId = r->primitivesId;
        double box[6];
        if (RlPrimitiveListGetBounds(static_cast<LtReference *>(r->primitives), box) == 0)
            std::memcpy(r->bounds, box, sizeof box);
        for (LtNat32 slot = kRlPrimitiveFirstClassSlot; slot < t->capacity; ++slot)
            status |= RlPrimitiveTableSet(t, slot, nullptr, nullptr);
    }
    return status;
}

} // namespace

LtStatus RlSessionViewSetPrimitives(LtEntity view, LtNat32 flags, LtNat32 kind, void *primitives)
{
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    if (!r)
        return kRefused;
    LtNat32 mode = flags & kModeBits;
    void **target = nullptr;
    LtNat32 *targetKind = nullptr;
    const bool main = flags & kMainList;
    // The view's first main list leaves the overlay; later changes empty it.
    const bool firstMain = !r->primitives && r->primitivesId == 0;
    const bool hadMain = r->primitives != nullptr;
    if (main) {
        if (Special(r->primitivesId)) {
            // A special content the view held goes, and the merge replaces.
            UndoSpecial(r);
            mode = kRlListReplace;
        }
        if (kind == kRlListKindKeepFit) {
            r->listState |= kRlViewListKeepFit;
            return 0;
        }
        r->listState &= ~kRlViewListKeepFit;
        target = &r->primitives;
        targetKind = &r->primitivesId;
    } else if (flags & kOverlayList) {
        if (kind >= 1 && kind <= kRlListKindKeepFit)
            return kRefused;
        target = &r->overlayPrimitives;
        targetKind = &r->overlayPrimitivesId;
    } else {
        return kRefused;
    }
    if (Special(kind)) {
        const LtStatus status = SetSpecial(r, kind, firstMain, hadMain);
        if (!(status & 2))
            DropCachedCopy(r);
        return status;
    }
    const bool first = main ? firstMain : !*target && *targetKind == 0;
    int changed = 0;
    LtStatus status = 0;
    LtNat32 stored = kind;
    if (main && kind == kRlListKindEmpty) {
        changed = hadMain;
        DropList(target);
    } else {
        LtReference *given = nullptr;
        if (kind == kRlListKindEntity) {
            auto *entity = static_cast<LtEntity>(primitives);
            LtData p{}, k{};
            if (!entity || RlEntityGetVariable(entity, kEntityPrimitive, &p) != 0 || !p.value.ptr)
                return kRefused;
            if (!LiPrimitiveReferenceCreate ||
                !(given = LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(p.value.ptr))))
                return kNoMemory;
            if (RlEntityGetVariable(entity, kEntityKind, &k) == 0)
                stored = k.value.n32;
        } else {
            given = static_cast<LtReference *>(primitives);
            if (given && (flags & kCopyGiven)) {
                given = LiPrimitiveReferenceCopy ? LiPrimitiveReferenceCopy(given, 0) : nullptr;
                if (!given)
                    return kNoMemory;
            }
        }
        auto *list = static_cast<LtReference *>(*target);
        status = RlPrimitiveListUpdate(&list, mode, given, nullptr, &changed);
        *target = list;
        if (status & 2)
            return status;
    }
    *targetKind = stored;
    if (stored == 0 && changed)
        *targetKind = NewListId();
    if (main && changed && !first) {
        DropList(&r->overlayPrimitives);
        r->overlayPrimitivesId = 0;
    }
    DropCachedCopy(r);
    return status;
}

// The set-primitives action as the view's entity class runs it.
LtStatus RlSessionViewOverride(RlSessionViewRecord *record, LtNat32 flags, LtNat32 type, LtEntity entity)
{
    return record ? RlSessionViewSetPrimitives(record->entity, flags, type, entity) : kRefused;
}

RlPrimitiveTable *RlSessionViewPrimitiveTable(RlSessionViewRecord *r)
{
    if (!r)
        return nullptr;
    if (!r->primitiveTable) {
        auto *t = new (std::nothrow) RlPrimitiveTable{};
        if (!t)
            return nullptr;
        if (RlPrimitiveTableInitialise(t, kRlPrimitiveTableCapacity) & 2) {
            delete t;
            return nullptr;
        }
        r->primitiveTable = t;
    }
    return r->primitiveTable;
}

LtStatus RlSessionViewBuildPrimitiveTable(LtEntity view, LtEntity session, LtEntity scene, LtNat32 parts)
{
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    if (!r)
        return kRefused;
    RlPrimitiveTable *t = RlSessionViewPrimitiveTable(r);
    if (!t)
        return kNoMemory;
    RlSessionRecord *s = session ? RlSessionRecordOf(session) : nullptr;
    LtStatus status = 0;
    if (parts & kRlBuildMain)
        status |= BuildMain(r, t, s);
    const LtNat32 options = r->viewFlags;
    if (parts & kRlBuildLights)
        status |= SetSlotCopy(t, kRlPrimitiveSlotLights,
                              options & kOptionNoLights ? nullptr : ListVariable(scene, kSceneLights));
    if (parts & kRlBuildSlot3)
        status |= SetSlotCopy(t, 3, options & kOptionList3 ? ListVariable(scene, kSceneList3) : nullptr);
    if (parts & kRlBuildSlot2)
        status |= SetSlotCopy(t, 2, options & kOptionList2 ? ListVariable(scene, kSceneList2) : nullptr);
    if (parts & kRlBuildOverlay) {
        auto at = r->table.find(kOverlayKey);
        LtEntity overlay = at != r->table.end() ? at->second : nullptr;
        if (!overlay && s)
            overlay = static_cast<LtEntity>(ListVariable(s->entity, kSessionOverlay));
        status |= SetSlotCopy(t, kRlPrimitiveSlotOverlay, ListVariable(overlay, 0));
    }
    return status & 2 ? status : 0;
}

void RlSessionViewListsRelease(RlSessionViewRecord *r)
{
    if (!r)
        return;
    if (RlPrimitiveTable *t = r->primitiveTable) {
        RlPrimitiveTableDestroy(t);
        delete t;
        r->primitiveTable = nullptr;
    }
    if (Special(r->primitivesId) || r->temporaryPrimitive || r->temporaryMethod)
        UndoSpecial(r);
}
