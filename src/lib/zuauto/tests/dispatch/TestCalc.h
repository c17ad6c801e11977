// TestCalc: a small automation object with one member table, used by the
// layer's tests and benchmark: properties, a method with an optional
// argument, one with an out argument, one that fails with an error report
// and a default member.
#pragma once

#include <string>

#include "dispatch/LcAuDispatchImpl.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

// {5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6071}
constexpr IID IID_ITestCalc = {0x5B1C0E2A, 0x6D44, 0x4E7B, {0x9A, 0x51, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};
// {5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6072}
constexpr CLSID CLSID_TestCalc = {
    0x5B1C0E2A, 0x6D44, 0x4E7B, {0x9A, 0x51, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x72}};

// The error the Fail member reports.
constexpr HRESULT kTestCalcError = static_cast<HRESULT>(0x80040000u);

struct ITestCalc : IDispatch
{
    virtual HRESULT get_Value(std::int32_t *value) = 0;
    virtual HRESULT put_Value(std::int32_t value) = 0;
    virtual HRESULT get_Name(BSTR *value) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    virtual HRESULT Scale(double factor, VARIANT times, double *result) = 0;
    virtual HRESULT Split(BSTR text, BSTR *head, std::int32_t *rest) = 0;
    virtual HRESULT Fail(BSTR why) = 0;
    virtual HRESULT get_LastTimesMissing(VARIANT_BOOL *value) = 0;
};

class TestCalc : public LcAuDispatchImpl<ITestCalc>
{
public:
    static const LcAuMemberTable kTable;

    TestCalc() : LcAuDispatchImpl<ITestCalc>(kTable) { ++s_live; }
    static int Live() { return s_live; }

    HRESULT get_Value(std::int32_t *value) override
    {
        *value = m_value;
        return S_OK;
    }
    HRESULT put_Value(std::int32_t value) override
    {
        m_value = value;
        return S_OK;
    }
    HRESULT get_Name(BSTR *value) override
    {
        *value = SysAllocStringLen(m_name.data(), static_cast<unsigned>(m_name.size()));
        return S_OK;
    }
    HRESULT put_Name(BSTR value) override
    {
        m_name.assign(value ? value : nullptr, SysStringLen(value));
        return S_OK;
    }
    // factor × Value, times times (1 when left out).
    HRESULT Scale(double factor, VARIANT times, double *result) override
    {
        m_times_missing = times.vt == VT_ERROR && times.scode == DISP_E_PARAMNOTFOUND;
        std::int32_t n = m_times_missing ? 1 : times.lVal;
        *result = factor * m_value * n;
        return S_OK;
    }
    // head = text up to the first ',', answers the length of the rest.
    HRESULT Split(BSTR text, BSTR *head, std::int32_t *rest) override
    {
        unsigned n = SysStringLen(text), i = 0;
        while (i < n && text[i] != ',')
            ++i;
        *head = SysAllocStringLen(text, i);
        *rest = static_cast<std::int32_t>(i < n ? n - i - 1 : 0);
        return S_OK;
    }
    HRESULT Fail(BSTR why) override
    {
        return LcAuReportError(CLSID_TestCalc, IID_ITestCalc, kTestCalcError, why);
    }
    HRESULT get_LastTimesMissing(VARIANT_BOOL *value) override
    {
        *value = m_times_missing ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    ~TestCalc() override { --s_live; }
    std::int32_t m_value = 0;
    LcAuWideText m_name;
    bool m_times_missing = false;
    static inline int s_live = 0;
};

inline TestCalc *Self(IDispatch *d)
{
    return static_cast<TestCalc *>(static_cast<ITestCalc *>(d));
}

inline const LcAuParam kValueParams[] = {{"value", VT_I4, kLcAuIn}};
inline const LcAuParam kNameParams[] = {{"value", VT_BSTR, kLcAuIn}};
inline const LcAuParam kScaleParams[] = {{"factor", VT_R8, kLcAuIn},
                                         {"times", VT_I4, kLcAuIn | kLcAuOptional}};
inline const LcAuParam kSplitParams[] = {{"text", VT_BSTR, kLcAuIn}, {"head", VT_BSTR, kLcAuOut}};
inline const LcAuParam kFailParams[] = {{"why", VT_BSTR, kLcAuIn}};

inline const LcAuMember kTestCalcMembers[] = {
    {"Value", 0, DISPATCH_PROPERTYGET, VT_I4, nullptr, 0,
     [](IDispatch *o, LcAuArgs &a) { return Self(o)->get_Value(&a.Result()->lVal); }},
    {"Value", 0, DISPATCH_PROPERTYPUT, VT_EMPTY, kValueParams, 1,
     [](IDispatch *o, LcAuArgs &a) { return Self(o)->put_Value(a[0].lVal); }},
    {"Name", 1, DISPATCH_PROPERTYGET, VT_BSTR, nullptr, 0,
     [](IDispatch *o, LcAuArgs &a) { return Self(o)->get_Name(&a.Result()->bstrVal); }},
    {"Name", 1, DISPATCH_PROPERTYPUT, VT_EMPTY, kNameParams, 1,
     [](IDispatch *o, LcAuArgs &a) { return Self(o)->put_Name(a[0].bstrVal); }},
    {"Scale", 2, DISPATCH_METHOD, VT_R8, kScaleParams, 2,
     [](IDispatch *o, LcAuArgs &a) { return Self(o)->Scale(a[0].dblVal, a[1], &a.Result()->dblVal); }},
    {"Split", 3, DISPATCH_METHOD, VT_I4, kSplitParams, 2,
     [](IDispatch *o, LcAuArgs &a) {
         return Self(o)->Split(a[0].bstrVal, &a[1].bstrVal, &a.Result()->lVal);
     }},
    {"Fail", 4, DISPATCH_METHOD, VT_EMPTY, kFailParams, 1,
     [](IDispatch *o, LcAuArgs &a) { return Self(o)->Fail(a[0].bstrVal); }},
    {"LastTimesMissing", 5, DISPATCH_PROPERTYGET, VT_BOOL, nullptr, 0,
     [](IDispatch *o, LcAuArgs &a) { return Self(o)->get_LastTimesMissing(&a.Result()->boolVal); }},
};

inline const LcAuMemberTable TestCalc::kTable("ITestCalc", IID_ITestCalc, kTestCalcMembers);
