// Tone shading, background and foreground shaders, empty pixels and the
// automatic set-up of tone shaders. Everything works on the calling
// thread's shading context; the tone list is the caller's, while the
// inverse list (the same shaders, newest first) is owned here.
#include "lishader.h"

#include <cmath>

namespace
{

// Shared refusal status of the functions below: no shading context, a shader of the wrong class, a
// list element without a shader, or a view parameter that holds no pointer.
constexpr LtStatus kBad = 0x20000012;

RlShaderGlobals *Globals(RlShadingContext *c)
{
    return c ? c->shaderGlobals : nullptr;
}

// Answers 0 both for a null shader and for a failed enquiry, so a caller's one class comparison
// also covers these cases. The name and count answers are asked for because the call fills them,
// then dropped.
LtNat32 ClassOf(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0)
        return 0;
    return shaderClass;
}

void Scale(double *colour, double by)
{
    for (int i = 0; i < 3; ++i)
        colour[i] *= by;
}

void Clear(double *colour)
{
    colour[0] = colour[1] = colour[2] = 0;
}

// Walks a generic reference list from its first element (the one after
// the list itself) to the list.
template <typename F>
LtStatus Walk(RlGenericReference *list, F visit)
{
    if (!list)
        return 0;
    // The list is circular and its pointer names the last element, so the first is list->next. For
    // A, B, C the pointer is C and the visits run A, B, C; a list of one has next equal to itself
    // and is visited once.
    RlGenericReference *at = list->next;
    for (;;) {
        if (LtStatus status = visit(static_cast<LtShader>(at->data)))
            return status;
        // Tested after the visit, since the element the pointer names has to be visited too. A
        // visit that returns nonzero has already ended the walk with that status.
        if (at == list)
            return 0;
        at = at->next;
    }
}

// Runs the tone shaders in list order on the globals' "Co"; the first that fails stops the rest.
// The clamp follows even then, and also when there is no tone list, because an empty walk counts
// as success.
LtStatus ToneShade(RlShadingContext *c)
{
    RlShaderGlobals *g = Globals(c);
    if (!g)
        return kBad;
    LtStatus status = Walk(static_cast<RlGenericReference *>(c->toneList), LiShaderExecute);
    // With a ceiling of 1, (1.5, -0.2, 0.4) becomes (1, 0, 0.4). Clamping comes after the whole
    // list, so values between two tone shaders may leave the range.
    if (c->colourClamp)
        for (double &component : g->Co) {
            if (component > c->colourClampCeiling)
                component = c->colourClampCeiling;
            else if (component < 0)
                component = 0;
        }
    return status;
}

// Undoes the tone shaders newest first, the reverse of the order ToneShade applied them in. The
// visitor returns 0 whatever happens, so each shader gets its turn, and the answer is the status
// of the last one run, the oldest in the list.
LtStatus InverseToneShade(RlShadingContext *c)
{
    auto *list = static_cast<RlGenericReference *>(c->inverseToneList);
    if (!list)
        return 0;
    LtStatus last = 0;
    Walk(list, [&last](LtShader shader) {
        last = LiShaderInverse(shader);
        return LtStatus(0);
    });
    return last;
}

// Brings "Co" from one space into another; only a tone list converts.
void Convert(RlShadingContext *c, LtInt32 fromToned, LtNat32 wantToned)
{
    // Both flags are reduced to bool first, so any nonzero value means toned. Equal flags leave
    // "Co" untouched.
    if (!c->toneList || bool(fromToned) == bool(wantToned))
        return;
    if (fromToned)
        InverseToneShade(c);
    else
        ToneShade(c);
}

// Whether a background or foreground shader's result counts as toned
// under a tone mode.
LtInt32 CountsAsToned(LtInt32 mode, LtShader shader)
{
    // Mode 1 forces "not toned" and any mode other than 2 forces "toned"; mode 2 lets the shader's
    // own flags decide.
    if (mode == 1)
        return 0;
    if (mode != 2)
        return 1;
    // Bit 0x4 set with bit 0x2 clear is the one combination that answers "not toned". Flags 0x4
    // give 0, flags 0x6 give 1, and a missing shader or a failed flag query also gives 1.
    LtNat32 flags = 0;
    if (shader && LiShaderGetFlags(shader, 4, &flags) == 0 && (flags & 0x4) && !(flags & 0x2))
        return 0;
    return 1;
}

// Common part of the background and foreground setters. A null shader skips the class check and
// empties the slot; a refused shader leaves the slot as it was. The slot stores the bare pointer,
// so the shader must outlive its use here.
LtStatus SetImageShader(LtShader shader, LtNat32 wanted, LtNat32 message, LtShader *slot)
{
    if (shader) {
        LtNat32 shaderClass = ClassOf(shader);
        if (shaderClass != wanted) {
            LiDiagnosticBegin(kBad, message, 5);
            LiDiagnosticGenericPtr(shader);
            LiDiagnosticInt32(static_cast<int32_t>(shaderClass));
            LiDiagnosticEnd();
            return kBad;
        }
    }
    *slot = shader;
    return 0;
}

LtStatus ReadView(LtNat32 parameter, LtData *out)
{
    *out = LtData{};
    LtStatus status = LiViewParamGet(parameter, out);
    // A successful read with a null pointer is turned into a failure, so callers may dereference
    // the value once the status is 0.
    if (status == 0 && !out->value.ptr)
        return kBad;
    return status;
}

double Whole(double value)
{
    return std::trunc(value);
}

} // namespace

// Installs the caller's list and rebuilds the inverse list from it. The list itself is not copied,
// so the caller must keep it and its shaders alive while it is set. A null list passes both walks
// and clears the two lists.
LtStatus LiToneListSet(RlToneList *list)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    // Every element is checked before anything changes.
    LtStatus refused = Walk(list, [](LtShader shader) -> LtStatus {
        if (!shader) {
            LiDiagnosticBegin(kBad, 988, 5);
            LiDiagnosticEnd();
            return kBad;
        }
        LtNat32 shaderClass = ClassOf(shader);
        if (shaderClass != kRlToneClass) {
            LiDiagnosticBegin(kBad, 946, 5);
            LiDiagnosticGenericPtr(shader);
            LiDiagnosticNat32(shaderClass);
            LiDiagnosticEnd();
            return kBad;
        }
        return 0;
    });
    if (refused)
        return refused;
    c->toneList = list;
    // The old inverse list goes before the new one is built, and the context's pointer is cleared
    // at once so that it does not name freed references if the build fails.
    LiGenericReferenceDestroy(static_cast<RlGenericReference *>(c->inverseToneList), nullptr);
    c->inverseToneList = nullptr;
    // Each new reference goes in front of the others, so the inverse list
    // runs newest first.
    RlGenericReference *inverse = nullptr;
    LtStatus status = Walk(list, [&inverse](LtShader shader) -> LtStatus {
        RlGenericReference *node = LiGenericReferenceCreate(shader);
        if (!node)
            return 0x20000006;
        if (!inverse) {
            // The first shader's reference stays the list pointer and therefore the last element
            // visited.
            inverse = node;
        } else {
            // Inserting directly after the pointer puts the newest first. For A, B, C the links
            // become A to B, then A to C to B, so a walk visits C, B, A.
            node->next = inverse->next;
            inverse->next = node;
        }
        return 0;
    });
    if (status) {
        LiGenericReferenceDestroy(inverse, nullptr);
        return status;
    }
    c->inverseToneList = inverse;
    return 0;
}

RlToneList *LiToneListGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlToneList *>(c->toneList) : nullptr;
}

RlGenericReference *LiToneInverseListGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlGenericReference *>(c->inverseToneList) : nullptr;
}

LtStatus LiToneShade(void)
{
    return ToneShade(RlShadingContextGet());
}

LtStatus LiInverseToneShade(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? InverseToneShade(c) : 0;
}

namespace
{

// Applies the tone list, or its inverse, to the colour of a shade context, or to the current "Co"
// of the globals when no context is given. Either output may be null. The answer is 0 in every
// case, also without shading globals, when neither output is written.
LtStatus EvaluateTone(LtShadeContext context, double *colour, bool inverse)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = Globals(c);
    if (!g)
        return 0;
    // The globals must be loaded before the shaders run, since they work on the thread's globals
    // and not on the context.
    if (context)
        RlShadeContextToGlobals(context, g);
    if (inverse)
        InverseToneShade(c);
    else
        ToneShade(c);
    if (context)
        LiShadeContextSetCo(context, g->Co);
    if (colour)
        for (int i = 0; i < 3; ++i)
            colour[i] = g->Co[i];
    return 0;
}

} // namespace

LtStatus LiShaderEvaluateTone(LtShadeContext context, double *colour)
{
    return EvaluateTone(context, colour, false);
}

LtStatus LiShaderEvaluateInverseTone(LtShadeContext context, double *colour)
{
    return EvaluateTone(context, colour, true);
}

LtStatus LiBackgroundSet(LtShader shader)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? SetImageShader(shader, kRlBackgroundClass, 360, &c->backgroundShader) : kBad;
}

LtStatus LiForegroundSet(LtShader shader)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? SetImageShader(shader, kRlForegroundClass, 361, &c->foregroundShader) : kBad;
}

LtShader LiBackgroundGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->backgroundShader : nullptr;
}

LtShader LiForegroundGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->foregroundShader : nullptr;
}

// Settles whether background and foreground results count as toned, from the modes and the shaders
// now set; run it again after either changes. Without a tone list the flags keep their old values,
// which does no harm because Convert ignores them then.
LtStatus RlToneModesResolve(RlShadingContext *c)
{
    if (!c || !c->toneList)
        return 0;
    c->backgroundToned = CountsAsToned(c->backgroundToneMode, c->backgroundShader);
    c->foregroundToned = CountsAsToned(c->foregroundToneMode, c->foregroundShader);
    return 0;
}

LtStatus RlEmptyPixelFunctionSelect(RlShadingContext *c)
{
    if (!c)
        return kBad;
    // The background shader is the one asked when both are set; the foreground shader is asked
    // when it stands alone.
    LtShader reader = c->backgroundShader ? c->backgroundShader : c->foregroundShader;
    // Remembered so that RlEmptyPixelShadeDefault can skip the eye-ray set-up for shaders that do
    // not read "unitI".
    c->usesUnitI = reader && LiShaderGetGlobalUse(reader, "unitI") ? 1 : 0;
    RlEmptyPixelFunc chosen = RlEmptyPixelNone;
    if (c->backgroundShader && c->foregroundShader)
        chosen = RlEmptyPixelBoth;
    else if (c->backgroundShader)
        chosen = RlEmptyPixelBackground;
    else if (c->foregroundShader)
        chosen = RlEmptyPixelForeground;
    // Stored as a plain LtFunc; the caller must cast it back to RlEmptyPixelFunc before the call.
    // The choice is a snapshot, so a shader set later needs a new selection.
    c->emptyPixelFunction = reinterpret_cast<LtFunc>(chosen);
    return 0;
}

// Used when neither shader is set: black, with zero alpha and transparency colour. A nonzero
// keepColour leaves the "Co" the caller put there.
LtStatus RlEmptyPixelNone(RlShadingContext *c, LtNat32, LtNat32 keepColour)
{
    RlShaderGlobals *g = Globals(c);
    if (!g)
        return kBad;
    Clear(g->Cb);
    g->alpha = 0;
    Clear(g->To);
    if (!keepColour)
        Clear(g->Co);
    return 0;
}

// The shader leaves its result in "Cb", which stays unscaled; "Co" receives the scaled copy. With
// a scale of 0.5, "Cb" (0.8, 0.4, 0.2) gives "Co" (0.4, 0.2, 0.1), which is then brought into the
// space asked for.
LtStatus RlEmptyPixelBackground(RlShadingContext *c, LtNat32 toned, LtNat32)
{
    RlShaderGlobals *g = Globals(c);
    if (!g)
        return kBad;
    LtStatus status = LiShaderExecute(c->backgroundShader);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = c->backgroundScale * g->Cb[i];
    Convert(c, c->backgroundToned, toned);
    return status;
}

// A foreground shader works on the "Co" it finds, so the colours are cleared before it runs. With
// keepColour it starts from the caller's "Co" instead.
LtStatus RlEmptyPixelForeground(RlShadingContext *c, LtNat32 toned, LtNat32 keepColour)
{
    RlShaderGlobals *g = Globals(c);
    if (!g)
        return kBad;
    Clear(g->Cb);
    if (!keepColour)
        Clear(g->Co);
    LiShaderExecute(c->foregroundShader);
    Scale(g->Co, c->foregroundScale);
    Convert(c, c->foregroundToned, toned);
    return 0;
}

// Chains both shaders through "Co": background, conversion, foreground, conversion. A failing
// shader ends the chain at once and leaves "Co" as far as it had come.
LtStatus RlEmptyPixelBoth(RlShadingContext *c, LtNat32 toned, LtNat32)
{
    RlShaderGlobals *g = Globals(c);
    if (!g)
        return kBad;
    if (LtStatus status = LiShaderExecute(c->backgroundShader))
        return status;
    for (int i = 0; i < 3; ++i)
        g->Co[i] = c->backgroundScale * g->Cb[i];
    // The foreground shader must find the background in its own space. With a toned background, an
    // untoned foreground and a toned result wanted, the inverse list runs here and the forward
    // list after the foreground.
    Convert(c, c->backgroundToned, c->foregroundToned);
    if (LtStatus status = LiShaderExecute(c->foregroundShader))
        return status;
    Scale(g->Co, c->foregroundScale);
    Convert(c, c->foregroundToned, toned);
    return 0;
}

// The eye-ray set-up of the shading context, for a point of no primitive.
typedef LtStatus (*RlEyeRaySetUpFunc)(RlShadingContext *context, RlShaderGlobals *globals, void *primitive);

// The order of the steps matters: defaults first, so that they do not overwrite later results,
// then the selection, which sets usesUnitI, then the eye ray, which depends on it, and last the
// shading itself.
LtStatus RlEmptyPixelShadeDefault(RlShaderGlobals *g, RlShadingContext *c, LtNat32 flags)
{
    if (!g || !c)
        return kBad;
    LtStatus result = 0;
    if (flags & kRlEmptyPixelDefaults)
        RlShaderGlobalsDefaults(c, g);
    // Also selects when nothing was chosen yet, which guarantees a function for the call below.
    if ((flags & kRlEmptyPixelReselect) || !c->emptyPixelFunction)
        RlEmptyPixelFunctionSelect(c);
    if ((flags & kRlEmptyPixelEyeRay) && (c->usesUnitI || (flags & kRlEmptyPixelForceEyeRay)) &&
        c->eyeRaySetUpHook) {
        // The eye-ray set-up may write "modI", so the caller's value is kept aside and put back on
        // request.
        double modI = g->modI;
        reinterpret_cast<RlEyeRaySetUpFunc>(c->eyeRaySetUpHook)(c, g, nullptr);
        if (flags & kRlEmptyPixelKeepModI)
            g->modI = modI;
    }
    reinterpret_cast<RlEmptyPixelFunc>(c->emptyPixelFunction)(c, (flags & kRlEmptyPixelToned) ? 1 : 0,
                                                              (flags & kRlEmptyPixelKeepColour) ? 1 : 0);
    // Alpha is forced to 0 after the shaders, whatever they wrote: no primitive covers this pixel.
    g->alpha = 0;
    return result;
}

LtStatus LiEmptyPixelShade(LtNat32 flags)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = Globals(c);
    if (!g)
        return kBad;
    // An installed hook replaces the default shading completely and receives the flags unchanged.
    auto hook = reinterpret_cast<RlEmptyPixelHookFunc>(c->emptyPixelShadeHook);
    return hook ? hook(g, c, flags) : RlEmptyPixelShadeDefault(g, c, flags);
}

// Finds the factor by which image width and height are multiplied for the set-up rendering, aiming
// at no fewer than about 1000 samples. On failure the caller's value is not written.
LtStatus RlToneAutoSetupScale(double *scale)
{
    if (!scale)
        return 0x40000022;
    LtData direction{}, further{};
    if (LtStatus status = ReadView(19, &direction))
        return status;
    if (LtStatus status = ReadView(23, &further))
        return status;
    const auto *a = static_cast<const double *>(direction.value.ptr);
    const auto *b = static_cast<const double *>(further.value.ptr);
    double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    // A vector of zero length gives cosine 0, which fails the test below and avoids a division by
    // zero.
    double cosine = la > 0 && lb > 0 ? (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb) : 0;
    bool perspective = false;
    // The two vectors point the same way, within a relative tolerance.
    if (std::fabs(cosine - 1) < (std::fabs(cosine) + 2) * 0.0001) {
        LtData kind{};
        if (LtStatus status = ReadView(11, &kind))
            return status;
        perspective = *static_cast<const LtNat32 *>(kind.value.ptr) == 2;
    }
    LtData size{};
    if (LtStatus status = ReadView(12, &size))
        return status;
    const auto *wh = static_cast<const LtNat32 *>(size.value.ptr);
    // Converted to double before any arithmetic, so the products and quotients below are neither
    // truncated nor wrapped as integers.
    const double w = wh[0], h = wh[1];
    const double m = std::min(w, h);
    // 1000 samples are enough to set a tone shader up; views that give
    // fewer are sampled more finely, with a margin of 2 per cent.
    constexpr double kSamples = 1000;
    if (perspective) {
        LtData angle{};
        if (LtStatus status = ReadView(43, &angle))
            return status;
        // The factor is 2 * 180 / pi, so b is the image size at which a pixel in the centre spans
        // one degree. An angle of pi/4 gives 47. The negated comparisons that follow also catch a
        // NaN, and an image no larger than b is sampled as it is.
        double b = Whole(std::tan(*static_cast<const double *>(angle.value.ptr) * 0.5) * 114.59155902616465);
        // An angle outside (0, pi) gives no usable field of view: the
        // image is sampled as it is.
        if (!(b < m) || !(b > 0)) {
            *scale = 1.0;
            return 0;
        }
        double s = b / m;
        // For 512 by 512 and b = 47, s is 47/512 and n is 2209, so s stands. For b = 23, n is 529
        // and s grows to about 0.063, which gives 32 by 32, or 1024 samples. The lower bound of 1
        // on n prevents a division by zero.
        double n = Whole(s * h) * Whole(s * w);
        *scale = n >= kSamples ? s : s * std::sqrt(kSamples / std::max(n, 1.0)) * 1.02;
        return 0;
    }
    // Other views use a quarter of each side. 640 by 480 gives 19200 samples and keeps 0.25; 100
    // by 80 gives 500, so the scale becomes about 0.361, or 36 by 28 samples. The 0.255 is 0.25
    // with the 2 per cent margin, and a very small image can get a scale above 1.
    double n = Whole(h * 0.25) * Whole(w * 0.25);
    *scale = n >= kSamples ? 0.25 : std::sqrt(kSamples / std::max(n, 1.0)) * 0.255;
    return 0;
}

namespace
{

// One control saved before the set-up and put back after it, also after a
// failure; one the kit does not hold is neither changed nor restored.
struct SavedControl
{
    LtNat32 code;
    LtData value;
    bool saved;
};

// Lets the post-process module see a tone shader's image as the tone
// shaders before it leave it.
LtStatus PostProcessStep(LtShader shader, RlShaderAutoSetup *record)
{
    typedef LtStatus (*Install)(RlGenericReference * reference);
    // Without the module's install callback there is nothing to run, and the step counts as done.
    auto install = reinterpret_cast<Install>(LiCallBackGet(0x440001));
    if (!install)
        return 0;
    LtShader tone = LiShaderCreate(0x440001, "tone");
    if (!tone)
        return 0x20000006;
    RlGenericReference *one = LiGenericReferenceCreate(shader);
    RlGenericReference *self = LiGenericReferenceCreate(tone);
    LtStatus status = one && self ? 0 : 0x20000006;
    if (!status) {
        // The temporary shader sees a list of just this one tone shader. The argument points at
        // the reference, so the reference must live until the run is over.
        LtData list = RlDataPointer(one);
        status |= LiShaderSetArg(tone, "tone list", &list);
        status |= install(self);
        LtData buffer{};
        // Argument 1 of the record holds the screen buffer to work on. The setter may be absent
        // from the program, hence the test of its address.
        if (LiShaderAutoSetupGetArg(record, 1, &buffer) == 0 && LiScreenBufferSet)
            status |= LiScreenBufferSet(static_cast<RlScreenBuffer *>(buffer.value.ptr));
        // Statuses are joined with OR, so after several failures the result tells that something
        // failed but not reliably what.
        status |= LiExecute(0x440001);
        if (LiScreenBufferSet)
            LiScreenBufferSet(nullptr);
        // Buffer and shader are taken out of the module before the references and the shader are
        // destroyed, or it would keep pointers to freed memory.
        install(nullptr);
    }
    LiGenericReferenceDestroy(self, nullptr);
    LiGenericReferenceDestroy(one, nullptr);
    LiShaderDestroy(tone);
    return status;
}

} // namespace

// Sets up the tone shaders one after another, each on an image that has passed through those
// before it. A null list means the context's own, and no list at all is a success. A record
// already installed is used and left installed; otherwise the default one is borrowed for the call
// and reset afterwards.
LtStatus LiToneListAutoSetup(RlToneList *list)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    if (!list)
        list = static_cast<RlToneList *>(c->toneList);
    if (!list)
        return 0;
    RlShaderAutoSetup *record = LiShaderAutoSetupGet();
    bool installed = false;
    if (!record) {
        record = RlShaderAutoSetupDefault();
        if (!record)
            return 0x40000022;
        LiShaderAutoSetupSet(record);
        installed = true;
    }
    LtStatus status = 0;
    LtData active = RlDataNat32(1);
    LiShaderAutoSetupSetArg(record, 2, &active);
    double scale = 1.0;
    status = RlToneAutoSetupScale(&scale);
    if (status == 0) {
        LtData scaleValue = RlDataReal(scale);
        LiShaderAutoSetupSetArg(record, 3, &scaleValue);
        // The value field has two uses: here it holds the setting wanted during the set-up, and
        // after the loop below the old setting to put back. Code 0x50008 is the colour clamp,
        // switched off so that the set-up sees unclamped values.
        SavedControl saved[] = {{0x450064, RlDataNat32(1, LtTypeBoolean), false},
                                {0x50008, RlDataNat32(0, LtTypeBoolean), false},
                                {0xC000F, RlDataNat32(0xC0002, LtTypeEnum), false}};
        for (SavedControl &control : saved) {
            LtData wanted = control.value;
            control.value = LtData{};
            // Marked as saved when both the read and the change succeeded, so the restoring loop
            // touches no control that was left alone.
            if (LiControlGet(control.code, &control.value) == 0)
                control.saved = LiControlSet(control.code, &wanted) == 0;
        }
        // Same circular order as Walk, written out because the last element is treated
        // differently. Failures leave by break, so the controls are still restored.
        for (RlGenericReference *at = list->next;; at = at->next) {
            auto *shader = static_cast<LtShader>(at->data);
            status |= LiShaderAutoSetup(shader, nullptr);
            if (status)
                break;
            // No shader follows the last one, so its image need not be passed on.
            if (at == list)
                break;
            status |= PostProcessStep(shader, record);
            if (status)
                break;
        }
        for (const SavedControl &control : saved)
            if (control.saved)
                LiControlSet(control.code, &control.value);
    }
    // Clean-up for a borrowed record; a caller's own record keeps its buffer, scale and active
    // mark.
    if (installed) {
        LiShaderAutoSetupSet(nullptr);
        LtData buffer{};
        if (LiShaderAutoSetupGetArg(record, 1, &buffer) == 0 && buffer.value.ptr && LiScreenBufferDestroy)
            status |= LiScreenBufferDestroy(static_cast<RlScreenBuffer *>(buffer.value.ptr));
        const LtData none = RlDataPointer(nullptr), one = RlDataReal(1.0), inactive = RlDataNat32(0),
                     keep = RlDataNat32(1);
        // The buffer pointer is cleared because the buffer has just been destroyed, and the other
        // arguments are reset so that the next set-up does not start from this one's values.
        LiShaderAutoSetupSetArg(record, 1, &none);
        LiShaderAutoSetupSetArg(record, 3, &one);
        LiShaderAutoSetupSetArg(record, 2, &inactive);
        LiShaderAutoSetupSetArg(record, 4, &keep);
        LiShaderAutoSetupSetArg(record, 5, &none);
    }
    return status;
}

// Stores one tone control in the calling thread's context. A new tone mode takes effect in the
// toned flags at the next RlToneModesResolve.
LtStatus RlToneControlSet(LtNat32 code, const LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value)
        return kBad;
    switch (code) {
    case 0x50008:
        c->colourClamp = value->value.n32 ? 1 : 0;
        return 0;
    case 0x5000E:
        c->colourClampCeiling = value->value.d;
        return 0;
    case 0x5000F:
        c->backgroundScale = value->value.d;
        return 0;
    case 0x50010:
        c->foregroundScale = value->value.d;
        return 0;
    case 0x50011:
        c->backgroundToneMode = value->value.i32;
        return 0;
    case 0x50012:
        c->foregroundToneMode = value->value.i32;
        return 0;
    // An answer of 2 marks a code that is not kept here, as distinct from kBad for a missing
    // context or value.
    default:
        return 2;
    }
}

LtStatus RlToneControlGet(LtNat32 code, LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value)
        return kBad;
    switch (code) {
    case 0x50008:
        *value = RlDataNat32(c->colourClamp ? 1 : 0, LtTypeBoolean);
        return 0;
    case 0x5000E:
        *value = RlDataReal(c->colourClampCeiling);
        return 0;
    case 0x5000F:
        *value = RlDataReal(c->backgroundScale);
        return 0;
    case 0x50010:
        *value = RlDataReal(c->foregroundScale);
        return 0;
    case 0x50011:
        *value = RlDataNat32(static_cast<LtNat32>(c->backgroundToneMode), LtTypeInt32);
        // The mode is signed, so it is written again through the signed member that
        // RlToneControlSet reads.
        value->value.i32 = c->backgroundToneMode;
        return 0;
    case 0x50012:
        *value = RlDataNat32(static_cast<LtNat32>(c->foregroundToneMode), LtTypeInt32);
        value->value.i32 = c->foregroundToneMode;
        return 0;
    default:
        return 2;
    }
}

LtStatus RlToneInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    c->toneList = nullptr;
    // A scale of 1 leaves shader results unchanged.
    c->backgroundScale = c->foregroundScale = 1.0;
    // Mode 2 leaves the toned decision to each shader's flags, see CountsAsToned.
    c->backgroundToneMode = c->foregroundToneMode = 2;
    return 0;
}

LtStatus RlBackgroundInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    c->backgroundShader = nullptr;
    c->usesUnitI = 0;
    // Matches the empty shader slots, so an empty pixel can be shaded before any selection.
    c->emptyPixelFunction = reinterpret_cast<LtFunc>(RlEmptyPixelNone);
    // A hook installed earlier survives initialisation.
    if (!c->emptyPixelShadeHook)
        c->emptyPixelShadeHook = reinterpret_cast<LtFunc>(RlEmptyPixelShadeDefault);
    return 0;
}

LtStatus RlForegroundInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    c->foregroundShader = nullptr;
    return 0;
}

LtStatus RlToneTerminate(void)
{
    // The inverse list is the shading state's own: it goes with the module.
    if (RlShadingContext *c = RlShadingContextGet()) {
        LiGenericReferenceDestroy(static_cast<RlGenericReference *>(c->inverseToneList), nullptr);
        c->inverseToneList = nullptr;
        // The tone list belongs to the caller, so it is forgotten here and not destroyed.
        c->toneList = nullptr;
    }
    return 0;
}

LtStatus RlBackgroundTerminate(void)
{
    return 0;
}

LtStatus RlForegroundTerminate(void)
{
    return 0;
}
