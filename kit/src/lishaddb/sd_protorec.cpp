// Shader prototypes as records of the tagged archive. A "ShaderPrototype"
// record (class, version, name) holds, as sub-records, a "LocaleName" per
// locale pair, the argument definitions of the parameters and uniforms
// (the core runtime's "ArgDef" records) and a "Method" per code kind with
// entry codes: the interpreted program's bytes (kind 1) or the GPU program
// text (kinds 2 and 3). Reading builds a working prototype and hands it to
// the archive, which decides what to do with it.
//
// An archived interpreted program is byte code from a document. It is kept
// only once the machine's loader (callback 0x9A0003) has read and verified
// it, and then only as the prototype's archived program, apart from the
// kind-1 entry codes: a shader made from the prototype, its evaluation and
// its argument hooks only ever reach entry codes, so the program is written
// again byte for byte and never run.
#include "LcElementFrame.h"
#include "LcValueRing.h"
#include "limemman.h"
#include "sd_vars.h"

#include <cstring>
#include <string>

class LcTagIntBase;
class LcTagAttributes;
class LcWriter;
class LcUnknownElement;
struct RlVmModule;

namespace
{

constexpr LtNat32 kPrototypeTag = 0x9B0001;
constexpr LtNat32 kMethodTag = 0x9B0002;
constexpr LtNat32 kLocaleTag = 0x9B0003;
constexpr LtNat32 kArgDefTag = 0x10001;
constexpr uint8_t kProgramField = 32;
constexpr uint8_t kTextField = 33;
constexpr LtNat32 kByteArray = 47;
// The value tag that carries byte arrays: the archive's type-to-tag table
// has no entry for them.
constexpr int32_t kByteArrayTag = 112;
constexpr LtNat32 kUniformFlag = 0x100;
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtStatus kBadText = 0x40000002;
// The machine's status for a module it cannot load.
constexpr LtStatus kBadProgram = 0x40000022;
constexpr const char *kInclude = "#liincludelib";

typedef LtStatus (*BeginReadFn)(LcElementFrame *);
typedef LtStatus (*EndReadFn)(LcElementFrame *, LtStatus);
typedef LtStatus (*WriteFn)(LcWriter *, void *, LcTagAttributes *);
typedef void (*FreeValueFn)(RlArchiveValue *);
typedef void *(*ShareValueFn)(RlArchiveValue *);
typedef LtStatus (*ExchangeFn)(RlArchiveValue *, int, LcUnknownElement **);
typedef LtStatus (*OperationFn)(uintptr_t, uintptr_t, uintptr_t);

// The archive's record, field and context calls, from the callback table.
struct ArchiveCalls
{
    LtStatus (*attributeSet)(LcTagAttributes *, LtNat32, const LtData *, int);
    LtStatus (*begin)(LcWriter *, LtNat32, LcTagAttributes *);
    LtStatus (*end)(LcWriter *, LtNat32);
    intptr_t (*userData)(LcElementFrame *);
    LtStatus (*setUserData)(LcElementFrame *, intptr_t);
    LcElementFrame *(*parent)(LcElementFrame *);
    LtData *(*attribute)(LcElementFrame *, LtNat32, int);
    LcValueRing *(*values)(LcElementFrame *);
    LtStatus (*returnValue)(LcElementFrame *, void *);
    int32_t (*tagCode)(LcElementFrame *);
    LcTagIntBase *(*registerTag)(LtNat32, const char *, BeginReadFn, EndReadFn, WriteFn, FreeValueFn,
                                 ShareValueFn, ExchangeFn, OperationFn);
    LtStatus (*addArg)(LcTagIntBase *, LtNat32, const char *, LtNat32);
    LcTagIntBase *(*find)(LtNat32);
    LtStatus (*writeByCode)(LtNat32, LcWriter *, LtNat32, LtNat32, void *);
    int32_t (*typeToTag)(LtNat32);
    LcUnknownElement *(*release)(LcUnknownElement *);
};

template <typename F>
void Take(F &slot, LtNat32 code)
{
    slot = reinterpret_cast<F>(LiCallBackGet(code));
}

// The calls, or none when the archive does not provide every one.
const ArchiveCalls *Calls()
{
    static thread_local ArchiveCalls c;
    Take(c.attributeSet, 0x960420);
    Take(c.begin, 0x960422);
    Take(c.end, 0x960423);
    Take(c.userData, 0x960424);
    Take(c.setUserData, 0x960425);
    Take(c.parent, 0x960426);
    Take(c.attribute, 0x960428);
    Take(c.values, 0x96042B);
    Take(c.returnValue, 0x960429);
    Take(c.tagCode, 0x96042C);
    Take(c.registerTag, 0x96042E);
    Take(c.addArg, 0x96042F);
    Take(c.find, 0x960431);
    Take(c.writeByCode, 0x960432);
    Take(c.typeToTag, 0x960434);
    Take(c.release, 0x96041E);
    const bool all = c.attributeSet && c.begin && c.end && c.userData && c.setUserData && c.parent &&
                     c.attribute && c.values && c.returnValue && c.tagCode && c.registerTag && c.addArg &&
                     c.find && c.writeByCode && c.typeToTag;
    return all ? &c : nullptr;
}

char *CopyText(const char *text, size_t n)
{
    auto *copy = static_cast<char *>(LiAllocate(n + 1));
    if (copy) {
        std::memcpy(copy, text, n);
        copy[n] = '\0';
    }
    return copy;
}

LtData Number(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

// What a ShaderPrototype record gathers while it is read.
struct ReadingContext
{
    _LtShaderPrototype *prototype;
    RlCollection *parameters;
    RlCollection *histories;
    RlCollection *uniforms;
};

struct NameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};

LtStatus FreeDefinition(void *element, int)
{
    return LiParameterDestroy(static_cast<RlParameter *>(element), 0);
}

void FreeContext(ReadingContext *c)
{
    if (!c)
        return;
    if (c->parameters)
        LiCollectionDestroy(c->parameters, FreeDefinition);
    if (c->histories)
        LiCollectionDestroy(c->histories, nullptr);
    if (c->uniforms)
        LiCollectionDestroy(c->uniforms, FreeDefinition);
    LiDeallocate(c);
}

// The text of a field: its value (a string) is taken out of the ring node,
// which is marked taken. None for a node that holds no text.
char *TakeText(LcValueRing::Node *n)
{
    auto *value = static_cast<LtData *>(n->record.value);
    char *text = value->type == LtTypeString ? const_cast<char *>(value->value.str) : nullptr;
    if (value->type == kByteArray)
        LiDeallocate(value->value.arr.elements);
    LiDataDestroy(value);
    n->record = RlArchiveValue{};
    return text;
}

// The tag a value of a type is written and read with.
int32_t ValueTag(const ArchiveCalls *c, LtNat32 type)
{
    const int32_t code = c->typeToTag(type);
    return code < 0 && type == kByteArray ? kByteArrayTag : code;
}

bool IsValueNode(const ArchiveCalls *c, const LcValueRing::Node *n, uint8_t field, LtNat32 type)
{
    return n->record.value && n->record.group == field && n->record.code == ValueTag(c, type);
}

// ---- ShaderPrototype -------------------------------------------------------

LtStatus PrototypeBegin(LcElementFrame *element)
{
    const ArchiveCalls *c = Calls();
    if (!c)
        return 0x20000102;
    const LtData *cls = c->attribute(element, 1, 1);
    const LtData *version = c->attribute(element, 2, 1);
    const LtData *name = c->attribute(element, 3, 1);
    const LtData *id = c->attribute(element, 4, 1);
    if (!version || !name || name->type != LtTypeString || !name->value.str)
        return 2;
    _LtShaderPrototype *p = LiShaderPrototypeCreateInstance();
    if (!p)
        return kNoMemory;
    LtStatus status = 0;
    const LtData classValue = Number(LtTypeEnum, cls ? cls->value.n32 : 0);
    status |= LiShaderPrototypeSetArg(p, "RLD:class", nullptr, &classValue);
    auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
    char *copy = CopyText(name->value.str, std::strlen(name->value.str));
    RlCollection *names = record && copy ? LiHistoryCreate() : nullptr;
    if (!names) {
        LiDeallocate(record);
        LiDeallocate(copy);
        LiShaderPrototypeDestroyInstance(p);
        return kNoMemory;
    }
    *record = NameRecord{kRlDefinitionTag, id ? id->value.n32 : 0, copy, version->value.n32};
    if (LiHistoryAddElement(names, record) & 2) {
        LiDeallocate(record);
        LiDeallocate(copy);
        LiHistoryDestroy(names, nullptr);
        LiShaderPrototypeDestroyInstance(p);
        return kNoMemory;
    }
    const LtData namesValue = RlDataPointer(names), nameValue = RlDataText(copy),
                 versionValue = Number(LtTypeEnum, version->value.n32);
    status |= LiShaderPrototypeSetArg(p, "RLD:names", nullptr, &namesValue);
    status |= LiShaderPrototypeSetArg(p, "RLD:name", nullptr, &nameValue);
    status |= LiShaderPrototypeSetArg(p, "RLD:version", nullptr, &versionValue);
    auto *context = static_cast<ReadingContext *>(LiAllocate(sizeof(ReadingContext)));
    if (context) {
        *context =
            ReadingContext{p, LiCollectionCreate("tag_int_params"), LiCollectionCreate("tag_int_histories"),
                           LiCollectionCreate("tag_int_uniforms")};
        if (!context->parameters || !context->histories || !context->uniforms)
            status |= kNoMemory;
    } else {
        status |= kNoMemory;
    }
    if (status & 2) {
        FreeContext(context);
        LiShaderPrototypeDestroyInstance(p);
        return status;
    }
    return c->setUserData(element, reinterpret_cast<intptr_t>(context));
}

LtStatus PrototypeEnd(LcElementFrame *element, LtStatus status)
{
    const ArchiveCalls *c = Calls();
    if (!c)
        return 0x20000102;
    auto *context = reinterpret_cast<ReadingContext *>(c->userData(element));
    c->setUserData(element, 0);
    if (!context)
        return status | 2;
    _LtShaderPrototype *p = context->prototype;
    if (status & 2) {
        FreeContext(context);
        LiShaderPrototypeDestroyInstance(p);
        return status;
    }
    // The argument definitions no one took: uniforms by their flag, the
    // rest parameters.
    LcValueRing *ring = c->values(element);
    LtStatus added = 0;
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next) {
        if (!n->record.value || (static_cast<LtNat32>(n->record.code) & 0xFFFFFF) != kArgDefTag)
            continue;
        auto *definition = static_cast<RlParameter *>(n->record.value);
        added |= LiCollectionAddElement(
            (definition->typeBits & kUniformFlag) ? context->uniforms : context->parameters, definition);
        n->record = RlArchiveValue{};
        if (added & 2)
            LiParameterDestroy(definition, 0);
    }
    LtStatus late = added & 2 ? added : 0;
    auto hand = [&](RlCollection *&collection, const char *name) {
        LtNat32 count = 0;
        LiCollectionGetCount(collection, 0, &count);
        if (count == 0) {
            LiCollectionDestroy(collection, FreeDefinition);
        } else {
            const LtData value = RlDataPointer(collection);
            if (LtStatus set = LiShaderPrototypeSetArg(p, name, nullptr, &value)) {
                late |= set;
                LiCollectionDestroy(collection, FreeDefinition);
            }
        }
        collection = nullptr;
    };
    hand(context->parameters, "RLD:parameters");
    hand(context->uniforms, "RLD:uniforms");
    LiCollectionDestroy(context->histories, nullptr);
    context->histories = nullptr;
    FreeContext(context);
    late |= LiShaderPrototypeCreateInterfaces(p);
    if (late & 2) {
        LiShaderPrototypeDestroyInstance(p);
        return 0x20000000 | late;
    }
    LtStatus handed = c->returnValue(element, p);
    if (handed != 0)
        LiShaderPrototypeDestroyInstance(p);
    return handed | late;
}

void PrototypeFree(RlArchiveValue *record)
{
    if (record && record->value)
        LiShaderPrototypeDestroyInstance(static_cast<LtShaderPrototype>(record->value));
    if (record)
        record->value = nullptr;
}

LtStatus PrototypeExchange(RlArchiveValue *record, int store, LcUnknownElement **kept)
{
    auto *p = record ? static_cast<_LtShaderPrototype *>(record->value) : nullptr;
    if (!p || !kept || !RlIsPrototype(p))
        return 0x20000012;
    if (!store) {
        *kept = static_cast<LcUnknownElement *>(p->archive);
        return 0;
    }
    const ArchiveCalls *c = Calls();
    if (p->archive && *kept != p->archive && c && c->release)
        c->release(static_cast<LcUnknownElement *>(p->archive));
    p->archive = *kept;
    return 0;
}

// The value a Method record is written from.
struct MethodValue
{
    _LtShaderPrototype *prototype;
    LtNat32 kind;
};

// Definitions in the collection's by-name order.
LtStatus WriteDefinitions(const ArchiveCalls *c, LcWriter *writer, RlCollection *collection)
{
    LtStatus status = 0;
    LtNat32 index = 2, count = 0;
    if (!collection)
        return 0;
    if (LiCollectionGetCount(collection, index, &count) != 0) {
        index = 0;
        LiCollectionGetCount(collection, index, &count);
    }
    for (LtNat32 i = 0; i < count; ++i) {
        void *definition = nullptr;
        if (LiCollectionGetElement(collection, index, i, &definition) == 0 && definition)
            status |= c->writeByCode(kArgDefTag, writer, 0, 0, definition);
    }
    return status;
}

LtStatus PrototypeWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    const ArchiveCalls *c = Calls();
    auto *p = static_cast<_LtShaderPrototype *>(value);
    if (!c)
        return 0x20000102;
    if (!p || !RlIsPrototype(p) || !p->name)
        return 0x20000012;
    const LtData cls = Number(LtTypeEnum, p->shaderClass), version = Number(LtTypeEnum, p->version),
                 name = RlDataText(p->name);
    LtStatus status = c->attributeSet(attributes, 1, &cls, 0);
    status |= c->attributeSet(attributes, 2, &version, 0);
    status |= c->attributeSet(attributes, 3, &name, 0);
    status |= c->begin(writer, kPrototypeTag, attributes);
    if (status & 2)
        return status;
    // The ring's handle is its last pair: the list starts after it.
    for (RlGenericReference *r = p->locales ? p->locales->next : nullptr; r;
         r = r == p->locales ? nullptr : r->next)
        status |= c->writeByCode(kLocaleTag, writer, 0, 0, r->data);
    status |= WriteDefinitions(c, writer, p->parameters);
    status |= WriteDefinitions(c, writer, p->uniforms);
    for (LtNat32 kind = 1; kind <= 3; ++kind) {
        RlEntryCodeRecord *record = nullptr;
        RlShaderPrototypeEntryCodeRecord(p, kind, &record);
        if (!record && !(kind == 1 && p->archivedProgram))
            continue;
        MethodValue method{p, kind};
        status |= c->writeByCode(kMethodTag, writer, 0, 0, &method);
    }
    return status | c->end(writer, kPrototypeTag);
}

// ---- LocaleName -----------------------------------------------------------

ReadingContext *PrototypeBeingRead(const ArchiveCalls *c, LcElementFrame *element)
{
    LcElementFrame *parent = c->parent(element);
    if (!parent || (static_cast<LtNat32>(c->tagCode(parent)) & 0xFFFFFF) != kPrototypeTag)
        return nullptr;
    return reinterpret_cast<ReadingContext *>(c->userData(parent));
}

LtStatus LocaleEnd(LcElementFrame *element, LtStatus status)
{
    const ArchiveCalls *c = Calls();
    if (!c)
        return 0x20000102;
    if (status & 2)
        return status;
    ReadingContext *context = PrototypeBeingRead(c, element);
    const LtData *locale = c->attribute(element, 1, 1);
    const LtData *name = c->attribute(element, 2, 1);
    if (!context || !locale || !name || locale->type != LtTypeString || name->type != LtTypeString ||
        !locale->value.str || !name->value.str)
        return 2;
    // The prototype keeps copies; the element frees what it read.
    return LiShaderPrototypeSetArg(context->prototype, "RLD:locale name", locale, name);
}

LtStatus LocaleWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    const ArchiveCalls *c = Calls();
    auto *pair = static_cast<RlShaderLocaleName *>(value);
    if (!c)
        return 0x20000102;
    if (!pair || !pair->locale || !pair->name)
        return 0x20000012;
    const LtData name = RlDataText(pair->name), locale = RlDataText(pair->locale);
    LtStatus status = c->attributeSet(attributes, 2, &name, 0);
    status |= c->attributeSet(attributes, 1, &locale, 0);
    status |= c->begin(writer, kLocaleTag, attributes);
    return status | c->end(writer, kLocaleTag);
}

// ---- Method ---------------------------------------------------------------

// The GPU program record of a kind, made (no text, no libraries, owning its
// texts) when there is none.
LtStatus GpuRecord(_LtShaderPrototype *p, LtNat32 kind, RlGpuProgram **out)
{
    *out = nullptr;
    RlEntryCodeRecord *record = nullptr;
    RlShaderPrototypeEntryCodeRecord(p, kind, &record);
    if (auto *gpu = static_cast<RlGpuProgram *>(RlEntryCodeValue(record, 17))) {
        *out = gpu;
        return 0;
    }
    auto *gpu = static_cast<RlGpuProgram *>(LiAllocate(sizeof(RlGpuProgram)));
    if (!gpu)
        return kNoMemory;
    *gpu = RlGpuProgram{nullptr, nullptr, 0, 1};
    const LtData value = RlDataPointer(gpu);
    if (LtStatus status = LiShaderPrototypeSetEntryCode(p, 17, kind, &value)) {
        LiDeallocate(gpu);
        return status;
    }
    *out = gpu;
    return 0;
}

void ClearGpuRecord(RlGpuProgram *gpu)
{
    for (LtNat32 i = 0; gpu->libraries && i < gpu->libraryCount; ++i)
        LiDeallocate(gpu->libraries[i]);
    LiDeallocate(gpu->libraries);
    gpu->libraries = nullptr;
    gpu->libraryCount = 0;
    if (gpu->flags & 1)
        LiDeallocate(gpu->program);
    gpu->program = nullptr;
}

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Parses include lines and program text into the record. 0, or 0x40000002
// with the record's text and libraries freed.
LtStatus ParseGpuText(RlGpuProgram *gpu, const char *text)
{
    ClearGpuRecord(gpu);
    gpu->flags |= 1;
    std::string program;
    const size_t includeLength = std::strlen(kInclude);
    const char *at = text;
    while (*at) {
        if (std::strncmp(at, kInclude, includeLength) != 0) {
            program += *at++;
            continue;
        }
        at += includeLength;
        while (*at == ' ' || *at == '\t')
            ++at;
        const char *close = *at == '"' ? std::strchr(at + 1, '"') : nullptr;
        if (!close) {
            ClearGpuRecord(gpu);
            return kBadText;
        }
        char *library = CopyText(at + 1, static_cast<size_t>(close - at - 1));
        auto *grown =
            library ? static_cast<char **>(LiAllocate((gpu->libraryCount + 2) * sizeof(char *))) : nullptr;
        if (!grown) {
            LiDeallocate(library);
            ClearGpuRecord(gpu);
            return kNoMemory;
        }
        for (LtNat32 i = 0; i < gpu->libraryCount; ++i)
            grown[i] = gpu->libraries[i];
        grown[gpu->libraryCount] = library;
        grown[gpu->libraryCount + 1] = nullptr;
        LiDeallocate(gpu->libraries);
        gpu->libraries = grown;
        ++gpu->libraryCount;
        at = close + 1;
        while (*at == '\t' || *at == '\n' || *at == '\r' || *at == ' ' || *at == ';')
            ++at;
    }
    bool blank = true;
    for (char ch : program)
        blank = blank && Blank(ch);
    if (!blank) {
        gpu->program = CopyText(program.data(), program.size());
        if (!gpu->program) {
            ClearGpuRecord(gpu);
            return kNoMemory;
        }
    }
    return 0;
}

// The text form of a GPU program record: its include lines, then its text.
std::string GpuText(const RlGpuProgram *gpu)
{
    std::string text;
    for (LtNat32 i = 0; gpu->libraries && i < gpu->libraryCount; ++i)
        if (gpu->libraries[i])
            text += std::string(kInclude) + " \"" + gpu->libraries[i] + "\";\n";
    if (gpu->program)
        text += static_cast<const char *>(gpu->program);
    return text;
}

// Whether the bytes of field 32 are a module the machine loads: its first
// word, the length the writer asks of the machine, must be the field's own
// byte count (so the loader reads only bytes the field holds and writing
// gives the same bytes back), and the loader must read and verify it. The
// loaded module is freed at once; nothing of it runs. 0, 2 without the
// machine, or 0x40000022 (the loader posts why it refused).
LtStatus VerifyProgram(const void *bytes, LtNat32 count)
{
    auto load = reinterpret_cast<LtStatus (*)(const void *, RlVmModule **)>(LiCallBackGet(0x9A0003));
    auto unload = reinterpret_cast<LtStatus (*)(RlVmModule *)>(LiCallBackGet(0x9A0004));
    auto length = reinterpret_cast<LtNat32 (*)(const void *)>(LiCallBackGet(0x9A0013));
    if (!load || !unload || !length)
        return 2;
    if (!bytes || count < 4 || length(bytes) != count)
        return kBadProgram;
    RlVmModule *module = nullptr;
    if (load(bytes, &module) != 0 || !module)
        return kBadProgram;
    unload(module);
    return 0;
}

// Field 32 of a Method: for kind 1 the program is kept as the prototype's
// archived program once it verifies (a second one replaces the first);
// other kinds keep no bytes. What is not kept is freed.
LtStatus KeepProgram(_LtShaderPrototype *p, LtNat32 kind, LcValueRing::Node *n)
{
    auto *value = static_cast<LtData *>(n->record.value);
    void *bytes = value->value.arr.elements;
    const LtNat32 count = value->value.arr.count;
    LiDataDestroy(value);
    n->record = RlArchiveValue{};
    if (kind != 1) {
        LiDeallocate(bytes);
        return 0;
    }
    if (LtStatus status = VerifyProgram(bytes, count)) {
        LiDeallocate(bytes);
        return status;
    }
    LiDeallocate(p->archivedProgram);
    p->archivedProgram = bytes;
    return 0;
}

LtStatus MethodEnd(LcElementFrame *element, LtStatus status)
{
    const ArchiveCalls *c = Calls();
    if (!c)
        return 0x20000102;
    if (status & 2)
        return status;
    ReadingContext *context = PrototypeBeingRead(c, element);
    if (!context)
        return 2;
    _LtShaderPrototype *p = context->prototype;
    const LtData *kindValue = c->attribute(element, 1, 1);
    const LtData *entryValue = c->attribute(element, 2, 1);
    const LtNat32 kind = kindValue ? kindValue->value.n32 : 0, entry = entryValue ? entryValue->value.n32 : 0;
    LcValueRing *ring = c->values(element);
    LtStatus answer = 0;
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next) {
        if (IsValueNode(c, n, kProgramField, kByteArray)) {
            answer |= KeepProgram(p, kind, n);
            continue;
        }
        if (!IsValueNode(c, n, kTextField, LtTypeString))
            continue;
        char *text = TakeText(n);
        if (!text)
            continue;
        if (kind != 2 && kind != 3) {
            LiDeallocate(text);
            continue;
        }
        RlGpuProgram *gpu = nullptr;
        if (LtStatus made = GpuRecord(p, kind, &gpu)) {
            LiDeallocate(text);
            answer |= made;
            continue;
        }
        if (entry == 17) {
            answer |= ParseGpuText(gpu, text);
            LiDeallocate(text);
        } else if (entry == 2 || entry == 3) {
            // The record owns the kind's texts of codes 2 and 3.
            RlEntryCodeRecord *record = nullptr;
            RlShaderPrototypeEntryCodeRecord(p, kind, &record);
            gpu->flags |= 1;
            LiDeallocate(RlEntryCodeValue(record, entry));
            const LtData value = RlDataPointer(text);
            if (LtStatus set = LiShaderPrototypeSetEntryCode(p, entry, kind, &value)) {
                LiDeallocate(text);
                answer |= set;
            }
        } else {
            LiDeallocate(text);
        }
    }
    return answer;
}

LtStatus MethodWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    const ArchiveCalls *c = Calls();
    auto *method = static_cast<MethodValue *>(value);
    if (!c)
        return 0x20000102;
    if (!method || !method->prototype)
        return 0x20000012;
    RlEntryCodeRecord *record = nullptr;
    RlShaderPrototypeEntryCodeRecord(method->prototype, method->kind, &record);
    LtData field{};
    std::string gpuText;
    LtNat32 entry = 3;
    uint8_t group = kTextField;
    if (method->kind == 1) {
        auto length = reinterpret_cast<LtNat32 (*)(const void *)>(LiCallBackGet(0x9A0013));
        if (!length)
            return 2;
        entry = 7;
        group = kProgramField;
        void *program = RlEntryCodeValue(record, 7);
        if (!program)
            program = method->prototype->archivedProgram;
        if (program) {
            field.type = kByteArray;
            field.value.arr.count = length(program);
            field.value.arr.elements = program;
        }
    } else if (auto *text = static_cast<const char *>(RlEntryCodeValue(record, 3))) {
        field = RlDataText(text);
    } else if (auto *gpu = static_cast<RlGpuProgram *>(RlEntryCodeValue(record, 17))) {
        entry = 17;
        gpuText = GpuText(gpu);
        field = RlDataText(gpuText.c_str());
    }
    const LtData kind = Number(LtTypeEnum, method->kind), entryId = Number(LtTypeEnum, entry);
    LtStatus status = c->attributeSet(attributes, 1, &kind, 0);
    status |= c->attributeSet(attributes, 2, &entryId, 0);
    status |= c->begin(writer, kMethodTag, attributes);
    if (status & 2)
        return status;
    if (field.type != 0) {
        const int32_t code = ValueTag(c, field.type);
        status |= code < 0 ? 2 : c->writeByCode(static_cast<LtNat32>(code), writer, group, 0, &field);
    }
    return status | c->end(writer, kMethodTag);
}

} // namespace

LtStatus RlShaderPrototypeRecordsRegister()
{
    const ArchiveCalls *c = Calls();
    if (LiModuleIsInitialised(150, 0) != 0 || !c || c->find(kPrototypeTag))
        return 0;
    LcTagIntBase *tag = c->registerTag(kPrototypeTag, "ShaderPrototype", PrototypeBegin, PrototypeEnd,
                                       PrototypeWrite, PrototypeFree, nullptr, PrototypeExchange, nullptr);
    if (!tag)
        return kNoMemory;
    LtStatus status = c->addArg(tag, 1, "class", LtTypeEnum);
    status |= c->addArg(tag, 3, "type_name", LtTypeString);
    status |= c->addArg(tag, 2, "version", LtTypeEnum);
    status |= c->addArg(tag, 4, "id", LtTypeNat32);
    if (!(tag = c->registerTag(kLocaleTag, "LocaleName", nullptr, LocaleEnd, LocaleWrite, nullptr, nullptr,
                               nullptr, nullptr)))
        return kNoMemory;
    status |= c->addArg(tag, 2, "name", LtTypeString) | c->addArg(tag, 1, "locale", LtTypeString);
    if (!(tag = c->registerTag(kMethodTag, "Method", nullptr, MethodEnd, MethodWrite, nullptr, nullptr,
                               nullptr, nullptr)))
        return kNoMemory;
    return status | c->addArg(tag, 1, "code_class", LtTypeEnum) | c->addArg(tag, 2, "entry_id", LtTypeEnum);
}

// The GPU text parse, for the tests of the include lines.
LtStatus RlShaderGpuProgramParse(RlGpuProgram *gpu, const char *text)
{
    return gpu && text ? ParseGpuText(gpu, text) : 18;
}
