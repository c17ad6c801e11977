/*
 * Open and Save each hand the base kernel's file call a progress object built on the one shared
 * report list.
 */
#include "TkScriptKernel.h"

#include "TkLoadReports.h"

// No avatars: nothing shows them.
TkScriptKernel::TkScriptKernel() : LcOpKernelEx(nullptr, 0) {}

TkScriptKernel::~TkScriptKernel() = default;

int TkScriptKernel::Open(const unsigned short *name)
{
    m_reports.clear();
    TkReportingProgress progress(&m_reports);
    return LoadFile(name, &progress);
}

int TkScriptKernel::Save(const unsigned short *name)
{
    // Drops the load's reports, so a failed save doesn't print them as its own.
    m_reports.clear();
    TkReportingProgress progress(&m_reports);
    return SaveFile(name, &progress);
}
