// tkTestResultsColl: the results of an interference test's last run as
// one-based automation items, read only (every change raises 506). When
// the test goes, the collection lets go of its results and answers 513.
#pragma once

#include "ItkTestResultsColl.h"
#include "container/LcUOwnPtrVector.h"
#include "result/LcOcdTestResult.h"
#include "view/tkWatchedColl.h"

class tkTestResultsColl : public tkWatchedColl<tkTestResultsColl, ItkTestResultsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkTestResultsCollTable; }

    tkTestResultsColl() = default;

    // A new collection over `results` under `lock`; null when it cannot be
    // made. `fill` receives the fill's result.
    static LcAuPtr<IDispatch> Make(LcUOwnPtrVector<LcOcdTestResult> *results, const LcOcomLockRef &lock,
                                   HRESULT *fill = nullptr);

protected:
    HRESULT FillItems() override;
    HRESULT RemoveLastItem() override { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }
    HRESULT ReplaceItem(std::int32_t, IUnknown *) override
    {
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    }
    HRESULT AddItem(IUnknown *) override { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }
    std::int32_t LiveCount() const override;
    const void *LiveElement(std::int32_t index) const override;

private:
    ~tkTestResultsColl() override = default;
    LcUOwnPtrVector<LcOcdTestResult> *Results() const
    {
        return static_cast<LcUOwnPtrVector<LcOcdTestResult> *>(m_container);
    }
};
