// One overview window: drawn off screen, painted as a picture, with the
// main camera's marker that can be dragged.
#include "thumbnail/LcOmThumbnail.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

#include "driver/LcNvNavigator.h"
#include "frame/LcOmFrame.h"
#include "frustum/LcLFrustum3f.h"
#include "kernelex/LcOpKernelEx.h"
#include "offscreen/LcOmDIBViewer.h"
#include "partition/LcOaPartition.h"
#include "resource/LcUResource.h"
#include "rotation/LcLRotation3f.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmWin32Cursor.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "viewer/LcOaViewer.h"

namespace
{

// The picture of the renderer's bitmap: blue-green-red rows, the bottom
// row first, each padded to 4 bytes.
QImage ImageFromBitmap(LcOmDIBViewer *renderer)
{
    const unsigned char *bits = renderer->GetBits();
    const int w = renderer->GetWidth(), h = renderer->GetHeight();
    if (!bits || w <= 0 || h <= 0)
        return QImage();
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16,
    // while 4 pixels take 12 and need no padding. The wide type keeps the offsets of large
    // pictures from overflowing an int.
    const qsizetype stride = (qsizetype(w) * 3 + 3) & ~qsizetype(3);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // The bitmap starts at the bottom and QImage at the top, so image row 0 reads bitmap row h
        // - 1.
        const unsigned char *row = bits + stride * qsizetype(h - 1 - y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return image;
}

bool InUnitSquare(double x, double y)
{
    // A NaN coordinate fails these comparisons, so a marker without a usable place counts as
    // outside and is not drawn.
    return x >= -1.0 && x <= 1.0 && y >= -1.0 && y <= 1.0;
}

} // namespace

LcOmThumbnail::LcOmThumbnail(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LcOmThumbnail"));
    LcOmDesktopResourceModule::SetControlId(this, kControlId);
    setGeometry(0, 0, kInitialSize, kInitialSize);
    // Without tracking, Qt sends move events only while a button is held, and m_over_marker would
    // not be known before the press that needs it.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the whole exposed region
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Both matrices stay identity until the first capture replaces them; SetCursor and the drag
    // may use them before that.
    m_projection.MakeIdentity();
    m_inverse.MakeIdentity();
    m_renderer = std::make_unique<LcOmDIBViewer>(kInitialSize, kInitialSize, nullptr, nullptr);
    // A capture gives way to the user: the bar captures again later.
    m_renderer->SetYieldToInput(1);
}

LcOmThumbnail::~LcOmThumbnail()
{
    // A window destroyed in mid-drag gets no release event, so the StartInteractive of the press
    // is balanced here.
    if (m_dragging)
        if (LcOaViewer *viewer = MainViewer())
            viewer->EndInteractive();
}

void LcOmThumbnail::SetState(LcOpState *state)
{
    m_state = state;
    m_renderer->SetKernel(state ? LcOpKernelEx::FromState(state) : nullptr);
}

LcOaViewer *LcOmThumbnail::MainViewer() const
{
    LcOmView *view = m_frame ? m_frame->GetActiveOmView() : nullptr;
    return view ? view->GetViewer() : nullptr;
}

void LcOmThumbnail::SetView(const LcOpAnonView *view)
{
    if (!m_state)
        return;
    m_renderer->SetView(m_state, m_state->GetViewer(), view);
}

LcOpAnonView LcOmThumbnail::GetView() const
{
    LcOpAnonView view;
    *view.EditViewPoint() = m_renderer->GetNavigator()->GetViewPoint();
    *view.EditClipPlanes() = m_renderer->GetClipPlaneSet();
    return view;
}

void LcOmThumbnail::LookFrom(const LcLVec3f &direction, const LcLVec3f &up)
{
    LcNvNavigator *nav = m_renderer->GetNavigator();
    // The edits from here to PostEdit form one group on the navigator. The view point is read back
    // only after the group is closed.
    nav->PreEdit();
    const LcLUnitVec3f worldUp = nav->RequireWorldUpVector();
    nav->SetParadigm(LcNvViewPoint::eZOOM);
    LcNvViewPoint *vp = nav->BeginEditing();
    vp->SetParts(vp->GetParts() | LcNvViewPoint::ePARADIGM);
    nav->EndEditing(0);
    // The renderer's own planes go off before the model is framed; the state's current set, if
    // there is one, returns with the view at the end.
    for (int i = 0; i < LcOaClipPlaneSet::kMaxPlanes; ++i)
        m_renderer->SetClipPlaneEnabled(i, 0);
    // The caller gives direction and up for a world whose up is +Y, and this rotation carries +Y
    // onto the real up vector. In a world with Z up, looking down along (0, -1, 0) becomes (0, 0,
    // -1).
    const LcLRotation3f turn(LcLUnitVec3f(0, 1, 0), worldUp);
    const LcLVec3f d = LcLRotation3f::MultVecRot(direction, turn);
    const LcLVec3f u = LcLRotation3f::MultVecRot(up, turn);
    nav->Align(d, u, 0);
    nav->ChangeProjection(LcNvCamera::eORTHOGRAPHIC);
    if (const LcOaPartition *root = m_renderer->GetPartition())
        nav->SetBoundingBox(root->GetBoundingBox());
    // The model is framed for the picture's own shape: a first look comes
    // before any capture has given the renderer a size.
    const QRect thumb = CalcThumbRect(rect());
    if (thumb.width() > 0 && thumb.height() > 0)
        nav->SetExternalAspectRatio(double(thumb.width()) / double(thumb.height()));
    // The framing comes last because it depends on the direction, projection, bounding box and
    // aspect ratio set above.
    nav->ViewAll();
    nav->PostEdit(0);
    // The overview keeps the review's own planes: they cut it as they cut
    // the main view.
    LcOpAnonView view;
    *view.EditViewPoint() = nav->GetViewPoint();
    if (m_state && m_state->GetCurrentClipPlane())
        *view.EditClipPlanes() = *m_state->GetCurrentClipPlane();
    SetView(&view);
}

// Gives the largest centred rectangle of the given width to height ratio that fits in rect. For
// ratio 1.5, a window of 300 × 100 first yields the shape 300 × 200, then a picture of 150 × 100
// starting at x = 75. A window of 300 × 400 yields 300 × 200 starting at y = 100. Sizes that allow
// no such shape give rect back unchanged.
QRect LcOmThumbnail::CalcThumbRect(const QRect &rect, double ratio)
{
    const double r = ratio;
    const long long W = rect.width(), H = rect.height();
    // Written as a negated comparison so that a NaN ratio is turned away too.
    if (!(r > 0.0) || W <= 0 || H <= 0)
        return rect;
    // A rectangle of the ratio, then scaled to the largest that fits.
    long long w = W;
    const double hh = std::trunc(double(W) / r);
    // The upper bound keeps the products of sides below within 64 bits; a height under 1 would
    // leave nothing to divide by.
    if (!(hh >= 1.0) || hh > 1.0e9)
        return rect;
    long long h = (long long)hh;
    w = (long long)std::trunc(double(h) * r);
    if (w <= 0)
        return rect;
    QRect thumb;
    // Compares h / w with H / W by cross-multiplying, which avoids rounding. When the shape is
    // flatter than the window, it takes the full width and the spare height is split above and
    // below.
    if (h * W < w * H) {
        const long long height = h * W / w;
        thumb = QRect(0, int((H - height) / 2), int(W), int(height));
    } else {
        const long long width = w * H / h;
        thumb = QRect(int((W - width) / 2), 0, int(width), int(H));
    }
    return thumb.translated(rect.topLeft());
}

int LcOmThumbnail::PreCapture(QRect *thumb)
{
    *thumb = CalcThumbRect(rect());
    if (thumb->width() <= 0 || thumb->height() <= 0)
        return 0;
    // The renderer takes its size before the image begins. A result of 0 tells CaptureImage to
    // skip both the drawing and PostCapture.
    m_renderer->SetSize(thumb->width(), thumb->height());
    return m_renderer->BeginImage();
}

int LcOmThumbnail::CaptureImage()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QRect thumb;
    // Without room for a picture (or an image of that size) there is nothing
    // to try again until the window changes.
    int done = 1;
    if (PreCapture(&thumb)) {
        m_renderer->SetHighlightAppearance(nullptr);
        LcOpProgress *progress = nullptr;
        if (m_state) {
            LcUWideStringBuffer title;
            LcUResource::FindString(kProgressKey, &title);
            // Progress is begun and ended under the same test of m_state, so the two calls stay
            // paired. Without a state the renderer draws with a null progress.
            progress = m_state->BeginProgress(LcOpState::ePROGRESS_END_FINISH, title.GetString());
        }
        m_renderer->GLRender(progress);
        if (m_state)
            m_state->EndProgress();
        // Part of a picture is shown until the whole one can be drawn.
        if (m_renderer->GetPassesDrawn() > 0)
            m_image = ImageFromBitmap(m_renderer.get());
        if (m_renderer->IsPictureWhole())
            ++m_captures;
        // The result is 0 only for a picture that was left unfinished without being cancelled, for
        // instance when drawing gave way to input; the caller may then try again. A cancelled
        // capture counts as done.
        done = m_renderer->IsPictureWhole() || m_renderer->WasCanceled();
        PostCapture();
    }
    // This and the cursor's restoring also run when PreCapture fails. Override cursors stack in
    // Qt, so each set needs its restore.
    m_renderer->ClearView();
    QGuiApplication::restoreOverrideCursor();
    return done;
}

int LcOmThumbnail::WasCaptureInterrupted() const
{
    return m_renderer->WasInterrupted();
}

void LcOmThumbnail::PostCapture()
{
    // The camera that drew the picture also supplies the matrices for the marker, which ties world
    // positions to the pixels on show. SetCursor uses the projection, and dragging uses its
    // inverse.
    const LcNvCamera camera = m_renderer->GetAspectMappedCamera();
    LcLFrustum3f frustum;
    // A camera without a usable frustum is replaced by a fixed perspective one, so that the matrix
    // and its inverse are always set.
    if (!camera.Frustum(&frustum, 0.0))
        frustum.MakePerspective(kFallbackFov, 1.0, kFallbackNear, kFallbackFar);
    frustum.GetMatrixAndInverse(&m_projection, &m_inverse);
    m_renderer->EndImage();
    update();
}

void LcOmThumbnail::SetCursor(const LcNvViewPoint *viewpoint)
{
    if (!viewpoint)
        return;
    const LcNvCamera &camera = viewpoint->GetCamera();
    LcLFrustum3f frustum;
    if (!camera.Frustum(&frustum, 0.0))
        return;
    const LcLPos3f &p = camera.GetPosition();
    const LcLMatrix4f &m = m_projection;
    // Points are row vectors here, so w comes from the matrix's last column. At w = 0 the point
    // has no projection, and the marker keeps its former place and direction.
    const double w = p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + m[3][3];
    if (w != 0.0) {
        const LcLPos3f ndc = p * m;
        for (int k = 0; k < 3; ++k)
            m_marker[k] = ndc[k];
        // The main camera's near plane is carried into the picture's space, where the x and y of
        // its normal show which way the camera looks. They are scaled to kMarkerLength: (3, 4) has
        // length 5 and becomes (0.6, 0.8) times that. A camera looking nearly straight into or out
        // of the picture has no such direction and gets zeros, which DrawCursor shows as a circle.
        const LcLPlane3f near = frustum.GetNearPlane().TransformedByInverse(m_inverse);
        const LcLVec3f &n = near.GetNormal().Vec();
        const double length = std::hypot(double(n[0]), double(n[1]));
        if (length > kMinDirection) {
            m_direction[0] = n[0] / length * kMarkerLength;
            m_direction[1] = n[1] / length * kMarkerLength;
        } else {
            m_direction[0] = m_direction[1] = 0.0;
        }
    }
    const QRect thumb = CalcThumbRect(rect());
    // This square lies around the place where the marker was last painted, recorded by DrawCursor,
    // and its repaint wipes the old marker.
    const QRect old(m_marker_pixel.x() - kRepaintSize / 2, m_marker_pixel.y() - kRepaintSize / 2,
                    kRepaintSize, kRepaintSize);
    if (old.intersects(thumb))
        update(old);
    // The new place is painted too: the marker may have come onto the
    // picture, or moved by more than the old square.
    if (InUnitSquare(m_marker[0], m_marker[1]))
        update();
}

// Maps the marker from the range -1 to 1 onto the picture's pixels, with y turned over because
// window rows run downwards. In a 100 × 80 picture at the origin, (0.5, 0.5) gives x = 50 + 25 =
// 75 and y = 40 - 20 = 20. False, with pixel untouched, when the marker is off the picture.
bool LcOmThumbnail::MarkerPixel(QPoint *pixel) const
{
    if (!InUnitSquare(m_marker[0], m_marker[1]))
        return false;
    const QRect r = CalcThumbRect(rect());
    // Window rectangles: right and bottom one past the last pixel.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    *pixel = QPoint((right + left) / 2 + int(std::trunc(r.width() * m_marker[0] * 0.5)),
                    (top + bottom) / 2 + int(std::trunc(-r.height() * m_marker[1] * 0.5)));
    return true;
}

void LcOmThumbnail::DrawCursor(QPainter &painter) const
{
    QPoint point;
    if (!MarkerPixel(&point))
        return;
    // Painting is const, yet the painted place has to be remembered for SetCursor to erase later.
    const_cast<LcOmThumbnail *>(this)->m_marker_pixel = point;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    const int dx = int(m_direction[0]), dy = int(m_direction[1]);
    // The arrow is 1.5 times the direction, with y turned over for the window. For a direction of
    // (16, 0), h is 24 and k is 0: the tip lies 12 pixels right of the point and the two rear
    // corners 12 left of it, 8 above and 8 below. Directions that truncate to nothing take the
    // circle.
    const int h = 24 * dx / 16, k = -24 * dy / 16;
    if (h == 0 && k == 0) {
        painter.drawEllipse(point, kCircleRadius, kCircleRadius);
    } else {
        const QPoint base = point - QPoint(h / 2, k / 2);
        const QPoint corners[3] = {base + QPoint(h, k), base + QPoint(k / 3, -h / 3),
                                   base - QPoint(k / 3, -h / 3)};
        painter.drawPolygon(corners, 3);
    }
    painter.restore();
}

void LcOmThumbnail::DrawBorders(QPainter &painter, const QRect &rect) const
{
    const QPalette &pal = palette();
    painter.setPen(pal.color(QPalette::Dark));
    // QRect's corners are its last pixels inside, so the lines cover the picture's edge and not
    // the space around it. Dark at the top and left with light opposite makes the picture look
    // sunken.
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

void LcOmThumbnail::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QRect thumb = CalcThumbRect(rect());
    // Only the exposed part around the picture is filled here, so the picture's area is not first
    // painted in the face colour.
    const QRegion outside = event->region().subtracted(QRegion(thumb));
    for (const QRect &part : outside)
        painter.fillRect(part, face);
    if (m_image.isNull()) {
        painter.fillRect(thumb, face);
    } else {
        if (event->rect().size() == m_image.size())
            painter.drawImage(thumb.topLeft(), m_image);
        else
            painter.drawImage(thumb, m_image);
        DrawBorders(painter, thumb);
    }
    // Drawn last, so the marker lies on top of the picture and its border.
    DrawCursor(painter);
}

// --- Dragging the marker

void LcOmThumbnail::ShowCursor()
{
    // A null module is fine here: LoadCursor then gives the system arrow. A drag takes precedence
    // over hovering.
    const LcOmDesktopResourceModule *module = m_frame ? m_frame->GetModule() : nullptr;
    if (m_dragging)
        setCursor(LcOmWin32Cursor::LoadCursor(module, kCursorDrag));
    else if (m_over_marker)
        setCursor(LcOmWin32Cursor::LoadCursor(module, kCursorOver));
    else
        unsetCursor();
}

void LcOmThumbnail::mousePressEvent(QMouseEvent *event)
{
    // Whether the press hits the marker was settled by the last move event, not by this event's
    // position.
    if (event->button() != Qt::LeftButton || !m_over_marker || m_dragging) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The flag is set before ShowCursor, which reads it to choose the cursor.
    m_dragging = 1;
    grabMouse();
    ShowCursor();
    if (LcOaViewer *viewer = MainViewer())
        viewer->StartInteractive();
}

void LcOmThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (!m_dragging) {
        QPoint marker;
        const int over = MarkerPixel(&marker) && std::abs(at.x() - marker.x()) <= kHitSize / 2 &&
                         std::abs(at.y() - marker.y()) <= kHitSize / 2;
        // The cursor changes only when the pointer enters or leaves the marker, because ShowCursor
        // loads the image file again on each call.
        if (over != m_over_marker) {
            m_over_marker = over;
            ShowCursor();
        }
        return;
    }
    const QRect r = CalcThumbRect(rect());
    // Moves outside the picture are ignored but do not end the drag, which resumes when the
    // pointer comes back.
    if (!r.contains(at) || !m_state || r.width() <= 0 || r.height() <= 0)
        return;
    // The reverse of MarkerPixel: in a 100 × 80 picture at the origin, pixel (75, 20) gives (0.5,
    // 0.5) again.
    const double x = 2.0 * double(at.x() - r.left()) / double(r.width()) - 1.0;
    const double y = -(2.0 * double(at.y() - r.top()) / double(r.height()) - 1.0);
    // The marker's own depth goes back in with the new x and y, so the camera keeps its depth in
    // the overview while it is dragged.
    const LcLPos3f world = LcLPos3f(x, y, m_marker[2]) * m_inverse;
    // Dividing by a vanishing w can give infinity or NaN, which must not reach the main camera.
    if (!std::isfinite(world[0]) || !std::isfinite(world[1]) || !std::isfinite(world[2]))
        return;
    const LcNvViewPoint *current = m_state->GetCurrentView();
    LcOaViewer *viewer = MainViewer();
    LcNvNavigator *nav = viewer ? viewer->GetNavigator() : nullptr;
    if (!current || !nav)
        return;
    // A copy of the current view gets the new position alone, so the main camera keeps its
    // orientation and other settings. The marker is not moved here; SetCursor places it from a
    // view point.
    LcNvViewPoint vp = *current;
    vp.EditCamera()->SetPosition(world);
    nav->SetViewPoint(vp);
    viewer->RequestDelayedRedraw(LcOaViewer::eREDRAW_VIEWER);
}

void LcOmThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before ShowCursor, which then falls back to the hover state from before the drag.
    // EndInteractive closes what the press started.
    m_dragging = 0;
    releaseMouse();
    ShowCursor();
    if (LcOaViewer *viewer = MainViewer())
        viewer->EndInteractive();
}
