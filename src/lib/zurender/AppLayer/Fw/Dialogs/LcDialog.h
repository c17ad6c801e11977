#pragma once
// LcDialog: the framework's modeless child dialog, the base of editor
// dialogs that stand as widgets (type 14). It carries the entity message
// map and tool tips, and runs an optional timer (control 0xE0000) whose
// ticks go first to its widget's OnTimer: 0 consumes a tick, anything else
// lets the dialog's own tick handling run.
#include "CWidgets/LcMsgMap.h"

#include <QDialog>

class LcWidget;

class LcDialog : public QDialog, public LcMsgMap
{
public:
    static constexpr unsigned kTimerControl = 0xE0000;
    static constexpr unsigned kDefaultTemplate = 563;

    explicit LcDialog(QWidget *parent = nullptr);
    ~LcDialog() override;

    QWidget *Window() override { return this; }
    // Makes the dialog inside parent: 1 when made.
    int Create(unsigned templateId, QWidget *parent);
    bool IsLive() const { return m_live != 0; }
    int TimerId() const { return m_timer; }
    // Ticks that reached the dialog's own handling.
    int DefaultTicks() const { return m_defaultTicks; }

    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;

    // The creator of widget type 14.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void StopTimer();

    int m_live = 0;
    int m_timer = 0;
    int m_defaultTicks = 0;
};
