#pragma once
// LcOmThumbnail: the window of one overview of the model (a plan from above,
// or an elevation) with a marker where the main view's camera stands.
//
// The overview is drawn off screen by an owned LcOmDIBViewer from a view of
// its own (a viewpoint and clip planes) and kept as a picture that Paint
// copies into the window; after every capture the overview camera's world-
// to-clip matrix and its inverse are kept, so that the main camera can be
// placed on the picture (SetCursor) and a point of the picture taken back
// into the world while the marker is dragged.
//
// The marker is a small white triangle pointing along the main camera's
// view direction as the overview sees it, or a small circle when the main
// camera looks along the overview's axis. With an aspect ratio set, the
// picture keeps that ratio and is centred in the window (CalcThumbRect).
//
// Dragging the marker (left button over it) makes the main viewer
// interactive until the button is released, and every move puts the main
// camera at the unprojected point, keeping its depth in the overview.
// GUI thread only.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "matrix/LcLMatrix4f.h"
#include "views/LcOpAnonView.h"

class LcNvViewPoint;
class LcOaViewer;
class LcOmDIBViewer;
class LcOmFrame;
class LcOpState;
class LcLVec3f;

class LcOmThumbnail : public QWidget
{
public:
    // The window's control id, and its first size.
    static constexpr int kControlId = 13027;
    static constexpr int kInitialSize = 100;
    // Cursors over the marker, and while dragging it.
    static constexpr unsigned kCursorOver = 13071;
    static constexpr unsigned kCursorDrag = 13072;
    // The text of the capture's progress.
    static constexpr const char *kProgressKey = "odview_thumbnail_progress";
    // The marker: its direction's length in pixels, the square around it
    // that takes the mouse, the square repainted when it moves, and the
    // smallest direction in the overview plane that still points (shorter
    // ones are the main camera looking along the overview's axis).
    static constexpr double kMarkerLength = 12.0;
    static constexpr int kHitSize = 16;
    static constexpr int kRepaintSize = 24;
    static constexpr double kMinDirection = 0.0001;
    static constexpr int kCircleRadius = 2;
    // The frustum kept when the overview camera gives none.
    static constexpr double kFallbackFov = 0.785398;
    static constexpr double kFallbackNear = 1.0;
    static constexpr double kFallbackFar = 1000.0;

    explicit LcOmThumbnail(QWidget *parent = nullptr);
    ~LcOmThumbnail() override;

    void SetState(LcOpState *state);
    LcOpState *GetState() const { return m_state; }
    // The frame whose active view is the main view: its viewer is made
    // interactive and its camera moved by a marker drag.
    void SetFrame(LcOmFrame *frame) { m_frame = frame; }

    // The renderer takes the state and the state's viewer with view.
    void SetView(const LcOpAnonView *view);
    // The renderer navigation's viewpoint and the renderer's clip planes.
    LcOpAnonView GetView() const;
    // Looks at the whole model from direction with up, both given in a frame
    // whose y axis is the world up; orthographic, clip planes off.
    void LookFrom(const LcLVec3f &direction, const LcLVec3f &up);
    // Draws the overview into the picture and keeps the overview's matrices.
    // 0 when the picture could not be drawn whole now (the review being
    // updated, a frame cut short, geometry still on its way from a server:
    // what could be drawn is shown): the capture is to be tried again. 1 once
    // it is whole, cancelled by the user, or there is no room for one.
    int CaptureImage();
    void SetAspectRatio(double ratio) { m_aspect_ratio = ratio; }
    double GetAspectRatio() const { return m_aspect_ratio; }
    // Places the marker at the camera of viewpoint (nothing without a
    // valid frustum; a camera position the overview cannot project, w = 0,
    // leaves the marker where it was).
    void SetCursor(const LcNvViewPoint *viewpoint);
    // The rectangle of the picture within rect: rect itself without an
    // aspect ratio, else the largest rectangle of that ratio that fits,
    // centred.
    QRect CalcThumbRect(const QRect &rect) const { return CalcThumbRect(rect, m_aspect_ratio); }
    static QRect CalcThumbRect(const QRect &rect, double ratio);

    // The marker in the overview's device coordinates, and its direction in
    // pixels ((0, 0) for a circle).
    double GetMarkerX() const { return m_marker[0]; }
    double GetMarkerY() const { return m_marker[1]; }
    double GetMarkerZ() const { return m_marker[2]; }
    double GetMarkerDirX() const { return m_direction[0]; }
    double GetMarkerDirY() const { return m_direction[1]; }
    // The marker's pixel in the window; false while it is off the picture.
    bool MarkerPixel(QPoint *pixel) const;
    const QImage &GetImage() const { return m_image; }
    const LcLMatrix4f &GetProjection() const { return m_projection; }
    const LcLMatrix4f &GetInverse() const { return m_inverse; }
    int IsDragging() const { return m_dragging; }
    int IsOverMarker() const { return m_over_marker; }
    // Whole pictures drawn so far.
    int GetCaptureCount() const { return m_captures; }
    // The last capture ended for the user's input before its picture was
    // whole (geometry still on its way from a server, or a long frame).
    int WasCaptureInterrupted() const;
    LcOmDIBViewer *GetRenderer() const { return m_renderer.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Sizes the renderer to the picture rectangle and begins its image; 0
    // when no image can be had.
    int PreCapture(QRect *thumb);
    void PostCapture();
    void DrawCursor(QPainter &painter) const;
    void DrawBorders(QPainter &painter, const QRect &rect) const;
    LcOaViewer *MainViewer() const;
    void ShowCursor();

    LcOpState *m_state = nullptr;
    LcOmFrame *m_frame = nullptr;
    int m_over_marker = 0;
    int m_dragging = 0;
    std::unique_ptr<LcOmDIBViewer> m_renderer;
    QPoint m_marker_pixel{-1000, -1000};
    double m_marker[3] = {2.0, 2.0, 0.0};
    double m_direction[2] = {0.0, 0.0};
    double m_aspect_ratio = 0.0;
    LcLMatrix4f m_projection;
    LcLMatrix4f m_inverse;
    QImage m_image;
    int m_captures = 0;
};
