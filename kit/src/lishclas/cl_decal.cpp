// The "decal" reflectance and the "decal" colour, declared through the
// standard set's table-driven constructor. Their evaluations run the
// shaders they are given on the shading globals, moving the texture
// coordinates between the base's and the decal's texture spaces, and blend
// the decal's results over the base's by the cover the decal's selector
// (or transparency) gives.
#include "cl_decal.h"

#include "cl_pattern.h"
#include "sh_event.h"
#include "sh_pipe.h"

#include <cmath>
#include <cstring>

namespace
{

// PixelPolygon and SetPixelPolygon read and write this control. kTextureChanged is the event to
// signal whenever the texture globals have been replaced behind the back of texture filtering.
constexpr LtNat32 kPixelPolygonControl = 0x50013, kTextureChanged = 20;
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kTransparencyClass = 0x50003,
                  kDisplacementClass = 0x50004, kTextureSpaceClass = 0x50005;

// Argument slots of the reflectance.
enum : LtNat32
{
    // These values are positions in the first fifteen entries of the argument table in
    // rls_decal_reflectance, so the two must be reordered together. The ten shader slots have to
    // stay contiguous from kSelector to kDecalReflectance, because PrepareReflectance resets them
    // by looping over that range.
    kSelector,
    kDecalSpace,
    kBaseDisplacement,
    kDecalDisplacement,
    kBaseTransparency,
    kDecalTransparency,
    kBaseColour,
    kDecalColour,
    kBaseReflectance,
    kDecalReflectance,
    kKeepBaseSpace,
    kTransparencyMode,
    kTransmission,
    kKd,
    kKt,
};
// Its private slots: whether the decal's and the base's reflectances shade
// shadow rays, and their "reflectance kt".
enum : LtNat32
{
    // Positions in the kUniforms table of rls_decal_reflectance: two booleans, then two floats.
    // PrepareReflectance fills them and EvaluateReflectance reads them, so no child shader has to
    // be queried for them during shading.
    kDecalShadows,
    kBaseShadows,
    kDecalKt,
    kBaseKt,
};
// Argument slots of the colour.
enum : LtNat32
{
    // Positions in the first four entries of the argument table in rls_decal_colour; PrepareColour
    // loops from the first to the last.
    kColourSpace,
    kColourTransparency,
    kColourDecal,
    kColourBase,
};

// Checks the type before trusting the pointer, so a slot that holds no shader comes back as null.
// Callers use that null as "this part of the material is absent".
LtShader Shader(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, slot, &v);
    return v.type == LtTypeShader ? static_cast<LtShader>(v.value.ptr) : nullptr;
}

// Returns the 32-bit member without checking the type, so it suits boolean and enum slots only; a
// float slot must be read through the real-valued helpers.
LtNat32 Word(void *data, LtNat32 kind, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, slot, &v);
    return v.value.n32;
}

void SetBoolean(void *data, LtNat32 slot, bool value)
{
    const LtData v = RlDataNat32(value ? 1 : 0, LtTypeBoolean);
    RlShaderDataSetItem(data, kRlStUniform, slot, &v);
}

// A control that cannot be read counts as switched on.
LtNat32 PixelPolygon()
{
    LtData v{};
    return LiControlGet(kPixelPolygonControl, &v) == 0 ? v.value.n32 : 1;
}

void SetPixelPolygon(LtNat32 value)
{
    const LtData v = RlDataNat32(value ? 1 : 0, LtTypeBoolean);
    LiControlSet(kPixelPolygonControl, &v);
}

void Execute(LtShader s)
{
    if (s)
        LiShaderExecute(s);
}

// Guarantees a writable normal: a null N is pointed at the globals' own storage and stays pointed
// there after the call.
double *Normal(RlShaderGlobals *g)
{
    if (!g->N)
        g->N = g->storageN;
    return g->N;
}

// Takes the two derivative vectors by value, since the globals hold only pointers whose targets a
// later shader may overwrite. A null pointer is recorded as a zero vector, and Restore then writes
// those zeros into real storage instead of making the pointer null again.
RlClTextureState Save(RlShaderGlobals *g)
{
    RlClTextureState state{g->s, g->t, {0, 0, 0}, {0, 0, 0}, g->ds, g->dt};
    if (g->dPds)
        std::memcpy(state.dPds, g->dPds, sizeof state.dPds);
    if (g->dPdt)
        std::memcpy(state.dPdt, g->dPdt, sizeof state.dPdt);
    return state;
}

// Puts a texture state back into the globals, by value into the vectors
// they point at, and tells texture filtering it changed.
void Restore(RlShaderGlobals *g, const RlClTextureState &state)
{
    g->s = state.s;
    g->t = state.t;
    g->ds = state.ds;
    g->dt = state.dt;
    if (!g->dPds)
        g->dPds = g->storageDPds;
    if (!g->dPdt)
        g->dPdt = g->storageDPdt;
    std::memcpy(g->dPds, state.dPds, sizeof state.dPds);
    std::memcpy(g->dPdt, state.dPdt, sizeof state.dPdt);
    LiEventSignal(kTextureChanged, nullptr);
}

void Copy3(double *to, const double *from)
{
    for (int i = 0; i < 3; ++i)
        to[i] = from[i];
}

// Runs a displacement with the base normal and adds the change it made,
// times f, to the normal as it was.
void Displace(RlShaderGlobals *g, LtShader shader, const double *base, double f)
{
    // With f = 0.5, a normal and base of (0, 0, 1) and a shader that answers (0.6, 0, 0.8), the
    // sum is (0.3, 0, 0.9), which normalises to about (0.316, 0, 0.949). Since only the change is
    // added, base and decal displacements accumulate although both start from the same base
    // normal.
    double *N = Normal(g);
    double before[3];
    Copy3(before, N);
    Copy3(N, base);
    LiShaderExecute(shader);
    double n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = before[i] + f * (N[i] - base[i]);
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Changes that cancel the normal out, or a shader that yields infinities or NaN, would make
    // the division meaningless; the normal from before the call is kept then.
    if (length > 0 && std::isfinite(length)) {
        for (int i = 0; i < 3; ++i)
            N[i] = n[i] / length;
    } else {
        Copy3(N, before);
    }
}

// Runs before shading: resets the child shaders, then condenses what they report into flag set 1
// and the private uniforms that EvaluateReflectance reads.
LtStatus PrepareReflectance(void *data)
{
    LtData kt{};
    RlShaderDataGetItem(data, kRlStArgument, kTransmission, &kt);
    // The exported "reflectance kt" mirrors the transmission factor. That argument has no fallback
    // value, so the type test turns an unset factor into 0.
    RlStSetReal(data, kRlStArgument, kKt, kt.type == LtTypeFloat ? kt.value.d : 0);
    // The resets come before the flag and argument queries below, so those see the children as
    // they are after their reset.
    for (LtNat32 slot = kSelector; slot <= kDecalReflectance; ++slot)
        if (LtShader s = Shader(data, slot))
            LiShaderReset(s);
    LtNat32 word = 0;
    for (LtNat32 slot : {kBaseTransparency, kDecalTransparency, kBaseReflectance, kDecalReflectance}) {
        LtNat32 flags = 0;
        // One child with a non-zero flag set 1 is enough. The later kt test ORs 4 into the word,
        // so the result is 0, 3, 4 or 7.
        if (LtShader s = Shader(data, slot); s && LiShaderGetFlags(s, 1, &flags) == 0 && flags != 0)
            word = 3;
    }
    // A missing shader, a failed query and a clear bit all give false, which keeps that
    // reflectance from running while inside_shadow is set.
    auto shadows = [](LtShader s) {
        LtNat32 flags = 0;
        return s && LiShaderGetFlags(s, 4, &flags) == 0 && (flags & 0x10) != 0;
    };
    SetBoolean(data, kBaseShadows, shadows(Shader(data, kBaseReflectance)));
    SetBoolean(data, kDecalShadows, shadows(Shader(data, kDecalReflectance)));
    const std::pair<LtNat32, LtNat32> kts[] = {{kDecalReflectance, kDecalKt}, {kBaseReflectance, kBaseKt}};
    for (const auto &[slot, uniform] : kts) {
        double value = 0;
        if (LtShader s = Shader(data, slot)) {
            LtData v{};
            int found = 0;
            // A child without the argument keeps a kt of 0 and does not raise the flag.
            if (LiShaderGetPredefinedArg(s, "reflectance kt", &v, &found) == 0 && found) {
                value = v.value.d;
                word |= 4;
            }
        }
        RlStSetReal(data, kRlStUniform, uniform, value);
    }
    RlStSetFlagSet(data, 1, word);
    RlClDecalNestingGet()->depth = 0;
    return 0;
}

// Blends base and decal in a fixed order: base displacement, base transparency, selector, decal
// transparency, decal displacement, colours, reflectances. A child reflectance may itself be a
// decal, so the per-context nesting state carries the base normal, transmission, opacity and
// outermost texture state down to it. On the way out, each level puts back what the enclosing one
// relies on.
LtStatus EvaluateReflectance(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlClDecalNesting *n = RlClDecalNestingGet();
    double *N = Normal(g);
    double P[3] = {0, 0, 0};
    if (g->P)
        Copy3(P, g->P);
    // Outside shadow rays both reflectances may run; inside them only those whose uniform was set
    // during preparation.
    const bool decalAllowed = g->inside_shadow == 0 || Word(data, kRlStUniform, kDecalShadows) != 0;
    const bool baseAllowed = g->inside_shadow == 0 || Word(data, kRlStUniform, kBaseShadows) != 0;
    const double decalKt = RlStUniformReal(data, kDecalKt), baseKt = RlStUniformReal(data, kBaseKt);
    // Three texture states are used below: E as on entry, B for the base's shaders and D for the
    // decal's. They start out equal and part only when the base space is kept or a decal space
    // shader runs.
    const RlClTextureState E = Save(g);

    // The nesting at this point.
    bool moved = false;
    double movedNormal[3], movedPoint[3];
    LtNat32 movedDepth = 0;
    RlClTextureState movedEntry{};
    double rememberedT[3] = {0, 0, 0}, rememberedO = 0;
    // The outermost evaluation at a point records the undisturbed normal, point, flag,
    // transmission and texture state that nested evaluations work from.
    if (n->depth == 0) {
        Copy3(n->baseNormal, N);
        Copy3(n->point, P);
        n->pixelPolygon = PixelPolygon();
        Copy3(n->transmission, g->To);
        n->opacity = g->alpha;
        n->outermostEntry = E;
    } else {
        // Nested evaluations overwrite the shared transmission and opacity, so the enclosing
        // values are remembered for the way out.
        Copy3(rememberedT, n->transmission);
        rememberedO = n->opacity;
        // An exact comparison is enough, because a nested evaluation of the same point sees the
        // same P. A different P means another surface point is being shaded in the middle of this
        // one, for instance through a traced ray. The enclosing nesting is then set aside and a
        // new one starts at depth 0, to be put back at the end.
        if (n->point[0] != P[0] || n->point[1] != P[1] || n->point[2] != P[2]) {
            moved = true;
            Copy3(movedNormal, n->baseNormal);
            Copy3(movedPoint, n->point);
            movedDepth = n->depth;
            movedEntry = n->outermostEntry;
            Copy3(n->baseNormal, N);
            Copy3(n->point, P);
            n->outermostEntry = E;
            n->depth = 0;
        }
    }
    // U is the flag the base's shaders run their colour under, and cu tracks what the control
    // currently holds, so it is set only when the two differ.
    const LtNat32 U = n->pixelPolygon;
    LtNat32 cu = U;
    // Must be worked out before the depth is raised: at the outermost level there is no enclosing
    // base space to keep, and the argument has no effect.
    const bool keep = Word(data, kRlStArgument, kKeepBaseSpace) != 0 && n->depth != 0;
    n->depth += 1;
    RlClTextureState D = E;
    if (keep)
        Restore(g, n->outermostEntry);
    const RlClTextureState B = Save(g);
    const LtNat32 mode = Word(data, kRlStArgument, kTransparencyMode);

    if (LtShader s = Shader(data, kBaseDisplacement))
        Displace(g, s, n->baseNormal, 1);
    // A nested decal in mode 2 lies over what is already there, so transmissions multiply and
    // opacities combine: an enclosing opacity of 0.5 and an own alpha of 0.5 give 1 - 0.5 * 0.5 =
    // 0.75. The outermost level, or mode 1, takes the shader's result as it is.
    if (LtShader s = Shader(data, kBaseTransparency)) {
        LiShaderExecute(s);
        if (n->depth != 1 && mode == 2) {
            for (int i = 0; i < 3; ++i)
                g->To[i] *= n->transmission[i];
            g->alpha = 1 - (1 - n->opacity) * (1 - g->alpha);
        }
    }
    // Stored whether or not a base transparency ran; the decal transparency below and nested
    // decals composite against these values.
    Copy3(n->transmission, g->To);
    n->opacity = g->alpha;

    LtShader selector = Shader(data, kSelector), space = Shader(data, kDecalSpace);
    LtShader decalColour = Shader(data, kDecalColour), decalReflectance = Shader(data, kDecalReflectance);
    LtShader baseColour = Shader(data, kBaseColour), baseReflectance = Shader(data, kBaseReflectance);
    bool restoreEntry = true;
    if (!selector) {
        // The decal covers the whole surface in the coordinates it was
        // given.
        Restore(g, D);
        Execute(decalColour);
        if (decalAllowed)
            Execute(decalReflectance);
        g->glob_kt = baseKt;
        // Without keep, D equals E and has just been put back, so a second restore at the end
        // would only signal another texture change.
        restoreEntry = keep;
    } else {
        if (space) {
            SetPixelPolygon(0);
            // A nested evaluation at this point takes its U from here rather than from the
            // control, so both have to be switched off together.
            n->pixelPolygon = 0;
            cu = 0;
            double before[3];
            Copy3(before, N);
            // The texture space shader sees the base normal, not the displaced one. The displaced
            // normal is put back afterwards through a freshly fetched pointer, in case the shader
            // left N pointing elsewhere.
            Copy3(N, n->baseNormal);
            LiShaderExecute(space);
            N = Normal(g);
            Copy3(N, before);
            D = Save(g);
        } else if (keep) {
            Restore(g, E);
        }
        // The selector reports through alpha, and may write To as well. Only its alpha is wanted,
        // as the cover w, so the base's transmission and opacity are saved around the call.
        double keptTo[3];
        Copy3(keptTo, g->To);
        const double keptAlpha = g->alpha;
        LiShaderExecute(selector);
        double w = g->alpha;
        Copy3(g->To, keptTo);
        g->alpha = keptAlpha;
        // Written as a negation so that a NaN cover also ends up here and shows the base alone.
        if (!(w > 0)) {
            // No cover: the base alone, in the base coordinates.
            Restore(g, B);
            Execute(baseColour);
            if (baseAllowed)
                Execute(baseReflectance);
            g->glob_kt = baseKt;
            restoreEntry = keep;
        } else {
            bool visible = true;
            if (LtShader t = Shader(data, kDecalTransparency)) {
                // Starts from fully opaque, which stands for whatever the transparency shader does
                // not write.
                g->To[0] = g->To[1] = g->To[2] = 0;
                g->alpha = 1;
                LiShaderExecute(t);
                // The base's share, held at 0 so that a cover above 1 cannot give the base a
                // negative weight.
                const double u = 1 - w > 0 ? 1 - w : 0;
                // Mode 1 mixes the two layers. With w = 0.5, a base opacity of 0.8 and a decal
                // alpha of 0.4, alpha becomes 0.5 * 0.8 + 0.5 * 0.4 = 0.6, and w is then scaled by
                // that mixed alpha to 0.3.
                if (mode == 1) {
                    for (int i = 0; i < 3; ++i)
                        g->To[i] = w * g->To[i] + u * n->transmission[i];
                    g->alpha = u * n->opacity + w * g->alpha;
                    w *= g->alpha;
                } else {
                    // The other mode stacks the layers. With the same numbers w becomes 0.5 * 0.4
                    // = 0.2 first, and alpha then 0.8 + 0.2 * 0.2 = 0.84; swapping those two lines
                    // would change the result. At full cover the decal's transmission is used
                    // unscaled, so a w above 1 does not amplify it.
                    for (int i = 0; i < 3; ++i)
                        g->To[i] = (u > 0 ? w * g->To[i] + u : g->To[i]) * n->transmission[i];
                    w *= g->alpha;
                    g->alpha = n->opacity + (1 - n->opacity) * w;
                }
                // A decal that turned out wholly transparent skips its displacement and colour,
                // and the base colour stays unblended.
                visible = w != 0;
                Copy3(n->transmission, g->To);
                n->opacity = g->alpha;
            } else {
                // Without a decal transparency shader the covered point is opaque whatever the
                // cover is, and nested decals are told so too.
                g->To[0] = g->To[1] = g->To[2] = 0;
                g->alpha = 1;
                n->transmission[0] = n->transmission[1] = n->transmission[2] = 0;
                n->opacity = 1;
            }
            // Scaled by the cover, so a half-covering decal bends the normal half as far, on top
            // of the base's own displacement.
            if (LtShader d = Shader(data, kDecalDisplacement); d && visible)
                Displace(g, d, n->baseNormal, w);
            if (decalColour && visible)
                LiShaderExecute(decalColour);
            // B and D can differ only in these two cases; otherwise the swaps, and the texture
            // events they signal, are skipped.
            const bool switched = keep || space;
            // The base colour is needed unless a decal colour covers everything. With w = 0.25, a
            // decal of 1 and a base of 0.2, the blend gives 0.2 + 0.25 * 0.8 = 0.4.
            if (!(w >= 1 && decalColour)) {
                if (switched)
                    Restore(g, B);
                double Cd[3];
                Copy3(Cd, g->Co);
                if (cu != U) {
                    SetPixelPolygon(U);
                    cu = U;
                }
                Execute(baseColour);
                if (decalColour && visible)
                    for (int i = 0; i < 3; ++i)
                        g->Co[i] += w * (Cd[i] - g->Co[i]);
                // The decal's reflectance comes next and needs the decal's coordinates again.
                if (switched)
                    Restore(g, D);
            }
            // At exactly full cover the base reflectance never runs, and kt is the decal's alone.
            if (decalReflectance && w == 1) {
                if (decalAllowed)
                    LiShaderExecute(decalReflectance);
                g->glob_kt = decalKt;
            } else if (decalReflectance) {
                double Ci[3], Rd[3];
                // Both reflectances must start from the same blended surface colour, yet each
                // writes its result into Co. The colour is therefore saved, put back before the
                // base runs, and the two results are blended afterwards. A reflectance barred from
                // shadow rays contributes this colour unchanged.
                Copy3(Ci, g->Co);
                if (decalAllowed)
                    LiShaderExecute(decalReflectance);
                Copy3(Rd, g->Co);
                if (cu != U) {
                    SetPixelPolygon(U);
                    cu = U;
                }
                Copy3(g->Co, Ci);
                if (baseAllowed) {
                    if (switched)
                        Restore(g, B);
                    Execute(baseReflectance);
                }
                for (int i = 0; i < 3; ++i)
                    g->Co[i] += w * (Rd[i] - g->Co[i]);
                // Set after the children have run, so it replaces anything they left in glob_kt.
                // With w = 0.25, a base kt of 0.4 and a decal kt of 0.8, the result is 0.3 + 0.2 =
                // 0.5.
                g->glob_kt = (1 - w) * baseKt + w * decalKt;
            } else if (baseAllowed) {
                if (switched)
                    Restore(g, B);
                Execute(baseReflectance);
                g->glob_kt = baseKt;
            }
        }
    }
    if (restoreEntry)
        Restore(g, E);
    // A preparation in between may have set the depth to 0: it never
    // goes below.
    if (n->depth > 0)
        n->depth -= 1;
    // While an enclosing evaluation is still active it must find its own transmission and opacity
    // again, not those this one composited. When the outermost one ends there is nothing to give
    // back.
    if (n->depth != 0 || moved) {
        Copy3(n->transmission, rememberedT);
        n->opacity = rememberedO;
    }
    // Comes after the decrement, because the saved depth belongs to the enclosing nesting and
    // replaces this one's count outright.
    if (moved) {
        Copy3(n->baseNormal, movedNormal);
        Copy3(n->point, movedPoint);
        n->depth = movedDepth;
        n->outermostEntry = movedEntry;
    }
    if (cu != U) {
        SetPixelPolygon(U);
        n->pixelPolygon = U;
    }
    return 0;
}

// Besides resetting the children, it marks no colour evaluation as active, so the next one counts
// as outermost and records fresh entry state.
LtStatus PrepareColour(void *data)
{
    for (LtNat32 slot = kColourSpace; slot <= kColourBase; ++slot)
        if (LtShader s = Shader(data, slot))
            LiShaderReset(s);
    RlClDecalNestingGet()->colourActive = 0;
    return 0;
}

// Runs the decal's shaders in a pushed environment, carries their results out in locals and then
// composites the base beneath. Nested decal colours show their base in the coordinates and with
// the flag of the outermost evaluation, which is why only that one fills and clears the shared
// entry state.
LtStatus EvaluateColour(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlClDecalNesting *n = RlClDecalNestingGet();
    const bool outermost = n->colourActive == 0;
    if (outermost) {
        n->colourActive = 1;
        n->colourEntry = Save(g);
        n->colourFlag = PixelPolygon();
    }
    LtShader space = Shader(data, kColourSpace), transparency = Shader(data, kColourTransparency);
    LtShader decal = Shader(data, kColourDecal), base = Shader(data, kColourBase);
    // The decal's shaders run inside a saved copy of the globals; when the
    // copy cannot be made, nothing is popped (another evaluation's copy
    // would be) and the base shows alone.
    const bool pushed = LiShaderPushEnvironment() == 0;
    if (transparency) {
        double a = 0, Cp[3] = {0, 0, 0}, Td[3] = {0, 0, 0};
        if (pushed) {
            if (space) {
                SetPixelPolygon(0);
                LiShaderExecute(space);
            }
            LiShaderExecute(transparency);
            // The decal colour runs only where there is some cover, and Cp is already weighted by
            // it. Cp and Td must be copied out before the pop, which brings the earlier globals
            // back.
            a = g->alpha;
            if (a > 0) {
                Execute(decal);
                for (int i = 0; i < 3; ++i)
                    Cp[i] = a * g->Co[i];
            }
            Copy3(Td, g->To);
            LiShaderPopEnvironment();
            // The pop changes the texture coordinates without passing through Restore, so the
            // event has to be signalled here.
            if (space)
                LiEventSignal(kTextureChanged, nullptr);
        }
        const double k = 1 - a;
        // An opaque decal that transmits nothing hides the base, which then need not run.
        if (k <= 0 && Td[0] <= 0 && Td[1] <= 0 && Td[2] <= 0) {
            Copy3(g->Co, Cp);
        } else {
            if (!outermost)
                Restore(g, n->colourEntry);
            SetPixelPolygon(n->colourFlag);
            Execute(base);
            // The base shows through the uncovered part and, tinted by Td, through the decal. With
            // a = 0.75, Td = 0.4, a base of 0.8 and a decal of 0.6, this is 0.2 + 0.24 + 0.45 =
            // 0.89.
            for (int i = 0; i < 3; ++i)
                g->Co[i] = k * g->Co[i] + a * Td[i] * g->Co[i] + Cp[i];
        }
    } else if (pushed) {
        Execute(space);
        Execute(decal);
        double Cd[3];
        // Without a transparency shader the decal replaces the base entirely. Its colour is
        // carried across the pop in a local, since the pop would otherwise discard it.
        Copy3(Cd, g->Co);
        LiShaderPopEnvironment();
        if (space)
            LiEventSignal(kTextureChanged, nullptr);
        Copy3(g->Co, Cd);
    }
    if (outermost) {
        SetPixelPolygon(n->colourFlag);
        n->colourActive = 0;
    }
    return 0;
}

// The class limit is a span over the caller's one-element array and copies nothing, so callers
// pass arrays with static storage. A null class leaves the argument unrestricted, as the
// kRlVersion56 entries do.
RlStArgument ShaderArgument(LtNat32 id, const char *name, const LtNat32 *shaderClass, LtNat32 version)
{
    RlStArgument a{.kind = RlStKind::Own, .id = id, .name = name, .type = LtTypeShader, .version = version};
    if (shaderClass)
        a.limitValues = std::span<const LtNat32>(shaderClass, 1);
    return a;
}

} // namespace

// The library's block starts zeroed and the fallback is value-initialised, so in both a depth and
// a colourActive of 0 mean that nothing is active yet.
RlClDecalNesting *RlClDecalNestingGet(void)
{
    if (void *block = LiContext(kRlClassicModule))
        return static_cast<RlClDecalNesting *>(block);
    // Without the library's block (not initialised, or terminated) each
    // thread keeps a state of its own.
    static thread_local RlClDecalNesting own{};
    return &own;
}

LtStatus rls_decal_reflectance(void)
{
    // Static, because the argument entries hold spans into these arrays rather than copies.
    static constexpr LtNat32 kColour[] = {kColourClass}, kReflectance[] = {kReflectanceClass},
                             kTransparency[] = {kTransparencyClass}, kDisplacement[] = {kDisplacementClass},
                             kSpace[] = {kTextureSpaceClass}, kModes[] = {1, 2};
    // The first fifteen entries follow the slot enum. The remaining eleven are the kRlVersion56
    // forms of entries declared at kRlVersion60, and are reached through kHistories.
    const RlStArgument arguments[kRlDecalArgumentCount] = {
        ShaderArgument(23, "selector", kTransparency, kRlVersion60),
        ShaderArgument(24, "decal texture space", kSpace, kRlVersion60),
        ShaderArgument(25, "base displacement", kDisplacement, kRlVersion60),
        ShaderArgument(26, "decal displacement", kDisplacement, kRlVersion60),
        ShaderArgument(27, "base transparency", kTransparency, kRlVersion60),
        ShaderArgument(28, "decal transparency", kTransparency, kRlVersion60),
        ShaderArgument(29, "base colour", kColour, kRlVersion60),
        ShaderArgument(30, "decal colour", kColour, kRlVersion60),
        ShaderArgument(31, "base reflectance", kReflectance, kRlVersion60),
        ShaderArgument(32, "decal reflectance", kReflectance, kRlVersion60),
        {.kind = RlStKind::Own,
         .id = 33,
         .name = "keep base texture space",
         .fallback = RlDataNat32(1, LtTypeBoolean),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 34,
         .name = "transparency mode",
         .fallback = RlDataNat32(2, LtTypeEnum),
         .version = kRlVersion60,
         .limitValues = kModes},
        {.kind = RlStKind::Own,
         .id = 35,
         .name = "transmission factor",
         .type = LtTypeFloat,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 12,
         .name = "reflectance kd",
         .fallback = RlClReal(0),
         .flags = 0x5,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 13,
         .name = "reflectance kt",
         .fallback = RlClReal(0),
         .flags = 0x5,
         .version = kRlVersion56},
        ShaderArgument(36, "selector", nullptr, kRlVersion56),
        ShaderArgument(37, "decal texture space", nullptr, kRlVersion56),
        ShaderArgument(38, "base displacement", nullptr, kRlVersion56),
        ShaderArgument(39, "decal displacement", nullptr, kRlVersion56),
        ShaderArgument(40, "base transparency", nullptr, kRlVersion56),
        ShaderArgument(41, "decal transparency", nullptr, kRlVersion56),
        ShaderArgument(42, "base colour", nullptr, kRlVersion56),
        ShaderArgument(43, "decal colour", nullptr, kRlVersion56),
        ShaderArgument(44, "base reflectance", nullptr, kRlVersion56),
        ShaderArgument(45, "decal reflectance", nullptr, kRlVersion56),
        {.kind = RlStKind::Own,
         .id = 46,
         .name = "transparency mode",
         .fallback = RlDataNat32(2, LtTypeEnum),
         .version = kRlVersion56},
    };
    // Each pair joins a current slot to the position of its older form: {11, 25} links the two
    // "transparency mode" entries. Slots 10 and 12 to 14 have no pair, as they are already at
    // kRlVersion56. Inserting an argument shifts these numbers.
    static const RlStHistory kHistories[] = {{0, 15}, {1, 16}, {2, 17}, {3, 18}, {4, 19}, {5, 20},
                                             {6, 21}, {7, 22}, {8, 23}, {9, 24}, {11, 25}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
    };
    // Names the globals the evaluation reads or writes through g; keep it in step when the
    // evaluation starts using another one.
    static const char *const kGlobals[] = {
        "Co", "To", "P", "N", "s", "t", "dPds", "dPdt", "alpha", "ds", "dt", "inside_shadow", "glob_kt"};
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "decal",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 3, 4, 0x440023, 0x10, 0, 0, 0},
        .evaluate = EvaluateReflectance,
        .prepare = PrepareReflectance,
    });
}

LtStatus rls_decal_colour(void)
{
    static constexpr LtNat32 kColour[] = {kColourClass}, kTransparency[] = {kTransparencyClass},
                             kSpace[] = {kTextureSpaceClass};
    const RlStArgument arguments[kRlDecalColourArgumentCount] = {
        ShaderArgument(23, "decal texture space", kSpace, kRlVersion60),
        ShaderArgument(24, "decal transparency", kTransparency, kRlVersion60),
        ShaderArgument(25, "decal colour", kColour, kRlVersion60),
        ShaderArgument(26, "base colour", kColour, kRlVersion60),
        ShaderArgument(30, "base colour", nullptr, kRlVersion56),
        ShaderArgument(27, "decal texture space", nullptr, kRlVersion56),
        ShaderArgument(28, "decal transparency", nullptr, kRlVersion56),
        ShaderArgument(29, "decal colour", nullptr, kRlVersion56),
    };
    // The older "base colour" stands first among the older entries, so the last pair is {3, 4} and
    // the others are offset by five.
    static const RlStHistory kHistories[] = {{0, 5}, {1, 6}, {2, 7}, {3, 4}};
    static const char *const kGlobals[] = {"Co", "To", "s", "t", "dPds", "dPdt", "alpha", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = kColourClass,
        .name = "decal",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .globals = kGlobals,
        .defaultFlags = {1, 3, 3, 0x440023, 0x10, 0, 0, 0},
        .evaluate = EvaluateColour,
        .prepare = PrepareColour,
    });
}
