/*
 * Evaluates texture coordinates, colour and lighting at a point for procedural drawing, and sends
 * texture coordinates to OpenGL. A render context holds the pass settings, texture units and
 * coordinate sets; a caller makes a record sized from it, has the units evaluated into that
 * record, sends it and then destroys it. Evaluation loads the point and normal into the renderer's
 * shared shade context and then runs the unit's texture-space shader through a replaceable
 * evaluator. The exported coordinate and derivative evaluations save the shader environment around
 * this work, while the internal functions they call leave that to their caller.
 */
#include "og_texco.h"

#include "og_prim.h"
#include "og_state.h"

#include "lishaddb.h"
#include "lixform.h"
#include "og_shade.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Shading services the texture units and colours are evaluated with, and the
// lights' software evaluation.
LI_EXPORT LtStatus RlShaderEvaluateTexCoordsDerivs(_LtShadeContext *context, _LtShader *space, double *s,
                                                   double *t, double *ds, double *dt, double *dPds,
                                                   double *dPdt);
LI_EXPORT LtStatus RlTriangleTexDerivs(const double *positions, const double *texCoords, double **out);
LI_EXPORT LtStatus RlOpenGLLightingEvaluate(const double *point, const double *normal, LtInt32 softwareMode,
                                            LtInt32 twoSided, double *ambient, double *diffuse,
                                            double *specular);
// A null result is handled below as no eye vector: the normal then keeps its side.
LI_EXPORT const double *RlOpenGLEyeVector(const double *point);

namespace
{

// One override shared by every context. Null is a valid state, so evaluation works before anything
// has been set.
RlOpenGLTexCoordsEvaluator g_evaluator = nullptr;

RlOpenGLTexCoordsEvaluator Evaluator()
{
    return g_evaluator ? g_evaluator : RlShaderEvaluateTexCoordsDerivs;
}

} // namespace

void RlOpenGLTexCoordsEvaluatorSet(RlOpenGLTexCoordsEvaluator evaluator)
{
    g_evaluator = evaluator;
}

namespace
{

constexpr LtNat32 kTextureSpaceClass = 0x50005;
// Answered when a required pointer argument is null, whether that is the context or another one.
// An unknown item number gives kBadItem, and a record that cannot be allocated gives kNoRecord.
constexpr LtNat32 kNoContext = 2;
constexpr LtNat32 kBadItem = 0x102;
constexpr LtNat32 kNoRecord = 6;
// Texture-space flag word and its bit: the shading point is set in world
// space only.
constexpr LtNat32 kTextureSpaceFlagsWord = 5;
constexpr LtNat32 kWorldSpaceOnly = 0x1;

typedef void (*MultiTexCoord2fv)(GLenum, const GLfloat *);
typedef void (*MultiTexCoord3fv)(GLenum, const GLfloat *);
typedef void (*MultiTexCoord4dv)(GLenum, const GLdouble *);
// Positions of the entry points in the capability record's multitexture
// table.
constexpr int kMultiTexCoord2fv = 4, kMultiTexCoord3fv = 6, kMultiTexCoord4dv = 9;

// The current context's multitexture entry point at a position, or none.
RlOpenGLProc Multitexture(int position)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    // The table is read only when the capability record reports multitexture. Callers must test
    // the result for null before casting and calling it.
    if (!s || !s->current || !s->current->multitexture)
        return nullptr;
    return s->current->multitextureFunctions[position];
}

_LtShadeContext *ShadeContext()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s ? s->shadeContext : nullptr;
}

// The shading environment is saved around every evaluation.
struct EnvironmentScope
{
    EnvironmentScope()
    {
        // The push must come before the reset, so that the caller's environment is already on the
        // stack when the globals are overwritten.
        LiShaderPushEnvironment();
        LiShaderGlobalsReset();
        if (_LtShadeContext *c = ShadeContext())
            LiShadeContextClear(c);
    }
    ~EnvironmentScope() { LiShaderPopEnvironment(); }
    // A copy would run the destructor a second time and pop an environment that was pushed only
    // once.
    EnvironmentScope(const EnvironmentScope &) = delete;
    EnvironmentScope &operator=(const EnvironmentScope &) = delete;
};

LtData Answer(LtNat32 type, LtNat32 value)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return d;
}

LtData AnswerPointer(LtNat32 type, void *pointer)
{
    LtData d{};
    d.type = type;
    d.value.ptr = pointer;
    return d;
}

} // namespace

// Overwrites the whole unit without looking at its old contents. A unit that already has an auto
// axis shader must go through RlOpenGLTexUnitRelease first, or that shader is lost.
LtStatus RlOpenGLTexUnitInit(RlOpenGLTexUnit *unit)
{
    if (!unit)
        return kNoContext;
    *unit = RlOpenGLTexUnit{};
    unit->autoAxis = LiShaderCreate(kTextureSpaceClass, "auto axis");
    // A scale of 1 with the zeroed offsets passes s and t through unchanged. Left at 0, the scale
    // would reduce every coordinate to its offset.
    unit->scaleS = unit->scaleT = 1;
    return unit->autoAxis ? 0 : 0x20000006;
}

// Destroys only the auto axis shader, the one the unit created for itself; the material's shader
// is not touched. The pointer is cleared afterwards, so a second release does nothing and answers
// 0.
LtStatus RlOpenGLTexUnitRelease(RlOpenGLTexUnit *unit)
{
    if (!unit || !unit->autoAxis)
        return 0;
    const LtStatus status = LiShaderDestroy(unit->autoAxis);
    unit->autoAxis = nullptr;
    return status;
}

RlOpenGLProcRenContext *RlOpenGLProcRenContextCreate()
{
    auto *context = static_cast<RlOpenGLProcRenContext *>(std::calloc(1, sizeof(RlOpenGLProcRenContext)));
    if (!context)
        return nullptr;
    for (double &c : context->baseColour)
        c = 1;
    context->sets = static_cast<RlOpenGLTexCoordSet *>(
        std::calloc(kRlOpenGLTexUnitCapacity, sizeof(RlOpenGLTexCoordSet)));
    context->units =
        static_cast<RlOpenGLTexUnit *>(std::calloc(kRlOpenGLTexUnitCapacity, sizeof(RlOpenGLTexUnit)));
    // Either array may be the one that failed. Freeing a null pointer has no effect, so one path
    // serves both cases.
    if (!context->sets || !context->units) {
        std::free(context->sets);
        std::free(context->units);
        std::free(context);
        return nullptr;
    }
    // The Init call stands before "&& all" so that it runs for every unit, even after an earlier
    // one has failed. The other way round, the first failure would leave the later units without
    // their scale of 1.
    bool all = true;
    for (LtNat32 i = 0; i < kRlOpenGLTexUnitCapacity; ++i)
        all = RlOpenGLTexUnitInit(&context->units[i]) == 0 && all;
    // One failed unit makes the capacity 0, not the number that succeeded, but the context is
    // still returned with all its arrays.
    context->unitCapacity = all ? kRlOpenGLTexUnitCapacity : 0;
    return context;
}

LtStatus RlOpenGLProcRenContextDestroy(RlOpenGLProcRenContext *context)
{
    if (!context)
        return 0;
    std::free(context->sets);
    // Walks the full array instead of unitCapacity, because a capacity of 0 can still go with
    // units that did get a shader. Release skips the ones that did not.
    if (context->units)
        for (LtNat32 i = 0; i < kRlOpenGLTexUnitCapacity; ++i)
            RlOpenGLTexUnitRelease(&context->units[i]);
    std::free(context->units);
    std::free(context);
    return 0;
}

LtStatus LiOpenGLProcRenContextGetPass(RlOpenGLProcRenContext *context, LtNat32 *pass)
{
    if (!context || !pass)
        return kNoContext;
    *pass = context->pass;
    return 0;
}

LtStatus LiOpenGLProcRenContextGetColour(RlOpenGLProcRenContext *context, double *colour)
{
    if (!context || !colour)
        return kNoContext;
    // Copies all four components, so the caller's array must have room for four doubles.
    std::memcpy(colour, context->baseColour, sizeof context->baseColour);
    return 0;
}

// Items 2 and 5 answer with pointers into the context, not copies: they end with the context, and
// writing through them changes it. Item 3 gives the number of coordinate sets in use in the array
// that item 5 points to.
LtStatus LiOpenGLProcRenContextQuery(RlOpenGLProcRenContext *context, LtNat32 item, LtData *answer)
{
    if (!context || !answer)
        return kNoContext;
    switch (item) {
    case 1:
        *answer = Answer(LtTypeNat32, context->pass);
        return 0;
    case 2:
        *answer = AnswerPointer(14, context->baseColour);
        return 0;
    case 3:
        *answer = Answer(LtTypeNat32, context->setCount);
        return 0;
    case 4:
        *answer = Answer(LtTypeNat32, context->activeUnit);
        return 0;
    case 5:
        *answer = AnswerPointer(LtTypeGenericPtr, context->sets);
        return 0;
    default:
        return kBadItem;
    }
}

// Item numbers here are separate from those of LiOpenGLProcRenContextQuery: item 1 sets the
// two-sided switch, whereas item 1 there reads the pass number.
LtStatus LiOpenGLProcRenContextSet(RlOpenGLProcRenContext *context, LtNat32 item, const LtData *value)
{
    if (!context || !value)
        return kNoContext;
    if (item != 1)
        return kBadItem;
    context->twoSided = value->value.n32 != 0;
    return 0;
}

// The caller's pointer is nulled before anything can fail, so after an error it never holds an old
// record. A null context is accepted and gives an empty record.
LtStatus LiOpenGLTexCoordsCreate(RlOpenGLProcRenContext *context, LtOpenGLTexCoords **record,
                                 LtBoolean ownsSets)
{
    if (!record)
        return kNoContext;
    *record = nullptr;
    auto *r = static_cast<LtOpenGLTexCoords *>(std::calloc(1, sizeof(LtOpenGLTexCoords)));
    if (!r)
        return kNoRecord;
    r->ownsSets = ownsSets != 0;
    // Fixes the record's size at this moment; later changes to the context's setCount do not reach
    // it. A setCount of 6 would give 4 sets, the unit capacity.
    const LtNat32 count = context ? std::min(context->setCount, kRlOpenGLTexUnitCapacity) : 0;
    if (count) {
        r->sets = static_cast<float **>(std::calloc(count, sizeof(float *)));
        // Without the array the record has no sets; that is not an error.
        if (r->sets) {
            r->count = count;
            // Without ownership the loop body never runs: the pointer array exists, but its
            // entries stay null until the caller puts its own buffers there.
            for (LtNat32 i = 0; ownsSets && i < count; ++i) {
                // Four zeroed floats per set leave room for the two coordinates or the three
                // tangent components that evaluation writes; the rest stay 0.
                r->sets[i] = static_cast<float *>(std::calloc(4, sizeof(float)));
                if (!r->sets[i]) {
                    // A set that cannot be had takes the others with it: the
                    // caller gets no record rather than one with holes.
                    for (LtNat32 j = 0; j < i; ++j)
                        std::free(r->sets[j]);
                    std::free(r->sets);
                    std::free(r);
                    return kNoRecord;
                }
            }
        }
    }
    *record = r;
    return 0;
}

LtStatus LiOpenGLTexCoordsDestroy(RlOpenGLProcRenContext *, LtOpenGLTexCoords *record)
{
    if (!record)
        return 0;
    // Only the buffers depend on ownership. The pointer array always belongs to the record, since
    // Create allocates it in both cases, and is freed either way.
    if (record->ownsSets && record->sets)
        for (LtNat32 i = 0; i < record->count; ++i)
            std::free(record->sets[i]);
    std::free(record->sets);
    std::free(record);
    return 0;
}

// Hands out the record's own pointer array, which is how a caller can fill in the buffers of a
// record that does not own its sets. It is null when the record has no sets.
LtStatus LiOpenGLTexCoordsGet(LtOpenGLTexCoords *record, LtNat32 item, LtData *answer)
{
    if (!record || !answer)
        return kNoContext;
    if (item != 1)
        return kBadItem;
    *answer = AnswerPointer(LtTypeGenericPtr, record->sets);
    return 0;
}

// Prepares the shade context for the point, runs the shader once and copies out whatever was asked
// for. Without a shade context the preparation is skipped, but the evaluator still runs and
// receives null. Outputs are written even when the returned status is not 0. The shade context is
// left changed, so callers that care wrap the call in an EnvironmentScope.
LtStatus RlOpenGLTexUnitEvaluate(RlOpenGLProcRenContext *context, RlOpenGLTexUnit *unit, const double *point,
                                 const double *normal, float *st, double *derivatives, double *dPds,
                                 double *dPdt)
{
    _LtShadeContext *shade = ShadeContext();
    if (!context || !unit || !point)
        return kNoContext;
    // The auto axis switch wins over a shader given by the material. The result may be null, in
    // which case the default values below are used.
    _LtShader *shader = unit->autoAxisOn ? unit->autoAxis : unit->shader;
    double n[3] = {0, 0, 1};
    const bool haveNormal = normal != nullptr;
    if (haveNormal)
        std::memcpy(n, normal, sizeof n);
    if (shade) {
        if (unit->autoAxisOn) {
            // p may be moved into texture space below, while Pw keeps the point exactly as the
            // caller gave it.
            double p[3] = {point[0], point[1], point[2]};
            LiShadeContextSetPw(shade, point);
            if (haveNormal) {
                LiShadeContextSetNg(shade, n);
                LiShadeContextSetN(shade, n);
            } else {
                // With no normal from the caller, the context's own geometric normal takes the
                // place of the 0, 0, 1 default.
                LiShadeContextGetNg(shade, n);
                LiShadeContextSetN(shade, n);
            }
            if (context->textureTransform) {
                // The normal's transform also takes the untransformed point, so both results go to
                // temporaries and p and n are replaced only after the two calls.
                double tp[3], tn[3];
                LiTransformDoublePoint(tp, p, context->textureTransform);
                LiTransformDoubleNormal(tn, p, n, context->textureTransform);
                std::memcpy(p, tp, sizeof p);
                std::memcpy(n, tn, sizeof n);
                // Only N is replaced by the transformed normal; Ng keeps the one from before the
                // transform.
                LiShadeContextSetN(shade, n);
            }
            LiShadeContextSetP(shade, p);
            LiShadeContextSetTexValid(shade, 1);
        } else {
            // Starts at 0 so that a unit without a shader keeps the texture transform. With the
            // world-space bit set, the shading point is given no transform.
            LtNat32 flags = 0;
            if (shader)
                LiShaderGetFlags(shader, kTextureSpaceFlagsWord, &flags);
            RlOpenGLShadingPointSet(point, haveNormal ? n : nullptr,
                                    (flags & kWorldSpaceOnly) ? nullptr : context->textureTransform, 1);
            // Fetches the normal now in the context, because the two-sided test below needs it and
            // n would otherwise still be the default.
            if (!haveNormal)
                LiShadeContextGetN(shade, n);
        }
        if (context->twoSided) {
            if (const double *eye = RlOpenGLEyeVector(point)) {
                // A negative dot product turns the normal round: n = (0, 0, 1) with eye = (0, 0,
                // -1) gives -1, so n becomes (0, 0, -1). At exactly 0 the normal is kept.
                if (n[0] * eye[0] + n[1] * eye[1] + n[2] * eye[2] < 0) {
                    for (double &c : n)
                        c = -c;
                    LiShadeContextSetN(shade, n);
                }
            }
        }
    }
    // These values stand when there is no shader: s and t are 0, the derivatives 1, and the
    // tangents point along x and y.
    double s = 0, t = 0, ds = 1, dt = 1;
    double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    LtStatus status = 0;
    const RlOpenGLTexCoordsEvaluator evaluate = Evaluator();
    if (shader && evaluate)
        status = evaluate(shade, shader, &s, &t, &ds, &dt, u, v);
    if (st) {
        // Worked out in double and narrowed last: s = 0.5 with scale 2 and offset 0.25 gives 1.25.
        // With no shader the result is just the offset.
        st[0] = static_cast<float>(s * unit->scaleS + unit->offsetS);
        st[1] = static_cast<float>(t * unit->scaleT + unit->offsetT);
    }
    // The derivatives and tangents are handed on as the evaluator gave them; scale and offset
    // apply to st only.
    if (derivatives) {
        derivatives[0] = ds;
        derivatives[1] = dt;
    }
    if (dPds)
        std::memcpy(dPds, u, sizeof u);
    if (dPdt)
        std::memcpy(dPdt, v, sizeof v);
    return status;
}

// With one unit, set 0 takes the coordinates and sets 1 and 2 can carry the tangents. With
// several, set i takes the coordinates of unit i and no tangents are written. Units with neither a
// shader nor the auto axis switch are skipped, and their sets keep what they held.
LtStatus RlOpenGLTexCoordsEvaluate(RlOpenGLProcRenContext *context, const double *point, const double *normal,
                                   LtOpenGLTexCoords *record)
{
    if (!context || !record)
        return kNoContext;
    const LtNat32 units = std::min(context->unitCount, kRlOpenGLTexUnitCapacity);
    if (units == 0)
        return 0;
    // A record may have fewer sets than there are units. The null answer then makes the unit's
    // evaluation drop its coordinates instead of writing past the array.
    auto set = [&](LtNat32 i) -> float * {
        return i < record->count && record->sets ? record->sets[i] : nullptr;
    };
    if (units == 1) {
        RlOpenGLTexUnit *unit = &context->units[0];
        if (!unit->shader && !unit->autoAxisOn)
            return 0;
        double dPds[3], dPdt[3];
        const LtStatus status =
            RlOpenGLTexUnitEvaluate(context, unit, point, normal, set(0), nullptr, dPds, dPdt);
        // Either bit causes both tangents to be written, each only if its set exists. The buffers
        // need room for three floats.
        if (context->needs & (RL_OPENGL_NEED_TANGENT_S | RL_OPENGL_NEED_TANGENT_T)) {
            for (int k = 0; k < 3; ++k) {
                if (float *a = set(1))
                    a[k] = static_cast<float>(dPds[k]);
                if (float *b = set(2))
                    b[k] = static_cast<float>(dPdt[k]);
            }
        }
        return status;
    }
    LtStatus status = 0;
    // A failing unit does not stop the others. The statuses are combined bit by bit, so the answer
    // can be a mixture of several codes.
    for (LtNat32 i = 0; i < units; ++i) {
        RlOpenGLTexUnit *unit = &context->units[i];
        if (unit->shader || unit->autoAxisOn)
            status |=
                RlOpenGLTexUnitEvaluate(context, unit, point, normal, set(i), nullptr, nullptr, nullptr);
    }
    return status;
}

LtStatus RlOpenGLTexCoordsSend(RlOpenGLProcRenContext *context, const LtOpenGLTexCoords *record)
{
    if (!context || !record || !record->sets)
        return kNoContext;
    auto two = reinterpret_cast<MultiTexCoord2fv>(Multitexture(kMultiTexCoord2fv));
    auto three = reinterpret_cast<MultiTexCoord3fv>(Multitexture(kMultiTexCoord3fv));
    if (two && three) {
        // Limited by the context as well as the record, because setCount may have changed since
        // the record was made and each set needs its entry in context->sets.
        const LtNat32 count = std::min(record->count, std::min(context->setCount, kRlOpenGLTexUnitCapacity));
        for (LtNat32 i = 0; i < count; ++i) {
            if (!record->sets[i])
                continue;
            // The set's index is not its texture unit: a set whose entry names unit 2 goes to
            // GL_TEXTURE2 wherever it stands in the record. Any component count other than 3 is
            // sent as two.
            const RlOpenGLTexCoordSet &d = context->sets[i];
            if (d.components == 3)
                three(GL_TEXTURE0 + d.unit, record->sets[i]);
            else
                two(GL_TEXTURE0 + d.unit, record->sets[i]);
        }
        return 0;
    }
    // Without both multitexture entry points only set 0 can be sent, and only if the pass asked
    // for texture coordinates.
    if ((context->needs & (RL_OPENGL_NEED_VERTEX_TEXCOORDS | RL_OPENGL_NEED_EVALUATED_TEXCOORDS)) &&
        record->count > 0 && record->sets[0])
        glTexCoord2fv(record->sets[0]);
    return 0;
}

LtStatus LiOpenGLEvaluateTexCoordsInfo(RlOpenGLProcRenContext *context, const double *point,
                                       const double *normal, LtOpenGLTexCoords *record)
{
    if (!context || !record)
        return kNoContext;
    EnvironmentScope scope;
    return RlOpenGLTexCoordsEvaluate(context, point, normal, record);
}

// Makes a temporary record, evaluates into it and widens the result to doubles. The caller must
// provide four doubles and one component count per set, so 16 and 4 at most.
LtStatus LiOpenGLEvaluateTexCoords(RlOpenGLProcRenContext *context, const double *point, const double *normal,
                                   LtNat32 *count, double *coordinates, LtNat32 *components)
{
    if (!context || !count || !coordinates || !components)
        return kNoContext;
    LtOpenGLTexCoords *record = nullptr;
    LtStatus status = LiOpenGLTexCoordsCreate(context, &record, 1);
    if (status)
        return status;
    {
        EnvironmentScope scope;
        status = RlOpenGLTexCoordsEvaluate(context, point, normal, record);
    }
    // The count is 0 when the record has no pointer array, so sets is never read as null here. Set
    // 1 lands in coordinates 4 to 7, with its last two places zeroed.
    for (LtNat32 i = 0; i < record->count; ++i) {
        const float *set = record->sets[i];
        coordinates[4 * i] = set ? set[0] : 0;
        coordinates[4 * i + 1] = set ? set[1] : 0;
        coordinates[4 * i + 2] = coordinates[4 * i + 3] = 0;
        components[i] = context->sets[i].components;
    }
    *count = record->count;
    LiOpenGLTexCoordsDestroy(context, record);
    return status;
}

LtStatus LiOpenGLProcRenEvalTexCoords(RlOpenGLProcRenContext *context, const double *point,
                                      const double *normal, double *coordinates, LtNat32 *components)
{
    if (!context || !coordinates)
        return kNoContext;
    // Narrows the context to its first unit for the evaluation. No path returns between here and
    // the line that restores the count, and that must stay so.
    const LtNat32 units = context->unitCount;
    context->unitCount = units ? 1 : 0;
    float st[2] = {0, 0};
    {
        EnvironmentScope scope;
        RlOpenGLTexUnit *unit = &context->units[0];
        // A first unit that is not in use leaves st at 0, 0, without its offset applied.
        if (context->unitCount && (unit->shader || unit->autoAxisOn))
            RlOpenGLTexUnitEvaluate(context, unit, point, normal, st, nullptr, nullptr, nullptr);
    }
    context->unitCount = units;
    coordinates[0] = st[0];
    coordinates[1] = st[1];
    coordinates[2] = coordinates[3] = 0;
    if (components)
        *components = context->sets[0].components;
    return 0;
}

LtStatus LiOpenGLSetTexCoordsInfo(RlOpenGLProcRenContext *context, const LtOpenGLTexCoords *record)
{
    if (!context || !record)
        return kNoContext;
    // The sending status is not passed on, so a record without sets is accepted and simply sends
    // nothing.
    RlOpenGLTexCoordsSend(context, record);
    return 0;
}

// Kind 1 sends one pair through plain OpenGL if flags[0] is set. Any other kind goes through
// multitexture, with four doubles and one flag per unit; here the index is the unit number itself
// and context->sets plays no part. Without the entry point nothing is sent and the answer is still
// 0.
LtStatus LiOpenGLSetTexCoords(RlOpenGLProcRenContext *context, LtNat32 kind, const double *coordinates,
                              const LtNat32 *flags)
{
    if (!context || !coordinates || !flags)
        return kNoContext;
    if (kind == 1) {
        if (flags[0])
            glTexCoord2dv(coordinates);
        return 0;
    }
    auto four = reinterpret_cast<MultiTexCoord4dv>(Multitexture(kMultiTexCoord4dv));
    const LtNat32 units = std::min(context->unitCount, kRlOpenGLTexUnitCapacity);
    for (LtNat32 i = 0; four && i < units; ++i)
        if (flags[i])
            four(GL_TEXTURE0 + i, coordinates + 4 * i);
    return 0;
}

LtStatus LiOpenGLEvaluateTexDerivs(RlOpenGLProcRenContext *context, LtNat32, const double *positions,
                                   const double *texCoords, double **out)
{
    // Both out[0] and out[1] must already point to the caller's buffers.
    if (!context || !positions || !texCoords || !out || !out[0] || !out[1])
        return kNoContext;
    EnvironmentScope scope;
    return RlTriangleTexDerivs(positions, texCoords, out);
}

LtStatus LiOpenGLProcRenEvalColour(RlOpenGLProcRenContext *context, const double *point, const double *normal,
                                   double *colour, double *alpha)
{
    if (!context || !point)
        return kNoContext;
    // The current material's plain colour and alpha, its colour and
    // transparency shaders run at the point where they vary in space.
    return RlOpenGLMaterialColourAt(point, normal, colour, alpha);
}

LtStatus LiOpenGLProcRenEvalLightingElements(RlOpenGLProcRenContext *context, const double *point,
                                             const double *normal, double *ambient, double *diffuse,
                                             double *specular)
{
    // Evaluating into zeroed locals lets each of the three outputs be null, and gives 0 for any
    // part the evaluation does not write.
    double a[3] = {0, 0, 0}, d[3] = {0, 0, 0}, s[3] = {0, 0, 0};
    if (!context || !point)
        return kNoContext;
    RlOpenGLLightingEvaluate(point, normal, static_cast<LtInt32>(context->softwareLighting),
                             static_cast<LtInt32>(context->twoSided), a, d, s);
    if (ambient)
        std::memcpy(ambient, a, sizeof a);
    if (diffuse)
        std::memcpy(diffuse, d, sizeof d);
    if (specular)
        std::memcpy(specular, s, sizeof s);
    return 0;
}

LtStatus LiOpenGLProcRenEvalLighting(RlOpenGLProcRenContext *context, const double *point,
                                     const double *normal, const double *base, double *colour)
{
    if (!context || !point || !base || !colour)
        return kNoContext;
    // May start unset: the context and point were checked above, so the call below always fills
    // all three arrays.
    double a[3], d[3], s[3];
    LiOpenGLProcRenEvalLightingElements(context, point, normal, a, d, s);
    // The base colour scales ambient and diffuse but not specular: 0.2 and 0.5 over a base of 0.5,
    // plus 0.1 specular, give 0.45. The sum is not clamped and can exceed 1.
    for (int k = 0; k < 3; ++k)
        colour[k] = (a[k] + d[k]) * base[k] + s[k];
    return 0;
}
