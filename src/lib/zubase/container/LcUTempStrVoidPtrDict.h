#pragma once

#include "container/LcUDictTable.h"
#include "container/LcUStrVoidPtrDictIt.h"

// A hash dictionary from 8-bit text to an untyped pointer value whose keys
// are borrowed: the caller keeps each key text alive and unchanged while it
// is a key. Keys hash with LcUString::Hash and compare with LcUString::Equal
// (case-sensitive); the null text is a key of its own, distinct from "".
// Values are never owned.
//
// Results: Enter(key, value) gives 1 for a new entry, 0 when an existing
// value was replaced, and -1 when no entry could be made (memory exhausted);
// Enter(key) then returns a scratch slot that is no part of the dictionary.
class LcUTempStrVoidPtrDict
{
public:
    LcUTempStrVoidPtrDict();
    // The copy has the same bucket count and every entry in chain order,
    // sharing the key texts; a copy that cannot get its storage is empty.
    LcUTempStrVoidPtrDict(const LcUTempStrVoidPtrDict &other);
    LcUTempStrVoidPtrDict &operator=(const LcUTempStrVoidPtrDict &other);
    ~LcUTempStrVoidPtrDict();

    int Enter(const char *key, void *value);
    // The value slot of key, made with a null value when key is absent.
    void *&Enter(const char *key);
    // 1 and *value when key is present; 0 and *value untouched otherwise.
    int Find(const char *key, void **value) const;
    // The value slot of key, or null.
    void **Find(const char *key);
    // 1 when an entry was removed, 0 when key was absent.
    int Remove(const char *key);
    // The removed entry's value, or null when key was absent.
    void *FindAndRemove(const char *key);
    // Removes every entry; the bucket array keeps its size.
    void RemoveAll();

    int IsEmpty() const { return Size() == 0; }
    int Size() const;
    void Swap(LcUTempStrVoidPtrDict &other);
    // An iterator at the first entry, invalid for an empty dictionary.
    LcUStrVoidPtrDictIt Begin() const;

    // The current number of buckets (for tests and statistics).
    unsigned GetBucketCount() const;

private:
    friend class LcUStrVoidPtrDict;

    LcUStrVoidPtrDictTable *m_table;
};
