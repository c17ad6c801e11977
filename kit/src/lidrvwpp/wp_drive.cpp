// The printer driver's drawing: the job in mode 0, the image rectangle and
// its clip on the page, rows stretched by the scale, polylines, pens,
// dashes and the drawing primitives, every position in printer pixels from
// the paper's corner.
#include "wp_state.h"

#include "dr_drivr.h"
#include "liview.h"

#include <QImage>
#include <QPageLayout>
#include <QPrinterInfo>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace
{

constexpr LtStatus kFailed = 2, kNoMemory = 6, kNotReady = 18, kUnsupported = 0x100;
// The outline kind is both other polygon bits together (0x200 | 0x400), so polygon kinds have to
// be compared as whole values, not tested bit by bit.
constexpr LtNat32 kPolygonFill = 0x200, kPolyline = 0x400, kPolygonOutline = 0x600;
constexpr LtNat32 kCircle = 0x2000, kEllipse = 0x4000, kArc = 0x8000;
// The mask drops the point-format bits: flags 0x2202 give kind 0x2200, a filled circle, while the
// 0x2 still says integer points. Bit 0x200 alone is a polygon fill; next to a shape bit it means
// filled.
constexpr LtNat32 kKindMask = 0xEE00, kFilled = 0x200, kIntegerPoints = 0x2, kViewPoints = 0x4;
// QPainter takes arc angles in sixteenths of a degree, so 90 degrees is 1440.
constexpr double kQtAngleUnit = 16.0;

// Every callback keeps the caller's floating-point environment.
class FpGuard
{
public:
    FpGuard() { std::fegetenv(&m_env); }
    // Puts back the rounding mode and the exception flags on every return path, so an inexact
    // result from scaling does not show in the caller's environment.
    ~FpGuard() { std::fesetenv(&m_env); }

private:
    std::fenv_t m_env;
};

// Draws in printer pixels from the paper's corner for as long as it lives.
class PaperPainter
{
public:
    // Test the object with operator bool before using the arrow: with no active painter it holds
    // null and the constructor changes nothing.
    explicit PaperPainter(RlWppState *s) : m_painter(RlWppPainter(s))
    {
        if (!m_painter)
            return;
        m_painter->save();
        m_painter->resetTransform();
        // Where the painter counts from the printable corner, shift it back by the margin. With an
        // offset of (100, 80), paper position (100, 80) lands on the painter's own (0, 0).
        if (s->originAtPrintable)
            m_painter->translate(-s->physicalOffset.x(), -s->physicalOffset.y());
        // The clip is read in the current coordinates, so it has to follow the translation. An
        // empty rectangle sets no clip at all.
        if (!s->imageRect.isEmpty())
            m_painter->setClipRect(s->imageRect);
    }
    ~PaperPainter()
    {
        // Also undoes the pen, brush and render hints set through the arrow, which matters in
        // embedded mode, where the painter belongs to the application.
        if (m_painter)
            m_painter->restore();
    }
    QPainter *operator->() { return m_painter; }
    explicit operator bool() const { return m_painter != nullptr; }

private:
    QPainter *m_painter;
};

// Reads the device the painter draws on: sizes, offsets, resolution.
void ReadDevice(RlWppState *s)
{
    QPainter *p = RlWppPainter(s);
    QPaintDevice *device = p ? p->device() : nullptr;
    // Without an active painter the values of the last reading stay in force.
    if (!device)
        return;
    s->verticalPixels = device->height();
    s->verticalMillimetres = device->heightMM();
    // An embedded painter may draw on something other than a printer; such a device is taken as a
    // page without margins.
    if (auto *printer = dynamic_cast<QPrinter *>(device)) {
        const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
        const QRectF page = printer->pageRect(QPrinter::DevicePixel);
        s->physicalSize = paper.size().toSize();
        s->physicalOffset = (page.topLeft() - paper.topLeft()).toPoint();
        s->originAtPrintable = !printer->fullPage();
        // Height in pixels and in millimetres must describe the same extent, because the unit
        // scale is worked out from the pair; here both cover the whole paper.
        s->verticalPixels = paper.height();
        s->verticalMillimetres = printer->paperRect(QPrinter::Millimeter).height();
    } else {
        s->physicalSize = QSize(device->width(), device->height());
        s->physicalOffset = QPoint(0, 0);
        s->originAtPrintable = false;
    }
    // Takes the left and top margins off twice, once for each side: 5000 pixels wide with an
    // offset of 100 leaves 4800.
    s->printable = QSize(s->physicalSize.width() - 2 * s->physicalOffset.x(),
                         s->physicalSize.height() - 2 * s->physicalOffset.y());
}

QPen DrawingPen(const RlWppState *s)
{
    if (s->penStyle == Qt::NoPen)
        return QPen(Qt::NoPen);
    // Width 0 makes a cosmetic pen, one device pixel wide under any transform.
    QPen pen(s->colour, s->penWidth);
    // Flat caps end a line or dash at its exact length; QPen's default square cap would add half a
    // pen width at each end.
    pen.setCapStyle(Qt::FlatCap);
    if (s->penStyle == Qt::CustomDashLine && !s->dashes.isEmpty()) {
        // Qt's dash lengths count pen widths; a cosmetic pen is one wide.
        const double width = s->penWidth > 0 ? s->penWidth : 1;
        QList<qreal> pattern;
        // A 12 pixel dash drawn with a pen 4 wide becomes 3.
        for (qreal d : s->dashes)
            pattern.push_back(d / width);
        pen.setDashPattern(pattern);
    }
    return pen;
}

// A point of a line on the page.
QPoint LinePoint(const RlWppState *s, LtInt32 x, LtInt32 y)
{
    // Scaling truncates toward zero before the whole-pixel offsets are added: x = 3 at scale 1.5
    // with origin 0, page offset 10 and margin 100 gives 4 + 10 + 100 = 114.
    return {int(std::trunc(x * s->scale)) - s->origin.x() + s->pageX + s->physicalOffset.x(),
            int(std::trunc(y * s->scale)) - s->origin.y() + s->pageY + s->physicalOffset.y()};
}

// Collects the points as unscaled image pixels. Integer points win if both format bits are set. On
// false the output may hold the points read so far, so it must not be used; a count of 0 succeeds
// with an empty list whatever the flags.
bool PointsOf(LtNat32 flags, LtNat32 count, const LtDriverPointList *list, std::vector<QPoint> &out)
{
    out.clear();
    for (LtNat32 i = 0; i < count; ++i) {
        LtInt32 pixel[2] = {0, 0};
        if (flags & kIntegerPoints) {
            if (!list->image || !list->image[i])
                return false;
            pixel[0] = list->image[i][0];
            pixel[1] = list->image[i][1];
        } else if (flags & kViewPoints) {
            if (!list->screen || !list->screen[i])
                return false;
            LiViewProjectScreenToImage(list->screen[i], pixel);
        } else {
            return false;
        }
        out.emplace_back(pixel[0], pixel[1]);
    }
    return true;
}

} // namespace

QPainter *RlWppPainter(RlWppState *s)
{
    if (!s)
        return nullptr;
    // Mode 0 draws with the driver's own painter, any other mode with the one handed in by
    // control. An inactive painter counts as none, so callers need only one null test.
    QPainter *p = s->mode == 0 ? s->ownPainter.get() : s->context;
    return p && p->isActive() ? p : nullptr;
}

// Draws the pending segments with the pen and colour in force now, which is why the setters call
// this before they change anything. A lone point is dropped, and the buffer is emptied even if
// there is no painter.
void RlWppFlushPolyline(RlWppState *s)
{
    if (s->polyline.size() >= 2) {
        PaperPainter p(s);
        if (p) {
            p->setPen(DrawingPen(s));
            p->drawPolyline(s->polyline.data(), int(s->polyline.size()));
        }
    }
    s->polyline.clear();
}

LtStatus RlWppDisplayBegin()
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s)
        return kFailed;
    // A second begin while the job is open keeps the same printer and painter.
    if (!s->begun && s->mode == 0) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return kFailed;
        s->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        LtData title{};
        // The document name has to be set before the painter begins, since that is what starts the
        // job.
        if (LiControlGet(kLiControlDriverTitle, &title) == 0 && title.type == LtTypeString && title.value.str)
            s->printer->setDocName(QString::fromUtf8(title.value.str));
        s->ownPainter = std::make_unique<QPainter>();
        if (!s->ownPainter->begin(s->printer.get())) {
            // The painter goes before the printer, because a QPainter must not outlive the device
            // it was begun on.
            s->ownPainter.reset();
            s->printer.reset();
            return kFailed;
        }
        s->pages = 0;
        // Needs the active painter, so it can only run once begin has succeeded.
        ReadDevice(s);
    }
    LtStatus status = 0;
    try {
        // Reserved up front so that collecting a full polyline does not reallocate; clearing the
        // buffer at a flush keeps the capacity.
        s->polyline.reserve(kRlWppPolylinePoints);
    } catch (const std::bad_alloc &) {
        status |= kNoMemory;
    }
    s->begun = true;
    return status;
}

LtStatus RlWppDisplayEnd()
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s)
        return kFailed;
    LtStatus status = 0;
    // In embedded mode the application's painter is neither ended nor dropped, and begun stays
    // set.
    if (s->mode == 0 && s->begun) {
        if (s->ownPainter && !s->ownPainter->end())
            status = kFailed;
        s->ownPainter.reset();
        s->printer.reset();
        s->begun = false;
    }
    s->imageRect = QRect();
    // Scan rows, lines and primitives answer not ready from here until an image begins again.
    s->visible = false;
    return status;
}

LtStatus RlWppImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s)
        return kNotReady;
    // The application can hand in another painter between images, so its device is read anew each
    // time; in mode 0 the reading from display begin holds.
    if (s->mode != 0)
        ReadDevice(s);
    if (!s->begun) {
        RlWppPost(0x20000000, 491);
        return kNotReady;
    }
    if (!RlWppPainter(s)) {
        RlWppPost(0x20000000, 492);
        return kNotReady;
    }
    int64_t width = s->width, height = s->height;
    if (width == 0 || height == 0) {
        if (s->mode != 0)
            RlWppPost(0x20000000, 493);
        // A size left at 0 is derived from the image's far edge: page offset 10, margin 100 and x1
        // = 639 give 750. The 64-bit sum cannot overflow.
        if (width == 0)
            width = int64_t{s->pageX} + s->physicalOffset.x() + x1 + 1;
        if (height == 0)
            height = int64_t{s->pageY} + s->physicalOffset.y() + y1 + 1;
    }
    s->lastWidth = width;
    s->lastHeight = height;
    LtData atOrigin{};
    const bool setAtOrigin = LiControlGet(kLiControlDriverSetAtOrigin, &atOrigin) == 0 && atOrigin.value.n32;
    // With the control set, the image's first corner moves to the page position instead of keeping
    // its own coordinates.
    s->origin = setAtOrigin ? QPoint(x0, y0) : QPoint(0, 0);
    // The image rectangle, scaled and placed on the page, inside the paper.
    const int left = s->pageX + s->physicalOffset.x(), top = s->pageY + s->physicalOffset.y();
    const QRect paper(QPoint(0, 0), s->physicalSize);
    // For x0 = 100, x1 = 199, scale 2 and left = 50, the rectangle is 200 wide and starts at 50
    // with the origin at x0, or at 250 with the origin at 0.
    const QRect wanted(left + int(std::trunc((x0 - s->origin.x()) * s->scale)),
                       top + int(std::trunc((y0 - s->origin.y()) * s->scale)),
                       int(std::trunc((int64_t{x1} - x0 + 1) * s->scale)),
                       int(std::trunc((int64_t{y1} - y0 + 1) * s->scale)));
    s->imageRect = wanted.intersected(paper);
    // The full row length, not the clipped one: rows arrive whole and the clip cuts them.
    s->imagePixels = int(int64_t{x1} - x0 + 1);
    s->visible = !s->imageRect.isEmpty();
    // Leaving before the page step means an image wholly off the paper uses up no page.
    if (!s->visible)
        return kNotReady;
    if (s->mode == 0) {
        // Beginning the painter already opened the first page, so a new one is asked for only from
        // the second visible image on.
        if (s->pages > 0 && !s->printer->newPage())
            return kFailed;
        ++s->pages;
        s->pageOpen = true;
    }
    return 0;
}

LtStatus RlWppImageEnd()
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s)
        return kNotReady;
    // The last segments are still waiting in the buffer; without this they would miss their page.
    RlWppFlushPolyline(s);
    s->pageOpen = false;
    return 0;
}

LtStatus RlWppColour(const unsigned char *rgb)
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s || !rgb)
        return kNotReady;
    // Segments already collected must be drawn in the old colour.
    RlWppFlushPolyline(s);
    s->colour = QColor(rgb[0], rgb[1], rgb[2]);
    return 0;
}

LtStatus RlWppScanRGBNat8(LtInt32 row, const unsigned char *rgb)
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s || !s->visible || !rgb)
        return kNotReady;
    // Lines collected earlier have to reach the page before this row to keep the drawing order.
    RlWppFlushPolyline(s);
    const int pixels = s->imagePixels;
    if (pixels <= 0)
        return kFailed;
    // The image borrows the caller's bytes without copying. The stride is given because the rows
    // are packed, while QImage would otherwise expect them padded to four bytes.
    QImage line(rgb, pixels, 1, pixels * 3, QImage::Format_RGB888);
    const int x = s->physicalOffset.x() + s->pageX;
    // A row reaches down to where the next one starts, so that rows tile
    // the page at any scale (trunc(scale) rows high at a whole one).
    const double top = std::trunc((row - s->origin.y()) * s->scale);
    const int y = int(top) + s->physicalOffset.y() + s->pageY;
    const int w = int(std::trunc(pixels * s->scale));
    // At scale 1.5 rows 0, 1 and 2 start at 0, 1 and 3 and are 1, 2 and 1 high, leaving no gap or
    // overlap.
    const int h = int(std::trunc((row + 1 - s->origin.y()) * s->scale) - top);
    PaperPainter p(s);
    if (!p)
        return kFailed;
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->drawImage(QRect(x, y, w, h), line);
    return 0;
}

LtStatus RlWppLine2(const LtInt32 *p0, const LtInt32 *p1)
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s || !s->visible || !p0 || !p1)
        return kNotReady;
    const QPoint a = LinePoint(s, p0[0], p0[1]), b = LinePoint(s, p1[0], p1[1]);
    // A segment that starts where the last one ended, compared in page pixels, extends the
    // polyline: A-B then B-C is kept as A, B, C, so dashes run on through B. Otherwise, or when
    // the buffer is full, the old line is drawn and a new one starts at this segment's first
    // point.
    if (s->polyline.empty() || s->polyline.back() != a || int(s->polyline.size()) >= kRlWppPolylinePoints) {
        RlWppFlushPolyline(s);
        s->polyline.push_back(a);
    }
    s->polyline.push_back(b);
    return 0;
}

LtStatus RlWppLineThickness(double thickness)
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s)
        return kNotReady;
    RlWppFlushPolyline(s);
    // Thickness up to 1 gives the cosmetic pen; 2.5 at scale 3 gives 7. The scale is applied here,
    // so a later change of scale leaves the pen as it is.
    s->penWidth = thickness > 1 ? int(std::trunc(thickness * s->scale)) : 0;
    return 0;
}

LtStatus RlWppLinePattern(const double *lengths, LtNat32 pairs)
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s)
        return kNotReady;
    RlWppFlushPolyline(s);
    // The signed view separates three cases: 0 pairs means no line at all, a negative count such
    // as 0xFFFFFFFF means solid, and a positive one means dashes.
    const auto count = static_cast<LtInt32>(pairs);
    if (count == 0) {
        s->penStyle = Qt::NoPen;
        return 0;
    }
    if (count < 0 || !lengths) {
        s->penStyle = Qt::SolidLine;
        s->dashes.clear();
        return 0;
    }
    QList<qreal> dashes;
    bool zero = false;
    // Each pair is a dash and a gap, so twice the count is read. Lengths are stored in printer
    // pixels and turned into pen widths only when the pen is made.
    for (LtInt32 i = 0; i < 2 * count; ++i) {
        const double scaled = std::trunc(lengths[i] * s->scale);
        zero = zero || scaled == 0;
        dashes.push_back(scaled);
    }
    if (zero)
        RlWppPost(0x20000000, 597);
    s->penStyle = Qt::CustomDashLine;
    s->dashes = dashes;
    return 0;
}

LtStatus RlWppImagePrimitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *points)
{
    FpGuard fp;
    RlWppState *s = RlWppStateGet();
    if (!s || !s->visible)
        return kNotReady;
    const LtNat32 kind = flags & kKindMask;
    if (kind == kPolygonFill || kind == kPolygonOutline) {
        // Only a fill pushes the pending lines out first; both polygon kinds are then refused.
        if (kind == kPolygonFill)
            RlWppFlushPolyline(s);
        return kUnsupported;
    }
    if (!points)
        return kUnsupported;
    if (kind == kPolyline) {
        std::vector<QPoint> at;
        if (!PointsOf(flags, count, points, at))
            return kUnsupported;
        // Going through the line callback gives these points the same scaling and joining as
        // single lines. Fewer than two points draw nothing and still succeed.
        for (size_t i = 1; i < at.size(); ++i) {
            const LtInt32 a[2] = {at[i - 1].x(), at[i - 1].y()}, b[2] = {at[i].x(), at[i].y()};
            RlWppLine2(a, b);
        }
        return 0;
    }
    const LtNat32 shape = kind & ~kFilled;
    // A mix of shape bits, such as 0x6000, matches none of the three and is refused.
    if (shape != kCircle && shape != kEllipse && shape != kArc)
        return kUnsupported;
    // Every printer here draws rasters: a filled form is refused.
    if (kind & kFilled) {
        LiDiagnosticBegin(0x10000000, 596, RL_WPP_MODULE);
        LiDiagnosticEnd();
        return kFailed;
    }
    // For these shapes the first entry is a block of parameters, not a point: centre and radius
    // for a circle, centre and two radii for an ellipse.
    const LtInt32 *values = points->image ? points->image[0] : nullptr;
    if (!values)
        return kUnsupported;
    RlWppFlushPolyline(s);
    PaperPainter p(s);
    if (!p)
        return kFailed;
    p->setPen(DrawingPen(s));
    p->setBrush(Qt::NoBrush);
    const double sc = s->scale;
    if (shape == kCircle || shape == kEllipse) {
        const QPointF c(std::trunc(values[0] * sc), std::trunc(values[1] * sc));
        const double rx = std::trunc(values[2] * sc), ry = shape == kCircle ? rx : std::trunc(values[3] * sc);
        p->drawEllipse(c, rx, ry);
        return 0;
    }
    // An arc's block holds six doubles instead: centre, two radii, then start and end angle in
    // degrees.
    const double *reals = reinterpret_cast<const double *>(values);
    const QPointF c(std::trunc(reals[0] * sc), std::trunc(reals[1] * sc));
    const double rx = std::trunc(reals[2] * sc), ry = std::trunc(reals[3] * sc);
    // Brings the sweep into the range above 0 up to 360: from 350 to 10 gives -340, then 20. Equal
    // angles give a full turn.
    double span = std::fmod(reals[5] - reals[4], 360.0);
    if (span <= 0)
        span += 360.0;
    // Qt counts angles counterclockwise, so the negated end angle becomes the start. An arc from 0
    // to 90 is drawn from -1440 over a span of 1440, the lower right quarter.
    p->drawArc(QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry), int(std::lround(-reals[5] * kQtAngleUnit)),
               int(std::lround(span * kQtAngleUnit)));
    return 0;
}
