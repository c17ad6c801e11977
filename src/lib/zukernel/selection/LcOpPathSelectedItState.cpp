#include "selection/LcOpPathSelectedItState.h"

#include "selection/LcOpSelection.h"

LcOpPathSelectedItState::LcOpPathSelectedItState(const LcOpSelection *selection, int atEnd)
    : LcOpSelectItState(selection), m_index(atEnd ? selection->GetNumPaths() : -1)
{
    if (!atEnd)
        Next();
}

void LcOpPathSelectedItState::Next()
{
    int n = m_selection->GetNumPaths();
    if (m_index < n)
        ++m_index;
    m_current = m_index < n ? m_selection->GetPath(m_index) : nullptr;
}
