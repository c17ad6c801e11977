// The endpoint grid of the continuous style: a uniform grid of buckets over
// the output sub-image in which every segment is filed twice, once in the
// bucket of each end, so that the segments whose ends lie at a point are
// found by visiting one bucket. A bucket keeps one list per end index, in
// order of filing (the last filed first when walked from its head).
#pragma once

#include <cstdint>
#include <vector>

class RlHlBucketGrid
{
public:
    // Lays the grid over the sub-image (first and last column, first and
    // last row, in pixels) of an image of width by height pixels: one
    // column and row per pixel, at most 500 of each, and one bucket more
    // on each axis. Answers 2 when already set up.
    int SetUp(uint32_t width, uint32_t height, const uint32_t *subImage);
    // Empties and releases the grid; 2 when it is not set up.
    int Release();
    bool IsSetUp() const { return m_setUp; }

    uint32_t Columns() const { return m_columns; }
    uint32_t Rows() const { return m_rows; }
    // The column of an x and the row of a y, always clamped into the grid
    // (a coordinate that is not a number maps to 0).
    uint32_t Column(double x) const;
    uint32_t Row(double y) const;
    // Pixels per unit of the segment coordinates.
    double PixelsX() const { return m_pixelsX; }
    double PixelsY() const { return m_pixelsY; }

    // Files end e (0 or 1) of a segment at the point (x, y) and takes it
    // out again; the caller keeps the point unchanged between the two.
    void Insert(uint32_t segment, int e, double x, double y);
    void Remove(uint32_t segment, int e, double x, double y);
    // The list of end e of the bucket of a point; empty when there is no
    // bucket there.
    const std::vector<uint32_t> &List(uint32_t column, uint32_t row, int e) const;
    bool HasBucket(uint32_t column, uint32_t row) const;
    // Segment ends held in a row, and in the whole grid.
    int32_t RowCount(uint32_t row) const { return m_rowCounts[row]; }
    int64_t EndCount() const;

private:
    struct Bucket
    {
        std::vector<uint32_t> lists[2];
    };
    uint32_t Slot(uint32_t column, uint32_t row) const { return row * (m_columns + 1) + column; }

    bool m_setUp = false;
    uint32_t m_columns = 0, m_rows = 0;
    double m_x0 = 0, m_y0 = 0, m_extentX = 1, m_extentY = 1;
    double m_cellsX = 0, m_cellsY = 0, m_pixelsX = 0, m_pixelsY = 0;
    // A bucket exists only while one of its lists is not empty (index into
    // m_store, -1 for none).
    std::vector<int32_t> m_slots;
    std::vector<Bucket> m_store;
    std::vector<int32_t> m_free;
    std::vector<int32_t> m_rowCounts, m_columnCounts;
};
