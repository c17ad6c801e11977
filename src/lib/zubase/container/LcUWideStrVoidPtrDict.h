#pragma once

#include "container/LcUWideTempStrVoidPtrDict.h"

// A hash dictionary from wide (UTF-16) text to an untyped pointer value that keeps
// its own exact-size copy of every key (LcUWideString::AllocAndCopy), so the
// caller's texts may change or die. Hashing, equality, results and walking
// as LcUWideTempStrVoidPtrDict. Values are never owned. It cannot be copied.
class LcUWideStrVoidPtrDict
{
public:
    LcUWideStrVoidPtrDict() {}
    // Frees every key copy.
    ~LcUWideStrVoidPtrDict();

    // The key is copied when it is new. -1 when no entry (or key copy)
    // could be made.
    int Enter(const unsigned short *key, void *value);
    void *&Enter(const unsigned short *key);
    int Find(const unsigned short *key, void **value) const { return m_dict.Find(key, value); }
    void **Find(const unsigned short *key) { return m_dict.Find(key); }
    // The key copy is freed after the node.
    int Remove(const unsigned short *key);
    void *FindAndRemove(const unsigned short *key);
    void RemoveAll();

    int IsEmpty() const { return m_dict.IsEmpty(); }
    int Size() const { return m_dict.Size(); }
    void Swap(LcUWideStrVoidPtrDict &other) { m_dict.Swap(other.m_dict); }
    LcUWideStrVoidPtrDictIt Begin() const { return m_dict.Begin(); }
    int MakeUniqueName(LcUWideStringBuffer *out, const unsigned short *name,
                       const unsigned short *qualifier) const
    {
        return m_dict.MakeUniqueName(out, name, qualifier);
    }
    unsigned GetBucketCount() const { return m_dict.GetBucketCount(); }

private:
    // Not copyable: the copy constructor would make an empty dictionary.
    LcUWideStrVoidPtrDict(const LcUWideStrVoidPtrDict &) {}
    LcUWideStrVoidPtrDict &operator=(const LcUWideStrVoidPtrDict &);

    LcUWideTempStrVoidPtrDict m_dict;
};
