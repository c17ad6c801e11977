// LcOgSHBStore: a part of the static hierarchy builder's item list — the
// union box and count sum of its items and their contiguous range
// [begin, end) in the builder's item-pointer array.
#pragma once

#include "box/LcLBox3f.h"

struct LcOgSHBStore
{
    LcLBox3f m_box;
    unsigned m_count = 0;
    int m_begin = 0;
    int m_end = 0;

    int GetNumItems() const { return m_end - m_begin; }
};
