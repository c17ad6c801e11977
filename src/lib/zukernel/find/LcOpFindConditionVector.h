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

    // The groups OR-ed, the conditions of a group AND-ed; an empty vector
    // holds. values, when given, has one entry per condition: each is set
    // to none, then each tested condition stores the value it found.
    int IsMatch(const LcOaPathLink *path, LcOpFindContext *context, LcOaData *values) const;
    // The pre-check of the groups: 1 when some group certainly matches, 0
    // when none can, else 2. An empty vector answers 1.
    LcOpFindCondition::Any AnyMatch(LcOpFindContext *context, LcOpFindCache *cache, int validate) const;

    // Some condition depends on the change.
    int DependsOn(const LcOpUserPropertyData &data) const;

    // Int32 count, then each condition.
    void WriteContents(LcUWriteStream *stream) const;
    // Replaces the conditions; reading stops at a stream error.
    void ReadContents(LcUReadStream *stream);

    // Element "conditions" with one "condition" per condition; reading
    // replaces the conditions and skips children of other names.
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void newconditionCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
};
