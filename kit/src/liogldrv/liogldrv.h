// The kit's OpenGL driver (module 116, "liogldrv"): it owns the OpenGL
// contexts the kit draws through. Image targets are surfaceless EGL
// contexts drawing into a framebuffer object at the image's size, read
// back into the kit image at image end; window targets are the host's own
// contexts, reached through LtOGLDrvHostWindow (the kit links no window
// system); pbuffers are framebuffer objects with a depth or colour texture
// in the caller's context. Contexts of one pixel format share display
// lists and one identifier while sharing is on; a share group's master
// context lives until the driver state is released, so lists and textures
// outlive the per-image contexts of automatic mode.
//
// Everything runs on the one thread that calls the kit.
#pragma once

#include "lisystem.h"

struct _LtImage;
typedef _LtImage *LtImage;

// Codes of the module (number 116).
enum : LtNat32
{
    RL_OGLDRV_MODULE = 116,
    RL_OGLDRV_CONTROL_MODE = 0x740001,
    RL_OGLDRV_CONTROL_DOUBLE_BUFFER = 0x740002,
    RL_OGLDRV_CONTROL_SOFTWARE = 0x740003,
    RL_OGLDRV_CONTROL_SHARE_LISTS = 0x740004,
    RL_OGLDRV_CONTROL_BITMAP_WINDOWS = 0x740005
};

// Callback codes.
enum : LtNat32
{
    RL_OGLDRV_CB_COPY_RECTANGLE = 0x740001,
    RL_OGLDRV_CB_PRESENT = 0x740002,
    RL_OGLDRV_CB_INTERRUPT_CHECK = 0x740003,
    RL_OGLDRV_CB_TIMER_START = 0x740004,
    RL_OGLDRV_CB_TIMER_FIRED = 0x740005,
    RL_OGLDRV_CB_CONTEXT_ID = 0x74000C,
    RL_OGLDRV_CB_SPARE_1 = 0x74000D,
    RL_OGLDRV_CB_SPARE_2 = 0x74000E,
    RL_OGLDRV_CB_CONTEXT_DESTROY = 0x74000F,
    RL_OGLDRV_CB_LAST = 0x740017
};

// Flags of a pixel format descriptor.
enum : LtNat32
{
    RL_OGLDRV_PF_DOUBLE_BUFFER = 0x1,
    RL_OGLDRV_PF_DRAW_TO_WINDOW = 0x4,
    RL_OGLDRV_PF_DRAW_TO_BITMAP = 0x8,
    RL_OGLDRV_PF_SUPPORT_OPENGL = 0x20,
    RL_OGLDRV_PF_GENERIC_FORMAT = 0x40,
    RL_OGLDRV_PF_NEED_PALETTE = 0x80,
    RL_OGLDRV_PF_NEED_SYSTEM_PALETTE = 0x100,
    RL_OGLDRV_PF_SWAP_EXCHANGE = 0x200,
    RL_OGLDRV_PF_SWAP_COPY = 0x400,
    RL_OGLDRV_PF_GENERIC_ACCELERATED = 0x1000
};

// Pixel types of a descriptor.
enum : LtNat32
{
    RL_OGLDRV_PF_TYPE_RGBA = 0,
    RL_OGLDRV_PF_TYPE_COLOUR_INDEX = 1
};

// One pixel format: what a target draws with. Two targets have the same
// format when their descriptors are equal.
struct RlOGLDrvPixelFormat
{
    LtNat32 flags;
    LtNat32 pixelType;
    LtNat32 colourBits;
    LtNat32 redBits, greenBits, blueBits, alphaBits;
    LtNat32 depthBits, stencilBits;
};

// The host's side of a window target. The host made the window and its
// OpenGL context (sharing lists among its contexts of one format as it
// chose when it made them); the driver only makes that context current,
// swaps, picks the front buffer for single-buffered drawing, asks for the
// window's place and size, and reads its format. Every function answers 0
// on success.
struct LtOGLDrvHostWindow
{
    void *data;
    // current 1: make the host's context current on the window; 0: release it.
    LtStatus (*makeCurrent)(void *data, int current);
    LtStatus (*swapBuffers)(void *data);
    // Draw into the front buffer from now on (the double-buffer setting is off).
    LtStatus (*frontBuffer)(void *data);
    // The screen position of the client area's top-left corner and its size.
    LtStatus (*size)(void *data, LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height);
    LtStatus (*format)(void *data, RlOGLDrvPixelFormat *format);
};

// A GL device: a window or an image with a pixel format to initialise later.
struct RlOGLDrvGLDevice
{
    LtImage image;
    LtOGLDrvHostWindow *window;
    LtInt32 pixelFormat;
    LtNat32 kind; // 0 none, 1 window, 2 image
};

LI_EXPORT LtStatus LiEntryOGLDrv(LtNat32 query, LtData *answer);

// Targets.
LI_EXPORT LtStatus LiOGLDrvWindowInitialise(LtOGLDrvHostWindow *window, LtInt32 pixelFormat);
LI_EXPORT LtStatus LiOGLDrvWindowSetCurrent(LtOGLDrvHostWindow *window);
LI_EXPORT LtStatus LiOGLDrvWindowTerminate(LtOGLDrvHostWindow *window);
LI_EXPORT LtStatus LiOGLDrvImageInitialise(LtImage image, LtInt32 pixelFormat);
LI_EXPORT LtStatus LiOGLDrvImageSetCurrent(LtImage image);
LI_EXPORT LtStatus LiOGLDrvImageTerminate(LtImage image);
LI_EXPORT LtStatus LiOGLDrvTargetSetCurrent(void *target, LtNat32 kind);
LI_EXPORT void *LiOGLDrvTargetGetCurrent(LtNat32 *kind);

// Images.
LI_EXPORT LtStatus LiOGLDrvImageBegin(void);
LI_EXPORT LtStatus LiOGLDrvImageEnd(void);
LI_EXPORT LtStatus LiOGLDrvSwapBuffers(void);

// Contexts.
LI_EXPORT LtStatus LiOGLDrvContextMakeCurrent(LtInt32 identifier);
LI_EXPORT LtStatus LiOGLDrvContextRelease(void);
LI_EXPORT LtInt32 LiOGLDrvContextGetCurrentID(void);
LI_EXPORT LtStatus LiOGLDrvContextGetData(LtNat32 item, LtData *answer);
LI_EXPORT LtStatus LiOGLDrvContextGetPosition(LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height);
LI_EXPORT LtStatus LiOGLDrvNotifyContextDestroy(LtInt32 argument);
LI_EXPORT LtStatus LiOGLDrvReleaseState(void);
LI_EXPORT LtStatus LiOGLDrvInitialiseState(void);

// Extensions.
LI_EXPORT LtStatus LiOGLDrvExtensionQuery(const char *name);
LI_EXPORT LtStatus LiOGLDrvExtensionGetFunction(const char *name, LtFunc *out);
LI_EXPORT LtStatus RlOGLDrvCgGetFunction(const char *name, LtFunc *out);

// GL devices.
LI_EXPORT RlOGLDrvGLDevice *LiOGLDrvGLDeviceCreate(void);
LI_EXPORT LtStatus LiOGLDrvGLDeviceDestroy(RlOGLDrvGLDevice *device);
LI_EXPORT LtStatus LiOGLDrvGLDeviceSetArg(RlOGLDrvGLDevice *device, LtNat32 item, const LtData *value);
LI_EXPORT LtStatus LiOGLDrvGLDeviceGetArg(RlOGLDrvGLDevice *device, LtNat32 item, LtData *answer);
LI_EXPORT LtStatus LiOGLDrvGLDeviceInitialise(RlOGLDrvGLDevice *device);
LI_EXPORT LtStatus LiOGLDrvGLDeviceSetCurrent(RlOGLDrvGLDevice *device);
LI_EXPORT RlOGLDrvGLDevice *LiOGLDrvGLDeviceGetCurrent(void);
LI_EXPORT LtStatus LiOGLDrvGLDeviceTerminate(RlOGLDrvGLDevice *device);

// Pbuffers: framebuffer objects of the caller's context.
LI_EXPORT LtInt32 RlOGLDrvPbufferCreate(LtInt32 width, LtInt32 height, LtInt32 kind);
LI_EXPORT LtStatus RlOGLDrvPbufferDestroy(LtInt32 identifier);
LI_EXPORT LtStatus RlOGLDrvPbufferMakeCurrent(LtInt32 identifier);
LI_EXPORT LtStatus RlOGLDrvPbufferRestore(void);
LI_EXPORT LtStatus RlOGLDrvPbufferBindTexture(LtInt32 identifier);
LI_EXPORT LtStatus RlOGLDrvPbufferReleaseTexture(LtInt32 identifier);
LI_EXPORT LtInt32 RlOGLDrvPbufferIsValid(LtInt32 identifier);
LI_EXPORT LtImage RlOGLDrvPbufferReadDepth(LtInt32 identifier);
