// LcOcomErrorSource: how an automation class reports the failures of its
// members. Each class names itself by the class identifier given as the
// error's source (the state object's for every class but the utility and
// resource-string objects) and the interface identifier it reports through.
//
//     HRESULT tkFoo::put_Bar(long value)
//     {
//         return Guard([&] {
//             LcOcomScopedLockRef write(m_lock);   // released before the report
//             write.Check(LcOcomLock::eCHECK_WRITE);
//             ...
//             return S_OK;
//         });
//     }
//
// Guard runs the body in one try block followed by three handlers, in this
// order: a failed automation call (ReportComError), an LcOcomErr
// (ReportLcOcomErr), anything else (ReportUnknownError). Objects the body
// built are destroyed as the exception leaves it, before the report. A body
// that returns leaves the thread's error information as it is.
#pragma once

#include "base/LcAuTypes.h"
#include "error/LcOcomErr.h"
#include "errorinfo/LcAuComError.h"

// {923E98D3-7B4F-4D58-BED8-F396A864BFFB}: the state object, the source of
// almost every automation error.
constexpr CLSID CLSID_tkOpState = {
    0x923E98D3, 0x7B4F, 0x4D58, {0xBE, 0xD8, 0xF3, 0x96, 0xA8, 0x64, 0xBF, 0xFB}};
// {612E8554-02B2-448D-A233-5D6C8ADD61B9}: the utility object, the source of
// its own errors and those of the resource-string object.
constexpr CLSID CLSID_tkUtilityObject = {
    0x612E8554, 0x02B2, 0x448D, {0xA2, 0x33, 0x5D, 0x6C, 0x8A, 0xDD, 0x61, 0xB9}};

class LcOcomErrorSource
{
public:
    LcOcomErrorSource(const CLSID &source, const IID &iid) : m_source(source), m_iid(iid) {}
    virtual ~LcOcomErrorSource() = default;

    const CLSID &GetSourceClass() const { return m_source; }
    const IID &GetReportIID() const { return m_iid; }

    // The description and HRESULT of the error become the thread's error
    // information; answers the HRESULT.
    virtual HRESULT ReportLcOcomErr(const LcOcomErr &error);
    // A failed call that carries an interface identifier reports its own
    // description ("Unknown Error" when it has none), that identifier and its
    // own result; one with the null identifier is error 501.
    virtual HRESULT ReportComError(const LcAuComError &error);
    // Error 500.
    virtual HRESULT ReportUnknownError();

    template <class Body>
    HRESULT Guard(Body &&body)
    {
        try {
            return body();
        } catch (const LcAuComError &e) {
            return ReportComError(e);
        } catch (const LcOcomErr &e) {
            return ReportLcOcomErr(e);
        } catch (...) {
            return ReportUnknownError();
        }
    }

private:
    CLSID m_source;
    IID m_iid;
};
