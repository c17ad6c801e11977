// TestCalc: a small automation object of the generated test interface
// (ITestCalc.members), used by the layer's tests and benchmark: properties,
// a method with an optional argument, one with an out argument, one that
// fails with an error report and a default member.
#pragma once

#include <string>

#include "ITestCalc.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

// {5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6072}
constexpr CLSID CLSID_TestCalc = {
    0x5B1C0E2A, 0x6D44, 0x4E7B, {0x9A, 0x51, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x72}};

// The error the Fail member reports.
constexpr HRESULT kTestCalcError = static_cast<HRESULT>(0x80040000u);

class TestCalc : public LcAuDispatchImpl<ITestCalc>
{
public:
    TestCalc() : LcAuDispatchImpl<ITestCalc>(kITestCalcTable) { ++s_live; }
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
    // Fails without recording any error information, as a member that
    // only answers E_FAIL does.
    HRESULT FailQuietly() override { return E_FAIL; }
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
