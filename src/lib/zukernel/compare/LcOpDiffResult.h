// LcOpDiffResult: what a model comparison found in one of its two branches:
// the geometry items that are unchanged, that have no counterpart, and that
// changed.
#pragma once

#include "selection/LcOpSelection.h"

class LcOpDiffResult
{
public:
    LcOpDiffResult() = default;
    LcOpDiffResult(const LcOpDiffResult &other) = default;
    LcOpDiffResult &operator=(const LcOpDiffResult &other) = default;
    ~LcOpDiffResult() = default;

    void Clear()
    {
        m_unchanged.SelectNone();
        m_unmatched.SelectNone();
        m_changed.SelectNone();
    }

    LcOpSelection m_unchanged;
    LcOpSelection m_unmatched;
    LcOpSelection m_changed;
};
