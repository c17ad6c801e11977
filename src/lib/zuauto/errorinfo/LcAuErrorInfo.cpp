// Per-thread error information.
#include "errorinfo/LcAuErrorInfo.h"

#include <cstring>
#include <optional>

#include "classes/LcAuClassTable.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuUtf.h"

namespace
{
// Each thread has a slot of its own holding at most one report: a new report replaces an unread
// one, and a reader on another thread never sees it.
thread_local std::optional<LcAuErrorInfo> t_error;
}

void LcAuSetErrorInfo(const LcAuErrorInfo *info)
{
    if (info)
        t_error = *info;
    else
        t_error.reset();
}

bool LcAuGetErrorInfo(LcAuErrorInfo *out)
{
    if (!t_error)
        return false;
    // A null `out` discards the information: the slot is still emptied and the answer is still
    // true.
    if (out)
        *out = std::move(*t_error);
    // Moving the value out leaves the optional engaged, so without this reset the next call would
    // answer true with moved-from texts.
    t_error.reset();
    return true;
}

HRESULT LcAuReportError(REFCLSID clsid, REFIID iid, HRESULT hr, const OLECHAR *description)
{
    try {
        LcAuErrorInfo e;
        e.guid = iid;
        e.hr = hr;
        std::string progId;
        if (LcAuClassTable::ProgIDFromCLSID(clsid, &progId))
            e.source = LcAuWiden(progId.c_str());
        if (description)
            e.description = description;
        LcAuSetErrorInfo(&e);
    } catch (...) {
        // Without memory for the information the result still stands.
    }
    return hr;
}

LcAuWideText LcAuWiden(const char *utf8)
{
    LcAuWideText out;
    if (!utf8)
        return out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8);
    std::size_t left = std::strlen(utf8);
    while (left > 0) {
        unsigned cp = 0;
        int n = LcAuDecodeUtf8(p, left, &cp);
        if (n < 0) {
            // A bad sequence reads as one replacement character.
            out.push_back(0xFFFD);
            // For a bad sequence the decoder answers its length negated, so -2 skips two bytes and
            // decoding resumes behind them.
            n = -n;
        } else {
            LcAuAppendUtf16(&out, cp);
        }
        p += n;
        left -= std::size_t(n);
    }
    return out;
}

std::string LcAuNarrow(const OLECHAR *text, std::size_t length)
{
    std::string s;
    for (std::size_t i = 0; text && i < length;) {
        unsigned cp = 0;
        int n = LcAuDecodeUtf16(text, length, i, &cp);
        if (n == 0) {
            // A lone surrogate reads as one replacement character.
            cp = 0xFFFD;
            // Counting the lone surrogate as one unit moves `i` on; with 0 the loop would never
            // end.
            n = 1;
        }
        LcAuAppendUtf8(&s, cp);
        i += std::size_t(n);
    }
    return s;
}

std::string LcAuNarrowBstr(BSTR text)
{
    // The length comes from the BSTR itself, so embedded null characters are kept, and a null BSTR
    // gives an empty string.
    return LcAuNarrow(text, SysStringLen(text));
}
