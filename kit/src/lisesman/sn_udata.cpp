// User data lists: creating, setting and removing keyed entries, the
// queries the entity tree makes (with the filtering of lookups through an
// entity's ancestors), the session-wide collection of names that name
// listings hand out, copying, the debug listing and both stored forms.
//
// A list is a single block: record 0 is the header (no name, the LtNat32
// count n), records 1..n the entries. Growing reallocates the block, so no
// pointer into a list survives an update. Every count a reader meets is
// checked against what the stream still holds before the block is sized.
#include "sn_udata.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "limemman.h"
#include "liobject.h"
#include "sn_kept.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_vars.h"

#include <cstring>
#include <new>

// Stores keyed, typed values in one reallocatable block held through the caller's void pointer, a
// null pointer being the empty list. RlUserDataListUpdate and RlUserDataListQuery split keys in
// two: small numbers address the list as a whole, real strings address one entry by name. Named
// entries are looked up from the front, and scanning stops at the first unnamed slot. The binary
// form streams a whole list, while the tagged form makes one element per entry, which
// EntryArchiveEnd rebuilds on the heap and RlUserDataListTakeElementValue moves into a list.
// Module initialisation registers those tags, and termination frees the shared name collection.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// All three codes carry bit 0x2 (0x12, 0x06 and 0x02 in the low byte), the bit the code tests with
// "status & 2" to tell failure from success. Statuses can therefore be joined with | without
// losing a failure.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kNotFound = 2;
constexpr LtNat32 kLtGenericPtrArray = 32;
// Object kinds of the entity data stream.
constexpr LtNat32 kKindNat32 = 2, kKindString = 6, kKindValue = 25;
// The body type whose version a stream records, and the first versions
// that store user data and the entry flags.
constexpr LtNat32 kBodyType = 0x170002, kFirstVersion = 15, kFlagsVersion = 21;
// Entries read from data older than the flags get this one.
constexpr LtNat32 kOldDataFlags = 0x4;
// The bits in which an entry must agree with a descendant's query.
constexpr LtNat32 kFilterBits = 0x1 | 0x4;
// The same bit is read on both sides: in a query it says the lookup comes from a descendant, in an
// entry's flags it says descendants may see the entry.
constexpr LtNat32 kForDescendant = 0x1;
// An entry takes at least two data objects (name, value) of a type word
// each: a stored count that the rest of the stream cannot hold is refused
// before the list is sized.
constexpr uint64_t kLeastEntryBytes = 8;
// An object value is written as a child element through this tag code
// (an image, by pointer) and read back as a child value of kind 0x12.
constexpr LtNat32 kImageTag = 0x12, kByPointer = 0x1000000;
// Name slots come in blocks of this many.
constexpr size_t kNameBlock = 31;

// Slots are handed out by address, so they live in blocks that are never reallocated; only the
// pointer arrays that refer to them grow.
struct NameSlot
{
    char text[kRlUserDataListedName + 1];
};

// The session-wide name collection that names listings fill.
struct NameCollection
{
    // Names in use and slots available. A new listing resets count alone, so the slots are used
    // again.
    size_t count = 0, capacity = 0;
    // One pointer per slot, in listing order; this array itself is what ListNames returns as the
    // elements of its result.
    char **slots = nullptr;
    // Every block of slots, for freeing them.
    NameSlot **blocks = nullptr;
    size_t blockCount = 0;
    bool initialised = false;
};

// One collection shared by every list, so a listing's result holds only until the next listing
// changes it.
NameCollection &Names()
{
    static NameCollection names;
    return names;
}

RlUserDataEntry *Block(void *list)
{
    return static_cast<RlUserDataEntry *>(list);
}

// The header keeps the count in its value field, and a null block counts as zero, so loops from 1
// to Count need no null check of their own.
LtNat32 Count(const RlUserDataEntry *block)
{
    return block ? block[0].value.value.n32 : 0;
}

// A key that is really a small integer cast to a pointer. A null pointer is 0 and so counts as a
// number key, which keeps it from reaching strcmp.
bool IsNumberKey(const char *key)
{
    return reinterpret_cast<uintptr_t>(key) <= kRlUserDataKeyNames;
}

// Returns null both for a null input and for a failed copy, so callers that must tell the two
// apart test the input first.
char *Duplicate(const char *s)
{
    return s ? RlSessionStringOps()->duplicate(s) : nullptr;
}

void FreeString(char *s)
{
    if (s)
        RlSessionStringOps()->free(s);
}

// Strings come from the session string operations and must go back through them, not through
// LiDeallocate. Clearing the value afterwards keeps a second release from freeing the string
// again.
void ReleaseValue(RlUserDataEntry &e)
{
    if (e.value.type == LtTypeString)
        FreeString(const_cast<char *>(e.value.value.str));
    e.value = LtData{};
}

void ReleaseArchive(RlUserDataEntry &e)
{
    if (e.archiveObject)
        RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(e.archiveObject));
    e.archiveObject = nullptr;
}

// Frees what the slot owns but not the slot itself, which lies inside a list block or a separately
// allocated entry. It ends as an empty, unnamed slot that can be filled again.
void Release(RlUserDataEntry &e)
{
    FreeString(e.name);
    ReleaseValue(e);
    ReleaseArchive(e);
    e = RlUserDataEntry{};
}

void FreeList(void **list)
{
    RlUserDataEntry *block = Block(*list);
    if (!block)
        return;
    // Starts at 1 because record 0 is the header and has no name or string to free.
    for (LtNat32 i = 1, n = Count(block); i <= n; ++i)
        Release(block[i]);
    LiDeallocate(block);
    *list = nullptr;
}

// Resizes to n entries (n > 0): new slots are unnamed and empty. The list
// is unchanged when memory runs out.
LtStatus Resize(void **list, LtNat32 n)
{
    RlUserDataEntry *block = Block(*list);
    const LtNat32 old = Count(block);
    // One record more than n, for the header: a list of 3 entries takes 4 records.
    auto *grown =
        static_cast<RlUserDataEntry *>(LiReallocate(block, (size_t{n} + 1) * sizeof(RlUserDataEntry)));
    if (!grown)
        return kNoMemory;
    // Fresh memory has no valid header yet; a grown block keeps its old one, and only the count in
    // it changes below.
    if (!block)
        grown[0] = RlUserDataEntry{};
    // Reallocated memory beyond the old entries is uninitialised, and Scan and Release would
    // otherwise read garbage pointers from it.
    for (LtNat32 i = old + 1; i <= n; ++i)
        grown[i] = RlUserDataEntry{};
    grown[0].value = RlDataNat32(n);
    *list = grown;
    return 0;
}

// The index of the entry of that name (0 none) and of the first unnamed
// slot (0 none), scanning up to that slot.
void Scan(const RlUserDataEntry *block, const char *name, LtNat32 *found, LtNat32 *free)
{
    *found = *free = 0;
    // With entries "a", "b" and an unnamed third slot, a search for "b" gives found 2 and free 0,
    // while a search for "c" gives found 0 and free 3. At most one of the two results is set.
    for (LtNat32 i = 1, n = Count(block); i <= n; ++i) {
        if (!block[i].name) {
            *free = i;
            return;
        }
        if (std::strcmp(block[i].name, name) == 0) {
            *found = i;
            return;
        }
    }
}

// Counts entries before the first unnamed slot, so a list sized to 5 with two names set gives 2
// where Count gives 5.
LtNat32 NamedCount(const RlUserDataEntry *block)
{
    LtNat32 i = 1;
    for (const LtNat32 n = Count(block); i <= n && block[i].name; ++i) {
    }
    return i - 1;
}

// Gives a slot its name (duplicated), flags and value.
LtStatus Fill(RlUserDataEntry &e, const char *name, LtNat32 flags, const LtData *value)
{
    // The name is copied first, since a slot without one reads as free. The slot must be empty on
    // entry: nothing it held is released here.
    e.name = Duplicate(name);
    if (!e.name)
        return kNoMemory;
    e.flags = flags;
    e.archiveObject = nullptr;
    return RlUserDataEntrySetValue(&e, value);
}

// Removes the entry when value is null, replaces its value when the name exists, and otherwise
// fills the first unnamed slot or grows the list by one.
LtStatus SetByName(void **list, const char *name, LtNat32 flags, const LtData *value)
{
    RlUserDataEntry *block = Block(*list);
    LtNat32 found = 0, free = 0;
    if (block)
        Scan(block, name, &found, &free);
    if (!value) {
        if (!found)
            return kRefused;
        const LtNat32 n = Count(block);
        Release(block[found]);
        // Closes the gap so that named entries stay in front. Removing entry 2 of 4 moves records
        // 3 and 4 down to 2 and 3.
        std::memmove(&block[found], &block[found + 1], (n - found) * sizeof(RlUserDataEntry));
        // The last record's pointers now also sit one place lower, so they are cleared here
        // without being released. When the last entry itself was removed, this only clears an
        // empty slot.
        block[n] = RlUserDataEntry{};
        // A list losing its last slot becomes a null pointer, not a block with count zero.
        if (n == 1) {
            LiDeallocate(block);
            *list = nullptr;
            return 0;
        }
        block[0].value.value.n32 = n - 1;
        return 0;
    }
    // An existing entry keeps its name, place and flags; the flags argument applies only to a
    // newly filled slot. The old value and its archive element are released first because
    // RlUserDataEntrySetValue overwrites without freeing.
    if (found) {
        RlUserDataEntry &e = block[found];
        ReleaseValue(e);
        ReleaseArchive(e);
        return RlUserDataEntrySetValue(&e, value);
    }
    if (!free) {
        const LtNat32 n = Count(block);
        if (LtStatus status = Resize(list, n + 1))
            return status;
        free = n + 1;
        // Resize may have moved the block, so the earlier pointer must not be used any more.
        block = Block(*list);
    }
    LtStatus status = Fill(block[free], name, flags, value);
    // A failed fill leaves the slot empty and unnamed. The list keeps its new length, and the next
    // new name takes that slot.
    if (status & 2)
        Release(block[free]);
    return status;
}

// Sizes a list ahead of filling it. With 3 slots, a request for 5 adds two unnamed ones, 3 or
// fewer is refused, and 0 or a null value frees the whole list.
LtStatus SetCount(void **list, const LtData *value)
{
    LtNat32 n = 0;
    if (value) {
        if (value->type != LtTypeNat32)
            return kRefused;
        n = value->value.n32;
    }
    const LtNat32 c = Count(Block(*list));
    if (n == 0) {
        FreeList(list);
        return 0;
    }
    if (n <= c)
        return kRefused;
    return Resize(list, n);
}

LtStatus NameCollect(NameCollection &names, const char *name)
{
    // Capacity grows by one block at a time: the first name makes 31 slots, the 32nd makes 62.
    if (names.count == names.capacity) {
        auto *block = static_cast<NameSlot *>(LiAllocate(kNameBlock * sizeof(NameSlot)));
        auto *slots =
            static_cast<char **>(LiReallocate(names.slots, (names.capacity + kNameBlock) * sizeof(char *)));
        auto *blocks = slots ? static_cast<NameSlot **>(
                                   LiReallocate(names.blocks, (names.blockCount + 1) * sizeof(NameSlot *)))
                             : nullptr;
        // A successful reallocation may have freed the old array, so its result is kept even when
        // another allocation failed. The capacity and block count stay as they were, so a later
        // call simply grows again from the same sizes.
        if (slots)
            names.slots = slots;
        if (blocks)
            names.blocks = blocks;
        if (!block || !slots || !blocks) {
            LiDeallocate(block);
            return kNoMemory;
        }
        names.blocks[names.blockCount++] = block;
        for (size_t i = 0; i < kNameBlock; ++i)
            names.slots[names.capacity + i] = block[i].text;
        names.capacity += kNameBlock;
    }
    char *slot = names.slots[names.count++];
    std::strncpy(slot, name, kRlUserDataListedName);
    // strncpy writes no terminator when the name fills the whole length, so one is set here.
    // Longer names are cut.
    slot[kRlUserDataListedName] = 0;
    return 0;
}

bool Listed(const NameCollection &names, size_t upTo, const char *name)
{
    // Compares only as many characters as a slot keeps, so a long name still matches its own
    // shortened copy.
    for (size_t i = 0; i < upTo; ++i)
        if (std::strncmp(names.slots[i], name, kRlUserDataListedName) == 0)
            return true;
    return false;
}

LtStatus ListNames(const RlUserDataEntry *block, LtNat32 flags, LtData *out)
{
    NameCollection &names = Names();
    // A direct query starts a new listing. A descendant's query appends to what is already
    // collected, which lets names gather over several lists.
    if (!(flags & kForDescendant))
        names.count = 0;
    // Duplicates are looked for only among names collected before this list, not among those it
    // adds itself.
    const size_t before = names.count;
    LtStatus status = 0;
    for (LtNat32 i = 1, n = Count(block); i <= n && block[i].name && !(status & 2); ++i) {
        const RlUserDataEntry &e = block[i];
        if (flags & kForDescendant) {
            // Both filter bits must be equal, not merely present: a query with 0x5 takes entries
            // with 0x5 but not 0x1, and a query with 0x1 skips entries with 0x5. A name listed
            // earlier hides a later one of the same name.
            if ((e.flags & kFilterBits) != (flags & kFilterBits) || Listed(names, before, e.name))
                continue;
        }
        status = NameCollect(names, e.name);
    }
    if (status & 2)
        return status;
    if (out) {
        *out = LtData{};
        out->type = kLtGenericPtrArray;
        // The result covers everything collected so far, not just this list's names, and lends the
        // collection's own array. The caller must not free it.
        out->value.arr.count = static_cast<uint32_t>(names.count);
        out->value.arr.elements = names.count ? names.slots : nullptr;
    }
    return 0;
}

RlObjectStream *StreamOf(void *stream)
{
    return static_cast<RlObjectStream *>(stream);
}

// A value as it is stored: a string in UTF-8 (a conversion buffer of the
// session strings, valid until the next conversion).
LtStatus StoredValue(const LtData &value, LtData *stored)
{
    *stored = value;
    // The result borrows a shared buffer, so it has to be written before another string is
    // converted. Null strings and other types pass through unchanged.
    if (value.type == LtTypeString && value.value.str) {
        stored->value.str = RlSessionStringConvert(value.value.str, RlEncodingCurrent, RlEncodingUtf8);
        if (!stored->value.str)
            return kNoMemory;
    }
    return 0;
}

// A value read back: a string from UTF-8 into a session string, which the
// entry then owns (the read copy is freed).
LtStatus TakeReadValue(RlUserDataEntry &e, LtData *read)
{
    if (read->type != LtTypeString || !read->value.str) {
        e.value = *read;
        return 0;
    }
    char *utf8 = const_cast<char *>(read->value.str);
    const char *mine = RlSessionStringConvert(utf8, RlEncodingUtf8, RlEncodingCurrent);
    char *copy = mine ? Duplicate(mine) : nullptr;
    LiDeallocate(utf8);
    *read = LtData{};
    // A failed conversion gives kRefused and a failed copy of converted text gives kNoMemory.
    // Either way the entry's value is untouched and the read string is already freed.
    if (!copy)
        return mine ? kNoMemory : kRefused;
    e.value = RlDataText(copy);
    return 0;
}

// Names are stored in UTF-8 as string objects.
LtStatus WriteName(const char *name, RlObjectStream *s)
{
    const char *utf8 = name ? RlSessionStringConvert(name, RlEncodingCurrent, RlEncodingUtf8) : nullptr;
    if (name && !utf8)
        return kNoMemory;
    // The object writer takes the address of the string pointer. An unnamed slot is written as a
    // null string, so the slots keep their positions.
    return LiDataObjectWrite(kKindString, &utf8, s);
}

LtStatus ReadName(char **name, RlObjectStream *s)
{
    char *raw = nullptr;
    LtStatus status = LiDataObjectRead(kKindString, &raw, s);
    // A null string read back leaves the name as it is, giving an unnamed slot, and is not an
    // error.
    if (!(status & 2) && raw) {
        const char *mine = RlSessionStringConvert(raw, RlEncodingUtf8, RlEncodingCurrent);
        *name = mine ? Duplicate(mine) : nullptr;
        if (!*name)
            status = mine ? kNoMemory : kRefused;
    }
    LiDeallocate(raw);
    return status;
}

// ---- Tagged archive ----------------------------------------------------

LtStatus EntryArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *e = static_cast<RlUserDataEntry *>(value);
    if (!e)
        return kRefused;
    // The value's type decides the layout: a pointer goes into a child element under the image
    // tag, anything else into attribute 0 of the plain tag.
    const bool object = e->value.type == LtTypeGenericPtr;
    LtStatus status = RlArchiveAttributeSetString(attributes, 1, e->name);
    const LtData flags = RlDataNat32(e->flags, LtTypeBitfield);
    status |= RlArchiveAttributeSet(attributes, 2, &flags, 0);
    if (!object) {
        LtData stored{};
        status |= StoredValue(e->value, &stored);
        if (!(status & 2))
            status |= RlArchiveAttributeSet(attributes, 0, &stored, 0);
    }
    const LtNat32 tag = object ? kRlUserDataImageTag : kRlUserDataTag;
    status |= RlArchiveWriterBeginElement(writer, tag, attributes);
    // The child must be written between the element's begin and end. The end call below is made
    // even after a failure.
    if (object && !(status & 2))
        status |= RlArchiveWriteByTagCode(kImageTag | kByPointer, writer, 0, 0, e->value.value.ptr);
    return status | RlArchiveWriterEndElement(writer, tag);
}

LtStatus EntryArchiveEnd(LcElementFrame *element, LtStatus endFlags)
{
    if (endFlags & 2)
        return endFlags;
    auto *e = static_cast<RlUserDataEntry *>(LiAllocate(sizeof(RlUserDataEntry)));
    if (!e)
        return kNoMemory;
    *e = RlUserDataEntry{};
    LtStatus status = RlArchiveElementGetString(&e->name, element, 1);
    // An entry needs a name here, unlike in the binary form, so an element without one is
    // rejected.
    if (!(status & 2) && !e->name)
        status = kNotFound;
    if (!(status & 2)) {
        LtData *flags = RlArchiveElementGetAttribute(element, 2, 1);
        e->flags = flags ? flags->value.n32 : 0;
        if (LtData *value = RlArchiveElementGetAttribute(element, 0, 1)) {
            LtData read = *value;
            if (read.type == LtTypeString && read.value.str) {
                // The attribute's text stays the attribute set's.
                const char *mine = RlSessionStringConvert(read.value.str, RlEncodingUtf8, RlEncodingCurrent);
                char *copy = mine ? Duplicate(mine) : nullptr;
                status = copy ? 0 : mine ? kNoMemory : kRefused;
                e->value = copy ? RlDataText(copy) : LtData{};
            } else {
                e->value = read;
            }
        } else if (LcValueRing *ring = RlArchiveElementGetValues(element)) {
            e->value.type = LtTypeGenericPtr;
            // Takes the first image value in the ring and stops. If there is none, the entry stays
            // a pointer value holding null.
            for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
                if (v->record.code == static_cast<int32_t>(kImageTag) && v->record.value) {
                    e->value.value.ptr = RlArchiveImageTake(v->record);
                    break;
                }
        } else {
            e->value.type = LtTypeGenericPtr;
        }
    }
    // On success the element takes over the heap entry, which is later moved into a list or freed
    // by EntryFreeValue. On failure it is still ours and is freed below.
    if (!(status & 2))
        status = RlArchiveElementReturnValue(element, e);
    if (status & 2) {
        Release(*e);
        LiDeallocate(e);
    }
    return status;
}

void EntryFreeValue(RlArchiveValue *record)
{
    if (!record)
        return;
    if (auto *e = static_cast<RlUserDataEntry *>(record->value)) {
        Release(*e);
        LiDeallocate(e);
    }
    // Clearing the record keeps a repeated call from freeing the entry twice.
    record->value = nullptr;
}

LtStatus EntryArchiveExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    auto *e = record ? static_cast<RlUserDataEntry *>(record->value) : nullptr;
    if (!e || !io)
        return 0;
    // Storing moves the element into the entry, which releases it later; reading only lends the
    // pointer. A missing entry or io counts as nothing to do, not as an error.
    if (store) {
        ReleaseArchive(*e);
        e->archiveObject = *io;
    } else {
        *io = static_cast<LcUnknownElement *>(e->archiveObject);
    }
    return 0;
}

} // namespace

LtStatus RlUserDataEntrySetValue(RlUserDataEntry *entry, const LtData *value)
{
    // Overwrites the value without releasing the old one, so the caller must have released it or
    // pass an empty slot. Strings are duplicated; other values are copied as they are.
    if (!entry)
        return kRefused;
    if (!value) {
        entry->value = LtData{};
        return 0;
    }
    if (value->type == LtTypeString && value->value.str) {
        char *copy = Duplicate(value->value.str);
        if (!copy) {
            FreeString(entry->name);
            entry->name = nullptr;
            return kNoMemory;
        }
        entry->value = RlDataText(copy);
        return 0;
    }
    entry->value = *value;
    return 0;
}

LtStatus RlUserDataListUpdate(void **list, const char *key, LtNat32 flags, const LtData *value)
{
    if (!list)
        return kRefused;
    if (IsNumberKey(key)) {
        // The names key only reads; every other number key sets the slot count.
        if (reinterpret_cast<uintptr_t>(key) == kRlUserDataKeyNames)
            return kRefused;
        // Without a list, only a positive count makes sense, since there is nothing to clear or
        // free.
        if (!*list && !(value && value->type == LtTypeNat32 && value->value.n32 > 0))
            return kRefused;
        return SetCount(list, value);
    }
    if (!*list && !value)
        return kRefused;
    return SetByName(list, key, flags, value);
}

LtStatus RlUserDataListQuery(void *list, const char *key, LtNat32 flags, LtData *out)
{
    const RlUserDataEntry *block = Block(list);
    const uintptr_t number = reinterpret_cast<uintptr_t>(key);
    if (IsNumberKey(key)) {
        if (number == kRlUserDataKeyNames) {
            if (!block) {
                if (out) {
                    *out = LtData{};
                    out->type = kLtGenericPtrArray;
                }
                return 0;
            }
            return ListNames(block, flags, out);
        }
        if (out)
            *out = RlDataNat32(number == kRlUserDataKeyCount ? Count(block) : NamedCount(block));
        return 0;
    }
    LtNat32 found = 0, free = 0;
    if (block)
        Scan(block, key, &found, &free);
    // An entry hidden from descendants gives the same status as a missing one, so the caller
    // cannot tell them apart.
    if (!found || ((flags & kForDescendant) && !(block[found].flags & kForDescendant)))
        return kNotFound;
    // A plain struct copy: a string in it still belongs to the list and is valid only until that
    // entry changes or is freed.
    if (out)
        *out = block[found].value;
    return 0;
}

LtStatus RlUserDataListFind(void *list, const char *key, LtNat32 flags, LtData *out)
{
    return RlUserDataListQuery(list, key, flags, out);
}

LtStatus RlUserDataListCopy(void *list, void **copy)
{
    if (!copy)
        return kRefused;
    *copy = nullptr;
    const RlUserDataEntry *from = Block(list);
    const LtNat32 c = Count(from);
    if (c == 0)
        return 0;
    // Sizes the copy in one step through the count key, so the loop fills slots in place without
    // reallocating. Unnamed slots are copied too, while archive elements are not.
    const LtData size = RlDataNat32(c);
    if (LtStatus status =
            RlUserDataListUpdate(copy, reinterpret_cast<const char *>(kRlUserDataKeyCount), 0, &size))
        return status;
    RlUserDataEntry *to = Block(*copy);
    for (LtNat32 i = 1; i <= c; ++i) {
        const RlUserDataEntry &e = from[i];
        LtStatus status = 0;
        if (e.name && !(to[i].name = Duplicate(e.name)))
            status = kNoMemory;
        to[i].flags = e.flags;
        if (!(status & 2))
            status = RlUserDataEntrySetValue(&to[i], &e.value);
        if (status & 2) {
            // Frees the partly filled copy and sets the caller's pointer back to null.
            FreeList(copy);
            return status;
        }
    }
    return 0;
}

LtStatus RlUserDataListWrite(void *list, void *stream)
{
    if (!RlArchiveWriteVersionInRange(kFirstVersion, 0))
        return kRefused;
    RlObjectStream *s = StreamOf(stream);
    const RlUserDataEntry *block = Block(list);
    LtNat32 c = Count(block);
    // The stream holds the count, then for each entry its name, value and, from kFlagsVersion on,
    // its flags. RlUserDataListRead depends on exactly this order. An empty list is written as a
    // count of 0.
    LtStatus status = LiDataObjectWrite(kKindNat32, &c, s);
    const bool withFlags = RlArchiveWriteVersionInRange(kFlagsVersion, 0);
    for (LtNat32 i = 1; i <= c && !(status & 2); ++i) {
        const RlUserDataEntry &e = block[i];
        status |= WriteName(e.name, s);
        LtData stored{};
        status |= StoredValue(e.value, &stored);
        if (!(status & 2))
            status |= LiDataObjectWrite(kKindValue, &stored, s);
        if (withFlags) {
            LtNat32 flags = e.flags;
            status |= LiDataObjectWrite(kKindNat32, &flags, s);
        }
    }
    return status;
}

LtStatus RlUserDataListRead(void **list, void *stream)
{
    if (!list)
        return kRefused;
    *list = nullptr;
    RlObjectStream *s = StreamOf(stream);
    LtNat32 c = 0;
    LtStatus status = LiDataObjectRead(kKindNat32, &c, s);
    if ((status & 2) || c == 0)
        return status;
    // The product is 64-bit, so even the largest 32-bit count cannot wrap. A count of 1000 needs
    // at least 8000 bytes left in the stream.
    if (c * kLeastEntryBytes > RlObjectStreamRemaining(s))
        return kNotFound;
    if ((status = Resize(list, c)) != 0)
        return status;
    const bool withFlags = LiDataObjectGetVersion(s, kBodyType) >= kFlagsVersion;
    RlUserDataEntry *block = Block(*list);
    for (LtNat32 i = 1; i <= c && !(status & 2); ++i) {
        RlUserDataEntry &e = block[i];
        status |= ReadName(&e.name, s);
        LtData read{};
        if (!(status & 2))
            status |= LiDataObjectRead(kKindValue, &read, s);
        // TakeReadValue frees the read string whatever its result; if it is not reached, a string
        // that was read is freed here instead.
        if (!(status & 2))
            status |= TakeReadValue(e, &read);
        else if (read.type == LtTypeString)
            LiDeallocate(const_cast<char *>(read.value.str));
        // Set first, then overwritten when the stream holds flags: version 18 data keeps 0x4,
        // version 21 data gets the stored word.
        e.flags = kOldDataFlags;
        if (withFlags && !(status & 2))
            status |= LiDataObjectRead(kKindNat32, &e.flags, s);
    }
    if (status & 2)
        FreeList(list);
    return status;
}

LtStatus RlUserDataListArchiveWrite(LcWriter *writer, void *list, LtNat32)
{
    RlUserDataEntry *block = Block(list);
    LtStatus status = 0;
    for (LtNat32 i = 1, n = Count(block); i <= n; ++i) {
        // Must choose the tag by the same test as EntryArchiveWrite, which opens the element under
        // the tag it works out itself.
        const LtNat32 tag = block[i].value.type == LtTypeGenericPtr ? kRlUserDataImageTag : kRlUserDataTag;
        if (!RlArchiveTagFind(tag))
            return kNotFound;
        status |= RlArchiveWriteByTagCode(tag, writer, 0, 0, &block[i]);
    }
    return status;
}

LtStatus RlUserDataListTakeElementValue(void **list, int32_t code, void *value)
{
    if (code != static_cast<int32_t>(kRlUserDataTag) && code != static_cast<int32_t>(kRlUserDataImageTag))
        return kNotFound;
    auto *e = static_cast<RlUserDataEntry *>(value);
    if (!list || !e)
        return kRefused;
    // The entry is appended whole, its strings and element moving in; when
    // memory runs out it stays the element's, whose value is freed then.
    const LtNat32 n = Count(Block(*list));
    if (LtStatus status = Resize(list, n + 1))
        return status;
    Block(*list)[n + 1] = *e;
    // Only the entry's memory is freed, not its contents: calling Release here would free the
    // strings the list has just taken over.
    LiDeallocate(e);
    return 0;
}

LtStatus RlUserDataTagsRegister()
{
    // The plain tag is registered last, so finding it means the image tag was registered before it
    // and a repeated call has nothing to do.
    if (RlArchiveTagFind(kRlUserDataTag))
        return 0;
    LcTagIntBase *image =
        RlArchiveUserTagRegister(kRlUserDataImageTag, "UserDataImage", nullptr, EntryArchiveEnd,
                                 EntryArchiveWrite, EntryFreeValue, nullptr, EntryArchiveExchange, nullptr);
    if (!image)
        return kNotFound;
    // The argument numbers must match those used by EntryArchiveWrite and EntryArchiveEnd: 0 the
    // value, 1 the name, 2 the flags.
    LtStatus status = RlArchiveUserTagAddArg(image, 1, "name", LtTypeString) |
                      RlArchiveUserTagAddArg(image, 2, "flags", LtTypeNat32);
    LcTagIntBase *plain =
        RlArchiveUserTagRegister(kRlUserDataTag, "UserData", nullptr, EntryArchiveEnd, EntryArchiveWrite,
                                 EntryFreeValue, nullptr, EntryArchiveExchange, nullptr);
    if (!plain)
        return kNotFound;
    status |= RlArchiveUserTagCopyArgs(image, plain);
    // The value: a whole typed record, without a name or a type of its own.
    return status | RlArchiveUserTagAddArg(plain, 0, "", LtTypeNull);
}

LtStatus RlUserDataListDebugPrint(void *list, LtNat32 flags)
{
    const RlUserDataEntry *block = Block(list);
    // Flag bits choose what is printed: 0x1 the slot count, 0x4 the names, 0x8 the value types.
    // Unnamed slots print no name but still print their type.
    if (flags & 0x1)
        RlSessionTrace(nullptr, "Size: %u\n", static_cast<unsigned>(Count(block)));
    for (LtNat32 i = 1, n = Count(block); i <= n; ++i) {
        if ((flags & 0x4) && block[i].name)
            RlSessionTrace(nullptr, "Name: \"%s\"\n", block[i].name);
        if (flags & 0x8)
            RlSessionTrace(nullptr, "Type: %u\n", static_cast<unsigned>(block[i].value.type));
    }
    return 0;
}

LtStatus RlUserDataModuleInitialise()
{
    NameCollection &names = Names();
    // A second initialise without a terminate in between is refused and leaves the collection as
    // it is.
    if (names.initialised)
        return kRefused;
    names.count = 0;
    names.initialised = true;
    // The archive module is up whenever the session manager initialises;
    // a program without it stores no trees in that form.
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0;
    return RlUserDataTagsRegister();
}

LtStatus RlUserDataModulePurge()
{
    // Frees nothing; it only reports whether the module is initialised.
    return Names().initialised ? 0 : kRefused;
}

LtStatus RlUserDataModuleTerminate()
{
    NameCollection &names = Names();
    if (!names.initialised)
        return kRefused;
    // The slot pointers lead into these blocks, so freeing the blocks frees the texts and the
    // slots array needs no walk of its own.
    for (size_t i = 0; i < names.blockCount; ++i)
        LiDeallocate(names.blocks[i]);
    LiDeallocate(names.blocks);
    LiDeallocate(names.slots);
    // Clears the freed pointers and the initialised mark, so the module can be initialised again.
    names = NameCollection{};
    return 0;
}
