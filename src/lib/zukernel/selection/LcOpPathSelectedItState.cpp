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
    // The vector is read at every step: a selection changed during a walk
    // (which callers must not do) still never leads outside its paths.
    int count = m_selection->GetNumPaths();
    if (m_index < count)
        ++m_index;
    m_current = m_index < count ? m_selection->GetPath(m_index) : nullptr;
}
