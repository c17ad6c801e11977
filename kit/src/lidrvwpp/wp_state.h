// The printer driver's one state record. Internal to the kit.
#pragma once

#include "lidrvwpp.h"

#include "dr_drivr.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPrinter>
#include <QRect>

#include <memory>
#include <vector>

// The polyline buffer holds this many points; a full buffer is drawn.
constexpr int kRlWppPolylinePoints = 1000;

struct RlWppState
{
    LtNat32 mode = 0;
    LtDriver driver = nullptr;
    // Mode 0: the driver's own printer and painter.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> ownPainter;
    // Embedded mode: the application's painter.
    QPainter *context = nullptr;
    bool begun = false;
    bool pageOpen = false;
    int pages = 0;
    // Controls.
    LtNat32 width = 0, height = 0, xOffset = 0, yOffset = 0;
    LtInt32 pageX = 0, pageY = 0;
    LtInt32 units = 0;
    double scale = 1.0;
    // The device as last read: physical offset and size, printable size,
    // vertical resolution and size, whether the painter's origin is the
    // printable area's corner.
    QPoint physicalOffset;
    QSize physicalSize;
    QSize printable;
    double verticalPixels = 0, verticalMillimetres = 0;
    bool originAtPrintable = false;
    // Drawing.
    QColor colour = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QList<qreal> dashes;
    int penWidth = 0;
    QPoint origin;
    QRect imageRect;
    // Pixels in a row of the image.
    int imagePixels = 0;
    bool visible = false;
    int64_t lastWidth = -1, lastHeight = -1;
    std::vector<QPoint> polyline;
};

RlWppState *RlWppStateGet();
void RlWppPost(LtStatus status, LtNat32 message);
// The painter drawing goes to, or none.
QPainter *RlWppPainter(RlWppState *s);
void RlWppFlushPolyline(RlWppState *s);

LtStatus RlWppDisplayBegin();
LtStatus RlWppDisplayEnd();
LtStatus RlWppImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1);
LtStatus RlWppImageEnd();
LtStatus RlWppColour(const unsigned char *rgb);
LtStatus RlWppScanRGBNat8(LtInt32 row, const unsigned char *rgb);
LtStatus RlWppLine2(const LtInt32 *p0, const LtInt32 *p1);
LtStatus RlWppImagePrimitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *points);
LtStatus RlWppLineThickness(double thickness);
LtStatus RlWppLinePattern(const double *lengths, LtNat32 pairs);
