// Session views: the view entity class (class 11) and its private record,
// the list of views that follow the current session, the choice of output
// driver, the entities a view holds by class and in its render-method
// slots, its variables and actions, copying and destruction, and the
// hand-over of render requests to the render queue.
//
// A view either belongs to one session (it lives in that session's tree),
// follows whatever session is current (it is listed among the following
// views), or has none. The render code owns the render-state fields; this
// file only sets them up, copies and releases them.
#include "sn_view.h"

#include "limeshio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_light.h"
#include "sn_prim.h"
#include "sn_radio.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_sview.h"
#include "sn_svupd.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_vars.h"

#include "limemman.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Implements session views as an entity class whose callbacks work on one private record per view.
// RlSessionViewsInitialise registers the callbacks and sets g_views, which the rest of the code
// shares and which must exist before a view can be made. Variables and actions come in through
// ViewGetVariable, ViewSetVariable and ViewAction, which change the record or pass the work to the
// mouse, radiosity and render-queue code. An entity given to a view is bound by
// RlSessionViewSetEntity, and ViewChildOperation then stores it in a render-method slot or in the
// class table. RlSessionViewRecordDestroy undoes all of this, and RlSessionViewsTerminate ends the
// shared state.
struct _LtDriver;
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT _LtDriver *LiDriverFindFromName(const char *name);
LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value);
// Declared weak, so the address is null where the library does not supply it; DestroyPrimitives
// tests both functions before it calls them.
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *ring) __attribute__((weak));
LI_EXPORT LtReference *LiPrimitiveListGet(void) __attribute__((weak));

namespace
{

constexpr LtNat32 kRecordList = 0x170002;
// Failure is read from bit 0x2 of a status, which each of these codes has. That is why callers
// test status & 2 and why statuses can be joined with a bitwise or.
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kUnknown = 2;
constexpr LtStatus kAccessRefused = 0x20000402;
// Destroying what was made but never handed out.
constexpr LtNat32 kDiscard = 0x40000001;
constexpr LtNat32 kRemoveFlag = 0x10000, kAddFlag = 0x20000;
// Call bits of variable and action codes.
constexpr LtNat32 kCallBits = 0xF0000, kInternal = 0x10000, kJournalled = 0x40000;
// View flags.
constexpr LtNat32 kUpdatesOff = 0x1, kMouseOff = 0x2, kMirror = 0x4, kAddLights = 0x40, kNoScenery = 0x80;
constexpr LtNat32 kModeChoice = 0x1000, kNoEnvironment = 0x8000;
constexpr LtNat32 kAddBits = 0x40000000;
// Classes a view holds.
constexpr LtNat32 kScene = 8, kStyle = 17, kRadiosityControl = 20, kConfiguration = 23;
constexpr LtNat32 kLights = 7, kScenery = 9, kEnvironment = 14;
constexpr LtNat32 kStandardMethod = 0xA0001, kEntityMethod = 0x170063;
constexpr LtNat32 kDefaultUpdate = 0x40005;
// Slots for which a render style serves: 0x1 standard, 0x10 automatic, 0x8
// active (a style's variable 0x1108005; 0 counts as standard).
constexpr LtNat32 kServesStandard = 0x1, kServesAutomatic = 0x10, kServesActive = 0x8;

// State shared by all views. One instance is made by RlSessionViewsInitialise and deleted by
// RlSessionViewsTerminate.
struct Views
{
    _LtEntityClass *viewClass = nullptr;
    // Memory for the private records. RlSessionViewRecordNew constructs in it and
    // RlSessionViewRecordDestroy gives it back.
    RlFreeList *records = nullptr;
    // The slot an addition of a render style goes to; none: standard.
    RlRenderMethodSlot *slotBeingSet = nullptr;
    // The four classes of IsChildClass as a mask; AcceptsClass filters with it when an addition is
    // only being tested.
    _LtEntityMask *childClasses = nullptr;
    void *imageDriver = nullptr;
    void *nullDriver = nullptr;
    // Views that follow the current session.
    std::vector<LtEntity> following;
    // Every record alive, so that a session going away is forgotten.
    std::vector<RlSessionViewRecord *> live;
};

// Null before initialisation and after termination. Record creation, record lookup and record
// destruction do nothing then.
Views *g_views = nullptr;

// Values from 0 to 24 are codes and not addresses, so they are neither copied nor destroyed. Null
// falls in the range too, which lets DestroyKitView and CopyKitView take an empty field.
bool Predefined(void *view)
{
    return reinterpret_cast<uintptr_t>(view) <= 24;
}

void DestroyKitView(void *view)
{
    if (!Predefined(view))
        LiViewDestroy(static_cast<_LtView *>(view));
}

// A code is its own copy. For a real view the result belongs to the caller, and null means the
// copy failed.
void *CopyKitView(void *view)
{
    if (Predefined(view))
        return view;
    return LiViewCopy(static_cast<_LtView *>(view));
}

void Forget(std::vector<LtEntity> &list, LtEntity e)
{
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
}

// An entity already listed is not added again, so calling this twice is harmless to the list.
// False means only that memory ran out; the exception must not leave through the class callbacks.
bool Follow(LtEntity e)
{
    try {
        if (std::find(g_views->following.begin(), g_views->following.end(), e) == g_views->following.end())
            g_views->following.push_back(e);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

RlSessionRecord *CurrentSession()
{
    return RlSessionRecordOf(nullptr);
}

void DestroyPrimitives(void **list)
{
    if (!*list)
        return;
    // The kit may hold this very ring as its current primitive list. It is unset first, or the kit
    // would go on pointing at a destroyed ring. The caller's field is set to null at the end, so a
    // second call on the same field does nothing.
    auto *ring = static_cast<LtReference *>(*list);
    if (LiPrimitiveListGet && LiPrimitiveListSet && LiPrimitiveListGet() == ring)
        LiPrimitiveListSet(nullptr);
    if (LiPrimitiveReferenceDestroy)
        LiPrimitiveReferenceDestroy(ring, 0);
    *list = nullptr;
}

void ClearSlot(RlRenderMethodSlot *slot)
{
    // Whatever the slot still names is handed to RlRenderMethodClear. A caller that wants the
    // style entity and its shader to survive sets both fields to null beforehand, as
    // ViewChildOperation does.
    RlRenderMethodClear(slot);
    *slot = RlRenderMethodSlot{};
}

RlRenderMethodSlot *SlotHolding(RlSessionViewRecord *r, LtEntity e)
{
    // Searches the three slots that can hold a style of the view's own. The test of e keeps a null
    // entity from matching an empty slot.
    for (RlRenderMethodSlot *s : {&r->standard, &r->automatic, &r->active})
        if (e && s->entity == e)
            return s;
    return nullptr;
}

// The table entry for an entity, by its class; a classless entity is
// searched for.
std::map<LtNat32, LtEntity>::iterator TableEntry(RlSessionViewRecord *r, LtEntity e)
{
    // A known class gives a direct lookup, but the entry counts only if it holds this very entity.
    // When a scene has been replaced in the table, asking for the old one yields the end, and its
    // removal cannot erase the new one.
    const LtNat32 n = RlEntityGetType(e, nullptr);
    if (n) {
        auto it = r->table.find(n);
        return it != r->table.end() && it->second == e ? it : r->table.end();
    }
    for (auto it = r->table.begin(); it != r->table.end(); ++it)
        if (it->second == e)
            return it;
    return r->table.end();
}

// The kit view: the view configuration's, else the view field.
void *KitView(RlSessionViewRecord *r)
{
    auto it = r->table.find(kConfiguration);
    if (it != r->table.end() && it->second) {
        LtData d{};
        if (RlEntityGetVariable(it->second, 0x1700008, &d) == 0 && d.value.ptr)
            return d.value.ptr;
    }
    // A predefined code in the view field is not an address a caller could use, so it is reported
    // as no view.
    return r->view && !Predefined(r->view) ? r->view : nullptr;
}

// Binds an entity into a container, moving it out of the one it is in.
LtStatus Bind(LtEntity entity, LtEntity container)
{
    // An entity that already has a parent is moved with 0x30000, removal and addition in one call;
    // a free one is added with 0x20000.
    const LtNat32 move = RlEntityGetParent(entity) ? kRemoveFlag : 0;
    return RlEntitySetEntity(entity, container, nullptr, kAddFlag | move);
}

// Makes "$View" over a copy of a kit view and binds it into the view
// entity. The caller keeps its view: the configuration owns what it is
// given, and a caller's view may be the kit's current one.
LtStatus BindConfiguration(RlSessionViewRecord *r, void *view)
{
    void *own = CopyKitView(view);
    // A null copy is an error only when a view was given. With no view the configuration is made
    // over null.
    if (view && !own)
        return kNoMemory;
    LtEntity configuration = RlViewEntityCreate("$View", own);
    if (!configuration)
        return kNoMemory;
    LtStatus status = Bind(configuration, r->entity);
    // The configuration was made here and nobody else has it yet, so a failed bind destroys it
    // before the status is returned.
    if (status & 2)
        RlEntityDestroy(configuration, kDiscard);
    return status;
}

// ---- Class callbacks -------------------------------------------------------

LtStatus ViewFree(LtEntity, void *data, LtNat32 flags)
{
    RlSessionViewRecordDestroy(static_cast<RlSessionViewRecord *>(data), flags);
    return 0;
}

bool AcceptsClass(LtEntity e)
{
    return RlEntityPassesFilter(e, g_views ? g_views->childClasses : kRlMaskNone);
}

// Answers 0 for yes or done and 1 for refused. Bit 0x10000 of the word asks for a removal and
// 0x20000 for an addition; with bit 0x1 the call only tests whether it would be allowed and
// changes nothing. A word with neither request is refused.
int ViewChildOperation(LtEntity, void *data, LtEntity entity, LtEntity, LtNat32 word)
{
    auto *r = static_cast<RlSessionViewRecord *>(data);
    if (!r || !entity)
        return 1;
    const bool test = word & 1;
    if (word & 0x10000) {
        RlRenderMethodSlot *slot = SlotHolding(r, entity);
        auto it = TableEntry(r, entity);
        if (test)
            return slot || it != r->table.end() ? 0 : 1;
        // An entity found in neither place is no error here: the removal has nothing to do and
        // answers 0. This is what RlSessionViewRecordDestroy relies on when it empties the slots
        // and the table before it destroys their entities.
        if (slot) {
            // The entity leaves the slot with its interface shader; neither
            // is destroyed here.
            slot->entity = nullptr;
            slot->shader = nullptr;
            ClearSlot(slot);
        } else if (it != r->table.end()) {
            r->table.erase(it);
        }
        return 0;
    }
    if (!(word & 0x20000))
        return 1;
    if (test)
        return AcceptsClass(entity) ? 0 : 1;
    // Styles go to a render-method slot and the other classes to the table under their class
    // number, so a view holds at most one entity of each of those.
    const LtNat32 n = RlEntityGetType(entity, nullptr);
    if (n == kStyle) {
        RlRenderMethodSlot *slot = g_views->slotBeingSet ? g_views->slotBeingSet : &r->standard;
        // The style the slot held goes; its removal empties the slot.
        if (slot->entity && slot->entity != entity) {
            // Destroying the old style can come back into this callback as a removal. Both fields
            // are set to null afterwards in either case, so the new style is set on a slot that
            // names no old one.
            RlEntityDestroy(slot->entity, 1);
            slot->entity = nullptr;
            slot->shader = nullptr;
        }
        if ((RlRenderMethodSetEntity(slot, entity) & 2))
            return 1;
        return 0;
    }
    // The entity being replaced is destroyed first, unless the same one is set again. That can
    // erase the entry through the removal branch above, so the iterator is not used after it and
    // the table is indexed afresh.
    auto it = r->table.find(n);
    if (it != r->table.end() && it->second && it->second != entity)
        RlEntityDestroy(it->second, 1);
    try {
        r->table[n] = entity;
    } catch (const std::bad_alloc &) {
        return 1;
    }
    return 0;
}

// Returns the number of children listed, or -1 without a record or a place for the list. The
// slots' styles come first, then the table in rising class order: scene 8, radiosity control 20,
// configuration 23.
int ViewChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *r = static_cast<RlSessionViewRecord *>(data);
    if (out)
        *out = nullptr;
    if (!r || !out)
        return -1;
    int count = 0;
    auto *mask = static_cast<_LtEntityMask *>(filter);
    for (RlRenderMethodSlot *s : {&r->standard, &r->automatic, &r->active})
        if (s->entity)
            RlEntityChildListAdd(out, s->entity, mask, flags, &count);
    for (const auto &[n, e] : r->table) {
        // While a temporary scene or configuration is in the table, the view's own one waits in
        // the displaced field. The list shows the view's own, so a walk over the children does not
        // see the temporary.
        LtEntity listed = e;
        if (n == kScene && r->displacedScene)
            listed = r->displacedScene;
        else if (n == kConfiguration && r->displacedConfiguration)
            listed = r->displacedConfiguration;
        if (listed)
            RlEntityChildListAdd(out, listed, mask, flags, &count);
    }
    return count;
}

LtStatus ViewCopy(LtEntity, void *data, LtEntity copy, LtNat32, void **out)
{
    if (out)
        *out = nullptr;
    auto *source = static_cast<RlSessionViewRecord *>(data);
    if (!source || !out || !g_views)
        return kBadArgument;
    // The record starts without a driver, and the device value 1 stands for no device. The
    // settings are then assigned field by field, which avoids the side effects of
    // RlSessionViewSetDriver.
    RlSessionViewRecord *r = RlSessionViewRecordNew(nullptr, reinterpret_cast<void *>(1));
    if (!r)
        return kNoMemory;
    // The settings come over as they are; what belongs to one view alone
    // (device, image, render state, overrides, pick) starts afresh.
    r->driver = source->driver;
    r->imageDriver = source->imageDriver;
    // The following and device bits describe the source's own standing and are left out, while the
    // mirror bit is carried over. The following bit is set again further down, where the copy is
    // also put on the list.
    r->recordFlags = (source->recordFlags & ~(kRlViewFollows | kRlViewDeviceMade | kRlViewDeviceRelease |
                                              kRlViewNoDevice | kRlViewMirror)) |
                     kRlViewMade | (source->recordFlags & kRlViewMirror);
    r->viewFlags = source->viewFlags;
    // Each record destroys its own kit view, so the copy needs one of its own; sharing the pointer
    // would destroy it twice. On failure the half-filled record is destroyed, which undoes what
    // was made so far.
    if (source->view && !(r->view = CopyKitView(source->view))) {
        RlSessionViewRecordDestroy(r, kDiscard);
        return kNoMemory;
    }
    // A special content stays the source's: its primitive goes with it.
    const bool special = source->primitivesId >= 1 && source->primitivesId <= 252;
    if (source->primitives && !special && LiPrimitiveReferenceCopy)
        r->primitives = LiPrimitiveReferenceCopy(static_cast<LtReference *>(source->primitives), 0);
    std::memcpy(r->highlight, source->highlight, sizeof r->highlight);
    std::memcpy(r->fill, source->fill, sizeof r->fill);
    std::memcpy(r->bounds, source->bounds, sizeof r->bounds);
    std::memcpy(r->region, source->region, sizeof r->region);
    r->classMask = source->classMask;
    r->width = source->width, r->height = source->height;
    r->xOffset = source->xOffset, r->yOffset = source->yOffset;
    r->deviceWidth = source->deviceWidth, r->deviceHeight = source->deviceHeight;
    r->defaultUpdate = source->defaultUpdate;
    r->radiosityFlags = source->radiosityFlags;
    r->lfrtFlags = source->lfrtFlags;
    r->callback = source->callback;
    r->renderView = source->renderView;
    // Bit 0x2 is masked out of the slot copies and of the final answer, so trouble with one slot
    // or child does not by itself stop the copy of the view from being handed out.
    LtStatus status = 0;
    for (auto [to, from] :
         {std::pair{&r->standard, &source->standard}, std::pair{&r->automatic, &source->automatic},
          std::pair{&r->active, &source->active}})
        status |= RlRenderMethodCopy(to, from) & ~LtStatus(2);
    // Children are copied, not shared. Where a temporary scene or configuration is in place, the
    // displaced original is copied, so the copy starts without the override.
    for (const auto &[n, e] : source->table) {
        LtEntity held = e;
        if (n == kScene && source->displacedScene)
            held = source->displacedScene;
        else if (n == kConfiguration && source->displacedConfiguration)
            held = source->displacedConfiguration;
        if (LtEntity made = held ? RlEntityCopy(held, nullptr, 4) : nullptr) {
            try {
                r->table[n] = made;
            } catch (const std::bad_alloc &) {
                // The copy of the child has no holder if the table entry could not be made, so it
                // is destroyed here and the loop goes on with the next child.
                RlEntityDestroy(made, kDiscard);
                status |= kNoMemory;
            }
        }
    }
    RlSessionViewMouseCopy(&r->mouse, r, &source->mouse);
    r->entity = copy;
    if (source->recordFlags & kRlViewFollows) {
        // The following copy takes the session current at this moment, which is also what
        // RlSessionViewsFollow will keep up to date through the list.
        r->session = CurrentSession();
        r->recordFlags |= kRlViewFollows;
        Follow(copy);
    } else {
        // A copy renders the source's session; binding it into that
        // session's tree is the caller's, once the copy exists.
        r->session = source->session;
    }
    // A copy renders from the view's interactive cache rather than ending
    // it with a cache of its own.
    RlSessionViewIIRLend(source, r);
    *out = r;
    return status & ~LtStatus(2);
}

LtStatus ViewPurge(LtEntity, void *data, LtNat32 flags)
{
    auto *r = static_cast<RlSessionViewRecord *>(data);
    if (!r)
        return 0;
    // The two bits choose display object 0 and display object 1. They have the same values as the
    // remove and add bits of ViewChildOperation but are unrelated to them.
    if (flags & 0x10000)
        RlSessionViewReleaseDisplay(r, 0);
    if (flags & 0x20000)
        RlSessionViewReleaseDisplay(r, 1);
    return 0;
}

LtStatus ViewDebug(void *, LtNat32)
{
    return 0;
}

// ---- Variables --------------------------------------------------------------

LtStatus Put(LtData *out, LtNat32 type, LtNat32 word)
{
    out->type = type;
    out->value.n32 = word;
    return 0;
}

LtStatus PutPointer(LtData *out, LtNat32 type, void *p)
{
    out->type = type;
    out->value.ptr = p;
    return 0;
}

LtStatus PutReals(LtData *out, LtNat32 type, const double *v, size_t count)
{
    out->type = type;
    std::memcpy(out->value.v, v, count * sizeof(double));
    return 0;
}

RlRenderMethodSlot *SlotOfCode(RlSessionViewRecord *r, LtNat32 code)
{
    // Three codes lead to each slot: for the standard one 0xB08014 is the method's id, 0xB08035
    // its style entity and 0xB00038 its capabilities. Other codes give null. The callers pass only
    // codes from this list and use the result without a test, so a new case there needs its code
    // here as well.
    switch (code) {
    case 0xB08014:
    case 0xB08035:
    case 0xB00038:
        return &r->standard;
    case 0xB08021:
    case 0xB08036:
    case 0xB00039:
        return &r->active;
    case 0xB08022:
    case 0xB08037:
    case 0xB0003A:
        return &r->automatic;
    default:
        return nullptr;
    }
}

LtNat32 MethodId(const RlRenderMethodSlot &s)
{
    // A slot filled by a style entity reports the one id kEntityMethod, whatever its id field
    // says.
    return s.entity ? kEntityMethod : s.id;
}

// The primitive list rendered and its id.
void *RenderedPrimitives(RlSessionViewRecord *r, LtNat32 *id)
{
    // The first list present wins: the view's own, then the session's model, then the list the
    // render code keeps in the record. The id is taken from the same place as the list, so the two
    // always belong together.
    if (r->primitives) {
        *id = r->primitivesId;
        return r->primitives;
    }
    if (r->session && r->session->modelPrimitives) {
        *id = r->session->modelPrimitivesId;
        return r->session->modelPrimitives;
    }
    *id = r->renderPrimitivesId;
    return r->renderPrimitives;
}

bool IsChildClass(LtNat32 n)
{
    return n == kScene || n == kStyle || n == kRadiosityControl || n == kConfiguration;
}

LtStatus ViewGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlSessionViewRecord *>(data);
    if (!r || !out)
        return kBadArgument;
    // The call bits are taken off before the code is compared. For example 0xB48014, the
    // journalled form, becomes 0xB08014.
    const LtNat32 v = code & ~kCallBits;
    if (v >= 0xB08400 && v < 0xB08800) {
        // The class number is the distance from 0xB08400, so 0xB08408 asks for class 8, the scene,
        // and 0xB08417 for class 23, the configuration. Other class numbers are refused.
        const LtNat32 n = v - 0xB08400;
        if (!IsChildClass(n))
            return kBadArgument;
        auto it = r->table.find(n);
        LtEntity e = it == r->table.end() ? nullptr : it->second;
        // The child may be a reference made by RlSessionViewSetEntity. The caller gets the entity
        // it leads to, or the child itself when nothing is resolved.
        LtEntity target = e ? RlEntityResolveLink(e, e, 1, nullptr) : nullptr;
        return PutPointer(out, LtTypeGenericPtr, target ? target : e);
    }
    LtNat32 id = 0;
    switch (v) {
    case 0xB0000A:
        return PutPointer(out, LtTypeGenericPtr, r->primitives);
    case 0xB0000E:
        return Put(out, LtTypeNat32, r->primitivesId);
    case 0xB00010:
        return PutPointer(out, LtTypeGenericPtr, RenderedPrimitives(r, &id));
    case 0xB0002E:
        RenderedPrimitives(r, &id);
        return Put(out, LtTypeNat32, id);
    case 0xB00011:
        return PutPointer(out, LtTypeGenericPtr, r->image);
    case 0xB00012:
        return Put(out, LtTypeBitfield, r->queueWord);
    case 0xB00025:
        return Put(out, LtTypeEnum, MethodId(r->main));
    case 0xB00026:
    case 0xB0002A:
        // Without an intersection there is no point or normal to give, so the code is answered as
        // unknown and the output is left alone.
        if (!r->mouse.intersection)
            return kUnknown;
        out->type = v == 0xB0002A ? 43 : 42;
        std::memcpy(out->value.v,
                    v == 0xB0002A ? r->mouse.intersection->normal : r->mouse.intersection->point,
                    3 * sizeof(double));
        return 0;
    case 0xB00029:
        return PutPointer(out, LtTypeGenericPtr, r->mouse.intersection);
    case 0xB00027: {
        void *view = KitView(r);
        if (!view)
            return kBadArgument;
        return PutPointer(out, LtTypeGenericPtr, view);
    }
    case 0xB00038:
    case 0xB00039:
    case 0xB0003A: {
        LtNat32 word = 0;
        LtStatus status = RlRenderMethodGetAllCapabilities(SlotOfCode(r, v), &word);
        if (status & 2)
            return status;
        out->value.n32 = word;
        return status;
    }
    case 0xB0800B:
        return Put(out, LtTypeBitfield, r->viewFlags);
    case 0xB0800C:
    case 77:
        // A call with the internal bit reads the bounds as they were last stored. Any other call
        // first has them updated, provided the update function is present.
        if (RlSessionViewUpdateBounds && !(code & kInternal))
            RlSessionViewUpdateBounds(r, r->session ? r->session->entity : nullptr, 0, 1);
        return PutReals(out, 44, r->bounds, 6);
    case 0xB0800D: {
        auto it = r->table.find(kConfiguration);
        LtData d{};
        if (it != r->table.end() && it->second && RlEntityGetVariable(it->second, 0x1708007, &d) == 0)
            return PutPointer(out, LtTypeGenericPtr, d.value.ptr);
        return PutPointer(out, LtTypeGenericPtr, nullptr);
    }
    case 0xB0800F:
        return Put(out, LtTypeEnum, r->mouse.selection);
    case 0xB08013:
        out->type = LtTypeFunc;
        out->value.func = r->callback;
        return 0;
    case 0xB08014:
    case 0xB08021:
    case 0xB08022:
        return Put(out, LtTypeEnum, MethodId(*SlotOfCode(r, v)));
    case 0xB08015:
        return Put(out, LtTypeNat32, static_cast<LtNat32>(r->width));
    case 0xB08016:
        return Put(out, LtTypeNat32, static_cast<LtNat32>(r->height));
    case 0xB08017:
        return PutPointer(out, LtTypeGenericPtr, r->driver);
    case 0xB08018:
        return PutPointer(out, LtTypeGenericPtr, r->device);
    case 0xB08019:
    case 0xB0802B:
    case 0xB0802C:
    case 0xB0802D: {
        // 0xB08019 is mouse slot 0, and 0xB0802B to 0xB0802D are slots 1 to 3. ViewSetVariable
        // uses the same mapping, and the two must stay alike.
        const LtNat32 slot = v == 0xB08019 ? 0 : v - 0xB0802B + 1;
        return RlSessionViewMouseModeGet(&r->mouse, slot, out);
    }
    case 0xB0801A:
        return Put(out, LtTypeNat32, static_cast<LtNat32>(r->xOffset));
    case 0xB0801B:
        return Put(out, LtTypeNat32, static_cast<LtNat32>(r->yOffset));
    case 0xB0801D:
        return Put(out, LtTypeNat32, static_cast<LtNat32>(r->deviceWidth));
    case 0xB0801E:
        return Put(out, LtTypeNat32, static_cast<LtNat32>(r->deviceHeight));
    case 0xB0801F:
        return PutReals(out, LtTypeColour, r->fill, 3);
    case 0xB08020:
        // A view without a region answers with a null pointer under the same type. The setter
        // reads four zeros as no region, so the two sides agree.
        if (!(r->recordFlags & kRlViewRegionValid))
            return PutPointer(out, 13, nullptr);
        out->type = 13;
        for (int i = 0; i < 4; ++i)
            out->value.v[i] = r->region[i];
        return 0;
    case 0xB08023:
        return PutReals(out, LtTypeColour, r->highlight, 3);
    case 0xB08024:
        return Put(out, LtTypeEnum, r->defaultUpdate);
    case 0xB08028:
        return PutPointer(out, LtTypeGenericPtr, r->renderView);
    case 0xB0802F:
        return PutPointer(out, LtTypeGenericPtr, r->mouse.targetEntity);
    case 0xB08030:
        return PutPointer(out, LtTypeGenericPtr, r->classMask);
    case 0xB08031:
        return PutPointer(out, LtTypeGenericPtr, r->mouse.pickMask);
    case 0xB08035:
    case 0xB08036:
    case 0xB08037: {
        RlRenderMethodSlot *s = SlotOfCode(r, v);
        return PutPointer(out, LtTypeGenericPtr, RlRenderMethodGetStyleEntity(s));
    }
    case 0xB0C032:
        return Put(out, LtTypeBitfield, r->radiosityFlags);
    case 0xB0C034:
        return Put(out, LtTypeBitfield, r->lfrtFlags);
    default:
        return kUnknown;
    }
}

// Binds an entity into a slot or the table (none empties the class).
LtStatus SetEntitySlot(RlSessionViewRecord *r, LtNat32 n, LtEntity entity, RlRenderMethodSlot *slot)
{
    // The entity layer between here and ViewChildOperation has no argument for a slot, so the
    // choice travels through this shared field. It must be null again afterwards, or a later style
    // added by another path would land in this slot and not in the standard one.
    g_views->slotBeingSet = slot;
    LtStatus status = RlSessionViewSetEntity(r, n, entity);
    g_views->slotBeingSet = nullptr;
    return status;
}

LtStatus SetClassEntity(RlSessionViewRecord *r, LtNat32 n, LtEntity entity)
{
    if (entity && RlEntityGetType(entity, nullptr) != n)
        return kBadArgument;
    if (n == kStyle) {
        // A null style does not say which of the three slots to empty, so it is refused here. The
        // codes 0xB08035 to 0xB08037 name a slot and accept null.
        if (!entity)
            return kBadArgument;
        // One style can serve several slots. With 0x11 it is set on the standard slot and then on
        // the automatic one; once the first binding has given it a parent, RlSessionViewSetEntity
        // binds a reference for the second. A failure stops the slots that would follow.
        LtData serves{};
        LtNat32 which = kServesStandard;
        if (RlEntityGetVariable(entity, 0x1108005, &serves) == 0 && serves.value.n32)
            which = serves.value.n32;
        LtStatus status = 0;
        if (which & kServesStandard)
            status |= SetEntitySlot(r, n, entity, &r->standard);
        if ((which & kServesAutomatic) && !(status & 2))
            status |= SetEntitySlot(r, n, entity, &r->automatic);
        if ((which & kServesActive) && !(status & 2))
            status |= SetEntitySlot(r, n, entity, &r->active);
        return status & 2 ? status : 0;
    }
    // A temporary scene or configuration that the render code put in place
    // ends: the displaced one comes back first.
    LtEntity *displaced = n == kScene           ? &r->displacedScene
                          : n == kConfiguration ? &r->displacedConfiguration
                                                : nullptr;
    if (displaced && *displaced) {
        // The original is back in the table before the temporary is destroyed. The removal that
        // follows then finds no entry holding the temporary and leaves the original in place.
        LtEntity temporary = r->table[n];
        r->table[n] = *displaced;
        *displaced = nullptr;
        if (temporary)
            RlEntityDestroy(temporary, kDiscard);
        r->overrideFlags |= 0x100;
    }
    // With a null entity this destroys the one the class holds, so the view ends up without one.
    // Status bits other than a failure are dropped.
    LtStatus status = RlSessionViewSetEntity(r, n, entity);
    return status & 2 ? status : 0;
}

// The view-flag rules: mode bits, the mirror bit and the class mask.
void WriteViewFlags(RlSessionViewRecord *r, LtNat32 value)
{
    // The flags as they were are needed below, because the mode and mirror rules depend on what
    // changed and not only on the new value.
    const LtNat32 before = r->viewFlags;
    RlFlagsUpdate(&r->viewFlags, value);
    // The low two record bits hold the mode choice. They are rewritten only when flag 0x1000
    // changes, so a write that leaves it alone keeps whatever choice was recorded.
    if ((before ^ r->viewFlags) & kModeChoice)
        r->recordFlags = (r->recordFlags & ~LtNat32(3)) |
                         ((r->viewFlags & kModeChoice) ? kRlViewModeSet : kRlViewModeClear);
    // Clearing the mirror flag clears the record bit. The record bit is set when the flag goes
    // from off to on, or when it is added explicitly: over flags that already have it, 0x40000004
    // sets the record bit again, while a plain 0x4 does not.
    if (!(r->viewFlags & kMirror))
        r->recordFlags &= ~kRlViewMirror;
    else if (!(before & kMirror) || ((value & kAddBits) && (value & kMirror)))
        r->recordFlags |= kRlViewMirror;
    RlSessionViewApplyClassMask(r);
}

LtStatus ViewSetVariable(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlSessionViewRecord *>(data);
    const LtNat32 v = code & ~kCallBits;
    const bool classEntity = v >= 0xB08400 && v < 0xB08800;
    // The list is consulted before the record is looked at. A code added to the switch below has
    // to be added here too, or it is answered as unknown and never reaches its case.
    static const LtNat32 kWritable[] = {0xB0800B, 0xB0800D, 0xB0800F, 0xB08013, 0xB08014, 0xB08015, 0xB08016,
                                        0xB08017, 0xB08018, 0xB08019, 0xB0801A, 0xB0801B, 0xB0801D, 0xB0801E,
                                        0xB0801F, 0xB08020, 0xB08021, 0xB08022, 0xB08023, 0xB08024, 0xB08028,
                                        0xB0802B, 0xB0802C, 0xB0802D, 0xB0802F, 0xB08030, 0xB08031, 0xB08035,
                                        0xB08036, 0xB08037, 0xB0C032, 0xB0C034};
    if (!classEntity && std::find(std::begin(kWritable), std::end(kWritable), v) == std::end(kWritable))
        return kUnknown;
    // A call with the internal bit only asks whether the code can be written. It gets 0 without a
    // record or a value being needed, and nothing changes.
    if (code & kInternal)
        return 0;
    if (!r)
        return kBadArgument;
    auto type = [&](LtNat32 expected) { return RlEntityVariableBadType(value, expected, code); };
    if (classEntity) {
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        const LtNat32 n = v - 0xB08400;
        if (!IsChildClass(n))
            return kBadArgument;
        return SetClassEntity(r, n, static_cast<LtEntity>(value->value.ptr));
    }
    switch (v) {
    case 0xB0800B:
        if (type(LtTypeBitfield))
            return kBadArgument;
        WriteViewFlags(r, value->value.n32);
        return 0;
    case 0xB0800D:
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        // The view is copied on the way, so the caller still owns the one it passed in.
        return BindConfiguration(r, value->value.ptr);
    case 0xB0800F:
        if (!value || (value->type != LtTypeEnum && value->type != LtTypeBitfield)) {
            type(LtTypeEnum);
            return kBadArgument;
        }
        // The value 4 is a command and not a selection: it drops both render lists and their id
        // and leaves the stored selection as it is.
        if (value->value.n32 == 4) {
            DestroyPrimitives(&r->renderPrimitives);
            DestroyPrimitives(&r->secondRenderPrimitives);
            r->renderPrimitivesId = 0;
        } else {
            r->mouse.selection = value->value.n32;
        }
        return 0;
    case 0xB08013:
        if (type(LtTypeFunc))
            return kBadArgument;
        r->callback = value->value.func;
        return 0;
    case 0xB08014:
    case 0xB08021:
    case 0xB08022:
        if (type(LtTypeEnum))
            return kBadArgument;
        return RlRenderMethodSetId(SlotOfCode(r, v), value->value.n32);
    case 0xB08015:
    case 0xB08016:
    case 0xB0801A:
    case 0xB0801B:
    case 0xB0801D:
    case 0xB0801E: {
        if (type(LtTypeNat32))
            return kBadArgument;
        // The six fields are signed but arrive in an unsigned word, so 0xFFFFFFFF is stored as -1.
        // The getter casts back and returns the same word.
        int32_t *field = v == 0xB08015   ? &r->width
                         : v == 0xB08016 ? &r->height
                         : v == 0xB0801A ? &r->xOffset
                         : v == 0xB0801B ? &r->yOffset
                         : v == 0xB0801D ? &r->deviceWidth
                                         : &r->deviceHeight;
        *field = static_cast<int32_t>(value->value.n32);
        return 0;
    }
    case 0xB08017: {
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        // The value may be a number as well as a driver, as in RlSessionViewsInitialise, which
        // asks for number 9; it is resolved before the view sees it.
        void *driver = RlSessionGetDriver(reinterpret_cast<uintptr_t>(value->value.ptr));
        return RlSessionViewSetDriver(r, driver);
    }
    case 0xB08018:
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        // The value 1 is no address: it records that the view is to have no device. A null also
        // empties the field but clears that flag, so the two states stay distinct.
        if (reinterpret_cast<uintptr_t>(value->value.ptr) == 1) {
            r->device = nullptr;
            r->recordFlags |= kRlViewNoDevice;
        } else {
            r->device = value->value.ptr;
            r->recordFlags &= ~kRlViewNoDevice;
        }
        return 0;
    case 0xB08019:
    case 0xB0802B:
    case 0xB0802C:
    case 0xB0802D: {
        // An application's function, or a predefined operation by number.
        if (!value ||
            (value->type != LtTypeFunc && value->type != LtTypeEnum && value->type != LtTypeNat32)) {
            type(LtTypeFunc);
            return kBadArgument;
        }
        const LtNat32 slot = v == 0xB08019 ? 0 : v - 0xB0802B + 1;
        return RlSessionViewMouseModeSet(&r->mouse, slot, value);
    }
    case 0xB0801F:
    case 0xB08023:
        if (type(LtTypeColour))
            return kBadArgument;
        std::memcpy(v == 0xB0801F ? r->fill : r->highlight, value->value.v, 3 * sizeof(double));
        return 0;
    case 0xB08020:
        if (type(13))
            return kBadArgument;
        // Four zeros take the region away by clearing the valid bit; the stored numbers stay but
        // are no longer read by the getter.
        if (!value->value.ptr && value->value.v[0] == 0 && value->value.v[1] == 0 && value->value.v[2] == 0 &&
            value->value.v[3] == 0) {
            r->recordFlags &= ~kRlViewRegionValid;
            return 0;
        }
        // The fraction is cut off towards zero, so 10.9 is stored as 10 and -0.5 as 0.
        for (int i = 0; i < 4; ++i)
            r->region[i] = static_cast<int32_t>(value->value.v[i]);
        r->recordFlags |= kRlViewRegionValid;
        return 0;
    case 0xB08024:
        if (type(LtTypeBitfield))
            return kBadArgument;
        // The value follows the rules of RlFlagsUpdate, so with the bit 0x40000000 it adds to the
        // default update instead of replacing it.
        RlFlagsUpdate(&r->defaultUpdate, value->value.n32);
        return 0;
    case 0xB08028:
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        r->renderView = value->value.ptr;
        return 0;
    case 0xB0802F:
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        return RlSessionViewSetMouseTarget(&r->mouse, 0, value->value.ptr);
    case 0xB08030: {
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        auto *mask = static_cast<_LtEntityMask *>(value->value.ptr);
        // The mask replaces the old one whole. For scenery and lights the view flags are then
        // brought into line with it, because WriteViewFlags applies the flags to the mask again at
        // its next call.
        r->classMask = mask;
        if (!RlEntityMaskHasFlags(mask, kScenery))
            r->viewFlags |= kNoScenery;
        if (RlEntityMaskHasFlags(mask, kLights))
            r->viewFlags |= kAddLights;
        if (RlEntityMaskHasFlags(mask, kEnvironment))
            r->viewFlags |= kNoEnvironment;
        return 0;
    }
    case 0xB08031:
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        r->mouse.pickMask = static_cast<_LtEntityMask *>(value->value.ptr);
        return 0;
    case 0xB08035:
    case 0xB08036:
    case 0xB08037: {
        if (type(LtTypeGenericPtr))
            return kBadArgument;
        auto *e = static_cast<LtEntity>(value->value.ptr);
        RlRenderMethodSlot *slot = SlotOfCode(r, v);
        // Null empties just this slot by destroying its style; for a slot that holds none it is a
        // success with nothing to do.
        if (!e)
            return slot->entity ? RlEntityDestroy(slot->entity, 1) : 0;
        if (RlEntityGetType(e, nullptr) != kStyle)
            return kBadArgument;
        return SetEntitySlot(r, kStyle, e, slot);
    }
    case 0xB0C032:
        if (type(LtTypeBitfield))
            return kBadArgument;
        if (value->value.n32 & kRlRadReset) {
            // A reset of the radiosity solution: the bit does not stay.
            if (!r->session)
                return kBadArgument;
            return RlRadiosityViewReset(r);
        }
        RlFlagsUpdate(&r->radiosityFlags, value->value.n32);
        return 0;
    case 0xB0C034:
        if (type(LtTypeBitfield))
            return kBadArgument;
        RlFlagsUpdate(&r->lfrtFlags, value->value.n32);
        return 0;
    default:
        return kUnknown;
    }
}

// ---- Actions ----------------------------------------------------------------

// The request's low byte, second byte and bits 16 to 27 come from the
// default update where the request leaves them 0; bits 28 to 31 go.
LtNat32 DefaultedRequest(LtNat32 request, LtNat32 defaults)
{
    // With a default of 0x40005, a request of 0 becomes 0x40005 and a request of 0x2 becomes
    // 0x40002. A request of 0x80010001 has its low byte and its bits 16 to 27 set already, so it
    // only loses the top bit and becomes 0x10001.
    if (defaults == 0)
        defaults = kDefaultUpdate;
    for (LtNat32 group : {0xFFu, 0xFF00u, 0xFFF0000u})
        if (!(request & group))
            request |= defaults & group;
    return request & 0x0FFFFFFF;
}

// Holds the render queue's edit lock for a mouse operation.
class EditLock
{
public:
    // The lock counts as held only if the function exists and answers 0. The operation goes ahead
    // in either case, so this object shows no failure to its user.
    explicit EditLock(LtNat32 flags)
        : m_held(RlRenderQueueLockForEdit && RlRenderQueueLockForEdit(flags) == 0)
    {}
    ~EditLock()
    {
        // Unlocks only what the constructor locked, so a refused lock is not released on behalf of
        // another holder.
        if (m_held)
            RlRenderQueueUnlockForEdit();
    }
    // A copy would unlock a second time when it is destroyed.
    EditLock(const EditLock &) = delete;
    EditLock &operator=(const EditLock &) = delete;

private:
    bool m_held;
};

LtStatus BindPrimitives(RlSessionViewRecord *r, LtNat32 code, LtEntity entity, LtNat32 flags)
{
    if (!entity) {
        // No entity means the one the session has current for this class, read under code 0xC08800
        // plus the class number. A view without a session has nothing to ask, and a session
        // without a current entity is refused as well.
        if (!r->session)
            return kBadArgument;
        LtData current{};
        if (RlSessionGetVariable(r->session->entity, 0xC08800 + code, &current) != 0 || !current.value.ptr)
            return kBadArgument;
        entity = static_cast<LtEntity>(current.value.ptr);
    }
    LtNat32 id = 0;
    // Flag 0x4 limits the change to the view's own list. Otherwise the list being rendered is
    // used, which may be the model of the session and so be shared with its other views.
    void *list = (flags & 0x4) ? r->primitives : RenderedPrimitives(r, &id);
    // Access is checked once, before the first primitive is touched, so a refusal leaves the whole
    // list unchanged.
    if (RlEntityCheckAccess(entity, 1, 0x20000) != 1)
        return kAccessRefused;
    LtStatus status = 0;
    // The list is a ring held by its last node: once round from the first.
    if (auto *last = static_cast<LtReference *>(list)) {
        // The first node is the one after the last, and the test comes after the work. A ring of
        // one node, whose next is itself, is therefore handled exactly once.
        LtReference *node = last;
        do {
            node = node->next;
            status |= RlPrimitiveSetEntity(static_cast<_LtPrimitive *>(node->object), code, entity);
        } while (node != last);
    }
    return status;
}

// Writes an action's arguments into the journal statement the call opened
// (nothing is written when none is open), in the order the action lists
// them: words and bit fields as numbers, entities and data as pointers,
// points as three doubles.
void JournalArguments(LtNat32 action, const LtData *arguments)
{
    if (!arguments)
        return;
    // A missing point is written as a null pointer, so the statement keeps the same number of
    // arguments.
    auto point = [](void *p) {
        if (p)
            LiJournalDoublePoint(static_cast<const double *>(p));
        else
            LiJournalGenericPtr(nullptr);
    };
    const auto word = [&](int i) { return arguments[i].value.n32; };
    const auto pointer = [&](int i) { return arguments[i].value.ptr; };
    switch (action) {
    case 0xB08001:
        LiJournalBitfield(word(0));
        break;
    case 0xB08002:
    case 0xB08005:
        LiJournalInt32(static_cast<int32_t>(word(0)));
        LiJournalInt32(static_cast<int32_t>(word(1)));
        LiJournalNat32(word(2));
        break;
    case 0xB08003:
        LiJournalBitfield(word(0));
        LiJournalNat32(word(1));
        LiJournalGenericPtr(pointer(2));
        break;
    case 0xB08004:
        LiJournalNat32(word(0));
        LiJournalGenericPtr(pointer(1));
        LiJournalBitfield(word(2));
        break;
    case 0xB08006:
        LiJournalBitfield(word(0));
        LiJournalGenericPtr(pointer(1));
        break;
    case 0xB08007:
        LiJournalNat32(word(0));
        // The kind decides how many arguments follow: 0 has none, 1 has two points, 2 has two
        // points and a number. ViewAction reads them by the same rule.
        if (word(0) == 1 || word(0) == 2) {
            point(pointer(1));
            point(pointer(2));
        }
        if (word(0) == 2)
            LiJournalDouble(arguments[3].value.d);
        break;
    // Only 0xB08008 gets here, because ViewAction turns away codes outside 0xB08001 to 0xB08008
    // before it journals.
    default:
        point(pointer(0));
        point(pointer(1));
        break;
    }
}

LtStatus ViewAction(LtEntity, void *data, LtNat32 action, LtData *arguments)
{
    auto *r = static_cast<RlSessionViewRecord *>(data);
    const LtNat32 a = action & ~kCallBits;
    // The range is tested before the internal bit is looked at, so an internal call learns whether
    // the action exists: 0 for one in the range and unknown for the others. A new action has to
    // widen this range and be added to JournalArguments.
    if (a < 0xB08001 || a > 0xB08008)
        return kUnknown;
    if (action & kInternal)
        return 0;
    if (!r)
        return kBadArgument;
    // The arguments are written before the action runs, so they are recorded even when the action
    // then fails or is switched off by the view flags.
    if (action & kJournalled)
        JournalArguments(a, arguments);
    // A call without arguments reads as zeros and null pointers, so the cases below need no test
    // of their own.
    auto word = [&](int i) { return arguments ? arguments[i].value.n32 : 0u; };
    auto pointer = [&](int i) { return arguments ? arguments[i].value.ptr : nullptr; };
    const bool mouseOff = r->viewFlags & (kUpdatesOff | kMouseOff);
    switch (a) {
    case 0xB08001:
        // With updates off a request is dropped and still counts as done. The driver is tested
        // only after that.
        if (r->viewFlags & kUpdatesOff)
            return 0;
        if (!r->driver || !RlRenderQueuePush)
            return kBadArgument;
        // The request is queued with the parts it left out filled from the view's default update;
        // the rendering itself is done by RlSessionViewExecute.
        return RlRenderQueuePush(r, DefaultedRequest(word(0), r->defaultUpdate));
    case 0xB08002: {
        if (mouseOff)
            return 0;
        EditLock lock(0);
        return RlSessionViewMouseEvent(&r->mouse, static_cast<int32_t>(word(0)),
                                       static_cast<int32_t>(word(1)), word(2));
    }
    case 0xB08003: {
        EditLock lock(8);
        return RlSessionViewOverride(r, word(0), word(1), static_cast<LtEntity>(pointer(2)));
    }
    case 0xB08004:
        return BindPrimitives(r, word(0), static_cast<LtEntity>(pointer(1)), word(2));
    case 0xB08005: {
        if (mouseOff)
            return 0;
        // A programmatic click: slot 2 picks or selects for the time of a
        // press and a release at the point.
        const LtNat32 flags = word(2);
        // The selection and slot 2 are borrowed for the click. Both are saved here and put back
        // after the events whether or not these succeeded, so the user's own mouse set-up is kept.
        const LtNat32 selection = r->mouse.selection;
        const RlMouseOperation slot = r->mouse.slots[2];
        r->mouse.selection = flags;
        // One or more bits of 0x790000 in the flags choose operation 11, otherwise operation 9 is
        // used: flags of 0x10000 give 11, flags of 0x1 give 9.
        RlSessionViewSetMouseMode(&r->mouse, 2, RlMouseOperation::Number((flags & 0x790000) ? 11u : 9u));
        LtStatus status;
        {
            EditLock lock(8);
            const auto x = static_cast<int32_t>(word(0)), y = static_cast<int32_t>(word(1));
            // The press has button state 3 and the release has 0, both at the same point. The
            // release is sent only if the press answered 0.
            status = RlSessionViewMouseEvent(&r->mouse, x, y, 3);
            if (status == 0)
                status = RlSessionViewMouseEvent(&r->mouse, x, y, 0);
        }
        r->mouse.slots[2] = slot;
        r->mouse.selection = selection;
        return status;
    }
    case 0xB08006:
        return RlSessionViewSetMouseTarget(&r->mouse, word(0), pointer(1));
    case 0xB08007: {
        const LtNat32 kind = word(0);
        if (kind > 2)
            return kBadArgument;
        // Kind 0 passes null points whatever the arguments hold, and the number is read for kind 2
        // alone, since the other kinds need not supply a fourth argument.
        return RlSessionViewSetMouseSurface(&r->mouse, kind, kind ? pointer(1) : nullptr,
                                            kind ? pointer(2) : nullptr,
                                            kind == 2 && arguments ? arguments[3].value.d : 0.0);
    }
    default:
        return RlSessionViewSetMouseFrame(&r->mouse, pointer(0), pointer(1));
    }
}

LtStatus Declare(_LtEntityClass *c, LtNat32 slot, LtFunc f)
{
    return RlEntityClassSetCallBack(c, slot, f);
}

} // namespace

// ---- Records ------------------------------------------------------------------

RlSessionViewRecord *RlSessionViewRecordNew(void *driver, void *device)
{
    if (!g_views)
        return nullptr;
    void *memory = LiFreeListAllocate(g_views->records);
    if (!memory)
        return nullptr;
    // The record is constructed in memory from the free list. It therefore ends with an explicit
    // destructor call and LiFreeListDeallocate, never with delete.
    auto *r = new (memory) RlSessionViewRecord;
    r->words = new (std::nothrow) LtNat32[10]();
    try {
        // Each record must be on the live list, since that is how RlSessionViewsForgetSession
        // finds it. If it cannot be listed, everything made so far is undone in reverse order and
        // the caller gets none.
        g_views->live.push_back(r);
    } catch (const std::bad_alloc &) {
        delete[] r->words;
        r->~RlSessionViewRecord();
        LiFreeListDeallocate(g_views->records, memory);
        return nullptr;
    }
    r->recordFlags = kRlViewMade;
    // The driver comes before the device: a change of driver empties the device field and clears
    // the no-device flag, so a device set earlier would be lost.
    RlSessionViewSetDriver(r, driver);
    if (reinterpret_cast<uintptr_t>(device) == 1) {
        r->recordFlags |= kRlViewNoDevice;
    } else {
        r->device = device;
    }
    r->classMask = kRlMaskAllEntities;
    for (RlRenderMethodSlot *s : {&r->standard, &r->active, &r->automatic, &r->selected, &r->main})
        RlRenderMethodInitialise(s);
    r->standard.id = kStandardMethod;
    RlRenderMethodSetId(&r->standard, kStandardMethod);
    RlSessionViewMouseReset(&r->mouse, r);
    return r;
}

void RlSessionViewRecordDestroy(RlSessionViewRecord *r, LtNat32 flags)
{
    if (!r || !g_views)
        return;
    // The render queue lets go of the view first, while the record is still whole and before the
    // parts a request would use are released.
    if (RlRenderQueueDropView)
        RlRenderQueueDropView(r);
    RlRadiosityViewStateDestroy(r);
    RlSessionViewRenderStateRelease(r);
    // A device the application lent goes back to it; one the session's
    // create-device callback made goes to the destroy-device callback.
    if ((r->recordFlags & kRlViewDeviceRelease) && r->device && g_snState && g_snState->display.releaseDevice)
        g_snState->display.releaseDevice(r->device);
    // This needs the session, the entity and the driver still in the record, so it comes before
    // those parts are taken down.
    if ((r->recordFlags & kRlViewDeviceMade) && r->device)
        RlSessionViewCallDestroyDevice(r->session, r->entity, r->driver, r->device);
    // Without a rebuild the word array is left null, so the delete of the same field near the end
    // has no effect.
    RlSessionViewReleaseRenderData(r, false);
    if (r->recordFlags & kRlViewFollows)
        Forget(g_views->following, r->entity);
    DestroyKitView(r->view);
    r->view = nullptr;
    for (RlRenderMethodSlot *s : {&r->main, &r->selected, &r->standard, &r->automatic, &r->active}) {
        // The style is taken out of its slot, and the shader that came with it is dropped, before
        // the slot is cleared. When the style is then destroyed its removal finds no slot holding
        // it. A shader in a slot without a style is left for RlRenderMethodClear.
        LtEntity style = s->entity;
        s->entity = nullptr;
        if (style)
            s->shader = nullptr;
        ClearSlot(s);
        if (style)
            RlEntityDestroy(style, flags | 0x80000000);
    }
    for (LtEntity *displaced : {&r->displacedScene, &r->displacedConfiguration}) {
        if (!*displaced)
            continue;
        const LtNat32 n = displaced == &r->displacedScene ? kScene : kConfiguration;
        LtEntity temporary = r->table[n];
        // An override still in place is ended as in SetClassEntity: the original returns to the
        // table, where the loop below destroys it, and the temporary is destroyed here.
        r->table[n] = *displaced;
        *displaced = nullptr;
        if (temporary)
            RlEntityDestroy(temporary, kDiscard);
        r->overrideFlags |= 0x100;
    }
    // Destroying an entity can call ViewChildOperation, which erases from the record's table. The
    // loop therefore walks a local map, and the record's own is already empty.
    std::map<LtNat32, LtEntity> table;
    table.swap(r->table);
    for (const auto &[n, e] : table)
        if (e)
            RlEntityDestroy(e, flags | 0x80000000);
    RlSessionViewReleaseDisplay(r, 0);
    RlSessionViewReleaseDisplay(r, 1);
    RlSessionViewMouseFree(&r->mouse);
    if (r->image)
        LiImageDestroy(r->image);
    for (LtShader &s : r->shaders) {
        if (s && LiShaderDestroy)
            LiShaderDestroy(s);
        s = nullptr;
    }
    // The view's lists are its own references whatever their kind.
    RlSessionViewListsRelease(r);
    DestroyPrimitives(&r->primitives);
    DestroyPrimitives(&r->overlayPrimitives);
    DestroyPrimitives(&r->ownSelectionList);
    r->selectionInUse = kRlViewSelectionNone;
    delete[] r->words;
    // The record leaves the live list before its memory goes back, or the next walk over that list
    // would read a freed record.
    g_views->live.erase(std::remove(g_views->live.begin(), g_views->live.end(), r), g_views->live.end());
    r->~RlSessionViewRecord();
    LiFreeListDeallocate(g_views->records, r);
}

void RlSessionViewReleaseDisplay(RlSessionViewRecord *r, int which)
{
    if (!r || which < 0 || which > 1)
        return;
    // The field is emptied before a callback runs, so releasing the same object twice does
    // nothing, for instance when ViewPurge came before the destruction of the view.
    void *object = r->display[which];
    r->display[which] = nullptr;
    if (!object || !g_snState)
        return;
    const RlDisplayObjectCallbacks &c = g_snState->display.objects[which];
    if (!c.present)
        return;
    // An object that is current is made not current before it is released. This needs both
    // callbacks; with one of them absent the object goes straight to the release.
    if (c.getCurrent && c.setCurrent && c.getCurrent() == object)
        c.setCurrent(nullptr);
    if (c.release)
        c.release(object);
}

LtStatus RlSessionSetDisplayCallbacks(const RlDisplayCallbacks *callbacks)
{
    if (!g_snState)
        return kBadArgument;
    // The structure is copied, so the caller need not keep its own. Null puts back the default
    // state, in which no callback is set.
    g_snState->display = callbacks ? *callbacks : RlDisplayCallbacks{};
    return 0;
}

LtReference *RlSessionViewCurrentSelection(const RlSessionViewRecord *r)
{
    if (!r)
        return nullptr;
    if (r->selectionInUse == kRlViewSelectionOwn)
        return static_cast<LtReference *>(r->ownSelectionList);
    // A view marked as using the session's selection but left without a session has none; the same
    // holds for every other value of the mark.
    if (r->selectionInUse == kRlViewSelectionSession && r->session)
        return static_cast<LtReference *>(r->session->selection);
    return nullptr;
}

RlSessionViewRecord *RlSessionViewRecordOf(LtEntity entity)
{
    if (!g_views || !RlEntityIsOfType(entity, kRlSessionViewClass))
        return nullptr;
    // The class number alone is not enough for the cast below: the body must also belong to the
    // class record registered here, and then its private data is a view record.
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || !n->body || n->body->entityClass != g_views->viewClass)
        return nullptr;
    return static_cast<RlSessionViewRecord *>(n->body->privateData);
}

void RlSessionViewApplyClassMask(RlSessionViewRecord *r)
{
    _LtEntityMask *held = r->classMask;
    if (r->viewFlags & kNoScenery)
        r->classMask = RlEntityMaskOfFlags(held, kRlMaskDifference, kScenery);
    if (r->viewFlags & kAddLights)
        r->classMask = RlEntityMaskOfFlags(held, kRlMaskUnion, kLights);
    if (r->viewFlags & kNoEnvironment)
        r->classMask = RlEntityMaskOfFlags(held, kRlMaskDifference, kEnvironment);
}

LtStatus RlSessionViewTakePlace(RlSessionViewRecord *r)
{
    if (!r || !g_views)
        return kBadArgument;
    // A following view joins the list and takes the current session. One that does not follow
    // belongs to the session now being read.
    if (r->recordFlags & kRlViewFollows) {
        r->session = CurrentSession();
        return Follow(r->entity) ? 0 : kNoMemory;
    }
    r->session = RlSessionBeingRead();
    return 0;
}

void *RlSessionViewNullDriver()
{
    return g_views ? g_views->nullDriver : nullptr;
}

void *RlSessionViewImageDriver()
{
    return g_views ? g_views->imageDriver : nullptr;
}

// ---- Operations -------------------------------------------------------------

LtStatus RlSessionViewSetDriver(RlSessionViewRecord *r, void *driver)
{
    if (!r)
        return kBadArgument;
    // Setting the same driver again keeps the image and the device; past this point both can be
    // lost.
    if (driver == r->driver)
        return 0;
    r->recordFlags &= ~(kRlViewImageDriver | kRlViewDriverKindB | kRlViewDriverKindC);
    if (driver) {
        auto *d = static_cast<_LtDriver *>(driver);
        // The control questions are put to the current driver, given as null, so the new driver is
        // made current while they are asked. The previous one is restored afterwards if there was
        // one.
        _LtDriver *previous = LiDriverGet();
        LiDriverSet(d);
        LtData answer{};
        auto answers = [&](LtNat32 code) {
            answer = LtData{};
            return LiDriverGetControl(nullptr, code, &answer) == 0;
        };
        // The first match decides, so at most one of the three kind bits is set. For 0x1A001F an
        // answer is not enough, bit 0x1 must be set in it; for the other codes any answer will do.
        if ((answers(0x1A001F) && (answer.value.n32 & 0x1)) || answers(0x1A0012))
            r->recordFlags |= kRlViewImageDriver;
        else if (answers(0x1A000D))
            r->recordFlags |= kRlViewDriverKindB;
        else if (answers(0x1A0027))
            r->recordFlags |= kRlViewDriverKindC;
        if (previous)
            LiDriverSet(previous);
        if (r->image)
            LiImageDestroy(r->image);
        r->image = nullptr;
    }
    r->imageDriver = (r->recordFlags & kRlViewImageDriver) && g_views ? g_views->imageDriver : nullptr;
    r->driver = driver;
    // A device made for this view by the session's callback goes back through the matching
    // callback. This must happen before the field is emptied below, since the call needs the
    // device.
    if (r->recordFlags & kRlViewDeviceMade) {
        RlSessionViewCallDestroyDevice(r->session, r->entity, driver, r->device);
        r->recordFlags &= ~kRlViewDeviceMade;
    }
    r->device = nullptr;
    r->recordFlags &= ~kRlViewNoDevice;
    return 0;
}

LtStatus RlSessionViewReleaseRenderData(RlSessionViewRecord *r, bool rebuild)
{
    if (!r)
        return kBadArgument;
    // Drops what was built for rendering. With rebuild the ten words are made anew and zeroed,
    // ready for the next render; without it the field stays null, as the destruction of a record
    // wants.
    DestroyPrimitives(&r->buildList);
    delete[] r->words;
    r->words = rebuild ? new (std::nothrow) LtNat32[10]() : nullptr;
    r->wordCounts[0] = r->wordCounts[1] = 0;
    DestroyPrimitives(&r->renderPrimitives);
    DestroyPrimitives(&r->secondRenderPrimitives);
    r->renderPrimitivesId = 0;
    if (r->lightList) {
        auto *list = static_cast<LtShaderReference *>(r->lightList);
        // As with the primitive lists, the kit must not keep this list as its current one once it
        // is destroyed.
        if (LiLightListGet && LiLightListSet && LiLightListGet() == list)
            LiLightListSet(nullptr);
        if (LiShaderReferenceDestroy)
            LiShaderReferenceDestroy(list, 0);
        r->lightList = nullptr;
    }
    if (r->lightGroupList) {
        if (LiLightGroupReferenceDestroy)
            LiLightGroupReferenceDestroy(static_cast<LtLightGroupReference *>(r->lightGroupList), 0);
        r->lightGroupList = nullptr;
    }
    return 0;
}

LtStatus RlSessionViewAttach(LtEntity view, RlSessionRecord *session)
{
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    if (!r)
        return kBadArgument;
    const bool follows = r->recordFlags & kRlViewFollows;
    // A view that already follows and is told to follow again keeps its render data. In all other
    // cases the data is dropped below, because it was built for another session.
    if ((!session || session == CurrentSession()) && follows && !session)
        return 0;
    RlSessionViewReleaseRenderData(r, true);
    // A following view is taken off the list before the new session is known, so that a view bound
    // to one session is not changed by RlSessionViewsFollow later.
    if (follows) {
        Forget(g_views->following, view);
        r->recordFlags &= ~kRlViewFollows;
    }
    if (!session) {
        r->session = CurrentSession();
        if (!Follow(view))
            return kNoMemory;
        r->recordFlags |= kRlViewFollows;
    } else {
        r->session = session;
    }
    return 0;
}

LtStatus RlSessionViewsFollow(RlSessionRecord *session)
{
    if (!g_views)
        return 0;
    // The loop runs over a copy of the list, so a change to the list while the views are handled
    // does not disturb it.
    for (LtEntity e : std::vector<LtEntity>(g_views->following))
        if (RlSessionViewRecord *r = RlSessionViewRecordOf(e)) {
            RlSessionViewReleaseRenderData(r, true);
            r->session = session;
        }
    return 0;
}

void RlSessionViewsForgetSession(RlSessionRecord *session)
{
    if (!g_views || !session)
        return;
    // The live list is used and not the following list, because a view bound to the session or
    // copied from such a view holds the pointer too.
    for (RlSessionViewRecord *r : g_views->live)
        if (r->session == session)
            r->session = nullptr;
}

LtStatus RlSessionViewSetEntity(RlSessionViewRecord *r, LtNat32 n, LtEntity entity)
{
    if (!r)
        return kBadArgument;
    if (!entity) {
        auto it = r->table.find(n);
        // Its removal from the view empties the entry.
        return it == r->table.end() || !it->second ? 0 : RlEntityDestroy(it->second, 1);
    }
    // An entity that is itself a reference is refused, as is a class a view does not hold.
    LtNat32 link = 0;
    RlEntityGetType(entity, &link);
    if (link || !IsChildClass(n))
        return kBadArgument;
    LtEntity bound = entity;
    // An entity with a parent stays where it is, and the view gets a new reference to it. One
    // without a parent is bound directly and so becomes the view's own.
    if (RlEntityGetParent(entity)) {
        bound = RlReferenceEntityCreate(nullptr, reinterpret_cast<const char *>(1), entity);
        if (!bound)
            return kNoMemory;
    }
    LtStatus status = Bind(bound, r->entity);
    // Only a reference made here is destroyed after a failed bind; the caller's entity is left to
    // the caller.
    if ((status & 2) && bound != entity)
        RlEntityDestroy(bound, kDiscard);
    return status;
}

LtEntity RlSessionViewCreate(const char *name, LtEntity session, void *driver, void *device, void *view)
{
    if (!g_views)
        return nullptr;
    // The session argument has three forms: 1 makes a view that follows the current session, null
    // makes one without a session, and anything else is the session to bind to. The default name
    // is used for the first form only.
    const bool follow = reinterpret_cast<uintptr_t>(session) == 1;
    if (follow && RlSessionStringOps()->is_empty(name))
        name = "ApplSessionView";
    RlSessionViewRecord *r = RlSessionViewRecordNew(driver, device);
    if (!r)
        return nullptr;
    LtNat32 &modes = g_snState->entityDefaultModes;
    const LtNat32 before = modes;
    // The new view is created with all of the low nine mode bits and the global word is put back
    // straight after, so other entities are not affected. The initial 0x2017F, for example,
    // becomes 0x201FF for this one call.
    modes |= 0x1FF;
    LtEntity entity = RlEntityCreate(name, g_views->viewClass, r);
    modes = before;
    if (!entity) {
        // No entity owns the record yet, so it is destroyed directly. From the next step on the
        // entity owns it, and the failure paths destroy the entity, whose ViewFree callback
        // releases the record.
        RlSessionViewRecordDestroy(r, kDiscard);
        return nullptr;
    }
    r->entity = entity;
    if (BindConfiguration(r, view) & 2) {
        RlEntityDestroy(entity, kDiscard);
        return nullptr;
    }
    if (follow) {
        // The follow bit is set only after the view is on the list, so the failure path does not
        // search the list for it.
        r->session = CurrentSession();
        if (!Follow(entity)) {
            RlEntityDestroy(entity, kDiscard);
            return nullptr;
        }
        r->recordFlags |= kRlViewFollows;
    } else if (session && (Bind(entity, session) & 2)) {
        RlEntityDestroy(entity, kDiscard);
        return nullptr;
    }
    return entity;
}

LtStatus RlSessionViewSetSession(LtEntity view, LtEntity session)
{
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    if (!r)
        return kBadArgument;
    // A real session takes the view into its tree through Bind, which also moves it out of a
    // former parent. Null and 1 both go on to make the view follow the current session.
    if (session && reinterpret_cast<uintptr_t>(session) != 1)
        return Bind(view, session);
    // Out of any session it was in: the view follows the current one.
    if (RlEntityGetParent(view))
        if (LtStatus status = RlEntitySetEntity(view, nullptr, nullptr, kRemoveFlag); status & 2)
            return status;
    return RlSessionViewAttach(view, nullptr);
}

LtStatus RlSessionViewRequestRender(LtEntity view)
{
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    // The request word is 0, so DefaultedRequest fills it wholly from the view's default update.
    LtData request[1] = {};
    return r ? ViewAction(view, r, 0xB08001, request) : kBadArgument;
}

LtStatus RlSessionViewExecute(RlSessionViewRecord *r, LtNat32 request)
{
    if (!r)
        return kBadArgument;
    RlRenderMethodSlot *method = nullptr;
    // The flags are tried in the order standard, automatic, active, and the first that yields a
    // method is used. With 0x11 the automatic method is asked for only if the standard one gives
    // none.
    for (LtNat32 flag : {0x1u, 0x10u, 0x8u})
        if ((request & flag) && !method)
            method = RlSessionViewResolveRenderMethod(r, flag, 0);
    if (!method && (request & 0x2))
        method = RlSessionViewStoredImageMethod(r);
    // The stored image still matches when the chosen method does not differ from the one that made
    // it. The render is then skipped and flag 0x4 is added, so the image is only shown again.
    if ((request & 0x2) && r->image && method && RlRenderMethodDiffers(method, &r->main) == 0) {
        method = nullptr;
        request |= 0x4;
    }
    LtStatus result = 0;
    if (method) {
        result = RlSessionViewUpdate(r, request | 0x80000000);
        // A result with 0x40 ends the request: nothing is redisplayed even if 0x4 was asked for. A
        // failure returns at once, before the image is touched.
        if (result & 0x40)
            request = 0;
        else if (result & 0x2)
            return result;
    }
    if ((request & 0x4) && r->image) {
        // With no method chosen and no shader in the main slot there is nothing to redisplay with,
        // so the result so far is returned.
        if (!method && !r->main.shader)
            return result;
        result = RlSessionViewRedisplay(r);
    }
    return result;
}

// ---- Component steps ---------------------------------------------------------

LtStatus RlSessionViewsInitialise()
{
    if (g_views)
        return kBadArgument;
    auto *v = new (std::nothrow) Views;
    if (!v)
        return kNoMemory;
    _LtEntityClass *c = RlEntityClassCreate("view", kRlSessionViewClass);
    if (!c) {
        delete v;
        return kNoMemory;
    }
    // The statuses are joined, so one failed declaration shows in the final answer while the rest
    // are still made.
    LtStatus status = Declare(c, RlClassFree, reinterpret_cast<LtFunc>(ViewFree));
    status |= Declare(c, RlClassCopy, reinterpret_cast<LtFunc>(ViewCopy));
    status |= Declare(c, RlClassChildOperation, reinterpret_cast<LtFunc>(ViewChildOperation));
    status |= Declare(c, RlClassChildren, reinterpret_cast<LtFunc>(ViewChildren));
    status |= Declare(c, RlClassSetVariable, reinterpret_cast<LtFunc>(ViewSetVariable));
    status |= Declare(c, RlClassGetVariable, reinterpret_cast<LtFunc>(ViewGetVariable));
    status |= Declare(c, RlClassPurge, reinterpret_cast<LtFunc>(ViewPurge));
    status |= Declare(c, RlClassAction, reinterpret_cast<LtFunc>(ViewAction));
    status |= Declare(c, RlClassDebug, reinterpret_cast<LtFunc>(ViewDebug));
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(kRlSessionViewTag));
    status |= RlSessionViewStorageInstall(c);
    // A record (with its mouse record) is larger than a free list's
    // default block: each takes a block of its own.
    v->records = LiFreeListCreateVariable(kRecordList, sizeof(RlSessionViewRecord), 1);
    if (!v->records) {
        RlEntityClassDestroy(c);
        delete v;
        return kNoMemory;
    }
    v->viewClass = c;
    LtData list{};
    list.type = LtTypeGenericPtr;
    // The class is given the record free list as an attribute; according to the terminate step it
    // is destroyed together with the class.
    list.value.ptr = v->records;
    status |= RlEntityClassSetAttribute(c, 32, &list);
    static const LtNat32 kChildren[] = {kScene, kStyle, kRadiosityControl, kConfiguration};
    // The same mask is given to the class as an attribute and kept for AcceptsClass. A class added
    // to IsChildClass belongs in this list as well.
    v->childClasses = RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, 4, kChildren);
    LtData children{};
    children.type = LtTypeGenericPtr;
    children.value.ptr = v->childClasses;
    status |= RlEntityClassSetAttribute(c, 2, &children);
    // Set only when the class and the free list exist, so the failure paths above leave no trace
    // in the shared pointer.
    g_views = v;
    v->imageDriver = RlSessionGetDriver(9);
    v->nullDriver = LiDriverFindFromName("lidrvnul");
    // Status bit 0x100 of the tag registration is not passed on, and the last line reduces
    // everything to 0 unless failure bit 0x2 is set.
    status |= RlSessionViewTagsRegister() & ~LtStatus(0x100);
    return status & 2 ? status : 0;
}

LtStatus RlSessionViewsPurge()
{
    if (!g_views || !g_views->records)
        return kBadArgument;
    LiFreeListPurge(g_views->records);
    return 0;
}

LtStatus RlSessionViewsTerminate()
{
    if (!g_views)
        return kBadArgument;
    std::vector<LtEntity> following;
    // The list is swapped out first, because destroying a following view calls Forget on the
    // shared list and would disturb a loop over it. g_views itself must last until the loop ends:
    // RlSessionViewRecordDestroy returns at once without it and would release nothing.
    following.swap(g_views->following);
    for (LtEntity e : following)
        RlEntityDestroy(e, 0x80000000);
    // The registry destroys the class record and the free list with it.
    delete g_views;
    g_views = nullptr;
    return 0;
}
