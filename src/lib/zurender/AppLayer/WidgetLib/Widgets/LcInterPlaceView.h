#pragma once
// LcInterPlaceView: what the two light placement views share. Each is a
// small square child window that draws, inside a disc, the scene's box as
// filled faces and the light's direction, and lets the user drag a marker
// to move the light on a sphere around its target (its distance to the
// target is kept). The plan view sets the direction seen from above, the
// side view the elevation. Only distant lights (kit light type 93) can be
// placed: for any other light the view greys and hides, and ignores the
// mouse.
//
// The view draws into a memory image of its client size and copies it to
// the window. A dragged point goes to the light at once and is announced
// to the parent (0xC0009 with the light and 0x21, then 0xC0004), so that a
// preview can follow. A point that would put a number that is not finite
// into the light is not applied: the light keeps its place.
#include "CWidgets/LcCWnd.h"

#include <QImage>
#include <QLabel>
#include <QPointF>
#include <QPointer>


class QPainter;
class LcWidget;
struct _LtView;

class LcInterPlaceView : public LcCWnd
{
public:
    // The light type that can be placed, and the light's argument numbers
    // of its position and target.
    static constexpr unsigned kPlaceableType = 93, kPositionArgument = 96, kTargetArgument = 97;
    static constexpr unsigned kCaptionId = 1500;
    // Box flags.
    static constexpr unsigned kNoBox = 1, kBoxUnchanged = 2, kBoxChanged = 4;
    // Colours of the background, the disc, and the plan view's faces.
    static constexpr unsigned kBackground = 0xEEEEEE, kDisc = 0xDDDDDD, kPlanFace = 0xCCCCCC;

    ~LcInterPlaceView() override;

    // The caption under the parent and the memory image: 0, 0x40000002
    // without a parent.
    unsigned Initialise();
    // Redraws into the memory image and copies it to the window.
    void DrawPlacement(int dragging);

    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

    // What the view shows now.
    _LtEntity *Light() const { return m_light; }
    unsigned LightType() const { return m_lightType; }
    bool IsInteractive() const { return m_enabled != 0; }
    unsigned BoxFlags() const { return m_boxFlags; }
    const double *Box() const { return m_box; }
    QPointF Marker() const { return m_marker; }
    QPointF DiscCentre() const { return m_centre; }
    double DiscRadius() const { return m_radius; }
    const QImage &Image() const { return m_image; }
    QLabel *Caption() const { return m_caption.data(); }
    int FrameFlag() const { return m_frameFlag; }
    // The frame's axes (first, second, third) and origin.
    const double *Axis(int i) const { return m_axis[i]; }
    const double *Origin() const { return m_origin; }

protected:
    LcInterPlaceView(bool side, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // The view's own parts: the frame's axes, the light, a dragged point.
    virtual bool BuildFrame(const double *up, const double *direction, int dragging) = 0;
    virtual void DrawLight(QPainter &painter, int dragging) = 0;
    virtual void PlaceLight(QPointF point, int final) = 0;
    virtual void OnPress(QPointF point) = 0;
    virtual void OnMove(QPointF point) = 0;
    virtual void OnRelease(QPointF point) = 0;

    // Writes the position target + m q (frame coordinates when the frame
    // flag is set) and announces it; nothing when a number is not finite.
    void StoreDirection(const double *q, int final);
    // The light's offset from its target, normalised; (0, 0, 1) for a light
    // on its target.
    void LightDirection(double *v) const;
    void CopyToWindow();
    // Ends a drag without a final point (the light went away or greyed).
    void StopDrag();

    const bool m_side;
    _LtEntity *m_light = nullptr;
    unsigned m_lightType = 0;
    QPointer<QWidget> m_linkedWindow;
    LcWidget *m_linked = nullptr;
    QImage m_image;
    int m_haveBitmap = 0;
    int m_initialised = 0;
    // A child of the parent, which may go first.
    QPointer<QLabel> m_caption;
    QPointF m_centre;
    double m_radius = 0;
    double m_radiusFactor = 0.9;
    double m_box[6] = {-1, 1, -1, 1, -1, 1};
    unsigned m_boxFlags = kNoBox;
    double m_scaleRadius = 1;
    double m_origin[3] = {0, 0, 0};
    double m_axis[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int m_frameFlag = 0;
    double m_position[3] = {0, 0, 0};
    double m_target[3] = {0, 0, 0};
    int m_enabled = 0;
    int m_dragging = 0;
    int m_moved = 0;
    int m_ownChange = 0;
    QPointF m_marker;
    QPointF m_last;

private:
    _LtView *CurrentView();
    void DrawBackground(QPainter &painter, bool grey);
    void DrawBoxFaces(QPainter &painter);
    void ReadBox();
    void ShowByType();
};
