// LcOaPathVoidPtrDictPathIt: walks the entries of a path dictionary that
// belong to single occurrences, in the dictionary's order: each key is a
// path link, each value the owner's opaque value.
#pragma once

#include "container/LcUVoidPtrDictIt.h"

class LcOaPathLink;

class LcOaPathVoidPtrDictPathIt
{
public:
    // The end.
    LcOaPathVoidPtrDictPathIt() = default;
    explicit LcOaPathVoidPtrDictPathIt(const LcUVoidPtrDictIt &it) : m_it(it) {}

    int IsValid() const { return m_it.IsValid(); }
    const LcOaPathLink *GetKey() const { return static_cast<const LcOaPathLink *>(m_it.GetKey()); }
    void *GetValue() const { return m_it.GetValue(); }
    // The stored value itself: assigning it replaces the value without
    // handing the old one to the protocol.
    void *&EditValue() { return m_it.EditValue(); }
    void Next() { m_it.Next(); }
    void Swap(LcOaPathVoidPtrDictPathIt &other) { m_it.Swap(other.m_it); }

private:
    LcUVoidPtrDictIt m_it;
};
