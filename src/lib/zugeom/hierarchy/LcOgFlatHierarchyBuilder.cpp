// One leaf over every appended item.

#include "hierarchy/LcOgFlatHierarchyBuilder.h"

// Gathers items and their running union box and count, then makes a single leaf holding them all.
// The first item goes to BeginNode, so SetChild starts at 1. End clears nothing; Begin resets the
// state.
void LcOgFlatHierarchyBuilder::Begin()
{
    m_box.MakeEmpty();
    m_count = 0;
    m_data.Clear();
}

void LcOgFlatHierarchyBuilder::Append(const LcLBox3f &box, unsigned count, void *data)
{
    m_box.ExtendBy(box);
    m_count += count;
    m_data.PushBack(data);
}

void *LcOgFlatHierarchyBuilder::End(LcLBox3f *boxOut, unsigned *countOut)
{
    if (boxOut)
        *boxOut = m_box;
    if (countOut)
        *countOut = m_count;
    int n = m_data.Size();
    if (n == 0)
        return nullptr;
    void *node = BeginNode(n, m_data[0], 1);
    if (!node)
        return nullptr;
    for (int i = 1; i < n; ++i)
        SetChild(node, m_data[i], i);
    return EndNode(node);
}
