#include "og_prim.h"
#include "og_pclas.h"

#include "og_state.h"
#include "og_texco.h"

#include "ge_model.h"
#include "gp_mesh.h"
#include "ligeom.h"
#include "lixform.h"
#include "og_shade.h"

// The material representations' records and the lights' frame fields, when
// the module is built with them: the pass preparation reads the
// representation's flags and plain colour and the frame's light counts.
#if __has_include("og_mater.h")
#include "og_mater.h"
#define RL_OPENGL_PASS_RECORDS 1
#endif
// The lights' stamps, which tell when colours lit in software and kept in a
// display list or colour array were lit by lights that have changed since.
#if __has_include("og_light.h")
#include "og_light.h"
#define RL_OPENGL_LIGHT_STAMPS 1
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

LI_EXPORT LtView LiViewGet(void);
// The primitive's own transform, material and texture space.
LI_EXPORT LtTransform LiPrimitiveGetTransform(LtPrimitive primitive);
LI_EXPORT LtMaterial LiPrimitiveGetMaterial(LtPrimitive primitive);
LI_EXPORT LtShader LiPrimitiveGetTextureSpace(LtPrimitive primitive);
// What a wrapper of a procedural primitive's child takes from the child.
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);
LI_EXPORT LtStatus LiPrimitiveSetMaterial(_LtPrimitive *primitive, LtMaterial material);
LI_EXPORT LtStatus LiPrimitiveSetTextureSpace(_LtPrimitive *primitive, LtShader space);

namespace
{

constexpr LtNat32 kPropertyRecord = 322;
constexpr const char *kPropertyRecordName = "liopengl:gl_prim_props:322";

constexpr LtNat32 kKindMask = 0xF;
constexpr LtNat32 kKindPolygon = 1, kKindMesh = 3, kKindGroup = 9, kKindInstance = 10, kKindSurface = 12,
                  kKindProcedural = 15;
constexpr LtNat32 kAllTriangles = 0x80, kHasEdges = 0x100, kHasTransform = 0x200, kNewChild = 0x400,
                  kIllumination = 0x80000, kIlluminationAdds = 0x100000, kCoarse = 0x10000000,
                  kTextureScaling = 0x20000000;

// The draw style that draws edge lists.
constexpr LtNat32 kEdgeStyle = 4;
// An edge whose flags have this bit is hidden.
constexpr LtNat32 kEdgeHidden = 0x20;
// An edge's silhouette bit, the view parameter of the eye position, and how
// near the plane of a polygon the eye may be for the edge to count as on
// the silhouette (relative to the larger of the dot product and 1).
constexpr LtNat32 kEdgeSilhouette = 0x4, kViewEyePosition = 4;
constexpr double kSilhouetteTolerance = 0.0001;
constexpr LtStatus kNoEdges = 0x20000000;

// The invalidation that drops a procedural primitive's expansion and its
// children's lists and material representations.
constexpr LtNat32 kInvalidateMaterial = 0x10;

constexpr LtStatus kMissing = 2, kNoRecord = 6, kInterrupted = 0x40, kNoMemory = 0x20000006;

// A diagonal element further than this from 1 scales normals, which then
// need GL_NORMALIZE.
constexpr double kUnitScaleTolerance = 0.00001;
// Kit controls: the front face follows reflections; instance materials and
// texture spaces pass to the children.
constexpr LtNat32 kControlFrontFace = 0x20008, kControlInstance = 0x20009;
constexpr LtNat32 kInstanceMaterialGiven = 0x800, kInstanceSpaceGiven = 0x2000;
// Expansion levels: fine, and coarse for procedurals so marked.
constexpr LtNat32 kExpandFine = 14, kExpandCoarse = 10;
// Deferred blended items are sorted by distance in these representation
// modes.
constexpr LtNat32 kSortedModes[] = {3, 5};

LtPrimitive Prim(_LtPrimitive *p)
{
    return p;
}

} // namespace

struct RlOpenGLPrimitiveWork
{
    RlOpenGLProcRenContext *procRen = nullptr;
    // Kit transforms of the transformed levels (outermost first) and their
    // concatenations up to concatenated.
    std::vector<LtTransform> transforms;
    std::vector<LtTransform> world;
    size_t concatenated = 0;
    // Model-view matrices saved for the levels entered without OpenGL's
    // stack (loaded back at their exit); a level's entry says which.
    std::vector<std::array<double, 16>> savedMatrices;
    bool mirror = false;
    bool frontFaceCW = false;
    LtInt32 normaliseCount = 0;
    bool perVertexTexture = false;
    LtOpenGLMaterialRep *currentRep = nullptr;
    LtPrimitive currentPrimitive = nullptr;
    RlOpenGLPrimitiveRecord *currentRecord = nullptr;
    RlOpenGLBlendItem *blendList = nullptr;
    LtStatus interruption = 0;
    RlOpenGLInterruptFunc interrupt = nullptr;
    bool shadowCasterOnly = false, texturedOnly = false, opaqueOnly = false;
    LtMaterial currentMaterial = nullptr;
    // Kit control 0x20008, read once per primitive drawn from the top.
    bool frontFaceControl = false;
};

namespace
{

// The working record lives in static storage and follows the renderer
// state it was set up for: a new state (the module terminated and
// initialised again) starts it afresh.
RlOpenGLPrimitiveWork g_workRecord;
RlOpenGLPrimitiveWork *g_work = nullptr;
const RlOpenGLState *g_workState = nullptr;

RlOpenGLPrimitiveWork *Work()
{
    if (!g_work || g_workState != RlOpenGLStateGet())
        RlOpenGLPrimitiveWorkCreate();
    return g_work;
}

// The record is kept in the property as a key of the geometry module's
// (pointer properties hold keys); a primitive whose layout lacks the
// property reads a key of none.
LtNat32 g_noRecord = 0;

unsigned char *RecordPlace(LtPrimitive p)
{
    LtData value{};
    if (!p || (LiPrimitiveGetProperty(p, kPropertyRecord, &value) & 2) || !value.value.ptr ||
        value.value.ptr == &g_noRecord)
        return nullptr;
    return static_cast<unsigned char *>(value.value.ptr);
}

RlOpenGLPrimitiveRecord *RecordAt(unsigned char *place)
{
    return place ? static_cast<RlOpenGLPrimitiveRecord *>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
}

void RecordClear(unsigned char *place)
{
    if (!place)
        return;
    RlGeomKeyRemove(RlGeomKeyAt(place));
    std::memset(place, 0, sizeof(LtNat32));
}

LtStatus RecordPropertyInit(LtPrimitive p)
{
    RecordClear(RecordPlace(p));
    return 0;
}

LtStatus RecordPropertyGet(LtPrimitive, LtData *out)
{
    if (!out)
        return kMissing;
    g_noRecord = 0;
    out->type = LtTypeGenericPtr;
    out->value.ptr = &g_noRecord;
    return 0;
}

LtStatus RecordPropertyDestroy(LtPrimitive p)
{
    return RlOpenGLPrimitiveRecordRelease(p);
}

LtStatus RecordSet(LtPrimitive p, RlOpenGLPrimitiveRecord *record)
{
    LtData value = RlDataPointer(record);
    return LiPrimitiveSetProperty(p, kPropertyRecord, &value);
}

// A copy shares the original's record, under a key of its own, and holds
// a reference to it.
LtStatus RecordPropertyCopy(LtPrimitive source, LtPrimitive target)
{
    RecordClear(RecordPlace(target));
    RlOpenGLPrimitiveRecord *record = RecordAt(RecordPlace(source));
    if (!record)
        return 0;
    const LtStatus status = RecordSet(target, record);
    if (!(status & 2))
        ++record->references;
    return status;
}

// A primitive's record is not saved with it: saving one that has a record
// is told as a warning.
LtStatus RecordPropertySave(LtPrimitive p)
{
    if (RecordAt(RecordPlace(p))) {
        LiDiagnosticBegin(0x10000000, 958, RL_OPENGL_MODULE);
        LiDiagnosticEnd();
    }
    return 0;
}

// The primitives of a ring that hold the record as copies of its owner
// (an expansion or the renderer's own copy made them) let it go, so that
// the record never holds a reference to itself.
void DetachCopies(RlGenericReference *ring, RlOpenGLPrimitiveRecord *record);

RlGenericReference *Ring(LtReference *r)
{
    return reinterpret_cast<RlGenericReference *>(r);
}

// The primitives of a ring known by its last node, in order.
template <class F>
LtStatus EachInRing(RlGenericReference *ring, F &&f)
{
    if (!ring)
        return 0;
    LtStatus status = 0;
    RlGenericReference *n = ring->next;
    do {
        if (n->data)
            status |= f(static_cast<LtPrimitive>(n->data));
        if (status & kInterrupted)
            break;
        n = n->next;
    } while (n != ring->next);
    return status;
}

void DetachCopies(RlGenericReference *ring, RlOpenGLPrimitiveRecord *record)
{
    EachInRing(ring, [record](LtPrimitive child) {
        if (child != record->owner && RecordAt(RecordPlace(child)) == record)
            RlOpenGLPrimitiveRecordRelease(child);
        return LtStatus{0};
    });
}

RlGenericReference *Children(LtPrimitive p)
{
    return static_cast<RlGenericReference *>(RlModelLink(p, RlPrimitiveRecord(p), LI_PROP_PRIM_PREFS));
}

void MatrixMultiply(const double *a, const double *b, double *out)
{
    // Row vectors: a applies first.
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[4 * i + k] * b[4 * k + j];
            r[4 * i + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

// What a level's entry did, for its exit.
struct LevelEntry
{
    bool entered = false;
    bool glStack = false;
    bool normalised = false;
    bool pushed = false;
    bool mirrored = false;
};

LevelEntry TransformEnter(LtPrimitive p)
{
    LevelEntry e;
    if (!(LiPrimitiveGetFlags(p) & kHasTransform))
        return e;
    RlOpenGLPrimitiveWork *w = Work();
    e.entered = true;
    LtTransform t = LiPrimitiveGetTransform(p);
    const LtNat32 type = t ? LiTransformGetType(t) : 0;
    double m[16];
    const bool haveMatrix = type != 0 && LiTransformGetMatrix(t, m) == 0;
    GLint depth = 0, limit = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &limit);
    if (depth < limit) {
        e.glStack = true;
        glPushMatrix();
        if (haveMatrix)
            glMultMatrixd(m);
    } else {
        std::array<double, 16> saved{};
        glGetDoublev(GL_MODELVIEW_MATRIX, saved.data());
        w->savedMatrices.push_back(saved);
        if (haveMatrix) {
            double product[16];
            MatrixMultiply(m, saved.data(), product);
            glLoadMatrixd(product);
        }
    }
    if (haveMatrix) {
        bool scaled = false;
        for (int i = 0; i < 4; ++i)
            scaled = scaled || std::fabs(m[5 * i] - 1) > kUnitScaleTolerance;
        if (scaled) {
            e.normalised = true;
            if (w->normaliseCount++ == 0)
                glEnable(GL_NORMALIZE);
        }
    }
    if (type != 0) {
        e.pushed = true;
        w->transforms.push_back(t);
        if (type & kLiTransformReflection) {
            e.mirrored = true;
            w->mirror = !w->mirror;
        }
    }
    return e;
}

void TransformExit(const LevelEntry &e)
{
    if (!e.entered)
        return;
    RlOpenGLPrimitiveWork *w = Work();
    if (e.glStack) {
        glPopMatrix();
    } else if (!w->savedMatrices.empty()) {
        glLoadMatrixd(w->savedMatrices.back().data());
        w->savedMatrices.pop_back();
    }
    if (e.normalised && --w->normaliseCount == 0)
        glDisable(GL_NORMALIZE);
    if (e.pushed) {
        const size_t level = w->transforms.size();
        if (w->world.size() >= level) {
            LiTransformDestroy(w->world[level - 1]);
            w->world.resize(level - 1);
        }
        w->concatenated = std::min(w->concatenated, level - 1);
        w->transforms.pop_back();
    }
    if (e.mirrored)
        w->mirror = !w->mirror;
}

// The world transform of the current level, brought up to date; none at
// depth 0.
LtTransform WorldTransform()
{
    RlOpenGLPrimitiveWork *w = Work();
    if (w->transforms.empty())
        return nullptr;
    while (w->world.size() < w->transforms.size()) {
        const size_t level = w->world.size();
        LtTransform made = LiTransformCopy(w->transforms[level]);
        if (!made)
            return nullptr;
        if (level > 0)
            LiTransformConcatenate(made, w->world[level - 1]);
        w->world.push_back(made);
    }
    w->concatenated = w->world.size();
    return w->world.back();
}

void ClearDepths()
{
    RlOpenGLPrimitiveWork *w = Work();
    for (LtTransform t : w->world)
        LiTransformDestroy(t);
    w->world.clear();
    w->transforms.clear();
    w->savedMatrices.clear();
    w->concatenated = 0;
}

bool ControlSet(LtNat32 code, LtNat32 bits = ~0u)
{
    LtData value{};
    if (LiControlGet(code, &value) & 2)
        return false;
    return (value.value.n32 & bits) != 0;
}

LtOpenGLMaterialRep *RepFor(LtMaterial material)
{
    LtOpenGLMaterialRep *rep = nullptr;
    if (material)
        RlGLMaterialRepGet(material, &rep);
    return rep;
}

// The record property is declared with the geometry module it lives in,
// once per start of that module (drawing declares it too, for a geometry
// module started after this one).
void RecordPropertyDeclare()
{
    RlOpenGLPrimitivePropertyDeclare();
}

RlOpenGLPrimitiveRecord *RecordEnsure(LtPrimitive p, LtStatus *status)
{
    RlOpenGLPrimitiveRecord *record = RecordAt(RecordPlace(p));
    if (record && record->owner != p) {
        // Came with a copy of its owner: this primitive lets it go and gets
        // its own.
        RlOpenGLPrimitiveRecordRelease(p);
        record = nullptr;
    }
    if (record)
        return record;
    if (!(record = RlOpenGLPrimitiveRecordCreate(p)))
        *status |= kNoRecord;
    return record;
}

void ReleaseExpansion(RlOpenGLPrimitiveRecord *record)
{
    // Wrappers are the renderer's own: each goes with its record, which
    // gives back the child it wraps. Otherwise primitives the expansion made
    // go with it, and references to primitives of the scene only lose their
    // nodes.
    if (record->wrapped)
        LiPrimitiveReferenceDestroy(reinterpret_cast<LtReference *>(record->expandedRefs), 1);
    else if (record->expandedRefs)
        LiPrimitiveReferenceContract(reinterpret_cast<LtReference *>(record->expandedRefs));
    record->expandedRefs = nullptr;
    record->expanded = 0;
    record->wrapped = 0;
}

// The record's light stamps: whether the lights changed since they were
// taken, taking them for a pass's software-lighting mode, and dropping them.
bool StampsChanged(RlOpenGLPrimitiveRecord *record)
{
#ifdef RL_OPENGL_LIGHT_STAMPS
    auto *stamps = static_cast<RlOpenGLLightStamps *>(record->lightStamps);
    return stamps && RlOpenGLLightStampsValid(stamps) == 1;
#else
    (void)record;
    return false;
#endif
}

void StampsTake(RlOpenGLPrimitiveRecord *record, LtNat32 softwareMode)
{
#ifdef RL_OPENGL_LIGHT_STAMPS
    auto *stamps = static_cast<RlOpenGLLightStamps *>(record->lightStamps);
    if (!stamps)
        stamps = static_cast<RlOpenGLLightStamps *>(std::calloc(1, sizeof(RlOpenGLLightStamps)));
    record->lightStamps = stamps;
    if (stamps)
        RlOpenGLLightStampsRecord(stamps, static_cast<LtInt32>(softwareMode));
#else
    (void)record;
    (void)softwareMode;
#endif
}

void StampsClear(RlOpenGLPrimitiveRecord *record)
{
#ifdef RL_OPENGL_LIGHT_STAMPS
    auto *stamps = static_cast<RlOpenGLLightStamps *>(record->lightStamps);
    if (stamps)
        RlOpenGLLightStampsFree(stamps);
    std::free(stamps);
#endif
    record->lightStamps = nullptr;
}

// The expansion's primitives go once a list or the arrays hold what they
// drew; the record stays expanded.
void ReleaseReferences(RlOpenGLPrimitiveRecord *record)
{
    LiPrimitiveReferenceContract(reinterpret_cast<LtReference *>(record->expandedRefs));
    record->expandedRefs = nullptr;
}

void FreeArrays(RlOpenGLPrimitiveRecord *record)
{
    std::free(record->stripLengths);
    std::free(record->positions);
    std::free(record->normals);
    for (double *&t : record->texCoords) {
        std::free(t);
        t = nullptr;
    }
    std::free(record->colourCache);
    std::free(record->colours);
    record->stripLengths = nullptr;
    record->positions = record->normals = record->colourCache = record->colours = nullptr;
    record->cachedArrays = 0;
    record->vertexCount = record->stripCount = 0;
}

LtStatus DisplayListDelete(GLuint list, LtInt32 context)
{
    return RlOpenGLDisplayListDelete(list, context);
    if (glIsList(list))
        glDeleteLists(list, 1);
    return 0;
}

void ColourMaterialOn()
{
    RlOpenGLSetColourMaterial(1);
}

LtInt32 ContextInUse()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s ? s->currentContext : 0;
}

LtNat32 VertexDataOf(LtPrimitive p, bool scaling)
{
    LtContents c = LiPrimitiveGetContents(p);
    LtNat32 bits = 0;
    if (c && LiContentsFindOffset(c, LI_PROP_VERT_NORMAL) >= 0)
        bits |= RL_OPENGL_VERTEX_NORMALS;
    if (c && LiContentsFindOffset(c, LI_PROP_VERT_TEXCOORDS) >= 0)
        bits |= RL_OPENGL_VERTEX_TEXCOORDS;
    if (c && LiContentsFindOffset(c, LI_PROP_VERT_COLOUR) >= 0)
        bits |= RL_OPENGL_VERTEX_COLOURS;
    if (scaling)
        bits |= RL_OPENGL_VERTEX_TEXTURE_SCALING;
    return bits;
}

// A primitive's geometry as the drawing paths read it.
struct Geometry
{
    LtPrimitive p = nullptr;
    int32_t position = -1, normal = -1, colour = -1, texture = -1, plane = -1;
    bool triangles = false;
};

Geometry GeometryOf(LtPrimitive p)
{
    Geometry g;
    g.p = p;
    if (LtContents c = LiPrimitiveGetContents(p)) {
        g.position = LiContentsFindOffset(c, LI_PROP_VERT_WORLD);
        g.normal = LiContentsFindOffset(c, LI_PROP_VERT_NORMAL);
        g.colour = LiContentsFindOffset(c, LI_PROP_VERT_COLOUR);
        g.texture = LiContentsFindOffset(c, LI_PROP_VERT_TEXCOORDS);
        g.plane = LiContentsFindOffset(c, LI_PROP_POLY_PLANE);
    }
    g.triangles = (LiPrimitiveGetFlags(p) & kAllTriangles) != 0;
    return g;
}

const double *At(void *record, int32_t offset)
{
    return offset < 0 ? nullptr
                      : reinterpret_cast<const double *>(static_cast<unsigned char *>(record) + offset);
}

// Walks the polygons of the ring: f(polygon, corners).
template <class F>
void EachPolygon(LtPrimitive p, F &&f)
{
    void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    std::vector<void *> corners;
    for (void *polygon = entry; polygon;) {
        corners.clear();
        if (RlGenericReference *ring = RlPolygonRing(p, polygon)) {
            RlGenericReference *n = ring->next;
            do {
                corners.push_back(n->data);
                n = n->next;
            } while (n != ring->next);
        }
        f(polygon, corners);
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == entry)
            break;
    }
}

LtNat32 PolygonCount(LtPrimitive p)
{
    LtNat32 n = 0;
    EachPolygon(p, [&](void *, const std::vector<void *> &) { ++n; });
    return n;
}

// The primitive's triangle mesh when its strips name its own vertices (a
// copy that shares its source's mesh draws by its polygons; a mesh of
// another primitive would name vertices that may be gone).
_LtTriMesh *OwnMesh(LtPrimitive p)
{
    _LtTriMesh *mesh = RlPrimitiveTriMesh(p);
    return mesh && RlTriMeshOwnedBy(mesh, p) ? mesh : nullptr;
}

// Walks the mesh's strips: f(corners), the first corner twice where the
// strip's first triangle runs against the winding it stands for.
template <class F>
void EachStrip(_LtTriMesh *mesh, F &&f)
{
    std::vector<void *> corners;
    for (_LtTriStrip *s = LiTriMeshGetTriStrip(mesh); s; s = LiTriStripGetNext(s)) {
        corners.clear();
        auto *first = reinterpret_cast<RlGenericReference *>(LiTriStripGetFirstVertex(s));
        if (first && LiTriStripGetPolygonDirection(s))
            corners.push_back(first->data);
        for (RlGenericReference *n = first; n;) {
            corners.push_back(n->data);
            n = n->next;
            if (n == first)
                break;
        }
        f(corners);
    }
}

// An active tone list tones a colour computed per vertex, through the shade
// context's output colour.
void ToneVertexColour(double *colour)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    _LtShadeContext *shade = s ? s->shadeContext : nullptr;
    if (!s || !s->toneList || !shade)
        return;
    double toned[3] = {colour[0], colour[1], colour[2]};
    LiShadeContextSetCo(shade, toned);
    if (LiShaderEvaluateTone(shade, toned) == 0)
        for (int k = 0; k < 3; ++k)
            colour[k] = std::isfinite(toned[k]) ? toned[k] : 0;
}

// The colour of one vertex for the pass: the immediate and the vertex-array
// paths share it. A, D and S are the ambient, diffuse and specular terms of
// the lights lit in software, V the vertex colour, B the pass's base colour
// and C the material's colour with its shaders run at the vertex.
void VertexColour(const Geometry &g, void *vertex, const double *position, const double *normal, double *out)
{
    RlOpenGLProcRenContext *c = Work()->procRen;
    const LtNat32 needs = c->needs;
    const double *base = c->baseColour;
    double b[4] = {base[0], base[1], base[2], base[3]};
    const double *v = (needs & 0xC2) ? At(vertex, g.colour) : nullptr;
    double vc[3] = {1, 1, 1};
    if (v)
        std::memcpy(vc, v, sizeof vc);
    if ((needs & 0x2) && v)
        std::memcpy(b, vc, sizeof vc);
    bool unlit = false;
    if (needs & 0x4) {
        // The material's colour varies in space: its shaders run at the
        // vertex. Lit by OpenGL, the colour tracks the diffuse (and
        // ambient) material, so the diffuse factor is applied here; lit in
        // software, the lights' terms carry it.
        RlOpenGLMaterialColourAt(position, normal, b, &b[3]);
        LtOpenGLMaterialRep *rep = c->rep ? c->rep : Work()->currentRep;
        unlit = rep && rep->constant;
        const RlOpenGLState *s = RlOpenGLStateGet();
        if (rep && !unlit && !(needs & 0x20) && s && s->lightingMode != 0)
            for (int k = 0; k < 3; ++k)
                b[k] *= rep->diffuse_factor;
    }
    if (unlit) {
        for (int k = 0; k < 3; ++k)
            out[k] = (needs & 0xC0) ? b[k] * vc[k] : b[k];
    } else if ((needs & 0x20)) {
        double a[3] = {0, 0, 0}, d[3] = {0, 0, 0}, s[3] = {0, 0, 0};
        RlOpenGLLightingEvaluate(position, normal, static_cast<LtInt32>(c->softwareLighting),
                                 static_cast<LtInt32>(c->twoSided), a, d, s);
        for (int k = 0; k < 3; ++k) {
            double lit = a[k] + ((needs & 0x40) ? 0 : d[k]);
            if (needs & 0xC0)
                lit += vc[k];
            out[k] = lit * b[k] + s[k];
        }
    } else if (needs & 0xC0) {
        for (int k = 0; k < 3; ++k)
            out[k] = vc[k] * b[k];
    } else {
        std::memcpy(out, b, 3 * sizeof(double));
    }
    out[3] = b[3];
    ToneVertexColour(out);
}

// Sends one polygon's vertices between glBegin and glEnd.
void SendPolygon(const Geometry &g, void *polygon, const std::vector<void *> &corners)
{
    RlOpenGLProcRenContext *c = Work()->procRen;
    const LtNat32 needs = c->needs;
    double planeNormal[3] = {0, 0, 1};
    bool havePlane = false;
    if (g.normal < 0 && (needs & 0x1) && g.plane >= 0) {
        if (const double *pl = At(polygon, g.plane)) {
            const double len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
            if (len > 0 && std::isfinite(len)) {
                for (int k = 0; k < 3; ++k)
                    planeNormal[k] = pl[k] / len;
                havePlane = true;
            }
        }
    }
    for (void *vertex : corners) {
        const double *pos = At(vertex, g.position);
        if (!pos)
            continue;
        const double *n = g.normal >= 0 ? At(vertex, g.normal) : (havePlane ? planeNormal : nullptr);
        if (needs & 0xE6) {
            double colour[4];
            VertexColour(g, vertex, pos, n, colour);
            glColor4dv(colour);
        }
        if ((needs & RL_OPENGL_NEED_VERTEX_TEXCOORDS) && g.texture >= 0) {
            const double *st = At(vertex, g.texture);
            LtNat32 flags[kRlOpenGLTexUnitCapacity] = {1, 1, 1, 1};
            double coordinates[4 * kRlOpenGLTexUnitCapacity] = {};
            for (LtNat32 i = 0; i < kRlOpenGLTexUnitCapacity; ++i) {
                coordinates[4 * i] = st[0];
                coordinates[4 * i + 1] = st[1];
                coordinates[4 * i + 3] = 1;
            }
            LiOpenGLSetTexCoords(c, c->unitCount > 1 ? 2 : 1, coordinates, flags);
        }
        if (n)
            glNormal3dv(n);
        glVertex3dv(pos);
    }
}

// The eye position of the current view, for the silhouette test of edges.
bool ViewEye(double *eye)
{
    if (LtView view = LiViewGet())
        LiViewEvaluate(view);
    LtData value{};
    if (LiViewParamGet(kViewEyePosition, &value) != 0 || !value.value.ptr)
        return false;
    std::memcpy(eye, value.value.ptr, 3 * sizeof(double));
    return std::isfinite(eye[0]) && std::isfinite(eye[1]) && std::isfinite(eye[2]);
}

// Whether the edge between two polygons (one of them may be missing) is on
// the silhouette seen from the eye: the vector from its midpoint to the eye
// is (nearly) in the plane of a polygon, or the two polygons face it on
// opposite sides.
bool Silhouette(const Geometry &g, void *edge, const double *a, const double *b, const double *eye)
{
    double toEye[3];
    for (int k = 0; k < 3; ++k)
        toEye[k] = eye[k] - (a[k] + b[k]) / 2;
    double dots[2];
    int count = 0;
    for (LtNat32 side = 0; side < 2; ++side) {
        void *polygon = RlModelLink(g.p, edge, LI_PROP_EDGE_POLYS, side);
        const double *plane = polygon ? At(polygon, g.plane) : nullptr;
        if (!plane)
            continue;
        const double d = plane[0] * toEye[0] + plane[1] * toEye[1] + plane[2] * toEye[2];
        if (!std::isfinite(d))
            continue;
        if (std::fabs(d) < kSilhouetteTolerance * std::fmax(std::fabs(d), 1.0))
            return true;
        dots[count++] = d;
    }
    return count == 2 && (dots[0] < 0) != (dots[1] < 0);
}

// The primitive's edge list as one batch of lines, through the state's
// show and hide masks; edges marked not to be drawn are left out unless
// the show mask asks for them.
LtStatus DrawEdges(const Geometry &g)
{
    void *entry = RlModelFirst(g.p, LI_PROP_PRIM_EDGES);
    if (!entry)
        return kNoEdges;
    const RlOpenGLState *s = RlOpenGLStateGet();
    const LtNat32 show = s ? s->edgeShowMask : 0, hide = s ? s->edgeHideMask : 0;
    double eye[3] = {0, 0, 0};
    const bool silhouettes = (show & kEdgeSilhouette) && g.plane >= 0 && ViewEye(eye);
    glBegin(GL_LINES);
    for (void *edge = entry; edge;) {
        auto *flags = reinterpret_cast<LtNat32 *>(RlModelPlace(g.p, edge, LI_PROP_EDGE_FLAGS));
        // The edge's link is the node of its polygon's vertex ring at the
        // edge's start; the next node holds its end.
        auto *start = static_cast<RlGenericReference *>(RlModelLink(g.p, edge, LI_PROP_EDGE_VREFS));
        if (start && start->next != start) {
            const double *ends[2] = {At(start->data, g.position), At(start->next->data, g.position)};
            if (flags && silhouettes && ends[0] && ends[1]) {
                if (Silhouette(g, edge, ends[0], ends[1], eye))
                    *flags |= kEdgeSilhouette;
                else
                    *flags &= ~kEdgeSilhouette;
            }
            const LtNat32 f = flags ? *flags : 0;
            if (!(f & (hide | kEdgeHidden)) || (f & show)) {
                for (RlGenericReference *n : {start, start->next}) {
                    const double *pos = At(n->data, g.position);
                    if (!pos)
                        continue;
                    if (const double *normal = g.normal >= 0 ? At(n->data, g.normal) : nullptr)
                        glNormal3dv(normal);
                    glVertex3dv(pos);
                }
            }
        }
        edge = RlModelNext(g.p, edge, LI_PROP_EDGE_NEXT);
        if (edge == entry)
            break;
    }
    glEnd();
    return 0;
}

LtStatus DrawImmediate(const Geometry &g)
{
    // An all-triangles primitive goes out as one batch of triangles; a
    // polygon of another corner count among them (the flag came from a
    // document) is drawn on its own.
    // A mesh's strips, when the cache mode allows them and the vertices
    // carry their normals.
    RlOpenGLState *s = RlOpenGLStateGet();
    if (_LtTriMesh *mesh =
            g.triangles && g.normal >= 0 && !(s && s->displayListMode == 2) ? OwnMesh(g.p) : nullptr) {
        EachStrip(mesh, [&](const std::vector<void *> &corners) {
            glBegin(GL_TRIANGLE_STRIP);
            SendPolygon(g, nullptr, corners);
            glEnd();
        });
        return 0;
    }
    if (g.triangles)
        glBegin(GL_TRIANGLES);
    EachPolygon(g.p, [&](void *polygon, const std::vector<void *> &corners) {
        if (corners.size() < 3)
            return;
        if (g.triangles && corners.size() == 3) {
            SendPolygon(g, polygon, corners);
            return;
        }
        if (g.triangles)
            glEnd();
        glBegin(GL_POLYGON);
        SendPolygon(g, polygon, corners);
        glEnd();
        if (g.triangles)
            glBegin(GL_TRIANGLES);
    });
    if (g.triangles)
        glEnd();
    return 0;
}

// Vertex arrays kept in the record: positions and normals are built once,
// colours every draw.
LtStatus DrawVertexArrays(const Geometry &g, RlOpenGLPrimitiveRecord *record)
{
    RlOpenGLProcRenContext *c = Work()->procRen;
    const LtNat32 needs = c->needs;
    if (!(record->cachedArrays & RL_OPENGL_ARRAY_POSITIONS)) {
        FreeArrays(record);
        std::vector<LtNat32> lengths;
        std::vector<double> positions, normals;
        bool lastTriangles = false;
        // Strips stand for the polygons only where every polygon is a
        // triangle (the strips leave other polygons out).
        _LtTriMesh *mesh = g.triangles ? OwnMesh(g.p) : nullptr;
        // The strips of the mesh, each a run of its own; the vertices
        // without normals of their own take (0, 0, 1).
        EachStrip(mesh, [&](const std::vector<void *> &corners) {
            static const double kUp[3] = {0, 0, 1};
            LtNat32 n = 0;
            for (void *vertex : corners) {
                const double *pos = At(vertex, g.position);
                if (!pos)
                    continue;
                const double *nv = g.normal >= 0 ? At(vertex, g.normal) : kUp;
                positions.insert(positions.end(), pos, pos + 3);
                normals.insert(normals.end(), nv, nv + 3);
                ++n;
            }
            lengths.push_back(n);
        });
        if (!mesh)
            EachPolygon(g.p, [&](void *polygon, const std::vector<void *> &corners) {
                if (corners.size() < 3)
                    return;
                double planeNormal[3] = {0, 0, 1};
                if (g.normal < 0 && g.plane >= 0)
                    if (const double *pl = At(polygon, g.plane)) {
                        const double len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
                        if (len > 0 && std::isfinite(len))
                            for (int k = 0; k < 3; ++k)
                                planeNormal[k] = pl[k] / len;
                    }
                LtNat32 n = 0;
                const bool joins = g.triangles && corners.size() == 3 && !lengths.empty() && lastTriangles;
                lastTriangles = g.triangles && corners.size() == 3;
                for (void *vertex : corners) {
                    const double *pos = At(vertex, g.position);
                    if (!pos)
                        continue;
                    const double *nv = g.normal >= 0 ? At(vertex, g.normal) : planeNormal;
                    positions.insert(positions.end(), pos, pos + 3);
                    normals.insert(normals.end(), nv, nv + 3);
                    ++n;
                }
                // Consecutive triangles share one run of GL_TRIANGLES.
                if (joins && n == 3)
                    lengths.back() += n;
                else
                    lengths.push_back(n);
                if (n != 3)
                    lastTriangles = false;
            });
        const size_t count = positions.size() / 3;
        record->positions =
            static_cast<double *>(std::malloc(std::max<size_t>(1, positions.size()) * sizeof(double)));
        record->normals =
            static_cast<double *>(std::malloc(std::max<size_t>(1, normals.size()) * sizeof(double)));
        record->colours = static_cast<double *>(std::malloc(std::max<size_t>(1, 4 * count) * sizeof(double)));
        record->stripLengths =
            static_cast<LtNat32 *>(std::malloc(std::max<size_t>(1, lengths.size()) * sizeof(LtNat32)));
        if (!record->positions || !record->normals || !record->colours || !record->stripLengths) {
            FreeArrays(record);
            return kNoMemory;
        }
        std::copy(positions.begin(), positions.end(), record->positions);
        std::copy(normals.begin(), normals.end(), record->normals);
        std::copy(lengths.begin(), lengths.end(), record->stripLengths);
        record->vertexCount = static_cast<LtNat32>(count);
        record->stripCount = static_cast<LtNat32>(lengths.size());
        record->mode = mesh ? GL_TRIANGLE_STRIP : g.triangles ? GL_TRIANGLES : GL_POLYGON;
        record->cachedArrays |= RL_OPENGL_ARRAY_POSITIONS | RL_OPENGL_ARRAY_NORMALS;
    }
    if (needs & 0xE6) {
        // Colours every draw, from the cached positions and normals; the
        // vertex colours come from the walk in the same order.
        size_t i = 0;
        auto colour = [&](const std::vector<void *> &corners) {
            if (corners.size() < 3)
                return;
            for (void *vertex : corners) {
                if (!At(vertex, g.position) || i >= record->vertexCount)
                    continue;
                VertexColour(g, vertex, record->positions + 3 * i, record->normals + 3 * i,
                             record->colours + 4 * i);
                ++i;
            }
        };
        if (record->mode == GL_TRIANGLE_STRIP)
            EachStrip(OwnMesh(g.p), colour);
        else
            EachPolygon(g.p, [&](void *, const std::vector<void *> &corners) { colour(corners); });
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_DOUBLE, 0, record->colours);
        record->cachedArrays |= RL_OPENGL_ARRAY_COLOURS_IN_USE;
        if (needs & 0xC6)
            record->cachedArrays |= RL_OPENGL_ARRAY_COLOURS;
        StampsTake(record, c->softwareLighting);
    }
    if (needs & 0x1) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_DOUBLE, 0, record->normals);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, record->positions);
    GLint first = 0;
    for (LtNat32 s = 0; s < record->stripCount; ++s) {
        const GLsizei n = static_cast<GLsizei>(record->stripLengths[s]);
        const GLenum mode = record->mode == GL_TRIANGLE_STRIP            ? GL_TRIANGLE_STRIP
                            : record->mode == GL_TRIANGLES && n % 3 == 0 ? GL_TRIANGLES
                                                                         : GL_POLYGON;
        glDrawArrays(mode, first, n);
        first += n;
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    return 0;
}

// Flags of a material representation that the drawing reads.
constexpr LtNat32 kRepTextured = 0x1, kRepDecal = 0x4, kRepSolidColour = 0x8, kRepSolidTransparency = 0x10,
                  kRepUniformColour = 0x20;

LtNat32 RepFlags(LtOpenGLMaterialRep *rep)
{
#ifdef RL_OPENGL_PASS_RECORDS
    return rep ? rep->flags : 0;
#else
    (void)rep;
    return 0;
#endif
}

// The material's colour comes from its textures: a textured colour with
// textures on, or a decal with the decal textures on (only where the detail
// level draws textures at all).
bool TexturedColour(RlOpenGLState *s, LtNat32 repFlags, bool texturesDrawn)
{
    if (!s || !texturesDrawn)
        return false;
    return ((repFlags & kRepTextured) && s->texturesOn) || ((repFlags & kRepDecal) && s->textureOption4);
}

// The representation's plain colour and opacity, or the material's average
// colour where no representation is known.
void PlainColour(LtOpenGLMaterialRep *rep, LtMaterial material, double *colour)
{
#ifdef RL_OPENGL_PASS_RECORDS
    if (rep) {
        for (int k = 0; k < 4; ++k)
            colour[k] = rep->plain_colour[k];
        return;
    }
#else
    (void)rep;
#endif
    if (material)
        LiMaterialGetAverageColour(material, colour);
}

bool MaterialTexturedFiltered(RlOpenGLState *s, LtOpenGLMaterialRep *rep)
{
    const LtNat32 detail = s ? s->materialDetail : 5;
    return detail != 0 && TexturedColour(s, RepFlags(rep), detail != 1 && detail != 4);
}

LtStatus DrawGeometry(LtPrimitive p, RlOpenGLPrimitiveRecord *record)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    RlOpenGLPrimitiveWork *w = Work();
    if (!p)
        return kMissing;
    // A procedural class draws the primitive itself, in every pass.
    auto *procedural = static_cast<LtOpenGLProceduralClass *>(record->proceduralClass);
    if (procedural && procedural->slots[kRlProceduralDraw])
        return reinterpret_cast<LtOpenGLProceduralDrawFunc>(procedural->slots[kRlProceduralDraw])(
            w->currentPrimitive ? w->currentPrimitive : p, record->proceduralData, w->procRen->needs,
            w->procRen);
    const LtNat32 mode = s ? s->displayListMode : 0;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    const LtNat32 kind = flags & kKindMask;
    bool compile = false;
    if (mode == 1) {
        if (record->displayList && record->listContext == ContextInUse()) {
            glCallList(record->displayList);
            return 0;
        }
        if (kind == kKindPolygon) {
            compile = false;
        } else if (kind == kKindMesh) {
            const LtNat32 threshold = s ? s->displayListThreshold : 20;
            compile = PolygonCount(p) >= threshold;
        } else {
            compile = true;
        }
    }
    GLuint list = 0;
    if (compile) {
        list = glGenLists(1);
        if (list)
            glNewList(list, GL_COMPILE_AND_EXECUTE);
    }
    RlOpenGLProcRenContext *c = w->procRen;
    GLboolean twoSide = GL_FALSE, culling = GL_FALSE;
    if (c->twoSided) {
        glGetBooleanv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
        culling = glIsEnabled(GL_CULL_FACE);
        glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glDisable(GL_CULL_FACE);
    }
    if (w->frontFaceControl)
        RlOpenGLFrontFaceSync();
    const Geometry g = GeometryOf(p);
    LtStatus status = 0;
    const bool edges = s && s->drawStyle == kEdgeStyle && (flags & kHasEdges);
    const bool arrays = s && (mode == 3 || s->forceVertexArrays);
    if (edges) {
        status = DrawEdges(g);
    } else if (arrays) {
        status = DrawVertexArrays(g, record);
        // The arrays hold the geometry now.
        if (s->releaseExpanded && record->expandedRefs)
            ReleaseReferences(record);
    } else {
        status = DrawImmediate(g);
    }
    if (c->twoSided) {
        glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, twoSide ? 1.0f : 0.0f);
        if (culling)
            glEnable(GL_CULL_FACE);
    }
    if (list) {
        glEndList();
        record->displayList = list;
        record->listContext = ContextInUse();
        StampsTake(record, c->softwareLighting);
        if (s->releaseExpanded && record->expandedRefs)
            ReleaseReferences(record);
    }
    return status;
}

} // namespace

LtStatus RlOpenGLMaterialColourAt(const double *point, const double *normal, double *colour, double *alpha)
{
    RlOpenGLPrimitiveWork *w = Work();
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!w || !s || !point)
        return kMissing;
    RlOpenGLProcRenContext *c = w->procRen;
    LtOpenGLMaterialRep *rep = c && c->rep ? c->rep : w->currentRep;
    LtMaterial material = rep && rep->material ? rep->material : w->currentMaterial;
    double plain[4] = {1, 1, 1, 1};
    PlainColour(rep, material, plain);
    const LtNat32 flags = RepFlags(rep);
    static const double kUp[3] = {0, 0, 1};
    LiShaderPushEnvironment();
    LiShaderGlobalsReset();
    if (s->shadeContext)
        LiShadeContextClear(s->shadeContext);
    RlOpenGLShadingPointSet(point, normal ? normal : kUp, nullptr, 0);
    if (material) {
        double evaluated[3] = {plain[0], plain[1], plain[2]};
        if ((flags & kRepSolidColour) && LiShaderEvaluateColour(s->shadeContext, material, evaluated) == 0)
            std::memcpy(plain, evaluated, sizeof evaluated);
        double transparency[3] = {0, 0, 0}, opacity = plain[3];
        if ((flags & kRepSolidTransparency) &&
            LiShaderEvaluateTransparency(s->shadeContext, material, transparency, &opacity) == 0)
            plain[3] = opacity;
    }
    LiShaderPopEnvironment();
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(plain[k]))
            plain[k] = 0;
    plain[3] = std::isfinite(plain[3]) ? std::clamp(plain[3], 0.0, 1.0) : 1;
    if (colour)
        std::memcpy(colour, plain, 3 * sizeof(double));
    if (alpha)
        *alpha = plain[3];
    return 0;
}

LtStatus RlOpenGLPrimitiveWorkCreate()
{
    const RlOpenGLState *state = RlOpenGLStateGet();
    if (g_work && g_workState == state)
        return 0;
    RlOpenGLPrimitiveWork *w = &g_workRecord;
    if (g_work) {
        // Left over from a state that is gone, with the kit objects it held:
        // only the module's own memory is given back.
        while (RlOpenGLBlendItem *item = w->blendList) {
            w->blendList = item->next;
            std::free(item);
        }
        w->transforms.clear();
        w->world.clear();
        w->savedMatrices.clear();
        if (w->procRen)
            for (LtNat32 i = 0; i < kRlOpenGLTexUnitCapacity; ++i)
                w->procRen->units[i].autoAxis = nullptr;
        RlOpenGLProcRenContextDestroy(w->procRen);
        w->procRen = nullptr;
    }
    RlOpenGLProcRenContext *procRen = RlOpenGLProcRenContextCreate();
    if (!procRen)
        return kNoMemory;
    *w = RlOpenGLPrimitiveWork{};
    w->procRen = procRen;
    g_work = w;
    g_workState = state;
    return 0;
}

LtStatus RlOpenGLPrimitiveWorkDestroy()
{
    RlOpenGLPrimitiveWork *w = g_work;
    if (!w)
        return 0;
    ClearDepths();
    while (RlOpenGLBlendItem *item = w->blendList) {
        w->blendList = item->next;
        if (item->world)
            LiTransformDestroy(item->world);
        std::free(item);
    }
    RlOpenGLProcRenContextDestroy(w->procRen);
    *w = RlOpenGLPrimitiveWork{};
    g_work = nullptr;
    g_workState = nullptr;
    return 0;
}

LtStatus RlOpenGLImageEndPrimitives(void)
{
    if (!g_work)
        return 0;
    ClearDepths();
    return RlOpenGLBlendListDraw();
}

RlOpenGLProcRenContext *RlOpenGLProcRenContextGet()
{
    RlOpenGLPrimitiveWork *w = Work();
    return w ? w->procRen : nullptr;
}

void RlOpenGLInterruptSet(RlOpenGLInterruptFunc callback)
{
    if (RlOpenGLPrimitiveWork *w = Work())
        w->interrupt = callback;
}

void RlOpenGLInterruptReset()
{
    if (RlOpenGLPrimitiveWork *w = Work())
        w->interruption = 0;
}

void RlOpenGLDrawFilterSet(LtBoolean shadowCasterOnly, LtBoolean texturedOnly, LtBoolean opaqueOnly)
{
    if (RlOpenGLPrimitiveWork *w = Work()) {
        w->shadowCasterOnly = shadowCasterOnly != 0;
        w->texturedOnly = texturedOnly != 0;
        w->opaqueOnly = opaqueOnly != 0;
    }
}

RlOpenGLBlendItem *RlOpenGLBlendListGet()
{
    RlOpenGLPrimitiveWork *w = Work();
    return w ? w->blendList : nullptr;
}

LtStatus RlOpenGLBlendListDraw()
{
    RlOpenGLPrimitiveWork *w = Work();
    if (!w)
        return 0;
    LtStatus status = 0;
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    RecordPropertyDeclare();
    while (RlOpenGLBlendItem *item = w->blendList) {
        w->blendList = item->next;
        glLoadMatrixd(item->modelView);
        if (item->normaliseCount > 0)
            glEnable(GL_NORMALIZE);
        w->mirror = item->mirror != 0;
        if (!(status & kInterrupted)) {
            LtStatus ignored = 0;
            if (RlOpenGLPrimitiveRecord *record = RecordEnsure(item->primitive, &ignored))
                status |= RlOpenGLPrimitiveDrawPasses(item->primitive, item->rep, item->textureSpace, record);
        }
        if (item->normaliseCount > 0)
            glDisable(GL_NORMALIZE);
        if (item->world)
            LiTransformDestroy(item->world);
        std::free(item);
    }
    w->mirror = false;
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
    return status;
}

RlOpenGLPrimitiveRecord *RlOpenGLPrimitiveRecordGet(_LtPrimitive *primitive)
{
    return RecordAt(RecordPlace(Prim(primitive)));
}

LtStatus RlOpenGLPrimitivePropertyDeclare()
{
    const char *name = nullptr;
    LtNat32 type = 0, count = 0, size = 0;
    if (LiPropertyEnquire(kPropertyRecord, &name, &type, &count, &size) == 0)
        return 0;
    if (LiPrimitiveDeclareProperty(kPropertyRecordName, LtTypeGenericPtr, 1) != kPropertyRecord)
        return kMissing;
    return LiPropertySetCallBack(kPropertyRecord, 2, reinterpret_cast<LtFunc>(RecordPropertyInit)) |
           LiPropertySetCallBack(kPropertyRecord, 5, reinterpret_cast<LtFunc>(RecordPropertyDestroy)) |
           LiPropertySetCallBack(kPropertyRecord, 1, reinterpret_cast<LtFunc>(RecordPropertyCopy)) |
           LiPropertySetCallBack(kPropertyRecord, 3, reinterpret_cast<LtFunc>(RecordPropertySave)) |
           LiPropertySetCallBack(kPropertyRecord, 4, reinterpret_cast<LtFunc>(RecordPropertyGet));
}

RlOpenGLPrimitiveRecord *RlOpenGLPrimitiveRecordCreate(_LtPrimitive *primitive)
{
    LtPrimitive p = Prim(primitive);
    if (!p)
        return nullptr;
    auto *record = static_cast<RlOpenGLPrimitiveRecord *>(std::calloc(1, sizeof(RlOpenGLPrimitiveRecord)));
    if (!record)
        return nullptr;
    record->owner = p;
    record->listContext = -1;
    record->references = 1;
    if (RecordSet(p, record) & 2) {
        std::free(record);
        return nullptr;
    }
    return record;
}

LtStatus RlOpenGLPrimitiveRecordRelease(_LtPrimitive *primitive)
{
    LtPrimitive p = Prim(primitive);
    unsigned char *place = RecordPlace(p);
    RlOpenGLPrimitiveRecord *record = RecordAt(place);
    RecordClear(place);
    if (!record || --record->references > 0)
        return 0;
    auto *procedural = static_cast<LtOpenGLProceduralClass *>(record->proceduralClass);
    if (procedural && record->proceduralData && procedural->slots[kRlProceduralRelease])
        reinterpret_cast<LtOpenGLProceduralReleaseFunc>(procedural->slots[kRlProceduralRelease])(
            p, record->proceduralData);
    return RlOpenGLPrimitiveRecordFree(record);
}

LtStatus LiOpenGLPrimitiveSetProceduralClass(LtPrimitive primitive, LtOpenGLProceduralClass *procedural,
                                             void *data)
{
    if (!primitive)
        return kMissing;
    RlOpenGLPrimitivePropertyDeclare();
    RlOpenGLPrimitiveRecord *record = RecordAt(RecordPlace(primitive));
    if (record && record->owner == primitive) {
        auto *old = static_cast<LtOpenGLProceduralClass *>(record->proceduralClass);
        if (old && record->proceduralData && old->slots[kRlProceduralRelease])
            reinterpret_cast<LtOpenGLProceduralReleaseFunc>(old->slots[kRlProceduralRelease])(
                primitive, record->proceduralData);
    } else {
        // A shared copy's record stays its owner's.
        if (record)
            RlOpenGLPrimitiveRecordRelease(primitive);
        if (!(record = RlOpenGLPrimitiveRecordCreate(primitive)))
            return kNoRecord;
    }
    record->proceduralClass = procedural;
    record->proceduralData = data;
    return RecordSet(primitive, record) & 2 ? kNoRecord : 0;
}

LtStatus RlOpenGLPrimitiveRecordFree(RlOpenGLPrimitiveRecord *record)
{
    if (!record)
        return 0;
    LtStatus status = 0;
    if (record->displayList)
        status |= DisplayListDelete(record->displayList, record->listContext);
    FreeArrays(record);
    ReleaseExpansion(record);
    StampsClear(record);
    if (record->newChildren)
        LiGenericReferenceDestroy(record->newChildren, nullptr);
    if (record->copy)
        status |= LiPrimitiveDestroy(record->copy);
    if (record->inverse)
        status |= LiTransformDestroy(record->inverse);
    std::free(record);
    return status;
}

namespace
{

LtStatus RecordInvalidate(RlOpenGLPrimitiveRecord *record, LtNat32 flags)
{
    LtStatus status = 0;
    if ((flags & 0xFF) && record->displayList) {
        status |= DisplayListDelete(record->displayList, record->listContext);
        record->displayList = 0;
        record->listContext = -1;
        StampsClear(record);
    }
    if (flags & 0x01) {
        FreeArrays(record);
        ReleaseExpansion(record);
        if (record->copy)
            status |= LiPrimitiveDestroy(record->copy);
        record->copy = nullptr;
        record->vertexData = 0;
    }
    if (flags & (0x01 | 0x04)) {
        if (record->inverse)
            status |= LiTransformDestroy(record->inverse);
        record->inverse = nullptr;
        record->inverseComputed = 0;
    }
    if (flags & (0x02 | 0x10 | 0x80))
        record->rep = nullptr;
    if (flags & 0x08) {
        std::free(record->colourCache);
        std::free(record->colours);
        record->colourCache = record->colours = nullptr;
        record->cachedArrays &= ~(RL_OPENGL_ARRAY_COLOURS | RL_OPENGL_ARRAY_COLOURS_IN_USE);
    }
    return status;
}

// Guards the walk over referenced lists against a ring that holds itself.
constexpr int kMostInvalidationDepth = 256;

LtStatus InvalidateTree(LtPrimitive p, LtNat32 flags, int depth)
{
    if (!p || depth > kMostInvalidationDepth)
        return 0;
    LtStatus status = 0;
    const LtNat32 kind = LiPrimitiveGetFlags(p) & kKindMask;
    if (kind == kKindGroup || kind == kKindInstance)
        status |= EachInRing(Children(p),
                             [&](LtPrimitive child) { return InvalidateTree(child, flags, depth + 1); });
    RlOpenGLPrimitiveRecord *record = RecordAt(RecordPlace(p));
    if (kind == kKindProcedural && record) {
        status |= EachInRing(record->expandedRefs,
                             [&](LtPrimitive child) { return InvalidateTree(child, flags, depth + 1); });
        if (flags & (0x01 | 0x10)) {
            EachInRing(record->expandedRefs, [&](LtPrimitive child) {
                LiPrimitiveSetFlags(child, LiPrimitiveGetFlags(child) | kNewChild);
                return LtStatus{0};
            });
            ReleaseExpansion(record);
        }
    }
    if (record)
        status |= RecordInvalidate(record, flags);
    return status;
}

} // namespace

LtStatus RlOpenGLPrimitiveRecordInvalidate(_LtPrimitive *primitive, LtNat32 flags)
{
    return InvalidateTree(Prim(primitive), flags, 0);
}

LtStatus RlOpenGLInterruptCheck()
{
    RlOpenGLPrimitiveWork *w = Work();
    if (!w)
        return 0;
    if (w->interruption & kInterrupted)
        return kInterrupted;
    if (w->interrupt && w->interrupt(w->interruption) != 0) {
        w->interruption |= kInterrupted;
        return kInterrupted;
    }
    return 0;
}

void RlOpenGLFrontFaceSync()
{
    RlOpenGLPrimitiveWork *w = Work();
    if (!w || w->mirror == w->frontFaceCW)
        return;
    glFrontFace(w->mirror ? GL_CW : GL_CCW);
    w->frontFaceCW = w->mirror;
}

LtStatus RlOpenGLShadingPointSet(const double *point, const double *normal, _LtTransform *transform,
                                 LtBoolean alsoLocal)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    _LtShadeContext *shade = s ? s->shadeContext : nullptr;
    if (!shade || !point)
        return kMissing;
    LiShadeContextSetP(shade, point);
    LiShadeContextSetPw(shade, point);
    double n[3] = {0, 0, 1};
    if (normal) {
        std::memcpy(n, normal, sizeof n);
        LiShadeContextSetNg(shade, n);
        LiShadeContextSetN(shade, n);
    } else {
        LiShadeContextGetNg(shade, n);
        LiShadeContextSetN(shade, n);
    }
    LtTransform world = g_work && !g_work->transforms.empty() ? WorldTransform() : nullptr;
    LtTransform through = world ? world : transform;
    if (through) {
        double wp[3], wn[3];
        LiTransformDoublePoint(wp, point, through);
        LiTransformDoubleNormal(wn, point, n, through);
        LiShadeContextSetPw(shade, wp);
        LiShadeContextSetN(shade, wn);
        if (!world || alsoLocal)
            LiShadeContextSetP(shade, wp);
    }
    LiShadeContextSetTexValid(shade, 1);
    return 0;
}

LtStatus RlOpenGLPassPrepare(LtNat32 pass)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    RlOpenGLPrimitiveWork *w = Work();
    if (!w)
        return kMissing;
    RlOpenGLProcRenContext *c = w->procRen;
    const LtNat32 request = c->request;
    const LtNat32 detail = s ? s->materialDetail : 5;
    const LtNat32 lightingMode = s ? s->lightingMode : 2;
    const LtNat32 style = s ? s->drawStyle : 1;
    const LtNat32 repFlags = RepFlags(c->rep ? c->rep : w->currentRep);
    c->pass = pass;
    // Software lighting: the frame's mode when lights are set; mixed
    // becomes all-software when OpenGL took no light and none when no light
    // is left to software.
    LtNat32 software = 0;
#ifdef RL_OPENGL_PASS_RECORDS
    if (s && lightingMode != 0 && detail != 0 && s->glLightCount + s->softwareLightCount > 0) {
        software = s->softwareLighting;
        if (software == 1 && s->glLightCount == 0)
            software = 2;
        else if (software == 1 && s->softwareLightCount == 0)
            software = 0;
    }
#endif
    LtNat32 needs = 0;
    if (lightingMode != 0 || (detail != 0 && detail != 1 && detail != 4))
        needs |= 0x1;
    if (request & 8)
        needs |= 0x40;
    else if (request & 16)
        needs |= 0x80;
    else if ((request & 2) && detail != 0 && (repFlags & kRepUniformColour))
        needs |= 0x2;
    if (detail != 0) {
        if ((repFlags & (kRepSolidColour | kRepSolidTransparency)) && (detail == 3 || detail == 5) &&
            style != 2 && style != 4)
            needs |= 0x4;
        if (w->perVertexTexture || (s && s->perVertexTexture))
            needs |= 0x10;
        else if ((request & 4) && (repFlags & (kRepTextured | kRepDecal)))
            needs |= 0x8;
    }
    if (software == 1 && (request & 0xC6))
        software = 2;
    if (software)
        needs |= 0x20;
    if (request & 0x80000000u) {
        needs |= 0x80000000u;
        c->twoSided = 1;
    } else {
        c->twoSided = 0;
    }
    c->softwareLighting = software;
    c->needs = needs;
    // Base colour: the material's plain colour and opacity, unless its
    // textures carry the colour (they then modulate white).
    double colour[4] = {1, 1, 1, 1};
    if (detail != 0 && !TexturedColour(s, repFlags, detail != 1 && detail != 4))
        PlainColour(c->rep ? c->rep : w->currentRep, w->currentMaterial, colour);
    std::memcpy(c->baseColour, colour, sizeof colour);
    return 0;
}

LtStatus RlOpenGLPrimitiveExpand(_LtPrimitive *primitive, RlOpenGLPrimitiveRecord *record)
{
    LtPrimitive p = Prim(primitive);
    if (!p || !record)
        return kMissing;
    if (record->expanded || record->proceduralClass) {
        if (RlOpenGLInterruptCheck()) {
            ReleaseExpansion(record);
            return kInterrupted;
        }
        return 0;
    }
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    const LtNat32 kind = flags & kKindMask;
    if (kind < 1 || kind > 4) {
        std::vector<LtNat32> ids = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS,   LI_PROP_POLY_VREFS,
                                    LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD,   LI_PROP_VERT_NORMAL,
                                    LI_PROP_VERT_NEXT,  LI_PROP_PRIM_MATERIAL};
        if (LtContents c = LiPrimitiveGetContents(p)) {
            if (LiContentsFindOffset(c, LI_PROP_VERT_COLOUR) >= 0)
                ids.push_back(LI_PROP_VERT_COLOUR);
            if (LiContentsFindOffset(c, LI_PROP_VERT_TEXCOORDS) >= 0)
                ids.push_back(LI_PROP_VERT_TEXCOORDS);
        }
        if (kind == kKindSurface)
            ids.insert(ids.end(), {LI_PROP_VERT_PARAMETRICCOORDS, LI_PROP_VERT_PARAMETRICCHANGE,
                                   LI_PROP_VERT_PARAMETRICDERIVS});
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
        const LtNat32 level = (kind == kKindProcedural && (flags & kCoarse)) ? kExpandCoarse : kExpandFine;
        // The drawing applies the primitive's own transform at its level:
        // the transform waits on a holder of its own while the primitive
        // expands, so that the expansion does not place what it makes by
        // it as well.
        LtTransform own = (flags & kHasTransform) ? LiPrimitiveGetTransform(p) : nullptr;
        LtPrimitive holder = nullptr;
        if (own && (holder = LiPrimitiveCreate(nullptr, 0)) != nullptr) {
            if ((LiPrimitiveSetTransform(holder, own) & 2) || (LiPrimitiveSetTransform(p, nullptr) & 2)) {
                LiPrimitiveDestroy(holder);
                holder = nullptr;
            }
        }
        record->expandedRefs = Ring(LiPrimitiveExpand(p, contents, level));
        DetachCopies(record->expandedRefs, record);
        if (holder) {
            LiPrimitiveSetTransform(p, own);
            LiPrimitiveDestroy(holder);
        }
    }
    if (RlOpenGLInterruptCheck()) {
        ReleaseExpansion(record);
        return kInterrupted;
    }
    record->expanded = 1;
    return 0;
}

namespace
{

// A texture that follows the world transform's scale: the scale goes onto
// the texture matrix of the pass's unit when that unit projects by its
// automatic axis.
void TextureScale(RlOpenGLPrimitiveRecord *record, LtNat32 unit)
{
    RlOpenGLPrimitiveWork *w = Work();
    RlOpenGLProcRenContext *c = w->procRen;
    if (!(record->vertexData & RL_OPENGL_VERTEX_TEXTURE_SCALING) || w->transforms.empty() || w->opaqueOnly ||
        unit >= kRlOpenGLTexUnitCapacity || !c->units[unit].autoAxisOn)
        return;
    LtTransform world = WorldTransform();
    double components[16] = {};
    if (!world || (LiTransformGetComponents(world, components) & 2))
        return;
    typedef void (*ActiveTexture)(GLenum);
    RlOpenGLState *s = RlOpenGLStateGet();
    auto active = s && s->current && s->current->multitexture
                      ? reinterpret_cast<ActiveTexture>(s->current->multitextureFunctions[0])
                      : nullptr;
    if (unit > 0 && !active)
        return;
    if (active)
        active(GL_TEXTURE0 + unit);
    glMatrixMode(GL_TEXTURE);
    glScaled(components[0], components[1], components[2]);
    if (active)
        active(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace

LtStatus RlOpenGLPrimitiveDrawPasses(_LtPrimitive *primitive, LtOpenGLMaterialRep *rep, _LtShader *space,
                                     RlOpenGLPrimitiveRecord *record)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    RlOpenGLPrimitiveWork *w = Work();
    LtPrimitive p = Prim(primitive);
    if (!w || !record)
        return kMissing;
    w->currentPrimitive = p;
    w->currentRecord = record;
    const bool edgeStyle = s && s->drawStyle == kEdgeStyle;
    if (s && s->copyPrimitives && !edgeStyle && record->copy)
        p = record->copy;
    else if (record->expandedRefs && record->expandedRefs->next && record->expandedRefs->next->data)
        p = static_cast<LtPrimitive>(record->expandedRefs->next->data);
    if (!p) {
        w->currentPrimitive = nullptr;
        w->currentRecord = nullptr;
        return kMissing;
    }
    // Polygons are cut into triangles, and a triangulated primitive with
    // vertex normals gets its triangle strips, unless the primitive draws
    // itself, carries illumination, or the style draws edges. A polygon the
    // triangulation cannot cut stays whole and is drawn as it is.
    const bool procedural = record->proceduralClass != nullptr;
    if (!procedural && !edgeStyle && !(LiPrimitiveGetFlags(p) & (kAllTriangles | kIllumination)))
        LiPrimitiveTriangulate(p, 0);
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    if (s && s->displayListMode != 2 && !procedural && !edgeStyle && !(flags & kIllumination) &&
        (flags & kKindMask) != kKindPolygon && (flags & kAllTriangles) &&
        LiContentsFindOffset(LiPrimitiveGetContents(p), LI_PROP_VERT_NORMAL) >= 0 && !OwnMesh(p))
        LiPrimitiveTriMesh(p);

    // The request word the primitive offers to each pass.
    LtNat32 request = 0;
    if (record->vertexData & RL_OPENGL_VERTEX_COLOURS)
        request |= 2;
    if (record->vertexData & RL_OPENGL_VERTEX_TEXCOORDS)
        request |= 4;
    if ((flags & kIllumination) && !(flags & kIlluminationAdds))
        request |= 8;
    if ((flags & kIllumination) && (flags & kIlluminationAdds))
        request |= 16;
    if (LiPrimitiveGetSidedness(p))
        request |= 0x80000000u;
    // A procedural class answers for its primitive.
    if (auto *procedural = static_cast<LtOpenGLProceduralClass *>(record->proceduralClass);
        procedural && procedural->slots[kRlProceduralNeeds])
        request = reinterpret_cast<LtOpenGLProceduralNeedsFunc>(procedural->slots[kRlProceduralNeeds])(
            w->currentPrimitive, record->proceduralData);
    const bool materialPasses = rep;
    const LtInt32 passes = materialPasses ? RlGLMaterialNumPasses(rep) : 1;
    LtStatus status = 0;
    for (LtInt32 i = 0; i < passes && !(status & kInterrupted); ++i) {
        w->procRen->request = request;
        if (materialPasses) {
            LtNat32 word = request;
            RlGLMaterialBeginPass(rep, space, record->inverse, i, &word);
        } else {
            RlOpenGLPassPrepare(static_cast<LtNat32>(i));
            // A pass without a representation draws in the base colour.
            glColor4dv(w->procRen->baseColour);
        }
        TextureScale(record, static_cast<LtNat32>(i));
        const LtNat32 needs = w->procRen->needs;
        if (w->procRen->softwareLighting != 0) {
            glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
            ColourMaterialOn();
        } else if (needs & 0x40) {
            static const GLfloat kBlack[4] = {0, 0, 0, 1};
            glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kBlack);
            ColourMaterialOn();
        } else if (needs & 0x80) {
            glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
            ColourMaterialOn();
        }
        if (w->opaqueOnly) {
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
        }
        status |= DrawGeometry(p, record);
        if (materialPasses)
            status |= RlGLMaterialEndPass(rep, i);
    }
    w->currentPrimitive = nullptr;
    w->currentRecord = nullptr;
    return status;
}

namespace
{

// Defers a blended primitive: far to near in the sorted modes, else newest
// first.
LtStatus Defer(LtPrimitive p, LtOpenGLMaterialRep *rep, LtShader space)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    RlOpenGLPrimitiveWork *w = Work();
    auto *item = static_cast<RlOpenGLBlendItem *>(std::calloc(1, sizeof(RlOpenGLBlendItem)));
    if (!item)
        return kMissing;
    item->primitive = p;
    item->textureSpace = space;
    item->rep = rep;
    glGetDoublev(GL_MODELVIEW_MATRIX, item->modelView);
    LtTransform world = WorldTransform();
    item->world = world ? LiTransformCopy(world) : nullptr;
    item->normaliseCount = w->normaliseCount;
    item->mirror = w->mirror;
    const LtNat32 mode = s ? s->materialRepMode : 4;
    const bool sorted =
        std::find(std::begin(kSortedModes), std::end(kSortedModes), mode) != std::end(kSortedModes);
    if (sorted) {
        double bounds[6] = {};
        LiPrimitiveGetBounds(p, bounds);
        double centre[3] = {(bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2,
                            (bounds[4] + bounds[5]) / 2};
        if (item->world) {
            double moved[3];
            LiTransformDoublePoint(moved, centre, item->world);
            std::memcpy(centre, moved, sizeof centre);
        }
        const double *eye = s ? s->eye : centre;
        double d = 0;
        for (int k = 0; k < 3; ++k)
            d += (centre[k] - eye[k]) * (centre[k] - eye[k]);
        item->distance = d;
        RlOpenGLBlendItem **at = &w->blendList;
        while (*at && (*at)->distance > d)
            at = &(*at)->next;
        item->next = *at;
        *at = item;
    } else {
        item->next = w->blendList;
        w->blendList = item;
    }
    return 0;
}

LtStatus DrawGeometric(LtPrimitive p, RlOpenGLPrimitiveRecord *record, LtOpenGLMaterialRep *rep,
                       LtShader space, bool materialGiven, bool spaceGiven, bool scaling)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    RlOpenGLPrimitiveWork *w = Work();
    LtStatus status = 0;
    // Copies are drawn when the application keeps its primitives as they
    // are (triangulation would change them).
    const LtNat32 ownFlags = LiPrimitiveGetFlags(p);
    const LtNat32 ownKind = ownFlags & kKindMask;
    if (s && s->copyPrimitives && !record->copy && !(ownFlags & kNewChild) &&
        (ownKind == kKindPolygon || ownKind == kKindMesh))
        if ((record->copy = LiPrimitiveCopy(p, nullptr)))
            RlOpenGLPrimitiveRecordRelease(record->copy);
    if (s && s->displayListMode == 1) {
        if (record->displayList && (record->listContext != ContextInUse() || StampsChanged(record))) {
            DisplayListDelete(record->displayList, record->listContext);
            record->displayList = 0;
            record->listContext = -1;
            StampsClear(record);
            if (!record->expandedRefs)
                record->expanded = 0;
        }
    } else if ((record->cachedArrays & RL_OPENGL_ARRAY_COLOURS_IN_USE) && StampsChanged(record)) {
        record->cachedArrays &= ~(RL_OPENGL_ARRAY_LIGHTING_REUSED | RL_OPENGL_ARRAY_COLOURS_IN_USE);
    }
    if (!record->expanded) {
        status |= RlOpenGLPrimitiveExpand(p, record);
        if (status & kInterrupted)
            return status;
        LtPrimitive geometry = record->expandedRefs && record->expandedRefs->next
                                   ? static_cast<LtPrimitive>(record->expandedRefs->next->data)
                                   : p;
        record->vertexData = geometry ? VertexDataOf(geometry, scaling) : 0;
    }
    LtMaterial material = nullptr;
    if (!materialGiven) {
        material = LiPrimitiveGetMaterial(p);
        if (material) {
            record->rep = RepFor(material);
            rep = record->rep;
        }
    }
    if (!spaceGiven)
        if (LtShader own = LiPrimitiveGetTextureSpace(p))
            space = own;
    const LevelEntry entry = TransformEnter(p);
    if (!(LiPrimitiveGetFlags(p) & kHasTransform) && !record->inverseComputed) {
        record->inverseComputed = 1;
        LtTransform own = LiPrimitiveGetTransform(p);
        if (own && LiTransformGetType(own) != 0) {
            LtTransform inverse = LiTransformCopy(own);
            if (inverse && LiTransformInvert(inverse) == 0)
                record->inverse = inverse;
            else if (inverse)
                LiTransformDestroy(inverse);
        }
    }
    if (!material && !rep && s && s->material) {
        material = s->material;
        rep = RepFor(material);
    }
    w->currentMaterial = material ? material : (s ? s->material : nullptr);
    w->currentRep = rep;
    const bool blended = rep && LiOpenGLMaterialIsBlend(rep);
    if (!blended) {
        bool draw = true;
        if (w->shadowCasterOnly)
            draw = LiPrimitiveGetShadowCast(p) != 0;
        else if (w->texturedOnly && rep)
            draw = MaterialTexturedFiltered(s, rep);
        if (draw)
            status |= RlOpenGLPrimitiveDrawPasses(p, rep, space, record);
    } else if (!w->opaqueOnly) {
        status |= Defer(p, rep, space);
    }
    TransformExit(entry);
    return status;
}

// A procedural primitive drawn at the fine level: each expanded child is
// drawn through a wrapper, an empty primitive of the renderer's own whose
// record holds the child as its only reference. The wrapper carries the
// child's material, texture space, bounds and transform without applying
// the transform (the expansion has placed the child already), so the
// child's display list, arrays and deferred blending live in a record the
// renderer owns even when the expansion hands out primitives of the scene.
LtStatus Wrap(RlOpenGLPrimitiveRecord *record, bool scaling)
{
    LtReference *rest = reinterpret_cast<LtReference *>(record->expandedRefs);
    LtReference *wrappers = nullptr;
    LtStatus status = 0;
    while (rest) {
        LtReference *node = nullptr;
        rest = LiPrimitiveReferenceRemove(rest, &node);
        auto child = static_cast<LtPrimitive>(Ring(node)->data);
        if (!child) {
            LiPrimitiveReferenceDestroy(node, 0);
            continue;
        }
        // In the child's layout, so that the wrapper has a place for all
        // it takes from the child (the bounds among them).
        LtPrimitive wrapper = LiPrimitiveCreate(LiPrimitiveGetContents(child), 0);
        RlOpenGLPrimitiveRecord *own = wrapper ? RecordEnsure(wrapper, &status) : nullptr;
        LtReference *held = own ? LiPrimitiveReferenceCreate(wrapper) : nullptr;
        if (!held) {
            // The child goes back as the expansion would give it back.
            LiPrimitiveReferenceContract(node);
            if (wrapper)
                LiPrimitiveDestroy(wrapper);
            status |= kNoMemory;
            continue;
        }
        own->expanded = 1;
        own->expandedRefs = Ring(node);
        own->vertexData = VertexDataOf(child, scaling);
        if (RlOpenGLPrimitiveRecord *childRecord = RecordAt(RecordPlace(child))) {
            own->proceduralClass = childRecord->proceduralClass;
            own->proceduralData = childRecord->proceduralData;
            childRecord->vertexData = own->vertexData;
        }
        wrappers = LiPrimitiveReferenceAppend(wrappers, held);
    }
    record->expandedRefs = Ring(wrappers);
    record->wrapped = 1;
    return status;
}

// The wrapper takes what the child has now: material, texture space,
// bounds and transform, the transform without the flag that would apply it
// again.
void WrapperUpdate(LtPrimitive wrapper, RlOpenGLPrimitiveRecord *own)
{
    RlGenericReference *ring = own->expandedRefs;
    auto child = ring && ring->next ? static_cast<LtPrimitive>(ring->next->data) : nullptr;
    if (!child)
        return;
    if (LtMaterial material = LiPrimitiveGetMaterial(child))
        LiPrimitiveSetMaterial(wrapper, material);
    LiPrimitiveSetTextureSpace(wrapper, LiPrimitiveGetTextureSpace(child));
    double bounds[6] = {};
    if (!(LiPrimitiveGetBounds(child, bounds) & 2))
        LiPrimitiveSetBounds(wrapper, bounds);
    LtTransform t = LiPrimitiveGetTransform(child);
    if (LiPrimitiveGetTransform(wrapper) != t)
        LiPrimitiveSetTransform(wrapper, t);
    LiPrimitiveSetFlags(wrapper, LiPrimitiveGetFlags(wrapper) & ~kHasTransform);
}

LtStatus DrawProcedural(LtPrimitive p, RlOpenGLPrimitiveRecord *record, LtOpenGLMaterialRep *rep,
                        LtShader space, bool materialGiven, bool spaceGiven, bool scaling)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!materialGiven)
        if (LtMaterial own = LiPrimitiveGetMaterial(p)) {
            record->rep = RepFor(own);
            rep = record->rep;
        }
    if (!spaceGiven)
        if (LtShader own = LiPrimitiveGetTextureSpace(p))
            space = own;
    LtStatus status = 0;
    // Lists compiled in another driver context than the one in use are of
    // no use here: the expansion is dropped and made again. So is a list
    // lit by lights that have changed since when its wrapper gave back the
    // child after compiling it (the wrapper could not compile it again).
    if (s && s->displayListMode == 1 && record->expanded && record->expandedRefs) {
        bool stale = false;
        RlGenericReference *n = record->expandedRefs->next;
        do {
            RlOpenGLPrimitiveRecord *r = RecordAt(RecordPlace(static_cast<LtPrimitive>(n->data)));
            stale = r && r->displayList &&
                    (r->listContext != ContextInUse() || (!r->expandedRefs && StampsChanged(r)));
            n = n->next;
        } while (!stale && n != record->expandedRefs->next);
        if (stale)
            status |= RlOpenGLPrimitiveRecordInvalidate(p, kInvalidateMaterial);
    }
    if (!record->expanded) {
        status |= RlOpenGLPrimitiveExpand(p, record);
        if (status & kInterrupted)
            return status;
        if (!record->wrapped)
            status |= Wrap(record, scaling);
    }
    if (!record->expandedRefs)
        return record->proceduralClass
                   ? status | DrawGeometric(p, record, rep, space, materialGiven, spaceGiven, scaling)
                   : status;
    const LevelEntry entry = TransformEnter(p);
    status |= EachInRing(record->expandedRefs, [&](LtPrimitive wrapper) {
        if (RlOpenGLPrimitiveRecord *own = RecordAt(RecordPlace(wrapper)))
            WrapperUpdate(wrapper, own);
        return RlOpenGLPrimitiveTraverse(wrapper, rep, space, materialGiven, spaceGiven, scaling);
    });
    TransformExit(entry);
    return status;
}

} // namespace

LtStatus RlOpenGLPrimitiveTraverse(_LtPrimitive *primitive, LtOpenGLMaterialRep *rep, _LtShader *space,
                                   LtBoolean materialGiven, LtBoolean spaceGiven, LtBoolean textureScaling)
{
    LtPrimitive p = Prim(primitive);
    RlOpenGLPrimitiveWork *w = Work();
    if (!p || !w)
        return kMissing;
    if (w->shadowCasterOnly && !LiPrimitiveGetShadowCast(p))
        return 0;
    LtStatus status = 0;
    RlOpenGLPrimitiveRecord *record = RecordEnsure(p, &status);
    if (!record)
        return status;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    const bool scaling = textureScaling || (flags & kTextureScaling);
    switch (flags & kKindMask) {
    case kKindGroup: {
        const LevelEntry entry = TransformEnter(p);
        status |= EachInRing(Children(p), [&](LtPrimitive child) {
            return RlOpenGLPrimitiveTraverse(child, rep, space, materialGiven, spaceGiven, scaling);
        });
        TransformExit(entry);
        return status;
    }
    case kKindInstance: {
        bool matGiven = materialGiven, texGiven = spaceGiven;
        LtData control{};
        const LtNat32 bits = (LiControlGet(kControlInstance, &control) & 2) ? 0 : control.value.n32;
        if (!materialGiven) {
            if (LtMaterial own = LiPrimitiveGetMaterial(p)) {
                record->rep = RepFor(own);
                rep = record->rep;
                if (bits & kInstanceMaterialGiven)
                    matGiven = true;
            }
        }
        if (!spaceGiven) {
            if (LtShader own = LiPrimitiveGetTextureSpace(p)) {
                space = own;
                if (bits & kInstanceSpaceGiven)
                    texGiven = true;
            }
        }
        const LevelEntry entry = TransformEnter(p);
        status |= EachInRing(Children(p), [&](LtPrimitive child) {
            return RlOpenGLPrimitiveTraverse(child, rep, space, matGiven, texGiven, scaling);
        });
        TransformExit(entry);
        return status;
    }
    case kKindProcedural: {
        if (!(flags & kCoarse))
            return status | DrawProcedural(p, record, rep, space, materialGiven, spaceGiven, scaling);
        if (!record->expanded) {
            status |= RlOpenGLPrimitiveExpand(p, record);
            if (status)
                return status;
        }
        const LevelEntry entry = TransformEnter(p);
        status |= EachInRing(record->expandedRefs, [&](LtPrimitive child) {
            const LtNat32 childFlags = LiPrimitiveGetFlags(child);
            if (childFlags & kNewChild) {
                LiPrimitiveSetFlags(child, childFlags & ~kNewChild);
                record->newChildren =
                    LiGenericReferenceAppend(record->newChildren, LiGenericReferenceCreate(child));
            }
            return RlOpenGLPrimitiveTraverse(child, rep, space, materialGiven, spaceGiven, scaling);
        });
        TransformExit(entry);
        return status;
    }
    default:
        return status | DrawGeometric(p, record, rep, space, materialGiven, spaceGiven, scaling);
    }
}

namespace
{

void ClearForPrimitive()
{
    RlOpenGLPrimitiveWork *w = Work();
    RlOpenGLState *s = RlOpenGLStateGet();
    w->currentRep = nullptr;
    w->perVertexTexture = false;
    ClearDepths();
    if (s && s->shadeContext)
        LiShadeContextClear(s->shadeContext);
}

LtStatus RenderOne(LtPrimitive p)
{
    RlOpenGLPrimitiveWork *w = Work();
    ClearForPrimitive();
    RecordPropertyDeclare();
    w->frontFaceControl = ControlSet(kControlFrontFace);
    const LtStatus status = RlOpenGLPrimitiveTraverse(p, nullptr, nullptr, 0, 0, 0);
    ClearDepths();
    if (w->frontFaceCW) {
        glFrontFace(GL_CCW);
        w->frontFaceCW = false;
    }
    return status;
}

} // namespace

LtStatus LiOpenGLPrimitiveRender(_LtPrimitive *primitive)
{
    if (!Work())
        return kNoMemory;
    return RenderOne(Prim(primitive));
}

LtStatus RlOpenGLPrimitiveListDraw(LtReference *list)
{
    if (!Work())
        return kNoMemory;
    RlGenericReference *ring = Ring(list ? list : LiPrimitiveListGet());
    if (!ring)
        return kMissing;
    RlOpenGLState *s = RlOpenGLStateGet();
    if (s && s->toneList && !s->toneListSetUp) {
        RlOpenGLToneListPrepare(s->toneList, s->view, reinterpret_cast<LtReference *>(ring));
        s->toneListSetUp = 1;
    }
    RlGenericReference *n = ring->next;
    do {
        if (n->data) {
            const LtStatus status = RenderOne(static_cast<LtPrimitive>(n->data));
            if (status)
                return status;
        }
        n = n->next;
    } while (n != ring->next);
    return 0;
}

LtStatus LiOpenGLPrimitiveListRender(LtReference *list)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (s && s->primitiveListRender)
        return s->primitiveListRender(list);
    return RlOpenGLPrimitiveListDraw(list);
}
