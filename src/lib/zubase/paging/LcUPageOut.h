#pragma once
// LcUPageOut: something that can give memory back when LcUPage asks. Levels
// run from 0 (cheap: drop what can be rebuilt) to 6 (everything, writing out
// what must be kept); the page-out reports progress through the stop test's
// ShouldStop and returns non-zero when it has nothing more to give at any
// level, so it is not called again in the same page-out.

#include "paging/LcUPage.h"

class LcUPageOut
{
public:
    virtual ~LcUPageOut() = default;
    // reserved is always 0.
    virtual int PageOut(LcUPage::Context context, LcUPage::Action action, int reserved, int level,
                        LcUPageOutProgress *progress) = 0;
};
