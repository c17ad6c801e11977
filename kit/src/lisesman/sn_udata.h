// User data lists: the named, typed values an application attaches to an
// entity (LiEntitySetUserData, LiEntityGetUserData), copied, written and
// read with it. A list is one block of records of one shape: the first is a
// header whose value is the LtNat32 count of the entries that follow; a
// list pointer of none is the empty list. Scans by name stop at the first
// unnamed slot. The entity tree owns the list pointer in each entity body
// and calls these operations. Internal to the kit.
#pragma once

#include "lisesman.h"

#include <cstdint>

class LcWriter;

struct RlUserDataEntry
{
    // The key; none for an unnamed slot.
    char *name;
    // A string value is a session string the entry owns.
    LtData value;
    // Bits 0x1 and 0x4 take part in the filtering of lookups on behalf of
    // descendant entities.
    LtNat32 flags;
    // The archive element read with the entry, kept for writing it back.
    void *archiveObject;
};

// The keys 0, 1 and 2 address the list as a whole (counts and names).
constexpr uintptr_t kRlUserDataKeyCount = 0, kRlUserDataKeyNamed = 1, kRlUserDataKeyNames = 2;
// Archive tags of an entry: a plain value, and an object held as a child
// element.
constexpr LtNat32 kRlUserDataTag = 0x17006E, kRlUserDataImageTag = 0x17006F;
// Longest name a names listing holds (its slots are 32 bytes).
constexpr size_t kRlUserDataListedName = 31;

// Creates, sets or removes: a name with a value sets it, without one
// removes it; keys 0 and 1 with an LtNat32 value n grow the list to n
// slots (n = 0 or no value empties it); 0x20000012 refused (key 2,
// shrinking, removing a name that is not there), 0x20000006 no memory,
// the list unchanged either way.
LtStatus RlUserDataListUpdate(void **list, const char *key, LtNat32 flags, const LtData *value);
// A name's value (query flag 0x1: only an entry with flag 0x1 counts),
// the counts of keys 0 and 1, or the names (key 2, LtGenericPtr [] whose
// array stays valid until the next listing); 0 found, 2 not found.
LtStatus RlUserDataListQuery(void *list, const char *key, LtNat32 flags, LtData *out);
// The entity tree's name for the query.
LtStatus RlUserDataListFind(void *list, const char *key, LtNat32 flags, LtData *out);
// Stores a value in an entry; a string as a new session string.
LtStatus RlUserDataEntrySetValue(RlUserDataEntry *entry, const LtData *value);
// A new list with the same entries (names and strings duplicated, no
// archive elements); none for none.
LtStatus RlUserDataListCopy(void *list, void **copy);
// The entity data stream form: the count, then per entry the name, the
// value and (from data version 21) the flags. A failed read leaves no list.
LtStatus RlUserDataListWrite(void *list, void *stream);
LtStatus RlUserDataListRead(void **list, void *stream);
// The tagged archive form: one element per entry inside the entity's item
// element; the item's end hands each entry an element returned back here
// (0 when it was one of ours and the list took it).
LtStatus RlUserDataListArchiveWrite(LcWriter *writer, void *list, LtNat32 destination);
LtStatus RlUserDataListTakeElementValue(void **list, int32_t code, void *value);
// Registers the two entry tags unless they are there already.
LtStatus RlUserDataTagsRegister();
LtStatus RlUserDataListDebugPrint(void *list, LtNat32 flags);

LtStatus RlUserDataModuleInitialise();
LtStatus RlUserDataModulePurge();
LtStatus RlUserDataModuleTerminate();
