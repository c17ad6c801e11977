// The plug-in class: records holding a plug-in, its variable, its debug
// line and its archive form.
#include "sn_plug.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_kept.h"
#include "sn_notfy.h"
#include "sn_vars.h"

#include <cstring>
#include <iterator>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

// The plug-in module, there when it is linked in.
LI_EXPORT LtStatus RlPlugInReference(RlPlugIn *plugIn);
LI_EXPORT LtStatus LiPlugInDestroy(RlPlugIn *plugIn);

namespace
{

constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kAskOnly = 0x10000, kCallFlags = 0xF0000;
constexpr LtNat32 kClassNumber = 24, kTag = 0x170025, kFreeList = 0x170035;
constexpr LtNat32 kPlugInTag = 0x940001, kPlugInByPointer = 0x1940001;
constexpr LtNat32 kPlugInVariable = 0x1800001;

struct ClassState
{
    bool initialised = false;
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    LtNat32 count = 0;
};

ClassState &State()
{
    static ClassState state;
    return state;
}

void DropPlugIn(RlPlugIn *plugIn)
{
    if (plugIn)
        LiPlugInDestroy(plugIn);
}

LtStatus FreeRecord(RlPlugInRecord *r)
{
    if (!r)
        return 0;
    if (r->owning)
        DropPlugIn(r->plugIn);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    --State().count;
    LiFreeListDeallocate(State().records, r);
    return 0;
}

// ---- Slot callbacks -----------------------------------------------------

LtStatus Free(LtEntity, void *data, LtNat32)
{
    return FreeRecord(static_cast<RlPlugInRecord *>(data));
}

LtStatus SetVariable(LtEntity, void *, LtNat32, const LtData *)
{
    return 2;
}

LtStatus GetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    if ((code & ~kCallFlags) != kPlugInVariable)
        return 2;
    if (code & kAskOnly)
        return 0;
    auto *r = static_cast<RlPlugInRecord *>(data);
    if (!r || !out)
        return kBadArgument;
    *out = RlDataPointer(r->plugIn);
    return 0;
}

LtStatus Debug(void *data, LtNat32)
{
    auto *r = static_cast<RlPlugInRecord *>(data);
    RlSessionTrace(nullptr, "PlugIn: %p\n", r ? static_cast<void *>(r->plugIn) : nullptr);
    return 0;
}

// ---- Archive form ---------------------------------------------------------

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *r = n && n->body ? static_cast<RlPlugInRecord *>(n->body->privateData) : nullptr;
    if (!r)
        return kBadArgument;
    LtStatus status = RlArchiveWriterBeginElement(writer, kTag, attributes);
    status |= RlArchiveWriteByTagCode(kPlugInByPointer, writer, 0, 0, r->plugIn);
    return status | RlArchiveWriterEndElement(writer, kTag);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    RlArchiveValue *value = nullptr;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v && !value; v = v->next)
            if (v->record.code == static_cast<int32_t>(kPlugInTag) && v->record.value)
                value = &v->record;
    // The value keeps the reference it was read with (the element's values
    // or the reader's table of shared objects drop it); the record takes
    // one of its own.
    auto destroyValue = [&] {
        if (value && !(value->flags & (RlArchiveValue::kShared | RlArchiveValue::kFromReference))) {
            DropPlugIn(static_cast<RlPlugIn *>(value->value));
            *value = RlArchiveValue{};
        }
    };
    if (status & 2) {
        destroyValue();
        return status;
    }
    if (!value)
        return status | 2;
    RlPlugInRecord *r = RlPlugInRecordCreate(static_cast<RlPlugIn *>(value->value), 1);
    if (!r) {
        destroyValue();
        return kNoMemory;
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        FreeRecord(r);
        return status | given;
    }
    return status;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    FreeRecord(static_cast<RlPlugInRecord *>(record->value));
    record->value = nullptr;
}

LtStatus RegisterTag()
{
    if (RlArchiveTagFind(kTag))
        return 0;
    return RlArchiveUserTagRegister(kTag, "PlugInEntity", nullptr, TagEnd, TagWrite, TagFree, nullptr,
                                    RlKeptElementExchange<RlPlugInRecord>, nullptr)
               ? 0
               : kNoMemory;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

RlPlugInRecord *RlPlugInRecordCreate(RlPlugIn *plugIn, LtNat32 owning)
{
    ClassState &st = State();
    if (!st.initialised || !plugIn)
        return nullptr;
    auto *r = static_cast<RlPlugInRecord *>(LiFreeListAllocate(st.records));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    ++st.count;
    r->plugIn = plugIn;
    if (owning) {
        if ((RlPlugInReference(plugIn) & 2)) {
            r->plugIn = nullptr;
            FreeRecord(r);
            return nullptr;
        }
        r->owning = 1;
    }
    return r;
}

LtEntity RlPlugInEntityCreate(const char *name, void *plugIn, void *owning)
{
    ClassState &st = State();
    RlPlugInRecord *r = RlPlugInRecordCreate(static_cast<RlPlugIn *>(plugIn), owning ? 1 : 0);
    if (!r)
        return nullptr;
    LtEntity entity = RlEntityCreate(name, st.entityClass, r);
    if (!entity)
        FreeRecord(r);
    return entity;
}

LtStatus RlPlugInClassInitialise()
{
    ClassState &st = State();
    if (st.initialised)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free)},
        {RlClassSetVariable, Fn(SetVariable)},
        {RlClassGetVariable, Fn(GetVariable)},
        {RlClassDebug, Fn(Debug)},
    };
    _LtEntityClass *c = RlEntityClassMake("plug-in", kClassNumber, slots, std::size(slots), kTag, kFreeList,
                                          sizeof(RlPlugInRecord), &st.records);
    if (!c)
        return kNoMemory;
    st.entityClass = c;
    st.count = 0;
    st.initialised = true;
    return RegisterTag();
}

LtStatus RlPlugInClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    return RlEntityClassFind(kClassNumber) == st.entityClass ? LiFreeListPurge(st.records) : 0;
}

LtStatus RlPlugInClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    st.initialised = false;
    st.entityClass = nullptr;
    st.records = nullptr;
    return 0;
}

LtNat32 RlPlugInRecordCount()
{
    return State().count;
}
