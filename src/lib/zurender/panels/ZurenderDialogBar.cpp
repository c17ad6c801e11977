// The module's dock bar: the sheet, the render of the view through the kit
// session with progress and stop, and the rendered picture kept on the
// viewer.
// The kit's driver header comes before Qt's, whose "slots" it would
// read as a macro.
#include "dr_drivr.h"

#include "panels/ZurenderDialogBar.h"

#include "Api/LcApplication.h"

#include "notify/ZurenderNotify.h"

#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include "custom/ZurenderCustomRender.h"
#include "element/LcOwVistrelElement.h"
#include "panels/ZurenderArchiveFilter.h"
#include "panels/ZurenderArchiveRepository.h"
#include "panels/ZurenderContextMenus.h"
#include "panels/ZurenderEditLightDialog.h"
#include "panels/ZurenderEditorsMenu.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderPage.h"
#include "panels/ZurenderReviewRenderSync.h"
#include "panels/ZurenderLightManager.h"
#include "panels/ZurenderLightPage.h"
#include "panels/ZurenderMaterialManager.h"
#include "panels/ZurenderPageManager.h"
#include "panels/ZurenderRenderManager.h"
#include "panels/ZurenderRenderPage.h"
#include "panels/ZurenderRulesPage.h"
#include "panels/ZurenderSceneryManager.h"
#include "panels/ZurenderSceneryPage.h"
#include "panels/ZurenderTextureSpacePage.h"
#include "panels/ZurenderPropertySheet.h"
#include "panels/ZurenderViewerHostWindow.h"
#include "Utils/LcGuiWaitScope.h"
#include "runtime/ZurenderRuntime.h"
#include "session/ZurenderSession.h"
#include "view/ZurenderSessionView.h"

#include "app/LcOmApp.h"
#include "driver/LcNvNavigator.h"
#include "error/LcUError.h"
#include "kernel/LcOmWin32KernelViewer.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "resource/LcUResource.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "unit/LcOaUnit.h"
#include "viewer/LcOaViewer.h"
#include "window/LcOmWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

int ZurenderDialogBar::s_rendering = 0;
int ZurenderDialogBar::s_stop = 0;
int ZurenderDialogBar::s_image_valid = 0;
int ZurenderDialogBar::s_image_width = -1;
int ZurenderDialogBar::s_image_height = -1;
int ZurenderDialogBar::s_out_of_memory = 0;
int ZurenderDialogBar::s_out_of_memory_reports = 0;

namespace
{
// The template's size.
constexpr int kTemplateWidth = 600, kTemplateHeight = 300;
// The view action that puts the session view's last picture on its window
// again, and its argument.
constexpr LtNat32 kShowPictureAction = 0xB08001;
// A session view's render method; the standard method and the one of a
// render style put into the view (which serves the standard method).
constexpr LtNat32 kViewMethod = 0xB08014, kStandardMethod = 0xA0001, kStyleMethod = 0x170063;
// Progress positions run from 0 to 99.
constexpr int kProgressMax = 99;

// A control of the template: made in client, given its id and its place.
template <class Control, class... Args>
Control *MakeControl(QWidget *client, int id, const QRect &rect, Args &&...args)
{
    auto *control = new Control(std::forward<Args>(args)..., client);
    LcOmDesktopResourceModule::SetControlId(control, id);
    control->setGeometry(rect);
    return control;
}

// Lets through, while a render runs, nothing of the user's input but what
// reaches the render button: every other press, key, shortcut, wheel turn
// and context menu is dropped.
class RenderInputFilter : public QObject
{
public:
    explicit RenderInputFilter(QWidget *button) : m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return watched != m_button;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_button;
};

// The filter installed on the application while the scope lives.
class RenderInputScope
{
public:
    explicit RenderInputScope(QWidget *button) : m_filter(button)
    {
        if (qApp)
            qApp->installEventFilter(&m_filter);
    }
    ~RenderInputScope()
    {
        if (qApp)
            qApp->removeEventFilter(&m_filter);
    }
    RenderInputScope(const RenderInputScope &) = delete;
    RenderInputScope &operator=(const RenderInputScope &) = delete;

private:
    RenderInputFilter m_filter;
};

QString Wide(const LcUWideStringBuffer &text)
{
    const unsigned short *w = text.GetString();
    return w ? QString::fromUtf16(reinterpret_cast<const char16_t *>(w)) : QString();
}

LcOaViewer *ViewerOf(LcOpState *state)
{
    return state ? const_cast<LcOaViewer *>(state->GetViewer()) : nullptr;
}

void SetUnitScale(double scale)
{
    const LtData value = RlDataReal(scale, 3);
    LiControlSet(ZurenderDialogBar::kUnitScaleControl, &value);
}

// The tab titles' keys, in the order of the tabs.
constexpr const char *kPageTitleKeys[6] = {"zurender_page_material",      "zurender_page_light",
                                           "zurender_page_scenery",       "zurender_page_render",
                                           "zurender_page_texture_space", "zurender_page_rules"};
constexpr const char *kPageTitles[6] = {"Materials", "Lights", "Scenery", "Render", "Texture Space", "Rules"};
constexpr int kPageTemplates[6] = {ZurenderDialogBar::kMaterialPage,     ZurenderDialogBar::kLightPage,
                                   ZurenderDialogBar::kSceneryPage,      ZurenderDialogBar::kRenderPage,
                                   ZurenderDialogBar::kTextureSpacePage, ZurenderDialogBar::kRulesPage};
constexpr const char *kWidthKeys[6] = {"Archive Width", "Light Width",         "Effects Width",
                                       "Render Width",  "Texture Space Width", "Rules Width"};
// The archive directories the trees show, with the archive filter types
// each is filled for.
constexpr const char *kTreeDirectories[6] = {"materials dir", "lights dir", "scene dir",
                                             "render dir",    nullptr,      nullptr};
using Filter = ZurenderArchiveFilter;
constexpr int kMaterialFilters[] = {Filter::eMATERIAL}, kLightFilters[] = {Filter::eLIGHTING},
              kSceneryFilters[] = {Filter::eBACKGROUND, Filter::eFOREGROUND},
              kRenderFilters[] = {Filter::eRENDER_STYLE};
struct TreeFilters
{
    const int *types;
    int count;
};
constexpr TreeFilters kTreeFilters[6] = {{kMaterialFilters, 1}, {kLightFilters, 1}, {kSceneryFilters, 2},
                                         {kRenderFilters, 1},   {nullptr, 0},       {nullptr, 0}};
} // namespace

ZurenderDialogBar::ZurenderDialogBar(LcOpState *state, ZurenderRuntime *runtime)
    : m_state(state), m_runtime(runtime)
{
    setObjectName(QStringLiteral("ZurenderDialogBar"));
    for (int i = 0; i < 6; ++i) {
        if (i == 0)
            m_managers[i] = std::make_unique<ZurenderMaterialManager>();
        else
            m_managers[i] = std::make_unique<ZurenderPageManager>(kWidthKeys[i], 0);
        m_managers[i]->SetMenus(&ZurenderEmptyMenu, &ZurenderEmptyMenu);
    }
    m_managers[0]->SetState(state);
    m_managers[0]->SetMenus(&ZurenderMaterialListMenu, &ZurenderMaterialArchiveMenu);
    m_managers[1] = std::make_unique<ZurenderLightManager>();
    m_managers[1]->SetMenus(&ZurenderLightListMenu, &ZurenderLightArchiveMenu);
    m_managers[2] = std::make_unique<ZurenderSceneryManager>();
    m_managers[2]->SetMenus(&ZurenderEmptyMenu, &ZurenderSceneryArchiveMenu);
    m_managers[3] = std::make_unique<ZurenderRenderManager>();
    m_managers[3]->SetMenus(&ZurenderEmptyMenu, &ZurenderRenderArchiveMenu);
}

ZurenderDialogBar::~ZurenderDialogBar()
{
    EndWatch();
    if (LcApplication *app = LfApp();
        app && m_render_sync && app->GetRenderInfoHandler() == m_render_sync.get())
        app->SetRenderInfoHandler(m_previous_info);
    m_render_sync.reset();
    if (m_runtime && m_runtime->GetDialog() == this)
        m_runtime->SetDialog(nullptr);
    // The sheet holds the pages' windows and the session the lists show.
    m_sheet.reset();
    for (int i = 5; i >= 0; --i)
        m_managers[i].reset();
    // The menus forget the repository before it goes.
    if (m_archives && ZurenderGetMenuArchives().repository == m_archives.get())
        ZurenderSetMenuArchives({});
    m_archives.reset();
}

std::string ZurenderDialogBar::ModuleText(unsigned number, const char *fallback)
{
    const std::string key = "zurenderres_res_" + std::to_string(number);
    const unsigned short *text = LcUResource::FindString(key.c_str());
    if (!text || !*text)
        return fallback;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text)).toStdString();
}

void ZurenderDialogBar::GetTitle(LcUWideStringBuffer *title)
{
    if (!title)
        return;
    if (LcUResource::FindString(kBrandingTitleKey, title) && !title->IsEmpty())
        return;
    title->SetFromUTF8String(ModuleText(kTitleString, "Vistrel").c_str());
}

QSize ZurenderDialogBar::AdjustRequestedSize(const QSize &requested, const QSize &screen)
{
    int width = std::max(requested.width(), kMinWidth);
    int height = std::max(requested.height(), kMinHeight);
    if (screen.width() > 0)
        width = std::min(width, screen.width());
    if (screen.height() > 0)
        height = std::min(height, screen.height());
    return QSize(width, height);
}

ZurenderDialogBar *ZurenderDialogBar::Create(QMainWindow *parent, unsigned id, LcOpState *state,
                                             ZurenderRuntime *runtime)
{
    auto *bar = new ZurenderDialogBar(state, runtime);
    LcUWideStringBuffer title;
    GetTitle(&title);
    if (!bar->LcOmResizableDialogBar::Create(parent, kTemplate, 1, 1, 0, id)) {
        delete bar;
        return nullptr;
    }
    bar->setWindowTitle(Wide(title));
    bar->m_parent = parent;
    bar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    const QSize screen = parent->screen() ? parent->screen()->availableSize() : QSize();
    const QSize size = AdjustRequestedSize(bar->GetTemplateSize(), screen);
    bar->m_szFloat = size;
    using namespace LcOmDlgItemEnum;
    // (left, right, top, bottom) of each control. The row under the sheet
    // keeps its height at the bottom, the buttons their places from the
    // left and the progress bar takes the rest of the width: with both top
    // and bottom anchored the row was squeezed by every pixel the bar lacks
    // of its template's height (the dock's title), to a sliver.
    bar->AddControl(kRenderButton, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    bar->AddControl(kClearButton, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    bar->AddControl(kEditorsButton, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    bar->AddControl(kProgress, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    bar->AddControl(kSheetFrame, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    bar->ResizeControls();
    bar->m_progress->setRange(0, kProgressMax);
    bar->CreateContents();
    bar->hide();
    return bar;
}

void ZurenderDialogBar::InitLayout(QMainWindow *frame)
{
    if (!frame)
        return;
    const bool shown = !isHidden();
    frame->addDockWidget(Qt::TopDockWidgetArea, this);
    setFloating(true);
    move(100, 100);
    resize(m_szFloat);
    setVisible(shown);
}

QSize ZurenderDialogBar::BuildTemplate(QWidget *client, const char *)
{
    const int w = kTemplateWidth, h = kTemplateHeight;
    m_frame = MakeControl<QFrame>(client, kSheetFrame, QRect(4, 4, w - 8, h - 40));
    m_frame->setObjectName(QStringLiteral("zurenderSheetFrame"));
    m_render = MakeControl<QPushButton>(client, kRenderButton, QRect(4, h - 32, 90, 26),
                                        QString::fromStdString(ModuleText(kRenderCaption, "Render")));
    m_render->setObjectName(QStringLiteral("zurenderRender"));
    m_clear = MakeControl<QPushButton>(client, kClearButton, QRect(100, h - 32, 90, 26),
                                       QString::fromStdString(ModuleText(40050, "Clear")));
    m_clear->setObjectName(QStringLiteral("zurenderClear"));
    m_clear->setEnabled(false);
    m_editors = MakeControl<QPushButton>(client, kEditorsButton, QRect(196, h - 32, 90, 26),
                                         QString::fromStdString(ModuleText(40051, "Editors")));
    m_editors->setObjectName(QStringLiteral("zurenderEditors"));
    m_progress = MakeControl<QProgressBar>(client, kProgress, QRect(292, h - 30, w - 296, 22));
    m_progress->setObjectName(QStringLiteral("zurenderProgress"));
    QObject::connect(m_render, &QPushButton::clicked, m_render, [this] { OnRender(); });
    QObject::connect(m_clear, &QPushButton::clicked, m_clear, [this] { OnClearRender(); });
    return QSize(w, h);
}

void ZurenderDialogBar::CreateContents()
{
    m_sheet = std::make_unique<ZurenderPropertySheet>(m_state, m_runtime, this, this, m_frame);
    // The archive repository, and the trees' directories filled with the
    // entries of its archives for each tree's filter types.
    m_archives = std::make_unique<ZurenderArchiveRepository>();
    m_archives->BuildRepository();
    _LtEntity *directories[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (!kTreeDirectories[i])
            continue;
        directories[i] = LiEntityCreateDirectory(kTreeDirectories[i], reinterpret_cast<_LtEntityMask *>(5));
        if (directories[i])
            m_archives->FillArchiveDirectory(kTreeFilters[i].types, kTreeFilters[i].count, directories[i]);
        m_managers[i]->SetTreeDirectory(directories[i]);
    }
    ZurenderMenuArchives archives;
    archives.repository = m_archives.get();
    archives.materials = directories[0];
    archives.lights = directories[1];
    archives.scenery = directories[2];
    archives.scenery_manager = m_managers[2].get();
    archives.render_manager = m_managers[3].get();
    ZurenderSetMenuArchives(archives);
    m_sheet->SetMaterialManager(m_managers[0].get());
    static_cast<ZurenderMaterialManager *>(m_managers[0].get())->SetModuleSheet(m_sheet.get());
    m_sheet->SetLightManager(m_managers[1].get());
    m_sheet->SetSceneryManager(m_managers[2].get());
    m_sheet->SetRenderManager(m_managers[3].get());
    for (int i = 0; i < 6; ++i) {
        m_managers[i]->SetRuntime(m_runtime);
        m_managers[i]->SetState(m_state);
        // A drag from a page's list or tree needs the view's drop zones.
        m_managers[i]->SetSessionViewSource([this] { return MakeSessionView(); });
    }
    if (m_runtime)
        m_runtime->SetDialog(this);
    for (int i = 0; i < 6; ++i) {
        const unsigned short *text = LcUResource::FindString(kPageTitleKeys[i]);
        const QString title =
            text && *text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : kPageTitles[i];
        // The texture-space page edits the selection's mappings: it has no
        // list and no tree.
        if (i == 4) {
            m_texture_space_page = new ZurenderTextureSpacePage;
            m_texture_space_page->AttachState(m_state);
            m_sheet->AddPage(m_texture_space_page, title);
            continue;
        }
        // The rules page hosts the options layer's rule list, no manager.
        if (i == 5) {
            m_rules_page = new ZurenderRulesPage(m_state);
            m_rules_page->SetSheet(m_sheet.get());
            m_sheet->AddPage(m_rules_page, title);
            continue;
        }
        if (auto *lights = dynamic_cast<ZurenderLightManager *>(m_managers[i].get()))
            m_pages[i] = new ZurenderLightPage(kPageTemplates[i], m_state, lights);
        else if (i == 2)
            m_pages[i] =
                new ZurenderSceneryPage(m_state, static_cast<ZurenderSceneryManager *>(m_managers[i].get()));
        else if (i == 3)
            m_pages[i] =
                new ZurenderRenderPage(m_state, static_cast<ZurenderRenderManager *>(m_managers[i].get()));
        else
            m_pages[i] = new ZurenderPage(kPageTemplates[i], m_state, m_managers[i].get());
        m_sheet->AddPage(m_pages[i], title);
    }
    m_sheet->setWindowFlags(Qt::Widget);
    // Inside the bar the sheet is no dialog: its OK, Cancel, Apply and Help
    // buttons would only show through under the pages.
    for (QPushButton *button : m_sheet->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        button->hide();
    // The pages lie below the tabs: the sheet takes its page place from
    // the front page when it is initialised.
    m_sheet->resize(m_frame->size());
    if (QTabWidget *tabs = m_sheet->GetTabControl()) {
        tabs->setGeometry(m_sheet->rect());
        const int top = tabs->tabBar()->sizeHint().height() + 4;
        m_pages[0]->setGeometry(
            QRect(4, top, std::max(m_frame->width() - 8, 1), std::max(m_frame->height() - top - 4, 1)));
    }
    m_sheet->OnInitDialog();
    // Every page made once, the material page left in front.
    for (int index : {2, 3, 1, 0}) {
        m_sheet->SetActivePage(index);
        m_pages[index]->OnInitDialog();
    }
    for (ZurenderPage *page : m_pages)
        if (page)
            page->OnInitDialog();
    if (m_rules_page)
        m_rules_page->OnInitDialog();
    if (m_texture_space_page)
        m_texture_space_page->OnInitDialog();
    // A sheet shown before the bar takes its page place from a tab control
    // that has not laid itself out, and its pages then cover the tabs.
    if (isVisible())
        m_sheet->show();
    PlaceSheet();
    m_editors_menu = std::make_unique<ZurenderEditorsMenu>();
    // The panels of the Editors menu render the view through the widget
    // layer's renderer, which tells this of each render it starts.
    if (LcApplication *app = LfApp(); app && !m_render_sync) {
        m_render_sync = std::make_unique<ZurenderReviewRenderSync>(this);
        m_previous_info = app->SetRenderInfoHandler(m_render_sync.get());
    }
    m_editors->setMenu(m_editors_menu->BuildMenu(
        m_editors, [](void *bar) { return static_cast<ZurenderDialogBar *>(bar)->GetEditorTarget(); }, this));
    // A document already open shows its materials at once.
    m_sheet->RefreshMaterialList(0);
    if (m_state) {
        BeginWatch(m_state, kWatchMask);
        AddWatch(LcOwVistrelElement::GetClass());
    }
    m_render->setEnabled(HasModel() != 0);
}

void ZurenderDialogBar::PlaceSheet()
{
    if (m_sheet && m_frame)
        m_sheet->setGeometry(m_frame->rect());
}

void ZurenderDialogBar::resizeEvent(QResizeEvent *event)
{
    LcOmResizableDialogBar::resizeEvent(event);
    PlaceSheet();
}

void ZurenderDialogBar::showEvent(QShowEvent *event)
{
    LcOmResizableDialogBar::showEvent(event);
    if (m_sheet && m_sheet->isHidden())
        m_sheet->show();
    // Shown the first time, a sheet places itself as a dialog would, on its
    // owner's centre: inside the bar it fills the frame.
    PlaceSheet();
}

_LtEntity *ZurenderDialogBar::GetEditorTarget()
{
    const int front = m_sheet ? m_sheet->GetActiveIndex() : -1;
    if (ZurenderManager *manager = GetManager(front))
        if (_LtEntity *selected = manager->SelectedListEntity())
            return selected;
    // An editor of the view opened before the first render shows the view
    // it will render.
    ZurenderSessionView *view = MakeSessionView();
    return view ? view->GetEntity() : nullptr;
}

ZurenderManager *ZurenderDialogBar::GetManager(int page) const
{
    return page >= 0 && page < 6 ? m_managers[page].get() : nullptr;
}

int ZurenderDialogBar::HasModel() const
{
    const LcOaPartition *partition = m_state ? m_state->GetPartition() : nullptr;
    return partition && partition->GetTravRoot() ? 1 : 0;
}

void ZurenderDialogBar::SetRenderCaption(unsigned string)
{
    if (m_render)
        m_render->setText(
            QString::fromStdString(ModuleText(string, string == kStopCaption ? "Stop" : "Render")));
}

void ZurenderDialogBar::GetImageSize(int *width, int *height)
{
    if (width)
        *width = s_image_width;
    if (height)
        *height = s_image_height;
}

void ZurenderDialogBar::OnRender()
{
    if (s_rendering) {
        s_stop = 1;
        return;
    }
    if (!HasModel())
        return;
    LcOaViewer *viewer = ViewerOf(m_state);
    if (viewer && viewer->GetNavigator())
        viewer->GetNavigator()->KillAnimation();
    LcOmApp::EnableAllBut(this, 0);
    s_image_valid = 0;
    s_image_width = s_image_height = -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    s_stop = 0;
    m_progress->setValue(0);
    SyncSessionForRender(0);
    SetRenderCaption(kStopCaption);
    m_render->setEnabled(true);
    if (!LcUPage::IsOutOfMemory()) {
        RenderInputScope input(m_render);
        s_rendering = 1;
        s_out_of_memory = 0;
        LcOwVistrelElement::StartLargeMemoryRender();
        if (ZurenderSessionView *view = GetSessionView()) {
            // The kit's worker threads cannot be answered on this thread
            // while it waits for them inside the render: what they raise gets
            // the default answer.
            LcGuiWaitScope waiting;
            view->Render(ZurenderSessionView::eRENDER_COMMAND);
        }
        LcOwVistrelElement::EndLargeMemoryRender();
        s_rendering = 0;
        s_image_valid = 1;
    }
    ReleaseSessionGeometry();
    if (s_out_of_memory) {
        ++s_out_of_memory_reports;
        const unsigned short *text = LcUResource::FindString(kOutOfMemoryKey);
        auto *box = new QMessageBox(QMessageBox::Critical, windowTitle(),
                                    text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text))
                                         : QString::fromLatin1(kOutOfMemoryKey),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        LcUPage::ClearOutOfMemory();
        s_out_of_memory = 0;
    }
    if (viewer)
        viewer->GetWindowSize(&s_image_width, &s_image_height);
    LcOmApp::EnableAllBut(this, 1);
    SetRenderCaption(kRenderCaption);
    m_clear->setEnabled(HasRenderedImage() != 0);
    if (m_parent && m_parent->statusBar())
        m_parent->statusBar()->clearMessage();
    QApplication::restoreOverrideCursor();
}

int ZurenderDialogBar::ShowRenderProgressPercent(double percent)
{
    if (s_rendering) {
        m_progress->setValue(std::clamp(int(percent), 0, kProgressMax));
        LcOmApp::PumpMessages();
        if (LcOwVistrelElement::IsLargeMemoryRenderOutOfMemory()) {
            s_stop = 1;
            s_out_of_memory = 1;
        }
        if (s_stop)
            InvalidateRenderedImage();
    }
    return s_stop ? 0 : 1;
}

int ZurenderDialogBar::ShowRenderProgress(double fraction)
{
    // The notify object's question is whether to stop.
    return ShowRenderProgressPercent(fraction * 100.0) ? 0 : 1;
}

int ZurenderDialogBar::RedrawRenderedImage()
{
    // While rendering the kit draws the viewer's window itself: the rows
    // it has are shown again.
    if (s_rendering) {
        LiDriverRefresh(nullptr);
        return 1;
    }
    if (!HasRenderedImage())
        return 0;
    LcOaViewer *viewer = ViewerOf(m_state);
    int width = -1, height = -1;
    if (viewer)
        viewer->GetWindowSize(&width, &height);
    if (width == s_image_width && height == s_image_height) {
        // The window driver still holds the picture it showed: it shows it
        // again. The kit's own showing of the view's kept image (below)
        // does not give that picture back here: once the render's geometry
        // is released it fails, and before it puts a scrambled copy in the
        // window.
        if (_LtDriver *window = LiDriverFindFromName("lidrvwin"); window && LiDriverRefresh(window) == 0)
            return 1;
        ZurenderSessionView *view = GetSessionView();
        LtData argument = RlDataNat32(4);
        if (view && view->GetEntity() &&
            LiEntityAction(view->GetEntity(), kShowPictureAction, &argument) == 0)
            return 1;
        return 0;
    }
    // The viewer was resized: the picture no longer fits and is forgotten.
    InvalidateRenderedImage();
    return 0;
}

int ZurenderDialogBar::HasRenderedImage() const
{
    return s_image_valid && !s_stop ? 1 : 0;
}

int ZurenderDialogBar::InvalidateRenderedImage()
{
    if (!s_image_valid && s_image_width < 0)
        return 0;
    s_image_width = s_image_height = -1;
    if (m_clear)
        m_clear->setEnabled(false);
    if (m_progress)
        m_progress->setValue(0);
    s_image_valid = 0;
    return 1;
}

void ZurenderDialogBar::DiscardRenderedImage(int forceRedraw)
{
    const int dropped = InvalidateRenderedImage();
    if (dropped || forceRedraw)
        if (LcOaViewer *viewer = ViewerOf(m_state))
            viewer->RequestRedraw(2);
}

ZurenderSession *ZurenderDialogBar::GetSession()
{
    return m_sheet ? m_sheet->GetSession() : nullptr;
}

ZurenderSessionView *ZurenderDialogBar::GetSessionView()
{
    return m_sheet ? m_sheet->GetSessionView() : nullptr;
}

ZurenderSessionView *ZurenderDialogBar::MakeSessionView()
{
    if (!m_sheet)
        return nullptr;
    if (!GetSessionView())
        if (auto *kernelViewer = dynamic_cast<LcOmWin32KernelViewer *>(ViewerOf(m_state))) {
            m_host = std::make_unique<ZurenderViewerHostWindow>(kernelViewer->GetHWnd());
            m_sheet->CreateSessionView(m_host->GetHost());
            if (ZurenderSession *session = GetSession(); session && GetSessionView()) {
                session->SetEffectsFromState();
                NoteStyledView();
            }
        }
    return GetSessionView();
}

void ZurenderDialogBar::NoteStyledView()
{
    _LtEntity *view = GetSessionView() ? GetSessionView()->GetEntity() : nullptr;
    LtData method{};
    if (view && LiEntityGetVariable(view, kViewMethod, &method) == 0 && method.value.n32 == kStyleMethod)
        m_styled_view = view;
}

int ZurenderDialogBar::SyncSessionForRender(int flag)
{
    ZurenderSession *session = GetSession();
    if (!session)
        return 2;
    LcOaViewer *viewer = ViewerOf(m_state);
    MakeSessionView();
    LtStatus status = 0;
    _LtEntity *view = GetSessionView() ? GetSessionView()->GetEntity() : nullptr;
    if (viewer && GetSessionView())
        status |= session->SetView(GetSessionView(), viewer->GetAspectMappedCamera(),
                                   viewer->GetClipPlaneSet(), nullptr);
    // A method the user chose for the view (the render options' ray tracer,
    // say) stays its method: the review's render style, put into the view
    // below, takes the standard method's place and would replace it. While
    // nothing is chosen the view reads the style's method; the standard
    // method is the wireframe's once the style has been in the view, and
    // before that what a new view starts with.
    LtData chosen{};
    const bool keep = view && LiEntityGetVariable(view, kViewMethod, &chosen) == 0 &&
                      chosen.value.n32 != kStyleMethod &&
                      (chosen.value.n32 != kStandardMethod || view == m_styled_view);
    status |= session->SetLightsFromState();
    status |= session->SetEffectsFromState();
    NoteStyledView();
    if (keep) {
        const LtData method = RlDataNat32(chosen.value.n32, LtTypeEnum);
        status |= LiEntitySetVariable(view, kViewMethod, &method);
    }
    status |= session->SetAutoExposureFromState();
    const LcOaPartition *partition = m_state ? m_state->GetPartition() : nullptr;
    if (partition)
        SetUnitScale(LcOaUnit::ScaleFactor(LcOaUnit::Linear(partition->GetLinearUnits()), LcOaUnit::eMETRES));
    session->SetFullClipOptimisation(flag == 0 ? 1 : 0);
    if (partition && partition->GetTravRoot()) {
        session->BuildGeometry(partition->GetTravRoot());
        LcUError::Log("Synced Vistrel session to Tarnwick geometry\n");
        LcUPage::LogMemStats();
    }
    return int(status);
}

void ZurenderDialogBar::ReleaseSessionGeometry()
{
    if (ZurenderSession *session = GetSession())
        session->DestroyGeometry();
    SetUnitScale(1.0);
}

void ZurenderDialogBar::PostLightsRegeneration()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            ZurenderCustomRender *custom = m_runtime ? m_runtime->GetCustomRender() : nullptr;
            if (custom)
                custom->UpdateLightsGuarded(1);
            if (LcOaViewer *viewer = ViewerOf(m_state))
                viewer->RequestRedraw(2);
        },
        Qt::QueuedConnection);
}

void ZurenderDialogBar::OnListRemoved(List list, _LtEntity *entity)
{
    if (list == eLIGHTS && m_managers[1])
        m_managers[1]->OnListEntityRemoved(entity);
}

void ZurenderDialogBar::OnListAdded(List list, _LtEntity *entity)
{
    if (list == eLIGHTS && m_managers[1])
        m_managers[1]->OnListEntityAdded(entity);
    // A scenery dropped on the scenery page's list becomes the review's.
    if (list == eSCENERY && m_managers[2])
        m_managers[2]->OnListEntityAdded(entity);
}

void ZurenderDialogBar::OnListRenamed(List list, _LtEntity *entity, const char *oldName, const char *newName)
{
    if (list != eLIGHTS)
        return;
    if (auto *lights = dynamic_cast<ZurenderLightManager *>(m_managers[1].get()))
        lights->OnListEntityRenamed(entity, oldName, newName);
}

_LtEntity *ZurenderDialogBar::GetListContainer(List list)
{
    const int page = list == eLIGHTS ? 1 : list == eSCENERY ? 2 : 0;
    return m_managers[page] ? m_managers[page]->GetList().GetDirectory() : nullptr;
}

_LtEntity *ZurenderDialogBar::GetMaterialControlContainer()
{
    return m_managers[0] ? m_managers[0]->GetList().GetDirectory() : nullptr;
}

void ZurenderDialogBar::RenameMaterialControlEntry(const char *oldName, const char *newName)
{
    if (m_managers[0])
        m_managers[0]->GetList().RenameEntry(oldName, newName);
}

void ZurenderDialogBar::Notify(unsigned parts, Access)
{
    if ((parts & kModelBits) && m_render)
        m_render->setEnabled(HasModel() != 0);
    DiscardRenderedImage(0);
}

void ZurenderDialogBar::NotifyElement(const LcOpElementClass *, unsigned, Access)
{
    DiscardRenderedImage(0);
}

QWidget *ZurenderDialogBar::GetPickWindow(int purpose) const
{
    if (purpose == ZurenderNotify::ePICK_ITEM_FRAME)
        return m_texture_space_page;
    // The light manager's editor.
    const ZurenderManager *lights = purpose == ZurenderNotify::ePICK_LIGHT ? m_managers[1].get() : nullptr;
    return lights ? lights->FindEditDialog() : nullptr;
}
