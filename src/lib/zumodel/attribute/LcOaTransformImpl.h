// LcOaTransformImpl: the accumulator of one run of a transform's
// description: the transform built so far and whether it reverses
// orientation (drawing and the graph invert their own flag for each such
// transform on a path, so two of them cancel).
#pragma once

#include "transform/LcLTransform3f.h"

class LcOaTransformImpl
{
public:
    LcLTransform3f m_transform;
    int m_reverses = 0;
};
