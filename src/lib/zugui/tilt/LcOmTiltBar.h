#pragma once
// LcOmTiltBar: the narrow dock bar that shows and sets the tilt of the
// active view's camera: the navigation's world tilt (the angle between the
// view direction and the plane across the world up), in whole degrees from
// -90 to +90, on a vertical slider (+90 at its top) and in an edit box.
//
// The bar follows the camera through a view-changed callback it keeps
// registered on the navigation (removed and added again at every update, so
// a change of the active view moves it along), and through the idle update,
// which also enables the controls only in the navigation modes where a tilt
// means something. Moving the slider or typing an angle tilts the camera:
// level-keeping modes set the tilt, orbiting modes orbit about the world up
// by the difference; while the thumb is dragged the viewer is interactive.
//
// A slider whose range has collapsed (maximum equal to minimum) stands at
// its middle: no position is divided by a zero span. GUI thread only.

#include <QPointer>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableDialogBar.h"
#include "viewpoint/LcNvViewPoint.h"

class LcNvNavBase;
class LcOmCmdTarget;
class LcOmFrame;
class LcOmView;
class LcUComponent;
class QLineEdit;
class QSlider;

class LcOmTiltBar : public LcOmResizableDialogBar, public LcOmBar<LcOmTiltBar>
{
public:
    static constexpr const char *kComponentName = "LcOmTiltBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmTiltBar";
    // The component starts error posting with it.
    static void StartParts();
    static void StopParts();
    // The dialog template and its controls.
    static constexpr unsigned kTemplate = 13003;
    static constexpr int kSliderId = 13092;
    static constexpr int kEditId = 13093;
    // The bar's title.
    static constexpr unsigned kTitle = 13009;
    // The slider's range, the platform trackbar's default.
    static constexpr int kSliderMin = 0;
    static constexpr int kSliderMax = 100;
    // Outside every slider position and every angle: the first update
    // always writes.
    static constexpr int kUnset = 200;
    // The template's size in pixels.
    static constexpr int kTemplateWidth = 40;
    static constexpr int kTemplateHeight = 190;
    // The angles a typed value may take, in degrees.
    static constexpr int kMaxDegrees = 90;
    // Slider codes (as the slider's notifications name them).
    static constexpr int kEndTrack = 4;
    static constexpr int kThumbTrack = 5;
    static constexpr int kThumbPosition = 8;

    LcOmTiltBar();
    ~LcOmTiltBar() override;

    // Creates the bar on frame from the template; reads the slider's
    // position and lays out the slider (stretched on every side) and the
    // edit (kept at the bottom left). 0 without a frame or when the
    // template builds nothing, else 1.
    int Create(LcOmFrame *frame, unsigned templateId, unsigned style, unsigned id);

    // The idle update with the frame as target: the controls are enabled
    // (and follow the camera) only for a command target in navigation modes
    // 1 to 5, 10 or 11. Without a frame only the caption is updated.
    void OnUpdateCmdUI(QWidget *target, int disableIfNoHandler) override;
    // The sizing bar's layout, no wider than the bar docked in a column: a
    // floating bar or one in a row keeps the narrow shape of its slider.
    QSize CalcDynamicLayout(int length, unsigned long mode) override;

    // Slider notifications: thumb tracking (5), released (4), other moves.
    void OnVScroll(int code);
    // Commits the typed angle: an integer from -90 to 90 tilts the camera;
    // anything else shows the last shown angle again.
    void OnEditKillFocus();

    // The command target of the active view (the answer to the find-target
    // probe routed through frame, or through the bar's own frame when null).
    LcOmCmdTarget *FindTarget(LcOmFrame *frame = nullptr) const;
    // Shows the target's tilt on the edit and the slider and re-arms the
    // view-changed callback.
    void UpdateSlider(LcOmCmdTarget *target);
    // Tilts the target's camera to t radians as its navigation mode allows.
    void SetTargetValue(double radians, LcOmCmdTarget *target);
    // Writes a into the edit when it differs from the angle shown last.
    void SetEditValue(int degrees);
    // The slider's position as a tilt, when it moved since last seen.
    void UpdateTarget(LcOmCmdTarget *target);

    // Whether a navigation mode takes a tilt from the bar.
    static int IsTiltMode(LcNvViewPoint::Paradigm paradigm);
    // The slider position of tilt t over [min, max], clamped into it.
    static int SliderPosition(double t, int min, int max);
    // The fraction of [min, max] a position stands at; 0.5 for a collapsed
    // range.
    static double SliderFraction(int pos, int min, int max);
    // Parses a typed angle as one decimal integer after optional white
    // space and sign (trailing text ignored); 0 when there is none.
    static int ParseAngle(const QString &text, long *value);

    static void ViewChangedCB(LcNvNavBase *nav, const LcNvViewPoint &last, void *bar);

    QSlider *GetSlider() const { return m_slider; }
    QLineEdit *GetEdit() const { return m_edit; }
    int GetSliderPosition() const { return m_slider_pos; }
    int GetShownAngle() const { return m_shown_angle; }
    int IsInteractive() const { return m_interactive; }

protected:
    QSize BuildTemplate(QWidget *client, const char *templateName) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LcNvNavBase *Navigation(LcOmCmdTarget *target) const;
    // The callback off the navigation it is registered on, while that lives.
    void RemoveCallback();
    void AddCallback(LcOmCmdTarget *target);

    int m_slider_pos = kUnset;
    int m_shown_angle = kUnset;
    int m_interactive = 0;
    LcOmFrame *m_owner = nullptr;
    QSlider *m_slider = nullptr;
    QLineEdit *m_edit = nullptr;
    // Where the view-changed callback is registered; the view that owns
    // that navigation tells whether it still exists.
    LcNvNavBase *m_cb_nav = nullptr;
    QPointer<LcOmView> m_cb_view;
};
