// The ring of value records that the children of an element hand up, in
// the order handed up. The ring owns its nodes; a reader takes a value by
// clearing the record (code -1, no value). Whoever holds the ring at the
// end frees the values still in it through their tag classes.
#pragma once

#include "LcArchiveValue.h"

class LcValueRing : public LcRLObject
{
public:
    struct Node
    {
        RlArchiveValue record;
        Node *next;
    };
    ~LcValueRing() override;
    // Appends a copy of the record; none without memory.
    Node *Append(const RlArchiveValue &record);
    Node *Head() const { return m_head; }
    Node *Last() const { return m_last; }
    LtNat32 Count() const { return m_count; }
    // Frees every untaken value through its tag class and marks it taken;
    // from `after` on (its successor first), or the whole ring for none.
    void FreeValues(Node *after = nullptr);
    // Frees one record's value through its tag class and clears the record.
    static void FreeValue(RlArchiveValue &record);

private:
    Node *m_head = nullptr;
    Node *m_last = nullptr;
    LtNat32 m_count = 0;
};
