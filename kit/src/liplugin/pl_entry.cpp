// Entry of the plug-in module (module 148): its context record, controls,
// functions by code, plug-in and handler records with their argument
// tables, and plug-in lists.
#include "LcUnknownElement.h"
#include "limemman.h"
#include "pl_interp.h"
#include "pl_vars.h"
#include "ss_entry.h"

#include <cstring>

// Registers the module's interpreter stubs (pl_vmstb).
LtStatus RlPlugInRegisterInterpreter();

namespace plugin
{

State *Current()
{
    return static_cast<State *>(LiContext(kModule));
}

void Post(LtNat32 severity, LtNat32 number, std::initializer_list<Arg> args)
{
    LiDiagnosticBegin(severity, number, kModule);
    for (const Arg &a : args) {
        if (a.type == LtTypeString)
            LiDiagnosticString(a.text);
        else
            LiDiagnosticNat32(static_cast<LtNat32>(a.word));
    }
    LiDiagnosticEnd();
}

LtFunc SessionFunction(LtNat32 code)
{
    return LiModuleIsInitialised(23, 0) == 0 ? LiCallBackGet(code) : nullptr;
}

const char *NameOr(RlPlugIn *plugIn, const char *fallback)
{
    const char *name = plugIn ? reinterpret_cast<const char *>(plugIn->words[kName]) : nullptr;
    return name ? name : fallback;
}

namespace
{

char *CopyText(const char *text)
{
    if (!text)
        return nullptr;
    size_t size = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

struct ArgRow
{
    const char *name;
    unsigned word;
    LtNat32 type;
    bool readOnly;
};

constexpr ArgRow kPlugInArgs[] = {
    {"RLD:class", kClass, LtTypeEnum, false},
    {"RLD:type", kType, LtTypeEnum, false},
    {"RLD:name", kName, LtTypeString, true},
    {"RLD:version", kVersion, LtTypeEnum, false},
    {"RLD:required version", kRequired, LtTypeEnum, false},
    {"RLD:RLA enabled level", kLevel, LtTypeBitfield, false},
    {"RLD:destructor", kDestructor, LtTypeFunc, false},
    {"RLD:data", kData, LtTypeGenericPtr, false},
    {"RLD:RLA tag", kTag, LtTypeNat32, false},
    {"RLD:multithread support", kMultithread, LtTypeBoolean, false},
    {"RLD:floating point precision", kPrecision, LtTypeNat32, false},
    {"RLD:handle", kHandle, LtTypeGenericPtr, true},
};

constexpr ArgRow kHandlerArgs[] = {
    {"RLD:class", 0, LtTypeEnum, false},
    {"RLD:version", 2, LtTypeEnum, false},
    {"RLD:required version", 4, LtTypeEnum, false},
    {"RLD:RLA enabled level", 5, LtTypeBitfield, false},
    {"RLD:initialise function", 6, LtTypeFunc, false},
    {"RLD:destructor", 7, LtTypeFunc, false},
    {"RLD:data", 8, LtTypeGenericPtr, false},
    {"RLD:floating point precision", 9, LtTypeNat32, false},
    {"RLD:multithread support", 10, LtTypeBoolean, false},
    {"RLD:RLA tag", 11, LtTypeNat32, false},
};

template <size_t N>
LtStatus FindRow(const ArgRow (&table)[N], const char *name, const ArgRow **row)
{
    if (!std::strstr(name, "RLD"))
        return 0x20000102;
    for (const ArgRow &r : table)
        if (std::strcmp(r.name, name) == 0) {
            *row = &r;
            return 0;
        }
    return 0x20000102;
}

// The value word of a kit data value read as the table's type: numbers
// from the 32-bit word, functions and pointers from the pointer word.
uintptr_t WordOf(const ArgRow &row, const LtData &value)
{
    switch (row.type) {
    case LtTypeFunc:
        return reinterpret_cast<uintptr_t>(value.value.func);
    case LtTypeGenericPtr:
    case LtTypeString:
        return reinterpret_cast<uintptr_t>(value.value.ptr);
    default:
        return value.value.n32;
    }
}

void ValueOf(const ArgRow &row, uintptr_t word, LtData *value)
{
    value->type = row.type;
    switch (row.type) {
    case LtTypeFunc:
        value->value.func = reinterpret_cast<LtFunc>(word);
        break;
    case LtTypeGenericPtr:
    case LtTypeString:
        value->value.ptr = reinterpret_cast<void *>(word);
        break;
    default:
        value->value.n32 = static_cast<LtNat32>(word);
        break;
    }
}

// Takes plugIn's references out of a ring, freeing them; answers the ring.
RlGenericReference *Unlink(RlGenericReference *list, RlPlugIn *plugIn)
{
    if (!list)
        return nullptr;
    RlGenericReference *kept = nullptr;
    RlGenericReference *rest = list;
    while (rest) {
        RlGenericReference *node = nullptr;
        rest = LiGenericReferenceRemove(rest, &node);
        if (node->data == plugIn)
            LiGenericReferenceDestroy(node, nullptr);
        else
            kept = LiGenericReferenceAppend(kept, node);
    }
    return kept;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    State *s = Current();
    if (!s || !value)
        return 0x20000012;
    switch (code) {
    case 0x940001:
        s->on = value->value.n32 != 0;
        return 0;
    case 0x940002:
    case 0x940003: {
        // Only an absolute folder: a relative one would follow the process's
        // working folder, where anyone's files may lie.
        const char *text = value->value.str;
        if (text && text[0] != '/')
            return 0x20000012;
        char *copy = CopyText(text);
        if (text && !copy)
            return 6;
        char *&folder = code == 0x940002 ? s->directory : s->archives;
        LiDeallocate(folder);
        folder = copy;
        return 0;
    }
    default:
        return 0x20000012;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    State *s = Current();
    if (!s || !value)
        return 0x20000012;
    switch (code) {
    case 0x940001:
        value->type = LtTypeBoolean;
        value->value.n32 = s->on;
        return 0;
    case 0x940002:
    case 0x940003:
        value->type = LtTypeString;
        value->value.str = code == 0x940002 ? s->directory : s->archives;
        return 0;
    default:
        return 0x20000012;
    }
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (set)
        return 0;
    if (!value)
        return 0x20000012;
    static const LtFunc kFunctions[] = {
        Fn(LiPlugInInitialise), Fn(LiPlugInTerminate),        Fn(LiPlugInSetArg),    Fn(LiPlugInGetArg),
        Fn(LiPlugInsFind),      Fn(LiPlugInsValidate),        Fn(LiPlugInCreate),    Fn(LiPlugInDestroy),
        Fn(LiPlugInsLoad),      Fn(LiPlugInShaderInitialise), Fn(LiRLAEnabledLevel),
    };
    if (code < 0x940001 || code > 0x94000B)
        return 0x20000012;
    *value = kFunctions[code - 0x940001];
    return 0;
}

LtStatus CopyRecord(void *record, void **copy)
{
    auto *c = static_cast<State *>(LiAllocate(sizeof(State)));
    if (!c)
        return 0x20000006;
    std::memcpy(c, record, sizeof(State));
    c->directory = CopyText(static_cast<State *>(record)->directory);
    c->archives = CopyText(static_cast<State *>(record)->archives);
    *copy = c;
    return 0;
}

LtStatus FreeRecord(void *record)
{
    LiDeallocate(static_cast<State *>(record)->directory);
    LiDeallocate(static_cast<State *>(record)->archives);
    LiDeallocate(record);
    return 0;
}

void DestroyParts(State *s)
{
    if (s->tree)
        LiBinaryTreeDestroy(s->tree);
    if (s->handlers)
        LiFreeListDestroy(s->handlers);
    if (s->plugIns)
        LiFreeListDestroy(s->plugIns);
}

LtStatus Initialise()
{
    if (Current())
        return 0x20000012;
    auto *s = static_cast<State *>(LiAllocate(sizeof(State)));
    if (!s)
        return 0x20000006;
    std::memset(s, 0, sizeof(State));
    s->on = 1;
    s->plugIns = LiFreeListCreate(0x940001, sizeof(RlPlugIn));
    s->handlers = LiFreeListCreate(0x940002, sizeof(RlPlugInHandler));
    s->tree = LiBinaryTreeCreate(nullptr);
    if (!s->plugIns || !s->handlers || !s->tree) {
        DestroyParts(s);
        LiDeallocate(s);
        return 0x20000006;
    }
    LtStatus status = LiContextRegister(kModule, s, CopyRecord, FreeRecord, nullptr);
    if (status & 2) {
        DestroyParts(s);
        LiDeallocate(s);
        return status;
    }
    return CreateOwnHandlers(s);
}

LtStatus Start()
{
    // The interpreter is initialised by now: take its operations for the
    // interpreted-shader gate (none when it is absent).
    RlPlugInFetchInterpreter();
    LtStatus status = RegisterArchiveTag();
    return status | RlPlugInRegisterInterpreter();
}

void DestroyOwnHandler(void *handler)
{
    auto *h = static_cast<RlPlugInHandler *>(handler);
    RlPlugInHandler *there = LiPlugInHandlerGet(static_cast<LtNat32>(h->words[kHClass]));
    if (there == h)
        LiPlugInHandlerSet(nullptr, static_cast<LtNat32>(h->words[kHClass]));
    LiPlugInHandlerDestroy(h);
}

LtStatus Terminate()
{
    State *s = Current();
    if (!s)
        return 0x20000012;
    s->own = LiGenericReferenceDestroy(s->own, DestroyOwnHandler);
    // Each loaded record holds one count for the list.
    while (s->loaded) {
        RlGenericReference *node = nullptr;
        s->loaded = LiGenericReferenceRemove(s->loaded, &node);
        auto *p = static_cast<RlPlugIn *>(node->data);
        LiGenericReferenceDestroy(node, nullptr);
        while (p->words[kCount] > 1)
            --p->words[kCount];
        LiPlugInDestroy(p);
    }
    DestroyParts(s);
    LtStatus status = LiContextUnregister(kModule);
    LiDeallocate(s->directory);
    LiDeallocate(s->archives);
    LiDeallocate(s);
    return status;
}

} // namespace

} // namespace plugin

using namespace plugin;

void RlPlugInSetForget(ForgetFunc forget)
{
    if (State *s = Current())
        s->forget = forget;
}

RlGenericReference *RlPlugInLoadedList(void)
{
    State *s = Current();
    return s ? s->loaded : nullptr;
}

RlPlugIn *LiPlugInCreate(void)
{
    State *s = Current();
    if (!s)
        return nullptr;
    auto *p = static_cast<RlPlugIn *>(LiFreeListAllocate(s->plugIns));
    if (p)
        std::memset(p, 0, sizeof(RlPlugIn));
    return p;
}

LtStatus LiPlugInDestroy(RlPlugIn *plugIn)
{
    State *s = Current();
    if (!plugIn || !s)
        return 0x20000012;
    if (plugIn->words[kCount] > 0 && --plugIn->words[kCount] != 0)
        return 0;
    // Whoever destroyed the last count, no list keeps the record after it.
    s->loaded = Unlink(s->loaded, plugIn);
    if (s->forget)
        s->forget(plugIn);
    LtStatus status = 0;
    if (plugIn->words[kDestructor])
        status |= reinterpret_cast<LtPlugInDestructorFunc>(plugIn->words[kDestructor])(
            reinterpret_cast<void *>(plugIn->words[kData]));
    // The library stays mapped: code of it may still be referenced.
    RlArchiveUnknownElementRelease(reinterpret_cast<LcUnknownElement *>(plugIn->words[kElement]));
    LiDeallocate(reinterpret_cast<void *>(plugIn->words[kName]));
    std::memset(plugIn, 0, sizeof(RlPlugIn));
    return status | LiFreeListDeallocate(s->plugIns, plugIn);
}

LtStatus LiPlugInSetArg(RlPlugIn *plugIn, const char *name, const void *, const LtData *value)
{
    if (!plugIn || !name || !value)
        return 0x20000012;
    const ArgRow *row = nullptr;
    if (LtStatus status = FindRow(kPlugInArgs, name, &row))
        return status;
    if (row->readOnly)
        return 0x20000102;
    plugIn->words[row->word] = WordOf(*row, *value);
    return 0;
}

LtStatus LiPlugInGetArg(RlPlugIn *plugIn, const char *name, const void *, LtData *value)
{
    if (!plugIn || !name || !value)
        return 0x20000012;
    const ArgRow *row = nullptr;
    if (LtStatus status = FindRow(kPlugInArgs, name, &row))
        return status;
    ValueOf(*row, plugIn->words[row->word], value);
    return 0;
}

LtStatus LiPlugInInitialise(RlPlugIn *plugIn, LtFunc argument1, LtFunc argument2)
{
    State *s = Current();
    if (!s || !plugIn)
        return 0x20000012;
    if (!s->on)
        return 0;
    RlPlugInHandler *h = LiPlugInHandlerGet(static_cast<LtNat32>(plugIn->words[kClass]));
    if (!h || !h->words[kHEnabled] || !h->words[kHInitialise])
        return 0;
    return reinterpret_cast<LtPlugInInitialiseFunc>(h->words[kHInitialise])(plugIn, argument1, argument2);
}

LtStatus LiPlugInTerminate(RlPlugIn *)
{
    return 0;
}

LtStatus RlPlugInReference(RlPlugIn *plugIn)
{
    if (!plugIn)
        return 0x20000012;
    ++plugIn->words[kCount];
    return 0;
}

RlPlugInHandler *LiPlugInHandlerCreate(void)
{
    State *s = Current();
    if (!s)
        return nullptr;
    auto *h = static_cast<RlPlugInHandler *>(LiFreeListAllocate(s->handlers));
    if (!h)
        return nullptr;
    std::memset(h, 0, sizeof(RlPlugInHandler));
    h->words[kHEnabled] = 1;
    h->words[kHTag] = 0xFFFFFFFFu;
    return h;
}

LtStatus LiPlugInHandlerDestroy(RlPlugInHandler *handler)
{
    State *s = Current();
    if (!handler || !s)
        return 0x20000012;
    LiDeallocate(reinterpret_cast<void *>(handler->words[kHBlock]));
    return LiFreeListDeallocate(s->handlers, handler);
}

LtStatus LiPlugInHandlerSetArg(RlPlugInHandler *handler, const char *name, const LtData *value)
{
    if (!handler || !name || !value)
        return 0x20000012;
    const ArgRow *row = nullptr;
    if (LtStatus status = FindRow(kHandlerArgs, name, &row))
        return status;
    handler->words[row->word] = WordOf(*row, *value);
    return 0;
}

LtStatus LiPlugInHandlerGetArg(RlPlugInHandler *handler, const char *name, LtData *value)
{
    if (!handler || !name || !value)
        return 0x20000012;
    const ArgRow *row = nullptr;
    if (LtStatus status = FindRow(kHandlerArgs, name, &row))
        return status;
    ValueOf(*row, handler->words[row->word], value);
    return 0;
}

LtStatus LiPlugInHandlerSet(RlPlugInHandler *handler, LtNat32 plugInClass)
{
    State *s = Current();
    if (!s)
        return 0x20000012;
    LtStatus status = 0;
    if (handler) {
        LtNat32 hClass = static_cast<LtNat32>(handler->words[kHClass]);
        bool accepted = (handler->words[kHLevel] & LiRLAEnabledLevel()) != 0 &&
                        static_cast<LtNat32>(handler->words[kHRequired]) <= 0x7040300 &&
                        (hClass == 255 || hClass == plugInClass) && plugInClass != 0;
        if (!accepted) {
            status = 0x20000012;
        } else {
            void *there = nullptr;
            LiBinaryTreeGetData(s->tree, plugInClass, &there);
            if (there)
                status = LiBinaryTreeRemove(s->tree, plugInClass);
            if (!(status & 2))
                status = LiBinaryTreeInsert(s->tree, plugInClass, handler);
        }
        if (status & 2)
            Post(kSeverityError, 1335, {Word(plugInClass)});
        return status;
    }
    void *there = nullptr;
    LiBinaryTreeGetData(s->tree, plugInClass, &there);
    if (!there)
        return 0;
    status = LiBinaryTreeRemove(s->tree, plugInClass);
    if (status & 2)
        Post(kSeverityError, 1336, {Word(plugInClass)});
    return status;
}

RlPlugInHandler *LiPlugInHandlerGet(LtNat32 plugInClass)
{
    State *s = Current();
    if (!s)
        return nullptr;
    void *there = nullptr;
    LiBinaryTreeGetData(s->tree, plugInClass, &there);
    return static_cast<RlPlugInHandler *>(there);
}

LtStatus LiPlugInClassEnable(LtNat32 plugInClass, int flag)
{
    if (RlPlugInHandler *h = LiPlugInHandlerGet(plugInClass))
        h->words[kHEnabled] = flag ? 1 : 0;
    else
        Post(kSeverityError, 1337, {Word(plugInClass)});
    return 0;
}

RlGenericReference *LiPlugInReferenceCreate(RlPlugIn *plugIn)
{
    return LiGenericReferenceCreate(plugIn);
}

RlGenericReference *LiPlugInReferenceAppend(RlGenericReference *list, RlGenericReference *other)
{
    return LiGenericReferenceAppend(list, other);
}

RlGenericReference *LiPlugInReferenceRemove(RlGenericReference *list, RlGenericReference **removed)
{
    return LiGenericReferenceRemove(list, removed);
}

RlGenericReference *LiPlugInReferenceDestroy(RlGenericReference *list, int flag)
{
    if (!flag)
        return LiGenericReferenceDestroy(list, nullptr);
    // Each record is destroyed after its reference has gone, so that the
    // destroy's own list clean-up never meets a half-freed ring.
    while (list) {
        RlGenericReference *node = nullptr;
        list = LiGenericReferenceRemove(list, &node);
        auto *p = static_cast<RlPlugIn *>(node->data);
        LiGenericReferenceDestroy(node, nullptr);
        if (p)
            LiPlugInDestroy(p);
    }
    return nullptr;
}

LtStatus LiEntryPlugIn(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 148},
        .initialise = Initialise,
        .name = "liplugin",
        .execute = [](LtNat32) -> LtStatus { return 0x100; },
        .terminate = Terminate,
        .start = Start,
        .text = "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7048328},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x418110B3},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
