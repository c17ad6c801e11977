// The endpoint grid of the continuous style.
#include "hl_bucket.h"

#include <algorithm>
#include <cmath>

namespace
{

// Files segment ends in two structures at once: a bounded grid of buckets holding linked lists,
// and a hash of squares sized by the tolerance that serves searches near a point. SetUp must run
// first, then SetTolerance before ends are filed, since it drops the squares without refiling what
// they held. Insert and Remove keep both structures and the row and column counts in step, finding
// their place from the point passed in. Move runs one after the other once the new place is ready.
// Emptied buckets go to a free list for reuse.
uint32_t Map(double v, double origin, double extent, double cells, uint32_t count)
{
    const double d = v - origin;
    // Written as a negated test so that NaN, which fails every comparison, lands in cell 0 along
    // with points before the origin.
    if (!(d >= 0))
        return 0;
    if (d > extent)
        return count;
    const double c = std::floor(d * cells);
    // Rounding can carry a point at the far edge up to count; the result stays within 0 to count,
    // which is why each axis has count + 1 cells.
    return c >= double(count) ? count : uint32_t(c);
}

} // namespace

int RlHlBucketGrid::SetUp(uint32_t width, uint32_t height, const uint32_t *subImage)
{
    if (m_setUp)
        return 2;
    const uint32_t columns = subImage[1] >= subImage[0] ? subImage[1] - subImage[0] + 1 : 0;
    const uint32_t rows = subImage[3] >= subImage[2] ? subImage[3] - subImage[2] + 1 : 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (columns == width && rows == height) {
        x1 = y1 = 1;
    } else if (width && height) {
        // Coordinates run from 0 to 1 over the whole image. With width 1024 and columns 256 to
        // 511, x runs from 0.25 to 0.5 in 256 cells, so m_cellsX is 1024 and x = 0.375 falls in
        // column 128.
        x0 = double(subImage[0]) / width;
        x1 = (double(subImage[1]) + 1) / width;
        y0 = double(subImage[2]) / height;
        y1 = (double(subImage[3]) + 1) / height;
    }
    m_x0 = x0;
    m_y0 = y0;
    m_extentX = x1 - x0;
    m_extentY = y1 - y0;
    m_pixelsX = width;
    m_pixelsY = height;
    // Above 500 a cell spans several pixels: 1000 columns give cells two pixels wide.
    m_columns = std::min<uint32_t>(columns, 500);
    m_rows = std::min<uint32_t>(rows, 500);
    m_cellsX = m_extentX > 0 ? m_columns / m_extentX : 0;
    m_cellsY = m_extentY > 0 ? m_rows / m_extentY : 0;
    m_slots.assign(size_t(m_columns + 1) * (m_rows + 1), -1);
    m_store.clear();
    m_free.clear();
    for (int e = 0; e < 2; ++e) {
        m_next[e].clear();
        m_previous[e].clear();
        m_nearAt[e].clear();
    }
    m_near.clear();
    // Near searches find nothing until SetTolerance is called after this.
    m_quantum = 0;
    m_reach[0] = m_reach[1] = 0;
    m_reachFrom[0].assign(m_columns + 1, 0);
    m_reachFrom[1].assign(m_rows + 1, 0);
    m_rowCounts.assign(m_rows + 1, 0);
    m_columnCounts.assign(m_columns + 1, 0);
    // Set last, so that an allocation that throws above leaves the grid open to another SetUp.
    m_setUp = true;
    return 0;
}

int RlHlBucketGrid::Release()
{
    if (!m_setUp)
        return 2;
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_store.clear();
    m_store.shrink_to_fit();
    m_free.clear();
    m_rowCounts.clear();
    m_columnCounts.clear();
    for (int e = 0; e < 2; ++e) {
        m_next[e] = {};
        m_previous[e] = {};
        m_nearAt[e] = {};
    }
    m_near = {};
    m_reachFrom[0] = {};
    m_reachFrom[1] = {};
    m_setUp = false;
    return 0;
}

// Insert does not call this, so the caller must. Removing or moving an end does not lower a reach,
// which stays an upper bound. Ends at x = 0.2 and 0.7 record 0.5 in the column of 0.2.
void RlHlBucketGrid::NoteReach(const double *end0, const double *end1)
{
    for (int axis = 0; axis < 2; ++axis) {
        const double extent = std::fabs(end1[axis] - end0[axis]);
        const double low = std::fmin(end0[axis], end1[axis]);
        double &from = m_reachFrom[axis][axis == 0 ? Column(low) : Row(low)];
        from = std::fmax(from, extent);
        m_reach[axis] = std::fmax(m_reach[axis], extent);
    }
}

uint32_t RlHlBucketGrid::Column(double x) const
{
    return Map(x, m_x0, m_extentX, m_cellsX, m_columns);
}

uint32_t RlHlBucketGrid::Row(double y) const
{
    return Map(y, m_y0, m_extentY, m_cellsY, m_rows);
}

// The end must not be filed already: filing it again while it heads its bucket would link it to
// itself.
void RlHlBucketGrid::Insert(uint32_t segment, int e, double x, double y)
{
    const uint32_t c = Column(x), r = Row(y);
    // Each step that can fail to allocate comes before the grid refers to
    // what it makes, so that a failure leaves the grid as it was: the links
    // behind before the ones ahead (a removal goes by the latter's size),
    // a new bucket stored before its slot names it.
    if (m_previous[e].size() <= segment)
        m_previous[e].resize(size_t(segment) + 1, -1);
    if (m_next[e].size() <= segment)
        m_next[e].resize(size_t(segment) + 1, -1);
    if (m_quantum > 0 && m_nearAt[e].size() <= segment)
        m_nearAt[e].resize(size_t(segment) + 1, UINT32_MAX);
    NearSquare *square = nullptr;
    if (m_quantum > 0) {
        // References to elements of an unordered_map survive rehashing, so this pointer holds to
        // the end of the call.
        square = &m_near[Key(x, y)];
        if (square->ends.size() == square->ends.capacity())
            square->ends.reserve(std::max<size_t>(8, 2 * square->ends.size()));
    }
    int32_t &slot = m_slots[Slot(c, r)];
    if (slot < 0) {
        if (!m_free.empty()) {
            // A reused bucket needs no reset, as Remove frees one when both its heads are -1.
            slot = m_free.back();
            m_free.pop_back();
        } else {
            // Room for every bucket in the free list first, so that taking
            // an end out never allocates.
            if (m_free.capacity() < m_store.size() + 1)
                m_free.reserve(2 * (m_store.size() + 1));
            m_store.push_back({{-1, -1}});
            slot = int32_t(m_store.size() - 1);
        }
    }
    // Taken after the push above, which may move the buckets in memory.
    Bucket &b = m_store[size_t(slot)];
    m_next[e][segment] = b.heads[e];
    m_previous[e][segment] = -1;
    if (b.heads[e] >= 0)
        m_previous[e][size_t(b.heads[e])] = segment;
    b.heads[e] = segment;
    ++m_rowCounts[r];
    ++m_columnCounts[c];
    if (square) {
        square->ends.push_back({segment, e});
        ++square->live;
        m_nearAt[e][segment] = uint32_t(square->ends.size() - 1);
    }
}

void RlHlBucketGrid::Remove(uint32_t segment, int e, double x, double y)
{
    const uint32_t c = Column(x), r = Row(y);
    int32_t &slot = m_slots[Slot(c, r)];
    if (slot < 0 || m_next[e].size() <= segment)
        return;
    Bucket &b = m_store[size_t(slot)];
    const int64_t previous = m_previous[e][segment], next = m_next[e][segment];
    // With no predecessor and not at the head, the end is not filed here; returning keeps the
    // counts from being lowered twice.
    if (previous < 0 && b.heads[e] != int64_t(segment))
        return;
    if (previous >= 0)
        m_next[e][size_t(previous)] = next;
    else
        b.heads[e] = next;
    if (next >= 0)
        m_previous[e][size_t(next)] = previous;
    m_next[e][segment] = m_previous[e][segment] = -1;
    --m_rowCounts[r];
    --m_columnCounts[c];
    if (b.heads[0] < 0 && b.heads[1] < 0) {
        m_free.push_back(slot);
        slot = -1;
    }
    if (m_quantum > 0) {
        auto at = m_near.find(Key(x, y));
        const size_t place = segment < m_nearAt[e].size() ? m_nearAt[e][segment] : UINT32_MAX;
        // The place is trusted when the entry there names this very end; one filed before the last
        // SetTolerance has no entry to take out.
        if (at != m_near.end() && place < at->second.ends.size() &&
            at->second.ends[place] == std::pair<uint32_t, int>{segment, e}) {
            NearSquare &square = at->second;
            square.ends[place] = {UINT32_MAX, -1};
            m_nearAt[e][segment] = UINT32_MAX;
            if (--square.live == 0) {
                m_near.erase(at);
            } else if (square.ends.size() > 2 * square.live + 8) {
                size_t kept = 0;
                for (const auto &end : square.ends)
                    if (end.second >= 0) {
                        m_nearAt[end.second][end.first] = uint32_t(kept);
                        square.ends[kept++] = end;
                    }
                square.ends.resize(kept);
            }
        }
    }
}

void RlHlBucketGrid::Move(uint32_t segment, int e, double x0, double y0, double x1, double y1)
{
    NearSquare *square = nullptr;
    if (m_quantum > 0) {
        square = &m_near[Key(x1, y1)];
        if (square->ends.size() == square->ends.capacity())
            square->ends.reserve(std::max<size_t>(8, 2 * square->ends.size()));
        // Held while the end moves, so that taking the end out does not
        // drop the square it goes into.
        ++square->live;
    }
    // Makes a spare bucket when the target has none. If both points share a bucket that Remove
    // empties, Insert takes that one back from the free list.
    if (m_free.empty() && m_slots[Slot(Column(x1), Row(y1))] < 0) {
        try {
            if (m_free.capacity() < m_store.size() + 1)
                m_free.reserve(2 * (m_store.size() + 1));
            m_store.push_back({{-1, -1}});
        } catch (...) {
            // Gives up the hold, or the square would count an end it does not have.
            if (square)
                --square->live;
            throw;
        }
        m_free.push_back(int32_t(m_store.size() - 1));
    }
    Remove(segment, e, x0, y0);
    Insert(segment, e, x1, y1);
    if (square)
        --square->live;
}

int64_t RlHlBucketGrid::Head(uint32_t column, uint32_t row, int e) const
{
    const int32_t slot = m_slots[Slot(column, row)];
    return slot < 0 ? -1 : m_store[size_t(slot)].heads[e];
}

void RlHlBucketGrid::SetTolerance(double t, size_t ends)
{
    m_near.clear();
    m_near.reserve(ends);
    for (auto &places : m_nearAt)
        places.clear();
    // Zero switches the squares off, for a tolerance that is zero, negative, infinite or NaN.
    m_quantum = t > 0 && std::isfinite(t) ? 4 * t : 0;
}

uint64_t RlHlBucketGrid::Key(double x, double y) const
{
    // Squares of the tolerance's size, far ones folded together.
    auto q = [&](double v) {
        const double f = std::floor(v / m_quantum);
        // NaN fails both range tests and then f == f, giving 0. The clamp comes before the cast,
        // which is undefined for values out of range.
        return f >= 1e9 ? int64_t(1e9) : f <= -1e9 ? int64_t(-1e9) : f == f ? int64_t(f) : int64_t(0);
    };
    // Adding 2^31 makes each clamped index positive and below 2^32, so the two halves of the key
    // do not overlap.
    return uint64_t(q(x) + (int64_t(1) << 31)) << 32 ^ uint64_t(q(y) + (int64_t(1) << 31));
}

int RlHlBucketGrid::SquaresNear(double x, double y, uint64_t *keys) const
{
    // The squares are four tolerances wide: a neighbour is looked at only
    // when the point lies within a tolerance of the side towards it.
    const double fx = x / m_quantum - std::floor(x / m_quantum),
                 fy = y / m_quantum - std::floor(y / m_quantum);
    // With tolerance 1 the squares are 4 wide: x = 8.5 gives fx = 0.125, so the square to the left
    // is searched too, since 7.5 lies in it. Both sides cannot apply at once, so at most four keys
    // result.
    const int x0 = fx < 0.25 ? -1 : 0, x1 = fx > 0.75 ? 1 : 0;
    const int y0 = fy < 0.25 ? -1 : 0, y1 = fy > 0.75 ? 1 : 0;
    int n = 0;
    for (int dy = y0; dy <= y1; ++dy)
        for (int dx = x0; dx <= x1; ++dx) {
            const uint64_t k = Key(x + dx * m_quantum, y + dy * m_quantum);
            // Far squares fold onto one key; without this test their ends would be reported twice.
            if (std::find(keys, keys + n, k) == keys + n)
                keys[n++] = k;
        }
    return n;
}

void RlHlBucketGrid::EndsNear(double x, double y, std::vector<std::pair<uint32_t, int>> &out) const
{
    out.clear();
    if (!(m_quantum > 0))
        return;
    uint64_t keys[9];
    const int n = SquaresNear(x, y, keys);
    for (int i = 0; i < n; ++i) {
        auto at = m_near.find(keys[i]);
        // Gaps left by Remove are skipped. No distance is tested, so the caller must check how far
        // each end really is.
        if (at != m_near.end())
            for (const auto &end : at->second.ends)
                if (end.second >= 0)
                    out.push_back(end);
    }
}

size_t RlHlBucketGrid::CountNear(double x, double y) const
{
    if (!(m_quantum > 0))
        return 0;
    uint64_t keys[9];
    const int n = SquaresNear(x, y, keys);
    size_t count = 0;
    for (int i = 0; i < n; ++i) {
        auto at = m_near.find(keys[i]);
        // The live count leaves out gaps, so the ends need not be walked.
        if (at != m_near.end())
            count += at->second.live;
    }
    return count;
}

bool RlHlBucketGrid::HasBucket(uint32_t column, uint32_t row) const
{
    return m_slots[Slot(column, row)] >= 0;
}

int64_t RlHlBucketGrid::EndCount() const
{
    int64_t sum = 0;
    // Each filed end adds one to a single row, so the rows alone give the total; a segment with
    // both ends filed counts as 2.
    for (int32_t n : m_rowCounts)
        sum += n;
    return sum;
}
