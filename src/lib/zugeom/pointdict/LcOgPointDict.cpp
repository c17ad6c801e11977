// The point dictionary: snapping, the box-relative grid hash and the rebuild
// when a point leaves the box.
#include "pointdict/LcOgPointDict.h"

#include <cmath>

#include "mesh/LcOgEntityMeshArray.h"

namespace {

// Grid steps per axis of the box the hash is keyed on.
const double kGridSteps = 16777216.0;
// Buckets for the entries a fresh index is sized for.
const size_t kInitialEntries = 1024;

// The 32-bit truncation of a grid coordinate. Positions inside the box give
// 0 .. 2^24; anything else (a point the box could not be grown to hold, such
// as a non-finite one) is folded so the conversion stays defined.
inline uint32_t Truncate32(double v)
{
    if (!(v > -2147483648.0 && v < 4294967296.0))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

inline uint32_t RotateRight8(uint32_t h)
{
    return (h << 24) | (h >> 8);
}

inline bool IsFinite(const LcLPos3f& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

size_t LcOgPointDict::Hasher::operator()(const Key& k) const
{
    uint32_t h = Truncate32((k.m_x - m_origin[0]) * m_scale[0]);
    h = Truncate32((k.m_y - m_origin[1]) * m_scale[1]) + RotateRight8(h);
    h = Truncate32((k.m_z - m_origin[2]) * m_scale[2]) + RotateRight8(h);
    return h;
}

LcOgPointDict::LcOgPointDict(const LcLBox3f& box, LcOgEntityMeshArray* points, double tolerance)
    : m_index(nullptr), m_points(points), m_box(box), m_tolerance(tolerance),
      m_half_tolerance(tolerance * 0.5), m_count(0)
{
    if (m_box.IsEmpty())
        m_box.SetValue(LcLPos3f(0.0, 0.0, 0.0), LcLPos3f(1.0, 1.0, 1.0));
    m_extent.MakeEmpty();
    BuildIndex();
}

LcOgPointDict::LcOgPointDict(const LcOgPointDict& other)
    : m_index(new Index(*other.m_index)), m_points(other.m_points), m_box(other.m_box),
      m_extent(other.m_extent), m_tolerance(other.m_tolerance), m_half_tolerance(other.m_half_tolerance),
      m_count(other.m_count)
{
}

LcOgPointDict& LcOgPointDict::operator=(const LcOgPointDict& other)
{
    if (this != &other) {
        Index* index = new Index(*other.m_index);
        delete m_index;
        m_index = index;
        m_points = other.m_points;
        m_box = other.m_box;
        m_extent = other.m_extent;
        m_tolerance = other.m_tolerance;
        m_half_tolerance = other.m_half_tolerance;
        m_count = other.m_count;
    }
    return *this;
}

LcOgPointDict::~LcOgPointDict()
{
    delete m_index;
}

// Makes a new index keyed on the current box and enters every point again.
void LcOgPointDict::BuildIndex()
{
    Hasher hasher;
    LcLVec3f size = m_box.GetSize();
    for (int a = 0; a < 3; ++a) {
        hasher.m_origin[a] = m_box.GetMin()[a];
        hasher.m_scale[a] = size[a] != 0.0 ? kGridSteps / size[a] : kGridSteps;
    }
    delete m_index;
    m_index = new Index(kInitialEntries, hasher);
    const LcLPos3f* stored = m_points ? static_cast<const LcLPos3f*>(m_points->GetValues()) : nullptr;
    if (!stored)
        return;
    m_index->reserve(static_cast<size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        const LcLPos3f& p = stored[i];
        m_index->emplace(Key{p[0], p[1], p[2]}, i);
    }
}

int LcOgPointDict::Add(const LcLPos3f& p)
{
    LcLPos3f q = p;
    if (m_tolerance != 0.0) {
        for (int a = 0; a < 3; ++a)
            q[a] = std::floor((p[a] + m_half_tolerance) / m_tolerance) * m_tolerance;
    }
    // A point outside the box grows it to sixteen times the spread of the
    // points on every side. A non-finite position can never be inside any
    // box, so it is looked up without an (endless, useless) rebuild.
    if (!m_box.Contains(q) && IsFinite(q)) {
        m_extent.ExtendBy(q);
        LcLVec3f s = m_extent.GetSize();
        m_box.SetValue(m_extent.GetMin() - s * 16.0, m_extent.GetMax() + s * 16.0);
        BuildIndex();
    }
    Key key{q[0], q[1], q[2]};
    auto found = m_index->find(key);
    if (found != m_index->end())
        return found->second;
    int index = AddToList(q);
    if (index >= 0)
        m_index->emplace(key, index);
    return index;
}

int LcOgPointDict::AddToList(const LcLPos3f& p)
{
    if (!m_points || m_points->GetStride() != static_cast<int>(sizeof(LcLPos3f)))
        return -1;
    if (m_count >= m_points->GetSize()) {
        int size = m_points->GetSize();
        if (!m_points->Resize(size > 0 ? size * 2 : 1024))
            return -1;
    }
    LcLPos3f* stored = static_cast<LcLPos3f*>(m_points->BeginWrite());
    if (!stored)
        return -1;
    m_extent.ExtendBy(p);
    stored[m_count] = p;
    return m_count++;
}

LcLPos3f LcOgPointDict::Point(int i) const
{
    const void* stored = (m_points && i < m_count) ? m_points->Get(i) : nullptr;
    return stored ? *static_cast<const LcLPos3f*>(stored) : LcLPos3f(0.0, 0.0, 0.0);
}
