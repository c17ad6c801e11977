// The kit's window display driver (module 30, "lidrvwin"), shipped apart in
// libzurtkitqt.so so that libzurtkit.so stays free of Qt. Renders and
// drawings the driver framework sends to it become pixels in a Qt window:
// the picture is kept in a display store (a QImage) that every repaint
// copies, rows, colours, lines and primitives are drawn into it with
// QPainter, the pointer and Ctrl+C reach the kit through the thread's
// event processing, and in stand-alone mode a text console window carries
// the kit's text output and input. Two conversions hand kit images to
// window code: a device-independent bitmap in memory (our own
// little-endian header, byte for byte) and a bitmap of the display's kind.
//
// Everything here runs on the thread that owns the application object and
// the driver's windows; nothing is re-entrant.
#pragma once

#include "dr_drivr.h"
#include "liogldrv.h"

#include <cstdint>

class QImage;
class QWidget;

// Codes of the module (number 30).
enum : LtNat32
{
    RL_WN_MODULE = 30,
    // Driver controls of this driver.
    RL_WN_CONTROL_WINDOW = 0x1A0012,
    RL_WN_CONTROL_COLOUR_MAP = 0x1A0013,
    RL_WN_CONTROL_PALETTE_CELLS = 0x1A001E,
    RL_WN_CONTROL_MAKE_CHILD = 0x1A001A,
    RL_WN_CONTROL_XOFFSET = 0x1A000F,
    RL_WN_CONTROL_YOFFSET = 0x1A0010,
    RL_WN_CONTROL_LOGICAL_UNITS = 0x1A0020,
    RL_WN_CONTROL_SCALE = 0x1A0021,
    RL_WN_CONTROL_STORE_BITMAP = 0x1A0022,
    RL_WN_CONTROL_SPARE_1 = 0x1A0023,
    RL_WN_CONTROL_SPARE_2 = 0x1A0024,
    RL_WN_CONTROL_SPARE_3 = 0x1A0025,
    RL_WN_CONTROL_RT_TARGET = 0x1A0026,
    // Whether bitmaps are built bottom row first (positive height).
    RL_WN_CONTROL_ROW_ORDER = 0x1A002D
};

// The application's window that embedded mode draws into, handed in by
// pointer through RL_WN_CONTROL_WINDOW. It opens with the OpenGL driver's
// host record, so that the OpenGL driver, which reads the same control in
// its automatic mode, finds the host's context functions there; this
// driver uses only the widget.
struct LtWinDrvWindow
{
    LtOGLDrvHostWindow gl;
    QWidget *widget;
};

// The bitmap information header of a device-independent bitmap: forty
// bytes, little-endian, fields of fixed width. Built and read by the
// functions below, never by copying a struct, so the bytes do not depend
// on the compiler's layout.
struct LtMSBitmapInfoHeader
{
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

constexpr LtNat32 kRlWnInfoHeaderBytes = 40;
// The header block of the 24-bit case: header and one empty colour entry.
constexpr LtNat32 kRlWnHeaderBlock24 = 44;
// The header block of the 8-bit case: header and 256 16-bit palette indices.
constexpr LtNat32 kRlWnHeaderBlock8 = 1064;

LI_EXPORT LtStatus LiEntryDriverWin(LtNat32 query, LtData *answer);

// Builds a device-independent bitmap of the image: a header block and a
// pixel block, both of the kit allocator, released with LiDeallocate by the
// caller. 0; 0x102 for an image kind other than RGB or display; the
// conversion's status with 0x2 when no display image results; 2 when the
// header block, 6 when the pixel block cannot be allocated.
LI_EXPORT LtStatus LiImageToMSDIB(LtImage image, void **header, void **pixels);

// A bitmap of the display's kind (a QImage kept behind a key), or 0 on any
// failure. The caller owns it: LiMSBitmapGet reads it, LiMSBitmapDelete
// releases it; a stale or forged key is refused.
LI_EXPORT LtNat32 LiImageToMSBitmap(LtImage image);
LI_EXPORT const QImage *LiMSBitmapGet(LtNat32 bitmap);
LI_EXPORT LtStatus LiMSBitmapDelete(LtNat32 bitmap);

// Reads a header block (size bytes) into the struct: 0, or 2 when it is
// shorter than forty bytes or its size field is not 40.
LI_EXPORT LtStatus LiMSDIBReadHeader(const void *block, size_t size, LtMSBitmapInfoHeader *out);
// Turns a bitmap's header and pixel blocks of the given sizes into a QImage
// (RGB32): 0; 2 for a header that is not a 40-byte one, planes other than
// 1, a compression, a zero or huge size, or a depth other than 8 or 24; 6
// when the pixel block is shorter than the header says. 8-bit pixels
// become grey levels of their index.
LI_EXPORT LtStatus LiMSDIBToQImage(const void *header, size_t headerSize, const void *pixels,
                                   size_t pixelSize, QImage *out);

// Text input of the console, as the kit's text input: characters read,
// size when the buffer filled, -1 in embedded mode or when interrupted.
LI_EXPORT LtInt32 LiDrvWinTextInput(char *buffer, LtInt32 size);
// Pointing device: the state word and pointer position in the picture
// window (0 or 16 as the driver answers); the next call waits for a
// change and also hands out the bits that changed.
LI_EXPORT LtStatus LiDrvWinGetPointingDevice(LtNat32 *state, LtInt32 *x, LtInt32 *y);
LI_EXPORT LtStatus LiDrvWinNextPointingDevice(LtNat32 *state, LtInt32 *x, LtInt32 *y, LtNat32 *changed);
// The picture window and the console (none when they do not exist), for
// hosts and tests.
LI_EXPORT QWidget *LiDrvWinPictureWidget(void);
LI_EXPORT QWidget *LiDrvWinConsoleWidget(void);
