// The kit's printer driver (module 78, "lidrvwpp"): rendered pixel rows,
// lines and the kit's drawing primitives go to a printer page through Qt's
// print support, enlarged by a scale from image pixels to printer pixels.
//
// In mode 0 (LI_CONTROL_DRIVER_MODE at initialise) the driver prints to the
// default printer itself: display begin starts the document, each image a
// page, display end finishes it. In an embedded mode the application owns
// the printer and its painter, hands the painter over through control
// 0x1A0027 and runs the job; the driver only draws and clips. Positions are
// printer pixels from the paper's corner: a printer that is not in
// full-page mode has its painter's origin at the printable area, which the
// driver takes into account.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_WPP_MODULE = 78,
    RL_WPP_CONTROL_XOFFSET = 0x1A000F,
    RL_WPP_CONTROL_YOFFSET = 0x1A0010,
    RL_WPP_CONTROL_LOGICAL_UNITS = 0x1A0020,
    RL_WPP_CONTROL_SCALE = 0x1A0021,
    // The application's painter (a QPainter active on its printer).
    RL_WPP_CONTROL_CONTEXT = 0x1A0027,
    // The page offsets in printer pixels.
    RL_WPP_CONTROL_PAGE_XOFFSET = 0x1A0028,
    RL_WPP_CONTROL_PAGE_YOFFSET = 0x1A0029,
    // The printable height and width (read only).
    RL_WPP_CONTROL_PRINTABLE_HEIGHT = 0x1A002A,
    RL_WPP_CONTROL_PRINTABLE_WIDTH = 0x1A002B,
    // The scale, whatever the logical units.
    RL_WPP_CONTROL_ANY_SCALE = 0x1A002C
};

LI_EXPORT LtStatus LiEntryDriverWinPrint(LtNat32 query, LtData *answer);
