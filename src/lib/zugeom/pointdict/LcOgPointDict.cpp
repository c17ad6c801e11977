// The point dictionary: snapping, the box-relative grid hash and the rebuild
// when a point leaves the box.
#include "pointdict/LcOgPointDict.h"

#include <cmath>

#include "mesh/LcOgEntityMeshArray.h"

namespace
{

// Grid steps per axis of the box the hash is keyed on.
const double kGridSteps = 16777216.0;
bool IsPrime(size_t n)
{
    if (n < 2)
        return false;
    for (size_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

// The bucket count for an index of `entries` points: 1543 for up to 1024,
// then the first prime above a roughly doubling series.
size_t NextBucketCount(size_t entries)
{
    size_t n = 1543;
    while (n < entries)
        n *= 2;
    while (!IsPrime(n))
        ++n;
    return n;
}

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

inline bool IsFinite(const LcLPos3f &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

uint32_t LcOgPointDict::Hash(const LcLPos3f &q) const
{
    uint32_t h = Truncate32((q[0] - m_origin[0]) * m_scale[0]);
    h = Truncate32((q[1] - m_origin[1]) * m_scale[1]) + RotateRight8(h);
    h = Truncate32((q[2] - m_origin[2]) * m_scale[2]) + RotateRight8(h);
    return h;
}

LcOgPointDict::LcOgPointDict(const LcLBox3f &box, LcOgEntityMeshArray *points, double tolerance)
    : m_points(points), m_box(box), m_tolerance(tolerance), m_half_tolerance(tolerance * 0.5), m_count(0)
{
    if (m_box.IsEmpty())
        m_box.SetValue(LcLPos3f(0.0, 0.0, 0.0), LcLPos3f(1.0, 1.0, 1.0));
    m_extent.MakeEmpty();
    BuildIndex(0);
}

LcOgPointDict::LcOgPointDict(const LcOgPointDict &other) = default;
LcOgPointDict &LcOgPointDict::operator=(const LcOgPointDict &other) = default;
LcOgPointDict::~LcOgPointDict() = default;

void LcOgPointDict::Enter(int i, const LcLPos3f &q)
{
    if (static_cast<size_t>(i) >= m_next.size())
        m_next.resize(m_next.size() < 1024 ? 1024 : m_next.size() * 2);
    uint32_t b = Hash(q) % static_cast<uint32_t>(m_buckets.size());
    m_next[i] = m_buckets[b];
    m_buckets[b] = i;
}

void LcOgPointDict::BuildIndex(int entries)
{
    LcLVec3f size = m_box.GetSize();
    for (int a = 0; a < 3; ++a) {
        m_origin[a] = m_box.GetMin()[a];
        m_scale[a] = size[a] != 0.0 ? kGridSteps / size[a] : kGridSteps;
    }
    m_buckets.assign(NextBucketCount(static_cast<size_t>(entries)), -1);
    const LcLPos3f *stored = m_points ? static_cast<const LcLPos3f *>(m_points->GetValues()) : nullptr;
    if (!stored)
        return;
    for (int i = 0; i < m_count; ++i)
        Enter(i, stored[i]);
}

int LcOgPointDict::Add(const LcLPos3f &p)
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
        BuildIndex(m_count);
    }
    const LcLPos3f *stored = m_points ? static_cast<const LcLPos3f *>(m_points->GetValues()) : nullptr;
    if (stored) {
        uint32_t b = Hash(q) % static_cast<uint32_t>(m_buckets.size());
        for (int i = m_buckets[b]; i >= 0; i = m_next[i]) {
            const LcLPos3f &s = stored[i];
            if (s[0] == q[0] && s[1] == q[1] && s[2] == q[2])
                return i;
        }
    }
    int index = AddToList(q);
    if (index < 0)
        return index;
    // Grow the table like a standard chained map: once the entries would
    // outnumber the buckets.
    if (static_cast<size_t>(m_count) > m_buckets.size())
        BuildIndex(m_count);
    else
        Enter(index, q);
    return index;
}

int LcOgPointDict::AddToList(const LcLPos3f &p)
{
    if (!m_points || m_points->GetStride() != static_cast<int>(sizeof(LcLPos3f)))
        return -1;
    if (m_count >= m_points->GetSize()) {
        int size = m_points->GetSize();
        if (!m_points->Resize(size > 0 ? size * 2 : 1024))
            return -1;
    }
    LcLPos3f *stored = static_cast<LcLPos3f *>(m_points->BeginWrite());
    if (!stored)
        return -1;
    m_extent.ExtendBy(p);
    stored[m_count] = p;
    return m_count++;
}

LcLPos3f LcOgPointDict::Point(int i) const
{
    const void *stored = (m_points && i < m_count) ? m_points->Get(i) : nullptr;
    return stored ? *static_cast<const LcLPos3f *>(stored) : LcLPos3f(0.0, 0.0, 0.0);
}
