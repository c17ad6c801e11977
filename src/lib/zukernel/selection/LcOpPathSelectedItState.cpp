#include "selection/LcOpPathSelectedItState.h"

#include "selection/LcOpSelection.h"

LcOpPathSelectedItState::LcOpPathSelectedItState(const LcOpSelection *selection, int atEnd)
    : LcOpSelectItState(selection), m_paths(selection->GetPaths().Begin()), m_count(selection->GetNumPaths()),
      m_index(atEnd ? m_count : -1)
{
    if (!atEnd)
        Next();
}

void LcOpPathSelectedItState::Next()
{
    if (m_index < m_count)
        ++m_index;
    m_current = m_index < m_count ? m_paths[m_index] : nullptr;
}
