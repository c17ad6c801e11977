// The desktop application's main frame: its creation, with its bars made in
// their fixed order and docked in the default arrangement, and the command
// chain through them.
#include "frame/LcOmFrame.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <chrono>

#include "anim/LcOmAnimBar.h"
#include "attr/LcOmAttributeDialog.h"
#include "bars/CSizingControlBarG.h"
#include "collab/LcOmCollabBar.h"
#include "comments/LcOmFindBar.h"
#include "comments/LcOmMessageBoard.h"
#include "doc/LcOmDoc.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "find/LcOmFindObject.h"
#include "frame/LcOmFrameStatusBar.h"
#include "frame/LcOmFrameURLStatusCB.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "measure/LcOmMeasureBar.h"
#include "plugin/LcOmGUIPlugin.h"
#include "redline/LcOmRedlineBar.h"
#include "section/LcOmSectionBar.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "text/LcOmDesktopResourceModule.h"
#include "thumbnail/LcOmThumbnailCtrlBar.h"
#include "tilt/LcOmTiltBar.h"
#include "toolbar/LcOmEmbeddedToolBar.h"
#include "toolbar/LcOmToolBar.h"
#include "view/LcOmView.h"
#include "viewer/LcOmViewer.h"
#include "viewpoints/LcOmVPDialogBar.h"

namespace
{

LcUComponent &FrameComponent()
{
    static LcUComponent component;
    return component;
}

// The selection sets bar as a link of the command chain: its commands, and
// the state of those it has an answer for.
class SetsBarCommands : public LcOmCmdHandler
{
public:
    explicit SetsBarCommands(LcOmSelectionSetBar *bar) : m_bar(bar) {}
    int OnCmdMsg(unsigned id) override { return m_bar->OnCommand(id); }
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override
    {
        const int enabled = m_bar->OnUpdateCommand(cmdUI->GetID());
        if (enabled < 0)
            return 0;
        cmdUI->Enable(enabled != 0);
        return 1;
    }

private:
    LcOmSelectionSetBar *m_bar;
};

std::uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

LcOmFrame::LcOmFrame(LcOmDoc *document, const LcOmDesktopResourceModule *module, QWidget *parent)
    : QMainWindow(parent), m_document(document), m_module(module), m_clock(SteadyMilliseconds)
{
    setObjectName(QStringLiteral("LcOmFrame"));
    // The first size, each side limited to the screen's.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->geometry().size() : QSize(kInitialWidth, kInitialHeight);
    resize(std::min(kInitialWidth, available.width()), std::min(kInitialHeight, available.height()));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AllowTabbedDocks);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            OnActivateApp(state == Qt::ApplicationActive ? 1 : 0);
        });
}

void LcOmFrame::OnActivateApp(int active)
{
    LcOmViewer::SetActiveApp(active ? 1 : 0);
}

LcOmFrame::~LcOmFrame()
{
    if (LcOpState *state = GetState())
        if (state->GetFileURL())
            state->GetFileURL()->SetStatusCB(nullptr);
    m_router.SetChain({});
}

QString LcOmFrame::GetRegistryClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

LcOpState *LcOmFrame::GetState() const
{
    return m_document ? m_document->GetState() : nullptr;
}

int LcOmFrame::Initialise()
{
    if (FrameComponent().Initialise("LcOmFrame", "src/lib/zugui/LcOmFrame")) {
        LcOmViewer::Initialise();
        LcOmSelectionSetBar::Initialise();
        LcOmMeasureBar::Initialise();
        LcOmCollabBar::Initialise();
        LcOmTiltBar::Initialise();
    }
    return FrameComponent().IsInitialised();
}

int LcOmFrame::Terminate()
{
    if (FrameComponent().Terminate()) {
        LcOmSelectionSetBar::Terminate();
        LcOmMeasureBar::Terminate();
        LcOmCollabBar::Terminate();
        LcOmTiltBar::Terminate();
        LcOmViewer::Terminate();
    }
    return FrameComponent().IsInitialised();
}

int LcOmFrame::IsInitialised()
{
    return FrameComponent().IsInitialised();
}

LcUComponent *LcOmFrame::GetComponent()
{
    return &FrameComponent();
}

QWidget *LcOmFrame::CreateView()
{
    auto *view = new LcOmView(m_document, this);
    if (view->OnCreate() != 0) {
        delete view;
        return nullptr;
    }
    return view;
}

LcOmView *LcOmFrame::GetActiveOmView() const
{
    return dynamic_cast<LcOmView *>(m_view);
}

LcOmDoc *LcOmFrame::GetActiveDocument()
{
    LcOmView *view = GetActiveOmView();
    return view ? view->GetDocument() : nullptr;
}

QWidget *LcOmFrame::GetMenuRoot()
{
    return menuWidget();
}

void LcOmFrame::Warn(const char *text) const
{
    LcUError::Post(1, nullptr, 0, nullptr, "%s", text);
}

int LcOmFrame::CreateToolBar(Bar bar, unsigned resourceId, unsigned titleId, const char *failure)
{
    auto *toolBar = new LcOmToolBar(m_module, this);
    if (!toolBar->Create(this, resourceId, kBars[bar].controlId, titleId)) {
        delete toolBar;
        Warn(failure);
        return 0;
    }
    if (bar == eBAR_STYLE)
        toolBar->RemoveButton(kCmdRenderPreview);
    toolBar->Init();
    if (bar == eBAR_NAVIGATOR) {
        toolBar->RemoveButton(kCmdStraighten);
        toolBar->RemoveButton(kCmdSetUp);
    }
    toolBar->SetDefault();
    toolBar->SetCustomizeHook([this](LcOmToolBar *changed) {
        changed->Validate();
        BindActions(changed);
        UpdateCmdUI();
    });
    m_bars[bar] = toolBar;
    return 1;
}

int LcOmFrame::Create()
{
    LcUError::Log("LcOmFrame::OnCreate\n");
    // The view first, so the bars find the viewer.
    m_view = CreateView();
    if (!m_view) {
        Warn("LcOmFrame::OnCreate BaseOnCreate Failed");
        return -1;
    }
    setCentralWidget(m_view);
    LcOmView *view = GetActiveOmView();
    if (!view) {
        Warn("LcOmFrame::OnCreate NoView");
        return -1;
    }
    LcOpState *state = view->GetDocument() ? view->GetDocument()->GetState() : nullptr;
    if (!state) {
        Warn("LcOmFrame::OnCreate NoDocument");
        return -1;
    }

    m_plugin_bars.LoadFromPlugins();

    // A saved placement is applied with the window hidden; the host shows
    // it with the saved show command.
    m_has_placement = ReadPlacement(&m_placement) != 0;
    if (m_has_placement) {
        const int width = m_placement.right - m_placement.left;
        const int height = m_placement.bottom - m_placement.top;
        if (width > 0 && height > 0)
            setGeometry(QRect(m_placement.left, m_placement.top, width, height));
    }

    if (const unsigned standard = CreateStandardBar())
        if (!CreateToolBar(eBAR_STANDARD, standard, kStandardTitle, "LcOmFrame::OnCreate NoStandardToolBar"))
            return -1;
    if (!CreateToolBar(eBAR_MODE, kModeToolBar, kModeTitle, "LcOmFrame::OnCreate NoModeToolBar") ||
        !CreateToolBar(eBAR_STYLE, kStyleToolBar, kStyleTitle, "LcOmFrame::OnCreate NoStyleToolBar") ||
        !CreateToolBar(eBAR_NAVIGATOR, kNavToolBar, kNavTitle, "LcOmFrame::OnCreate NoNavToolBar") ||
        !CreateToolBar(eBAR_CONTROL, kCtrlToolBar, kCtrlTitle, "LcOmFrame::OnCreate NoCtrlToolBar"))
        return -1;

    // The dockable bars: the saved viewpoints bar, sized, with a gripper
    // and a caption, bound to the state.
    auto *viewpoints = new LcOmVPDialogBar(this);
    viewpoints->SetSite(this);
    QString title = LcOmDesktopResourceModule::FindText(m_module, kViewpointsTitle);
    if (title.isEmpty())
        title = QStringLiteral("Viewpoints");
    if (viewpoints->Create(title.toUtf8().constData(), this, QSize(kViewpointsWidth, kViewpointsHeight), 1, 1,
                           kBars[eBAR_VIEWPOINTS].controlId, 0) &&
        viewpoints->Init(state)) {
        m_bars[eBAR_VIEWPOINTS] = viewpoints;
    } else {
        delete viewpoints;
        Warn("LcOmFrame::OnCreate NoViewpointsBar");
        return -1;
    }
    if (!CreateSelectionBars(state))
        return -1;

    // The find-items bar: hidden, floating near the top left of the screen
    // until the user places it.
    {
        constexpr QPoint kFindObjectFloatAt(120, 120);
        auto *findObject = new LcOmFindObject(this);
        if (!findObject->Create(this, LcOmFindObject::kTemplate, 1, 1, 0,
                                kBars[eBAR_FIND_OBJECT].controlId)) {
            delete findObject;
            Warn("LcOmFrame::OnCreate NoFindObjectBar");
            return -1;
        }
        findObject->Init(state);
        findObject->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea |
                                    Qt::BottomDockWidgetArea);
        addDockWidget(Qt::BottomDockWidgetArea, findObject);
        findObject->setFloating(true);
        findObject->move(kFindObjectFloatAt);
        findObject->hide();
        m_bars[eBAR_FIND_OBJECT] = findObject;
    }

    // The collaboration bar: its buttons also when the conferencing module
    // is missing (the commands are greyed out then).
    {
        auto *collab = new LcOmCollabBar(m_module, this);
        if (!collab->Create(this, state, 0, kBars[eBAR_COLLAB].controlId)) {
            delete collab;
            Warn("LcOmFrame::OnCreate NoCollabBar");
            return -1;
        }
        m_bars[eBAR_COLLAB] = collab;
    }

    // The attribute bar: docked on the right above the viewpoints bar
    // (DockDefault), shown, so the selected item's properties are in sight
    // from the start.
    {
        auto *attributes = new LcOmAttributeDialog();
        attributes->SetResourceModule(m_module);
        QString attributesTitle =
            LcOmDesktopResourceModule::FindText(m_module, LcOmAttributeDialog::kStringTitle);
        if (attributesTitle.isEmpty())
            attributesTitle = QStringLiteral("Attributes");
        const QSize docked = LcOmAttributeDialog::ReadSize(
            LcOmAttributeDialog::kStringDockWidth, LcOmAttributeDialog::kStringDockHeight, QSize(300, 200));
        if (!attributes->Create(attributesTitle.toUtf8().constData(), this, docked, 1, 1,
                                kBars[eBAR_ATTRIBUTE].controlId, 0) ||
            attributes->Init(state) != 1) {
            delete attributes;
            Warn("LcOmFrame::OnCreate NoAttributeBar");
            return -1;
        }
        attributes->m_szFloat = LcOmAttributeDialog::ReadSize(
            LcOmAttributeDialog::kStringFloatWidth, LcOmAttributeDialog::kStringFloatHeight, docked);
        m_bars[eBAR_ATTRIBUTE] = attributes;
    }

    // The find-comments bar: docked below the view, hidden until the user
    // shows it.
    {
        auto *findComments = new LcOmFindBar(this);
        if (!findComments->Create(this, LcOmFindBar::kTemplate, 1, 1, 0, kBars[eBAR_FIND].controlId) ||
            !findComments->Init(state)) {
            delete findComments;
            Warn("LcOmFrame::OnCreate NoFindCommentsBar");
            return -1;
        }
        findComments->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea |
                                      Qt::BottomDockWidgetArea);
        addDockWidget(Qt::BottomDockWidgetArea, findComments);
        findComments->hide();
        m_bars[eBAR_FIND] = findComments;
    }

    // The comments board: docked below the view, shown.
    {
        auto *board = new LcOmMessageBoard(this);
        board->SetSite(this);
        if (!board->Create(this, LcOmMessageBoard::kTemplate, 1, 1, 0, kBars[eBAR_MESSAGE].controlId) ||
            !board->Init(state)) {
            delete board;
            Warn("LcOmFrame::OnCreate NoMessageBoard");
            return -1;
        }
        board->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
        addDockWidget(Qt::BottomDockWidgetArea, board);
        m_bars[eBAR_MESSAGE] = board;
    }
    if (!CreateRedlineMeasureBars(state))
        return -1;
    // The tilt bar: on the right, below the navigator toolbar.
    {
        auto *tilt = new LcOmTiltBar();
        if (!tilt->Create(this, LcOmTiltBar::kTemplate, 0, kBars[eBAR_TILT].controlId)) {
            delete tilt;
            Warn("LcOmFrame::OnCreate NoTiltBar");
            return -1;
        }
        tilt->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::RightDockWidgetArea, tilt);
        m_bars[eBAR_TILT] = tilt;
    }

    if (!CreateStatusBar()) {
        Warn("LcOmFrame::OnCreate NoStatusBar");
        return -1;
    }
    // A plug-in bar that fails is left out; the others are made.
    m_plugin_bars.Create(this, state);
    DockDefault();
    // The section bar, in the control toolbar's row.
    {
        auto *section = new LcOmSectionBar(this);
        if (!section->Create(this, state, kBars[eBAR_SECTION].controlId)) {
            delete section;
            Warn("LcOmFrame::OnCreate NoSectionBar");
            return -1;
        }
        addToolBar(Qt::TopToolBarArea, section);
        m_bars[eBAR_SECTION] = section;
    }
    // The animation toolbar opens a row of its own at the top, so that its
    // slider, time and list stay in sight beside the control row.
    {
        auto *anim = new LcOmAnimBar(this);
        if (!anim->Create(this, state, kBars[eBAR_ANIM].controlId)) {
            delete anim;
            Warn("LcOmFrame::OnCreate NoAnimBar");
            return -1;
        }
        addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, anim);
        m_bars[eBAR_ANIM] = anim;
    }
    // The plan and section overviews, on the left below the selection tree;
    // the section overview hidden until the user shows it.
    for (Bar bar : {eBAR_PLAN_THUMBS, eBAR_SECTION_THUMBS}) {
        auto *thumbs = new LcOmThumbnailCtrlBar(bar == eBAR_PLAN_THUMBS ? LcOmThumbnailCtrlBar::ePLAN
                                                                        : LcOmThumbnailCtrlBar::eSECTION);
        if (!thumbs->Create(this, kBars[bar].controlId)) {
            delete thumbs;
            Warn("LcOmFrame::OnCreate NoThumbnailBar");
            return -1;
        }
        thumbs->SetState(state);
        thumbs->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::LeftDockWidgetArea, thumbs, Qt::Vertical);
        if (bar == eBAR_SECTION_THUMBS)
            thumbs->hide();
        m_bars[bar] = thumbs;
    }
    m_plugin_bars.InitLayout(this);

    LcUError::Log("LcOmFrame::OnCreate LoadLayout\n");
    LoadLayout();

    LcUError::Log("LcOmFrame::OnCreate StartWatcherPlugins\n");
    LcOmWatcherPlugin::StartAll(state);

    if (LcUFileURL *url = state->GetFileURL()) {
        if (!m_url_status)
            m_url_status = std::make_unique<LcOmFrameURLStatusCB>();
        url->SetStatusCB(m_url_status.get());
    }

    SetupChain();
    BindActions(this);
    LcUError::Log("LcOmFrame::OnCreate Leave\n");
    return 0;
}

int LcOmFrame::CreateRedlineMeasureBars(LcOpState *state)
{
    // The measure bar: docked on the right, hidden until the user shows it.
    auto *measure = new LcOmMeasureBar(m_module);
    if (!measure->Create(this, LcOmMeasureBar::kTemplate, 1, 1, 0, kBars[eBAR_MEASURE].controlId) ||
        !measure->Init(LcOmWin32KernelEx::FromState(state))) {
        delete measure;
        Warn("LcOmFrame::OnCreate NoMeasureBar");
        return 0;
    }
    measure->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, measure);
    measure->hide();
    m_bars[eBAR_MEASURE] = measure;

    // The redline bar below it, hidden, with redlining off until shown.
    auto *redline = new LcOmRedlineBar(m_module);
    if (!redline->Create(this, LcOmRedlineBar::kTemplate, 1, 1, 0, kBars[eBAR_REDLINE].controlId) ||
        !redline->Init(state)) {
        delete redline;
        Warn("LcOmFrame::OnCreate NoRedlineBar");
        return 0;
    }
    redline->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, redline);
    redline->DelayShow(0);
    m_bars[eBAR_REDLINE] = redline;
    return 1;
}

int LcOmFrame::CreateSelectionBars(LcOpState *state)
{
    // The selection tree bar: the model's trees, bound to the state; its
    // trees send their context commands and Delete through the frame.
    auto *tree = new LcOmSelectionTreeBar();
    tree->SetSite(this);
    QString title = LcOmDesktopResourceModule::FindText(m_module, kTreeTitle);
    if (title.isEmpty())
        title = QStringLiteral("Selection Tree");
    if (!tree->Create(title.toUtf8().constData(), this,
                      QSize(LcOmSelectionTreeBar::kDefaultWidth, LcOmSelectionTreeBar::kDefaultHeight), 1, 1,
                      kBars[eBAR_TREE].controlId, 0)) {
        delete tree;
        Warn("LcOmFrame::OnCreate NoTreeBar");
        return 0;
    }
    tree->SetState(state);
    m_bars[eBAR_TREE] = tree;
    // The trees update only while the bar shows; its visibility changes as
    // the user closes, shows or tabs it.
    connect(tree, &QDockWidget::visibilityChanged, tree, [tree] { tree->OnUpdateCmdUI(nullptr, 0); });

    // The selection sets bar, hidden until the user shows it; the comment
    // commands of its menu go to the frame.
    auto *sets = new LcOmSelectionSetBar();
    sets->SetSite(this);
    title = LcOmDesktopResourceModule::FindText(m_module, kSetsTitle);
    if (title.isEmpty())
        title = QStringLiteral("Selection Sets");
    if (!sets->Create(title.toUtf8().constData(), this, QSize(kViewpointsWidth, kViewpointsHeight), 1, 1,
                      kBars[eBAR_SETS].controlId, 0) ||
        !sets->Init(state)) {
        delete sets;
        Warn("LcOmFrame::OnCreate NoSelectionSetsBar");
        return 0;
    }
    m_bars[eBAR_SETS] = sets;
    m_sets_commands = std::make_unique<SetsBarCommands>(sets);
    return 1;
}

void LcOmFrame::DockDefault()
{
    // Top: the standard toolbar (when there is one), then the mode and style
    // toolbars in a row; right: the navigator toolbar.
    for (Bar bar : {eBAR_STANDARD, eBAR_MODE, eBAR_STYLE})
        if (auto *toolBar = qobject_cast<QToolBar *>(m_bars[bar]))
            addToolBar(Qt::TopToolBarArea, toolBar);
    // The control toolbar opens a row of its own, where the section and
    // collaboration bars join it.
    if (auto *toolBar = qobject_cast<QToolBar *>(m_bars[eBAR_CONTROL])) {
        addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, toolBar);
    }
    if (auto *toolBar = qobject_cast<QToolBar *>(m_bars[eBAR_COLLAB]))
        addToolBar(Qt::TopToolBarArea, toolBar);
    if (auto *toolBar = qobject_cast<QToolBar *>(m_bars[eBAR_NAVIGATOR]))
        addToolBar(Qt::RightToolBarArea, toolBar);
    // The dockable bars: left and right as their rows say. On the right the
    // attribute bar stands above the viewpoints bar in one column, and the
    // tilt bar, as narrow as its slider, in a column of its own at the
    // outer side, next to the navigator toolbar: sharing the column, its
    // slider's height left the other two bars a line each at the first
    // size. The column is split across first, so that the split of the
    // attribute bar's place along the column leaves the tilt bar whole.
    auto *viewpoints = qobject_cast<QDockWidget *>(m_bars[eBAR_VIEWPOINTS]);
    auto *attributes = qobject_cast<QDockWidget *>(m_bars[eBAR_ATTRIBUTE]);
    auto *tilt = qobject_cast<QDockWidget *>(m_bars[eBAR_TILT]);
    if (viewpoints) {
        viewpoints->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::RightDockWidgetArea, viewpoints);
    }
    if (attributes) {
        attributes->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea |
                                    Qt::BottomDockWidgetArea);
        addDockWidget(Qt::RightDockWidgetArea, attributes, Qt::Vertical);
    }
    QDockWidget *top = attributes ? attributes : viewpoints;
    if (top && tilt && top != tilt)
        splitDockWidget(top, tilt, Qt::Horizontal);
    if (attributes && viewpoints)
        splitDockWidget(attributes, viewpoints, Qt::Vertical);
    // The tilt bar's column takes the bar's own docked width (while the bars
    // were placed, the area was taken for one column as wide as its widest).
    if (auto *sizing = dynamic_cast<CSizingControlBarG *>(tilt))
        resizeDocks({tilt}, {sizing->CalcDynamicLayout(-1, CSizingControlBarG::kLayoutVertDock).width()},
                    Qt::Horizontal);
    // Left: the selection tree bar, the selection sets bar below it
    // (hidden).
    if (auto *dock = qobject_cast<QDockWidget *>(m_bars[eBAR_TREE])) {
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    if (auto *dock = qobject_cast<QDockWidget *>(m_bars[eBAR_SETS])) {
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::LeftDockWidgetArea, dock, Qt::Vertical);
        dock->hide();
    }
}

void LcOmFrame::SetupChain()
{
    std::vector<LcOmCmdHandler *> chain;
    // The bars in the frame's order, then the plug-in bars, the view, the
    // frame itself.
    for (Bar bar : {eBAR_SECTION, eBAR_VIEWPOINTS, eBAR_MESSAGE, eBAR_FIND, eBAR_SETS, eBAR_REDLINE,
                    eBAR_MEASURE, eBAR_FIND_OBJECT, eBAR_ATTRIBUTE, eBAR_PLAN_THUMBS, eBAR_SECTION_THUMBS})
        if (bar == eBAR_SETS && m_sets_commands)
            chain.push_back(m_sets_commands.get());
        else if (auto *handler = dynamic_cast<LcOmCmdHandler *>(m_bars[bar]))
            chain.push_back(handler);
    chain.push_back(&m_plugin_bars);
    if (auto *handler = dynamic_cast<LcOmCmdHandler *>(m_view))
        chain.push_back(handler);
    chain.push_back(this);
    m_router.SetChain(std::move(chain));
}

void LcOmFrame::BindActions(QWidget *widget)
{
    if (!widget)
        return;
    const QList<QAction *> actions = widget->findChildren<QAction *>();
    for (QAction *action : actions) {
        // A bar's embedded toolbar sets its own buttons (LcOmCmdHandler::OnIdleUpdate).
        if (dynamic_cast<LcOmEmbeddedToolBar *>(action->parent()))
            continue;
        bool ok = false;
        const unsigned id = action->data().toUInt(&ok);
        if (ok && id != 0 && !action->menu() && !action->isSeparator())
            m_router.AddAction(id, action);
    }
    // A menu shows the commands' states as they are when it opens, not as
    // the last idle pass left them: an item that a moment ago could not run
    // (Drive right after joining) must take its key at once.
    const QList<QMenu *> menus = widget->findChildren<QMenu *>();
    for (QMenu *menu : menus) {
        if (menu->property("tkUpdatesOnShow").toBool())
            continue;
        menu->setProperty("tkUpdatesOnShow", true);
        QObject::connect(menu, &QMenu::aboutToShow, this, [this] { m_router.UpdateAll(); });
    }
}

void LcOmFrame::UpdateCmdUI()
{
    if (isVisible())
        m_router.UpdateAll();
}
