/*
 * Runs the Qt window of a framework dialog, modal or modeless. ReDraw drives the layout:
 * ArrangeToolBars cuts the status bar and the button row off the bottom of the client area, and
 * the window manager fills what is left. Button clicks end in OnCommand, which informs the handler
 * before the dialog closes. Framework messages arrive as Qt events and are dispatched from event.
 * A modal dialog is set up by OnInitDialog and run by DoModal, while a modeless one is torn down
 * once, through DestroyModeless.
 */
#include "DialogWnd/LcDialogWnd.h"
#include "DbgFw/LfDialogEntity.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcHandler.h"
#include "Api/LfRouting.h"
#include "DialogWnd/LcStatusBar.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcApplicationFriend.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "lisystem.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QStatusTipEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cstdint>

namespace
{
// These ids, the bits below and the caption texts share one order, OK, Cancel, Apply, Help, and
// are indexed together; a change to one has to be made in all three.
constexpr unsigned kStandardIds[4] = {LcDialogWnd::kOk, LcDialogWnd::kCancel, LcDialogWnd::kApply,
                                      LcDialogWnd::kHelp};
constexpr unsigned kStandardBits[4] = {LcDialogWnd::kShowOk, LcDialogWnd::kShowCancel,
                                       LcDialogWnd::kShowApply, LcDialogWnd::kShowHelp};
// Caption i is text 9223 + i, so Help, at index 3, takes text 9226.
constexpr int kFirstCaption = 9223;
constexpr int kStatusBarHeight = 20;

// The application's metric, or its default when there is no application.
int Metric(unsigned index, int fallback)
{
    LcApplication *app = LfApp();
    return app ? app->GetMetrics(index) : fallback;
}
} // namespace

LcDialogWnd::LcDialogWnd(LcDialogWindow *owner, QWidget *parent, unsigned long long style, bool withButtons)
    : QDialog(parent), LcBaseWnd(style, kDialogKind), m_owner(owner), m_withButtons(withButtons)
{
    MakeStandardButtons();
}

LcDialogWnd::LcDialogWnd(unsigned long long style, QWidget *parent, bool withButtons)
    : QDialog(parent), LcBaseWnd(style, kDialogKind), m_owner(nullptr), m_withButtons(withButtons)
{
    MakeStandardButtons();
}

LcDialogWnd::~LcDialogWnd()
{
    // Set before the application is called, so that a DestroyModeless reached from there returns
    // at once.
    m_destroying = true;
    // A window destroyed behind its handle's back (with its parent, say)
    // leaves the handle reset and the application's list.
    if (LcApplication *app = LfApp())
        LcApplicationFriend::DestroyDialog(app, this);
    // The buttons are children and go with the window.
    m_userButtons.clear();
}

void LcDialogWnd::MakeStandardButtons()
{
    if (!m_withButtons)
        return;
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::number(kStandardIds[i]));
        // Push buttons in a QDialog are auto-default, and Enter would press one of them; this
        // turns that off.
        button->setAutoDefault(false);
        // An empty geometry keeps the button out of sight until ArrangeToolBars gives it a place.
        button->setGeometry(0, 0, 0, 0);
        const unsigned id = kStandardIds[i];
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_standard[i] = button;
    }
}

QPushButton *LcDialogWnd::Button(unsigned id) const
{
    for (int i = 0; i < 4; ++i)
        if (kStandardIds[i] == id)
            return m_standard[i];
    for (const UserButton &user : m_userButtons)
        if (user.id == id)
            return user.button;
    return nullptr;
}

unsigned LcDialogWnd::OnInitDialog()
{
    LcResourceScope scope;
    // InitBase runs until it has succeeded once; a later OnInitDialog does not repeat it.
    if (!m_initialised && !LcFw::Failed(InitBase()))
        m_initialised = 1;
    if (m_withButtons) {
        for (int i = 0; i < 4; ++i) {
            std::string caption;
            LfGetNotifyResourceString(kFirstCaption + i, caption);
            m_standard[i]->setText(QString::fromStdString(caption));
        }
    }
    unsigned status = 0;
    if (!IsModeless()) {
        LcApplication *app = LfApp();
        // This branch works through m_owner, so a modal dialog needs one. An entity the owner
        // already has is kept.
        if (!m_owner->GetEntityRep()) {
            const QByteArray caption = m_title.toUtf8();
            m_owner->SetEntityRep(LfDialogEntity().CreateEntity(this, caption.constData()));
            // A missing entity is an error only when the entity class is registered; without the
            // class, none can be made.
            if (!m_owner->GetEntityRep() && LfDialogEntity().Class())
                status |= LcFw::kNoMemory;
        }
        status |= app ? app->AddDialog(m_owner) : LcFw::kNotReady;
        if (app && app->GetFont())
            LfSendGenMsgToWindow(this, LcFwId::LFM_SetFont, app->GetFont(), nullptr, nullptr, 0);
        status |= LFM_ModifyStyle(0, Style());
        setWindowTitle(m_title);
        if (status == 0) {
            // Widgets are added only when all steps so far returned exactly 0. A function set
            // through kModalWidgetFuncControl replaces the owner's AddModalWidgets, so it has to
            // be set before this point.
            status = m_modalWidgetFunc ? m_modalWidgetFunc(this) : m_owner->AddModalWidgets();
            if (status == 0 && (Style() & kStatusBarShown)) {
                LcStatusBar *bar = nullptr;
                LFM_StatusBar(1, &bar);
            }
        }
        // A failed setup returns before activation. ReDraw does nothing in an inactive dialog, so
        // no layout is made for it here.
        if (status != 0) {
            update();
            return status;
        }
    }
    LfSendGenMsgToWindow(this, LcFwId::LFM_SetActive, reinterpret_cast<void *>(1),
                         reinterpret_cast<void *>(1), nullptr, 0);
    ReDraw(1);
    update();
    return status;
}

int LcDialogWnd::DoModal()
{
    OnInitDialog();
    // accept and reject in OnCommand end this loop, giving QDialog::Accepted for OK and
    // QDialog::Rejected for Cancel.
    return exec();
}

void LcDialogWnd::NotifyDestroyDialog()
{
    if (LcHandler *handler = GetHandler())
        handler->OnDestroyDialog();
}

void LcDialogWnd::DestroyModeless()
{
    if (m_destroying)
        return;
    // Set before the handler is called, since a handler that closes the dialog again would
    // otherwise come back in here.
    m_destroying = true;
    OnPreDestroy();
    NotifyDestroyDialog();
    LcApplication *app = LfApp();
    LcDialogWindow *dialog = app ? app->DialogFromWinObject(this) : nullptr;
    // The application destroys the dialogs it knows. For the others the window is hidden and
    // deleted later, because this can run inside one of the window's own events, such as a close
    // or a button click.
    if (dialog && !LcFw::Failed(app->DestroyDialog(dialog)))
        return;
    hide();
    deleteLater();
}

void LcDialogWnd::OnPreDestroy()
{
    if (LcHandler *handler = GetHandler())
        handler->OnPreDestroyWindow();
}

unsigned LcDialogWnd::OnCommand(unsigned id)
{
    LcResourceScope scope;
    LcHandler *handler = GetHandler();
    if (!handler)
        return LcFw::kNotHandled;
    switch (id) {
    case kOk:
        // The handler hears of the command while the window still exists; only then does the
        // dialog close.
        handler->OnOK();
        if (IsModeless())
            DestroyModeless();
        else
            accept();
        return 0;
    case kCancel:
        handler->OnCancel();
        if (IsModeless())
            DestroyModeless();
        else
            reject();
        return 0;
    case kApply:
        return handler->OnApply();
    case kHelp:
        return handler->OnHelp();
    default:
        break;
    }
    // Ids of user buttons are looked up before the rest goes to the handler as a menu command. A
    // user button without a callback answers 0.
    for (const UserButton &user : m_userButtons)
        if (user.id == id)
            return user.callback ? user.callback(this) : 0;
    return handler->OnMenuPress(id);
}

void LcDialogWnd::PlaceButton(QPushButton *button, int x, int width, int y, int height)
{
    // A button wider than the limit is cut to it and centred in its slot: with 40 pixels too many,
    // it moves 20 to the right.
    if (width > kButtonMaxWidth) {
        x += (width - kButtonMaxWidth) / 2;
        width = kButtonMaxWidth;
    }
    button->setGeometry(x, y, width, height);
    button->show();
    button->update();
    if (void *font = Font())
        button->setFont(*static_cast<QFont *>(font));
}

unsigned LcDialogWnd::ArrangeToolBars(QRect &rect, int show)
{
    if (m_statusBar) {
        if (show)
            m_statusBar->show();
        // QRect::bottom is the last row inside, hence the + 1. With a client area of rows 0 to 199
        // the bar starts at 180, and the area left for the rest ends at 179.
        const QRect bar(rect.left(), rect.bottom() + 1 - kStatusBarHeight, rect.width(), kStatusBarHeight);
        m_statusBar->setGeometry(bar);
        std::vector<int> widths;
        for (const Pane &pane : StatusBarPanes(bar.width()))
            widths.push_back(pane.width);
        m_statusBar->SetPaneWidths(widths);
        rect.setBottom(bar.top() - 1);
    }
    // Cleared first, so that paintEvent fills no strip when there turn out to be no buttons.
    m_strip = QRect();
    if (!m_withButtons)
        return 0;
    std::vector<QPushButton *> buttons;
    for (const UserButton &user : m_userButtons)
        buttons.push_back(user.button);
    // User buttons come first in the row, then the standard ones whose bit is set. The others
    // shrink to nothing.
    for (int i = 0; i < 4; ++i)
        if (m_buttonConf & kStandardBits[i])
            buttons.push_back(m_standard[i]);
        else
            m_standard[i]->setGeometry(0, 0, 0, 0);
    if (buttons.empty())
        return 0;

    const int v = Metric(1, 3), h = Metric(0, 3);
    // Worked out once and then kept, so later changes of the vertical metric do not alter the row.
    if (m_rowHeight == 0)
        m_rowHeight = kButtonHeight + 2 * v;
    // Qt rectangles end on their last pixel; the row starts below the new
    // bottom.
    rect.setBottom(rect.bottom() - m_rowHeight);
    const int top = rect.bottom() + 1;
    m_strip = QRect(0, top, width(), m_rowHeight);

    const int count = static_cast<int>(buttons.size());
    const int span = width() - 8;
    const int y = top + v, height = m_rowHeight - 2 * v;
    int sum = 0;
    for (std::size_t i = 1; i < m_spacing.size(); ++i)
        sum += m_spacing[i] > 0 ? m_spacing[i] : 0;
    // m_spacing[0] is the length of the array, and a start and a width follow for each button. Two
    // buttons need five entries; with fewer, or with no positive value, the equal slots below are
    // used.
    const bool pairs = sum > 0 && static_cast<int>(m_spacing.size()) >= 1 + 2 * count;
    if (pairs) {
        // Each button's pair: its start and its width in units of the span.
        const double unit = static_cast<double>(span) / sum;
        for (int i = 0; i < count; ++i) {
            const int x = static_cast<int>(m_spacing[1 + 2 * i] * unit) + h + 2;
            const int w = static_cast<int>(m_spacing[2 + 2 * i] * unit) - 2 * h;
            PlaceButton(buttons[i], x, w, y, height);
        }
        return 0;
    }
    // A width of 408 with four buttons and h = 3 gives a span of 400 and slots of 100. The second
    // button then starts at 105 and is 94 wide, before PlaceButton applies its limit.
    int slot = span / count;
    int offset = 0;
    if ((m_buttonConf & (kNarrowLeft | kNarrowRight)) && slot > kButtonMaxWidth + 2 * h)
        slot = kButtonMaxWidth + 2 * h;
    // The free space goes to the left of the row, and this wins when both narrow bits are set. If
    // the slots were not narrowed, only the remainder of the division is left: width 411 with four
    // buttons gives 3.
    if (m_buttonConf & kNarrowRight)
        offset = width() - slot * count - 8;
    for (int i = 0; i < count; ++i)
        PlaceButton(buttons[i], offset + i * slot + h + 2, slot - 2 * h, y, height);
    return 0;
}

void LcDialogWnd::ReDraw(int erase)
{
    // Callers need not check the state: before activation, and after closeEvent has cleared it,
    // this does nothing.
    if (!GetWndMgr() || !IsActive())
        return;
    QRect client = rect();
    // Shrinks client in place, so it has to run before the manager lays out its widgets in what
    // remains.
    ArrangeToolBars(client, erase);
    GetWndMgr()->ReDraw(&client, erase);
    UpdateStatusBar();
    update();
}

QSize LcDialogWnd::sizeHint() const
{
    const QSize fitted = FittedSize();
    return fitted.isValid() ? fitted : QDialog::sizeHint();
}

QSize LcDialogWnd::FittedSize() const
{
    const QSize content = GetWndMgr() ? GetWndMgr()->PreferredSize() : QSize();
    // An invalid size tells sizeHint and LFM_SetActive that there is no content to fit.
    if (!content.isValid() || content.isEmpty())
        return QSize();
    QSize size = content;
    if (m_statusBar)
        size.rheight() += kStatusBarHeight;
    int buttons = m_withButtons ? static_cast<int>(m_userButtons.size()) : 0;
    for (int i = 0; m_withButtons && i < 4; ++i)
        buttons += (m_buttonConf & kStandardBits[i]) ? 1 : 0;
    if (buttons > 0) {
        const int h = Metric(0, 3), v = Metric(1, 3);
        size.rheight() += m_rowHeight ? m_rowHeight : kButtonHeight + 2 * v;
        // The mirror of the slot arithmetic in ArrangeToolBars: the 8 is taken off again there,
        // which leaves each button its full kButtonMaxWidth.
        size.setWidth(std::max(size.width(), buttons * (kButtonMaxWidth + 2 * h) + 8));
    }
    return size;
}

unsigned LcDialogWnd::LFM_SetActive(int active, int b)
{
    const unsigned result = LcBaseWnd::LFM_SetActive(active, b);
    if (active && IsModeless() && !m_fitted && isVisible()) {
        // Set even if no resize follows, so fitting is tried only once.
        m_fitted = true;
        const QSize wanted = FittedSize();
        // A size that differs from the first shown one was chosen by someone since, and is kept.
        if (size() == m_shownSize && wanted.isValid()) {
            QSize room = wanted;
            if (const QScreen *on = screen())
                room = room.boundedTo(on->availableGeometry().size());
            resize(room);
        }
    }
    return result;
}

void LcDialogWnd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first show counts; hiding and showing again must not move the mark that
    // LFM_SetActive compares with.
    if (!m_shownSize.isValid())
        m_shownSize = size();
}

void LcDialogWnd::UpdateStatusBar()
{
    if (IsActive() && m_statusBar)
        m_statusBar->ShowHandlerTexts(GetHandler());
}

unsigned LcDialogWnd::UserButtonControl(const LtUserButtonConf *conf)
{
    if (!conf)
        return LcFw::kFailed;
    if (conf->flags & 0x1) {
        auto *button =
            new (std::nothrow) QPushButton(QString::fromUtf8(conf->caption ? conf->caption : ""), this);
        if (!button)
            return LcFw::kNoMemory;
        // Ids are handed out upwards and not reused after a removal, so an id stays bound to its
        // own button.
        const unsigned id = m_nextUserButton++;
        button->setAutoDefault(false);
        button->setGeometry(0, 0, 0, 0);
        button->show();
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_userButtons.push_back({conf->flags, conf->callback, button, id});
        ReDraw(1);
        return 0;
    }
    if (conf->flags & 0x2) {
        for (auto it = m_userButtons.begin(); it != m_userButtons.end(); ++it) {
            // The callback identifies the button. Where two share one, the button added first
            // goes. The loop has to stop after erase, which invalidates the iterator.
            if (it->callback == conf->callback) {
                delete it->button;
                m_userButtons.erase(it);
                break;
            }
        }
        ReDraw(1);
    }
    return 0;
}

unsigned LcDialogWnd::SpacingControl(const int *array)
{
    m_spacing.clear();
    // The first element counts itself too: an array starting with 5 is copied as five ints. Null
    // or a first element below 1 clears the spacing and brings back equal slots.
    if (array && array[0] > 0)
        m_spacing.assign(array, array + array[0]);
    ReDraw(1);
    return 0;
}

unsigned LcDialogWnd::LFM_ModifyControl(unsigned id, void *value, int c)
{
    LcResourceScope scope;
    unsigned result = 0;
    switch (id) {
    case LcDialogWindow::kModalWidgetFuncControl:
        if (IsModeless())
            result = LcFw::kNothingToDo;
        else
            m_modalWidgetFunc = reinterpret_cast<unsigned (*)(void *)>(value);
        break;
    case LcDialogWindow::kButtonConfControl:
        // The configuration bits travel in the pointer value itself; nothing is dereferenced.
        m_buttonConf = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(value));
        ReDraw(1);
        break;
    case LcDialogWindow::kUserButtonControl:
        result = UserButtonControl(static_cast<const LtUserButtonConf *>(value));
        break;
    case LcDialogWindow::kButtonSpacingControl:
        result = SpacingControl(static_cast<const int *>(value));
        break;
    default:
        break;
    }
    // The base class sees each control code as well, and its status bits are joined with the ones
    // from here.
    return result | LcBaseWnd::LFM_ModifyControl(id, value, c);
}

unsigned LcDialogWnd::LFM_ModifyStyle(unsigned long long mask, unsigned long long value)
{
    LcResourceScope scope;
    // A bit in value is switched on, a bit only in mask is switched off, and a bit in neither
    // leaves the window flags as they are. OnInitDialog passes an empty mask, so it only switches
    // on.
    const unsigned long long touched = mask | value;
    Qt::WindowFlags flags = windowFlags();
    if (touched & LcDialogWindow::kResizing) {
        const bool on = (value & LcDialogWindow::kResizing) != 0;
        flags.setFlag(Qt::WindowMaximizeButtonHint, on);
        flags.setFlag(Qt::MSWindowsFixedSizeDialogHint, !on);
    }
    if (touched & LcDialogWindow::kNoMovement)
        m_movementDisabled = (value & LcDialogWindow::kNoMovement) ? 1 : 0;
    if (touched & LcDialogWindow::kTopMost)
        flags.setFlag(Qt::WindowStaysOnTopHint, (value & LcDialogWindow::kTopMost) != 0);
    if (flags != windowFlags()) {
        // New window flags hide a shown window: it is shown again.
        const bool shown = isVisible();
        setWindowFlags(flags);
        if (shown)
            show();
    }
    return LcBaseWnd::LFM_ModifyStyle(mask, value);
}

unsigned LcDialogWnd::LFM_SetFont(void *font)
{
    const unsigned result = LcBaseWnd::LFM_SetFont(font);
    // PlaceButton hands the font to the buttons, so they take the new one only through a fresh
    // layout.
    ReDraw(1);
    return result;
}

unsigned LcDialogWnd::LFM_StatusBar(int show, LcStatusBar **out)
{
    if (show && !m_statusBar) {
        m_statusBar = new LcStatusBar(150, GetStatusBarConfig(), this);
        m_statusBar->show();
        SetStyle(Style() | kStatusBarShown);
    } else if (!show && m_statusBar) {
        // m_statusBar has to read as null after this delete: the next show, the layout and the
        // answer in out all test or return it.
        delete m_statusBar.data();
        SetStyle(Style() & ~kStatusBarShown);
    }
    if (out)
        *out = m_statusBar.data();
    ReDraw(1);
    return 0;
}

void LcDialogWnd::childEvent(QChildEvent *e)
{
    QDialog::childEvent(e);
    // A removed child may already be partly destroyed, so it is passed on as a bare QObject.
    if (e->removed())
        ContainerChildRemoved(e->child());
}

bool LcDialogWnd::event(QEvent *e)
{
    if (e->type() == LcFwMessageEvent::MessageType()) {
        LcResourceScope scope;
        auto *message = static_cast<LcFwMessageEvent *>(e);
        // The result is stored in the event, so a sender has to deliver it synchronously and keep
        // it alive to read the answer.
        message->SetResult(LFM_MsgMapTranslate(message->Record(), message->Id()));
        return true;
    }
    // The prompt of a command under the mouse goes to the message pane.
    if (e->type() == QEvent::StatusTip && m_statusBar) {
        m_statusBar->SetPaneText(0, static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

void LcDialogWnd::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter painter(this);
    if (!m_strip.isEmpty())
        painter.fillRect(m_strip, palette().color(QPalette::Button));
    if (GetWndMgr())
        GetWndMgr()->RePaint(painter);
}

void LcDialogWnd::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    ReDraw(1);
    // The handler hears of sizes only while the dialog is active, unlike moves, which are reported
    // in either state.
    if (IsActive())
        if (LcHandler *handler = GetHandler())
            handler->OnWindowSize(this, width(), height());
}

void LcDialogWnd::moveEvent(QMoveEvent *e)
{
    QDialog::moveEvent(e);
    if (LcHandler *handler = GetHandler())
        handler->OnWindowMove(this, x(), y());
}

void LcDialogWnd::closeEvent(QCloseEvent *e)
{
    // Redraws stop once the dialog closes.
    ActiveSet(0);
    if (IsModeless()) {
        e->accept();
        DestroyModeless();
        return;
    }
    // A modal dialog leaves closing to QDialog, which rejects it and so ends exec.
    QDialog::closeEvent(e);
}

void LcDialogWnd::keyPressEvent(QKeyEvent *e)
{
    // Escape is the Cancel button, so the handler hears of it.
    if (e->key() == Qt::Key_Escape && m_withButtons && (m_buttonConf & kShowCancel)) {
        OnCommand(kCancel);
        return;
    }
    // Without a visible Cancel button, Escape gets QDialog's own treatment, a plain reject that
    // does not pass through OnCommand.
    QDialog::keyPressEvent(e);
}
