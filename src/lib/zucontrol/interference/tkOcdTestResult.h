// tkOcdTestResult: one interference a test found, for scripts and hosts:
// its status, name, distance, approver and times, the two items as paths,
// the nearest points and box as live values, its stored viewpoint and
// comments, a viewpoint that frames it and a picture of it.
//
// The test owns its results: a result wrapper never owns one. When a run,
// ClearResults or RemoveResolved drops the result, or its test goes, the
// wrapper lets go and answers 513.
#pragma once

#include "ItkOcdTestResult.h"
#include "result/LcOcdTestResult.h"
#include "wrapper/tkWrapper.h"

class tkOcdTestResult : public tkWrapper<tkOcdTestResult, ItkOcdTestResult, LcOcdTestResult>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOcdTestResult";
    static constexpr const char *kKernelType = "LcOcdTestResult";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static const LcAuMemberTable &Table() { return kItkOcdTestResultTable; }

    tkOcdTestResult() : tkWrapper(Table()) {}
    ~tkOcdTestResult() override;

    HRESULT get_status(std::int32_t *result) override;
    HRESULT put_status(std::int32_t value) override;
    HRESULT get_name(BSTR *result) override;
    HRESULT put_name(BSTR value) override;
    HRESULT get_distance(double *result) override;
    HRESULT get_ApprovedBy(BSTR *result) override;
    HRESULT put_ApprovedBy(BSTR value) override;
    HRESULT get_Path1(IDispatch **result) override;
    HRESULT get_Path2(IDispatch **result) override;
    HRESULT get_Pt1(IDispatch **result) override;
    HRESULT get_Pt2(IDispatch **result) override;
    HRESULT get_Bound(IDispatch **result) override;
    HRESULT get_CreatedTime(VARIANT *result) override;
    HRESULT put_CreatedTime(VARIANT value) override;
    HRESULT get_ApprovedTime(VARIANT *result) override;
    HRESULT put_ApprovedTime(VARIANT value) override;
    HRESULT get_ViewPoint(IDispatch **result) override;
    HRESULT put_ViewPoint(IDispatch *value) override;
    HRESULT Comments(IDispatch **result) override;
    HRESULT GetCollidorCenter(IDispatch **result) override;
    HRESULT GetSuitableViewPoint(IDispatch **result) override;
    HRESULT CreatePicture(IDispatch *anonview, VARIANT ovNumPasses, VARIANT ovWidth, VARIANT ovHeight,
                          VARIANT ovFlags, VARIANT *picturedisp) override;

private:
    enum Cache
    {
        ePT1,
        ePT2,
        eBOUND,
        eVIEWPOINT,
        eNUM_CACHES
    };
    HRESULT GetPath(int which, IDispatch **result);
    // The cached wrapper of class W over `value` under `lock`.
    template <class W>
    HRESULT Cached(Cache slot, typename W::KernelType *value, const LcOcomLockRef &lock, IDispatch **result);
    HRESULT GetTime(bool approved, VARIANT *result);
    HRESULT PutTime(bool approved, const VARIANT &value);

    IDispatch *m_cache[eNUM_CACHES] = {};
};
