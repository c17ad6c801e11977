// LcOgMathsFloatArray2d: a row-major matrix of doubles whose size is set at
// run time. Element (i, j) is at i × columns + j; element access is not
// checked.
#pragma once

class LcOgMathsFloatArray2d
{
public:
    LcOgMathsFloatArray2d() = default;
    LcOgMathsFloatArray2d(int rows, int columns) { SetSize(rows, columns); }
    LcOgMathsFloatArray2d(const LcOgMathsFloatArray2d &other);
    LcOgMathsFloatArray2d &operator=(const LcOgMathsFloatArray2d &other);
    ~LcOgMathsFloatArray2d();

    // Frees the old data; with both sizes positive, allocates rows × columns
    // doubles (contents undefined). Returns 1 when data exists afterwards;
    // otherwise 0 and the array is 0 × 0.
    int SetSize(int rows, int columns);

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    double *GetData() { return m_data; }
    const double *GetData() const { return m_data; }

    double &operator()(int i, int j) { return m_data[i * m_columns + j]; }
    double operator()(int i, int j) const { return m_data[i * m_columns + j]; }

private:
    double *m_data = nullptr;
    int m_rows = 0;
    int m_columns = 0;
};
