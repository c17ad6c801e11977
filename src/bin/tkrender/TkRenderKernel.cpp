/*
 * Adds to the kernel a load that collects its reports, a triangle count, and a frame budget stored
 * in the speed element.
 */
#include "TkRenderKernel.h"

#include "TkLoadReports.h"
#include "partition/LcOaPartition.h"
#include "standard/LcOpSpeedElement.h"
#include "state/LcOpAutoLock.h"

TkRenderKernel::TkRenderKernel(LcOaViewer *viewer) : LcOpKernel(viewer) {}

int TkRenderKernel::Open(const unsigned short *name)
{
    // Keeps an earlier load's reports out of this one's.
    m_reports.clear();
    TkReportingProgress progress(&m_reports);
    return LoadFile(name, &progress);
}

unsigned TkRenderKernel::GetTriangles() const
{
    const LcOaPartition *root = GetPartition();
    return root ? root->GetNumTris() : 0;
}

void TkRenderKernel::SetFrameBudget(double seconds)
{
    const int index = LcOpElement::FindElement(LcOpSpeedElement::kClassName);
    // Taken before EditElement, which needs the lock to hand out the element.
    LcOpAutoLock lock(LcOpElement::GetClass(index), this, 0);
    if (auto *speed = static_cast<LcOpSpeedElement *>(EditElement(index, lock)))
        speed->SetTargetFrameTime(seconds);
}
