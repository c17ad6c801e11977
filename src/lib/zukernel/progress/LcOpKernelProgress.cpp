/*
 * Doles out passwords through one lazily reset cycle: both sub-operation methods merely clear
 * m_cycle_open, and the next ProgressPublished call rewinds the password index and the asked flag
 * before it answers.
 */
#include "progress/LcOpKernelProgress.h"

#include "kernel/LcOpKernel.h"
#include "string/LcUWideStringBuffer.h"

int LcOpKernelProgress::BeginSubOp(double fraction, const unsigned short *message)
{
    m_cycle_open = 0;
    return LcOpSimpleProgress::BeginSubOp(fraction, message);
}

int LcOpKernelProgress::EndSubOp(int completed)
{
    m_cycle_open = 0;
    return LcOpSimpleProgress::EndSubOp(completed);
}

int LcOpKernelProgress::ProgressPublished(const LcOaPublishAttribute *attribute,
                                          LcUWideStringBuffer *password)
{
    if (!m_cycle_open) {
        m_cycle_open = 1;
        m_next_password = 0;
        m_asked = 0;
    }
    if (!password)
        return !attribute || m_asked ? 1 : ReportPublished(attribute, nullptr);
    // The count is read on each request, so a password cached in mid-cycle is still offered.
    if (m_kernel && m_next_password < m_kernel->GetNumCachedPasswords()) {
        password->SetString(m_kernel->GetCachedPassword(m_next_password++));
        return 1;
    }
    if (attribute)
        m_asked = 1;
    return ReportPublished(attribute, password);
}
