// The desktop application's main frame: its bars in their fixed order, the
// saved layout and placement, its own commands and its status panes.
#include "frame/LcOmFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <map>

#include "anim/LcOmAnimBar.h"
#include "app/LcOmApp.h"
#include "bars/LcOmResizableControlBar.h"
#include "attrdlg/LcOmEditLinkDialog.h"
#include "collab/LcOmCollabBar.h"
#include "comments/LcOmFindBar.h"
#include "app/LcOmMessageBox.h"
#include "comments/LcOmMessageBoard.h"
#include "doc/LcOmDoc.h"
#include "doc/LcOmEditHyperlinks.h"
#include "error/LcUError.h"
#include "export/LcOmAnimationExportPlugin.h"
#include "export/LcOmImageExportPlugin.h"
#include "find/LcOmFindObject.h"
#include "fileurl/LcUFileURL.h"
#include "frame/LcOmFrameStatusBar.h"
#include "frame/LcOmOperationProgress.h"
#include "frame/LcOmFrameURLStatusCB.h"
#include "hyperlink/LcOaURLDef.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "memory/LcUMemory.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "paging/LcUPage.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugindb/LcOpDB.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"
#include "section/LcOmSectionBar.h"
#include "attr/LcOmAttributeDialog.h"
#include "measure/LcOmMeasureBar.h"
#include "redline/LcOmRedlineBar.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "toolbar/LcOmEmbeddedToolBar.h"
#include "thumbnail/LcOmThumbnailCtrlBar.h"
#include "tilt/LcOmTiltBar.h"
#include "selection/LcOpSelection.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "standard/LcOpSelectionElement.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpTooltipTool.h"
#include "toolbar/LcOmToolBar.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "window/LcOmWindow.h"
#include "viewer/LcOmViewer.h"
#include "viewpoints/LcOmVPDialog.h"
#include "viewpoints/LcOmVPDialogBar.h"
#include "error/LcUComponent.h"

const LcOmFrame::BarEntry LcOmFrame::kBars[eBAR_COUNT] = {
    {eBAR_STANDARD, 59392, "Standard Toolbar", 43118},
    {eBAR_STATUS, 59393, nullptr, 0},
    {eBAR_NAVIGATOR, 59404, "Navigator Toolbar", 43080},
    {eBAR_MODE, 59402, "Mode Toolbar", 43084},
    {eBAR_STYLE, 59403, "Style Toolbar", 43082},
    {eBAR_ANIM, 59410, "Animation Toolbar", 43197},
    {eBAR_CONTROL, 59395, "Control Toolbar", 43272},
    {eBAR_TILT, 59418, "Tilt Toolbar", 43083},
    {eBAR_SECTION, 59405, "Section Toolbar", 43105},
    {eBAR_PLAN_THUMBS, 59406, "Plan Thumbnail Toolbar", 43162},
    {eBAR_SECTION_THUMBS, 59407, "XSect Thumbnail Toolbar", 43163},
    {eBAR_VIEWPOINTS, 59408, "Viewpoints bar", 43038},
    {eBAR_TREE, 59409, "Tree bar", 43168},
    {eBAR_MESSAGE, 59396, "Message bar", 43227},
    {eBAR_FIND, 59397, "Find bar", 43232},
    {eBAR_SETS, 59398, "SelectionSets bar", 43233},
    {eBAR_REDLINE, 59399, "Redline bar", 43247},
    {eBAR_MEASURE, 59400, "Measure bar", 43157},
    {eBAR_FIND_OBJECT, 59401, "Find Object bar", 43290},
    {eBAR_ATTRIBUTE, 59413, "Attribute bar", 43301},
    {eBAR_COLLAB, 59414, "Collaborate bar", 43482},
};

namespace
{

LcUComponent &FrameComponent()
{
    static LcUComponent component;
    return component;
}

// The bars whose records the layout reads, in reading order; the plug-in
// bars come after the attribute bar.
const LcOmFrame::Bar kLoadOrder[] = {
    LcOmFrame::eBAR_STANDARD,       LcOmFrame::eBAR_MODE,       LcOmFrame::eBAR_CONTROL,
    LcOmFrame::eBAR_STYLE,          LcOmFrame::eBAR_NAVIGATOR,  LcOmFrame::eBAR_PLAN_THUMBS,
    LcOmFrame::eBAR_SECTION_THUMBS, LcOmFrame::eBAR_VIEWPOINTS, LcOmFrame::eBAR_MESSAGE,
    LcOmFrame::eBAR_SETS,           LcOmFrame::eBAR_REDLINE,    LcOmFrame::eBAR_MEASURE,
    LcOmFrame::eBAR_FIND_OBJECT,    LcOmFrame::eBAR_FIND,       LcOmFrame::eBAR_TREE,
    LcOmFrame::eBAR_TILT,           LcOmFrame::eBAR_ATTRIBUTE,
};
const LcOmFrame::Bar kLoadOrderAfterPlugins[] = {LcOmFrame::eBAR_SECTION, LcOmFrame::eBAR_ANIM,
                                                 LcOmFrame::eBAR_COLLAB};
// Writing order; the plug-in bars come last.
const LcOmFrame::Bar kSaveOrder[] = {
    LcOmFrame::eBAR_STANDARD,       LcOmFrame::eBAR_MODE,       LcOmFrame::eBAR_STYLE,
    LcOmFrame::eBAR_CONTROL,        LcOmFrame::eBAR_NAVIGATOR,  LcOmFrame::eBAR_PLAN_THUMBS,
    LcOmFrame::eBAR_SECTION_THUMBS, LcOmFrame::eBAR_VIEWPOINTS, LcOmFrame::eBAR_TREE,
    LcOmFrame::eBAR_TILT,           LcOmFrame::eBAR_MESSAGE,    LcOmFrame::eBAR_FIND,
    LcOmFrame::eBAR_SETS,           LcOmFrame::eBAR_REDLINE,    LcOmFrame::eBAR_MEASURE,
    LcOmFrame::eBAR_FIND_OBJECT,    LcOmFrame::eBAR_ATTRIBUTE,  LcOmFrame::eBAR_SECTION,
    LcOmFrame::eBAR_ANIM,           LcOmFrame::eBAR_COLLAB,
};

// The commands that customise a toolbar, and the toolbar.
struct CustomizeEntry
{
    unsigned command;
    LcOmFrame::Bar bar;
};
const CustomizeEntry kCustomize[] = {
    {LcOmFrame::kCmdCustomizeStd, LcOmFrame::eBAR_STANDARD},
    {LcOmFrame::kCmdCustomizeMode, LcOmFrame::eBAR_MODE},
    {LcOmFrame::kCmdCustomizeStyle, LcOmFrame::eBAR_STYLE},
    {LcOmFrame::kCmdCustomizeCtrl, LcOmFrame::eBAR_CONTROL},
    {LcOmFrame::kCmdCustomizeNav, LcOmFrame::eBAR_NAVIGATOR},
};

// The redline bar's menu commands: disabled when no bar answers them.
const unsigned kBarCommands[] = {43358, 43359, 43361, 43362, 43360, 43357, 43356, 43363};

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

QString ModuleString(const LcOmDesktopResourceModule *module, unsigned id)
{
    return LcOmDesktopResourceModule::FindText(module, id);
}

// Registry reads of the status panes: the user section first, the default
// written back when missing.
constexpr LcUSysRegistry::Mode kPaneMode = LcUSysRegistry::eUser | LcUSysRegistry::eWriteDefault;

} // namespace

const LcOmFrame::BarEntry *LcOmFrame::FindBarEntry(unsigned controlId)
{
    for (const BarEntry &entry : kBars)
        if (entry.controlId == controlId)
            return &entry;
    return nullptr;
}

const LcOmFrame::BarEntry *LcOmFrame::FindToggleEntry(unsigned command)
{
    for (const BarEntry &entry : kBars)
        if (command != 0 && entry.toggleCommand == command)
            return &entry;
    return nullptr;
}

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

LcOmToolBar *LcOmFrame::GetToolBar(Bar bar) const
{
    return dynamic_cast<LcOmToolBar *>(m_bars[bar]);
}

LcOmSelectionTreeBar *LcOmFrame::GetSelectionTreeBar() const
{
    return dynamic_cast<LcOmSelectionTreeBar *>(m_bars[eBAR_TREE]);
}

LcOmSelectionSetBar *LcOmFrame::GetSelectionSetsBar() const
{
    return dynamic_cast<LcOmSelectionSetBar *>(m_bars[eBAR_SETS]);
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
    QString title = ModuleString(m_module, kViewpointsTitle);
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
    // (DockDefault), hidden until the user shows it.
    {
        auto *attributes = new LcOmAttributeDialog();
        attributes->SetResourceModule(m_module);
        QString attributesTitle = ModuleString(m_module, LcOmAttributeDialog::kStringTitle);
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
    QString title = ModuleString(m_module, kTreeTitle);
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
    title = ModuleString(m_module, kSetsTitle);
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
    // The dockable bars: left and right as their rows say; the viewpoints
    // bar on the right.
    if (auto *dock = qobject_cast<QDockWidget *>(m_bars[eBAR_VIEWPOINTS])) {
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::RightDockWidgetArea, dock);
    }
    // The attribute bar above the viewpoints bar, in its column (hidden).
    if (auto *dock = qobject_cast<QDockWidget *>(m_bars[eBAR_ATTRIBUTE])) {
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
        addDockWidget(Qt::RightDockWidgetArea, dock, Qt::Vertical);
        if (auto *viewpoints = qobject_cast<QDockWidget *>(m_bars[eBAR_VIEWPOINTS]))
            splitDockWidget(dock, viewpoints, Qt::Vertical);
        dock->hide();
    }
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

QWidget *LcOmFrame::GetBarForId(unsigned controlId) const
{
    for (const BarEntry &entry : kBars)
        if (entry.controlId == controlId)
            return m_bars[entry.bar];
    for (int i = 0; i < const_cast<LcOmPluginBarList &>(m_plugin_bars).GetCount(); ++i) {
        const LcOmPluginBar *record = m_plugin_bars.GetAt(i);
        if (record->m_id == controlId)
            return record->m_bar;
    }
    return nullptr;
}

void LcOmFrame::ShowBar(Bar bar, bool show)
{
    if (bar == eBAR_TREE && GetSelectionTreeBar())
        GetSelectionTreeBar()->DelayShow(show ? 1 : 0);
    if (auto *collab = bar == eBAR_COLLAB ? dynamic_cast<LcOmCollabBar *>(m_bars[bar]) : nullptr)
        collab->DelayShow(show ? 1 : 0);
    else if (QWidget *widget = m_bars[bar])
        widget->setVisible(show);
    // A sizing bar shown in a column of the left or right side beside
    // another takes no less than its first height: hidden before the
    // frame was first laid out, it would come back squeezed to its caption.
    auto *sizing = dynamic_cast<LcOmResizableControlBar *>(m_bars[bar]);
    if (show && sizing && !sizing->isFloating()) {
        const Qt::DockWidgetArea area = dockWidgetArea(sizing);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            // The layout counts the separator into the size asked for, so
            // a second request makes up what the first fell short by.
            int asked = kViewpointsHeight;
            for (int pass = 0; pass < 2; ++pass) {
                layout()->activate();
                const int shortfall = kViewpointsHeight - sizing->height();
                if (shortfall <= 0)
                    break;
                asked = pass == 0 ? asked : asked + shortfall;
                resizeDocks({sizing}, {asked}, Qt::Vertical);
            }
        }
    }
}

bool LcOmFrame::IsBarVisible(Bar bar) const
{
    const QWidget *widget = m_bars[bar];
    return widget && !widget->isHidden();
}

void LcOmFrame::ToggleBar(Bar bar)
{
    ShowBar(bar, !IsBarVisible(bar));
}

void LcOmFrame::SetPluginBarVisible(LcOmDockBarPlugin *plugin, int show)
{
    LcOmPluginBar *record = m_plugin_bars.FindBarForPlugin(plugin);
    if (record && record->m_bar)
        record->m_bar->setVisible(show != 0);
}

int LcOmFrame::IsPluginBarVisible(LcOmDockBarPlugin *plugin) const
{
    const LcOmPluginBar *record = m_plugin_bars.FindBarForPlugin(plugin);
    return record && record->m_bar && !record->m_bar->isHidden() ? 1 : 0;
}

// --- Window placement

int LcOmFrame::ReadPlacement(LcOmWindowPlacement *placement) const
{
    LcUStringBuffer text;
    const std::string section = GetRegistryClassName().toStdString();
    LcOmAppProfile::GetProfileString(section.c_str(), kPlacementValue, "", &text);
    if (text.IsNull() || !*text.GetString())
        return 0;
    return placement->Parse(text.GetString()) ? 1 : 0;
}

int LcOmFrame::WritePlacement(const LcOmWindowPlacement &placement) const
{
    const std::string section = GetRegistryClassName().toStdString();
    return LcOmAppProfile::WriteProfileString(section.c_str(), kPlacementValue, placement.Format().c_str());
}

LcOmWindowPlacement LcOmFrame::CapturePlacement() const
{
    LcOmWindowPlacement placement;
    const Qt::WindowStates states = windowState();
    if (!isVisible())
        placement.showCmd = LcOmWindowPlacement::kHide;
    else if (states & Qt::WindowMinimized)
        placement.showCmd = LcOmWindowPlacement::kMinimized;
    else if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        placement.showCmd = LcOmWindowPlacement::kMaximized;
    else
        placement.showCmd = LcOmWindowPlacement::kNormal;
    // The normal rectangle: what the window returns to from maximised or
    // minimised.
    const bool normal = !(states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    QRect r = normal ? geometry() : normalGeometry();
    if (!r.isValid())
        r = geometry();
    placement.left = r.left();
    placement.top = r.top();
    placement.right = r.left() + r.width();
    placement.bottom = r.top() + r.height();
    return placement;
}

void LcOmFrame::ShowAsPlaced()
{
    switch (m_has_placement ? m_placement.showCmd : LcOmWindowPlacement::kNormal) {
    case LcOmWindowPlacement::kMaximized:
        showMaximized();
        break;
    case LcOmWindowPlacement::kMinimized:
        showMinimized();
        break;
    default:
        show();
        break;
    }
}

// --- Layout

QSize LcOmFrame::GetScreenSize() const
{
    if (m_screen_size.isValid())
        return m_screen_size;
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1280, 1024);
}

std::vector<std::pair<const char *, QWidget *>> LcOmFrame::LoadOrder() const
{
    std::vector<std::pair<const char *, QWidget *>> order;
    for (Bar bar : kLoadOrder)
        order.emplace_back(kBars[bar].profileName, m_bars[bar]);
    for (int i = 0; i < m_plugin_bars.GetCount(); ++i) {
        const LcOmPluginBar *record = m_plugin_bars.GetAt(i);
        order.emplace_back(record->m_plugin ? record->m_plugin->GetName() : "", record->m_bar);
    }
    for (Bar bar : kLoadOrderAfterPlugins)
        order.emplace_back(kBars[bar].profileName, m_bars[bar]);
    return order;
}

std::vector<std::pair<const char *, QWidget *>> LcOmFrame::SaveOrder() const
{
    std::vector<std::pair<const char *, QWidget *>> order;
    for (Bar bar : kSaveOrder)
        order.emplace_back(kBars[bar].profileName, m_bars[bar]);
    for (int i = 0; i < m_plugin_bars.GetCount(); ++i) {
        const LcOmPluginBar *record = m_plugin_bars.GetAt(i);
        order.emplace_back(record->m_plugin ? record->m_plugin->GetName() : "", record->m_bar);
    }
    return order;
}

std::string LcOmFrame::BarRecordSection(const char *name, QWidget *bar) const
{
    // Toolbars keep theirs below the frame's class name.
    if (dynamic_cast<LcOmToolBar *>(bar))
        return GetRegistryClassName().toStdString() + " " + name + "-Bar0";
    return std::string(name) + "-Bar0";
}

int LcOmFrame::LoadBarRecord(const char *name, QWidget *bar, LcOmControlBarInfoList *infos)
{
    // A bar's record joins the list only when the profile held one; the
    // others keep their places from the dock state or the default.
    LcOmControlBarInfoList own;
    int found = 0;
    if (auto *toolBar = dynamic_cast<LcOmToolBar *>(bar)) {
        found = toolBar->Load(GetRegistryClassName(), name, &own, &m_dock_state.m_arrBarInfo);
    } else if (auto *sizing = dynamic_cast<LcOmResizableControlBar *>(bar)) {
        found = sizing->LoadState(name, &own);
    } else {
        // A plain bar: its docking record under its name.
        auto info = std::make_unique<LcOmControlBarInfo>(LcOmControlBarInfo::FromBar(bar));
        found = info->LoadState(name, 0);
        own.push_back(std::move(info));
    }
    if (found)
        for (auto &info : own)
            infos->push_back(std::move(info));
    return found ? 1 : 0;
}

void LcOmFrame::SaveBarRecord(const char *name, QWidget *bar, LcOmControlBarInfoList *infos)
{
    if (auto *toolBar = dynamic_cast<LcOmToolBar *>(bar)) {
        // A toolbar with its default buttons keeps no record of its own: its
        // place goes with the dock state, and an older record must not stand
        // beside it.
        LcOmAppProfile::DeleteSection(BarRecordSection(name, bar).c_str());
        toolBar->Save(GetRegistryClassName(), name, infos);
        return;
    }
    if (auto *sizing = dynamic_cast<LcOmResizableControlBar *>(bar)) {
        sizing->SaveState(name, infos);
        return;
    }
    LcOmControlBarInfo::FromBar(bar).SaveState(name, 0);
    infos->erase(std::remove_if(infos->begin(), infos->end(),
                                [bar](const std::unique_ptr<LcOmControlBarInfo> &info) {
                                    return info && info->m_pBar == bar;
                                }),
                 infos->end());
}

int LcOmFrame::LoadLayout()
{
    m_layout_error = LcOmDockState::eERR_NONE;
    const LcOmDockState::Error dockError = m_dock_state.LoadState(kDockStateSection);
    if (dockError != LcOmDockState::eERR_NONE && dockError != LcOmDockState::eERR_NOT_SAVED) {
        m_layout_error = dockError;
        Warn("LcOmFrame::LoadLayout DamagedDockState");
        return 0;
    }
    // Every record the bars keep is read whole before any is used, so a
    // damaged one leaves the whole arrangement as it is.
    const auto order = LoadOrder();
    for (const auto &[name, bar] : order) {
        if (!bar)
            continue;
        LcOmControlBarInfo saved;
        LcOmDockState::Error error = LcOmDockState::CheckRecord(BarRecordSection(name, bar), &saved);
        // A bar's own record names that bar.
        if (error == LcOmDockState::eERR_NONE && saved.m_nBarID != LcOmControlBarInfo::FromBar(bar).m_nBarID)
            error = LcOmDockState::eERR_OUT_OF_RANGE;
        if (error != LcOmDockState::eERR_NONE && error != LcOmDockState::eERR_NOT_SAVED) {
            m_layout_error = error;
            m_dock_state.m_arrBarInfo.clear();
            Warn("LcOmFrame::LoadLayout DamagedBarRecord");
            return 0;
        }
    }
    LcOmControlBarInfoList infos;
    int found = 0;
    for (Bar bar : kLoadOrder)
        if (m_bars[bar] && LoadBarRecord(kBars[bar].profileName, m_bars[bar], &infos))
            found = 1;
    // The plug-in bars read theirs through their list; a record joins only
    // when the profile held one.
    LcOmControlBarInfoList plugins;
    m_plugin_bars.LoadState(&plugins);
    for (auto &info : plugins) {
        for (int i = 0; i < m_plugin_bars.GetCount(); ++i) {
            const LcOmPluginBar *record = m_plugin_bars.GetAt(i);
            if (info && record->m_bar && info->m_pBar == record->m_bar &&
                LcOmDockState::CheckRecord(BarRecordSection(record->m_plugin->GetName(), record->m_bar)) ==
                    LcOmDockState::eERR_NONE) {
                infos.push_back(std::move(info));
                found = 1;
                break;
            }
        }
    }
    for (Bar bar : kLoadOrderAfterPlugins)
        if (m_bars[bar] && LoadBarRecord(kBars[bar].profileName, m_bars[bar], &infos))
            found = 1;
    // Toolbars with their default buttons keep their places in the dock
    // state alone, so a dock state with records counts as a saved layout.
    if (!found && m_dock_state.m_arrBarInfo.empty())
        return 0;
    // Records a bar read for itself carry its id, whatever the profile says.
    for (auto &info : infos) {
        if (!info->m_pBar)
            continue;
        if (auto *sizing = dynamic_cast<const CSizingControlBarG *>(info->m_pBar))
            info->m_nBarID = int(sizing->GetId());
        else
            info->m_nBarID = LcOmDesktopResourceModule::ControlId(info->m_pBar);
    }
    LcOmControlBarInfoList &records = m_dock_state.m_arrBarInfo;
    for (auto &info : infos)
        records.push_back(std::move(info));
    const LcOmDockState::Error unique = LcOmDockState::CheckUnique(records);
    if (unique != LcOmDockState::eERR_NONE) {
        m_layout_error = unique;
        records.clear();
        Warn("LcOmFrame::LoadLayout DuplicateBarRecord");
        return 0;
    }
    LcOmDockState::Check(
        &records, [this](int id) { return id > 0 && GetBarForId(unsigned(id)) != nullptr; }, GetScreenSize());
    ApplyRecords(records);
    return 1;
}

void LcOmFrame::ApplyRecords(const LcOmControlBarInfoList &records)
{
    // The bars of a side go back in the order they stood there, not in the
    // order of the records: each is put after those already on its side,
    // so the records are taken line by line (rows of the top and bottom,
    // columns of the left and right) and along each line, and toolbars
    // that stood on different lines get a break between them.
    std::vector<const LcOmControlBarInfo *> docked;
    for (const auto &info : records) {
        if (!info->m_pBar)
            info->m_pBar = GetBarForId(unsigned(info->m_nBarID));
        if (!info->m_pBar)
            continue;
        if (info->m_bFloating)
            info->Apply(this);
        else
            docked.push_back(info.get());
    }
    const auto across = [](const LcOmControlBarInfo *info) {
        const bool side =
            info->m_nDockArea == Qt::LeftToolBarArea || info->m_nDockArea == Qt::RightToolBarArea;
        return std::pair(side ? info->m_pointPos.x() : info->m_pointPos.y(),
                         side ? info->m_pointPos.y() : info->m_pointPos.x());
    };
    std::stable_sort(docked.begin(), docked.end(),
                     [&](const LcOmControlBarInfo *a, const LcOmControlBarInfo *b) {
                         const bool aTool = qobject_cast<QToolBar *>(a->m_pBar) != nullptr;
                         const bool bTool = qobject_cast<QToolBar *>(b->m_pBar) != nullptr;
                         return std::tuple(aTool, a->m_nDockArea, across(a)) <
                                std::tuple(bTool, b->m_nDockArea, across(b));
                     });
    std::map<int, int> lastLine;
    for (const LcOmControlBarInfo *info : docked) {
        if (qobject_cast<QToolBar *>(info->m_pBar)) {
            const int line = across(info).first;
            const auto last = lastLine.find(info->m_nDockArea);
            if (last != lastLine.end() && last->second != line)
                addToolBarBreak(Qt::ToolBarArea(info->m_nDockArea));
            lastLine[info->m_nDockArea] = line;
        }
        info->Apply(this);
    }
}

void LcOmFrame::SaveLayout()
{
    LcOmAppProfileSave save;
    // The records of every bar as it is now; each bar takes its own out.
    LcOmControlBarInfoList working;
    for (const auto &[name, bar] : SaveOrder())
        if (bar)
            working.push_back(std::make_unique<LcOmControlBarInfo>(LcOmControlBarInfo::FromBar(bar)));
    for (Bar bar : kSaveOrder)
        if (m_bars[bar])
            SaveBarRecord(kBars[bar].profileName, m_bars[bar], &working);
    m_plugin_bars.SaveState(&working);
    m_dock_state.m_arrBarInfo = std::move(working);
    m_dock_state.SaveState(kDockStateSection);
}

void LcOmFrame::closeEvent(QCloseEvent *event)
{
    LcOmWindowPlacement placement = CapturePlacement();
    if (placement.showCmd == LcOmWindowPlacement::kMinimized ||
        placement.showCmd == LcOmWindowPlacement::kHide)
        placement.showCmd = LcOmWindowPlacement::kNormal;
    else
        SaveLayout();
    WritePlacement(placement);
    if (m_document && !m_document->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    event->accept();
}


void LcOmFrame::contextMenuEvent(QContextMenuEvent *event)
{
    if (!ContextMenuAt(event->globalPos())) {
        event->ignore();
        return;
    }
    event->accept();
}

void LcOmFrame::ShowContextMenu(const QPoint &global)
{
    ContextMenuAt(global);
}

int LcOmFrame::ContextMenuAt(const QPoint &global)
{
    LcOmDesktopResourceModule::Menu resource;
    if (!m_module || !m_module->LoadMenu(kContextMenu, &resource) || resource.items.empty() ||
        !resource.items.front().popup)
        return 0;
    QMenu menu(this);
    LcOmDesktopResourceModule::BuildMenu(resource.items.front().items, &menu);
    // Bound to the router, the chosen item runs its command as it triggers.
    BindActions(&menu);
    m_router.UpdateAll();
    menu.exec(global);
    return 1;
}

// --- Status bar

int LcOmFrame::CreateStatusBar()
{
    m_timing_panes = LcUSysRegistry::GetBoolean(kSessionSection, "Timing Status Panes", 0, kPaneMode);
    m_alloc_pane = LcUSysRegistry::GetBoolean(kMemorySection, "Alloc Status Pane", m_alloc_pane, kPaneMode);
    m_usage_pane = LcUSysRegistry::GetBoolean(kMemorySection, "Usage Status Pane", m_usage_pane, kPaneMode);
    m_unit_size = LcUSysRegistry::GetInt32(kMemorySection, "Status Pane Unit Size", m_unit_size, kPaneMode);
    if (m_unit_size == 0)
        m_unit_size = 1;
    std::vector<unsigned> ids = {kPaneIds[0], kPaneIds[1], kPaneIds[2], kPaneIds[3]};
    if (m_timing_panes)
        ids.insert(ids.end(), {kPaneIds[4], kPaneIds[5], kPaneIds[6]});
    if (m_alloc_pane)
        ids.push_back(kPaneIds[ePANE_ALLOC]);
    if (m_usage_pane)
        ids.push_back(kPaneIds[ePANE_USAGE]);
    auto *bar = new LcOmFrameStatusBar(m_module, this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    LcOmDesktopResourceModule::SetControlId(bar, int(kBars[eBAR_STATUS].controlId));
    if (!bar->SetIndicators(ids)) {
        delete bar;
        return 0;
    }
    setStatusBar(bar);
    m_status_bar = bar;
    m_bars[eBAR_STATUS] = bar;
    bar->SetModelLoadedQuery([this] { return m_document && m_document->GetPartition() != nullptr; });
    for (Pane pane : {ePANE_RENDER, ePANE_DOWNLOAD, ePANE_DOWNLOAD2})
        SetStatusPaneInfo(pane);
    return 1;
}

int LcOmFrame::PaneToId(Pane pane) const
{
    switch (pane) {
    case ePANE_MESSAGE:
    case ePANE_RENDER:
    case ePANE_DOWNLOAD:
    case ePANE_DOWNLOAD2:
        return int(pane);
    case ePANE_FPS:
    case ePANE_TIME:
    case ePANE_RATE:
        return m_timing_panes ? int(pane) : -1;
    case ePANE_ALLOC:
        return m_alloc_pane ? (m_timing_panes ? 7 : 4) : -1;
    case ePANE_USAGE:
        if (!m_usage_pane)
            return -1;
        return (m_timing_panes ? 8 : 5) - (m_alloc_pane ? 0 : 1);
    default:
        return -1;
    }
}

void LcOmFrame::SetStatusPaneInfo(Pane pane)
{
    const int index = PaneToId(pane);
    if (index >= 0 && m_status_bar)
        m_status_bar->SetOwnerDrawn(index, LcOmFrameStatusBar::kOwnerDrawnWidth);
}

void LcOmFrame::SetStatusPaneText(int pane, const QString &text)
{
    const int index = PaneToId(Pane(pane));
    if (index >= 0 && m_status_bar)
        m_status_bar->SetPaneText(index, text);
}

QString LcOmFrame::GetStatusPaneText(int pane) const
{
    const int index = PaneToId(Pane(pane));
    return index >= 0 && m_status_bar ? m_status_bar->GetPaneText(index) : QString();
}

void LcOmFrame::SetRenderProgress(int state, double fraction, int immediate)
{
    if (m_status_bar)
        m_status_bar->SetRenderProgress(state, fraction, immediate);
}

void LcOmFrame::DrawPaneFps(double fps)
{
    if (m_timing_panes)
        SetStatusPaneText(ePANE_FPS, QString::asprintf("%.3g fps", fps));
}

void LcOmFrame::DrawPaneTime(double seconds)
{
    if (m_timing_panes)
        SetStatusPaneText(ePANE_TIME, seconds >= 1 ? QString::asprintf("%.4g s", seconds)
                                                   : QString::asprintf("%.3g s", seconds));
}

void LcOmFrame::DrawPaneRate(double rate)
{
    if (m_timing_panes)
        SetStatusPaneText(ePANE_RATE, QString::asprintf("%d t/s", int(rate)));
}

void LcOmFrame::SetMemorySources(std::function<std::uint64_t()> allocated,
                                 std::function<std::uint64_t()> usage)
{
    m_allocated = std::move(allocated);
    m_usage = std::move(usage);
}

void LcOmFrame::DrawPaneMem(int force)
{
    const std::uint32_t now = m_clock ? m_clock() : 0;
    if (!force && now >= m_last_mem_update && now - m_last_mem_update < kMemoryInterval)
        return;
    m_last_mem_update = now;
    const char *unit = m_unit_size == 1         ? ""
                       : m_unit_size == 1024    ? "KB"
                       : m_unit_size == 1048576 ? "MB"
                                                : "??";
    const std::uint64_t divisor = std::uint64_t(m_unit_size > 0 ? m_unit_size : 1);
    if (m_alloc_pane) {
        const std::uint64_t bytes = m_allocated ? m_allocated() : LcUMemory::GetMemoryAllocated64();
        const auto shown = std::uint32_t(bytes / divisor);
        if (shown != m_last_alloc) {
            SetStatusPaneText(ePANE_ALLOC, QString::asprintf("%u %s", shown, unit));
            m_last_alloc = shown;
        }
    }
    if (m_usage_pane) {
        const std::uint64_t bytes = m_usage ? m_usage() : LcUPage::GetProcessPrivateMemoryUsage64();
        const auto shown = std::uint32_t(bytes / divisor);
        if (shown != m_last_usage) {
            SetStatusPaneText(ePANE_USAGE, QString::asprintf("%u %s", shown, unit));
            m_last_usage = shown;
        }
    }
}

void LcOmFrame::OnIdleUpdate()
{
    if (!m_timing_panes || !m_status_bar)
        return;
    for (Pane pane : {ePANE_FPS, ePANE_TIME, ePANE_RATE}) {
        LcOmCmdUI ui(kPaneIds[pane]);
        if (!m_router.RouteUpdate(&ui))
            continue;
        if (ui.m_enable_set && !ui.m_enabled)
            SetStatusPaneText(pane, QString());
        else if (ui.m_text_set && ui.m_text != GetStatusPaneText(pane))
            SetStatusPaneText(pane, ui.m_text);
    }
}

void LcOmFrame::DisplayStatus(const QString &text)
{
    if (m_status_bar)
        m_status_bar->SetPaneText(0, text);
}

// --- Commands

void LcOmFrame::CustomizeToolBar(Bar bar)
{
    LcOmToolBar *toolBar = GetToolBar(bar);
    if (!toolBar)
        return;
    QMenu *menu = toolBar->CreateCustomizeMenu(this);
    menu->exec(toolBar->mapToGlobal(QPoint(0, toolBar->height())));
    delete menu;
    // A fresh state taken from the bar and put back, then the layout.
    LcOmToolBarState state(toolBar);
    state.RestoreState(toolBar);
    BindActions(toolBar);
}

int LcOmFrame::OnCmdMsg(unsigned id)
{
    if (const BarEntry *entry = FindToggleEntry(id)) {
        if (!m_bars[entry->bar])
            return 0;
        ToggleBar(entry->bar);
        return 1;
    }
    for (const CustomizeEntry &c : kCustomize)
        if (c.command == id) {
            CustomizeToolBar(c.bar);
            return 1;
        }
    if (OnCollabCmd(id))
        return 1;
    // The saved viewpoints commands are the bar's.
    if (id == LcOmVPDialogBar::kCmdNewViewpoint || id == LcOmVPDialogBar::kCmdNewFolder ||
        id == LcOmVPDialogBar::kCmdEditViewpoint || id == LcOmVPDialogBar::kCmdUpdateViewpoint) {
        auto *viewpoints = dynamic_cast<LcOmVPDialogBar *>(m_bars[eBAR_VIEWPOINTS]);
        return viewpoints ? viewpoints->OnCommand(id) : 0;
    }
    // So are the redline tag commands.
    int tagEnabled = 0;
    if (LcOmVPDialog::OnUpdateCommand(id, &tagEnabled)) {
        auto *viewpoints = dynamic_cast<LcOmVPDialogBar *>(m_bars[eBAR_VIEWPOINTS]);
        return viewpoints ? viewpoints->OnCommand(id) : 0;
    }
    LcOpState *state = GetState();
    switch (id) {
    case kCmdActivateHyperlinks:
        if (m_document && m_document->EditHyperLinkTool()) {
            LcOpHyperlinkTool *tool = m_document->EditHyperLinkTool();
            tool->SetHyperlinksEnabled(tool->GetHyperlinksEnabled() ? 0 : 1);
        }
        return 1;
    case kCmdActivateSmartTags:
        if (m_document && m_document->EditTooltipTool()) {
            LcOpTooltipTool *tool = m_document->EditTooltipTool();
            tool->SetTooltipsEnabled(tool->GetTooltipsEnabled() ? 0 : 1);
        }
        return 1;
    case kCmdEditHyperlinks:
        if (state) {
            const LcOpSelectionElement *selection = LcOpSelectionElement::Get(state);
            if (selection && selection->Get().GetNumPaths() > 0)
                LcOmEditHyperlinks(state, selection->Get().GetPath(0));
        }
        return 1;
    case kCmdAddLink:
        OnAddLink();
        return 1;
    case kCmdExportAnimation:
        OnExportAnimation();
        return 1;
    case kCmdExportImage:
        OnExportImage();
        return 1;
    case kCmdExportRendered:
        OnExportRendered();
        return 1;
    default:
        return 0;
    }
}

int LcOmFrame::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    const unsigned id = cmdUI->GetID();
    int tagEnabled = 0;
    if (LcOmVPDialog::OnUpdateCommand(id, &tagEnabled)) {
        cmdUI->Enable(tagEnabled && m_bars[eBAR_VIEWPOINTS] != nullptr);
        return 1;
    }
    if (const BarEntry *entry = FindToggleEntry(id)) {
        cmdUI->Enable(m_bars[entry->bar] != nullptr);
        cmdUI->SetCheck(IsBarVisible(entry->bar) ? 1 : 0);
        return 1;
    }
    for (const CustomizeEntry &c : kCustomize)
        if (c.command == id) {
            cmdUI->Enable(m_bars[c.bar] != nullptr);
            return 1;
        }
    for (unsigned command : kBarCommands)
        if (command == id) {
            cmdUI->Enable(false);
            cmdUI->SetCheck(0);
            return 1;
        }
    if (OnUpdateCollabCmd(cmdUI))
        return 1;
    LcOpState *state = GetState();
    const LcOpSelectionElement *selection = state ? LcOpSelectionElement::Get(state) : nullptr;
    const int selected = selection ? selection->Get().GetNumPaths() : 0;
    switch (id) {
    case kCmdActivateHyperlinks:
        cmdUI->SetCheck(m_document && m_document->GetHyperLinkTool() &&
                                m_document->GetHyperLinkTool()->GetHyperlinksEnabled()
                            ? 1
                            : 0);
        return 1;
    case kCmdActivateSmartTags:
        cmdUI->SetCheck(m_document && m_document->GetTooltipTool() &&
                                m_document->GetTooltipTool()->GetTooltipsEnabled()
                            ? 1
                            : 0);
        return 1;
    case kCmdEditHyperlinks:
        cmdUI->Enable(selected == 1);
        return 1;
    case kCmdAddLink:
        cmdUI->Enable(state != nullptr && selected > 0);
        return 1;
    case kCmdExportImage:
        cmdUI->Enable(state != nullptr && LcOpDB::GetPluginByName(LcOmImageExportPlugin::kName) != nullptr);
        return 1;
    case kCmdExportAnimation:
        cmdUI->Enable(state != nullptr &&
                      LcOpDB::GetPluginByName(LcOmAnimationExportPlugin::kName) != nullptr);
        return 1;
    case kCmdExportRendered:
        cmdUI->Enable(state != nullptr && LcOpDB::GetPluginByName(kRenderedExportName) != nullptr);
        return 1;
    case 59410:
    case 59411:
        cmdUI->Enable(true);
        return 1;
    default:
        return 0;
    }
}

void LcOmFrame::OnAddLink()
{
    LcOpState *state = GetState();
    const LcOpSelectionElement *element = state ? LcOpSelectionElement::Get(state) : nullptr;
    if (!element || element->Get().GetNumPaths() == 0)
        return;
    QString name, url;
    // The new link: the link dialog's (its category and attachment points)
    // with the name and address entered.
    LcOaURLDef made;
    int ok = 0;
    if (m_link_dialog) {
        ok = m_link_dialog(this, &name, &url);
    } else {
        LcOmEditLinkDialog dialog(this);
        dialog.m_state = state;
        dialog.m_path = element->Get().GetPath(0);
        ok = dialog.exec() == QDialog::Accepted ? 1 : 0;
        name = dialog.m_name;
        url = dialog.m_url;
        made = dialog.m_link;
    }
    if (!ok || (name.isEmpty() && url.isEmpty()))
        return;
    // The paths, copied: the edit changes the state the selection lives in.
    std::vector<const LcOaPathLink *> paths;
    for (int i = 0; i < element->Get().GetNumPaths(); ++i)
        paths.push_back(element->Get().GetPath(i));
    LcUWideStringBuffer wideName, wideUrl;
    wideName.SetFromUTF8String(name.toUtf8().constData());
    wideUrl.SetFromUTF8String(url.toUtf8().constData());
    QString title = ModuleString(m_module, kCmdAddLink).section(u'\n', -1);
    if (title.isEmpty())
        title = QStringLiteral("Add Hyperlink");
    state->BeginEdit(title.toUtf8().constData());
    // Each path keeps the links it has and gains the new one.
    for (const LcOaPathLink *path : paths) {
        LcOaURLDefVector links;
        if (const LcOaURLDefVector *own = LcOpHyperlinksOverrideElement::GetHyperlinks(state, path, 1))
            links = *own;
        auto *link = new LcOaURLDef(made);
        link->SetName(wideName.GetString());
        link->SetURL(wideUrl.GetString());
        links.Append(link);
        LcOpHyperlinksOverrideElement::SetHyperlinks(state, path, links);
    }
    state->EndEdit();
}

int LcOmFrame::OnExportImage()
{
    LcOpState *state = GetState();
    auto *plugin = dynamic_cast<LcOpExportPlugin *>(LcOpDB::GetPluginByName(LcOmImageExportPlugin::kName));
    if (!state || !plugin)
        return -1;
    if (!plugin->Dialog(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state))
        return -1;
    return int(plugin->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state, nullptr, nullptr));
}

int LcOmFrame::OnExportAnimation()
{
    LcOpState *state = GetState();
    auto *plugin =
        dynamic_cast<LcOpExportPlugin *>(LcOpDB::GetPluginByName(LcOmAnimationExportPlugin::kName));
    if (!state || !plugin)
        return -1;
    if (!plugin->Dialog(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state))
        return -1;
    // A movie takes a while: how far it has come shows in the message pane,
    // and Escape cancels it.
    QString title = ModuleString(m_module, kCmdExportAnimation).section(u'\n', -1);
    if (title.isEmpty())
        title = QStringLiteral("Export Animation");
    LcOmOperationProgress progress(title, [this](const QString &text) {
        SetStatusPaneText(ePANE_MESSAGE, text);
        if (m_status_bar)
            m_status_bar->repaint();
    });
    return int(plugin->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state, &progress, nullptr));
}

int LcOmFrame::OnExportRendered()
{
    LcOpState *state = GetState();
    auto *plugin = dynamic_cast<LcOpExportPlugin *>(LcOpDB::GetPluginByName(kRenderedExportName));
    if (!state || !plugin)
        return -1;
    if (!plugin->Dialog(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state))
        return -1;
    const int status = int(plugin->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state, nullptr, nullptr));
    if (status != LcOpPluginEnum::eEXPORT_OK)
        LcOmMessageBox::Show(RenderedExportFailure(status), LcUError::eMB_OK | LcUError::eMB_ICONWARNING,
                             this);
    return status;
}

QString LcOmFrame::RenderedExportFailure(int status)
{
    QString why;
    switch (status) {
    case LcOpPluginEnum::eEXPORT_CANT_OPEN:
        why = QStringLiteral("no output file was chosen");
        break;
    case LcOpPluginEnum::eEXPORT_UNIMPLEMENTED:
        why = QStringLiteral("the materials module's dock bar, whose view it renders, is not part of this "
                             "version yet");
        break;
    case LcOpPluginEnum::eEXPORT_CANCELED:
        why = QStringLiteral("it was cancelled");
        break;
    default:
        why = QStringLiteral("the picture could not be rendered or written (see the log for the reason)");
        break;
    }
    return QStringLiteral("The rendered image was not exported (status %1): %2.").arg(status).arg(why);
}

// The collaboration commands go to the collaboration bar, the frame's only
// way to its collaborator.
int LcOmFrame::OnCollabCmd(unsigned id)
{
    auto *bar = dynamic_cast<LcOmCollabBar *>(m_bars[eBAR_COLLAB]);
    switch (id) {
    case kCmdCollabJoin:
        if (bar)
            bar->ToggleCollaborating();
        return 1;
    case kCmdCollabDrive:
        if (bar)
            bar->ToggleDriver();
        return 1;
    case kCmdCollabRefresh:
        if (bar)
            bar->Refresh();
        return 1;
    default:
        return 0;
    }
}

int LcOmFrame::OnUpdateCollabCmd(LcOmCmdUI *cmdUI)
{
    auto *bar = dynamic_cast<LcOmCollabBar *>(m_bars[eBAR_COLLAB]);
    const int collaborating = bar ? bar->Collaborating() : 0;
    const int live = bar && collaborating && bar->CanCollaborate();
    switch (cmdUI->GetID()) {
    case kCmdCollabJoin:
        cmdUI->Enable(bar && bar->CollaborationPossible());
        cmdUI->SetCheck(collaborating);
        break;
    case kCmdCollabDrive:
        cmdUI->Enable(live);
        cmdUI->SetCheck(bar ? bar->Driving() : 0);
        UpdateFollowing(bar, collaborating);
        break;
    case kCmdCollabRefresh:
        cmdUI->Enable(live);
        break;
    default:
        return 0;
    }
    return 1;
}

// With the drive command's state: while collaborating without driving the
// message pane names the driver (or says nobody drives), and every window
// but the collaboration bar is enabled exactly when this participant is not
// collaborating or drives, so only the driver steers the shared view.
void LcOmFrame::UpdateFollowing(LcOmCollabBar *bar, int collaborating)
{
    const int driving = bar && collaborating ? bar->Driving() : 0;
    if (collaborating && !driving) {
        LcUWideStringBuffer driver;
        const int known = bar->GetDriver(&driver);
        LcUWideStringBuffer text;
        if (known) {
            LcUWideStringBuffer format;
            LcOmWin32BasicString::LoadResString(kIdsFollowing, &format);
            const unsigned short *shipped = reinterpret_cast<const unsigned short *>(u"Following %s");
            text.Format(LcOmWin32LocaleText::IsCompatible(format.GetString(), shipped) ? format.GetString()
                                                                                       : shipped,
                        driver.GetString());
        } else if (!LcOmWin32BasicString::LoadResString(kIdsNoDriver, &text)) {
            text = reinterpret_cast<const unsigned short *>(u"Nobody drives");
        }
        SetStatusPaneText(ePANE_MESSAGE,
                          QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString())));
        m_follower_text = true;
    } else if (m_follower_text) {
        // A driver, or a participant who left, follows nobody.
        SetStatusPaneText(ePANE_MESSAGE, QString());
        m_follower_text = false;
    }
    const int enabled = !collaborating || driving ? 1 : 0;
    if (bar && enabled != m_ui_enabled) {
        LcOmApp::EnableAllBut(bar, enabled);
        m_ui_enabled = enabled;
    }
}
