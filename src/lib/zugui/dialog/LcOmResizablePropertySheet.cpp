// Resizable property sheets.

#include "dialog/LcOmResizablePropertySheet.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSizeGrip>
#include <QTabWidget>
#include <QSignalBlocker>

#include <algorithm>

#include "dialog/LcOmResizableDialog.h"
#include "dialog/LcOmResizablePropertyPage.h"

using namespace LcOmDlgItemEnum;

namespace
{

// The sheet's template: tabs over a row of buttons at the bottom right; as
// a wizard, the page over a sunken line over the buttons.
constexpr int kTemplateWidth = 420, kTemplateHeight = 320;
// With these sizes the buttons' top is 320 - 7 - 23 = 290, the wizard's line is at 290 - 7 - 2 =
// 281, and a wizard page is 406 by 267 at (7, 7). The page so ends at 274, one margin above the
// line.
constexpr int kMargin = 7, kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6;
constexpr int kButtonTop = kTemplateHeight - kMargin - kButtonHeight;
constexpr int kLineTop = kButtonTop - kMargin - 2;
const QRect kWizardPage(kMargin, kMargin, kTemplateWidth - 2 * kMargin, kLineTop - 2 * kMargin);

// Slots count from the right edge, each one button and one gap further left: slot 0 starts at 420
// - 7 - 75 = 338, slot 1 at 257, slot 2 at 176. The sheet owns the button as its Qt parent. The id
// set here is what later FindControl and resizer calls look it up by.
QPushButton *Button(QWidget *sheet, const char *text, int id, int slot)
{
    QPushButton *button = new QPushButton(QString::fromUtf8(text), sheet);
    int right = kTemplateWidth - kMargin - slot * (kButtonWidth + kButtonGap);
    button->setGeometry(right - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
    LcOmDlgItemResizer::SetControlId(button, id);
    return button;
}

QFrame *SunkenLine(QWidget *sheet, int id, const QRect &place)
{
    QFrame *line = new QFrame(sheet);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(place);
    LcOmDlgItemResizer::SetControlId(line, id);
    return line;
}

} // namespace

// Builds every standard control at template coordinates, so their places are fixed before any
// resizing. The resizer gets them later, in OnInitDialog, when the set of controls is final. A
// null name is kept apart from an empty one by m_hasName, and only a null name turns the
// remembered placement off.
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
    // A tab only names its page: the pages themselves are the sheet's.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { SetActivePage(index); });
    QPushButton *help = Button(this, "Help", eIDHELP, 0);
    Button(this, "Apply", eIDAPPLY, 1);
    QPushButton *cancel = Button(this, "Cancel", eIDCANCEL, 2);
    QPushButton *ok = Button(this, "OK", eIDOK, 3);
    help->setEnabled(false);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The placement is written only when the sheet was shown at least once. Before that m_placement
// does not hold a place the user chose, and writing it would overwrite the saved one.
LcOmResizablePropertySheet::~LcOmResizablePropertySheet()
{
    // The sheet may outlive the application object, hence the test of the instance before it is
    // used.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (m_resizable && m_hasName && m_initialised)
        LcOmResizableDialog::WritePlacement(m_name.constData(), m_placement);
}

// Turns the tabbed template into the wizard's by swapping buttons. It refuses after the first
// showing because OnInitDialog has by then registered the existing controls with the resizer, and
// a second call would create the wizard's buttons twice.
void LcOmResizablePropertySheet::SetWizardMode()
{
    if (m_initialised || m_wizard)
        return;
    m_wizard = 1;
    delete LcOmDlgItemResizer::FindControl(this, eIDOK);
    delete LcOmDlgItemResizer::FindControl(this, eIDAPPLY);
    // The tab control stays, hidden: it still counts the pages.
    m_tabs->hide();
    QWidget *cancel = LcOmDlgItemResizer::FindControl(this, eIDCANCEL);
    // Cancel moves from slot 2 to slot 1, at 420 - 7 - 81 - 75 = 257, the place Apply has just
    // left. That frees slot 2 for Finish, with Next and Back to its left.
    cancel->move(kTemplateWidth - kMargin - (kButtonWidth + kButtonGap) - kButtonWidth, kButtonTop);
    QPushButton *finish = Button(this, "Finish", eIDFINISH, 2);
    QPushButton *next = Button(this, "Next >", eIDNEXT, 3);
    QPushButton *back = Button(this, "< Back", eIDBACK, 4);
    next->setDefault(true);
    connect(back, &QPushButton::clicked, this, [this] { OnWizardButton(eIDBACK); });
    connect(next, &QPushButton::clicked, this, [this] { OnWizardButton(eIDNEXT); });
    connect(finish, &QPushButton::clicked, this, [this] { OnWizardButton(eIDFINISH); });
    SunkenLine(this, eIDSUNKENLINE, QRect(kMargin, kLineTop, kTemplateWidth - 2 * kMargin, 2));
    // The line under a header band; the wizard here has none.
    SunkenLine(this, eIDSUNKENLINEHEADER, QRect(0, kMargin, kTemplateWidth, 2))->hide();
    // Pages added before the switch have no wizard place yet; AddPage gives it to those that come
    // later.
    for (QWidget *page : m_pages)
        page->setGeometry(kWizardPage);
    UpdateWizardButtons();
}

// The sheet becomes the page's Qt parent and so deletes it unless TakePage hands it back first. A
// page can be added before or after the sheet is shown. Before, a tabbed page gets its place from
// setVisible; after, it is placed here at the current page rectangle.
void LcOmResizablePropertySheet::AddPage(LcOmResizablePropertyPage *page, const QString &title)
{
    if (!page)
        return;
    QWidget *widget = page;
    widget->setParent(this);
    widget->hide();
    if (m_wizard)
        widget->setGeometry(kWizardPage);
    // The page must be in the list before its tab is added, since adding the first tab emits
    // currentChanged, which calls SetActivePage and looks the page up by index.
    m_pages.push_back(widget);
    const int index = int(m_pages.size()) - 1;
    if (m_initialised && IsValidRect(m_pageRect)) {
        QRect place;
        GetPageRect(&place);
        widget->setGeometry(place);
    }
    m_tabs->addTab(new QWidget, title); // selects the first tab, and so its page
    // Covers the case where adding the tab did not bring a page to the front, so that a sheet with
    // pages has an active one.
    if (m_active < 0)
        SetActivePage(index);
    UpdateWizardButtons();
}

// Answers null for an index outside the list, -1 included. ActivePage relies on this when no page
// is active, and SetActivePage relies on it to reject a step past either end.
QWidget *LcOmResizablePropertySheet::GetPage(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

// The single place where the page in front changes: tab clicks, keys, wizard buttons, AddPage and
// TakePage all come through here. It answers 1 when the page is already in front, without calling
// either hook.
int LcOmResizablePropertySheet::SetActivePage(int index)
{
    QWidget *page = GetPage(index);
    if (!page)
        return 0;
    if (index == m_active)
        return 1;
    // On a refusal the tab the user clicked is already selected, so the selection is put back.
    // Signals are blocked meanwhile, or putting it back would call this method again.
    if (m_active >= 0 && !OnPageChanging(m_active, index)) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_active);
        return 0;
    }
    QWidget *old = ActivePage();
    // The index is stored before the tab is changed below. That change emits currentChanged and
    // enters this method a second time, where the equal index ends it at once; otherwise the hooks
    // would run twice.
    m_active = index;
    page->raise();
    page->show();
    if (old)
        old->hide();
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
    UpdateWizardButtons();
    OnPageActivated(index);
    return 1;
}

// The caller owns the returned page, which is left hidden and without a parent. Page list and tab
// control must stay in step, since one index serves both, so the empty widget behind the tab is
// removed and deleted here as well.
QWidget *LcOmResizablePropertySheet::TakePage(int index)
{
    QWidget *page = GetPage(index);
    if (!page)
        return nullptr;
    const bool wasActive = index == m_active;
    m_pages.erase(m_pages.begin() + index);
    page->hide();
    page->setParent(nullptr);
    {
        // The tab's change of selection must not switch pages meanwhile.
        const QSignalBlocker block(m_tabs);
        QWidget *tab = m_tabs->widget(index);
        m_tabs->removeTab(index);
        delete tab;
    }
    // Pages behind the removed one move down by one: with page 2 active and page 0 taken, the same
    // page stays active as number 1.
    if (m_active > index)
        --m_active;
    if (wasActive) {
        // Clearing the index first makes SetActivePage treat the successor as a new page even when
        // its number is the same. It also means OnPageChanging is not asked, so a removal cannot
        // be refused. Taking page 2 of three brings up min(2, 1) = 1.
        m_active = -1;
        if (!m_pages.empty())
            SetActivePage(std::min(index, int(m_pages.size()) - 1));
    } else if (m_active >= 0) {
        // The tab control may have picked another tab during the removal; this brings its
        // selection back to the active page without switching pages.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_active);
    }
    UpdateWizardButtons();
    return page;
}

// Back needs a page before the active one and Next a page after it: of three pages, page 0 has
// only Next, page 1 both and page 2 only Back. With no pages m_active is -1 and both are disabled.
// It has to run after every change to the list or to the active index.
void LcOmResizablePropertySheet::UpdateWizardButtons()
{
    if (!m_wizard)
        return;
    const int count = int(m_pages.size());
    if (QWidget *back = LcOmDlgItemResizer::FindControl(this, eIDBACK))
        back->setEnabled(m_active > 0);
    if (QWidget *next = LcOmDlgItemResizer::FindControl(this, eIDNEXT))
        next->setEnabled(m_active + 1 < count);
}

// No range check is needed here, because SetActivePage ignores an index outside the list. The
// active page is then placed again, even when the step was refused or the sheet accepted.
void LcOmResizablePropertySheet::OnWizardButton(int id)
{
    if (id == eIDBACK)
        SetActivePage(m_active - 1);
    else if (id == eIDNEXT)
        SetActivePage(m_active + 1);
    else if (id == eIDFINISH)
        accept();
    MovePages(false);
}

// Does nothing until both the page rectangle and the initial client size are known, since
// GetPageRect computes from the two of them.
void LcOmResizablePropertySheet::MovePages(bool allPages)
{
    if (!m_initialised || !IsValidRect(m_pageRect) || !IsValidRect(m_initialClient))
        return;
    QRect place;
    GetPageRect(&place);
    if (!allPages) {
        if (QWidget *page = ActivePage())
            page->setGeometry(place);
        return;
    }
    for (QWidget *page : m_pages)
        page->setGeometry(place);
}

// Answers 1 for a key it recognises even if OnPageChanging refuses the switch, so the focused
// control does not get the key either way.
int LcOmResizablePropertySheet::PreTranslateKey(const QKeyEvent *event)
{
    if (!event || m_wizard || m_pages.empty() || !(event->modifiers() & Qt::ControlModifier))
        return 0;
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Tab:
        step = (event->modifiers() & Qt::ShiftModifier) ? -1 : 1;
        break;
    // Qt reports Shift+Tab as its own Backtab key, so the backward step has to be recognised in
    // this form too.
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
        step = -1;
        break;
    case Qt::Key_PageDown:
        step = 1;
        break;
    default:
        return 0;
    }
    const int count = int(m_pages.size());
    // Adding the count keeps the sum from going negative before the remainder is taken: from page
    // 0 of three, a step back gives (0 - 1 + 3) % 3 = 2, and a step forward from page 2 gives 0.
    SetActivePage(((m_active < 0 ? 0 : m_active) + step + count) % count);
    return 1;
}

// Installed on the application while the sheet is visible, so it sees the events of every widget,
// and the window test keeps it from taking keys meant for other windows. Returning true stops the
// key from going further.
bool LcOmResizablePropertySheet::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the sheet before the control with the focus, wherever in
    // the sheet that is.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this)
        return PreTranslateKey(static_cast<QKeyEvent *>(event)) != 0;
    return false;
}

// A zero in either direction means the sheet's size when first shown, filled in by OnInitDialog.
// Call it before the first showing: only then does the value also reach setMinimumSize.
void LcOmResizablePropertySheet::SetMinSize(unsigned width, unsigned height)
{
    m_minWidth = width;
    m_minHeight = height;
}

int LcOmResizablePropertySheet::IsValidRect(const QRect &rect)
{
    return LcOmResizableDialog::IsValidRect(rect) ? 1 : 0;
}

// The page's top left corner stays where it was, and its right and bottom edges move by as much as
// the sheet has grown or shrunk since m_initialClient was taken. m_pageRect must therefore be kept
// in terms of that initial size, not of the current one.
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

// Runs once, from the first setVisible. The order matters: the client size and the controls are
// recorded at template size, and only then may a saved placement change the geometry, because
// later sizes are measured against this start.
int LcOmResizablePropertySheet::OnInitDialog()
{
    m_initialising = 1;
    m_pageRect = QRect(QPoint(-32000, -32000), QPoint(31999, 31999));
    m_initialising = 0;
    // Taken before the saved placement is applied; taken later, the growth up to the restored size
    // would be lost and the controls would stay at their template places.
    m_initialClient = rect();
    if (m_minWidth == 0)
        m_minWidth = unsigned(m_initialClient.width());
    if (m_minHeight == 0)
        m_minHeight = unsigned(m_initialClient.height());
    if (!IsValidRect(m_pageRect)) {
        QWidget *page = ActivePage();
        m_pageRect = page ? QRect(page->mapTo(this, QPoint(0, 0)), page->size()) : QRect();
    }
    // The standard controls the sheet has: the buttons follow the
    // bottom-right corner, the tab control grows, the sunken lines widen and
    // follow the bottom.
    for (int id : {int(eIDAPPLY), int(eIDBACK), int(eIDNEXT), int(eIDFINISH), int(eIDOK), int(eIDHELP),
                   int(eIDCANCEL)})
        if (LcOmDlgItemResizer::FindControl(this, id))
            m_resizer.Add(this, id, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR, 0);
    m_resizer.Add(this, eIDTAB, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, 0);
    for (int id : {int(eIDSUNKENLINE), int(eIDSUNKENLINEHEADER)})
        if (LcOmDlgItemResizer::FindControl(this, id))
            m_resizer.Add(this, id, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR, 0);
    if (m_resizable) {
        setMinimumSize(int(m_minWidth), int(m_minHeight));
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        QSize screenSize = screen ? screen->geometry().size() : QSize(1280, 1024);
        // Without a saved place the sheet opens centred on its owner's
        // window, as a dialog placed by the system would.
        QRect initial = geometry();
        if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
            initial.moveCenter(owner->geometry().center());
        if (m_hasName)
            setGeometry(LcOmResizableDialog::ReadPlacement(m_name.constData(), initial, screenSize));
        // Stored here so that the destructor has a real place to write even if the sheet is never
        // moved or resized.
        m_placement = geometry();
        raise();
    } else {
        setFixedSize(size());
    }
    return 1;
}

// The first showing initialises the sheet, then lets the resizer carry the controls from template
// size to the restored size, and only then shows it. The key filter goes on and off with
// visibility, and m_filtering keeps it from being installed twice.
void LcOmResizablePropertySheet::setVisible(bool visible)
{
    const bool first = visible && !m_initialised;
    if (first) {
        m_initialised = 1;
        OnInitDialog();
        m_resizer.Resize(this);
    }
    QDialog::setVisible(visible);
    // The tab control lays out the place of its pages only once shown: the
    // page rectangle is taken then, brought back to the initial client size,
    // and the pages go there. A wizard's pages keep the template's place.
    if (first && ActivePage()) {
        if (QWidget *place = m_wizard ? nullptr : m_tabs->currentWidget()) {
            LcOmDlgRect r = LcOmDlgRect::FromQRect(QRect(place->mapTo(this, QPoint(0, 0)), place->size()));
            // This is the reverse of GetPageRect: if the sheet was restored 500 wide from an
            // initial 420, 80 is taken off the right edge here and added again when the pages are
            // placed.
            r.right -= width() - m_initialClient.width();
            r.bottom -= height() - m_initialClient.height();
            m_pageRect = r.ToQRect();
        }
        MovePages(true);
    }
    if (visible != m_filtering && QCoreApplication::instance()) {
        if (visible)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
        m_filtering = visible;
    }
}

// Keeps the pages, the standard controls and m_placement in step with the window. Before the first
// showing it goes no further than the page rectangle and the grip, as there is no initial size to
// measure from.
void LcOmResizablePropertySheet::resizeEvent(QResizeEvent *event)
{
    if (m_initialised && m_resizable &&
        (unsigned(width()) < m_minWidth || unsigned(height()) < m_minHeight)) {
        // The larger size brings a resize event of its own, which does the layout, so this one
        // stops here. A width of 400 against a minimum of 420 is put back to 420 while a
        // sufficient height is kept.
        resize(std::max(width(), int(m_minWidth)), std::max(height(), int(m_minHeight)));
        return;
    }
    QDialog::resizeEvent(event);
    QWidget *page = ActivePage();
    if (page && (m_initialising || !IsValidRect(m_pageRect)))
        m_pageRect = QRect(page->mapTo(this, QPoint(0, 0)), page->size());
    // The grip was last painted at the old corner, which lies inside the sheet once it has grown,
    // so that area has to be repainted or the old grip would remain.
    if (m_resizable && !m_sizeGrip.isEmpty())
        update(m_sizeGrip);
    if (m_initialising || !m_initialised || !IsValidRect(m_pageRect) || !IsValidRect(m_initialClient))
        return;
    if (m_tabs) {
        MovePages(true);
        m_resizer.Resize(this);
    }
    m_placement = geometry();
}

void LcOmResizablePropertySheet::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    m_placement = geometry();
}

// Draws the grip as a square with the side of a scroll bar's width in the bottom right corner, and
// remembers the square for resizeEvent to clear.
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
