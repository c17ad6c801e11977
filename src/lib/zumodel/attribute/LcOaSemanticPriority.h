// LcOaSemanticPriority: how important a node is when the frame budget runs
// short. A subclass computes the priority in Execute; the graph reader
// multiplies the inverses of the priorities met on a path into a weight
// for each instance.
#pragma once

#include "attribute/LcOaRenderAttribute.h"

class LcOaSemanticPriority : public LcOaRenderAttribute
{
public:
    ~LcOaSemanticPriority() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    unsigned GetModifyFlag() const override { return eMODIFY_SEMANTIC_PRIORITY; }
    static unsigned GetClassModifyFlag() { return eMODIFY_SEMANTIC_PRIORITY; }
    // The attribute part; the first layout (version 0) adds one float.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // An explicit priority holding the computed value, once per dictionary.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // A record of the inverse of the priority.
    LcOaGraphAttribData *MakeInstanceData() const override;
    // The record becomes the path's priority and multiplies its weight.
    void ApplyInstanceData(const LcOaGraphAttribData *data, LcOaGraphAccumAttribData *accum) const override;

    virtual double Execute() const = 0;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaSemanticPriority();
};
