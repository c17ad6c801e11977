// The pager's way to a partition's paged properties.
#include "partition/LcOaPartitionPropsPageOut.h"

#include "partition/LcOaPartition.h"

int LcOaPartitionPropsPageOut::PageOut(LcUPage::Context, LcUPage::Action action, int, int level,
                                       LcUPageOutProgress *progress)
{
    // At level 2, a page-out before a property load leaves the properties alone, while any other
    // action already goes on to PageOutProps.
    const int wanted = action == kActionBeforeLoad ? kLevelBeforeLoad : kLevel;
    if (level < wanted)
        return 0;
    return m_partition->PageOutProps(progress);
}
