// tkNodeAttributesColl: the attributes of a node as attribute wrappers, in
// the node's order, under the lock of the node's wrapper. Item takes a
// position or an attribute's internal class name (exact, case-sensitive;
// 507 when no attribute has it). Clear and Remove change the node and
// refresh the snapshot; the wrappers of removed attributes answer 513 from
// then on. Add takes over a standalone attribute of a kind that may be added
// (505 for any other object, 510 for one already in a node).
#pragma once

#include "ItkNodeAttributesColl.h"
#include "collection/tkCollImpl.h"

class LcOaNode;

class tkNodeAttributesColl : public tkCollImpl<tkNodeAttributesColl, ItkNodeAttributesColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkNodeAttributesCollTable; }

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT KeyToIndex(const VARIANT &key, std::int32_t *index) override;
    HRESULT AddItem(IUnknown *object) override;

private:
    LcOaNode *Node() const { return static_cast<LcOaNode *>(m_container); }
};
