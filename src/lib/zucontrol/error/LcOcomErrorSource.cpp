// Reporting of automation errors into the thread's error information.
#include "error/LcOcomErrorSource.h"

#include "errorinfo/LcAuErrorInfo.h"

HRESULT LcOcomErrorSource::ReportLcOcomErr(const LcOcomErr &error)
{
    // LoadErrorString fills the text and gives the result, so it runs before the report.
    LcUWideString description;
    HRESULT hr = LoadErrorString(error, &description);
    return LcAuReportError(m_source, m_iid, hr, description.GetString());
}

HRESULT LcOcomErrorSource::ReportComError(const LcAuComError &error)
{
    // A null identifier takes the coded route: the report then goes out under m_iid, and the
    // call's own result and description are dropped. Code 501 with detail 0 gives 0x80040000.
    if (error.Guid() == GUID_NULL)
        return ReportLcOcomErr(LcOcomErr(LcOcomErr::eCOM_ERROR, 0));
    static const OLECHAR kUnknown[] = {'U', 'n', 'k', 'n', 'o', 'w', 'n', ' ', 'E', 'r', 'r', 'o', 'r', 0};
    const LcAuWideText &d = error.Description();
    return LcAuReportError(m_source, error.Guid(), error.Error(), d.empty() ? kUnknown : d.c_str());
}

HRESULT LcOcomErrorSource::ReportUnknownError()
{
    return ReportLcOcomErr(LcOcomErr(LcOcomErr::eUNSPECIFIC, 0));
}
