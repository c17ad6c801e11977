// The endpoint grid of the continuous style.
#include "hl_bucket.h"

#include <algorithm>
#include <cmath>

namespace
{

const std::vector<uint32_t> kNone;

uint32_t Map(double v, double origin, double extent, double cells, uint32_t count)
{
    const double d = v - origin;
    if (!(d >= 0))
        return 0;
    if (d > extent)
        return count;
    const double c = std::floor(d * cells);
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
    m_columns = std::min<uint32_t>(columns, 500);
    m_rows = std::min<uint32_t>(rows, 500);
    m_cellsX = m_extentX > 0 ? m_columns / m_extentX : 0;
    m_cellsY = m_extentY > 0 ? m_rows / m_extentY : 0;
    m_slots.assign(size_t(m_columns + 1) * (m_rows + 1), -1);
    m_store.clear();
    m_free.clear();
    m_rowCounts.assign(m_rows + 1, 0);
    m_columnCounts.assign(m_columns + 1, 0);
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
    m_setUp = false;
    return 0;
}

uint32_t RlHlBucketGrid::Column(double x) const
{
    return Map(x, m_x0, m_extentX, m_cellsX, m_columns);
}

uint32_t RlHlBucketGrid::Row(double y) const
{
    return Map(y, m_y0, m_extentY, m_cellsY, m_rows);
}

void RlHlBucketGrid::Insert(uint32_t segment, int e, double x, double y)
{
    const uint32_t c = Column(x), r = Row(y);
    int32_t &slot = m_slots[Slot(c, r)];
    if (slot < 0) {
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = int32_t(m_store.size());
            m_store.emplace_back();
        }
    }
    m_store[size_t(slot)].lists[e].push_back(segment);
    ++m_rowCounts[r];
    ++m_columnCounts[c];
}

void RlHlBucketGrid::Remove(uint32_t segment, int e, double x, double y)
{
    const uint32_t c = Column(x), r = Row(y);
    int32_t &slot = m_slots[Slot(c, r)];
    if (slot < 0)
        return;
    Bucket &b = m_store[size_t(slot)];
    auto at = std::find(b.lists[e].begin(), b.lists[e].end(), segment);
    if (at == b.lists[e].end())
        return;
    b.lists[e].erase(at);
    --m_rowCounts[r];
    --m_columnCounts[c];
    if (b.lists[0].empty() && b.lists[1].empty()) {
        m_free.push_back(slot);
        slot = -1;
    }
}

const std::vector<uint32_t> &RlHlBucketGrid::List(uint32_t column, uint32_t row, int e) const
{
    const int32_t slot = m_slots[Slot(column, row)];
    return slot < 0 ? kNone : m_store[size_t(slot)].lists[e];
}

bool RlHlBucketGrid::HasBucket(uint32_t column, uint32_t row) const
{
    return m_slots[Slot(column, row)] >= 0;
}

int64_t RlHlBucketGrid::EndCount() const
{
    int64_t sum = 0;
    for (int32_t n : m_rowCounts)
        sum += n;
    return sum;
}
