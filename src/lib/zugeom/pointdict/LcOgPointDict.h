// LcOgPointDict: merges a stream of positions into numbered points.
//
// Positions are snapped to a grid of the tolerance; positions that snap to
// the same grid point share one number, so merging is transitive. The
// numbered positions are appended to the caller's point array (usually a
// mesh's Point3f array), which must outlive the dictionary. The look-up is a
// hash keyed on the snapped position relative to a box; when a point falls
// outside that box, the box is enlarged to sixteen times the spread of the
// points on every side and the index is rebuilt, so growing data rebuilds
// only rarely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "box/LcLBox3f.h"
#include "vector/LcLPos3f.h"

class LcOgEntityMeshArray;

class LcOgPointDict
{
public:
    // An empty box is replaced by (0,0,0)-(1,1,1). The array's existing
    // contents are not looked at: numbering starts at 0.
    LcOgPointDict(const LcLBox3f& box, LcOgEntityMeshArray* points, double tolerance);
    LcOgPointDict(const LcOgPointDict& other);
    LcOgPointDict& operator=(const LcOgPointDict& other);
    virtual ~LcOgPointDict();

    // The number of the point p merges with, or of a new point. -1 only when
    // the point array cannot be written (read-only).
    int Add(const LcLPos3f& p);
    // Appends p as a new point without looking for a match; returns its
    // number, or -1 when the point array cannot be written.
    int AddToList(const LcLPos3f& p);

    // The position stored at number i; the origin for a number that was
    // never given.
    LcLPos3f Point(int i) const;
    int Size() const { return m_count; }
    int NextIndex() const { return m_count; }

    const LcLBox3f& GetBox() const { return m_box; }
    const LcLBox3f& GetExtent() const { return m_extent; }
    double GetTolerance() const { return m_tolerance; }

private:
    // Exact position key and its grid hash relative to the current box.
    struct Key
    {
        double m_x, m_y, m_z;
        bool operator==(const Key& k) const { return m_x == k.m_x && m_y == k.m_y && m_z == k.m_z; }
    };
    struct Hasher
    {
        double m_origin[3];
        double m_scale[3];
        size_t operator()(const Key& k) const;
    };
    typedef std::unordered_map<Key, int, Hasher> Index;

    void BuildIndex();

    Index* m_index;
    LcOgEntityMeshArray* m_points;
    LcLBox3f m_box;
    LcLBox3f m_extent;
    double m_tolerance;
    double m_half_tolerance;
    int m_count;
};
