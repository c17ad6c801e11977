// LcAuErrorInfo: the error information of the calling thread. A member that
// fails records what went wrong (interface, source, description, result)
// before it returns; the caller takes it once with LcAuGetErrorInfo. Invoke
// moves it into the caller's EXCEPINFO.
#pragma once

#include <string>

#include "base/LcAuTypes.h"

using LcAuWideText = std::basic_string<OLECHAR>;

struct LcAuErrorInfo
{
    GUID guid = GUID_NULL; // interface that reported the error
    LcAuWideText source;   // programmatic identifier of the reporting class
    LcAuWideText description;
    HRESULT hr = S_OK;
};

// Sets (a copy of) the thread's error information; null clears it.
void LcAuSetErrorInfo(const LcAuErrorInfo *info);
// Takes the thread's error information; false when there is none.
bool LcAuGetErrorInfo(LcAuErrorInfo *out);

// Fills the thread's error information for a failure of class `clsid`
// through interface `iid` and answers `hr`. The source is the programmatic
// identifier registered for the class (none when it is not registered).
HRESULT LcAuReportError(REFCLSID clsid, REFIID iid, HRESULT hr, const OLECHAR *description);

// Widens an ASCII or UTF-8 text (invalid UTF-8 bytes become U+FFFD).
LcAuWideText LcAuWiden(const char *utf8);
// The UTF-8 form of a wide text (unpaired surrogates become U+FFFD).
std::string LcAuNarrow(const OLECHAR *text, std::size_t length);
