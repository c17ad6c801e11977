// LcOgMultiDict: maps a key that is a sequence of pointers (say the chain of
// scene objects that leads to an item) to a value that is again a sequence
// of pointers, and owns a list of attribute objects that die with it.
//
// Entries live in a hash table whose bucket counts follow a prime series
// from 193 upwards; the table grows before the entries would outnumber the
// buckets. Entries come from the memory manager.
#pragma once

#include "container/LcUVoidPtrVector.h"
#include "dict/LcOgMultiDictAttrib.h"

class LcUComponent;

class LcOgMultiDict
{
public:
    LcOgMultiDict();
    ~LcOgMultiDict();
    LcOgMultiDict(const LcOgMultiDict &) = delete;
    LcOgMultiDict &operator=(const LcOgMultiDict &) = delete;

    // Component "LcOgMultiDict".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The value vector of `key` (owned by the dictionary; callers append to
    // it), made empty with a copy of the key when there is none. Null only
    // when memory runs out.
    LcUVoidPtrVector *Enter(const LcUVoidPtrVector &key);
    // The value vector of `key`, or null.
    LcUVoidPtrVector *GetValue(const LcUVoidPtrVector &key) const;
    // The dictionary owns `attrib` from now on.
    void AddAttrib(LcOgMultiDictAttrib *attrib);

    int GetNumEntries() const { return m_num_entries; }
    unsigned GetNumBuckets() const { return m_num_buckets; }
    static unsigned Hash(const LcUVoidPtrVector &key);

private:
    struct Entry
    {
        LcUVoidPtrVector m_key;
        LcUVoidPtrVector m_value;
        Entry *m_next;
    };

    Entry *Find(const LcUVoidPtrVector &key, unsigned hash) const;
    int Grow(unsigned count);

    Entry **m_buckets = nullptr;
    unsigned m_num_buckets = 0;
    int m_num_entries = 0;
    LcOgMultiDictAttrib *m_attribs = nullptr;
};
