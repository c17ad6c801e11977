/*
 * Turns positions and vertices into unique point objects, so that callers can compare pointers
 * instead of coordinates. A vertex is looked up in its own map first; otherwise its position goes
 * to the dictionary, whose index picks a slot in a growing pointer array. Growth moves the slots
 * and not the points, so pointers handed out stay valid until the table is destroyed.
 */
#include "shell/LcOgSharedPointTable.h"

#include <cstring>
#include <new>

#include "box/LcLBox3f.h"
#include "mesh/LcOgEntityMeshArray.h"
#include "pointdict/LcOgPointDict.h"
#include "topology/LcOgVertex.h"

LcOgSharedPointTable::LcOgSharedPointTable(double tolerance) : m_tolerance(tolerance)
{
    m_positions = new LcOgEntityMeshArray;
    m_positions->Init(LcOgEntityMeshArray::ePER_POINT, sizeof(LcLPos3f), nullptr);
    m_dict = new LcOgPointDict(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), m_positions, tolerance);
}

LcOgSharedPointTable::~LcOgSharedPointTable()
{
    for (int i = 0; i < m_capacity; ++i)
        delete m_points[i];
    delete[] m_points;
    delete m_dict;
    delete m_positions;
}

int LcOgSharedPointTable::Store(int index, LcLPos3f *point)
{
    if (index < 0)
        return 0;
    if (index >= m_capacity) {
        // Index 70 on an empty table takes the capacity from 32 through 64 to 128.
        int capacity = m_capacity ? m_capacity : 32;
        while (capacity <= index)
            capacity *= 2;
        LcLPos3f **grown = new (std::nothrow) LcLPos3f *[capacity];
        if (!grown)
            return 0;
        // New slots must be null, because PointOf reads null as "no point here yet".
        for (int i = 0; i < capacity; ++i)
            grown[i] = i < m_capacity ? m_points[i] : nullptr;
        delete[] m_points;
        m_points = grown;
        m_capacity = capacity;
    }
    m_points[index] = point;
    ++m_count;
    m_last = index;
    return 1;
}

const LcLPos3f *LcOgSharedPointTable::PointOf(const LcLPos3f &p)
{
    int index = m_dict->Add(p);
    if (index < 0)
        return nullptr;
    m_last = index;
    // A filled slot means p merged with an earlier position: the result has that point's
    // coordinates, not p's.
    if (index < m_capacity && m_points[index])
        return m_points[index];
    LcLPos3f *point = new (std::nothrow) LcLPos3f(p);
    if (!point)
        return nullptr;
    if (!Store(index, point)) {
        delete point;
        return nullptr;
    }
    return point;
}

const LcLPos3f *LcOgSharedPointTable::PointOf(const LcOgVertex *vertex)
{
    if (!vertex)
        return nullptr;
    void *found = nullptr;
    if (m_vertices.Find(vertex, &found))
        return static_cast<const LcLPos3f *>(found);
    const LcLPos3f *point = PointOf(vertex->Point());
    if (point)
        m_vertices.Enter(vertex, const_cast<LcLPos3f *>(point));
    return point;
}

int LcOgSharedPointTable::IndexOf(const LcLPos3f *point) const
{
    if (!point)
        return -1;
    // Compares addresses, so a copy with equal coordinates gives -1.
    for (int i = 0; i < m_capacity; ++i)
        if (m_points[i] == point)
            return i;
    return -1;
}
