// A viewer fixture whose kernel runs the kernel tool and the select tool
// classes, started before the kernel and ended after it.
#pragma once

#include "../viewer/KernelViewerFixture.h"
#include "tool/LcOpKernelTool.h"
#include "tool/LcOpSelectTool.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"

template <class Kernel>
class SelectToolFixture : public KernelViewerFixture<LcOpOffscreenKernelToolViewer, Kernel>
{
protected:
    explicit SelectToolFixture(int size) : KernelViewerFixture<LcOpOffscreenKernelToolViewer, Kernel>(size) {}

    void StartKernelClasses() override
    {
        LcOpKernelTool::Initialise();
        LcOpSelectTool::Initialise();
    }
    void EndKernelClasses() override
    {
        LcOpSelectTool::Terminate();
        LcOpKernelTool::Terminate();
    }
};
