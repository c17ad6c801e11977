/*
 * Edits the chain in place through the patches' own next pointers, keeping tail and count in step
 * so that Append needs no walk of the patches already listed.
 */
#include "patch/LcOgPatchList.h"

#include "patch/LcOgPatch.h"

void LcOgPatchList::Clear()
{
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}

void LcOgPatchList::Cons(LcOgPatch *p)
{
    if (!p)
        return;
    p->SetNext(m_head);
    m_head = p;
    if (!m_tail)
        m_tail = p;
    ++m_count;
}

void LcOgPatchList::Append(LcOgPatch *p)
{
    if (!p)
        return;
    if (m_tail)
        m_tail->SetNext(p);
    else
        m_head = p;
    // p may head a chain, so its last patch becomes the tail: 3 patches appended to 2 give a count
    // of 5.
    LcOgPatch *last = p;
    int n = 1;
    while (last->Next()) {
        last = last->Next();
        ++n;
    }
    m_tail = last;
    m_count += n;
}

void LcOgPatchList::Insert(LcOgPatch *p, LcOgPatch *after)
{
    if (!p || !after)
        return;
    p->SetNext(after->Next());
    after->SetNext(p);
    if (after == m_tail)
        m_tail = p;
    ++m_count;
}
