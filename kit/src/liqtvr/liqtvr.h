// The kit's QuickTime VR module (module 80, "liqtvr"): turns the current
// kit view into a QuickTime VR movie file.
// - A panoramic movie: a 360-degree cylindrical panorama seen from the
//   camera's position, rendered strip by strip with the camera rolled by 90
//   degrees, written as 24 JPEG tiles with a panorama track.
// - An object movie: a grid of views of the scene from all around the
//   view's target, one JPEG frame a grid cell, with a navigation record.
// Frames are rendered by the render hook, the render style or the render
// action, in that order of choice, and written through the JPEG driver.
//
// The movie owns the file it is given: it closes it when it ends, on every
// path but a null file and (panoramas) a parallel view, and clears the
// output-file control when that held it. The file must be seekable and
// open for reading and writing; a null or unseekable file answers 2.
#pragma once

#include "lidriver.h"

#include <cstdio>

enum : LtNat32
{
    RL_QTVR_MODULE = 80,
    RL_QTVR_CONTROL_PAN_START = 0x500001,
    RL_QTVR_CONTROL_PAN_END = 0x500002,
    RL_QTVR_CONTROL_PAN_INITIAL = 0x500003,
    RL_QTVR_CONTROL_COLUMNS = 0x500004,
    RL_QTVR_CONTROL_TILT_MIN = 0x500005,
    RL_QTVR_CONTROL_TILT_MAX = 0x500006,
    RL_QTVR_CONTROL_TILT_INITIAL = 0x500007,
    RL_QTVR_CONTROL_ROWS = 0x500008,
    RL_QTVR_CONTROL_INFORMATION = 0x500009,
    RL_QTVR_CONTROL_RIGHTS = 0x50000A,
    RL_QTVR_CONTROL_SOURCE = 0x50000B,
    RL_QTVR_CONTROL_ACTION = 0x50000C,
    RL_QTVR_CONTROL_WINDOW_WIDTH = 0x50000D,
    RL_QTVR_CONTROL_WINDOW_HEIGHT = 0x50000E,
    RL_QTVR_CONTROL_STRIPS = 0x50000F,
    RL_QTVR_CONTROL_RESET_BOUNDS = 0x500010,
    RL_QTVR_CONTROL_FILE = 0x500011,
    RL_QTVR_CONTROL_PANORAMA_WIDTH = 0x500012,
    RL_QTVR_CONTROL_PANORAMA_STEP = 0x500013,
    RL_QTVR_CONTROL_LIGHTS_FOLLOW = 0x500014,
    RL_QTVR_CONTROL_ZOOM = 0x500015,
    RL_QTVR_CONTROL_PANORAMA_TILT = 0x500016,
    RL_QTVR_CONTROL_RENDER_STYLE = 0x500017,
    // Callbacks: the render hook (set and get), and the exported functions.
    RL_QTVR_CB_RENDER_HOOK = 0x500001,
    RL_QTVR_CB_STRIP_SIZE = 0x500400,
    RL_QTVR_CB_PANORAMIC = 0x500401,
    RL_QTVR_CB_OBJECT = 0x500402,
    // Actions: a panoramic movie and an object movie to the output file.
    RL_QTVR_ACTION_PANORAMIC = 0x500001,
    RL_QTVR_ACTION_OBJECT = 0x500002,
    // Diagnostics: a panorama of a parallel view, a tilt moved to the
    // horizon.
    RL_QTVR_MESSAGE_PARALLEL = 971,
    RL_QTVR_MESSAGE_TILT = 1189
};

// The render hook: fills image (the strip or the work image) for frame
// number (from 1) of count; a nonzero status ends the movie with it.
typedef LtStatus (*LtQtvrRenderHook)(LtImage image, LtNat32 frame, LtNat32 count);

LI_EXPORT LtStatus LiEntryQuickTimeVR(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiQuickTimeVRPanoramicMovie(FILE *file);
LI_EXPORT LtStatus LiQuickTimeVRObjectMovie(FILE *file);
// The strip size of a panorama for a view of x_resolution pixels across
// its field of view (degrees); 2 when an output is null.
LI_EXPORT LtStatus LiQuickTimeVRCalcPanoramicMovieStripSize(LtNat32 x_resolution, LtNat32 y_resolution,
                                                            double field_of_view, LtInt32 fit,
                                                            LtNat32 *strip_width, LtNat32 *strip_height);
