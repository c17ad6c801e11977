// Per-thread error information.
#include "errorinfo/LcAuErrorInfo.h"

#include <optional>

#include "classes/LcAuClassTable.h"
#include "variant/LcAuBstr.h"

namespace
{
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
    if (out)
        *out = std::move(*t_error);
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
    while (*p) {
        unsigned c = *p, need = 0, cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        unsigned k = 1;
        for (; k <= need; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (k <= need || (need == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (need == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            out.push_back(0xFFFD);
            p += k;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(OLECHAR(0xD800 + (cp >> 10)));
            out.push_back(OLECHAR(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(OLECHAR(cp));
        }
        p += need + 1;
    }
    return out;
}

std::string LcAuNarrow(const OLECHAR *text, std::size_t length)
{
    std::string s;
    for (std::size_t i = 0; text && i < length; ++i) {
        unsigned cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            s.push_back(char(cp));
        } else if (cp < 0x800) {
            s.push_back(char(0xC0 | (cp >> 6)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s.push_back(char(0xE0 | (cp >> 12)));
            s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            s.push_back(char(0xF0 | (cp >> 18)));
            s.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return s;
}

std::string LcAuNarrowBstr(BSTR text)
{
    return LcAuNarrow(text, SysStringLen(text));
}
