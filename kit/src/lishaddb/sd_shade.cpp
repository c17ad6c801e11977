// Shader instances: the instance record and its data block, checked
// argument stores with their propagation along argument histories, the
// carrying of values across prototype versions, copies, comparisons,
// replacement, the entry calls and the automatic set-up records.
#include "limemman.h"
#include "sd_vars.h"

#include <cstring>
#include <mutex>

namespace
{

// Creates shader instances, keeps their argument values and frees them. An instance record points
// to its prototype and to a data block with one slot for every argument definition the prototype
// lists. LiShaderSetArg and LiShaderSetArgById bring the block up to date, find the slot and store
// through CheckedStore, StoreAndPropagate and StoreAt; prepare, create and similar entries run
// through CallEntry. The block's state word ties this together: a checked store sets it to 0, and
// the next reset then runs the prepare entry and sets it to 1. Bit 2 in a status means failure,
// 0x20000000 alone a warning.
typedef LtStatus (*DataEntry)(void *data);
typedef LtStatus (*EvaluationEntry)(LtShaderPrototype prototype, void *globals, void *data);
typedef LtStatus (*VertexEntry)(LtShaderPrototype prototype, void *globals, void *data, void *fourth);

LtNat32 Count(RlCollection *collection)
{
    LtNat32 count = 0;
    if (collection)
        LiCollectionGetCount(collection, 0, &count);
    return count;
}

void *At(RlCollection *collection, LtNat32 i)
{
    void *element = nullptr;
    LiCollectionGetElement(collection, 0, i, &element);
    return element;
}

RlShaderData *Data(LtShader shader)
{
    return static_cast<RlShaderData *>(shader->data);
}

RlEntryCodeRecord *Interpreted(_LtShaderPrototype *p)
{
    RlEntryCodeRecord *record = nullptr;
    RlShaderPrototypeEntryCodeRecord(p, 1, &record);
    return record;
}

// Calls an entry with one pointer: the interpreted function when the
// prototype has one for the code, else the compiled entry; nothing is 0.
LtStatus CallEntry(_LtShaderPrototype *p, LtNat32 code, LtNat32 form, void *pointer, bool *called = nullptr)
{
    // called tells a missing entry from one that ran and answered 0. ResetRecursive and code 4 of
    // LiShaderExecuteEntry turn a missing prepare entry into 18; the other callers take the 0 as
    // success.
    if (called)
        *called = false;
    if (void *function = RlEntryCodeValue(Interpreted(p), code)) {
        if (called)
            *called = true;
        LtData argument = RlDataPointer(pointer);
        LtData output[2] = {};
        return LiRunTimeInterpCallFunction(function, form, &argument, output);
    }
    if (auto entry = reinterpret_cast<DataEntry>(RlShaderCompiledEntry(p, code))) {
        if (called)
            *called = true;
        return entry(pointer);
    }
    return 0;
}

bool HasEntry(_LtShaderPrototype *p, LtNat32 code)
{
    return RlEntryCodeValue(Interpreted(p), code) || RlShaderCompiledEntry(p, code);
}

// Only a string slot owns memory, so the type decides whether there is something to free. The type
// itself is left as it is, and StoreAt reads it again for interpreted data.
void FreeText(LtData &value)
{
    if (value.type == LtTypeString)
        LiDeallocate(const_cast<char *>(value.value.str));
    value.value.str = nullptr;
}

// The size includes the closing zero, so "ab" takes 3 bytes. text must not be null; a null answer
// means that the allocation failed.
char *CopyText(const char *text)
{
    size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// Takes a half-built block from MakeData as well as a finished one. The interpreter's entry 8 runs
// first, while the arrays still exist, and only when interpreted is set, which means that entry 7
// succeeded. The strings go before the arrays that hold their pointers.
void FreeData(_LtShaderPrototype *p, RlShaderData *d)
{
    if (!d)
        return;
    if (d->interpreted)
        CallEntry(p, 8, 4, d);
    // Either array may be missing when its allocation failed.
    for (LtNat32 i = 0; d->arguments && i < d->argumentCount; ++i)
        FreeText(d->arguments[i]);
    for (LtNat32 i = 0; d->uniforms && i < d->uniformCount; ++i)
        FreeText(d->uniforms[i]);
    LiDeallocate(d->arguments);
    LiDeallocate(d->uniforms);
    LiDeallocate(d->instance);
    LiDeallocate(d);
}

// A data block laid out for the prototype, without defaults.
LtStatus MakeData(_LtShaderPrototype *p, RlShaderData **out)
{
    *out = nullptr;
    auto *d = static_cast<RlShaderData *>(LiAllocate(sizeof(RlShaderData)));
    if (!d)
        return 0x20000006;
    *d = RlShaderData{};
    // The counts fix the block's layout: a position elsewhere in this code is an index into
    // d->arguments, which has one slot per element of p->parameters, and uniform i belongs to
    // element i of p->uniforms.
    d->argumentCount = Count(p->parameters);
    d->uniformCount = Count(p->uniforms);
    if (d->argumentCount) {
        d->arguments = static_cast<LtData *>(LiAllocate(d->argumentCount * sizeof(LtData)));
        if (d->arguments)
            std::memset(d->arguments, 0, d->argumentCount * sizeof(LtData));
    }
    if (d->uniformCount) {
        d->uniforms = static_cast<LtData *>(LiAllocate(d->uniformCount * sizeof(LtData)));
        if (d->uniforms) {
            std::memset(d->uniforms, 0, d->uniformCount * sizeof(LtData));
            for (LtNat32 i = 0; i < d->uniformCount; ++i)
                d->uniforms[i].type = static_cast<RlParameter *>(At(p->uniforms, i))->type;
        }
    }
    if ((d->argumentCount && !d->arguments) || (d->uniformCount && !d->uniforms)) {
        FreeData(p, d);
        return 0x20000006;
    }
    std::memcpy(d->flags, p->defaultFlags, sizeof d->flags);
    d->defaultMode = p->defaultMode;
    // Entry 7 makes the interpreter's side of the instance. The three items kept are its first
    // answer as a pointer, the prototype, and its second answer relabelled as a generic pointer.
    if (void *program = RlEntryCodeValue(Interpreted(p), 7)) {
        d->instance = static_cast<LtData *>(LiAllocate(3 * sizeof(LtData)));
        if (!d->instance) {
            FreeData(p, d);
            return 0x20000006;
        }
        LtData argument = RlDataPointer(p);
        LtData output[2] = {};
        LtStatus status = LiRunTimeInterpCallFunction(program, 1, &argument, output);
        d->instance[0] = RlDataPointer(output[0].value.ptr);
        d->instance[1] = RlDataPointer(p);
        // The second answer is kept whole: an interpreter may hand back a
        // record there, which a 32-bit word would cut short.
        d->instance[2] = output[1];
        d->instance[2].type = LtTypeGenericPtr;
        d->instanceCount = 3;
        d->interpreted = 1;
        // interpreted is cleared first, so that FreeData does not run entry 8 for an instance that
        // entry 7 failed to make. The caller's pointer stays null.
        if (status & 2) {
            d->interpreted = 0;
            FreeData(p, d);
            return status;
        }
    }
    *out = d;
    return 0;
}

// The primitive of every argument write: the value at a position.
void StoreAt(_LtShaderPrototype *p, RlShaderData *d, LtNat32 position, const LtData *value)
{
    if (position >= d->argumentCount)
        return;
    LtData stored = *value;
    LtData &slot = d->arguments[position];
    if (value->type == LtTypeString) {
        const char *old = slot.type == LtTypeString ? slot.value.str : nullptr;
        // The same text keeps its old copy, so string pointers handed out earlier by
        // LiShaderGetArg stay good. This is also the path taken when Carry stores a slot's own
        // text back into it.
        if (value->value.str && old && std::strcmp(old, value->value.str) == 0) {
            stored.value.str = old;
        } else {
            // The new copy is made before the old text is freed, because value may point into that
            // text: storing the tail "grain" of a slot's own "wood grain" still reads valid
            // memory. A failed copy leaves the slot as it was.
            char *copy = value->value.str ? CopyText(value->value.str) : nullptr;
            if (value->value.str && !copy)
                return;
            FreeText(slot);
            stored.value.str = copy;
        }
    } else {
        FreeText(slot);
    }
    if (d->interpreted) {
        // Interpreted data keeps its values in the interpreter; the block
        // only owns the string copies it hands over.
        slot = value->type == LtTypeString ? stored : LtData{slot.type, {}};
        // Entry 10 receives the block, the position and the value's address. For a string that is
        // the address of the slot, so the interpreter works with the text the block owns and not
        // with the caller's.
        if (void *hook = RlEntryCodeValue(Interpreted(p), 10)) {
            LtData arguments[3] = {RlDataPointer(d), RlDataNat32(position),
                                   RlDataPointer(value->type == LtTypeString ? &slot : value)};
            LtData output[2] = {};
            LiRunTimeInterpCallFunction(hook, 8, arguments, output);
        }
        return;
    }
    slot = stored;
}

// Stores at a position and hands the value on to the other definitions of
// the same argument while their type stays the same.
void StoreAndPropagate(_LtShaderPrototype *p, RlShaderData *d, LtNat32 position, const LtData *value)
{
    StoreAt(p, d, position, value);
    auto *definition = static_cast<RlParameter *>(At(p->parameters, position));
    RlCollection *history = nullptr;
    if (!definition || RlShaderPrototypeFindHistory(p, definition, &history) || !history)
        return;
    LtNat32 n = 0, at = 0;
    LiCollectionGetCount(history, 3, &n);
    for (LtNat32 i = 0; i < n; ++i) {
        void *e = nullptr;
        LiCollectionGetElement(history, 3, i, &e);
        if (e == definition)
            at = i;
    }
    // The stored value again, the block's own copy for strings.
    LtData copy = d->arguments[position];
    // For a string in a compiled block the slot's copy is passed on, since the caller's pointer
    // may have led into the text that StoreAt just freed. An interpreted slot keeps no values but
    // strings, so there the caller's value is used.
    if (value->type != LtTypeString || d->interpreted)
        copy = *value;
    // Later versions take the value up to the first definition that is withdrawn or has another
    // type. With types float, float, int, float and a write to the first, the second follows and
    // the walk ends at the third; the fourth keeps its own value.
    for (LtNat32 i = at + 1; i < n; ++i) {
        void *e = nullptr;
        LiCollectionGetElement(history, 3, i, &e);
        auto *later = static_cast<RlParameter *>(e);
        if ((later->typeBits & kRlParamWithdrawn) || later->type != definition->type)
            break;
        LtNat32 where = 0;
        if (RlShaderParameterPosition(p, later, &where))
            StoreAt(p, d, where, &copy);
    }
    // While carrying, the value goes to earlier definitions too, because the prototype may now
    // present an older version than the one the value was given under. The loop steps down from at
    // - 1 to 0 and does nothing when at is 0.
    if (d->state & kRlCarrying) {
        for (LtNat32 i = at; i-- > 0;) {
            void *e = nullptr;
            LiCollectionGetElement(history, 3, i, &e);
            auto *earlier = static_cast<RlParameter *>(e);
            if (earlier->type != definition->type)
                break;
            LtNat32 where = 0;
            if (RlShaderParameterPosition(p, earlier, &where))
                StoreAt(p, d, where, &copy);
        }
    }
}

// Stores the values of the interface valid at version from once more, with the carrying state on
// so that they spread both ways, and then runs the upgrades from that interface on. With
// interfaces of versions 1, 3 and 5 and a start at 3, the upgrades of 3 and 5 run and that of 1
// does not.
void Carry(_LtShaderPrototype *p, RlShaderData *d, LtNat32 from)
{
    void *found = nullptr;
    if (LiHistoryGetElementAtVersion(p->interfaces, from, -1, &found) || !found)
        return;
    auto *start = static_cast<RlShaderInterface *>(found);
    for (LtNat32 i = 0, n = Count(start->parameters); i < n; ++i) {
        auto *definition = static_cast<RlParameter *>(At(start->parameters, i));
        LtNat32 position = 0;
        if ((definition->typeBits & kRlParamWithdrawn) ||
            !RlShaderParameterPosition(p, definition, &position))
            continue;
        LtData value = d->arguments[position];
        d->state = kRlCarrying;
        StoreAndPropagate(p, d, position, &value);
        d->state = 0;
    }
    for (LtNat32 f = 0, n = Count(p->interfaces); f < n; ++f) {
        auto *face = static_cast<RlShaderInterface *>(At(p->interfaces, f));
        if (face->version >= start->version && face->upgrade)
            reinterpret_cast<DataEntry>(face->upgrade)(d);
        d->state = 0;
    }
}

// Brings the slots in line with the version the prototype presents now. The setters and getters by
// name and number run it before they look up a position. Without a data block or interfaces there
// is nothing to carry, and the record's version is left alone.
void UpToDate(LtShader shader)
{
    _LtShaderPrototype *p = shader->prototype;
    RlShaderData *d = Data(shader);
    if (!d || !p->interfaces)
        return;
    if (d->state == 0) {
        // Carried while the prototype presents an older version, and once
        // more from the instance's own version when the prototype presents
        // another one now: an instance read from an older file is made and
        // given its values under the file's version, and only then, with
        // every value in place, do the upgrades see the whole of it.
        RlShaderInterface *latest = RlShaderLatestInterface(p);
        if (latest && p->current && (p->current->version != latest->version || shader->version != p->version))
            Carry(p, d, shader->version);
    } else if (shader->version != p->version) {
        // An instance already prepared is carried from the prototype's version. Carry leaves the
        // state at 0 once it finds an interface, so the next reset runs the prepare entry again.
        shader->version = p->version;
        Carry(p, d, shader->version);
    }
    // Marks the carrying as done: when the prototype presents its latest version, a second call
    // finds equal versions and carries nothing.
    shader->version = p->version;
}

// The light class, and the shading module's calls that make and free a
// light instance's generic light record.
constexpr LtNat32 kLightClass = 0x50008;

} // namespace

LI_EXPORT void *RlGenericLightMake(LtShader shader, const LtNat32 *lightData) __attribute__((weak));
LI_EXPORT void RlGenericLightRelease(void *light) __attribute__((weak));

namespace
{

// A light-class instance whose prototype gives light data gets its record
// when the shading module is there; 0x20000006 when it cannot be made.
LtStatus MakeLight(LtShader shader)
{
    _LtShaderPrototype *p = shader->prototype;
    shader->light = nullptr;
    if (p->shaderClass != kLightClass || p->lightData[0] == 0 || !RlGenericLightMake)
        return 0;
    shader->light = RlGenericLightMake(shader, p->lightData);
    return shader->light ? 0 : 0x20000006;
}

// Fills a bare record in the order block, argument defaults, uniforms, light, create entry. The
// block is attached before the later steps can fail, so LiShaderCreate and LiShaderCopy can free
// it through TearDown. If MakeData itself fails, shader->data is not set.
LtStatus Instantiate(LtShader shader)
{
    _LtShaderPrototype *p = shader->prototype;
    RlShaderData *d = nullptr;
    if (LtStatus status = MakeData(p, &d))
        return status;
    shader->data = d;
    for (LtNat32 f = 0, faces = Count(p->interfaces); f < faces; ++f) {
        auto *face = static_cast<RlShaderInterface *>(At(p->interfaces, f));
        for (LtNat32 i = 0, n = Count(face->parameters); i < n; ++i) {
            auto *definition = static_cast<RlParameter *>(At(face->parameters, i));
            LtNat32 position = 0;
            if ((definition->typeBits & kRlParamWithdrawn) ||
                !RlShaderParameterPosition(p, definition, &position))
                continue;
            LtData value{};
            LiParameterEnquire(definition, 5, &value);
            // A default also spreads to later versions, and a later interface with a default of
            // its own then overwrites that. Taken oldest first, a default of 1 in version 1 and 2
            // in version 2 leaves 1 in the first slot and 2 in the second.
            StoreAndPropagate(p, d, position, &value);
            d->state = 0;
        }
    }
    for (LtNat32 i = 0; i < d->uniformCount; ++i) {
        LtData value{};
        LiParameterEnquire(static_cast<RlParameter *>(At(p->uniforms, i)), 5, &value);
        // Uniforms are written straight to their slots, so a string needs its own copy here:
        // FreeData frees it with the block, and the definition's text must survive that.
        if (value.type == LtTypeString)
            value.value.str = value.value.str ? CopyText(value.value.str) : nullptr;
        d->uniforms[i] = value;
    }
    // A light's record exists before its create entry runs: the entries
    // and methods of a light work on it.
    LtStatus status = MakeLight(shader);
    if (!(status & 2))
        status |= CallEntry(p, 5, 2, d);
    shader->version = p->version;
    d->state = 0;
    return status;
}

// Empties the record but does not free it, so LiShaderReplace can fill it again. Entry 6 works on
// the block and is looked up in the old prototype, so it runs before FreeData and before the
// prototype is changed. The cleared pointers make a second call do nothing.
void TearDown(LtShader shader)
{
    if (shader->light && RlGenericLightRelease)
        RlGenericLightRelease(shader->light);
    shader->light = nullptr;
    _LtShaderPrototype *p = shader->prototype;
    if (shader->data) {
        CallEntry(p, 6, 3, shader->data);
        FreeData(p, Data(shader));
    }
    shader->data = nullptr;
}

void ReleaseArchive(RlShaderDbState *s, LtShader shader)
{
    if (shader->archive && s->archiveRelease)
        s->archiveRelease(static_cast<LcUnknownElement *>(shader->archive));
    // The handle is released once: a later release of the record must not
    // hand it to the archive again.
    shader->archive = nullptr;
}

// Memory from the free list may hold an old record, so it is overwritten as a whole. The one
// reference belongs to the caller. The id is the next number of a counter, and LiShaderSetId can
// replace it later.
LtShader NewRecord(RlShaderDbState *s, _LtShaderPrototype *p)
{
    auto *shader = static_cast<LtShader>(LiFreeListAllocate(s->instanceList));
    if (!shader)
        return nullptr;
    *shader = _LtShader{};
    shader->prototype = p;
    shader->references = 1;
    shader->id = s->nextId++;
    return shader;
}

void FreeRecord(RlShaderDbState *s, LtShader shader)
{
    shader->prototype = nullptr;
    LiFreeListDeallocate(s->instanceList, shader);
}

// The value position of an argument name: the current interface first,
// then the definition valid at the instance's version of the same
// argument's history in the latest interface.
LtStatus FindPosition(LtShader shader, const char *name, bool forSet, RlParameter **definition,
                      LtNat32 *position)
{
    _LtShaderPrototype *p = shader->prototype;
    *definition = nullptr;
    LtData key = RlDataText(name);
    LtNat32 at = 0;
    void *found = nullptr;
    if (p->current && p->current->parameters)
        LiCollectionSearchBy(p->current->parameters, 2, &key, 0, &at, &found);
    if (found) {
        *definition = static_cast<RlParameter *>(found);
        return RlShaderParameterPosition(p, *definition, position) ? 0 : 18;
    }
    RlShaderInterface *latest = RlShaderLatestInterface(p);
    if (!latest || !latest->parameters)
        return 18;
    if (LtStatus status = LiCollectionSearchBy(latest->parameters, 2, &key, 0, &at, &found))
        return status;
    auto *definitionThere = static_cast<RlParameter *>(found);
    // A read takes the latest interface's definition as it is. A write goes on to the definition
    // that was valid at the instance's version, and fails with 18 when the argument has no
    // history.
    if (forSet) {
        RlCollection *history = nullptr;
        RlShaderPrototypeFindHistory(p, definitionThere, &history);
        if (!history)
            return 18;
        RlParameter *valid = nullptr;
        if (LtStatus status = LiParameterHistoryGetDefAtVersion(history, shader->version, &valid))
            return status;
        definitionThere = valid;
    }
    *definition = definitionThere;
    return RlShaderParameterPosition(p, definitionThere, position) ? 0 : 18;
}

// Checks the type, then constraint4, then constraint3, and stores a working copy, so a conversion
// does not touch the caller's value. The answer is 18 or 0: warnings are posted but not returned.
LtStatus CheckedStore(LtShader shader, RlParameter *definition, LtNat32 position, const LtData *value)
{
    RlShaderDbState *s = RlShaderDb();
    _LtShaderPrototype *p = shader->prototype;
    // An instance whose data block was freed (entry 8) has nowhere to
    // store until entry 7 makes a new one.
    if (!shader->data)
        return 18;
    // The mode holds three two-bit settings, for type, constraint4 and constraint3. Without the
    // state it is 15, binary 001111, so type mismatches and constraint4 violations are errors (3
    // and 3) and constraint3 is not checked (0).
    LtNat32 mode = s ? s->checkMode : 15;
    LtData copy = *value;
    LtNat32 t = definition->type;
    if (copy.type != t && copy.type != LiTypeGetTransferType(t)) {
        LtStatus status = 0;
        int equivalent = LiDataIsEquivalent(&copy, t);
        // 6 marks a value that can be converted and 1 one that passes unchanged. For 6 the type
        // setting decides: 0 converts silently, 1 converts with a warning, 2 and 3 refuse with 18.
        if (equivalent == 6) {
            LtNat32 typing = mode & 3;
            status = typing == 0   ? LiDataCoerce(&copy, t)
                     : typing == 1 ? LiDataCoerce(&copy, t) | 0x20000000
                                   : 18;
        } else if (equivalent != 1) {
            status = 18;
        }
        if (status) {
            RlShaderPost(status, 258,
                         {static_cast<int32_t>(value->type), LiDataGetTypeName(value), definition->name,
                          p->name ? p->name : "", static_cast<int32_t>(t), LiTypeGetTypeName(t)});
            if (status & 2)
                return 18;
        }
    }
    // A setting of 0 skips the check, 3 makes a violation an error and 1 or 2 a warning. A check
    // that itself fails counts as a violation. For a shader argument the next message number is
    // used, 1194 in place of 1193.
    auto check = [&](RlParamConstraint *constraint, LtNat32 bits, LtNat32 message) -> LtStatus {
        if (!bits || !constraint)
            return 0;
        int valid = 1;
        LtStatus checked = LiParamConstraintCheckValue(constraint, &copy, &valid);
        if (checked == 0 && valid)
            return 0;
        LtStatus status = bits == 3 ? 18 : 0x20000000;
        RlShaderPost(status, message + (t == LtTypeShader ? 1 : 0),
                     {static_cast<int32_t>(status), definition->name, p->name ? p->name : ""});
        return status;
    };
    if (check(definition->constraint4, (mode >> 2) & 3, 1193) & 2)
        return 18;
    // This constraint can post a message but does not stop the store, even at setting 3.
    check(definition->constraint3, (mode >> 4) & 3, 1195);
    RlShaderData *d = Data(shader);
    StoreAndPropagate(p, d, position, &copy);
    d->state = 0;
    RlShaderChangeCountIncrement();
    return 0;
}

// Resets a shader and, first, its shader-valued arguments; answers in *kt
// the largest "reflectance kt" of those arguments. Each level takes the
// largest of its own arguments only: a sibling's value handed down would
// overwrite the next sibling's own before it is read.
//
// A shader that holds itself through its shader-valued arguments is
// reached again while its own reset runs (on this thread, also through a
// prepare entry that resets the shaders it holds): it is then not reset
// a second time, so the walk ends and the shader's own prepare can refuse
// the cycle.
struct ResetPath
{
    LtShader shader;
    const ResetPath *up;
};
// Per thread, because another thread that resets the same shader is not a cycle and must not be
// skipped.
thread_local const ResetPath *t_resetPath = nullptr;

// A shader's data is brought up to date and set up for the first time
// under one lock: render workers that reset the same shader at once (the
// shaders of one view) would otherwise each see it not set up, run its
// prepare entry over the same data together and save and restore the
// pending status around it in turn. The lock is recursive, as a prepare
// entry resets the shaders it holds.
std::recursive_mutex &SetUpLock()
{
    static std::recursive_mutex lock;
    return lock;
}

LtStatus ResetRecursive(LtShader shader, LtNat32 *first, LtNat32 *second, double *kt)
{
    RlShaderDbState *s = RlShaderDb();
    _LtShaderPrototype *p = shader->prototype;
    RlShaderData *d = Data(shader);
    if (!d)
        return 18;
    // Answers success without touching kt; the reset of this shader further out finishes the work.
    for (const ResetPath *on = t_resetPath; on; on = on->up)
        if (on->shader == shader)
            return 0;
    const ResetPath here{shader, t_resetPath};
    t_resetPath = &here;
    // Takes this shader off the path on every return below, the early ones included. A pointer
    // left behind would lead into a dead stack frame.
    struct Leave
    {
        const ResetPath *up;
        ~Leave() { t_resetPath = up; }
    } leave{here.up};
    if (d->flags[4] & 0x10) {
        RlShaderInterface *face = p->current;
        for (LtNat32 i = 0; face && i < face->visibleCount; ++i) {
            LtData &value = d->arguments[face->visiblePositions[i]];
            if (value.type != LtTypeShader || !value.value.ptr)
                continue;
            auto *inner = static_cast<LtShader>(value.value.ptr);
            double innerKt = 0;
            // Any nonzero answer, a mere warning too, ends the walk. innerKt is not read: the
            // inner call has already put it into the inner shader's own "reflectance kt", if it
            // has one, and that is read below.
            if (LtStatus status = ResetRecursive(inner, first, second, &innerKt))
                return status;
            *first |= Data(inner)->flags[1];
            *second |= Data(inner)->flags[0];
            // Of two held shaders with 0.2 and 0.5, kt becomes 0.5. Mind the words gathered above:
            // first collects flags[1] and second collects flags[0], and LiShaderReset writes them
            // back in the same pairing.
            LtData reflectance{};
            int found = 0;
            if (LiShaderGetPredefinedArg(inner, "reflectance kt", &reflectance, &found) == 0 && found &&
                reflectance.value.d > *kt)
                *kt = reflectance.value.d;
        }
    }
    // The held shaders are done by now, so the lock covers just this shader's own carrying and
    // prepare entry. An early return below releases it as well.
    std::unique_lock<std::recursive_mutex> setUp(SetUpLock());
    UpToDate(shader);
    LtStatus answer = 0;
    if (d->state == 0) {
        // The set-up's own failures are told apart from what was pending;
        // what other threads set meanwhile stays in the word.
        const LtStatus saved = s && s->pendingStatus ? s->pendingStatus->exchange(0) : 0;
        // Set before the call, so that an entry which stores an argument or calls
        // RlShaderDataClearPrepared leaves 0 behind and the shader is prepared again at the next
        // reset.
        d->state = 1;
        bool called = false;
        answer = CallEntry(p, 4, 6, d, &called);
        if (!called)
            answer = 18;
        if (s && s->pendingStatus) {
            // Bit 4 in the pending word is taken as a failed allocation and is part of 0x20000006
            // (6 is 4 + 2). Going back to state 0 lets a later reset try again.
            if (*s->pendingStatus & 4) {
                answer |= 0x20000006;
                d->state = 0;
            }
            *s->pendingStatus |= saved;
        }
        if (answer)
            return answer;
    }
    setUp.unlock();
    // A shader without a hidden "reflectance kt" is left as it is: the call then returns without
    // storing, and its result is not looked at.
    if (*kt != 0) {
        LtData value = RlDataReal(*kt, LtTypeFloat);
        int found = 0;
        LiShaderSetPredefinedArg(shader, "reflectance kt", &value, &found);
    }
    return 0;
}

// One guard for the entry calls: a null shader or null pointer posts the caller's message number.
// An entry the prototype lacks is no error and gives 0.
LtStatus EntryCall(LtShader shader, LtNat32 code, LtNat32 form, void *pointer, LtNat32 message)
{
    if (!shader || !pointer)
        return RlShaderPost(18, message);
    return CallEntry(shader->prototype, code, form, pointer);
}

} // namespace

LtShader LiShaderCreate(LtNat32 shaderClass, const char *name)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s)
        return nullptr;
    _LtShaderPrototype *p = RlShaderPrototypeFind(shaderClass, name);
    if (!p) {
        RlShaderPost(18, 242, {name ? name : "", static_cast<int32_t>(shaderClass)});
        return nullptr;
    }
    LtShader shader = NewRecord(s, p);
    if (!shader) {
        RlShaderPost(0x20000006, 243);
        return nullptr;
    }
    LtStatus status = Instantiate(shader);
    // A warning still yields a shader. On failure TearDown comes first, because it needs the
    // prototype that FreeRecord clears. Just the exact value 0x20000006 gets the out-of-memory
    // message; other failures are reported with the name and class.
    if (status & 2) {
        TearDown(shader);
        FreeRecord(s, shader);
        if (status == 0x20000006)
            RlShaderPost(status, 243);
        else
            RlShaderPost(18, 242, {name ? name : "", static_cast<int32_t>(shaderClass)});
        return nullptr;
    }
    return shader;
}

LtStatus LiShaderDestroy(LtShader shader)
{
    if (!shader)
        return RlShaderPost(18, 244, {static_cast<void *>(nullptr)});
    LiShaderDecrementReferenceCount(shader);
    return 0;
}

LtNat32 LiShaderIncrementReferenceCount(LtShader shader)
{
    return shader ? ++shader->references : 0;
}

LtNat32 LiShaderDecrementReferenceCount(LtShader shader)
{
    RlShaderDbState *s = RlShaderDb();
    if (!shader || !s)
        return 0;
    if (--shader->references > 0)
        return shader->references;
    // The order matters: TearDown still needs the prototype, and the archive handle is read from
    // the record before FreeRecord gives the record away.
    TearDown(shader);
    ReleaseArchive(s, shader);
    FreeRecord(s, shader);
    return 0;
}

LtShader LiShaderCopy(LtShader source)
{
    RlShaderDbState *s = RlShaderDb();
    if (!source || !s) {
        RlShaderPost(18, 246, {static_cast<void *>(nullptr)});
        return nullptr;
    }
    if (!source->data) {
        RlShaderPost(18, 246, {static_cast<void *>(source)});
        return nullptr;
    }
    _LtShaderPrototype *p = source->prototype;
    LtShader copy = NewRecord(s, p);
    if (!copy) {
        RlShaderPost(0x20000006, 250);
        return nullptr;
    }
    LtStatus status = Instantiate(copy);
    if (status & 2) {
        TearDown(copy);
        FreeRecord(s, copy);
        if (status == 0x20000006)
            RlShaderPost(status, 250);
        else
            RlShaderPost(18, 246, {static_cast<void *>(source)});
        return nullptr;
    }
    RlShaderData *from = Data(source), *to = Data(copy);
    // Bits 8 to 15 of flags[4] come from the source and the rest stays as the new instance has it:
    // 0x0034 here and 0xABCD there give 0xAB34.
    to->flags[4] = (to->flags[4] & ~0xFF00u) | (from->flags[4] & 0xFF00u);
    RlShaderInterface *face = p->current;
    // The copy starts with defaults and then takes the visible arguments of the current interface.
    // The values skip CheckedStore, as the source holds them already. Strings end up as texts of
    // the copy's own, but a shader argument is copied as a pointer and gains no reference.
    for (LtNat32 i = 0; face && i < face->visibleCount; ++i) {
        LtNat32 position = face->visiblePositions[i];
        LtData value = from->arguments[position];
        StoreAndPropagate(p, to, position, &value);
        to->state = 0;
    }
    if (RlUnknownShaderCopyRecord(source, copy) != 0) {
        LiShaderDestroy(copy);
        RlShaderPost(0x20000006, 250);
        return nullptr;
    }
    return copy;
}

LtStatus LiShaderReplace(LtShader shader, const char *name)
{
    RlShaderDbState *s = RlShaderDb();
    if (!shader || !s)
        return RlShaderPost(18, 631);
    if (!name)
        return RlShaderPost(18, 1305);
    // The new prototype is found before anything is torn down, so an unknown name leaves the
    // shader untouched. The record, its id and its references stay, so holders keep a good
    // pointer, but the arguments return to the new prototype's defaults.
    _LtShaderPrototype *p = RlShaderPrototypeFind(shader->prototype->shaderClass, name);
    if (!p)
        return RlShaderPost(18, 632, {name, static_cast<int32_t>(shader->prototype->shaderClass)});
    TearDown(shader);
    ReleaseArchive(s, shader);
    shader->prototype = p;
    LtStatus status = Instantiate(shader);
    RlShaderChangeCountIncrement();
    return status;
}

LtStatus LiShaderSetId(LtShader shader, LtNat32 id)
{
    if (!shader)
        return 18;
    shader->id = id;
    return 0;
}

LtNat32 LiShaderGetId(LtShader shader)
{
    return shader ? shader->id : 0;
}

LtStatus LiShaderEnquire(LtShader shader, LtNat32 *shaderClass, const char **name, LtNat32 *count,
                         const char *const **names)
{
    // The answers are cleared first, so a null shader leaves zeros, and a prototype without a
    // current interface gives a count of 0 and no names. Each pointer is optional. The names
    // belong to the interface and must not be freed.
    if (shaderClass)
        *shaderClass = 0;
    if (name)
        *name = nullptr;
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (!shader)
        return RlShaderPost(18, 253);
    _LtShaderPrototype *p = shader->prototype;
    if (shaderClass)
        *shaderClass = p->shaderClass;
    if (name)
        *name = p->name;
    if (p->current) {
        if (count)
            *count = p->current->visibleCount;
        if (names)
            *names = p->current->visibleNames;
    }
    return 0;
}

LtStatus LiShaderCompare(LtShader a, LtShader b, LtNat32 *result, const char *const **list)
{
    RlShaderDbState *s = RlShaderDb();
    if (!a || !b || !result || !s)
        return 18;
    *result = 0;
    if (!a->data || !b->data)
        return 18;
    // Different prototypes simply count as different, but their differing arguments cannot be
    // listed, so a caller who wants the list gets 18.
    if (a->prototype != b->prototype) {
        if (list)
            return 18;
        *result = 1;
        return 0;
    }
    // The list is made once and kept in the shared state, so the next comparison with a list
    // overwrites it. Its names are the interface's own strings, not copies.
    if (list && !s->compareList) {
        s->compareList = static_cast<const char **>(LiAllocate(kRlCompareRoom * sizeof(char *)));
        if (!s->compareList)
            return 0x20000006;
    }
    RlShaderInterface *face = a->prototype->current;
    LtNat32 differing = 0;
    bool overflow = false;
    for (LtNat32 i = 0; face && i < face->visibleCount; ++i) {
        LtNat32 position = face->visiblePositions[i];
        int equal = 0;
        if (LtStatus status =
                LiDataCompare(&Data(a)->arguments[position], &Data(b)->arguments[position], &equal))
            return status;
        if (equal)
            continue;
        if (!list) {
            *result = 1;
            return 0;
        }
        // The list has room for the first differences only; more are
        // counted and reported as a warning.
        if (differing < kRlCompareRoom)
            s->compareList[differing] = face->visibleNames[i];
        else
            overflow = true;
        ++differing;
    }
    *result = differing;
    // Only as many names as the smaller of *result and kRlCompareRoom come from this call; what
    // stands after them may be left from an earlier one.
    if (list)
        *list = s->compareList;
    return overflow ? 0x20000000 : 0;
}

void *LiShaderGetData(LtShader shader)
{
    return shader ? shader->data : nullptr;
}

LtStatus LiShaderGetFlags(LtShader shader, LtNat32 word, LtNat32 *flags)
{
    // The answer is 0 even when nothing was written, so a caller has to set *flags beforehand. The
    // words run from 0 to 7.
    if (shader && flags && shader->data && word < 8)
        *flags = Data(shader)->flags[word];
    return 0;
}

LtStatus LiShaderDebug(LtShader, FILE *)
{
    return 0;
}

LtStatus LiShaderSetArg(LtShader shader, const char *name, const LtData *value)
{
    if (!shader)
        return RlShaderPost(18, 254);
    if (!value)
        return RlShaderPost(18, 1197);
    if (!name)
        return RlShaderPost(18, 1198);
    UpToDate(shader);
    RlParameter *definition = nullptr;
    LtNat32 position = 0;
    if (LtStatus status = FindPosition(shader, name, true, &definition, &position))
        return RlShaderPost(
            status, 256,
            {static_cast<int32_t>(status), name, shader->prototype->name ? shader->prototype->name : ""});
    return CheckedStore(shader, definition, position, value);
}

LtStatus LiShaderGetArg(LtShader shader, const char *name, LtData *out)
{
    if (!shader)
        return RlShaderPost(18, 255);
    if (!out)
        return RlShaderPost(18, 1199);
    if (!name)
        return RlShaderPost(18, 1200);
    UpToDate(shader);
    RlParameter *definition = nullptr;
    LtNat32 position = 0;
    if (LtStatus status = FindPosition(shader, name, false, &definition, &position))
        return RlShaderPost(
            status, 257,
            {static_cast<int32_t>(status), name, shader->prototype->name ? shader->prototype->name : ""});
    // Entry 8 can have freed the block. Otherwise the value is handed out as it stands in the
    // slot: a string points to the block's own text, which the caller must not free and which
    // lasts until a different value is stored.
    if (!shader->data)
        return 18;
    *out = Data(shader)->arguments[position];
    return 0;
}

LtStatus LiShaderSetArgById(LtShader shader, LtNat32 id, const LtData *value)
{
    if (!shader)
        return RlShaderPost(18, 1242);
    if (!value)
        return RlShaderPost(18, 1243);
    UpToDate(shader);
    _LtShaderPrototype *p = shader->prototype;
    LtData key = RlDataNat32(id);
    LtNat32 at = 0, position = 0;
    void *found = nullptr;
    // Search order 1 goes by number, in the current interface alone; there is no second try in the
    // latest one as there is for names.
    LtStatus status = p->current && p->current->parameters
                          ? LiCollectionSearchBy(p->current->parameters, 1, &key, 0, &at, &found)
                          : 18;
    if (!found || !RlShaderParameterPosition(p, static_cast<RlParameter *>(found), &position))
        return RlShaderPost(
            status ? status : 18, 1245,
            {static_cast<int32_t>(status), RlShaderDiagArg(id, true), p->name ? p->name : ""});
    return CheckedStore(shader, static_cast<RlParameter *>(found), position, value);
}

LtStatus LiShaderGetArgById(LtShader shader, LtNat32 id, LtData *out)
{
    if (!shader)
        return RlShaderPost(18, 1240);
    if (!out)
        return RlShaderPost(18, 1241);
    UpToDate(shader);
    _LtShaderPrototype *p = shader->prototype;
    LtData key = RlDataNat32(id);
    LtNat32 at = 0, position = 0;
    void *found = nullptr;
    LtStatus status = p->current && p->current->parameters
                          ? LiCollectionSearchBy(p->current->parameters, 1, &key, 0, &at, &found)
                          : 18;
    if (!found || !RlShaderParameterPosition(p, static_cast<RlParameter *>(found), &position))
        return RlShaderPost(
            status ? status : 18, 1244,
            {static_cast<int32_t>(status), RlShaderDiagArg(id, true), p->name ? p->name : ""});
    if (!shader->data)
        return 18;
    *out = Data(shader)->arguments[position];
    return 0;
}

LtStatus LiShaderSetPredefinedArg(LtShader shader, const char *name, const LtData *value, int *found)
{
    if (found)
        *found = 0;
    if (!shader)
        return RlShaderPost(18, 254);
    if (!value)
        return RlShaderPost(18, 1197);
    if (!name)
        return RlShaderPost(18, 1198);
    _LtShaderPrototype *p = shader->prototype;
    LtData key = RlDataText(name);
    LtNat32 at = 0, position = 0;
    void *element = nullptr;
    if (!p->current || !p->current->parameters)
        return 18;
    if (LtStatus status = LiCollectionSearchBy(p->current->parameters, 2, &key, 0, &at, &element))
        return status;
    auto *definition = static_cast<RlParameter *>(element);
    // A visible argument of this name does not count as predefined: the answer is 0 with found at
    // 0, and nothing is stored. No carrying is done here, unlike in LiShaderSetArg.
    if (!(definition->typeBits & kRlParamHidden) || !RlShaderParameterPosition(p, definition, &position))
        return 0;
    if (found)
        *found = 1;
    return CheckedStore(shader, definition, position, value);
}

LtStatus LiShaderGetPredefinedArg(LtShader shader, const char *name, LtData *out, int *found)
{
    if (found)
        *found = 0;
    if (!shader)
        return RlShaderPost(18, 255);
    if (!out)
        return RlShaderPost(18, 1199);
    if (!name)
        return RlShaderPost(18, 1200);
    _LtShaderPrototype *p = shader->prototype;
    LtData key = RlDataText(name);
    LtNat32 at = 0, position = 0;
    void *element = nullptr;
    if (p->current && p->current->parameters)
        LiCollectionSearchBy(p->current->parameters, 2, &key, 0, &at, &element);
    // A missing argument is no failure: the type becomes LtTypeNull, found stays 0 and the answer
    // is 0. Unlike the setter, this does not ask for the hidden bit, so visible arguments are
    // found too.
    if (!element || !shader->data ||
        !RlShaderParameterPosition(p, static_cast<RlParameter *>(element), &position)) {
        out->type = LtTypeNull;
        return 0;
    }
    if (!shader->data)
        return 18;
    *out = Data(shader)->arguments[position];
    if (found)
        *found = 1;
    return 0;
}

LtStatus LiShaderSetColour(LtShader shader, const double *colour)
{
    LtData value{};
    value.type = LtTypeColour;
    if (colour)
        std::memcpy(value.value.v, colour, 3 * sizeof(double));
    return LiShaderSetArg(shader, "colour", &value);
}

// Looks in the current interface alone and takes hidden arguments as well as visible ones. An
// answer of 0 says just that the question could be asked; *found holds the result.
LtStatus RlShaderHasArg(LtShader shader, const char *name, int *found)
{
    if (found)
        *found = 0;
    if (!shader || !name || !found)
        return 18;
    _LtShaderPrototype *p = shader->prototype;
    LtData key = RlDataText(name);
    LtNat32 at = 0;
    void *element = nullptr;
    if (p->current && p->current->parameters)
        LiCollectionSearchBy(p->current->parameters, 2, &key, 0, &at, &element);
    *found = element ? 1 : 0;
    return 0;
}

// number counts visible arguments, and visiblePositions turns it into a slot: with positions 0, 2
// and 3, number 1 reads slot 2.
LtStatus RlShaderArgGetValueByIndex(LtShader shader, LtNat32 number, LtData *out)
{
    if (!shader || !out || !shader->data || !shader->prototype->current ||
        number >= shader->prototype->current->visibleCount)
        return 18;
    *out = Data(shader)->arguments[shader->prototype->current->visiblePositions[number]];
    return 0;
}

LtStatus RlShaderUniformGetValue(LtShader shader, LtNat32 number, LtData *out)
{
    if (!shader || !out || !shader->data || number >= Data(shader)->uniformCount)
        return 18;
    *out = Data(shader)->uniforms[number];
    return 0;
}

LtStatus LiShaderPrerender(LtShader shader)
{
    return EntryCall(shader, 11, 9, shader ? shader->data : nullptr, 662);
}

LtStatus LiShaderPostrender(LtShader shader)
{
    return EntryCall(shader, 13, 10, shader ? shader->data : nullptr, 978);
}

// Runs the same entry as LiShaderPrerender, but on the data the caller passes instead of the
// shader's block.
LtStatus LiShaderAliasPrerender(LtShader shader, void *alias)
{
    return EntryCall(shader, 11, 9, alias, 662);
}

LtStatus LiShaderAliasPostrender(LtShader shader, void *alias)
{
    return EntryCall(shader, 13, 10, alias, 978);
}

LtStatus LiShaderInverse(LtShader shader)
{
    return EntryCall(shader, 14, 11, shader ? shader->data : nullptr, 989);
}

LtStatus LiShaderReset(LtShader shader)
{
    if (!shader || !shader->data)
        return RlShaderPost(18, 251);
    RlShaderData *d = Data(shader);
    _LtShaderPrototype *p = shader->prototype;
    // Kept because the prepare entry may rewrite the word; bits 8 to 15 are put back from it at
    // the end.
    LtNat32 word4 = d->flags[4];
    LtNat32 first = 0, second = 0;
    double kt = 0;
    LtStatus status = ResetRecursive(shader, &first, &second, &kt);
    if (status)
        return status;
    // Render workers reset the shaders of one view at once: each word is
    // written only when it changes, so resets that agree leave the shared
    // prototype and data as they are.
    const LtNat32 texture = d->flags[0] == 1 || d->flags[0] == 3 ? 1 : 0;
    // 1 or 3 in flags[0] gives 1, other values give 0. The prototype's word is shared by its
    // instances, so a reset of one of them can change it for the others.
    if (p->textureData != texture)
        p->textureData = texture;
    if (shader->textureData != texture)
        shader->textureData = texture;
    if (d->flags[4] & 0x10) {
        // The held shaders' words replace this shader's own, except for bit 0x4 of flags[1]: with
        // first at 0x3 and flags[1] at 0x15, the result is 0x7.
        const LtNat32 flags1 = first | (d->flags[1] & 0x4);
        if (d->flags[1] != flags1)
            d->flags[1] = flags1;
        if (d->flags[0] != second)
            d->flags[0] = second;
    }
    const LtNat32 flags4 = (d->flags[4] & ~0xFF00u) | (word4 & 0xFF00u);
    if (d->flags[4] != flags4)
        d->flags[4] = flags4;
    return 0;
}

LtStatus LiShaderExecuteEntry(LtShader shader, LtNat32 code, LtData *arguments)
{
    RlShaderDbState *s = RlShaderDb();
    if (!shader || !s)
        return 18;
    // A pending status blocks further entries and is answered without being cleared.
    if (s->pendingStatus && *s->pendingStatus)
        return *s->pendingStatus;
    _LtShaderPrototype *p = shader->prototype;
    RlShaderData *d = Data(shader);
    LtStatus answer = 0;
    switch (code) {
    case 1:
        break;
    case 2:
    case 3:
        // Codes 2 and 3 use evaluation slots 0 and 1, and a missing entry is passed over. The
        // call's result is not taken, so a failure has to show up in the pending word read below.
        // The vertex class has one more parameter, passed as null.
        if (LtFunc entry = p->evaluation[code - 2]) {
            if (p->shaderClass == kRlVertexClass)
                reinterpret_cast<VertexEntry>(entry)(p, nullptr, d, nullptr);
            else
                reinterpret_cast<EvaluationEntry>(entry)(p, nullptr, d);
        }
        break;
    case 4: {
        bool called = false;
        answer = CallEntry(p, 4, 6, d, &called);
        if (!called)
            answer = 18;
        break;
    }
    case 5:
        answer = CallEntry(p, 5, 2, d);
        break;
    case 6:
        answer = CallEntry(p, 6, 3, d);
        break;
    case 7: {
        // made stays null when MakeData fails, so the shader ends up without a block and not with
        // a freed one. The new block does not have its argument defaults yet.
        FreeData(p, d);
        RlShaderData *made = nullptr;
        answer = MakeData(p, &made);
        shader->data = made;
        break;
    }
    case 8:
        FreeData(p, d);
        shader->data = nullptr;
        break;
    case 9:
    case 10: {
        RlShaderInterface *face = p->current;
        if (!arguments || !d || !face || arguments[0].value.n32 >= face->visibleCount)
            return 18;
        LtNat32 position = face->visiblePositions[arguments[0].value.n32];
        // Code 9 fills arguments[1]; code 10 stores it without the checks of CheckedStore and
        // leaves the state and the change count alone.
        if (code == 9)
            arguments[1] = d->arguments[position];
        else
            StoreAndPropagate(p, d, position, &arguments[1]);
        break;
    }
    case 12:
        if (!arguments || !d || arguments[1].value.n32 >= 8)
            return 18;
        // With arguments[0] at 1 the flag word numbered in arguments[1] is written; with other
        // values it is read into arguments[2].
        if (arguments[0].value.n32 == 1)
            d->flags[arguments[1].value.n32] = arguments[2].value.n32;
        else
            arguments[2] = RlDataNat32(d->flags[arguments[1].value.n32], LtTypeEnum);
        break;
    default:
        return 18;
    }
    // Collects what the entry reported and clears the word for the next call. The early returns of
    // 18 above do not reach this.
    if (s->pendingStatus)
        answer |= s->pendingStatus->exchange(0);
    return answer;
}

RlShaderAutoSetup *LiShaderAutoSetupCreate(void)
{
    auto *record = static_cast<RlShaderAutoSetup *>(LiAllocate(sizeof(RlShaderAutoSetup)));
    if (record)
        *record = RlShaderAutoSetup{nullptr, 1.0, 1, 0, nullptr};
    return record;
}

LtStatus LiShaderAutoSetupDestroy(RlShaderAutoSetup *record)
{
    RlShaderDbState *s = RlShaderDb();
    if (!record)
        return 0;
    // The record is deselected before it is freed, so the state does not keep a dangling pointer.
    // Its buffer goes too, even with keep set.
    if (s && s->currentSetup == record)
        s->currentSetup = nullptr;
    RlShaderAutoSetupFreeBuffer(record);
    LiDeallocate(record);
    return 0;
}

LtStatus LiShaderAutoSetupSetArg(RlShaderAutoSetup *record, LtNat32 field, const LtData *value)
{
    if (!record || !value)
        return 2;
    switch (field) {
    case 1:
        record->buffer = value->value.ptr;
        return 0;
    case 2:
        record->mode = value->value.n32;
        return 0;
    case 3:
        record->scale = value->value.d;
        return 0;
    case 4:
        record->keep = value->value.n32;
        return 0;
    case 5: {
        auto *style = static_cast<LtShader>(value->value.ptr);
        // A style is accepted only if it has an "interface class" of 0x8C0001; null passes and
        // clears the style. The pointer is stored without taking a reference.
        if (style) {
            LtData interfaceClass{};
            int found = 0;
            LiShaderGetPredefinedArg(style, "interface class", &interfaceClass, &found);
            if (!found || interfaceClass.value.n32 != 0x8C0001)
                return 0x40000012;
        }
        record->style = style;
        return 0;
    }
    default:
        return 2;
    }
}

LtStatus LiShaderAutoSetupGetArg(RlShaderAutoSetup *record, LtNat32 field, LtData *out)
{
    if (!record || !out)
        return 2;
    switch (field) {
    case 1:
        *out = RlDataPointer(record->buffer);
        return 0;
    case 2:
        *out = RlDataNat32(record->mode, LtTypeEnum);
        return 0;
    case 3:
        *out = RlDataReal(record->scale);
        return 0;
    case 4:
        *out = RlDataNat32(record->keep, LtTypeBoolean);
        return 0;
    case 5:
        *out = RlDataPointer(record->style);
        return 0;
    default:
        return 2;
    }
}

LtStatus LiShaderAutoSetupSet(RlShaderAutoSetup *record)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s)
        return 18;
    s->currentSetup = record;
    return 0;
}

RlShaderAutoSetup *LiShaderAutoSetupGet(void)
{
    RlShaderDbState *s = RlShaderDb();
    return s ? s->currentSetup : nullptr;
}

// This record is part of the state and was not allocated on its own, so it must not go to
// LiShaderAutoSetupDestroy, which would deallocate it.
RlShaderAutoSetup *RlShaderAutoSetupDefault(void)
{
    RlShaderDbState *s = RlShaderDb();
    return s ? &s->builtInSetup : nullptr;
}

LtStatus LiShaderAutoSetup(LtShader shader, RlShaderAutoSetup *record)
{
    RlShaderDbState *s = RlShaderDb();
    if (!shader || !s)
        return RlShaderPost(18, 1160);
    _LtShaderPrototype *p = shader->prototype;
    if (!HasEntry(p, 15))
        return 0;
    RlShaderAutoSetup *previous = s->currentSetup;
    // The entry can get its record through LiShaderAutoSetupGet. A given record comes first, then
    // the current one, then the built-in one; the previous choice is put back right after the
    // call, even if it was null.
    if (record || !previous)
        s->currentSetup = record ? record : &s->builtInSetup;
    Data(shader)->state = 0;
    LtStatus answer = CallEntry(p, 15, 12, shader->data);
    s->currentSetup = previous;
    // Bit 0x40 reaches the answer whether setupTest raises it or it already stands in the pending
    // word. In the first case it is also added to that word, so later readers see it.
    int asked = s->setupTest ? s->setupTest() : 0;
    if (asked && s->pendingStatus)
        *s->pendingStatus |= 0x40;
    if (asked || (s->pendingStatus && (*s->pendingStatus & 0x40)))
        answer |= 0x40;
    return answer;
}

LtShaderPrototype RlShaderGetShaderPrototypeFast(LtShader shader)
{
    return shader->prototype;
}

void *RlShaderGetDataFast(LtShader shader)
{
    return shader->data;
}

// Kinds 0, 1, 2 and 4 answer the value of a flag word, argument, uniform or instance item; 5, 6, 7
// and 8 answer the address of the same. Such an address is good until the block is freed. Kind 3
// gives 18, and kinds above 8 give 0 with *out untouched.
LtStatus RlShaderDataGetItem(void *data, LtNat32 kind, LtNat32 number, LtData *out)
{
    auto *d = static_cast<RlShaderData *>(data);
    if (!d || !out)
        return 18;
    switch (kind) {
    case 0:
        if (number >= 8)
            return 18;
        *out = RlDataNat32(d->flags[number], LtTypeBitfield);
        return 0;
    case 1:
    case 6:
        if (number >= d->argumentCount)
            return 18;
        *out = kind == 1 ? d->arguments[number] : RlDataPointer(&d->arguments[number]);
        return 0;
    case 2:
    case 7:
        if (number >= d->uniformCount)
            return 18;
        *out = kind == 2 ? d->uniforms[number] : RlDataPointer(&d->uniforms[number]);
        return 0;
    case 4:
    case 8:
        if (number >= d->instanceCount)
            return 18;
        *out = kind == 4 ? d->instance[number] : RlDataPointer(&d->instance[number]);
        return 0;
    case 5:
        if (number >= 8)
            return 18;
        *out = RlDataPointer(&d->flags[number]);
        return 0;
    case 3:
        return 18;
    default:
        return 0;
    }
}

// Writes a slot directly, without type check, propagation, change count or a copy of a string.
// FreeData later frees string arguments and uniforms with LiDeallocate, so a string stored there
// must be memory the block may own. Kind 3 and the address kinds 5 to 8 answer 18.
LtStatus RlShaderDataSetItem(void *data, LtNat32 kind, LtNat32 number, const LtData *value)
{
    auto *d = static_cast<RlShaderData *>(data);
    if (!d || !value)
        return 18;
    switch (kind) {
    case 0:
        if (number >= 8)
            return 18;
        d->flags[number] = value->value.n32;
        return 0;
    case 1:
        if (number >= d->argumentCount)
            return 18;
        d->arguments[number] = *value;
        return 0;
    case 2:
        if (number >= d->uniformCount)
            return 18;
        d->uniforms[number] = *value;
        return 0;
    case 4:
        if (number >= d->instanceCount)
            return 18;
        d->instance[number] = *value;
        return 0;
    default:
        return kind > 8 ? 0 : 18;
    }
}

// Answers defaultMode, which MakeData copied from the prototype, and not the state field.
LtNat32 RlShaderDataGetStateWord(void *data)
{
    return data ? static_cast<RlShaderData *>(data)->defaultMode : 0;
}

void RlShaderDataClearPrepared(void *data)
{
    if (data)
        static_cast<RlShaderData *>(data)->state = 0;
}

LtFunc *RlShaderGetEvaluationPair(LtShader shader)
{
    return shader->prototype->evaluation;
}

LtNat32 RlShaderPrototypeTextureDataFlag(LtShader shader)
{
    return shader ? shader->prototype->textureData : 0;
}

LtNat32 RlShaderPrototypeRayTraceFlag(LtShader shader)
{
    return shader ? shader->prototype->rayTrace : 0;
}

LtNat32 RlShaderGetSlot(LtShader shader)
{
    return shader->slot;
}

void RlShaderSetSlot(LtShader shader, LtNat32 slot)
{
    shader->slot = slot;
}

// A shallow copy: block, light and archive handle are shared with the original, and no reference
// is counted. It has to go back through RlShaderRecordFree; LiShaderDestroy would work on the
// shared block.
LtShader RlShaderRecordDuplicate(LtShader shader)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s || !shader)
        return nullptr;
    auto *copy = static_cast<LtShader>(LiFreeListAllocate(s->instanceList));
    if (copy)
        *copy = *shader;
    return copy;
}

void RlShaderRecordFree(LtShader shader)
{
    RlShaderDbState *s = RlShaderDb();
    if (s && shader)
        LiFreeListDeallocate(s->instanceList, shader);
}

LtNat32 RlShaderRecordSize(void)
{
    return sizeof(_LtShader);
}

// Gives the address of the field, so a caller can write the handle that ReleaseArchive releases
// later.
void **RlShaderArchiveSlot(LtShader shader)
{
    return shader ? &shader->archive : nullptr;
}

LtNat32 RlShaderChangeCountIncrement(void)
{
    RlShaderDbState *s = RlShaderDb();
    return s ? s->changeCount++ : 0;
}

LtNat32 RlShaderChangeCountGet(void)
{
    RlShaderDbState *s = RlShaderDb();
    return s ? s->changeCount : 0;
}

void RlShaderChangeCountJump(void)
{
    if (RlShaderDbState *s = RlShaderDb())
        s->changeCount += 0xFFFFF;
}

void RlShaderChangeCountReset(void)
{
    if (RlShaderDbState *s = RlShaderDb())
        s->changeCount = 1;
}

// Render threads advance the change counter as they take their copies of
// the shading context, several at once: atomically.
LtNat32 RlShaderChangeCountIncrementShared(void)
{
    RlShaderDbState *s = RlShaderDb();
    // Answers the count before the step, as the plain version does. Relaxed order makes the step
    // itself atomic but orders no other memory, so the count must not be used to publish data
    // between threads.
    return s ? __atomic_fetch_add(&s->changeCount, 1u, __ATOMIC_RELAXED) : 0;
}

void *RlShaderGetLight(LtShader shader)
{
    return shader ? shader->light : nullptr;
}
