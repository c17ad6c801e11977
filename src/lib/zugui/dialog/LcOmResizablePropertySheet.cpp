// Resizable property sheets.

#include "dialog/LcOmResizablePropertySheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSizeGrip>
#include <QTabWidget>
#include <algorithm>

#include "dialog/LcOmResizableDialog.h"
#include "dialog/LcOmResizablePropertyPage.h"

using namespace LcOmDlgItemEnum;

namespace
{

// The sheet's template: tabs over a row of buttons at the bottom right.
constexpr int kTemplateWidth = 420, kTemplateHeight = 320;
constexpr int kMargin = 7, kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6;

QPushButton *Button(QWidget *sheet, const char *text, int id, int slot)
{
    QPushButton *button = new QPushButton(QString::fromUtf8(text), sheet);
    int right = kTemplateWidth - kMargin - slot * (kButtonWidth + kButtonGap);
    button->setGeometry(right - kButtonWidth, kTemplateHeight - kMargin - kButtonHeight, kButtonWidth,
                        kButtonHeight);
    LcOmDlgItemResizer::SetControlId(button, id);
    return button;
}

} // namespace

LcOmResizablePropertySheet::LcOmResizablePropertySheet(const char *name, int resizable, QWidget *parent)
    : QDialog(parent), m_name(name ? name : ""), m_hasName(name != nullptr), m_resizable(resizable)
{
    resize(kTemplateWidth, kTemplateHeight);
    m_tabs = new QTabWidget(this);
    // One row of tabs: stacked rows would reorder them on a click.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setGeometry(kMargin, kMargin, kTemplateWidth - 2 * kMargin,
                        kTemplateHeight - 3 * kMargin - kButtonHeight);
    LcOmDlgItemResizer::SetControlId(m_tabs, eIDTAB);
    QPushButton *help = Button(this, "Help", eIDHELP, 0);
    Button(this, "Apply", eIDAPPLY, 1);
    QPushButton *cancel = Button(this, "Cancel", eIDCANCEL, 2);
    QPushButton *ok = Button(this, "OK", eIDOK, 3);
    help->setEnabled(false);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

LcOmResizablePropertySheet::~LcOmResizablePropertySheet()
{
    if (m_resizable && m_hasName && m_initialised)
        LcOmResizableDialog::WritePlacement(m_name.constData(), m_placement);
}

void LcOmResizablePropertySheet::AddPage(LcOmResizablePropertyPage *page, const QString &title)
{
    m_tabs->addTab(page, title);
}

void LcOmResizablePropertySheet::SetMinSize(unsigned width, unsigned height)
{
    m_minWidth = width;
    m_minHeight = height;
}

int LcOmResizablePropertySheet::IsValidRect(const QRect &rect)
{
    return LcOmResizableDialog::IsValidRect(rect) ? 1 : 0;
}

void LcOmResizablePropertySheet::GetPageRect(QRect *out) const
{
    if (!out)
        return;
    LcOmDlgRect page = LcOmDlgRect::FromQRect(m_pageRect);
    LcOmDlgRect initial = LcOmDlgRect::FromQRect(m_initialClient);
    page.right += width() - initial.right;
    page.bottom += height() - initial.bottom;
    *out = page.ToQRect();
}

QWidget *LcOmResizablePropertySheet::ActivePage() const
{
    return m_tabs->currentWidget();
}

int LcOmResizablePropertySheet::OnInitDialog()
{
    m_initialising = 1;
    m_pageRect = QRect(QPoint(-32000, -32000), QPoint(31999, 31999));
    m_initialising = 0;
    m_initialClient = rect();
    if (m_minWidth == 0)
        m_minWidth = unsigned(m_initialClient.width());
    if (m_minHeight == 0)
        m_minHeight = unsigned(m_initialClient.height());
    if (!IsValidRect(m_pageRect)) {
        QWidget *page = ActivePage();
        m_pageRect = page ? QRect(page->mapTo(this, QPoint(0, 0)), page->size()) : QRect();
    }
    for (int id : {int(eIDAPPLY), int(eIDOK), int(eIDHELP), int(eIDCANCEL)})
        if (LcOmDlgItemResizer::FindControl(this, id))
            m_resizer.Add(this, id, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR, 0);
    m_resizer.Add(this, eIDTAB, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, 0);
    if (m_resizable) {
        setMinimumSize(int(m_minWidth), int(m_minHeight));
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        QSize screenSize = screen ? screen->geometry().size() : QSize(1280, 1024);
        if (m_hasName)
            setGeometry(LcOmResizableDialog::ReadPlacement(m_name.constData(), geometry(), screenSize));
        m_placement = geometry();
        raise();
    } else {
        setFixedSize(size());
    }
    return 1;
}

void LcOmResizablePropertySheet::setVisible(bool visible)
{
    const bool first = visible && !m_initialised;
    if (first) {
        m_initialised = 1;
        OnInitDialog();
        m_resizer.Resize(this);
    }
    QDialog::setVisible(visible);
    // The tab control places its pages only once shown: the page rectangle
    // is taken then, brought back to the initial client size.
    if (first && ActivePage()) {
        QWidget *page = ActivePage();
        LcOmDlgRect r = LcOmDlgRect::FromQRect(QRect(page->mapTo(this, QPoint(0, 0)), page->size()));
        r.right -= width() - m_initialClient.width();
        r.bottom -= height() - m_initialClient.height();
        m_pageRect = r.ToQRect();
    }
}

void LcOmResizablePropertySheet::resizeEvent(QResizeEvent *event)
{
    if (m_initialised && m_resizable &&
        (unsigned(width()) < m_minWidth || unsigned(height()) < m_minHeight)) {
        resize(std::max(width(), int(m_minWidth)), std::max(height(), int(m_minHeight)));
        return;
    }
    QDialog::resizeEvent(event);
    QWidget *page = ActivePage();
    if (page && (m_initialising || !IsValidRect(m_pageRect)))
        m_pageRect = QRect(page->mapTo(this, QPoint(0, 0)), page->size());
    if (m_resizable && !m_sizeGrip.isEmpty())
        update(m_sizeGrip);
    if (m_initialising || !m_initialised || !IsValidRect(m_pageRect) || !IsValidRect(m_initialClient))
        return;
    // The tab control places its pages itself as it grows.
    m_resizer.Resize(this);
    m_placement = geometry();
}

void LcOmResizablePropertySheet::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    m_placement = geometry();
}

void LcOmResizablePropertySheet::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (!m_resizable)
        return;
    QPainter painter(this);
    QStyleOptionSizeGrip grip;
    grip.initFrom(this);
    int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    grip.rect = QRect(width() - w, height() - w, w, w);
    grip.corner = Qt::BottomRightCorner;
    style()->drawControl(QStyle::CE_SizeGrip, &grip, &painter, this);
    m_sizeGrip = grip.rect;
}
