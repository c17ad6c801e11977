// LcOaGraphPriorityData: a semantic priority's contribution to a path: the
// inverse of the priority.
#pragma once

#include "instance/LcOaGraphAttribData.h"

class LcOaGraphPriorityData : public LcOaGraphAttribData
{
public:
    LcOaGraphPriorityData(LcOaSceneBase *object, double inverse)
        : LcOaGraphAttribData(object), m_inverse(inverse)
    {}

    double m_inverse;
};
