// TkLoadReports: what the command-line programs share in opening and
// saving a document for a user who is not there to answer: a progress
// object that keeps the kernel's reports as UTF-8 and declines a password
// prompt, and the lines a program prints when a load failed.
#pragma once

#include <string>
#include <vector>

#include "progress/LcOpDummyProgress.h"

// Keeps the kernel's reports, in the order they came; a password prompt is
// declined, as there is no one to ask. A window that waits for the load
// cancels it through Cancel (the Escape key).
class TkReportingProgress : public LcOpDummyProgress
{
public:
    explicit TkReportingProgress(std::vector<std::string> *reports) : m_reports(reports) {}
    int ProgressError(int, const unsigned short *message, int) override;
    void Cancel() override { m_cancelled = 1; }
    int WasCanceled() override { return m_cancelled; }
    int Progress(double) override { return !m_cancelled; }
    // The publish information is taken as read; a password cannot be asked.
    int ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password) override
    {
        return password ? 0 : 1;
    }

private:
    std::vector<std::string> *m_reports;
    int m_cancelled = 0;
};

// Why the kernel could not open a document, from the load's file status
// (LcOpFileStatus), for a load that made no report of its own.
std::string TkLoadError(int status);

// Prints a failed load of document on standard error, each line led by
// "program: ": the load's own reports when there are any, else why in
// short.
void TkPrintLoadFailure(const char *program, const std::string &document, int status,
                        const std::vector<std::string> &reports);
