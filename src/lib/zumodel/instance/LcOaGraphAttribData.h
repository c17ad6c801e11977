// LcOaGraphAttribData: one attribute's contribution to the state along a
// path. Transforms and semantic priorities derive larger records from it.
#pragma once

#include "instance/LcOaGraphBaseData.h"

class LcOaGraphAttribData : public LcOaGraphBaseData
{
public:
    explicit LcOaGraphAttribData(LcOaSceneBase *object = nullptr) : LcOaGraphBaseData(object) {}
};
