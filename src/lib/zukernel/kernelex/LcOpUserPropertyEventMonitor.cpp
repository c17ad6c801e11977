/*
 * Turns kernel events into redraw answers, holding changes made during an edit in one flag.
 */
#include "kernelex/LcOpUserPropertyEventMonitor.h"

#include "kernel/LcOpKernel.h"

int LcOpUserPropertyEventMonitor::NeedUpdate(LcOpKernel *kernel, const LcOpStateEvent *event)
{
    if (!kernel || !event)
        return 0;
    if (event == kernel->GetEndEditEvent()) {
        int pending = m_pending;
        // Cleared as it is read, so a following edit without changes answers 0.
        m_pending = 0;
        return pending;
    }
    if (event == kernel->GetUserPropertyEvent()) {
        if (!kernel->IsEditing())
            return 1;
        m_pending = 1;
    }
    return 0;
}
