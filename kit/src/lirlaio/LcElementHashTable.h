// A table of elements keyed by their code over the kit hash table. It does
// not own its elements: the owners (tag manager, tag class, attribute set)
// destroy theirs before the table goes.
#pragma once

#include "LcElement.h"

class LcElementHashTable
{
public:
    explicit LcElementHashTable(LtNat32 buckets);
    virtual ~LcElementHashTable();
    LcElementHashTable(const LcElementHashTable &) = delete;
    LcElementHashTable &operator=(const LcElementHashTable &) = delete;
    // What FindByName answers when no element has the name.
    virtual int32_t NoCode() const { return -1; }

    bool TableValid() const { return m_table != nullptr; }
    LcElement *Find(LtNat32 code) const;
    // The code of the first element, in iteration order, with the name.
    int32_t FindByName(const char *name);
    // 2 when an element of that code is present (nothing stored).
    LtStatus Add(LcElement *element);
    // 0 whether or not it was present.
    LtStatus Remove(LcElement *element);
    // Iteration; not re-entrant (the kit table keeps one position).
    LcElement *First();
    LcElement *Next();
    LtNat32 Count() const { return m_count; }

private:
    RlHashTable *m_table;
    LtNat32 m_count = 0;
};
