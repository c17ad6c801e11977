// The endpoint grid of the continuous style: a uniform grid of buckets over
// the output sub-image in which every segment is filed twice, once in the
// bucket of each end, so that the segments whose ends lie at a point are
// found by visiting one bucket. A bucket keeps one list per end index, in
// order of filing (the last filed first when walked from its head).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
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
    // Moves a filed end from one point to another; what filing it at the
    // new point needs is made first, so that a failure leaves it where it
    // was.
    void Move(uint32_t segment, int e, double x0, double y0, double x1, double y1);
    // The head of the list of end e of a bucket (the end filed last), and
    // the next in the list; -1 at the end.
    int64_t Head(uint32_t column, uint32_t row, int e) const;
    int64_t Next(uint32_t segment, int e) const { return m_next[e][segment]; }
    bool HasBucket(uint32_t column, uint32_t row) const;
    // Segment ends held in a row or a column, and in the whole grid.
    int32_t RowCount(uint32_t row) const { return m_rowCounts[row]; }
    int32_t ColumnCount(uint32_t column) const { return m_columnCounts[column]; }
    // The coordinate where a column or a row begins.
    double ColumnStart(uint32_t column) const { return m_cellsX > 0 ? m_x0 + column / m_cellsX : m_x0; }
    double RowStart(uint32_t row) const { return m_cellsY > 0 ? m_y0 + row / m_cellsY : m_y0; }
    // The longest extent in x and in y of a segment filed since set-up,
    // over all and by the column (row) of its lower end in x (y): a
    // segment along a line reaches no further than that from its lower
    // end, so a search along a line need look no further.
    void NoteReach(const double *end0, const double *end1);
    double ReachFrom(int axis, uint32_t cell) const { return m_reachFrom[axis][cell]; }
    double Reach(int axis) const { return m_reach[axis]; }
    int64_t EndCount() const;
    // The ends filed near a point, for searches of ends within the
    // tolerance: every end in the squares of that size around the point
    // (and maybe more), as segment and end. Nothing when the tolerance is
    // not a positive number.
    // The tolerance, and how many ends are to come (room is made for them).
    void SetTolerance(double t, size_t ends = 0);
    void EndsNear(double x, double y, std::vector<std::pair<uint32_t, int>> &out) const;
    // How many ends EndsNear would give.
    size_t CountNear(double x, double y) const;

private:
    struct Bucket
    {
        int64_t heads[2];
    };
    uint32_t Slot(uint32_t column, uint32_t row) const { return row * (m_columns + 1) + column; }
    uint64_t Key(double x, double y) const;
    // The keys of the squares around a point that a search looks at.
    int SquaresNear(double x, double y, uint64_t *keys) const;

    bool m_setUp = false;
    uint32_t m_columns = 0, m_rows = 0;
    double m_x0 = 0, m_y0 = 0, m_extentX = 1, m_extentY = 1;
    double m_cellsX = 0, m_cellsY = 0, m_pixelsX = 0, m_pixelsY = 0;
    double m_reach[2] = {0, 0};
    std::vector<double> m_reachFrom[2];
    // A bucket exists only while one of its lists is not empty (index into
    // m_store, -1 for none).
    std::vector<int32_t> m_slots;
    std::vector<Bucket> m_store;
    std::vector<int32_t> m_free;
    std::vector<int32_t> m_rowCounts, m_columnCounts;
    // The bucket lists, linked through the segments (per end index).
    std::vector<int64_t> m_next[2], m_previous[2];
    // Ends by square of the tolerance's size, in order of filing. An end
    // taken out leaves a gap (end index -1) that is closed up once the
    // gaps outnumber the ends, so that taking out one of many ends at a
    // point does not move all the others; each end's place in its square.
    struct NearSquare
    {
        std::vector<std::pair<uint32_t, int>> ends;
        size_t live = 0;
    };
    double m_quantum = 0;
    std::unordered_map<uint64_t, NearSquare> m_near;
    std::vector<uint32_t> m_nearAt[2];
};
