// tkLPos3fColl: the attachment points of a hyperlink definition as live
// positions: a write through an item changes the point in place. Adding
// copies the position given (which stays independent); clearing removes
// every point.
#pragma once

#include "ItkLPos3fColl.h"
#include "collection/tkCollImpl.h"
#include "values/tkLVec3f.h"

class LcOaURLDef;

class tkLPos3fColl : public tkCollImpl<tkLPos3fColl, ItkLPos3fColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkLPos3fCollTable; }

    tkLPos3fColl() = default;
    ~tkLPos3fColl() override;

    // `def` is about to be deleted: the collections over it become empty
    // and answer 513 to changes instead of reaching freed memory.
    static void DefGone(const LcOaURLDef *def);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT AddItem(IUnknown *object) override;

private:
    LcOaURLDef *Def() const { return static_cast<LcOaURLDef *>(m_container); }
    // A view of point `i` under the collection's lock; null when none.
    LcAuPtr<IDispatch> MakeView(int i) const;
};
