// LcOaPartitionPropsPageOut: what lets the memory pager drop a partition's
// paged properties. The partition registers one with the pager while it
// reads properties from a document, and removes it when the reader goes.
//
// Properties are cheap to read again, so they go early: at level 3 when the
// page-out makes room for a property load (action 5), at level 1 for any
// other page-out. Once every loaded sub-stream is dropped the partition has
// nothing more to give in that page-out.
#pragma once

#include "paging/LcUPageOut.h"

class LcOaPartition;

class LcOaPartitionPropsPageOut : public LcUPageOut
{
public:
    // The action of the page-out a property load asks for before it reads.
    static constexpr LcUPage::Action kActionBeforeLoad = 5;
    static constexpr int kLevelBeforeLoad = 3;
    static constexpr int kLevel = 1;

    explicit LcOaPartitionPropsPageOut(LcOaPartition *partition) : m_partition(partition) {}
    LcOaPartitionPropsPageOut(const LcOaPartitionPropsPageOut &) = delete;
    LcOaPartitionPropsPageOut &operator=(const LcOaPartitionPropsPageOut &) = delete;

    // 0 below the level for action, and when progress stopped the drop;
    // else drops the loaded properties and answers 1.
    int PageOut(LcUPage::Context context, LcUPage::Action action, int reserved, int level,
                LcUPageOutProgress *progress) override;

private:
    LcOaPartition *m_partition;
};
