// The photometry module (module 66, "liphoto"): photometric values of the
// kit's linear radiometric colours, colours scaled to a photometric value,
// black-body colours handed out as colour handles, the "contrast" tone map,
// and the withdrawn goniometric calls, which only report their
// replacements.
//
// A colour is three doubles R, G, B. The luminous weights of the channels
// are 47.1, 117.2 and 14.7 (white weighs 179.0).
#pragma once

#include "lisystem.h"

struct RlScreenBuffer;
typedef RlScreenBuffer *LtScreenBuffer;

enum : LtNat32
{
    kRlPhotometryModule = 66,
    // Free-list class of the colour handles.
    kRlPhotoColourList = 0x420001,
};

inline constexpr double kRlPhotoWeightRed = 47.1;
inline constexpr double kRlPhotoWeightGreen = 117.2;
inline constexpr double kRlPhotoWeightBlue = 14.7;
// Below this temperature (kelvin) a temperature is ignored; above the
// hottest it is reduced to the hottest, with a warning.
inline constexpr double kRlPhotoCoolest = 150.0;
inline constexpr double kRlPhotoHottest = 50000.0;

LI_EXPORT LtStatus LiEntryPhotometry(LtNat32 query, LtData *answer);

// The photometric value of colour: the weighted sum of its channels.
LI_EXPORT double LiPhotoConvertToPhoto(const double *colour);
// Writes into out the colour (white when colour is null) scaled so that
// its photometric value is value. A value not above 0 gives black and 0;
// a colour component outside 0..1, or a colour of no weight, gives black
// and 18.
LI_EXPORT LtStatus LiPhotoConvertToRadio(double value, const double *colour, double *out);
// A colour handle: the black body's colour at temperature times filter (a
// copy of filter, or white, below 150 K). Null when a filter component
// lies outside 0..1 or no handle is left. Freed with
// LiPhotoFreeColourHandle (0x40000012 for null).
LI_EXPORT double *LiPhotoColourHandle(double temperature, const double *filter);
LI_EXPORT LtStatus LiPhotoFreeColourHandle(double *handle);

// Withdrawn goniometric calls: each posts message 945 naming itself and its
// replacement on every call; outputs are cleared and 258 (or 0.0) answered.
LI_EXPORT double LiPhotoGetGonioIntensity(void *light, const double *direction);
LI_EXPORT LtStatus LiPhotoGetGonioRadIntensity(void *light, const double *direction, double *colour);
LI_EXPORT double LiPhotoGetGonioTemperature(void *light);
LI_EXPORT LtStatus LiPhotoGetGonioDirection(void *light, double *direction);
LI_EXPORT LtStatus LiPhotoGetGonioEquator(void *light, double *equator);
LI_EXPORT LtStatus LiPhotoSetGonioTemperature(void *light, double temperature);
LI_EXPORT LtStatus LiPhotoSetGonioDirection(void *light, const double *direction);
LI_EXPORT LtStatus LiPhotoSetGonioEquator(void *light, const double *equator);

// The "contrast" tone map: one scale factor from the log-average
// luminance of an image and the display's maximum luminance.
struct RlToneMap;
typedef RlToneMap *LtToneMap;

LI_EXPORT LtToneMap LiToneMapCreate(const char *name);
LI_EXPORT LtStatus LiToneMapDestroy(LtToneMap map);
LI_EXPORT LtToneMap LiToneMapCopy(LtToneMap map);
// Arguments "subimage" (four 32-bit words: x min, x max, y min, y max),
// "prim list" (a pointer) and "max display luminance" (a double); 18 for
// any other name or a null map or value.
LI_EXPORT LtStatus LiToneMapGetArg(LtToneMap map, const char *name, LtData *value);
LI_EXPORT LtStatus LiToneMapSetArg(LtToneMap map, const char *name, const LtData *value);
// Measures buffer (or, when null, an image the renderer callback renders)
// and computes the scale factor: 18 for a null map, 6 when no image can be
// rendered, else 0.
LI_EXPORT LtStatus LiToneMapInitialise(LtToneMap map, LtScreenBuffer buffer);
// out = scale factor x colour; left unchanged while the tone map renders.
LI_EXPORT LtStatus LiToneMapApply(LtToneMap map, const double *colour, double *out);

// Renders the image a tone map measures when it is given none: a renderer
// above the photometry module installs it. The tone map makes a screen
// buffer of the view's size with its colour plane and makes it current;
// the renderer draws primList (or the current primitive list when null)
// into it with the background, foreground and colour clamping off, and
// puts the kit's rendering state back. Its status is not used.
typedef LtStatus (*RlToneMapRenderFunc)(void *primList, LtScreenBuffer buffer);
LI_EXPORT void RlToneMapRenderSet(RlToneMapRenderFunc render);
LI_EXPORT RlToneMapRenderFunc RlToneMapRenderGet(void);

// Module-internal steps of the entry.
LtStatus RlPhotoColourInitialise();
LtStatus RlPhotoColourTerminate();
// Colour handles handed out and not yet freed (for leak checks).
int64_t RlPhotoColourHandlesLive();
LtStatus RlToneMapInitialiseModule();
LtStatus RlToneMapTerminateModule();
LtStatus RlPhotoRegisterInterpreter();
