// Entry of the shader database (module 155): the class table, the state of
// each kit context, the module's controls and callbacks, the shader-class
// constraint type, and initialise, start and terminate.
#include "limemman.h"
#include "sd_vars.h"
#include "ss_cnstr.h"
#include "ss_entry.h"

#include <cstdio>
#include <cstring>

namespace
{

// Holds the shader database's state and answers the kit's questions about the module. The entry
// function hands out a constant table of functions, through which the kit initialises, starts,
// controls and terminates the database. Initialise must register the state with the context first,
// since the other functions find it through RlShaderDb. Copies of the state share the class
// records, dictionary and free lists, while each has its own scratch buffers. Terminate takes the
// shared parts down in dependency order and frees the state last.
constexpr RlShaderClassEntry kBuiltIn[kRlBuiltInClasses] = {
    {0x50001, "colour", nullptr},
    {0x50002, "reflectance", nullptr},
    {0x50003, "transparency", nullptr},
    {0x50004, "displacement", nullptr},
    {0x50005, "texture space", nullptr},
    {0x50006, "foreground", nullptr},
    {0x50007, "background", nullptr},
    {0x50008, "light", nullptr},
    {0x50009, "reflectance use", nullptr},
    {0x5000A, "filter", nullptr},
    {0x5000B, "all", nullptr},
    {0x5000C, "tone", nullptr},
    {0x5000D, "dictionary", nullptr},
    {0x5000E, "pipeline", nullptr},
    {0x5000F, "vertex", nullptr},
};

constexpr const char kBuildText[] = "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60";

// The record is cleared before use, so its collections and names start as null, which Terminate
// and ControlSet test for. Returns null when memory runs out.
RlShaderClassRecord *NewClassRecord()
{
    auto *record = static_cast<RlShaderClassRecord *>(LiAllocate(sizeof(RlShaderClassRecord)));
    if (record)
        *record = RlShaderClassRecord{};
    return record;
}

// A thread's copy: its own comparison list and string buffer, the shared
// free lists and class table, and the hooks read again.
LtStatus CopyState(void *record, void **copy)
{
    if (!copy)
        return 0x20000012;
    *copy = nullptr;
    auto *c = static_cast<RlShaderDbState *>(LiAllocate(sizeof(RlShaderDbState)));
    if (!c)
        return 0x20000006;
    // Render threads taking their copies of the shading context advance the
    // change counter of this record while others copy it: every other byte
    // is copied as it is, the counter read atomically.
    const auto *main = static_cast<const RlShaderDbState *>(record);
    const auto *from = reinterpret_cast<const char *>(main);
    auto *to = reinterpret_cast<char *>(c);
    // Splits the record around the counter: were it 4 bytes at offset 40, bytes 0 to 39 and those
    // from 44 on would be copied plainly and the counter loaded on its own.
    const size_t at = size_t(reinterpret_cast<const char *>(&main->changeCount) - from);
    const size_t after = at + sizeof main->changeCount;
    std::memcpy(to, from, at);
    std::memcpy(to + after, from + after, sizeof(RlShaderDbState) - after);
    c->changeCount = __atomic_load_n(&main->changeCount, __ATOMIC_RELAXED);
    // FreeState releases the list and the buffer of whichever state it is given, so a copy that
    // kept these pointers would lead to a double free.
    c->compareList = nullptr;
    c->buffer = nullptr;
    c->bufferSize = 0;
    // The built-in set-up is embedded in the state, so a plain copy would still point into the
    // source record. Any other current set-up stays shared.
    if (c->currentSetup == &static_cast<RlShaderDbState *>(record)->builtInSetup)
        c->currentSetup = &c->builtInSetup;
    RlShaderDbReadHooks(c);
    *copy = c;
    return 0;
}

// Frees only what one state owns alone. Class records, the dictionary and the free lists are
// shared with copies and are left to Terminate.
LtStatus FreeState(void *record)
{
    auto *s = static_cast<RlShaderDbState *>(record);
    if (!s)
        return 0;
    LiDeallocate(s->compareList);
    LiDeallocate(s->buffer);
    LiDeallocate(s);
    return 0;
}

// There is nothing to reset; the function fills the reset slot of the context registration and the
// answer to query 20.
LtStatus ResetState()
{
    return 0;
}

// The shader-class-list constraint: a shader value passes when it is empty
// or its class is one of the listed ids.
LtStatus ClassListCheck(RlParamConstraint *constraint, const LtData *value, int *valid)
{
    *valid = 0;
    if (!value || value->type != LtTypeShader)
        return 0x20000012;
    auto *shader = static_cast<LtShader>(value->value.ptr);
    if (!shader) {
        *valid = 1;
        return 0;
    }
    LtNat32 shaderClass = 0;
    // The class stays 0 if the enquiry does not set it.
    LiShaderEnquire(shader, &shaderClass, nullptr, nullptr, nullptr);
    LtData count{}, ids{};
    LiParamConstraintEnquire(constraint, 6, &count);
    LiParamConstraintEnquire(constraint, 7, &ids);
    const auto *list = static_cast<const LtNat32 *>(ids.value.ptr);
    // Without a list the loop does not run and the value is refused. Refusal shows only in the
    // valid flag; the status is 0 either way.
    for (LtNat32 i = 0; list && i < count.value.n32; ++i)
        if (list[i] == shaderClass)
            *valid = 1;
    return 0;
}

// Writes the class names into a buffer that must hold kRlConstraintTextSize characters. Ids
// 0x50001 and 0x50008 give "{ colour, light }"; an id that names no class prints as UNKNOWN.
LtStatus ClassListPrint(RlParamConstraint *constraint, char *buffer)
{
    LtData count{}, ids{};
    LiParamConstraintEnquire(constraint, 6, &count);
    LiParamConstraintEnquire(constraint, 7, &ids);
    const auto *list = static_cast<const LtNat32 *>(ids.value.ptr);
    size_t used = static_cast<size_t>(std::snprintf(buffer, kRlConstraintTextSize, "{ "));
    // snprintf returns the length it wanted, not what fitted, so used can pass the buffer size.
    // Testing it before each write keeps the remaining size from wrapping round to a huge unsigned
    // number.
    for (LtNat32 i = 0; list && i < count.value.n32 && used < kRlConstraintTextSize; ++i) {
        const char *name = RlShaderClassName(list[i]);
        used += static_cast<size_t>(std::snprintf(buffer + used, kRlConstraintTextSize - used, "%s%s",
                                                  i ? ", " : "", name ? name : "UNKNOWN"));
    }
    if (used < kRlConstraintTextSize)
        std::snprintf(buffer + used, kRlConstraintTextSize - used, " }");
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s || !value)
        return 0x20000012;
    switch (code) {
    case 0x9B0001:
        // Only the low six bits may be set, so 63 is the highest mode accepted.
        if (value->value.n32 >= 64)
            return 0x20000002;
        s->checkMode = value->value.n32;
        return 0;
    case 0x9B0002: {
        LtNat32 version = value->value.n32;
        if (version < 0x05060000)
            return 18;
        // Switches the prototypes that exist already, through all class slots, built-in and
        // registered; slots without a record are skipped.
        for (RlShaderClassEntry &entry : s->classes) {
            if (!entry.record)
                continue;
            // Retired prototypes still serve the shaders made from them.
            for (RlCollection *held : {entry.record->prototypes, entry.record->retired}) {
                if (!held)
                    continue;
                LtNat32 count = 0;
                if (LtStatus status = LiCollectionGetCount(held, 0, &count))
                    return status;
                for (LtNat32 i = 0; i < count; ++i) {
                    void *element = nullptr;
                    if (LtStatus status = LiCollectionGetElement(held, 0, i, &element))
                        return status;
                    // A prototype that cannot switch keeps its interface.
                    RlShaderPrototypeVersionSet(static_cast<LtShaderPrototype>(element), version);
                }
            }
        }
        // Recorded only after the whole walk, so a collection error leaves ControlGet answering
        // the previous version.
        s->version = version;
        return 0;
    }
    // This control can be read through ControlGet but not set.
    case 0x9B0003:
        return 0x20000102;
    default:
        return 0x20000012;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s || !value)
        return 0x20000012;
    switch (code) {
    case 0x9B0001:
        *value = RlDataNat32(s->checkMode, LtTypeBitfield);
        return 0;
    case 0x9B0002:
        *value = RlDataNat32(s->version, LtTypeEnum);
        return 0;
    case 0x9B0003:
        *value = RlDataNat32(s->control3, LtTypeBitfield);
        return 0;
    default:
        return 0x20000012;
    }
}

// Hands out the addresses of three database functions by code. Nonzero flags are refused with 18,
// and nothing is ever stored here.
LtStatus CallBacks(int flags, LtNat32 code, LtFunc *value)
{
    if (flags || !value)
        return 18;
    switch (code) {
    case 0x9B0001:
        *value = reinterpret_cast<LtFunc>(RlShaderGetDataFast);
        return 0;
    case 0x9B0002:
        *value = reinterpret_cast<LtFunc>(RlShaderPrototypeGetPending);
        return 0;
    case 0x9B0003:
        *value = reinterpret_cast<LtFunc>(RlShaderPrototypeExists);
        return 0;
    default:
        return 18;
    }
}

// The module has no actions, so every code is refused.
LtStatus Action(LtNat32)
{
    return 18;
}

LtStatus Initialise()
{
    // A state already registered for this context means the module is initialised; a second one
    // would replace it.
    if (RlShaderDb())
        return 0x20000012;
    auto *s = static_cast<RlShaderDbState *>(LiAllocate(sizeof(RlShaderDbState)));
    if (!s)
        return 0x20000006;
    std::memset(static_cast<void *>(s), 0, sizeof *s);
    // 15 sets the low four of the six bits ControlSet accepts.
    s->checkMode = 15;
    s->builtInSetup = RlShaderAutoSetup{nullptr, 1.0, 1, 0, nullptr};
    s->nextId = 1;
    s->changeCount = 1;
    // Registration comes before the rest because LiShaderClassCreate below finds the state through
    // the context. On failure the state owns nothing else yet, so freeing it is enough.
    if (LtStatus status = LiContextRegister(kRlShaderDbModule, s, CopyState, FreeState,
                                            reinterpret_cast<LtFunc>(ResetState))) {
        LiDeallocate(s);
        return status;
    }
    RlShaderDbReadHooks(s);
    LtStatus status = 0;
    // Builds the shader constraint type as a clone of the enum one with its own check and print
    // functions. The set calls name no type, so they belong between the clone and the commit.
    LtStatus constraint = LiParamConstraintTypeClone(kRlConstraintShader, kRlConstraintEnum);
    if (constraint == 0) {
        constraint |=
            LiParamConstraintTypeSetFunc(RlConstraintSlotCheck, reinterpret_cast<LtFunc>(ClassListCheck));
        constraint |=
            LiParamConstraintTypeSetFunc(RlConstraintSlotPrint, reinterpret_cast<LtFunc>(ClassListPrint));
    }
    status |= constraint | LiParamConstraintTypeCommit();
    s->version = kRlShaderVersion;
    s->control3 = 2;
    s->prototypeList = LiFreeListCreate(0x9B0002, sizeof(_LtShaderPrototype));
    s->interfaceList = LiFreeListCreate(0x50003, sizeof(RlShaderInterface));
    // From here failures are gathered instead of returned at once. The status may combine several
    // codes and is best compared with 0 only.
    if (!s->prototypeList || !s->interfaceList)
        status |= 0x20000006;
    for (LtNat32 i = 0; i < kRlBuiltInClasses; ++i) {
        // Slot i must hold id 0x50001 + i, because RlShaderClassFind computes the slot from the
        // id.
        s->classes[i] = kBuiltIn[i];
        if (!(s->classes[i].record = NewClassRecord()))
            status |= 0x20000006;
    }
    s->instanceList = LiFreeListCreate(0x9B0001, sizeof(_LtShader));
    if (!s->instanceList)
        status |= 0x20000006;
    // Takes the first slot after the built-in classes, as nothing has been registered before it.
    status |= LiShaderClassCreate(0x8C0001, "interface");
    return status;
}

LtStatus Start()
{
    RlShaderDbState *s = RlShaderDb();
    if (!s)
        return 0x20000012;
    // Reads the hooks a second time to pick up callbacks set since Initialise.
    RlShaderDbReadHooks(s);
    LtStatus status = RlShaderPrototypeRecordsRegister();
    return status | RlShaderDbRegisterInterpreter();
}

// Element callback for destroying a class's collections; it drops the reference the class table
// holds.
LtStatus ReleaseRegistered(void *element, int)
{
    // The dictionary's head keeps both its references until the dictionary
    // goes, after every other prototype.
    RlShaderDbState *s = RlShaderDb();
    if (s && s->dictionary && s->dictionary->head == element)
        return 0;
    return LiShaderPrototypeDestroyInstance(static_cast<LtShaderPrototype>(element));
}

LtStatus Terminate()
{
    RlShaderDbState *s = RlShaderDb();
    if (!s)
        return 0;
    LtStatus status = 0;
    if (s->instanceList)
        status |= LiFreeListDestroy(s->instanceList);
    s->instanceList = nullptr;
    // A prototype a constructor made and never committed is released with
    // the database (the dictionary's head is the dictionary's).
    if (_LtShaderPrototype *pending = s->pending) {
        bool head = s->dictionary && s->dictionary->head == pending;
        // A registered prototype is released by the class walk below, so releasing it here too
        // would drop one reference too many.
        if (!head && !RlShaderPrototypeIsRegistered(pending))
            status |= LiShaderPrototypeDestroyInstance(pending);
    }
    // Prototypes hold the dictionary's own definitions in their argument
    // lists, so they go first; the dictionary then finds its head in no
    // class and releases both of its references.
    for (RlShaderClassEntry &entry : s->classes) {
        if (RlShaderClassRecord *record = entry.record) {
            if (record->prototypes)
                status |= LiCollectionDestroy(record->prototypes, ReleaseRegistered);
            if (record->retired)
                status |= LiCollectionDestroy(record->retired, ReleaseRegistered);
            LiDeallocate(record->names);
            LiDeallocate(record);
        }
        // Clears the id as well, so that look-ups no longer find the class or its freed record.
        entry = RlShaderClassEntry{};
    }
    RlShaderDictionaryTerminate(s);
    s->pending = nullptr;
    // Prototype and interface records come from these two lists, so the lists outlive the last
    // prototype release, which is the dictionary's.
    if (s->prototypeList)
        status |= LiFreeListDestroy(s->prototypeList);
    if (s->interfaceList)
        status |= LiFreeListDestroy(s->interfaceList);
    // Unregistered before it is freed, so the context cannot hand out a dangling state.
    status |= LiContextUnregister(kRlShaderDbModule);
    FreeState(s);
    return status;
}

} // namespace

// Finds the calling context's state. It is null before Initialise registers one, which is why
// callers test it.
RlShaderDbState *RlShaderDb()
{
    return static_cast<RlShaderDbState *>(LiContext(kRlShaderDbModule));
}

void RlShaderDbReadHooks(RlShaderDbState *s)
{
    LtData pending{};
    // When the control cannot be read the pointer is null, so users of pendingStatus must allow
    // for that.
    s->pendingStatus = LiControlGet(0x10007, &pending) == 0
                           ? static_cast<std::atomic<LtStatus> *>(pending.value.ptr)
                           : nullptr;
    s->setupTest = reinterpret_cast<RlAutoSetupTestFunc>(LiCallBackGet(0x1A001A));
    s->postProcessSet = LiCallBackGet(0x440001);
    s->postProcessGet = LiCallBackGet(0x440002);
    s->archiveRelease = reinterpret_cast<RlArchiveReleaseFunc>(LiCallBackGet(0x96041E));
}

RlShaderClassEntry *RlShaderClassFind(RlShaderDbState *s, LtNat32 shaderClass)
{
    if (!s)
        return nullptr;
    // Built-in ids map straight to slots: 0x50008 gives slot 7, "light". An id of 0 marks a slot
    // not yet filled or already cleared.
    if (shaderClass >= 0x50001 && shaderClass <= 0x5000F)
        return s->classes[shaderClass - 0x50001].id ? &s->classes[shaderClass - 0x50001] : nullptr;
    // The rest of this range is reserved: 0x50010 is answered with null without a search, and
    // LiShaderClassCreate refuses to register it.
    if (shaderClass >= 0x50000 && shaderClass <= 0x5FFFF)
        return nullptr;
    // Registered classes have arbitrary ids, so they are searched in order of registration, up to
    // the count in use.
    for (LtNat32 i = kRlBuiltInClasses; i < kRlBuiltInClasses + s->registered; ++i)
        if (s->classes[i].id == shaderClass)
            return &s->classes[i];
    return nullptr;
}

const char *RlShaderClassName(LtNat32 shaderClass)
{
    RlShaderClassEntry *entry = RlShaderClassFind(RlShaderDb(), shaderClass);
    return entry ? entry->name : nullptr;
}

// Posts one diagnostic with its arguments in the order given, then returns the status unchanged,
// so a caller can post and return in one statement.
LtStatus RlShaderPost(LtStatus status, LtNat32 message, std::initializer_list<RlShaderDiagArg> arguments)
{
    LiDiagnosticBegin(status, message, kRlShaderDbModule);
    for (const RlShaderDiagArg &a : arguments) {
        switch (a.kind) {
        case RlShaderDiagArg::Int:
            LiDiagnosticInt32(a.i);
            break;
        case RlShaderDiagArg::Nat:
            // Unsigned arguments travel in the same integer member as signed ones and are cast
            // back here.
            LiDiagnosticNat32(static_cast<LtNat32>(a.i));
            break;
        case RlShaderDiagArg::Text:
            LiDiagnosticString(a.text);
            break;
        case RlShaderDiagArg::Pointer:
            LiDiagnosticGenericPtr(a.pointer);
            break;
        }
    }
    LiDiagnosticEnd();
    return status;
}

LtStatus LiShaderClassCreate(LtNat32 shaderClass, const char *name)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s)
        return 18;
    if ((shaderClass >= 0x50000 && shaderClass <= 0x5FFFF) || RlShaderClassFind(s, shaderClass))
        return 18;
    // The table has a fixed size; the slots after the built-in ones are all that can be
    // registered.
    if (s->registered >= kRlClassCount - kRlBuiltInClasses)
        return 0x20000006;
    // Allocated before a slot is claimed, so running out of memory leaves the table unchanged.
    RlShaderClassRecord *record = NewClassRecord();
    if (!record)
        return 0x20000006;
    // Only the name's pointer is stored, so the string must live as long as the class; Terminate
    // drops it without freeing it.
    s->classes[kRlBuiltInClasses + s->registered++] = RlShaderClassEntry{shaderClass, name, record};
    return 0;
}

LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlShaderDbModule},
        .initialise = Initialise,
        .name = "lishaddb",
        .execute = Action,
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048328},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x418110F7},
        .multithreaded = {LtTypeBoolean, 0},
    };
    // Without somewhere to put the answer any query succeeds and does nothing.
    if (!answer)
        return 0;
    // The reset function is answered here, ahead of the general answer taken from the table.
    if (query == 20) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(ResetState);
        return 0;
    }
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Produces no dump and answers with a fixed status.
LtStatus LiShadingDebugDump(void)
{
    return 0x20000102;
}
