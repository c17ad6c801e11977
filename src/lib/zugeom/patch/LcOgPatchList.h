// LcOgPatchList: a singly linked list of patches chained through their next
// pointers, with head, tail and count. The list owns nothing.
#pragma once

class LcOgPatch;

class LcOgPatchList
{
public:
    LcOgPatchList() = default;

    void Clear();
    LcOgPatch *Head() const { return m_head; }
    LcOgPatch *Tail() const { return m_tail; }
    int Size() const { return m_count; }
    // Puts p at the front (p becomes the tail too when the list was empty).
    void Cons(LcOgPatch *p);
    // Appends p and every patch chained after it.
    void Append(LcOgPatch *p);
    // Links p right after `after` (which must be on the list).
    void Insert(LcOgPatch *p, LcOgPatch *after);

private:
    LcOgPatch *m_head = nullptr;
    LcOgPatch *m_tail = nullptr;
    int m_count = 0;
};
