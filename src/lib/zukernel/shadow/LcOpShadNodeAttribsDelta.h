// LcOpShadNodeAttribsDelta: one change of a model partition's placement in
// the root partition: its transform, whether that transform mirrors, and its
// linear units. Applied, it holds the placement it replaced, so it undoes
// itself when applied again.
#pragma once

#include "element/LcOpDelta.h"
#include "transform/LcLTransform3f.h"

class LcOaNode;

class LcOpShadNodeAttribsDelta : public LcOpDelta
{
public:
    LcOpShadNodeAttribsDelta() = default;
    LcOpShadNodeAttribsDelta(LcOaNode *node, const LcLTransform3f &transform, int reverses, int linearUnits)
        : m_node(node), m_transform(transform), m_reverses(reverses ? 1 : 0), m_linear_units(linearUnits)
    {}

    // The node's implicit path, the transform, reverses (Boolean), the
    // linear units (Enum).
    void WriteContents(LcOpElementWriteContext *context) const override;
    // A path that no longer resolves leaves the node null.
    void ReadContents(LcOpElementReadContext *context) override;

    LcOaNode *GetNode() const { return m_node; }
    void SetNode(LcOaNode *node) { m_node = node; }
    const LcLTransform3f &GetTransform() const { return m_transform; }
    int GetReverses() const { return m_reverses; }
    int GetLinearUnits() const { return m_linear_units; }
    void Set(const LcLTransform3f &transform, int reverses, int linearUnits)
    {
        m_transform = transform;
        m_reverses = reverses ? 1 : 0;
        m_linear_units = linearUnits;
    }

private:
    LcOaNode *m_node = nullptr;
    LcLTransform3f m_transform;
    int m_reverses = 0;
    int m_linear_units = 0;
};
