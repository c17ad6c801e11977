// tkNodeNodesColl: the children of a group as node wrappers, in the group's
// order, under the lock of the group's wrapper. A snapshot taken when the
// collection is handed out; it offers no changes (506).
#pragma once

#include "ItkNodeNodesColl.h"
#include "collection/tkCollImpl.h"

class tkNodeNodesColl : public tkCollImpl<tkNodeNodesColl, ItkNodeNodesColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkNodeNodesCollTable; }

protected:
    HRESULT FillItems() override;
};
