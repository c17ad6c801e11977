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
#include <vector>

#include "box/LcLBox3f.h"
#include "vector/LcLPos3f.h"

class LcOgEntityMeshArray;

class LcOgPointDict
{
public:
    // An empty box is replaced by (0,0,0)-(1,1,1). The array's existing
    // contents are not looked at: numbering starts at 0.
    LcOgPointDict(const LcLBox3f &box, LcOgEntityMeshArray *points, double tolerance);
    LcOgPointDict(const LcOgPointDict &other);
    LcOgPointDict &operator=(const LcOgPointDict &other);
    virtual ~LcOgPointDict();

    // The number of the point p merges with, or of a new point. -1 only when
    // the point array cannot be written (read-only).
    int Add(const LcLPos3f &p);
    // Appends p as a new point without looking for a match; returns its
    // number, or -1 when the point array cannot be written.
    int AddToList(const LcLPos3f &p);

    // The position stored at number i; the origin for a number that was
    // never given.
    LcLPos3f Point(int i) const;
    int Size() const { return m_count; }
    int NextIndex() const { return m_count; }

    const LcLBox3f &GetBox() const { return m_box; }
    const LcLBox3f &GetExtent() const { return m_extent; }
    double GetTolerance() const { return m_tolerance; }

private:
    // The grid hash of a position relative to the current box.
    uint32_t Hash(const LcLPos3f &q) const;
    // Makes the index for the current box, sized for at least `entries`
    // points, and enters every point again.
    void BuildIndex(int entries);
    // Chains point i into its bucket.
    void Enter(int i, const LcLPos3f &q);

    // The hash index: a chained table whose chains run through the point
    // numbers (bucket heads, then one link per point), so it allocates
    // nothing per point and keeps the keys in the point array itself.
    std::vector<int> m_buckets;
    std::vector<int> m_next;
    double m_origin[3];
    double m_scale[3];
    LcOgEntityMeshArray *m_points;
    LcLBox3f m_box;
    LcLBox3f m_extent;
    double m_tolerance;
    double m_half_tolerance;
    int m_count;
};
