// LcOpFindConditionVector: the conditions of a find in order; a condition
// with the new-group flag starts a group. It owns its conditions; copies
// are deep.
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "find/LcOpFindCondition.h"

class LcOpFindConditionVector : public LcUOwnPtrVector<LcOpFindCondition>
{
public:
    LcOpFindConditionVector() = default;
    LcOpFindConditionVector(const LcOpFindConditionVector &other) = default;
    LcOpFindConditionVector &operator=(const LcOpFindConditionVector &other) = default;

    // Same count and pairwise equal in order.
    bool operator==(const LcOpFindConditionVector &other) const;
    bool operator!=(const LcOpFindConditionVector &other) const { return !(*this == other); }

    // Some condition depends on the change.
    int DependsOn(const LcOpUserPropertyData &data) const;

    // Int32 count, then each condition.
    void WriteContents(LcUWriteStream *stream) const;
    // Replaces the conditions; reading stops at a stream error.
    void ReadContents(LcUReadStream *stream);
};
