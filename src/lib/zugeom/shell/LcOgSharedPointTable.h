// LcOgSharedPointTable: the 3D points at which trimming curves end, each
// entered once per shell conversion so that faces meeting along an edge end
// their segments at the very same point objects. Being "the same point"
// means being the same object of this table.
#pragma once

#include "container/LcUVoidPtrDict.h"
#include "vector/LcLPos3f.h"

class LcOgEntityMeshArray;
class LcOgPointDict;
class LcOgVertex;

class LcOgSharedPointTable
{
public:
    // Positions merge within tolerance.
    explicit LcOgSharedPointTable(double tolerance);
    LcOgSharedPointTable(const LcOgSharedPointTable &) = delete;
    LcOgSharedPointTable &operator=(const LcOgSharedPointTable &) = delete;
    // Deletes every point object.
    ~LcOgSharedPointTable();

    // The point object of a position, made when the position merges with no
    // earlier one; null only when memory is exhausted.
    const LcLPos3f *PointOf(const LcLPos3f &p);
    // The point object of a B-rep vertex (its position's, remembered for the
    // vertex).
    const LcLPos3f *PointOf(const LcOgVertex *vertex);
    // The table index of a point object, -1 when it is not one of ours.
    int IndexOf(const LcLPos3f *point) const;

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetLastIndex() const { return m_last; }
    double GetTolerance() const { return m_tolerance; }

private:
    // Stores point at index, doubling the table as needed; 0 when memory is
    // exhausted.
    int Store(int index, LcLPos3f *point);

    double m_tolerance;
    LcOgEntityMeshArray *m_positions;
    LcOgPointDict *m_dict;
    LcLPos3f **m_points = nullptr;
    int m_capacity = 0;
    int m_count = 0;
    LcUVoidPtrDict m_vertices;
    int m_last = -1;
};
