/*
 * Steps until a link falls outside the one it started from.
 */
#include "selection/LcOpSelectItState.h"

#include "path/LcOaPathLink.h"

void LcOpSelectItState::NextNotContained()
{
    const LcOaPathLink *left = m_current;
    Next();
    while (left && m_current && left->Contains(m_current))
        Next();
}
