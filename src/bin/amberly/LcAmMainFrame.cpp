#include "LcAmMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <X11/XKBlib.h>

#include "LcAmApp.h"
#include "LcAmDoc.h"
#include "LcAmSavedViewsMenu.h"
#include "LcAmSplashWnd.h"
#include "LcAmText.h"
#include "LcAmView.h"
#include "LcAmWindowPlacement.h"
#include "window/LcOmWindow.h"

namespace
{

// Gives the keyboard to the view's drawing window inside frame, as a click
// in the view does, so that the navigation keys act at once after a
// toolbar command rather than after a click.
void GiveViewTheKeys(QWidget *frame)
{
    const QWindow *top = frame->windowHandle();
    if (!top)
        return;
    for (QWindow *w : QGuiApplication::allWindows())
        if (qobject_cast<LcOmWindow *>(w) && w->isVisible() && top->isAncestorOf(w)) {
            w->requestActivate();
            return;
        }
}

// A command's text as a tooltip shows it: the marks of its mnemonic go
// ("&&" stands for one "&").
QString WithoutMnemonics(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

// How often the toolbar's states and the lock panes are read afresh.
constexpr int kRefreshMs = 250;

// The toolbar, 0 for a separator.
constexpr int kToolbarIds[] = {57601, 0,     32782, 32774, 32775, 32778, 32779, 32785, 32780, 32783, 32784,
                               0,     32790, 0,     32791, 32792, 0,     33002, 33003, 33004, 33005, 0,
                               33000, 0,     32999, 33001, 32998, 0,     32786, 0,     57664};

struct Fallback
{
    int id;
    const char *text;
};

// Texts shown when the resource texts lack a command's.
constexpr Fallback kFallbacks[] = {
    {57601, "Open"},         {33006, "Open URL"},    {57665, "Exit"},
    {59392, "Toolbar"},      {59393, "Status Bar"},  {57664, "About"},
    {32782, "Walk"},         {32774, "Look around"}, {32775, "Zoom"},
    {32778, "Zoom box"},     {32779, "Pan"},         {32785, "Orbit"},
    {32780, "Examine"},      {32783, "Fly"},         {32784, "Turntable"},
    {32790, "View all"},     {32791, "Perspective"}, {32792, "Orthographic"},
    {33002, "Collision"},    {33003, "Gravity"},     {33004, "Auto-crouch"},
    {33005, "Third person"}, {33000, "Hyperlinks"},  {32999, "Stop"},
    {33001, "Pause"},        {32998, "Play"},        {32786, "Saved viewpoints"},
};

// The toolbar picture of a command: "amberly_toolbar_<id>.png" beside the
// program, as its texts are; none (the button shows its text) without one.
QIcon ToolbarIcon(int id)
{
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/amberly_toolbar_%1.png").arg(id);
    QPixmap pixmap;
    return pixmap.load(path, "PNG") ? QIcon(pixmap) : QIcon();
}

// The saved-viewpoints button: its arrow asks for the drop-down, the
// button itself runs the command.
class DropDownButton : public QToolButton
{
public:
    DropDownButton(QWidget *parent, std::function<void()> dropDown)
        : QToolButton(parent), m_drop(std::move(dropDown))
    {
        setPopupMode(QToolButton::MenuButtonPopup);
        // A menu of its own only makes the style draw the arrow.
        setMenu(new QMenu(this));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QRect arrow =
            style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
        if (event->button() == Qt::LeftButton && arrow.contains(event->position().toPoint())) {
            m_drop();
            return;
        }
        QToolButton::mousePressEvent(event);
    }

private:
    std::function<void()> m_drop;
};

} // namespace

LcAmMainFrame::LcAmMainFrame(LcAmDoc *doc) : m_doc(doc)
{
    setObjectName("LcAmMainFrame");
    m_menu_runner = [](QMenu *menu, const QPoint &at) { menu->exec(at); };
}

LcAmMainFrame::~LcAmMainFrame()
{
    LcAmSplashWnd::HideSplash();
    m_saved_views.clear();
}

QAction *LcAmMainFrame::AddCommand(int id, const QString &fallback)
{
    QAction *action = new QAction(this);
    action->setData(id);
    QString text = LoadAppText(nullptr, id, false);
    if (text.isEmpty())
        text = fallback;
    action->setText(text);
    action->setToolTip(WithoutMnemonics(text).left(kMaxTooltip));
    QString prompt = LoadAppText(nullptr, id, true);
    if (prompt.isEmpty())
        prompt = LoadAppText("Amberly_res_READY", 0, true);
    action->setStatusTip(prompt);
    action->setIcon(ToolbarIcon(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions[id] = action;
    return action;
}

void LcAmMainFrame::ShowProgress(int percent, const QString &message)
{
    if (percent < 0)
        statusBar()->showMessage(LoadAppText("Amberly_res_READY", 0, true));
    else
        statusBar()->showMessage(QStringLiteral("%1 (%2%)").arg(message).arg(percent));
    statusBar()->repaint();
}

QAction *LcAmMainFrame::GetAction(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool LcAmMainFrame::Create()
{
    resize(1024, 720);
    for (const Fallback &f : kFallbacks)
        AddCommand(f.id, QString::fromLatin1(f.text));
    for (QAction *a :
         {GetAction(32782),       GetAction(32774), GetAction(32775), GetAction(32778), GetAction(32779),
          GetAction(32785),       GetAction(32780), GetAction(32783), GetAction(32784), GetAction(32791),
          GetAction(32792),       GetAction(33002), GetAction(33003), GetAction(33004), GetAction(33005),
          GetAction(33000),       GetAction(32998), GetAction(32999), GetAction(33001), GetAction(kIdToolbar),
          GetAction(kIdStatusBar)})
        a->setCheckable(true);
    GetAction(LcAmApp::kIdFileOpen)->setShortcut(QKeySequence::Open);
    GetAction(LcAmApp::kIdExit)->setShortcut(QKeySequence::Quit);
    // New and print have no menu item: their keys alone reach them.
    for (auto [id, keys] : {std::pair{LcAmApp::kIdFileNew, QKeySequence(QKeySequence::New)},
                            std::pair{LcAmApp::kIdFilePrint, QKeySequence(QKeySequence::Print)}}) {
        QAction *a = new QAction(this);
        a->setShortcut(keys);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
        addAction(a);
        m_actions[id] = a;
    }

    // Menus.
    m_file_menu = menuBar()->addMenu(QString());
    m_file_menu->addAction(GetAction(LcAmApp::kIdFileOpen));
    m_file_menu->addAction(GetAction(LcAmApp::kIdOpenURL));
    m_file_menu->addSeparator();
    for (int i = 0; i < LcAmApp::kRecentFiles; ++i) {
        const int id = LcAmApp::kIdRecentFirst + i;
        QAction *a = m_file_menu->addAction(QString());
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_recent_actions.push_back(a);
        m_actions[id] = a;
    }
    m_file_menu->addSeparator();
    m_file_menu->addAction(GetAction(LcAmApp::kIdExit));
    m_view_menu = menuBar()->addMenu(QString());
    m_view_menu->addAction(GetAction(kIdToolbar));
    m_view_menu->addAction(GetAction(kIdStatusBar));
    m_help_menu = menuBar()->addMenu(QString());
    m_help_menu->addAction(GetAction(LcAmApp::kIdAbout));

    // The toolbar.
    m_toolbar = addToolBar(QString());
    m_toolbar->setObjectName("toolbar");
    m_toolbar->setIconSize(QSize(24, 24));
    for (int id : kToolbarIds) {
        if (id == 0)
            m_toolbar->addSeparator();
        else if (id == kIdSavedViews) {
            auto *button = new DropDownButton(m_toolbar, [this] { OnToolbarDropDown(kIdSavedViews); });
            button->setDefaultAction(GetAction(kIdSavedViews));
            button->setObjectName("savedviews");
            m_saved_button = button;
            m_toolbar->addWidget(button);
        } else
            m_toolbar->addAction(GetAction(id));
    }
    connect(m_toolbar, &QToolBar::actionTriggered, this, [this] { GiveViewTheKeys(this); });
    connect(m_saved_button, &QToolButton::triggered, this, [this] { GiveViewTheKeys(this); });
    GetAction(kIdToolbar)->setChecked(true);
    GetAction(kIdStatusBar)->setChecked(true);

    // The status bar and its lock panes.
    m_caps = new QLabel(QStringLiteral("CAP"), this);
    m_num = new QLabel(QStringLiteral("NUM"), this);
    m_scroll = new QLabel(QStringLiteral("SCRL"), this);
    for (QLabel *pane : {m_caps, m_num, m_scroll})
        statusBar()->addPermanentWidget(pane);
    statusBar()->showMessage(LoadAppText("Amberly_res_READY", 0, true));

    LocaliseMainMenu();
    UpdateRecentFiles();

    m_view = new LcAmView(m_doc, this);
    setCentralWidget(m_view);
    // The control's window is made at the view's size.
    if (layout())
        layout()->activate();
    if (!m_view->Create())
        return false;
    m_view->GetControl().m_on_progress = [this](int percent, const QString &message) {
        ShowProgress(percent, message);
    };
    // The bars show an opened document's modes at once, not at the next
    // refresh: the first picture of a document has its buttons right.
    auto viewsOwn = m_view->GetControl().m_on_file_open;
    m_view->GetControl().m_on_file_open = [this, viewsOwn] {
        if (viewsOwn)
            viewsOwn();
        UpdateCommandUI();
    };

    LcAmSplashWnd::ShowSplash(this);
    qApp->installEventFilter(this);
    // Centred on the screen until a saved placement says otherwise.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, &LcAmMainFrame::RefreshBars);
    refresh->start(kRefreshMs);
    UpdateTitle();
    // The view takes its size now, also while the frame stays hidden (an
    // automation start), so the control's window has the frame's shape.
    if (layout())
        layout()->activate();
    m_view->FitControl();
    return true;
}

void LcAmMainFrame::LocaliseMainMenu()
{
    auto set = [](QMenu *menu, const char *key, const char *fallback) {
        QString text = LoadAppText(key, 0, false);
        menu->setTitle(text.isEmpty() ? QString::fromLatin1(fallback) : text);
    };
    set(m_file_menu, "Amberly_res_FILE_MENU", "&File");
    set(m_view_menu, "Amberly_res_VIEW_MENU", "&View");
    set(m_help_menu, "Amberly_res_HELP_MENU", "&Help");
}

void LcAmMainFrame::UpdateRecentFiles()
{
    const QStringList recent = LcAmApp::Instance() ? LcAmApp::Instance()->GetRecentFiles() : QStringList();
    for (int i = 0; i < static_cast<int>(m_recent_actions.size()); ++i) {
        QAction *a = m_recent_actions[i];
        if (i < recent.size()) {
            a->setText(QString("&%1 %2").arg(i + 1).arg(recent[i]));
            a->setEnabled(true);
            a->setVisible(true);
        } else if (i == 0 && recent.isEmpty()) {
            // The placeholder of an empty list.
            QString text = LoadAppText("Amberly_res_FILE_MRU_FILE1", 0, false);
            a->setText(text.isEmpty() ? QStringLiteral("Recent File") : text);
            a->setEnabled(false);
            a->setVisible(true);
        } else
            a->setVisible(false);
    }
}

void LcAmMainFrame::UpdateTitle()
{
    const QString app = QStringLiteral("Tarnwick Amberly SR");
    QString doc = m_doc ? m_doc->GetTitle() : QString();
    // A model shown with geometry it could not bring in says so.
    if (!doc.isEmpty() && m_view && m_view->IsShownIncomplete())
        doc += QStringLiteral(" (incomplete)");
    setWindowTitle(doc.isEmpty() ? app : doc + QStringLiteral(" - ") + app);
}

void LcAmMainFrame::OnCommand(int id)
{
    if (id == kIdToolbar) {
        m_toolbar->setVisible(!m_toolbar->isVisible());
        return;
    }
    if (id == kIdStatusBar) {
        statusBar()->setVisible(!statusBar()->isVisible());
        return;
    }
    if (id == kIdSavedViews) {
        ApplySavedView(LcAmSavedViewsMenu::kFirstId);
        return;
    }
    if (id >= LcAmSavedViewsMenu::kFirstId && id <= LcAmSavedViewsMenu::kMoreId) {
        if (id != LcAmSavedViewsMenu::kMoreId)
            ApplySavedView(id);
        return;
    }
    if (m_view && m_view->OnCommand(id)) {
        UpdateCommandUI();
        return;
    }
    if (LcAmApp::Instance())
        LcAmApp::Instance()->OnCommand(id);
}

void LcAmMainFrame::UpdateCommandUI()
{
    if (!m_view)
        return;
    for (auto &[id, action] : m_actions) {
        bool enabled = true, checked = false;
        if (!m_view->OnUpdateCommand(id, &enabled, &checked))
            continue;
        action->setEnabled(enabled);
        if (action->isCheckable())
            action->setChecked(checked);
    }
    GetAction(kIdToolbar)->setChecked(m_toolbar->isVisible());
    GetAction(kIdStatusBar)->setChecked(statusBar()->isVisible());
}

void LcAmMainFrame::RefreshBars()
{
    UpdateCommandUI();
    UpdateLockPanes();
}

void LcAmMainFrame::showEvent(QShowEvent *event)
{
    // The window's first picture already shows the commands' states and the
    // lock keys, rather than the defaults until the first refresh.
    RefreshBars();
    QMainWindow::showEvent(event);
}

void LcAmMainFrame::UpdateLockPanes()
{
    unsigned state = 0;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->display())
        XkbGetIndicatorState(x11->display(), XkbUseCoreKbd, &state);
    // Indicators 0, 1 and 2 of the core keyboard: caps, num and scroll lock.
    m_caps->setEnabled(state & 1);
    m_num->setEnabled(state & 2);
    m_scroll->setEnabled(state & 4);
}

void LcAmMainFrame::OnToolbarDropDown(int button)
{
    if (button != kIdSavedViews && button != -1)
        return;
    LcAmDispatch state = m_view ? m_view->GetControl().GetState() : LcAmDispatch();
    if (!state)
        return;
    QMenu menu(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool built = LcAmSavedViewsMenu::Build(state, &menu, &m_saved_views);
    QApplication::restoreOverrideCursor();
    if (!built || m_saved_views.empty() || button == -1)
        return;
    QAction *chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction *a) { chosen = a; });
    const QPoint at = m_saved_button->mapToGlobal(m_saved_button->rect().bottomLeft());
    m_menu_runner(&menu, at);
    // The choice is handled once the menu is gone.
    if (chosen) {
        const int id = chosen->data().toInt();
        QTimer::singleShot(0, this, [this, id] { OnCommand(id); });
    }
}

void LcAmMainFrame::ApplySavedView(int id)
{
    if (id == LcAmSavedViewsMenu::kFirstId)
        OnToolbarDropDown(-1);
    const int index = id - LcAmSavedViewsMenu::kFirstId;
    if (index < 0 || index >= static_cast<int>(m_saved_views.size()) || !m_view)
        return;
    LcAmControl &control = m_view->GetControl();
    LcAmDispatch state = control.GetState();
    if (!state)
        return;
    const LcAmDispatch entry = m_saved_views[index];
    std::string kind;
    if (!entry.GetText("ObjectName", &kind))
        return;
    if (kind == "tkOpView") {
        control.AnimationCommand(LcAmView::kCmdStop);
        control.AnimationCommand(LcAmView::kCmdRewind);
        if (m_doc)
            m_doc->m_animation_current = false;
        state.Call("ApplyView", {LcAmObjectVariant(entry.Get())});
    } else if (kind == "tkOpAnimView") {
        if (m_doc)
            m_doc->m_animation_current = true;
        control.AnimationCommand(LcAmView::kCmdStop);
        control.AnimationCommand(LcAmView::kCmdRewind);
        state.PutObject("CurrentAnimation", entry.Get());
    }
    UpdateCommandUI();
}

bool LcAmMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (LcAmSplashWnd::SplashFilterMessage(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void LcAmMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void LcAmMainFrame::dropEvent(QDropEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            if (LcAmApp::Instance())
                LcAmApp::Instance()->OpenDocumentFile(url.toLocalFile());
            return;
        }
}

void LcAmMainFrame::closeEvent(QCloseEvent *event)
{
    if (!m_placement_saved) {
        m_placement_saved = true;
        SaveWindowPlacement(this);
    }
    m_saved_views.clear();
    QMainWindow::closeEvent(event);
}
