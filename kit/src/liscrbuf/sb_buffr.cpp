// Screen buffers: the module's list of live buffers, creation, copies,
// layer storage, the buffer controls, the sub-image and the storage
// precision of the layers.
#include "sb_vars.h"

#include "licolour.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// The module-wide list of live buffers, newest first.
std::mutex g_listLock;
// Guarded by g_listLock, a plain mutex: code that holds it must not call RlSbIsBuffer, Link or
// Unlink, which take it again and would deadlock.
RlScreenBuffer *g_list = nullptr;

constexpr LtNat32 kColour = 0, kAlpha = 1, kDepth = 2, kMask = 3;
constexpr LtNat32 kBits[4] = {LI_SCREEN_BUFFER_COLOUR, LI_SCREEN_BUFFER_ALPHA, LI_SCREEN_BUFFER_DEPTH,
                              LI_SCREEN_BUFFER_MASK};

void Link(RlScreenBuffer *buffer)
{
    std::lock_guard<std::mutex> hold(g_listLock);
    buffer->next = g_list;
    g_list = buffer;
}

void Unlink(RlScreenBuffer *buffer)
{
    std::lock_guard<std::mutex> hold(g_listLock);
    for (RlScreenBuffer **at = &g_list; *at; at = &(*at)->next) {
        if (*at == buffer) {
            *at = buffer->next;
            break;
        }
    }
    buffer->next = nullptr;
}

// Gives bytes per component for bytes and doubles, but bytes per whole pixel for RGBE. Callers
// therefore handle RGBE apart and multiply the others by the component count.
uint64_t UnitBytes(LtNat32 precision)
{
    switch (precision) {
    case LI_SCREEN_BUFFER_NAT8:
        return 1;
    case LI_SCREEN_BUFFER_RGBE:
        return 4;
    default:
        return 8;
    }
}

// Resets the layer records without freeing anything, so it must run only where no layer holds
// data, as in LiScreenBufferCreate.
void DefaultLayers(RlScreenBuffer *b)
{
    b->layers[kColour] = {};
    b->layers[kColour].components = 3;
    b->layers[kAlpha] = {};
    b->layers[kDepth] = {};
    b->layers[kMask] = {};
    b->layers[kMask].precision = LI_SCREEN_BUFFER_NAT8;
}

// Keeps precision and components, so that Allocate can later build the layer in the same form. The
// byte count is taken off the buffer's total only when there was data, which makes a second call
// harmless.
void FreeLayer(RlScreenBuffer *b, LtNat32 i)
{
    RlScreenBufferLayer &layer = b->layers[i];
    if (layer.data) {
        std::free(layer.data);
        b->memory -= layer.bytes;
    }
    layer.data = nullptr;
    layer.pixels = 0;
    layer.bytes = 0;
    layer.width = layer.height = 0;
    b->allocated &= ~kBits[i];
}

void FreeLayers(RlScreenBuffer *b, LtNat32 mask)
{
    for (LtNat32 i = 0; i < 4; ++i)
        if (mask & kBits[i])
            FreeLayer(b, i);
}

// The values a fresh layer starts with, one row per layer index: black, full alpha, the far depth
// and a zero mask. Only as many numbers as the layer has per pixel are used.
const double kInitial[4][3] = {{0, 0, 0}, {1, 0, 0}, {kRlSbFarDepth, 0, 0}, {0, 0, 0}};

// Fills rows y0..y1 and columns x0..x1 of the layer (layer coordinates).
void Fill(RlScreenBufferLayer &layer, LtNat32 x0, LtNat32 x1, LtNat32 y0, LtNat32 y1, const double *value)
{
    // Builds one row and writes it to each line, leaving the conversion to the layer's precision
    // to RlSbLayerWrite. Both ranges are inclusive and need x0 <= x1, or the unsigned count would
    // wrap.
    const LtNat32 count = x1 - x0 + 1, n = RlSbDoubles(layer);
    std::vector<double> line(static_cast<size_t>(count) * n);
    for (LtNat32 i = 0; i < count; ++i)
        for (LtNat32 c = 0; c < n; ++c)
            line[static_cast<size_t>(i) * n + c] = value[c];
    for (LtNat32 y = y0; y <= y1; ++y)
        RlSbLayerWrite(layer, x0, y, count, line.data());
}

// Steps 1 to 4 of allocating layers; the memory counts follow.
LtStatus Allocate(RlScreenBuffer *b, LtNat32 mask)
{
    // The old layers go first, so their bytes are off b->memory before the limit is checked. Their
    // pixels are lost even when the allocation then fails.
    FreeLayers(b, mask);
    // Compact layers cover just the sub-image. This is chosen at the first allocation when a
    // sub-image has been set, and the flag then sticks, so later allocations follow it. With the
    // sub-image {10, 19, 5, 8} the layers are 10 by 4 pixels, and a colour layer of doubles takes
    // 40 * 24 = 960 bytes.
    const bool compact =
        (!(b->flags & kRlSbFlagAllocated) && (b->flags & kRlSbFlagSubImage)) || (b->flags & kRlSbFlagCompact);
    LtNat32 w = b->width, h = b->height;
    if (compact) {
        w = b->sub[1] - b->sub[0] + 1;
        h = b->sub[3] - b->sub[2] + 1;
        b->flags |= kRlSbFlagCompact;
    }
    const uint64_t pixels = uint64_t{w} * h;
    uint64_t total = b->memory;
    for (LtNat32 i = 0; i < 4; ++i) {
        if (!(mask & kBits[i]))
            continue;
        const RlScreenBufferLayer &layer = b->layers[i];
        const uint64_t unit =
            layer.precision == LI_SCREEN_BUFFER_RGBE ? 4 : UnitBytes(layer.precision) * layer.components;
        total += pixels * unit;
    }
    // The sum is worked out for the whole set before anything is allocated. Should a huge pixel
    // count make it wrap, the test on pixels has already refused the request; that test also keeps
    // the narrowing to 32 bits below exact.
    if (pixels > 0xFFFFFFFFull || total > kRlSbMaxBytes)
        return kRlSbNoMemory;
    for (LtNat32 i = 0; i < 4; ++i) {
        if (!(mask & kBits[i]))
            continue;
        RlScreenBufferLayer &layer = b->layers[i];
        const uint64_t unit =
            layer.precision == LI_SCREEN_BUFFER_RGBE ? 4 : UnitBytes(layer.precision) * layer.components;
        const uint64_t bytes = pixels * unit;
        // At least one byte is asked for, so that null can only mean failure.
        void *data = std::calloc(bytes ? bytes : 1, 1);
        if (!data) {
            // All or nothing: the layers this call has already made are released too.
            FreeLayers(b, mask);
            return kRlSbNoMemory;
        }
        layer.data = data;
        layer.bytes = bytes;
        layer.pixels = static_cast<LtNat32>(pixels);
        layer.width = w;
        layer.height = h;
        // The stride counts elements of the layer's own type, not bytes: words for RGBE, bytes or
        // doubles otherwise. Ten pixels of colour in doubles give 30.
        layer.stride = layer.precision == LI_SCREEN_BUFFER_RGBE ? w : w * layer.components;
        b->memory += bytes;
        b->allocated |= kBits[i];
        // Layer coordinates start at the sub-image's corner when compact, at the buffer's corner
        // otherwise. In the second case pixels outside the sub-image stay at the zeros from
        // calloc.
        if (compact)
            Fill(layer, 0, w - 1, 0, h - 1, kInitial[i]);
        else
            Fill(layer, b->sub[0], b->sub[1], b->sub[2], b->sub[3], kInitial[i]);
    }
    return 0;
}

void UpdateComplete(RlScreenBuffer *b)
{
    if ((b->flags & kRlSbFlagWidth) && (b->flags & kRlSbFlagHeight) && b->sub[1] < b->width &&
        b->sub[3] < b->height)
        b->flags |= kRlSbFlagComplete;
}

// The bounds are inclusive, hence the minus one. A size of zero would wrap, so the refusal of zero
// in LiScreenBufferSetControl matters here.
void WholeSubImage(RlScreenBuffer *b)
{
    b->sub[0] = 0;
    b->sub[1] = b->width - 1;
    b->sub[2] = 0;
    b->sub[3] = b->height - 1;
}

// The accumulation routines share one signature so that RlSbChooseRoutines can store any of them
// in the buffer: d is the stored colour, s the new one, then come the weight and the count of
// samples so far. Each leaves unnamed what it does not need.
void Accumulate(double *d, const double *s, double w, double)
{
    for (int c = 0; c < 3; ++c)
        d[c] += w * s[c];
}

// A running mean, with n the number of samples already in d. With n = 3, a stored 0.4 and a new
// 0.8 give (3 * 0.4 + 0.8) / 4 = 0.5; with n = 0 the new sample replaces what was stored.
void Average(double *d, const double *s, double, double n)
{
    const double f = 1.0 / (n + 1);
    for (int c = 0; c < 3; ++c)
        d[c] = (n * d[c] + s[c]) * f;
}

void Add(double *d, const double *s, double, double)
{
    for (int c = 0; c < 3; ++c)
        d[c] += s[c];
}

bool Never(uint8_t, uint8_t)
{
    return false;
}

bool Equal(uint8_t mask, uint8_t key)
{
    return mask == key;
}

uint8_t Replace(uint8_t, uint8_t key)
{
    return key;
}

// The cast keeps the low eight bits, so 255 wraps to 0.
uint8_t Increment(uint8_t mask, uint8_t)
{
    return static_cast<uint8_t>(mask + 1);
}

// Converts one layer to precision (steps of LiScreenBufferSetPrecision).
LtStatus Convert(RlScreenBufferLayer &layer, LtNat32 precision)
{
    if (layer.precision == precision)
        return 0;
    // RGBE counts as one component per pixel. Coming back from it gives three, which holds because
    // LiScreenBufferSetPrecision lets just the colour layer become RGBE.
    const LtNat32 components = precision == LI_SCREEN_BUFFER_RGBE         ? 1
                               : layer.precision == LI_SCREEN_BUFFER_RGBE ? 3
                                                                          : layer.components;
    if (!layer.data) {
        layer.precision = precision;
        layer.components = components;
        return 0;
    }
    // The converted copy is built beside the original and takes its place at the end, so a failed
    // allocation leaves the layer untouched. The caller corrects the buffer's memory total from
    // the change in layer.bytes.
    RlScreenBufferLayer next = layer;
    next.precision = precision;
    next.components = components;
    next.stride = precision == LI_SCREEN_BUFFER_RGBE ? layer.width : layer.width * components;
    const uint64_t unit = precision == LI_SCREEN_BUFFER_RGBE ? 4 : UnitBytes(precision) * components;
    next.bytes = uint64_t{layer.pixels} * unit;
    next.data = std::calloc(next.bytes ? next.bytes : 1, 1);
    if (!next.data)
        return kRlSbNoMemory;
    std::vector<double> row(static_cast<size_t>(layer.width) * 3);
    for (LtNat32 y = 0; y < layer.height; ++y) {
        RlSbLayerRead(layer, 0, y, layer.width, row.data());
        RlSbLayerWrite(next, 0, y, layer.width, row.data());
    }
    std::free(layer.data);
    layer = next;
    return 0;
}

} // namespace

// Compares addresses and reads the tag only after a match, so a stale or foreign pointer is never
// followed.
bool RlSbIsBuffer(const RlScreenBuffer *buffer)
{
    if (!buffer)
        return false;
    std::lock_guard<std::mutex> hold(g_listLock);
    for (const RlScreenBuffer *b = g_list; b; b = b->next)
        if (b == buffer)
            return b->tag == kRlSbTag;
    return false;
}

size_t RlScreenBufferCount()
{
    std::lock_guard<std::mutex> hold(g_listLock);
    size_t n = 0;
    for (const RlScreenBuffer *b = g_list; b; b = b->next)
        ++n;
    return n;
}

LtStatus RlSbPost(LtStatus code, LtNat32 number)
{
    LiDiagnosticBegin(code, number, kRlScreenBufferModule);
    LiDiagnosticEnd();
    return code;
}

// Turns buffer coordinates into layer coordinates and checks that count pixels fit in the row.
// With compact layers for the sub-image {10, 19, 5, 8}, x = 12, y = 6 and count = 4 give lx = 2
// and ly = 1; count = 9 fails, as 2 + 9 exceeds 10. The outputs are written only on success.
bool RlSbLayerPlace(const RlScreenBuffer *b, const RlScreenBufferLayer &layer, LtNat32 x, LtNat32 y,
                    LtNat32 count, LtNat32 *lx, LtNat32 *ly)
{
    uint64_t cx = x, cy = y;
    if (b->flags & kRlSbFlagCompact) {
        // Checked before the subtraction, which would wrap for a pixel left of or above the
        // sub-image.
        if (x < b->sub[0] || y < b->sub[2])
            return false;
        cx -= b->sub[0];
        cy -= b->sub[2];
    }
    if (!layer.data || cy >= layer.height || cx + count > layer.width)
        return false;
    *lx = static_cast<LtNat32>(cx);
    *ly = static_cast<LtNat32>(cy);
    return true;
}

// Checks nothing: the coordinates must lie within the layer, as those from RlSbLayerPlace do. The
// output receives three doubles per pixel for RGBE and otherwise as many as the layer has
// components.
void RlSbLayerRead(const RlScreenBufferLayer &layer, LtNat32 lx, LtNat32 ly, LtNat32 count, double *out)
{
    const size_t at = static_cast<size_t>(ly) * layer.stride;
    switch (layer.precision) {
    case LI_SCREEN_BUFFER_RGBE: {
        const auto *words = static_cast<const LtNat32 *>(layer.data) + at + lx;
        for (LtNat32 i = 0; i < count; ++i)
            LiColourRGBEInt32ToRGBFloat(words[i], out + 3 * static_cast<size_t>(i));
        return;
    }
    case LI_SCREEN_BUFFER_NAT8: {
        const auto *bytes =
            static_cast<const uint8_t *>(layer.data) + at + static_cast<size_t>(lx) * layer.components;
        for (size_t i = 0; i < static_cast<size_t>(count) * layer.components; ++i)
            out[i] = bytes[i] * kRlSbByteToDouble;
        return;
    }
    default: {
        const auto *d =
            static_cast<const double *>(layer.data) + at + static_cast<size_t>(lx) * layer.components;
        std::memcpy(out, d, sizeof(double) * count * layer.components);
        return;
    }
    }
}

// The inverse of RlSbLayerRead, taking the same layout of doubles. RGBE and bytes hold less than a
// double, so reading back may not give exactly what was written.
void RlSbLayerWrite(RlScreenBufferLayer &layer, LtNat32 lx, LtNat32 ly, LtNat32 count, const double *in)
{
    const size_t at = static_cast<size_t>(ly) * layer.stride;
    switch (layer.precision) {
    case LI_SCREEN_BUFFER_RGBE: {
        auto *words = static_cast<LtNat32 *>(layer.data) + at + lx;
        for (LtNat32 i = 0; i < count; ++i)
            LiColourRGBFloatToRGBEInt32(in + 3 * static_cast<size_t>(i), &words[i]);
        return;
    }
    case LI_SCREEN_BUFFER_NAT8: {
        auto *bytes = static_cast<uint8_t *>(layer.data) + at + static_cast<size_t>(lx) * layer.components;
        for (size_t i = 0; i < static_cast<size_t>(count) * layer.components; ++i)
            bytes[i] = RlSbToByte(in[i]);
        return;
    }
    default: {
        auto *d = static_cast<double *>(layer.data) + at + static_cast<size_t>(lx) * layer.components;
        std::memcpy(d, in, sizeof(double) * count * layer.components);
        return;
    }
    }
}

// Must run after a change to any of the three codes it reads, or the stored routines no longer
// match them. A null routine stands for both "none" and an unknown code; only the result tells
// them apart, and it is false if any of the three is unknown, not just the one last set.
// maskFailOp is not looked at.
bool RlSbChooseRoutines(RlScreenBuffer *b)
{
    bool known = true;
    switch (b->accumulateFunction) {
    case LI_SCREEN_BUFFER_ACCUMULATE_WEIGHTED:
        b->accumulateRoutine = Accumulate;
        break;
    case LI_SCREEN_BUFFER_ACCUMULATE_AVERAGE:
        b->accumulateRoutine = Average;
        break;
    case LI_SCREEN_BUFFER_ACCUMULATE_ADD:
        b->accumulateRoutine = Add;
        break;
    case LI_SCREEN_BUFFER_ACCUMULATE_NONE:
        b->accumulateRoutine = nullptr;
        break;
    default:
        b->accumulateRoutine = nullptr;
        known = false;
    }
    switch (b->maskFunction) {
    case LI_SCREEN_BUFFER_MASK_NONE:
        b->testRoutine = nullptr;
        break;
    case LI_SCREEN_BUFFER_MASK_NEVER:
        b->testRoutine = Never;
        break;
    case LI_SCREEN_BUFFER_MASK_EQUAL:
        b->testRoutine = Equal;
        break;
    default:
        b->testRoutine = nullptr;
        known = false;
    }
    switch (b->maskPassOp) {
    case LI_SCREEN_BUFFER_OP_NONE:
        b->passRoutine = nullptr;
        break;
    case LI_SCREEN_BUFFER_OP_REPLACE:
        b->passRoutine = Replace;
        break;
    case LI_SCREEN_BUFFER_OP_INCREMENT:
        b->passRoutine = Increment;
        break;
    default:
        b->passRoutine = nullptr;
        known = false;
    }
    return known;
}

LtScreenBuffer LiScreenBufferCreate(void)
{
    if (!RlScreenBufferStateGet()) {
        RlSbPost(kRlSbRefused, 854);
        return nullptr;
    }
    auto *b = new (std::nothrow) RlScreenBuffer;
    if (!b) {
        RlSbPost(kRlSbNoMemory, 701);
        return nullptr;
    }
    b->memory = sizeof(RlScreenBuffer);
    DefaultLayers(b);
    RlSbChooseRoutines(b);
    WholeSubImage(b);
    // Linked last, so that other threads can find only a finished record.
    Link(b);
    return b;
}

LtStatus LiScreenBufferDestroy(LtScreenBuffer buffer)
{
    if (!RlSbIsBuffer(buffer))
        return RlSbPost(kRlSbRefused, 693);
    // The current buffer is unset first (its hooks taken off the driver),
    // so that nothing keeps writing into a released record.
    if (RlScreenBufferState *s = RlScreenBufferStateGet(); s && s->current == buffer)
        LiScreenBufferSet(nullptr);
    RlSbPlanesOfBufferRelease(buffer);
    // From here on RlSbIsBuffer refuses the handle, so no new call gets as far as the layers freed
    // below.
    Unlink(buffer);
    {
        // The inner block ends the hold before the delete, because the mutex is a member of the
        // record being deleted.
        std::lock_guard<std::recursive_mutex> hold(buffer->lock);
        FreeLayers(buffer, 0xF);
        buffer->tag = 0;
    }
    delete buffer;
    return 0;
}

LtStatus LiScreenBufferCopyContents(LtScreenBuffer destination, LtScreenBuffer source)
{
    if (!RlSbIsBuffer(destination) || !RlSbIsBuffer(source))
        return RlSbPost(kRlSbRefused, 695);
    // Without this, freeing the destination's layers would free the source's as well.
    if (destination == source)
        return 0;
    // Takes both locks with deadlock avoidance, so two threads copying in opposite directions do
    // not block each other for good.
    std::scoped_lock hold(destination->lock, source->lock);
    FreeLayers(destination, 0xF);
    // Off the list while its fields are rewritten, the destination is no live buffer to
    // RlSbIsBuffer until Link puts it back at the head.
    Unlink(destination);
    RlScreenBuffer *d = destination;
    const RlScreenBuffer *s = source;
    d->allocated = 0;
    d->width = s->width;
    d->height = s->height;
    d->depthTest = s->depthTest;
    d->maskTest = s->maskTest;
    d->maskFunction = s->maskFunction;
    d->maskReference = s->maskReference;
    d->maskBits = s->maskBits;
    // The destination's planes are kept, so their bytes stay in the total; the layers' bytes are
    // added one by one below.
    d->memory = sizeof(RlScreenBuffer) + d->planeMemory;
    d->flags = s->flags;
    d->maskPassOp = s->maskPassOp;
    d->maskFailOp = s->maskFailOp;
    d->accumulate = s->accumulate;
    d->weight = s->weight;
    d->accumulateFunction = s->accumulateFunction;
    d->blend = s->blend;
    std::memcpy(d->sub, s->sub, sizeof d->sub);
    d->accumulateRoutine = s->accumulateRoutine;
    d->passRoutine = s->passRoutine;
    d->testRoutine = s->testRoutine;
    for (LtNat32 i = 0; i < 4; ++i) {
        d->layers[i] = {};
        d->layers[i].components = s->layers[i].components;
        d->layers[i].precision = s->layers[i].precision;
    }
    Link(d);
    // Each layer is copied as the source holds it, size and all: the flags
    // (which a control may set to anything) need not tell how the source's
    // layers were allocated, so they are not worked out again from them.
    for (LtNat32 i = 0; i < 4; ++i) {
        if (!(s->allocated & kBits[i]))
            continue;
        const RlScreenBufferLayer &from = s->layers[i];
        void *data = std::malloc(from.bytes ? from.bytes : 1);
        if (!data) {
            FreeLayers(d, 0xF);
            return RlSbPost(kRlSbNoMemory, 703);
        }
        if (from.bytes)
            std::memcpy(data, from.data, from.bytes);
        // This copies the source's data pointer too, so the next line must replace it at once or
        // two buffers would own the same block.
        d->layers[i] = from;
        d->layers[i].data = data;
        d->memory += from.bytes;
        d->allocated |= kBits[i];
    }
    d->flags = s->flags;
    return 0;
}

LtScreenBuffer LiScreenBufferCopy(LtScreenBuffer buffer)
{
    if (!RlSbIsBuffer(buffer)) {
        RlSbPost(kRlSbRefused, 694);
        return nullptr;
    }
    LtScreenBuffer copy = LiScreenBufferCreate();
    // Any failure, whatever its cause, ends in the out-of-memory diagnostic, after those the inner
    // calls posted, and a half-made copy is destroyed.
    if (!copy || LiScreenBufferCopyContents(copy, buffer) != 0) {
        if (copy)
            LiScreenBufferDestroy(copy);
        RlSbPost(kRlSbNoMemory, 702);
        return nullptr;
    }
    return copy;
}

LtStatus LiScreenBufferAllocateData(LtScreenBuffer buffer, LtNat32 layers)
{
    if (!RlSbIsBuffer(buffer))
        return RlSbPost(kRlSbRefused, 696);
    std::lock_guard<std::recursive_mutex> hold(buffer->lock);
    if (Allocate(buffer, layers & 0xF) != 0)
        return RlSbPost(kRlSbNoMemory, 704);
    // Set after Allocate, which reads the flag to see whether this is the first allocation; set
    // earlier, it would keep a sub-image from making the layers compact.
    buffer->flags |= kRlSbFlagAllocated;
    return 0;
}

LtStatus LiScreenBufferDeallocateData(LtScreenBuffer buffer, LtNat32 layers)
{
    if (!RlSbIsBuffer(buffer))
        return RlSbPost(kRlSbRefused, 697);
    std::lock_guard<std::recursive_mutex> hold(buffer->lock);
    FreeLayers(buffer, layers & 0xF);
    return 0;
}

LtStatus LiScreenBufferCheckContents(LtScreenBuffer buffer, LtNat32 *layers)
{
    if (!RlSbIsBuffer(buffer) || !layers)
        return RlSbPost(kRlSbRefused, 697);
    *layers = buffer->allocated;
    return 0;
}

LtStatus LiScreenBufferSetControl(LtScreenBuffer buffer, LtNat32 code, const LtData *value)
{
    if (!RlSbIsBuffer(buffer))
        return RlSbPost(kRlSbRefused, 690);
    if (!value)
        return RlSbPost(kRlSbRefused, 725);
    std::lock_guard<std::recursive_mutex> hold(buffer->lock);
    RlScreenBuffer *b = buffer;
    const LtNat32 oldWidth = b->width, oldHeight = b->height;
    LtStatus status = 0;
    const LtNat32 n = value->value.n32;
    switch (code) {
    case LI_CONTROL_SCREEN_BUFFER_WIDTH:
        if (n == 0)
            return RlSbPost(kRlSbRefused, 720);
        b->width = n;
        b->flags |= kRlSbFlagWidth;
        break;
    case LI_CONTROL_SCREEN_BUFFER_HEIGHT:
        if (n == 0)
            return RlSbPost(kRlSbRefused, 719);
        b->height = n;
        b->flags |= kRlSbFlagHeight;
        break;
    case LI_CONTROL_SCREEN_BUFFER_RESOLUTION: {
        // Only a pair handed by address is read: a number's bits are no
        // address.
        const auto *pair =
            value->type == kRlSbNat32Ptr ? static_cast<const LtNat32 *>(value->value.ptr) : nullptr;
        if (!pair)
            return RlSbPost(kRlSbRefused, 725);
        if (pair[0] == 0 || pair[1] == 0) {
            RlSbPost(kRlSbRefused, 719);
            return RlSbPost(kRlSbRefused, 720);
        }
        b->width = pair[0];
        b->height = pair[1];
        b->flags |= kRlSbFlagWidth | kRlSbFlagHeight;
        break;
    }
    case LI_CONTROL_SCREEN_BUFFER_ACCUMULATE:
        b->accumulate = n != 0;
        break;
    case LI_CONTROL_SCREEN_BUFFER_DEPTH_TEST:
        // Only switching on needs the layer; zero is accepted without it. Blend and the mask test
        // follow the same rule.
        if (n && !(b->allocated & LI_SCREEN_BUFFER_DEPTH))
            return RlSbPost(kRlSbRefused, 721);
        b->depthTest = n != 0;
        break;
    case LI_CONTROL_SCREEN_BUFFER_BLEND:
        if (n && !(b->allocated & LI_SCREEN_BUFFER_ALPHA))
            return RlSbPost(kRlSbRefused, 722);
        b->blend = n != 0;
        break;
    case LI_CONTROL_SCREEN_BUFFER_WEIGHT:
        b->weight = value->value.d;
        break;
    case LI_CONTROL_SCREEN_BUFFER_MASK_TEST:
        if (n && !(b->allocated & LI_SCREEN_BUFFER_MASK))
            return RlSbPost(kRlSbRefused, 723);
        b->maskTest = n != 0;
        break;
    case LI_CONTROL_SCREEN_BUFFER_MASK_REFERENCE:
        b->maskReference = static_cast<uint8_t>(n);
        break;
    case LI_CONTROL_SCREEN_BUFFER_MASK_BITS:
        b->maskBits = static_cast<uint8_t>(n);
        break;
    case LI_CONTROL_SCREEN_BUFFER_ACCUMULATE_FUNCTION:
        // The code is stored even when it is unknown; the routine is then null and the call
        // answers kRlSbUnsupported.
        b->accumulateFunction = n;
        status = RlSbChooseRoutines(b) ? 0 : kRlSbUnsupported;
        break;
    case LI_CONTROL_SCREEN_BUFFER_MASK_FUNCTION:
        b->maskFunction = n;
        status = RlSbChooseRoutines(b) ? 0 : kRlSbUnsupported;
        break;
    case LI_CONTROL_SCREEN_BUFFER_MASK_PASS_OP:
        b->maskPassOp = n;
        status = RlSbChooseRoutines(b) ? 0 : kRlSbUnsupported;
        break;
    case LI_CONTROL_SCREEN_BUFFER_MASK_FAIL_OP:
        b->maskFailOp = n;
        RlSbChooseRoutines(b);
        break;
    case LI_CONTROL_SCREEN_BUFFER_MEMORY:
    case LI_CONTROL_SCREEN_BUFFER_PLANE_MEMORY:
        RlSbPost(kRlSbRefused, 1164);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_FLAGS:
        b->flags = n;
        break;
    default:
        return RlSbPost(kRlSbRefused, 725);
    }
    UpdateComplete(b);
    if (b->width != oldWidth || b->height != oldHeight) {
        // A new size drops any sub-image. The second UpdateComplete matters when shrinking: going
        // from 640 to 100 columns, the first call still saw a last column of 639 and could not set
        // the flag.
        WholeSubImage(b);
        UpdateComplete(b);
        if (b->allocated) {
            const LtNat32 layers = b->allocated;
            if (Allocate(b, layers) != 0) {
                b->width = oldWidth;
                b->height = oldHeight;
                WholeSubImage(b);
                // The layers come back at the old size where memory allows.
                Allocate(b, layers);
                return RlSbPost(kRlSbNoMemory, 699);
            }
        }
    }
    return status;
}

LtStatus LiScreenBufferGetControl(LtScreenBuffer buffer, LtNat32 code, LtData *value)
{
    if (!RlSbIsBuffer(buffer))
        return RlSbPost(kRlSbRefused, 689);
    if (!value)
        return RlSbPost(kRlSbRefused, 725);
    const RlScreenBuffer *b = buffer;
    // The counts are 64-bit and the answer is 32-bit: 5368709120 bytes read as 0xFFFFFFFF instead
    // of wrapping to 1073741824.
    auto saturate = [](uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<LtNat32>(v); };
    switch (code) {
    case LI_CONTROL_SCREEN_BUFFER_WIDTH:
        *value = RlDataNat32(b->width);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_HEIGHT:
        *value = RlDataNat32(b->height);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_ACCUMULATE:
        *value = RlDataNat32(b->accumulate, LtTypeBoolean);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_DEPTH_TEST:
        *value = RlDataNat32(b->depthTest, LtTypeBoolean);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_BLEND:
        *value = RlDataNat32(b->blend, LtTypeBoolean);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_WEIGHT:
        *value = RlDataReal(b->weight, LtTypeFloat);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_MASK_TEST:
        *value = RlDataNat32(b->maskTest, LtTypeBoolean);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_MASK_REFERENCE:
        *value = RlDataNat32(b->maskReference, LtTypeNat8);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_MASK_BITS:
        *value = RlDataNat32(b->maskBits, LtTypeNat8);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_ACCUMULATE_FUNCTION:
        *value = RlDataNat32(b->accumulateFunction, LtTypeEnum);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_MASK_FUNCTION:
        *value = RlDataNat32(b->maskFunction, LtTypeEnum);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_MASK_PASS_OP:
        *value = RlDataNat32(b->maskPassOp, LtTypeEnum);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_MASK_FAIL_OP:
        *value = RlDataNat32(b->maskFailOp, LtTypeEnum);
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_MEMORY:
        *value = RlDataNat32(saturate(b->memory));
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_PLANE_MEMORY:
        *value = RlDataNat32(saturate(b->planeMemory));
        return 0;
    case LI_CONTROL_SCREEN_BUFFER_FLAGS:
        *value = RlDataNat32(b->flags, LtTypeBitfield);
        return 0;
    default:
        return RlSbPost(kRlSbRefused, 725);
    }
}

LtStatus LiScreenBufferSetSubImage(LtScreenBuffer buffer, const LtNat32 *r)
{
    if (!RlSbIsBuffer(buffer) || !r)
        return RlSbPost(kRlSbRefused, 688);
    std::lock_guard<std::recursive_mutex> hold(buffer->lock);
    RlScreenBuffer *b = buffer;
    // A last column or row of zero asks for the whole buffer, so {0, 0, 0, 0} resets the
    // sub-image. The flag that leads to compact layers is not set on this path.
    if (r[1] == 0 || r[3] == 0) {
        WholeSubImage(b);
        return 0;
    }
    bool failed = false;
    if (r[1] > b->width - 1 || r[3] > b->height - 1) {
        LiDiagnosticBegin(kRlSbRefused, 716, kRlScreenBufferModule);
        for (LtNat32 v : {r[0], r[1], r[2], r[3], b->width, b->height})
            LiDiagnosticNat32(v);
        LiDiagnosticEnd();
        failed = true;
    }
    if (r[0] > r[1]) {
        LiDiagnosticBegin(kRlSbRefused, 717, kRlScreenBufferModule);
        LiDiagnosticNat32(r[0]);
        LiDiagnosticNat32(r[1]);
        LiDiagnosticEnd();
        failed = true;
    }
    if (r[2] > r[3]) {
        LiDiagnosticBegin(kRlSbRefused, 718, kRlScreenBufferModule);
        LiDiagnosticNat32(r[2]);
        LiDiagnosticNat32(r[3]);
        LiDiagnosticEnd();
        return kRlSbRefused;
    }
    if (failed)
        return kRlSbRefused;
    RlScreenBufferState *s = RlScreenBufferStateGet();
    // For a rectangle of one row the hook, when there is one, is asked first; a non-zero answer
    // leaves the sub-image as it was and still reports success.
    if (s && s->multiThreading && r[2] == r[3] && reinterpret_cast<int (*)()>(s->multiThreading)() != 0)
        return 0;
    std::memcpy(b->sub, r, sizeof b->sub);
    b->flags |= kRlSbFlagSubImage;
    UpdateComplete(b);
    return 0;
}

LtStatus LiScreenBufferGetSubImage(LtScreenBuffer buffer, LtNat32 *rectangle)
{
    if (!RlSbIsBuffer(buffer) || !rectangle)
        return RlSbPost(kRlSbRefused, 687);
    std::memcpy(rectangle, buffer->sub, sizeof buffer->sub);
    return 0;
}

LtStatus LiScreenBufferSetPrecision(LtScreenBuffer buffer, LtNat32 layers, LtNat32 precision)
{
    if (!RlSbIsBuffer(buffer))
        return RlSbPost(kRlSbRefused, 829);
    if (precision != LI_SCREEN_BUFFER_DOUBLE && precision != LI_SCREEN_BUFFER_RGBE &&
        precision != LI_SCREEN_BUFFER_NAT8)
        return kRlSbRefused;
    std::lock_guard<std::recursive_mutex> hold(buffer->lock);
    LtStatus status = 0;
    auto convert = [&](LtNat32 i) {
        RlScreenBufferLayer &layer = buffer->layers[i];
        const uint64_t before = layer.bytes;
        const LtStatus s = Convert(layer, precision);
        // Swaps the layer's old size for its new one in the total. After a failed conversion both
        // are equal and the total is unchanged.
        buffer->memory = buffer->memory - before + layer.bytes;
        return s;
    };
    // Each layer named is handled on its own and the statuses are ORed together: asking for bytes
    // in colour and depth converts the colour layer and still answers with the refusal for depth.
    if (layers & LI_SCREEN_BUFFER_COLOUR)
        status |= convert(kColour);
    if (layers & LI_SCREEN_BUFFER_ALPHA) {
        if (precision == LI_SCREEN_BUFFER_RGBE)
            status |= RlSbPost(kRlSbRefused, 832);
        else
            status |= convert(kAlpha);
    }
    if (layers & LI_SCREEN_BUFFER_DEPTH) {
        // RGBE for depth changes nothing; the other precisions are refused.
        if (precision != LI_SCREEN_BUFFER_RGBE)
            status |= RlSbPost(kRlSbRefused, 833);
    }
    if (layers & LI_SCREEN_BUFFER_MASK)
        status |= RlSbPost(kRlSbRefused, 834);
    if ((status & kRlSbNoMemory) == kRlSbNoMemory)
        RlSbPost(kRlSbNoMemory, 831);
    return status;
}

LtStatus LiScreenBufferGetPrecision(LtScreenBuffer buffer, LtNat32 layers, LtNat32 *precision)
{
    if (!RlSbIsBuffer(buffer) || !precision)
        return RlSbPost(kRlSbRefused, 830);
    if (layers & LI_SCREEN_BUFFER_MASK)
        return RlSbPost(kRlSbRefused, 834);
    // Later layers overwrite the answer of earlier ones, so colour and depth together report
    // depth. With no layer named the answer is left unwritten and the call still returns 0.
    for (LtNat32 i = 0; i < 3; ++i)
        if (layers & kBits[i])
            *precision = buffer->layers[i].precision;
    return 0;
}

// Takes the head afresh on each pass, since LiScreenBufferDestroy has unlinked and deleted the
// previous one.
void RlScreenBufferReleaseAll()
{
    for (;;) {
        RlScreenBuffer *b;
        {
            // The lock is let go before LiScreenBufferDestroy runs, which takes it again through
            // RlSbIsBuffer and Unlink.
            std::lock_guard<std::mutex> hold(g_listLock);
            b = g_list;
        }
        if (!b)
            return;
        LiScreenBufferDestroy(b);
    }
}
