/*
 * Links a page widget's Qt events to the framework's container hooks. Showing the page runs
 * OnSetActive, which hands the font to the children once and then reports the page to the nearest
 * LcPropertySheet above it. The sheet is looked up through the parent chain at the time of use,
 * because CreateForWidget builds the page without a parent. Closing clears m_live, which goes
 * along with later resize reports.
 */
#include "CWidgets/LcPropertyPageContainer.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcHandler.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcPropertySheet.h"
#include "Misc/LfToolBarResource.h"
#include "Utils/LcResourceScope.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QPainter>
#include <QTabWidget>

LcPropertyPageContainer::LcPropertyPageContainer(unsigned long long style, QWidget *parent)
    : QWidget(parent), LcBaseWnd(style, 2)
{
    m_background = (style & kBackground) ? 1 : 0;
}

LcPropertyPageContainer::~LcPropertyPageContainer()
{
    // The handler hears of the end from the destructor body, while the QWidget and LcBaseWnd parts
    // still exist.
    if (LcHandler *handler = GetHandler())
        handler->OnPreDestroyWindow();
}

void LcPropertyPageContainer::OnSetActive()
{
    LcResourceScope scope;
    if (!m_fontApplied) {
        // Set before the message goes out, so a second activation during the font change does not
        // send it again.
        m_fontApplied = 1;
        LfSendGenMsgToChildren(this, LcFwId::LFM_SetFont, Font(), nullptr, nullptr, 1);
    }
    // The page's parent is the sheet's page stack: the sheet is found above.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *sheet = dynamic_cast<LcPropertySheet *>(p)) {
            LfSendGenMsgToWindow(sheet, LcPropertySheet::kPageActive, this, nullptr, nullptr, 0);
            break;
        }
}

unsigned LcPropertyPageContainer::LFM_ModifyStyle(unsigned long long mask, unsigned long long value)
{
    // Naming the bit in either argument counts as a change, and value decides the outcome: mask
    // 0x40000000 with value 0 turns the background off.
    if ((mask | value) & kBackground) {
        m_background = (value & kBackground) ? 1 : 0;
        update();
    }
    return LcBaseWnd::LFM_ModifyStyle(mask, value);
}

unsigned LcPropertyPageContainer::LFM_ModifyControl(unsigned id, void *value, int c)
{
    if (id != kImageControl)
        return LcBaseWnd::LFM_ModifyControl(id, value, c);
    // The tab shows the bitmap resource of the low 16 bits, once the page
    // is one of a sheet's pages (the resource library's bitmaps are
    // pictures made from their numbers).
    const auto bitmap = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value) & 0xFFFF);
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *sheet = dynamic_cast<LcPropertySheet *>(p)) {
            // The index is -1 for a page that sits under the sheet without being one of its tabs;
            // m_image then keeps its former value.
            const int index = sheet->GetPageIndex(this);
            if (index < 0)
                break;
            sheet->TabControl()->setTabIcon(index, LfToolBarIcon(bitmap));
            m_image = static_cast<int>(bitmap);
            break;
        }
    return 0;
}

void LcPropertyPageContainer::childEvent(QChildEvent *e)
{
    QWidget::childEvent(e);
    // At a removal the child may already be down to its QObject part, so treat it as an identity
    // and not as a working widget.
    if (e->removed())
        ContainerChildRemoved(e->child());
}

bool LcPropertyPageContainer::event(QEvent *e)
{
    if (DeliverFrameworkMessage(e))
        return true;
    return QWidget::event(e);
}

void LcPropertyPageContainer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ContainerResized(this, m_live);
}

void LcPropertyPageContainer::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    ContainerFocused();
}

void LcPropertyPageContainer::closeEvent(QCloseEvent *e)
{
    LcResourceScope scope;
    // Cleared before the closing hook runs, so a resize during closing already carries false.
    m_live = false;
    ContainerClosing(this);
    QWidget::closeEvent(e);
}

void LcPropertyPageContainer::paintEvent(QPaintEvent *e)
{
    ContainerPaint(this, m_background != 0);
    QWidget::paintEvent(e);
}

void LcPropertyPageContainer::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    OnSetActive();
}

long LcPropertyPageContainer::CreateForWidget(LcWidget *widget, void *, const char *title, unsigned styleLow,
                                              unsigned styleHigh, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(13);
    // The page takes its widget's style, then makes its managers (the
    // layout, and the tool bars' when the style asks for them).
    const unsigned long long style =
        widget->GetStyle() | styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    auto *page = new LcPropertyPageContainer(style);
    // A page that fails here is deleted before the widget has been given it, so the widget holds
    // no dangling window.
    if (page->InitBase() & 2) {
        delete page;
        return 0x40000002;
    }
    if (title && *title)
        page->setWindowTitle(QString::fromUtf8(title));
    widget->SetWindow(page);
    return 0;
}
