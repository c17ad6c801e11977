// The standard renderer module (module 12, "lirenstd"): its entry, state,
// controls and callback slots, and the flat, Gouraud and Phong passes,
// each a scan-line class run by the engine. It also holds the settings
// other renderers read: the output format with its pixel writer and
// background filler, the subsample factor, the scan-line output override,
// the ambient term, the ray limits and the memory policy.
#include "ligeom.h"
#include "limemman.h"
#include "liview.h"
#include "rn_std.h"
#include "sh_pipe.h"

#include <cstring>

LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiAmbientTerm(double *colour);
// The shading module's scene shaders.
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);
LI_EXPORT _LtShader *LiBackgroundGet(void);
LI_EXPORT LtStatus LiShaderGetEntry(_LtShader *shader, LtNat32 code, LtData *out);
LI_EXPORT LtStatus LiShaderExecute(_LtShader *shader);
LI_EXPORT RlGenericReference *LiToneListGet(void);
LI_EXPORT LtStatus LiShaderGetFlags(_LtShader *shader, LtNat32 word, LtNat32 *flags);

namespace
{

// Null before Initialise and after Terminate; the control, callback and execute functions test it
// before using it.
RlStandardState *g_state = nullptr;

constexpr LtNat32 kEdgeFreeList = 0xC0002, kPolygonFreeList = 0xC0001;
// The message posted for a subsample factor out of range, and its
// severity.
constexpr LtNat32 kMessageSubsample = 584;
constexpr LtStatus kSeveritySubsample = 0x40000000;
// The control functions answer this for a code they do not know.
constexpr LtStatus kUnknownControl = 0x12;
// The ray-trace core's module and its control switched off during a pass,
// and the shading control switched off likewise.
constexpr LtNat32 kRayTraceModule = 136, kRayTraceControl = 0x880004, kShadingControl = 0x50005;
// Initial values of rayContribution, read and set through controls 0xC0014 and 0xC0018 to 0xC001A.
constexpr double kDefaultContribution[4] = {0.05, 0.05, 0.0005, 0.0005};
// A background shader's entry of kind 2 shades an empty pixel; the tone
// scale is a control of the shading module.
constexpr LtNat32 kBackgroundEntry = 2, kToneScale = 0x5000F, kBackgroundToneMode = 0x50011;
// A background shader takes tone mapping when tone mode 2 is chosen and
// its flag word 4 has bit 0x04 set and 0x02 clear.
constexpr LtNat32 kToneMapped = 2, kToneFlagWord = 4, kToneTakes = 0x04, kToneRefuses = 0x02;

// Whether the background is toned: a tone list exists, mode 2 is chosen
// and the shader's flags take it.
bool BackgroundToned(_LtShader *shader)
{
    if (!shader || !LiToneListGet())
        return false;
    LtData mode{};
    if (LiControlGet(kBackgroundToneMode, &mode) != 0 || mode.value.n32 != kToneMapped)
        return false;
    LtNat32 flags = 0;
    return LiShaderGetFlags(shader, kToneFlagWord, &flags) == 0 && (flags & kToneTakes) &&
           !(flags & kToneRefuses);
}

// Callbacks of different signatures are stored as LtFunc; each must be cast back to its own type
// before it is called.
template <typename T>
LtFunc Fn(T f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Gives LiAmbientTerm the signature of the ambient slot. The first three arguments are ignored,
// and a null colour is accepted with nothing computed.
LtStatus DefaultAmbient(LtNat32, LtNat32, double, double *colour)
{
    if (colour)
        return LiAmbientTerm(colour);
    return 0;
}

// The subsample averager: s x s pixels of the band's line buffer summed
// per output pixel, written back when a block's last row arrives.
LtStatus SubsampleBegin()
{
    RlStandardState *s = g_state;
    const RlScanLineState &e = RlScanLineStateGet();
    const LtNat32 factor = e.subsample;
    // One column more than the whole blocks that fit, so the buffer is never empty even when the
    // band is narrower than the factor.
    const size_t width = static_cast<size_t>(e.band.width) / factor + 1;
    // Byte output sums in 16 bits, which holds a block of up to 16 x 16 samples: 256 * 255 =
    // 65280. Other formats sum doubles, with room for four components even if three are used.
    const size_t size =
        s->outputFormat == kRlFormatBytes ? width * 3 * sizeof(uint16_t) : width * 4 * sizeof(double);
    LiDeallocate(s->accumulation);
    s->accumulation = LiAllocate(size);
    if (!s->accumulation)
        return kRlRenderNoMemory;
    std::memset(s->accumulation, 0, size);
    return 0;
}

// The null pointer makes SubsampleOutput answer an error until SubsampleBegin has run again.
void SubsampleEnd()
{
    LiDeallocate(g_state->accumulation);
    g_state->accumulation = nullptr;
}

// Adds one sample row to the running sums and passes on an averaged row once a block is complete.
// The sums persist between calls, so the rows of a block must all arrive, with the one that
// completes it last.
LtStatus SubsampleOutput(LtInt32 row, const void *line)
{
    RlStandardState *s = g_state;
    RlScanLineState &e = RlScanLineStateGet();
    const int32_t factor = static_cast<int32_t>(e.subsample);
    // Whole blocks only. A band 10 wide with factor 3 gives 3 output pixels from columns 0 to 8,
    // and column 9 is ignored.
    const int32_t width = e.band.width / factor;
    if (!s->accumulation)
        return kRlRenderNoMemory;
    const bool bytes = s->outputFormat == kRlFormatBytes;
    // 32 bytes per pixel are four doubles, colour with alpha; otherwise three components are
    // averaged.
    const int components = bytes ? 3 : e.bytesPerPixel == 32 ? 4 : 3;
    const double area = static_cast<double>(factor) * factor;
    if (bytes) {
        auto *sum = static_cast<uint16_t *>(s->accumulation);
        const auto *in = static_cast<const unsigned char *>(line);
        for (int32_t x = 0; x < width * factor; ++x)
            for (int k = 0; k < 3; ++k)
                sum[(x / factor) * 3 + k] = static_cast<uint16_t>(sum[(x / factor) * 3 + k] + in[x * 3 + k]);
    } else {
        auto *sum = static_cast<double *>(s->accumulation);
        const auto *in = static_cast<const double *>(line);
        for (int32_t x = 0; x < width * factor; ++x)
            for (int k = 0; k < components; ++k)
                sum[(x / factor) * components + k] += in[x * components + k];
    }
    // With factor 3, rows 0 and 1 only add to the sums; row 2 completes the block and goes out as
    // row 2 / 3 = 0.
    if (row % factor != factor - 1)
        return 0;
    // The averaged row is built in the band's line buffer. Its samples are already in the sums, so
    // overwriting them loses nothing.
    unsigned char *out = e.band.lineBuffer;
    LtStatus status = 0;
    if (bytes) {
        auto *sum = static_cast<uint16_t *>(s->accumulation);
        const unsigned area16 = static_cast<unsigned>(factor * factor);
        for (int32_t x = 0; x < width * 3; ++x) {
            // The integer division drops the fraction: four samples summing to 47 give 11. The sum
            // is cleared straight away because the next block starts from it.
            out[x] = static_cast<unsigned char>(sum[x] / area16);
            sum[x] = 0;
        }
        status = e.scanBytes ? e.scanBytes(row / factor, out) : 0;
    } else {
        auto *sum = static_cast<double *>(s->accumulation);
        auto *o = reinterpret_cast<double *>(out);
        const bool clamp = s->outputFormat == kRlFormatClamped || s->outputFormat == kRlFormatRGBAClamped;
        for (int32_t x = 0; x < width * components; ++x) {
            double v = sum[x] / area;
            // Clamping follows the averaging, so samples above 1 count in full, and only the upper
            // end is limited.
            o[x] = clamp && v > 1 ? 1 : v;
            sum[x] = 0;
        }
        // Without a matching writer the row is dropped and the status is 0.
        status = components == 4 ? (e.scanRGBA ? e.scanRGBA(row / factor, o) : 0)
                                 : (e.scanDoubles ? e.scanDoubles(row / factor, o) : 0);
    }
    return status;
}

// The background colour of a band: the background shader's colour at
// normalised position (0, 0), scaled by the tone scale; black without a
// background shader.
LtStatus BackgroundColour()
{
    RlStandardState *s = g_state;
    // Black is set first and stays if there is no background shader, no shading globals or no
    // entry of the kind asked for.
    std::memset(s->backgroundColour, 0, sizeof s->backgroundColour);
    _LtShader *shader = LiBackgroundGet();
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtData entry{};
    LtStatus status = 0;
    if (shader && g && LiShaderGetEntry(shader, kBackgroundEntry, &entry) == 0 && entry.value.ptr) {
        // The shader reads its position from the shared globals, so they must be set before it
        // runs; they are not restored afterwards.
        g->xi = g->yi = 0;
        g->xs = g->ys = 0.5;
        g->xp = g->yp = 0;
        g->xf = g->yf = 0;
        status = LiShaderExecute(shader);
        double scale = 1.0;
        LtData tone{};
        // The scale is taken only from a control tagged float or double, both read through the
        // double member; otherwise it stays 1.
        if (LiControlGet(kToneScale, &tone) == 0 && (tone.type == LtTypeFloat || tone.type == LtTypeDouble))
            scale = tone.value.d;
        // Background shaders leave their colour in "Cb".
        for (int k = 0; k < 3; ++k)
            s->backgroundColour[k] = scale * g->Cb[k];
        if (BackgroundToned(shader)) {
            RlGenericReference *tones = LiToneListGet();
            RlGenericReference *node = tones->next;
            // The test follows the shader call, so the walk starts at the first node and still
            // runs the last one, to which tones points. Each tone shader takes the colour from Co
            // and leaves its result there for the next.
            for (;;) {
                std::memcpy(g->Co, s->backgroundColour, sizeof s->backgroundColour);
                if (node->data)
                    LiShaderExecute(static_cast<_LtShader *>(node->data));
                std::memcpy(s->backgroundColour, g->Co, sizeof s->backgroundColour);
                if (node == tones)
                    break;
                node = node->next;
            }
        }
    }
    // The byte form is derived last, so that it includes the scale and the tone shaders.
    for (int k = 0; k < 3; ++k)
        s->backgroundBytes[k] = RlStandardByte(s->backgroundColour[k]);
    // Only a status with bit 2 set is passed on; any other result of the background shader counts
    // as success.
    return status & 2 ? status : 0;
}

// Declared here because Initialise calls it before its definition.
LtStatus Update();

// The source record is ignored and a fresh one is built: flag 1, where the record made by
// Initialise has 0, and a pointer to the shading globals' alpha, or null without globals.
// ContextFree releases it.
LtStatus ContextCopy(void *, void **copy)
{
    auto *c = static_cast<RlStandardContext *>(LiAllocate(sizeof(RlStandardContext)));
    if (!c)
        return kRlRenderNoMemory;
    RlShaderGlobals *g = LiShaderGetGlobals();
    c->flag = 1;
    c->opacity = g ? &g->alpha : nullptr;
    *copy = c;
    return 0;
}

LtStatus ContextFree(void *record)
{
    LiDeallocate(record);
    return 0;
}

LtStatus ContextReset()
{
    return 0;
}

// Builds the state, hooks this module into the scan-line engine and creates one class per pass. A
// further call while the state exists returns 0 and changes nothing.
LtStatus Initialise()
{
    if (g_state)
        return 0;
    auto *s = static_cast<RlStandardState *>(LiAllocate(sizeof(RlStandardState)));
    if (!s)
        return kRlRenderNoMemory;
    // Zeroing leaves every callback slot null, which is how Update knows to use the default
    // ambient function.
    std::memset(s, 0, sizeof *s);
    // The state is stored before the rest is built because Update, called below, finds it through
    // g_state.
    g_state = s;
    auto *context = static_cast<RlStandardContext *>(LiAllocate(sizeof(RlStandardContext)));
    if (!context)
        return kRlRenderNoMemory;
    *context = RlStandardContext{0, nullptr};
    LtStatus registered =
        LiContextRegister(kRlStandardModule, context, ContextCopy, ContextFree, Fn(ContextReset));
    // A refused registration leaves the record with this function, which must free it.
    if (registered != 0) {
        LiDeallocate(context);
        return registered;
    }
    s->storedOnly = kRlStandardPhong;
    for (int k = 0; k < 4; ++k) {
        s->rayDepth[k] = 10;
        s->rayContribution[k] = kDefaultContribution[k];
    }
    s->outputFormat = kRlFormatBytes;
    RlScanLineState &e = RlScanLineStateGet();
    e.subsample = 1;
    e.process = 1;
    // Through these hooks the engine gets the background colour and the averaging of subsampled
    // rows; each of them relies on g_state.
    e.backgroundColour = BackgroundColour;
    e.subsampleBegin = SubsampleBegin;
    e.subsampleEnd = SubsampleEnd;
    e.subsampleOutput = SubsampleOutput;
    LtStatus status = Update();
    // One pair of free lists serves all the classes, so their entries have the size of the
    // engine's full polygon and edge records.
    s->polygonFreeList = LiFreeListCreate(kPolygonFreeList, sizeof(RlScanLinePolygon));
    s->edgeFreeList = LiFreeListCreate(kEdgeFreeList, sizeof(RlScanLineEdge));
    if (!s->polygonFreeList || !s->edgeFreeList)
        return status | kRlRenderNoMemory;
    for (auto &c : s->classes) {
        c = LiScanLineCreateClass();
        if (!c)
            return status | kRlRenderNoMemory;
        LtData v = RlDataPointer(s->polygonFreeList);
        LiScanLineSetControl(c, kRlScanLinePolygonFreeList, &v);
        v = RlDataPointer(s->edgeFreeList);
        LiScanLineSetControl(c, kRlScanLineEdgeFreeList, &v);
        // The control takes the address of the field, not the buffer pointer it holds at this
        // moment.
        v = RlDataPointer(&s->lineBuffer);
        LiScanLineSetControl(c, kRlScanLineLineBufferAddress, &v);
        v = RlDataNat32(1, LtTypeEnum);
        LiScanLineSetControl(c, kRlScanLineImageMode, &v);
    }
    // Class 0 runs the flat pass, which is set to work without vertex normals.
    LtData noNormals = RlDataNat32(0, LtTypeBoolean);
    LiScanLineSetControl(s->classes[0], kRlScanLineVertexNormals, &noNormals);
    status |= RlStandardSpansInstall(s);
    for (int k = 0; k < 3; ++k) {
        // The counters are held twice: here, where ControlGet reads them, and in the class.
        // ControlSet has to update both.
        s->interrupt[k][0] = 1;
        s->interrupt[k][1] = 10;
        LtData v = RlDataNat32(1);
        LiScanLineSetControl(s->classes[k], kRlScanLineInterruptStart, &v);
        v = RlDataNat32(10);
        LiScanLineSetControl(s->classes[k], kRlScanLineInterruptReload, &v);
    }
    RlStandardSelectWriters(s);
    RlStandardToneMapRenderInstall();
    return status;
}

// Undoes Initialise and returns 0 at once if there is no state. The pieces may be missing, so each
// is tested or may be null before it is released.
LtStatus Terminate()
{
    RlStandardState *s = g_state;
    if (!s)
        return 0;
    RlStandardToneMapRenderRemove();
    // The classes hold pointers to the free lists, so they are destroyed first.
    for (LtScanLineClass c : s->classes)
        if (c)
            LiScanLineDestroyClass(c);
    if (s->edgeFreeList)
        LiFreeListDestroy(s->edgeFreeList);
    if (s->polygonFreeList)
        LiFreeListDestroy(s->polygonFreeList);
    LiDeallocate(s->accumulation);
    RlScanLineTerminate();
    // Fetched before unregistering, because the pointer is still needed to free the record
    // afterwards.
    void *context = LiContext(kRlStandardModule);
    LiContextUnregister(kRlStandardModule);
    LiDeallocate(context);
    LiDeallocate(s);
    g_state = nullptr;
    return 0;
}

// Copies the callback slots to the places where they are used. CallBack only stores the memory,
// override and ambient functions, so a change to one of them takes effect when this runs.
LtStatus Update()
{
    RlStandardState *s = g_state;
    if (!s)
        return 0;
    RlScanLineUpdate();
    RlScanLineState &e = RlScanLineStateGet();
    // The memory policy is this module's own slots.
    e.frame.memoryPressure = reinterpret_cast<LtRenderMemoryPressureFunc>(s->pressureSlot);
    e.frame.memoryDecision = reinterpret_cast<LtRenderMemoryDecisionFunc>(s->decisionSlot);
    e.outputOverride = reinterpret_cast<decltype(e.outputOverride)>(s->overrideSlot);
    // The ambient function is never null after this, since an empty slot falls back to
    // DefaultAmbient.
    s->ambient = s->ambientSlot ? reinterpret_cast<LtStandardAmbientFunc>(s->ambientSlot) : DefaultAmbient;
    // A zero answer means the ray-trace module is initialised; Execute touches that module's
    // control only then.
    s->rayTracePresent = LiModuleIsInitialised(kRayTraceModule, 0) == 0;
    return 0;
}

// Saves a Boolean control and sets it false; answers whether it was read.
bool SwitchOff(LtNat32 code, LtData *saved)
{
    // An unreadable or non-Boolean control is left as it is, and the false answer tells Execute
    // not to restore it.
    if (LiControlGet(code, saved) != 0 || saved->type != LtTypeBoolean)
        return false;
    LtData off = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(code, &off);
    return true;
}

// Runs one pass: the code picks the class, two controls are switched off around the run, and
// progress is reported at both ends. It answers 2 without a state and refuses codes outside flat
// to Phong.
LtStatus Execute(LtNat32 code)
{
    RlStandardState *s = g_state;
    if (!s)
        return 2;
    if (code < kRlStandardFlat || code > kRlStandardPhong)
        return kRlRenderRefused;
    RlScanLineState &e = RlScanLineStateGet();
    // Cleared before the run, so that a value left by an earlier pass is not taken for one of this
    // pass.
    if (e.frame.statusWord)
        *e.frame.statusWord = 0;
    LtData rayTrace{}, shading{};
    // The presence test comes first, so the control is not read at all when the ray-trace module
    // is absent.
    const bool rayTraceSaved = s->rayTracePresent && SwitchOff(kRayTraceControl, &rayTrace);
    const bool shadingSaved = SwitchOff(kShadingControl, &shading);
    const LtNat32 index = code - kRlStandardFlat;
    s->pass = code;
    // Processes count from 1 and classes from 0; ProcessName uses the same numbers, so Gouraud is
    // class 1 and process 2.
    e.process = index + 1;
    RlStandardSelectWriters(s);
    LtData none{};
    LiProgress(RlRenderProgressCode(kRlStandardModule, e.process, kRlRenderProgressBegin), &none);
    const LtStatus status = LiScanLineExecute(s->classes[index]);
    LiProgress(RlRenderProgressCode(kRlStandardModule, e.process, kRlRenderProgressEnd), &none);
    // There is no return between switching the controls off and this point, so they are restored
    // also when the pass fails.
    if (rayTraceSaved)
        LiControlSet(kRayTraceControl, &rayTrace);
    if (shadingSaved)
        LiControlSet(kShadingControl, &shading);
    return status;
}

// Interrupt counter controls: 0xC0001 to 0xC0006, two per class.
bool CounterControl(LtNat32 code, int *cls, int *which)
{
    // Even offsets are start counters and odd ones reload values. Code 0xC0004 has offset 3, which
    // gives class 1 (Gouraud) and which = 1, its reload value.
    if (code < 0xC0001 || code > 0xC0006)
        return false;
    *cls = static_cast<int>((code - 0xC0001) / 2);
    *which = static_cast<int>((code - 0xC0001) % 2);
    return true;
}

// Answers the value with the tag of its control. No state, a null out and an unknown code all give
// the same status.
LtStatus ControlGet(LtNat32 code, LtData *out)
{
    RlStandardState *s = g_state;
    if (!s || !out)
        return kUnknownControl;
    int cls, which;
    if (CounterControl(code, &cls, &which)) {
        *out = RlDataNat32(s->interrupt[cls][which]);
        return 0;
    }
    switch (code) {
    case kRlStandardSubsample:
        *out = RlDataNat32(RlScanLineStateGet().subsample);
        return 0;
    case kRlStandardOutputFormat:
        *out = RlDataNat32(s->outputFormat, LtTypeEnum);
        return 0;
    case kRlStandardStoredOnly:
        *out = RlDataNat32(s->storedOnly, LtTypeEnum);
        return 0;
    // The four depth codes are not consecutive, since 0xC0014 is the first contribution. 0xC0013
    // is entry 0, and 0xC0016 - 0xC0014 gives entry 2.
    case 0xC0013:
    case 0xC0015:
    case 0xC0016:
    case 0xC0017:
        *out = RlDataNat32(s->rayDepth[code == 0xC0013 ? 0 : code - 0xC0014]);
        return 0;
    case 0xC0014:
        *out = RlDataReal(s->rayContribution[0], LtTypeFloat);
        return 0;
    // Entries 1 to 3: 0xC0019 - 0xC0017 is 2. Entry 0 has its own code, 0xC0014.
    case 0xC0018:
    case 0xC0019:
    case 0xC001A:
        *out = RlDataReal(s->rayContribution[code - 0xC0017], LtTypeFloat);
        return 0;
    // Answers the address of the engine's own flags, so the caller sees later changes without
    // asking again.
    case kRlStandardMemoryFlags:
        *out = RlDataPointer(&RlScanLineStateGet().memoryFlags);
        return 0;
    default:
        return kUnknownControl;
    }
}

// The type tag is not checked; each code reads the value member it expects, n32 for counts and
// enums and d for contributions.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlStandardState *s = g_state;
    if (!s || !value)
        return kUnknownControl;
    int cls, which;
    if (CounterControl(code, &cls, &which)) {
        // Recorded here for ControlGet, then passed to the class that counts with it.
        s->interrupt[cls][which] = value->value.n32;
        LtData v = RlDataNat32(value->value.n32);
        return LiScanLineSetControl(s->classes[cls],
                                    which ? kRlScanLineInterruptReload : kRlScanLineInterruptStart, &v);
    }
    switch (code) {
    case kRlStandardSubsample: {
        LtNat32 factor = value->value.n32;
        // Zero must not reach the engine state, because the averager divides by the factor. It
        // becomes 1, a larger factor than allowed becomes the maximum, and the caller gets a
        // message but still status 0.
        if (factor == 0 || factor > kRlStandardMaxSubsample) {
            const LtNat32 used = factor == 0 ? 1 : kRlStandardMaxSubsample;
            LiDiagnosticBegin(kSeveritySubsample, kMessageSubsample, kRlStandardModule);
            LiDiagnosticNat32(factor);
            LiDiagnosticNat32(used);
            LiDiagnosticEnd();
            factor = used;
        }
        RlScanLineStateGet().subsample = factor;
        return 0;
    }
    case kRlStandardOutputFormat:
        // The pixel writer and background filler depend on the format, so they are selected again
        // at once.
        s->outputFormat = value->value.n32;
        RlStandardSelectWriters(s);
        return 0;
    case kRlStandardStoredOnly:
        s->storedOnly = value->value.n32;
        return 0;
    case 0xC0013:
    case 0xC0015:
    case 0xC0016:
    case 0xC0017:
        s->rayDepth[code == 0xC0013 ? 0 : code - 0xC0014] = value->value.n32;
        return 0;
    case 0xC0014:
        s->rayContribution[0] = value->value.d;
        return 0;
    case 0xC0018:
    case 0xC0019:
    case 0xC001A:
        s->rayContribution[code - 0xC0017] = value->value.d;
        return 0;
    case kRlStandardMemoryFlags:
        // Read only: a set is accepted and ignored.
        return 0;
    default:
        return kUnknownControl;
    }
}

// Maps a callback code to its field in the state, so that CallBack can read and write all slots
// alike. Null means the code is none of this module's.
LtFunc *Slot(RlStandardState *s, LtNat32 code)
{
    switch (code) {
    case kRlStandardOverrideSlot:
        return &s->overrideSlot;
    case kRlStandardPixelWriterSlot:
        return &s->writerSlot;
    case kRlStandardBackgroundSlot:
        return &s->backgroundSlot;
    case kRlStandardAmbientSlot:
        return &s->ambientSlot;
    case kRlRenderMemoryPressureSlot:
        return &s->pressureSlot;
    case kRlRenderMemoryDecisionSlot:
        return &s->decisionSlot;
    default:
        return nullptr;
    }
}

// Stores *value in a slot when set is non-zero, otherwise reads the slot into *value.
LtStatus CallBack(int set, LtNat32 code, LtFunc *value)
{
    RlStandardState *s = g_state;
    if (!value)
        return kRlRenderRefused;
    LtFunc *slot = s ? Slot(s, code) : nullptr;
    if (!slot) {
        // A failed read still clears the answer, so the caller does not go on with an old pointer.
        if (!set)
            *value = nullptr;
        return kRlRenderRefused;
    }
    if (set) {
        *slot = *value;
        // A new writer or filler is in use immediately, unlike the other slots. Storing null
        // empties the slot but keeps the function in use.
        if (code == kRlStandardPixelWriterSlot && *value)
            s->writer = reinterpret_cast<LtStandardPixelWriter>(*value);
        if (code == kRlStandardBackgroundSlot && *value)
            s->background = reinterpret_cast<LtStandardBackgroundFiller>(*value);
        return 0;
    }
    // The writer and filler slots answer the ones in use.
    if (code == kRlStandardPixelWriterSlot)
        *value = Fn(s->writer);
    else if (code == kRlStandardBackgroundSlot)
        *value = Fn(s->background);
    else if (code == kRlStandardAmbientSlot)
        *value = Fn(s->ambient);
    else
        *value = *slot;
    return 0;
}

// The pointer carries a small process number and is never dereferenced. The numbers are those
// Execute puts in the engine's process field.
const char *ProcessName(void *process)
{
    switch (reinterpret_cast<uintptr_t>(process)) {
    case 1:
        return "Flat";
    case 2:
        return "Gouraud";
    case 3:
        return "Phong";
    default:
        return nullptr;
    }
}

// The build time answered to query 15.
constexpr LtNat32 kBuildTime = 0x41669C1F;

// The initialiser is positional, so the functions must stay in the order of the structure's
// fields; ControlSet stands before ControlGet.
const RlRenderModuleEntry kEntry = {kRlStandardModule,
                                    "lirenstd",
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
                                    CallBack,
                                    ProcessName};

} // namespace

// Answers null while the module is not initialised, so callers must test it.
RlStandardState *RlStandardStateGet()
{
    return g_state;
}

// The module's one exported entry: the shared answering code resolves every query from the table
// above.
LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer)
{
    return RlRenderEntryAnswer(&kEntry, query, answer);
}
