// Fragment collection for callers outside the partition (document writers).
#include "partition/LcOaPartition.h"

void LcOaPartition::GetFragments(std::vector<LcOaFragment *> *out) const
{
    if (out)
        CollectFragments(out);
}
