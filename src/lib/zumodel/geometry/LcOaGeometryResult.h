// LcOaGeometryResult: one unit of output of the geometry store — a counted
// drawing-layer geometry reference with the result's box in model
// coordinates, its primitive count, shape flags, checksum state and
// primitive types.
//
// The reference carries the geometry in its own (re-centred) coordinates
// with the user offset that moves it back into the model, the user box in
// those own coordinates, the priority scale and the checksum. The result's
// box is always the user box moved by the user offset, so that a result can
// be culled and placed without paging its geometry in.
#pragma once

#include "box/LcLBox3f.h"
#include "value/ZuglBox3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcUReadStream;
class LcUWriteStream;
class ZuglGeometry;
class ZuglGeomRef;

class LcOaGeometryResult
{
public:
    // Shape flag: the geometry is a closed solid whose back faces may be culled.
    static constexpr unsigned kSolidFlag = 0x2;

    // No geometry reference; the other fields are set by ReadContents.
    LcOaGeometryResult();
    // Takes one reference on ref; the box is ref's user box moved by its
    // user offset.
    LcOaGeometryResult(ZuglGeomRef *ref, int checksummed, unsigned count, unsigned flags,
                       unsigned primitiveTypes);
    // A new reference to g; box is in g's own coordinates.
    LcOaGeometryResult(ZuglGeometry *g, const LcLVec3f &offset, int count, const LcLBox3f &box,
                       double priorityScale, unsigned flags);
    LcOaGeometryResult(ZuglGeometry *g, const LcLVec3f &offset, int count, const ZuglBox3f &box,
                       double priorityScale, unsigned flags);
    // The same with a checksum that is known to be valid.
    LcOaGeometryResult(ZuglGeometry *g, const LcLVec3f &offset, int count, const ZuglBox3f &box,
                       double priorityScale, unsigned flags, unsigned checksum);
    // Shares the reference (one more count); the copy holds no lock.
    LcOaGeometryResult(const LcOaGeometryResult &other);
    LcOaGeometryResult &operator=(const LcOaGeometryResult &other);
    ~LcOaGeometryResult();

    ZuglGeomRef *GetGeomRef() const { return m_geom_ref; }
    const LcLPos3f &GetBoxMin() const { return m_box_min; }
    const LcLPos3f &GetBoxMax() const { return m_box_max; }
    LcLBox3f GetBox() const { return LcLBox3f(m_box_min, m_box_max); }
    unsigned GetCount() const { return m_count; }
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }
    int IsChecksummed() const { return m_checksummed; }
    unsigned GetPrimitiveTypes() const { return m_primitive_types; }
    const ZuglGeometry *GetLockedGeometry() const { return m_locked; }

    // Fetches the geometry and holds a count on it until UnlockGeometry.
    // Locks do not nest: a second lock replaces the remembered geometry.
    void LockGeometry();
    void UnlockGeometry();

    // The reference, its checksum computed first when it is not valid yet.
    ZuglGeomRef *ChecksumGeomRef();
    // Stores, as ref's user checksum, the Adler-32 of its geometry written
    // alone as a binary, uncompressed object stream without a configuration
    // line (0 without geometry). Documents keep these values and paths
    // compare them, so they never change. Keeps no state between calls:
    // threads may checksum different references at once.
    static void MakeGeometryChecksum(ZuglGeomRef *ref);

    // Merging (the store's small results): q's geometry moved into this
    // result's coordinates and appended. 0 with nothing changed when the
    // geometry refuses the merge.
    int MergeFrom(const LcOaGeometryResult &q);

    void WriteContents(LcUWriteStream *stream) const;
    // Releases any held reference first; a stream without a geometry
    // reference in its place leaves the result without one.
    void ReadContents(LcUReadStream *stream);

private:
    void Init(ZuglGeometry *g, const LcLVec3f &offset, int count, const ZuglBox3f &box, double priorityScale,
              unsigned flags, int checksummed, unsigned checksum);
    void Release();

    LcLPos3f m_box_min{1.0, 1.0, 1.0};
    LcLPos3f m_box_max{0.0, 0.0, 0.0};
    unsigned m_count = 0;
    unsigned m_flags = 0;
    int m_checksummed = 0;
    unsigned m_primitive_types = 0;
    ZuglGeomRef *m_geom_ref = nullptr;
    const ZuglGeometry *m_locked = nullptr;
};
