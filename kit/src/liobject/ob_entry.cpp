// Entry of the object module (module 112): its per-context state and
// controls, the callbacks it hands out, and the back-end operations
// through which the IO manager opens, writes, reads and closes object
// streams on behalf of LiObjectOpen, LiObjectWrite, LiObjectRead and their
// companions.
#include "ss_vmstb.h"
#include "LcTagIntShader.h"
#include "liiomgr.h"
#include "ob_vars.h"
#include "ss_entry.h"

#include <cstring>
#include <new>

namespace
{

constexpr LtNat32 kModule = 112;

RlObjectModuleState *Context()
{
    return static_cast<RlObjectModuleState *>(LiContext(kModule));
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// --- Back ends -------------------------------------------------------------

RlObjectStream *Find(void *handle)
{
    RlObjectModuleState &st = RlObjectState();
    auto it = st.handles.find(handle);
    return it == st.handles.end() ? nullptr : it->second;
}

void Forget(void *handle)
{
    RlObjectState().handles.erase(handle);
}

LtStatus Open(void *handle, LtNat32 flags)
{
    if (!handle)
        return 2;
    RlObjectStream *s = RlObjectStreamCreate(flags & 0xF);
    if (!s)
        return 2;
    RlObjectStreamSetCaller(s, handle);
    if ((flags & 0xF) == kObjectStreamRead) {
        LtStatus status = RlObjectStreamHeader(s);
        if (status != 0) {
            RlObjectStreamDestroy(s);
            return status;
        }
    }
    // A handle opened again replaces its earlier stream.
    if (RlObjectStream *old = Find(handle))
        RlObjectStreamDestroy(old);
    RlObjectState().handles[handle] = s;
    return 0;
}

LtStatus Close(void *handle)
{
    RlObjectStream *s = Find(handle);
    if (!s)
        return 2;
    LtStatus status = 0;
    if (s->writing)
        status = RlObjectStreamWriteEnd(s);
    else if (!s->endSeen)
        status = RlObjectStreamSkipToEnd(s) & ~kObjectSkipped;
    Forget(handle);
    RlObjectStreamClose(s, true);
    return status;
}

// How an object record of a kind is written: the data object code and
// where the object lies.
struct Coded
{
    LtNat32 code;
    void *object;
};

bool Inline(LtNat32 kind)
{
    return (kind >= 1 && kind <= 5) || kind == 8 || (kind >= 10 && kind <= 21);
}

Coded Code(LtObject *record)
{
    LtNat32 kind = record->kind & 0xFFFFFF;
    switch (kind) {
    case 3:
        return {2, &record->value};
    case 6:
    case 7:
        return {kind, &record->value.ptr};
    case 30:
    case 31:
    case 32:
    case 33:
    case 36:
    case 37:
    case 0xF0001:
        return {kind | kObjectPointer, &record->value.ptr};
    default:
        break;
    }
    if (Inline(kind) || kind == 9)
        return {kind, &record->value};
    if (record->byPointer)
        return {kind | kObjectPointer, &record->value.ptr};
    return {kind, record->value.ptr};
}

LtStatus Write(void *handle, const LtObject *object)
{
    RlObjectStream *s = Find(handle);
    if (!s || !object)
        return 2;
    LtNat32 kind = object->kind & 0xFFFFFF;
    RlObjectType *t = RlObjectTypeFind(kind);
    if (!t)
        return 2;
    LtObject record = *object;
    if (kind == 9)
        record.value.n32 = 0;
    Coded coded = Code(&record);
    if (t->preWrite)
        reinterpret_cast<void (*)(void *)>(t->preWrite)(coded.object);
    return LiDataObjectWrite(coded.code, coded.object, s);
}

// Puts an object read into the record: values of the inline kinds are
// copied into the record and their memory freed; everything else is handed
// over as a pointer.
void Unpack(LtNat32 code, void *object, RlObjectStream *s, LtObject *record)
{
    LtNat32 kind = code & 0xFFFFFF;
    RlObjectType *t = RlObjectTypeFind(code);
    std::memset(record, 0, sizeof *record);
    record->kind = kind;
    if (kind == 9)
        s->endSeen = true;
    bool pointer = code & kObjectPointer;
    if (!pointer && t && t->declaredSize && object && (Inline(kind) || kind == 9)) {
        std::memcpy(record->value.bytes, object,
                    std::min<size_t>(t->declaredSize, sizeof record->value.bytes));
        if (t->deallocator)
            t->deallocator(object);
        object = nullptr;
    } else {
        record->value.ptr = object;
        record->byPointer = pointer;
    }
    if (t && t->readDone)
        reinterpret_cast<void (*)(void *)>(t->readDone)(record->value.ptr ? record->value.ptr
                                                                          : &record->value);
}

// Settles what a read of one kind made. Its callers take a value of an
// inline kind by value and never free it; one the stream stored shared
// (none of the kit's writers does) comes in a block of its own, whose value
// goes into the record when the read succeeded. The block is then freed
// and the ids it was filed under marked failed, so nothing further on can
// reach it, unless it is an earlier object met again (whose first reader
// holds it). A block whose deferred body is still to come is freed too and
// taken off the deferred list, and the read refused. Anything else, also
// after a failure (a ring, which its reader takes apart), is handed over as
// by Read, for the caller to free.
LtStatus Settle(LtNat32 code, void *object, RlObjectStream *s, LtObject *record, LtStatus status)
{
    const LtNat32 kind = code & 0xFFFFFF;
    RlObjectType *t = RlObjectTypeFind(code);
    if (!object || !t || !(code & kObjectPointer) || !(Inline(kind) || kind == 9)) {
        if (object || status == 0)
            Unpack(code, object, s, record);
        return status;
    }
    const bool made = !t->lastKnown;
    if (made && !RlObjectStreamForget(s, t, object)) {
        // Its body was put off to later in the stream: there is no value to
        // give, and nothing else holds the block any more.
        if (t->deallocator)
            t->deallocator(object);
        return status | 2;
    }
    if (status == 0) {
        std::memset(record, 0, sizeof *record);
        record->kind = kind;
        std::memcpy(record->value.bytes, object,
                    std::min<size_t>(t->declaredSize, sizeof record->value.bytes));
        if (kind == 9)
            s->endSeen = true;
        if (t->readDone)
            reinterpret_cast<void (*)(void *)>(t->readDone)(&record->value);
    }
    if (made && t->deallocator)
        t->deallocator(object);
    return status;
}

// A text stored shared comes from its reader as the text itself, which the
// caller takes and frees as a text stored plainly. The ids it was filed
// under are marked failed, so a later mention of it reads as a failure
// instead of handing out a text the caller may have freed. The code given
// back names a plain text.
LtNat32 HandOverSharedText(LtNat32 code, void *object, RlObjectStream *s)
{
    const LtNat32 kind = code & 0xFFFFFF;
    if (!object || !(code & kObjectPointer) || (kind != 6 && kind != 7))
        return code;
    if (RlObjectType *t = RlObjectTypeFind(code))
        RlObjectStreamForget(s, t, object);
    return code & ~kObjectPointer;
}

LtStatus Read(void *handle, LtObject *record)
{
    RlObjectStream *s = Find(handle);
    if (!s || !record)
        return 2;
    LtNat32 code = 0;
    void *object = nullptr;
    LtStatus status;
    // Objects of types this side does not know are passed over.
    do {
        object = nullptr;
        status = LiDataObjectReadAny(&code, &object, s);
    } while (status == kObjectSkipped);
    code = HandOverSharedText(code, object, s);
    if (status & 2) {
        // An object its reader made before the stream failed (a damaged
        // checksum after it) is handed over, for the caller to free.
        if (object)
            Unpack(code, object, s, record);
        return status;
    }
    Unpack(code, object, s, record);
    return status;
}

LtStatus ReadSpecific(void *handle, LtNat32 kind, LtObject *record)
{
    RlObjectStream *s = Find(handle);
    if (!s || !record)
        return 2;
    // A stream that ends, or is damaged, where the next object's type
    // should be fails the read as a read of any kind does; an object of
    // another kind next is no damage and stays there.
    LtNat32 next = 0;
    if (RlObjectStreamNextType(&next, s) != 0) {
        s->readStatus |= 2;
        return 2;
    }
    if ((next & 0xFFFFFF) != (kind & 0xFFFFFF))
        return 2;
    LtNat32 code = 0;
    void *object = nullptr;
    const LtStatus status = LiDataObjectReadAny(&code, &object, s);
    return Settle(HandOverSharedText(code, object, s), object, s, record, status);
}

LtStatus NextType(void *handle, LtNat32 *kind)
{
    RlObjectStream *s = Find(handle);
    if (!s || !kind)
        return 2;
    return RlObjectStreamNextType(kind, s);
}

LtStatus StoredCount(void *handle, LtNat32 *count)
{
    if (!Find(handle))
        return 2;
    if (count)
        *count = 0;
    return 256;
}

LtNat32 GetVersion(void *handle, LtNat32 code)
{
    RlObjectStream *s = Find(handle);
    return s ? LiDataObjectGetVersion(s, code) : 0;
}

LtStatus SetVersion(LtNat32 code, LtNat32 version)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    t->version = version;
    return 0;
}

LtStatus SetFunc(LtNat32 code, LtNat32 which, LtFunc function)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return 2;
    switch (which) {
    case 1:
        if (!function)
            return 2;
        t->simpleWrite = reinterpret_cast<RlObjectSimpleWriteFunc>(function);
        return 0;
    case 2:
        if (!function)
            return 2;
        t->simpleRead = reinterpret_cast<RlObjectSimpleReadFunc>(function);
        return 0;
    case 3:
        t->allocator = reinterpret_cast<RlObjectAllocatorFunc>(function);
        return 0;
    case 4:
        t->deallocator = reinterpret_cast<RlObjectDeallocatorFunc>(function);
        return 0;
    case 5:
        t->reference = reinterpret_cast<RlObjectReferenceFunc>(function);
        return 0;
    case 6:
        t->readDone = function;
        return 0;
    case 7:
        t->preWrite = function;
        return 0;
    default:
        return 2;
    }
}

LtFunc GetFunc(LtNat32 code, LtNat32 which)
{
    RlObjectType *t = RlObjectTypeFind(code);
    if (!t)
        return nullptr;
    switch (which) {
    case 1:
        return Fn(t->simpleWrite);
    case 2:
        return Fn(t->simpleRead);
    case 3:
        return Fn(t->allocator);
    case 4:
        return Fn(t->deallocator);
    case 5:
        return Fn(t->reference);
    case 6:
        return t->readDone;
    case 7:
        return t->preWrite;
    default:
        return nullptr;
    }
}

LtStatus Declare(LtNat32 code, LtNat32 version, LtFunc write, LtFunc read, LtFunc allocate, LtFunc deallocate)
{
    if (!write || !read)
        return 2;
    LtStatus status = RlObjectTypeDeclare(code & 0xFFFFFF, version, 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (!RlObjectTypeFind(code))
        return status | 2;
    SetFunc(code, 1, write);
    SetFunc(code, 2, read);
    if (allocate) {
        SetFunc(code, 3, allocate);
        // Objects the create function makes are made before their bodies
        // are read, and their read function fills them: the type needs a
        // size so that the stream allocates first, which also files the
        // object's id before its body names it again (rings of objects).
        RlObjectType *t = RlObjectTypeFind(code);
        if (t->declaredSize == 0)
            t->declaredSize = sizeof(void *);
    }
    if (deallocate)
        SetFunc(code, 4, deallocate);
    return status;
}

LtStatus ReadStatus(void *handle)
{
    RlObjectStream *s = Find(handle);
    return s ? RlObjectStreamReadStatus(s) : 2;
}

LtStatus ImageCodecSet(LtNat32 version, LtImageEncodeFunc encoder, LtImageDecodeFunc decoder)
{
    RlObjectModuleState &st = RlObjectState();
    if (!st.imageTable)
        return 6;
    for (const RlObjectImageCodec &c : st.imageCodecs)
        if (c.version == version)
            return 2;
    st.imageCodecs.push_back({version, Fn(encoder), Fn(decoder)});
    return 0;
}

LtStatus ImageCodecGet(LtNat32 version, LtImageEncodeFunc *encoder, LtImageDecodeFunc *decoder)
{
    LtFunc encode = nullptr, decode = nullptr;
    LtStatus status = RlObjectImageCodecGet(version, &encode, &decode);
    if (encoder)
        *encoder = reinterpret_cast<LtImageEncodeFunc>(encode);
    if (decoder)
        *decoder = reinterpret_cast<LtImageDecodeFunc>(decode);
    return status;
}

LtStatus SideSetPermute(RlObjectStream *s, LtNat32 on)
{
    return RlObjectStreamSetPermute(s, on != 0);
}

// --- Controls --------------------------------------------------------------

bool UnknownShaderAvailable()
{
    return LiShaderPrototypeFindFromName && LiShaderPrototypeFindFromName(0x50001, "unknown");
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlObjectModuleState *st = Context();
    if (!st || !value)
        return 0x20000012;
    switch (code) {
    case 0x700001:
        st->propertyList = static_cast<const LtNat32 *>(value->value.ptr);
        return 0;
    case 0x700002:
        st->propertyCount = value->value.n32;
        return 0;
    case 0x700004:
        st->imageCodec = value->value.n32;
        return 0;
    case 0x700005:
        st->geometryCodec = value->value.n32;
        return 0;
    case 0x700006:
        st->tolerance = value->value.d;
        return 0;
    case 0x700007:
        st->control7 = value->value.n32;
        return 0;
    case 0x700008:
        st->shareOff = value->value.n32 != 0;
        return 0;
    case 0x700009:
        if (value->value.n32 && !UnknownShaderAvailable()) {
            st->substituteUnknown = false;
            return 256;
        }
        st->substituteUnknown = value->value.n32 != 0;
        return 0;
    case 0x70000A:
        st->shaderBits = value->value.n32;
        return 0;
    default:
        return 2;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlObjectModuleState *st = Context();
    if (!st || !value)
        return 0x20000012;
    LtData answer{};
    switch (code) {
    case 0x700001:
        answer.type = LtTypeGenericPtr;
        answer.value.ptr = const_cast<LtNat32 *>(st->propertyList);
        break;
    case 0x700002:
        answer.type = LtTypeNat32;
        answer.value.n32 = st->propertyCount;
        break;
    case 0x700004:
        answer.type = LtTypeEnum;
        answer.value.n32 = st->imageCodec;
        break;
    case 0x700005:
        answer.type = LtTypeEnum;
        answer.value.n32 = st->geometryCodec;
        break;
    case 0x700006:
        answer.type = LtTypeFloat;
        answer.value.d = st->tolerance;
        break;
    case 0x700007:
        answer.type = LtTypeNat32;
        answer.value.n32 = st->control7;
        break;
    case 0x700008:
        answer.type = LtTypeBoolean;
        answer.value.n32 = st->shareOff;
        break;
    case 0x700009:
        answer.type = LtTypeBoolean;
        answer.value.n32 = st->substituteUnknown;
        break;
    case 0x70000A:
        answer.type = LtTypeBitfield;
        answer.value.n32 = st->shaderBits;
        break;
    default:
        return 2;
    }
    *value = answer;
    return 0;
}

// --- Callbacks -------------------------------------------------------------

LtFunc Handed(LtNat32 code)
{
    switch (code) {
    case 0x700001:
    case 0x700002:
    case 0x700003:
        return RlObjectCallBackGet(code);
    case 0x700004:
    case 0x70040C:
        return Fn(LiDataObjectWrite);
    case 0x700005:
    case 0x70040B:
        return Fn(LiDataObjectRead);
    case 0x70040A:
        return Fn(LiDataObjectReadAny);
    case 0x70000A:
    case 0x700404:
        return Fn(LiDataObjectDeallocateArray);
    case 0x70000B:
        return Fn(LiObjectResetPointerTable);
    case 0x70000C:
    case 0x700409:
        return Fn(LiDataObjectWriteBytes);
    case 0x70000D:
    case 0x700408:
        return Fn(LiDataObjectReadBytes);
    case 0x70000E:
    case 0x700407:
        return Fn(LiDataObjectCompress);
    case 0x70000F:
    case 0x700406:
        return Fn(LiDataObjectDecompress);
    case 0x700014:
        return Fn(SideSetPermute);
    case 0x700015:
        return Fn(RlObjectStreamCreateSide);
    case 0x700016:
        return Fn(RlObjectStreamCloseSide);
    case 0x700017:
        return Fn(RlObjectStreamLength);
    case 0x700018:
        return Fn(RlObjectStreamBuffer);
    case 0x70001A:
        return Fn(LiDataObjectGetVersion);
    case 0x700010:
    case 0x700011:
    case 0x700012:
    case 0x700013:
        return RlObjectMeshCodecFunction(code);
    case 0x700400:
        return Fn(LiGeometryCodecGetCallBack);
    case 0x700401:
        return Fn(LiGeometryCodecSetCallBack);
    case 0x70040E:
        return Fn(LiObjectGetFlags);
    case 0x70040F:
        return Fn(LiObjectSetFlags);
    case 0x700415:
        return Fn(LiObjectGetCallBack);
    case 0x700416:
        return Fn(LiObjectSetCallBack);
    // Back ends of the IO manager.
    case 0x70041D:
        return Fn(Open);
    case 0x70041C:
        return Fn(Close);
    case 0x700007:
        return Fn(Write);
    case 0x700008:
        return Fn(Read);
    case 0x700418:
        return Fn(ReadSpecific);
    case 0x700419:
        return Fn(NextType);
    case 0x70001B:
        return Fn(StoredCount);
    case 0x700019:
        return Fn(GetVersion);
    case 0x700413:
        return Fn(SetVersion);
    case 0x700006:
        return Fn(Declare);
    case 0x700009:
        return Fn(SetFunc);
    case 0x700410:
        return Fn(GetFunc);
    case 0x700417:
        return Fn(ReadStatus);
    case 0x700403:
        return Fn(ImageCodecSet);
    case 0x700402:
        return Fn(ImageCodecGet);
    default:
        return nullptr;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (!value)
        return 0x20000012;
    if (set) {
        if (code >= 0x700001 && code <= 0x700003)
            return RlObjectCallBackSet(code, *value);
        return code >= 0x700004 && code <= 0x70001A ? 0x20000012 : 2;
    }
    *value = Handed(code);
    return *value ? 0 : 2;
}

// --- Lifecycle -------------------------------------------------------------

LtStatus CopyState(void *record, void **copy)
{
    auto *from = static_cast<RlObjectModuleState *>(record);
    auto *c = new (std::nothrow) RlObjectModuleState(*from);
    if (!c)
        return 0x20000006;
    // Open streams belong to the context that opened them.
    c->handles.clear();
    c->firstOpen = nullptr;
    c->openStreams = 0;
    if (from->propertyList == from->propertyIds)
        c->propertyList = c->propertyIds;
    *copy = c;
    return 0;
}

LtStatus FreeState(void *record)
{
    auto *st = static_cast<RlObjectModuleState *>(record);
    for (auto &[handle, stream] : st->handles)
        RlObjectStreamDestroy(stream);
    st->handles.clear();
    delete st;
    return 0;
}

LtStatus Initialise()
{
    if (Context())
        return 0x20000012;
    auto *st = new (std::nothrow) RlObjectModuleState;
    if (!st)
        return 0x20000006;
    LtStatus status = LiContextRegister(kModule, st, CopyState, FreeState, nullptr);
    if (status & 2) {
        delete st;
        return status;
    }
    st->emissionCreate = LiCallBackGet(0x4C000B);
    st->emissionEnquire = LiCallBackGet(0x4C0012);
    RlObjectRegistryInitialise();
    st->imageTable = true;
    status |= RlObjectMeshCodecRegister();
    st->substituteUnknown = false;
    return status;
}

LtStatus Terminate()
{
    RlObjectModuleState *st = Context();
    if (!st)
        return 0;
    for (auto &[handle, stream] : st->handles)
        RlObjectStreamDestroy(stream);
    st->handles.clear();
    RlObjectRegistryTerminate();
    LtStatus status = LiContextUnregister(kModule);
    delete st;
    return status;
}

// --- Interpreter -------------------------------------------------------------

// The module's interpreter table, in the kit's stub convention
// (ss_vmstb.h). Only the word query of the object flags and decompression
// between two spans of the program's arena are callable; the other names
// stay known but their stubs answer 0x20000012: the entry function
// installs modules, the codec and object callbacks are callback slots,
// setting flags and pointer tables changes the process's object streams,
// object streams and arrays are host objects without handle keys, and
// compression and the journal object hand out host memory.
constexpr RlVmTableRow kStubs[] = {
    {"LiDataObjectCompress", nullptr},
    {"LiDataObjectDeallocateArray", nullptr},
    {"LiDataObjectDecompress", RL_VM_STUB(LiDataObjectDecompress, rlvm::RWord, rlvm::A<const uint8_t, 1>,
                                          rlvm::W<LtNat32>, rlvm::A<uint8_t, 3>, rlvm::W<LtNat32>)},
    {"LiDataObjectGetVersion", nullptr},
    {"LiDataObjectRead", nullptr},
    {"LiDataObjectReadBytes", nullptr},
    {"LiDataObjectWrite", nullptr},
    {"LiDataObjectWriteBytes", nullptr},
    {"LiEntryObject", nullptr},
    {"LiGeometryCodecGetCallBack", nullptr},
    {"LiGeometryCodecSetCallBack", nullptr},
    {"LiJournalObjectCreate", nullptr},
    {"LiObjectGetCallBack", nullptr},
    {"LiObjectGetFlags", RL_VM_STUB(LiObjectGetFlags, rlvm::RWord, rlvm::W<LtNat32>)},
    {"LiObjectResetPointerTable", nullptr},
    {"LiObjectSetCallBack", nullptr},
    {"LiObjectSetFlags", nullptr},
};

LtStatus Start()
{
    return RlVmRegisterTable(kStubs);
}

} // namespace

LtStatus RlObjectImageCodecGet(LtNat32 version, LtFunc *encoder, LtFunc *decoder)
{
    *encoder = *decoder = nullptr;
    RlObjectModuleState &st = RlObjectState();
    if (!st.imageTable)
        return 6;
    for (const RlObjectImageCodec &c : st.imageCodecs)
        if (c.version == version) {
            *encoder = c.encoder;
            *decoder = c.decoder;
            return 0;
        }
    return 258;
}

RlObjectModuleState &RlObjectState()
{
    if (RlObjectModuleState *st = Context())
        return *st;
    static RlObjectModuleState alone;
    return alone;
}

void *LiJournalObjectCreate()
{
    RlObjectModuleState &st = RlObjectState();
    st.journal[0] = 0;
    return st.journal;
}

LtStatus LiGeometryCodecSetCallBack(LtNat32 version, LtFunc write, LtFunc read)
{
    RlObjectModuleState &st = RlObjectState();
    for (const RlObjectImageCodec &c : st.geometryCodecs)
        if (c.version == version)
            return 2;
    st.geometryCodecs.push_back({version, write, read});
    return 0;
}

LtStatus LiGeometryCodecGetCallBack(LtNat32 version, LtFunc *write, LtFunc *read)
{
    if (write)
        *write = nullptr;
    if (read)
        *read = nullptr;
    for (const RlObjectImageCodec &c : RlObjectState().geometryCodecs)
        if (c.version == version) {
            if (write)
                *write = c.encoder;
            if (read)
                *read = c.decoder;
            return 0;
        }
    return 258;
}

LtStatus LiEntryObject(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, kModule},
        .initialise = Initialise,
        .name = "liobject",
        .terminate = Terminate,
        .start = Start,
        .text = kRlKitBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164EBE9},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
