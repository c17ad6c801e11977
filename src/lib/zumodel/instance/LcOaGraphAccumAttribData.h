// LcOaGraphAccumAttribData: the attribute state in force along a path, as
// the attributes met so far have folded themselves into it.
#pragma once

#include "transform/LcLTransform3f.h"

class LcOaGraphAttribData;

class LcOaGraphAccumAttribData
{
public:
    // What a node overrides for its subtree (bits 16-23 of its flags).
    enum OverrideFlags
    {
        eOVERRIDE_HIDE_RENDER = 1,
        eOVERRIDE_FORCE_RENDER = 2,
        eOVERRIDE_MATERIAL = 8
    };

    LcOaGraphAttribData *m_transform_data = nullptr;
    LcOaGraphAttribData *m_semantic_priority_data = nullptr;
    LcOaGraphAttribData *m_material_data = nullptr;
    // Non-zero when the accumulated transform reverses orientation.
    int m_reverses = 0;
    // The product of the transforms on the path (identity at the root).
    LcLTransform3f m_transform;
    // The product of the inverses of the semantic priorities on the path.
    double m_weight = 1.0;
    int m_override_flags = 0;
};
