/*
 * Collects what a load reports and puts a failed load into words. During the load ProgressError
 * appends to the caller's vector, which must outlive the progress object. Afterwards
 * TkPrintLoadFailure prints those reports, or TkLoadError's reading of the status when there are
 * none.
 */
#include "TkLoadReports.h"

#include <cstdio>

#include "status/LcOpFileStatus.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

int TkReportingProgress::ProgressError(int, const unsigned short *message, int)
{
    if (message && *message) {
        LcUStringBuffer text;
        LcUWideString::ExtractUTF8String(message, &text);
        // A null text is stored as "", since a std::string must not be built from a null pointer.
        m_reports->push_back(text.GetString() ? text.GetString() : "");
    }
    return 1;
}

std::string TkLoadError(int status)
{
    // The status is a set of bits and the first match decides: with both eCANNOT_OPEN and
    // eCANCELLED set, the answer is "cannot be opened". A status with none of the tested bits ends
    // up as its number.
    if (status & LcOpFileStatus::eCANNOT_OPEN)
        return "cannot be opened (no such file, no permission, or the server did not answer)";
    if (status & LcOpFileStatus::eCANNOT_READ)
        return "is damaged or is not a published document";
    if (status & LcOpFileStatus::eWRONG_FORMAT)
        return "was written by a newer version";
    if (status & LcOpFileStatus::eNO_LOADER)
        return "is damaged or protected by a password: a part of it could not be read";
    if (status & LcOpFileStatus::eCANCELLED)
        return "was not opened: loading was cancelled, or its password was not given";
    if (status & LcOpFileStatus::eNO_SEGMENT_STORE)
        return "could not be read: the temporary store could not be written";
    if (status & LcOpFileStatus::eNOTHING_USABLE)
        return "holds no model";
    return "could not be read (status " + std::to_string(status) + ")";
}

void TkPrintLoadFailure(const char *program, const std::string &document, int status,
                        const std::vector<std::string> &reports)
{
    if (reports.empty())
        std::fprintf(stderr, "%s: %s %s\n", program, document.c_str(), TkLoadError(status).c_str());
    for (const std::string &report : reports)
        std::fprintf(stderr, "%s: %s\n", program, report.c_str());
}
