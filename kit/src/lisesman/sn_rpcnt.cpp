// The RPC-object class: records over the module's primitive, variables,
// update, and both stored forms, each of which needs the module to read.
#include "sn_rpcnt.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_kept.h"
#include "sn_notfy.h"
#include "sn_shade.h"
#include "sn_store.h"
#include "sn_vars.h"

#include <cstring>
#include <iterator>

// Implements an entity class whose record joins a shader description, a primitive made by a module
// callback, a prepared shader and an optional preview image. RlRpcObjectClassInitialise must run
// first, then RlRpcObjectClassStart with the module present; until then no primitive can be made,
// so creating, copying and reading fail. Creation, copying, the stream reader and the archive
// reader all build through MakeRecord, and FreeRecord takes a record apart. Both writers clear the
// shader's pointer to the primitive while storing and put it back afterwards. Class-wide data sits
// in one shared ClassState.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

// The primitive model and the interfaces module, there when linked in.
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive) __attribute__((weak));
LI_EXPORT LtShader LiPrimitiveGetInterface(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveSetInterface(LtPrimitive primitive, LtShader interface);

namespace
{

constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kWarning = 0x20000000;
// The free flags used here for descriptions and records that are dropped without passing through
// an entity's Free callback.
constexpr LtNat32 kPartlyMade = 0x40000001;
// The call flags sit above the variable or action number: 0x18040 is number 0x8040 with the
// ask-only flag, which asks whether a code is supported and changes nothing.
constexpr LtNat32 kAskOnly = 0x10000, kCallFlags = 0xF0000;
constexpr LtNat32 kClassNumber = 22, kTag = 0x170020, kFreeList = 0x170033;
constexpr LtNat32 kModule = 147, kMakeCall = 0x930001;
constexpr LtNat32 kRpcInterfaceClass = 0x8C0005;
constexpr LtNat32 kImageTag = 18, kImageByPointer = 0x1000012, kPreviewObject = 0x1000025;
// Entity streams hold the class from version 19 on, its preview from 20.
constexpr LtNat32 kFirstVersion = 19, kPreviewVersion = 20;
constexpr LtNat32 kPreview = 0x8040;
// The data object of entity bodies, whose version is the entity-stream one.
constexpr LtNat32 kBodyType = 0x170002;

typedef LtPrimitive (*MakeFunc)();

struct ClassState
{
    bool initialised = false;
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    // Filled by RlRpcObjectClassStart. The first makes a primitive, and its being non-null is also
    // the test for the module being there.
    LtFunc calls[3] = {};
    // Records now alive: NewRecord adds one, FreeRecord takes one away.
    LtNat32 count = 0;
};

ClassState &State()
{
    static ClassState state;
    return state;
}

// Null when there is no record or the description module is absent; SetPointerArg accepts that and
// answers 2.
LtShader ShaderOf(const RlRpcObjectRecord *r)
{
    return r && RlShaderDescGetShader ? RlShaderDescGetShader(r->description) : nullptr;
}

LtStatus SetPointerArg(LtShader shader, const char *name, void *pointer)
{
    if (!shader || !LiShaderSetArg)
        return 2;
    const LtData value = RlDataPointer(pointer);
    return LiShaderSetArg(shader, name, &value);
}

RlRpcObjectRecord *NewRecord(LtShaderDesc description)
{
    ClassState &st = State();
    if (!st.initialised)
        return nullptr;
    auto *r = static_cast<RlRpcObjectRecord *>(LiFreeListAllocate(st.records));
    if (!r)
        return nullptr;
    // Zeroing lets FreeRecord run on a record at any stage of its making, since it skips null
    // members.
    std::memset(r, 0, sizeof *r);
    r->description = description;
    ++st.count;
    return r;
}

// Releases what the record holds and then the record itself. Null is accepted. Just the
// description's destroy contributes to the status.
LtStatus FreeRecord(RlRpcObjectRecord *r, LtNat32 flags)
{
    if (!r)
        return 0;
    LtStatus status = 0;
    if (r->description && RlShaderDescDestroy)
        status |= RlShaderDescDestroy(r->description, flags);
    if (r->prepared && LiShaderDestroy)
        LiShaderDestroy(r->prepared);
    if (r->primitive && LiPrimitiveDestroy)
        LiPrimitiveDestroy(r->primitive);
    if (r->preview)
        LiImageDestroy(r->preview);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    --State().count;
    LiFreeListDeallocate(State().records, r);
    return status;
}

// A record over a description (freed with it on failure) and a new
// primitive.
LtStatus MakeRecord(LtShaderDesc description, LtImage preview, RlRpcObjectRecord **out)
{
    *out = nullptr;
    RlRpcObjectRecord *r = NewRecord(description);
    // MakeRecord takes over the description and the preview whether it succeeds or fails. Here no
    // record holds them yet, so they are destroyed one by one.
    if (!r) {
        if (RlShaderDescDestroy)
            RlShaderDescDestroy(description, kPartlyMade);
        if (preview)
            LiImageDestroy(preview);
        return kNoMemory;
    }
    // The preview is attached before the primitive is made, so that FreeRecord releases it too if
    // that step fails.
    r->preview = preview;
    if (LtStatus status = RlRpcObjectMakePrimitive(r); status & 2) {
        FreeRecord(r, kPartlyMade);
        return status;
    }
    *out = r;
    return 0;
}

// ---- Slot callbacks -----------------------------------------------------

LtStatus Free(LtEntity, void *data, LtNat32 flags)
{
    return FreeRecord(static_cast<RlRpcObjectRecord *>(data), flags);
}

// Copies the description and the preview but makes a new primitive through MakeRecord, so the two
// entities never share one.
LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    *out = nullptr;
    auto *source = static_cast<RlRpcObjectRecord *>(data);
    if (!source || !RlShaderDescCopy)
        return kBadArgument;
    LtShaderDesc description = nullptr;
    if (LtStatus status = RlShaderDescCopy(source->description, flags, &description); status & 2)
        return status;
    LtImage preview = RlImageDuplicate(source->preview);
    RlRpcObjectRecord *r = nullptr;
    // No clean-up is needed on failure: MakeRecord has already destroyed the description and the
    // preview.
    if (LtStatus status = MakeRecord(description, preview, &r); status & 2)
        return status;
    // The copy's shader must not keep a pointer in this argument, so it is set to null.
    SetPointerArg(ShaderOf(r), "rpc object", nullptr);
    *out = r;
    return 0;
}

LtStatus Update(LtEntity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RlRpcObjectRecord *>(data);
    if (result)
        *result = 1;
    if (!r || !result || !RlShaderDescPrepare)
        return kBadArgument;
    // The prepared shader is passed by address, so the description can fill in or replace it; the
    // record owns it and FreeRecord destroys it.
    LtStatus status = RlShaderDescPrepare(r->description, &r->prepared, result);
    // Done on each update because the prepared shader may be a different one from last time and
    // needs the primitive's pointer again.
    SetPointerArg(r->prepared, "primitive", r->primitive);
    *result = 4;
    return status;
}

LtStatus Action(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    auto *r = static_cast<RlRpcObjectRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // These three actions are answered here; the rest go to the description with their flag bits
    // still in place.
    if (plain == 0x8001 || plain == 0x1600001 || plain == 0x8010) {
        if (code & kAskOnly)
            return 0;
        if (code & 0x20000)
            return 2;
        // The preview needs the module's renderer; nothing is done here.
        return plain == 0x8010 ? 0 : 256;
    }
    if (!RlShaderDescAction)
        return 2;
    return RlShaderDescAction(entity, r ? r->description : nullptr, code, arguments);
}

LtStatus SetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlRpcObjectRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // Doubles as the test for a known code: 0 after the comparisons means the variable is not one
    // this class can set. Each variable has two numbers, a short one and one in the 0x1600000
    // range.
    LtNat32 expected = 0;
    if (plain == kPreview || plain == 0x1600003)
        expected = LtTypeGenericPtr;
    else if (plain == 0x8045 || plain == 0x1608005)
        expected = LtTypeNat32;
    else if (plain == 0x8046 || plain == 0x1608007)
        expected = LtTypeBitfield;
    if (!expected)
        return 2;
    // Asked before the record and the value are checked, since a query need not supply either.
    if (code & kAskOnly)
        return 0;
    if (!r)
        return kBadArgument;
    if (RlEntityVariableBadType(value, expected, plain))
        return kBadArgument;
    if (expected == LtTypeGenericPtr) {
        // Setting the image already held must not destroy it, or the record would keep a dead
        // pointer. A different image replaces the old one and belongs to the record from then on;
        // null just removes the preview.
        if (r->preview != value->value.ptr && r->preview)
            LiImageDestroy(r->preview);
        r->preview = static_cast<LtImage>(value->value.ptr);
        return 0;
    }
    // The index is cut to its low 16 bits, so 0x12345 arrives as 0x2345.
    if (expected == LtTypeNat32)
        return RlShaderDescSetIndex ? RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF)
                                    : 2;
    LtStatus status = RlShaderDescEdit ? RlShaderDescEdit(entity, r->description, value->value.n32) : 2;
    // An edit may leave the description with another shader, so the primitive is given the current
    // one again.
    if (!(status & 2) && r->primitive)
        status |= LiPrimitiveSetInterface(r->primitive, ShaderOf(r));
    return status;
}

LtStatus GetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlRpcObjectRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // This first switch just sorts out unknown codes, so that ask-only calls can be answered
    // without a record or an output. A new variable needs a case in both switches: if it is added
    // here alone, the second one answers it with the preview pointer.
    switch (plain) {
    case 0x41:
    case 0x1600004:
    case 0x47:
    case 0x1600006:
    case 0x4E:
    case 0x1600008:
    case 0x4F:
    case 0x1600009:
    case kPreview:
    case 0x1600003:
    case 0x8045:
    case 0x1608005:
    case 0x8046:
    case 0x1608007:
        break;
    default:
        return 2;
    }
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    switch (plain) {
    case 0x41:
    case 0x1600004:
        *out = LtData{};
        out->type = LtTypeShader;
        // Null until an update has prepared a shader.
        out->value.ptr = r->prepared;
        return 0;
    case 0x47:
    case 0x1600006:
        *out = RlDataNat32(RlShaderDescGetClass ? RlShaderDescGetClass(r->description) : 0, LtTypeBitfield);
        return 0;
    case 0x4E:
    case 0x1600008:
        *out = RlDataPointer(r->primitive);
        return 0;
    case 0x4F:
    case 0x1600009:
        *out = RlDataNat32(kRpcInterfaceClass, LtTypeBitfield);
        return 0;
    case 0x8045:
    case 0x1608005:
        *out = RlDataNat32(RlShaderDescGetIndex ? RlShaderDescGetIndex(r->description) : 0);
        return 0;
    case 0x8046:
    case 0x1608007:
        *out = RlDataNat32(RlShaderDescEditState ? RlShaderDescEditState(r->description) : 0, LtTypeBitfield);
        return 0;
    default:
        *out = RlDataPointer(r->preview);
        return 0;
    }
}

LtStatus Debug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlRpcObjectRecord *>(data);
    if (!r)
        return kBadArgument;
    return RlShaderDescDebugPrint ? RlShaderDescDebugPrint(r->description, flags) : 0;
}

LtStatus Write(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlRpcObjectRecord *>(data);
    if (!r || !RlArchiveWriteVersionInRange(kFirstVersion, 0) || !RlShaderDescWrite)
        return kBadArgument;
    // The primitive is the reader's to make: it is not stored.
    LtShader shader = ShaderOf(r);
    SetPointerArg(shader, "primitive", nullptr);
    LtStatus status = RlShaderDescWrite(r->description, stream);
    // Restored whatever the write returned, since the live entity goes on using the primitive.
    SetPointerArg(shader, "primitive", r->primitive);
    // Older target versions have no place for a preview, so it is left out; Read applies the same
    // limit to the version it finds.
    if (RlArchiveWriteVersionInRange(kPreviewVersion, 0))
        status |= LiDataObjectWrite(kPreviewObject, &r->preview, static_cast<RlObjectStream *>(stream));
    return status;
}

LtStatus Read(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    // Refused before anything is taken from the stream, because the record could not get its
    // primitive.
    if (!State().calls[0])
        return kBadArgument;
    if (!RlShaderDescRead)
        return 2;
    LtShaderDesc description = nullptr;
    LtStatus status = RlShaderDescRead(entity, stream, &description);
    if (status & 2)
        return status;
    if (!description)
        return 2;
    LtImage preview = nullptr;
    // With a body version of 19 no preview follows and the pointer stays null; from 20 on it must
    // be read to keep the stream position right.
    if (LiDataObjectGetVersion(static_cast<RlObjectStream *>(stream), kBodyType) >= kPreviewVersion) {
        status |= LiDataObjectRead(kPreviewObject, &preview, static_cast<RlObjectStream *>(stream));
        // No record exists yet, so the description is still this function's to destroy.
        if (status & 2) {
            RlShaderDescDestroy(description, kPartlyMade);
            return status;
        }
    }
    RlRpcObjectRecord *r = nullptr;
    if (LtStatus made = MakeRecord(description, preview, &r); made & 2)
        return made;
    *data = r;
    // The skipped-object bit is dropped from the answer; other non-failure bits pass through.
    return status & ~LtNat32(kObjectSkipped);
}

// ---- Archive form ---------------------------------------------------------

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    // The value is an entity node with the record as its private data, whereas TagEnd hands back a
    // bare record.
    auto *n = static_cast<RlEntityNode *>(value);
    auto *r = n && n->body ? static_cast<RlRpcObjectRecord *>(n->body->privateData) : nullptr;
    if (!r)
        return kBadArgument;
    LtStatus status = RlArchiveWriterBeginElement(writer, kTag, attributes);
    // The preview is optional and comes first; TagEnd sorts values by code and so does not depend
    // on this order.
    if (r->preview)
        status |= RlArchiveWriteByTagCode(kImageByPointer, writer, 0, 0, r->preview);
    LtShader shader = ShaderOf(r);
    SetPointerArg(shader, "primitive", nullptr);
    status |= RlArchiveWriteByTagCode(kRlShaderDescTag, writer, 0, 0, r->description);
    SetPointerArg(shader, "primitive", r->primitive);
    return status | RlArchiveWriterEndElement(writer, kTag);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    // Without the module's callback the element's values are left in place for the element to deal
    // with.
    if (!State().calls[0])
        return kBadArgument;
    LtStatus answer = 0;
    LtImage image = nullptr;
    LtShaderDesc description = nullptr;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            RlArchiveValue &value = v->record;
            // The first image wins; further ones stay in the ring.
            if (value.code == static_cast<int32_t>(kImageTag) && !image) {
                image = RlArchiveImageTake(value);
            } else if (value.code == static_cast<int32_t>(kRlShaderDescTag) && value.value) {
                // With two descriptions the first is kept, the second stays in the ring, and the
                // answer is 0x20000000. That lacks the value-2 bit, so the record is still made.
                if (description) {
                    answer |= kWarning;
                    continue;
                }
                description = static_cast<LtShaderDesc>(value.value);
                // Blanking the value moves ownership here; otherwise the description would still
                // be listed among the element's values as well.
                value = RlArchiveValue{};
            }
        }
    // A preview alone cannot make a record, so an image already taken is destroyed and the answer
    // is a failure.
    if (!description) {
        if (image)
            LiImageDestroy(image);
        return answer | 2;
    }
    RlRpcObjectRecord *r = nullptr;
    if (LtStatus made = MakeRecord(description, image, &r); made & 2)
        return made;
    // Any nonzero answer counts as a refusal here, not just the value-2 bit, because the record
    // then still belongs to this function.
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        FreeRecord(r, kPartlyMade);
        return answer | given;
    }
    return answer;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    FreeRecord(static_cast<RlRpcObjectRecord *>(record->value), kPartlyMade);
    // Cleared so that a second call finds null, which FreeRecord ignores.
    record->value = nullptr;
}

LtStatus RegisterTag()
{
    // RlRpcObjectClassTerminate leaves the tag registered, so a later initialise finds it here and
    // succeeds.
    if (RlArchiveTagFind(kTag))
        return 0;
    return RlArchiveUserTagRegister(kTag, "RPCObjectEntity", nullptr, TagEnd, TagWrite, TagFree, nullptr,
                                    RlKeptElementExchange<RlRpcObjectRecord>, nullptr)
               ? 0
               : kNoMemory;
}

// The cast hides the real signature from the compiler, so each callback in the slot table must
// match by hand what its slot is called with.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

LtEntity RlRpcObjectEntityCreate(const char *name, LtShader shader)
{
    ClassState &st = State();
    if (!st.initialised || !st.calls[0] || !shader || !RlShaderDescCreate)
        return nullptr;
    // The entity works on its own duplicate; the caller keeps the shader it passed in.
    LtShader own = RlShaderDuplicate(shader);
    if (!own)
        return nullptr;
    LtShaderDesc description = RlShaderDescCreate(own, 0);
    // Without a description nothing holds the duplicate, so it is destroyed here. Once one exists,
    // the failure paths below release the description instead.
    if (!description) {
        if (LiShaderDestroy)
            LiShaderDestroy(own);
        return nullptr;
    }
    RlRpcObjectRecord *r = nullptr;
    if (MakeRecord(description, nullptr, &r) & 2)
        return nullptr;
    LtEntity entity = RlEntityCreate(name, st.entityClass, r);
    // No entity took the record, so it is freed here together with its description and primitive.
    if (!entity)
        FreeRecord(r, kPartlyMade);
    return entity;
}

// Makes a new primitive and puts it in place of the record's current one, if any. The old
// primitive is destroyed after the new one has accepted the interface, so a failure leaves the
// record as it was.
LtStatus RlRpcObjectMakePrimitive(RlRpcObjectRecord *r)
{
    ClassState &st = State();
    if (!r || !st.calls[0])
        return kBadArgument;
    LtPrimitive primitive = reinterpret_cast<MakeFunc>(st.calls[0])();
    if (!primitive)
        return kNoMemory;
    // The module's own interface shader gives way to the description's.
    if (LiShaderDestroy)
        if (LtShader made = LiPrimitiveGetInterface(primitive); made && made != ShaderOf(r))
            LiShaderDestroy(made);
    LtStatus status = LiPrimitiveSetInterface(primitive, ShaderOf(r));
    if (status & 2) {
        if (LiPrimitiveDestroy)
            LiPrimitiveDestroy(primitive);
        return status;
    }
    if (r->primitive && LiPrimitiveDestroy)
        LiPrimitiveDestroy(r->primitive);
    r->primitive = primitive;
    // Completes the link in the other direction: the primitive uses the description's shader, and
    // the shader points back at the primitive. This is the argument both writers clear for a
    // while.
    SetPointerArg(ShaderOf(r), "primitive", primitive);
    return 0;
}

LtStatus RlRpcObjectClassInitialise()
{
    ClassState &st = State();
    if (st.initialised)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free)},
        {RlClassCopy, Fn(Copy)},
        {RlClassAction, Fn(Action)},
        {RlClassSetVariable, Fn(SetVariable)},
        {RlClassGetVariable, Fn(GetVariable)},
        {RlClassUpdate, Fn(Update)},
        {RlClassWrite, Fn(Write)},
        {RlClassRead, Fn(Read)},
        {RlClassDebug, Fn(Debug)},
    };
    // The call also sets up the free list from the record size and stores it in the shared state,
    // where NewRecord takes its records from.
    _LtEntityClass *c = RlEntityClassMake("rpc-object", kClassNumber, slots, std::size(slots), kTag,
                                          kFreeList, sizeof(RlRpcObjectRecord), &st.records);
    if (!c)
        return kNoMemory;
    // It answers common variable 0x4E with its primitive.
    const LtData flags = RlDataNat32(8);
    RlEntityClassSetAttribute(c, 3, &flags);
    st.entityClass = c;
    std::memset(st.calls, 0, sizeof st.calls);
    st.count = 0;
    // NewRecord and RlRpcObjectEntityCreate refuse to work before this is set.
    st.initialised = true;
    return RegisterTag();
}

LtStatus RlRpcObjectClassStart()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // Nonzero means the module is not there. The stored callbacks are dropped so that nothing
    // calls into it; a later start fetches them again.
    if (LiModuleIsInitialised(kModule, 0) != 0) {
        std::memset(st.calls, 0, sizeof st.calls);
        return 0;
    }
    // Callbacks already held are kept, so repeated starts do no harm. The three codes are 0x930001
    // to 0x930003.
    if (!st.calls[0])
        for (LtNat32 i = 0; i < 3; ++i)
            st.calls[i] = LiCallBackGet(kMakeCall + i);
    return 0;
}

LtStatus RlRpcObjectClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // Purges just while this class is still the one registered under its number; otherwise the
    // free list is left alone and the answer is 0.
    return RlEntityClassFind(kClassNumber) == st.entityClass ? LiFreeListPurge(st.records) : 0;
}

LtStatus RlRpcObjectClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // From here on entities can no longer be created until the class is initialised again. The
    // record count is kept and goes back to 0 at that point.
    st.initialised = false;
    st.entityClass = nullptr;
    st.records = nullptr;
    std::memset(st.calls, 0, sizeof st.calls);
    return 0;
}

// Can be asked at any time, even before initialisation, when it is 0.
LtNat32 RlRpcObjectRecordCount()
{
    return State().count;
}
