// LcOpHyperlinkTool: the kernel part of the hyperlink tool, which the host
// completes with its own drawing of links. It sits in the kernel's override
// input handlers and render handlers, and as a state watcher (started and
// stopped by the host) it marks the host's link data invalid whenever the
// review changes: once per edit block, when the block ends.
#pragma once

#include "tool/LcOpInputHandler.h"
#include "tool/LcOpRenderHandler.h"
#include "watcher/LcOpStateWatcher.h"

class LcOpKernelTool;

class LcOpHyperlinkTool : public LcOpInputHandler, public LcOpRenderHandler, public LcOpStateWatcher
{
public:
    explicit LcOpHyperlinkTool(LcOpKernelTool *kernel);
    ~LcOpHyperlinkTool() override;

    LcOpKernelTool *GetKernel() const { return m_kernel; }
    int GetHyperlinksEnabled() const { return m_enabled; }
    // Stores the value and invalidates the link data, also when unchanged.
    void SetHyperlinksEnabled(int enabled);
    int IsDataInvalid() const { return m_data_invalid; }
    // The host clears it once it has rebuilt its link data.
    void SetDataValid() { m_data_invalid = 0; }
    int GetEditDepth() const { return m_edit_depth; }

    // Marks the link data invalid and asks every viewer to redraw.
    virtual void InvalidateData();

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    // The kernel's begin- and end-edit events open and close an edit block.
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;

    // Counted component "LcOpHyperlinkTool": the input and render handlers.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    int m_enabled = 0;
    int m_data_invalid = 1;
    LcOpKernelTool *m_kernel;
    int m_edit_depth = 0;
};
