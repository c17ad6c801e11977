/*
 * Runs a tabbed sheet on a QTabWidget. Pages join through AddPage, and PostCreate then shows the
 * sheet the first time or moves to the next tab on later calls. Resizes and tab changes lead to
 * OnResizePage, which tries a pending rectangle first, then automatic sizing, then the rectangle
 * last applied. A successful MovePropertyPage switches automatic sizing off. Button and menu
 * presses go to the children of the current page.
 */
#include "CWidgets/LcPropertySheet.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetPropertySheet.h"

#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace
{
// The sheet's own border around its tab control, as a dialog frame is.
constexpr int kFrameSlack = 5;
} // namespace

LcPropertySheet::LcPropertySheet(const char *caption, QWidget *parent)
    : QWidget(parent), m_tabs(new QTabWidget(this)), m_parent(parent)
{
    setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    // A single row of tabs.
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    // The sheet is the context of both the connection and the timer, so a sheet destroyed before
    // the timer fires gets no call.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        // The page is placed once the change is done.
        QTimer::singleShot(0, this, [this] { OnResizePage(); });
    });
    // An explicit hide keeps the sheet from appearing along with its parent; the first successful
    // PostCreate shows it.
    hide();
}

LcPropertySheet::~LcPropertySheet()
{
    // The sheet's handle hears which page was active while the pages are
    // still there. A handle that went first has left the application's
    // list and hears nothing.
    if (LcApplication *app = LfApp(); app && app->IsInitialised())
        if (auto *handle = dynamic_cast<LcWidgetPropertySheet *>(app->WidgetFromWinObject(this)))
            handle->LastPageSetActiveAfterDestroy(m_tabs->currentIndex());
}

int LcPropertySheet::AddPage(QWidget *page, const QString &title)
{
    if (!page)
        return -1;
    // A page already held keeps its tab and its old title; the new title is dropped.
    if (const int index = m_tabs->indexOf(page); index >= 0)
        return index;
    return m_tabs->addTab(page, title);
}

unsigned LcPropertySheet::PostCreate()
{
    LcResourceScope scope;
    // The count before the increment is the index of the new page: with one page created, the
    // second call selects tab 1 and leaves m_created at 2.
    if (m_created > 0) {
        const int old = m_created++;
        m_tabs->setCurrentIndex(old);
        return 0;
    }
    if (!m_parent)
        return 0x40000002;
    show();
    if (LcApplication *app = LfApp())
        if (LcWidget *widget = app->WidgetFromWinObject(this))
            app->AddWidget(widget);
    m_created = 1;
    AutoResizeSheet();
    return 0;
}

unsigned LcPropertySheet::AutoResizeSheet()
{
    // Without an area or a current page there is nothing to place; the next resize or tab change
    // tries again.
    if (rect().isEmpty() || m_tabs->count() == 0 || !m_tabs->currentWidget())
        return 0;
    LcApplication *app = LfApp();
    const int mx = app ? app->GetMetrics(0) : 0, my = app ? app->GetMetrics(1) : 0;
    // For a sheet of 300 by 200 and metrics 4 and 6, the tab control goes to (4, 6) with a size of
    // 287 by 183.
    m_tabs->setGeometry(mx, my, width() - 2 * mx - kFrameSlack, height() - 2 * my - kFrameSlack);
    m_tabs->show();
    return 0;
}

unsigned LcPropertySheet::MovePropertyPage(int x, int y, int width, int height, int)
{
    // Too early to place anything, so the rectangle is kept for OnResizePage. A second early call
    // replaces the first.
    if (m_tabs->count() == 0 || !m_tabs->currentWidget() || m_created == 0) {
        m_rect = QRect(x, y, width, height);
        m_pending = true;
        return 0;
    }
    m_tabs->setGeometry(x, y, width, height);
    m_rect = QRect(x, y, width, height);
    m_pending = false;
    m_applied = true;
    m_autoResize = false;
    LfSendGenMsgToChildren(this, LcFwId::LFM_SetActive, reinterpret_cast<void *>(uintptr_t{1}), nullptr,
                           nullptr, 1);
    return 0;
}

unsigned LcPropertySheet::OnResizePage()
{
    // MovePropertyPage tests its conditions again, so a rectangle that still cannot be placed
    // stays pending.
    if (m_pending)
        return MovePropertyPage(m_rect.x(), m_rect.y(), m_rect.width(), m_rect.height(), 1);
    if (m_autoResize)
        return AutoResizeSheet();
    if (m_applied)
        m_tabs->setGeometry(m_rect);
    return 0;
}

QWidget *LcPropertySheet::GetPage(int index) const
{
    return m_tabs->widget(index);
}

int LcPropertySheet::GetPageIndex(QWidget *page) const
{
    return m_tabs->indexOf(page);
}

int LcPropertySheet::GetPageCount() const
{
    return m_tabs->count();
}

void LcPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= m_tabs->count())
        return;
    // Keeps the count in step with the tab indexes for the next PostCreate. With three created
    // pages, removing one leaves 2, the index the next added page gets. removeTab does not delete
    // the page widget.
    if (m_created > 0)
        --m_created;
    m_tabs->removeTab(index);
}

unsigned LcPropertySheet::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id == kPageActive) {
        // The sender must pass the address of its QWidget part, since the void pointer is read
        // back as one. A widget that is not a page gives -1.
        m_lastActive = GetPageIndex(static_cast<QWidget *>(param0));
        return 0;
    }
    return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
}

unsigned LcPropertySheet::LFM_ButtonPress(LcBar *bar, unsigned id)
{
    QWidget *page = m_tabs->currentWidget();
    return page ? LfSendGenMsgToChildren(page, LcFwId::LFM_ButtonPress, bar,
                                         reinterpret_cast<void *>(uintptr_t{id}), nullptr, 1)
                : 0;
}

unsigned LcPropertySheet::LFM_MenuPress(unsigned id)
{
    QWidget *page = m_tabs->currentWidget();
    return page ? LfSendGenMsgToChildren(page, LcFwId::LFM_MenuPress, reinterpret_cast<void *>(uintptr_t{id}),
                                         nullptr, nullptr, 1)
                : 0;
}

bool LcPropertySheet::event(QEvent *e)
{
    if (DeliverFrameworkMessage(e))
        return true;
    return QWidget::event(e);
}

void LcPropertySheet::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    OnResizePage();
}

long LcPropertySheet::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned, unsigned,
                                      unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(8);
    std::string caption;
    // The caption comes from the text resource; the title argument is not used.
    LfGetNotifyResourceString(kCaptionText, caption);
    auto *sheet = new LcPropertySheet(caption.c_str(), static_cast<QWidget *>(parent));
    widget->SetWindow(sheet);
    return 0;
}
