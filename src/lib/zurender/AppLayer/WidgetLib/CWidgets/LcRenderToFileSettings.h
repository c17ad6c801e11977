#pragma once
// LcRenderToFileSettings: the render-to-file panel's choices, shared by
// every panel the process opens and kept only while it runs: the output
// type, the size kind (0 custom, 1 768 x 576, 2 648 x 486, 3 the printer
// page), the quality, the custom size, the file name and the print context
// made on first need.
#include "CWidgets/LfRenderFileTypes.h"
#include "PrintUtils/LcPrintContext.h"

#include <memory>
#include <string>

struct LcRenderToFileSettings
{
    unsigned outputType = kRenderFileNone;
    unsigned sizeKind = 1;
    unsigned quality = 3;
    int customWidth = 768;
    int customHeight = 576;
    std::string fileName;
    std::unique_ptr<LcPrintContext> printContext;

    // The process's settings.
    static LcRenderToFileSettings &Get();
    // Back to the values at start (for a host that starts over, and tests).
    static void Reset();
};
