#include "paging/LcUPageExhausted.h"

#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"

namespace
{

// A stop test that is never met: the page-out runs every level.
class NeverEnough : public LcUPageOutProgress
{
protected:
    int IShouldStop(int) override { return 0; }
};

} // namespace

int LcUPageExhausted::Report()
{
    NeverEnough never;
    return LcUPage::PageOut(0, 0, &never);
}
