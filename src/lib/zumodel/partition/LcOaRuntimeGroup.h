// LcOaRuntimeGroup: an inner node of a partition's runtime hierarchy.
#pragma once

#include "hierarchy/LcOcStaticGroup.h"

class LcOaRuntimeGroup : public LcOcStaticGroup
{
public:
    LcOaRuntimeGroup() = default;
    ~LcOaRuntimeGroup() override;
};
