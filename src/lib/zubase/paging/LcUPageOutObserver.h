#pragma once
// LcUPageOutObserver: told when a page-out begins and how it ended.

#include "paging/LcUPage.h"

class LcUPageOutObserver
{
public:
    virtual ~LcUPageOutObserver() = default;
    virtual void BeginPageOut() = 0;
    virtual void EndPageOut(LcUPage::PageOutStatus status) = 0;
};
