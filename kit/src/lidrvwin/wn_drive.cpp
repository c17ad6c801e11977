// The display driver's callbacks: display and image begin and end, rows,
// colours, clears, points, lines with their polyline buffer, primitives,
// refresh, the pointer and the interrupt test. Drawing goes into the
// current store with QPainter; in direct mode the window is told to
// repaint the changed rectangle from the display store.
#include "wn_state.h"

#include "liview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace
{

// kNotReady answers calls that lack the state, a begun display or a visible image rectangle;
// kNoWindow answers a clear without a window and the pointer queries that have no window of mode 0
// to report on.
constexpr LtStatus kNotReady = 18;
constexpr LtStatus kNoWindow = 16;
constexpr LtStatus kUnsupported = 0x100;
constexpr LtStatus kInterrupted = 64;
constexpr LtStatus kNoWindowMade = 2;
// The outline value is the fill and polyline bits together, so a kind is masked out and compared
// whole; testing the 0x200 bit alone would take an outline for a fill.
constexpr LtNat32 kPolygonFill = 0x200, kPolyline = 0x400, kPolygonOutline = 0x600;
constexpr LtNat32 kCircle = 0x2000, kEllipse = 0x4000, kArc = 0x8000;
constexpr LtNat32 kKindMask = 0xEE00, kFilled = 0x200, kIntegerPoints = 0x2, kViewPoints = 0x4;
// These two lie outside kKindMask, so they do not disturb the comparison of kinds and are read
// from the unmasked flags.
constexpr LtNat32 kPie = 0x10000, kArcChord = 0x20000;
constexpr double kDegreesPerTurn = 360.0;
// Qt's arc angles are sixteenths of a degree.
constexpr int kQtAngleUnit = 16;

bool Buffering(const RlWnState *s)
{
    return s->buffering;
}

QPoint ToStore(const RlWnState *s, LtInt32 x, LtInt32 y)
{
    return {static_cast<int>(std::trunc(x * s->scale)) - s->origin.x(),
            static_cast<int>(std::trunc(y * s->scale)) - s->origin.y()};
}

// The width in the state is already scaled by RlWnLineThickness. Width 0 is Qt's cosmetic pen, one
// pixel wide whatever the transform.
QPen DrawingPen(const RlWnState *s)
{
    QPen pen(RlWnColourOfPixel(s->drawPixel));
    pen.setWidth(s->penWidth);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A painter on the current store, clipped to the image rectangle.
struct StorePainter
{
    // The painter stays active on the store for as long as this object lives, so callers that
    // repaint soon after keep it in an inner scope.
    explicit StorePainter(RlWnState *s) : painter(&RlWnTarget(s))
    {
        painter.setClipRect(s->imageRect);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    QPainter painter;
};

void Fill(RlWnState *s, QImage &store, const QRect &rect)
{
    QPainter painter(&store);
    painter.fillRect(rect, RlWnColourOfPixel(s->backPixel));
}

} // namespace

// The low 24 bits are red, green and blue: 0x0A141E becomes red 10, green 20, blue 30. Higher bits
// are dropped and alpha is forced to opaque.
QColor RlWnColourOfPixel(LtInt32 pixel)
{
    return QColor::fromRgb(0xFF000000u | static_cast<QRgb>(pixel & 0xFFFFFF));
}

// With buffering on, drawing collects in the working store and the display store keeps the last
// finished picture until RlWnImageEnd copies it over.
QImage &RlWnTarget(RlWnState *s)
{
    return Buffering(s) ? s->working : s->display;
}

// Turns a store rectangle into a window rectangle and asks for its repaint. While buffering there
// is nothing to show, because the display store has not changed yet.
void RlWnShow(RlWnState *s, const QRect &storeRect)
{
    if (Buffering(s) || !s->window)
        return;
    RlWnRepaint(s, storeRect.translated(s->windowOffset));
}

namespace
{

// Keeps the picture of an application window the driver leaves for
// another, for that window's repaints; the new window's old picture goes.
void KeepPicture(RlWnState *s, QWidget *left, const QImage &picture, const QPoint &at, QWidget *next)
{
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    // Three kinds of entry go: windows destroyed meanwhile, an older picture of the window being
    // left, and that of the window being entered, which shows the live store from now on.
    std::erase_if(s->kept, [left, next](const RlWnState::KeptPicture &k) {
        return !k.window || k.window == left || k.window == next;
    });
    if (!left || picture.isNull())
        return;
    s->kept.push_back({left, picture, at});
    // RlWnReleaseWindow has just taken the filter off this window; without putting it back its
    // paint events would not reach PaintKept.
    if (s->filter)
        left->installEventFilter(s->filter.get());
}

// A kept picture's window repaints it; false for any other window.
bool PaintKept(RlWnState *s, QObject *watched, QEvent *event)
{
    // The picture is copied out under the lock and painted after the lock is released. QImage
    // shares its pixels, so the copy is cheap and stays valid if the entry is erased.
    QImage shown;
    QPoint at;
    {
        std::lock_guard<std::recursive_mutex> guard(s->storeLock);
        const auto k =
            std::find_if(s->kept.begin(), s->kept.end(),
                         [watched](const RlWnState::KeptPicture &p) { return p.window == watched; });
        if (k == s->kept.end())
            return false;
        shown = k->picture;
        at = k->at;
    }
    auto *window = static_cast<QWidget *>(watched);
    QPainter painter(window);
    const QRect dirty = static_cast<QPaintEvent *>(event)->rect();
    painter.setClipRect(dirty);
    painter.fillRect(dirty, RlWnColourOfPixel(s->backPixel));
    painter.drawImage(at, shown);
    return true;
}

} // namespace

// Returning true ends the event here, so the widget's own handler does not run; false lets it
// carry on. The state is looked up at each event, and without one the events pass untouched.
bool RlWnWindowFilter::eventFilter(QObject *watched, QEvent *event)
{
    RlWnState *s = RlWnStateGet();
    if (!s)
        return false;
    // Windows other than the current one are watched for their kept pictures alone, so anything
    // but a paint goes straight through.
    if (watched != s->window.data())
        return event->type() == QEvent::Paint && PaintKept(s, watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        // The window shows the display store; what lies outside it is the
        // background.
        // A render on another thread may be writing the store: the window
        // paints a shared copy taken under the lock.
        QImage shown;
        QPoint at;
        {
            std::lock_guard<std::recursive_mutex> guard(s->storeLock);
            shown = s->display;
            at = s->refreshAt;
        }
        QPainter painter(s->window.data());
        const QRect dirty = static_cast<QPaintEvent *>(event)->rect();
        painter.setClipRect(dirty);
        painter.fillRect(dirty, RlWnColourOfPixel(s->backPixel));
        painter.drawImage(at, shown);
        return true;
    }
    case QEvent::Resize: {
        // A top-level window of the driver's own never grows past the
        // image; shrunk below it, the other side follows the image's
        // aspect ratio.
        if (!s->ownWindow || s->window->parentWidget() || s->fitting || s->display.isNull())
            return false;
        // Example: an image of 400 by 200 in a window dragged from 400 by 200 to 300 by 190. The
        // width moved by 100 and the height by 10, so the width leads and the height becomes 300 *
        // 200 / 400 = 150.
        auto *resize = static_cast<QResizeEvent *>(event);
        const QSize image = s->display.size(), now = resize->size(), before = resize->oldSize();
        if (now.width() >= image.width() && now.height() >= image.height())
            return false;
        QSize fitted = now;
        // A first resize has no valid old size and counts as a change of width.
        const bool widthDragged = !before.isValid() || std::abs(now.width() - before.width()) >=
                                                           std::abs(now.height() - before.height());
        if (widthDragged)
            fitted.setHeight(std::max(
                1, static_cast<int>(std::lround(double(now.width()) * image.height() / image.width()))));
        else
            fitted.setWidth(std::max(
                1, static_cast<int>(std::lround(double(now.height()) * image.width() / image.height()))));
        if (fitted != now) {
            // resize can deliver another resize event before it returns; the flag makes that
            // nested call leave at the top of this case instead of fitting again.
            s->fitting = true;
            s->window->resize(fitted);
            s->fitting = false;
        }
        return false;
    }
    case QEvent::Close:
        if (!s->ownWindow)
            return false;
        // Closing the driver's own window ends it and its stores; the next
        // image makes a new one.
        s->window->removeEventFilter(this);
        // The window is still delivering this event, so it may not be deleted on the spot;
        // deleteLater waits for the event loop. The state lets go of the pointer at once, so later
        // calls see no window.
        s->window->deleteLater();
        s->window = nullptr;
        s->ownWindow = false;
        {
            // A render on another thread may hold the stores, so they are emptied under the lock.
            std::lock_guard<std::recursive_mutex> guard(s->storeLock);
            s->display = QImage();
            s->working = QImage();
        }
        s->visible = false;
        // No real width or height equals -1, so the next RlWnImageBegin sees a changed size and
        // builds window and stores anew.
        s->lastWidth = s->lastHeight = -1;
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+C leaves a mark that RlWnCheckInterrupt picks up and clears. The key still goes on
        // to the widget.
        if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_C)
            s->interrupted = true;
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (s->mode != 0)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::MouseButtons buttons = mouse->buttons();
        // The held buttons as bits, left 1, middle 2, right 4: left and right together give 5.
        const unsigned held = (buttons & Qt::LeftButton ? 1u : 0u) | (buttons & Qt::MiddleButton ? 2u : 0u) |
                              (buttons & Qt::RightButton ? 4u : 0u);
        // The index of the button pressed twice: 0 left, 1 middle, 2 for any other, and -1 when
        // the event is no double click.
        int twice = -1;
        if (event->type() == QEvent::MouseButtonDblClick)
            twice = mouse->button() == Qt::LeftButton ? 0 : mouse->button() == Qt::MiddleButton ? 1 : 2;
        s->pointing = RlWnButtonState(s->pointing, held, twice);
        s->pointer = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        s->pointer = mouse->position().toPoint();
        // The bit stays set until LiDrvWinGetPointingDevice clears it.
        s->pointing |= kRlWnMoved;
        return false;
    }
    default:
        return false;
    }
}

// Parts from the current window and empties both stores. The driver's own window and the hidden
// widget of an OpenGL host are deleted; an application's widget only loses the filter. Nothing is
// kept of the picture, so a caller that wants it copies it first.
void RlWnReleaseWindow(RlWnState *s)
{
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    if (s->window && s->filter)
        s->window->removeEventFilter(s->filter.get());
    if ((s->ownWindow || s->glHost) && s->window)
        delete s->window.data();
    s->window = nullptr;
    s->ownWindow = false;
    s->glHost = nullptr;
    s->display = QImage();
    s->working = QImage();
    // Forces the next image to make its stores again, even at the same size.
    s->lastWidth = s->lastHeight = -1;
}

// Prepares the colour utilities and applies the colours set before them. A second begin without an
// end between returns 0 and changes nothing. No window is made here; that waits for
// RlWnImageBegin, where the size is known.
LtStatus RlWnDisplayBegin()
{
    RlWnState *s = RlWnStateGet();
    if (!s)
        return kNotReady;
    if (s->begun)
        return 0;
    if (s->gamma == 0)
        s->gamma = RlWnDefaultGamma();
    // Displays here are true-colour: the pixel value holds red, green and
    // blue in its bits 16, 8 and 0, as an RGB32 store keeps them.
    LtStatus status = LiDriverInitialiseImageUtils(1);
    s->rebuild = false;
    // Must be set before the two colour calls below: they convert to pixel values only when the
    // utilities are ready, and otherwise just store the bytes again. If the set-up failed, the
    // display still counts as begun and the status reports it.
    s->utilsReady = status == 0;
    status |= RlWnColour(s->drawRGB);
    status |= RlWnBGColour(s->backRGB);
    s->polyline.clear();
    // Room for a full buffer is taken once, so adding points to a line does not reallocate.
    s->polyline.reserve(kRlWnPolylinePoints);
    s->begun = true;
    return status;
}

// Undoes RlWnDisplayBegin and drops the window. The colours and the pen width are kept in the
// state for a later begin; a call without a begun display returns 0.
LtStatus RlWnDisplayEnd()
{
    RlWnState *s = RlWnStateGet();
    if (!s || !s->begun)
        return 0;
    RlWnFlushPolyline(s);
    RlWnReleaseWindow(s);
    LiDriverTerminateImageUtils();
    s->utilsReady = false;
    s->polyline.clear();
    s->begun = false;
    s->imageOpen = false;
    return 0;
}

// Settles the target window, remakes the stores when needed, then works out the visible rectangle
// and fits the row conversion to it. The bounds are inclusive: x0 = 0 and x1 = 19 mean 20 columns.
// A failure before the stores are made leaves imageOpen as it was.
LtStatus RlWnImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    RlWnState *s = RlWnStateGet();
    if (!s)
        return kNotReady;
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    if (!s->begun) {
        RlWnPost(0x10000000, 491, {"lidrvwin"});
        return kNotReady;
    }
    const bool embedded = s->mode != 0;
    QWidget *host = s->appWindow ? s->appWindow->widget : nullptr;
    // A record without a widget names an OpenGL window of the host's when
    // it carries the host's context functions.
    LtOGLDrvHostWindow *glHost = nullptr;
    // A widget in the record takes precedence. The OpenGL way needs all three functions; with one
    // of them absent the record counts as having no window and the image is refused with message
    // 492.
    if (embedded && !host && s->appWindow && s->appWindow->gl.makeCurrent && s->appWindow->gl.swapBuffers &&
        s->appWindow->gl.size)
        glHost = &s->appWindow->gl;
    if (embedded && !host && !glHost) {
        RlWnPost(0x10000000, 492, {"lidrvwin"});
        return kNotReady;
    }
    if (s->width == 0) {
        // An unset size is taken from the first image and then stays: x1 = 19 gives a width of 20,
        // and a negative bound gives 1. In embedded mode the host is told of the value chosen.
        s->width = static_cast<LtNat32>(std::max(x1 + 1, 1));
        if (embedded)
            RlWnPost(0x20000000, 493,
                     {"lidrvwin", "LI_CONTROL_DRIVER_WIDTH", std::to_string(s->width).c_str()});
    }
    if (s->height == 0) {
        s->height = static_cast<LtNat32>(std::max(y1 + 1, 1));
        if (embedded)
            RlWnPost(0x20000000, 493,
                     {"lidrvwin", "LI_CONTROL_DRIVER_HEIGHT", std::to_string(s->height).c_str()});
    }
    // Windows need the application object of the widget layer.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return kNoWindowMade;
    const bool child = embedded && s->makeChild && !glHost;
    // Compared in 64 bits because the width is unsigned and -1 marks "none yet": in 32 unsigned
    // bits the largest width would equal the marker.
    const bool sizeChanged = int64_t{s->width} != s->lastWidth || int64_t{s->height} != s->lastHeight;
    // An application window bounds the store by its size: a window that
    // was smaller when the store was made, or has shrunk, gets a store of
    // its size now, so no row falls outside it.
    const bool hostResized =
        embedded && !child && !glHost && host && s->window == host && !s->display.isNull() &&
        s->display.size() != QSize(static_cast<int>(s->width), static_cast<int>(s->height))
                                 .boundedTo(host->size())
                                 .expandedTo(QSize(1, 1));
    if (sizeChanged || hostResized || !s->window || s->glHost != glHost) {
        QSize client(static_cast<int>(s->width), static_cast<int>(s->height));
        if (!embedded || child) {
            // A window of the driver's own is reused when just the size changes, so it keeps its
            // place on the screen.
            if (!s->window || !s->ownWindow) {
                RlWnReleaseWindow(s);
                s->window = child ? new QWidget(host) : new QWidget;
                s->ownWindow = true;
                // The filter paints the whole dirty area itself, so Qt need not erase it first.
                s->window->setAttribute(Qt::WA_OpaquePaintEvent);
                s->window->setFocusPolicy(Qt::StrongFocus);
                // Without tracking, Qt sends move events only while a button is held, and the
                // pointer position would go stale.
                s->window->setMouseTracking(true);
            }
            if (child) {
                s->window->move(static_cast<int>(s->xOffset), static_cast<int>(s->yOffset));
            } else if (QScreen *screen = s->window->screen()) {
                // A window larger than the screen shrinks its client part.
                client = client.boundedTo(screen->availableGeometry().size());
            }
            // The limit from the previous image is lifted first, since resize would otherwise be
            // cut to it when the new image is larger. A top-level window then gets its new limit.
            s->window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            s->window->resize(client);
            if (!child)
                s->window->setMaximumSize(client);
        } else if (glHost) {
            if (!s->window || s->glHost != glHost) {
                RlWnReleaseWindow(s);
                // A hidden widget of the driver's keeps the window's state;
                // the pixels go to the OpenGL window.
                s->window = new QWidget;
                s->window->setAttribute(Qt::WA_DontShowOnScreen);
                s->glHost = glHost;
            }
            LtInt32 x = 0, y = 0, w = 0, h = 0;
            // A failing size function, or a width or height that is not positive, leaves the
            // requested size as it is.
            if (glHost->size(glHost->data, &x, &y, &w, &h) == 0 && w > 0 && h > 0)
                client = client.boundedTo(QSize(w, h));
            s->window->resize(client);
        } else {
            if (s->window != host) {
                // The window left keeps showing what was drawn into it.
                QPointer<QWidget> left = s->window;
                QImage picture;
                QPoint at;
                if (left && !s->ownWindow && !s->glHost) {
                    picture = s->display;
                    at = s->refreshAt;
                }
                RlWnReleaseWindow(s);
                KeepPicture(s, left, picture, at, host);
                s->window = host;
            }
            // The application's client area limits the store.
            client = client.boundedTo(host->size());
        }
        if (!s->filter)
            s->filter = std::make_unique<RlWnWindowFilter>();
        // Installing a filter that is already on the object does not double it; Qt moves it to the
        // front. Running this for a reused window is therefore harmless.
        s->window->installEventFilter(s->filter.get());
        // A host with no area yet would give an empty store, and an empty QImage is null and
        // counts as a failed allocation below.
        if (client.isEmpty())
            client = QSize(1, 1);
        s->display = QImage(client, QImage::Format_RGB32);
        s->working = QImage(client, QImage::Format_RGB32);
        if (s->display.isNull() || s->working.isNull())
            return 6;
        s->display.fill(RlWnColourOfPixel(s->backPixel));
        s->working.fill(RlWnColourOfPixel(s->backPixel));
        if (s->ownWindow)
            s->window->show();
        // Recorded once the stores exist. These are the requested sizes, not the possibly smaller
        // client size, so a store cut to the screen does not look like a change next time.
        s->lastWidth = s->width;
        s->lastHeight = s->height;
    }
    // A child window has already been moved to the offsets, and a top-level one has none, so the
    // store starts at the window's corner. In a host's window the offset is added when the picture
    // is shown.
    s->windowOffset =
        s->ownWindow ? QPoint(0, 0) : QPoint(static_cast<int>(s->xOffset), static_cast<int>(s->yOffset));
    LtData atOrigin{};
    const bool origin = LiControlGet(kLiControlDriverSetAtOrigin, &atOrigin) == 0 && atOrigin.value.n32;
    s->origin = origin ? QPoint(x0, y0) : QPoint(0, 0);
    // With the origin setting on, an image from (10, 20) to (29, 39) lands on store columns 0 to
    // 19 and rows 0 to 19; with it off it keeps its own coordinates. The part outside the store is
    // cut away.
    const QRect wanted(QPoint(x0, y0) - s->origin, QPoint(x1, y1) - s->origin);
    s->imageRect = wanted.intersected(s->display.rect());
    s->visible = !s->imageRect.isEmpty();
    const LtNat32 w = static_cast<LtNat32>(std::max(0, s->imageRect.width()));
    const LtNat32 h = static_cast<LtNat32>(std::max(0, s->imageRect.height()));
    LtStatus status = 0;
    // The utilities convert rows of the image rectangle's width: a change of
    // that width resizes them even when the window keeps its size, so a row
    // is never read past what they converted.
    const bool rectChanged = s->imageRect.size() != s->utilsSize;
    // A pending rebuild sets the size as well, so the plain resize is needed only without one.
    if (s->rebuild) {
        status |= LiDriverUpdateImageUtils(1, w, h);
        s->rebuild = false;
    } else if (sizeChanged || rectChanged) {
        status |= LiDriverSetImageSize(w, h);
    }
    s->utilsSize = s->imageRect.size();
    LtData buffering{};
    // Read once for the whole image, so a control changed while rows arrive does not switch stores
    // halfway.
    s->buffering = LiControlGet(kLiControlDriverBuffering, &buffering) == 0 && buffering.value.n32;
    // In buffered mode the old picture is still on display, so its place must not move until
    // RlWnImageEnd brings the new one.
    if (!s->buffering) {
        s->refreshAt = s->windowOffset;
        if (s->mode == 0 && s->ownWindow) {
            LtData title{};
            if (LiControlGet(kLiControlDriverTitle, &title) == 0 && title.type == LtTypeString &&
                title.value.str)
                s->window->setWindowTitle(QString::fromUtf8(title.value.str));
        }
    }
    s->imageOpen = true;
    LtData clear{};
    // The status of the clear is not passed on: an image wholly outside the store has nothing to
    // clear, and that does not fail the begin.
    if (LiControlGet(kLiControlDriverClear, &clear) == 0 && clear.value.n32)
        RlWnClear();
    return status;
}

// Finishes the open line, then brings the picture out: a buffered image is copied to the display
// store and shown, and an unbuffered one in an OpenGL window is presented once as a whole. Without
// an open image it returns 0.
LtStatus RlWnImageEnd()
{
    RlWnState *s = RlWnStateGet();
    if (!s || !s->imageOpen)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    RlWnFlushPolyline(s);
    if (s->buffering && !s->display.isNull()) {
        QPainter painter(&s->display);
        painter.drawImage(s->imageRect.topLeft(), s->working, s->imageRect);
        // The painter lets go of the display store before the repaint reads it.
        painter.end();
        s->refreshAt = s->windowOffset;
        if (s->window)
            RlWnRepaint(s, s->imageRect.translated(s->windowOffset), true);
    } else if (s->glHost && s->window) {
        RlWnRepaint(s, s->imageRect.translated(s->windowOffset), true);
    }
    s->imageOpen = false;
    return 0;
}

// Fills just the image rectangle, not the whole store, so pictures beside it stay.
LtStatus RlWnClear()
{
    RlWnState *s = RlWnStateGet();
    if (!s || !s->window)
        return kNoWindow;
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    if (!s->visible)
        return kNotReady;
    Fill(s, RlWnTarget(s), s->imageRect);
    RlWnShow(s, s->imageRect);
    return 0;
}

LtStatus RlWnColour(const unsigned char *rgb)
{
    RlWnState *s = RlWnStateGet();
    if (!s || !rgb)
        return kNotReady;
    // Before display begin there are no colour utilities: the colour is
    // kept and applied when the display begins.
    if (!s->utilsReady) {
        std::copy(rgb, rgb + 3, s->drawRGB);
        return 0;
    }
    // The buffered line belongs to the old colour, and flushing draws with drawPixel, so the flush
    // must come before the new pixel is stored. An unchanged pixel lets the line go on growing.
    const LtInt32 pixel = LiDriverIndexFromRGBNat8(rgb);
    if (pixel != s->drawPixel)
        RlWnFlushPolyline(s);
    std::copy(rgb, rgb + 3, s->drawRGB);
    s->drawPixel = pixel;
    return 0;
}

LtStatus RlWnBGColour(const unsigned char *rgb)
{
    RlWnState *s = RlWnStateGet();
    if (!s || !rgb)
        return kNotReady;
    std::copy(rgb, rgb + 3, s->backRGB);
    // Sets the colour for later clears and for the area around the store at the next paint; pixels
    // already in the store stay. Before the display begins only the bytes are kept, and
    // RlWnDisplayBegin converts them.
    if (s->utilsReady)
        s->backPixel = LiDriverIndexFromRGBNat8(rgb);
    return 0;
}

LtStatus RlWnScanIndex(LtInt32 row, const LtInt32 *values)
{
    RlWnState *s = RlWnStateGet();
    if (!s || !s->visible || !values)
        return kNotReady;
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    // With origin y 10, row 12 is store row 2. Rows outside the visible rectangle are accepted and
    // ignored, so a caller may send the full image even when the window shows part of it.
    const int y = row - s->origin.y();
    if (y < s->imageRect.top() || y > s->imageRect.bottom())
        return 0;
    // Buffered lines were drawn before this row and must be in the store first, or they would
    // later appear on top of it.
    RlWnFlushPolyline(s);
    QImage &store = RlWnTarget(s);
    // The first value goes to the left edge of the visible rectangle, and the rectangle's width
    // sets how many values are read, so the caller must supply at least that many.
    auto *line = reinterpret_cast<QRgb *>(store.scanLine(y)) + s->imageRect.left();
    const int count = s->imageRect.width();
    for (int i = 0; i < count; ++i)
        line[i] = 0xFF000000u | (static_cast<QRgb>(values[i]) & 0xFFFFFFu);
    RlWnShow(s, QRect(s->imageRect.left(), y, count, 1));
    return 0;
}

LtStatus RlWnPoint2(const LtInt32 *point)
{
    RlWnState *s = RlWnStateGet();
    if (!s || !s->visible || !point)
        return kNotReady;
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    RlWnFlushPolyline(s);
    const QPoint p = ToStore(s, point[0], point[1]);
    // setPixel does not go through the painter's clipping, so the bounds are tested here.
    if (s->imageRect.contains(p))
        RlWnTarget(s).setPixel(p, RlWnColourOfPixel(s->drawPixel).rgb());
    RlWnShow(s, QRect(p, QSize(1, 1)));
    return 0;
}

// The framework passes the colour as one word: red, green and blue in
// its bits 16, 8 and 0.
LtStatus RlWnGetColourCell(LtNat32 rgb)
{
    const unsigned char bytes[3] = {static_cast<unsigned char>(rgb >> 16),
                                    static_cast<unsigned char>(rgb >> 8), static_cast<unsigned char>(rgb)};
    return static_cast<LtStatus>(LiDriverIndexFromRGBNat8(bytes));
}

LtStatus RlWnCheckInterrupt()
{
    RlWnState *s = RlWnStateGet();
    if (!s)
        return 0;
    // Key presses reach the event filter only while events are processed. Other handlers run here
    // too, so the window may be closed by the time this returns.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (s->interrupted) {
        // An interrupt is reported once; the next call answers 0 unless the keys were pressed
        // again.
        s->interrupted = false;
        return kInterrupted;
    }
    return 0;
}

// Draws the collected points as one polyline in the current colour and width, then shows the area
// touched. Anything that changes the pen or must lie over the line calls this first.
void RlWnFlushPolyline(RlWnState *s)
{
    if (s->polyline.empty())
        return;
    std::vector<QPoint> points;
    // The points leave the buffer before anything else, so it is empty even when there is no store
    // and they are dropped.
    points.swap(s->polyline);
    s->polyline.reserve(kRlWnPolylinePoints);
    if (s->display.isNull())
        return;
    QRect bounds;
    {
        StorePainter p(s);
        p.painter.setPen(DrawingPen(s));
        if (points.size() > 1)
            p.painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        // The end pixel is set too, unless the line closes on its start; a
        // line from a point to itself always gets it.
        if (points.size() <= 2 || points.back() != points.front())
            p.painter.drawPoint(points.back());
        for (const QPoint &q : points)
            bounds = bounds.united(QRect(q, QSize(1, 1)));
    }
    // A wide stroke reaches beyond its points, so the repainted area is widened by the pen width,
    // and by at least one pixel.
    const int grow = std::max(1, s->penWidth);
    RlWnShow(s, bounds.adjusted(-grow, -grow, grow, grow));
}

// Joins segments into one polyline while each starts where the last ended: (0,0)-(5,0) followed by
// (5,0)-(5,5) buffers three points. A gap, a segment of no length or a full buffer flushes it, so
// a line may not be in the store when this returns.
LtStatus RlWnLine2(const LtInt32 *p0, const LtInt32 *p1)
{
    RlWnState *s = RlWnStateGet();
    if (!s || !s->visible || !p0 || !p1)
        return kNotReady;
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    const QPoint a = ToStore(s, p0[0], p0[1]), b = ToStore(s, p1[0], p1[1]);
    if (!s->polyline.empty() && s->polyline.back() != a)
        RlWnFlushPolyline(s);
    if (s->polyline.empty())
        s->polyline.push_back(a);
    s->polyline.push_back(b);
    if (a == b || s->polyline.size() >= size_t{kRlWnPolylinePoints})
        RlWnFlushPolyline(s);
    return 0;
}

LtStatus RlWnLineThickness(double thickness)
{
    RlWnState *s = RlWnStateGet();
    if (!s)
        return kNotReady;
    // The waiting line is drawn with the old width before the new one is set.
    RlWnFlushPolyline(s);
    // Thickness 2.5 at scale 2 gives 5 pixels. A thickness of 1 or less gives 0, the one-pixel
    // pen, at whatever scale.
    s->penWidth = thickness > 1 ? static_cast<int>(std::trunc(thickness * s->scale)) : 0;
    return 0;
}

namespace
{

// The primitive's points in store coordinates: integer points or view
// positions projected to the image. False for neither kind.
bool PointsOf(RlWnState *s, LtNat32 flags, LtNat32 count, const LtDriverPointList *list,
              std::vector<QPoint> &out)
{
    out.clear();
    // Integer points win when both flags are set. A missing point stops the loop with false and
    // leaves a partly filled list, which the callers discard; a count of 0 succeeds with an empty
    // list.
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
        out.push_back(ToStore(s, pixel[0], pixel[1]));
    }
    return true;
}

QPointF Scaled(const RlWnState *s, double x, double y)
{
    return {std::trunc(x * s->scale), std::trunc(y * s->scale)};
}

} // namespace

// Draws polygons from projected points, sends polylines through RlWnLine2 so that they join its
// buffer, and draws circles, ellipses and arcs from raw numbers. An unknown kind or missing data
// returns kUnsupported.
LtStatus RlWnImagePrimitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *points)
{
    RlWnState *s = RlWnStateGet();
    if (!s || !s->visible)
        return kNotReady;
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    if (!points)
        return kUnsupported;
    const LtNat32 kind = flags & kKindMask;
    std::vector<QPoint> at;
    if (kind == kPolygonFill || kind == kPolygonOutline) {
        RlWnFlushPolyline(s);
        if (!PointsOf(s, flags, count, points, at))
            return kUnsupported;
        // This painter is still open when the repaint is requested below, and the whole image
        // rectangle is shown rather than the polygon's own bounds.
        StorePainter p(s);
        p.painter.setBrush(RlWnColourOfPixel(s->drawPixel));
        p.painter.setPen(kind == kPolygonOutline ? QPen(RlWnColourOfPixel(s->drawPixel), 0)
                                                 : QPen(Qt::NoPen));
        p.painter.drawPolygon(at.data(), static_cast<int>(at.size()));
        RlWnShow(s, s->imageRect);
        return 0;
    }
    if (kind == kPolyline) {
        if (!PointsOf(s, flags, count, points, at))
            return kUnsupported;
        // The projected points are already store points: take the origin back
        // off so that the line path applies it once.
        for (size_t i = 1; i < at.size(); ++i) {
            // A store point (4, 6) with origin (10, 20) is passed as (14, 26), and ToStore brings
            // it back to (4, 6). The scale is 1 for the call because the points are scaled
            // already. The pen width was scaled when it was set and is not affected.
            const LtInt32 a[2] = {at[i - 1].x() + s->origin.x(), at[i - 1].y() + s->origin.y()};
            const LtInt32 b[2] = {at[i].x() + s->origin.x(), at[i].y() + s->origin.y()};
            const double keep = s->scale;
            s->scale = 1.0;
            RlWnLine2(a, b);
            s->scale = keep;
        }
        return 0;
    }
    const LtInt32 *values = points->image ? points->image[0] : nullptr;
    // Circles and ellipses pass integers: centre, then one or two radii. Arcs pass six doubles
    // through the same pointer: centre, two radii, start and end angle in degrees.
    const double *reals = reinterpret_cast<const double *>(values);
    // Taking off the fill bit leaves the bare shape: 0x2200 is a filled circle, 0x2000.
    const LtNat32 shape = kind & ~kFilled;
    if ((shape != kCircle && shape != kEllipse && shape != kArc) || !values)
        return kUnsupported;
    // Circles, ellipses and arcs reach the window at the next refresh.
    QPainter painter(&RlWnTarget(s));
    painter.setClipRect(s->imageRect);
    const QColor colour = RlWnColourOfPixel(s->drawPixel);
    const bool filled = kind & kFilled;
    painter.setPen(filled ? QPen(colour, 0) : DrawingPen(s));
    painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    if (shape == kCircle || shape == kEllipse) {
        const QPointF c = Scaled(s, values[0], values[1]);
        const double rx = std::trunc(values[2] * s->scale);
        const double ry = shape == kCircle ? rx : std::trunc(values[3] * s->scale);
        painter.drawEllipse(c, rx, ry);
        return 0;
    }
    const QPointF c = Scaled(s, reals[0], reals[1]);
    const double rx = std::trunc(reals[2] * s->scale), ry = std::trunc(reals[3] * s->scale);
    const double start = reals[4], end = reals[5];
    const QRectF box(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    // From the end angle's radial point counter-clockwise on the screen to
    // the start angle's: with y down, an angle a lies at screen angle -a.
    double span = std::fmod(end - start, kDegreesPerTurn);
    if (span <= 0)
        span += kDegreesPerTurn;
    const int qtStart = static_cast<int>(std::lround(-end * kQtAngleUnit));
    const int qtSpan = static_cast<int>(std::lround(span * kQtAngleUnit));
    if (filled) {
        if (flags & kPie)
            painter.drawPie(box, qtStart, qtSpan);
        else
            painter.drawChord(box, qtStart, qtSpan);
        return 0;
    }
    painter.drawArc(box, qtStart, qtSpan);
    // An unfilled arc is closed only with this flag: through the centre when kPie is set too,
    // otherwise by a straight line between its ends. kPie alone leaves it open.
    if (flags & kArcChord) {
        const double toRadians = 2 * M_PI / kDegreesPerTurn;
        // Qt's y axis points down, so adding the sine places the point at screen angle -end, where
        // the arc begins.
        const QPointF first(c.x() + rx * std::cos(end * toRadians), c.y() + ry * std::sin(end * toRadians));
        const QPointF second(c.x() + rx * std::cos(start * toRadians),
                             c.y() + ry * std::sin(start * toRadians));
        if (flags & kPie) {
            painter.drawLine(first, c);
            painter.drawLine(c, second);
        } else {
            painter.drawLine(first, second);
        }
    }
    return 0;
}

LtStatus RlWnRefresh()
{
    RlWnState *s = RlWnStateGet();
    if (!s || !s->window)
        return kNotReady;
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    // Shows the full display store where it was last placed. While a buffered image is open this
    // is still the previous picture.
    RlWnRepaint(s, QRect(s->refreshAt, s->display.size()), true);
    return 0;
}

// The real-time blits are not offered: before the real-time mode the
// block transfer answers 0 and the update 18.
LtStatus RlWnBitBlt(LtNat32)
{
    return 0;
}

LtStatus RlWnUpdate(LtNat32)
{
    return kNotReady;
}

namespace
{

// The answer when there is no window to ask: no buttons, the cursor's position on the whole screen
// rather than in a window, and kNoWindow. Null outputs are skipped.
LtStatus PointerExit(RlWnState *s, LtNat32 *state, LtInt32 *x, LtInt32 *y)
{
    const QPoint global = QCursor::pos();
    if (state)
        *state = 0;
    if (x)
        *x = global.x();
    if (y)
        *y = global.y();
    (void)s;
    return kNoWindow;
}

} // namespace

LtStatus LiDrvWinGetPointingDevice(LtNat32 *state, LtInt32 *x, LtInt32 *y)
{
    RlWnState *s = RlWnStateGet();
    if (!s || s->mode != 0 || !s->window)
        return PointerExit(s, state, x, y);
    // Brings button and position up to date through the event filter. A close handled here removes
    // the window, hence the second test.
    QCoreApplication::processEvents();
    if (!s->window)
        return PointerExit(s, state, x, y);
    const QPoint p = s->pointer;
    // The pointer is in window coordinates, so the image rectangle is moved by the window offset
    // before the comparison.
    if (s->imageRect.translated(s->windowOffset).contains(p))
        s->pointing |= kRlWnInside;
    else
        s->pointing &= ~kRlWnInside;
    // Cleared before the state is handed out, so this call does not report movement, and the next
    // movement shows up as a change to LiDrvWinNextPointingDevice.
    s->pointing &= ~kRlWnMoved;
    if (state)
        *state = s->pointing;
    if (x)
        *x = p.x();
    if (y)
        *y = p.y();
    return 0;
}

// Blocks until the pointing state differs from its value at entry, the window goes or the
// application closes down. A movement ends the wait only if the moved bit was clear at entry.
LtStatus LiDrvWinNextPointingDevice(LtNat32 *state, LtInt32 *x, LtInt32 *y, LtNat32 *changed)
{
    RlWnState *s = RlWnStateGet();
    if (!s || s->mode != 0 || !s->window) {
        if (changed)
            *changed = 0;
        return PointerExit(s, state, x, y);
    }
    const LtNat32 entry = s->pointing;
    // WaitForMoreEvents sleeps until something arrives, so the loop does not spin. Events that
    // leave the state alone just start another round.
    while (s->pointing == entry && s->window && !QCoreApplication::closingDown())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!s->window) {
        if (changed)
            *changed = 0;
        return PointerExit(s, state, x, y);
    }
    if (state)
        *state = s->pointing;
    if (x)
        *x = s->pointer.x();
    if (y)
        *y = s->pointer.y();
    // The bits that differ: with the left button held at entry (1) and the right one added (5),
    // the result is 4.
    if (changed)
        *changed = s->pointing ^ entry;
    return 0;
}
