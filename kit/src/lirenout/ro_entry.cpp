// The output renderer's entry and its one pass: the channels registered are
// begun against the sub-image and the driver, the advanced renderer's
// "Intermediate" pass runs with its scan lines dropped, and every primary
// sample it shades (a surface at the eye-end event, an empty pixel through
// the pixel hook) feeds the active channels pixel by pixel and line by
// line. A pixel the renderer leaves out is fed as an empty pixel, so every
// line of every channel holds the full width of the sub-image.
#include "ro_state.h"

#include "lidriver.h"
#include "lishader.h"
#include "liview.h"
#include "rn_frame.h"
#include "sh_event.h"
#include "sh_pipe.h"
#include "sh_tone.h"

#include "dr_drivr.h"

#include <new>

namespace
{

// Runs a render for the registered channels and keeps the module's state from Initialise to
// Terminate. Execute reads the sub-image, begins each channel and builds the active list, then
// Render installs the hooks and starts the pass. The hooks call Feed, which turns samples into
// whole rows, opening the driver's images at the first one. Finish completes the rows and closes
// the images, and only then are the channels ended. Everything goes through g_state and g_empty,
// so one render can run at a time.
constexpr LtNat32 kOverrideSlot = 0xC0001, kPixelHookSlot = 0x50010;
constexpr LtNat32 kIntermediatePass = 0x200004;
constexpr LtNat32 kEyeEndEvent = 4, kPrimarySample = 5;
constexpr LtStatus kUnknownControl = 0x12;
// What a driver's absent step answers: a driver of extra channels alone
// (the extended-pixel driver) has no plain image begin or end.
constexpr LtStatus kNoSuchStep = 258;

// Only the plain image begin and end pass through here; the extra-channel calls keep their status
// unchanged.
LtStatus Step(LtStatus status)
{
    return status == kNoSuchStep ? 0 : status;
}

// The hooks find the render through this pointer. It is set from Initialise to Terminate.
RlOutputState *g_state = nullptr;
RlRenderFrame g_frame{};
RlShaderGlobals *g_empty = nullptr;

LtStatus ControlSet(LtNat32, const LtData *)
{
    return kUnknownControl;
}

LtStatus ControlGet(LtNat32, LtData *)
{
    return kUnknownControl;
}

template <auto F>
LtFunc Fn()
{
    return reinterpret_cast<LtFunc>(F);
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *slot)
{
    // The slots can be read but not replaced.
    if (set || !slot)
        return kRlOutputRefused;
    // A function's place is its code's offset from kFirst, so the order is fixed: 0x840403 gives
    // LiOutputBufferGetSize and 0x840412, the last, LiOutputChannelCreate.
    static const LtFunc kTable[] = {
        Fn<LiOutputBufferReset>(),        Fn<LiOutputBufferInsert>(),       Fn<LiOutputBufferGetDataPtr>(),
        Fn<LiOutputBufferGetSize>(),      Fn<LiOutputBufferSetSize>(),      Fn<LiOutputChannelDataSet>(),
        Fn<LiOutputChannelDataGet>(),     Fn<LiOutputChannelGetArg>(),      Fn<LiOutputChannelSetArg>(),
        Fn<LiOutputChannelStatusSet>(),   Fn<LiOutputChannelStatusGet>(),   Fn<LiOutputChannelBufferGet>(),
        Fn<LiOutputChannelCallBackSet>(), Fn<LiOutputChannelCallBackGet>(), Fn<LiOutputChannelFindById>(),
        Fn<LiOutputChannelUnRegister>(),  Fn<LiOutputChannelRegister>(),    Fn<LiOutputChannelDestroy>(),
        Fn<LiOutputChannelCreate>(),
    };
    constexpr LtNat32 kFirst = 0x840400;
    if (code < kFirst || code - kFirst >= std::size(kTable)) {
        *slot = nullptr;
        return kRlOutputRefused;
    }
    *slot = kTable[code - kFirst];
    return 0;
}

// Ends a channel that takes no part (or no further part) in the render.
LtStatus EndChannel(RlOutputChannel *c)
{
    const LtStatus status = c->end ? c->end(c, &c->block) : 0;
    // Reset after the end callback, so that a begin callback that chooses no kind does not inherit
    // the one from this render.
    c->block.kind = kRlChannelNoDriver;
    return status;
}

// ---- Feeding the channels --------------------------------------------------

void ImageBegin(RlOutputState *s)
{
    s->imageBegun = true;
    s->lineOpen = false;
    // Despite its name, lastRow is the next row still to be opened; LineClose moves it on.
    s->lastRow = s->y0;
    // Failures are gathered in feedStatus and do not stop the render; Execute adds them to its
    // result.
    s->feedStatus |= Step(LiDriverImageBegin(nullptr, s->x0, s->x1, s->y0, s->y1));
    for (RlOutputChannel *c = s->active; c; c = c->nextActive) {
        // A channel without a driver kind only fills its buffer, so the driver is not asked for an
        // image.
        if (c->block.kind == kRlChannelNoDriver)
            continue;
        LtDriverExtDescriptor d{
            c->block.x0,   c->block.x1,   c->block.y0, c->block.y1, LtBoolean(c->block.progressive),
            c->block.kind, c->block.extra};
        c->driverImage = nullptr;
        s->feedStatus |= LiDriverImageBeginExt(nullptr, &d, &c->driverImage);
    }
}

void LineOpen(RlOutputState *s, LtInt32 row)
{
    s->lineOpen = true;
    s->row = row;
    // column is the next column to be fed. Both bounds are inclusive, so x0 = 10 and x1 = 19 make
    // a width of 10.
    s->column = s->x0;
    for (RlOutputChannel *c = s->active; c; c = c->nextActive)
        s->feedStatus |= c->lineBegin(c, s->x0, row, s->x1 - s->x0 + 1, 1);
}

void Pixel(RlOutputState *s, RlShaderGlobals *g)
{
    for (RlOutputChannel *c = s->active; c; c = c->nextActive)
        s->feedStatus |= c->pixel(c, g);
}

// Empty pixels up to and including column `last` of the open line.
void PadTo(RlOutputState *s, LtInt32 last)
{
    RlShaderGlobals *e = g_empty;
    // Nothing happens if the column is already past last. The position is written for each pixel
    // because a callback may read it.
    for (; s->column <= last; ++s->column) {
        e->xp = s->column;
        e->yp = s->row;
        Pixel(s, e);
    }
}

void LineClose(RlOutputState *s)
{
    // Padding comes first, so that each line callback finds the full width in its buffer.
    PadTo(s, s->x1);
    for (RlOutputChannel *c = s->active; c; c = c->nextActive)
        s->feedStatus |= c->lineEnd(c);
    s->lineOpen = false;
    s->lastRow = s->row + 1;
}

void ImageEnd(RlOutputState *s)
{
    // The extra images are closed before the plain image, the reverse of the order in which they
    // were begun.
    for (RlOutputChannel *c = s->active; c; c = c->nextActive)
        if (c->block.kind != kRlChannelNoDriver) {
            s->feedStatus |= LiDriverImageEndExt(nullptr, c->driverImage);
            c->driverImage = nullptr;
        }
    s->feedStatus |= Step(LiDriverImageEnd(nullptr));
    s->imageBegun = false;
}

void Feed(RlShaderGlobals *g)
{
    RlOutputState *s = g_state;
    // Samples of other types, such as those of secondary rays, do not belong to a pixel of their
    // own and are left out.
    if (!s || !g || g->sample_type != LtInt32(kPrimarySample) || !g_empty)
        return;
    const LtInt32 x = g->xp, y = g->yp;
    if (x < s->x0 || x > s->x1 || y < s->y0 || y > s->y1)
        return;
    if (!s->imageBegun)
        ImageBegin(s);
    // A sample on another row ends the open one, so the samples have to arrive row by row and from
    // left to right.
    if (s->lineOpen && y != s->row)
        LineClose(s);
    // Rows that are closed have already been handed on, so a late sample for one is dropped.
    if (y < s->lastRow)
        return;
    // Rows passed over are sent as empty lines: with lastRow 2 and a sample on row 5, rows 2, 3
    // and 4 go out first.
    while (!s->lineOpen && s->lastRow < y) {
        LineOpen(s, s->lastRow);
        LineClose(s);
    }
    if (!s->lineOpen)
        LineOpen(s, y);
    // A second sample for a column already fed is dropped; the first one counts.
    if (x < s->column)
        return;
    // Fills a gap before the sample: with column 3 and x = 6, columns 3 to 5 are padded, 6 is fed
    // and column becomes 7.
    PadTo(s, x - 1);
    Pixel(s, g);
    s->column = x + 1;
    if (x == s->x1)
        LineClose(s);
}

// The rest of the sub-image after a finished render, and the image's end.
void Finish(RlOutputState *s, bool complete)
{
    if (complete) {
        // A render that gave no sample still produces a full image of empty pixels.
        if (!s->imageBegun)
            ImageBegin(s);
        if (s->lineOpen)
            LineClose(s);
        while (s->lastRow <= s->y1) {
            LineOpen(s, s->lastRow);
            LineClose(s);
        }
    } else if (s->lineOpen) {
        // After a failed render the open line is ended without padding and the remaining rows are
        // not sent.
        for (RlOutputChannel *c = s->active; c; c = c->nextActive)
            c->lineEnd(c);
        s->lineOpen = false;
    }
    if (s->imageBegun)
        ImageEnd(s);
}

LtStatus OutputPixelHook(RlShaderGlobals *g, RlShadingContext *c, LtNat32 flags)
{
    RlOutputState *s = g_state;
    auto own = s ? reinterpret_cast<RlEmptyPixelHookFunc>(s->savedPixelHook) : nullptr;
    // The earlier hook, or the default, shades the pixel first, so that Feed sees its results.
    const LtStatus status = own ? own(g, c, flags) : RlEmptyPixelShadeDefault(g, c, flags);
    Feed(g);
    return status;
}

LtStatus OutputLineHook(RlShadingContext *c, LtNat32, void *)
{
    // Runs for each eye-end event, not for a line. Feed ignores a null pointer.
    Feed(c ? c->shaderGlobals : nullptr);
    return 0;
}

LtStatus DropLine(LtInt32, const void *)
{
    return 0;
}

// Runs the advanced renderer with the hooks in place and puts them back.
LtStatus Render(RlOutputState *s)
{
    // The old callbacks are read before anything is replaced, so they can be put back afterwards.
    s->savedOverride = LiCallBackGet(kOverrideSlot);
    s->savedPixelHook = LiCallBackGet(kPixelHookSlot);
    LtStatus status = LiCallBackSet(kOverrideSlot, reinterpret_cast<LtFunc>(DropLine));
    const bool overrideSet = status == 0;
    // The pixel hook is tried only after the override was accepted; the two flags record what
    // really has to be undone.
    const bool hookSet = status == 0 && (status = LiCallBackSet(kPixelHookSlot, Fn<OutputPixelHook>())) == 0;
    RlEventHandler *handler = status == 0 ? LiEventHandlerCreate() : nullptr;
    if (status == 0 && !handler)
        status = kRlOutputNoMemory;
    bool registered = false;
    if (handler) {
        status = LiEventHandlerCallBackSet(handler, kEyeEndEvent, OutputLineHook);
        if (status == 0)
            registered = (status = LiEventHandlerRegister(handler)) == 0;
    }
    if (status == 0)
        status = LiExecute(kIntermediatePass);
    // Reached on success and failure alike, so the handler does not outlive the pass.
    if (registered)
        LiEventHandlerUnregister(handler);
    if (handler)
        LiEventHandlerDestroy(handler);
    if (hookSet && s->savedPixelHook)
        LiCallBackSet(kPixelHookSlot, s->savedPixelHook);
    if (overrideSet)
        LiCallBackSet(kOverrideSlot, s->savedOverride);
    s->savedPixelHook = s->savedOverride = nullptr;
    return status;
}

LtStatus Execute(LtNat32)
{
    RlOutputState *s = g_state;
    if (!s)
        return kRlOutputRefused;
    // The channels read the evaluated view (depth axes, corners).
    LtStatus status = LiViewEvaluate(nullptr);
    // Only the bit of value 2 stops the render here; other bits are treated as notices.
    if (status & 2)
        return status;
    LtNat32 sub[4] = {};
    status = LiViewGetSubImage(nullptr, sub);
    if (status)
        return status;
    s->x0 = LtInt32(sub[0]);
    s->x1 = LtInt32(sub[1]);
    s->y0 = LtInt32(sub[2]);
    s->y1 = LtInt32(sub[3]);
    // The corners are inclusive, so equal values are a valid sub-image one pixel wide or high.
    if (s->x1 < s->x0 || s->y1 < s->y0)
        return kRlOutputBad;
    s->imageBegun = s->lineOpen = false;
    s->lastRow = s->y0;
    s->feedStatus = 0;
    s->active = nullptr;
    g_empty = new (std::nothrow) RlShaderGlobals{};
    if (!g_empty)
        return kRlOutputNoMemory;
    g_empty->sample_type = LtInt32(kPrimarySample);
    // Appending at the tail keeps the active channels in the order of the registered list.
    RlOutputChannel **tail = &s->active;
    for (RlOutputChannel *c = s->registered; c && !status; c = c->next) {
        c->nextActive = nullptr;
        // A channel whose line or pixel callbacks were taken away after
        // its registration takes no part, as a disabled one.
        if (c->status == kRlChannelDisabled || !c->lineBegin || !c->lineEnd || !c->pixel) {
            status |= EndChannel(c);
            continue;
        }
        c->block.x0 = s->x0;
        c->block.x1 = s->x1;
        c->block.y0 = s->y0;
        c->block.y1 = s->y1;
        c->block.progressive = 1;
        // The channel that failed is ended here because it is not in the active list yet; those
        // begun before it are ended by the last loop.
        if (c->begin && (status = c->begin(c, &c->block)) != 0) {
            EndChannel(c);
            break;
        }
        // An enabled channel takes part whatever the driver supports, while an automatic one needs
        // its support. The question comes after begin, since begin chooses the kind.
        bool enabled = c->status == kRlChannelEnabled;
        if (c->block.kind != kRlChannelNoDriver) {
            LtNat32 supported = 0;
            if ((status = LiDriverChannelSupported(nullptr, c->block.kind, &supported)) != 0) {
                EndChannel(c);
                break;
            }
            // Without support an enabled channel loses its driver kind and only fills its buffer;
            // an automatic one is ended below.
            if (supported)
                enabled = true;
            else if (enabled)
                c->block.kind = kRlChannelNoDriver;
        }
        if (enabled) {
            *tail = c;
            tail = &c->nextActive;
        } else {
            status |= EndChannel(c);
        }
    }
    if (!status) {
        status = Render(s);
        // Has to come before the channels are ended, as the driver's open images were given
        // pointers to data that the end callbacks free.
        Finish(s, status == 0);
    }
    status |= s->feedStatus;
    for (RlOutputChannel *c = s->active; c;) {
        // The successor is read first, because the link is cleared below.
        RlOutputChannel *next = c->nextActive;
        status |= EndChannel(c);
        c->nextActive = nullptr;
        c = next;
    }
    s->active = nullptr;
    delete g_empty;
    g_empty = nullptr;
    return status;
}

LtStatus StateCopy(void *record, void **copy)
{
    // A shallow copy: it shares the map and the channels with the original, and the flag tells
    // StateFree which kind it has.
    auto *c = new (std::nothrow) RlOutputState(*static_cast<RlOutputState *>(record));
    if (!c)
        return kRlOutputNoMemory;
    c->copy = true;
    *copy = c;
    return 0;
}

LtStatus StateFree(void *record)
{
    auto *s = static_cast<RlOutputState *>(record);
    // The original is left to Terminate, which still needs it after the context lets it go.
    if (s && s->copy)
        delete s;
    return 0;
}

LtStatus Update()
{
    RlRenderFrameUpdate(&g_frame, kRlOutputModule);
    if (g_state)
        g_state->statusWord = g_frame.statusWord;
    return 0;
}

LtStatus Terminate();

LtStatus Initialise()
{
    if (g_state)
        return 0;
    auto *s = new (std::nothrow) RlOutputState;
    auto *byId = new (std::nothrow) std::map<LtNat32, RlOutputChannel *>;
    if (!s || !byId) {
        delete s;
        delete byId;
        return kRlOutputNoMemory;
    }
    // The map and g_state have to be in place before the first channel is created, since creation
    // looks both up.
    s->byId = byId;
    g_state = s;
    if (LtStatus status = LiContextRegister(kRlOutputModule, s, StateCopy, StateFree, nullptr); status & 2) {
        g_state = nullptr;
        delete byId;
        delete s;
        return status;
    }
    // Each registration goes to the front, so a render begins depth first, then material, then
    // colour. The template channel is not created here.
    for (LtNat32 id : {kRlChannelColour, kRlChannelMaterial, kRlChannelDepth}) {
        LtOutputChannel c = LiOutputChannelCreate(id);
        if (!c || LiOutputChannelRegister(c) != 0) {
            // Destroys the channels already made and undoes the registration, so that a later
            // Initialise starts afresh.
            Terminate();
            return kRlOutputNoMemory;
        }
    }
    return Update();
}

LtStatus Terminate()
{
    RlOutputState *s = g_state;
    if (!s)
        return 0;
    // Each destruction removes its identifier from the map, which ends the loop. It looks the
    // state up through g_state, so that is cleared only afterwards.
    while (s->byId && !s->byId->empty())
        LiOutputChannelDestroy(s->byId->begin()->second);
    delete s->byId;
    g_state = nullptr;
    const LtStatus status = LiContextUnregister(kRlOutputModule);
    delete s;
    return status;
}

constexpr LtNat32 kBuildTime = 0x4A1C3E52;

// The fields are filled by position, so their order has to follow RlRenderModuleEntry.
const RlRenderModuleEntry kEntry = {kRlOutputModule,
                                    "lirenout",
                                    RlRenderVersionCode(7, 48, 38),
                                    RL_RENDER_BANNER("7.48.38"),
                                    kBuildTime,
                                    kRlRenderQueriesAll,
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Update,
                                    CallBacks,
                                    nullptr};

} // namespace

RlOutputState *RlOutputStateGet()
{
    // Null before Initialise and after Terminate, so callers have to test it.
    return g_state;
}

LtStatus LiEntryOutputRenderer(LtNat32 query, LtData *answer)
{
    return RlRenderEntryAnswer(&kEntry, query, answer);
}
