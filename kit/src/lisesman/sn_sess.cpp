// Sessions: creation with their default parts, the current session and the
// kit controls and callbacks it overrides, session variables and actions,
// saving, destruction; and the tree's access check and change marking.
#include "sn_appl.h"
#include "sn_sess.h"
#include "sn_view.h"

#include "ligeom.h"
#include "limemman.h"
#include "limeshio.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_sconv.h"
#include "sn_slib.h"
#include "sn_sprim.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_updat.h"
#include "sn_vars.h"
#include "ss_state.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// Services of neighbouring components, there when they are linked in.
LI_EXPORT LtNat32 RlArchiveRootGetFlags(LtEntity entity);
LI_EXPORT int RlArchiveAnyProtected();
LI_EXPORT LtStatus RlArchiveRootMarkModified(LtEntity entity);
LI_EXPORT LtStatus RlReferencesPropagate(LtEntity entity);
struct _LtView;
LI_EXPORT LtStatus LiViewDestroy(_LtView *view);
// Weak, so the address is null when the units component is not linked in. SetUnits tests it before
// the call, and the units factor then stays at 1.
LI_EXPORT LtStatus LiUnitsGetArg(LtNat32 units, LtNat32 argument, LtNat32 reserved, LtData *value)
    __attribute__((weak));
LI_EXPORT LtEntity RlSessionSceneCreate(const char *scene, const char *studio, const char *scenery);

namespace
{

constexpr LtNat32 kRecordList = 0x170001;
constexpr LtNat32 kSessionTag = 0x17001D;
constexpr LtNat32 kInternal = 0x10000;
constexpr LtNat32 kCallBits = 0xF0000;
constexpr LtNat32 kPrivileged = 0x80000000u;
constexpr LtNat32 kQuietDestroy = 0x40000000u;
// A scale at or below this is no scale and becomes 1.
constexpr double kSmallestScale = 0.00001;
constexpr LtNat32 kScaleControl = 0x20004, kScaleRefresh = 0x20005, kUnitsControl = 0x20040;
// Units whose factor follows the scale.
constexpr LtNat32 kScaledUnits = 9;
constexpr LtNat32 kSceneClass = 8;
// Flag bits m (modified) and c (a descendant changed) of an entity body.
constexpr LtNat32 kFlagModified = 0x400, kFlagChildChanged = 0x10000;
constexpr LtNat32 kProtected = 0x200;

// The one shared state behind all sessions, made by RlSessionsInitialise and freed by
// RlSessionsTerminate. Scale, units factor and right vector exist once and are recomputed as
// sessions and controls change; the two saved maps hold what the kit had before a session put its
// own value over it.
struct Sessions
{
    RlFreeList *records = nullptr;
    _LtEntityClass *sessionClass = nullptr;
    RlSessionRecord *current = nullptr;
    LtNat32 untitled = 0;
    // Sessions in order of entry, each listed once. RlSessionsEnter, RlSessionCreate and
    // FreeSession change the list under RlSessionsLock.
    std::vector<LtEntity> all;
    // Kit values from before the first override, one per control code. An entry is written once
    // and not replaced, so a later override cannot take its place.
    std::map<LtNat32, LtData> savedControls;
    std::map<LtNat32, LtFunc> savedCallbacks;
    double scale = 1.0;
    double unitsFactor = 1.0;
    double defaultUp[3] = {0, 0, 1};
    double defaultFront[3] = {1, 0, 0};
    double right[3] = {0, 1, 0};
    RlSessionWriterFunc writer = nullptr;
    LtNat32 currentUser = 0;
};

Sessions *g_sessions = nullptr;

using SessionsGuard = std::lock_guard<std::recursive_mutex>;

// Stands for "no callback" in the callback tables; never called.
void NoneMarker() {}

// A table entry with this address means that the slot was set to no callback, which differs from
// having no entry. It is turned back into null before it reaches LiCallBackSet or a caller.
LtFunc Marker()
{
    return reinterpret_cast<LtFunc>(NoneMarker);
}

int Notify(LtEntity session, LtNat32 level, LtNat32 number, std::initializer_list<LtData> arguments,
           LtData *response = nullptr)
{
    return RlSessionNotifyDispatch(session, level, number, response, arguments.begin(),
                                   static_cast<LtNat32>(arguments.size()));
}

bool IsSession(LtEntity entity)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    return n && n->applicationWord != kRlDestroyedWord && n->body && n->body->entityClass &&
           n->body->entityClass->number == kRlSessionClass && n->body->privateData;
}

// Values a stored session may set on a kit control: numbers, booleans and
// enumerations. Texts, pointers and functions are never taken, and neither
// are the controls of the system (files, diagnostics output) and plug-in
// modules, whatever their type.
bool PlainType(LtNat32 type)
{
    switch (type) {
    case LtTypeInt32:
    case LtTypeNat32:
    case LtTypeFloat:
    case LtTypeDouble:
    case LtTypeEnum:
    case LtTypeBoolean:
    case LtTypeBitfield:
    case LtTypeNat8:
    case LtTypeSingle:
        return true;
    default:
        return false;
    }
}

bool ControlAllowed(LtNat32 code, const LtData *value)
{
    // The module is the upper half of the code: 0x20004 >> 16 is 2 and passes, while a code from
    // 0x940000 to 0x94FFFF gives 148 and is refused before its type is looked at.
    const LtNat32 module = code >> 16;
    if (module == 1 || module == 148)
        return false;
    return value && PlainType(value->type);
}

double AsDouble(const LtData &v)
{
    switch (v.type) {
    // An LtFloat is a 64-bit real, as the geometry module's scale is.
    case LtTypeDouble:
    case LtTypeFloat:
        return v.value.d;
    case LtTypeSingle:
        return v.value.single;
    case LtTypeInt32:
        return v.value.i32;
    default:
        return v.value.n32;
    }
}

void StampClassesChanged()
{
    LtData stamp{};
    stamp.type = LtTypeNat32;
    stamp.value.n32 = RlEntityTreeChangeStamp();
    for (LtNat32 number : {3u, 4u, 15u, 13u})
        if (_LtEntityClass *c = RlEntityClassFind(number))
            RlEntityClassSetAttribute(c, 4, &stamp);
}

// Takes the factor of a units code; tells the application when it changed.
void SetUnits(LtEntity session, LtNat32 units)
{
    Sessions *s = g_sessions;
    // Without the units component, or for a code it refuses, the old factor stays. The
    // notification goes out before the new factor is stored, so a handler that calls
    // RlSessionUnitsFactor still reads the old one.
    LtData factor{};
    if (!LiUnitsGetArg || LiUnitsGetArg(units, 0, 0, &factor) != 0)
        return;
    if (factor.value.d == s->unitsFactor)
        return;
    Notify(session, 1, 215, {RlDataPointer(session), RlDataReal(s->unitsFactor), RlDataReal(factor.value.d)});
    s->unitsFactor = factor.value.d;
}

void SetScale(LtEntity session, double value)
{
    Sessions *s = g_sessions;
    // A scale of 0, a negative one or 0.00001 itself counts as 1. With a kept scale of 1, setting
    // 0 therefore ends at the comparison below, without a notification or new class stamps.
    if (value <= kSmallestScale)
        value = 1.0;
    if (value == s->scale)
        return;
    Notify(session, 1, 211, {RlDataPointer(session), RlDataReal(s->scale), RlDataReal(value)});
    s->scale = value;
    LtData units{};
    if (LiControlGet(kUnitsControl, &units) == 0 && units.value.n32 == kScaledUnits)
        SetUnits(session, kScaledUnits);
    StampClassesChanged();
}

// What follows a kit control set for the current session.
void ControlFollowUp(LtEntity session, LtNat32 code, const LtData &value)
{
    if (code == kScaleControl) {
        SetScale(session, AsDouble(value));
    } else if (code == kScaleRefresh) {
        // The value set on this control is ignored; the scale is read back from the kit instead.
        LtData scale{};
        if (LiControlGet(kScaleControl, &scale) == 0)
            SetScale(session, AsDouble(scale));
    } else if (code == kUnitsControl) {
        SetUnits(session, value.value.n32);
    }
}

// Right is the cross product of up and front, not normalised: up (0,0,1) and front (1,0,0) give
// (0,1,0). It has to run again whenever the current session, or that session's up or front,
// changes, because RlSessionRight hands out the stored result.
void ComputeRight()
{
    Sessions *s = g_sessions;
    const double *up = s->current ? s->current->up : s->defaultUp;
    const double *front = s->current ? s->current->front : s->defaultFront;
    s->right[0] = up[1] * front[2] - up[2] * front[1];
    s->right[1] = up[2] * front[0] - up[0] * front[2];
    s->right[2] = up[0] * front[1] - up[1] * front[0];
}

LtEntity Lookup(const std::map<LtNat32, LtEntity> &table, LtNat32 n)
{
    auto it = table.find(n);
    return it == table.end() ? nullptr : it->second;
}

// An entry in storedDefaults wins over one in madeDefaults for the same class.
// RlSessionGetDefaultEntity and the change notices both rely on this order.
LtEntity DefaultOf(const RlSessionRecord *r, LtNat32 n)
{
    if (!r)
        return nullptr;
    LtEntity stored = Lookup(r->storedDefaults, n);
    return stored ? stored : Lookup(r->madeDefaults, n);
}

// Tells the application which entity-slot variables differ between the old
// and the new current session: each class the old session holds, then each
// class only the new one holds.
template <typename Get>
void NotifySlots(LtEntity session, const RlSessionRecord *old, const RlSessionRecord *next, LtNat32 base,
                 std::initializer_list<const std::map<LtNat32, LtEntity> RlSessionRecord::*> tables, Get get)
{
    // A class can stand in more than one of the tables, and get already folds them into one
    // answer, so a class number is handled once. Class 3 of the default containers is reported as
    // variable 0xC08400 + 3 = 0xC08403, and only when the entity differs.
    std::vector<LtNat32> seen;
    auto note = [&](LtNat32 n, LtEntity before, LtEntity after) {
        if (before != after)
            Notify(
                session, 1, 205,
                {RlDataNat32(base + n), RlDataPointer(nullptr), RlDataPointer(before), RlDataPointer(after)});
    };
    if (old) {
        for (auto table : tables) {
            for (auto &[n, entity] : old->*table) {
                if (std::find(seen.begin(), seen.end(), n) != seen.end())
                    continue;
                seen.push_back(n);
                note(n, get(old, n), get(next, n));
            }
        }
    }
    if (next) {
        for (auto table : tables) {
            for (auto &[n, entity] : next->*table) {
                if (std::find(seen.begin(), seen.end(), n) != seen.end())
                    continue;
                seen.push_back(n);
                note(n, nullptr, get(next, n));
            }
        }
    }
}

// The order is fixed: the pointer, notification 210, undoing the old session's overrides, applying
// the new ones, the views, the right vector, then the slot notices. Where both sessions override
// the same control, the new value has to be the last one set. Failures are gathered while the
// switch carries on, so a bad status does not mean that the old session is still current.
LtStatus SetCurrent(LtEntity entity, bool switching)
{
    Sessions *s = g_sessions;
    RlSessionRecord *next = entity ? RlSessionRecordOf(entity) : nullptr;
    RlSessionRecord *old = s->current;
    s->current = next;
    LtEntity oldEntity = old ? old->entity : nullptr;
    Notify(entity, 1, 210, {RlDataPointer(oldEntity), RlDataPointer(entity)});
    LtStatus gathered = 0;
    if (old && next) {
        for (auto &[code, value] : old->controls) {
            auto saved = s->savedControls.find(code);
            if (saved == s->savedControls.end())
                continue;
            gathered |= LiControlSet(code, &saved->second);
            ControlFollowUp(entity, code, saved->second);
        }
    }
    if (next) {
        for (auto &[code, value] : next->controls) {
            // The kit's value is saved the first time a session covers it and left alone later; a
            // second save could store some session's override as the kit's own. When the kit
            // cannot report a value, nothing is saved to go back to and the failure is added to
            // the result.
            if (!s->savedControls.count(code)) {
                LtData before{};
                if (LtStatus status = LiControlGet(code, &before); status & 2) {
                    gathered |= status;
                } else {
                    try {
                        s->savedControls[code] = before;
                    } catch (const std::bad_alloc &) {
                        gathered |= 0x20000006;
                    }
                }
            }
            gathered |= LiControlSet(code, &value);
            ControlFollowUp(entity, code, value);
        }
    }
    if (old) {
        for (auto &[slot, function] : old->callbacks) {
            auto saved = s->savedCallbacks.find(slot);
            if (saved != s->savedCallbacks.end())
                gathered |= LiCallBackSet(slot, saved->second == Marker() ? nullptr : saved->second);
        }
    }
    if (next) {
        for (auto &[slot, function] : next->callbacks) {
            if (!s->savedCallbacks.count(slot)) {
                LtFunc before = LiCallBackGet(slot);
                try {
                    s->savedCallbacks[slot] = before ? before : Marker();
                } catch (const std::bad_alloc &) {
                    gathered |= 0x20000006;
                }
            }
            gathered |= LiCallBackSet(slot, function == Marker() ? nullptr : function);
        }
    }
    RlSessionViewsFollow(next);
    ComputeRight();
    const char *name = entity ? RlEntityGetName(entity) : "null";
    RlSessionTrace(nullptr, "Current session is \"%s\"\n", name ? name : "Unknown");
    // LiSessionSet alone asks for these notices. Creation, destruction and RlSessionSetCurrent
    // change the session without them, though 210 goes out in every case.
    if (switching) {
        NotifySlots(entity, old, next, 0xC08400,
                    {&RlSessionRecord::storedDefaults, &RlSessionRecord::madeDefaults}, DefaultOf);
        NotifySlots(
            entity, old, next, 0xC08800, {&RlSessionRecord::currentEntities},
            [](const RlSessionRecord *r, LtNat32 n) { return r ? Lookup(r->currentEntities, n) : nullptr; });
        NotifySlots(
            entity, old, next, 0xC00C00, {&RlSessionRecord::libraryDefaults},
            [](const RlSessionRecord *r, LtNat32 n) { return r ? Lookup(r->libraryDefaults, n) : nullptr; });
        LtEntity before = old ? old->predefined : nullptr, after = next ? next->predefined : nullptr;
        if (before != after)
            Notify(
                entity, 1, 205,
                {RlDataNat32(0xC00002), RlDataPointer(nullptr), RlDataPointer(before), RlDataPointer(after)});
    }
    return gathered;
}

// Overrides a control for one session. On the current session the kit is set at once, with its
// follow-up; on another the value is just recorded, and SetCurrent applies it later. Both paths
// read the control first, so a code the kit cannot report is refused before anything is recorded.
LtStatus SessionControl(RlSessionRecord *r, LtNat32 code, const LtData *value)
{
    Sessions *s = g_sessions;
    if (!ControlAllowed(code, value))
        return 0x20000012;
    // Controls of module 0x17 are not kept per session and go straight to the kit.
    if ((code >> 16) == 0x17)
        return LiControlSet(code, value);
    // Read before the kit is changed below. Afterwards the kit would report the override, and
    // savedControls would hold that in place of the value to return to.
    LtData before{};
    if (LtStatus status = LiControlGet(code, &before); status & 2)
        return status;
    if (s->current == r) {
        if (LtStatus status = LiControlSet(code, value); status & 2)
            return status;
        ControlFollowUp(r->entity, code, *value);
    }
    try {
        auto it = r->controls.find(code);
        if (it != r->controls.end()) {
            it->second = *value;
            return 0;
        }
        if (!s->savedControls.count(code))
            s->savedControls[code] = before;
        r->controls[code] = *value;
    } catch (const std::bad_alloc &) {
        return 0x20000006;
    }
    return 0;
}

LtStatus SessionCallback(RlSessionRecord *r, LtNat32 slot, LtFunc function)
{
    Sessions *s = g_sessions;
    if ((slot >> 16) == 0x17)
        return LiCallBackSet(slot, function);
    LtFunc now = LiCallBackGet(slot);
    if (function == now)
        return 0;
    if (s->current == r)
        if (LtStatus status = LiCallBackSet(slot, function); status & 2)
            return status;
    // The kit's callback is saved just once, as for controls. Null goes into both tables as
    // Marker, so a session can cover a kit callback with none.
    try {
        if (!r->callbacks.count(slot) && !s->savedCallbacks.count(slot))
            s->savedCallbacks[slot] = now ? now : Marker();
        r->callbacks[slot] = function ? function : Marker();
    } catch (const std::bad_alloc &) {
        return 0x20000006;
    }
    return 0;
}

// Lets RlSessionReplaceFile call the installed writer, with the session entity as the context.
// When the writer was set to null, the save fails with 0x20000012.
LtStatus WriteThrough(FILE *file, void *context)
{
    Sessions *s = g_sessions;
    return s->writer ? s->writer(static_cast<LtEntity>(context), file) : 0x20000012;
}

// Saves the session to its file name: the file is replaced only once the
// whole session is written, and the version before stays as "<name>.bak".
LtStatus SaveSession(RlSessionRecord *r)
{
    if (!r->fileName) {
        LtData record{};
        record.type = LtTypeGenericPtr;
        record.value.ptr = r;
        LtData status{};
        status.type = LtTypeStatus;
        status.value.n32 = 0x20000012;
        Notify(r->entity, 2, 206, {record, status});
        return 0x20000012;
    }
    // The search gives the path of an existing file. When it finds none, the stored name is used
    // as it stands, so a name whose file is not there yet is still passed on.
    const char *found = nullptr;
    std::string path = r->fileName;
    if (RlSessionFindFile(r->fileName, kRlFileMustExist, nullptr, nullptr, &found) == 0 && found)
        path = found;
    LtStatus status = RlSessionReplaceFile(path.c_str(), WriteThrough, r->entity);
    // The lock file goes whether or not the write succeeded, which is why the status is looked at
    // afterwards.
    RlSessionRemoveLockFile(path.c_str(), nullptr);
    if (status & 2) {
        Notify(r->entity, 3, 207, {RlDataText(RlEntityNameText(r->entity, 0)), RlDataText(path.c_str())});
        return status;
    }
    return 0;
}

LtStatus SaveAndRefresh(RlSessionRecord *r, LtNat32 flags)
{
    LtStatus status = 0;
    // The flags combine: 5 saves and then refreshes, 4 refreshes alone, 0 does nothing and returns
    // 0. A failed save does not stop the refresh, and the statuses are merged.
    if (flags & 0x3)
        status = SaveSession(r);
    // Refresh: every view in the session's view container asks for a
    // render.
    if (flags & 0x4) {
        for (LtEntity container :
             {Lookup(r->madeDefaults, kRlSessionViewClass), Lookup(r->storedDefaults, kRlSessionViewClass)}) {
            LtEntityRef views = nullptr;
            if (!container || RlEntityGetChildren(container, kRlEveryClass, 0, &views) <= 0)
                continue;
            for (LtEntityRef v = views; v; v = v->next)
                if (RlSessionViewRecordOf(v->entity))
                    status |= RlSessionViewRequestRender(v->entity);
            RlEntityRefListFree(views);
            // When the made and the stored container are the same, a second pass would ask each
            // view for its render twice.
            if (Lookup(r->madeDefaults, kRlSessionViewClass) ==
                Lookup(r->storedDefaults, kRlSessionViewClass))
                break;
        }
    }
    return status;
}

// The free list hands out raw memory, so the record is constructed in place and has to be
// destructed by hand before the memory goes back; its maps and strings depend on this pairing. A
// null file name is valid. Any failure here returns the memory and answers null.
RlSessionRecord *NewRecord(const char *fileName)
{
    Sessions *s = g_sessions;
    void *memory = LiFreeListAllocate(s->records);
    if (!memory)
        return nullptr;
    auto *r = new (memory) RlSessionRecord;
    RlRadiosityStateInitialise(&r->radiosity);
    if (fileName && !(r->fileName = RlSessionStringOps()->duplicate(fileName))) {
        r->~RlSessionRecord();
        LiFreeListDeallocate(s->records, memory);
        return nullptr;
    }
    if (RlSessionMessageRecordInit(&r->message) != 0) {
        RlSessionStringOps()->free(r->fileName);
        r->~RlSessionRecord();
        LiFreeListDeallocate(s->records, memory);
        return nullptr;
    }
    return r;
}

void ReleaseRecord(RlSessionRecord *r)
{
    // Views and search paths that still refer to the session are dealt with before its members are
    // freed. The destructor runs directly before the memory is returned, because the steps above
    // it still read the members.
    RlSessionViewsForgetSession(r);
    for (const std::string &folder : r->ownSearchPaths)
        RlSessionRemoveSearchPath(0, folder);
    // The module forgets the solution when it is this session's.
    RlRadiosityStateRelease(&r->radiosity);
    RlSessionStringOps()->free(r->fileName);
    r->fileName = nullptr;
    RlSessionMessageRecordFree(&r->message);
    for (void **view : {&r->view, &r->defaultView}) {
        if (*view)
            LiViewDestroy(static_cast<_LtView *>(*view));
        *view = nullptr;
    }
    r->~RlSessionRecord();
    LiFreeListDeallocate(g_sessions->records, r);
}

// Destroys one of the session's own parts; the session may remove them
// whatever their permission bits say.
void DestroyPart(LtEntity *part, LtNat32 flags, bool override)
{
    if (!*part)
        return;
    // With override on, the access word is raised for this one destroy call: RlEntityCheckAccess
    // adds its low nine bits to an entity's modes and skips protected archives on bit 0x200, and
    // 0x3FF sets all ten. The old word is put back straight after, since that check reads it for
    // any entity.
    LtNat32 *word = g_snState ? &RlSessionAccessOverride() : nullptr;
    const LtNat32 before = word ? *word : 0;
    if (override && word)
        *word = 0x3FF;
    RlEntityDestroy(*part, flags | kPrivileged);
    if (word)
        *word = before;
    *part = nullptr;
}

// The session stops being current while its record is still whole, since SetCurrent reads the old
// record's entity and callbacks. It then leaves the session list, its parts are destroyed, and the
// record goes last because the part slots lie inside it.
LtStatus FreeSession(LtEntity entity, void *data, LtNat32 mode)
{
    Sessions *s = g_sessions;
    auto *r = static_cast<RlSessionRecord *>(data);
    if (!s || !r)
        return 0;
    if (s->current == r)
        SetCurrent(nullptr, false);
    {
        SessionsGuard lock(RlSessionsLock());
        for (auto it = s->all.begin(); it != s->all.end(); ++it) {
            if (*it == entity || RlSessionRecordOf(*it) == r) {
                s->all.erase(it);
                break;
            }
        }
    }
    DestroyPart(&r->spare, mode, false);
    DestroyPart(&r->scene, mode, false);
    DestroyPart(&r->current, mode, true);
    DestroyPart(&r->library, mode, true);
    DestroyPart(&r->predefined, mode, true);
    RlSessionReleasePrimitiveLists(r);
    ReleaseRecord(r);
    return 0;
}

LtEntity DefaultEntity()
{
    return g_sessions && g_sessions->current ? g_sessions->current->entity : nullptr;
}

LtStatus RefuseCopy(LtEntity, void *, LtEntity, LtNat32, void **newData)
{
    if (newData)
        *newData = nullptr;
    return 2;
}

LtStatus DebugNothing(void *, LtNat32)
{
    return 0;
}

// The session's own parts, in the order they are offered: the library,
// "Current", the current scene and the pre-defined archives.
int SessionChildren(LtEntity, void *data, void *, LtNat32, LtEntityRef *out)
{
    auto *r = static_cast<RlSessionRecord *>(data);
    if (out)
        *out = nullptr;
    if (!r || !out)
        return -1;
    int count = 0;
    // The chain is built through a pointer to the last link, which keeps the order of the parts.
    // -1 means no record or no place for the answer. When a reference cannot be allocated, the
    // shorter chain comes back with its own count, so the two agree.
    LtEntityRef *tail = out;
    for (LtEntity part : {r->library, r->current, r->scene, r->predefined}) {
        if (!part)
            continue;
        LtEntityRef cell = RlEntityRefAllocate(part, nullptr);
        if (!cell)
            return count;
        *tail = cell;
        tail = &cell->next;
        ++count;
    }
    return count;
}

// Binds an entity into a container, moving it when it has a parent.
LtStatus BindInto(LtEntity entity, LtEntity container, LtNat32 flags)
{
    // Bit 0x10000 takes the entity out of its old container and is added only when there is one:
    // 0x30000 for an entity with a parent, 0x20000 for a free one.
    const LtNat32 move = RlEntityGetParent(entity) ? 0x10000 : 0;
    return RlEntitySetEntity(entity, container, nullptr, flags | move | 0x20000);
}

// The class an entity is placed by: its own, or for a link the class of
// what it stands for; a link whose own class is the archive class counts
// as an archive.
LtNat32 PlacementClass(LtEntity entity, bool *link)
{
    // A nonzero own class marks a link. A link of class 5 answers 5 whatever it points to; other
    // links answer the class of their target and so land in that class's container.
    LtNat32 own = 0;
    const LtNat32 target = RlEntityGetType(entity, &own);
    *link = own != 0;
    return own == 5 ? 5 : target;
}

// The session's child-list operation: entities bound into a session go to
// the default container of their class, and the session's own parts may
// be taken out.
int SessionChildOperation(LtEntity, void *data, LtEntity entity, LtEntity, LtNat32 word)
{
    auto *r = static_cast<RlSessionRecord *>(data);
    if (!r)
        return 1;
    // While the session builds, its own parts are let in as they are, with 0. Later, 1 refuses an
    // entity and 2 says that a default container takes it, so nothing further is bound directly
    // under the session.
    if (r->flags & kRlSessionBuilding)
        return 0;
    const bool test = word & 1;
    // Taking out works for the four own parts alone and empties the slot, so that FreeSession does
    // not destroy a part that has moved away. A test, bit 1 of the word, leaves the slot as it is.
    if (word & 0x10000) {
        for (LtEntity *part : {&r->predefined, &r->current, &r->scene, &r->library}) {
            if (*part && *part == entity) {
                if (!test)
                    *part = nullptr;
                return 0;
            }
        }
        return 1;
    }
    if (!(word & 0x20000))
        return 1;
    bool link = false;
    const LtNat32 k = PlacementClass(entity, &link);
    if (k == 0 || (k == 11 && link))
        return 1;
    if (test) {
        // A test does not make a container. When the class has none yet the answer is still 2,
        // because the real operation would try to make it; otherwise the container is asked, with
        // the test bit passed on in 0x20001.
        LtEntity container = RlSessionGetDefaultEntity(r, k, false);
        if (!container)
            return 2;
        return RlEntitySetEntity(entity, container, nullptr,
                                 (word & 0xC) | 0x20001 | (RlEntityGetParent(entity) ? 0x10000 : 0)) == 0
                   ? 2
                   : 1;
    }
    LtEntity container = RlSessionGetDefaultEntity(r, k, true);
    if (!container || BindInto(entity, container, word & 0xC) != 0)
        return 1;
    // A session view bound into the session renders it.
    if (k == kRlSessionViewClass)
        RlSessionViewAttach(entity, r);
    return 2;
}

LtStatus ClassGetVariable(LtEntity entity, void *, LtNat32 code, LtData *out)
{
    return RlSessionGetVariable(entity, code, out);
}

LtStatus ClassSetVariable(LtEntity entity, void *, LtNat32 code, const LtData *value)
{
    return RlSessionSetVariable(entity, code, value);
}

LtStatus ClassAction(LtEntity entity, void *, LtNat32 action, LtData *arguments)
{
    return RlSessionAction(entity, action, arguments);
}

} // namespace

// A second initialise without a terminate between is refused. g_sessions is set only after the
// class and the record list exist, so an early failure leaves no half-made state, and
// ComputeRight, which reads it, has to follow.
LtStatus RlSessionsInitialise()
{
    if (g_sessions)
        return 0x20000012;
    auto *s = new (std::nothrow) Sessions;
    if (!s)
        return 0x20000006;
    // The application record, initialised before, has logged its user in.
    if (const RlApplicationRecord *application = RlApplicationGet())
        s->currentUser = application->identity;
    s->sessionClass = RlEntityClassCreate("session", kRlSessionClass);
    if (!s->sessionClass) {
        delete s;
        return 0x20000006;
    }
    _LtEntityClass *c = s->sessionClass;
    RlEntityClassSetCallBack(c, RlClassFree, reinterpret_cast<LtFunc>(FreeSession));
    RlEntityClassSetCallBack(c, RlClassDefaultEntity, reinterpret_cast<LtFunc>(DefaultEntity));
    RlEntityClassSetCallBack(c, RlClassCopy, reinterpret_cast<LtFunc>(RefuseCopy));
    RlEntityClassSetCallBack(c, RlClassChildren, reinterpret_cast<LtFunc>(SessionChildren));
    RlEntityClassSetCallBack(c, RlClassChildOperation, reinterpret_cast<LtFunc>(SessionChildOperation));
    RlEntityClassSetCallBack(c, RlClassSetVariable, reinterpret_cast<LtFunc>(ClassSetVariable));
    RlEntityClassSetCallBack(c, RlClassGetVariable, reinterpret_cast<LtFunc>(ClassGetVariable));
    RlEntityClassSetCallBack(c, RlClassAction, reinterpret_cast<LtFunc>(ClassAction));
    RlEntityClassSetCallBack(c, RlClassDebug, reinterpret_cast<LtFunc>(DebugNothing));
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(kSessionTag));
    RlSessionStorageInstall(c);
    s->records = LiFreeListCreate(kRecordList, sizeof(RlSessionRecord));
    if (!s->records) {
        RlEntityClassDestroy(c);
        delete s;
        return 0x20000006;
    }
    LtData list{};
    list.type = LtTypeGenericPtr;
    list.value.ptr = s->records;
    LtStatus status = RlEntityClassSetAttribute(c, 32, &list);
    // Sessions are saved as stored trees.
    s->writer = RlEntityWriteToFile;
    g_sessions = s;
    ComputeRight();
    // The stored forms' elements, once the archive is there (else the first
    // write or read registers them).
    if (RlSessionTagsRegister() == 2)
        status |= 0x20000006;
    return status;
}

LtStatus RlSessionsPurge()
{
    if (!g_sessions)
        return 0x20000012;
    return LiFreeListPurge(g_sessions->records);
}

LtStatus RlSessionsTerminate()
{
    Sessions *s = g_sessions;
    if (!s)
        return 0x20000012;
    RlSessionLibraryTerminate();
    // Destroying a session normally takes it off the list through FreeSession. If the size has not
    // changed, the entry is dropped by hand, as the loop would not end otherwise. g_sessions has
    // to stay set until the loop is done, since FreeSession returns at once without it.
    while (!s->all.empty()) {
        LtEntity e = s->all.back();
        const size_t before = s->all.size();
        RlEntityDestroy(e, kQuietDestroy | kPrivileged | 1);
        if (s->all.size() == before)
            s->all.pop_back();
    }
    // The record free list is the class's attribute 32 and goes with it.
    delete s;
    g_sessions = nullptr;
    return 0;
}

// A null entity stands for the current session, so callers that mean a particular session must
// test for null first. Unlike IsSession this does not look for the destroyed mark on the node.
RlSessionRecord *RlSessionRecordOf(LtEntity entity)
{
    if (!g_sessions)
        return nullptr;
    if (!entity)
        return g_sessions->current;
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || !n->body || !n->body->entityClass || n->body->entityClass->number != kRlSessionClass)
        return nullptr;
    return static_cast<RlSessionRecord *>(n->body->privateData);
}

// The message record of a session, for the notification dispatch.
void *RlSessionMessageRecordOf(LtEntity session)
{
    RlSessionRecord *r = session ? RlSessionRecordOf(session) : nullptr;
    return r ? &r->message : nullptr;
}

// Looks into the default container of class n without making one, and gathers a reference to the
// primitive (variable 0x4E) of each listed child of that class that has one. Null stands both for
// no primitives and for a failure.
LtReference *RlSessionViewGetPrimitives(RlSessionRecord *r, LtNat32 n)
{
    LtEntity container = RlSessionGetDefaultEntity(r, n, false);
    if (!container || !LiPrimitiveReferenceCreate || !LiPrimitiveReferenceAppend ||
        !LiPrimitiveReferenceDestroy)
        return nullptr;
    // Hidden children are left out by the listing, inactive ones by its
    // flag; the session itself asks, so no access check stands between.
    LtEntityRef children = nullptr;
    if (RlEntityGetChildren(container, kRlEveryClass, 0x4000001, &children) <= 0) {
        RlEntityRefListFree(children);
        return nullptr;
    }
    LtReference *ring = nullptr;
    for (LtEntityRef c = children; c; c = c->next) {
        LtData primitive{};
        if (!RlEntityIsOfType(c->entity, n) || RlEntityGetVariable(c->entity, 0x4E, &primitive) != 0 ||
            !primitive.value.ptr)
            continue;
        LtReference *node = LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(primitive.value.ptr));
        if (!node) {
            // A shortened ring could pass for a complete one, so a failed allocation gives up the
            // whole ring and answers none.
            LiPrimitiveReferenceDestroy(ring, 0);
            ring = nullptr;
            break;
        }
        ring = LiPrimitiveReferenceAppend(ring, node);
    }
    RlEntityRefListFree(children);
    return ring;
}

LtEntity RlSessionGetDefaultEntity(RlSessionRecord *r, LtNat32 n, bool make)
{
    if (!r)
        return nullptr;
    if (LtEntity e = DefaultOf(r, n))
        return e;
    // Making a container needs "Current"; without it, or with make off, the answer is none. Class
    // 6 takes its directory's name from message 3100 + 6 = 3106.
    if (!make || !r->current)
        return nullptr;
    // A directory holding class n, named by the catalogue's message for the
    // class, inside "Current", which only the session writes into.
    char name[64] = {};
    if (RlMessageIdToName(1, 3100 + n, name) != 0)
        return nullptr;
    LtEntity directory = RlDirectoryEntityCreate(name, RlEntityMaskForFlag(n));
    if (!directory)
        return nullptr;
    RlEntityNode *current = RlEntityNodeOf(r->current);
    if (!current || !current->body) {
        RlEntityDestroy(directory, kQuietDestroy | kPrivileged | 1);
        return nullptr;
    }
    // RlSessionCreate clears the write bits of "Current", so they are opened for this one bind.
    // They are closed again before the result is tested, so a failed bind leaves "Current" closed
    // too.
    RlFlagsUpdate(&current->body->flags, 0x40000092);
    const LtStatus bound = BindInto(directory, r->current, 0);
    RlFlagsUpdate(&current->body->flags, 0x80000092);
    if (bound != 0) {
        RlEntityDestroy(directory, kQuietDestroy | kPrivileged | 1);
        return nullptr;
    }
    try {
        r->madeDefaults[n] = directory;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return directory;
}

LtEntity RlSessionCurrentEntity()
{
    return DefaultEntity();
}

// The entity is not checked here: one that is no session leaves no session current, because
// RlSessionRecordOf gives null for it. LiSessionSet does the check.
LtStatus RlSessionSetCurrent(LtEntity entity)
{
    if (!g_sessions)
        return 0x20000012;
    return SetCurrent(entity, false);
}

double RlSessionScale()
{
    return g_sessions ? g_sessions->scale : 1.0;
}

// A session's own function comes before the kit's, and without either the answer is null. The
// session passed on is null when there is no record.
void *RlSessionViewCallCreateDevice(RlSessionRecord *record, void *a, void *b, void *c, void *d)
{
    LtEntity session = record ? record->entity : nullptr;
    LtFunc f = record && record->createDevice ? record->createDevice
               : g_snState                    ? g_snState->createDevice
                                              : nullptr;
    return f ? reinterpret_cast<RlCreateDeviceFunc>(f)(session, a, b, c, d) : nullptr;
}

LtStatus RlSessionViewCallDestroyDevice(RlSessionRecord *record, void *a, void *b, void *c)
{
    LtEntity session = record ? record->entity : nullptr;
    LtFunc f = record && record->destroyDevice ? record->destroyDevice
               : g_snState                     ? g_snState->destroyDevice
                                               : nullptr;
    return f ? reinterpret_cast<RlDestroyDeviceFunc>(f)(session, a, b, c) : 0x20000012;
}

double RlSessionUnitsFactor()
{
    return g_sessions ? g_sessions->unitsFactor : 1.0;
}

const double *RlSessionRight()
{
    return g_sessions ? g_sessions->right : nullptr;
}

RlSessionRecord *RlSessionRecordNew(const char *fileName)
{
    return g_sessions ? NewRecord(fileName) : nullptr;
}

void RlSessionRecordRelease(RlSessionRecord *record)
{
    if (record && g_sessions)
        ReleaseRecord(record);
}

// Goes through the same filter as action 0xC08003, so controls of the excluded modules and values
// that are not plain numbers are refused here too.
LtStatus RlSessionRecordApplyControl(RlSessionRecord *record, LtNat32 code, const LtData *value)
{
    if (!record || !g_sessions)
        return 0x20000012;
    return SessionControl(record, code, value);
}

// A session already listed answers 0 and is not added again, which keeps RlSessionsList and
// LiSessionLookup free of duplicates.
LtStatus RlSessionsEnter(LtEntity entity)
{
    Sessions *s = g_sessions;
    if (!s || !entity)
        return 0x20000012;
    SessionsGuard lock(RlSessionsLock());
    if (std::find(s->all.begin(), s->all.end(), entity) != s->all.end())
        return 0;
    try {
        s->all.push_back(entity);
    } catch (const std::bad_alloc &) {
        return 0x20000006;
    }
    return 0;
}

void RlSessionSetWriter(RlSessionWriterFunc writer)
{
    if (g_sessions)
        g_sessions->writer = writer;
}

namespace
{

LtEntity RestoreOne(const char *name)
{
    return RlEntityRestoreFromFile(name, nullptr, 0x10200, 0);
}

// Where a file restored by name lies, as the file search finds it.
std::string RestoredPath(const std::string &name)
{
    const char *found = nullptr;
    if (RlSessionFindFile(name.c_str(), kRlFileMustExist, nullptr, nullptr, &found) == 0 && found)
        return found;
    return name;
}

// Restores an entity from a file name with ".lob" appended, then ".rla",
// then as given; when none is there the application hears it and may name
// another file. The name the entity was restored from goes to `from`.
LtEntity Restore(const char *fileName, std::string *from)
{
    // For "model" the tries are "model.lob", "model.rla" and "model". If none restores,
    // notification 200 has to be answered with 3 before 201 asks for another name, and that name
    // is tried once, exactly as given. The name is stored before each try, so on success it is the
    // one that worked.
    for (const char *suffix : {".lob", ".rla", ""}) {
        *from = std::string(fileName) + suffix;
        if (LtEntity e = RestoreOne(from->c_str()))
            return e;
    }
    LtData response{};
    if (Notify(nullptr, 4, 200, {RlDataText(fileName)}, &response) != 3)
        return nullptr;
    response = {};
    if (Notify(nullptr, 6, 201,
               {RlDataText(fileName), RlDataText("Archive Files (*.rla)|*.rla|All Files (*.*)|*.*||")},
               &response) != 1 ||
        response.type != LtTypeString || RlSessionStringOps()->is_empty(response.value.str))
        return nullptr;
    *from = response.value.str;
    return RestoreOne(response.value.str);
}

} // namespace

LtEntity RlSessionCurrentDirectoryCreate()
{
    // A directory when the directory class is there, else a plain node.
    return RlDirectoryEntityCreate("Current", kRlEveryClass);
}

// Tries to restore the file first and builds a new session when nothing could be restored. From
// the moment the entity exists it owns the record, so later failures destroy the entity and
// FreeSession frees the parts made so far; before that the record is released directly.
LtEntity RlSessionCreate(const char *sessionName, const char *fileName)
{
    Sessions *s = g_sessions;
    const RlStringOps *ops = RlSessionStringOps();
    if (!s)
        return nullptr;
    if (ops->is_empty(sessionName))
        sessionName = nullptr;
    if (ops->is_empty(fileName))
        fileName = nullptr;
    std::string file;
    if (fileName) {
        std::string from;
        if (LtEntity restored = Restore(fileName, &from)) {
            // A stored session is the answer; an older file's directory
            // becomes one; whatever else the file held is no session and is
            // let go.
            if (IsSession(restored)) {
                if (RlSessionsEnter(restored) & 2) {
                    RlEntityDestroy(restored, kQuietDestroy | 1);
                    return nullptr;
                }
                if (!s->current && RlOnApplicationThread())
                    SetCurrent(restored, false);
                return restored;
            }
            // The conversion takes the directory over and destroys it whatever the outcome, so it
            // is not touched here again. It gets the path where the file was found, as it saves
            // there at once.
            if (RlEntityIsOfType(restored, 1))
                return RlSessionConvertDirectory(restored, sessionName, RestoredPath(from).c_str());
            RlEntityDestroy(restored, kQuietDestroy | 1);
            return nullptr;
        }
        // The session remembers the file only when it exists, as given or
        // with ".rla" appended; a file that exists nowhere leaves no name.
        const char *found = nullptr;
        if (RlSessionFindFile(fileName, kRlFileMustExist, nullptr, nullptr, &found) == 0 && found) {
            file = found;
        } else {
            std::string withSuffix = std::string(fileName) + ".rla";
            if (RlSessionFindFile(withSuffix.c_str(), kRlFileMustExist, nullptr, nullptr, &found) == 0 &&
                found)
                file = found;
        }
    }
    RlSessionRecord *r = NewRecord(file.empty() ? nullptr : file.c_str());
    if (!r)
        return nullptr;
    char untitled[64];
    const char *name = sessionName;
    if (!name) {
        r->flags |= kRlSessionUntitled;
        LtNat32 number;
        {
            // The number is taken and advanced under the lock, so two threads making unnamed
            // sessions cannot get the same one. The first is "Untitled [0]".
            SessionsGuard lock(RlSessionsLock());
            number = s->untitled++;
        }
        RlSessionStringFormat(untitled, sizeof untitled, "Untitled [%u]", number);
        name = untitled;
    }
    // All nine access bits are set whatever the default modes say: 0x2017F | 0x1FF is 0x201FF.
    const LtNat32 modes = (g_snState ? g_snState->entityDefaultModes : 0x2017F) | 0x1FF;
    LtEntity entity = RlEntityCreateWithModes(name, s->sessionClass, r, modes);
    if (!entity) {
        ReleaseRecord(r);
        return nullptr;
    }
    r->entity = entity;
    RlSessionGiveLibrary(r);
    // "Current": the directory of default containers, which nobody but the
    // session may write into directly.
    r->flags |= kRlSessionBuilding;
    // With the building flag up, SessionChildOperation lets "Current" and the scene sit directly
    // under the session. With it down, it would look for a default container to put them in.
    r->current = RlSessionCurrentDirectoryCreate();
    if (!r->current) {
        RlEntityDestroy(entity, kQuietDestroy | 1);
        return nullptr;
    }
    RlEntitySetParent(r->current, entity);
    // The scene, where the scene class is there: it becomes the current
    // entity of its class.
    r->scene = RlSessionSceneCreate("$Current scene", "$Current light studio", "$Current scenery");
    if (!r->scene) {
        RlEntityDestroy(entity, kQuietDestroy | 1);
        return nullptr;
    }
    RlEntitySetParent(r->scene, entity);
    r->currentEntities[kSceneClass] = r->scene;
    // 0x92 is the write bit of owner, group and others (octal 222). The bits are cleared once
    // "Current" is in place, and RlSessionGetDefaultEntity opens them briefly when it adds a
    // container.
    if (RlEntityNode *n = RlEntityNodeOf(r->current); n && n->body)
        n->body->flags &= ~LtNat32(0x92);
    r->flags &= ~kRlSessionBuilding;
    if (r->fileName)
        SaveSession(r);
    try {
        // Listing comes after the session is complete, so another thread cannot find a half-built
        // one through the list.
        SessionsGuard lock(RlSessionsLock());
        s->all.push_back(entity);
    } catch (const std::bad_alloc &) {
        RlEntityDestroy(entity, kQuietDestroy | 1);
        return nullptr;
    }
    // Which session is current is the application's: a session another
    // thread makes while none is current stays that thread's own.
    if (!s->current && RlOnApplicationThread())
        SetCurrent(entity, false);
    return entity;
}

LtStatus RlSessionAction(LtEntity session, LtNat32 action, LtData *arguments)
{
    RlSessionRecord *r = RlSessionRecordOf(session);
    if (!r || !g_sessions)
        return 0x20000012;
    // An internal call is answered with success and does nothing.
    if (action & kInternal)
        return 0;
    // Bits 16 to 19 are dropped, so 0xC28001 and 0xC08001 are the same action.
    const LtNat32 code = action & ~(kCallBits | 0x40000);
    Sessions *s = g_sessions;
    switch (code) {
    case 0xC00004: {
        if (!arguments)
            return 0x20000012;
        const LtNat32 control = arguments[0].value.n32;
        auto *out = static_cast<LtData *>(arguments[1].value.ptr);
        if (!out)
            return 0x20000012;
        // The session's own value comes first, then the kit value saved before an override, then
        // the live one. The live value is last because it may be the override of another session
        // that is current.
        if (auto it = r->controls.find(control); it != r->controls.end()) {
            *out = it->second;
            return 0;
        }
        if (auto it = s->savedControls.find(control); it != s->savedControls.end()) {
            *out = it->second;
            return 0;
        }
        return LiControlGet(control, out);
    }
    case 0xC00006: {
        if (!arguments)
            return 0x20000012;
        const LtNat32 slot = arguments[0].value.n32;
        auto *out = static_cast<LtFunc *>(arguments[1].value.ptr);
        if (!out)
            return 0x20000012;
        *out = nullptr;
        // Searched in the same order as a control. Marker in either table means that no callback
        // is set and answers null with status 0, whereas a slot found nowhere answers 0x20000012.
        LtFunc f = nullptr;
        if (auto it = r->callbacks.find(slot); it != r->callbacks.end())
            f = it->second;
        else if (auto saved = s->savedCallbacks.find(slot); saved != s->savedCallbacks.end())
            f = saved->second;
        else if (!(f = LiCallBackGet(slot)))
            return 0x20000012;
        *out = f == Marker() ? nullptr : f;
        return 0;
    }
    case 0xC08001:
        return SaveAndRefresh(r, arguments ? arguments[0].value.n32 : 0);
    case 0xC08003:
        if (!arguments)
            return 0x20000012;
        return SessionControl(r, arguments[0].value.n32, static_cast<const LtData *>(arguments[1].value.ptr));
    case 0xC08005:
        if (!arguments)
            return 0x20000012;
        return SessionCallback(r, arguments[0].value.n32, arguments[1].value.func);
    case 0xC08007:
        if (!arguments)
            return 0x20000012;
        return RlSessionSetPrimitiveList(r, arguments[0].value.n32, arguments[1].value.n32,
                                         arguments[2].value.ptr);
    case 0xC08008:
        if (!arguments)
            return 0x20000012;
        return RlSessionBindPrimitives(r, arguments[0].value.n32,
                                       static_cast<LtEntity>(arguments[1].value.ptr), arguments[2].value.n32);
    case 0xC08009:
        if (!arguments)
            return 0x20000012;
        return RlSessionPredefinedArchive(r, arguments[0].value.n32 != 0,
                                          static_cast<LtEntity>(arguments[1].value.ptr));
    case 0xC0800A:
        if (!arguments)
            return 0x20000012;
        return RlSessionLibraryContainer(r, arguments[0].value.n32,
                                         static_cast<LtEntity *>(arguments[1].value.ptr));
    default:
        return 2;
    }
}

LtStatus RlSessionGetVariable(LtEntity session, LtNat32 code, LtData *out)
{
    RlSessionRecord *r = RlSessionRecordOf(session);
    if (!r || !out)
        return 0x20000012;
    const bool internal = code & kInternal;
    const LtNat32 variable = code & ~kCallBits;
    switch (variable) {
    case 0xC08001:
        out->type = LtTypeString;
        // The caller gets a copy, so the string stays valid when the session's file name is
        // replaced or freed.
        out->value.str = r->fileName ? RlSessionStringOps()->duplicate(r->fileName) : nullptr;
        return 0;
    case 0xC0800C:
        if (LtStatus status = RlSessionModelBounds(r); status & 2)
            return status;
        out->type = 44;
        std::memcpy(out->value.v, r->bounds, sizeof r->bounds);
        return 0;
    case 0xC08010:
        out->type = LtTypeEnum;
        out->value.n32 = RlRadiosityStateGetMode(&r->radiosity);
        return 0;
    case 0xC0800D:
        out->type = LtTypeGenericPtr;
        out->value.ptr = r->view;
        return 0;
    case 0xC08011:
    case 0xC08012:
        // An internal read returns 0 and leaves out as it was, so 0 alone does not say that a
        // value was written.
        if (internal)
            return 0;
        out->type = 43;
        std::memcpy(out->value.v, variable == 0xC08011 ? r->up : r->front, 3 * sizeof(double));
        return 0;
    case 0xC08014:
    case 0xC08015:
    case 0xC08016:
        if (internal)
            return 0;
        out->type = LtTypeFunc;
        // The message handler falls back to the general one when the session has none. The device
        // functions do not, so null there means that the kit's function serves, as in
        // RlSessionViewCallCreateDevice.
        out->value.func = variable == 0xC08014   ? (r->message.handler ? r->message.handler
                                                                       : RlSessionGetMessageHandler(nullptr))
                          : variable == 0xC08015 ? r->createDevice
                                                 : r->destroyDevice;
        return 0;
    case 0xC0C00B:
        out->type = LtTypeBitfield;
        out->value.n32 = r->flags & 0xFFFF00;
        return 0;
    case 0xC00002:
        out->type = LtTypeGenericPtr;
        out->value.ptr = r->predefined;
        return 0;
    case 0xC0000A:
    case 0xC0000F:
        out->type = LtTypeGenericPtr;
        out->value.ptr = variable == 0xC0000A ? r->modelPrimitives : r->extraPrimitives;
        return 0;
    case 0xC0000E:
        out->type = LtTypeNat32;
        out->value.n32 = r->modelPrimitivesId;
        return 0;
    default:
        break;
    }
    if (variable >= 0xC08400 && variable < 0xC08C00 && internal)
        return 0;
    out->type = LtTypeGenericPtr;
    // The class number is the distance from the start of the range: 0xC08403 is class 3. Reading a
    // default container makes it when it is missing, so this read can change the tree; reading a
    // current entity just looks it up.
    if (variable >= 0xC08400 && variable < 0xC08800)
        out->value.ptr = RlSessionGetDefaultEntity(r, variable - 0xC08400, true);
    else if (variable >= 0xC08800 && variable < 0xC08C00)
        out->value.ptr = Lookup(r->currentEntities, variable - 0xC08800);
    else if (variable >= 0xC00C00 && variable < 0xC01000)
        out->value.ptr = RlSessionLibraryDefault(r, variable - 0xC00C00);
    else
        return 2;
    return 0;
}

namespace
{

// Sets the current entity of class n and tells the application when it
// changed (205: the variable, the session, the old and the new entity).
LtStatus SetCurrentEntry(RlSessionRecord *r, LtNat32 n, LtEntity e)
{
    // The lock stays held while the application is notified; it is recursive, so a handler on the
    // same thread can call back into the sessions. An unchanged entity sends nothing. A null
    // entity erases the entry, so that the table holds no nulls. Class 8 is reported as 0xC08808.
    SessionsGuard lock(RlSessionsLock());
    LtEntity old = Lookup(r->currentEntities, n);
    if (old == e)
        return 0;
    try {
        if (e)
            r->currentEntities[n] = e;
        else
            r->currentEntities.erase(n);
    } catch (const std::bad_alloc &) {
        return 0x20000006;
    }
    Notify(r->entity, 1, 205,
           {RlDataNat32(0xC08800 + n), RlDataPointer(r->entity), RlDataPointer(old), RlDataPointer(e)});
    return 0;
}

// RlSessionSetCurrentScene lists the same six numbers in its left vector, and the two have to stay
// in step.
bool SceneHolds(LtNat32 n)
{
    for (LtNat32 held : {6u, 9u, 19u, 18u, 14u, 16u})
        if (n == held)
            return true;
    return false;
}

// The current entity of a class: the entity must be of that class (none
// clears it); class 0 takes the entity's own. The current scene's classes
// follow into the scene.
LtStatus SetCurrentEntity(RlSessionRecord *r, LtNat32 n, LtEntity e)
{
    // Class 0 means whatever class the entity has, which needs an entity with one. Otherwise the
    // entity must be exactly of class n, with a link counted by what it stands for.
    const LtNat32 own = e ? RlEntityGetType(e, nullptr) : 0;
    if (n == 0) {
        if (!e || own == 0)
            return 0x20000012;
        n = own;
    } else if (e && own != n) {
        return 0x20000012;
    }
    if (Lookup(r->currentEntities, n) == e)
        return 0;
    if (n == kSceneClass)
        return RlSessionSetCurrentScene(r, e);
    if (SceneHolds(n) && r->scene) {
        if (e) {
            // The table is changed before the entity is bound into the scene, so that
            // RlSessionsFollowChildEvent, hearing of the bind, already finds it as the current
            // one. A failed entry leaves the scene alone.
            if (LtStatus status = SetCurrentEntry(r, n, e); status)
                return status;
            return RlEntitySetEntity(e, r->scene, nullptr, 0x60000);
        }
        // None: the scene lets go of its entity of the class.
        LtEntityRef list = nullptr;
        RlEntityGetChildren(r->scene, nullptr, 0x1000001, &list);
        for (LtEntityRef c = list; c; c = c->next)
            if (RlEntityGetType(c->entity, nullptr) == n) {
                // Just the first child of the class is destroyed. If RlSessionsForgetEntity has
                // cleared the entry by then, SetCurrentEntry below finds no change and sends no
                // second notice.
                RlEntityDestroy(c->entity, 1);
                break;
            }
        RlEntityRefListFree(list);
        return SetCurrentEntry(r, n, nullptr);
    }
    return SetCurrentEntry(r, n, e);
}

} // namespace

LtStatus RlSessionSetCurrentScene(RlSessionRecord *r, LtEntity scene)
{
    if (!r)
        return 0x20000012;
    // The scene the session holds as its own part goes when another takes
    // its place; a scene that lives elsewhere in the tree stays there.
    LtEntity replaced = r->scene != scene && RlEntityGetParent(r->scene) == r->entity ? r->scene : nullptr;
    // No longer one of the record's parts, it is destroyed as a free node.
    auto drop = [&replaced] {
        RlEntitySetParent(replaced, nullptr);
        DestroyPart(&replaced, 0, false);
    };
    if (!scene) {
        r->scene = nullptr;
        const LtStatus status = SetCurrentEntry(r, kSceneClass, nullptr);
        drop();
        return status;
    }
    r->scene = scene;
    LtStatus status = SetCurrentEntry(r, kSceneClass, scene);
    // Classes still without an entity. The first child of a class takes the entry and strikes the
    // class off, and classes left at the end are cleared. With children of classes 6, 9 and 6, the
    // first two are entered, the third is passed over, and 19, 18, 14 and 16 become none.
    std::vector<LtNat32> left = {6, 9, 19, 18, 14, 16};
    LtEntityRef list = nullptr;
    RlEntityGetChildren(scene, nullptr, 0x1000001, &list);
    for (LtEntityRef c = list; c; c = c->next) {
        const LtNat32 k = RlEntityGetType(c->entity, nullptr);
        auto at = std::find(left.begin(), left.end(), k);
        if (k == 0 || at == left.end())
            continue;
        status |= SetCurrentEntry(r, k, c->entity);
        left.erase(at);
    }
    RlEntityRefListFree(list);
    for (LtNat32 k : left)
        status |= SetCurrentEntry(r, k, nullptr);
    // The old scene goes last, when the session's slot and its table have already been moved to
    // the new scene.
    drop();
    return status;
}

// Carries a child event in a session's scene over to its current entities. Children of classes a
// scene does not hold are dismissed before the lock is taken, and a container that is no session's
// scene changes nothing. At most one session is updated, the first whose scene is the container.
void RlSessionsFollowChildEvent(LtNat32 event, LtEntity child, LtEntity container)
{
    if (!g_sessions || !child || !container)
        return;
    const LtNat32 k = RlEntityGetType(child, nullptr);
    if (!SceneHolds(k))
        return;
    SessionsGuard lock(RlSessionsLock());
    for (LtEntity s : g_sessions->all) {
        RlSessionRecord *r = RlSessionRecordOf(s);
        if (!r || r->scene != container)
            continue;
        // A reference the session bound in for the current entity itself
        // leaves the entry as it is.
        if (event == 106 && RlEntityResolveLink(child, child, 1, nullptr) != Lookup(r->currentEntities, k))
            SetCurrentEntry(r, k, child);
        else if (Lookup(r->currentEntities, k) == child)
            SetCurrentEntry(r, k, nullptr);
        return;
    }
}

// The list is copied under the lock, so the caller can walk it without the lock while sessions
// come and go; an entity in it can have been destroyed in the meantime.
std::vector<LtEntity> RlSessionsList()
{
    SessionsGuard lock(RlSessionsLock());
    return g_sessions ? g_sessions->all : std::vector<LtEntity>{};
}

std::recursive_mutex &RlSessionsLock()
{
    // A function's own static is made on first use, so the lock is there before
    // RlSessionsInitialise and after RlSessionsTerminate. It is recursive because handlers
    // notified under it can come back to functions that take it.
    static std::recursive_mutex lock;
    return lock;
}

void RlSessionsForgetEntity(LtEntity entity)
{
    if (!g_sessions || !entity)
        return;
    SessionsGuard lock(RlSessionsLock());
    for (LtEntity s : g_sessions->all) {
        RlSessionRecord *r = RlSessionRecordOf(s);
        if (!r)
            continue;
        // The entry is erased before 205 goes out, so a handler that reads the variable gets none.
        // The default and library containers further down are dropped without a notice.
        for (auto it = r->currentEntities.begin(); it != r->currentEntities.end();) {
            if (it->second == entity) {
                const LtNat32 n = it->first;
                it = r->currentEntities.erase(it);
                Notify(r->entity, 1, 205,
                       {RlDataNat32(0xC08800 + n), RlDataPointer(r->entity), RlDataPointer(entity),
                        RlDataPointer(nullptr)});
            } else {
                ++it;
            }
        }
        if (r->scene == entity)
            r->scene = nullptr;
        for (auto *table : {&r->storedDefaults, &r->madeDefaults, &r->libraryDefaults})
            for (auto it = table->begin(); it != table->end();)
                it = it->second == entity ? table->erase(it) : std::next(it);
    }
}

LtStatus RlSessionSetVariable(LtEntity session, LtNat32 code, const LtData *value)
{
    RlSessionRecord *r = RlSessionRecordOf(session);
    if (!r)
        return 0x20000012;
    if (code & kInternal)
        return 0;
    const LtNat32 variable = code & ~kCallBits;
    switch (variable) {
    case 0xC08001: {
        if (RlEntityVariableBadType(value, LtTypeString, variable))
            return 0x20000012;
        if (RlSessionStringOps()->is_empty(value->value.str))
            return 0x20000012;
        // Duplicated before the old name is freed: a failed copy leaves the session with its name,
        // and a value that is the old string itself is still readable.
        char *copy = RlSessionStringOps()->duplicate(value->value.str);
        if (!copy)
            return 0x20000006;
        RlSessionStringOps()->free(r->fileName);
        r->fileName = copy;
        return 0;
    }
    case 0xC0800C:
        if (RlEntityVariableBadType(value, 44, variable))
            return 0x20000012;
        std::memcpy(r->bounds, value->value.v, sizeof r->bounds);
        r->flags |= kRlSessionBoundsValid;
        return 0;
    case 0xC0800D:
        // The session takes the new view over and destroys the old one.
        if (RlEntityVariableBadType(value, LtTypeGenericPtr, variable))
            return 0x20000012;
        // Setting the same view again must not destroy it, hence the comparison. A null value
        // destroys the old view and leaves none.
        if (r->view && r->view != value->value.ptr)
            LiViewDestroy(static_cast<_LtView *>(r->view));
        r->view = value->value.ptr;
        return 0;
    case 0xC08010:
        if (RlEntityVariableBadType(value, LtTypeEnum, variable))
            return 0x20000012;
        return RlRadiosityStateSetMode(&r->radiosity, value->value.n32);
    case 0xC08011:
    case 0xC08012:
        if (RlEntityVariableBadType(value, 43, variable))
            return 0x20000012;
        std::memcpy(variable == 0xC08011 ? r->up : r->front, value->value.v, 3 * sizeof(double));
        // The right vector is built from the current session alone; for another session SetCurrent
        // computes it when that session becomes current.
        if (g_sessions->current == r)
            ComputeRight();
        return 0;
    case 0xC08014:
    case 0xC08015:
    case 0xC08016:
        if (RlEntityVariableBadType(value, LtTypeFunc, variable))
            return 0x20000012;
        if (variable == 0xC08014)
            RlSessionSetMessageHandler(&r->message, value->value.func);
        else if (variable == 0xC08015)
            r->createDevice = value->value.func;
        else
            r->destroyDevice = value->value.func;
        return 0;
    case 0xC0C00B:
        if (RlEntityVariableBadType(value, LtTypeBitfield, variable))
            return 0x20000012;
        r->flags = (r->flags & ~LtNat32(0xFFFF00)) | (value->value.n32 & 0xFFFF00);
        return 0;
    default:
        break;
    }
    std::map<LtNat32, LtEntity> *table = nullptr;
    LtNat32 n = 0;
    // The range picks the table and the offset the class: 0xC08808 is the current entity of class
    // 8. The library defaults from 0xC00C00 can be read but not set, and answer 2 here like an
    // unknown code.
    if (variable >= 0xC08400 && variable < 0xC08800) {
        table = &r->madeDefaults;
        n = variable - 0xC08400;
    } else if (variable >= 0xC08800 && variable < 0xC08C00) {
        table = &r->currentEntities;
        n = variable - 0xC08800;
    } else {
        return 2;
    }
    if (RlEntityVariableBadType(value, LtTypeGenericPtr, variable))
        return 0x20000012;
    LtEntity e = static_cast<LtEntity>(value->value.ptr);
    if (e && !RlEntityNodeOf(e))
        return 0x20000012;
    if (table == &r->currentEntities)
        return SetCurrentEntity(r, n, e);
    return RlSessionSetDefaultContainer(r, n, e);
}

void RlSessionSetCurrentUser(LtNat32 word)
{
    if (g_sessions)
        g_sessions->currentUser = word;
}

LtNat32 RlSessionCurrentUser()
{
    return g_sessions ? g_sessions->currentUser : 0;
}

// Returns the part of the asked rights that the current user has on the entity, and 0 when the
// entity has no body. Grants add up from others to group to owner, and the function returns as
// soon as the request is covered, so the parent is looked at only when 0x8 is asked and something
// is still open.
LtNat32 RlEntityCheckAccess(LtEntity entity, LtNat32 rights, LtNat32 flags)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    rights &= 0x1F;
    if (!n || !n->body || !rights)
        return 0;
    const LtNat32 override = g_snState ? RlSessionAccessOverride() : 0;
    // Write rights are refused below a protected archive; the walk up the
    // tree is needed only while some archive is protected.
    if ((rights & 0xA) && !(override & 0x200) && (RlArchiveAnyProtected())) {
        // Walks from the entity itself up to its root; one protected node on the way takes 0x2 and
        // 0x8 out of the request. The remaining rights are checked as usual.
        for (RlEntityNode *a = n; a; a = a->parent) {
            if (RlArchiveRootGetFlags(a->handle) & 1) {
                rights &= ~LtNat32(0xA);
                break;
            }
        }
        if (!rights)
            return 0;
    }
    const LtNat32 user = g_sessions ? g_sessions->currentUser : 0;
    // The lower 22 bits are the user and the upper 10 the group: 0xC00005 is user 5 of group 3.
    // Owner words are split the same way.
    const LtNat32 userId = user & 0x3FFFFF, groupId = user >> 22;
    const LtNat32 owner = n->body->owner;
    const LtNat32 ownerId = owner & 0x3FFFFF, ownerGroup = owner >> 22;
    // With flag 0x20000 the owner and user 0 get what is left of the request without a look at the
    // modes. Rights lost to a protected archive are already gone by then.
    if ((flags & 0x20000) && (userId == ownerId || userId == 0))
        return rights;
    // Three bits each, owner lowest, then group, then others. Modes 0x17F give owner and group 7
    // and others 5, so 0x2 is missing for a user outside the group (5 & 2 is 0). The override adds
    // bits and cannot take any away.
    const LtNat32 modes = (n->body->flags | override) & 0x1FF;
    LtNat32 granted = (modes >> 6) & 7;
    if ((granted & rights) == rights)
        return rights;
    if (groupId == ownerGroup) {
        granted |= (modes >> 3) & 7;
        if ((granted & rights) == rights)
            return rights;
    }
    if (userId == ownerId) {
        granted |= (modes & 7) | 0x10;
        if ((granted & rights) == rights)
            return rights;
    }
    // Right 0x8 has no bit in the modes: it needs 0x2 on the parent, or no parent, and then either
    // 0x2 here or the kProtected bit clear. The call for the parent asks for 0x2 alone, so it does
    // not enter this branch again.
    if (rights & 0x8) {
        const bool parentWrites = !n->parent || (RlEntityCheckAccess(n->parent->handle, 0x2, flags) & 0x2);
        if (parentWrites && ((granted & 0x2) || !(n->body->flags & kProtected)))
            granted |= 0x8;
    }
    if ((rights & 0x10) && userId == 0)
        granted |= 0x10;
    return granted & rights;
}

namespace
{

// A class's last change: threads that each change entities of their own
// stamp the classes they share.
void StampClass(_LtEntityClass *entityClass, LtNat32 stamp)
{
    // The field is an ordinary integer, and atomic_ref makes the concurrent stores atomic. Relaxed
    // order covers the stamp alone and orders no other data.
    std::atomic_ref<LtNat32>(entityClass->lastChangeStamp).store(stamp, std::memory_order_relaxed);
}

} // namespace

// Marks the entity as modified and its ancestors as having a changed descendant, and gives the
// classes on that path one and the same stamp. Nothing is marked while tree state flag 0x200 is
// set. Nodes with referrers pass the change on through RlReferencesPropagate.
LtStatus RlEntityMarkChanged(LtEntity entity)
{
    if (!entity || (RlEntityTreeStateFlags() & 0x200))
        return 0;
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || !n->body || n->applicationWord == kRlDestroyedWord)
        return 0x20000012;
    const LtNat32 stamp = RlEntityTreeChangeStamp();
    n->body->flags |= kFlagModified;
    if (n->body->entityClass)
        StampClass(n->body->entityClass, stamp);
    if (n->body->referrers)
        RlReferencesPropagate(entity);
    RlEntityNode *top = n;
    for (RlEntityNode *a = n->parent; a; a = a->parent) {
        top = a;
        // A node without a body carries no flags, yet the climb goes on, as top must end at the
        // root.
        if (!a->body)
            continue;
        a->body->flags |= kFlagChildChanged;
        if (a->body->entityClass)
            StampClass(a->body->entityClass, stamp);
        if (a->body->referrers)
            RlReferencesPropagate(a->handle);
    }
    // A change to a root itself is not reported here; only a change below it marks the root as
    // modified.
    if (top != n)
        RlArchiveRootMarkModified(top->handle);
    return 0;
}

// *result gets 1 on the first look, 2 for a change since and 0 for none, while the return value is
// just 1 or 0. From lastStamp 0, stamps 5, 5 and 7 give 1, 0 and 2. A watch without an entity has
// the fixed stamp 1, so from lastStamp 0 it reports once and then rests.
int RlEntityCheckChanged(RlEntityWatch *watch, int *result)
{
    if (result)
        *result = 0;
    if (!watch)
        return 0;
    LtNat32 stamp = 1;
    if (watch->entity)
        stamp = RlEntityUpdate(watch->entity, 0, nullptr);
    int answer;
    if (watch->lastStamp < stamp) {
        answer = watch->lastStamp == 0 ? 1 : 2;
        watch->lastStamp = stamp;
    } else {
        // Reached when the stamp is not newer. A stamp of 0 counts as changed at every call and
        // leaves lastStamp alone.
        answer = stamp != 0 ? 0 : (watch->lastStamp == 0 ? 1 : 2);
    }
    if (result)
        *result = answer;
    return answer != 0;
}

LtEntity LiEntityCreateSession(const char *name, const char *fileName)
{
    RlSessionFuncScope lock(0x17030B);
    if (!lock)
        return nullptr;
    const RlStringOps *ops = RlSessionStringOps();
    // After these steps a name alone serves as name and file, a file alone gives both too, and
    // with neither both stay null, which makes an untitled session without a file.
    if (ops->is_empty(fileName))
        fileName = nullptr;
    if (ops->is_empty(name))
        name = fileName;
    // A single string names the file, and the session after it.
    if (name && !fileName)
        fileName = name;
    return RlSessionCreate(name, fileName);
}

LtEntity LiSessionLookup(const char *name)
{
    RlSessionFuncScope lock(0x170102);
    if (!lock || !g_sessions || RlSessionStringOps()->is_empty(name))
        return nullptr;
    // The list is walked under its lock. Of two sessions with the same name, the one listed first
    // is found.
    SessionsGuard listed(RlSessionsLock());
    for (LtEntity e : g_sessions->all) {
        const char *own = RlEntityGetName(e);
        if (own && RlSessionStringOps()->equal(own, name))
            return e;
    }
    return nullptr;
}

LtStatus LiSessionSet(LtEntity session)
{
    RlSessionFuncScope lock(0x170104);
    if (!lock)
        return 0x40000082;
    // The value 1 is turned away before IsSession would look it up as an entity. Null passes and
    // leaves no session current.
    if (!g_sessions || reinterpret_cast<uintptr_t>(session) == 1 || (session && !IsSession(session)))
        return 0x20000012;
    if (session == DefaultEntity())
        return 0;
    return SetCurrent(session, true);
}

LtEntity LiSessionGet(void)
{
    RlSessionFuncScope lock(0x170105);
    return lock ? DefaultEntity() : nullptr;
}
