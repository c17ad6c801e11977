// LcOpUserPropertyEventMonitor: tells a host display of user properties
// when to redraw: at once for a user-property change outside an edit, and
// only once, at the end of the edit, for any number of changes inside one.
#pragma once

class LcOpKernel;
class LcOpStateEvent;

class LcOpUserPropertyEventMonitor
{
public:
    // 1 when the display should redraw for event, which the host heard from
    // kernel.
    int NeedUpdate(LcOpKernel *kernel, const LcOpStateEvent *event);

private:
    int m_pending = 0;
};
