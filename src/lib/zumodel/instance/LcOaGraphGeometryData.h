// LcOaGraphGeometryData: a geometry node's contribution to a pass of the
// graph reader: the node record with the box and triangle count of the
// node's geometry. The node fills them from what it knows without running
// (its description while modified, else its fragments); the reader sets
// them from the results whenever it runs the node.
#pragma once

#include "box/LcLBox3f.h"
#include "instance/LcOaGraphNodeData.h"

class LcOaGraphGeometryData : public LcOaGraphNodeData
{
public:
    explicit LcOaGraphGeometryData(LcOaSceneBase *object = nullptr) : LcOaGraphNodeData(object)
    {
        m_box.MakeEmpty();
    }

    LcLBox3f m_box;
    unsigned m_tris = 0;
};
