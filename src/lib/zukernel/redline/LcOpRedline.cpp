#include "redline/LcOpRedline.h"

int LcOpRedline::Equals(const LcOpRedline *other) const
{
    return other && other->GetType() == GetType() && other->m_line_thickness == m_line_thickness &&
           other->m_color[0] == m_color[0] && other->m_color[1] == m_color[1] &&
           other->m_color[2] == m_color[2];
}

void LcOpRedline::GetLineColor(double *r, double *g, double *b) const
{
    *r = m_color[0];
    *g = m_color[1];
    *b = m_color[2];
}

void LcOpRedline::SetLineColor(double r, double g, double b)
{
    m_color[0] = r;
    m_color[1] = g;
    m_color[2] = b;
}

LcOpRedline *LcOpRedline::CreateFromType(int)
{
    // The kinds register here as they are built; none is yet.
    return nullptr;
}

int LcOpRedline::IsSupported(const LcOpRedline *redline, int version)
{
    if (!redline)
        return 0;
    switch (redline->GetType()) {
    case eRL_TAG:
        return version >= 47;
    case eRL_TEXT:
        return version >= 48;
    default:
        return 1;
    }
}
