// TkScriptKernel: the review kernel of the script runner. It has no window,
// so it makes none of the tools that draw into one (measure, hyperlink,
// redline, tooltip, overlay): the members that reach them answer as a
// control without a window does. It opens one document, keeping the
// reports the load makes for the user, and declines a password prompt, as
// there is no one to ask.
#pragma once

#include <string>
#include <vector>

#include "kernelex/LcOpKernelEx.h"

class TkScriptKernel : public LcOpKernelEx
{
public:
    TkScriptKernel();
    ~TkScriptKernel() override;

    // Loads name (a path or URL, UTF-16) as the review: the load's file
    // status (LcOpFileStatus).
    int Open(const unsigned short *name);
    // Saves the review to name (UTF-16) as a published document; nonzero
    // on success.
    int Save(const unsigned short *name);
    // The reports of the last Open or Save, UTF-8, in the order they came.
    const std::vector<std::string> &GetReports() const { return m_reports; }

    LcOpMeasureTool *CreateMeasureTool() override { return nullptr; }
    LcOpHyperlinkTool *CreateHyperlinkTool() override { return nullptr; }
    LcOpRedlineTool *CreateRedlineTool() override { return nullptr; }
    LcOpTooltipTool *CreateTooltipTool() override { return nullptr; }
    LcOpOverlayTool *CreateOverlayTool() override { return nullptr; }
    // There is no pointer to shape.
    void SetCursor(LcOpInputEnum::Cursor) override {}

private:
    std::vector<std::string> m_reports;
};
