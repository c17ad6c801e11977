// LcOaNameVoidPtrDict: a hash dictionary from names to untyped values. Keys
// are compared by name equality and hashed by LcOaName::Hash; the dictionary
// holds one reference on every key it entered.
#pragma once

#include <unordered_map>

#include "name/LcOaNameVoidPtrDictIt.h"

class LcOaName;

class LcOaNameVoidPtrDict
{
public:
    LcOaNameVoidPtrDict();
    LcOaNameVoidPtrDict(const LcOaNameVoidPtrDict &other);
    LcOaNameVoidPtrDict &operator=(const LcOaNameVoidPtrDict &other);
    ~LcOaNameVoidPtrDict();

    // 1 when name became a new key (referenced); 0 when an equal key existed
    // and only its value was replaced.
    int Enter(LcOaName *name, void *value);
    int Find(const LcOaName *name, void **value) const;
    // The stored key equal to name, or null.
    LcOaName *FindKey(const LcOaName *name) const;
    int Remove(const LcOaName *name);
    void RemoveAll();
    int IsEmpty() const { return m_table.empty(); }
    int Size() const { return (int)m_table.size(); }
    unsigned GetBucketCount() const { return (unsigned)m_table.bucket_count(); }
    LcOaNameVoidPtrDictIt Begin() const;

    struct KeyHash
    {
        size_t operator()(const LcOaName *name) const;
    };
    struct KeyEqual
    {
        bool operator()(const LcOaName *a, const LcOaName *b) const;
    };
    typedef std::unordered_map<LcOaName *, void *, KeyHash, KeyEqual> Table;

private:
    friend class LcOaNameVoidPtrDictIt;
    Table m_table;
};
