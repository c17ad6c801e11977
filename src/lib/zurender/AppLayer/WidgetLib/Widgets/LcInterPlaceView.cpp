/*
 * Keeps a memory image of the light and the scene box, and turns mouse input into changes of the
 * light. DrawPlacement is the centre: it reads the view, box and light afresh, has the subclass
 * build the frame, then draws disc, box faces and marker in that order. Mouse events pass through
 * the subclass hooks to StoreDirection, which writes the light and informs the parent, and a
 * redraw follows. Both paths share m_position, m_target and m_axis, so a drag relies on the state
 * left by the last draw. Initialise must succeed before drawing or accepting a light.
 */
#include "Widgets/LcInterPlaceView.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Widgets/LfInterPlaceMath.h"

#include "lisesman.h"
#include "liview.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace
{
// Kit variables: the current view, the scene box, a light's owner and its
// flags (bit 0x10: the light works in the owner's frame), a light's type.
constexpr LtNat32 kCurrentView = 0xC0800D, kSceneBox = 0xC0800C, kOwner = 2, kOwnerFlags = 0x60C001,
                  kLightType = 0x708004;
constexpr LtNat32 kOwnerFrameBit = 0x10;
constexpr unsigned kLinkPlan = 0x3B0000, kLinkSide = 0x3C0000;
constexpr int kLightEntityType = 7;
// An axis shorter than this leaves the frame undefined.
constexpr double kShortAxis = 0.00001;
// The view parameters of the evaluated camera: its up vector and its
// direction.
constexpr LtNat32 kViewUp = 18, kViewDirection = 19;
// The six faces of the box as corner lists, two per axis (minimum face,
// maximum face); corner k takes the maxima by its bits.
constexpr int kFaces[6][4] = {{2, 0, 4, 6}, {1, 3, 7, 5}, {0, 1, 5, 4},
                              {3, 2, 6, 7}, {0, 2, 3, 1}, {4, 5, 7, 6}};

QColor Rgb(unsigned rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

bool ReadPoint(_LtEntity *light, unsigned argument, double *out)
{
    // Status bit 2 marks a value that could not be read. The output is then left alone, so callers
    // preset it.
    LtData v{};
    if (LfShaderArgGet(light, argument, kArgQueryValue, v) & 2)
        return false;
    std::memcpy(out, v.value.v, 3 * sizeof(double));
    return true;
}
} // namespace

LcInterPlaceView::LcInterPlaceView(bool side, QWidget *parent) : LcCWnd(parent), m_side(side)
{
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
}

LcInterPlaceView::~LcInterPlaceView()
{
    // The QPointer is null if the parent has already deleted the label, and deleting null does
    // nothing.
    delete m_caption;
}

unsigned LcInterPlaceView::Initialise()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return 0x40000002;
    LcResourceScope scope;
    // The caption is a sibling of this window, not its child, because it sits below the square. It
    // therefore has to be moved, shown and hidden separately.
    m_caption = new QLabel(parent);
    LfSetControlId(m_caption, kCaptionId);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setText(LfNotifyText(m_side ? 8532 : 8531));
    m_caption->setFont(font());
    m_caption->show();
    // A zero-sized QImage is null and cannot be painted on, hence at least one pixel each way.
    m_image = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    m_image.fill(Rgb(kBackground));
    m_haveBitmap = 1;
    m_initialised = 1;
    return 0;
}

_LtView *LcInterPlaceView::CurrentView()
{
    LtData d{};
    // A linked widget's own view takes precedence over the kit's current view. m_linked is a plain
    // pointer, so the application is asked whether it is still valid; the window is tracked by a
    // QPointer.
    if (m_linked && m_linkedWindow) {
        LcApplication *app = LfApp();
        auto *map = dynamic_cast<LcMsgMap *>(m_linkedWindow.data());
        if (app && app->IsWidgetValid(m_linked) && map && map->LFM_GetValue(1, &d) == 0 && d.value.ptr)
            return static_cast<_LtView *>(d.value.ptr);
        // Clears whatever the failed query left, so that it cannot pass for the current view
        // below.
        d = LtData{};
    }
    if (LiEntityGetVariable(nullptr, kCurrentView, &d) & 2)
        return nullptr;
    return static_cast<_LtView *>(d.value.ptr);
}

void LcInterPlaceView::ReadBox()
{
    LtData d{};
    double box[6] = {-1, 1, -1, 1, -1, 1};
    bool known = !(LiEntityGetVariable(nullptr, kSceneBox, &d) & 2);
    if (known) {
        std::memcpy(box, d.value.v, sizeof box);
        // A box with a non-finite bound or a minimum above its maximum counts as unknown and is
        // replaced by the cube from -1 to 1. A flat box, with minimum equal to maximum, is
        // accepted.
        for (double b : box)
            known = known && std::isfinite(b);
        for (int i = 0; known && i < 3; ++i)
            known = box[2 * i] <= box[2 * i + 1];
        if (!known) {
            const double cube[6] = {-1, 1, -1, 1, -1, 1};
            std::memcpy(box, cube, sizeof box);
        }
    }
    const bool differs = std::memcmp(box, m_box, sizeof box) != 0;
    // kBoxChanged asks DrawBoxFaces to compute the scale again. It is also raised when the
    // previous state was unknown or a change is still waiting, even if the six numbers are the
    // same.
    if (!known || differs || (m_boxFlags & (kNoBox | kBoxChanged))) {
        std::memcpy(m_box, box, sizeof box);
        m_boxFlags = (known ? 0 : kNoBox) | kBoxChanged;
    } else {
        m_boxFlags = kBoxUnchanged;
    }
}

void LcInterPlaceView::LightDirection(double *v) const
{
    LfPlaceOffset(m_position, m_target, v);
}

void LcInterPlaceView::DrawPlacement(int dragging)
{
    if (!m_light || !m_initialised)
        return;
    if (m_image.size() != size() && width() > 0 && height() > 0)
        m_image = QImage(width(), height(), QImage::Format_RGB32);
    m_centre = QPointF(width() / 2.0, height() / 2.0);
    // The disc fills nine tenths of the shorter side: a 200 by 200 window gives a radius of 90.
    m_radius = m_radiusFactor * std::min(width(), height()) / 2.0;
    QPainter painter(&m_image);
    _LtView *view = CurrentView();
    // Without a view or with another type of light, only an outlined disc in the background colour
    // is drawn. Clearing m_enabled makes the mouse handlers ignore presses until a full draw
    // succeeds.
    if (!view || m_lightType != kPlaceableType) {
        DrawBackground(painter, true);
        m_enabled = 0;
        StopDrag();
        painter.end();
        CopyToWindow();
        return;
    }
    ReadBox();
    m_frameFlag = 0;
    LtData owner{};
    if (!(LiEntityGetVariable(m_light, kOwner, &owner) & 2) && owner.value.ptr) {
        LtData flags{};
        if (!(LiEntityGetVariable(static_cast<_LtEntity *>(owner.value.ptr), kOwnerFlags, &flags) & 2))
            m_frameFlag = (flags.value.n32 & kOwnerFrameBit) ? 1 : 0;
    }
    double position[3] = {0, 0, 0}, target[3] = {0, 0, 0};
    ReadPoint(m_light, kPositionArgument, position);
    ReadPoint(m_light, kTargetArgument, target);
    // The untransformed points go into the members first because BuildFrame may call
    // LightDirection, which reads them. They are replaced by frame coordinates further down, once
    // the axes exist.
    std::memcpy(m_position, position, sizeof position);
    std::memcpy(m_target, target, sizeof target);
    for (int i = 0; i < 3; ++i)
        m_origin[i] = (m_box[2 * i] + m_box[2 * i + 1]) / 2;
    double up[3] = {0, 0, 1}, direction[3] = {0, 1, 0};
    LtData p{};
    // The defaults for up and direction stand if the view cannot be evaluated or a parameter is
    // missing.
    if (LiViewEvaluate(view) == 0) {
        if (!(LiViewGetParameter(view, kViewUp, &p) & 2) && p.value.ptr)
            std::memcpy(up, p.value.ptr, sizeof up);
        if (!(LiViewGetParameter(view, kViewDirection, &p) & 2) && p.value.ptr)
            std::memcpy(direction, p.value.ptr, sizeof direction);
    }
    // Setting only kNoBox drops kBoxChanged, so this draw keeps the old scale, while the next
    // paint runs DrawPlacement again.
    if (!BuildFrame(up, direction, dragging))
        m_boxFlags = kNoBox;
    if (m_frameFlag) {
        LfPlaceToFrame(position, m_origin, m_axis, m_position);
        LfPlaceToFrame(target, m_origin, m_axis, m_target);
    }
    DrawBackground(painter, false);
    DrawBoxFaces(painter);
    DrawLight(painter, dragging);
    painter.end();
    CopyToWindow();
    m_enabled = 1;
}

void LcInterPlaceView::DrawBackground(QPainter &painter, bool grey)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Rgb(kBackground));
    painter.setBrush(Rgb(kBackground));
    painter.drawRect(m_image.rect());
    painter.fillRect(m_image.rect(), Rgb(kBackground));
    painter.setPen(Qt::black);
    painter.setBrush(Rgb(grey ? kBackground : kDisc));
    // A grey disc has the same fill as the background, so only its black outline shows.
    painter.drawEllipse(m_centre, m_radius, m_radius);
    if (grey || !m_side)
        return;
    painter.setFont(font());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Rgb(kDisc));
    const int x = static_cast<int>(m_centre.x()) - 10;
    painter.drawText(QPointF(x, m_centre.y() - 2 * m_radius / 3), LfNotifyText(8533));
    painter.drawText(QPointF(x, m_centre.y() + 2 * m_radius / 3), LfNotifyText(8534));
    painter.setBackgroundMode(Qt::TransparentMode);
}

void LcInterPlaceView::DrawBoxFaces(QPainter &painter)
{
    double corners[8][3];
    for (int k = 0; k < 8; ++k) {
        const double world[3] = {m_box[(k & 1) ? 1 : 0], m_box[(k & 2) ? 3 : 2], m_box[(k & 4) ? 5 : 4]};
        LfPlaceToFrame(world, m_origin, m_axis, corners[k]);
    }
    // The viewing direction in frame coordinates, taken into the box's
    // (world) axes.
    const double *lookAxis = m_side ? m_axis[0] : m_axis[2];
    double look[3] = {-lookAxis[0], -lookAxis[1], -lookAxis[2]};
    if (!LfPlaceNormalise(look))
        return;
    const int across = m_side ? 2 : 0;
    int drawn[3] = {-1, -1, -1};
    double shade[3] = {0, 0, 0};
    // Picks at most one face per axis, the one turned towards the viewer. Looking along (0, 0, -1)
    // gives drawn = {-1, -1, 5}, the maximum z face alone. Visible faces of a box do not overlap
    // in projection, so the drawing order is free.
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(look[axis]) >= kShortAxis) {
            drawn[axis] = 2 * axis + (look[axis] >= 0 ? 0 : 1);
            shade[axis] = std::fabs(look[axis]);
        }
    // The scale is kept between box changes, so the box does not grow and shrink as the camera
    // turns. For the cube from -1 to 1 seen straight along z, x = y = 1 gives a scale radius of
    // about 2.12; with a disc radius of 90 the corners lie 60 pixels from the centre.
    if (m_boxFlags & kBoxChanged) {
        double x = 0, y = 0;
        for (int face : drawn)
            if (face >= 0)
                for (int c : kFaces[face]) {
                    x = std::max(x, std::fabs(corners[c][1]));
                    y = std::max(y, std::fabs(corners[c][across]));
                }
        m_scaleRadius = 1.5 * std::sqrt(x * x + y * y);
        m_boxFlags = (m_boxFlags & kNoBox) | kBoxUnchanged;
    }
    // A box without extent has scale radius 0. The factor 0 then draws it as a point at the centre
    // instead of dividing by zero.
    const double k = m_scaleRadius > 0 && std::isfinite(m_scaleRadius) ? m_radius / m_scaleRadius : 0;
    painter.setPen(Qt::black);
    for (int axis = 0; axis < 3; ++axis) {
        if (drawn[axis] < 0)
            continue;
        QPoint points[4];
        for (int i = 0; i < 4; ++i) {
            const double *c = corners[kFaces[drawn[axis]][i]];
            points[i] = QPoint(static_cast<int>(m_centre.x() + k * c[1]),
                               static_cast<int>(m_centre.y() + k * c[across]));
        }
        if (m_side) {
            // Faces seen head-on are lightest: shade 1 gives 255, shade 0.6 gives 213, and a face
            // seen nearly edge-on approaches 150.
            const int level = static_cast<int>(shade[axis] * 105 + 150) & 0xFF;
            painter.setBrush(QColor(level, level, level));
        } else {
            painter.setBrush(Rgb(kPlanFace));
        }
        painter.drawPolygon(points, 4);
    }
}

void LcInterPlaceView::CopyToWindow()
{
    // This only schedules a repaint; the image reaches the window in paintEvent.
    update();
}

void LcInterPlaceView::StopDrag()
{
    m_dragging = 0;
    m_moved = 0;
}

void LcInterPlaceView::StoreDirection(const double *q, int final)
{
    if (!m_light || m_lightType != kPlaceableType)
        return;
    double v[3];
    LightDirection(v);
    // Expects q to have unit length, so that the distance is kept: with the target at the origin,
    // distance 5 and q = (0.6, 0, 0.8), the light goes to (3, 0, 4). A light on its target has no
    // distance to keep and is given 1.
    double m = LfPlaceDistance(m_position, m_target);
    if (m == 0)
        m = 1;
    double position[3], target[3];
    for (int i = 0; i < 3; ++i) {
        position[i] = m_target[i] + m * q[i];
        target[i] = m_target[i];
    }
    // m_position and m_target are in frame coordinates when the flag is set, whereas the light's
    // arguments are not, so both points are converted back before writing.
    if (m_frameFlag) {
        double world[3];
        LfPlaceFromFrame(position, m_origin, m_axis, world);
        std::memcpy(position, world, sizeof world);
        LfPlaceFromFrame(target, m_origin, m_axis, world);
        std::memcpy(target, world, sizeof world);
    }
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(position[i]) || !std::isfinite(target[i]))
            return;
    LtData p{}, t{};
    p.type = t.type = LtTypePoint;
    std::memcpy(p.value.v, position, sizeof position);
    std::memcpy(t.value.v, target, sizeof target);
    // Rendering is cancelled only after the finite check has passed, and before the first of the
    // two writes, so a rejected point does not disturb it.
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    LfShaderArgSet(m_light, kPositionArgument, p);
    LfShaderArgSet(m_light, kTargetArgument, t);
    // Keep the frame copy in step, so a drag goes on from the new place.
    for (int i = 0; i < 3; ++i)
        m_position[i] = m_target[i] + m * q[i];
    // Must be set before the message goes out: if the parent answers with LFM_EntityChanged, this
    // keeps the view from redrawing for its own edit.
    m_ownChange = 1;
    LfSendGenMsgToParent(this, 0xC0009, m_light, reinterpret_cast<void *>(static_cast<uintptr_t>(0x21)),
                         nullptr, 0);
    // Moves send 0xC0004 with a first argument of 1 from mouseMoveEvent; the null argument here
    // goes with the final point.
    if (final && parentWidget())
        LfSendGenMsgToParent(this, 0xC0004, nullptr, nullptr, nullptr, 0);
}

void LcInterPlaceView::paintEvent(QPaintEvent *)
{
    if (m_boxFlags & kNoBox)
        DrawPlacement(m_dragging);
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void LcInterPlaceView::resizeEvent(QResizeEvent *event)
{
    LcCWnd::resizeEvent(event);
    if (!m_initialised || width() <= 0 || height() <= 0)
        return;
    m_image = QImage(width(), height(), QImage::Format_RGB32);
    // DrawPlacement returns early without a light, so the new image is filled here rather than
    // left with undefined pixels.
    m_image.fill(Rgb(kBackground));
    m_haveBitmap = 1;
    DrawPlacement(0);
    ShowByType();
}

void LcInterPlaceView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_enabled)
        return;
    m_dragging = 1;
    m_moved = 0;
    // m_last is set before the hook because a hook may redraw at once, and drawing during a drag
    // can take the marker from m_last.
    m_last = event->position();
    OnPress(m_last);
}

void LcInterPlaceView::mouseMoveEvent(QMouseEvent *event)
{
    // Events that repeat the last position are dropped, which spares the light a needless write
    // and the parent a message.
    if (!m_dragging || !m_enabled || event->position() == m_last)
        return;
    m_moved = 1;
    m_last = event->position();
    OnMove(m_last);
    DrawPlacement(1);
    LfSendGenMsgToParent(this, 0xC0004, reinterpret_cast<void *>(static_cast<uintptr_t>(1)), nullptr, nullptr,
                         0);
}

void LcInterPlaceView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    // The drag ends even if the view was disabled meanwhile; in that case no final point is
    // stored. The closing draw takes the marker from the light again instead of from the mouse.
    m_dragging = 0;
    if (m_enabled)
        OnRelease(event->position());
    m_moved = 0;
    DrawPlacement(0);
}

unsigned LcInterPlaceView::LFM_SetEntity(_LtEntity *entity, int)
{
    if (!m_initialised)
        return 0;
    // An entity of another type is refused and the current light stays. Null is accepted and
    // leaves the view without a light, which ShowByType then hides.
    if (entity && LiEntityGetType(entity, nullptr) != kLightEntityType)
        return 0x40000002;
    StopDrag();
    m_light = entity;
    m_lightType = 0;
    LtData d{};
    if (m_light && !(LiEntityGetVariable(m_light, kLightType, &d) & 2))
        m_lightType = d.value.n32;
    m_boxFlags |= kBoxChanged;
    DrawPlacement(0);
    ShowByType();
    return 0;
}

unsigned LcInterPlaceView::LFM_DeleteEntity(_LtEntity *entity, const char *)
{
    // The pointer must be dropped here, since later draws and drags would otherwise go on using
    // the deleted light.
    if (entity && entity == m_light) {
        m_light = nullptr;
        m_lightType = 0;
        m_enabled = 0;
        StopDrag();
        DrawPlacement(0);
    }
    return 0;
}

unsigned LcInterPlaceView::LFM_ModifyControl(unsigned id, void *value, int children)
{
    if (id == (m_side ? kLinkSide : kLinkPlan)) {
        m_linked = static_cast<LcWidget *>(value);
        m_linkedWindow = m_linked ? m_linked->GetWindow() : nullptr;
        return 0;
    }
    return LcCWnd::LFM_ModifyControl(id, value, children);
}

unsigned LcInterPlaceView::LFM_SetFont(void *font)
{
    const unsigned result = LcCWnd::LFM_SetFont(font);
    if (font) {
        setFont(*static_cast<const QFont *>(font));
        if (m_caption)
            m_caption->setFont(*static_cast<const QFont *>(font));
    }
    return result;
}

unsigned LcInterPlaceView::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // Flag 0x20 counts only for the light on show and only if the change came from elsewhere;
    // 0x100 and 0x400 redraw for whatever entity is passed. The type is read again because it
    // decides whether the light can be placed.
    if (m_initialised &&
        (((flags & 0x20) && !m_ownChange && entity && entity == m_light) || (flags & (0x100 | 0x400)))) {
        LtData d{};
        if (m_light && !(LiEntityGetVariable(m_light, kLightType, &d) & 2))
            m_lightType = d.value.n32;
        DrawPlacement(m_dragging);
    }
    // Cleared on each call, so one edit of our own masks no more than the next notice.
    m_ownChange = 0;
    return 0;
}

void LcInterPlaceView::ShowByType()
{
    LFM_ParentNotify(1);
}

unsigned LcInterPlaceView::LFM_ParentNotify(unsigned kind)
{
    QWidget *parent = parentWidget();
    if (kind == 0) {
        if (!parent)
            return 0x40000000;
        LcApplication *app = LfApp();
        const int a = app ? app->GetMetrics(0) : 0, b = app ? app->GetMetrics(1) : 0;
        // Two squares share the parent's width. With a width of 400 and a = 10, half is 190 and s
        // is 170; the plan view starts at 10 and the side view at 210. In a very narrow parent s
        // stops at 0.
        const int half = (parent->width() - 2 * a) / 2;
        const int s = std::max(0, half - 2 * a);
        const int x = m_side ? 2 * a + half : a;
        setGeometry(x, b, s, s);
        if (m_caption)
            m_caption->setGeometry(x, b + s + 3, s, 25);
        return 0;
    }
    if (kind == 1) {
        const bool placeable = m_light && m_lightType == kPlaceableType;
        if (m_caption) {
            if (!placeable)
                m_caption->move(x(), y() + height());
            m_caption->setVisible(placeable);
        }
        setVisible(placeable);
        return 0;
    }
    return LcCWnd::LFM_ParentNotify(kind);
}
