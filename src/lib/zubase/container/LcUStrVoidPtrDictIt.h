#pragma once

#include "container/LcUDictTable.h"

// A position in a walk of an LcUTempStrVoidPtrDict or LcUStrVoidPtrDict
// (bucket order, then chain order). The iterator is moved, not copied:
// constructing one from another takes the other's position over and leaves
// the other invalid, which is how Begin hands it out. It does not survive
// changes of its dictionary other than removing entries it does not stand
// on.
class LcUStrVoidPtrDictIt
{
public:
    LcUStrVoidPtrDictIt(LcUStrVoidPtrDictIt &other);
    LcUStrVoidPtrDictIt(LcUStrVoidPtrDictIt &&other);
    ~LcUStrVoidPtrDictIt();

    int IsValid() const { return m_state != nullptr; }
    // The key as stored: the caller's text for borrowed keys, the
    // dictionary's own copy for owned ones.
    const char *GetKey() const { return m_state->m_node->m_key; }
    void *GetValue() const { return m_state->m_node->m_value; }
    void *&EditValue() { return m_state->m_node->m_value; }
    // Moves to the following entry; after the last one the iterator becomes
    // invalid.
    void Next();

private:
    friend class LcUTempStrVoidPtrDict;
    typedef LcUDictItState<LcUStrVoidPtrDictTable> State;

    explicit LcUStrVoidPtrDictIt(const LcUStrVoidPtrDictTable *table);
    LcUStrVoidPtrDictIt &operator=(const LcUStrVoidPtrDictIt &);

    State *m_state;
};
