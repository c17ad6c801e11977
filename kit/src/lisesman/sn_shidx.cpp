// The shader index's table and its compiled file: entries from four free
// lists, the table of entry pointers by number, labels made on first use,
// loading from "shaders.lob" (or compiling "shaders.dat" when asked), and
// the two stored forms of the index object: words in an object stream, or
// a "ShaderTable" element with one "ShaderTableEntry" child per entry in a
// tagged archive.
//
// A stored index is read from outside: numbers are checked against the
// table size (at most 65,536 slots), a number met twice is refused rather
// than leaking the first entry, and every walk of the links stops after as
// many steps as the table has slots, so a damaged file that links entries
// into a ring cannot hang a walk.
#include "sn_shidx.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "liiomgr.h"
#include "limemman.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "ss_state.h"

#include <cstring>
#include <string>
#include <vector>

// TableTagWrite calls this for each child, handing over the entry's pointer as the value, so the
// archive runs the write function registered for that tag.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// Both codes have bit 2 set, which is the bit `status & 2` tests for failure throughout: 0x12 and
// 0x06 each contain it, as does the plain status 2.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
// kShared lies just above the 24 bits that hold the kind, so RlShaderIndexReadFile can strip it
// with 0xFFFFFF: 0x1170003 becomes 0x170003 again.
constexpr LtNat32 kIndexKind = 0x170003, kIndexVersion = 3, kShared = 0x1000000;
constexpr LtNat32 kTableTag = 0x170070, kEntryTag = 0x170071, kFirstArchiveVersion = 0x07040000;
// Versions with one of these bits set are not compared with the kit's.
constexpr LtNat32 kUncheckedVersionBits = 0x400 | 0x800;
// Drops the low 12 bits before versions are compared, so 0x07040123 and 0x07040FFF count as the
// same version.
constexpr LtNat32 kVersionMask = 0xFFFFF000u;
// Labels of entries come from the shader context of the catalogue.
constexpr LtNat32 kLabelMessageBase = 4000;

// The one index of the process. Both stored forms read into and write from this object only, and
// callers outside reach it through RlShaderIndex while it is initialised.
RlShaderIndexState g_index;
// One free list per kind of entry: argument definitions and values,
// classes, shaders, arguments.
RlFreeList *g_lists[4] = {};

// Making and freeing an entry both pick the list here, so an entry's type must not change to one
// of another list while it lives, or its record goes back to the wrong list. Type 0 and the
// argument types fall to list 3.
int ListOf(LtNat32 type)
{
    switch (type) {
    case kRlShidxShader:
        return 2;
    case kRlShidxEnumDef:
    case kRlShidxNamedValue:
    case kRlShidxEnumValue:
        return 0;
    case kRlShidxClass:
        return 1;
    default:
        return 3;
    }
}

// Releases what the entry owns and then its record. The label comes from the session's string
// functions and must go back through them, while the name and a string value belong to the kit's
// allocator. The type is still needed at the end to choose the list. The table slot is not
// touched.
void FreeEntry(RlShaderIndexEntry *e)
{
    if (!e)
        return;
    LiDeallocate(e->name);
    if (e->label)
        RlSessionStringOps()->free(e->label);
    if (e->data.type == LtTypeString)
        LiDeallocate(const_cast<char *>(e->data.value.str));
    LiFreeListDeallocate(g_lists[ListOf(e->type)], e);
}

// Gives null both for null text and when memory is short, so a caller that must tell the two apart
// has to pass real text, as EntryFromStored does with "".
char *CopyText(const char *text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

LtData Word(LtNat32 value, LtNat32 type = LtTypeNat32)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return d;
}

// A class code as stored: values below 32 name classes of the shader
// database's own module.
LtNat32 ClassCode(LtNat32 value)
{
    // 5 becomes 0x50005, while 32 and above stay as they are. A code that was already expanded
    // therefore passes through unchanged when an index is written and read again.
    return value < 32 ? 0x50000 + value : value;
}

} // namespace

// --- Entries -------------------------------------------------------------

RlShaderIndexState *RlShaderIndex()
{
    return g_index.initialised ? &g_index : nullptr;
}

// Number 0 means "no entry", which is how sibling lists and missing children end. Numbers past the
// table also give null, so a link taken from stored data can be passed in without a check of its
// own.
RlShaderIndexEntry *RlShaderIndexEntryGet(LtNat32 number)
{
    if (!g_index.table || number == 0 || number >= g_index.size)
        return nullptr;
    return g_index.table[number];
}

// The entry comes back zeroed and outside the table: the caller fills in the number and stores it,
// or frees it. The type must fit 16 bits, because the list is chosen from the full value here but
// from the stored 16 bits when the entry is freed.
RlShaderIndexEntry *RlShaderIndexEntryMake(LtNat32 type)
{
    if (!g_index.initialised)
        return nullptr;
    auto *e = static_cast<RlShaderIndexEntry *>(LiFreeListAllocate(g_lists[ListOf(type)]));
    if (!e)
        return nullptr;
    std::memset(e, 0, sizeof *e);
    e->type = static_cast<uint16_t>(type);
    return e;
}

// For entries that are not in the table. If the entry sits in a slot, the caller must also clear
// that slot and correct the count, or RlShaderIndexFree would free it a second time.
void RlShaderIndexEntryFree(RlShaderIndexEntry *entry)
{
    FreeEntry(entry);
}

// Tests a single bit of the type, unlike IsArgumentType below, which works by ruling out the other
// kinds and decides which words are stored. Null gives false.
bool RlShaderIndexIsArgument(const RlShaderIndexEntry *entry)
{
    return entry && (entry->type & kRlShidxArgumentBit);
}

// The two ranges are tested before the high bit is cut off, since they would be lost afterwards:
// 149 is a shader, but 149 & 0x7F would give 21. A type outside them keeps its low seven bits, so
// 130 becomes 2.
LtNat32 RlShaderIndexArgumentKitType(LtNat32 type)
{
    const LtNat32 low = type & 0xFF;
    if (low >= 149 && low <= 161)
        return LtTypeShader;
    if (low >= 179 && low <= 188)
        return LtTypeInterface;
    return low & 0x7F;
}

// Counts one step for each link followed and answers 0 once the count passes the table size: with
// 100 slots the 101st call ends the walk. The caller starts the counter at 0 and keeps the same
// one for the whole walk.
LtNat32 RlShaderIndexNextSibling(const RlShaderIndexEntry *entry, LtNat32 *steps)
{
    if (!entry || ++*steps > g_index.size)
        return 0;
    return entry->nextSibling;
}

// The entry with the given number is itself a candidate. Skipped entries are charged to the
// caller's counter too, so even a ring made up of disabled entries comes to an end.
RlShaderIndexEntry *RlShaderIndexFirstEnabled(LtNat32 number, LtNat32 *steps)
{
    for (RlShaderIndexEntry *e = RlShaderIndexEntryGet(number); e;
         e = RlShaderIndexEntryGet(RlShaderIndexNextSibling(e, steps)))
        if (!(e->flags & kRlShidxDisabled))
            return e;
    return nullptr;
}

RlShaderIndexEntry *RlShaderIndexNextEnabled(const RlShaderIndexEntry *entry, LtNat32 *steps)
{
    return RlShaderIndexFirstEnabled(RlShaderIndexNextSibling(entry, steps), steps);
}

// Compares with the expanded code, so a class stored as 5 is found under 0x50005 and not under 5.
// Disabled classes are passed over as if they were absent.
RlShaderIndexEntry *RlShaderIndexFindClass(LtNat32 shaderClass)
{
    LtNat32 steps = 0;
    for (RlShaderIndexEntry *c = RlShaderIndexFirstEnabled(g_index.classRoot, &steps); c;
         c = RlShaderIndexNextEnabled(c, &steps))
        if (c->type == kRlShidxClass && c->code == shaderClass)
            return c;
    return nullptr;
}

// The match is exact, including case, and the first enabled child with the name wins, whatever its
// type. A null parent is allowed, which lets RlShaderIndexFindShader pass on a failed class search
// directly.
RlShaderIndexEntry *RlShaderIndexFindChild(const RlShaderIndexEntry *parent, const char *name)
{
    if (!parent || !name)
        return nullptr;
    LtNat32 steps = 0;
    for (RlShaderIndexEntry *e = RlShaderIndexFirstEnabled(parent->firstChild, &steps); e;
         e = RlShaderIndexNextEnabled(e, &steps))
        if (e->name && std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

// Only the first child of that name is considered: if it is not a shader the answer is null, even
// if a shader of the same name follows.
RlShaderIndexEntry *RlShaderIndexFindShader(LtNat32 shaderClass, const char *name)
{
    RlShaderIndexEntry *e = RlShaderIndexFindChild(RlShaderIndexFindClass(shaderClass), name);
    return e && e->type == kRlShidxShader ? e : nullptr;
}

// Tries the cached label, then the message catalogue, then the entry's name. The result is kept in
// the entry and freed with it, so callers must not free it or hold it beyond the entry's life.
const char *RlShaderIndexEntryLabel(RlShaderIndexEntry *entry)
{
    if (!entry)
        return nullptr;
    if (entry->label)
        return entry->label;
    std::string text;
    char buffer[1024];
    // Entry 12 asks for message 4012. Numbers from 61536 up would give a message number of 0x10000
    // or more, so they go straight to the name.
    if (entry->number + kLabelMessageBase < 0x10000 &&
        RlMessageLookup(kRlMessagesDefault, entry->number + kLabelMessageBase, buffer, sizeof buffer)) {
        entry->label = RlSessionStringOps()->duplicate(buffer);
        return entry->label;
    }
    if (!entry->name)
        return nullptr;
    text = entry->name;
    // Capitalises a copy in place. The entry's own name has to keep its spelling because
    // RlShaderIndexFindChild compares it exactly.
    RlStringCapitaliseWords(text.data(), nullptr);
    entry->label = RlSessionStringOps()->duplicate(RlSessionStringFromMultiByte(text.c_str()));
    return entry->label;
}

// --- Messages ------------------------------------------------------------

LtStatus RlShaderIndexMessage(LtNat32 kind, const char *format, ...)
{
    static const char *const kPrefixes[] = {"Debug: ", "", "Warning: ", "Error: "};
    // The kind indexes the four prefixes, so anything above 3 is refused before the lookup.
    if (kind > 3)
        return kRefused;
    char text[2048];
    const size_t prefix = std::strlen(kPrefixes[kind]);
    std::memcpy(text, kPrefixes[kind], prefix);
    va_list arguments;
    va_start(arguments, format);
    // The prefix takes part of the buffer, so the message gets what is left and is cut off there:
    // after "Error: " that is 2041 bytes, including the terminator.
    std::vsnprintf(text + prefix, sizeof text - prefix, format, arguments);
    va_end(arguments);
    RlSessionNotify(kind, 54, {RlDataText(text)});
    // An error message yields a failure status, so a caller can report and fail in one statement.
    // Callers that only want the report ignore it.
    return kind == 3 ? kRefused : 0;
}

// --- The table -----------------------------------------------------------

void RlShaderIndexFree()
{
    // Empties the index but keeps the version, the options, the photometric functions and the
    // initialised mark. The count of 0 it leaves is what the read functions ask for before they
    // start.
    if (g_index.table)
        for (LtNat32 n = 0; n < g_index.size; ++n)
            FreeEntry(g_index.table[n]);
    LiDeallocate(g_index.table);
    LiDeallocate(g_index.title);
    g_index.table = nullptr;
    g_index.title = nullptr;
    g_index.count = g_index.size = 0;
    g_index.classRoot = g_index.enumRoot = 0;
}

// Makes room for slots below `size` (new slots empty).
LtStatus RlShaderIndexGrow(LtNat32 size)
{
    // The table only grows here; a smaller or equal size is a success that changes nothing.
    if (size <= g_index.size)
        return 0;
    if (size > kRlShidxMaxTable)
        return kRefused;
    // The result goes into a local first, so when memory runs out g_index still has its old table
    // pointer and size. On success the table may have moved, so callers should hold entry numbers
    // rather than pointers into the table.
    auto *table =
        static_cast<RlShaderIndexEntry **>(g_index.table ? LiReallocate(g_index.table, size * sizeof(void *))
                                                         : LiAllocate(size * sizeof(void *)));
    if (!table)
        return kNoMemory;
    // Growing from 100 to 150 slots clears the 50 pointers from slot 100 on. Without this,
    // StoreRead would take the leftover bytes for used slots and RlShaderIndexFree would try to
    // free them.
    std::memset(table + g_index.size, 0, (size - g_index.size) * sizeof(void *));
    g_index.table = table;
    g_index.size = size;
    return 0;
}

namespace
{

// Puts a read entry into its slot: a number beyond the table, slot 0 or a
// slot already taken is refused.
LtStatus StoreRead(RlShaderIndexEntry *e)
{
    // Takes over the entry either way: it ends up in the table or is freed, so the caller must not
    // touch it after a refusal. The range is tested before the slot is read, which also covers an
    // index without a table, where the size is 0.
    if (e->number == 0 || e->number >= g_index.size || g_index.table[e->number]) {
        FreeEntry(e);
        return kRefused;
    }
    g_index.table[e->number] = e;
    ++g_index.count;
    return 0;
}

// The words of one stored entry, as both forms carry them.
struct StoredEntry
{
    // Borrowed, not owned: it points at the entry's own name when writing and at the reader's text
    // when reading, and EntryFromStored makes the copy.
    const char *name = nullptr;
    // Each of these packs two 16-bit halves, high half first: parent and number, type and flags,
    // first child and next sibling. Parent 3 with number 17 is 0x00030011.
    LtNat32 pidId = 0, typeFlags = 0, firstNext = 0;
    // linkGroup has the group in the high half and the link in the low one. levelStyleOrder holds
    // three bytes: level 2, style 1, order 5 is 0x00020105.
    LtNat32 classCode = 0, value = 0, product = 0, linkGroup = 0, levelStyleOrder = 0;
};

// An entry from its stored words; none when memory is short.
RlShaderIndexEntry *EntryFromStored(const StoredEntry &s)
{
    const LtNat32 type = s.typeFlags >> 16;
    RlShaderIndexEntry *e = RlShaderIndexEntryMake(type);
    if (!e)
        return nullptr;
    // A missing name is replaced by an empty one, so a null copy can only mean that memory ran
    // out.
    e->name = CopyText(s.name ? s.name : "");
    if (!e->name) {
        FreeEntry(e);
        return nullptr;
    }
    e->number = static_cast<uint16_t>(s.pidId & 0xFFFF);
    e->parent = static_cast<uint16_t>(s.pidId >> 16);
    e->flags = static_cast<uint16_t>(s.typeFlags & 0xFFFF);
    // Links are taken over unchecked, since the entries they name may not have been read yet.
    // RlShaderIndexEntryGet checks their range when they are followed.
    e->firstChild = static_cast<uint16_t>(s.firstNext >> 16);
    e->nextSibling = static_cast<uint16_t>(s.firstNext & 0xFFFF);
    switch (type) {
    case kRlShidxShader:
        e->product = static_cast<uint8_t>(s.product & 0xFF);
        break;
    case kRlShidxClass:
        e->code = ClassCode(s.classCode);
        break;
    case kRlShidxEnumValue:
        e->code = s.value;
        break;
    // These kinds have nothing beyond the common words. Every type without a case of its own is
    // treated as an argument below.
    case 0:
    case kRlShidxEnumDef:
    case kRlShidxNamedValue:
        break;
    default:
        e->link = static_cast<uint16_t>(s.linkGroup & 0xFFFF);
        e->group = static_cast<uint16_t>(s.linkGroup >> 16);
        e->level = static_cast<uint8_t>((s.levelStyleOrder >> 16) & 0xFF);
        e->style = static_cast<uint8_t>((s.levelStyleOrder >> 8) & 0xFF);
        e->order = static_cast<uint8_t>(s.levelStyleOrder & 0xFF);
        if (type == kRlShidxEnumArg || type == kRlShidxBitfieldArg)
            e->data = Word(s.value);
        break;
    }
    return e;
}

// The reverse of EntryFromStored. It fills in all words whatever the type, and the writers choose
// the ones that apply.
StoredEntry StoredFromEntry(const RlShaderIndexEntry *e)
{
    StoredEntry s;
    s.name = e->name;
    // The cast comes before the shift because a 16-bit field would otherwise be promoted to a
    // signed int, which a parent of 0x8000 or more would overflow.
    s.pidId = LtNat32(e->parent) << 16 | e->number;
    s.typeFlags = LtNat32(e->type) << 16 | e->flags;
    s.firstNext = LtNat32(e->firstChild) << 16 | e->nextSibling;
    s.product = e->product;
    s.classCode = e->code;
    // One stored word serves two fields: the code for an enumeration value, the default data for
    // the others. The latter is written only where HasValueWord holds.
    s.value = e->type == kRlShidxEnumValue ? e->code : e->data.value.n32;
    s.linkGroup = LtNat32(e->group) << 16 | e->link;
    s.levelStyleOrder = LtNat32(e->level) << 16 | LtNat32(e->style) << 8 | e->order;
    return s;
}

// Writers and readers both ask this to decide on the extra word, and EntryFromStored repeats the
// same test, so a new type with a value must be added in both places.
bool HasValueWord(LtNat32 type)
{
    return type == kRlShidxEnumArg || type == kRlShidxBitfieldArg;
}

// The types ruled out here must be the ones with a case of their own in the writers' switches. The
// stream marks no entry lengths, so if reader and writer disagreed on one type, each word after it
// would be read into the wrong place.
bool IsArgumentType(LtNat32 type)
{
    return type != 0 && type != kRlShidxShader && type != kRlShidxEnumDef && type != kRlShidxNamedValue &&
           type != kRlShidxClass && type != kRlShidxEnumValue;
}

// Starts a read into the index: refused while it holds entries; the table
// of `size` slots is made empty.
LtStatus BeginRead(const char *title, LtNat32 version, LtNat32 size, LtNat32 roots)
{
    // Checked before anything is released, so a refused start leaves the present index alone.
    if (!g_index.initialised || g_index.count != 0)
        return kRefused;
    if (size > kRlShidxMaxTable)
        return kRefused;
    // A count of 0 does not mean there is nothing to release: a title or a table without entries
    // may remain. The title is copied only after this, since the call clears it.
    RlShaderIndexFree();
    g_index.title = CopyText(title ? title : "unknown");
    if (!g_index.title)
        return kNoMemory;
    g_index.version = version;
    // An index without slots is valid: it has a title and a version but no table, and its roots
    // stay 0.
    if (size == 0)
        return 0;
    g_index.table = static_cast<RlShaderIndexEntry **>(LiAllocate(size * sizeof(void *)));
    if (!g_index.table)
        return kNoMemory;
    std::memset(g_index.table, 0, size * sizeof(void *));
    // Set only once the table exists and is cleared, so a failure above leaves a size of 0 that
    // matches the missing table.
    g_index.size = size;
    // Roots of 0x00010040 make entry 1 the first class and entry 64 the first enumeration
    // definition.
    g_index.classRoot = roots >> 16;
    g_index.enumRoot = roots & 0xFFFF;
    return 0;
}

// --- Object-stream form --------------------------------------------------

LtStatus WriteWord(LtNat32 value, RlObjectStream *s)
{
    return LiDataObjectWrite(2, &value, s);
}

LtStatus ReadWord(LtNat32 *value, RlObjectStream *s)
{
    *value = 0;
    // The skipped mark is removed so that it does not gather in the combined status of a read.
    // Failure bits stay.
    return LiDataObjectRead(2, value, s) & ~kObjectSkipped;
}

LtStatus WriteText(const char *text, RlObjectStream *s)
{
    return LiDataObjectWrite(6, &text, s);
}

LtStatus StreamWrite(void *place, RlObjectStream *s)
{
    // The place holds a pointer to the object, and only the index of this process can be written.
    if (!place || *static_cast<RlShaderIndexState **>(place) != &g_index)
        return kRefused;
    // Stored version 1 (an older kit's) has neither title nor version.
    LtStatus status = 0;
    if (LiDataObjectGetVersion(s, kIndexKind) != 1) {
        status |= WriteText(g_index.title ? g_index.title : "unknown", s);
        status |= WriteWord(g_index.version, s);
    }
    // The count goes in the high half and the size in the low: 200 entries in 512 slots give
    // 0x00C80200.
    status |= WriteWord(g_index.count << 16 | g_index.size, s);
    // An index without slots ends after the sizes word. StreamRead mirrors this by reading the
    // roots only when the size is not 0.
    if (g_index.size == 0 || (status & 2))
        return status;
    status |= WriteWord(g_index.classRoot << 16 | g_index.enumRoot, s);
    // Slot 0 is never filled, so the walk starts at 1. Empty slots are left out; each entry
    // carries its own number, which is how the reader finds its slot.
    for (LtNat32 n = 1; n < g_index.size && !(status & 2); ++n) {
        const RlShaderIndexEntry *e = g_index.table[n];
        if (!e)
            continue;
        const StoredEntry w = StoredFromEntry(e);
        status |= WriteText(w.name, s);
        status |= WriteWord(w.pidId, s);
        status |= WriteWord(w.typeFlags, s);
        status |= WriteWord(w.firstNext, s);
        // The words and their order here must match ReadStreamEntry exactly.
        switch (e->type) {
        case kRlShidxShader:
            status |= WriteWord(w.product, s);
            break;
        case kRlShidxClass:
            status |= WriteWord(w.classCode, s);
            break;
        case kRlShidxEnumValue:
            status |= WriteWord(w.value, s);
            break;
        case 0:
        case kRlShidxEnumDef:
        case kRlShidxNamedValue:
            break;
        default:
            status |= WriteWord(w.linkGroup, s);
            status |= WriteWord(w.levelStyleOrder, s);
            if (HasValueWord(e->type))
                status |= WriteWord(w.value, s);
            break;
        }
    }
    return status;
}

// Reads the words in the order StreamWrite puts them out. After a failure no further word is read,
// and no entry is made from a partial record.
LtStatus ReadStreamEntry(RlObjectStream *s)
{
    StoredEntry r;
    char *name = nullptr;
    LtStatus status = LiDataObjectRead(6, &name, s) & ~kObjectSkipped;
    r.name = name;
    if (!(status & 2))
        status |= ReadWord(&r.pidId, s);
    if (!(status & 2))
        status |= ReadWord(&r.typeFlags, s);
    if (!(status & 2))
        status |= ReadWord(&r.firstNext, s);
    const LtNat32 type = r.typeFlags >> 16;
    if (!(status & 2)) {
        if (type == kRlShidxShader)
            status |= ReadWord(&r.product, s);
        else if (type == kRlShidxClass)
            status |= ReadWord(&r.classCode, s);
        else if (type == kRlShidxEnumValue)
            status |= ReadWord(&r.value, s);
        else if (IsArgumentType(type)) {
            status |= ReadWord(&r.linkGroup, s);
            if (!(status & 2))
                status |= ReadWord(&r.levelStyleOrder, s);
            if (!(status & 2) && HasValueWord(type))
                status |= ReadWord(&r.value, s);
        }
    }
    if (!(status & 2)) {
        RlShaderIndexEntry *e = EntryFromStored(r);
        status = e ? StoreRead(e) : kNoMemory;
    }
    // The entry has its own copy of the name, so the text from the stream is released on success
    // and failure alike.
    LiDeallocate(name);
    return status;
}

LtStatus StreamRead(void *place, RlObjectStream *s)
{
    if (!place)
        return kRefused;
    *static_cast<RlShaderIndexState **>(place) = nullptr;
    // Tested before the first word is read, so a refusal neither consumes the stream nor disturbs
    // an index that is in use.
    if (!g_index.initialised || g_index.count != 0)
        return kRefused;
    char *title = nullptr;
    LtNat32 version = 0;
    LtStatus status = 0;
    // A version 1 stream leaves the title null and the version 0. BeginRead then names the index
    // "unknown", and CheckLoadedVersion fills in the kit's version when a file is loaded.
    if (LiDataObjectGetVersion(s, kIndexKind) >= 2) {
        status = LiDataObjectRead(6, &title, s) & ~kObjectSkipped;
        if (!(status & 2))
            status |= ReadWord(&version, s);
    }
    LtNat32 sizes = 0, roots = 0;
    if (!(status & 2))
        status |= ReadWord(&sizes, s);
    const LtNat32 count = sizes >> 16, size = sizes & 0xFFFF;
    if (!(status & 2) && size != 0)
        status |= ReadWord(&roots, s);
    // A table of 65,536 slots does not fit the stored 16 bits; a count
    // above the size cannot be right.
    if (!(status & 2) && count > size)
        status = kRefused;
    if (!(status & 2))
        status = BeginRead(title, version, size, roots);
    LiDeallocate(title);
    for (LtNat32 i = 0; i < count && !(status & 2); ++i)
        status |= ReadStreamEntry(s);
    // A failure in any entry discards the whole index, and the place stays null as set at the
    // start.
    if (status & 2) {
        RlShaderIndexFree();
        return status;
    }
    *static_cast<RlShaderIndexState **>(place) = &g_index;
    return status;
}

// --- Archive form --------------------------------------------------------

LtStatus SetAttribute(LcTagAttributes *attributes, LtNat32 number, LtData value)
{
    // The value is passed by copy so that callers can hand over a temporary from Word while its
    // address is taken here.
    return RlArchiveAttributeSet(attributes, number, &value, 0);
}

// The attribute numbers are those declared in RegisterTags and read back in EntryTagEnd; the three
// must agree. Everything is held in attributes, so the element is closed as soon as it is opened.
LtStatus EntryTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *e = static_cast<const RlShaderIndexEntry *>(value);
    if (!e)
        return kRefused;
    const StoredEntry w = StoredFromEntry(e);
    LtData name{};
    name.type = LtTypeString;
    name.value.str = w.name;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &name, 0);
    status |= SetAttribute(attributes, 2, Word(w.pidId));
    status |= SetAttribute(attributes, 3, Word(w.typeFlags));
    status |= SetAttribute(attributes, 4, Word(w.firstNext));
    switch (e->type) {
    case kRlShidxShader:
        status |= SetAttribute(attributes, 7, Word(w.product, LtTypeNat8));
        break;
    case kRlShidxClass:
        status |= SetAttribute(attributes, 5, Word(w.classCode));
        break;
    case kRlShidxEnumValue:
        status |= SetAttribute(attributes, 6, Word(w.value));
        break;
    case 0:
    case kRlShidxEnumDef:
    case kRlShidxNamedValue:
        break;
    default:
        status |= SetAttribute(attributes, 8, Word(w.linkGroup));
        status |= SetAttribute(attributes, 9, Word(w.levelStyleOrder));
        if (HasValueWord(e->type))
            status |= SetAttribute(attributes, 6, Word(w.value));
        break;
    }
    status |= RlArchiveWriterBeginElement(writer, kEntryTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kEntryTag);
}

LtStatus TableTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (value != &g_index)
        return kRefused;
    LtData title{};
    title.type = LtTypeString;
    title.value.str = g_index.title ? g_index.title : "unknown";
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &title, 0);
    status |= SetAttribute(attributes, 2, Word(g_index.version));
    status |= SetAttribute(attributes, 3, Word(g_index.size));
    status |= SetAttribute(attributes, 4, Word(g_index.count));
    status |= SetAttribute(attributes, 5, Word(g_index.classRoot << 16 | g_index.enumRoot));
    status |= RlArchiveWriterBeginElement(writer, kTableTag, attributes);
    // The entries become child elements while the table element is still open, because EntryTagEnd
    // accepts them only directly inside one.
    for (LtNat32 n = 1; n < g_index.size && !(status & 2); ++n)
        if (g_index.table[n])
            status |= RlArchiveWriteByTagCode(kEntryTag, writer, 0, 0, g_index.table[n]);
    return status | RlArchiveWriterEndElement(writer, kTableTag);
}

LtData *Attribute(LcElementFrame *element, LtNat32 number)
{
    return RlArchiveElementGetAttribute(element, number, 1);
}

LtStatus TableTagBegin(LcElementFrame *element)
{
    // This refusal comes before the user word is set, which tells TableTagEnd that the index is
    // not its own to clear.
    if (!g_index.initialised || g_index.count != 0)
        return kRefused;
    LtData *a[6] = {};
    // The array is indexed by attribute number, so slot 0 stays unused. All five attributes are
    // required.
    for (LtNat32 n = 1; n <= 5; ++n)
        if (!(a[n] = Attribute(element, n)))
            return 2;
    if (a[1]->type != LtTypeString)
        return 2;
    LtStatus status = BeginRead(a[1]->value.str, a[2]->value.n32, a[3]->value.n32, a[5]->value.n32);
    if (!(status & 2) && a[4]->value.n32 > g_index.size)
        status = kRefused;
    if (status & 2) {
        // The user word is not set yet, so TableTagEnd would not clean up after this failure; it
        // has to happen here.
        RlShaderIndexFree();
        return status;
    }
    // The user word marks a begun read: the expected count plus one.
    return RlArchiveElementSetUserData(element, static_cast<intptr_t>(a[4]->value.n32) + 1);
}

LtStatus TableTagEnd(LcElementFrame *element, LtStatus status)
{
    const intptr_t begun = element ? RlArchiveElementGetUserData(element) : 0;
    // A user word of 201 demands exactly 200 stored entries. Too few fail here, while too many are
    // already stopped in EntryTagEnd.
    if (!(status & 2) && (begun == 0 || g_index.count != static_cast<LtNat32>(begun - 1)))
        status |= kRefused;
    if (status & 2) {
        // A read that failed half way leaves no half index behind; one
        // refused at its start leaves the index it found.
        if (begun != 0)
            RlShaderIndexFree();
        return status;
    }
    return RlArchiveElementReturnValue(element, &g_index);
}

LtStatus EntryTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LcElementFrame *parent = RlArchiveElementGetParent(element);
    // An entry counts only directly inside a table element whose read has begun; anywhere else it
    // would be added to an index that is not being read.
    if (!parent || RlArchiveElementGetTagCode(parent) != static_cast<int32_t>(kTableTag) || !g_index.table ||
        RlArchiveElementGetUserData(parent) == 0)
        return kRefused;
    LtData *a[10] = {};
    for (LtNat32 n = 1; n <= 9; ++n)
        a[n] = Attribute(element, n);
    // Only the name and the three common words are required of every entry. The rest depend on the
    // type and are checked below, so a null among them is no error yet.
    if (!a[1] || !a[2] || !a[3] || !a[4] || a[1]->type != LtTypeString)
        return 2;
    StoredEntry r;
    r.name = a[1]->value.str;
    r.pidId = a[2]->value.n32;
    r.typeFlags = a[3]->value.n32;
    r.firstNext = a[4]->value.n32;
    const LtNat32 type = r.typeFlags >> 16;
    if (type == 0)
        return 0;
    // Copies an attribute's word if it is present. A false answer means that a word this type
    // needs is missing, and the entry is then rejected rather than filled with 0.
    auto need = [&](LtNat32 n, LtNat32 *out) {
        if (!a[n])
            return false;
        *out = a[n]->value.n32;
        return true;
    };
    bool ok = true;
    if (type == kRlShidxShader)
        ok = need(7, &r.product);
    else if (type == kRlShidxClass)
        ok = need(5, &r.classCode);
    else if (type == kRlShidxEnumValue)
        ok = need(6, &r.value);
    else if (IsArgumentType(type))
        ok = need(8, &r.linkGroup) && need(9, &r.levelStyleOrder) &&
             (!HasValueWord(type) || need(6, &r.value));
    if (!ok)
        return 2;
    // The user word is the expected count plus one. With 200 expected it is 201: the 200th entry
    // compares 200 with 201 and passes, the 201st compares 201 with 201 and is refused.
    if (g_index.count + 1 >= static_cast<LtNat32>(RlArchiveElementGetUserData(parent)))
        return kRefused;
    RlShaderIndexEntry *e = EntryFromStored(r);
    return e ? StoreRead(e) : kNoMemory;
}

// Serves both tags. The values are the static index or entries that the table owns, so only the
// pointer is cleared and nothing is freed.
void TableValueFree(RlArchiveValue *record)
{
    if (record)
        record->value = nullptr;
}

LtStatus RegisterTags()
{
    // Any answer but 0 skips the registration, which still counts as success: the index then works
    // without its archive form.
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0;
    // Tags left from an earlier initialisation are kept, so initialising again does not register
    // them twice.
    if (RlArchiveTagFind(kTableTag))
        return 0;
    LcTagIntBase *table =
        RlArchiveUserTagRegisterEx(kTableTag, "ShaderTable", kFirstArchiveVersion, TableTagBegin, TableTagEnd,
                                   TableTagWrite, TableValueFree, nullptr, nullptr, nullptr);
    // Entries have no begin function; their attributes are all read when the element ends.
    LcTagIntBase *entry =
        RlArchiveUserTagRegisterEx(kEntryTag, "ShaderTableEntry", kFirstArchiveVersion, nullptr, EntryTagEnd,
                                   EntryTagWrite, TableValueFree, nullptr, nullptr, nullptr);
    if (!table || !entry)
        return 2;
    static const struct
    {
        LtNat32 number;
        const char *name;
        LtNat32 type;
    } kTable[] = {{1, "ident", LtTypeString},
                  {2, "version", LtTypeNat32},
                  {3, "size", LtTypeNat32},
                  {4, "n_entries", LtTypeNat32},
                  {5, "shd_classes_enum_typedefs", LtTypeNat32}},
      kEntry[] = {{1, "name", LtTypeString},
                  {2, "pid_id", LtTypeNat32},
                  {3, "type_flags", LtTypeNat32},
                  {4, "first_next", LtTypeNat32},
                  {5, "shd_class", LtTypeNat32},
                  {6, "enum_val", LtTypeNat32},
                  {7, "product", LtTypeNat8},
                  {8, "link_id_grp_id", LtTypeNat32},
                  {9, "level_style_order", LtTypeNat32}};
    LtStatus status = 0;
    for (const auto &a : kTable)
        status |= RlArchiveUserTagAddArg(table, a.number, a.name, a.type);
    for (const auto &a : kEntry)
        status |= RlArchiveUserTagAddArg(entry, a.number, a.name, a.type);
    return status | rlaio::RlArchiveTagMapAdd(kTableTag, kIndexKind);
}

// --- Files ---------------------------------------------------------------

LtStatus FileSeek(LtNat32 offset, void *handle)
{
    // Offsets count from the start of the file.
    return handle && std::fseek(static_cast<FILE *>(handle), static_cast<long>(offset), SEEK_SET) == 0 ? 0
                                                                                                       : 2;
}

// The IO manager's byte functions pointed at a file for one write or read,
// put back when it goes.
class FileCallBacks
{
public:
    // The functions stay replaced for as long as this object lives, so it has to be made before
    // LiObjectOpen and outlive LiObjectClose.
    FileCallBacks()
    {
        Set(0x950001, reinterpret_cast<LtFunc>(RlEntityFileSource));
        Set(0x950002, reinterpret_cast<LtFunc>(RlEntityFileSink));
        Set(0x950003, reinterpret_cast<LtFunc>(FileSeek));
    }
    ~FileCallBacks()
    {
        // Restored in reverse order, so that if a code were ever set twice the function saved
        // first would be the one left in place.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            LiCallBackSet(it->first, it->second);
    }
    // A copy would put the saved functions back a second time, possibly over ones set since.
    FileCallBacks(const FileCallBacks &) = delete;
    FileCallBacks &operator=(const FileCallBacks &) = delete;

private:
    void Set(LtNat32 code, LtFunc function)
    {
        m_saved.emplace_back(code, LiCallBackGet(code));
        LiCallBackSet(code, function);
    }
    std::vector<std::pair<LtNat32, LtFunc>> m_saved;
};

// Whether a read index is a forest: from the two roots along first-child
// and next-sibling links no entry is met twice, so no walk can run in a
// ring or meet one list from two places. An enumeration or bit-field
// argument's first child points into its definition's values once it has
// been checked, so its children are not followed.
bool LinksAreATree()
{
    std::vector<bool> seen(g_index.size, false);
    // Holds the starts of sibling lists still to be walked. A 0 in it is harmless, since the
    // lookup gives null and the list counts as finished.
    std::vector<LtNat32> pending{g_index.classRoot, g_index.enumRoot};
    while (!pending.empty()) {
        LtNat32 n = pending.back();
        pending.pop_back();
        while (RlShaderIndexEntry *e = RlShaderIndexEntryGet(n)) {
            // If entry 3 was reached already and entry 5 names 3 as its next sibling, the walk
            // meets 3 again and the index is rejected. Each entry is marked once, so the check
            // itself ends even on a ring.
            if (seen[n])
                return false;
            seen[n] = true;
            if (!HasValueWord(e->type))
                pending.push_back(e->firstChild);
            n = e->nextSibling;
        }
    }
    return true;
}

// The stored kit version checked against the kit's; newer data is only
// reported.
void CheckLoadedVersion()
{
    // Both versions are masked first: data of 0x07050000 against a kit of 0x07040123 compares
    // 0x07050000 with 0x07040000 and is reported. The status of the message is ignored, so the
    // load goes on.
    const LtNat32 kit = LiVersionCurrent();
    if (g_index.version == 0)
        g_index.version = kit;
    else if (!(g_index.version & kUncheckedVersionBits) &&
             (g_index.version & kVersionMask) > (kit & kVersionMask))
        RlShaderIndexMessage(3, "Incorrect shader data for this version\n");
}

} // namespace

void RlShaderIndexAnnounce()
{
    LtData version = Word(g_index.version, LtTypeEnum);
    LiControlSet(0x9B0002, &version);
    char count[16];
    std::snprintf(count, sizeof count, "%u", g_index.count);
    RlSessionNotify(1, 51,
                    {RlDataText(RlSessionStringFromMultiByte(g_index.title ? g_index.title : "unknown")),
                     RlDataText(LiVersionString(g_index.version)), RlDataNat32(g_index.count)});
}

LtStatus RlShaderIndexWriteFile(FILE *file)
{
    if (!file || !g_index.initialised)
        return kRefused;
    FileCallBacks callBacks;
    LtStatus status = LiObjectOpen(file, 2);
    if (status & 2)
        return status;
    LtObject object{};
    object.kind = kIndexKind | kShared;
    // The object carries the address of the index itself, which StreamWrite compares with its own
    // before writing.
    object.byPointer = 1;
    object.value.ptr = &g_index;
    status |= LiObjectWrite(file, &object);
    return status | LiObjectClose(file);
}

LtStatus RlShaderIndexReadFile(FILE *file)
{
    if (!file || !g_index.initialised)
        return kRefused;
    // The caller has to empty the index first, as RlShaderIndexLoad does; entries are not merged.
    if (g_index.count != 0)
        return kRefused;
    FileCallBacks callBacks;
    LtStatus status = LiObjectOpen(file, 1);
    if (status & 2)
        return status;
    LtObject object{};
    status = LiObjectRead(file, &object);
    // Closed even after a failed read. Its status counts only if the read succeeded, so it cannot
    // hide the first failure.
    const LtStatus closed = LiObjectClose(file);
    // The file may hold an object of another kind, so both the kind and the returned pointer must
    // be those of the index.
    if (!(status & 2) && ((object.kind & 0xFFFFFF) != kIndexKind || object.value.ptr != &g_index))
        status = kRefused;
    if (!(status & 2))
        status |= closed & ~kObjectSkipped;
    // Links can be checked only now, since an entry may point to one that is stored after it.
    if (!(status & 2) && !LinksAreATree())
        status = kRefused;
    if (status & 2)
        RlShaderIndexFree();
    return status;
}

// --- Loading -------------------------------------------------------------

LtStatus RlShaderIndexLoad(int compile)
{
    if (!g_index.initialised)
        return kRefused;
    const char *fileName = g_snState ? g_snState->shaderIndexFile : nullptr;
    const char *found = nullptr;
    if (fileName) {
        // With a file name set, compile means that this file is the source. Without one,
        // "shaders.lob" is tried first even when compiling is allowed, and "shaders.dat" is
        // compiled only if it is not found.
        if (compile)
            return RlShaderIndexCompile(fileName);
        if (LtStatus status = RlSessionFindFile(fileName, 0x10005, nullptr, nullptr, &found); status & 2)
            return status;
    } else if (LtStatus status = RlSessionFindFile("shaders.lob", 0x10005, nullptr, nullptr, &found);
               status & 2) {
        return compile ? RlShaderIndexCompile("shaders.dat") : status;
    }
    const std::string path = found ? found : fileName;
    RlShaderIndexMessage(1, "Loading: \"%s\"\n", path.c_str());
    // Needed because RlShaderIndexReadFile refuses a filled index. From here on a failed load
    // leaves the index empty, whereas a file that was not found above leaves the old one in place.
    RlShaderIndexFree();
    FILE *file = RlStdioOpen(path.c_str(), 1);
    LtStatus status = file ? RlShaderIndexReadFile(file) : 2;
    if (file)
        RlStdioClose(file);
    RlSessionRemoveLockFile(path.c_str(), nullptr);
    if (status & 2) {
        RlShaderIndexMessage(3, "Load of \"%s\" failed\n", path.c_str());
        return status;
    }
    // Comes before the announcement, which publishes the version and would otherwise send out 0
    // for data that stores none.
    CheckLoadedVersion();
    RlShaderIndexAnnounce();
    RlShaderIndexSortShaders(false);
    return status;
}

LtStatus RlShaderIndexSetFileName(const char *name)
{
    if (!g_snState)
        return kRefused;
    // The old name is released before the new one is copied, so the argument must not be the
    // stored pointer itself.
    LiDeallocate(g_snState->shaderIndexFile);
    g_snState->shaderIndexFile = name && *name ? CopyText(name) : nullptr;
    // Null or empty text is a valid request to go back to the default names, so a missing copy is
    // a failure only when a name was given.
    return name && *name && !g_snState->shaderIndexFile ? kNoMemory : 0;
}

char *RlShaderIndexGetFileName()
{
    if (!g_snState || !g_snState->shaderIndexFile)
        return nullptr;
    // The caller gets a copy of its own to free through the session's string functions; later
    // changes to the stored name do not affect it.
    return RlSessionStringOps()->duplicate(RlSessionStringFromMultiByte(g_snState->shaderIndexFile));
}

LtStatus RlShaderIndexApplyVersion(LtNat32 version)
{
    // 1 leaves the control as it is, 0 stands for the version of the loaded index, and other
    // values are set as given.
    if (version == 1)
        return 0;
    LtData d = Word(version ? version : g_index.version, LtTypeEnum);
    LiControlSet(0x9B0002, &d);
    return 0;
}

LtStatus RlShaderIndexSetOptions(LtNat32 bits)
{
    // Options can only be added, and only the two low bits count: with 1 set, a request of 6 gives
    // 3. They are cleared when the index is terminated.
    g_index.options |= bits & 0x3;
    return 0;
}

// --- Lifecycle -----------------------------------------------------------

LtStatus RlShaderIndexInitialise()
{
    if (g_index.initialised)
        return kRefused;
    // The order must follow the numbers ListOf returns.
    static const LtNat32 kListCodes[4] = {0x170051, 0x170054, 0x170052, 0x170053};
    for (int i = 0; i < 4; ++i)
        if (!(g_lists[i] = LiFreeListCreate(kListCodes[i], sizeof(RlShaderIndexEntry)))) {
            // Destroys the lists made so far, so a failed call leaves nothing behind and can be
            // tried again.
            for (int j = 0; j < i; ++j)
                LiFreeListDestroy(g_lists[j]), g_lists[j] = nullptr;
            return kNoMemory;
        }
    g_index = RlShaderIndexState{};
    g_index.initialised = true;
    auto fn = [](auto f) { return reinterpret_cast<LtObjectFunc>(f); };
    LtStatus status = 0;
    // Without the object stream behind the IO manager (0x40000012) the
    // index is stored in archives only.
    if (LiModuleIsInitialised(112, 0) == 0 && !RlObjectTypeFind(kIndexKind)) {
        const LtStatus declared =
            LiObjectDeclare(kIndexKind, kIndexVersion, fn(StreamWrite), fn(StreamRead), nullptr, nullptr);
        if (declared != 0x40000012)
            status |= declared;
    }
    // A failure in declaring the stored forms is returned, but the index stays initialised and
    // still has to be terminated.
    return status | RegisterTags();
}

LtStatus RlShaderIndexStart()
{
    if (!g_index.initialised)
        return kRefused;
    if (LiModuleIsInitialised(76, 0) != 0) {
        // Without module 76 the copy function is cleared, so a later call looks both functions up
        // again once the module is there.
        g_index.photometricCopy = nullptr;
    } else if (!g_index.photometricCopy) {
        g_index.photometricCopy = reinterpret_cast<RlPhotometricCopyFunc>(LiCallBackGet(0x4C0011));
        g_index.photometricFree = reinterpret_cast<RlPhotometricFreeFunc>(LiCallBackGet(0x4C000C));
    }
    return 0;
}

LtStatus RlShaderIndexPurge()
{
    if (!g_index.initialised)
        return kRefused;
    LtStatus status = 0;
    for (RlFreeList *list : g_lists)
        status |= LiFreeListPurge(list);
    return status;
}

LtStatus RlShaderIndexTerminate()
{
    if (!g_index.initialised)
        return kRefused;
    // The entries go back to their free lists, so this must run before the lists are destroyed
    // below.
    RlShaderIndexFree();
    RlShaderIndexOperationsFree();
    for (RlFreeList *&list : g_lists) {
        LiFreeListDestroy(list);
        list = nullptr;
    }
    // Clears the initialised mark along with everything else, so RlShaderIndex gives null and the
    // index can be initialised afresh.
    g_index = RlShaderIndexState{};
    return 0;
}
