// LcOmImageSizeTool: image sides tied to an aspect ratio and limits.
#include "export/LcOmImageSizeTool.h"

#include <cmath>

namespace
{

// Limits the side that is set, derives the other from the aspect and answers both rounded up.
// Exact sides stay doubles between calls, while the cached whole ones tell whether a value is new.
int Ceiling(double value)
{
    return int(std::ceil(value));
}

} // namespace

int LcOmImageSizeTool::SetWidth(int *width)
{
    // Keeps rounding from creeping in. With aspect 1.5 a height of 67 gives width 100.5, shown as
    // 101; applying 101 again would turn the height into 67.33, shown as 68.
    if (*width == m_int_width)
        return 0;
    int corrected = 0;
    m_width = *width;
    if (m_max_width > 0 && m_width > m_max_width) {
        m_width = m_max_width;
        corrected = 1;
    }
    if (m_min_width > 0 && m_width < m_min_width) {
        m_width = m_min_width;
        corrected = 1;
    }
    // With aspect 2 and limits 1000 x 400, a width of 1200 is cut to 1000, the height of 500 to
    // 400, and the width then to 800.
    const int recalculated = RecalculateHeight();
    // The height's limit may have cut the width too.
    if (Ceiling(m_width) != *width) {
        *width = Ceiling(m_width);
        corrected = 1;
    }
    Cache();
    return corrected || recalculated;
}

int LcOmImageSizeTool::SetHeight(int *height)
{
    if (*height == m_int_height)
        return 0;
    int corrected = 0;
    m_height = *height;
    if (m_max_height > 0 && m_height > m_max_height) {
        m_height = m_max_height;
        corrected = 1;
    }
    if (m_min_height > 0 && m_height < m_min_height) {
        m_height = m_min_height;
        corrected = 1;
    }
    const int recalculated = RecalculateWidth();
    if (Ceiling(m_height) != *height) {
        *height = Ceiling(m_height);
        corrected = 1;
    }
    Cache();
    return corrected || recalculated;
}

int LcOmImageSizeTool::GetWidth() const
{
    return Ceiling(m_width);
}

int LcOmImageSizeTool::GetHeight() const
{
    return Ceiling(m_height);
}

void LcOmImageSizeTool::SetAspectRatio(double ratio)
{
    m_aspect = ratio >= 0 ? ratio : 1.0;
    RecalculateHeight();
    Cache();
}

void LcOmImageSizeTool::SetAspectRatio(int width, int height)
{
    // A height of 0 passes -1.0, which becomes the ratio 1.0.
    SetAspectRatio(height != 0 ? double(width) / double(height) : -1.0);
}

void LcOmImageSizeTool::SetMaxImageSize(int width, int height)
{
    m_max_width = width;
    m_max_height = height;
    // The cache is not refilled here, so setting the side already shown still applies the new
    // limits.
    Invalidate();
    RecalculateHeight();
}

void LcOmImageSizeTool::Invalidate()
{
    m_int_width = -1;
    m_int_height = -1;
}

int LcOmImageSizeTool::RecalculateHeight()
{
    if (m_aspect <= 0)
        return 0;
    m_height = m_width / m_aspect;
    if (m_max_height > 0 && m_height > m_max_height) {
        m_height = m_max_height;
        // The width can only shrink here, so it stays within its own limit.
        m_width = m_height * m_aspect;
    }
    return 1;
}

int LcOmImageSizeTool::RecalculateWidth()
{
    if (m_aspect <= 0)
        return 0;
    m_width = m_aspect * m_height;
    if (m_max_width > 0 && m_width > m_max_width) {
        m_width = m_max_width;
        m_height = m_width / m_aspect;
    }
    return 1;
}

void LcOmImageSizeTool::Cache()
{
    m_int_width = GetWidth();
    m_int_height = GetHeight();
}
