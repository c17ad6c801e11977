#pragma once

#include "container/LcUTempStrVoidPtrDict.h"

// A hash dictionary from 8-bit text to an untyped pointer value that keeps
// its own exact-size copy of every key (LcUString::AllocAndCopy), so the
// caller's texts may change or die. Hashing, equality, results and walking
// as LcUTempStrVoidPtrDict. Values are never owned. It cannot be copied.
class LcUStrVoidPtrDict
{
public:
    LcUStrVoidPtrDict() {}
    // Frees every key copy.
    ~LcUStrVoidPtrDict();

    // The key is copied when it is new. -1 when no entry (or key copy)
    // could be made.
    int Enter(const char *key, void *value);
    void *&Enter(const char *key);
    int Find(const char *key, void **value) const { return m_dict.Find(key, value); }
    void **Find(const char *key) { return m_dict.Find(key); }
    // The key copy is freed after the node.
    int Remove(const char *key);
    void *FindAndRemove(const char *key);
    void RemoveAll();

    int IsEmpty() const { return m_dict.IsEmpty(); }
    int Size() const { return m_dict.Size(); }
    void Swap(LcUStrVoidPtrDict &other) { m_dict.Swap(other.m_dict); }
    LcUStrVoidPtrDictIt Begin() const { return m_dict.Begin(); }
    unsigned GetBucketCount() const { return m_dict.GetBucketCount(); }

private:
    // Not copyable: the copy constructor would make an empty dictionary.
    LcUStrVoidPtrDict(const LcUStrVoidPtrDict &) {}
    LcUStrVoidPtrDict &operator=(const LcUStrVoidPtrDict &);

    LcUTempStrVoidPtrDict m_dict;
};
