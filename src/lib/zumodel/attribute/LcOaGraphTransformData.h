// LcOaGraphTransformData: a transform's contribution to a path: the
// transform it executed to for this pass.
#pragma once

#include "attribute/LcOaTransformImpl.h"
#include "instance/LcOaGraphAttribData.h"

class LcOaGraphTransformData : public LcOaGraphAttribData
{
public:
    explicit LcOaGraphTransformData(LcOaSceneBase *object) : LcOaGraphAttribData(object) {}

    LcOaTransformImpl m_impl;
};
