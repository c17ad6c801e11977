// The geometry state: a small dependency graph of elements, queries,
// results and subscribers that derives lists from the application's
// primitive list, caches them and throws them away when the input changes.
//
// Every state has elements 1 to 5, element n holding one query of class n:
// 1 the input list, 2 the render list (groups, instances and tagged
// procedural primitives expanded), 3 the shadow casters, 4 and 5 the two
// classified lists. Query 2 depends on query 1, queries 3 to 5 on query 2,
// so a new input list clears every cached list. A result counts its uses;
// with geometry control 0x2000B on, a list is freed once its last use is
// given back, otherwise it stays cached.
#include "ge_model.h"
#include "ge_primptr.h"
#include "limemman.h"
#include "ss_state.h"

#include <new>
#include <unordered_map>

namespace
{

// Failure is told by bit 2 of a status, so callers test status & 2 rather than compare with zero.
// 0x12, 0x06 and 0x22 all have that bit; 0x20000000 and 256 do not, so they pass as success. The
// bit also survives when several statuses are joined with |, as the start-up and release code
// does.
constexpr LtStatus kRefused = 0x20000012;
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtStatus kMissing = 0x20000022;
constexpr LtStatus kInformational = 0x20000000;
constexpr LtStatus kDoesNothing = 256;
enum : LtNat32
{
    kMsgDefaultDestroyed = 1219,
    kMsgNegativeCount = 1220,
    kMsgNullDestroyed = 1221,
    kMsgNullCurrent = 1222,
    kMsgNoState = 1223,
    kMsgNullSet = 1224,
    kMsgNullElement = 1225,
    kMsgBadTable = 1226,
    kMsgKeyUsed = 1227,
    kMsgNoKey = 1228,
    kMsgCurrentDestroyed = 1229,
    kMsgStillReferenced = 1230,
};
// Result flag bits: valid, and built once by the render list.
constexpr LtNat32 kValid = 1, kBuilt = 2;
// The primitive flag of what expansion made, and of primitives that cast
// no shadow.
constexpr LtNat32 kMadeByExpansion = 0x400, kNoShadowCast = 0x4000, kRenderProcedural = 0x10000000;
// The expansion a render list asks for: flatten, ancestors (both forms),
// parents and the shading's texture-coordinate needs.
constexpr LtNat32 kRenderExpansion = 0x4c062;
// A state whose context has this value keeps getting its built render list back as it is:
// RenderListExecute returns before the fresh expansion.
constexpr LtNat32 kStopRefresh = 4;
// The number of built-in classes. It sizes the table of built-in callbacks and the elements a new
// state starts with; definitions for further classes can still be registered at run time.
constexpr LtNat32 kClassCount = 5;

} // namespace

struct _LtGeometryQuery;
struct _LtQueryResult;

// The seven element callbacks, in table order.
struct RlElementCallbacks
{
    LtStatus (*addQuery)(_LtGeometryElement *, _LtGeometryQuery *);
    LtStatus (*getQuery)(_LtGeometryElement *, LtNat32, _LtGeometryQuery **);
    LtStatus (*clearQueries)(_LtGeometryElement *);
    LtStatus (*first)(_LtGeometryElement *, _LtGeometryQuery **);
    LtStatus (*next)(_LtGeometryElement *, _LtGeometryQuery *, _LtGeometryQuery **);
    LtStatus (*last)(_LtGeometryElement *, _LtGeometryQuery **);
    LtStatus (*notify)(_LtGeometryElement *, LtNat32, void *, LtNat32 *);
};

// A state owns both trees and the elements in trees[0]. The input ring is only pointed at, so it
// has to outlive its use here.
struct _LtGeometryState
{
    // Starts at 1 for the creator. LiGeometryStateSet adds one for the current state and takes one
    // from the state it replaces.
    int32_t references;
    LtNat32 context;
    // The same ring that element 1 holds as data. The first build of the render list reads the
    // element's data, a refresh reads this pointer, so LiGeometryStateSetInputList writes both.
    LtReference *input;
    void *spare;
    // Index 0 maps a query class to its element and is the one that queries look in. Index 1 is
    // reached only through the calls that take a table number.
    RlBinaryTree *trees[2];
};

struct _LtGeometryElement
{
    void *data;
    // Shared by the elements: LiGeometryElementCreate hands out the one table in g, which
    // therefore has to live until the last element is gone.
    RlElementCallbacks *callbacks;
    _LtGeometryQuery *query;
};

// The nine definition callbacks by slot: 0 execute, 1 add result, 2 get
// result, 3 clear results, 4 notify change, 5 release, 6 first, 7 next, 8
// last result.
struct RlQueryDefinition
{
    // Stored without their real types and cast back to the matching typedef at the call, so a
    // callback must have exactly the signature of its slot. Nothing checks this when it is set.
    LtFunc slots[9];
};

// A query owns its result and the ring of dependents, but not the queries the ring names. The
// definition is shared by the queries of its class, so a changed callback takes effect at once for
// those that exist.
struct _LtGeometryQuery
{
    LtNat32 queryClass;
    _LtGeometryElement *element;
    RlQueryDefinition *definition;
    _LtQueryResult *result;
    RlGenericReference *dependents;
};

// The value's type depends on the class: the input ring itself for 1, a RenderRecord for 2, a ring
// of references for 3 to 5. Code that frees or reads the value has to know the class first.
struct _LtQueryResult
{
    // Counts successful queries not yet given back. With geometry control 0x2000B off it also
    // holds the one use that keeps a released list cached.
    int32_t uses;
    LtNat32 flags;
    void *value;
    RlGenericReference *dependents;
    RlGenericReference *subscribers;
};

struct _LtSubscriber
{
    LtFunc function;
};

typedef _LtGeometryState *LtGeometryState;
typedef _LtGeometryElement *LtGeometryElement;
typedef _LtGeometryQuery *LtGeometryQuery;
typedef _LtQueryResult *LtQueryResult;
typedef _LtSubscriber *LtSubscriber;

namespace
{

typedef LtStatus (*ExecuteFn)(LtGeometryQuery, void *, LtQueryResult);
typedef LtStatus (*AddResultFn)(LtGeometryQuery, LtQueryResult, void *);
typedef LtStatus (*GetResultFn)(LtGeometryQuery, void *, LtQueryResult *);
typedef LtStatus (*ClearResultsFn)(LtGeometryQuery, void *, void *);
typedef LtStatus (*NotifyFn)(void *, LtGeometryQuery, LtNat32, void *, LtNat32 *);
typedef LtStatus (*ReleaseFn)(LtGeometryQuery, void *, void *, LtQueryResult);
typedef LtStatus (*SubscriberFn)(LtSubscriber, void *, LtGeometryQuery, LtQueryResult, LtNat32, void *,
                                 LtNat32 *);

// The render list record: the render list, the primitives of it and of the
// input list that expansion made (flag 0x400 cleared while held), the
// instances of the render list, the expansion-made members of expanded
// procedural primitives, and the tag words of group and instance expansion.
struct RenderRecord
{
    LtReference *expanded;
    LtReference *made;
    LtReference *inputMade;
    LtReference *instances;
    LtReference *proceduralMembers;
    LtNat32 tagShare, lastInstanceTag, firstInstanceTag;
};

// The one shared state of the module, without any lock. A non-null states pool marks it as
// initialised, and a null state argument mostly means current.
struct Module
{
    LtGeometryState current = nullptr, byDefault = nullptr;
    RlFreeList *states = nullptr, *elements = nullptr, *queries = nullptr, *results = nullptr,
               *subscribers = nullptr, *definitions = nullptr;
    RlBinaryTree *definitionTree = nullptr;
    RlElementCallbacks *elementCallbacks = nullptr;
    RenderRecord *renderRecord = nullptr;
};
Module g;

void Post(LtStatus status, LtNat32 message, const char *name = nullptr)
{
    LiDiagnosticBegin(status, message, kLiGeometryModule);
    if (name)
        LiDiagnosticString(name);
    LiDiagnosticEnd();
}

// Relies on both reference types having the same layout for next and data, which lets one walker
// serve primitive rings and generic rings.
RlGenericReference *Ring(LtReference *r)
{
    return reinterpret_cast<RlGenericReference *>(r);
}

// Visits a circular ring once, starting after the handle, because the handle is the last node. A
// null ring counts as success. The walk stops at the first status with bit 2 set and returns it;
// any other status is dropped and the answer is 0. The next pointer is read before f runs.
template <typename F>
LtStatus EachNode(RlGenericReference *ring, F f)
{
    if (!ring)
        return 0;
    RlGenericReference *n = ring->next;
    do {
        RlGenericReference *next = n->next;
        const LtStatus s = f(n);
        if (s & 2)
            return s;
        n = next;
    } while (n != ring->next);
    return 0;
}

bool ContractOn()
{
    const RlGeomSettings *s = RlGeomSettingsGet();
    return s && s->contractGeometry;
}

// ---- Default element callbacks -----------------------------------------------------

LtStatus ElementAddQuery(LtGeometryElement e, LtGeometryQuery q)
{
    e->query = q;
    return 0;
}
// The class argument is ignored, since there is only one query to answer with.
LtStatus ElementGetQuery(LtGeometryElement e, LtNat32, LtGeometryQuery *out)
{
    *out = e->query;
    return 0;
}
LtStatus ElementClearQueries(LtGeometryElement e)
{
    e->query = nullptr;
    return 0;
}
LtStatus ElementFirst(LtGeometryElement e, LtGeometryQuery *out)
{
    *out = e->query;
    return 0;
}
// With a single query, next answers that same query again and not null, so it cannot serve as the
// end test of a loop.
LtStatus ElementNext(LtGeometryElement e, LtGeometryQuery, LtGeometryQuery *out)
{
    *out = e->query;
    return 0;
}
// Answers 1 for a set flag. That has bit 2 clear, so LiGeometryElementNotifyChange still goes on
// to the query.
LtStatus ElementNotify(LtGeometryElement, LtNat32 flag, void *, LtNat32 *)
{
    return flag ? 1 : 0;
}

// ---- Default definition callbacks ----------------------------------------------------

LtStatus QueryNotifyDefault(void *, LtGeometryQuery, LtNat32 flag, void *, LtNat32 *)
{
    return flag ? 1 : 0;
}
LtStatus AddResultDefault(LtGeometryQuery q, LtQueryResult r, void *)
{
    q->result = r;
    return 0;
}
LtStatus GetResultDefault(LtGeometryQuery q, void *, LtQueryResult *out)
{
    *out = q->result;
    return 0;
}
LtStatus ClearResultsDefault(LtGeometryQuery q, void *, void *)
{
    q->result = nullptr;
    return 0;
}
LtStatus ResultOfQuery(LtGeometryQuery q, LtQueryResult *out)
{
    *out = q->result;
    return 0;
}

// Null when the class has no definition. The status pointer is optional and then receives
// kMissing, which callers pass on unchanged.
RlQueryDefinition *Definition(LtNat32 queryClass, LtStatus *status)
{
    void *found = nullptr;
    LiBinaryTreeGetData(g.definitionTree, queryClass, &found);
    if (status)
        *status = found ? 0 : kMissing;
    return static_cast<RlQueryDefinition *>(found);
}

// Looks in table 0 only and answers null for a null state or an unknown key.
LtGeometryElement ElementOf(LtGeometryState s, LtNat32 key)
{
    void *found = nullptr;
    if (s)
        LiBinaryTreeGetData(s->trees[0], key, &found);
    return static_cast<LtGeometryElement>(found);
}

LtGeometryState Resolve(LtGeometryState s)
{
    return s ? s : g.current;
}

// ---- Render lists -----------------------------------------------------------------------

LI_EXPORT LtNat32 LiShadingRequiresUVGlobals(LtPrimitive primitive) __attribute__((weak));

void FlagsBack(LtReference *ring)
{
    EachNode(Ring(ring), [](RlGenericReference *n) {
        if (n->data)
            static_cast<LtPrimitive>(n->data)->flags |= kMadeByExpansion;
        return LtStatus(0);
    });
}

// Collects the primitives of ring with flag 0x400, clearing it.
LtStatus CollectMade(LtReference *ring, LtReference **into)
{
    return EachNode(Ring(ring), [&](RlGenericReference *n) -> LtStatus {
        auto *p = static_cast<LtPrimitive>(n->data);
        if (!p || !(p->flags & kMadeByExpansion))
            return 0;
        // The node is made before the flag is cleared, so a failed allocation leaves the primitive
        // flagged instead of cleared with nothing to restore it from.
        LtReference *node = LiPrimitiveReferenceCreate(p);
        if (!node)
            return kNoMemory;
        p->flags &= ~kMadeByExpansion;
        *into = LiPrimitiveReferenceAppend(*into, node);
        return 0;
    });
}

LtStatus Add(LtReference **ring, LtPrimitive p)
{
    LtReference *node = LiPrimitiveReferenceCreate(p);
    if (!node)
        return kNoMemory;
    *ring = LiPrimitiveReferenceAppend(*ring, node);
    return 0;
}

// Takes a record apart and deletes it, so the record must come from new. It writes to primitives
// of the input list through inputMade; these must still exist when a new input list is set,
// because that call ends up here.
void RecordFree(RenderRecord *r)
{
    if (!r)
        return;
    if (r->expanded) {
        // The order matters. What expansion made gets its flag back before the contraction. The
        // input's own flagged primitives get theirs back only afterwards, since unexpanded input
        // primitives are in the render list too and should not look like products of this
        // expansion while it is contracted.
        FlagsBack(r->made);
        LiPrimitiveReferenceDestroy(r->made, 0);
        LiPrimitiveReferenceContract(r->expanded);
        FlagsBack(r->inputMade);
        LiPrimitiveReferenceDestroy(r->inputMade, 0);
    }
    // The instances are primitives of the render list: those made by
    // expansion went with its contraction, so only the ring goes here.
    LiPrimitiveReferenceDestroy(r->instances, 0);
    LiPrimitiveReferenceDestroy(r->proceduralMembers, 1);
    // Keeps the module from pointing at a deleted record. A refresh frees a temporary record,
    // which is not the one named here, so the kept one is untouched.
    if (g.renderRecord == r)
        g.renderRecord = nullptr;
    delete r;
}

// Builds the render list in passes: expand or copy each input primitive, drop empty nodes, note
// the instances, then clear and remember the 0x400 flags. A failure in the first pass skips the
// later collecting passes, but what was built stays in r and remains the caller's to free through
// RecordFree.
LtStatus RenderListExpand(RenderRecord *r, LtReference *input)
{
    LtStatus status = EachNode(Ring(input), [&](RlGenericReference *n) -> LtStatus {
        auto *p = static_cast<LtPrimitive>(n->data);
        if (!p)
            return 0;
        const LtNat32 type = p->flags & kRlPrimTypeMask;
        // A procedural is expanded only when it carries the 0x10000000 flag; without it the
        // procedural goes into the render list as it stands, like an ordinary primitive.
        const bool procedural = type == LI_PRIM_TYPE_PROCEDURAL && (p->flags & kRenderProcedural);
        if (type != kRlTypeGroup && type != kRlTypeInstance && !procedural)
            return Add(&r->expanded, p);
        const LtNat32 flags =
            kRenderExpansion | (LiShadingRequiresUVGlobals ? LiShadingRequiresUVGlobals(p) : 0);
        LtReference *part = LiPrimitiveExpand(p, nullptr, flags);
        // A primitive whose expansion yields nothing is left out of the render list and is not
        // treated as an error.
        if (!part)
            return 0;
        // Remembers the members that expansion made, read from the reference ring held in each
        // part's LI_PROP_PRIM_PREFS property. Members without flag 0x400 belong to someone else
        // and are left out, because RecordFree destroys this ring with 1 where the borrowed rings
        // get 0.
        if (procedural)
            EachNode(Ring(part), [&](RlGenericReference *e) -> LtStatus {
                auto *made = static_cast<LtPrimitive>(e->data);
                unsigned char *place = made ? RlModelPlace(made, made->record, LI_PROP_PRIM_PREFS) : nullptr;
                auto *members =
                    place ? static_cast<RlGenericReference *>(RlGeomKeyObjectAt(place, kRlKeyReferenceRing))
                          : nullptr;
                return EachNode(members, [&](RlGenericReference *m) -> LtStatus {
                    auto *member = static_cast<LtPrimitive>(m->data);
                    return member && (member->flags & kMadeByExpansion) ? Add(&r->proceduralMembers, member)
                                                                        : 0;
                });
            });
        r->expanded = LiPrimitiveReferenceAppend(r->expanded, part);
        return 0;
    });
    // Nodes naming no primitive go.
    LtReference *kept = nullptr;
    // Drains the ring node by node into a second one. Each removed node is either kept or
    // destroyed, so none is lost. The instance pass below reads p->flags without a null test and
    // depends on this.
    while (r->expanded) {
        LtReference *node = nullptr;
        r->expanded = LiPrimitiveReferenceRemove(r->expanded, &node);
        if (Ring(node)->data)
            kept = LiPrimitiveReferenceAppend(kept, node);
        else
            LiPrimitiveReferenceDestroy(node, 0);
    }
    r->expanded = kept;
    if (!(status & 2))
        status = EachNode(Ring(r->expanded), [&](RlGenericReference *n) -> LtStatus {
            auto *p = static_cast<LtPrimitive>(n->data);
            return (p->flags & kRlPrimTypeMask) == kRlTypeInstance ? Add(&r->instances, p) : 0;
        });
    // From here until RecordFree the collected primitives go without flag 0x400, in the input list
    // as well as in the render list.
    if (!(status & 2))
        status = CollectMade(input, &r->inputMade) | CollectMade(r->expanded, &r->made);
    return status;
}

// Gives p the material and texture space of from (those it has).
void ShadingFrom(LtPrimitive p, LtPrimitive from)
{
    for (LtNat32 id : {LI_PROP_PRIM_MATERIAL, LI_PROP_PRIM_TEXSPACE})
        if (void *value = RlPrimPropertyObject(from, id)) {
            LtData v{};
            v.type = LtTypeGenericPtr;
            v.value.ptr = value;
            LiPrimitiveSetProperty(p, id, &v);
        }
}

// Gives the retained primitives of p (flag 0x2000) p's shading.
void RetainedShading(LtPrimitive p)
{
    if (!(p->flags & 0x2000))
        return;
    EachNode(static_cast<RlGenericReference *>(RlPrimPropertyObject(p, LI_PROP_PRIM_RETAINED)),
             [&](RlGenericReference *n) {
                 if (n->data)
                     ShadingFrom(static_cast<LtPrimitive>(n->data), p);
                 return LtStatus(0);
             });
}

// The instances of the kept render list take the material and texture
// space of the fresh instance with the same tag (expansion keeps tags
// stable), and so do the primitives they retain.
void InheritMaterials(RenderRecord *kept, LtReference *instances)
{
    // A tag two fresh instances share names neither: such instances keep
    // what they have rather than take another's material.
    std::unordered_map<LtNat32, LtPrimitive> byTag;
    EachNode(Ring(instances), [&](RlGenericReference *n) {
        auto *p = static_cast<LtPrimitive>(n->data);
        // emplace does not replace an existing entry, and its false result reveals the duplicate.
        // A third instance with the same tag just stores null once more.
        if (p && !byTag.emplace(LiPrimitiveGetTag(p), p).second)
            byTag[LiPrimitiveGetTag(p)] = nullptr;
        return LtStatus(0);
    });
    if (byTag.empty())
        return;
    EachNode(Ring(kept->expanded), [&](RlGenericReference *n) {
        auto *p = static_cast<LtPrimitive>(n->data);
        if (!p || (p->flags & kRlPrimTypeMask) != kRlTypeInstance)
            return LtStatus(0);
        auto found = byTag.find(LiPrimitiveGetTag(p));
        if (found != byTag.end() && found->second) {
            ShadingFrom(p, found->second);
            RetainedShading(p);
        }
        return LtStatus(0);
    });
}

// The first call builds the record, later calls refresh it. Callers hold pointers into the kept
// list, so a refresh never swaps the list; it expands the input a second time, carries materials
// and texture spaces over to the kept instances and throws the second expansion away.
LtStatus RenderListExecute(LtGeometryQuery q, void *, LtQueryResult result)
{
    LtReference *input = static_cast<LtReference *>(q->element->data);
    auto *record = static_cast<RenderRecord *>(result->value);
    // Both tests are needed. RenderListNotify and RenderListRelease drop the record but leave
    // kBuilt set, so a missing record also has to lead to a full build.
    if (!(result->flags & kBuilt) || !record) {
        if (!record) {
            record = new (std::nothrow) RenderRecord{};
            if (!record)
                return kNoMemory;
            result->value = record;
        }
        g.renderRecord = record;
        record->lastInstanceTag = 0;
        const LtStatus status = input ? RenderListExpand(record, input) : 0;
        result->flags |= kBuilt;
        return status;
    }
    LtGeometryState s = g.current;
    if (s && s->context == kStopRefresh)
        return 0;
    // A refresh expands the input afresh; the kept record stays as it is.
    RenderRecord fresh{};
    const LtStatus status = s && s->input ? RenderListExpand(&fresh, s->input) : 0;
    if (!ContractOn())
        EachNode(Ring(fresh.expanded), [](RlGenericReference *n) {
            if (n->data)
                RetainedShading(static_cast<LtPrimitive>(n->data));
            return LtStatus(0);
        });
    InheritMaterials(record, fresh.instances);
    // RecordFree ends with delete, so the record on the stack cannot be handed to it. The heap
    // copy is shallow and takes over the rings; fresh must not be used or freed after this.
    auto *temporary = new (std::nothrow) RenderRecord(fresh);
    if (!temporary)
        return kNoMemory;
    RecordFree(temporary);
    g.renderRecord = record;
    return status & 2 ? status : 0;
}

// When the input changes, the notifier is element 1, and its data is copied here so that the next
// build expands the new ring. The record is freed at once, not at the next query, so render lists
// handed out earlier are no longer valid after the call.
LtStatus RenderListNotify(void *notifier, LtGeometryQuery q, LtNat32, void *, LtNat32 *)
{
    if (notifier)
        q->element->data = static_cast<LtGeometryElement>(notifier)->data;
    if (q->result) {
        RecordFree(static_cast<RenderRecord *>(q->result->value));
        q->result->value = nullptr;
    }
    return 0;
}

// Whether a released result without uses is freed now: so with geometry
// control 0x2000B on; with it off the result is kept, holding one use.
bool ReleaseDue(LtQueryResult result)
{
    if (result->uses != 0)
        return false;
    if (ContractOn())
        return true;
    result->uses = 1;
    return false;
}

LtStatus RenderListRelease(LtGeometryQuery, void *, void *, LtQueryResult result)
{
    if (result && ReleaseDue(result)) {
        RecordFree(static_cast<RenderRecord *>(result->value));
        result->value = nullptr;
    }
    return 0;
}

// The value is the application's own ring, not a copy. ValueFree therefore leaves class 1 out of
// its freeing and merely forgets the pointer.
LtStatus InputListExecute(LtGeometryQuery q, void *, LtQueryResult result)
{
    result->value = q->element->data;
    return 0;
}

// The render list of class 2 through the current state, holding a use.
LtStatus RenderListOf(LtReference **out)
{
    LtQueryResult r = nullptr;
    *out = nullptr;
    const LtStatus status = LiGeometryStateQuery(nullptr, 2, nullptr, &r);
    if (status & 2)
        return status;
    if (r && r->value)
        *out = static_cast<RenderRecord *>(r->value)->expanded;
    return 0;
}

// Shared by classes 3 to 5. The nodes are new but the primitives are those of the render list, so
// a filtered list must go no later than the render list does. RenderListNotify and the ListNotify
// of its dependents see to that when the input changes.
LtStatus FilteredCollect(LtQueryResult result, bool (*keep)(LtPrimitive))
{
    LtReference *list = nullptr;
    LtStatus status = RenderListOf(&list);
    if (status & 2)
        return status;
    LtReference *out = nullptr;
    status = EachNode(Ring(list), [&](RlGenericReference *n) -> LtStatus {
        auto *p = static_cast<LtPrimitive>(n->data);
        return p && keep(p) ? Add(&out, p) : 0;
    });
    // The old ring goes before the new one takes its place. A partly filled ring is stored even on
    // failure, so the result owns it; LiGeometryQueryExecute does not mark a failed result valid,
    // and the next query builds it again.
    LiPrimitiveReferenceDestroy(static_cast<LtReference *>(result->value), 0);
    result->value = out;
    return status;
}

LtStatus ShadowListExecute(LtGeometryQuery, void *, LtQueryResult result)
{
    return FilteredCollect(result, [](LtPrimitive p) { return !(p->flags & kNoShadowCast); });
}

// Without the classification module, a mode's flags are 3 and no primitive
// has a classification of its own: the mode's flags meet mask 3 (class 5)
// and miss mask 4 (class 4).
constexpr LtNat32 kModeFlagsFallback = 3;
// 3 & 4 is 0, so no primitive is kept and the value is null. Such a result still becomes valid, so
// the empty answer is cached like any other.
LtStatus ClassifiedMode0Execute(LtGeometryQuery, void *, LtQueryResult result)
{
    return FilteredCollect(result, [](LtPrimitive) { return (kModeFlagsFallback & 4) != 0; });
}
// 3 & 3 is 3, so the list names every primitive of the render list.
LtStatus ClassifiedMode1Execute(LtGeometryQuery, void *, LtQueryResult result)
{
    return FilteredCollect(result, [](LtPrimitive) { return (kModeFlagsFallback & 3) != 0; });
}

LtStatus ListNotify(void *, LtGeometryQuery q, LtNat32, void *, LtNat32 *)
{
    if (q->result) {
        LiPrimitiveReferenceDestroy(static_cast<LtReference *>(q->result->value), 0);
        q->result->value = nullptr;
    }
    return 0;
}

// Freeing the derived list also gives back the use of class 2 that RenderListOf took when it was
// built. Without that the render list would never reach a count of zero. While the derived list
// stays cached, it keeps its use of the render list.
LtStatus ListRelease(LtGeometryQuery, void *, void *, LtQueryResult result)
{
    if (result && ReleaseDue(result)) {
        LiPrimitiveReferenceDestroy(static_cast<LtReference *>(result->value), 0);
        result->value = nullptr;
        return LiGeometryStateQueryClear(nullptr, 2, nullptr, nullptr);
    }
    return 0;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Frees what a built-in class's result holds when its query goes.
void ValueFree(LtGeometryQuery q, LtQueryResult r)
{
    if (!r->value)
        return;
    if (q->queryClass == 2)
        RecordFree(static_cast<RenderRecord *>(r->value));
    else if (q->queryClass >= 3 && q->queryClass <= kClassCount)
        LiPrimitiveReferenceDestroy(static_cast<LtReference *>(r->value), 0);
    r->value = nullptr;
}

} // namespace

// ---- Results and subscribers --------------------------------------------------------------

LtQueryResult LiQueryResultCreate(void)
{
    auto *r = g.results ? static_cast<LtQueryResult>(LiFreeListAllocate(g.results)) : nullptr;
    if (r)
        std::memset(r, 0, sizeof *r);
    return r;
}

// Does not free the value, whose type is not known here. LiGeometryQueryDestroy calls ValueFree
// first and then does the rest itself.
LtStatus LiQueryResultDestroy(LtQueryResult r)
{
    if (!r) {
        Post(kInformational, kMsgNullDestroyed, "LtQueryResult");
        return kRefused;
    }
    LiGenericReferenceDestroy(r->dependents, nullptr);
    LiGenericReferenceDestroy(r->subscribers, nullptr);
    return LiFreeListDeallocate(g.results, r);
}

LtStatus LiQueryResultGetResult(LtQueryResult r, void **out)
{
    if (!out)
        return kRefused;
    *out = r ? r->value : nullptr;
    return 0;
}
LtStatus LiQueryResultSetResult(LtQueryResult r, void *value)
{
    if (!r)
        return kRefused;
    r->value = value;
    return 0;
}
LtStatus LiQueryResultGetFlags(LtQueryResult r, LtNat32 *out)
{
    if (!out)
        return kRefused;
    *out = r ? r->flags : 0;
    return 0;
}
LtStatus LiQueryResultSetFlags(LtQueryResult r, LtNat32 flags)
{
    if (!r)
        return kRefused;
    r->flags = flags;
    return 0;
}

namespace
{
// On a failed allocation the ring is left as it was. With A, B, C in the ring and C as its handle,
// adding D gives D, A, B, C, so the entry added last is visited first.
LtStatus Front(RlGenericReference **ring, void *data)
{
    RlGenericReference *node = LiGenericReferenceCreate(data);
    if (!node)
        return kNoMemory;
    // A new node goes in front: the ring's last node stays its handle.
    *ring = *ring ? (LiGenericReferenceAppend(node, *ring), *ring) : node;
    return 0;
}
} // namespace

LtStatus LiQueryResultAddDependent(LtQueryResult r, LtQueryResult dependent)
{
    return r ? Front(&r->dependents, dependent) : kRefused;
}
LtStatus LiQueryResultAddSubscriber(LtQueryResult r, LtSubscriber subscriber)
{
    return r ? Front(&r->subscribers, subscriber) : kRefused;
}
LtStatus LiQueryResultRemoveDependent(LtQueryResult, LtQueryResult)
{
    return kDoesNothing;
}
LtStatus LiQueryResultRemoveSubscriber(LtQueryResult, LtSubscriber)
{
    return kDoesNothing;
}

// With the flag set it only raises stop and leaves the result alone. With flag 0 it makes the
// result invalid, then the dependent results, then calls the subscribers. A failure among the
// dependents means the subscribers are not called.
LtStatus LiQueryResultNotifyChange(void *notifier, LtGeometryQuery q, LtQueryResult r, LtNat32 flag,
                                   void *data, LtNat32 *stop)
{
    if (flag) {
        if (stop)
            *stop = 1;
        return 0;
    }
    if (stop)
        *stop = 0;
    if (!r)
        return 0;
    // The outstanding uses are forgotten because the list they referred to is already gone. A late
    // release is harmless to the count, as LiGeometryElementQueryClear does not take it below
    // zero.
    r->uses = 0;
    // kBuilt stays set, so RenderListExecute has to look at the record itself to know that a
    // rebuild is due.
    r->flags &= ~kValid;
    LtStatus status = EachNode(r->dependents, [&](RlGenericReference *n) {
        return LiQueryResultNotifyChange(notifier, q, static_cast<LtQueryResult>(n->data), 0, data, stop);
    });
    if (status & 2)
        return status;
    return EachNode(r->subscribers, [&](RlGenericReference *n) -> LtStatus {
        auto *s = static_cast<LtSubscriber>(n->data);
        if (!s || !s->function)
            return 0;
        return reinterpret_cast<SubscriberFn>(s->function)(s, notifier, q, r, 0, data, stop);
    });
}

LtSubscriber LiSubscriberCreate(void)
{
    auto *s = g.subscribers ? static_cast<LtSubscriber>(LiFreeListAllocate(g.subscribers)) : nullptr;
    if (s)
        s->function = nullptr;
    return s;
}

LtStatus LiSubscriberDestroy(LtSubscriber s)
{
    if (!s) {
        Post(kInformational, kMsgNullDestroyed, "LtSubscriber");
        return kRefused;
    }
    return LiFreeListDeallocate(g.subscribers, s);
}

LtStatus RlSubscriberSetFunction(LtSubscriber s, LtFunc function)
{
    if (!s)
        return kRefused;
    s->function = function;
    return 0;
}

LtStatus LiSubscriberNotifyChange(LtSubscriber s, void *notifier, LtGeometryQuery q, LtQueryResult r,
                                  LtNat32 flag, void *data, LtNat32 *stop)
{
    if (!s || !stop)
        return kRefused;
    return s->function ? reinterpret_cast<SubscriberFn>(s->function)(s, notifier, q, r, flag, data, stop) : 0;
}

// ---- Queries and definitions ----------------------------------------------------------------

LtStatus LiGeometryQueryDefinitionCreate(LtNat32 queryClass)
{
    if (Definition(queryClass, nullptr))
        return kRefused;
    auto *d = g.definitions ? static_cast<RlQueryDefinition *>(LiFreeListAllocate(g.definitions)) : nullptr;
    if (!d)
        return kNoMemory;
    *d = RlQueryDefinition{{nullptr, Fn(AddResultDefault), Fn(GetResultDefault), Fn(ClearResultsDefault),
                            Fn(QueryNotifyDefault), nullptr, Fn(ResultOfQuery), Fn(ResultOfQuery),
                            Fn(ResultOfQuery)}};
    if (LiBinaryTreeInsert(g.definitionTree, queryClass, d) & 2) {
        LiFreeListDeallocate(g.definitions, d);
        return kNoMemory;
    }
    return 0;
}

// Queries keep a bare pointer to their definition, so the queries of this class have to be
// destroyed first. RlGeometryStateTerminate keeps to this by releasing the states before the
// definitions.
LtStatus LiGeometryQueryDefinitionDestroy(LtNat32 queryClass)
{
    LtStatus status = 0;
    RlQueryDefinition *d = Definition(queryClass, &status);
    if (!d)
        return status;
    LiBinaryTreeRemove(g.definitionTree, queryClass);
    return LiFreeListDeallocate(g.definitions, d);
}

// The class is checked before the slot, so an unknown class answers kMissing even with a bad slot.
// A null function is accepted and empties the slot.
LtStatus LiGeometryQuerySetCallBack(LtNat32 queryClass, LtNat32 slot, LtFunc function)
{
    RlQueryDefinition *d = Definition(queryClass, nullptr);
    if (!d)
        return kMissing;
    if (slot > 8)
        return kRefused;
    d->slots[slot] = function;
    return 0;
}

LtStatus LiGeometryQueryGetCallBack(LtNat32 queryClass, LtNat32 slot, LtFunc *out)
{
    RlQueryDefinition *d = Definition(queryClass, nullptr);
    if (!d)
        return kMissing;
    if (slot > 8 || !out)
        return kRefused;
    *out = d->slots[slot];
    return 0;
}

LtGeometryQuery LiGeometryQueryCreate(void)
{
    auto *q = g.queries ? static_cast<LtGeometryQuery>(LiFreeListAllocate(g.queries)) : nullptr;
    if (q)
        std::memset(q, 0, sizeof *q);
    return q;
}

// Must come before the query is used, since the other calls refuse a query without a definition.
// On an unknown class the query is left unchanged.
LtStatus LiGeometryQuerySetClass(LtGeometryQuery q, LtNat32 queryClass)
{
    if (!q)
        return kRefused;
    LtStatus status = 0;
    RlQueryDefinition *d = Definition(queryClass, &status);
    if (!d)
        return status;
    q->queryClass = queryClass;
    q->definition = d;
    return 0;
}

// Refuses a query that never got a class, which is why the clean-up paths hand such a query
// straight back to its pool. The query is not taken out of its element or out of other queries'
// dependents; LiGeometryElementDestroy clears the element's side.
LtStatus LiGeometryQueryDestroy(LtGeometryQuery q)
{
    if (!q || !q->definition) {
        Post(kInformational, kMsgNullDestroyed, "LtGeometryQuery");
        return kRefused;
    }
    if (LtQueryResult r = q->result) {
        ValueFree(q, r);
        LiGenericReferenceDestroy(r->dependents, nullptr);
        LiGenericReferenceDestroy(r->subscribers, nullptr);
        LiFreeListDeallocate(g.results, r);
        q->result = nullptr;
    }
    LiGenericReferenceDestroy(q->dependents, nullptr);
    return LiFreeListDeallocate(g.queries, q);
}

LtStatus LiGeometryQueryAddDependent(LtGeometryQuery q, LtGeometryQuery dependent)
{
    return q ? Front(&q->dependents, dependent) : kRefused;
}

LtStatus LiGeometryQueryRemoveDependent(LtGeometryQuery, LtGeometryQuery)
{
    return kDoesNothing;
}

// The one place where a result becomes valid. After a failure the bit keeps its earlier value.
LtStatus LiGeometryQueryExecute(LtGeometryQuery q, void *argument, LtQueryResult r)
{
    if (!q || !q->definition || !q->definition->slots[0])
        return kRefused;
    const LtStatus status = reinterpret_cast<ExecuteFn>(q->definition->slots[0])(q, argument, r);
    if (!(status & 2) && r)
        r->flags |= kValid;
    return status;
}

LtStatus LiGeometryQueryClear(LtGeometryQuery q, void *argument, void *extra)
{
    if (!q) {
        Post(kInformational, kMsgNullSet, "LtGeometryQuery");
        return kRefused;
    }
    if (!q->definition || !q->definition->slots[5])
        return kRefused;
    return reinterpret_cast<ReleaseFn>(q->definition->slots[5])(q, argument, extra, q->result);
}

LtStatus LiGeometryQueryGetResult(LtGeometryQuery q, void *argument, LtQueryResult *out)
{
    if (!q) {
        Post(kInformational, kMsgNullSet, "LtGeometryQuery");
        return kRefused;
    }
    if (!q->definition || !q->definition->slots[2] || !out)
        return kRefused;
    return reinterpret_cast<GetResultFn>(q->definition->slots[2])(q, argument, out);
}

LtStatus LiGeometryQueryAddResult(LtGeometryQuery q, LtQueryResult r, void *argument)
{
    if (!q) {
        Post(kInformational, kMsgNullSet, "LtGeometryQuery");
        return kRefused;
    }
    if (!q->definition || !q->definition->slots[1])
        return kRefused;
    return reinterpret_cast<AddResultFn>(q->definition->slots[1])(q, r, argument);
}

// Dependent queries nest no deeper than this; deeper is a cycle.
constexpr int kDeepestNotify = 32;

// Runs the query's own callback, then the dependents, then marks its own result. A new input list
// enters at query 1 with depth 0, reaches query 2 at depth 1 and queries 3 to 5 at depth 2, so
// cached lists are dropped from slot 4 before the results they belong to are marked.
LtStatus LiGeometryQueryNotifyChange(void *notifier, LtGeometryQuery q, LtNat32 flag, void *data,
                                     LtNat32 *stop)
{
    // Counts the nesting over the whole recursion, separately for each thread. There must be no
    // return between the increment and the decrement, or later notifications on this thread would
    // start too deep and in the end be refused.
    static thread_local int depth = 0;
    if (!q || !q->definition || depth > kDeepestNotify)
        return kRefused;
    ++depth;
    LtStatus status = 0;
    if (LtFunc f = q->definition->slots[4])
        status = reinterpret_cast<NotifyFn>(f)(notifier, q, flag, data, stop);
    if (!(status & 2))
        status = EachNode(q->dependents, [&](RlGenericReference *n) {
            return LiGeometryQueryNotifyChange(notifier, static_cast<LtGeometryQuery>(n->data), flag, data,
                                               stop);
        });
    // A raised stop skips only this marking. The slot 4 callbacks of the dependents have already
    // run by then.
    if (!(status & 2) && q->result && !(stop && *stop))
        status = LiQueryResultNotifyChange(notifier, q, q->result, flag, data, stop);
    --depth;
    return status & 2 ? status : 0;
}

// ---- Elements -----------------------------------------------------------------------------------

LtGeometryElement LiGeometryElementCreate(void)
{
    auto *e = g.elements ? static_cast<LtGeometryElement>(LiFreeListAllocate(g.elements)) : nullptr;
    if (e)
        *e = _LtGeometryElement{nullptr, g.elementCallbacks, nullptr};
    return e;
}

// Destroys the query together with its result and value. The element's data is not freed, as it is
// the application's or was copied from another element.
LtStatus LiGeometryElementDestroy(LtGeometryElement e)
{
    if (!e || !e->callbacks) {
        Post(kInformational, kMsgNullDestroyed, "LtGeometryElement");
        return kRefused;
    }
    LtStatus status = 0;
    LtGeometryQuery q = nullptr;
    if (e->callbacks->first)
        e->callbacks->first(e, &q);
    if (q) {
        status = LiGeometryQueryDestroy(q);
        if (e->callbacks->clearQueries)
            e->callbacks->clearQueries(e);
    }
    return status | LiFreeListDeallocate(g.elements, e);
}

// Also sets the way back from query to element, which execute and notify callbacks need to reach
// the data. It is set only after the callback has accepted the query.
LtStatus LiGeometryElementAddQuery(LtGeometryElement e, LtGeometryQuery q)
{
    if (!e) {
        Post(kInformational, kMsgNullSet, "LtGeometryElement");
        return kRefused;
    }
    if (!e->callbacks || !e->callbacks->addQuery)
        return kRefused;
    const LtStatus status = e->callbacks->addQuery(e, q);
    if (!(status & 2) && q)
        q->element = e;
    return status;
}

LtStatus LiGeometryElementGetQuery(LtGeometryElement e, LtNat32 queryClass, LtGeometryQuery *out)
{
    if (!e) {
        Post(kInformational, kMsgNoState, "LtGeometryState");
        return kRefused;
    }
    if (!e->callbacks || !e->callbacks->getQuery || !out)
        return kRefused;
    return e->callbacks->getQuery(e, queryClass, out);
}

// Passes the element on as the notifier, from which RenderListNotify takes the new data. The data
// must therefore be stored in the element before this is called.
LtStatus LiGeometryElementNotifyChange(LtGeometryElement e, LtNat32 flag, void *data, LtNat32 *stop)
{
    if (!e || !e->callbacks)
        return kRefused;
    LtStatus status = e->callbacks->notify ? e->callbacks->notify(e, flag, data, stop) : 0;
    if (status & 2)
        return status;
    LtGeometryQuery q = nullptr;
    if (e->callbacks->first)
        e->callbacks->first(e, &q);
    return q ? LiGeometryQueryNotifyChange(e, q, flag, data, stop) : 0;
}

// Stores first and notifies second, for the reason above. The data pointer is kept as it is, and
// setting the same pointer again still throws the cached lists away.
LtStatus LiGeometryElementSetData(LtGeometryElement e, void *data)
{
    if (!e) {
        Post(kInformational, kMsgNullSet, "LtGeometryElement");
        return kRefused;
    }
    e->data = data;
    LtNat32 stop = 0;
    return e->callbacks && e->callbacks->notify ? LiGeometryElementNotifyChange(e, 0, data, &stop) : 0;
}

// Finds the result or makes it, brings it up to date and counts a use. Each success has to be
// matched by one LiGeometryElementQueryClear for the use to be given back; a failure counts none.
LtStatus LiGeometryElementQuery(LtGeometryElement e, LtNat32 queryClass, void *argument, LtQueryResult *out)
{
    if (out)
        *out = nullptr;
    LtGeometryQuery q = nullptr;
    LtStatus status = LiGeometryElementGetQuery(e, queryClass, &q);
    if (status & 2)
        return status;
    if (!q)
        return kRefused;
    LtQueryResult r = nullptr;
    status = LiGeometryQueryGetResult(q, argument, &r);
    if (status & 2)
        return status;
    // A shadow list that is up to date has flags 1 and is returned without work. A built render
    // list has flags 3, which is not 1, so it runs the execute callback again on each query and
    // gets its refresh there.
    if (r && (r->flags & (kValid | kBuilt)) == kValid) {
        // Valid and not a render list: used as it is.
    } else if (r) {
        status = LiGeometryQueryExecute(q, argument, r);
    } else {
        r = LiQueryResultCreate();
        if (!r)
            return kNoMemory;
        status = LiGeometryQueryAddResult(q, r, argument);
        // The query has not taken the new result, so it has to be freed here. If the later execute
        // fails, the result stays with the query, not valid and unused, and the next query tries
        // again with it.
        if (status & 2) {
            LiQueryResultDestroy(r);
            return status;
        }
        status = LiGeometryQueryExecute(q, argument, r);
    }
    if (status & 2)
        return status;
    ++r->uses;
    if (out)
        *out = r;
    return 0;
}

// Gives one use back and lets the release callback decide. With the control on, a count of 1 falls
// to 0, the list is freed and the result is marked not valid. With it off, ReleaseDue puts the
// count back to 1 before the test at the end, so the result stays valid.
LtStatus LiGeometryElementQueryClear(LtGeometryElement e, LtNat32 queryClass, void *argument, void *extra)
{
    LtGeometryQuery q = nullptr;
    LtStatus status = LiGeometryElementGetQuery(e, queryClass, &q);
    if ((status & 2) || !q)
        return status & 2 ? status : kRefused;
    LtQueryResult r = nullptr;
    LiGeometryQueryGetResult(q, argument, &r);
    // The guard matters after a change of input, which sets the count to 0 while callers may still
    // have a release to make.
    if (r && r->uses > 0)
        --r->uses;
    if (q->definition && q->definition->slots[5])
        status = reinterpret_cast<ReleaseFn>(q->definition->slots[5])(q, argument, extra, r);
    // Has to come after the release callback, as that may have put the count back to 1.
    if (r && r->uses == 0)
        r->flags &= ~kValid;
    return status;
}

// ---- States -------------------------------------------------------------------------------------

LtStatus LiGeometryStateAddElement(LtGeometryState s, LtNat32 table, LtNat32 key, LtGeometryElement e)
{
    s = Resolve(s);
    if (!e) {
        Post(kInformational, kMsgNullElement);
        return kRefused;
    }
    if (table > 1) {
        Post(kInformational, kMsgBadTable, "LiGeometryStateAddElement");
        return kRefused;
    }
    if (!s || !s->trees[table])
        return 0;
    void *found = nullptr;
    LiBinaryTreeGetData(s->trees[table], key, &found);
    if (found) {
        Post(kInformational, kMsgKeyUsed);
        return kRefused;
    }
    return LiBinaryTreeInsert(s->trees[table], key, e);
}

// The element is taken out but not destroyed, so it goes back to the caller. Its query is notified
// with flag 1 after the removal.
LtStatus LiGeometryStateRemoveElement(LtGeometryState s, LtNat32 table, LtNat32 key)
{
    s = Resolve(s);
    if (table > 1) {
        Post(kInformational, kMsgBadTable, "LiGeometryStateRemoveElement");
        return kRefused;
    }
    void *found = nullptr;
    if (s)
        LiBinaryTreeGetData(s->trees[table], key, &found);
    if (!found) {
        Post(kInformational, kMsgNoKey);
        return kMissing;
    }
    LiBinaryTreeRemove(s->trees[table], key);
    auto *e = static_cast<LtGeometryElement>(found);
    LtNat32 stop = 0;
    return e->callbacks && e->callbacks->notify ? LiGeometryElementNotifyChange(e, 1, nullptr, &stop) : 0;
}

// A null state is refused here and does not stand for the current one, unlike in the calls to add
// and remove.
LtStatus LiGeometryStateGetElement(LtGeometryState s, LtNat32 table, LtNat32 key, LtGeometryElement *out)
{
    if (!out)
        return kRefused;
    *out = nullptr;
    if (!s) {
        Post(kInformational, kMsgNoState, "LtGeometryState");
        return kRefused;
    }
    if (table > 1) {
        Post(kInformational, kMsgBadTable, "LiGeometryStateGetElement");
        return kRefused;
    }
    void *found = nullptr;
    LiBinaryTreeGetData(s->trees[table], key, &found);
    *out = static_cast<LtGeometryElement>(found);
    return 0;
}

namespace
{

// Does for an element found by key what LiGeometryElementSetData does for one at hand.
LtStatus ElementDataSet(LtGeometryState s, LtNat32 key, void *data)
{
    LtGeometryElement e = ElementOf(s, key);
    if (!e) {
        Post(kInformational, kMsgNullSet, "LtGeometryElement");
        return kRefused;
    }
    e->data = data;
    LtNat32 stop = 0;
    return e->callbacks && e->callbacks->notify ? LiGeometryElementNotifyChange(e, 0, data, &stop) : 0;
}

// A state with elements and queries 1 to 5; none when anything cannot be
// made (what was made goes).
LtGeometryState StateCreate()
{
    auto *s = g.states ? static_cast<LtGeometryState>(LiFreeListAllocate(g.states)) : nullptr;
    if (!s)
        return nullptr;
    *s = _LtGeometryState{1, 0, nullptr, nullptr, {LiBinaryTreeCreate(nullptr), LiBinaryTreeCreate(nullptr)}};
    bool ok = s->trees[0] && s->trees[1];
    LtGeometryQuery queries[kClassCount] = {};
    for (LtNat32 n = 1; ok && n <= kClassCount; ++n) {
        LtGeometryElement e = LiGeometryElementCreate();
        LtGeometryQuery q = e ? LiGeometryQueryCreate() : nullptr;
        ok = q && LiGeometryQuerySetClass(q, n) == 0 && LiGeometryElementAddQuery(e, q) == 0 &&
             LiBinaryTreeInsert(s->trees[0], n, e) == 0;
        // The tree insert is the last step, so an element in the tree is always complete and is
        // freed with the state. What failed halfway is not in the tree and is freed here. The
        // element's query is cleared by hand because it may already name the query just destroyed.
        if (!ok) {
            if (q && q->definition)
                LiGeometryQueryDestroy(q);
            else if (q)
                LiFreeListDeallocate(g.queries, q);
            if (e) {
                e->query = nullptr;
                LiFreeListDeallocate(g.elements, e);
            }
            break;
        }
        queries[n - 1] = q;
    }
    // Each failed link fails the whole state, since a missing one would leave an outdated list in
    // the cache. Because new dependents go in front, query 2 notifies 5, then 4, then 3.
    if (ok)
        ok = LiGeometryQueryAddDependent(queries[0], queries[1]) == 0 &&
             LiGeometryQueryAddDependent(queries[1], queries[2]) == 0 &&
             LiGeometryQueryAddDependent(queries[1], queries[3]) == 0 &&
             LiGeometryQueryAddDependent(queries[1], queries[4]) == 0;
    if (!ok) {
        RlGeometryStateRelease(s, 1);
        return nullptr;
    }
    return s;
}

} // namespace

// Without force it gives one reference back and frees the state when that was the last. With force
// the count does not matter and the default state may go too; StateCreate uses this for a
// half-made state and RlGeometryStateTerminate for the end.
LtStatus RlGeometryStateRelease(LtGeometryState s, LtNat32 force)
{
    if (!s) {
        Post(kInformational, kMsgNullDestroyed, "LtGeometryState");
        return kRefused;
    }
    if (s == g.byDefault && !force) {
        Post(kInformational, kMsgDefaultDestroyed);
        return kRefused;
    }
    // A state that is created (1), set (2), replaced by another (1) and destroyed has before at 1
    // and is freed. Destroyed while still current, it has before at 2, so it only loses a
    // reference and a message is posted.
    const int32_t before = s->references--;
    if (s->references < 0)
        Post(kInformational, kMsgNegativeCount, "LtGeometryState");
    if (!force && before != 1) {
        if (s == g.current)
            Post(kInformational, kMsgStillReferenced);
        return 0;
    }
    // The current state must not be left dangling, so the default state steps in and gains the
    // reference that being current stands for. This is done before anything is freed.
    if (!force && s == g.current) {
        Post(kInformational, kMsgCurrentDestroyed);
        ++g.byDefault->references;
        g.current = g.byDefault;
        g.renderRecord = nullptr;
    }
    LtStatus status = 0;
    // Takes out the first element each time rather than walking a tree that changes underneath.
    // The key is removed before the element is destroyed, so the tree never names a freed element.
    for (LtNat32 key = 0; s->trees[0] && LiBinaryTreeGetFirstNode(s->trees[0], &key) == 0 && key;) {
        void *found = nullptr;
        LiBinaryTreeGetData(s->trees[0], key, &found);
        LiBinaryTreeRemove(s->trees[0], key);
        if (found)
            status |= LiGeometryElementDestroy(static_cast<LtGeometryElement>(found));
    }
    // Either tree can be null when StateCreate failed early. Of table 1 only the tree itself is
    // handled here; its elements are not destroyed one by one.
    for (RlBinaryTree *t : s->trees)
        if (t)
            status |= LiBinaryTreeDestroy(t);
    // Reached with s still current only on a forced release, where no default state steps in.
    if (g.current == s)
        g.current = nullptr;
    return status | LiFreeListDeallocate(g.states, s);
}

LtGeometryState LiGeometryStateCreate(void)
{
    return StateCreate();
}

LtStatus LiGeometryStateDestroy(LtGeometryState s)
{
    return RlGeometryStateRelease(s, 0);
}

// The new state is counted up before the old one is counted down, so setting the state that is
// already current goes from 1 to 2 and back to 1. Nothing is freed here; that is left to
// RlGeometryStateRelease.
LtStatus LiGeometryStateSet(LtGeometryState s)
{
    if (!s) {
        Post(kInformational, kMsgNullCurrent);
        return kRefused;
    }
    ++s->references;
    if (g.current && --g.current->references < 0)
        Post(kInformational, kMsgNegativeCount, "LtGeometryState");
    g.current = s;
    g.renderRecord = nullptr;
    return 0;
}

LtGeometryState LiGeometryStateGet(void)
{
    return g.current;
}

// A class that has a definition but no element in this state gets one on its first query, so
// classes registered after the state was made work as well. Such a query is nobody's dependent: a
// new input list does not reach it unless LiGeometryQueryAddDependent links it.
LtStatus LiGeometryStateQuery(LtGeometryState s, LtNat32 queryClass, void *argument, LtQueryResult *out)
{
    s = Resolve(s);
    if (out)
        *out = nullptr;
    if (!s) {
        Post(kInformational, kMsgNoState, "LtGeometryState");
        return kRefused;
    }
    LtGeometryElement e = ElementOf(s, queryClass);
    if (!e) {
        LtStatus status = 0;
        RlQueryDefinition *d = Definition(queryClass, &status);
        if (!d)
            return status;
        e = LiGeometryElementCreate();
        LtGeometryQuery q = e ? LiGeometryQueryCreate() : nullptr;
        // The same clean-up rule as in StateCreate: insertion comes last, so on failure the
        // element is not in the tree and can be freed directly.
        if (!q || LiGeometryQuerySetClass(q, queryClass) != 0 || LiGeometryElementAddQuery(e, q) != 0 ||
            LiBinaryTreeInsert(s->trees[0], queryClass, e) != 0) {
            if (q && q->definition)
                LiGeometryQueryDestroy(q);
            else if (q)
                LiFreeListDeallocate(g.queries, q);
            if (e) {
                e->query = nullptr;
                LiFreeListDeallocate(g.elements, e);
            }
            return kNoMemory;
        }
    }
    return LiGeometryElementQuery(e, queryClass, argument, out);
}

// An unknown class gives a null element, which LiGeometryElementGetQuery refuses, so nothing is
// created just to be cleared.
LtStatus LiGeometryStateQueryClear(LtGeometryState s, LtNat32 queryClass, void *argument, void *extra)
{
    s = Resolve(s);
    if (!s) {
        Post(kInformational, kMsgNoState, "LtGeometryState");
        return kRefused;
    }
    return LiGeometryElementQueryClear(ElementOf(s, queryClass), queryClass, argument, extra);
}

// The ring is kept by pointer, not copied. The cached lists are freed during this call, and that
// still reads the primitives of the previous input, so those may be destroyed only after it
// returns. A null ring is accepted and leaves the state without input.
LtStatus LiGeometryStateSetInputList(LtGeometryState s, LtReference *ring)
{
    s = Resolve(s);
    if (!s) {
        Post(kInformational, kMsgNullSet, "LtGeometryState");
        return kRefused;
    }
    LtGeometryElement e = ElementOf(s, 1);
    if (!e) {
        Post(kInformational, kMsgNullSet, "LtGeometryElement");
        return kRefused;
    }
    s->input = ring;
    return ElementDataSet(s, 1, ring);
}

LtStatus LiGeometryStateGetInputList(LtGeometryState s, LtReference **out)
{
    s = Resolve(s);
    if (out)
        *out = nullptr;
    if (!s) {
        Post(kInformational, kMsgNoState, "LtGeometryState");
        return kRefused;
    }
    if (!out)
        return kRefused;
    *out = s->input;
    return 0;
}

LtStatus LiGeometryStateElementSetData(LtGeometryState s, LtNat32 key, void *data)
{
    s = Resolve(s);
    if (!s) {
        Post(kInformational, kMsgNullSet, "LtGeometryState");
        return kRefused;
    }
    return ElementDataSet(s, key, data);
}

// Cached lists stay as they are, since the context only chooses which class is drawn and whether
// the render list is refreshed.
LtStatus LiGeometryStateSetContext(LtGeometryState s, LtNat32 context)
{
    s = Resolve(s);
    if (!s)
        return kRefused;
    s->context = context;
    return LiBoundsReset();
}

LtStatus LiGeometryStateGetContext(LtGeometryState s, LtNat32 *out)
{
    s = Resolve(s);
    if (!s || !out)
        return kRefused;
    *out = s->context;
    return 0;
}

// ---- Primitive lists -------------------------------------------------------------------------

LtStatus LiPrimitiveListSet(LtReference *ring)
{
    const LtStatus bad =
        EachNode(Ring(ring), [](RlGenericReference *n) -> LtStatus { return n->data ? 0 : 2; });
    if (bad) {
        LiDiagnosticBegin(kRefused, 839, kLiGeometryModule);
        LiDiagnosticEnd();
        return kRefused;
    }
    LiBoundsReset();
    return LiGeometryStateSetInputList(nullptr, ring);
}

LtReference *LiPrimitiveListGet(void)
{
    return g.current ? g.current->input : nullptr;
}

namespace
{
// Context 1 reads the shadow casters, 6 and 7 the classified lists, and any other value, or no
// current state, the plain render list.
LtNat32 RenderClass()
{
    switch (g.current ? g.current->context : 0) {
    case 1:
        return 3;
    case 6:
        return 4;
    case 7:
        return 5;
    default:
        return 2;
    }
}
} // namespace

// Each successful query holds a use until LiRenderPrimitiveListRelease. The release works out the
// class afresh from the context, so the context must not change in between: a list taken in
// context 1 and released in context 0 would give back a use of class 2 instead of class 3.
LtReference *LiRenderPrimitiveListGet(void)
{
    const LtNat32 queryClass = RenderClass();
    LtQueryResult r = nullptr;
    if ((LiGeometryStateQuery(nullptr, queryClass, nullptr, &r) & 2) || !r || !r->value)
        return nullptr;
    if (queryClass == 2)
        return static_cast<RenderRecord *>(r->value)->expanded;
    // The filtered lists are answered by their first node, whereas the render list above is
    // answered by its handle, the last node. Both are circular, so a full walk meets the same
    // primitives, though from another starting point.
    return reinterpret_cast<LtReference *>(Ring(static_cast<LtReference *>(r->value))->next);
}

LtStatus LiRenderPrimitiveListRelease(void)
{
    return LiGeometryStateQueryClear(nullptr, RenderClass(), nullptr, nullptr);
}

// ---- Lifecycle --------------------------------------------------------------------------------

LtStatus RlPrimitiveListInitialise(void)
{
    g.renderRecord = nullptr;
    return 0;
}

// Goes from users to what they use: states, definitions, pools, callback table. It also cleans up
// after a failed start, so it has to cope with pools, a tree or a default state that were never
// made.
LtStatus RlGeometryStateTerminate(void)
{
    LtStatus status = 0;
    // The current state goes first. When it is the default state it is left to the next step, so
    // that it is not released twice.
    if (g.current && g.current != g.byDefault)
        status |= RlGeometryStateRelease(g.current, 1);
    if (g.byDefault)
        status |= RlGeometryStateRelease(g.byDefault, 1);
    g.current = g.byDefault = nullptr;
    if (g.definitionTree) {
        for (LtNat32 key = 0; LiBinaryTreeGetFirstNode(g.definitionTree, &key) == 0 && key;)
            LiGeometryQueryDefinitionDestroy(key);
        LiBinaryTreeDestroy(g.definitionTree);
    }
    // The pools go last because destroying states and definitions hands records back to them.
    for (RlFreeList *pool : {g.states, g.elements, g.queries, g.results, g.subscribers, g.definitions})
        if (pool)
            LiFreeListDestroy(pool);
    delete g.elementCallbacks;
    // Clears the states pointer as well, which allows RlGeometryStateInitialise to run again.
    g = Module{};
    return status;
}

LtStatus RlGeometryStateInitialise(void)
{
    // A second call finds the pool and does nothing, so the states and lists that exist are kept.
    if (g.states)
        return 0;
    g.states = LiFreeListCreate(0x2000d, sizeof(_LtGeometryState));
    g.elements = LiFreeListCreate(0x2000e, sizeof(_LtGeometryElement));
    g.queries = LiFreeListCreate(0x2000f, sizeof(_LtGeometryQuery));
    g.results = LiFreeListCreate(0x20010, sizeof(_LtQueryResult));
    g.subscribers = LiFreeListCreate(0x20011, sizeof(_LtSubscriber));
    g.definitions = LiFreeListCreate(0x20011, sizeof(RlQueryDefinition));
    g.definitionTree = LiBinaryTreeCreate(nullptr);
    // Last is served by ElementFirst, since an element has one query.
    g.elementCallbacks = new (std::nothrow)
        RlElementCallbacks{ElementAddQuery, ElementGetQuery, ElementClearQueries, ElementFirst,
                           ElementNext,     ElementFirst,    ElementNotify};
    if (!g.states || !g.elements || !g.queries || !g.results || !g.subscribers || !g.definitions ||
        !g.definitionTree || !g.elementCallbacks) {
        RlGeometryStateTerminate();
        return kNoMemory;
    }
    struct Builtin
    {
        LtFunc execute, notify, release;
    } const builtins[kClassCount] = {
        {Fn(InputListExecute), nullptr, nullptr},
        {Fn(RenderListExecute), Fn(RenderListNotify), Fn(RenderListRelease)},
        {Fn(ShadowListExecute), Fn(ListNotify), Fn(ListRelease)},
        {Fn(ClassifiedMode0Execute), Fn(ListNotify), Fn(ListRelease)},
        {Fn(ClassifiedMode1Execute), Fn(ListNotify), Fn(ListRelease)},
    };
    LtStatus status = 0;
    for (LtNat32 n = 1; n <= kClassCount; ++n) {
        status |= LiGeometryQueryDefinitionCreate(n);
        const Builtin &b = builtins[n - 1];
        status |= LiGeometryQuerySetCallBack(n, 0, b.execute);
        // Class 1 has no notify callback of its own. Writing its null into the slot would remove
        // the default that creation put there.
        if (b.notify)
            status |= LiGeometryQuerySetCallBack(n, 4, b.notify);
        status |= LiGeometryQuerySetCallBack(n, 5, b.release);
    }
    // The definitions have to be complete first, because the default state looks up all five of
    // them.
    g.byDefault = (status & 2) ? nullptr : StateCreate();
    if (!g.byDefault) {
        RlGeometryStateTerminate();
        return kNoMemory;
    }
    // No reference is added: the count of 1 from creation stands for being current. Setting
    // another state takes it down to 0, and the default state is still kept, because an unforced
    // release refuses it.
    g.current = g.byDefault;
    return 0;
}

// ---- Calls that do nothing -------------------------------------------------------------------
// The state's element data, element queries and persistence are not kept
// apart from what the calls above do: each answers 256. The debug listings
// answer none.

LtStatus LiGeometryStateElementGetData(void)
{
    return kDoesNothing;
}
LtStatus LiGeometryStateElementQuery(void)
{
    return kDoesNothing;
}
LtStatus LiGeometryStateElementQueryClear(void)
{
    return kDoesNothing;
}
LtStatus LiGeometryStateWrite(void)
{
    return kDoesNothing;
}
LtStatus LiGeometryStateRead(void)
{
    return kDoesNothing;
}
void *LiGeometryStateDebug(void)
{
    return nullptr;
}
void *LiGeometryElementDebug(void)
{
    return nullptr;
}
void *LiGeometryQueryDebug(void)
{
    return nullptr;
}
void *LiQueryResultDebug(void)
{
    return nullptr;
}
void *LiSubscriberDebug(void)
{
    return nullptr;
}

// The default state is one of the records counted. Before start-up and after termination there is
// no pool and the answer is 0.
LtNat32 RlGeometryStatesInUse(void)
{
    return g.states ? RlFreeListRecordsInUse(g.states) : 0;
}
