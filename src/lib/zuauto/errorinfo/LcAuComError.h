// LcAuComError: the exception the layer's helpers throw when an automation
// call they make fails: the call's HRESULT and, when the callee reported
// one, its error information. Members catch it at their edge and report it.
#pragma once

#include "errorinfo/LcAuErrorInfo.h"

class LcAuComError
{
public:
    explicit LcAuComError(HRESULT hr) : m_hr(hr) {}
    LcAuComError(HRESULT hr, const LcAuErrorInfo &info) : m_hr(hr), m_has_info(true), m_info(info) {}

    HRESULT Error() const { return m_hr; }
    // The interface of the error information; the null GUID when it has none.
    const GUID &Guid() const { return m_has_info ? m_info.guid : GUID_NULL; }
    bool HasInfo() const { return m_has_info; }
    const LcAuWideText &Description() const { return m_info.description; }

    // Throws for a failed result, taking the thread's error information.
    static void ThrowIfFailed(HRESULT hr)
    {
        if (SUCCEEDED(hr))
            return;
        LcAuErrorInfo info;
        if (LcAuGetErrorInfo(&info))
            throw LcAuComError(hr, info);
        throw LcAuComError(hr);
    }

private:
    HRESULT m_hr;
    bool m_has_info = false;
    LcAuErrorInfo m_info;
};
