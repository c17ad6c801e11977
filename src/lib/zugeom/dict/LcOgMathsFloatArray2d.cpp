// Row-major matrix of doubles with a run-time size.

#include "dict/LcOgMathsFloatArray2d.h"

#include <cstdlib>
#include <cstring>

LcOgMathsFloatArray2d::LcOgMathsFloatArray2d(const LcOgMathsFloatArray2d &other)
{
    *this = other;
}

LcOgMathsFloatArray2d &LcOgMathsFloatArray2d::operator=(const LcOgMathsFloatArray2d &other)
{
    if (this != &other && SetSize(other.m_rows, other.m_columns))
        std::memcpy(m_data, other.m_data, sizeof(double) * static_cast<size_t>(m_rows) * m_columns);
    return *this;
}

LcOgMathsFloatArray2d::~LcOgMathsFloatArray2d()
{
    std::free(m_data);
}

int LcOgMathsFloatArray2d::SetSize(int rows, int columns)
{
    std::free(m_data);
    m_data = nullptr;
    // Without data the sizes go to 0, so that no stale size leads an access
    // into freed memory; element indices must stay within an int.
    m_rows = 0;
    m_columns = 0;
    if (rows <= 0 || columns <= 0 || static_cast<long long>(rows) * columns > 0x7fffffffLL)
        return 0;
    m_data = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(rows) * columns));
    if (!m_data)
        return 0;
    m_rows = rows;
    m_columns = columns;
    return 1;
}
