#pragma once

#include "container/LcUDictTable.h"
#include "container/LcUVoidPtrDictIt.h"

// A hash dictionary from any pointer to an untyped pointer value. The key's
// hash is the low 32 bits of its address; keys are equal when they are the
// same pointer. Values are never owned.
//
// Results: Enter(key, value) gives 1 for a new entry, 0 when an existing
// value was replaced, and -1 when no entry could be made (memory exhausted);
// Enter(key) then returns a scratch slot that is no part of the dictionary.
class LcUVoidPtrDict
{
public:
    LcUVoidPtrDict();
    // The copy has the same bucket count and every entry in chain order; a
    // copy that cannot get its storage is empty.
    LcUVoidPtrDict(const LcUVoidPtrDict &other);
    LcUVoidPtrDict &operator=(const LcUVoidPtrDict &other);
    ~LcUVoidPtrDict();

    int Enter(const void *key, void *value);
    // The value slot of key, made with a null value when key is absent.
    void *&Enter(const void *key);
    // 1 and *value when key is present; 0 and *value untouched otherwise.
    int Find(const void *key, void **value) const;
    // The value slot of key, or null.
    void **Find(const void *key);
    // 1 when an entry was removed, 0 when key was absent.
    int Remove(const void *key);
    // The removed entry's value, or null when key was absent.
    void *FindAndRemove(const void *key);
    // Removes every entry; the bucket array keeps its size.
    void RemoveAll();

    int IsEmpty() const { return Size() == 0; }
    int Size() const;
    void Swap(LcUVoidPtrDict &other);
    // An iterator at the first entry, invalid for an empty dictionary.
    LcUVoidPtrDictIt Begin() const;

    // The current number of buckets (for tests and statistics).
    unsigned GetBucketCount() const;

private:
    LcUVoidPtrDictTable *m_table;
};
