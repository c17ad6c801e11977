/*
 * Scans the stored paths by index and stops at one whose node is new to the set; past the last
 * path m_current is null.
 */
#include "selection/LcOpTailSelectedItState.h"

#include "path/LcOaPathLink.h"
#include "selection/LcOpSelection.h"

LcOpTailSelectedItState::LcOpTailSelectedItState(const LcOpSelection *selection, int atEnd)
    : LcOpSelectItState(selection), m_index(atEnd ? selection->GetNumPaths() : -1)
{
    if (!atEnd)
        Next();
}

void LcOpTailSelectedItState::Next()
{
    int n = m_selection->GetNumPaths();
    m_current = nullptr;
    while (m_index < n) {
        // Starting at -1, the first call looks at path 0.
        if (++m_index >= n)
            return;
        const LcOaPathLink *path = m_selection->GetPath(m_index);
        if (m_yielded.insert(path->GetNode()).second) {
            m_current = path;
            return;
        }
    }
}
