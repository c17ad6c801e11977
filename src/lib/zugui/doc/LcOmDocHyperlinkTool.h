#pragma once
// LcOmDocHyperlinkTool: the document's hyperlink tool, whose editing of an
// item's hyperlinks opens the hyperlink editor (LcOmEditHyperlinks).

#include "tool/LcOmWin32HyperlinkTool.h"

class LcOmDocHyperlinkTool : public LcOmWin32HyperlinkTool
{
public:
    explicit LcOmDocHyperlinkTool(LcOmWin32Kernel *kernel) : LcOmWin32HyperlinkTool(kernel) {}

    void EditInState(LcOpState *state, const LcOaPathLink *item) override;
};
