// LcOpKernelPageOut: the base of the page-out objects a tool kernel owns:
// something that gives memory back when the base library asks, knowing the
// kernel it works for. What it gives back is the subclass's business.
#pragma once

#include "paging/LcUPageOut.h"

class LcOpKernelTool;

class LcOpKernelPageOut : public LcUPageOut
{
public:
    explicit LcOpKernelPageOut(LcOpKernelTool *kernel) : m_kernel(kernel) {}

    LcOpKernelTool *GetKernel() const { return m_kernel; }

private:
    LcOpKernelTool *m_kernel;
};
