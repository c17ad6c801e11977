// Placeholder shaders. Every class has a compiled "unknown" prototype; a
// placeholder instance of it stands for a shader whose prototype is not
// registered. Its argument "shader data" holds the saved-data record: the
// missing shader's class, version and name, a shader to evaluate instead
// (or none), and a fixed number of slots of argument values, so that what
// was read can be written out unchanged. Its two uniforms are the instance
// state: the current delegate shader and whether the placeholder made that
// delegate itself (a default shader of the class, made on reset).
//
// Saved-data records are known by address: a pointer stored in "shader
// data" by other means (an interpreted shader can set any argument) is not
// followed unless it is a record made here.
#include "limemman.h"
#include "sd_vars.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <unordered_set>
#include <vector>

// The shading module's evaluation of a shader, when it is linked.
LI_EXPORT LtStatus LiShaderExecute(LtShader shader) __attribute__((weak));

// One kept argument of the missing shader. A null name marks the slot as free, so the array has to
// be zeroed before use. The slot owns its name, and the text of its value when that is a string.
struct RlUnknownShaderSlot
{
    char *name;
    LtData value;
};

// Owns its name, its slots and the saved shader: RlUnknownShaderDataFree releases them together.
// slotCount stays 0 until the slot array exists, so loops over the slots never touch a null array.
struct RlUnknownShaderData
{
    LtNat32 shaderClass;
    LtNat32 version;
    char *name;
    LtShader saved;
    LtNat32 slotCount;
    RlUnknownShaderSlot *slots;
};

namespace
{

constexpr const char *kUnknownName = "unknown";
constexpr const char *kDataArgument = "shader data";
constexpr LtNat32 kUnknownVersion = 0x5060300;
constexpr LtNat32 kInterfaceVersion = 0x7000300;
constexpr LtNat32 kInterfaceClass = 0x8C0001;
constexpr LtNat32 kPostProcessClass = 0x440001;
constexpr LtNat32 kColourClass = 0x50001;
constexpr LtNat32 kReflectanceClass = 0x50002;
constexpr LtStatus kNoMemory = 0x20000006;
// A slot count past this is refused: the archive's reader chooses the count
// from what it read, and a count no document can fill is a damaged one.
constexpr LtNat32 kMaxSlots = 1u << 16;
// The uniforms that hold a placeholder's delegate and its own-made mark.
constexpr LtNat32 kDelegateUniform = 0;
constexpr LtNat32 kOwnedUniform = 1;

typedef LtStatus (*EvaluationEntry)(LtShaderPrototype prototype, void *globals, void *data);

// Allocated once and never destroyed, so a record freed while the program's static objects are
// being torn down still finds a working lock. The same holds for the set in Records.
std::mutex &RecordsLock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

// Addresses of the live records. Read or change it only with RecordsLock held.
std::unordered_set<const void *> &Records()
{
    static auto *records = new std::unordered_set<const void *>;
    return *records;
}

// Compares the address without following it, so a stale or foreign pointer can be passed. Takes
// RecordsLock, which is not recursive: never call it, or anything that may end a placeholder, with
// the lock held.
bool IsRecord(const void *record)
{
    std::lock_guard<std::mutex> hold(RecordsLock());
    return record && Records().count(record) != 0;
}

char *CopyText(const char *text)
{
    size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// Releases what KeepValue allocated, which is text only; a pointer or shader held in the value is
// left alone. The value is emptied afterwards, so no pointer to the released text stays behind.
void FreeValue(LtData &value)
{
    if (value.type == LtTypeString)
        LiDeallocate(const_cast<char *>(value.value.str));
    value = LtData{};
}

// A copy of a value the record keeps: texts are copied, other values kept
// as they are. False when memory runs out.
bool KeepValue(const LtData &value, LtData *kept)
{
    *kept = value;
    // A string value with a null text has nothing to copy and counts as a success.
    if (value.type == LtTypeString && value.value.str) {
        // The caller's pointer is overwritten even when the copy fails, so a kept value never
        // shares text with the caller and FreeValue cannot release text the record does not own.
        kept->value.str = CopyText(value.value.str);
        return kept->value.str != nullptr;
    }
    return true;
}

RlShaderData *Block(void *data)
{
    return static_cast<RlShaderData *>(data);
}

// The saved-data record of an instance data block; none when "shader data"
// holds no record made here.
RlUnknownShaderData *RecordOf(void *data)
{
    RlShaderData *d = Block(data);
    if (!d || !d->arguments)
        return nullptr;
    // Searches by type and address, not by argument name or position. The first argument holding a
    // known record wins.
    for (LtNat32 i = 0; i < d->argumentCount; ++i)
        if (d->arguments[i].type == LtTypeGenericPtr && IsRecord(d->arguments[i].value.ptr))
            return static_cast<RlUnknownShaderData *>(d->arguments[i].value.ptr);
    return nullptr;
}

// Tests the prototype's name alone, so it holds for a placeholder of any class. It does not
// promise a record; RecordOf finds that out.
bool IsPlaceholder(LtShader shader)
{
    LtShaderPrototype p = shader ? LiShaderGetShaderPrototype(shader) : nullptr;
    return p && p->name && std::strcmp(p->name, kUnknownName) == 0;
}

RlUnknownShaderData *RecordOf(LtShader shader)
{
    return IsPlaceholder(shader) ? RecordOf(LiShaderGetData(shader)) : nullptr;
}

// The type test comes before the pointer is used: a light keeps a real in its first uniform, and
// that must not be read as a shader. Null means there is no delegate.
LtShader Delegate(RlShaderData *d)
{
    if (!d || d->uniformCount <= kOwnedUniform || d->uniforms[kDelegateUniform].type != LtTypeShader)
        return nullptr;
    return static_cast<LtShader>(d->uniforms[kDelegateUniform].value.ptr);
}

bool OwnsDelegate(RlShaderData *d)
{
    return d && d->uniformCount > kOwnedUniform && d->uniforms[kOwnedUniform].value.i32 != 0;
}

// Only stores the pair; it neither checks the uniform count nor destroys the delegate it replaces.
// Callers first make sure that uniformCount is above kOwnedUniform and release an owned delegate.
void SetDelegate(RlShaderData *d, LtShader delegate, bool owned)
{
    d->uniforms[kDelegateUniform].type = LtTypeShader;
    d->uniforms[kDelegateUniform].value.ptr = delegate;
    d->uniforms[kOwnedUniform].type = LtTypeBoolean;
    d->uniforms[kOwnedUniform].value.i32 = owned ? 1 : 0;
}

// Entries 2 and 3: the delegate's evaluation, through the shading module
// when it is there, else by the delegate's own entry of the same level.
template <int Level>
LtStatus Evaluate(LtShaderPrototype, void *globals, void *data)
{
    // With no delegate the evaluation does nothing and reports success.
    LtShader delegate = Delegate(Block(data));
    if (!delegate)
        return 0;
    // A weak function that was not linked has a null address, so this test must come before the
    // call.
    if (LiShaderExecute)
        return LiShaderExecute(delegate);
    // The pair holds the delegate's entries 2 and 3 at indexes 0 and 1. Evaluate<1>, installed as
    // entry 3, therefore calls pair[1], with the delegate's own prototype and data instead of the
    // placeholder's.
    LtFunc *pair = RlShaderGetEvaluationPair(delegate);
    if (pair && pair[Level])
        reinterpret_cast<EvaluationEntry>(pair[Level])(RlShaderGetShaderPrototypeFast(delegate), globals,
                                                       RlShaderGetDataFast(delegate));
    return 0;
}

// The shader name Update creates when nothing was saved: "plain" for a colour, "plastic" for a
// reflectance, "none" for the other classes.
const char *DefaultName(LtNat32 shaderClass)
{
    return shaderClass == kColourClass ? "plain" : shaderClass == kReflectanceClass ? "plastic" : "none";
}

// Entry 4: the delegate becomes the saved shader, else a default of the
// saved class that the placeholder makes (and later releases) itself.
LtStatus Update(void *data)
{
    RlShaderData *d = Block(data);
    if (!d || d->uniformCount <= kOwnedUniform)
        return 0;
    RlUnknownShaderData *record = RecordOf(data);
    LtShader current = Delegate(d);
    const bool owned = OwnsDelegate(d);
    // Without a record there is no class to make a default from, so the placeholder ends up with
    // no delegate, and one it made itself is destroyed first.
    if (!record) {
        if (owned)
            LiShaderDestroy(current);
        SetDelegate(d, nullptr, false);
        return 0;
    }
    if (record->saved) {
        // The record owns the saved shader, so it is stored as not owned. The comparison keeps the
        // destroy from hitting the very shader that is about to become the delegate.
        if (owned && current != record->saved)
            LiShaderDestroy(current);
        SetDelegate(d, record->saved, false);
        return LiShaderReset(record->saved);
    }
    // The new default is made before the old one goes. If creation fails, an owned delegate is
    // still there and is reset and kept below; a delegate that is not owned is dropped instead.
    LtShader made = LiShaderCreate(record->shaderClass, DefaultName(record->shaderClass));
    if (made) {
        if (owned)
            LiShaderDestroy(current);
        SetDelegate(d, made, true);
        return LiShaderReset(made);
    }
    if (owned && current)
        return LiShaderReset(current);
    SetDelegate(d, nullptr, false);
    return 0;
}

// Entry 4 of the light: its colour is the first uniform (a real) times the
// second (a colour). The colour is kept as the instance's one instance
// value.
LtStatus LightUpdate(void *data)
{
    RlShaderData *d = Block(data);
    if (!d || d->uniformCount < 2)
        return 0;
    // Allocated on the first reset only; later resets overwrite the same value. The count is set
    // once the memory is there, so a failed allocation leaves the count untouched.
    if (!d->instance) {
        d->instance = static_cast<LtData *>(LiAllocate(sizeof(LtData)));
        if (!d->instance)
            return kNoMemory;
        d->instanceCount = 1;
    }
    // With the defaults Construct gives a light, 0.3 and (1, 1, 1), the result is (0.3, 0.3, 0.3).
    const double k = d->uniforms[0].value.d;
    LtData colour{};
    colour.type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        colour.value.v[i] = k * d->uniforms[1].value.v[i];
    d->instance[0] = colour;
    return 0;
}

// Entry 6, the end of an instance: the default delegate the placeholder
// made goes with it, and so does its saved-data record (its argument owns
// the record).
LtStatus Release(void *data)
{
    RlShaderData *d = Block(data);
    if (!d)
        return 0;
    if (d->uniformCount > kOwnedUniform && OwnsDelegate(d))
        LiShaderDestroy(Delegate(d));
    // The delegate is cleared before the record is freed, because a delegate that is not owned is
    // the record's saved shader, which RlUnknownShaderDataFree destroys.
    if (d->uniformCount > kOwnedUniform)
        SetDelegate(d, nullptr, false);
    if (RlUnknownShaderData *record = RecordOf(data)) {
        // Every argument holding this address is emptied first, so none is left pointing at freed
        // memory.
        for (LtNat32 i = 0; i < d->argumentCount; ++i)
            if (d->arguments[i].value.ptr == record)
                d->arguments[i] = LtData{};
        RlUnknownShaderDataFree(record);
    }
    return 0;
}

// The element of a prototype's names history. It owns its name, so the callback that destroys the
// history in Construct frees the name before the record.
struct NameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};

struct ExtraParameter
{
    const char *name;
    LtNat32 id;
};

// Selects the variations of Construct. Flags left out of an initialiser stay false, which gives
// the plain form: one "shader data" parameter, the two delegate uniforms and the default flags.
struct Family
{
    LtNat32 shaderClass;
    bool interface = false;
    bool light = false;
    bool postProcess = false;
    bool reflectance = false;
};

LtData Function(LtFunc f)
{
    LtData d{};
    d.type = LtTypeFunc;
    d.value.func = f;
    return d;
}

// The constructor steps shared by the family: names history, parameters,
// uniforms, the pending prototype, its default flags and data, entries,
// commit. A failing step skips the later ones; the commit drops the
// pending prototype then.
LtStatus Construct(const Family &f)
{
    const LtNat32 version = f.interface ? kInterfaceVersion : kUnknownVersion;
    LtStatus status = 0;
    RlCollection *names = LiHistoryCreate();
    auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
    char *name = CopyText(kUnknownName);
    // Nothing has been handed over yet, so whatever was allocated is released here. The history is
    // still empty and needs no callback for its elements.
    if (!names || !record || !name) {
        LiDeallocate(name);
        LiDeallocate(record);
        if (names)
            LiHistoryDestroy(names, nullptr);
        return LiShaderPrototypeCommit(kNoMemory);
    }
    *record = NameRecord{0x1120, f.shaderClass, name, version};
    // Statuses are combined with "or", so the result is 0 only if each step returned 0. After
    // several failures it is a mix of their bits and no longer one particular code.
    status |= LiHistoryAddElement(names, record);

    RlCollection *parameters = LiCollectionCreate("unknown_params");
    RlCollection *uniforms = LiCollectionCreate("unknown_uniforms");
    if (!parameters || !uniforms)
        status |= kNoMemory;
    if (status == 0) {
        RlParameter *made = nullptr;
        LtData none{};
        none.type = LtTypeGenericPtr;
        // The default is a null generic pointer, which RecordOf does not take for a record. Update
        // and Release therefore cope with an instance that was never given one.
        status |= LiParameterCreate(0x1, LtTypeGenericPtr, f.interface ? 0x4D0 : 0, kDataArgument, &none,
                                    version, 23, &made);
        if (made)
            status |= LiCollectionAddElement(parameters, made);
        if (f.reflectance) {
            for (const ExtraParameter &extra :
                 std::initializer_list<ExtraParameter>{{"reflectance kd", 12}, {"reflectance kt", 13}}) {
                const LtData zero = RlDataReal(0.0, LtTypeFloat);
                made = nullptr;
                status |= LiParameterCreate(0x5, LtTypeFloat, 0, extra.name, &zero, kUnknownVersion, extra.id,
                                            &made);
                if (made)
                    status |= LiCollectionAddElement(parameters, made);
            }
        }
        LtData first{}, second{};
        LtNat32 firstApplication = 0, secondApplication = 0;
        if (f.light) {
            first = RlDataReal(0.3, LtTypeFloat);
            second.type = LtTypeColour;
            second.value.v[0] = second.value.v[1] = second.value.v[2] = 1.0;
        } else {
            // A null shader and a false mark: a new instance has no delegate and owns none. The
            // first uniform must stay the delegate and the second the mark, to match
            // kDelegateUniform and kOwnedUniform.
            first.type = LtTypeShader;
            second = RlDataNat32(0, LtTypeBoolean);
            if (f.interface) {
                firstApplication = 0xC0;
                secondApplication = 0x1165DE0;
            }
        }
        LtNat32 id = 0;
        for (auto [value, application] : std::initializer_list<std::pair<LtData, LtNat32>>{
                 {first, firstApplication}, {second, secondApplication}}) {
            made = nullptr;
            status |= LiParameterCreate(0x100, value.type, application, "Unnamed", &value, 0, id++, &made);
            if (made)
                status |= LiCollectionAddElement(uniforms, made);
        }
    }
    if (status == 0) {
        status = LiShaderPrototypeCreate(f.shaderClass, names, parameters, nullptr, uniforms);
    } else {
        // The collections were never handed over: they go here.
        LiHistoryDestroy(names, [](void *element, int) -> LtStatus {
            auto *r = static_cast<NameRecord *>(element);
            LiDeallocate(r->name);
            LiDeallocate(r);
            return 0;
        });
        auto destroyDefinition = [](void *element, int) -> LtStatus {
            return LiParameterDestroy(static_cast<RlParameter *>(element), 0);
        };
        if (parameters)
            LiCollectionDestroy(parameters, destroyDefinition);
        if (uniforms)
            LiCollectionDestroy(uniforms, destroyDefinition);
        return LiShaderPrototypeCommit(status);
    }
    // These tables are passed on by address, so they are static and stay valid after Construct
    // returns.
    static const LtNat32 kDefaultFlags[8] = {0, 0, 4, 0x440023, 0x10, 0, 0, 0};
    static const LtNat32 kLightFlags[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
    static const LtNat32 kLightData[3] = {1, 8, 1};
    if (status == 0) {
        LtData flags = RlDataPointer(f.light ? kLightFlags : kDefaultFlags);
        status |=
            LiShaderPrototypeSetArg(RlShaderPrototypeGetPending(), "RLD:default flags", nullptr, &flags);
    }
    if (status == 0 && f.postProcess) {
        LtData mode{};
        mode.type = LtTypeInt32;
        mode.value.i32 = 0x440023;
        status |= LiShaderPrototypeSetArg(RlShaderPrototypeGetPending(), "RLD:default mode", nullptr, &mode);
    }
    if (status == 0 && f.light) {
        LtData light = RlDataPointer(kLightData);
        status |= LiShaderPrototypeSetArg(RlShaderPrototypeGetPending(), "RLD:light data", nullptr, &light);
    }
    if (status == 0) {
        if (!f.light) {
            // The cast to EvaluationEntry lets the compiler check the signature before
            // reinterpret_cast hides it. Level is one of 0 and 1, while the entries are numbered 2
            // and 3. A light gets neither entry, as its uniforms hold no delegate.
            const LtData two = Function(reinterpret_cast<LtFunc>(static_cast<EvaluationEntry>(Evaluate<0>)));
            const LtData three =
                Function(reinterpret_cast<LtFunc>(static_cast<EvaluationEntry>(Evaluate<1>)));
            status |= LiShaderSetEntry(2, &two);
            status |= LiShaderSetEntry(3, &three);
        }
        const LtData four = Function(reinterpret_cast<LtFunc>(f.light ? LightUpdate : Update));
        status |= LiShaderSetEntry(4, &four);
        const LtData none = Function(nullptr);
        for (LtNat32 entry : {5u, 11u, 13u, 14u, 15u})
            status |= LiShaderSetEntry(entry, &none);
        // The end of an instance releases the default delegate it made and
        // its saved-data record; without it both would outlive it.
        const LtData six = Function(reinterpret_cast<LtFunc>(Release));
        status |= LiShaderSetEntry(6, &six);
    }
    return LiShaderPrototypeCommit(status);
}

// One list for the whole process, reused by each successful RlUnknownShaderEnquire; it holds
// pointers to names that the records own.
std::vector<const char *> &NameList()
{
    static auto *list = new std::vector<const char *>;
    return *list;
}

} // namespace

LtStatus rls_unknown_interface(void)
{
    return Construct({.shaderClass = kInterfaceClass, .interface = true});
}

// Differs from the plain form only by the "RLD:default mode" argument set on the pending
// prototype.
LtStatus rls_unknown_postprocess(void)
{
    return Construct({.shaderClass = kPostProcessClass, .postProcess = true});
}

LtStatus rls_unknown_tone(void)
{
    return Construct({.shaderClass = 0x5000C});
}

// Its uniforms are a real and a colour instead of a delegate and its mark, so entry 4 is
// LightUpdate, which computes a colour and evaluates no other shader.
LtStatus rls_unknown_light(void)
{
    return Construct({.shaderClass = kRlLightClass, .light = true});
}

LtStatus rls_unknown_background(void)
{
    return Construct({.shaderClass = 0x50007});
}

LtStatus rls_unknown_foreground(void)
{
    return Construct({.shaderClass = 0x50006});
}

LtStatus rls_unknown_texture_space(void)
{
    return Construct({.shaderClass = 0x50005});
}

LtStatus rls_unknown_displacement(void)
{
    return Construct({.shaderClass = 0x50004});
}

LtStatus rls_unknown_transparency(void)
{
    return Construct({.shaderClass = 0x50003});
}

// Adds the two float parameters "reflectance kd" and "reflectance kt", both 0 by default, after
// "shader data".
LtStatus rls_unknown_reflectance(void)
{
    return Construct({.shaderClass = kReflectanceClass, .reflectance = true});
}

LtStatus rls_unknown_colour(void)
{
    return Construct({.shaderClass = kColourClass});
}

// Takes over the saved shader whatever the outcome: on success the record owns it, and on each
// failure it is destroyed before null is returned. The caller must not use or destroy it after a
// null result. A null name is kept as an empty text.
LtShader RlUnknownShaderCreate(LtNat32 shaderClass, LtNat32 version, const char *name, LtShader saved,
                               LtNat32 slots)
{
    auto *record = static_cast<RlUnknownShaderData *>(LiAllocate(sizeof(RlUnknownShaderData)));
    if (record) {
        *record = RlUnknownShaderData{shaderClass, version, nullptr, saved, 0, nullptr};
        record->name = CopyText(name ? name : "");
        // A count of exactly 65536 is accepted and 65537 is refused. With 0 slots the record is
        // valid but can keep no arguments, so RlUnknownShaderSetArg returns 2 for any name.
        if (slots > kMaxSlots) {
            record->slotCount = 0;
        } else if (slots) {
            record->slots =
                static_cast<RlUnknownShaderSlot *>(LiAllocate(slots * sizeof(RlUnknownShaderSlot)));
            if (record->slots) {
                // Zeroing makes each slot free, and the count is set only afterwards, so the
                // freeing loop never reads uninitialised slots.
                std::memset(static_cast<void *>(record->slots), 0, slots * sizeof(RlUnknownShaderSlot));
                record->slotCount = slots;
            }
        }
        {
            std::lock_guard<std::mutex> hold(RecordsLock());
            // Done before the checks below, because RlUnknownShaderDataFree releases only records
            // it finds in the set; an unregistered one would be left allocated.
            Records().insert(record);
        }
        if (!record->name || slots > kMaxSlots || (slots && !record->slots)) {
            RlUnknownShaderDataFree(record);
            return nullptr;
        }
    } else if (saved) {
        LiShaderDestroy(saved);
    }
    if (!record)
        return nullptr;
    LtShader shader = RlShaderPrototypeExists(shaderClass, kUnknownName)
                          ? LiShaderCreate(shaderClass, kUnknownName)
                          : nullptr;
    const LtData value = RlDataPointer(record);
    if (!shader || LiShaderSetArg(shader, kDataArgument, &value) != 0) {
        // The record leaves the set before the shader is destroyed, so Release, if it runs, finds
        // no record and does not free it a second time.
        RlUnknownShaderDataFree(record);
        if (shader)
            LiShaderDestroy(shader);
        return nullptr;
    }
    return shader;
}

// Replaces the value of a known name, else takes the first free slot. Returns 2 when the shader
// has no record, an argument is null or the slots are full, and kNoMemory with the slots unchanged
// when a copy fails.
LtStatus RlUnknownShaderSetArg(LtShader shader, const char *name, const LtData *value)
{
    RlUnknownShaderData *record = RecordOf(shader);
    if (!record || !name || !value)
        return 2;
    RlUnknownShaderSlot *free = nullptr;
    for (LtNat32 i = 0; i < record->slotCount; ++i) {
        RlUnknownShaderSlot &slot = record->slots[i];
        if (slot.name && std::strcmp(slot.name, name) == 0) {
            // The new value is copied before the old one is freed. This keeps the old value if
            // memory runs out, and lets a caller pass back the text RlUnknownShaderGetArg returned
            // for the same name.
            LtData kept{};
            if (!KeepValue(*value, &kept))
                return kNoMemory;
            FreeValue(slot.value);
            slot.value = kept;
            return 0;
        }
        if (!slot.name && !free)
            free = &slot;
    }
    if (!free)
        return 2;
    // Name and value are both copied before the slot is touched, so a slot is never left with a
    // name and no value.
    LtData kept{};
    char *copy = CopyText(name);
    if (!copy || !KeepValue(*value, &kept)) {
        LiDeallocate(copy);
        return kNoMemory;
    }
    free->name = copy;
    free->value = kept;
    return 0;
}

// The value is handed out as stored: a text still belongs to the record and is valid only until
// that argument is set again or the record is freed. On status 2 the output is not written.
LtStatus RlUnknownShaderGetArg(LtShader shader, const char *name, LtData *value)
{
    RlUnknownShaderData *record = RecordOf(shader);
    if (!record || !name || !value)
        return 2;
    for (LtNat32 i = 0; i < record->slotCount; ++i)
        if (record->slots[i].name && std::strcmp(record->slots[i].name, name) == 0) {
            *value = record->slots[i].value;
            return 0;
        }
    return 2;
}

// Each output may be null and is then skipped. Only filled slots are counted: 4 slots with 2 names
// give a count of 2. The array of names is overwritten by the next successful call, for any
// shader, so copy it if it is needed longer.
LtStatus RlUnknownShaderEnquire(LtShader shader, LtNat32 *shaderClass, LtNat32 *version, const char **name,
                                LtNat32 *count, const char *const **names)
{
    RlUnknownShaderData *record = RecordOf(shader);
    if (!record)
        return 2;
    std::vector<const char *> &list = NameList();
    list.clear();
    for (LtNat32 i = 0; i < record->slotCount; ++i)
        if (record->slots[i].name)
            list.push_back(record->slots[i].name);
    if (shaderClass)
        *shaderClass = record->shaderClass;
    if (version)
        *version = record->version;
    if (name)
        *name = record->name;
    if (count)
        *count = static_cast<LtNat32>(list.size());
    if (names)
        *names = list.data();
    return 0;
}

// Returns 2 for null, for an address that is no record and for one already freed. The address is
// taken out under the lock before anything is released, so of two calls with the same record only
// one frees it.
LtStatus RlUnknownShaderDataFree(RlUnknownShaderData *record)
{
    {
        std::lock_guard<std::mutex> hold(RecordsLock());
        if (!record || Records().erase(record) == 0)
            return 2;
    }
    // The lock is released by now, and has to be: the saved shader may itself be a placeholder,
    // whose Release asks IsRecord and takes the same lock.
    LiDeallocate(record->name);
    if (record->saved)
        LiShaderDestroy(record->saved);
    for (LtNat32 i = 0; i < record->slotCount; ++i) {
        LiDeallocate(record->slots[i].name);
        FreeValue(record->slots[i].value);
    }
    LiDeallocate(record->slots);
    LiDeallocate(record);
    return 0;
}

// Passes everything on unchanged, so the source shader is taken over here too, even when the
// result is null.
LtShader RlShaderUnknownCreate(LtNat32 shaderClass, LtNat32 version, const char *name, LtShader source,
                               LtNat32 slots)
{
    return RlUnknownShaderCreate(shaderClass, version, name, source, slots);
}

LtStatus RlShaderUnknownGetArg(LtShader shader, const char *name, LtData *value)
{
    return RlUnknownShaderGetArg(shader, name, value);
}

LtStatus RlShaderUnknownSetArg(LtShader shader, const char *name, const LtData *value)
{
    return RlUnknownShaderSetArg(shader, name, value);
}

LtStatus RlShaderUnknownGetInfo(LtShader shader, LtNat32 *shaderClass, LtNat32 *version, const char **name,
                                LtNat32 *count, const char *const **names)
{
    return RlUnknownShaderEnquire(shader, shaderClass, version, name, count, names);
}

// A copy of a placeholder gets a saved-data record of its own: sharing the
// original's would free it twice.
LtStatus RlUnknownShaderCopyRecord(LtShader source, LtShader copy)
{
    RlUnknownShaderData *from = RecordOf(source);
    if (!from || !IsPlaceholder(copy))
        return 0;
    RlShaderData *d = Block(LiShaderGetData(copy));
    // Comes before any step that can fail. While the copy still points at the source's record,
    // ending the copy would free that record under the source.
    for (LtNat32 i = 0; d && i < d->argumentCount; ++i)
        if (d->arguments[i].value.ptr == from)
            d->arguments[i] = LtData{};
    // A record destroys its saved shader, so two records cannot share one and this one gets a
    // copy.
    LtShader saved = from->saved ? LiShaderCopy(from->saved) : nullptr;
    if (from->saved && !saved)
        return kNoMemory;
    auto *record = static_cast<RlUnknownShaderData *>(LiAllocate(sizeof(RlUnknownShaderData)));
    if (!record) {
        if (saved)
            LiShaderDestroy(saved);
        return kNoMemory;
    }
    *record = RlUnknownShaderData{from->shaderClass, from->version, CopyText(from->name), saved, 0, nullptr};
    {
        std::lock_guard<std::mutex> hold(RecordsLock());
        // Registered while still incomplete, so that the single RlUnknownShaderDataFree at the end
        // can undo any later failure, the copied saved shader included.
        Records().insert(record);
    }
    LtStatus status = record->name ? 0 : kNoMemory;
    if (status == 0 && from->slotCount) {
        record->slots =
            static_cast<RlUnknownShaderSlot *>(LiAllocate(from->slotCount * sizeof(RlUnknownShaderSlot)));
        if (record->slots) {
            std::memset(static_cast<void *>(record->slots), 0, from->slotCount * sizeof(RlUnknownShaderSlot));
            record->slotCount = from->slotCount;
            for (LtNat32 i = 0; i < from->slotCount && status == 0; ++i) {
                // Free slots stay zeroed at the same index, so the copy keeps the source's order
                // and its room for further arguments.
                if (!from->slots[i].name)
                    continue;
                record->slots[i].name = CopyText(from->slots[i].name);
                if (!record->slots[i].name || !KeepValue(from->slots[i].value, &record->slots[i].value))
                    status = kNoMemory;
            }
        } else {
            status = kNoMemory;
        }
    }
    const LtData value = RlDataPointer(record);
    if (status == 0)
        status = LiShaderSetArg(copy, kDataArgument, &value);
    // Also frees a half-filled slot: the count already covers the whole zeroed array, so names
    // copied before the failure are released with the rest.
    if (status != 0)
        RlUnknownShaderDataFree(record);
    return status;
}
