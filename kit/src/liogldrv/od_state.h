// The OpenGL driver's one state record, RlOGLDrvState (settings behind the
// five controls, the hooks, the Cg libraries and the context table), the
// record of each context it made, its share groups, and the calls the
// module's files share. It is null before module initialise and after
// module terminate.
#pragma once

#include "liogldrv.h"

#include <cfenv>

// Statuses the module answers.
inline constexpr LtStatus RL_OGLDRV_REFUSED = 2;
inline constexpr LtStatus RL_OGLDRV_NO_MEMORY = 6;
inline constexpr LtStatus RL_OGLDRV_BAD_ARGUMENT = 16;
inline constexpr LtStatus RL_OGLDRV_OPEN_IMAGE = 18;
inline constexpr LtStatus RL_OGLDRV_GL_ERROR_ITEM = 128;
inline constexpr LtStatus RL_OGLDRV_ABSENT = 256;
inline constexpr LtStatus RL_OGLDRV_BAD_KIND = 258;
inline constexpr LtStatus RL_OGLDRV_SYSTEM = 0x20000000;
inline constexpr LtStatus RL_OGLDRV_BAD_CODE = 0x20000012;
inline constexpr LtStatus RL_OGLDRV_BAD_ITEM = 0x20000100;

// Diagnostics of module 116.
enum : LtNat32
{
    RL_OGLDRV_MSG_CREATE = 1048,
    RL_OGLDRV_MSG_MAKE_CURRENT = 1052,
    RL_OGLDRV_MSG_SWAP = 1053,
    RL_OGLDRV_MSG_RELEASE = 1054,
    RL_OGLDRV_MSG_FLOATING_POINT = 1057,
    RL_OGLDRV_MSG_SHARE = 1058,
    RL_OGLDRV_MSG_TARGET_KIND = 1068,
    RL_OGLDRV_MSG_PRESENT = 1166
};
inline constexpr LtStatus RL_OGLDRV_WARNING = 0x8000000;

// What automatic mode made for the open image.
enum : LtNat32
{
    RL_OGLDRV_AUTOMATIC_NONE = 0,
    RL_OGLDRV_AUTOMATIC_WINDOW = 1,
    RL_OGLDRV_AUTOMATIC_IMAGE = 2,
    RL_OGLDRV_AUTOMATIC_PRIVATE = 3
};

// Target kinds.
enum : LtNat32
{
    RL_OGLDRV_TARGET_NONE = 0,
    RL_OGLDRV_TARGET_WINDOW = 1,
    RL_OGLDRV_TARGET_IMAGE = 2
};

// One context: a host window's context, or an image context (a
// surfaceless EGL context with a framebuffer object at the image's size).
struct RlOGLDrvContext
{
    LtImage image;
    LtOGLDrvHostWindow *window;
    void *eglContext;
    // The framebuffer object of an image context and its renderbuffers.
    unsigned framebuffer, colour, depth;
    LtNat32 width, height;
    LtInt32 identifier;
    LtBoolean doubleBuffered;
    // What was current on this thread before this context was made
    // current, put back when it is released.
    void *savedDisplay, *savedDraw, *savedRead, *savedContext;
    // A group master made current by identifier has no list entry: its
    // use goes through the table's record, which it must not free.
    bool master;
    // A window drawn through a framebuffer object of the driver's own,
    // copied onto the window at image end (the software and bitmap-window
    // settings both on).
    bool bitmapBacked;
    bool current;
    std::fenv_t savedEnvironment;
    LtInt32 pixelFormat;
    RlOGLDrvPixelFormat format;
    LtNat32 colourFormat;
    LtNat32 targetKind;
    LtNat32 acceleration;
    LtNat32 swapMethod;
    RlOGLDrvContext *next;
};

// Contexts of one pixel format share lists with the group's master (a
// surfaceless context of the image groups; the host's contexts of a window
// group share as the host made them, so a window group has no master).
struct RlOGLDrvShareGroup
{
    void *master;
    LtNat32 targetKind;
    RlOGLDrvPixelFormat format;
    LtInt32 identifier;
    RlOGLDrvShareGroup *next;
};

// A pbuffer: a framebuffer object with a depth (kind 1), RGB (2) or RGBA
// (3) texture in the context that made it.
struct RlOGLDrvPbuffer
{
    LtInt32 identifier;
    LtInt32 width, height, kind;
    void *eglContext;
    unsigned framebuffer, texture, renderbuffer;
    RlOGLDrvPbuffer *next;
};

struct RlOGLDrvContextTable
{
    RlOGLDrvContext *contexts;
    RlOGLDrvShareGroup *groups;
    RlOGLDrvPbuffer *pbuffers;
    LtInt32 lastIdentifier;
    RlOGLDrvContext *target;
    RlOGLDrvGLDevice *device;
    // The context made current by identifier (a list context, or a group
    // master through its record below), and whether the current target was
    // made current by image begin.
    RlOGLDrvContext *byIdentifier;
    RlOGLDrvContext masterUse;
    bool targetByBegin;
    bool imageBegun;
    // The framebuffer bindings, matrices and attributes saved while a
    // pbuffer is current.
    RlOGLDrvPbuffer *pbufferCurrent;
    LtInt32 savedDrawFramebuffer, savedReadFramebuffer;
    double savedMatrices[3][16];
    // Mode 2: the environment saved by the outermost make-current, and how
    // many make-currents are not yet released.
    std::fenv_t savedEnvironment;
    LtNat32 environmentDepth;
    // The kind of target automatic mode made for the open image (0 none,
    // 1 window, 2 image, 3 a private image for another driver), and that
    // private image.
    LtNat32 automatic;
    LtImage privateImage;
};

typedef LtStatus (*RlOGLDrvInterruptFunc)(void);
typedef LtStatus (*RlOGLDrvTimerStartFunc)(void *window, LtNat32 milliseconds);
typedef LtStatus (*RlOGLDrvTimerFiredFunc)(void *window, LtNat32 timer);
typedef LtInt32 (*RlOGLDrvContextIdFunc)(void);
typedef LtStatus (*RlOGLDrvContextDestroyFunc)(LtInt32 identifier);

struct RlOGLDrvState
{
    RlOGLDrvContextTable *table;
    LtNat32 mode;
    LtBoolean doubleBuffer;
    LtBoolean software;
    LtBoolean shareLists;
    LtBoolean bitmapWindows;
    LtInt32 copyRectangle[4];
    bool copyRectangleSet;
    LtFunc interruptCheck;
    LtFunc timerStart;
    LtFunc timerFired;
    LtFunc contextIdentifier;
    LtFunc spare[2];
    LtFunc contextDestroy;
    LtFunc kitInterrupt;
    void *cg;
    void *cgGL;
    // Whether a plug-in folder was looked in for them: until one is named,
    // each lookup of an entry point looks again.
    bool cgLooked;
    LtNat32 timer;
};

RlOGLDrvState *RlOGLDrvStateGet();

// Posts a diagnostic of module 116 with text items.
void RlOGLDrvPost(LtStatus status, LtNat32 message, const char *text = nullptr);

// The pure pixel-format chooser: the rules a format must pass, and the
// 1-based index of the best of count formats (0 when none passes).
inline constexpr LtInt32 kRlOGLDrvNoRule = -1;
struct RlOGLDrvPixelFormatRules
{
    LtNat32 requiredFlags;
    LtInt32 acceleration;
    LtInt32 colour;
    LtNat32 colourBits; // for colour rule 6
    LtInt32 depth;
    LtInt32 buffering;
};
LtNat32 RlOGLDrvPixelFormatChoose(const RlOGLDrvPixelFormat *formats, LtNat32 count,
                                  const RlOGLDrvPixelFormatRules &rules);
// True when text holds name as one of its space-separated words.
bool RlOGLDrvExtensionInList(const char *text, const char *name);

// The kit view's resolution, or 8 by 8 when there is no view or it has no
// size: the size of targets that have none of their own.
void RlOGLDrvViewResolution(LtNat32 *width, LtNat32 *height);
// Releases the context when current, forgets it as target, unlinks it,
// tells the context-destroy hook (sharing off) and frees it.
LtStatus RlOGLDrvContextDestroy(RlOGLDrvState *s, RlOGLDrvContext *c);

// Destroys every context, share group and pbuffer; the identifiers start
// again at 1. The statuses of failed deletions are ORed.
LtStatus RlOGLDrvTableRelease(RlOGLDrvState *s);

// Copies the current bitmap-backed window target onto its window now; 2
// after diagnostic 1166 when the target is not one.
LtStatus RlOGLDrvPresent();

// The Cg libraries: loaded from the kit's plug-in folder by absolute path
// only, or not at all.
void RlOGLDrvCgLoad(RlOGLDrvState *s);
void RlOGLDrvCgFree(RlOGLDrvState *s);
// The Cg libraries' file names in the plug-in folder.
extern const char *const kRlOGLDrvCgLibrary;
extern const char *const kRlOGLDrvCgGLLibrary;

// The driver's EGL layer: one surfaceless display for the process (never
// terminated, since other code of the process may use the same display),
// compatibility-profile contexts on it, and what is current on the thread.
struct RlOGLDrvEglCurrent
{
    void *display, *draw, *read, *context;
};
// The display, or null when the machine offers no surfaceless EGL.
void *RlOGLDrvEglDisplay();
// A new context sharing lists with share (null: with none), or null.
void *RlOGLDrvEglCreate(void *share);
void RlOGLDrvEglDestroy(void *context);
// Makes the context current without a surface; false when EGL refuses.
bool RlOGLDrvEglMakeCurrent(void *context);
RlOGLDrvEglCurrent RlOGLDrvEglGetCurrent();
// Puts back what was current (nothing when it held no context).
bool RlOGLDrvEglRestore(const RlOGLDrvEglCurrent &current);
// Whether the current context's renderer draws in software (llvmpipe and
// Mesa's other software rasterisers).
bool RlOGLDrvRendererIsSoftware();
