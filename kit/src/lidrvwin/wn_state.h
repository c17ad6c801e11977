// The display driver's one state record: the module's mode, colours,
// stores, the window it draws into, the pending polyline and the pointer.
// The stores are QImages of the window's client size: the display store
// always holds the shown picture, the working store takes the drawing
// while buffering. The window repaints from the display store through an
// event filter, which also turns pointer events into the pointing state
// and notes Ctrl+C.
#pragma once

#include "lidrvwin.h"
#include "wn_utils.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RlWnConsole;

// Watches the picture window: paints the display store, follows the
// pointer and notes interrupts.
class RlWnWindowFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The polyline buffer holds this many points; a full buffer is drawn.
constexpr int kRlWnPolylinePoints = 1000;

struct RlWnState
{
    LtNat32 mode = 0;
    LtDriver driver = nullptr;
    // Colour set-up.
    double gamma = 0;
    bool rebuild = false;
    LtInt32 conversion = 0;
    double ditherAmp = 0;
    bool begun = false;
    // Whether the framework's colour utilities are set up (display begun).
    bool utilsReady = false;
    bool buffering = false;
    bool rowOrder = false;
    LtInt32 mult[3] = {0x10000, 0x100, 1};
    // Controls.
    LtNat32 width = 0, height = 0;
    LtNat32 xOffset = 0, yOffset = 0;
    LtWinDrvWindow *appWindow = nullptr;
    void *colourMap = nullptr;
    LtBoolean makeChild = 0;
    LtInt32 units = 0;
    double scale = 1.0;
    LtNat32 spare[3] = {0, 0, 0};
    // Colours: RGB bytes and pixel values.
    unsigned char drawRGB[3] = {0, 0, 0};
    unsigned char backRGB[3] = {255, 255, 255};
    LtInt32 drawPixel = 0;
    LtInt32 backPixel = 0xFFFFFF;
    int penWidth = 0;
    // Window and stores.
    QPointer<QWidget> window;
    bool ownWindow = false;
    // An application window without a widget: an OpenGL window of the
    // host's, which the display store is drawn into through the host's
    // context. The widget above is then a hidden one of the driver's that
    // only keeps the window's size and state.
    LtOGLDrvHostWindow *glHost = nullptr;
    // A presentation of the store to the OpenGL window is waiting in the
    // event queue.
    bool presentPosted = false;
    // Set while the driver itself resizes its window to keep the aspect.
    bool fitting = false;
    // The stores, written by the thread that renders and shown by the
    // window's: every write and every look at them holds the lock.
    std::recursive_mutex storeLock;
    QImage display;
    QImage working;
    // The pictures of application windows the driver drew into before the
    // current one: each window's repaints show its own picture until the
    // driver draws into it again.
    struct KeptPicture
    {
        QPointer<QWidget> window;
        QImage picture;
        QPoint at;
    };
    std::vector<KeptPicture> kept;
    QRect imageRect;
    // The image rectangle's size the colour utilities were sized for.
    QSize utilsSize;
    QPoint windowOffset;
    QPoint refreshAt;
    QPoint origin;
    int64_t lastWidth = -1, lastHeight = -1;
    bool visible = false;
    bool imageOpen = false;
    std::unique_ptr<RlWnWindowFilter> filter;
    // Display metrics (pixels and millimetres).
    double verticalPixels = 0, verticalMillimetres = 0;
    // Pending polyline in store coordinates.
    std::vector<QPoint> polyline;
    // Pointing device.
    LtNat32 pointing = kRlWnInitialPointing;
    QPoint pointer;
    bool interrupted = false;
    std::unique_ptr<RlWnConsole> console;
};

RlWnState *RlWnStateGet();

// Drawing of the driver, on the current store and the window.
void RlWnFlushPolyline(RlWnState *s);
// The store drawing goes to: the working store while buffering.
QImage &RlWnTarget(RlWnState *s);
// Marks the store's rectangle for repainting in the window (direct mode).
void RlWnShow(RlWnState *s, const QRect &storeRect);
// Repaints the window's rectangle: a widget is told to update it; an
// OpenGL window gets the whole store at the next turn of the event loop
// (now = true: at once).
void RlWnRepaint(RlWnState *s, const QRect &windowRect, bool now = false);
// Draws the display store into the host's OpenGL window and swaps it: 0,
// or 16 without such a window, 2 when the host's context cannot be made
// current.
LtStatus RlWnPresentGL(RlWnState *s);
QColor RlWnColourOfPixel(LtInt32 pixel);
void RlWnPost(LtStatus status, LtNat32 message, std::initializer_list<const char *> texts);

// Callbacks of the driver.
LtStatus RlWnDisplayBegin();
LtStatus RlWnDisplayEnd();
LtStatus RlWnImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1);
LtStatus RlWnImageEnd();
LtStatus RlWnClear();
LtStatus RlWnColour(const unsigned char *rgb);
LtStatus RlWnBGColour(const unsigned char *rgb);
LtStatus RlWnScanIndex(LtInt32 row, const LtInt32 *values);
LtStatus RlWnPoint2(const LtInt32 *point);
LtStatus RlWnGetColourCell(LtNat32 rgb);
LtStatus RlWnCheckInterrupt();
LtStatus RlWnLine2(const LtInt32 *p0, const LtInt32 *p1);
LtStatus RlWnImagePrimitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *points);
LtStatus RlWnRefresh();
LtStatus RlWnLineThickness(double thickness);
LtStatus RlWnTextOutput(const char *text);
LtStatus RlWnBitBlt(LtNat32 word);
LtStatus RlWnUpdate(LtNat32 word);
// Releases the window and the stores.
void RlWnReleaseWindow(RlWnState *s);
