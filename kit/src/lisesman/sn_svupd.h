// Session view update and render paths: which render-method slot serves a
// request, the update that brings view, driver, primitives and scene up to
// date and finds the part of the image to redraw, and the render paths
// that hand the view to the renderer modules (the interactive image
// renderer, QuickTime VR output, the software renderers with their
// low-resolution preview, and the OpenGL module), keep the stored image and
// show it again. Internal to the kit.
//
// The view record (sn_view) keeps the asked sizes, the explicit offsets,
// the option word (viewFlags), the state word (recordFlags), the sub-image
// rectangle (region) and the render-method slots; what only the update and
// the render paths use lives in the view's render state below, made on the
// first update and released with the record.
#pragma once

#include "sn_view.h"

struct _LtDriver;
struct LtReference;
struct LtShaderReference;
struct RlScreenBuffer;

struct RlSessionViewRenderState
{
    // The slot serving the running update, and the slot used last (its
    // copy is the record's `main`).
    RlRenderMethodSlot *current = nullptr;
    RlRenderMethodSlot *lastUsed = nullptr;
    // The request's selector bits (0x19) and those of the previous update.
    LtNat32 selector = 0, lastSelector = 0;
    // The last finished row of an interrupted render; 0 = none.
    LtNat32 resumeRow = 0;
    // 0x01 while an update runs, 0x02 while a stored image is shown, 0x04
    // while the overlay is drawn, 0x20000 while interactive.
    LtNat32 updating = 0;
    // The image size and offsets the update worked out.
    LtNat32 imageWidth = 0, imageHeight = 0;
    int32_t xOffset = 0, yOffset = 0;
    // The kit view's change count after the last update.
    int32_t viewChangeCount = -1;
    // The view's current primitive-list id and the scene of the last
    // update with its update count.
    LtNat32 listId = 0;
    bool hadList = false;
    LtEntity scene = nullptr;
    LtNat32 sceneCount = 0;
    LtNat32 watched[3] = {};
    // The light list the last update set from the scene.
    bool lightsSet = false;
    // The interactive context is bound to the window.
    bool contextBound = false;
    // The radiosity mode the tone list was last set up for.
    LtNat32 toneMode = 0xFFFFFFFFu;
    // The view's radiosity control as the last update read it: its
    // prepared shader (not owned) and kRlViewRadiosity* bits.
    LtShader radiosityShader = nullptr;
    LtNat32 radiosityBits = 0;
    // The driver the image was rendered through (the view's or the default
    // image driver) and the stored-image driver's image.
    _LtDriver *renderDriver = nullptr;
    // The view's answer to the memory question, when it gave one.
    LtData memoryAnswer{};
    bool hasMemoryAnswer = false;
    // The scene's values the update found (made current for the render):
    // the light list and light groups (owned by the view when lightsSet),
    // the background (the scene's or the wrapper), the foreground and the
    // environment map.
    LtShaderReference *lights = nullptr;
    struct LtLightGroupReference *lightGroups = nullptr;
    LtShader background = nullptr, foreground = nullptr;
    struct _LtEnvironment *environment = nullptr;
    // The two background shaders the view makes for wrapping a background:
    // "two planes" in front of a grey "plain" one.
    LtShader backgroundWrapper = nullptr, plainBackground = nullptr;
    // The view's tone list (owned) and whether the kit has been told of it.
    RlGenericReference *tone = nullptr;
    // The post-process list the kit had when the render began (kept, not
    // owned: the list's owner set it), and the screen buffer the software
    // renderers draw into while there is one (owned, made at the image size
    // and kept until the view changes).
    LtShaderReference *postprocess = nullptr;
    RlScreenBuffer *screenBuffer = nullptr;
    LtNat32 screenBufferWidth = 0, screenBufferHeight = 0;
    // The interactive image renderer's object (its cache) of this view,
    // made on the view's first render with the IIR style; only one view
    // holds one at a time.
    struct RlIIRObject *iir = nullptr;
    // A copy of the view that holds the object borrows it for its renders
    // instead of making its own (which would end the holder's cache): the
    // holder's serial (0: none), and whether `iir` is borrowed, not this
    // view's to destroy. Serials are never reused, so a holder that went
    // is never mistaken for a later one.
    LtNat32 serial = 0;
    LtNat32 iirLender = 0;
    bool iirBorrowed = false;
};

// The key of a view's radiosity-control entity in its entity table, and
// the bits its prepared shader's "enabled" and "continue after interrupt"
// switches give.
constexpr LtNat32 kRlViewRadiosityControlKey = 20;
constexpr LtNat32 kRlViewRadiosityEnabled = 0x10, kRlViewRadiosityContinue = 0x20;

// The view's render state, made when missing (none without memory).
RlSessionViewRenderState *RlSessionViewRenderStateOf(RlSessionViewRecord *record);
// Releases a view's render state (the record is going away).
LI_EXPORT void RlSessionViewRenderStateRelease(RlSessionViewRecord *record);
// Destroys the view's screen buffer (none current first when it is).
void RlSessionViewScreenBufferRelease(RlSessionViewRenderState *state);
// Destroys the view's IIR object (none current first when it is).
void RlSessionViewIIRRelease(RlSessionViewRenderState *state);
// Lets a copy of a view borrow the view's IIR object for its renders when
// the view holds the one object (the copy then renders from that cache and
// hands it back when it goes).
void RlSessionViewIIRLend(RlSessionViewRecord *source, RlSessionViewRecord *copy);

// Render-method resolution: the slot that serves selector 1, 8 or 16 (0:
// the default method), `visited` the selectors already tried (bits 1, 8,
// 16). Redirect ids 0x170014, 0x170015 and 0x170016 continue with 8, 16
// and 1; a slot that does not resolve falls back (8 to 16, 16 to 1).
LI_EXPORT RlRenderMethodSlot *RlSessionViewResolveRenderMethod(RlSessionViewRecord *record, LtNat32 selector,
                                                               LtNat32 visited);
// The slot of a request without a selector; the session view's execute
// reaches it by this name.
LI_EXPORT RlRenderMethodSlot *RlSessionViewCurrentRenderMethod(RlSessionViewRecord *record);
LI_EXPORT RlRenderMethodSlot *RlSessionViewStoredImageMethod(RlSessionViewRecord *record);
LI_EXPORT LtStatus RlSessionViewRememberRenderMethod(RlSessionViewRecord *record);
// The session manager's default render method (wireframe once started).
RlRenderMethodSlot *RlSessionViewDefaultMethod();
LI_EXPORT LtStatus RlSessionViewGetBounds(LtEntity view, double bounds[6]);

LI_EXPORT LtStatus RlSessionViewUpdate(RlSessionViewRecord *record, LtNat32 request);
LI_EXPORT LtStatus RlSessionViewCheckInterrupt(void);

// The image size and offsets for an aspect: the asked size (width,
// height), the device size, the explicit offsets (either non-zero counts as
// given), the aspect f and whether to centre. Writes the size and offsets;
// returns 1 when the aspect changed the asked size.
int RlSessionViewFitAspect(const LtNat32 asked[2], const LtNat32 device[2], const int32_t explicitOffsets[2],
                           double f, bool centre, LtNat32 size[2], int32_t offsets[2]);
// The clipping planes an update keeps: a negative near becomes 0.0 (and a
// negative far then 1000.0) in perspective, or in parallel projection
// unless told to keep it.
void RlSessionViewClampClipping(LtNat32 projection, bool keepNegativeNear, double *nearDistance,
                                double *farDistance);
// Adds a projected rectangle (x0, x1, y0, y1) to the region to redraw,
// clamped to the image; `first` replaces the region.
void RlSessionViewAddDamage(int32_t region[4], const int32_t rectangle[4], bool first, LtNat32 width,
                            LtNat32 height);

// Render paths.
LI_EXPORT LtStatus RlSessionViewRender(RlSessionViewRecord *record);
// The render of an update without a radiosity solution to carry on, and
// the radiosity update's own draw: the tone list for the session's
// radiosity display mode (with the interrupt check installed), then the
// render paths, the OpenGL renderer's control 0x6F0015 off meanwhile.
LI_EXPORT LtStatus RlSessionViewRenderForRadiosity(RlSessionViewRecord *record);
LI_EXPORT LtStatus RlSessionViewRunMethod(RlSessionViewRecord *record, LtNat32 code, LtNat32 options);
LI_EXPORT LtStatus RlSessionViewRedisplay(RlSessionViewRecord *record);
LI_EXPORT LtStatus RlSessionViewDrawOverlay(RlSessionViewRecord *record);
LI_EXPORT LtStatus RlSessionViewPaintBorder(RlSessionViewRecord *record);
LI_EXPORT LtStatus RlSessionViewReportEnd(RlSessionViewRecord *record);
// One pass of the OpenGL module over `primitives`: kind 1 the view's
// primitives (the method's interface executes them when it has one), 2 and
// 4 the overlays; a sub-pass other than 0 is drawn between the module's
// pass calls. Only the first pass clears the frame and only the last one
// shows it.
LI_EXPORT LtStatus RlSessionViewRenderOpenGL(RlSessionViewRecord *record, LtReference *primitives,
                                             LtNat32 kind, LtNat32 subPass, bool first, bool last);

// Preview tiles for scale s: the reduced size of the full rectangle
// (x0, x1, first row, last row), the widths of the last column and row
// blocks.
struct RlPreviewTiles
{
    LtFunc rectangle = nullptr, span = nullptr, row = nullptr;
    LtNat32 spanCode = 0, spanBytes = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t firstReducedRow = 0;
    int32_t reducedWidth = 0, reducedHeight = 0;
    int32_t scale = 1;
    int32_t lastColumnBlock = 1, lastRowBlock = 1;
    int32_t *rowBuffer = nullptr;
    unsigned char *spanBuffer = nullptr;
};
void RlSessionViewPreviewTiles(RlPreviewTiles *tiles, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                               int32_t scale);
// The row expander over a tile record: each reduced pixel repeated over
// its block into the row buffer, handed to `row` for each full row.
LtStatus RlSessionViewExpandRow(RlPreviewTiles *tiles, int32_t reducedRow, const int32_t *pixels,
                                LtStatus (*row)(int32_t, const int32_t *));

// The tone list of a render for a radiosity mode: the view's list kept
// when nothing asks for a new one (0x8000000), else a new one set up
// automatically for modes 1 ("scale") and 2 ("polynomial approximation")
// (0); without the post-process module, or for methods with capability 0x10
// or 0x20, the render has none (0x8000000).
LI_EXPORT LtStatus RlSessionViewSetupTone(RlSessionViewRecord *record, LtNat32 mode, bool modeChanged);
// Releases the view's tone list and its shaders.
void RlSessionViewToneRelease(RlSessionViewRenderState *state);

// Per-file steps (the session manager's entry calls them as "sn_sview").
LtStatus RlSessionViewUpdateInitialise();
LtStatus RlSessionViewUpdateStart();
LtStatus RlSessionViewUpdatePurge();
LtStatus RlSessionViewUpdateTerminate();

// Shared with the render paths: the view under update, the interrupt
// check's installation, and the update-state bits.
RlSessionViewRecord *RlSessionViewUnderUpdate();
void RlSessionViewInterruptInstall(bool install);
LtNat32 &RlSessionViewUpdateBits();

// The GL utilities' record of one frame's statistics, made by the module
// (its callback 0x8E0004) and kept by the session manager until it
// terminates: the statistics entity's two corners, each with whether it
// was read, the real its action 10 answers (0 when it fails) and whether
// the view asked for option 0x2000000.
struct RlGlUtilityRecord
{
    double low[3];
    bool hasLow;
    double high[3];
    bool hasHigh;
    double value;
    bool option;
};
// The kept record, made on first use when the GL utilities are there;
// none without them.
RlGlUtilityRecord *RlSessionViewGlUtility();
LtNat32 RlSessionViewMethodCapabilities(RlSessionViewRecord *record);
void RlSessionViewTraceFailure(const char *message);
