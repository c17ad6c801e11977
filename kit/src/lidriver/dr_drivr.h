// The driver framework's records: the driver record that every driver
// operation takes, the numbered callback slots with their function types,
// and the driver module's per-context state (driver list, current driver
// with its working copy, enable list, driver stack, module controls and
// the buffers of the default conversions).
//
// A driver is called with no driver argument: the framework pushes it on
// the context's driver stack first, and a default callback works on the
// stack's top. The working copy of the current driver sits at the bottom
// of the stack for the module's life.
#pragma once

#include "dr_image.h"

#include <atomic>
#include <mutex>
#include <vector>

typedef struct _LtDriver *LtDriver;

// Callback codes (0x1A0000 + n). 0x14 and 0x35 have no driver slot.
enum : LtNat32
{
    kRlDrvDisplayBegin = 0x1A0001,
    kRlDrvDisplayEnd = 0x1A0002,
    kRlDrvImageBegin = 0x1A0003,
    kRlDrvImageEnd = 0x1A0004,
    kRlDrvPolylineBegin = 0x1A0005,
    kRlDrvPolylineEnd = 0x1A0006,
    kRlDrvClear = 0x1A0007,
    kRlDrvColourIndex = 0x1A0008,
    kRlDrvBGColourIndex = 0x1A0009,
    kRlDrvColourRGBNat8 = 0x1A000A,
    kRlDrvBGColourRGBNat8 = 0x1A000B,
    kRlDrvColourRGBFloat = 0x1A000C,
    kRlDrvBGColourRGBFloat = 0x1A000D,
    kRlDrvScanIndex = 0x1A000E,
    kRlDrvScanRGBNat8 = 0x1A000F,
    kRlDrvScanRGBFloat = 0x1A0010,
    kRlDrvPoint2 = 0x1A0011,
    kRlDrvPoint3 = 0x1A0012,
    kRlDrvPoint4 = 0x1A0013,
    kRlDrvGetColourCell = 0x1A0015,
    kRlDrvTextInput = 0x1A0016,
    kRlDrvTextOutput = 0x1A0017,
    kRlDrvInputData = 0x1A0018,
    kRlDrvInputTest = 0x1A0019,
    kRlDrvCheckInterrupt = 0x1A001A,
    kRlDrvGeometry = 0x1A001B,
    kRlDrvLine2 = 0x1A001C,
    kRlDrvLine3 = 0x1A001D,
    kRlDrvLine4 = 0x1A001E,
    kRlDrvEdgeFlag = 0x1A001F,
    kRlDrvImageType = 0x1A0020,
    kRlDrvPolygon3 = 0x1A0021,
    kRlDrvImagePrimitive = 0x1A0022,
    kRlDrvRefresh = 0x1A0023,
    kRlDrvGetPointingDevice = 0x1A0024,
    kRlDrvNextPointingDevice = 0x1A0025,
    kRlDrvReset = 0x1A0026,
    kRlDrvControlGetSlot = 0x1A0027,
    kRlDrvControlSetSlot = 0x1A0028,
    kRlDrvCallBacksSlot = 0x1A0029,
    kRlDrvEntrySlot = 0x1A002A,
    kRlDrvRtInitialise = 0x1A002B,
    kRlDrvRtTerminate = 0x1A002C,
    kRlDrvSetColourCells = 0x1A002D,
    kRlDrvBitBlt = 0x1A002E,
    kRlDrvPrimGeometry = 0x1A002F,
    kRlDrvEdgeGeometry = 0x1A0030,
    kRlDrvUpdate = 0x1A0031,
    kRlDrvScanRGBAFloat = 0x1A0032,
    kRlDrvLineThickness = 0x1A0033,
    kRlDrvLinePattern = 0x1A0034,
    kRlDrvImageRead = 0x1A0035,
    kRlDrvImageBeginExt = 0x1A0036,
    kRlDrvImageEndExt = 0x1A0037,
    kRlDrvImageExt = 0x1A0038,
    kRlDrvChannelSupported = 0x1A0039,
    kRlDrvScanRGBANat8 = 0x1A003A,
};

// Driver controls used by the framework itself (names in RlDriverControlName).
enum : LtNat32
{
    kLiControlDriverName = 0x1A0001,
    kLiControlDriverTitle = 0x1A0004,
    kLiControlDriverGamma = 0x1A0007,
    kLiControlDriverConversion = 0x1A0008,
    kLiControlDriverWidth = 0x1A0009,
    kLiControlDriverHeight = 0x1A000A,
    kLiControlDriverBuffering = 0x1A000B,
    kLiControlDriverClear = 0x1A000C,
    kLiControlDriverImage = 0x1A000E,
    kLiControlDriverMode = 0x1A0011,
    kLiControlDriverRgbBase = 0x1A0014,
    kLiControlDriverRgbSize = 0x1A0015,
    kLiControlDriverRgbRMult = 0x1A0016,
    kLiControlDriverRgbGMult = 0x1A0017,
    kLiControlDriverRgbBMult = 0x1A0018,
    kLiControlDriverDitherAmp = 0x1A0019,
    kLiControlDriverSetAtOrigin = 0x1A001D,
    kLiControlDriverCapability = 0x1A001F,
    kLiControlDriverRgbRMask = 0x1A0023,
    kLiControlDriverRgbGMask = 0x1A0024,
    kLiControlDriverRgbBMask = 0x1A0025,
    kLiControlDriverLast = 0x1A0026,
};

// The extended-image descriptor of ImageBeginExt.
struct LtDriverExtDescriptor
{
    LtInt32 x0, x1, y0, y1;
    LtBoolean progressive;
    LtNat32 format;
    void *extra;
};

// The point list of ImagePrimitive: count pointers to image points (two
// Int32 each) and count pointers to screen points (four doubles each).
struct LtDriverPointList
{
    LtInt32 **image;
    double **screen;
};

// The function type of each callback slot.
template <LtNat32 Code>
struct RlDrvSlot;
#define RL_DRV_SLOT(code, ...)                                                                               \
    template <>                                                                                              \
    struct RlDrvSlot<code>                                                                                   \
    {                                                                                                        \
        typedef LtStatus (*type)(__VA_ARGS__);                                                               \
    }
RL_DRV_SLOT(kRlDrvDisplayBegin);
RL_DRV_SLOT(kRlDrvDisplayEnd);
RL_DRV_SLOT(kRlDrvImageBegin, LtInt32, LtInt32, LtInt32, LtInt32);
RL_DRV_SLOT(kRlDrvImageEnd);
RL_DRV_SLOT(kRlDrvPolylineBegin, LtNat32);
RL_DRV_SLOT(kRlDrvPolylineEnd);
RL_DRV_SLOT(kRlDrvClear);
RL_DRV_SLOT(kRlDrvColourIndex, LtInt32);
RL_DRV_SLOT(kRlDrvBGColourIndex, LtInt32);
RL_DRV_SLOT(kRlDrvColourRGBNat8, const unsigned char *);
RL_DRV_SLOT(kRlDrvBGColourRGBNat8, const unsigned char *);
RL_DRV_SLOT(kRlDrvColourRGBFloat, const double *);
RL_DRV_SLOT(kRlDrvBGColourRGBFloat, const double *);
RL_DRV_SLOT(kRlDrvScanIndex, LtInt32, const LtInt32 *);
RL_DRV_SLOT(kRlDrvScanRGBNat8, LtInt32, const unsigned char *);
RL_DRV_SLOT(kRlDrvScanRGBFloat, LtInt32, const double *);
RL_DRV_SLOT(kRlDrvPoint2, const LtInt32 *);
RL_DRV_SLOT(kRlDrvPoint3, const double *);
RL_DRV_SLOT(kRlDrvPoint4, const double *);
RL_DRV_SLOT(kRlDrvGetColourCell, LtNat32);
RL_DRV_SLOT(kRlDrvTextInput, LtNat32, LtNat32);
RL_DRV_SLOT(kRlDrvTextOutput, const char *);
RL_DRV_SLOT(kRlDrvInputData, LtImage);
RL_DRV_SLOT(kRlDrvInputTest, LtImage);
RL_DRV_SLOT(kRlDrvCheckInterrupt);
RL_DRV_SLOT(kRlDrvGeometry, LtNat32);
RL_DRV_SLOT(kRlDrvLine2, const LtInt32 *, const LtInt32 *);
RL_DRV_SLOT(kRlDrvLine3, const double *, const double *);
RL_DRV_SLOT(kRlDrvLine4, const double *, const double *);
RL_DRV_SLOT(kRlDrvEdgeFlag, LtNat32);
RL_DRV_SLOT(kRlDrvImageType, LtNat32);
RL_DRV_SLOT(kRlDrvPolygon3, LtNat32, LtNat32, LtNat32);
RL_DRV_SLOT(kRlDrvImagePrimitive, LtNat32, LtNat32, const LtDriverPointList *);
RL_DRV_SLOT(kRlDrvRefresh);
RL_DRV_SLOT(kRlDrvGetPointingDevice, LtNat32, LtNat32, LtNat32);
RL_DRV_SLOT(kRlDrvNextPointingDevice, LtNat32, LtNat32, LtNat32, LtNat32);
RL_DRV_SLOT(kRlDrvReset);
RL_DRV_SLOT(kRlDrvRtInitialise);
RL_DRV_SLOT(kRlDrvRtTerminate);
RL_DRV_SLOT(kRlDrvSetColourCells, void *, LtNat32, LtNat32);
RL_DRV_SLOT(kRlDrvBitBlt, LtNat32);
RL_DRV_SLOT(kRlDrvPrimGeometry, LtNat32);
RL_DRV_SLOT(kRlDrvEdgeGeometry, LtNat32, LtNat32);
RL_DRV_SLOT(kRlDrvUpdate, LtNat32);
RL_DRV_SLOT(kRlDrvScanRGBAFloat, LtInt32, const double *);
RL_DRV_SLOT(kRlDrvLineThickness, double);
RL_DRV_SLOT(kRlDrvLinePattern, const double *, LtNat32);
RL_DRV_SLOT(kRlDrvImageBeginExt, const LtDriverExtDescriptor *, void *);
RL_DRV_SLOT(kRlDrvImageEndExt, void *);
RL_DRV_SLOT(kRlDrvImageExt, void *, LtInt32, LtInt32, LtNat32, LtNat32, const void *);
RL_DRV_SLOT(kRlDrvChannelSupported, LtNat32);
RL_DRV_SLOT(kRlDrvScanRGBANat8, LtInt32, const unsigned char *);
#undef RL_DRV_SLOT

// Slot index of a callback code: its low byte.
constexpr LtNat32 kRlDrvSlotCount = 0x3B;
// True for the codes that have a driver slot.
bool RlDriverHasSlot(LtNat32 code);

struct RlImageUtils;

// A driver. Records are shared between thread contexts; the callback
// table and the controls of a driver change under its lock, which the
// working copies of the driver share.
struct _LtDriver
{
    _LtDriver *next;
    const char *name;
    LtEntryFunc entry;
    LtControlSetFunc control_set;
    LtControlGetFunc control_get;
    LtCallBackFunc callbacks;
    bool active;
    LtFunc saved_scan;
    RlImageUtils *utils;
    bool utils_ready;
    LtInt32 clip_xmax, clip_xmin, clip_ymax, clip_ymin;
    LtFunc own_image_begin;
    LtInt32 begin_x0, begin_x1, begin_y0, begin_y1;
    bool image_begun;
    LtInt32 ext_state;
    bool ext_buffering;
    LtNat32 capability;
    LtFunc slots[kRlDrvSlotCount];
    LtFunc saved_polyline_begin;
    bool points_emulated;
    // The driver a working copy was taken from (none in a real record).
    _LtDriver *source;
    std::recursive_mutex *lock;
};

// The framework's buffer of an extended image being assembled.
struct RlExtBuffer
{
    // The buffered image's window and format; a begin that sends its rows
    // straight through keeps its own in `direct`, so it cannot change the
    // window of a buffered image still open.
    LtDriverExtDescriptor descriptor;
    LtDriverExtDescriptor direct;
    LtInt32 nesting;
    LtInt32 rows;
    LtInt32 width;
    LtInt32 bytes;
    std::vector<unsigned char *> row;
    LtInt32 highest;
    LtInt32 lastSent;
    LtInt32 pass;
};

// The display parameters a display driver's image utilities publish.
struct RlDisplayParameters
{
    bool valid;
    LtInt32 kind;
    LtInt32 mult[3];
    LtInt32 mask[3];
    LtInt32 levels[3];
    LtInt32 base;
    double gamma;
    double ditherAmp;
    LtInt32 conversion;
};

// The driver module's state of one kit thread context.
struct RlDriverState
{
    _LtDriver *list = nullptr;
    LtNat32 count = 0;
    const char **names = nullptr;
    LtNat32 namesCapacity = 0;
    _LtDriver *current = nullptr;
    _LtDriver working{};
    _LtDriver *nul = nullptr;
    _LtDriver *img = nullptr;
    _LtDriver *mul = nullptr;
    _LtDriver *display = nullptr;
    bool madeCurrent = false;
    bool hasEnableList = false;
    std::vector<_LtDriver *> enabled;
    std::vector<_LtDriver *> stack;
    bool terminating = false;
    // Controls the module keeps.
    LtBoolean buffering = 0;
    LtBoolean clear = 1;
    LtBoolean setAtOrigin = 0;
    const char *title = nullptr;
    LtNat32 mode = 0;
    LtFunc imageRead = nullptr;
    // Buffers of the default conversions; they only grow.
    std::vector<unsigned char> conversion;
    std::vector<LtInt32> points;
    RlExtBuffer ext{};
    RlDisplayParameters published{};
    // The context this state was copied from, or none for the first.
    bool child = false;
    // The image-drawing driver's drawing states in this context.
    struct RlImageDrawContext *imageDraw = nullptr;
    // The images of this context and its 32-bit depth switch.
    RlImageState images{};
};

// The calling context's driver state, or none before initialise.
RlDriverState *RlDriverStateGet();
// The driver being called: the stack's top, the working copy when empty.
_LtDriver *RlDriverTop();
// Pushes the driver: false when the stack cannot grow.
bool RlDriverPush(_LtDriver *driver);
void RlDriverPop();
// The driver a call naming `driver` works on (none: the working copy).
_LtDriver *RlDriverResolve(_LtDriver *driver);
// The slot's function of the driver, under its lock.
LtFunc RlDriverSlot(const _LtDriver *driver, LtNat32 code);
template <LtNat32 Code>
typename RlDrvSlot<Code>::type RlDriverSlotOf(const _LtDriver *driver)
{
    return reinterpret_cast<typename RlDrvSlot<Code>::type>(RlDriverSlot(driver, Code));
}
// The current callback of the slot (LiCallBackGet), as the slot's type.
template <LtNat32 Code>
typename RlDrvSlot<Code>::type RlDriverCallBackOf()
{
    return reinterpret_cast<typename RlDrvSlot<Code>::type>(LiCallBackGet(Code));
}
// Stores a slot's function in the driver's record (and its working copy
// when current), under the driver's lock.
void RlDriverStore(_LtDriver *driver, LtNat32 code, LtFunc function);
// The null driver's callback for a code.
LtFunc RlDriverNullCallBack(LtNat32 code);
// Fills every slot the driver left empty with its default.
void RlDriverApplyDefaults(_LtDriver *driver);
// The framework's ImageBegin wrapper.
LtFunc RlDriverImageBeginWrapper();
// Posts a diagnostic of module 26 with text items.
void RlDriverPost(LtStatus status, LtNat32 message, std::initializer_list<const char *> texts);
// The name of a driver control, or none for an unnamed or unknown code.
const char *RlDriverControlName(LtNat32 code);
// The type the module answers for a control the current driver does not.
LtNat32 RlDriverControlType(LtNat32 code);
// Whether the interrupt flag was set and clears it.
bool RlDriverTakeInterrupt();
// The conversion code of the driver's image utilities, -1 without them.
LtInt32 RlDriverUtilsConversion(const _LtDriver *driver);
// Frees a driver's image utilities (no scan slot restored).
void RlDriverUtilsFree(_LtDriver *driver);

// Frees the image-drawing driver's states of the context.
void RlImageDrawRelease(RlDriverState *s);

// The routines a built-in driver's entry hands out by query (1, 2, 5, 9,
// 12) with its name (6); other queries go to the framework's entry.
struct RlDriverEntryRoutines
{
    const char *name;
    LtStatus (*controlSet)(LtNat32 code, const LtData *value);
    LtStatus (*controlGet)(LtNat32 code, LtData *value);
    LtStatus (*initialise)();
    LtStatus (*terminate)();
    LtStatus (*callBacks)(int set, LtNat32 code, LtFunc *function);
};
LtStatus RlDriverEntryAnswer(const RlDriverEntryRoutines &routines, LtNat32 query, LtData *answer);

// The entries of the built-in image-drawing and multiple drivers.
LI_EXPORT LtStatus LiEntryDriverImage(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryDriverMultiple(LtNat32 query, LtData *answer);

// Exported driver framework.
LI_EXPORT LtDriver LiDriverCreate(LtEntryFunc entry);
LI_EXPORT LtStatus LiDriverDestroy(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverEnable(_LtDriver *driver);
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT _LtDriver *LiDriverFindFromName(const char *name);
LI_EXPORT LtStatus LiDriverGetList(LtNat32 *count, const char ***names);
LI_EXPORT LtStatus LiDriverSetCallBack(_LtDriver *driver, LtNat32 code, LtFunc function);
LI_EXPORT LtStatus LiDriverGetCallBack(_LtDriver *driver, LtNat32 code, LtFunc *function);
LI_EXPORT LtStatus LiDriverSetControl(_LtDriver *driver, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiDriverResizeNotify(LtNat32 width, LtNat32 height);
LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

// Lets the module install its interrupt-signal handler at initialise (off
// unless the host asks: the process's SIGINT belongs to the host). The
// handler only sets a flag; diagnostic 414 is posted at the next check.
// Exported, so that a host of the library can ask.
LI_EXPORT void RlDriverInterruptHandlerAllow(int allow);

// Colour conversion and line clipping.
LI_EXPORT LtStatus LiDriverInitialiseImageUtils(LtInt32 kind);
LI_EXPORT LtStatus LiDriverSetImageSize(LtNat32 width, LtNat32 height);
LI_EXPORT LtStatus LiDriverUpdateImageUtils(LtInt32 kind, LtNat32 width, LtNat32 height);
LI_EXPORT LtStatus LiDriverTerminateImageUtils(void);
LI_EXPORT LtInt32 LiDriverIndexFromRGBNat8(const unsigned char *rgb);
LI_EXPORT void LiDriverInitLineClip(LtInt32 xmin, LtInt32 xmax, LtInt32 ymin, LtInt32 ymax);
LI_EXPORT LtInt32 LiDriverLineClip(LtInt32 *p0, LtInt32 *p1);

// Operations.
LI_EXPORT LtStatus LiDriverDisplayBegin(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverDisplayEnd(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverImageBegin(_LtDriver *driver, LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1);
LI_EXPORT LtStatus LiDriverImageEnd(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverClear(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverColourIndex(_LtDriver *driver, LtInt32 index);
LI_EXPORT LtStatus LiDriverBGColourIndex(_LtDriver *driver, LtInt32 index);
LI_EXPORT LtStatus LiDriverColourRGBNat8(_LtDriver *driver, const unsigned char *rgb);
LI_EXPORT LtStatus LiDriverBGColourRGBNat8(_LtDriver *driver, const unsigned char *rgb);
LI_EXPORT LtStatus LiDriverColourRGBFloat(_LtDriver *driver, const double *rgb);
LI_EXPORT LtStatus LiDriverBGColourRGBFloat(_LtDriver *driver, const double *rgb);
LI_EXPORT LtStatus LiDriverScanIndex(_LtDriver *driver, LtInt32 y, const LtInt32 *indices);
LI_EXPORT LtStatus LiDriverScanRGBNat8(_LtDriver *driver, LtInt32 y, const unsigned char *rgb);
LI_EXPORT LtStatus LiDriverScanRGBFloat(_LtDriver *driver, LtInt32 y, const double *rgb);
LI_EXPORT LtStatus LiDriverScanRGBAFloat(_LtDriver *driver, LtInt32 y, const double *rgba);
LI_EXPORT LtStatus LiDriverScanRGBANat8(_LtDriver *driver, LtInt32 y, const unsigned char *rgba);
LI_EXPORT LtStatus LiDriverPoint2(_LtDriver *driver, const LtInt32 *point);
LI_EXPORT LtStatus LiDriverPoint3(_LtDriver *driver, const double *point);
LI_EXPORT LtStatus LiDriverPoint4(_LtDriver *driver, const double *point);
LI_EXPORT LtStatus LiDriverLine2(_LtDriver *driver, const LtInt32 *p0, const LtInt32 *p1);
LI_EXPORT LtStatus LiDriverLine3(_LtDriver *driver, const double *p0, const double *p1);
LI_EXPORT LtStatus LiDriverLine4(_LtDriver *driver, const double *p0, const double *p1);
LI_EXPORT LtStatus LiDriverGetColourCell(_LtDriver *driver, LtNat32 word);
LI_EXPORT LtStatus LiDriverTextInput(_LtDriver *driver, LtNat32 a, LtNat32 b);
LI_EXPORT LtStatus LiDriverTextOutput(_LtDriver *driver, const char *text);
LI_EXPORT LtStatus LiDriverInputData(_LtDriver *driver, LtImage image);
LI_EXPORT LtStatus LiDriverInputTest(_LtDriver *driver, LtImage image);
LI_EXPORT LtStatus LiDriverCheckInterrupt(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverGeometry(_LtDriver *driver, LtNat32 word);
LI_EXPORT LtStatus LiDriverEdgeFlag(_LtDriver *driver, LtNat32 flags);
LI_EXPORT LtStatus LiDriverImageType(_LtDriver *driver, LtNat32 type);
LI_EXPORT LtStatus LiDriverPolygon3(_LtDriver *driver, LtNat32 a, LtNat32 b, LtNat32 c);
LI_EXPORT LtStatus LiDriverImagePrimitive(_LtDriver *driver, LtNat32 flags, LtNat32 count,
                                          const LtDriverPointList *points);
LI_EXPORT LtStatus LiDriverRefresh(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverGetPointingDevice(_LtDriver *driver, LtNat32 a, LtNat32 b, LtNat32 c);
LI_EXPORT LtStatus LiDriverNextPointingDevice(_LtDriver *driver, LtNat32 a, LtNat32 b, LtNat32 c, LtNat32 d);
LI_EXPORT LtStatus LiDriverReset(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverRtInitialise(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverRtTerminate(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverSetColourCells(_LtDriver *driver, void *cells, LtNat32 a, LtNat32 b);
LI_EXPORT LtStatus LiDriverBitBlt(_LtDriver *driver, LtNat32 word);
LI_EXPORT LtStatus LiDriverPrimGeometry(_LtDriver *driver, LtNat32 word);
LI_EXPORT LtStatus LiDriverEdgeGeometry(_LtDriver *driver, LtNat32 a, LtNat32 b);
LI_EXPORT LtStatus LiDriverUpdate(_LtDriver *driver, LtNat32 word);
LI_EXPORT LtStatus LiDriverLineThickness(_LtDriver *driver, double thickness);
LI_EXPORT LtStatus LiDriverLinePattern(_LtDriver *driver, const double *lengths, LtNat32 count);
LI_EXPORT LtStatus LiDriverPackedLinePattern(_LtDriver *driver, LtNat32 pattern, double length);
LI_EXPORT LtStatus LiDriverChannelSupported(_LtDriver *driver, LtNat32 format, LtNat32 *out);
LI_EXPORT LtStatus LiDriverImageBeginExt(_LtDriver *driver, const LtDriverExtDescriptor *descriptor,
                                         void *channel);
LI_EXPORT LtStatus LiDriverImageExt(_LtDriver *driver, void *channel, LtInt32 x, LtInt32 y, LtNat32 width,
                                    LtNat32 rows, const void *pixels);
LI_EXPORT LtStatus LiDriverImageEndExt(_LtDriver *driver, void *channel);
LI_EXPORT LtStatus LiDriverCopyImage(_LtDriver *driver, LtImage image);

// The controls a file driver answers alike: its name (kLiControlDriverName),
// file suffix (0x1A0003), the file it writes (0x1A000D) and its capability
// bits (kLiControlDriverCapability). False, and value untouched, for any
// other code.
inline bool RlDriverFileControlGet(LtNat32 code, LtData *value, const char *name, const char *suffix,
                                   const void *file, LtNat32 capability)
{
    switch (code) {
    case kLiControlDriverName:
        *value = RlDataText(name);
        return true;
    case 0x1A0003:
        *value = RlDataText(suffix);
        return true;
    case 0x1A000D:
        *value = RlDataPointer(file);
        return true;
    case kLiControlDriverCapability:
        *value = RlDataNat32(capability, LtTypeBitfield);
        return true;
    default:
        return false;
    }
}

// A driver's callback as the framework's untyped function.
template <typename F>
LtFunc RlDriverFunc(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// The callback-table answer of a driver module: a set is refused
// (0x20000012), a get gives the driver's own function for the code, and a
// code without one answers 18 so that the framework keeps its default.
inline LtStatus RlDriverAnswerCallBack(int set, LtNat32 code, LtFunc *function, LtFunc (*lookup)(LtNat32))
{
    if (set)
        return 0x20000012;
    if (!function)
        return 18;
    *function = lookup(code);
    return *function ? 0 : 18;
}

// The callbacks function of a driver module whose own functions Lookup
// gives, answering as RlDriverAnswerCallBack.
template <LtFunc (*Lookup)(LtNat32)>
LtStatus RlDriverCallBacks(int set, LtNat32 code, LtFunc *function)
{
    return RlDriverAnswerCallBack(set, code, function, Lookup);
}
