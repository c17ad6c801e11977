#pragma once
// ZurenderDialogBar: the module's dock bar in the desktop frame: the
// property sheet with its six pages, a render button, a clear button and
// a progress bar. It renders the current view through the kit session:
// it brings the session in line with the viewer, renders while pumping
// the user interface so that a second press of the button stops, and
// afterwards keeps the rendered picture on the viewer until the view
// changes or the viewer is resized.
//
// While a render runs every window but the bar is disabled, and the pump
// lets through nothing of the user's input but the render button's press:
// no menu, shortcut or key reaches a command that could open or close a
// document under the render. A close asked for meanwhile stays queued and
// is carried out once the render has returned.
//
// Render state is module-wide: one bar exists per process.
#include "lisesman.h"

#include "panel/ZurenderDialog.h"

#include "bars/LcOmResizableDialogBar.h"
#include "watcher/LcOpStateWatcher.h"

#include <QPointer>

#include <memory>
#include <string>

class LcOpState;
class LcUWideStringBuffer;
class QFrame;
class QMainWindow;
class QProgressBar;
class QPushButton;
class ZurenderEditorsMenu;
class ZurenderManager;
class ZurenderPage;
class ZurenderPropertySheet;
class ZurenderRuntime;
class ZurenderTextureSpacePage;
class ZurenderViewerHostWindow;

class ZurenderDialogBar : public LcOmResizableDialogBar,
                          public LcOpStateWatcher,
                          public ZurenderDialog,
                          public ZurenderDialogNotifyTargets
{
public:
    // The bar's template and its controls.
    static constexpr unsigned kTemplate = 101;
    static constexpr int kRenderButton = 15121, kClearButton = 15169, kProgress = 15166, kSheetFrame = 15171,
                         kEditorsButton = 15172;
    // Module strings: the default title and the render button's captions.
    static constexpr unsigned kTitleString = 974, kRenderCaption = 40048, kStopCaption = 40049;
    static constexpr const char *kBrandingTitleKey = "branding_zurender_dialog_title";
    static constexpr const char *kOutOfMemoryKey = "zurender_render_out_of_memory";
    // The host's idle status text.
    static constexpr unsigned kIdleStatusString = 57345;
    // The smallest size the bar asks for.
    static constexpr int kMinWidth = 600, kMinHeight = 300;
    // The state's notifications the bar watches.
    static constexpr unsigned kWatchMask = 0x77FF0100;
    static constexpr unsigned kModelBits = 0x10000 | 0x20000;
    // The kit's unit-scale control.
    static constexpr unsigned kUnitScaleControl = 0x20004;
    // The page templates, in the order of the tabs.
    static constexpr int kMaterialPage = 903, kLightPage = 910, kSceneryPage = 911, kRenderPage = 915,
                         kTextureSpacePage = 916, kRulesPage = 913;

    ZurenderDialogBar(LcOpState *state, ZurenderRuntime *runtime);
    ~ZurenderDialogBar() override;
    ZurenderDialogBar(const ZurenderDialogBar &) = delete;
    ZurenderDialogBar &operator=(const ZurenderDialogBar &) = delete;

    // The bar in parent, hidden; null when its window cannot be made.
    static ZurenderDialogBar *Create(QMainWindow *parent, unsigned id, LcOpState *state,
                                     ZurenderRuntime *runtime);

    // The title: the branding text when it is set and not empty, else the
    // module's string 974.
    static void GetTitle(LcUWideStringBuffer *title);
    // A requested size raised to the bar's minimum, then lowered to the
    // screen's size.
    static QSize AdjustRequestedSize(const QSize &requested, const QSize &screen);

    // The first placement: floating at (100, 100) on the screen, in the
    // frame's top dock when docked.
    void InitLayout(QMainWindow *frame) override;

    // Commands.
    void OnRender();
    void OnClearRender() { DiscardRenderedImage(1); }

    // Render services.
    int ShowRenderProgressPercent(double percent);
    int RedrawRenderedImage() override;
    int HasRenderedImage() const;
    int InvalidateRenderedImage();
    void DiscardRenderedImage(int forceRedraw);

    // ZurenderDialog.
    ZurenderSession *GetSession() override;
    ZurenderSessionView *GetSessionView() override;
    // The session view over the viewer's window, made on first use (a
    // render or a drag from a page needs it); null without a viewer. A new
    // view gets the review's render style at once: it reads the standard
    // method before, which is also the wireframe's, and a wireframe chosen
    // before the first render would not be told from nothing chosen.
    ZurenderSessionView *MakeSessionView();
    int SyncSessionForRender(int flag) override;
    void ReleaseSessionGeometry() override;
    int LastRenderCompleted() const override { return HasRenderedImage(); }
    // Picks from the texture-space page are in the selected item's frame,
    // those from the light editor a light's position.
    QWidget *GetPickWindow(int purpose) const override;
    bool HasWindow() const override { return true; }
    void PostLightsRegeneration() override;

    // ZurenderDialogNotifyTargets.
    _LtEntity *GetListContainer(List list) override;
    // The light list's changes become edits of the review's lights.
    void OnListRemoved(List list, _LtEntity *entity) override;
    void OnListAdded(List list, _LtEntity *entity) override;
    void OnListRenamed(List list, _LtEntity *entity, const char *oldName, const char *newName) override;
    _LtEntity *GetMaterialControlContainer() override;
    void RenameMaterialControlEntry(const char *oldName, const char *newName) override;
    int ShowRenderProgress(double fraction) override;

    // Watcher.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;

    ZurenderPropertySheet *GetSheet() const { return m_sheet.get(); }
    QPushButton *GetRenderButton() const { return m_render; }
    QPushButton *GetClearButton() const { return m_clear; }
    QPushButton *GetEditorsButton() const { return m_editors; }
    ZurenderEditorsMenu *GetEditorsMenu() const { return m_editors_menu.get(); }
    // What brings the kit session up to date for the panels' renders of
    // the view (null before the contents are made).
    class ZurenderReviewRenderSync *GetReviewRenderSync() const { return m_render_sync.get(); }
    // What an editor opened from the Editors menu shows: the entity
    // selected in the front page's list, else the session view.
    _LtEntity *GetEditorTarget();
    QProgressBar *GetProgressBar() const { return m_progress; }
    ZurenderManager *GetManager(int page) const;
    // The page of a tab holding a manager (null for the texture-space and
    // rules tabs).
    ZurenderPage *GetPage(int page) const { return page >= 0 && page < 6 ? m_pages[page] : nullptr; }
    ZurenderTextureSpacePage *GetTextureSpacePage() const { return m_texture_space_page; }

    // The module-wide render state.
    static int IsRendering() { return s_rendering; }
    static int IsStopRequested() { return s_stop; }
    static int IsImageValid() { return s_image_valid; }
    static void GetImageSize(int *width, int *height);
    // How many times the out-of-memory message was shown.
    static int GetOutOfMemoryReports() { return s_out_of_memory_reports; }
    // The module's string number, or fallback when it is missing or empty.
    static std::string ModuleText(unsigned number, const char *fallback);

protected:
    QSize BuildTemplate(QWidget *client, const char *templateName) override;
    void resizeEvent(QResizeEvent *event) override;
    // The sheet is first shown with the bar: its tab control lays out the
    // place of the pages only then.
    void showEvent(QShowEvent *event) override;

private:
    int HasModel() const;
    void CreateContents();
    void PlaceSheet();
    void SetRenderCaption(unsigned string);
    // Remembers the session view when it reads the review's style.
    void NoteStyledView();

    LcOpState *m_state;
    ZurenderRuntime *m_runtime;
    QMainWindow *m_parent = nullptr;
    std::unique_ptr<ZurenderManager> m_managers[6];
    // The archives the trees show and the archive menu items act on; it
    // outlives the managers, whose trees hold references into it.
    std::unique_ptr<class ZurenderArchiveRepository> m_archives;
    ZurenderPage *m_pages[6] = {};
    // The sixth tab (m_pages[5] stays null).
    class ZurenderRulesPage *m_rules_page = nullptr;
    ZurenderTextureSpacePage *m_texture_space_page = nullptr;
    std::unique_ptr<ZurenderPropertySheet> m_sheet;
    std::unique_ptr<ZurenderViewerHostWindow> m_host;
    // The session view the review's style has been put into (compared,
    // never used): from then on the standard method in it is the user's
    // choice of the wireframe, not the method a new view starts with.
    const _LtEntity *m_styled_view = nullptr;
    QPushButton *m_render = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_editors = nullptr;
    std::unique_ptr<ZurenderEditorsMenu> m_editors_menu;
    std::unique_ptr<class ZurenderReviewRenderSync> m_render_sync;
    class LcRenderInfoHandler *m_previous_info = nullptr;
    QProgressBar *m_progress = nullptr;
    QFrame *m_frame = nullptr;

    static int s_rendering;
    static int s_stop;
    static int s_image_valid;
    static int s_image_width;
    static int s_image_height;
    static int s_out_of_memory;
    static int s_out_of_memory_reports;
};
