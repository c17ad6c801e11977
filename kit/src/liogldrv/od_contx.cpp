// The driver's contexts and targets: image contexts (a surfaceless EGL
// context drawing into a framebuffer object at the image's size), host
// window contexts and bitmap-backed ones, share groups with one identifier
// per pixel format, the current target and the context made current by
// identifier, and what the renderer asks of the current context.
//
// Making a context current saves what the thread had current and masks the
// invalid-operation exception; releasing it reports an invalid operation
// raised meanwhile, restores the floating-point environment and puts the
// saved context back.
#define GL_GLEXT_PROTOTYPES 1
#include "od_state.h"

#include "lidriver.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <new>
#include <vector>

struct _LtView;
struct _LtDriver;
LI_EXPORT LtStatus LiViewGetResolution(_LtView *view, LtNat32 *width, LtNat32 *height, double *aspect);

namespace
{

// A target without a size of its own is made at the view's resolution, or
// at this size when the view has none.
constexpr LtNat32 kFallbackSize = 8;
// The values that item 8 of LiOGLDrvContextGetData reports: 0 for a software renderer, 1 for an
// accelerated one, 2 for a window drawn through the driver's own framebuffer.
constexpr LtNat32 kAcceleratedNone = 0, kAccelerated = 1, kAcceleratedBitmap = 2;

// The formats image contexts offer: one colour buffer of 8 (red only), 24
// or 32 bits, with 24 depth and 8 stencil bits, single buffered. The
// chooser picks the one whose colour bits equal the image's depth.
constexpr RlOGLDrvPixelFormat kImageFormats[] = {
    {RL_OGLDRV_PF_DRAW_TO_BITMAP | RL_OGLDRV_PF_SUPPORT_OPENGL, RL_OGLDRV_PF_TYPE_RGBA, 8, 8, 0, 0, 0, 24, 8},
    {RL_OGLDRV_PF_DRAW_TO_BITMAP | RL_OGLDRV_PF_SUPPORT_OPENGL, RL_OGLDRV_PF_TYPE_RGBA, 24, 8, 8, 8, 0, 24,
     8},
    {RL_OGLDRV_PF_DRAW_TO_BITMAP | RL_OGLDRV_PF_SUPPORT_OPENGL, RL_OGLDRV_PF_TYPE_RGBA, 32, 8, 8, 8, 8, 24,
     8},
};
// Runs parallel to kImageFormats, so a format added to one needs its storage in the other. Format
// indices count from 1 and both arrays are read at index - 1: index 2 is the 24-bit format stored
// as GL_RGB8. Index 0 means no format.
constexpr GLenum kImageInternal[] = {GL_R8, GL_RGB8, GL_RGBA8};
constexpr LtNat32 kImageFormatCount = sizeof(kImageFormats) / sizeof(kImageFormats[0]);

// A byte comparison is enough because the descriptor is nine fields of one type with no padding
// between them. The flags count too: two window formats that differ only in their swap flag are
// different formats and get separate share groups.
bool SameFormat(const RlOGLDrvPixelFormat &a, const RlOGLDrvPixelFormat &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// --- making current and releasing ------------------------------------------

bool FollowView(RlOGLDrvContext *c);

// Changes the environment of the calling thread, so each call is paired with UnmaskInvalid or a
// plain fesetenv on the same saved record.
void MaskInvalid(std::fenv_t *saved)
{
    std::fegetenv(saved);
    // The flag is cleared after the save so that UnmaskInvalid sees only what was raised since. An
    // invalid operation from before would otherwise be blamed on the context.
    std::feclearexcept(FE_INVALID);
    fedisableexcept(FE_INVALID);
}

void UnmaskInvalid(const std::fenv_t *saved)
{
    // The test has to come before fesetenv, which puts the saved exception flags back and would
    // wipe out what is being looked for. The result is only a posted warning; it does not change
    // the caller's status.
    if (std::fetestexcept(FE_INVALID))
        RlOGLDrvPost(RL_OGLDRV_WARNING, RL_OGLDRV_MSG_FLOATING_POINT);
    std::fesetenv(saved);
}

// What was current is saved in the context's own record, which holds one level only. A context
// must therefore be released before it is made current again, or the second save would replace the
// first.
LtStatus MakeCurrent(RlOGLDrvContext *c)
{
    MaskInvalid(&c->savedEnvironment);
    const RlOGLDrvEglCurrent was = RlOGLDrvEglGetCurrent();
    c->savedDisplay = was.display;
    c->savedDraw = was.draw;
    c->savedRead = was.read;
    c->savedContext = was.context;
    bool made = false;
    // Only a window drawing through its host's context takes this branch. Image contexts,
    // bitmap-backed windows and share group masters all go through EGL below.
    if (c->window && !c->bitmapBacked) {
        made = c->window->makeCurrent && c->window->makeCurrent(c->window->data, 1) == 0;
        if (made && !c->doubleBuffered && c->window->frontBuffer)
            c->window->frontBuffer(c->window->data);
    } else {
        // These contexts have no surface, so the context's own framebuffer object is bound each
        // time. A master's record has no framebuffer and binds 0: it serves for reaching shared
        // objects, not for drawing.
        made = RlOGLDrvEglMakeCurrent(c->eglContext);
        if (made)
            glBindFramebuffer(GL_FRAMEBUFFER, c->framebuffer);
        if (made && c->bitmapBacked)
            made = FollowView(c);
    }
    if (!made) {
        std::fesetenv(&c->savedEnvironment);
        RlOGLDrvPost(RL_OGLDRV_REFUSED, RL_OGLDRV_MSG_MAKE_CURRENT);
        return RL_OGLDRV_REFUSED;
    }
    c->current = true;
    return 0;
}

// Answers 0 at once for a context that is not current, so callers may release without checking
// first.
LtStatus Release(RlOGLDrvContext *c)
{
    if (!c->current)
        return 0;
    c->current = false;
    UnmaskInvalid(&c->savedEnvironment);
    bool released = true;
    const bool host = c->window && !c->bitmapBacked;
    if (host && c->window->makeCurrent)
        released = c->window->makeCurrent(c->window->data, 0) == 0;
    const RlOGLDrvEglCurrent was{c->savedDisplay, c->savedDraw, c->savedRead, c->savedContext};
    // A host window with no earlier EGL context to return to is finished once the host has
    // released it. For the driver's own contexts the restore runs even when nothing was current
    // before, since it is what detaches them. The call stands before "&& released" so that it
    // still runs after the host's release has failed.
    if (!host || was.context)
        released = RlOGLDrvEglRestore(was) && released;
    if (!released) {
        RlOGLDrvPost(RL_OGLDRV_REFUSED, RL_OGLDRV_MSG_RELEASE);
        return RL_OGLDRV_REFUSED;
    }
    return 0;
}

// --- share groups ----------------------------------------------------------

RlOGLDrvShareGroup *FindGroup(RlOGLDrvContextTable *t, LtNat32 kind, const RlOGLDrvPixelFormat &format)
{
    // The kind is part of the key: a window and an image of equal format get separate groups,
    // because only image groups have a master context.
    for (RlOGLDrvShareGroup *g = t->groups; g; g = g->next)
        if (g->targetKind == kind && SameFormat(g->format, format))
            return g;
    return nullptr;
}

// The group of the format, made when there is none: image groups get a
// master context that the group's contexts share lists with.
RlOGLDrvShareGroup *GroupFor(RlOGLDrvContextTable *t, LtNat32 kind, const RlOGLDrvPixelFormat &format)
{
    if (RlOGLDrvShareGroup *g = FindGroup(t, kind, format))
        return g;
    void *master = nullptr;
    // A window group keeps a null master: the host makes those contexts and shares their lists
    // itself, so the group only supplies the common identifier.
    if (kind == RL_OGLDRV_TARGET_IMAGE && !(master = RlOGLDrvEglCreate(nullptr)))
        return nullptr;
    auto *g = new (std::nothrow) RlOGLDrvShareGroup{};
    if (!g) {
        RlOGLDrvEglDestroy(master);
        return nullptr;
    }
    g->master = master;
    g->targetKind = kind;
    g->format = format;
    // Groups and unshared contexts draw from this one counter, so their identifiers do not
    // collide. It counts from 1, which leaves 0 free to mean "the current target" in
    // LiOGLDrvContextMakeCurrent. With sharing on, a first 24-bit image gets 1, a 32-bit one 2,
    // and another 24-bit one 1 again.
    g->identifier = ++t->lastIdentifier;
    g->next = t->groups;
    t->groups = g;
    return g;
}

// --- image contexts --------------------------------------------------------

} // namespace

// Width and height are replaced together: a view answering 640 by 0 gives 8 by 8, not 640 by 8.
// The result is therefore never zero in either direction, which the storage calls and image
// allocation depend on.
void RlOGLDrvViewResolution(LtNat32 *width, LtNat32 *height)
{
    LtNat32 w = 0, h = 0;
    double aspect = 0;
    if (LiViewGetResolution(nullptr, &w, &h, &aspect) != 0 || w == 0 || h == 0)
        w = h = kFallbackSize;
    *width = w;
    *height = h;
}

namespace
{

// The framebuffer object of an image context, made with the context
// current; false when it is incomplete.
bool MakeFramebuffer(RlOGLDrvContext *c, LtNat32 formatIndex)
{
    // formatIndex counts from 1 and must not be 0. The names are stored in the record as they are
    // made, so DeleteFramebuffer can clear up after an incomplete framebuffer as well.
    glGenFramebuffers(1, &c->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, c->framebuffer);
    glGenRenderbuffers(1, &c->colour);
    glBindRenderbuffer(GL_RENDERBUFFER, c->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, kImageInternal[formatIndex - 1], GLsizei(c->width),
                          GLsizei(c->height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->colour);
    glGenRenderbuffers(1, &c->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, c->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(c->width), GLsizei(c->height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, c->depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Without a surface there is no window size for the initial viewport to come from, so it is
    // set here to the whole image.
    glViewport(0, 0, GLsizei(c->width), GLsizei(c->height));
    // Completeness alone decides success. Errors left by the set-up are drained so that a later
    // glGetError, such as the one in LiOGLDrvContextGetData, does not report them as its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    return complete;
}

// Framebuffer objects belong to the context that made them, so that context is made current for
// the deletion and the caller's is put back afterwards. It has to run before the EGL context is
// destroyed. Host windows have no EGL context here and return at once, and the names are zeroed so
// that a second call does nothing.
void DeleteFramebuffer(RlOGLDrvContext *c)
{
    if (!c->eglContext || (!c->framebuffer && !c->colour && !c->depth))
        return;
    const RlOGLDrvEglCurrent was = RlOGLDrvEglGetCurrent();
    if (RlOGLDrvEglMakeCurrent(c->eglContext)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &c->framebuffer);
        glDeleteRenderbuffers(1, &c->colour);
        glDeleteRenderbuffers(1, &c->depth);
    }
    RlOGLDrvEglRestore(was);
    c->framebuffer = c->colour = c->depth = 0;
}

// The accepted image depths and their format; 0 for any other depth.
LtNat32 ImageFormatIndex(LtImage image, LtInt32 requested)
{
    // A request from 1 to 3 is honoured only if its colour bits equal the image's depth: format 3
    // for a 24-bit image answers 0, with no fall back to format 2. A request of 0, below 0 or
    // above 3 leaves the choice to the chooser.
    if (requested > 0 && LtNat32(requested) <= kImageFormatCount)
        return kImageFormats[requested - 1].colourBits == image->depth ? LtNat32(requested) : 0;
    const RlOGLDrvPixelFormatRules rules{RL_OGLDRV_PF_DRAW_TO_BITMAP, kRlOGLDrvNoRule, 6, image->depth, 6, 1};
    return RlOGLDrvPixelFormatChoose(kImageFormats, kImageFormatCount, rules);
}

// A context drawing into a framebuffer object of the size and image format,
// in the share group of its format when sharing is on.
RlOGLDrvContext *MakeFramebufferContext(RlOGLDrvState *s, LtNat32 width, LtNat32 height, LtNat32 index)
{
    RlOGLDrvContextTable *t = s->table;
    // The record starts zeroed, and the failure path relies on that: DeleteFramebuffer takes a
    // zero name for an object that was not made.
    auto *c = new (std::nothrow) RlOGLDrvContext{};
    if (!c)
        return nullptr;
    c->width = width;
    c->height = height;
    c->pixelFormat = LtInt32(index);
    c->format = kImageFormats[index - 1];
    c->colourFormat = GL_RGBA;
    c->targetKind = RL_OGLDRV_TARGET_IMAGE;
    RlOGLDrvShareGroup *group = nullptr;
    if (s->shareLists && !(group = GroupFor(t, RL_OGLDRV_TARGET_IMAGE, c->format))) {
        delete c;
        return nullptr;
    }
    // With sharing off there is no group, and the context is made without one to share with. With
    // it on, lists and textures are shared with the master, which outlives this context.
    c->eglContext = RlOGLDrvEglCreate(group ? group->master : nullptr);
    if (!c->eglContext) {
        delete c;
        return nullptr;
    }
    // Building the framebuffer and asking for the renderer both need the new context current, so
    // the caller's is noted here and restored before the outcome is looked at. Creating a target
    // thus leaves the caller's context as it was.
    const RlOGLDrvEglCurrent was = RlOGLDrvEglGetCurrent();
    bool made = RlOGLDrvEglMakeCurrent(c->eglContext) && MakeFramebuffer(c, index);
    if (made)
        c->acceleration = RlOGLDrvRendererIsSoftware() ? kAcceleratedNone : kAccelerated;
    RlOGLDrvEglRestore(was);
    if (!made) {
        DeleteFramebuffer(c);
        RlOGLDrvEglDestroy(c->eglContext);
        delete c;
        return nullptr;
    }
    // With sharing on, the identifier names the group and not this one context, so several
    // contexts on the list can carry the same number.
    c->identifier = group ? group->identifier : ++t->lastIdentifier;
    return c;
}

RlOGLDrvContext *MakeImageContext(RlOGLDrvState *s, LtImage image, LtInt32 pixelFormat)
{
    // A null image ends up as index 0 and is refused together with images of an unsupported depth.
    const LtNat32 index = image ? ImageFormatIndex(image, pixelFormat) : 0;
    if (!index || !RlOGLDrvEglDisplay())
        return nullptr;
    // The caller's image may be changed here. If either side is 0, both are taken from the view: a
    // 640 by 0 image with a view of 800 by 600 becomes 800 by 600. Pixel data is then allocated;
    // an image that has a size but no data keeps its size.
    if (image->width == 0 || image->height == 0 || !image->data) {
        if (image->width == 0 || image->height == 0)
            RlOGLDrvViewResolution(&image->width, &image->height);
        if (LiImageAllocateData(image) != 0)
            return nullptr;
    }
    RlOGLDrvContext *c = MakeFramebufferContext(s, image->width, image->height, index);
    // The image's address is how FindTarget recognises this context later. The image stays the
    // caller's: RlOGLDrvContextDestroy does not destroy it.
    if (c)
        c->image = image;
    return c;
}

// A bitmap-backed window follows the view's resolution: its framebuffer's
// storage is made again at a new size (the context, and so its lists,
// stays). The context is current.
bool FollowView(RlOGLDrvContext *c)
{
    // Runs on every make-current of a bitmap-backed window, so the usual case is the early return
    // below. The framebuffer is already bound by MakeCurrent, and the completeness check depends
    // on that.
    LtNat32 width = 0, height = 0;
    RlOGLDrvViewResolution(&width, &height);
    if (width == c->width && height == c->height)
        return true;
    glBindRenderbuffer(GL_RENDERBUFFER, c->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, kImageInternal[c->pixelFormat - 1], GLsizei(width),
                          GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, c->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!complete)
        return false;
    // The new size is recorded only once the new storage has proved complete. After a failure the
    // old size stays on record, so the next make-current tries again while the view still differs.
    c->width = width;
    c->height = height;
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    return true;
}

// --- window contexts -------------------------------------------------------

// With the software and bitmap-window settings on, a window draws into a
// framebuffer object of the driver's at the view's resolution (8 by 8 in
// mode 1), copied onto the window at image end.
RlOGLDrvContext *MakeBitmapWindowContext(RlOGLDrvState *s, LtOGLDrvHostWindow *window,
                                         const RlOGLDrvPixelFormat &format)
{
    // This is only the starting size. The first make-current goes through FollowView, which brings
    // the framebuffer to the view's resolution.
    LtNat32 width = kFallbackSize, height = kFallbackSize;
    if (s->mode != 1)
        RlOGLDrvViewResolution(&width, &height);
    if (!RlOGLDrvEglDisplay())
        return nullptr;
    // Only the host format's alpha decides between the 32-bit format (3) and the 24-bit one (2).
    // The context joins the share group of images of that format, so it shares their identifier
    // and lists, although its target kind is set to window below.
    RlOGLDrvContext *c = MakeFramebufferContext(s, width, height, format.alphaBits ? 3 : 2);
    if (!c)
        return nullptr;
    c->window = window;
    c->bitmapBacked = true;
    c->targetKind = RL_OGLDRV_TARGET_WINDOW;
    c->acceleration = kAcceleratedBitmap;
    return c;
}

RlOGLDrvContext *MakeWindowContext(RlOGLDrvState *s, LtOGLDrvHostWindow *window)
{
    RlOGLDrvContextTable *t = s->table;
    RlOGLDrvPixelFormat format{};
    // The host must supply makeCurrent and format. The frontBuffer and size callbacks may be null
    // and are checked where they are used.
    if (!window || !window->makeCurrent || !window->format || window->format(window->data, &format) != 0)
        return nullptr;
    if (s->software && s->bitmapWindows)
        return MakeBitmapWindowContext(s, window, format);
    auto *c = new (std::nothrow) RlOGLDrvContext{};
    if (!c)
        return nullptr;
    c->window = window;
    c->format = format;
    c->pixelFormat = 1;
    c->colourFormat = GL_RGBA;
    c->targetKind = RL_OGLDRV_TARGET_WINDOW;
    c->doubleBuffered = s->doubleBuffer ? 1 : 0;
    // Copy is tested first, so a format with both swap flags (0x600) gives 2. Exchange alone gives
    // 1, and neither flag gives 0, as does single buffering.
    if (c->doubleBuffered)
        c->swapMethod = (format.flags & RL_OGLDRV_PF_SWAP_COPY)       ? 2
                        : (format.flags & RL_OGLDRV_PF_SWAP_EXCHANGE) ? 1
                                                                      : 0;
    // A generic format counts as software unless it is also marked accelerated: flags 0x40 give
    // true, 0x1040 false. The renderer is asked below as well and can turn a false into true, but
    // not the reverse.
    bool software =
        (format.flags & RL_OGLDRV_PF_GENERIC_FORMAT) && !(format.flags & RL_OGLDRV_PF_GENERIC_ACCELERATED);
    std::fenv_t environment;
    MaskInvalid(&environment);
    const RlOGLDrvEglCurrent was = RlOGLDrvEglGetCurrent();
    // The host's context is made current briefly to ask for its renderer. If the host refuses,
    // creation goes on and the answer from the format flags stands.
    if (window->makeCurrent(window->data, 1) == 0) {
        software = software || RlOGLDrvRendererIsSoftware();
        window->makeCurrent(window->data, 0);
    }
    if (was.context)
        RlOGLDrvEglRestore(was);
    // Restores the environment without UnmaskInvalid, so an invalid operation raised during this
    // brief use is not posted as a warning.
    std::fesetenv(&environment);
    c->acceleration = software ? kAcceleratedNone : kAccelerated;
    if (s->shareLists) {
        RlOGLDrvShareGroup *group = GroupFor(t, RL_OGLDRV_TARGET_WINDOW, format);
        if (!group) {
            delete c;
            return nullptr;
        }
        c->identifier = group->identifier;
    } else {
        c->identifier = ++t->lastIdentifier;
    }
    return c;
}

// --- the context list ------------------------------------------------------

RlOGLDrvContext *FindTarget(RlOGLDrvContextTable *t, const void *target)
{
    // The target's address is its identity, so there is at most one context per window or image.
    // The null checks keep an image context's empty window field, or the reverse, from matching a
    // null target.
    for (RlOGLDrvContext *c = t->contexts; c; c = c->next)
        if ((c->window && c->window == target) || (c->image && c->image == target))
            return c;
    return nullptr;
}

// The newest context goes first, so a search by a shared identifier finds the one made last.
void Push(RlOGLDrvContextTable *t, RlOGLDrvContext *c)
{
    c->next = t->contexts;
    t->contexts = c;
}

} // namespace

// The order matters: release first, which puts back what the caller had current, then drop the
// table's pointers and unlink, and only then free the GL objects, the EGL context and the record.
// The status is that of the release; the context is destroyed whatever it says.
LtStatus RlOGLDrvContextDestroy(RlOGLDrvState *s, RlOGLDrvContext *c)
{
    RlOGLDrvContextTable *t = s->table;
    LtStatus status = Release(c);
    if (t->target == c) {
        t->target = nullptr;
        t->targetByBegin = false;
    }
    if (t->byIdentifier == c)
        t->byIdentifier = nullptr;
    for (RlOGLDrvContext **p = &t->contexts; *p; p = &(*p)->next)
        if (*p == c) {
            *p = c->next;
            break;
        }
    // With sharing on, the identifier belongs to the group and other contexts may still use it, so
    // the callback waits until RlOGLDrvTableRelease ends the group. With sharing off it dies with
    // this context.
    if (!s->shareLists && s->contextDestroy)
        reinterpret_cast<RlOGLDrvContextDestroyFunc>(s->contextDestroy)(c->identifier);
    DeleteFramebuffer(c);
    RlOGLDrvEglDestroy(c->eglContext);
    delete c;
    return status;
}

namespace
{

// In mode 2 the driver manages no contexts itself: target calls answer 0 and do nothing,
// make-current and release only guard the floating-point environment, and the current identifier
// comes from a callback.
bool ModeTwo(const RlOGLDrvState *s)
{
    return s->mode == 2;
}

LtStatus Initialise(LtNat32 kind, void *target, LtInt32 pixelFormat)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    if (ModeTwo(s))
        return 0;
    RlOGLDrvContextTable *t = s->table;
    if (!target)
        return RL_OGLDRV_REFUSED;
    // Initialising a known target again only selects it. Its context is kept and the requested
    // pixel format is ignored; terminate the target first to change the format.
    if (RlOGLDrvContext *c = FindTarget(t, target)) {
        t->target = c;
        return 0;
    }
    RlOGLDrvContext *c = kind == RL_OGLDRV_TARGET_WINDOW
                             ? MakeWindowContext(s, static_cast<LtOGLDrvHostWindow *>(target))
                             : MakeImageContext(s, static_cast<LtImage>(target), pixelFormat);
    if (!c) {
        RlOGLDrvPost(RL_OGLDRV_REFUSED, RL_OGLDRV_MSG_CREATE);
        return RL_OGLDRV_REFUSED;
    }
    Push(t, c);
    // Selecting a target does not make its context current. That happens at
    // LiOGLDrvContextMakeCurrent(0).
    t->target = c;
    t->targetByBegin = false;
    return 0;
}

LtStatus Terminate(void *target)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    if (ModeTwo(s))
        return 0;
    RlOGLDrvContext *c = target ? FindTarget(s->table, target) : nullptr;
    if (!c)
        return RL_OGLDRV_REFUSED;
    return RlOGLDrvContextDestroy(s, c);
}

// A target not seen before is initialised on the spot with pixel format 0, so an image's format
// then follows from its depth.
LtStatus SetCurrent(LtNat32 kind, void *target)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    if (ModeTwo(s))
        return 0;
    if (RlOGLDrvContext *c = target ? FindTarget(s->table, target) : nullptr) {
        s->table->target = c;
        return 0;
    }
    return Initialise(kind, target, 0);
}

// The record through which a share group's master is made current by
// identifier, when no context of the list has that identifier: the objects
// of automatic mode's per-image contexts live on in the master, and this is
// how they are deleted.
RlOGLDrvContext *MasterUse(RlOGLDrvContextTable *t, LtInt32 identifier)
{
    for (RlOGLDrvShareGroup *g = t->groups; g; g = g->next)
        if (g->identifier == identifier && g->master) {
            // The table has a single such record, reused for each master. Overwriting it is
            // possible because LiOGLDrvContextMakeCurrent releases the previous by-identifier
            // context before it searches. The record is not on the context list, so the master
            // stays owned by its group.
            t->masterUse = RlOGLDrvContext{};
            t->masterUse.eglContext = g->master;
            t->masterUse.identifier = identifier;
            t->masterUse.targetKind = RL_OGLDRV_TARGET_IMAGE;
            t->masterUse.format = g->format;
            t->masterUse.master = true;
            return &t->masterUse;
        }
    return nullptr;
}

} // namespace

// --- targets -----------------------------------------------------------------

LtStatus LiOGLDrvWindowInitialise(LtOGLDrvHostWindow *window, LtInt32)
{
    // The pixel format argument is ignored: a window's format is whatever its host's format
    // callback reports.
    return Initialise(RL_OGLDRV_TARGET_WINDOW, window, 0);
}

LtStatus LiOGLDrvWindowSetCurrent(LtOGLDrvHostWindow *window)
{
    return SetCurrent(RL_OGLDRV_TARGET_WINDOW, window);
}

LtStatus LiOGLDrvWindowTerminate(LtOGLDrvHostWindow *window)
{
    return Terminate(window);
}

LtStatus LiOGLDrvImageInitialise(LtImage image, LtInt32 pixelFormat)
{
    return Initialise(RL_OGLDRV_TARGET_IMAGE, image, pixelFormat);
}

LtStatus LiOGLDrvImageSetCurrent(LtImage image)
{
    return SetCurrent(RL_OGLDRV_TARGET_IMAGE, image);
}

LtStatus LiOGLDrvImageTerminate(LtImage image)
{
    return Terminate(image);
}

LtStatus LiOGLDrvTargetSetCurrent(void *target, LtNat32 kind)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    if (ModeTwo(s))
        return 0;
    // This only deselects. The context stays on the list, and selecting the same target later
    // finds it again instead of making another.
    if (!target || kind == RL_OGLDRV_TARGET_NONE) {
        s->table->target = nullptr;
        s->table->targetByBegin = false;
        return 0;
    }
    if (kind == RL_OGLDRV_TARGET_WINDOW)
        return LiOGLDrvWindowSetCurrent(static_cast<LtOGLDrvHostWindow *>(target));
    if (kind == RL_OGLDRV_TARGET_IMAGE)
        return LiOGLDrvImageSetCurrent(static_cast<LtImage>(target));
    RlOGLDrvPost(RL_OGLDRV_REFUSED, RL_OGLDRV_MSG_TARGET_KIND);
    return RL_OGLDRV_REFUSED;
}

void *LiOGLDrvTargetGetCurrent(LtNat32 *kind)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    RlOGLDrvContext *c = s && !ModeTwo(s) ? s->table->target : nullptr;
    if (kind)
        *kind = c ? c->targetKind : RL_OGLDRV_TARGET_NONE;
    if (!c)
        return nullptr;
    // A bitmap-backed window has its window field set, so it is answered as the window and not as
    // an image.
    return c->window ? static_cast<void *>(c->window) : static_cast<void *>(c->image);
}

// --- contexts ----------------------------------------------------------------

LtStatus LiOGLDrvContextMakeCurrent(LtInt32 identifier)
{
    // A positive identifier picks a context by number, 0 means the current target, and a negative
    // one is refused. In mode 2 the identifier is not looked at.
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    RlOGLDrvContextTable *t = s->table;
    if (ModeTwo(s)) {
        // A make-current inside another (the renderer deleting objects in
        // the middle of a frame) keeps the outermost environment.
        if (t->environmentDepth++ == 0)
            MaskInvalid(&t->savedEnvironment);
        return 0;
    }
    if (identifier < 0)
        return RL_OGLDRV_REFUSED;
    if (identifier > 0) {
        // Only one context is held by identifier at a time. The old one is released first so that
        // what it had saved is back in place before the new one does its own saving.
        if (t->byIdentifier) {
            Release(t->byIdentifier);
            t->byIdentifier = nullptr;
        }
        RlOGLDrvContext *found = nullptr;
        for (RlOGLDrvContext *c = t->contexts; c && !found; c = c->next)
            if (c->identifier == identifier)
                found = c;
        if (!found)
            found = MasterUse(t, identifier);
        if (!found)
            return RL_OGLDRV_REFUSED;
        // The target steps aside but targetByBegin stays set, which tells LiOGLDrvContextRelease
        // to bring it back. Make-current 0, then 3, leaves context 3 current; the first release
        // returns to the target and the second ends it.
        if (t->targetByBegin && t->target)
            Release(t->target);
        const LtStatus status = MakeCurrent(found);
        if (status) {
            t->target = nullptr;
            t->targetByBegin = false;
            return status;
        }
        t->byIdentifier = found;
        return 0;
    }
    // Asking again for a target that is already current does not nest: one release still ends it.
    if (t->target && t->target->current)
        return 0;
    if (t->byIdentifier) {
        Release(t->byIdentifier);
        t->byIdentifier = nullptr;
    }
    if (!t->target)
        return RL_OGLDRV_REFUSED;
    const LtStatus status = MakeCurrent(t->target);
    if (status == 0)
        t->targetByBegin = true;
    return status;
}

LtStatus LiOGLDrvContextRelease(void)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    RlOGLDrvContextTable *t = s->table;
    if (ModeTwo(s)) {
        // Only the outermost release restores the environment and reports. The depth is not taken
        // below 0, so a surplus release changes nothing.
        if (t->environmentDepth > 0 && --t->environmentDepth == 0)
            UnmaskInvalid(&t->savedEnvironment);
        return 0;
    }
    if (t->targetByBegin) {
        // The by-identifier use was inside a target's use, so ending it makes the target current
        // again. The statuses are combined so that a failure of either step is seen.
        if (t->byIdentifier) {
            LtStatus status = Release(t->byIdentifier);
            t->byIdentifier = nullptr;
            if (t->target)
                status |= MakeCurrent(t->target);
            return status;
        }
        if (!t->target)
            return RL_OGLDRV_REFUSED;
        t->targetByBegin = false;
        return Release(t->target);
    }
    if (!t->byIdentifier)
        return RL_OGLDRV_REFUSED;
    const LtStatus status = Release(t->byIdentifier);
    t->byIdentifier = nullptr;
    return status;
}

// Answers for the selected target, whether or not it is current, and does not look at a context
// made current by identifier. Without a state or a target, or without the callback in mode 2, the
// answer is -1.
LtInt32 LiOGLDrvContextGetCurrentID(void)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return -1;
    if (ModeTwo(s))
        return s->contextIdentifier ? reinterpret_cast<RlOGLDrvContextIdFunc>(s->contextIdentifier)() : -1;
    return s->table->target ? s->table->target->identifier : -1;
}

LtStatus LiOGLDrvContextGetData(LtNat32 item, LtData *answer)
{
    if (!answer)
        return RL_OGLDRV_BAD_ARGUMENT;
    RlOGLDrvState *s = RlOGLDrvStateGet();
    RlOGLDrvContext *c = s ? s->table->target : nullptr;
    // Unless the target is current through a make-current of 0, the question goes to whatever GL
    // context the thread has. Only items 1 to 6, the bit counts, can be answered that way.
    if (!c || !s->table->targetByBegin || !c->current) {
        static const GLenum kItems[] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                                        GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
        while (glGetError() != GL_NO_ERROR) {
        }
        if (item < 1 || item > 6)
            return glGetError() != GL_NO_ERROR ? RL_OGLDRV_BAD_ARGUMENT | RL_OGLDRV_GL_ERROR_ITEM
                                               : RL_OGLDRV_BAD_ARGUMENT;
        GLint value = 0;
        glGetIntegerv(kItems[item - 1], &value);
        if (glGetError() != GL_NO_ERROR)
            return RL_OGLDRV_GL_ERROR_ITEM;
        *answer = RlDataNat32(LtNat32(value));
        return 0;
    }
    // Here the answers come from the context's record without a GL call. For an 8-bit image, item
    // 1 gives 8, item 2 gives 0 and item 5 gives 24. Items 7 to 11 are answered only on this path.
    const RlOGLDrvPixelFormat &f = c->format;
    switch (item) {
    case 1:
        *answer = RlDataNat32(f.redBits);
        return 0;
    case 2:
        *answer = RlDataNat32(f.greenBits);
        return 0;
    case 3:
        *answer = RlDataNat32(f.blueBits);
        return 0;
    case 4:
        *answer = RlDataNat32(f.alphaBits);
        return 0;
    case 5:
        *answer = RlDataNat32(f.depthBits);
        return 0;
    case 6:
        *answer = RlDataNat32(f.stencilBits);
        return 0;
    case 7:
        *answer = RlDataNat32(c->colourFormat);
        return 0;
    case 8:
        *answer = RlDataNat32(c->acceleration, LtTypeEnum);
        return 0;
    case 9:
        *answer = RlDataNat32(c->targetKind, LtTypeEnum);
        return 0;
    case 10:
        *answer = RlDataNat32(c->swapMethod, LtTypeEnum);
        return 0;
    case 11:
        *answer = RlDataNat32(c->doubleBuffered, LtTypeEnum);
        return 0;
    default:
        return RL_OGLDRV_BAD_ARGUMENT;
    }
}

LtStatus LiOGLDrvContextGetPosition(LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!x || !y || !width || !height || !s)
        return RL_OGLDRV_REFUSED;
    // Only window targets have a screen position; an image target is refused.
    RlOGLDrvContext *c = s->table->target;
    if (!c || !c->window || !c->window->size)
        return RL_OGLDRV_REFUSED;
    return c->window->size(c->window->data, x, y, width, height) == 0 ? 0 : RL_OGLDRV_REFUSED;
}

LtStatus LiOGLDrvNotifyContextDestroy(LtInt32 argument)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    // Passes the notice on in mode 2 only. In the other modes the callback is made by
    // RlOGLDrvContextDestroy and RlOGLDrvTableRelease, which know when an identifier ends.
    if (s && ModeTwo(s) && s->contextDestroy)
        reinterpret_cast<RlOGLDrvContextDestroyFunc>(s->contextDestroy)(argument);
    return 0;
}

LtStatus LiOGLDrvReleaseState(void)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    if (ModeTwo(s))
        return 0;
    return RlOGLDrvTableRelease(s);
}

LtStatus LiOGLDrvInitialiseState(void)
{
    return 0;
}

LtStatus RlOGLDrvTableRelease(RlOGLDrvState *s)
{
    RlOGLDrvContextTable *t = s->table;
    LtStatus status = 0;
    // Teardown runs from the dependent to the depended-on: pbuffers, then contexts, then the
    // groups whose masters hold the shared objects. The by-identifier use ends first because its
    // record may stand for a master that is destroyed below.
    if (t->pbufferCurrent)
        RlOGLDrvPbufferRestore();
    if (t->byIdentifier) {
        Release(t->byIdentifier);
        t->byIdentifier = nullptr;
    }
    while (RlOGLDrvPbuffer *p = t->pbuffers)
        RlOGLDrvPbufferDestroy(p->identifier);
    // Each pass destroys the head, which RlOGLDrvContextDestroy unlinks, and that is what ends the
    // loop. A failing release adds RL_OGLDRV_SYSTEM to the status but does not stop the rest.
    while (t->contexts)
        status |= RlOGLDrvContextDestroy(s, t->contexts) ? RL_OGLDRV_SYSTEM : 0;
    while (RlOGLDrvShareGroup *g = t->groups) {
        t->groups = g->next;
        // The group's identifier ends here, so the callback is made while the master still exists.
        if (s->contextDestroy)
            reinterpret_cast<RlOGLDrvContextDestroyFunc>(s->contextDestroy)(g->identifier);
        RlOGLDrvEglDestroy(g->master);
        delete g;
    }
    if (t->privateImage)
        LiImageDestroy(t->privateImage);
    t->privateImage = nullptr;
    t->target = nullptr;
    t->targetByBegin = false;
    t->imageBegun = false;
    t->automatic = RL_OGLDRV_AUTOMATIC_NONE;
    // Numbering starts at 1 again, so an identifier kept from before the release may name a
    // different context afterwards.
    t->lastIdentifier = 0;
    return status;
}
