// ZuglAccumBuffer: glAccum's load, accumulate and return over a
// floating-point texture.
#include "context/ZuglAccumBuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <initializer_list>

#include "context/ZuglExtensions.h"

// Emulates an accumulation buffer with two textures, each in its own framebuffer object. Create
// looks up the entry points kept in this struct, makes the float target and the 8-bit copy, and
// calls Destroy if a step fails. Apply picks a source texture and a target framebuffer for the
// operation, sets up a plain fixed-function state, lets DrawQuad do the scaling and puts the
// caller's state back. Create must have succeeded before Apply does anything, and all of them work
// on the current context.
struct ZuglAccumBuffer::Procs
{
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
    PFNGLACTIVETEXTUREPROC activeTexture;
    PFNGLUSEPROGRAMPROC useProgram;
    PFNGLBLENDEQUATIONPROC blendEquation;
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLCLAMPCOLORPROC clampColor;
    // Sampler objects (OpenGL 3.3) override a texture's filtering; null
    // before 3.3.
    PFNGLBINDSAMPLERPROC bindSampler;
};

namespace
{

// The cast is unchecked: T must be the prototype that belongs to name. A non-null result does not
// prove support, which is why Create tests the version and extensions first.
template <class T>
T Proc(const char *name)
{
    return reinterpret_cast<T>(ZuglExtensions::GetProcAddress(name));
}

// Drains the error flags so that a later check sees only our own.
void ClearErrors()
{
    // The count ends the loop even if glGetError keeps reporting an error, as it may without a
    // current context.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace

int ZuglAccumBuffer::Create(int width, int height)
{
    // The old buffer goes first, so a call that fails leaves no buffer at all, not the previous
    // one.
    Destroy();
    if (width <= 0 || height <= 0)
        return 0;
    int major = 0, minor = 0;
    ZuglExtensions::GetGLVersion(&major, &minor);
    // Both features are core from OpenGL 3.0 on, so the extension names matter only below that: a
    // 2.1 context passes only with both of them.
    if (major < 3 && !(ZuglExtensions::HasGLExtension("GL_ARB_framebuffer_object") &&
                       ZuglExtensions::HasGLExtension("GL_ARB_texture_float")))
        return 0;
    Procs procs = {};
    procs.genFramebuffers = Proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    procs.deleteFramebuffers = Proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    procs.bindFramebuffer = Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    procs.framebufferTexture2D = Proc<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    procs.checkFramebufferStatus = Proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    procs.blitFramebuffer = Proc<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
    procs.activeTexture = Proc<PFNGLACTIVETEXTUREPROC>("glActiveTexture");
    procs.useProgram = Proc<PFNGLUSEPROGRAMPROC>("glUseProgram");
    procs.blendEquation = Proc<PFNGLBLENDEQUATIONPROC>("glBlendEquation");
    procs.bindBuffer = Proc<PFNGLBINDBUFFERPROC>("glBindBuffer");
    procs.clampColor = Proc<PFNGLCLAMPCOLORPROC>("glClampColor");
    if (major > 3 || (major == 3 && minor >= 3))
        procs.bindSampler = Proc<PFNGLBINDSAMPLERPROC>("glBindSampler");
    if (!procs.genFramebuffers || !procs.deleteFramebuffers || !procs.bindFramebuffer ||
        !procs.framebufferTexture2D || !procs.checkFramebufferStatus || !procs.blitFramebuffer ||
        !procs.activeTexture || !procs.useProgram || !procs.blendEquation || !procs.bindBuffer ||
        !procs.clampColor)
        return 0;
    // Stored before any OpenGL object is made, because Destroy needs these entry points to delete
    // a half-made buffer.
    m_procs = new Procs(procs);
    m_width = width;
    m_height = height;

    GLint draw = 0, read = 0, texture = 0, unpack = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack);
    // Errors left by earlier calls are dropped here; otherwise the check at the end would blame
    // them on this buffer.
    ClearErrors();
    // A bound unpack buffer would turn the null pixels below into an offset.
    if (unpack)
        procs.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glGenTextures(2, m_texture);
    procs.genFramebuffers(2, m_framebuffer);
    int ok = 1;
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_texture[i]);
        // Nearest filtering keeps texels from mixing, as the quad maps one texel to one pixel. It
        // also needs no mipmaps, and only level 0 is given an image.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The accumulation texture is float so that sums may pass 1 or go below 0 without being
        // clamped. The second one only holds a copy of an 8-bit colour buffer.
        if (i == 0)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        procs.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer[i]);
        procs.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture[i], 0);
        // A failure is only noted; the loop goes on so that every path reaches the code that
        // restores the caller's bindings.
        if (procs.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            ok = 0;
    }
    if (ok) {
        procs.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer[0]);
        // Scissor and colour mask both limit glClear, so they are neutralised for it. The push
        // follows the bind because the draw buffer belongs to the bound framebuffer, and the pop
        // must act on the same one.
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    // Binding GL_FRAMEBUFFER replaced both the draw and the read binding. They may have differed,
    // so each is restored by itself.
    procs.bindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    procs.bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    if (unpack)
        procs.bindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpack));
    // A size the driver refuses shows up here as an error from glTexImage2D.
    if (glGetError() != GL_NO_ERROR)
        ok = 0;
    if (!ok)
        Destroy();
    return ok;
}

// May be called repeatedly or before Create: without m_procs nothing is deleted, and the names are
// zeroed, which makes IsCreated return 0.
void ZuglAccumBuffer::Destroy()
{
    if (m_procs) {
        if (m_framebuffer[0] || m_framebuffer[1])
            m_procs->deleteFramebuffers(2, m_framebuffer);
        if (m_texture[0] || m_texture[1])
            glDeleteTextures(2, m_texture);
    }
    delete m_procs;
    m_procs = nullptr;
    m_framebuffer[0] = m_framebuffer[1] = 0;
    m_texture[0] = m_texture[1] = 0;
    m_width = m_height = 0;
}

// Averaging four pictures shows the use: eLOAD and then three times eACCUM, each with value 0.25,
// take a constant colour of 0.8 through 0.2, 0.4 and 0.6 to 0.8, and eRETURN with value 1 writes
// 0.8 back.
int ZuglAccumBuffer::Apply(Op op, unsigned framebuffer, float value)
{
    if (!IsCreated())
        return 0;
    Procs &p = *m_procs;
    GLint draw = 0, read = 0, program = 0, active = 0, sampler = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);

    // These defaults are the return case: the float texture is drawn into the caller's
    // framebuffer. Load and accumulate swap in the 8-bit copy as source and the float framebuffer
    // as target.
    GLuint target = framebuffer;
    GLuint source = m_texture[0];
    if (op != eRETURN) {
        // The colour buffer's pixels become a texture to draw with.
        p.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        p.bindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer[1]);
        p.blitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        target = m_framebuffer[0];
        source = m_texture[1];
    }
    p.bindFramebuffer(GL_FRAMEBUFFER, target);
    // A bound program would replace the fixed-function texturing that DrawQuad relies on.
    if (program)
        p.useProgram(0);
    p.activeTexture(GL_TEXTURE0);
    // The sampler query answers for the active texture unit, so unit 0 is selected before it.
    if (p.bindSampler) {
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        if (sampler)
            p.bindSampler(0, 0);
    }
    // Pushed with the target already bound and popped before the caller's framebuffer returns, so
    // the draw buffer set below is restored on the target itself. Program, sampler and framebuffer
    // bindings are not part of the attribute stack and are saved by hand.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // With all three matrices at identity, the quad's corners at -1 and 1 are the edges of the
    // viewport and its texture coordinates pass unchanged.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, m_width, m_height);
    // Any of these could drop fragments of the quad or alter its colour or coordinates. An enabled
    // 3D or cube map texture would also take precedence over the 2D one.
    for (GLenum cap : {GLenum(GL_DEPTH_TEST),
                       GLenum(GL_STENCIL_TEST),
                       GLenum(GL_ALPHA_TEST),
                       GLenum(GL_SCISSOR_TEST),
                       GLenum(GL_CULL_FACE),
                       GLenum(GL_LIGHTING),
                       GLenum(GL_FOG),
                       GLenum(GL_COLOR_MATERIAL),
                       GLenum(GL_POLYGON_STIPPLE),
                       GLenum(GL_COLOR_LOGIC_OP),
                       GLenum(GL_DITHER),
                       GLenum(GL_TEXTURE_GEN_S),
                       GLenum(GL_TEXTURE_GEN_T),
                       GLenum(GL_TEXTURE_GEN_R),
                       GLenum(GL_TEXTURE_GEN_Q),
                       GLenum(GL_TEXTURE_1D),
                       GLenum(GL_TEXTURE_3D),
                       GLenum(GL_TEXTURE_CUBE_MAP),
                       GLenum(GL_SAMPLE_ALPHA_TO_COVERAGE),
                       GLenum(GL_RASTERIZER_DISCARD)})
        glDisable(cap);
    // The number of clip planes depends on the driver, and any enabled plane could cut away part
    // of the quad.
    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    for (GLint i = 0; i < planes; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));
    // Only the first texture unit takes part.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint i = 1; i < units; ++i) {
        p.activeTexture(GLenum(GL_TEXTURE0 + i));
        for (GLenum cap : {GLenum(GL_TEXTURE_1D), GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_3D),
                           GLenum(GL_TEXTURE_CUBE_MAP)})
            glDisable(cap);
    }
    p.activeTexture(GL_TEXTURE0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The value scales the colour unclamped (a return may scale up); only
    // an 8-bit target clamps what it stores.
    p.clampColor(GL_CLAMP_VERTEX_COLOR, GL_FALSE);
    p.clampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FIXED_ONLY);
    // Source and destination are added with weight 1 each, since DrawQuad has already applied the
    // value. Load and return overwrite instead.
    if (op == eACCUM) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        p.blendEquation(GL_FUNC_ADD);
    } else
        glDisable(GL_BLEND);
    DrawQuad(source, value);

    // Each unit has its own texture matrix stack, so unit 0 must still be active here. The pops
    // precede glPopAttrib, which brings back the caller's matrix mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
    if (sampler)
        p.bindSampler(0, GLuint(sampler));
    p.activeTexture(GLenum(active));
    if (program)
        p.useProgram(GLuint(program));
    p.bindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    p.bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    return 1;
}

// Expects Apply's identity matrices, viewport and active unit 0, and leaves its own state changes
// for Apply's glPopAttrib to undo. Texels meet pixels exactly: at width 4, the centre of pixel 1
// has coordinate 1.5 / 4 = 0.375, which lies in texel 1.
void ZuglAccumBuffer::DrawQuad(unsigned texture, float value)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Modulate multiplies each texel by the current colour, so passing value in all four
    // components scales alpha along with red, green and blue.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(value, value, value, value);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}
