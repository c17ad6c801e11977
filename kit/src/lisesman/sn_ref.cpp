// The reference class: records, resolution by path, target events and
// change passing, and both stored forms.
//
// Records are indexed by the target they hold, so an event on a target
// visits only that target's references. Event and change passing walk
// from a reference to the references that hold it; a guard bit on each
// record under way is the walk's visited mark, so two references that hold
// each other end the walk instead of looping.
#include "sn_ref.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "liobject.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_kept.h"
#include "sn_evars.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_vars.h"

#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{

constexpr LtNat32 kClassNumber = 2;
constexpr LtNat32 kFreeListCode = 0x170028;
constexpr LtNat32 kTag = 0x170023;
constexpr LtNat32 kBodyType = 0x170002;
// Both codes have the bit 2 set (0x12 is 16 + 2, 0x6 is 4 + 2). The readers test that bit with
// "status & 2", so either code still counts as a failure after it has been OR-ed with other
// statuses.
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;
// Bits 16 to 19 of a variable code are options of the call and not part of the variable's number.
// For example 0x218001 is 0x208001 with kAskOnly set: it asks whether the path variable is known
// and touches no record.
constexpr LtNat32 kAskOnly = 0x10000, kCallFlags = 0xF0000;
constexpr LtNat32 kGuards = kRlReferenceGuardEvents | kRlReferenceGuardChanges;
constexpr LtNat32 kReasonDestroyed = 102;
// Stream versions: flags are stored from 3 on; paths stored before 8 are
// refreshed from their target when first resolved.
constexpr LtNat32 kFlagsVersion = 3, kPathVersion = 8;

struct ClassState
{
    // While this is false NewRecord refuses and Hold adds nothing to the index. The class and free
    // list pointers outlive it, because records still alive at the terminate are freed later.
    bool initialised = false;
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    RlReferenceRecord *first = nullptr;
    LtNat32 count = 0;
    // Target -> the records that hold it.
    std::unordered_map<LtEntity, std::vector<RlReferenceRecord *>> byTarget;
};

// Never destroyed: references may be freed by exit handlers that run after
// static destructors.
ClassState &State()
{
    static ClassState *state = new ClassState;
    return *state;
}

const RlStringOps *Ops()
{
    return RlSessionStringOps();
}

// The record of a live reference entity of this class, none otherwise.
RlReferenceRecord *RecordOf(LtEntity entity)
{
    RlEntityNode *n = RlEntityIsDestroyed(entity) ? nullptr : RlEntityNodeOf(entity);
    // Number and class pointer must both match: another class registered under number 2 would keep
    // private data of its own there, which must not be read as a record.
    if (!n || !n->body || !n->body->entityClass || n->body->entityClass->number != kClassNumber ||
        n->body->entityClass != State().entityClass)
        return nullptr;
    return static_cast<RlReferenceRecord *>(n->body->privateData);
}

// A path is a non-empty text valid in the session's encoding.
bool ValidPath(const char *path)
{
    return path && !Ops()->is_empty(path) && Ops()->length(path, nullptr) > 0;
}

// A copy of an entity's path from its stored names, read without following
// links; none when it has none.
char *PathOf(LtEntity entity)
{
    LtData path{};
    if (RlEntityGetVariable(entity, 0x80022, &path) != 0 || path.type != LtTypeString ||
        !ValidPath(path.value.str))
        return nullptr;
    // The variable's text is only borrowed here. The duplicate belongs to the caller, which stores
    // it in a record or gives it back through Ops()->free.
    return Ops()->duplicate(path.value.str);
}

// The topmost ancestor of the tree that holds the entity (itself at the
// top), read without following links.
LtEntity BaseOf(LtEntity entity)
{
    LtData base{};
    if (!entity || RlEntityGetVariable(entity, 0x8001B, &base) != 0 || base.type != LtTypeGenericPtr)
        return nullptr;
    return static_cast<LtEntity>(base.value.ptr);
}

void Link(RlReferenceRecord *r)
{
    ClassState &st = State();
    r->previous = nullptr;
    r->next = st.first;
    if (st.first)
        st.first->previous = r;
    st.first = r;
    ++st.count;
}

void Unlink(RlReferenceRecord *r)
{
    ClassState &st = State();
    // A record with no previous one is either the list's head or not in the list at all. The last
    // case arises when a record is freed after the terminate has emptied the list; it must leave
    // the count alone.
    if (r->previous)
        r->previous->next = r->next;
    else if (st.first == r)
        st.first = r->next;
    else
        return;
    if (r->next)
        r->next->previous = r->previous;
    r->previous = r->next = nullptr;
    --st.count;
}

void Unindex(RlReferenceRecord *r)
{
    auto it = State().byTarget.find(r->target);
    if (it == State().byTarget.end())
        return;
    auto &list = it->second;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == r) {
            // The order of holders carries no meaning, so the last one fills the gap instead of
            // shifting the rest. If r is itself the last, the assignment changes nothing and the
            // pop removes it.
            list[i] = list.back();
            list.pop_back();
            break;
        }
    if (list.empty())
        State().byTarget.erase(it);
}

// Holds a target: one referrer count and the index entry.
LtStatus Hold(RlReferenceRecord *r, LtEntity target)
{
    // Does not release an earlier target, so callers let go of it first. The count is taken before
    // the index entry and given back if the index runs out of memory; r->target is set last, so a
    // failure leaves the record without this target.
    if (LtStatus status = RlEntityAddReferrer(target); status)
        return status;
    if (State().initialised) {
        try {
            State().byTarget[target].push_back(r);
        } catch (const std::bad_alloc &) {
            RlEntityRemoveReferrer(target);
            return kNoMemory;
        }
    }
    r->target = target;
    return 0;
}

// Forgets the held target; with `release` its referrer count is given back
// too (not for a target being destroyed, whose count goes with it).
void LetGo(RlReferenceRecord *r, bool release)
{
    if (!r->target)
        return;
    // The index is searched by r->target, so this has to come before the field is cleared. A
    // record held while the class was not initialised has no entry, and the lookup then does
    // nothing.
    Unindex(r);
    if (release && !RlEntityIsDestroyed(r->target))
        RlEntityRemoveReferrer(r->target);
    r->target = nullptr;
}

// A stored path that is no valid text names nothing: none.
void DropInvalidPath(RlReferenceRecord *r)
{
    if (r->path && !ValidPath(r->path)) {
        Ops()->free(r->path);
        r->path = nullptr;
    }
}

RlReferenceRecord *NewRecord()
{
    ClassState &st = State();
    if (!st.initialised || RlEntityClassFind(kClassNumber) != st.entityClass)
        return nullptr;
    auto *r = static_cast<RlReferenceRecord *>(LiFreeListAllocate(st.records));
    if (!r)
        return nullptr;
    // Free list memory is reused, so the old contents are cleared before linking. The zeros also
    // mean no path, no target and no flags, which lets RlReferenceFree take a record that was
    // filled only in part.
    std::memset(r, 0, sizeof *r);
    Link(r);
    return r;
}

// The entity the path names below a tree's top entity: the path begins
// with the top's own path (its name, or its archive's), and the rest is
// looked up among the top's descendants, one level per part.
LtEntity FindBelow(LtEntity top, const char *path)
{
    const char *own = top ? RlEntityGetPath(top, 1) : nullptr;
    if (!own)
        return nullptr;
    const size_t n = std::strlen(own);
    // The match must end at a part boundary. With own "a", the path "a/b/c" passes and leaves
    // "b/c", "a" alone gives the top itself, and "ab/c" is refused because path[1] is 'b'.
    // Equality over n characters guarantees that path[n] lies within the text.
    if (std::strncmp(path, own, n) != 0 || (path[n] != '/' && path[n] != 0))
        return nullptr;
    const char *rest = path + n;
    while (*rest == '/')
        ++rest;
    if (!*rest)
        return top;
    LtEntityRef list = nullptr;
    const int count = RlEntityFind(top, rest, kRlEveryClass, nullptr, nullptr, 1, 0x1000003, 1, &list);
    LtEntity found = count > 0 && list ? list->entity : nullptr;
    RlEntityRefListFree(list);
    return found;
}

// From the session root: an archive named by the path's first part, else
// the tree of the root directory.
LtEntity FindFromRoot(const char *path)
{
    if (LtEntity found = RlEntityFindByPath(nullptr, path))
        return found;
    return FindBelow(RlEntityTreeRoot(), path);
}

LtStatus Notify(LtNat32 number, RlReferenceRecord *r, const char *targetName, LtEntity target, LtNat32 reason)
{
    // A reference without a name is reported as "<unknown>". The answer is 0 whatever the handlers
    // do, so they add nothing to the statuses collected by the walks.
    const char *name = r->entity ? RlEntityGetName(r->entity) : nullptr;
    RlSessionNotify(1, number,
                    {RlDataText(Ops()->is_empty(name) ? "<unknown>" : RlEntityNameText(r->entity, 1)),
                     RlDataPointer(r->entity), RlDataText(targetName), RlDataPointer(target),
                     RlDataNat32(reason)});
    return 0;
}

// The reference entities holding a target, as handles: what a walk visits
// even when the handlers it calls destroy some of them.
std::vector<LtEntity> HoldersOf(LtEntity target)
{
    // This is a copy because letting go of a target reorders the indexed list and may erase it.
    // Records not yet attached to an entity are left out. Callers look each handle up again with
    // RecordOf before using its record.
    std::vector<LtEntity> holders;
    auto it = State().byTarget.find(target);
    if (it != State().byTarget.end())
        for (RlReferenceRecord *r : it->second)
            if (r->entity)
                holders.push_back(r->entity);
    return holders;
}

LtStatus NotifyReferrers(LtEntity target, const char *name, LtNat32 reason)
{
    LtStatus status = 0;
    for (LtEntity holder : HoldersOf(target)) {
        RlReferenceRecord *r = RecordOf(holder);
        // An earlier handler in this loop may have destroyed this holder or given it another
        // target, hence the fresh comparison with target.
        if (!r || r->target != target || (r->flags & kRlReferenceGuardEvents))
            continue;
        status |= Notify(122, r, name, target, reason);
        if (RlEntityHasReferrers(holder)) {
            // The guard stays set just for the recursion. If A and B hold each other, an event on
            // A notifies B, then B's holder A, then finds B guarded and stops, so each hears 122
            // once.
            r->flags |= kRlReferenceGuardEvents;
            status |= NotifyReferrers(holder, RlEntityNameText(holder, 0), reason);
            // Handlers run deeper in the walk may have freed the record, so it is looked up again
            // instead of using r. A guard left set would hide the reference from later events.
            if (RlReferenceRecord *again = RecordOf(holder))
                again->flags &= ~kRlReferenceGuardEvents;
        }
    }
    return status;
}

// ---- Slot callbacks -----------------------------------------------------

LtStatus Free(LtEntity entity, void *data, LtNat32 flags)
{
    return RlReferenceFree(entity, static_cast<RlReferenceRecord *>(data), flags);
}

LtEntity Dereference(LtEntity entity, void *data)
{
    return RlReferenceResolve(entity, static_cast<RlReferenceRecord *>(data));
}

LtStatus BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    // The type must match exactly; nothing is converted. A null value is traced as type 0 and
    // refused, so SetVariable can read the value's union member without further checks.
    if (value && value->type == expected)
        return 0;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? value->type : 0u, expected, code);
    return kBadArgument;
}

LtStatus SetPath(RlReferenceRecord *r, const char *path)
{
    // The value 1 is a request, not an address, and must be caught before any string function
    // reads it. It turns the follow flag on and leaves path and target as they are.
    if (path == reinterpret_cast<const char *>(1)) {
        r->flags |= kRlReferenceFollow;
        return 0;
    }
    if (!ValidPath(path))
        return kBadArgument;
    // The copy comes before the frees because the caller may pass back the text that GetVariable
    // handed out, which is pathCopy itself. It also leaves the record unchanged when memory runs
    // out.
    char *copy = Ops()->duplicate(path);
    if (!copy)
        return kNoMemory;
    Ops()->free(r->path);
    Ops()->free(r->pathCopy);
    r->pathCopy = nullptr;
    r->path = copy;
    // Both flags describe the old path. The new one is not looked up here; the next resolve does
    // that and sets the relative flag again if the entity turns up in the reference's own tree.
    r->flags &= ~(kRlReferenceRelative | kRlReferenceRefreshPath);
    LetGo(r, true);
    return 0;
}

LtStatus SetTarget(RlReferenceRecord *r, LtEntity target)
{
    // Setting the target already held succeeds without reading its path again. It follows that
    // null is accepted while nothing is held, but is a bad argument while a target is.
    if (target == r->target)
        return 0;
    if (!target || RlEntityIsDestroyed(target))
        return kBadArgument;
    // The path is fetched while the old target is still held, so a target without a path leaves
    // the reference as it was. If Hold fails further down, the new path stays and a later resolve
    // can try it.
    char *path = PathOf(target);
    if (!path)
        return kBadArgument;
    LetGo(r, true);
    Ops()->free(r->path);
    Ops()->free(r->pathCopy);
    r->pathCopy = nullptr;
    r->path = path;
    r->flags &= ~(kRlReferenceRelative | kRlReferenceRefreshPath);
    return Hold(r, target);
}

LtStatus SetVariable(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlReferenceRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    LtNat32 expected = 0;
    switch (plain) {
    case kRlReferencePath:
        expected = LtTypeString;
        break;
    case kRlReferenceTarget:
        expected = LtTypeGenericPtr;
        break;
    case kRlReferenceFlags:
        expected = LtTypeBitfield;
        break;
    default:
        return 2;
    }
    // This answers for known codes before record and value are looked at, so both may be null in
    // such a call. Unknown codes have already been answered with 2.
    if (code & kAskOnly)
        return 0;
    if (!r)
        return kBadArgument;
    if (LtStatus status = BadType(value, expected, plain))
        return status;
    switch (plain) {
    case kRlReferencePath:
        return SetPath(r, value->value.str);
    case kRlReferenceTarget:
        return SetTarget(r, static_cast<LtEntity>(value->value.ptr));
    default:
        // The guards belong to walks under way, never to the caller.
        r->flags = (value->value.n32 & ~kGuards) | (r->flags & kGuards);
        return 0;
    }
}

LtStatus GetVariable(LtEntity entity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlReferenceRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    if (plain != kRlReferencePath && plain != kRlReferenceTarget && plain != kRlReferenceFlags)
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    // Resolving first affects all three variables: it can fill the target, rewrite a path marked
    // for refresh and set the relative flag. Even reading the flags may therefore search the tree.
    RlReferenceResolve(entity, r);
    switch (plain) {
    case kRlReferencePath:
        // The text handed out belongs to the record. It lasts until the path is read again, a new
        // path or target is set, or the record is freed.
        Ops()->free(r->pathCopy);
        r->pathCopy = r->path ? Ops()->duplicate(r->path) : nullptr;
        if (r->path && !r->pathCopy)
            return kNoMemory;
        *out = RlDataText(r->pathCopy);
        return 0;
    case kRlReferenceTarget:
        *out = RlDataPointer(r->target);
        return 0;
    default:
        *out = RlDataNat32(r->flags, LtTypeBitfield);
        return 0;
    }
}

LtStatus Write(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlReferenceRecord *>(data);
    if (!r || !RlArchiveWriteVersionInRange(1, 0))
        return kBadArgument;
    LtStatus status = 0;
    if (RlArchiveWriteVersionInRange(kFlagsVersion, 0)) {
        // Guard bits describe a walk in progress. Stored and read back they would make every later
        // walk skip the reference, so both directions mask them. A pending path refresh is kept
        // and carried out after reading.
        LtNat32 flags = r->flags & ~kGuards;
        status |= LiDataObjectWrite(2, &flags, static_cast<RlObjectStream *>(stream));
    }
    return status | RlEntityStreamTextWrite(r->path, stream);
}

LtStatus Read(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    const LtNat32 version = LiDataObjectGetVersion(static_cast<RlObjectStream *>(stream), kBodyType);
    RlReferenceRecord *r = NewRecord();
    if (!r)
        return kNoMemory;
    LtStatus status = 0;
    // The order, flags then path, mirrors Write. A version 2 stream holds no flags, so they stay 0
    // from NewRecord and the refresh flag is added below; version 5 reads flags and also gets the
    // refresh; version 8 takes the flags as stored.
    if (version >= kFlagsVersion) {
        status = LiDataObjectRead(2, &r->flags, static_cast<RlObjectStream *>(stream));
        r->flags &= ~kGuards;
    }
    if (!(status & 2))
        status = RlEntityStreamTextRead(&r->path, stream);
    if (status & 2) {
        // No entity owns the record yet, so it is freed here, together with any path already read.
        // The caller's data pointer is still null from the start of the function.
        RlReferenceFree(nullptr, r, 0x40000001);
        return status;
    }
    DropInvalidPath(r);
    if (version < kPathVersion)
        r->flags |= kRlReferenceRefreshPath;
    r->entity = entity;
    *data = r;
    return 0;
}

LtStatus Debug(void *data, LtNat32)
{
    auto *r = static_cast<RlReferenceRecord *>(data);
    return RlSessionTrace(nullptr, " -> %s", r && r->path ? r->path : "");
}

// ---- Archive form ---------------------------------------------------------

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *r = n && n->body ? static_cast<RlReferenceRecord *>(n->body->privateData) : nullptr;
    if (!r)
        return kBadArgument;
    const LtData flags = RlDataNat32(r->flags & ~kGuards, LtTypeBitfield);
    // The numbers 1 and 2 are the arguments declared in RegisterTag, and TagEnd reads them back by
    // the same numbers. The three places have to change together.
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveAttributeSetString(attributes, 2, r->path);
    status |= RlArchiveWriterBeginElement(writer, kTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kTag);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    RlReferenceRecord *r = NewRecord();
    if (!r)
        return kNoMemory;
    // The flags attribute is required: if it is missing or of another type the element fails with
    // 2, and the path is not read.
    LtData *flags = RlArchiveElementGetAttribute(element, 1, 1);
    LtStatus answer = 0;
    if (flags && flags->type == LtTypeBitfield)
        r->flags = flags->value.n32 & ~kGuards;
    else
        answer = 2;
    if (!(answer & 2))
        answer |= RlArchiveElementGetString(&r->path, element, 2);
    if (answer & 2) {
        RlReferenceFree(nullptr, r, 0x40000001);
        return answer;
    }
    DropInvalidPath(r);
    r->entity = RlEntityBeingRead();
    // Once the element accepts the record, TagFree can release it. When the element refuses, the
    // record still belongs to this function and has to be freed here.
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        RlReferenceFree(nullptr, r, 0x40000001);
        return given;
    }
    return answer;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    RlReferenceFree(nullptr, static_cast<RlReferenceRecord *>(record->value), 0x40000001);
    // With the pointer cleared a second call finds null, which RlReferenceFree accepts.
    record->value = nullptr;
}

LtStatus RegisterTag()
{
    // The tag may still be registered from an earlier initialise, since the class terminate does
    // not remove it.
    if (RlArchiveTagFind(kTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kTag, "ReferenceEntity", nullptr, TagEnd, TagWrite, TagFree,
                                                 nullptr, RlKeptElementExchange<RlReferenceRecord>, nullptr);
    if (!tag)
        return 2;
    LtStatus status = RlArchiveUserTagAddArg(tag, 1, "ref_flags", LtTypeBitfield);
    return status | RlArchiveUserTagAddArg(tag, 2, "ref_path", LtTypeString);
}

template <typename F>
LtFunc Fn(F f)
{
    // The cast discards the signature, so the compiler cannot check that a callback fits its slot.
    // Each one must have the parameters the slot is called with.
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

LtEntity RlReferenceEntityCreate(const char *name, const char *path, LtEntity target)
{
    const char *const kFollow = reinterpret_cast<const char *>(1);
    // The request is noted before name and path are replaced by null; after that, the value 1 can
    // no longer reach a string function.
    const bool follow = name == kFollow || path == kFollow;
    if (name == kFollow)
        name = nullptr;
    if (path == kFollow)
        path = nullptr;
    char *stored = nullptr;
    // A target takes precedence and the path argument is then ignored. With a path alone nothing
    // is looked up, so it may name an entity that does not exist yet.
    if (target) {
        if (RlEntityIsDestroyed(target))
            return nullptr;
        if (Ops()->is_empty(name))
            name = RlEntityGetName(target);
        stored = PathOf(target);
    } else if (ValidPath(path)) {
        stored = Ops()->duplicate(path);
    }
    if (!stored)
        return nullptr;
    RlReferenceRecord *r = NewRecord();
    if (!r) {
        Ops()->free(stored);
        return nullptr;
    }
    // From here the record owns the text, and freeing the record frees it too. Until this line it
    // had to be freed separately.
    r->path = stored;
    LtEntity entity = RlEntityCreate(name, State().entityClass, r);
    if (!entity) {
        RlReferenceFree(nullptr, r, 0x40000001);
        return nullptr;
    }
    r->entity = entity;
    if (follow)
        r->flags |= kRlReferenceFollow;
    if (target && Hold(r, target) != 0) {
        // The record now belongs to the entity as its private data, so the entity is destroyed
        // rather than the record freed directly.
        RlEntityDestroy(entity, 0x40000001);
        return nullptr;
    }
    return entity;
}

LtEntity RlReferenceResolve(LtEntity entity, RlReferenceRecord *r)
{
    if (!r)
        return nullptr;
    // A target gone without its event (a stale handle) is forgotten.
    if (r->target && RlEntityIsDestroyed(r->target))
        LetGo(r, false);
    if (r->target) {
        if (!(r->flags & kRlReferenceAlwaysResolve))
            return r->target;
        // With the always-resolve flag the held target is dropped and the path searched on each
        // call. If the search finds nothing, the reference ends up without a target but keeps its
        // path.
        LetGo(r, true);
    }
    if (!r->path)
        return nullptr;
    LtEntity self = entity ? entity : r->entity;
    LtEntity found = nullptr;
    // A relative path is looked up in the reference's own tree, with no second try from the root
    // unless that tree has no base. Other paths try the root first; a hit in the own tree sets the
    // flag, so the next search starts there.
    if (r->flags & kRlReferenceRelative) {
        LtEntity base = BaseOf(self);
        found = base ? FindBelow(base, r->path) : FindFromRoot(r->path);
    } else if (!(found = FindFromRoot(r->path))) {
        if ((found = FindBelow(BaseOf(self), r->path)))
            r->flags |= kRlReferenceRelative;
    }
    if (!found)
        return nullptr;
    if (Hold(r, found) != 0)
        return nullptr;
    if (r->flags & kRlReferenceRefreshPath) {
        // The refresh reads r->target, so it has to follow Hold. The flag goes first so that the
        // refresh is done once.
        r->flags &= ~kRlReferenceRefreshPath;
        RlReferenceRefreshTarget(r);
    }
    return r->target;
}

LtStatus RlReferenceRefreshTarget(RlReferenceRecord *r)
{
    if (!r)
        return kBadArgument;
    // Without a held target, or with one that has no path, the stored path is dropped and the
    // reference names nothing. Callers use this on purpose when a followed target is destroyed.
    // pathCopy is not touched.
    char *path = r->target ? PathOf(r->target) : nullptr;
    Ops()->free(r->path);
    r->path = path;
    if (!path) {
        r->flags &= ~kRlReferenceRelative;
    } else {
        LtEntity base = BaseOf(r->target);
        // The path counts as relative when target and reference share a topmost ancestor. Testing
        // base first keeps two missing ancestors from comparing equal.
        if (base && base == BaseOf(r->entity))
            r->flags |= kRlReferenceRelative;
        else
            r->flags &= ~kRlReferenceRelative;
    }
    if (r->entity && !RlEntityIsDestroyed(r->entity))
        RlEntityMarkChanged(r->entity);
    return 0;
}

LtStatus RlReferencesOnTargetDestroyed(LtEntity target, const char *name, LtNat32 reason)
{
    bool matched = false;
    LtStatus status = 0;
    for (LtEntity holder : HoldersOf(target)) {
        RlReferenceRecord *r = RecordOf(holder);
        if (!r || r->target != target || (r->flags & kRlReferenceGuardEvents))
            continue;
        matched = true;
        bool notify = true;
        // Take a target "a/b" renamed to "a/c". A following reference keeps its target and takes
        // the path anew; a plain one lets go but keeps "a/b", and so stands for whatever bears
        // that path next. On destruction the target is forgotten either way, and a following
        // reference loses its path too.
        if (reason == kReasonDestroyed) {
            LetGo(r, false);
            RlEntityMarkChanged(holder);
            if (r->flags & kRlReferenceFollow)
                RlReferenceRefreshTarget(r);
        } else if (r->flags & kRlReferenceFollow) {
            RlReferenceRefreshTarget(r);
            notify = false;
        } else {
            LetGo(r, true);
            RlEntityMarkChanged(holder);
        }
        if (notify)
            status |= Notify(115, r, name, target, reason);
        // The handler may have destroyed the reference.
        r = RecordOf(holder);
        // This also runs for a following reference, whose own notification 115 was left out: its
        // referrers still hear 122.
        if (r && RlEntityHasReferrers(holder)) {
            r->flags |= kRlReferenceGuardEvents;
            status |= NotifyReferrers(holder, RlEntityNameText(holder, 0), reason);
            if (RlReferenceRecord *again = RecordOf(holder))
                again->flags &= ~kRlReferenceGuardEvents;
        }
    }
    return matched ? status : kBadArgument;
}

LtStatus RlReferencesNotify(LtEntity target, const char *name, LtNat32 reason)
{
    return NotifyReferrers(target, name, reason);
}

LtStatus RlReferencesPropagate(LtEntity entity)
{
    LtStatus status = 0;
    for (LtEntity holder : HoldersOf(entity)) {
        RlReferenceRecord *r = RecordOf(holder);
        if (!r || r->target != entity || (r->flags & kRlReferenceGuardChanges))
            continue;
        // Changes have a guard bit apart from the one for events, so a change can still pass
        // through references that an event walk has marked.
        r->flags |= kRlReferenceGuardChanges;
        // Marking the reference changed passes the change on to whatever
        // holds it in turn.
        status |= RlEntityMarkChanged(holder);
        if (RlReferenceRecord *again = RecordOf(holder))
            again->flags &= ~kRlReferenceGuardChanges;
    }
    return status;
}

LtStatus RlReferenceFree(LtEntity, RlReferenceRecord *r, LtNat32)
{
    if (!r)
        return 0;
    ClassState &st = State();
    Ops()->free(r->path);
    Ops()->free(r->pathCopy);
    // The index points at the record, so the target is let go before the memory returns to the
    // free list. This also works for a record freed after the terminate, which is in neither list
    // nor index but still holds its target's count.
    LetGo(r, true);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    Unlink(r);
    LiFreeListDeallocate(st.records, r);
    return 0;
}

LtStatus RlReferenceSetEntity(void *record, LtEntity entity)
{
    if (!record)
        return kBadArgument;
    // Nothing else needs updating, because list and index refer to the record and not to its
    // entity.
    static_cast<RlReferenceRecord *>(record)->entity = entity;
    return 0;
}

LtStatus RlReferenceClassInitialise()
{
    ClassState &st = State();
    if (st.initialised)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free)},
        {RlClassLinkTarget, Fn(Dereference)},
        {RlClassSetVariable, Fn(SetVariable)},
        {RlClassGetVariable, Fn(GetVariable)},
        {RlClassWrite, Fn(Write)},
        {RlClassRead, Fn(Read)},
        {RlClassDebug, Fn(Debug)},
    };
    RlFreeList *list = nullptr;
    _LtEntityClass *c = RlEntityClassMake("reference", kClassNumber, slots, std::size(slots), kTag,
                                          kFreeListCode, sizeof(RlReferenceRecord), &list);
    if (!c)
        return kNoMemory;
    st.entityClass = c;
    st.records = list;
    st.first = nullptr;
    st.count = 0;
    st.byTarget.clear();
    st.initialised = true;
    return RegisterTag();
}

LtStatus RlReferenceClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // A class registered over this one took the free list with it.
    if (RlEntityClassFind(kClassNumber) != st.entityClass)
        return 0;
    return LiFreeListPurge(st.records);
}

LtStatus RlReferenceClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // References still alive go with the tree after this; their records
    // leave the list now and go back to the class's free list then.
    while (st.first)
        Unlink(st.first);
    // Dropping the index gives no referrer counts back. The records keep their targets and return
    // the counts when RlReferenceFree runs for them.
    st.byTarget.clear();
    st.initialised = false;
    return 0;
}

LtNat32 RlReferenceRecordCount()
{
    // This counts listed records, so it is 0 after the terminate even if some references are still
    // alive.
    return State().count;
}
