// The view of the frame in OpenGL (projection, model-view, viewport and
// scissor from a kit view, with the eye and viewing direction kept for the
// lights), the scene passes and their pass lists, and the frame options:
// polygon offset, draw buffer, annotation functions and the tone list.
#include "liopengl.h"
#include "og_kit.h"
#include "og_state.h"

#include "limemman.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// View parameters: the camera's from and to points and the resolution.
constexpr LtNat32 kViewFrom = 4, kViewResolution = 12, kViewTo = 17;
// A model-view matrix counts as invertible when its determinant d has
// |d| >= kInvertible * (|d| + 1): a relative test that neither a tiny
// scale nor a huge one defeats.
constexpr double kInvertible = 0.001;
// The tone shaders' entry run when a tone list is prepared.
constexpr LtNat32 kToneEntry = 4;

// Whether OpenGL takes the viewing volume: it keeps projections in single
// precision and refuses a volume whose opposite sides meet (and, for a
// perspective one, a near or far distance that is not positive). A view
// can give such a volume from extreme clipping distances; it is refused
// before any call rather than left as an OpenGL error of the frame.
bool UsableVolume(LtNat32 projection, const double *v)
{
    // The comparisons are made on the float values because distinct doubles can meet there: 1.0
    // and 1.00000001 both become 1.0f.
    float f[6];
    for (int i = 0; i < 6; ++i) {
        // The range test has to precede the cast, since converting a double beyond the range of
        // float is undefined.
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > std::numeric_limits<float>::max())
            return false;
        f[i] = static_cast<float>(v[i]);
    }
    if (f[0] == f[1] || f[2] == f[3] || f[4] == f[5])
        return false;
    // Projection 2 is the perspective one. As the test uses the floats, a near distance of 1e-50,
    // which rounds to 0, is refused too.
    return projection != 2 || (f[4] > 0 && f[5] > 0);
}

// Copies three doubles out of the view. On failure the point is left as it was, so a caller can
// keep its last good value.
bool ViewPoint(LtView view, LtNat32 parameter, double *point)
{
    LtData d{};
    if (LiViewGetParameter(view, parameter, &d) != 0 || !d.value.ptr)
        return false;
    std::memcpy(point, d.value.ptr, 3 * sizeof(double));
    return true;
}

} // namespace

// Makes the view current and loads its matrices and viewport. The view is evaluated before its
// volume and matrices are read, and a refusal in any of those steps returns at once, leaving the
// later state as it was.
LtStatus LiOpenGLViewSet(LtView view)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    // The context is chosen only while no image is open; during an image the one already selected
    // stays in use.
    if (!s->imageOpen) {
        s->currentContext = s->defaultContext;
        if (RlOpenGLContextSelect() != 0 || !s->current)
            return RL_OPENGL_REFUSED;
        s->programsActive = RlOpenGLProgramsActive();
    }
    // Null stands for the kit's current view. The result is stored in the state even if that is
    // null as well.
    if (!view)
        view = LiViewGet();
    s->view = view;
    if (!view)
        return RL_OPENGL_REFUSED;
    LtStatus status = LiViewEvaluate(view);
    // Only the refused bit stops the set-up; a status with other bits alone lets it go on.
    if (status & RL_OPENGL_REFUSED)
        return status;

    LtNat32 projection = 0;
    double l = 0, r = 0, b = 0, t = 0, n = 0, f = 0;
    status = LiViewGetOpenGLViewingVolume(view, &projection, &l, &r, &b, &t, &n, &f);
    if (status & RL_OPENGL_REFUSED)
        return status;
    // Opposite sides stand next to each other, as UsableVolume compares entries 0 with 1, 2 with 3
    // and 4 with 5.
    const double volume[6] = {l, r, b, t, n, f};
    if (!UsableVolume(projection, volume))
        return RL_OPENGL_BAD_CODE;
    glMatrixMode(GL_PROJECTION);
    // glFrustum and glOrtho multiply the matrix already there, so without the identity each
    // frame's projection would pile up on the last.
    glLoadIdentity();
    if (projection == 2)
        glFrustum(l, r, b, t, n, f);
    else
        glOrtho(l, r, b, t, n, f);

    double model[16], ignored[16];
    // The second matrix is required by the call but not used, since the projection has already
    // been built from the viewing volume.
    status = LiViewGetOpenGLMatrices(view, model, ignored);
    if (status & RL_OPENGL_REFUSED)
        return status;
    std::memcpy(s->modelView, model, sizeof model);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixd(s->modelView);

    // The inverse is refreshed only while programs are active; otherwise the stored one is from an
    // earlier view.
    if (s->programsActive) {
        const double d = LiMatrixDeterminant(s->modelView);
        // This amounts to |d| of at least about 0.001001. A determinant of 0.5 is compared with
        // 0.0015 and inverted; 0.0005 is compared with 0.0010005 and gets the identity.
        if (std::fabs(d) >= kInvertible * (std::fabs(d) + 1.0)) {
            LiMatrixInverse(s->modelView, d, s->modelViewInverse);
        } else {
            // Entries 0, 5, 10 and 15 are the diagonal, so this writes the identity over any
            // inverse left from an earlier view.
            for (int i = 0; i < 16; ++i)
                s->modelViewInverse[i] = i % 5 == 0 ? 1.0 : 0.0;
        }
    }

    // Kept apart from status because a resolution that is too large does not end the set-up: the
    // old viewport stays, the eye and direction are still updated, and the refusal is returned at
    // the end.
    LtStatus answer = 0;
    LtData resolution{};
    if (LiViewGetParameter(view, kViewResolution, &resolution) == 0 && resolution.value.ptr) {
        LtNat32 size[2];
        std::memcpy(size, resolution.value.ptr, sizeof size);
        LtInt32 limits[2] = {0, 0};
        // The capability record may be missing when an image is already open, as the check above
        // is then skipped. The limits are asked of OpenGL directly in that case.
        if (s->current) {
            limits[0] = s->current->viewportLimits[0];
            limits[1] = s->current->viewportLimits[1];
        } else {
            GLint dims[2] = {0, 0};
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
            limits[0] = dims[0];
            limits[1] = dims[1];
        }
        if (size[0] > static_cast<LtNat32>(limits[0]) || size[1] > static_cast<LtNat32>(limits[1])) {
            answer = RL_OPENGL_REFUSED;
        } else {
            s->viewportSize[0] = size[0];
            s->viewportSize[1] = size[1];
            const GLint x = s->viewportOrigin[0], y = s->viewportOrigin[1];
            glViewport(x, y, static_cast<GLsizei>(size[0]), static_cast<GLsizei>(size[1]));
            // glViewport does not confine glClear, so an image placed away from the window's
            // origin also needs the scissor. At the origin the test is switched off, which also
            // undoes an earlier offset image.
            if (x != 0 || y != 0) {
                glScissor(x, y, static_cast<GLsizei>(size[0]), static_cast<GLsizei>(size[1]));
                glEnable(GL_SCISSOR_TEST);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
        }
    }

    double to[3];
    // The eye is read first and is kept even if the other point cannot be had; the direction then
    // stays as it was.
    if (ViewPoint(view, kViewFrom, s->eye) && ViewPoint(view, kViewTo, to)) {
        // From an eye at (0, 0, 5) to the origin, d is (0, 0, -5) and its length 5, so the
        // direction is (0, 0, -1).
        double d[3] = {to[0] - s->eye[0], to[1] - s->eye[1], to[2] - s->eye[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // An eye on the point looked at has no direction: the last one stays.
        if (length > 0)
            for (int i = 0; i < 3; ++i)
                s->direction[i] = d[i] / length;
    }
    s->projection = projection;
    return answer;
}

LtView LiOpenGLViewGet(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s ? s->view : nullptr;
}

// --- Scene passes --------------------------------------------------------------

LtStatus LiOpenGLSceneGetNumPasses(void)
{
    // With no state or no hook the scene has one pass. The begin and end calls answer 0 in that
    // case, so a caller can run the same loop either way.
    RlOpenGLState *s = RlOpenGLStateGet();
    return s && s->scenePassCount ? s->scenePassCount() : 1;
}

LtStatus LiOpenGLSceneBeginPass(LtNat32 index)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s && s->scenePassBegin ? s->scenePassBegin(index) : 0;
}

LtStatus LiOpenGLSceneEndPass(LtNat32 index)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s && s->scenePassEnd ? s->scenePassEnd(index) : 0;
}

// The shadow code's pass list of the frame, built when shadows are on.
RlOpenGLPassList *RlOpenGLShadowPassListBuild(void);

// More than a query: it discards the last pass list and builds the one that the default begin and
// end functions use. It therefore has to run before the passes of a frame, and not between them.
LtStatus RlOpenGLScenePassCountDefault()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return 1;
    if (s->passList)
        RlOpenGLPassListDestroy(s->passList);
    // Cleared at once because the build below is conditional; otherwise the state would keep a
    // pointer to the destroyed list.
    s->passList = nullptr;
    if ((s->shadowMode == 1 || s->shadowMode == 2) && s->shadowLookup.active)
        s->passList = RlOpenGLShadowPassListBuild();
    return s->passList ? s->passList->count : 1;
}

namespace
{

// No list means the plain single pass, which needs no work and answers 0. With a list, an index
// past its end is an error, while a pass without the wanted function is simply passed over.
LtStatus RunPass(LtNat32 index, bool begin)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !s->passList)
        return 0;
    RlOpenGLPassList *list = s->passList;
    if (index >= list->count)
        return RL_OPENGL_BAD_CODE;
    RlOpenGLPassFunc f = begin ? list->passes[index].begin : list->passes[index].end;
    return f ? f(list->data) : 0;
}

} // namespace

LtStatus RlOpenGLScenePassBeginDefault(LtNat32 index)
{
    return RunPass(index, true);
}

LtStatus RlOpenGLScenePassEndDefault(LtNat32 index)
{
    return RunPass(index, false);
}

// The list starts without passes; RlOpenGLPassListSetPass adds them. The factory's result is
// handed to every pass function and finally to destroy.
RlOpenGLPassList *RlOpenGLPassListCreate(LtNat32 kind, RlOpenGLPassFactory factory,
                                         RlOpenGLPassDestroy destroy)
{
    auto *list = static_cast<RlOpenGLPassList *>(LiAllocate(sizeof(RlOpenGLPassList)));
    if (!list)
        return nullptr;
    // RlOpenGLPassListSetPass relies on the zeroed count and null array for its first growth.
    std::memset(static_cast<void *>(list), 0, sizeof *list);
    list->kind = kind;
    list->factory = factory;
    list->destroy = destroy;
    list->data = factory ? factory(0) : nullptr;
    return list;
}

LtStatus RlOpenGLPassListSetPass(RlOpenGLPassList *list, LtNat32 index, RlOpenGLPassFunc begin,
                                 RlOpenGLPassFunc end)
{
    if (!list)
        return RL_OPENGL_REFUSED;
    if (index >= list->count) {
        const LtNat32 count = index + 1;
        // The result goes to a local first, so that a failure does not replace list->passes with
        // null while count still says there are entries.
        auto *grown = static_cast<RlOpenGLPass *>(LiReallocate(list->passes, count * sizeof(RlOpenGLPass)));
        if (!grown)
            return RL_OPENGL_NO_MEMORY;
        // Setting index 3 in a list of one pass grows it to four. Passes 1 and 2 are zeroed here,
        // so RunPass treats them as having nothing to do.
        std::memset(static_cast<void *>(grown + list->count), 0,
                    (count - list->count) * sizeof(RlOpenGLPass));
        list->passes = grown;
        list->count = count;
    }
    list->passes[index].begin = begin;
    list->passes[index].end = end;
    return 0;
}

LtStatus RlOpenGLPassListDestroy(RlOpenGLPassList *list)
{
    if (!list)
        return 0;
    // The callback runs before the memory is released, and also when data is null, so a destroy
    // function must accept null.
    const LtStatus status = list->destroy ? list->destroy(list->data) : 0;
    LiDeallocate(list->passes);
    LiDeallocate(list);
    return status;
}

// --- Polygon offset and draw buffer ------------------------------------------

namespace
{

GLenum OffsetEnable(LtNat32 mode)
{
    switch (mode) {
    case 1:
        return GL_POLYGON_OFFSET_POINT;
    case 2:
        return GL_POLYGON_OFFSET_LINE;
    case 3:
        return GL_POLYGON_OFFSET_FILL;
    default:
        // 0 is none of the three offset enables, so callers can use it to recognise an unknown
        // mode.
        return 0;
    }
}

} // namespace

LtStatus LiOpenGLPolygonOffsetEnable(LtNat32 mode, LtNat32 sense)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    s->polygonOffsetMode = mode;
    s->polygonOffsetSense = sense;
    const GLenum enable = OffsetEnable(mode);
    if (!enable)
        return RL_OPENGL_UNSUPPORTED;
    glEnable(enable);
    // Sense 0 lowers the depth values, which with the usual depth range draws the primitives
    // nearer to the viewer; sense 1 raises them.
    if (sense == 0)
        glPolygonOffset(-1.0f, -1.0f);
    else if (sense == 1)
        glPolygonOffset(1.0f, 1.0f);
    else
        return RL_OPENGL_UNSUPPORTED;
    return 0;
}

LtStatus LiOpenGLPolygonOffsetDisable(LtNat32 mode)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    s->polygonOffsetMode = 0;
    s->polygonOffsetSense = 0;
    const GLenum enable = OffsetEnable(mode);
    if (!enable)
        return RL_OPENGL_UNSUPPORTED;
    glDisable(enable);
    return 0;
}

LtStatus LiOpenGLSetDrawBuffer(LtNat32 which)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    // A bad value is remembered as 2, which LiOpenGLGetDrawBuffer then reports. OpenGL is not
    // called and goes on drawing where it did.
    if (which > 1) {
        s->drawBuffer = 2;
        return RL_OPENGL_BAD_CODE;
    }
    s->drawBuffer = which;
    glDrawBuffer(which == 0 ? GL_BACK : GL_FRONT);
    return 0;
}

LtNat32 LiOpenGLGetDrawBuffer(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s ? s->drawBuffer : 0;
}

// --- Annotation functions ------------------------------------------------------

namespace
{

void EmptyAnnotations(RlOpenGLState &s)
{
    while (RlOpenGLAnnotation *a = s.annotations) {
        // The head moves on before the entry is freed, as next could not be read afterwards. The
        // data pointer belongs to whoever registered it and is not freed.
        s.annotations = a->next;
        LiDeallocate(a);
    }
}

} // namespace

// A null function without append clears the list, and with append it is refused. A real function
// replaces the whole list, or joins its end when append is set.
LtStatus LiOpenGLSetAnnotationFunction(LtOpenGLAnnotationFunc function, void *data, int append)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    if (!function) {
        if (append)
            return RL_OPENGL_REFUSED;
        EmptyAnnotations(*s);
        return 0;
    }
    if (!append)
        EmptyAnnotations(*s);
    auto *entry = static_cast<RlOpenGLAnnotation *>(LiAllocate(sizeof(RlOpenGLAnnotation)));
    if (!entry)
        return RL_OPENGL_NO_MEMORY;
    entry->next = nullptr;
    entry->function = function;
    entry->data = data;
    // Walking the links instead of the entries lets an empty list and a filled one end the same
    // way, and keeps the functions in the order they were added.
    RlOpenGLAnnotation **last = &s->annotations;
    while (*last)
        last = &(*last)->next;
    *last = entry;
    return 0;
}

LtStatus LiOpenGLRemoveAnnotationFunction(LtOpenGLAnnotationFunc function, void *data)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !function)
        return 0;
    // Function and data must both match, and only the first such entry goes: a pair added twice
    // has to be removed twice. Finding none is not an error.
    for (RlOpenGLAnnotation **link = &s->annotations; *link; link = &(*link)->next)
        if ((*link)->function == function && (*link)->data == data) {
            RlOpenGLAnnotation *gone = *link;
            *link = gone->next;
            LiDeallocate(gone);
            break;
        }
    return 0;
}

// --- Tone lists ------------------------------------------------------------------

LtStatus LiOpenGLToneListSet(RlToneList *list)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    s->toneList = list;
    return LiToneListSet(list);
}

LtStatus LiOpenGLToneListInvalidate(RlToneList *, LtNat32 flags)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    // Only the lowest flag bit marks the tones as not set up; other flags change nothing. The list
    // argument is ignored, as the state holds a single mark.
    if (s && (flags & 0x1))
        s->toneListSetUp = 0;
    return 0;
}

LtStatus RlOpenGLToneListPrepare(RlToneList *list, LtView view, LtReference *primitives)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!list || !s)
        return 0;
    if (s->toneAutoSetup) {
        // The automatic set-up is given only the list, so the view and primitives are made current
        // around it and the caller's own are put back afterwards.
        LtView savedView = LiViewGet();
        LtReference *savedPrimitives = LiPrimitiveListGet();
        LiViewSet(view);
        LiPrimitiveListSet(primitives);
        LiToneListAutoSetup(list);
        LiViewSet(savedView);
        LiPrimitiveListSet(savedPrimitives);
    }
    // The tone shaders of the circular list each run their set-up entry.
    RlGenericReference *node = list;
    // The test comes last because the walk starts at the node it must stop on; tested first, it
    // would end at once. The null check also ends a list that is not closed into a ring.
    do {
        if (node->data)
            LiShaderExecuteEntry(static_cast<LtShader>(node->data), kToneEntry, nullptr);
        node = node->next;
    } while (node && node != list);
    return 0;
}
