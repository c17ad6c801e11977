/*
 * Runs a dialog embedded as a child window and tied to a framework widget that the application
 * looks up from the window. CreateForWidget makes the dialog, shows it and hands it to the widget;
 * timer ticks then go to that widget first, and the destructor reports the window's end to the
 * application.
 */
#include "Dialogs/LcDialog.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetDialog.h"

#include <QTimerEvent>

LcDialog::LcDialog(QWidget *parent) : QDialog(parent)
{
    // QDialog makes itself a top-level window by default; plain widget flags let it sit inside its
    // parent.
    setWindowFlags(Qt::Widget);
}

LcDialog::~LcDialog()
{
    StopTimer();
    if (LcApplication *app = LfApp(); app && app->IsInitialised())
        if (LcWidget *widget = app->WidgetFromWinObject(this))
            app->WidgetWindowDestroyed(widget);
}

int LcDialog::Create(unsigned templateId, QWidget *parent)
{
    // The dialog is built in code; the template number names its layout.
    setObjectName(QString::number(templateId ? templateId : kDefaultTemplate));
    // Reparenting hides a widget, so show() has to come after this.
    setParent(parent, Qt::Widget);
    ToolTipCreate(this);
    m_live = 1;
    show();
    return 1;
}

void LcDialog::StopTimer()
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

unsigned LcDialog::LFM_ModifyControl(unsigned id, void *value, int children)
{
    if (id != kTimerControl)
        return LcMsgMap::LFM_ModifyControl(id, value, children);
    // The running timer goes first, so a new period replaces the old one and a period of 0 or less
    // just stops it.
    StopTimer();
    // The pointer argument is itself the number, in milliseconds, and is never dereferenced.
    const auto period = static_cast<int>(reinterpret_cast<intptr_t>(value));
    if (period > 0)
        m_timer = startTimer(period);
    return 0;
}

bool LcDialog::event(QEvent *e)
{
    if (DeliverFrameworkMessage(e))
        return true;
    return QDialog::event(e);
}

void LcDialog::timerEvent(QTimerEvent *e)
{
    if (m_timer && e->timerId() == m_timer) {
        if (LcApplication *app = LfApp())
            if (auto *widget = dynamic_cast<LcWidgetDialog *>(app->WidgetFromWinObject(this));
                widget && widget->OnTimer() == 0)
                return;
        // Reached when no LcWidgetDialog belongs to this window or its OnTimer returned nonzero.
        ++m_defaultTicks;
        return;
    }
    QDialog::timerEvent(e);
}

void LcDialog::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    LfSendGenMsgToChildren(this, LcFwId::LFM_ParentNotify, nullptr, nullptr, nullptr, 0);
}

long LcDialog::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                               unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    auto *dialog = new LcDialog;
    if (!dialog->Create(0, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000002;
    }
    dialog->setWindowTitle(QString::fromUtf8(title ? title : ""));
    widget->SetWindow(dialog);
    return 0;
}
