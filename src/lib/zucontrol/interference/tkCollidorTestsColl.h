// tkCollidorTestsColl: the tests of the review's interference element as
// one-based automation items that edit the element's tests in place under
// the collection's lock (the element wrapper's).
//
// Adding, inserting and replacing adopt a standalone test (one the state's
// factory made, which its wrapper owns): the element takes it. Removing,
// replacing and clearing destroy the tests they take out; every wrapper of
// such a test, and of its results, lets go first and answers 513.
#pragma once

#include "ItkCollidorTestsColl.h"
#include "container/LcUOwnPtrVector.h"
#include "test/LcOcdCollidorTest.h"
#include "view/tkWatchedColl.h"

class tkCollidorTestsColl : public tkWatchedColl<tkCollidorTestsColl, ItkCollidorTestsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkCollidorTestsCollTable; }

    tkCollidorTestsColl() = default;

    static LcAuPtr<IDispatch> Make(LcUOwnPtrVector<LcOcdCollidorTest> *tests, const LcOcomLockRef &lock,
                                   HRESULT *fill = nullptr);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT InsertItem(std::int32_t position, IUnknown *object) override;
    std::int32_t LiveCount() const override;
    const void *LiveElement(std::int32_t index) const override;

private:
    ~tkCollidorTestsColl() override = default;
    LcUOwnPtrVector<LcOcdCollidorTest> *Tests() const
    {
        return static_cast<LcUOwnPtrVector<LcOcdCollidorTest> *>(m_container);
    }
};
