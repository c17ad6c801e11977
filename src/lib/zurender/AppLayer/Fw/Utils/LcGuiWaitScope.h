#pragma once
// LcGuiWaitScope: marks the GUI thread as waiting on another thread (the
// renderer) for its lifetime. A kit notification raised on another thread
// meanwhile cannot be shown on the GUI thread, which would never come
// round to it: it gets the default answer (not handled) at once instead of
// waiting forever.
class LcGuiWaitScope
{
public:
    LcGuiWaitScope();
    ~LcGuiWaitScope();
    LcGuiWaitScope(const LcGuiWaitScope &) = delete;
    LcGuiWaitScope &operator=(const LcGuiWaitScope &) = delete;

    static bool Waiting();
};
