#pragma once
// LcPreview: the framework's preview control, the window of the preview
// widget (type 7). It shows a kit session view rendered by the kit into
// the control's own window through the window image driver "lidrvwin"
// and lets the user turn, move and zoom the view with the mouse; the work
// behind it is its LcPreviewWindow. The control adds the window side: a
// status field and a "Render Now" button below the view in the in-window
// progress style, sizing, painting while a render runs (a busy renderer
// takes the control into its pending previews and paints it when the
// render ends), the right-click menu of preview objects and render
// options, the framework messages, and the widget's event hooks, which
// see every mouse and key event before the control does.
#include "Api/LcPreviewSource.h"
#include "CWidgets/LcCWnd.h"

#include <QPoint>

#include <functional>
#include <memory>

class LcPreviewWindow;
class LcRendererInterface;
class LcWidgetPreview;
class QMenu;
class QPushButton;

class LcPreview : public LcCWnd, public LcPreviewSource
{
public:
    // Control codes.
    static constexpr unsigned kRClickFuncControl = 0x10000, kSizeControl = 0x70000, kStyleControl = 0x70001,
                              kObjectControl = 0x70002, kMenuItemsControl = 0x70003, kActionControl = 0x70004,
                              kProgressControl = 0x70005, kScrollModeControl = 0x70009,
                              kUpdateMethodControl = 0x7000A, kMoveFuncControl = 0x70010,
                              kDownFuncControl = 0x70011, kUpFuncControl = 0x70012, kPercentControl = 0x70015,
                              kAspectControl = 0x70017;
    // Style bits.
    static constexpr unsigned long long kModelView = 0x40000, kFitToWindow = 0x80000, kMenuEnabled = 0x100000,
                                        kMainThread = 0x200000, kActiveUpdate = 0x400000,
                                        kUpdateRenderOff = 0x800000;
    // The ids of the status field and the button.
    static constexpr int kStatusId = 8888, kRenderNowId = 8889;
    // The answer to a percentage outside 1..100.
    static constexpr unsigned kBadPercent = 18;

    using MouseFunc = unsigned (*)(int x, int y);
    // Shows the menu at the global point; the command chosen, 0 for none.
    using MenuRunner = std::function<unsigned(QMenu *menu, const QPoint &global)>;

    explicit LcPreview(QWidget *parent = nullptr);
    ~LcPreview() override;

    // The working parts once the window exists: 0; 0x40000002 without the
    // driver or the preview window; 0x40000006 when a child cannot be made.
    unsigned Initialise(int width, int height);
    LcPreviewWindow *Preview() const { return m_preview.get(); }
    QPushButton *RenderNowButton() const { return m_button; }
    LcCWnd *StatusField() const { return m_status; }
    bool StatusRowShown() const { return m_statusRow != 0; }
    int ScrollEventMode() const { return m_scrollMode; }

    void SetMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    int MenusShown() const { return m_menusShown; }

    // The creator of widget type 7.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);
    // The creator's part after the allocation, for the creators of
    // controls derived from this one: the widget's fields set, the control
    // (null when its allocation failed: 0x40000006) initialised at 70 by 70,
    // named and given to the widget; a failed control is deleted.
    static long SetUpForWidget(LcWidget *widget, LcPreview *preview, const char *title, unsigned number);

    _LtEntity *PreviewSessionView() override;

    unsigned LFM_SetActive(int active, int b) override;
    unsigned LFM_Refresh(unsigned flags, unsigned b) override;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_GetControl(unsigned id, void **out) override;
    unsigned LFM_GetValue(unsigned id, LtData *value) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_SetSessionView(_LtEntity *view, int refresh) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    LcWidgetPreview *Widget();
    LcRendererInterface *Renderer() const;
    unsigned CalcSize(int redraw);
    void SetViewSize(int width, int height, int redraw);
    void RightClickMenu(const QPoint &point);
    void ShowObject(unsigned object);
    void SetMenuCheck(QMenu *menu);

    int m_echo = 0;
    int m_activeUpdate = 0;
    std::unique_ptr<LcPreviewWindow> m_preview;
    int m_initialised = 0;
    int m_layoutPending = 1;
    int m_lastWidth = 0, m_lastHeight = 0;
    QPushButton *m_button = nullptr;
    LcCWnd *m_status = nullptr;
    void *m_rclickFunc = nullptr;
    unsigned m_menuItems = 0x1EB;
    int m_scrollMode = 1;
    MouseFunc m_downFunc = nullptr, m_upFunc = nullptr, m_moveFunc = nullptr;
    int m_fit = 1;
    int m_statusRow = 0;
    int m_menuEnabled = 1;
    int m_mainThread = 0;
    int m_updateMethod = 0;
    unsigned m_object = 13;
    QMenu *m_menu = nullptr;
    QPoint m_rightDown;
    MenuRunner m_menuRunner;
    int m_menusShown = 0;
};
