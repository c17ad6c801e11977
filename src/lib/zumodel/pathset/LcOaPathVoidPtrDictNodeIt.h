// LcOaPathVoidPtrDictNodeIt: walks the entries of a path dictionary that
// belong to every occurrence of a node, in the dictionary's order: each
// key is a node, each value the owner's opaque value.
#pragma once

#include "container/LcUVoidPtrDictIt.h"

class LcOaNode;

class LcOaPathVoidPtrDictNodeIt
{
public:
    // The end.
    LcOaPathVoidPtrDictNodeIt() = default;
    explicit LcOaPathVoidPtrDictNodeIt(const LcUVoidPtrDictIt &it) : m_it(it) {}

    int IsValid() const { return m_it.IsValid(); }
    const LcOaNode *GetKey() const { return static_cast<const LcOaNode *>(m_it.GetKey()); }
    void *GetValue() const { return m_it.GetValue(); }
    // The stored value itself: assigning it replaces the value without
    // handing the old one to the protocol.
    void *&EditValue() { return m_it.EditValue(); }
    void Next() { m_it.Next(); }
    void Swap(LcOaPathVoidPtrDictNodeIt &other) { m_it.Swap(other.m_it); }

private:
    LcUVoidPtrDictIt m_it;
};
