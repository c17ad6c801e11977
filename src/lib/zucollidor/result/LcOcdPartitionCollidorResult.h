// LcOcdPartitionCollidorResult: one interfering pair of fragments as the
// interference-test plug-ins see it while a test runs, before it becomes a
// test result: the fragments and items it joins, where the items come
// nearest, how near, and a box around it.
#pragma once

#include "box/LcLBox3f.h"
#include "vector/LcLVecTypes.h"

class LcOaFragment;
class LcOaPathLink;

class LcOcdPartitionCollidorResult
{
public:
    LcOcdPartitionCollidorResult() = default;

    LcOaFragment *m_fragment1 = nullptr;
    LcOaFragment *m_fragment2 = nullptr;
    LcOaPathLink *m_path1 = nullptr;
    LcOaPathLink *m_path2 = nullptr;
    LcLPos3f m_pos1;
    LcLPos3f m_pos2;
    double m_distance = 0.0;
    LcLBox3f m_box;
};
