// LcOaGraphNodeData: one node's contribution: the records of the attributes
// collected for it, in the node's order (not owned: the graph reader owns
// every record of a pass).
#pragma once

#include <vector>

#include "instance/LcOaGraphAttribData.h"

class LcOaGraphNodeData : public LcOaGraphBaseData
{
public:
    explicit LcOaGraphNodeData(LcOaSceneBase *object = nullptr) : LcOaGraphBaseData(object) {}

    std::vector<LcOaGraphAttribData *> m_attributes;
};
