#pragma once

#include "container/LcUDictTable.h"

// A position in an LcUVoidPtrDict walk (bucket order, then chain order).
// Copies are independent positions. The iterator does not survive changes
// of its dictionary other than removing entries it does not stand on.
class LcUVoidPtrDictIt
{
public:
    LcUVoidPtrDictIt() : m_state(nullptr) {}
    LcUVoidPtrDictIt(const LcUVoidPtrDictIt &other);
    LcUVoidPtrDictIt &operator=(const LcUVoidPtrDictIt &other);
    ~LcUVoidPtrDictIt();
    void Swap(LcUVoidPtrDictIt &other);

    int IsValid() const { return m_state != nullptr; }
    const void *GetKey() const { return m_state->m_node->m_key; }
    void *GetValue() const { return m_state->m_node->m_value; }
    void *&EditValue() { return m_state->m_node->m_value; }
    // Moves to the following entry; after the last one the iterator becomes
    // invalid.
    void Next();

private:
    friend class LcUVoidPtrDict;
    typedef LcUDictItState<LcUVoidPtrDictTable> State;

    explicit LcUVoidPtrDictIt(const LcUVoidPtrDictTable *table);

    State *m_state;
};
