/*
 * Implements a sheet page that joins Qt events to the framework's message map. CreateForWidget
 * makes the page without a parent and attaches it to its widget. Each later show event runs
 * OnSetActive, which informs the enclosing sheet first and the page's children after it.
 */
#include "Dialogs/LcPropertyPage.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcPropertySheet.h"
#include "Utils/LcResourceScope.h"

#include <QFont>
#include <QPainter>

LcPropertyPage::LcPropertyPage(QWidget *parent) : QWidget(parent) {}

LcPropertyPage::~LcPropertyPage()
{
    // The application may be gone or not initialised when a page dies, so the widget is looked up
    // only while it is usable.
    if (LcApplication *app = LfApp(); app && app->IsInitialised())
        if (LcWidget *widget = app->WidgetFromWinObject(this))
            app->WidgetWindowDestroyed(widget);
}

void LcPropertyPage::OnSetActive()
{
    LcResourceScope scope;
    // The font is applied on the first activation only, so later ones do not override a font set
    // since.
    if (!m_fontApplied) {
        if (Font())
            setFont(*static_cast<const QFont *>(Font()));
        m_fontApplied = 1;
        m_live = 1;
    }
    // The page lives in the sheet's page stack: the sheet is found above.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *sheet = dynamic_cast<LcPropertySheet *>(p)) {
            LfSendGenMsgToWindow(sheet, LcPropertySheet::kPageActive, this, nullptr, nullptr, 0);
            break;
        }
    LfSendGenMsgToChildren(this, LcFwId::LFM_ParentNotify, reinterpret_cast<void *>(uintptr_t{1}), nullptr,
                           nullptr, 0);
}

unsigned LcPropertyPage::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    if ((remove | add) & kAutoPaint) {
        // If a call both removes and adds the bit, adding wins.
        m_paintBackground = (add & kAutoPaint) ? 1 : 0;
        update();
    }
    return LcMsgMap::LFM_ModifyStyle(remove, add);
}

bool LcPropertyPage::event(QEvent *e)
{
    // Framework messages get the first chance; QWidget sees only events they did not consume.
    if (DeliverFrameworkMessage(e))
        return true;
    return QWidget::event(e);
}

void LcPropertyPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    OnSetActive();
}

void LcPropertyPage::paintEvent(QPaintEvent *)
{
    if (!m_paintBackground)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
}

long LcPropertyPage::CreateForWidget(LcWidget *widget, void *, const char *title, unsigned, unsigned,
                                     unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(9);
    // The parent argument is ignored, so the page starts without a parent widget.
    auto *page = new LcPropertyPage;
    page->setObjectName(QString::number(kDefaultTemplate));
    if (title && *title)
        page->setWindowTitle(QString::fromUtf8(title));
    widget->SetWindow(page);
    return 0;
}
