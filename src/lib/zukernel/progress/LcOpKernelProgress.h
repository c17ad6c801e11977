// LcOpKernelProgress: the progress report that hosts hand to a review
// kernel's load operations, bound to that kernel.
//
// When a published document asks for its password, it first offers, one per
// request, the passwords that the kernel cached from documents opened
// before, in the order they were cached, and asks the host (ReportPublished)
// only when they are used up. Each sub-operation - the kernel reads every
// model file in one of its own - opens a fresh cycle, so every document gets
// the cached passwords offered again from the first. Within a cycle the
// publish information is shown at most once: a display-on-open request after
// a password prompt that already showed it answers 1 without asking again.
//
// The passwords of published documents are obfuscation for the format's
// sake, not security; they are never logged here.
#pragma once

#include "progress/LcOpSimpleProgress.h"

class LcOpKernel;

class LcOpKernelProgress : public LcOpSimpleProgress
{
public:
    explicit LcOpKernelProgress(LcOpKernel *kernel = nullptr) : m_kernel(kernel) {}

    void SetKernel(LcOpKernel *kernel) { m_kernel = kernel; }
    LcOpKernel *GetKernel() const { return m_kernel; }

    // Close the password cycle, then as the base.
    int BeginSubOp(double fraction, const unsigned short *message) override;
    int EndSubOp(int completed) override;

    // With a buffer: the next cached password of the cycle, else the host's
    // answer. Without one: 1 when there is no attribute or the host was
    // shown it with a password prompt in this cycle, else the host's answer.
    int ProgressPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password) override;

    // The host: with a buffer, asks the user for the password into it,
    // showing the publish information when an attribute is given; without
    // one, shows the attribute's publish information. Nonzero to go on.
    virtual int ReportPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password) = 0;

private:
    LcOpKernel *m_kernel;
    int m_cycle_open = 0;
    int m_next_password = 0;
    int m_asked = 0;
};
