// Shader prototypes: the pending prototype a constructor fills and
// commits, the registry of each class, the interfaces a prototype presents
// at each version, and its enquiries and reserved arguments.
#include "limemman.h"
#include "sd_vars.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace
{

// The index found here is also the index into a prototype's compiled array, so setter and getter
// agree as long as both go through this function. An unlisted code gives -1, which callers must
// test before indexing.
int CompiledSlot(LtNat32 code)
{
    for (LtNat32 i = 0; i < kRlCompiledCount; ++i)
        if (kRlCompiledOrder[i] == code)
            return static_cast<int>(i);
    return -1;
}

// Maps codes 100 to 150 onto consecutive slots with 145 left out: 144 gives 44, 146 gives 45 and
// 150 gives 49. Code 145 and anything outside the range give -1.
int AccessorSlot(LtNat32 code)
{
    if (code < 100 || code > 150 || code == 145)
        return -1;
    return static_cast<int>(code < 145 ? code - 100 : code - 101);
}

// Same idea as CompiledSlot but over a different table: the result indexes the values of an
// entry-code record and must not be used on the compiled array.
int EntryCodeSlot(LtNat32 code)
{
    for (LtNat32 i = 0; i < kRlEntryCodeCount; ++i)
        if (kRlEntryCodeOrder[i] == code)
            return static_cast<int>(i);
    return -1;
}

// A null result for non-null text means the allocation failed, which is how
// LiShaderPrototypeSetArg reads it. The caller owns the copy.
char *CopyText(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// Takes an untyped pointer because collection elements come back as void pointers. It must be
// given a parameter definition, since nothing is checked.
LtNat32 Flags(const void *definition)
{
    return static_cast<const RlParameter *>(definition)->typeBits;
}

// A null collection counts as empty, so loops over optional collections such as the parameters or
// histories of a prototype need no test of their own.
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

// Releases what the interface owns: its two visible tables and its collection. The name is left
// alone because it is borrowed, and the definitions are left alone because they belong to the
// prototype's parameters.
void FreeInterface(RlShaderDbState *s, RlShaderInterface *face)
{
    LiDeallocate(face->visibleNames);
    LiDeallocate(face->visiblePositions);
    if (face->parameters)
        LiCollectionDestroy(face->parameters, nullptr);
    face->tag = 0;
    LiFreeListDeallocate(s->interfaceList, face);
}

// The interfaces come from a free list, so they are returned one by one here and the history is
// then destroyed without a callback.
LtStatus DestroyInterfaces(RlShaderDbState *s, RlCollection *interfaces)
{
    if (!interfaces)
        return 0;
    // The index is tested before it is decremented, so an unsigned counter can run down to 0: a
    // count of 3 visits 2, 1, 0, and a count of 0 visits nothing.
    for (LtNat32 i = Count(interfaces); i-- > 0;)
        FreeInterface(s, static_cast<RlShaderInterface *>(At(interfaces, i)));
    return LiHistoryDestroy(interfaces, nullptr);
}

// The name pointer is stored without a copy, so the text must outlive the interface. In
// LiShaderPrototypeCreateInterfaces it comes from a name record, which is why name records are
// freed after the interfaces.
RlShaderInterface *NewInterface(RlShaderDbState *s, LtNat32 shaderClass, const char *name, LtNat32 version)
{
    auto *face = static_cast<RlShaderInterface *>(LiFreeListAllocate(s->interfaceList));
    if (!face)
        return nullptr;
    *face = RlShaderInterface{};
    face->tag = kRlDefinitionTag;
    face->shaderClass = shaderClass;
    face->name = name;
    face->version = version;
    return face;
}

// The 0 passed here asks for this very version. Other look-ups in this code pass -1, which also
// accepts the nearest earlier version. Null means that no interface sits exactly at the version.
RlShaderInterface *InterfaceAtExactly(RlCollection *interfaces, LtNat32 version)
{
    void *found = nullptr;
    LiHistoryGetElementAtVersion(interfaces, version, 0, &found);
    return static_cast<RlShaderInterface *>(found);
}

// The visible-argument tables of an interface: names and instance-array
// positions of the definitions without the hidden flag.
LtStatus BuildVisible(_LtShaderPrototype *p, RlShaderInterface *face)
{
    LtNat32 n = Count(face->parameters);
    // Set to zero before anything can fail, so an early return leaves an interface that reports no
    // visible arguments rather than a count without tables.
    face->visibleCount = 0;
    if (n == 0)
        return 0;
    // Both tables are sized for the full number of definitions, an upper bound that spares a first
    // pass to count the visible ones.
    auto *names = static_cast<const char **>(LiAllocate(n * sizeof(char *)));
    auto *positions = static_cast<LtNat32 *>(LiAllocate(n * sizeof(LtNat32)));
    if (!names || !positions) {
        LiDeallocate(names);
        LiDeallocate(positions);
        return 0x20000006;
    }
    LtNat32 visible = 0;
    for (LtNat32 i = 0; i < n; ++i) {
        auto *definition = static_cast<RlParameter *>(At(face->parameters, i));
        // With definitions a, b (hidden) and c at prototype positions 0, 1 and 2, the tables end
        // up as names a, c and positions 0, 2, with a visible count of 2.
        if (Flags(definition) & kRlParamHidden)
            continue;
        // An interface that leaves out an earlier definition no longer
        // lists its arguments in the prototype's order, so a position in the
        // interface's own collection would name another argument's value:
        // the value's place is found from the definition itself.
        LtNat32 position = 0;
        if (!RlShaderParameterPosition(p, definition, &position))
            continue;
        names[visible] = definition->name;
        positions[visible] = position;
        ++visible;
    }
    // When every definition was skipped the tables are dropped, so a visible count of 0 goes with
    // no tables from this call.
    if (visible == 0) {
        LiDeallocate(names);
        LiDeallocate(positions);
        return 0;
    }
    // The tables are attached after the last step that can fail. From here the interface owns both
    // arrays and FreeInterface releases them. The strings in the name table still belong to the
    // definitions.
    face->visibleNames = names;
    face->visiblePositions = positions;
    face->visibleCount = visible;
    return 0;
}

// Frees the name together with its record. A prototype's name and its interfaces' names normally
// point at this text, so it must run after the last use of them.
LtStatus FreeNameRecord(void *element, int)
{
    auto *record = static_cast<RlShaderNameRecord *>(element);
    LiDeallocate(record->name);
    LiDeallocate(record);
    return 0;
}

// Definitions without the owned flag, such as those borrowed from the dictionary, survive the
// prototype that listed them.
LtStatus DestroyOwnedDefinition(void *element, int)
{
    if (Flags(element) & kRlParamOwned)
        return LiParameterDestroy(static_cast<RlParameter *>(element), 0);
    return 0;
}

// Ignores the owned flag. It serves the dictionary class, whose prototype is the home of its
// definitions, and the uniforms of any prototype.
LtStatus DestroyDefinition(void *element, int)
{
    return LiParameterDestroy(static_cast<RlParameter *>(element), 0);
}

// What a record owns depends on its kind. Kind 1 owns the value under code 7; any other kind may
// hold a program description under code 17. The slots are used as indexes without a test, so codes
// 2, 3, 7 and 17 must stay in the entry-code table.
LtStatus FreeEntryCodeRecord(void *element, int)
{
    auto *record = static_cast<RlEntryCodeRecord *>(element);
    if (record->kind == 1) {
        LiDeallocate(record->values[EntryCodeSlot(7)]);
    } else if (auto *gpu = static_cast<RlGpuProgram *>(record->values[EntryCodeSlot(17)])) {
        // The array pointer is tested in the loop condition, so a description with a library count
        // but no array is skipped.
        for (LtNat32 i = 0; gpu->libraries && i < gpu->libraryCount; ++i)
            LiDeallocate(gpu->libraries[i]);
        LiDeallocate(gpu->libraries);
        // Bit 0 of the flags says that the program text and the values under codes 2 and 3 belong
        // to the record. Without it they are borrowed and must not be freed here, while the
        // libraries are freed in both cases.
        if (gpu->flags & 1) {
            LiDeallocate(gpu->program);
            LiDeallocate(record->values[EntryCodeSlot(2)]);
            LiDeallocate(record->values[EntryCodeSlot(3)]);
        }
        LiDeallocate(gpu);
    }
    LiDeallocate(record);
    return 0;
}

typedef LtStatus (*Trampoline3)(LtShaderPrototype prototype, void *globals, void *data);
typedef LtStatus (*Trampoline4)(LtShaderPrototype prototype, void *globals, void *data, void *fourth);

// The evaluation entries of an interpreted prototype: each runs the
// interpreter function held for code 3 with the prototype, the shader
// globals, the instance data and the fourth word.
LtStatus Interpret(LtShaderPrototype prototype, void *globals, void *data, void *fourth)
{
    RlEntryCodeRecord *record = nullptr;
    RlShaderPrototypeEntryCodeRecord(prototype, 1, &record);
    void *function = RlEntryCodeValue(record, 3);
    // A prototype with no interpreted function for code 3 does nothing and reports success. This
    // covers a missing kind 1 record too, because RlEntryCodeValue gives null for a null record.
    if (!function)
        return 0;
    // The order of these four words is the calling contract with the interpreted function. The
    // output words are required by the call but discarded, and the call's status is the result.
    LtData arguments[4] = {RlDataPointer(prototype), RlDataPointer(globals), RlDataPointer(data),
                           RlDataPointer(fourth)};
    LtData output[2] = {};
    return LiRunTimeInterpCallFunction(function, 0, arguments, output);
}

// For callers that pass three arguments: the interpreted function still receives four words, the
// last one null.
LtStatus InterpretThree(LtShaderPrototype prototype, void *globals, void *data)
{
    return Interpret(prototype, globals, data, nullptr);
}

LtStatus InterpretFour(LtShaderPrototype prototype, void *globals, void *data, void *fourth)
{
    return Interpret(prototype, globals, data, fourth);
}

// The chosen function is later called through an untyped pointer, so its argument count must match
// the caller's: four for the vertex class, three for the others. The class is read at this moment,
// so it must be set before the entry code is.
LtFunc TrampolineFor(const _LtShaderPrototype *p)
{
    return p->shaderClass == kRlVertexClass ? reinterpret_cast<LtFunc>(InterpretFour)
                                            : reinterpret_cast<LtFunc>(InterpretThree);
}

// Frees a pair and both of its strings. Besides destroying a prototype's list, it discards a pair
// that LiShaderPrototypeSetArg could not complete.
void FreeLocale(void *data)
{
    auto *pair = static_cast<RlShaderLocaleName *>(data);
    LiDeallocate(pair->locale);
    LiDeallocate(pair->name);
    LiDeallocate(pair);
}

// Returns the text in the database's reusable buffer; none when it cannot
// grow.
const char *Buffered(RlShaderDbState *s, const char *text, bool capitalise)
{
    // The text is shared by all users of the database state: the pointer handed out holds until
    // the next call, which overwrites the buffer and may move it.
    size_t n = std::strlen(text) + 1;
    if (s->bufferSize < n) {
        // The new block goes into a separate pointer first. If growing fails, the old buffer and
        // its recorded size stay valid for later calls.
        auto *grown = static_cast<char *>(LiReallocate(s->buffer, n));
        if (!grown)
            return nullptr;
        s->buffer = grown;
        s->bufferSize = n;
    }
    std::memcpy(s->buffer, text, n);
    if (capitalise) {
        // Capitalises the first letter of each word. Letters, digits and hyphens make up a word,
        // so "fixed cross map" becomes "Fixed Cross Map", "two-sided" becomes "Two-sided" and "2d
        // map" becomes "2d Map".
        bool start = true;
        for (char *c = s->buffer; *c; ++c) {
            // The cast to unsigned char matters: the character functions have undefined behaviour
            // for negative values, which bytes above 127 give where char is signed.
            bool word = std::isalnum(static_cast<unsigned char>(*c)) || *c == '-';
            if (start && word && std::islower(static_cast<unsigned char>(*c)))
                *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            start = !word;
        }
    }
    return s->buffer;
}

// Serves both directions. Setting returns 1 on success, 0 for an unknown name and 18 without a
// prototype; asking returns the use mark, with 0 for an unknown name or no prototype. The public
// setters turn that into a status, the getter passes it through.
LtStatus GlobalUse(_LtShaderPrototype *p, const char *name, bool set)
{
    if (!p) {
        RlShaderPost(18, 229);
        return set ? 18 : 0;
    }
    LtNat32 index = 0;
    bool texture = false;
    if (RlShaderGlobalFind(name, &index, &texture) && index < p->globalCount && p->globalUse) {
        if (!set)
            return p->globalUse[index] == 1 ? 1 : 0;
        // Marking "dPds", entry 6 of the table, sets byte 6 and also the texture-data mark. That
        // mark is a summary over the marked globals and is not cleared here.
        p->globalUse[index] = 1;
        if (texture)
            p->textureData = 1;
        return 1;
    }
    // "raytrace" is not in the table of globals; it has a field of its own, so it is tested after
    // the table search and before the name is reported as unknown.
    if (name && std::strcmp(name, "raytrace") == 0) {
        if (set) {
            p->rayTrace = 1;
            return 1;
        }
        return p->rayTrace;
    }
    RlShaderPost(18, 453, {name ? name : ""});
    return 0;
}

} // namespace

// The low four bits of the tag are ignored, so tags that differ just there are accepted.
// Destroying a prototype sets the tag to 0 so that its old memory does not keep passing for one.
bool RlIsPrototype(const _LtShaderPrototype *p)
{
    return p && (p->tag & 0xFFF0) == kRlDefinitionTag;
}

// The position is the one in the prototype's full parameter list, whichever interface is current.
// BuildVisible relies on that to locate an argument's value in an instance.
bool RlShaderParameterPosition(_LtShaderPrototype *p, RlParameter *definition, LtNat32 *position)
{
    return p->parameters && LiCollectionGetPosition(p->parameters, 0, definition, position) == 0;
}

LtFunc RlShaderCompiledEntry(const _LtShaderPrototype *p, LtNat32 code)
{
    int slot = CompiledSlot(code);
    return slot < 0 ? nullptr : p->compiled[slot];
}

// Accepts a null record and an unknown code, giving null for both, so callers can chain it
// directly onto a record look-up.
void *RlEntryCodeValue(const RlEntryCodeRecord *record, LtNat32 code)
{
    int slot = EntryCodeSlot(code);
    return record && slot >= 0 ? record->values[slot] : nullptr;
}

LtStatus RlShaderPrototypeEntryCodeRecord(_LtShaderPrototype *p, LtNat32 kind, RlEntryCodeRecord **out)
{
    *out = nullptr;
    // Absence is not an error: the status is 0 either way and a null result tells the caller that
    // there is no record of this kind.
    if (!p->entryCodes)
        return 0;
    LtData key = RlDataNat32(kind);
    LtNat32 position = 0;
    void *found = nullptr;
    if (LiCollectionSearchBy(p->entryCodes, 1, &key, 0, &position, &found) == 0)
        *out = static_cast<RlEntryCodeRecord *>(found);
    return 0;
}

// This is the newest interface, which differs from the current one once
// RlShaderPrototypeVersionSet has selected an earlier version.
RlShaderInterface *RlShaderLatestInterface(_LtShaderPrototype *p)
{
    void *latest = nullptr;
    if (p->interfaces)
        LiHistoryGetLatestElement(p->interfaces, &latest);
    return static_cast<RlShaderInterface *>(latest);
}

LtShaderPrototype LiShaderPrototypeCreateInstance(void)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s)
        return nullptr;
    auto *p = static_cast<_LtShaderPrototype *>(LiFreeListAllocate(s->prototypeList));
    if (!p)
        return nullptr;
    // Free-list memory may hold old contents. Zeroing it makes every optional pointer null, and
    // LiShaderPrototypeDestroyInstance depends on that for a prototype that was filled only in
    // part.
    std::memset(static_cast<void *>(p), 0, sizeof *p);
    p->tag = kRlDefinitionTag;
    // The first reference belongs to whoever creates the prototype. The destroy function gives one
    // back per call and frees at zero.
    p->references = 1;
    p->globalCount = RlShaderGlobalCount();
    // One byte for each shader global, indexed by the global's place in the name table. GlobalUse
    // compares the index with the stored count before touching it.
    p->globalUse = static_cast<uint8_t *>(LiAllocate(p->globalCount));
    if (!p->globalUse) {
        LiFreeListDeallocate(s->prototypeList, p);
        return nullptr;
    }
    std::memset(p->globalUse, 0, p->globalCount);
    return p;
}

// Gives back one reference, and the last one tears the prototype down. The order counts:
// interfaces go before the parameters and names they borrow from, and the tag is cleared just
// before the memory returns to the free list.
LtStatus LiShaderPrototypeDestroyInstance(LtShaderPrototype p)
{
    RlShaderDbState *s = RlShaderDb();
    if (!p || !s)
        return 0;
    if (!RlIsPrototype(p))
        return 18;
    if (--p->references > 0)
        return 0;
    // Without this the pending slot would keep pointing at freed memory, and the next
    // LiShaderSetEntry would write into it.
    if (s->pending == p)
        s->pending = nullptr;
    LtStatus status = 0;
    if (p->entryCodes)
        status |= LiCollectionDestroy(p->entryCodes, FreeEntryCodeRecord);
    LiDeallocate(p->globalUse);
    LiGenericReferenceDestroy(p->locales, FreeLocale);
    if (p->histories) {
        // Each history is a list of the prototype's own definitions that
        // nothing else holds: it goes with the prototype (its definitions go
        // with the parameters below).
        for (LtNat32 i = Count(p->histories); i-- > 0;)
            status |= LiHistoryDestroy(static_cast<RlCollection *>(At(p->histories, i)), nullptr);
        status |= LiCollectionDestroy(p->histories, nullptr);
    }
    // Interfaces hold pointers to definitions and to name texts, so they must go while both still
    // exist.
    status |= DestroyInterfaces(s, p->interfaces);
    // The dictionary class destroys all its definitions. Any other class destroys those flagged as
    // owned, so a shared "image" definition stays alive for the remaining shaders.
    if (p->parameters)
        status |= LiCollectionDestroy(
            p->parameters, p->shaderClass == kRlDictionaryClass ? DestroyDefinition : DestroyOwnedDefinition);
    if (p->uniforms)
        status |= LiCollectionDestroy(p->uniforms, DestroyDefinition);
    if (p->names)
        status |= LiHistoryDestroy(p->names, FreeNameRecord);
    // The archive element can be released only through a hook kept in the database state. When no
    // hook is set, the element is left as it is.
    if (p->archive && s->archiveRelease)
        s->archiveRelease(static_cast<LcUnknownElement *>(p->archive));
    LiDeallocate(p->archivedProgram);
    p->tag = 0;
    LiFreeListDeallocate(s->prototypeList, p);
    return status;
}

LtStatus RlShaderPrototypeBuild(LtNat32 shaderClass, RlCollection *names, RlCollection *parameters,
                                RlCollection *histories, RlCollection *uniforms)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s || !names)
        return 0;
    _LtShaderPrototype *p = LiShaderPrototypeCreateInstance();
    if (!p)
        return 0;
    // The prototype becomes pending before its interfaces are built. If building fails,
    // LiShaderPrototypeCommit can still find it there and destroy it together with the collections
    // it was given.
    s->pending = p;
    p->shaderClass = shaderClass;
    // From here the four collections belong to the prototype and are destroyed with it, so a
    // caller must not free them after this point, even when the status is an error.
    p->names = names;
    p->parameters = parameters;
    p->histories = histories;
    p->uniforms = uniforms;
    return LiShaderPrototypeCreateInterfaces(p);
}

LtStatus LiShaderPrototypeCreate(LtNat32 shaderClass, RlCollection *names, RlCollection *parameters,
                                 RlCollection *histories, RlCollection *uniforms)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s)
        return 18;
    if (!RlShaderClassFind(s, shaderClass)) {
        // The pending slot outlives a commit. Clearing it here keeps the entry calls that follow a
        // refused class from landing in the prototype built before.
        s->pending = nullptr;
        return RlShaderPost(18, 226, {static_cast<int32_t>(shaderClass)});
    }
    return RlShaderPrototypeBuild(shaderClass, names, parameters, histories, uniforms);
}

LtShaderPrototype RlShaderPrototypeGetPending(void)
{
    RlShaderDbState *s = RlShaderDb();
    return s ? s->pending : nullptr;
}

// Builds one interface per version. Versions come first from the name records, then from
// definitions whose version has none yet. Each interface receives the definitions up to its
// version, the histories then take out superseded ones, and the visible tables are made last. The
// newest interface becomes current.
LtStatus LiShaderPrototypeCreateInterfaces(LtShaderPrototype p)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s || !RlIsPrototype(p))
        return 18;
    if (!p->names)
        return 0;
    void *latestName = nullptr;
    LiHistoryGetLatestElement(p->names, &latestName);
    auto *nameRecord = static_cast<RlShaderNameRecord *>(latestName);
    // Without a valid latest name record there is nothing to build from, and the prototype is left
    // as it was, with status 0.
    if (!nameRecord || nameRecord->tag != kRlDefinitionTag)
        return 0;
    p->name = nameRecord->name;
    p->version = nameRecord->version;
    // A prototype built again starts from a fresh set of interfaces.
    DestroyInterfaces(s, p->interfaces);
    p->interfaces = nullptr;
    // The old current interface has just been freed with the others, so the pointer must be
    // dropped before any return below.
    p->current = nullptr;
    RlCollection *interfaces = LiHistoryCreate();
    if (!interfaces)
        return 0x20000006;
    LtStatus status = 0;
    // Adds an interface to the new history or frees it again, so a failed addition leaves nothing
    // behind. Both failure kinds reach the caller as a status that stops the loops.
    auto add = [&](LtNat32 shaderClass, const char *name, LtNat32 version) {
        RlShaderInterface *face = NewInterface(s, shaderClass, name, version);
        if (!face)
            return static_cast<LtStatus>(0x20000006);
        LtStatus added = LiHistoryAddElement(interfaces, face);
        if (added)
            FreeInterface(s, face);
        return added;
    };
    // Name records come first because they supply class and name. Interfaces added later for a
    // definition's version copy both from an earlier interface.
    for (LtNat32 i = 0, n = Count(p->names); i < n && status == 0; ++i) {
        void *element = nullptr;
        LiCollectionGetElement(p->names, 3, i, &element);
        auto *record = static_cast<RlShaderNameRecord *>(element);
        status |= add(p->shaderClass, record->name, record->version);
    }
    if (status == 0 && p->parameters) {
        for (LtNat32 i = 0, n = Count(p->parameters); i < n && status == 0; ++i) {
            auto *definition = static_cast<RlParameter *>(At(p->parameters, i));
            // With names at versions 1 and 3 and definitions at 1, 2 and 3, only version 2 lacks
            // an interface. It is added with the class and name of version 1.
            if (InterfaceAtExactly(interfaces, definition->version))
                continue;
            void *earlier = nullptr;
            LiHistoryGetElementAtVersion(interfaces, definition->version, -1, &earlier);
            if (earlier) {
                auto *face = static_cast<RlShaderInterface *>(earlier);
                status |= add(face->shaderClass, face->name, definition->version);
            } else if (!(Flags(definition) & kRlParamOlder)) {
                // A definition older than the first interface is an error unless it carries the
                // older flag. With the flag it needs no interface of its own, and the version test
                // further down puts it into the later ones.
                status = 18;
            }
        }
        if (status == 0) {
            // Withdrawn definitions are collected first and removed afterwards, because removing
            // during the walk would shift the positions still to be visited. They have already had
            // their effect: the loop above made interfaces for their versions.
            std::vector<void *> withdrawn;
            for (LtNat32 i = 0, n = Count(p->parameters); i < n; ++i)
                if (Flags(At(p->parameters, i)) & kRlParamWithdrawn)
                    withdrawn.push_back(At(p->parameters, i));
            for (void *definition : withdrawn)
                LiCollectionRemoveElement(p->parameters, definition);
            // An emptied collection is replaced by null, and the steps below then skip filling the
            // interfaces.
            if (Count(p->parameters) == 0) {
                LiCollectionDestroy(p->parameters, nullptr);
                p->parameters = nullptr;
            }
        }
        if (status == 0 && p->parameters) {
            // The number of interfaces is fixed from here on, so one count serves both the filling
            // loop and the history loops.
            LtNat32 faces = Count(interfaces);
            for (LtNat32 f = 0; f < faces && status == 0; ++f) {
                auto *face = static_cast<RlShaderInterface *>(At(interfaces, f));
                if (!(face->parameters = LiCollectionCreate(""))) {
                    status |= 0x20000006;
                    break;
                }
                for (LtNat32 i = 0, n = Count(p->parameters); i < n; ++i) {
                    auto *definition = static_cast<RlParameter *>(At(p->parameters, i));
                    // An interface starts with everything introduced up to its own version,
                    // including definitions that a later one replaces. The histories below take
                    // those out.
                    if (definition->version <= face->version)
                        status |= LiCollectionAddElement(face->parameters, definition);
                }
            }
            for (LtNat32 h = 0, hn = Count(p->histories); h < hn && status == 0; ++h) {
                auto *history = static_cast<RlCollection *>(At(p->histories, h));
                LtNat32 earliest = 0, latest = 0;
                LiParameterHistoryGetEarliestVersion(history, &earliest);
                LiParameterHistoryGetLatestVersion(history, &latest);
                LtNat32 defs = 0;
                // The walk takes element d + 1 as the successor of element d, so it relies on
                // selector 3 listing a history in ascending version order.
                LiCollectionGetCount(history, 3, &defs);
                for (LtNat32 d = 0; d < defs; ++d) {
                    void *element = nullptr, *successor = nullptr;
                    LiCollectionGetElement(history, 3, d, &element);
                    if (d + 1 < defs)
                        LiCollectionGetElement(history, 3, d + 1, &successor);
                    LtNat32 v = static_cast<RlParameter *>(element)->version;
                    // Zero stands for "no successor": the last definition of a history has no
                    // upper limit and stays in every interface from its own version on.
                    LtNat32 next = successor ? static_cast<RlParameter *>(successor)->version : 0;
                    LtNat32 from = std::max(v, earliest);
                    // For definitions at 1 and 3 in a history that spans 1 to 3, the first has
                    // limits 1 and 3 and stays in interfaces 1 and 2. The second starts at 3 with
                    // no upper limit, so interface 3 holds it alone.
                    LtNat32 below = next ? std::min(next, latest) : 0;
                    for (LtNat32 f = 0; f < faces; ++f) {
                        auto *face = static_cast<RlShaderInterface *>(At(interfaces, f));
                        bool keep = face->version >= from && (next == 0 || face->version < below);
                        // The element may be absent already, since a definition newer than the
                        // interface was not added to it. The result of the removal is therefore
                        // not counted as a failure.
                        if (!keep && face->parameters)
                            LiCollectionRemoveElement(face->parameters, element);
                    }
                }
            }
        }
    }
    RlShaderInterface *current = nullptr;
    {
        void *latest = nullptr;
        LiHistoryGetLatestElement(interfaces, &latest);
        current = static_cast<RlShaderInterface *>(latest);
    }
    // The history is attached even when a step above failed, so destroying the prototype also
    // frees the interfaces made so far.
    p->interfaces = interfaces;
    p->current = current;
    // The prototype's own class, name and version mirror the current interface. They can differ
    // from the latest name record when a definition introduced a newer version.
    if (current) {
        p->shaderClass = current->shaderClass;
        p->name = current->name;
        p->version = current->version;
    }
    // This has to come last: the tables list what the histories left in each interface, and the
    // positions refer to the parameter list after withdrawn definitions were removed.
    for (LtNat32 f = 0, faces = Count(interfaces); f < faces; ++f)
        status |= BuildVisible(p, static_cast<RlShaderInterface *>(At(interfaces, f)));
    return status;
}

// Sets a compiled entry (kind 0) of the pending prototype, so it belongs between creating a
// prototype and starting the next one.
LtStatus LiShaderSetEntry(LtNat32 code, const LtData *value)
{
    RlShaderDbState *s = RlShaderDb();
    _LtShaderPrototype *p = s ? s->pending : nullptr;
    if (!p)
        return RlShaderPost(18, 227);
    return LiShaderPrototypeSetEntryCode(p, code, 0, value);
}

namespace
{

LtStatus CompiledOf(_LtShaderPrototype *p, LtNat32 code, LtData *out)
{
    // Code 1 is accepted without effect here and in LiShaderPrototypeSetEntryCode. The output
    // keeps whatever the caller had in it.
    if (code == 1)
        return 0;
    if (int slot = CompiledSlot(code); slot >= 0) {
        out->type = LtTypeFunc;
        out->value.func = p->compiled[slot];
        return 0;
    }
    if (int slot = AccessorSlot(code); slot >= 0) {
        out->type = LtTypeFunc;
        out->value.func = p->accessors[slot];
        return 0;
    }
    // The upgrade function is kept per version, so the answer is that of the current interface and
    // changes when another version is selected.
    if (code == 16) {
        out->type = LtTypeFunc;
        out->value.func = p->current ? p->current->upgrade : nullptr;
        return 0;
    }
    return RlShaderPost(18, 228, {static_cast<int32_t>(code)});
}

} // namespace

// An instance answers from its own prototype, while a null shader means the pending prototype. An
// unset entry is returned as a null function with status 0.
LtStatus LiShaderGetEntry(LtShader shader, LtNat32 code, LtData *out)
{
    RlShaderDbState *s = RlShaderDb();
    _LtShaderPrototype *p = shader ? shader->prototype : s ? s->pending : nullptr;
    if (!p)
        return RlShaderPost(18, 227);
    if (!out)
        return 18;
    return CompiledOf(p, code, out);
}

LtStatus LiShaderUseGlobal(const char *name)
{
    RlShaderDbState *s = RlShaderDb();
    LtStatus answer = GlobalUse(s ? s->pending : nullptr, name, true);
    // GlobalUse answers 1 for success, which is turned into status 0 here; an unknown name or a
    // missing prototype becomes 18.
    return answer == 1 ? 0 : 18;
}

LtStatus LiShaderSetGlobalUse(LtShader shader, const char *name)
{
    RlShaderDbState *s = RlShaderDb();
    LtStatus answer = GlobalUse(shader ? shader->prototype : s ? s->pending : nullptr, name, true);
    return answer == 1 ? 0 : 18;
}

// Returns the use mark itself, not a status: 1 means the global is used and 0 that it is not, or
// that the name or prototype is unknown.
LtStatus LiShaderGetGlobalUse(LtShader shader, const char *name)
{
    RlShaderDbState *s = RlShaderDb();
    return GlobalUse(shader ? shader->prototype : s ? s->pending : nullptr, name, false);
}

// A value goes to one of three places. Code 16 goes to the interface of one version, kind 0 to the
// compiled or accessor functions, and any other kind to a record for that kind, made on first use.
// Codes 2 and 3 also feed the evaluation pair.
LtStatus LiShaderPrototypeSetEntryCode(LtShaderPrototype p, LtNat32 code, LtNat32 kind, const LtData *value)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s || !RlIsPrototype(p))
        return RlShaderPost(18, 1326);
    if (!value)
        return RlShaderPost(18, 1327);
    if (code == 1)
        return 0;
    if (code == 16) {
        // The upgrade of one version: the function and the version whose
        // interface receives it.
        if (kind > 1 || value->type != LtTypeData || !value->value.ptr)
            return 18;
        // The first element of the pair is the function or code and the second is the version. The
        // version has to match an interface exactly, so the interfaces must have been built
        // before.
        const auto *pair = static_cast<const LtData *>(value->value.ptr);
        RlShaderInterface *face =
            p->interfaces ? InterfaceAtExactly(p->interfaces, pair[1].value.n32) : nullptr;
        if (!face)
            return 18;
        if (kind == 0)
            face->upgrade = pair[0].value.func;
        else
            face->upgradeCode = pair[0].value.ptr;
        return 0;
    }
    if (kind == 0) {
        if (int slot = CompiledSlot(code); slot >= 0) {
            p->compiled[slot] = value->value.func;
            // Evaluation slot 0 serves code 2 and slot 1 serves code 3. Kinds 0 and 1 write the
            // same pair, so whichever is set last decides what runs.
            if (code == 2 || code == 3)
                p->evaluation[code - 2] = value->value.func;
            return 0;
        }
        if (int slot = AccessorSlot(code); slot >= 0) {
            p->accessors[slot] = value->value.func;
            return 0;
        }
        return RlShaderPost(18, 228, {static_cast<int32_t>(code)});
    }
    int slot = EntryCodeSlot(code);
    if (slot < 0)
        return RlShaderPost(18, 1328, {static_cast<int32_t>(code)});
    if (!p->entryCodes && !(p->entryCodes = LiCollectionCreate("")))
        return 0x20000006;
    RlEntryCodeRecord *record = nullptr;
    RlShaderPrototypeEntryCodeRecord(p, kind, &record);
    if (!record) {
        record = static_cast<RlEntryCodeRecord *>(LiAllocate(sizeof(RlEntryCodeRecord)));
        if (!record)
            return 0x20000006;
        *record = RlEntryCodeRecord{};
        record->tag = kRlEntryCodeTag;
        record->kind = kind;
        // The record joins the collection before its value is stored. If that fails it is still
        // empty and can be freed directly.
        if (LtStatus status = LiCollectionAddElement(p->entryCodes, record)) {
            LiDeallocate(record);
            return status;
        }
    }
    // The pointer is stored, not copied, and what becomes of it depends on its code:
    // FreeEntryCodeRecord frees some of these values when the prototype goes.
    record->values[slot] = value->value.ptr;
    if (kind == 1 && (code == 2 || code == 3)) {
        // When codes 2 and 3 hold the same interpreted function, both evaluation slots must run
        // it. If code 3 already holds a function and code 2 is now given the same one, slot 0 and
        // slot 1 are both set to the trampoline.
        int other = EntryCodeSlot(code == 2 ? 3 : 2);
        p->evaluation[code - 2] = TrampolineFor(p);
        if (record->values[other] == value->value.ptr)
            p->evaluation[code == 2 ? 1 : 0] = TrampolineFor(p);
    }
    return 0;
}

// Kind 0 answers with a function, any other kind with a pointer. A known code without a record or
// value gives a null pointer and status 0.
LtStatus LiShaderPrototypeGetEntryCode(LtShaderPrototype p, LtNat32 code, LtNat32 kind, LtData *out)
{
    if (!RlIsPrototype(p))
        return RlShaderPost(18, 1329);
    if (!out)
        return RlShaderPost(18, 1330);
    if (kind == 0)
        return CompiledOf(p, code, out);
    int slot = EntryCodeSlot(code);
    if (slot < 0)
        return RlShaderPost(18, 1328, {static_cast<int32_t>(code)});
    RlEntryCodeRecord *record = nullptr;
    RlShaderPrototypeEntryCodeRecord(p, kind, &record);
    *out = RlDataPointer(record ? record->values[slot] : nullptr);
    return 0;
}

// Takes the status gathered during construction. With 0 the pending prototype is registered and
// stays pending, so late entry calls still reach it. With an error, or when registering fails, a
// message is posted, the slot is emptied and an unregistered prototype is destroyed.
LtStatus LiShaderPrototypeCommit(LtStatus status)
{
    RlShaderDbState *s = RlShaderDb();
    _LtShaderPrototype *p = s ? s->pending : nullptr;
    // A prototype that is registered already (the pending slot outlives its
    // commit) is not registered a second time.
    bool registered = p && RlShaderPrototypeIsRegistered(p);
    if (status == 0 && p && !registered) {
        status = LiShaderPrototypeRegister(p);
        if (status == 0)
            return 0;
    } else if (status == 0) {
        // With status 0 this branch is reached either by a prototype that is registered already,
        // which is fine, or with nothing pending, which is an error.
        return p ? 0 : 18;
    }
    RlShaderClassEntry *entry = p ? RlShaderClassFind(s, p->shaderClass) : nullptr;
    RlShaderPost(status, 1251,
                 {static_cast<int32_t>(status), p && p->name ? p->name : "???", entry ? entry->name : "???"});
    if (s)
        s->pending = nullptr;
    // A registered prototype is still held by the registry, so an error status given at a second
    // commit must not destroy it.
    if (p && !registered)
        LiShaderPrototypeDestroyInstance(p);
    return status;
}

LtStatus LiShaderPrototypeRegister(LtShaderPrototype p)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s || !RlIsPrototype(p))
        return 18;
    RlShaderClassEntry *entry = RlShaderClassFind(s, p->shaderClass);
    if (!entry || !entry->record)
        return 18;
    RlShaderClassRecord *record = entry->record;
    if (RlShaderPrototypeIsRegistered(p))
        return 0;
    // The collection is made at the first registration of a class. The look-ups treat its absence
    // as an empty class.
    if (!record->prototypes && !(record->prototypes = LiCollectionCreate(entry->name)))
        return 0x20000006;
    // A prototype of the same name already registered gives the new one its
    // place in the look-ups and is retired: what was made from it, and who
    // holds it, go on using it until the database ends.
    LtShaderPrototype older = RlShaderPrototypeFind(p->shaderClass, p->name);
    if (older) {
        if (!record->retired && !(record->retired = LiCollectionCreate(entry->name)))
            return 0x20000006;
        // The older prototype enters the retired list before it leaves the active one, so a
        // failure in between does not lose it. The removal is undone from the other side if it
        // fails.
        if (LtStatus status = LiCollectionAddElement(record->retired, older))
            return status;
        if (LtStatus status = LiCollectionRemoveElement(record->prototypes, older)) {
            LiCollectionRemoveElement(record->retired, older);
            return status;
        }
        --record->count;
    }
    // If the new prototype cannot be added, the older one is put back and the count restored.
    // Replacing in a class of 5 goes 5, 4 and then 5 again, either way.
    if (LtStatus status = LiCollectionAddElement(record->prototypes, p)) {
        if (older && LiCollectionAddElement(record->prototypes, older) == 0) {
            LiCollectionRemoveElement(record->retired, older);
            ++record->count;
        }
        return status;
    }
    ++record->count;
    // The cached name list no longer matches the class and is rebuilt by the next
    // LiShaderGetPrototypes. Pointers to the old list become invalid here.
    LiDeallocate(record->names);
    record->names = nullptr;
    return 0;
}

// True for active and for retired prototypes. The first test compares pointers, because another
// prototype may hold the same name. The look-up goes by the class and name the prototype has now.
bool RlShaderPrototypeIsRegistered(_LtShaderPrototype *p)
{
    RlShaderClassEntry *entry = p ? RlShaderClassFind(RlShaderDb(), p->shaderClass) : nullptr;
    if (!entry || !entry->record)
        return false;
    if (RlShaderPrototypeFind(p->shaderClass, p->name) == p)
        return true;
    LtNat32 position = 0;
    return entry->record->retired && LiCollectionGetPosition(entry->record->retired, 0, p, &position) == 0;
}

namespace
{

// The prototype retired last under a name, or null.
_LtShaderPrototype *LatestRetired(RlShaderClassRecord *record, const char *name)
{
    // Searched from the end because prototypes are added to the list as they are retired, so the
    // last match is the most recent. A null name ends the loop at once.
    for (LtNat32 i = Count(record->retired); name && i-- > 0;) {
        auto *older = static_cast<_LtShaderPrototype *>(At(record->retired, i));
        if (older && older->name && std::strcmp(older->name, name) == 0)
            return older;
    }
    return nullptr;
}

} // namespace

// Takes the prototype out of the registry but does not destroy it: the reference stays with its
// holder. If A was replaced by B of the same name, unregistering B makes A active again and the
// count ends where it was.
LtStatus LiShaderPrototypeUnregister(LtShaderPrototype p)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s || !RlIsPrototype(p))
        return 18;
    RlShaderClassEntry *entry = RlShaderClassFind(s, p->shaderClass);
    if (!entry || !entry->record || !entry->record->prototypes)
        return 18;
    // A retired prototype only leaves the retired list.
    LtNat32 position = 0;
    if (entry->record->retired && LiCollectionGetPosition(entry->record->retired, 0, p, &position) == 0)
        return LiCollectionRemoveElement(entry->record->retired, p);
    if (LtStatus status = LiCollectionRemoveElement(entry->record->prototypes, p))
        return status;
    --entry->record->count;
    LiDeallocate(entry->record->names);
    entry->record->names = nullptr;
    // Taking a registration back gives the prototype it replaced (the latest
    // one retired under that name) its place again.
    if (_LtShaderPrototype *older = LatestRetired(entry->record, p->name)) {
        if (LiCollectionAddElement(entry->record->prototypes, older) == 0) {
            LiCollectionRemoveElement(entry->record->retired, older);
            ++entry->record->count;
        }
    }
    return 0;
}

// The silent look-up: any failure gives null without a message, which suits tests such as
// RlShaderPrototypeExists. LiShaderPrototypeFindFromName is the one that reports the reason.
LtShaderPrototype RlShaderPrototypeFind(LtNat32 shaderClass, const char *name)
{
    RlShaderClassEntry *entry = RlShaderClassFind(RlShaderDb(), shaderClass);
    if (!name || !entry || !entry->record || !entry->record->prototypes)
        return nullptr;
    LtData key = RlDataText(name);
    LtNat32 position = 0;
    void *found = nullptr;
    LiCollectionSearchBy(entry->record->prototypes, 2, &key, 0, &position, &found);
    return static_cast<LtShaderPrototype>(found);
}

int RlShaderPrototypeExists(LtNat32 shaderClass, const char *name)
{
    return RlShaderPrototypeFind(shaderClass, name) ? 1 : 0;
}

// The checks run from the general to the particular, so the posted message names the first thing
// missing: the name, the class, a prototype in the class, or the one asked for.
LtShaderPrototype LiShaderPrototypeFindFromName(LtNat32 shaderClass, const char *name)
{
    RlShaderClassEntry *entry = RlShaderClassFind(RlShaderDb(), shaderClass);
    if (!name) {
        RlShaderPost(18, 1236, {RlShaderDiagArg(shaderClass, true)});
        return nullptr;
    }
    if (!entry) {
        RlShaderPost(18, 1233, {static_cast<int32_t>(shaderClass)});
        return nullptr;
    }
    if (!entry->record || !entry->record->prototypes || entry->record->count == 0) {
        RlShaderPost(18, 1234, {entry->name});
        return nullptr;
    }
    LtShaderPrototype p = RlShaderPrototypeFind(shaderClass, name);
    if (!p)
        RlShaderPost(18, 1235, {name, entry->name});
    return p;
}

// The list belongs to the class record and its strings to the prototypes, so the caller frees
// neither. It stays valid until a prototype of the class is registered or unregistered.
LtStatus LiShaderGetPrototypes(LtNat32 shaderClass, LtNat32 *count, const char *const **names)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    RlShaderClassEntry *entry = RlShaderClassFind(RlShaderDb(), shaderClass);
    if (!entry || !entry->record)
        return RlShaderPost(18, 230, {static_cast<int32_t>(shaderClass)});
    RlShaderClassRecord *record = entry->record;
    if (!record->prototypes || record->count == 0)
        return 0;
    // Built on demand and kept. The size comes from the record's count, so whatever changes the
    // collection must keep that count in step.
    if (!record->names) {
        auto *list = static_cast<const char **>(LiAllocate(record->count * sizeof(char *)));
        if (!list)
            return 0x20000006;
        for (LtNat32 i = 0; i < record->count; ++i) {
            void *element = nullptr;
            LiCollectionGetElement(record->prototypes, 2, i, &element);
            list[i] = element ? static_cast<LtShaderPrototype>(element)->name : nullptr;
        }
        record->names = list;
    }
    if (count)
        *count = record->count;
    if (names)
        *names = record->names;
    return 0;
}

LtShaderPrototype LiShaderGetShaderPrototype(LtShader shader)
{
    return shader ? shader->prototype : nullptr;
}

// Counts the visible arguments of the current version. Hidden ones, such as "interface class", are
// left out.
LtNat32 RlShaderPrototypeGetArgCount(LtShaderPrototype p)
{
    return RlIsPrototype(p) && p->current ? p->current->visibleCount : 0;
}

LtNat32 RlShaderPrototypeLatestVersion(LtShaderPrototype p)
{
    if (!RlIsPrototype(p))
        return 0;
    RlShaderInterface *latest = RlShaderLatestInterface(p);
    return latest ? latest->version : 0;
}

LtStatus RlShaderPrototypeVersionSet(LtShaderPrototype p, LtNat32 version)
{
    if (!RlIsPrototype(p))
        return 18;
    if (p->current && p->current->version == version)
        return 0;
    if (!p->interfaces)
        return 18;
    void *found = nullptr;
    // The -1 accepts an earlier version. With interfaces at 1 and 3, asking for 2 selects 1, and
    // the prototype then reports version 1, not 2. On an error the current version stays as it
    // was.
    if (LtStatus status = LiHistoryGetElementAtVersion(p->interfaces, version, -1, &found))
        return status;
    auto *face = static_cast<RlShaderInterface *>(found);
    p->current = face;
    // These fields repeat the interface's values and must follow it, since look-ups and messages
    // read them straight from the prototype.
    p->shaderClass = face->shaderClass;
    p->name = face->name;
    p->version = face->version;
    return 0;
}

LtStatus RlShaderPrototypeInterfaceAtVersion(LtShaderPrototype p, LtNat32 version, RlCollection **out)
{
    *out = nullptr;
    if (!RlIsPrototype(p) || !p->interfaces)
        return 18;
    // The common case of the current version is answered without a search. The collection still
    // belongs to the interface and must not be destroyed by the caller.
    if (p->current && p->current->version == version) {
        *out = p->current->parameters;
        return 0;
    }
    void *found = nullptr;
    LtStatus status = LiHistoryGetElementAtVersion(p->interfaces, version, -1, &found);
    if (found)
        *out = static_cast<RlShaderInterface *>(found)->parameters;
    return status;
}

// Status 0 does not mean that a history was found: a definition without one is normal and is shown
// by a null result.
LtStatus RlShaderPrototypeFindHistory(LtShaderPrototype p, RlParameter *definition, RlCollection **out)
{
    *out = nullptr;
    if (!RlIsPrototype(p) || !p->histories)
        return 0;
    for (LtNat32 h = 0, n = Count(p->histories); h < n; ++h) {
        auto *history = static_cast<RlCollection *>(At(p->histories, h));
        LtNat32 position = 0;
        if (LiCollectionGetPosition(history, 0, definition, &position) == 0) {
            *out = history;
            return 0;
        }
    }
    return 0;
}

LtStatus LiShaderPrototypeEnquire(LtShaderPrototype p, LtNat32 enquiry, const LtData *data, LtData *out)
{
    if (!RlIsPrototype(p))
        return RlShaderPost(18, 1246);
    if (!out)
        return RlShaderPost(18, 1247);
    switch (enquiry) {
    case 0x9B0001:
        *out = RlDataText(p->name);
        return 0;
    case 0x9B0002:
        *out = RlDataNat32(p->shaderClass, LtTypeEnum);
        return 0;
    case 0x9B0003:
        *out = RlDataNat32(p->current ? p->current->version : p->version, LtTypeEnum);
        return 0;
    case 0x9B0004: {
        // Without a version the current interface answers. With one, it must come as an
        // enumeration value, and the interface of the nearest earlier version is accepted.
        if (!data || data->type == LtTypeNull) {
            *out = RlDataPointer(p->current ? p->current->parameters : nullptr);
            return 0;
        }
        if (data->type != LtTypeEnum)
            return RlShaderPost(18, 1248);
        RlCollection *parameters = nullptr;
        if (RlShaderPrototypeInterfaceAtVersion(p, data->value.n32, &parameters) != 0 && !parameters)
            return RlShaderPost(18, 1249);
        *out = RlDataPointer(parameters);
        return 0;
    }
    case 0x9B0005: {
        // The pointer comes from outside the type system, so the tag in its first checks must mark
        // a definition, compared with the same mask as in RlIsPrototype.
        if (!data || data->type != LtTypeGenericPtr || !data->value.ptr ||
            (static_cast<const RlParameter *>(data->value.ptr)->kind & 0xFFF0) != kRlDefinitionTag)
            return RlShaderPost(18, 1248);
        RlCollection *history = nullptr;
        RlShaderPrototypeFindHistory(p, static_cast<RlParameter *>(data->value.ptr), &history);
        *out = RlDataPointer(history);
        return 0;
    }
    case 0x9B0006:
        *out = RlDataPointer(p->interfaces);
        return 0;
    case 0x9B0007:
    case 0x9B0008: {
        // Both enquiries ask whether at least one definition of the current interface carries a
        // flag: bit 0x10 for the first, bit 0x80 for the second. Without an interface the count is
        // 0 and the answer is false.
        LtNat32 bit = enquiry == 0x9B0007 ? 0x10 : 0x80;
        LtNat32 found = 0;
        RlCollection *parameters = p->current ? p->current->parameters : nullptr;
        for (LtNat32 i = 0, n = Count(parameters); i < n; ++i)
            if (Flags(At(parameters, i)) & bit)
                found = 1;
        *out = RlDataNat32(found, LtTypeBoolean);
        return 0;
    }
    default:
        return 18;
    }
}

// The version is the one property that can be overridden this way. It changes the prototype
// itself, so every user of the prototype sees the new current version.
LtStatus LiShaderPrototypeOverride(LtShaderPrototype p, LtNat32 enquiry, const LtData *data)
{
    if (!RlIsPrototype(p) || enquiry != 0x9B0003 || !data || data->type != LtTypeEnum)
        return 18;
    return RlShaderPrototypeVersionSet(p, data->value.n32);
}

RlParameter *LiShaderArgFindFromName(LtShaderPrototype p, const char *name)
{
    if (!RlIsPrototype(p)) {
        RlShaderPost(18, 1237);
        return nullptr;
    }
    if (!name) {
        RlShaderPost(18, 1238);
        return nullptr;
    }
    void *found = nullptr;
    // Searches the current interface, so an argument that exists just in another version is not
    // found. Hidden arguments are found, because the full collection is used and not the visible
    // names.
    if (p->current && p->current->parameters) {
        LtData key = RlDataText(name);
        LtNat32 position = 0;
        LiCollectionSearchBy(p->current->parameters, 2, &key, 0, &position, &found);
    }
    if (!found) {
        const char *version = nullptr;
        LiVersionToString(p->version, &version);
        RlShaderPost(18, 1239, {name, version ? version : "", p->name ? p->name : ""});
    }
    return static_cast<RlParameter *>(found);
}

LtStatus LiShaderPrototypeSetArg(LtShaderPrototype p, const char *name, const LtData *index,
                                 const LtData *value)
{
    if (!RlIsPrototype(p))
        return RlShaderPost(18, 1333);
    if (!value)
        return RlShaderPost(18, 1334);
    if (!name)
        return 18;
    auto typed = [&](LtNat32 type) { return value->type == type; };
    if (std::strcmp(name, "RLD:name") == 0) {
        if (!typed(LtTypeString))
            return 18;
        // The text is not copied: prototype and current interface both point at the caller's
        // string, which must outlive them. Neither of the two frees it.
        p->name = value->value.str;
        if (p->current)
            p->current->name = value->value.str;
        return 0;
    }
    if (std::strcmp(name, "RLD:locale name") == 0) {
        if (!typed(LtTypeString) || !index || index->type != LtTypeString || !index->value.str)
            return 18;
        // The locale list is circular. The walk ends when the next node is the head again, and a
        // null link ends it as well.
        for (RlGenericReference *r = p->locales; r; r = r->next == p->locales ? nullptr : r->next) {
            auto *pair = static_cast<RlShaderLocaleName *>(r->data);
            if (std::strcmp(pair->locale, index->value.str) == 0) {
                // The new name is copied before the old one is freed, so running out of memory
                // leaves the existing translation in place.
                char *copy = CopyText(value->value.str ? value->value.str : "");
                if (!copy)
                    return 0x20000006;
                LiDeallocate(pair->name);
                pair->name = copy;
                return 0;
            }
        }
        auto *pair = static_cast<RlShaderLocaleName *>(LiAllocate(sizeof(RlShaderLocaleName)));
        if (!pair)
            return 0x20000006;
        pair->locale = CopyText(index->value.str);
        pair->name = CopyText(value->value.str ? value->value.str : "");
        // A node is made only for a complete pair. When either copy or the node fails, the one
        // cleanup below covers all three cases.
        RlGenericReference *node = pair->locale && pair->name ? LiGenericReferenceCreate(pair) : nullptr;
        if (!node) {
            FreeLocale(pair);
            return 0x20000006;
        }
        p->locales = LiGenericReferenceAppend(p->locales, node);
        return 0;
    }
    if (std::strcmp(name, "RLD:class") == 0) {
        if (!typed(LtTypeEnum))
            return 18;
        p->shaderClass = value->value.n32;
        if (p->current)
            p->current->shaderClass = value->value.n32;
        return 0;
    }
    if (std::strcmp(name, "RLD:version") == 0) {
        p->version = value->value.n32;
        if (p->current)
            p->current->version = value->value.n32;
        return 0;
    }
    // Selects the address of the field, so one type check and one assignment serve all four names.
    // The interfaces are not rebuilt by this; that takes a call to
    // LiShaderPrototypeCreateInterfaces.
    RlCollection **collection = std::strcmp(name, "RLD:parameters") == 0  ? &p->parameters
                                : std::strcmp(name, "RLD:histories") == 0 ? &p->histories
                                : std::strcmp(name, "RLD:uniforms") == 0  ? &p->uniforms
                                : std::strcmp(name, "RLD:names") == 0     ? &p->names
                                                                          : nullptr;
    if (collection) {
        if (!typed(LtTypeGenericPtr))
            return 18;
        *collection = static_cast<RlCollection *>(value->value.ptr);
        return 0;
    }
    if (std::strcmp(name, "RLD:default flags") == 0) {
        if (!typed(LtTypeGenericPtr) || !value->value.ptr)
            return 18;
        // Copies the whole array, so the caller must supply at least as many bytes as the field
        // holds. The environment-map constructors pass eight numbers.
        std::memcpy(p->defaultFlags, value->value.ptr, sizeof p->defaultFlags);
        return 0;
    }
    if (std::strcmp(name, "RLD:default mode") == 0) {
        if (!typed(LtTypeInt32))
            return 18;
        p->defaultMode = value->value.i32;
        return 0;
    }
    if (std::strcmp(name, "RLD:light data") == 0) {
        if (!typed(LtTypeGenericPtr) || !value->value.ptr)
            return 18;
        std::memcpy(p->lightData, value->value.ptr, sizeof p->lightData);
        return 0;
    }
    return 18;
}

LtStatus LiShaderPrototypeGetArg(LtShaderPrototype p, const char *name, const LtData *index, LtData *out)
{
    RlShaderDbState *s = RlShaderDb();
    if (!RlIsPrototype(p))
        return RlShaderPost(18, 1331);
    if (!out)
        return RlShaderPost(18, 1332);
    if (!name || !s)
        return 18;
    if (std::strcmp(name, "RLD:name") == 0) {
        *out = RlDataText(p->name ? Buffered(s, p->name, false) : nullptr);
        return 0;
    }
    // Without a locale the prototype's own name is used; with an unknown one the result is null
    // text and status 18. The text found is capitalised, unlike the answer to "RLD:name", and
    // lives in the shared buffer until the next use of it.
    if (std::strcmp(name, "RLD:locale name") == 0) {
        const char *text = p->name;
        if (index && index->type == LtTypeString && index->value.str) {
            text = nullptr;
            for (RlGenericReference *r = p->locales; r; r = r->next == p->locales ? nullptr : r->next) {
                auto *pair = static_cast<RlShaderLocaleName *>(r->data);
                if (std::strcmp(pair->locale, index->value.str) == 0)
                    text = pair->name;
            }
            if (!text) {
                *out = RlDataText(nullptr);
                return 18;
            }
        }
        *out = RlDataText(text ? Buffered(s, text, true) : nullptr);
        return 0;
    }
    if (std::strcmp(name, "RLD:class") == 0) {
        *out = RlDataNat32(p->shaderClass, LtTypeEnum);
        return 0;
    }
    if (std::strcmp(name, "RLD:version") == 0) {
        *out = RlDataNat32(p->current ? p->current->version : p->version, LtTypeEnum);
        return 0;
    }
    RlCollection *collection = std::strcmp(name, "RLD:parameters") == 0  ? p->parameters
                               : std::strcmp(name, "RLD:histories") == 0 ? p->histories
                               : std::strcmp(name, "RLD:uniforms") == 0  ? p->uniforms
                               : std::strcmp(name, "RLD:names") == 0     ? p->names
                                                                     : reinterpret_cast<RlCollection *>(1);
    if (collection != reinterpret_cast<RlCollection *>(1)) {
        *out = RlDataPointer(collection);
        return 0;
    }
    return 18;
}

LtStatus LiShaderParameterEnquire(LtShader shader, const char *name, LtNat32 enquiry, LtData *out)
{
    if (!out)
        return 18;
    *out = LtData{};
    if (!shader || !name)
        return 18;
    _LtShaderPrototype *p = shader->prototype;
    void *found = nullptr;
    LtStatus search = 18;
    if (p->current && p->current->parameters) {
        LtData key = RlDataText(name);
        LtNat32 position = 0;
        search = LiCollectionSearchBy(p->current->parameters, 2, &key, 0, &position, &found);
    }
    auto *definition = static_cast<RlParameter *>(found);
    // The base enquiry goes to the definition itself. The twelve codes after it are about its two
    // constraints.
    if (enquiry == 0x9B0000) {
        if (!definition)
            return search;
        return LiParameterEnquire(definition, 1, out);
    }
    if (enquiry < 0x9B0001 || enquiry > 0x9B000C)
        return 18;
    // Enquiries 1-5 and 11 ask about the first constraint, 6-10 and 12 about
    // the second.
    LtNat32 n = enquiry - 0x9B0000;
    bool second = (n >= 6 && n <= 10) || n == 12;
    // Folds both ranges onto the same items. Code 3 is item 3 of the first constraint, code 7 is
    // item 2 of the second, and codes 11 and 12 are item 0 of the first and second.
    LtNat32 item = n == 11 || n == 12 ? 0 : (second ? n - 5 : n);
    RlParamConstraint *constraint =
        definition ? (second ? definition->constraint3 : definition->constraint4) : nullptr;
    // Gives the type an item has when there is no constraint, so the caller receives a zero value
    // of the expected type. Entry 0 is not used, because item 0 answers with the text "None".
    static constexpr LtNat32 kAbsentType[] = {0, LtTypeEnum, LtTypeEnum, LtTypeNat32, 17, LtTypeGenericPtr};
    if (!constraint) {
        if (item == 0)
            *out = RlDataText("None");
        else
            out->type = kAbsentType[item];
        // The same placeholder is given for an unknown argument, so the status is what separates
        // "no constraint" (0) from "no such argument".
        return definition ? 0 : search;
    }
    switch (item) {
    case 1: {
        LtData type{}, count{};
        LiParamConstraintEnquire(constraint, 1, &type);
        LiParamConstraintEnquire(constraint, 6, &count);
        // Type 1 splits by its count: a count of 1 gives 1 and a count of 3 gives 2. Types 2 to 5
        // all give 3, and anything else gives 0.
        LtNat32 kind = type.value.n32 == 1                          ? (count.value.n32 <= 1 ? 1 : 2)
                       : type.value.n32 >= 2 && type.value.n32 <= 5 ? 3
                                                                    : 0;
        *out = RlDataNat32(kind, LtTypeEnum);
        return 0;
    }
    case 2:
        return LiParamConstraintEnquire(constraint, 8, out);
    case 3:
        return LiParamConstraintEnquire(constraint, 6, out);
    case 4:
        return LiParamConstraintEnquire(constraint, 9, out);
    case 5:
        return LiParamConstraintEnquire(constraint, 7, out);
    default:
        return LiParamConstraintEnquire(constraint, 0, out);
    }
}

namespace
{

// Gives null for a missing shader, prototype or record alike. RlEntryCodeValue accepts that, so
// the callers below chain the two without a test.
RlEntryCodeRecord *KindRecord(LtShader shader, LtNat32 kind)
{
    RlEntryCodeRecord *record = nullptr;
    if (shader && RlIsPrototype(shader->prototype))
        RlShaderPrototypeEntryCodeRecord(shader->prototype, kind, &record);
    return record;
}

} // namespace

LtStatus RlShaderGetOpenGLEntry(LtShader shader, LtNat32 selector, LtData *out)
{
    if (!shader || !out)
        return 18;
    if (selector == 2 || selector == 3) {
        *out = RlDataPointer(RlEntryCodeValue(KindRecord(shader, selector), 3));
        return 0;
    }
    if (selector == 100 || selector == 101) {
        // Selectors 100 and 101 stand for kinds 2 and 3, hence the 98 taken off. They return the
        // program, while selectors 2 and 3 return the value under code 3 of the same kinds.
        auto *gpu = static_cast<RlGpuProgram *>(RlEntryCodeValue(KindRecord(shader, selector - 98), 17));
        *out = RlDataPointer(gpu ? gpu->program : nullptr);
        return 0;
    }
    return 18;
}

LtStatus RlShaderGetGPUProgramInfo(LtShader shader, LtNat32 kind, LtData *out)
{
    if (!shader || !out)
        return 18;
    auto *gpu = static_cast<RlGpuProgram *>(RlEntryCodeValue(KindRecord(shader, kind), 17));
    *out = RlDataPointer(gpu ? gpu->libraries : nullptr);
    return 0;
}

LtStatus RlShaderUniformsCollect(LtShader shader, LtNat32 mask, RlParameter ***array, LtNat32 *count)
{
    if (count)
        *count = 0;
    if (array)
        *array = nullptr;
    if (!shader || !array || !count)
        return 18;
    LtData uniforms{};
    if (LtStatus status = LiShaderPrototypeGetArg(shader->prototype, "RLD:uniforms", nullptr, &uniforms))
        return status;
    auto *collection = static_cast<RlCollection *>(uniforms.value.ptr);
    LtNat32 n = Count(collection);
    if (n == 0)
        return 0;
    // Sized for all uniforms, even if the mask then keeps fewer. The caller releases the array
    // with RlUniformListFree, also when the count comes back as 0 with a non-null array.
    auto *list = static_cast<RlParameter **>(LiAllocate(n * sizeof(RlParameter *)));
    if (!list)
        return 0x20000006;
    LtNat32 kept = 0;
    for (LtNat32 i = 0; i < n; ++i) {
        auto *definition = static_cast<RlParameter *>(At(collection, i));
        // A mask of 0 takes every uniform; otherwise one common bit is enough. The entries are the
        // prototype's own definitions, not copies.
        if (mask == 0 || (Flags(definition) & mask))
            list[kept++] = definition;
    }
    *array = list;
    *count = kept;
    return 0;
}

// Frees the array alone. The definitions in it stay with the prototype that lists them.
void RlUniformListFree(RlParameter **array)
{
    LiDeallocate(array);
}
