// LcOaPartitionTraversable: the partition's own traversable, the parent of
// its runtime hierarchy's root. Notifications that climb the hierarchy stop
// here; the partition asks its root for what changed when it updates.
#pragma once

#include "node/LcOcTraversable.h"

class LcOaPartition;

class LcOaPartitionTraversable : public LcOcTraversable
{
public:
    explicit LcOaPartitionTraversable(LcOaPartition *partition) : m_partition(partition) {}
    ~LcOaPartitionTraversable() override;
    void Notify(unsigned) override {}
    LcOaPartition *GetPartition() const { return m_partition; }

private:
    LcOaPartition *m_partition;
};
