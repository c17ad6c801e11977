// Pbuffers: off-screen targets for shadow maps and baked textures. Each is
// a framebuffer object of the context current when it is made, with a
// depth texture (kind 1) or an RGB (2) or RGBA (3) texture and a depth
// buffer; it shares that context's lists and is never lost. Making one
// current binds its framebuffer and keeps the caller's bindings, matrices
// and attributes, which restore puts back, so drawing into it leaves the
// caller's context as it was, as a context of its own would.
#define GL_GLEXT_PROTOTYPES 1
#include "od_state.h"

#include "lidriver.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <new>
#include <vector>


namespace
{

// The values run without gaps because RlOGLDrvPbufferCreate checks a kind by range, from
// kDepthKind to kRGBAKind.
constexpr LtInt32 kDepthKind = 1, kRGBKind = 2, kRGBAKind = 3;
// Both tables and the rows of savedMatrices share one order: row 0 projection, 1 modelview, 2
// texture. Reordering one table alone would load a matrix onto the wrong stack at restore.
constexpr GLenum kMatrixModes[3] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
constexpr GLenum kMatrixReads[3] = {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX};

// A linear walk of the table's list. A null table counts as empty, so a non-null result also
// proves the table exists; callers rely on that when they use t after testing only p.
RlOGLDrvPbuffer *Find(RlOGLDrvContextTable *t, LtInt32 identifier)
{
    for (RlOGLDrvPbuffer *p = t ? t->pbuffers : nullptr; p; p = p->next)
        if (p->identifier == identifier)
            return p;
    return nullptr;
}

RlOGLDrvContextTable *Table()
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    return s ? s->table : nullptr;
}

// Framebuffer objects are not shared between contexts, even ones that share lists, so the names in
// p mean something only while this exact context is current.
bool InOwner(const RlOGLDrvPbuffer *p)
{
    // eglGetCurrentContext answers for the thread's bound API, so desktop OpenGL is selected
    // before asking.
    eglBindAPI(EGL_OPENGL_API);
    return eglGetCurrentContext() == p->eglContext;
}

// GL ignores the name 0 in these calls, so this also serves a depth pbuffer, which has no
// renderbuffer, and one whose making stopped short. The owning context must be current.
void DeleteObjects(RlOGLDrvPbuffer *p)
{
    glDeleteFramebuffers(1, &p->framebuffer);
    glDeleteTextures(1, &p->texture);
    glDeleteRenderbuffers(1, &p->renderbuffer);
    p->framebuffer = p->texture = p->renderbuffer = 0;
}

// The framebuffer object and its texture, with the caller's bindings kept.
bool MakeObjects(RlOGLDrvPbuffer *p)
{
    GLint texture = 0, draw = 0, read = 0, renderbuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glGenTextures(1, &p->texture);
    glBindTexture(GL_TEXTURE_2D, p->texture);
    // Only level 0 is ever defined. The default minifying filter expects mipmaps and would leave
    // the texture incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (p->kind == kDepthKind)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, p->width, p->height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, p->kind == kRGBKind ? GL_RGB8 : GL_RGBA8, p->width, p->height, 0,
                     p->kind == kRGBKind ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &p->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, p->framebuffer);
    if (p->kind == kDepthKind) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, p->texture, 0);
        // There is no colour attachment here, and a draw or read buffer naming one can make the
        // framebuffer incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p->texture, 0);
        glGenRenderbuffers(1, &p->renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, p->renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, p->width, p->height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  p->renderbuffer);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    // Binding GL_FRAMEBUFFER above replaced both the draw and the read binding, and the caller's
    // two may differ, so each is put back separately.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    const bool clean = glGetError() == GL_NO_ERROR;
    // One glGetError call clears one flag, and several may be set; the rest are drained so that
    // none reaches the caller.
    while (glGetError() != GL_NO_ERROR) {
    }
    return complete && clean;
}

} // namespace

// Answers the new identifier, or -1 on failure. Nothing is linked into the table until the GL
// objects are complete, so a failed call leaves the list and the identifier counter as they were.
LtInt32 RlOGLDrvPbufferCreate(LtInt32 width, LtInt32 height, LtInt32 kind)
{
    RlOGLDrvContextTable *t = Table();
    if (!t || kind < kDepthKind || kind > kRGBAKind || width < 1 || height < 1)
        return -1;
    eglBindAPI(EGL_OPENGL_API);
    void *owner = eglGetCurrentContext();
    if (!owner)
        return -1;
    if (LiOGLDrvExtensionQuery("GL_ARB_framebuffer_object") != 0 ||
        (kind == kDepthKind && LiOGLDrvExtensionQuery("GL_ARB_depth_texture") != 0))
        return -1;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    GLint textureLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
    // Both limits apply to each side: with a renderbuffer limit of 16384 and a texture limit of
    // 8192, a width of 10000 is refused.
    if (width > limit || height > limit || width > textureLimit || height > textureLimit)
        return -1;
    auto *p = new (std::nothrow) RlOGLDrvPbuffer{};
    if (!p)
        return -1;
    p->width = width;
    p->height = height;
    p->kind = kind;
    p->eglContext = owner;
    if (!MakeObjects(p)) {
        DeleteObjects(p);
        delete p;
        return -1;
    }
    // Incremented before use, so a counter at 0 gives 1. Destroying a pbuffer does not hand its
    // number back.
    p->identifier = ++t->lastIdentifier;
    p->next = t->pbuffers;
    t->pbuffers = p;
    return p->identifier;
}

// The objects are deleted when their context is current; otherwise they
// die with that context.
LtStatus RlOGLDrvPbufferDestroy(LtInt32 identifier)
{
    RlOGLDrvContextTable *t = Table();
    RlOGLDrvPbuffer *p = Find(t, identifier);
    if (!p)
        return RL_OGLDRV_BAD_CODE;
    // Restoring first puts the caller's state back and clears pbufferCurrent, even when the
    // restore is refused, so the table keeps no pointer to the record freed below.
    if (t->pbufferCurrent == p)
        RlOGLDrvPbufferRestore();
    // q points at the link that leads to each entry, either the list head or a next field, so
    // removing the first entry needs no separate case.
    for (RlOGLDrvPbuffer **q = &t->pbuffers; *q; q = &(*q)->next)
        if (*q == p) {
            *q = p->next;
            break;
        }
    if (InOwner(p))
        DeleteObjects(p);
    delete p;
    return 0;
}

LtStatus RlOGLDrvPbufferMakeCurrent(LtInt32 identifier)
{
    RlOGLDrvContextTable *t = Table();
    RlOGLDrvPbuffer *p = Find(t, identifier);
    if (!p || !InOwner(p))
        return RL_OGLDRV_REFUSED;
    // The table has room for one set of saved state. Without this restore, switching from one
    // pbuffer to another would save the first one's framebuffer as the caller's.
    if (t->pbufferCurrent)
        RlOGLDrvPbufferRestore();
    // The attribute stack covers neither framebuffer bindings nor matrices, so both are saved by
    // hand.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &t->savedDrawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &t->savedReadFramebuffer);
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    for (int i = 0; i < 3; ++i)
        glGetDoublev(kMatrixReads[i], t->savedMatrices[i]);
    // Pushed before the bind, so the draw buffer it records belongs to the caller's framebuffer;
    // the viewport set below is covered too.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glBindFramebuffer(GL_FRAMEBUFFER, p->framebuffer);
    glViewport(0, 0, p->width, p->height);
    glMatrixMode(GLenum(mode));
    t->pbufferCurrent = p;
    return 0;
}

LtStatus RlOGLDrvPbufferRestore(void)
{
    RlOGLDrvContextTable *t = Table();
    if (!t || !t->pbufferCurrent)
        return RL_OGLDRV_REFUSED;
    RlOGLDrvPbuffer *p = t->pbufferCurrent;
    // Cleared before the ownership check, so the pbuffer stops being current whatever status
    // follows.
    t->pbufferCurrent = nullptr;
    if (!InOwner(p))
        return RL_OGLDRV_REFUSED;
    // The framebuffers go back before the pop, because the popped draw buffer setting applies to
    // whichever framebuffer is bound at that moment.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(t->savedDrawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(t->savedReadFramebuffer));
    glPopAttrib();
    GLint mode = GL_MODELVIEW;
    // Read after the pop, so this is the caller's matrix mode, which the loop then changes. The
    // pop also brought back the active texture unit, so the texture matrix returns to the unit it
    // was read from.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    for (int i = 0; i < 3; ++i) {
        glMatrixMode(kMatrixModes[i]);
        glLoadMatrixd(t->savedMatrices[i]);
    }
    glMatrixMode(GLenum(mode));
    return 0;
}

// Binding makes the pbuffer's depth (kind 1) or colour the image of the
// texture bound to the active unit's 2D target, as a render-texture
// binding of a window-system pbuffer does: the caller keeps its own
// texture object and samples it. A framebuffer object cannot lend its
// image to another texture object, so the image is copied. Releasing
// leaves the copy in place; the caller releases before drawing again.
LtStatus RlOGLDrvPbufferBindTexture(LtInt32 identifier)
{
    RlOGLDrvContextTable *t = Table();
    RlOGLDrvPbuffer *p = Find(t, identifier);
    if (!p)
        return RL_OGLDRV_BAD_CODE;
    if (!InOwner(p))
        return RL_OGLDRV_REFUSED;
    // Errors left by earlier calls are dropped, so the final check reports on this copy alone.
    // InOwner has already shown that a context is current.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    // Only the read binding moves, so the draw target stays as it is. The read buffer chosen in
    // MakeObjects belongs to the framebuffer and needs no setting here.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p->framebuffer);
    const GLenum format = p->kind == kDepthKind ? GL_DEPTH_COMPONENT24
                          : p->kind == kRGBKind ? GL_RGB8
                                                : GL_RGBA8;
    // This redefines level 0 of the caller's texture at the pbuffer's size. It is a snapshot:
    // later drawing into the pbuffer shows only after another bind.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, format, 0, 0, p->width, p->height, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    return glGetError() == GL_NO_ERROR ? 0 : RL_OGLDRV_REFUSED;
}

// There is no GL state to undo; the call only checks the identifier and the context, with the same
// statuses as binding.
LtStatus RlOGLDrvPbufferReleaseTexture(LtInt32 identifier)
{
    RlOGLDrvContextTable *t = Table();
    RlOGLDrvPbuffer *p = Find(t, identifier);
    if (!p)
        return RL_OGLDRV_BAD_CODE;
    if (!InOwner(p))
        return RL_OGLDRV_REFUSED;
    return 0;
}

// Needs no current context, and answers 0 when the driver has no state.
LtInt32 RlOGLDrvPbufferIsValid(LtInt32 identifier)
{
    return Find(Table(), identifier) ? 1 : 0;
}

// Gives the depth as a grey 24-bit image that the caller owns, or null. It works for all three
// kinds, since the colour kinds carry a depth renderbuffer.
LtImage RlOGLDrvPbufferReadDepth(LtInt32 identifier)
{
    RlOGLDrvPbuffer *p = Find(Table(), identifier);
    if (!p || !InOwner(p))
        return nullptr;
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    image->width = LtNat32(p->width);
    image->height = LtNat32(p->height);
    image->depth = 24;
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return nullptr;
    }
    const size_t w = size_t(p->width), h = size_t(p->height);
    std::vector<unsigned char> depth(w * h);
    GLint read = 0, pack = 4, unpack = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p->framebuffer);
    // The buffer holds w * h bytes with no row padding. At alignment 4, a 5 by 3 read would step 8
    // bytes a row and end at byte 21 of a 15-byte buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL scales depth to a byte: 0.0 becomes 0 and 1.0 becomes 255.
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, depth.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    for (size_t y = 0; y < h; ++y) {
        // GL returns the bottom row first, and the image is filled in the opposite order: with h =
        // 4, row 0 comes from row 3, at offset 3 * w.
        const unsigned char *from = &depth[(h - 1 - y) * w];
        unsigned char *to = image->data + y * image->stride;
        for (size_t x = 0; x < w; ++x)
            to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = from[x];
    }
    return image;
}
