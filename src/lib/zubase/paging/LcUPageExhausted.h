#pragma once
// LcUPageExhausted: what code does when an allocation it cannot do without
// came back empty. Every registered page-out is asked to give back all it
// can; as no amount can make the failed allocation good after the fact, the
// page-out ends as failed and the pager latches out of memory. The
// operation then fails with its own status, and whoever reports it finds
// the pager out of memory (LcUPage::IsOutOfMemory) and says so rather than
// blaming the file or the user.
class LcUPageExhausted
{
public:
    // The page-out's status: ePAGE_OUT_FAILED, the pager latched out of
    // memory, unless the pager is not started (ePAGE_OUT_NOT_NEEDED) or it
    // was over one of its own limits and got back below it.
    static int Report();
};
