// OpenGL lights: reading light shaders into cached records, setting the
// frame's OpenGL lights from a kit light list, the software lighting of a
// vertex and the light stamps of cached vertex colours.
#include "og_gpupr.h"
#include "og_lmcall.h"
#include "og_light.h"
#include "og_mater.h"

#include "limemman.h"
#include "lisystem.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

// The geometry module's unit scaling.
LI_EXPORT LtFloat *LiUnitsSquareScale(LtFloat *value);
// The shadow maps' release of one light's map.
LtStatus RlOpenGLShadowMapDestroy(RlOpenGLShadowMap *map);

namespace
{

constexpr LtStatus kRefused = 2, kNoMemory = 0x20000006;
// The active list and the stamp lists grow by this many entries.
constexpr LtNat32 kGrowth = 8;
// A moved light or a changed cone invalidates its shadow map from these
// differences on.
constexpr double kShadowMoved = 0.001, kShadowConeChange = 0.001;
// The eye is taken as coincident with a point closer than this, and a half
// vector shorter than this is not used.
constexpr double kNearEye = 0.001, kShortHalf = 0.001;
// OpenGL takes spot exponents of 0 to 128 only.
constexpr double kMaxSpotExponent = 128;
// The largest attenuation factor (a vertex on a light with fall-off 4 or 5).
constexpr double kMaxAttenuation = 1e20;

// The light record's kind by its shader's name (0 for names that are not
// OpenGL lights).
LtInt32 RecordKind(const char *name)
{
    if (!name)
        return 0;
    // Ambient and area lights are missing from the table because LiOpenGLLightListSet deals with
    // them itself, adding the one to the ambient sum and passing over the other. A record for them
    // is refused.
    static const struct
    {
        const char *name;
        LtInt32 kind;
    } kinds[] = {{"distant", kRlGLLightDistant},
                 {"eye", kRlGLLightEye},
                 {"point", kRlGLLightPoint},
                 {"spot", kRlGLLightSpot},
                 {"sun", kRlGLLightSun}};
    for (const auto &k : kinds)
        if (std::strcmp(name, k.name) == 0)
            return k.kind;
    return 0;
}

// Finite, and within what OpenGL's floats can hold.
bool Finite3(const double *v)
{
    // A double such as 1e39 is finite, but it would turn into infinity in the float arrays handed
    // to glLight, so it fails here as NaN does.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > FLT_MAX)
            return false;
    return true;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Normalises v in place; false (and v untouched) for a zero or non-finite
// length.
bool Normalise(double *v)
{
    double l = std::sqrt(Dot(v, v));
    // The negated comparison also catches NaN. After Finite3 the squares cannot overflow a double,
    // so for those callers a failure means a length of zero.
    if (!(l > 0) || !std::isfinite(l))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
    return true;
}

double SquareRoot(double x)
{
    return LiSqrtFast(x);
}

// Takes and returns a squared distance, hence the square scale. It brings the distance to the
// units in which fall-off is reckoned.
double UnitsSquare(double d2)
{
    LtFloat v = d2;
    LiUnitsSquareScale(&v);
    return v;
}

// The table holds pointers to the records' heads, so this cast is right only while head is the
// first member of RlOpenGLLight. RlOpenGLLightRecordDestroy relies on the same when it compares
// table entries with the record's address.
RlOpenGLLight *ActiveLight(const RlOpenGLState *s, LtNat32 i)
{
    return reinterpret_cast<RlOpenGLLight *>(s->lights[i]);
}

// The key is the shader handle itself and not a pointer to one; 0 means a match.
int CompareLight(const void *key, void *entry)
{
    return static_cast<const RlOpenGLLight *>(entry)->head.shader == key ? 0 : 1;
}

// Appends a record to the active list (grown by 8 when full).
LtStatus ActiveAppend(RlOpenGLState *s, RlOpenGLLight *record)
{
    // The table borrows its records from the light cache. A failed growth leaves the table as it
    // was, and a record given twice is entered twice.
    if (s->lightCount >= s->lightCapacity) {
        LtNat32 capacity = s->lightCapacity + kGrowth;
        void *grown = LiReallocate(s->lights, capacity * sizeof *s->lights);
        if (!grown)
            return kNoMemory;
        s->lights = static_cast<RlOpenGLLightRecord **>(grown);
        s->lightCapacity = capacity;
    }
    s->lights[s->lightCount++] = &record->head;
    return 0;
}

// The context's OpenGL light limit (read from OpenGL without a current
// capability record).
LtNat32 LightLimit(const RlOpenGLState *s)
{
    if (s->current)
        return s->current->lightLimit > 0 ? static_cast<LtNat32>(s->current->lightLimit) : 0;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &limit);
    return limit > 0 ? static_cast<LtNat32>(limit) : 0;
}

// Loads all the parameters of one OpenGL light, including those its kind does not need, because
// OpenGL keeps whatever an earlier light left under the same number. Positions and spot directions
// pass through the modelview matrix current at the call, so that matrix must be the world's view
// transform.
void SetOpenGLLight(RlOpenGLState *s, RlOpenGLLight *r, LtNat32 index)
{
    const GLenum light = GL_LIGHT0 + index;
    const float black[4] = {0, 0, 0, 1};
    // A colour brighter than 1 is scaled by its peak and keeps its hue: (2, 1, 0) becomes (1, 0.5,
    // 0). The ambient term is black because ambient light goes in through the light model.
    const double *c = r->peak > 1 ? r->normalisedColour : r->colour;
    const float colour[4] = {float(c[0]), float(c[1]), float(c[2]), 1};
    glLightfv(light, GL_AMBIENT, black);
    glLightfv(light, GL_DIFFUSE, colour);
    glLightfv(light, GL_SPECULAR, colour);

    // The fourth component tells OpenGL the sort of light: 0 makes the first three a direction
    // towards the light, 1 a place.
    float position[4] = {0, 0, 1, 0};
    switch (r->kind) {
    case kRlGLLightDistant:
    case kRlGLLightSun:
        for (int i = 0; i < 3; ++i)
            position[i] = float(r->direction[i]);
        break;
    case kRlGLLightEye:
        // With projection 2 the eye light sits at the eye point; otherwise it shines along the
        // viewing direction, from behind the viewer.
        if (s->projection != 2) {
            for (int i = 0; i < 3; ++i)
                position[i] = float(-s->direction[i]);
        } else {
            for (int i = 0; i < 3; ++i)
                position[i] = float(s->eye[i]);
            position[3] = 1;
        }
        break;
    default:
        for (int i = 0; i < 3; ++i)
            position[i] = float(r->location[i]);
        position[3] = 1;
        break;
    }
    glLightfv(light, GL_POSITION, position);

    if (r->kind == kRlGLLightSpot) {
        const float direction[3] = {float(r->direction[0]), float(r->direction[1]), float(r->direction[2])};
        glLightfv(light, GL_SPOT_DIRECTION, direction);
        glLightf(light, GL_SPOT_EXPONENT, float(r->beamDistribution));
        glLightf(light, GL_SPOT_CUTOFF, float(r->halfCone));
    } else {
        // A cut-off of 180 turns the spot effect off, and the direction and exponent return to
        // OpenGL's initial values.
        const float down[3] = {0, 0, -1};
        glLightfv(light, GL_SPOT_DIRECTION, down);
        glLightf(light, GL_SPOT_EXPONENT, 0);
        glLightf(light, GL_SPOT_CUTOFF, 180);
    }
    float attenuation[3];
    if (RlGLFallOffConstants(r->fallOff, attenuation)) {
        glLightf(light, GL_CONSTANT_ATTENUATION, attenuation[0]);
        glLightf(light, GL_LINEAR_ATTENUATION, attenuation[1]);
        glLightf(light, GL_QUADRATIC_ATTENUATION, attenuation[2]);
    }
}

// The current material's factors, as the software lighting reads them
// (a white, unshiny material when none is current).
struct MaterialTerms
{
    double ambientFactor = 1, diffuseFactor = 1, shininess = 0;
    double specular[3] = {1, 1, 1}, emission[3] = {0, 0, 0};
};

MaterialTerms CurrentMaterial(const RlOpenGLState *s)
{
    MaterialTerms m;
    const auto *rep = static_cast<const LtOpenGLMaterialRep *>(s->currentMaterialRep);
    if (!rep)
        return m;
    m.ambientFactor = rep->ambient_factor;
    m.diffuseFactor = rep->diffuse_factor;
    m.shininess = rep->shininess;
    for (int i = 0; i < 3; ++i) {
        m.specular[i] = rep->specular[i];
        m.emission[i] = rep->emission[i];
    }
    return m;
}

// Picks the lights that must be computed here. In mode 2 that is every light that is on; in other
// modes it is those without an OpenGL number, since OpenGL adds the rest and they would count
// twice. The light stamps use the same test.
bool SoftwareLit(const RlOpenGLLight *r, LtInt32 mode)
{
    if (!r->head.on)
        return false;
    return mode == 2 || r->head.glLight < 0;
}

} // namespace

// Writes the constant, linear and quadratic terms for a fall-off code, which OpenGL uses as 1 / (c
// + l*d + q*d*d). At distance 2 the codes 2 to 5 give 1/3, 1/5, 1/2 and 1/4. An unknown code
// returns false and leaves the output alone.
bool RlGLFallOffConstants(LtInt32 code, float out[3])
{
    switch (code) {
    case 0:
    case 1:
        out[0] = 1, out[1] = 0, out[2] = 0;
        return true;
    case 2:
        out[0] = 1, out[1] = 1, out[2] = 0;
        return true;
    case 3:
        out[0] = 1, out[1] = 0, out[2] = 1;
        return true;
    case 4:
        out[0] = 0, out[1] = 1, out[2] = 0;
        return true;
    case 5:
        out[0] = 0, out[1] = 0, out[2] = 1;
        return true;
    default:
        return false;
    }
}

// Gives the software lighting the same curves as RlGLFallOffConstants, from the squared distance:
// for d2 = 4, code 2 gives 1 / (2 + 1). The two functions must be changed together, or a light
// would look different when it moves from OpenGL to software.
double RlGLFallOffFactor(LtInt32 code, double d2)
{
    double f = 1;
    switch (code) {
    case 2:
        f = 1 / (SquareRoot(d2) + 1);
        break;
    case 3:
        f = 1 / (d2 + 1);
        break;
    case 4:
        f = 1 / SquareRoot(d2);
        break;
    case 5:
        f = 1 / d2;
        break;
    default:
        return 1;
    }
    // At distance 0 the codes 4 and 5 divide by zero, and the infinity is replaced by the cap so
    // that later products can stay finite.
    return std::isfinite(f) && f < kMaxAttenuation ? f : kMaxAttenuation;
}

// Reads a light shader's arguments into its record and derives direction, cone, colour and peak
// from them. Unusable numbers do not fail the parse: the light turns black with harmless geometry
// and stays in the record. Only a missing argument or a name without a light kind is refused. A
// non-zero compare asks for the shadow map to be checked against the new values.
LtStatus RlOpenGLLightRecordParse(LtShader shader, RlOpenGLLight *r, LtInt32 compare)
{
    if (!shader || !r)
        return kRefused;
    LiShaderReset(shader);
    const LtInt32 kind = RecordKind(RlGLLmShaderName(shader));
    if (!kind) {
        r->valid = 0;
        return kRefused;
    }
    // The old placement is saved first because the arguments are read over it, and the shadow
    // check further down needs both.
    const double oldLocation[3] = {r->location[0], r->location[1], r->location[2]};
    const double oldTarget[3] = {r->target[0], r->target[1], r->target[2]};
    const double oldHalfCone = r->halfCone;

    r->head.shader = shader;
    r->kind = kind;
    r->fallOff = 0;
    // Half a cone of 180 degrees with a cosine of -1 stands for no cone at all; the spot branch
    // replaces both.
    r->halfCone = 180;
    r->cosHalfCone = -1;
    r->beamDistribution = 0;
    bool black = false;
    double v = 0;
    switch (kind) {
    case kRlGLLightDistant:
    case kRlGLLightSpot:
        RlGLLmTripleArg(shader, "location", r->location);
        RlGLLmTripleArg(shader, "to", r->target);
        break;
    case kRlGLLightPoint:
        RlGLLmTripleArg(shader, "location", r->location);
        break;
    default:
        break;
    }
    if (kind == kRlGLLightPoint || kind == kRlGLLightSpot) {
        // The code is cut to a whole number, so 3.9 reads as 3. A negative, NaN or too large value
        // fails the test and leaves fall-off 0, and the bound keeps the conversion to an integer
        // defined.
        if (RlGLLmScalarArg(shader, "fall off", &v) && v >= 0 && v <= 0x7FFFFFFF)
            r->fallOff = static_cast<LtInt32>(v);
    }
    if (kind == kRlGLLightSpot) {
        if (RlGLLmScalarArg(shader, "cone angle", &v)) {
            // OpenGL takes cut-offs of 0 to 90 degrees; a cone of no width
            // lights nothing, so its light is black.
            r->halfCone = std::isfinite(v) ? std::fmin(std::fmax(v / 2, 0.0), 90.0) : 0;
            if (!(r->halfCone > 0))
                black = true;
        } else {
            r->halfCone = 90;
        }
        r->cosHalfCone = std::cos(r->halfCone * M_PI / 180);
        if (RlGLLmScalarArg(shader, "beam distribution", &v) && std::isfinite(v))
            r->beamDistribution = std::fmin(std::fmax(v, 0.0), kMaxSpotExponent);
    }
    if (kind == kRlGLLightSun) {
        // Without a usable "Direction" the sun shines straight down: (0, 0, -1) is negated below
        // to (0, 0, 1), which points at the light.
        double d[3] = {0, 0, -1};
        // The uniforms are walked whole, so that a uniform's place is its
        // place among the shader's values; "Direction" counts only with the
        // kind bit 512.
        RlParameter **uniforms = nullptr;
        LtNat32 count = 0;
        if (RlShaderUniformsCollect(shader, 0, &uniforms, &count) == 0 && uniforms) {
            for (LtNat32 i = 0; i < count; ++i) {
                LtData name{}, kindBits{};
                if (LiParameterEnquire(uniforms[i], 2, &name) || name.type != LtTypeString ||
                    !name.value.str || std::strcmp(name.value.str, "Direction") != 0)
                    continue;
                if (LiParameterEnquire(uniforms[i], 0, &kindBits) || !(kindBits.value.n32 & 512))
                    continue;
                LtData value{};
                if (RlShaderUniformGetValue(shader, i, &value) == 0)
                    for (int k = 0; k < 3; ++k)
                        d[k] = value.value.v[k];
                // The first uniform that matches ends the search, whether or not its value could
                // be read.
                break;
            }
            RlUniformListFree(uniforms);
        }
        // For distant and sun lights direction points towards the light, for spots it points the
        // way the light travels. RlOpenGLLightingEvaluate and SetOpenGLLight depend on this
        // difference in sign.
        for (int k = 0; k < 3; ++k)
            r->direction[k] = -d[k];
    } else if (kind == kRlGLLightDistant) {
        for (int k = 0; k < 3; ++k)
            r->direction[k] = r->location[k] - r->target[k];
    } else if (kind == kRlGLLightSpot) {
        for (int k = 0; k < 3; ++k)
            r->direction[k] = r->target[k] - r->location[k];
    }
    if (kind == kRlGLLightDistant || kind == kRlGLLightSun || kind == kRlGLLightSpot) {
        // A direction that cannot be used is replaced by a unit vector, so the code that loads or
        // evaluates the light has no bad numbers to meet, and black keeps it from showing.
        if (!Finite3(r->direction)) {
            black = true;
            r->direction[0] = r->direction[1] = 0, r->direction[2] = 1;
        } else if (!Normalise(r->direction)) {
            // Coincident location and target: the light travels along +z.
            r->direction[0] = r->direction[1] = 0;
            r->direction[2] = kind == kRlGLLightSpot ? 1 : -1;
        }
    }
    if (!Finite3(r->location)) {
        black = true;
        r->location[0] = r->location[1] = r->location[2] = 0;
    }

    // A shadow map outlives a parse as long as the light has not really moved, so changing only
    // the colour does not cost a new map.
    if (compare && r->shadow && r->shadowValid) {
        double moved = 0, aimed = 0;
        for (int k = 0; k < 3; ++k) {
            moved = std::fmax(moved, std::fabs(r->location[k] - oldLocation[k]));
            aimed = std::fmax(aimed, std::fabs(r->target[k] - oldTarget[k]));
        }
        // The tolerance grows with the angle. From 30 degrees the limit is about 0.001 * 61 =
        // 0.061, so a change to 30.05 keeps the map and one to 30.1 drops it.
        const bool coneChanged = std::fabs(r->halfCone - oldHalfCone) >=
                                 kShadowConeChange * (std::fabs(r->halfCone) + std::fabs(oldHalfCone) + 1);
        // Starting from the resolution in use means a shader without the argument counts as
        // unchanged.
        double resolution = r->shadowResolution;
        RlGLLmScalarArg(shader, "shadow resolution", &resolution);
        if (moved >= kShadowMoved || aimed >= kShadowMoved || coneChanged ||
            resolution != r->shadowResolution)
            r->shadowValid = 0;
    }

    // Colour: "intensity" times "colour", and for a light of a light group
    // the group's scalar and colour as well.
    double intensity = 1, colour[3] = {1, 1, 1};
    RlGLLmScalarArg(shader, "intensity", &intensity);
    RlGLLmTripleArg(shader, "colour", colour);
    for (int k = 0; k < 3; ++k)
        r->colour[k] = intensity * colour[k];
    if (LtGenericLight kitLight = LiLightAliasGetLight(shader); kitLight && kitLight->group) {
        LtData scalar{}, triple{};
        // A group argument that cannot be read counts as 1 and leaves the colour alone. Intensity
        // 2, colour (1, 0.5, 0) and a group scalar of 0.5 make (1, 0.5, 0).
        const double g = LiLightGroupGetArg(kitLight->group, 0, &scalar) == 0 ? scalar.value.d : 1;
        double t[3] = {1, 1, 1};
        if (LiLightGroupGetArg(kitLight->group, 1, &triple) == 0)
            for (int k = 0; k < 3; ++k)
                t[k] = triple.value.v[k];
        for (int k = 0; k < 3; ++k)
            r->colour[k] *= g * t[k];
    }
    // Overflow in the products above also ends here, as black.
    if (black || !Finite3(r->colour))
        r->colour[0] = r->colour[1] = r->colour[2] = 0;

    // The peak decides between OpenGL and software in LiOpenGLLightSet and between the two colours
    // in SetOpenGLLight. A light with no positive component gets peak 0, so its plain colour is
    // used and the normalised 1 is not.
    r->peak = std::fmax(r->colour[0], std::fmax(r->colour[1], r->colour[2]));
    for (int k = 0; k < 3; ++k)
        r->normalisedColour[k] = r->peak > 0 ? r->colour[k] / r->peak : 1;
    if (!(r->peak > 0))
        r->peak = 0;
    r->valid = 1;
    // Vertex colours cached with the old generation no longer match. RlOpenGLLightInvalidate also
    // moves it, so one change may move it twice; only a difference counts.
    ++r->generation;
    return 0;
}

// Serves as the light cache's destroy callback. The active table is closed up in order before the
// memory goes, because ActiveLight would otherwise hand out a freed record. The free matches the
// calloc in RlOpenGLLightRecordGet.
LtStatus RlOpenGLLightRecordDestroy(void *entry)
{
    // The frame's light table must not keep a record that goes.
    if (RlOpenGLState *s = RlOpenGLStateGet()) {
        LtNat32 kept = 0;
        for (LtNat32 i = 0; i < s->lightCount; ++i)
            if (s->lights[i] != entry)
                s->lights[kept++] = s->lights[i];
        s->lightCount = kept;
    }
    // The light's shadow map goes with the record (its texture in the
    // context that made it, its pbuffer).
    if (entry)
        RlOpenGLShadowMapDestroy(static_cast<RlOpenGLLight *>(entry)->shadow);
    std::free(entry);
    return 0;
}

// Finds the shader's record or makes one, and parses it again only if it was invalidated. The
// cache owns the record, so callers must not free it. Null means there is no state or memory, or
// that the shader is not a light with a kind.
RlOpenGLLight *RlOpenGLLightRecordGet(LtShader shader)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !shader)
        return nullptr;
    if (!RlGLLmCacheReady(&s->lightCache, CompareLight, RlOpenGLLightRecordDestroy))
        return nullptr;
    auto *r = static_cast<RlOpenGLLight *>(RlOpenGLCacheFind(s->lightCache, shader));
    if (r) {
        // Compare is 1 here because the record may hold a shadow map made for the old values. A
        // shader that no longer parses loses its record.
        if (!r->valid && RlOpenGLLightRecordParse(shader, r, 1)) {
            RlOpenGLCacheRemove(s->lightCache, shader);
            return nullptr;
        }
        return r;
    }
    r = static_cast<RlOpenGLLight *>(std::calloc(1, sizeof *r));
    if (!r)
        return nullptr;
    r->head.shader = shader;
    // The zeroed record would otherwise claim OpenGL light 0; -1 means it has no number.
    r->head.glLight = -1;
    // Until the cache has taken the record it belongs to this function, so either failure frees it
    // here. There is no shadow map yet to release.
    if (RlOpenGLLightRecordParse(shader, r, 0) || RlOpenGLCacheAdd(s->lightCache, r)) {
        std::free(r);
        return nullptr;
    }
    return r;
}

// Marks a record as out of date without reading the shader; the next RlOpenGLLightRecordGet does
// that. Bit 4 of flags drops the shadow map, bit 1 moves the light change counter. A light that
// has no record yet is refused, as there is nothing to mark.
LtStatus RlOpenGLLightInvalidate(LtShader shader, LtNat32 flags)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !shader || !s->lightCache)
        return kRefused;
    auto *r = static_cast<RlOpenGLLight *>(RlOpenGLCacheFind(s->lightCache, shader));
    if (!r)
        return kRefused;
    r->valid = 0;
    // The generation moves now and not at the next parse, so cached vertex colours are already
    // seen as stale in between.
    ++r->generation;
    if (flags & 4)
        r->shadowValid = 0;
    if (flags & 1)
        ++s->lightChangeCounter;
    return 0;
}

LtStatus LiOpenGLLightGroupInvalidate(LtLightGroup group, LtNat32 flags)
{
    if (!group)
        return 0;
    auto *ring = reinterpret_cast<RlGenericReference *>(LiLightGroupGetLights(group));
    if (!ring)
        return 0;
    // The list is a ring and the handle is one of its nodes. Starting at the next node and
    // stopping after the handle's own visits each node once, also when the ring has a single node.
    RlGenericReference *node = ring;
    do {
        node = node->next;
        // The status is dropped on purpose of the walk: a light that was not drawn yet has no
        // record and is refused, and the others must still be reached.
        RlOpenGLLightInvalidate(static_cast<LtShader>(node->data), flags);
    } while (node != ring);
    return 0;
}

LtStatus LiOpenGLLightGroupReferenceInvalidate(LtLightGroupReference *list, LtNat32 flags)
{
    auto *ring = reinterpret_cast<RlGenericReference *>(list);
    if (!ring)
        return 0;
    RlGenericReference *node = ring;
    do {
        node = node->next;
        LiOpenGLLightGroupInvalidate(static_cast<LtLightGroup>(node->data), flags);
    } while (node != ring);
    return 0;
}

// Stores the list for later use without setting any light, and is refused while an image is open.
// Lists are compared by pointer, so assigning the same list again does not raise the changed flag,
// even if its contents differ.
LtStatus LiOpenGLLightListAssign(LtShaderReference *list)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return 0;
    if (s->imageOpen)
        return kRefused;
    if (!list) {
        s->assignedLightList = nullptr;
        s->assignedLightListChanged = 0;
    } else if (list != s->assignedLightList) {
        s->assignedLightList = list;
        s->assignedLightListChanged = 1;
    }
    return 0;
}

// Enters one light in the active table and gives it to OpenGL or to the software lighting. The
// index is the OpenGL number to use. LiOpenGLLightListSet passes the count of OpenGL lights so
// far, so lights done in software use up no number.
LtStatus LiOpenGLLightSet(LtShader shader, LtNat32 index)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !shader)
        return kRefused;
    RlOpenGLLight *r = RlOpenGLLightRecordGet(shader);
    if (!r)
        return kRefused;
    const LtNat32 limit = LightLimit(s);
    // Without software lighting a light beyond OpenGL's limit has nowhere to go and is left out,
    // which counts as success.
    if (index >= limit && s->softwareLighting == 0)
        return 0;
    if (ActiveAppend(s, r))
        return kNoMemory;
    s->noLight = 0;
    // Lighting option 2 sends all lights to software. Option 1 sends those brighter than 1, which
    // OpenGL would get only in scaled-down form, and either option takes those past the limit:
    // with a limit of 8, index 8 is the first.
    if (s->softwareLighting == 2 || (s->softwareLighting == 1 && r->peak > 1) || index >= limit) {
        r->head.glLight = -1;
        r->head.on = 1;
        ++s->softwareLightCount;
        return 0;
    }
    SetOpenGLLight(s, r, index);
    r->head.glLight = static_cast<LtInt32>(index);
    // This takes the light's place in the active table, which differs from its OpenGL number once
    // a software light precedes it. If the first light is software, the second has number 0 and
    // place 1.
    RlOpenGLSetLight(1, s->lightCount - 1);
    r->head.on = 1;
    ++s->glLightCount;
    return 0;
}

// Replaces the lights in force with those of the list. All OpenGL lights and the old records are
// switched off first, then lighting mode 0 turns lighting off, mode 2 uses the list, and other
// modes use the default light alone. One light's failure is kept in the status while the rest are
// still set.
LtStatus LiOpenGLLightListSet(LtShaderReference *list)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return kRefused;
    // Outside an image no context has been chosen yet, so the default one is selected before the
    // first OpenGL call.
    if (!s->imageOpen) {
        s->currentContext = s->defaultContext;
        if (RlOpenGLContextSelect() || !s->current)
            return kRefused;
        s->programsActive = s->programmableShading && s->current->cgUsable;
    }
    const LtNat32 limit = LightLimit(s);
    for (LtNat32 i = 0; i < limit; ++i)
        glDisable(GL_LIGHT0 + i);
    // This has to run before the count is reset, as it walks the old table. Records stay in the
    // cache, and one left on would still be taken for a lit light.
    for (LtNat32 i = 0; i < s->lightCount; ++i) {
        RlOpenGLLight *r = ActiveLight(s, i);
        r->head.on = 0;
        r->head.glLight = -1;
    }
    RlOpenGLEyeVectorForget();

    // GPU programs light through their own functions and parameters: the
    // list becomes the program lights and no OpenGL light is set.
    if (s->programsActive)
        return RlOpenGLProgramLightsSet(list);
    // The old table is kept here, but its records are all off, so the software lighting passes
    // over them.
    if (!list) {
        s->noLight = 1;
        return 0;
    }
    s->lightCount = 0;
    s->glLightCount = 0;
    s->softwareLightCount = 0;
    // The frame's lighting option (copied at scene set-up), or the control
    // itself for the host's own drawing outside an image.
    s->softwareLighting =
        s->imageOpen ? s->frameLightingOption : (s->materialDetail == 0 ? 0 : s->lightingOption);
    if (s->softwareLighting > 2)
        s->softwareLighting = 0;
    LtStatus status = 0;
    if (s->lightingMode == 0) {
        RlOpenGLSetLighting(0);
        return 0;
    }
    if (s->lightingMode == 2) {
        s->ambientSum[0] = s->ambientSum[1] = s->ambientSum[2] = 0;
        auto *ring = reinterpret_cast<RlGenericReference *>(list);
        RlGenericReference *node = ring;
        do {
            node = node->next;
            auto light = static_cast<LtShader>(node->data);
            const char *name = RlGLLmShaderName(light);
            if (!name)
                continue;
            if (std::strcmp(name, "ambient") == 0) {
                LiShaderReset(light);
                double intensity = 1, colour[3] = {1, 1, 1};
                RlGLLmScalarArg(light, "intensity", &intensity);
                RlGLLmTripleArg(light, "colour", colour);
                double add[3];
                for (int k = 0; k < 3; ++k)
                    add[k] = colour[k] * intensity;
                // An ambient light with unusable numbers is left out alone and does not spoil the
                // sum of the others.
                if (Finite3(add))
                    for (int k = 0; k < 3; ++k)
                        s->ambientSum[k] += add[k];
                s->noLight = 0;
                continue;
            }
            if (std::strcmp(name, "area") == 0)
                continue;
            status |= LiOpenGLLightSet(light, s->glLightCount);
        } while (node != ring);
        // A list of ambient and area lights alone (or of lights that could
        // not be set) lights the scene with the default light.
        if (s->lightCount == 0 && s->defaultLight)
            status |= LiOpenGLLightSet(s->defaultLight, 0);
        const float ambient[4] = {float(s->ambientSum[0]), float(s->ambientSum[1]), float(s->ambientSum[2]),
                                  1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        RlOpenGLSetLighting(1);
        return status;
    }
    // 0.2 is also OpenGL's own initial light model ambient. The sum below repeats it for vertices
    // lit in software.
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    s->ambientSum[0] = s->ambientSum[1] = s->ambientSum[2] = 0.2;
    if (s->defaultLight)
        status |= LiOpenGLLightSet(s->defaultLight, 0);
    RlOpenGLSetLighting(1);
    return status;
}

// The remembered vector is keyed by the point alone. Once the eye moves it would be wrong for the
// same point, so it has to be forgotten then; LiOpenGLLightListSet does so for each new light
// list.
void RlOpenGLEyeVectorForget(void)
{
    if (RlOpenGLState *s = RlOpenGLStateGet())
        s->eyeVectorValid = 0;
}

// Gives the unit vector from the point to the eye and remembers the last one, because neighbouring
// calls often ask for the same point. The result lies in the renderer state and is overwritten by
// a call for another point, so it should be copied if it is to be kept.
const double *RlOpenGLEyeVector(const double *point)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    static const double kForward[3] = {0, 0, 1};
    if (!s || !point)
        return kForward;
    if (s->eyeVectorValid && std::memcmp(s->eyeVectorPoint, point, sizeof s->eyeVectorPoint) == 0)
        return s->eyeVector;
    double e[3] = {s->eye[0] - point[0], s->eye[1] - point[1], s->eye[2] - point[2]};
    const double d = std::sqrt(Dot(e, e));
    // Too close to the eye, or with a non-finite distance, there is no useful direction and +z
    // stands in.
    if (d < kNearEye || !std::isfinite(d)) {
        e[0] = e[1] = 0, e[2] = 1;
    } else {
        for (double &c : e)
            c /= d;
    }
    std::memcpy(s->eyeVectorPoint, point, sizeof s->eyeVectorPoint);
    std::memcpy(s->eyeVector, e, sizeof e);
    s->eyeVectorValid = 1;
    return s->eyeVector;
}

// Sums the software lights at a vertex into separate ambient, diffuse and specular terms. In mode
// 2 all lights and the ambient sum are computed here; in other modes OpenGL supplies those parts
// and only lights without a number are added. The outputs are cleared first, so an early return
// leaves them black.
LtStatus RlOpenGLLightingEvaluate(const double *point, const double *normal, LtInt32 mode, LtInt32 twoSided,
                                  double *ambient, double *diffuse, double *specular)
{
    for (double *out : {ambient, diffuse, specular})
        if (out)
            out[0] = out[1] = out[2] = 0;
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !point || !normal || !ambient || !diffuse || !specular)
        return kRefused;
    double p[3] = {point[0], point[1], point[2]}, n[3] = {normal[0], normal[1], normal[2]};
    // The point and normal are taken as given: the primitive drawing's
    // world transform of its transformed levels is not built, so nothing
    // carries them into the world here.
    if (!Finite3(p) || !Finite3(n) || !Normalise(n))
        return 0;
    const double *e = RlOpenGLEyeVector(p);
    // For two-sided surfaces the normal is turned to the viewer's side, so the back is lit like a
    // front.
    if (twoSided && Dot(n, e) < 0)
        for (double &c : n)
            c = -c;
    const MaterialTerms m = CurrentMaterial(s);
    if (!s->noAmbient) {
        // Emission belongs to no light, so it is added in each mode unless ambient is switched
        // off.
        for (int k = 0; k < 3; ++k)
            ambient[k] = (mode == 2 ? s->ambientSum[k] * m.ambientFactor : 0) + m.emission[k];
    }
    const bool plain = s->materialDetail == 1 || s->materialDetail == 4;
    // A material with a black specular colour (matte, for one) takes no
    // highlight: its half vectors and powers are not computed.
    const bool highlights = !plain && (m.specular[0] != 0 || m.specular[1] != 0 || m.specular[2] != 0);
    for (LtNat32 i = 0; i < s->lightCount; ++i) {
        const RlOpenGLLight *r = ActiveLight(s, i);
        if (!SoftwareLit(r, mode))
            continue;
        double l[3];
        double d2 = 0;
        const bool positional = r->kind == kRlGLLightPoint || r->kind == kRlGLLightSpot;
        if (r->kind == kRlGLLightDistant || r->kind == kRlGLLightSun) {
            for (int k = 0; k < 3; ++k)
                l[k] = r->direction[k];
        } else if (r->kind == kRlGLLightEye) {
            for (int k = 0; k < 3; ++k)
                l[k] = e[k];
        } else {
            for (int k = 0; k < 3; ++k)
                l[k] = r->location[k] - p[k];
            // The squared distance has to be taken before l is normalised, as the fall-off needs
            // it.
            d2 = Dot(l, l);
            // A vertex on the light has no direction to it: unlit.
            if (!Normalise(l))
                continue;
        }
        const double nl = Dot(n, l);
        if (!(nl > 0))
            continue;
        double factor = 1;
        if (r->kind == kRlGLLightSpot) {
            // l points to the light and the spot's direction away from it, hence the minus. With a
            // cone of 60 degrees the limit is about 0.866: a point 20 degrees off the axis has
            // 0.940 and is lit, and a beam distribution of 2 dims it to 0.883. Half cones stop at
            // 90 degrees, so the base of the power does not go below zero.
            const double c = -Dot(l, r->direction);
            if (c < r->cosHalfCone)
                continue;
            factor = std::pow(c, r->beamDistribution);
        }
        if (positional && r->fallOff != 1)
            factor *= RlGLFallOffFactor(r->fallOff, UnitsSquare(d2));
        // Uses the full colour and not the normalised one, which is how intensities above 1
        // survive in software.
        for (int k = 0; k < 3; ++k)
            diffuse[k] += nl * r->colour[k] * factor;
        if (!highlights)
            continue;
        double h[3];
        bool haveHalf = true;
        // For an eye light the light and eye vectors are the same, so their half vector is that
        // vector, already of unit length.
        if (r->kind == kRlGLLightEye) {
            for (int k = 0; k < 3; ++k)
                h[k] = l[k];
        } else {
            for (int k = 0; k < 3; ++k)
                h[k] = e[k] + l[k];
            // When light and eye lie on opposite sides the sum almost vanishes and its direction
            // means nothing; such a light gives no highlight.
            haveHalf = std::sqrt(Dot(h, h)) > kShortHalf && Normalise(h);
        }
        if (!haveHalf)
            continue;
        const double nh = Dot(n, h);
        if (nh > 0) {
            // As in OpenGL's own lighting, the highlight is not multiplied by the diffuse cosine.
            // A cosine of 0.9 with shininess 10 gives about 0.35.
            const double power = std::pow(nh, m.shininess) * factor;
            for (int k = 0; k < 3; ++k)
                specular[k] += power * r->colour[k];
        }
    }
    // Material factors are applied once to the finished sums. With plain material detail the
    // diffuse sum stays as the lights made it.
    if (!plain) {
        for (int k = 0; k < 3; ++k) {
            diffuse[k] *= m.diffuseFactor;
            specular[k] *= m.specular[k];
        }
    }
    // Document values far apart in size (an ambient sum of 1e300 times a
    // factor of 1e10) multiply beyond a double: such a term is black.
    for (double *out : {ambient, diffuse, specular})
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(out[k]))
                out[k] = 0;
    return 0;
}

// Notes which lights, at which generation, went into a set of vertex colours. Mode must be the one
// the colours were evaluated with, so that the same lights are picked. Memory from an earlier
// recording is used again.
LtStatus RlOpenGLLightStampsRecord(RlOpenGLLightStamps *stamps, LtInt32 mode)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !stamps)
        return kRefused;
    stamps->count = 0;
    for (LtNat32 i = 0; i < s->lightCount; ++i) {
        const RlOpenGLLight *r = ActiveLight(s, i);
        if (!SoftwareLit(r, mode))
            continue;
        if (stamps->count >= stamps->capacity) {
            const LtNat32 capacity = stamps->capacity + kGrowth;
            void *grown = std::realloc(stamps->stamps, capacity * sizeof *stamps->stamps);
            if (!grown)
                return kNoMemory;
            stamps->stamps = static_cast<RlOpenGLLightStamp *>(grown);
            stamps->capacity = capacity;
        }
        stamps->stamps[stamps->count++] = {r->head.shader, r->generation};
    }
    return 0;
}

// Returns 0 when the cached colours may be kept and 1 when they must be computed again, which is
// the reverse of what the name suggests. Missing state or stamps also ask for a new computation.
LtInt32 RlOpenGLLightStampsValid(const RlOpenGLLightStamps *stamps)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !stamps)
        return 1;
    // Catches a light that was added, which the search below would miss because it starts from the
    // recorded ones.
    if (stamps->count != s->softwareLightCount)
        return 1;
    for (LtNat32 j = 0; j < stamps->count; ++j) {
        bool found = false;
        for (LtNat32 i = 0; i < s->lightCount && !found; ++i) {
            const RlOpenGLLight *r = ActiveLight(s, i);
            // The stored shader is only compared and not followed, so a stamp may outlast its
            // light. The order of the table does not matter.
            if (r->head.shader != stamps->stamps[j].light)
                continue;
            if (r->generation != stamps->stamps[j].generation)
                return 1;
            found = true;
        }
        if (!found)
            return 1;
    }
    return 0;
}

// Releases the array and clears the structure, which stays the caller's and can be recorded into
// or freed again.
void RlOpenGLLightStampsFree(RlOpenGLLightStamps *stamps)
{
    if (!stamps)
        return;
    std::free(stamps->stamps);
    *stamps = {};
}
