#pragma once

#include "container/LcUDictTable.h"
#include "container/LcUWideStrVoidPtrDictIt.h"

class LcUWideStringBuffer;

// A hash dictionary from wide (UTF-16) text to an untyped pointer value whose keys
// are borrowed: the caller keeps each key text alive and unchanged while it
// is a key. Keys hash with LcUWideString::Hash and compare with LcUWideString::Equal
// (case-sensitive); the null text is a key of its own, distinct from "".
// Values are never owned.
//
// Results: Enter(key, value) gives 1 for a new entry, 0 when an existing
// value was replaced, and -1 when no entry could be made (memory exhausted);
// Enter(key) then returns a scratch slot that is no part of the dictionary.
class LcUWideTempStrVoidPtrDict
{
public:
    LcUWideTempStrVoidPtrDict();
    // The copy has the same bucket count and every entry in chain order,
    // sharing the key texts; a copy that cannot get its storage is empty.
    LcUWideTempStrVoidPtrDict(const LcUWideTempStrVoidPtrDict &other);
    LcUWideTempStrVoidPtrDict &operator=(const LcUWideTempStrVoidPtrDict &other);
    ~LcUWideTempStrVoidPtrDict();

    int Enter(const unsigned short *key, void *value);
    // The value slot of key, made with a null value when key is absent.
    void *&Enter(const unsigned short *key);
    // 1 and *value when key is present; 0 and *value untouched otherwise.
    int Find(const unsigned short *key, void **value) const;
    // The value slot of key, or null.
    void **Find(const unsigned short *key);
    // 1 when an entry was removed, 0 when key was absent.
    int Remove(const unsigned short *key);
    // The removed entry's value, or null when key was absent.
    void *FindAndRemove(const unsigned short *key);
    // Removes every entry; the bucket array keeps its size.
    void RemoveAll();

    int IsEmpty() const { return Size() == 0; }
    int Size() const;
    void Swap(LcUWideTempStrVoidPtrDict &other);
    // An iterator at the first entry, invalid for an empty dictionary.
    LcUWideStrVoidPtrDictIt Begin() const;

    // Makes a name that is not a key, for an object that a user copies or
    // creates. When name is not a key, *out = name and the result is 0.
    // Otherwise the result is 1 and *out is a free name: a null or empty
    // name counts as "???"; a trailing counter "(n)" is taken off and
    // counting goes on from n; with a qualifier the name becomes
    // "base (qualifier)" first, and a counter " (k)" is added while the name
    // is taken ("Box" -> "Box (1)", "Box (3)" -> "Box (4)",
    // "Box" + "Copy" -> "Box (Copy)" or "Box (Copy) (1)").
    int MakeUniqueName(LcUWideStringBuffer *out, const unsigned short *name,
                       const unsigned short *qualifier) const;

    // The current number of buckets (for tests and statistics).
    unsigned GetBucketCount() const;

private:
    friend class LcUWideStrVoidPtrDict;

    LcUWideStrVoidPtrDictTable *m_table;
};
