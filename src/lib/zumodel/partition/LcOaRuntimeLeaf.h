// LcOaRuntimeLeaf: a leaf of a partition's runtime hierarchy; its children
// are the fragments.
#pragma once

#include "hierarchy/LcOcStaticLeaf.h"

class LcOaRuntimeLeaf : public LcOcStaticLeaf
{
public:
    LcOaRuntimeLeaf() = default;
    ~LcOaRuntimeLeaf() override;
};
