#include "CWidgets/LcCWndContainer.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcHandler.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfCommandPrompt.h"

#include <QCloseEvent>
#include <QPainter>

LcCWndContainer::LcCWndContainer(unsigned long long style, QWidget *parent)
    : QWidget(parent), LcBaseWnd(style, 2)
{
    m_background = (style & kBackground) ? 1 : 0;
}

LcCWndContainer::~LcCWndContainer()
{
    if (LcHandler *handler = GetHandler())
        handler->OnPreDestroyWindow();
}

QString LcCWndContainer::ToolTipText(unsigned id)
{
    return LfCommandToolTipText(id);
}

unsigned LcCWndContainer::LFM_ModifyStyle(unsigned long long mask, unsigned long long value)
{
    if ((mask | value) & kBackground) {
        m_background = (value & kBackground) ? 1 : 0;
        update();
    }
    return LcBaseWnd::LFM_ModifyStyle(mask, value);
}

bool LcCWndContainer::event(QEvent *e)
{
    if (DeliverFrameworkMessage(e))
        return true;
    return QWidget::event(e);
}

void LcCWndContainer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ReDraw(1);
    if (m_live)
        if (LcHandler *handler = GetHandler())
            handler->OnWindowSize(this, width(), height());
}

void LcCWndContainer::closeEvent(QCloseEvent *e)
{
    LcResourceScope scope;
    m_live = false;
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    LfSendEntityMsgToWindow(this, LcFwId::LFM_SetEntity, nullptr, nullptr, nullptr, nullptr, 0);
    QWidget::closeEvent(e);
}

void LcCWndContainer::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    if (!OnEraseBkgnd(painter) && m_background)
        painter.fillRect(rect(), palette().color(QPalette::Button));
    QWidget::paintEvent(e);
}

long LcCWndContainer::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                      unsigned styleHigh, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    const unsigned long long style = styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    auto *container = new LcCWndContainer(style, static_cast<QWidget *>(parent));
    if (container->InitWidget() & 2) {
        delete container;
        return 0x40000002;
    }
    container->setWindowTitle(QString::fromUtf8(title ? title : ""));
    container->show();
    widget->SetWindow(container);
    return 0;
}
