#pragma once
// LcEntityLocatorInteractive: the window of widget type 93, which places a
// kit light by eye. It holds a live preview of the session that draws the
// light, a tool bar with camera and light-view commands and a combo of
// preset views, and the light's position and target as two groups of
// numeric fields with drag thumbs and a "Select..." button each (the
// button takes the centre of the model part the user then clicks). Every
// value goes to the light at once.
//
// The preset views look from fixed directions. "Plan" looks down the
// session camera's up vector onto its target; "Side" looks at the light
// across its direction from the target. Both are built from directions
// only, so moving the whole scene moves the camera with it and the picture
// stays the same. Once the window is made they glide there over 25 steps,
// one step a timer tick (tests tick it themselves).
#include "CWidgets/LcCWndContainer.h"
#include "Widgets/LcLocatorFields.h"

#include <QTimer>

#include <map>
#include <memory>

class QAction;
class QComboBox;
class QPushButton;
class QToolBar;
class LcWidget;
class LcWidgetPreviewInteractive;
struct _LtView;

class LcEntityLocatorInteractive : public LcCWndContainer
{
public:
    static constexpr unsigned long long kContainerStyle = 0x50261;
    static constexpr unsigned kEditIds[6] = {1101, 1102, 1103, 1108, 1109, 1110};
    static constexpr unsigned kThumbIds[6] = {50023, 50024, 50025, 50026, 50027, 50028};
    static constexpr unsigned kSelectPosition = 1100, kSelectTarget = 1107, kViewCombo = 1150;
    static constexpr int kGlideSteps = 25;
    static constexpr int kIsometric = 7, kPlan = 9, kSide = 10;

    explicit LcEntityLocatorInteractive(QWidget *parent = nullptr);
    ~LcEntityLocatorInteractive() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    // Builds the children: 0, or 0x40000002 when the preview cannot be made.
    unsigned Create();
    LtStatus ExchangeLight(int toLight);
    void OnCoordinateKillFocus();
    void OnViewSelected();
    void OnSelectPosition();
    void OnSelectTarget();
    void UpdateToolBar(int rebuild);
    void RestorePreviewInteraction();
    void LayoutControls();

    // The glide under way: one step of it (the timer's tick), and the steps
    // still to go.
    void TickGlide();
    int GlideStepsLeft() const { return m_glideLeft; }
    int AnimateViewChanges() const { return m_animate; }
    void SetAnimateViewChanges(int on) { m_animate = on; }

    _LtEntity *Light() const { return m_light; }
    LcWidgetPreviewInteractive *Preview() const { return m_preview.get(); }
    QComboBox *ViewCombo() const { return m_combo; }
    QAction *Command(unsigned id) const;
    QPushButton *SelectButton(int target) const { return m_select[target ? 1 : 0]; }
    const LcLocatorFields &Fields() const { return m_fields; }
    LcLocatorFields &Fields() { return m_fields; }
    int SelectedView() const { return m_selectedView; }
    int PickMode() const { return m_pickMode; }
    int LookingThroughLight() const { return m_lookThrough; }
    // The preview's quick render style, null when the kit has no real-time
    // styles.
    _LtEntity *RenderStyle() const { return m_renderStyle; }
    // The camera a preset gives (from, to, up): false when it cannot be
    // computed.
    bool PresetCamera(int index, double *from, double *to, double *up);

    using LcBaseWnd::LFM_SetEntity;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_UpdatePreview(unsigned flags) override;
    unsigned LFM_ButtonPress(LcBar *bar, unsigned id) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;
    unsigned LFM_Notify(_LtEntity *entity, unsigned id, void *text, char *args) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    _LtEntity *SessionView() const;
    void RefreshPreview();
    void SetViewFlags(LtNat32 flags);
    // Moves the preview's camera to (from, to, up), at once or over steps
    // ticks; then shows the view.
    void AnimatePinhole(const double *from, const double *to, const double *up, int animate, int steps);
    void ShowCamera(const double *from, const double *to, const double *up);
    void CancelRender();

    int m_positionKnown = 1;
    int m_targetKnown = 1;
    _LtEntity *m_light = nullptr;
    std::unique_ptr<LcWidgetPreviewInteractive> m_preview;
    QComboBox *m_combo = nullptr;
    int m_selectedView = kIsometric;
    int m_mouseMode = 0;
    int m_previewStyle = 0;
    int m_lookThrough = 0;
    _LtEntity *m_savedView = nullptr;
    _LtEntity *m_lookView = nullptr;
    int m_sizing = 0;
    int m_animate = 0;
    LcLocatorFields m_fields{LcLocatorFields::kTwoDecimals};
    QPushButton *m_select[2] = {};
    int m_pickMode = 0;
    int m_ready = 1;
    _LtEntity *m_renderStyle = nullptr;
    QToolBar *m_toolBar = nullptr;
    std::map<unsigned, QAction *> m_commands;
    // The glide: the camera it moves, the increments and what it ends at.
    QTimer m_glideTimer;
    int m_glideLeft = 0;
    double m_glide[3][3] = {};
    double m_glideStep[3][3] = {};
    double m_glideEnd[3][3] = {};
    double m_glideDimension = 60;
};
