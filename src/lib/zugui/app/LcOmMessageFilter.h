#pragma once
// LcOmMessageFilter: the filter that serves the user interface while the GUI
// thread waits on an outgoing automation call. The automation layer here
// makes its calls in process, so nothing ever waits on another program and
// the filter has nothing to do; it keeps the two settings a user sets for
// it so that they are read and defaulted as before.

class LcOmMessageFilter
{
public:
    LcOmMessageFilter() = default;

    void EnableBusyDialog(int enable) { m_busy_dialog = enable; }
    void EnableNotRespondingDialog(int enable) { m_not_responding_dialog = enable; }
    int IsBusyDialogEnabled() const { return m_busy_dialog; }
    int IsNotRespondingDialogEnabled() const { return m_not_responding_dialog; }

private:
    int m_busy_dialog = 1;
    int m_not_responding_dialog = 1;
};
