// Scheme entities; see sn_schem.h.
#include "sn_schem.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_dir.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_store.h"
#include "sn_vars.h"

#include <iterator>
#include <new>

namespace
{

constexpr LtNat32 kDirectoryClass = 1, kSessionClass = 12, kSchemeClass = 21;
constexpr LtNat32 kSchemeTag = 0x17001F, kListTag = 0x17006D;
constexpr LtNat32 kFreeListId = 0x170032;
constexpr LtNat32 kFilterVariable = 0x150C001, kFilterGeneric = 0x19;
// Bits 16 to 19 of a variable code are masked off before it is compared, so 0x151C001 and
// 0x150C001 both reach the filter variable.
constexpr LtNat32 kCallBits = 0xF0000;
// Schemes are stored from entity-stream version 19 on.
constexpr LtNat32 kFirstStreamVersion = 19;
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kSourceGone = 0x20000022;
constexpr LtNat32 kPartlyMade = 0x40000001;

// Private data of a scheme entity. The record owns its list, which is null until the step after
// NewRecord fills it in, and in a copy of a record that had none. Its memory goes back to a free
// list without a destructor call, so the members have to stay plain pointers.
struct SchemeRecord
{
    RlEntityList *list;
    LcUnknownElement *element;
};

struct SchemeClass
{
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
};

SchemeClass *g_scheme = nullptr;
// The record free list outlives the class data: schemes destroyed after the
// class terminated (in a session or under the tree's root) give their
// records back until the registry destroys the list.
RlFreeList *g_records = nullptr;

SchemeRecord *RecordOf(void *data)
{
    return static_cast<SchemeRecord *>(data);
}

// The record takes the list over only when the allocation succeeds. On null the caller still owns
// the list, which is why Read and RlSchemeEntityCreate destroy it themselves on that path.
SchemeRecord *NewRecord(RlEntityList *list)
{
    auto *r = static_cast<SchemeRecord *>(LiFreeListAllocate(g_records));
    if (r)
        *r = SchemeRecord{list, nullptr};
    return r;
}

// Frees a record whose list is gone or was never made.
void ReleaseRecord(SchemeRecord *r)
{
    LiFreeListDeallocate(g_records, r);
}

// Destroys the list's entities and frees the record; 2 and the record kept
// while an entity survives.
LtStatus DestroyRecord(SchemeRecord *r, LtNat32 mode)
{
    // The list pointer is cleared only after the list reports success (bit 2 clear), so a refused
    // destruction can be tried again on the same record.
    if (r->list) {
        if (RlEntityListDestroy(r->list, mode) & 2)
            return 2;
        r->list = nullptr;
    }
    ReleaseRecord(r);
    return 0;
}

bool IsContainer(LtEntity entity)
{
    return RlEntityIsOfType(entity, kDirectoryClass) || RlEntityIsOfType(entity, kSchemeClass);
}

LtStatus Free(LtEntity, void *data, LtNat32 mode)
{
    return DestroyRecord(RecordOf(data), mode);
}

// The record is allocated before the list is copied, so a failed list copy has just an empty
// record to give back. *out is written on success alone.
LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    SchemeRecord *source = RecordOf(data);
    SchemeRecord *r = NewRecord(nullptr);
    if (!r)
        return kNoMemory;
    if (source->list && (RlEntityListCopy(source->list, flags, &r->list) & 2)) {
        ReleaseRecord(r);
        return kNoMemory;
    }
    *out = r;
    return 0;
}

int ChildOperation(LtEntity, void *data, LtEntity entity, LtEntity position, LtNat32 mode)
{
    return RlEntityListSetEntitySlot(RecordOf(data)->list, entity, position, mode);
}

int Children(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    *out = nullptr;
    return RlEntityListChildrenSlot(RecordOf(data)->list, static_cast<_LtEntityMask *>(filter), flags, out);
}

LtStatus SetVariable(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    if ((code & ~kCallBits) != kFilterVariable)
        return 2;
    if (!value || value->type != LtTypeGenericPtr) {
        RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                       value ? static_cast<unsigned>(value->type) : 0u,
                       static_cast<unsigned>(LtTypeGenericPtr), static_cast<unsigned>(code));
        return kBadArgument;
    }
    return RlEntityListSetFilter(RecordOf(data)->list, static_cast<_LtEntityMask *>(value->value.ptr));
}

LtStatus GetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    // The filter can be read under two codes, though SetVariable takes it under the first alone.
    // On failure *out stays untouched.
    const LtNat32 plain = code & ~kCallBits;
    if (plain != kFilterVariable && plain != kFilterGeneric)
        return 2;
    _LtEntityMask *filter = nullptr;
    if (LtStatus status = RlEntityListGetFilter(RecordOf(data)->list, &filter); status & 2)
        return status;
    *out = RlDataPointer(filter);
    return 0;
}

LtStatus Write(LtEntity, void *data, void *stream)
{
    // Version 0 passes without a comparison; otherwise 18 is refused with kBadArgument and 19
    // writes the list.
    const LtNat32 version = RlEntityArchiveVersion();
    if (version != 0 && version < kFirstStreamVersion)
        return kBadArgument;
    return RlEntityListWrite(RecordOf(data)->list, stream);
}

LtStatus Read(LtEntity, void *stream, void **data)
{
    RlEntityList *list = nullptr;
    if (LtStatus status = RlEntityListRead(stream, &list); status & 2)
        return status;
    SchemeRecord *r = NewRecord(list);
    if (!r) {
        RlEntityListDestroy(list, kPartlyMade);
        return kNoMemory;
    }
    *data = r;
    return 0;
}

LtStatus Debug(void *data, LtNat32 flags)
{
    return RlEntityListDebugPrint(RecordOf(data)->list, flags);
}

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    // The value here is the entity's node, not the record as in TagFree. The statuses are combined
    // instead of tested, so the element is closed even when an earlier step failed.
    auto *n = static_cast<RlEntityNode *>(value);
    if (!n || !n->body || !n->body->privateData)
        return kBadArgument;
    LtStatus status = RlArchiveWriterBeginElement(writer, kSchemeTag, attributes);
    status |= RlDirectoryListWriteElement(RecordOf(n->body->privateData)->list, writer);
    return status | RlArchiveWriterEndElement(writer, kSchemeTag);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    SchemeRecord *r = NewRecord(nullptr);
    if (!r)
        return kNoMemory;
    // The first list value found moves into the record, and blanking its slot in the ring keeps
    // the list from being held in two places. An element without a list is accepted: it returns 0
    // and hands back no value.
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v && !r->list; v = v->next)
            if (v->record.code == static_cast<int32_t>(kListTag) && v->record.value) {
                r->list = static_cast<RlEntityList *>(v->record.value);
                v->record = RlArchiveValue{};
            }
    if (!r->list) {
        ReleaseRecord(r);
        return 0;
    }
    if (RlArchiveElementReturnValue(element, r) != 0) {
        DestroyRecord(r, kPartlyMade);
        return 2;
    }
    return 0;
}

void TagFree(RlArchiveValue *record)
{
    if (record->value)
        DestroyRecord(RecordOf(record->value), kPartlyMade);
    record->value = nullptr;
}

} // namespace

// Walks the source one level deep and calls itself for each container child. A failure ends the
// walk with bit 2 set and leaves what was already bound in the target, so the caller has to
// destroy the target, as RlSchemeEntityCreate does.
LtStatus RlSchemeFill(LtEntity target, LtEntity source, _LtEntityMask *filter, int link)
{
    LtEntityRef children = nullptr;
    if (RlEntityGetChildren(source, filter, 0, &children) < 0)
        return kSourceGone;
    LtStatus status = 0;
    for (LtEntityRef c = children; c && !(status & 2); c = c->next) {
        LtEntity child = c->entity;
        if (IsContainer(child)) {
            LtEntity copy = RlEntityCopy(child, nullptr, 8);
            if (!copy) {
                status = kNoMemory;
                break;
            }
            // The copy is bound into the target before it is filled. If the deeper fill fails, the
            // copy already belongs to the target's tree and goes with it; only a copy that could
            // not be bound is destroyed here.
            status = RlEntitySetEntity(copy, target, nullptr, 0x20004);
            if (status & 2) {
                RlEntityDestroy(copy, kPartlyMade);
                break;
            }
            status = RlSchemeFill(copy, child, filter, link);
        } else if (link) {
            // The scheme holds a link to the entity, which stays where it is.
            LtEntity held = RlEntityCopy(child, RlEntityGetName(child), 1);
            if (!held) {
                status = kNoMemory;
                break;
            }
            status = RlEntitySetEntity(held, target, nullptr, 0x20004);
            if (status & 2)
                RlEntityDestroy(held, kPartlyMade);
        } else {
            // Without the link flag the child itself moves: 0x30000 adds bit 0x10000, leaving the
            // old container, to the binding bit 0x20000. The walk runs over a separate reference
            // list, so taking children out of the source does not break it.
            status = RlEntitySetEntity(child, target, nullptr, 0x30000);
        }
    }
    RlEntityRefListFree(children);
    return status;
}

LtEntity RlSchemeEntityCreate(const char *name, void *source, void *filter)
{
    if (!g_scheme)
        return nullptr;
    auto *mask = static_cast<_LtEntityMask *>(filter);
    RlEntityList *list = RlEntityListCreate(0, mask);
    if (!list)
        return nullptr;
    SchemeRecord *r = NewRecord(list);
    if (!r) {
        RlEntityListDestroy(list, kPartlyMade);
        return nullptr;
    }
    // Once the entity exists it owns the record, and destroying it runs Free. Failures before this
    // point have to give back the list or the record by hand; afterwards destroying the scheme is
    // enough.
    LtEntity scheme = RlEntityCreate(name, g_scheme->entityClass, r);
    if (!scheme) {
        DestroyRecord(r, kPartlyMade);
        return nullptr;
    }
    auto from = static_cast<LtEntity>(source);
    // No source, or a session as the source, gives an empty scheme that keeps the filter. A
    // container is walked by RlSchemeFill in link mode; any other entity is copied with flags 0,
    // and that copy becomes the single child.
    if (!from || RlEntityIsOfType(from, kSessionClass))
        return scheme;
    if (!IsContainer(from)) {
        LtEntity copy = RlEntityCopy(from, nullptr, 0);
        if (copy && !(RlEntitySetEntity(copy, scheme, nullptr, 0x40030000) & 2))
            return scheme;
        RlEntityDestroy(copy, kPartlyMade);
    } else if (!(RlSchemeFill(scheme, from, mask, 1) & 2)) {
        return scheme;
    }
    RlEntityDestroy(scheme, kPartlyMade);
    return nullptr;
}

LtStatus RlSchemeClassInitialise()
{
    if (g_scheme)
        return kBadArgument;
    auto *s = new (std::nothrow) SchemeClass;
    if (!s)
        return kNoMemory;
    static const RlClassSlot slots[] = {
        {RlClassFree, reinterpret_cast<LtFunc>(Free)},
        {RlClassCopy, reinterpret_cast<LtFunc>(Copy)},
        {RlClassChildOperation, reinterpret_cast<LtFunc>(ChildOperation)},
        {RlClassChildren, reinterpret_cast<LtFunc>(Children)},
        {RlClassSetVariable, reinterpret_cast<LtFunc>(SetVariable)},
        {RlClassGetVariable, reinterpret_cast<LtFunc>(GetVariable)},
        {RlClassWrite, reinterpret_cast<LtFunc>(Write)},
        {RlClassRead, reinterpret_cast<LtFunc>(Read)},
        {RlClassDebug, reinterpret_cast<LtFunc>(Debug)},
    };
    _LtEntityClass *c = RlEntityClassMake("scheme", kSchemeClass, slots, std::size(slots), kSchemeTag,
                                          kFreeListId, sizeof(SchemeRecord), &s->records);
    if (!c) {
        delete s;
        return kNoMemory;
    }
    s->entityClass = c;
    g_records = s->records;
    g_scheme = s;
    // The tag can still be registered from an earlier initialise, since terminate does not take it
    // out, so it is looked up first and registered only when absent.
    if (!RlArchiveTagFind(kSchemeTag) &&
        !RlArchiveUserTagRegister(kSchemeTag, "SchemeEntity", nullptr, TagEnd, TagWrite, TagFree, nullptr,
                                  nullptr, nullptr))
        return 2;
    return 0;
}

LtStatus RlSchemeClassStart()
{
    return g_scheme ? 0 : kBadArgument;
}

LtStatus RlSchemeClassPurge()
{
    return g_scheme ? LiFreeListPurge(g_scheme->records) : kBadArgument;
}

LtStatus RlSchemeClassTerminate()
{
    if (!g_scheme)
        return kBadArgument;
    // The record free list went to the class registry with attribute 32.
    delete g_scheme;
    g_scheme = nullptr;
    return 0;
}
