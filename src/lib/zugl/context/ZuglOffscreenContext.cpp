// ZuglOffscreenContext: EGL surfaceless context with a front/back pair of
// framebuffer objects.
#include "context/ZuglOffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "context/ZuglAccumBuffer.h"
#include "context/ZuglDriverThread.h"
#include "context/ZuglExtensions.h"
#include "context/ZuglImage.h"
#include "context/ZuglRendererMemory.h"
#include "error/LcUError.h"

namespace
{

// Opens one surfaceless EGL display for the process, behind a lock, and makes desktop OpenGL
// contexts on it or on a display the caller hands in. Create and CreateShared check their
// arguments and meet in CreateOn, which makes the context current, looks up the framebuffer entry
// points and then has MakeBuffers build the pair. A failure on this path goes through Fail, which
// tears down whatever was made so far before it records the reason. Front and back are roles
// decided by m_back, so a swap changes an index and a binding and moves no pixels. Reading,
// copying and accumulating make the context current first; BindBuffer and SwapBuffers expect the
// caller to have done so.
LcUComponent s_component;

// The process-wide surfaceless display, made on first use and kept.
std::mutex s_display_lock;
// s_display_lock guards these variables and s_display_thread. At most one of the display and the
// error is set: a display is stored only after the extension checks and eglInitialize have
// succeeded.
EGLDisplay s_display = EGL_NO_DISPLAY;
const char *s_display_error = nullptr;
// Whether the display was opened with the driver's thread asked for.
int s_display_thread = 0;

// Lets Create skip the driver's memory check once the display exists. The lock is released on
// return, so the answer is only a hint; OpenDisplay looks again under its own lock.
int IsDisplayOpen()
{
    std::lock_guard<std::mutex> lock(s_display_lock);
    return s_display != EGL_NO_DISPLAY;
}

// Returns the shared display, opening it on the first call. On failure it returns EGL_NO_DISPLAY
// and points reason at a string literal, which callers may keep without copying. reason is left
// untouched on success.
EGLDisplay OpenDisplay(const char **reason)
{
    std::lock_guard<std::mutex> lock(s_display_lock);
    if (s_display != EGL_NO_DISPLAY)
        return s_display;
    // The first failure is remembered for the life of the process: later calls get the same reason
    // and EGL is not asked again.
    if (s_display_error) {
        *reason = s_display_error;
        return EGL_NO_DISPLAY;
    }
    // Mesa reads whether to run its own thread when it makes the display.
    const ZuglDriverThread thread;
    // Querying with EGL_NO_DISPLAY yields the client extensions, which exist before there is a
    // display. They tell whether the platform can be asked for at all; the display's own
    // extensions can be read only after eglInitialize, in the last branch.
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        ZuglExtensions::GetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!ZuglExtensions::HasExtension(client, "EGL_MESA_platform_surfaceless") ||
        !ZuglExtensions::HasExtension(client, "EGL_EXT_platform_base") || !getPlatformDisplay)
        s_display_error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
    else if ((display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)) ==
                 EGL_NO_DISPLAY ||
             !eglInitialize(display, &major, &minor))
        s_display_error = "no EGL display could be initialised on the surfaceless platform";
    else if (!ZuglExtensions::HasExtension(eglQueryString(display, EGL_EXTENSIONS),
                                           "EGL_KHR_surfaceless_context"))
        s_display_error = "the EGL display cannot make a context current without a surface";
    if (s_display_error) {
        *reason = s_display_error;
        return EGL_NO_DISPLAY;
    }
    // Published only here, after the checks, so IsDisplayOpen and later callers do not see a
    // display that failed one of them.
    s_display = display;
    s_display_thread = thread.IsAsked();
    return s_display;
}

} // namespace

// Entry points of framebuffer objects (OpenGL 3.0 or GL_ARB_framebuffer_object).
struct ZuglOffscreenContext::FramebufferProcs
{
    // The pointers are filled in by CreateOn while the new context is current, and are freed in
    // Destroy. A null m_procs therefore doubles as the sign that there are no buffers to work on.
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
};

int ZuglOffscreenContext::Initialise()
{
    // The error component is started only when this component's Initialise returns nonzero, and
    // Terminate applies the same test, which keeps the two calls paired.
    if (s_component.Initialise("ZuglOffscreenContext", nullptr))
        LcUError::Initialise();
    return s_component.IsInitialised();
}

int ZuglOffscreenContext::Terminate()
{
    // The display stays: see the class comment.
    if (s_component.Terminate())
        LcUError::Terminate();
    return s_component.IsInitialised();
}

int ZuglOffscreenContext::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZuglOffscreenContext::GetComponent()
{
    return &s_component;
}

// The second half matters only once a display is stored, as s_display_thread is written together
// with it.
int ZuglOffscreenContext::IsDriverThreadAsked()
{
    std::lock_guard<std::mutex> lock(s_display_lock);
    return s_display != EGL_NO_DISPLAY && s_display_thread;
}

ZuglOffscreenContext::ZuglOffscreenContext() = default;

ZuglOffscreenContext::~ZuglOffscreenContext()
{
    Destroy();
}

// Runs Fail with an empty reason for its teardown alone, since Fail posts nothing for an empty
// text. The flag and the text are set afterwards because Destroy clears both m_error and
// m_out_of_memory. The reason is copied to m_error_text because m_error is a bare pointer and the
// caller's string is a local.
int ZuglOffscreenContext::FailForMemory(const std::string &reason)
{
    Fail("");
    m_error_text = reason;
    m_error = m_error_text.c_str();
    m_out_of_memory = 1;
    LcUError::Post(LcUError::eWARNING, &s_component, "Off-screen OpenGL context: %s", m_error);
    return 0;
}

// Returns 0 so that callers can write "return Fail(...)". The pointer is stored, not the text, so
// reason has to outlive the object's use of it; the callers pass string literals.
int ZuglOffscreenContext::Fail(const char *reason)
{
    m_out_of_memory = 0;
    Destroy();
    // Set after Destroy, which resets m_error to the empty text.
    m_error = reason;
    if (!*reason)
        return 0;
    LcUError::Post(LcUError::eWARNING, &s_component, "Off-screen OpenGL context: %s", reason);
    return 0;
}

int ZuglOffscreenContext::Create(int width, int height, ZuglOffscreenContext *share)
{
    // The old context goes before the arguments are looked at, so a refused call also leaves the
    // object without a context. It also means that passing the object itself as share is refused
    // below, since by then it is no longer created.
    Destroy();
    if (width <= 0 || height <= 0)
        return Fail("the size of the buffers is not positive");
    if (share && !share->IsCreated())
        return Fail("the context to share with was not made");
    // The driver is mapped when the display is first opened.
    std::string short_of;
    // Asked only while the display is closed, because the cost of mapping the driver is met once
    // per process.
    if (!IsDisplayOpen() &&
        !ZuglRendererMemory::Check(ZuglRendererMemory::kDisplayBytes, 0, "the OpenGL driver", &short_of))
        return FailForMemory(short_of);
    const char *reason = nullptr;
    EGLDisplay display = OpenDisplay(&reason);
    if (display == EGL_NO_DISPLAY)
        return Fail(reason);
    return CreateOn(display, width, height, share ? share->m_context : nullptr);
}

// Works on the caller's display and leaves s_display alone, so neither the shared display nor its
// remembered error plays a part here.
int ZuglOffscreenContext::CreateShared(int width, int height, void *shareDisplay, void *shareContext)
{
    Destroy();
    if (width <= 0 || height <= 0)
        return Fail("the size of the buffers is not positive");
    if (!shareDisplay || !shareContext)
        return Fail("the context to share with was not made");
    // OpenDisplay tests this extension for the process's display; a display from elsewhere has not
    // been through that test.
    if (!ZuglExtensions::HasExtension(eglQueryString(static_cast<EGLDisplay>(shareDisplay), EGL_EXTENSIONS),
                                      "EGL_KHR_surfaceless_context"))
        return Fail(
            "the display of the context to share with cannot make a context current without a surface");
    return CreateOn(shareDisplay, width, height, shareContext);
}

// Common end of both ways to create. The steps build on each other: API, configuration, memory
// check, context, current, version, entry points, limits, buffers. Once m_context is stored, a
// failure at any later step is undone by Fail through Destroy.
int ZuglOffscreenContext::CreateOn(void *displayHandle, int width, int height, void *shareContext)
{
    EGLDisplay display = static_cast<EGLDisplay>(displayHandle);
    // eglCreateContext makes a context of the API bound on the calling thread, and EGL's default
    // there is OpenGL ES, so desktop OpenGL has to be bound first.
    if (!eglBindAPI(EGL_OPENGL_API))
        return Fail("EGL does not offer desktop OpenGL");
    // Framebuffer objects are the targets, so the context needs no
    // configuration of surfaces when the display can do without one.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!ZuglExtensions::HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        const EGLint attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed and still match nothing, hence the test of count as well.
        if (!eglChooseConfig(display, attribs, &config, 1, &count) || count < 1)
            return Fail("no EGL configuration renders desktop OpenGL");
    }
    // The driver faults when a context's threads or buffers find no memory,
    // so what they need is asked for first, with room to draw.
    std::string short_of;
    if (!ZuglRendererMemory::CheckContext(display, width, height, &short_of))
        return FailForMemory(short_of);
    // No profile is asked for: desktop OpenGL without a core-profile request
    // is the compatibility profile, with immediate mode and display lists.
    const EGLint contextAttribs[] = {EGL_NONE};
    EGLContext context = eglCreateContext(
        display, config, shareContext ? static_cast<EGLContext>(shareContext) : EGL_NO_CONTEXT,
        contextAttribs);
    if (context == EGL_NO_CONTEXT)
        return Fail("no compatibility-profile OpenGL context could be created");
    // Stored before the context is made current, so that Destroy can find and release it if that
    // or a later step fails.
    m_display = display;
    m_context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return Fail("the OpenGL context could not be made current without a surface");
    int major = 0, minor = 0;
    ZuglExtensions::GetGLVersion(&major, &minor);
    GLint profile = 0;
    // The profile mask exists from OpenGL 3.2 on. For 3.1 the query is skipped and profile stays
    // 0, which passes the test below; for 4.5 the mask is read and a core context is refused.
    if (major > 3 || (major == 3 && minor >= 2))
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (profile & GL_CONTEXT_CORE_PROFILE_BIT)
        return Fail("the OpenGL context has the core profile only");
    // Framebuffer objects are part of OpenGL from 3.0, so the extension is needed only below that
    // version.
    if (major < 3 && !ZuglExtensions::HasGLExtension("GL_ARB_framebuffer_object"))
        return Fail("the OpenGL context has no framebuffer objects");
    m_procs = new FramebufferProcs;
    FramebufferProcs &f = *m_procs;
    f.genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(GetProcAddress("glGenFramebuffers"));
    f.deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(GetProcAddress("glDeleteFramebuffers"));
    f.bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(GetProcAddress("glBindFramebuffer"));
    f.genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(GetProcAddress("glGenRenderbuffers"));
    f.deleteRenderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(GetProcAddress("glDeleteRenderbuffers"));
    f.bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(GetProcAddress("glBindRenderbuffer"));
    f.renderbufferStorage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(GetProcAddress("glRenderbufferStorage"));
    f.framebufferRenderbuffer =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(GetProcAddress("glFramebufferRenderbuffer"));
    f.checkFramebufferStatus =
        reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(GetProcAddress("glCheckFramebufferStatus"));
    f.blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(GetProcAddress("glBlitFramebuffer"));
    if (!f.genFramebuffers || !f.deleteFramebuffers || !f.bindFramebuffer || !f.genRenderbuffers ||
        !f.deleteRenderbuffers || !f.bindRenderbuffer || !f.renderbufferStorage ||
        !f.framebufferRenderbuffer || !f.checkFramebufferStatus || !f.blitFramebuffer)
        return Fail("the OpenGL context has no framebuffer objects");
    // The largest framebuffer the context makes; a larger size is refused
    // here, before any memory is asked for.
    GLint renderbuffer = 0, texture = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A side may equal the limit but not exceed it. With a renderbuffer limit of 16384, a texture
    // limit of 8192 and viewport limits of 16384 by 16384, m_max_size is 8192: a width of 8192
    // passes and 8193 is refused. Resize checks against the same value.
    m_max_size = std::min({renderbuffer, texture, viewport[0], viewport[1]});
    if (width > m_max_size || height > m_max_size)
        return Fail(kTooLargeText);
    // MakeBuffers takes its size from these members, so they are set before the call.
    m_width = width;
    m_height = height;
    const int made = MakeBuffers();
    if (made < 0)
        return FailForMemory(std::string(ZuglRendererMemory::kNoMemoryText) + " for framebuffers of " +
                             std::to_string(width) + "x" + std::to_string(height) + " pixels");
    if (!made)
        return Fail("OpenGL refused framebuffers of this size");
    // Counted only once everything has succeeded. m_counted makes Destroy take back exactly this
    // one count, and keeps failed creations from lowering the total.
    ZuglRendererMemory::AddRenderer();
    m_counted = 1;
    m_error = "";
    return 1;
}

// Builds both framebuffers at m_width by m_height, then binds the first as the back buffer with a
// viewport covering it. It needs the context current and m_procs filled in, and expects no earlier
// buffers, since it overwrites the names. A failure frees the partial pair before returning.
int ZuglOffscreenContext::MakeBuffers()
{
    FramebufferProcs &f = *m_procs;
    f.genFramebuffers(2, m_framebuffer);
    f.genRenderbuffers(2, m_colour);
    f.genRenderbuffers(2, m_depth);
    int ok = 1;
    for (int i = 0; i < 2; ++i) {
        f.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer[i]);
        f.bindRenderbuffer(GL_RENDERBUFFER, m_colour[i]);
        f.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour[i]);
        f.bindRenderbuffer(GL_RENDERBUFFER, m_depth[i]);
        // Depth and stencil share one packed renderbuffer, which is why it is attached at the
        // combined attachment point below.
        f.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_width, m_height);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth[i]);
        if (f.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            ok = 0;
    }
    f.bindRenderbuffer(GL_RENDERBUFFER, 0);
    int noMemory = 0;
    // OpenGL can hold several error flags, and each glGetError call returns and clears one, so the
    // loop reads until none is left. Any error fails the pair, even when both framebuffers
    // reported complete; an out-of-memory among them turns the result from 0 into -1.
    for (GLenum error; (error = glGetError()) != GL_NO_ERROR;) {
        ok = 0;
        noMemory |= error == GL_OUT_OF_MEMORY;
    }
    if (!ok) {
        FreeBuffers();
        return noMemory ? -1 : 0;
    }
    m_back = 0;
    BindBuffer(eBACK);
    glViewport(0, 0, m_width, m_height);
    return 1;
}

// Requires the context to be current, as the names belong to it. Names are zeroed after deletion,
// so a second call deletes nothing. The accumulation buffer goes too, because it has the size of
// the pair; Accumulate makes a new one on its next use.
void ZuglOffscreenContext::FreeBuffers()
{
    if (m_accum) {
        m_accum->Destroy();
        delete m_accum;
        m_accum = nullptr;
    }
    if (!m_procs)
        return;
    m_procs->bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_framebuffer[0] || m_framebuffer[1])
        m_procs->deleteFramebuffers(2, m_framebuffer);
    if (m_colour[0] || m_colour[1])
        m_procs->deleteRenderbuffers(2, m_colour);
    if (m_depth[0] || m_depth[1])
        m_procs->deleteRenderbuffers(2, m_depth);
    for (int i = 0; i < 2; ++i)
        m_framebuffer[i] = m_colour[i] = m_depth[i] = 0;
}

// Returns the object to its freshly constructed state and may be called repeatedly: handles,
// counter and pointers are tested or null by then. If a context existed, the calling thread is
// left without a current one, even when another context was current before.
void ZuglOffscreenContext::Destroy()
{
    if (m_context) {
        EGLDisplay display = static_cast<EGLDisplay>(m_display);
        EGLContext context = static_cast<EGLContext>(m_context);
        // Buffers belong to the context, so they are freed while it is current.
        if (m_procs && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
            FreeBuffers();
        // EGL puts off destroying a context while it is current, so it is released first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
    if (m_counted)
        ZuglRendererMemory::RemoveRenderer();
    m_counted = 0;
    // Freed with the context when it could not be made current.
    delete m_accum;
    m_accum = nullptr;
    delete m_procs;
    m_procs = nullptr;
    m_context = nullptr;
    m_display = nullptr;
    m_width = m_height = 0;
    m_max_size = 0;
    m_back = 0;
    // Needed for the case where FreeBuffers was skipped; otherwise stale names would carry over
    // into the next context.
    for (int i = 0; i < 2; ++i)
        m_framebuffer[i] = m_colour[i] = m_depth[i] = 0;
    m_error = "";
    m_out_of_memory = 0;
}

// The back buffer is rebound only when the context actually has to be switched in. If it is
// already current, the binding stays as the caller left it, for instance on the front buffer.
int ZuglOffscreenContext::MakeCurrent()
{
    if (!m_context)
        return 0;
    if (!IsCurrent()) {
        if (!eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                            static_cast<EGLContext>(m_context)))
            return 0;
        BindBuffer(eBACK);
    }
    return 1;
}

void ZuglOffscreenContext::DoneCurrent()
{
    if (m_context && IsCurrent())
        eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// EGL tracks the current context per thread, so this answers for the calling thread only.
int ZuglOffscreenContext::IsCurrent() const
{
    return m_context && eglGetCurrentContext() == static_cast<EGLContext>(m_context);
}

// Frees the old pair before making the new one, so both need not fit in memory at once. An
// unchanged size returns early and keeps the contents.
int ZuglOffscreenContext::Resize(int width, int height)
{
    if (!m_context || width <= 0 || height <= 0 || width > m_max_size || height > m_max_size ||
        !MakeCurrent())
        return 0;
    if (width == m_width && height == m_height)
        return 1;
    int oldWidth = m_width, oldHeight = m_height;
    // Larger buffers are asked for before the driver is given the chance
    // to fault on them.
    const std::uint64_t pixels = (std::uint64_t)width * (std::uint64_t)height,
                        oldPixels = (std::uint64_t)oldWidth * (std::uint64_t)oldHeight;
    // Cleared here so that a shortage from an earlier attempt does not colour the outcome of this
    // one.
    m_out_of_memory = 0;
    // Only growth in area is checked, and only for the difference. From 800 by 600 to 1024 by 768
    // that is 786432 - 480000 = 306432 pixels times the bytes per pixel, plus the drawing reserve;
    // from 1000 by 100 to 100 by 900 the area shrinks and no check is made. The products are
    // 64-bit to avoid overflowing int.
    if (pixels > oldPixels) {
        const std::uint64_t more = (pixels - oldPixels) * ZuglRendererMemory::kFramebufferBytesPerPixel;
        if (!ZuglRendererMemory::Check(more + ZuglRendererMemory::kDrawReserveBytes, more,
                                       "framebuffers of this size", &m_error_text)) {
            m_error = m_error_text.c_str();
            m_out_of_memory = 1;
            // The old buffers have not been touched yet, so this refusal keeps both their size and
            // their contents.
            return 0;
        }
    }
    FreeBuffers();
    m_width = width;
    m_height = height;
    const int made = MakeBuffers();
    if (made > 0)
        return 1;
    m_out_of_memory = made < 0;
    // Keep a usable pair of the old size.
    m_width = oldWidth;
    m_height = oldHeight;
    MakeBuffers();
    return 0;
}

// With m_back at 1, eBACK gives entry 1 and eFRONT entry 0; after a swap the two answers trade
// places. A name held across SwapBuffers or Resize may therefore no longer mean the same buffer.
unsigned ZuglOffscreenContext::GetFramebuffer(Buffer buffer) const
{
    return m_framebuffer[buffer == eBACK ? m_back : 1 - m_back];
}

void ZuglOffscreenContext::BindBuffer(Buffer buffer)
{
    if (!m_procs)
        return;
    m_procs->bindFramebuffer(GL_FRAMEBUFFER, GetFramebuffer(buffer));
    // Draw and read buffer are state of the bound framebuffer object, so they are set after the
    // binding.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// The new back buffer still holds what was drawn before the previous swap, depth and stencil
// included; nothing is cleared or copied. Callers that need a clean start clear it, and those that
// need the same colours in both use CopyBuffer.
void ZuglOffscreenContext::SwapBuffers()
{
    if (!m_procs)
        return;
    m_back = 1 - m_back;
    BindBuffer(eBACK);
}

void ZuglOffscreenContext::CopyBuffer(Buffer from, Buffer to)
{
    if (!m_procs || from == to || !MakeCurrent())
        return;
    GLint drawn = 0;
    // The draw binding is remembered after MakeCurrent, which may itself rebind. At the end it is
    // restored to both the draw and the read target.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    m_procs->bindFramebuffer(GL_READ_FRAMEBUFFER, GetFramebuffer(from));
    m_procs->bindFramebuffer(GL_DRAW_FRAMEBUFFER, GetFramebuffer(to));
    // Source and destination rectangles are equal, so pixels are copied one to one without
    // scaling. Only colour is in the mask; the target keeps its own depth and stencil.
    m_procs->blitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
    m_procs->bindFramebuffer(GL_FRAMEBUFFER, GLuint(drawn));
}

int ZuglOffscreenContext::ReadPixels(Buffer buffer, ZuglImage *image)
{
    if (!image || !m_procs || !MakeCurrent())
        return 0;
    // Sized before any OpenGL state is changed, so a failure here leaves nothing to restore.
    if (!image->SetSize(m_width, m_height))
        return 0;
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    m_procs->bindFramebuffer(GL_READ_FRAMEBUFFER, GetFramebuffer(buffer));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows tightly packed whatever the caller left in the pack state.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    GLint packBuffer = 0;
    // With a pixel pack buffer bound, glReadPixels would take the pointer as an offset into that
    // buffer instead of an address. The read is then skipped, but the code still runs on to
    // restore the state before it returns 0.
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    if (packBuffer == 0)
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image->EditData());
    glPopClientAttrib();
    m_procs->bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(bound));
    if (packBuffer != 0)
        return 0;
    // OpenGL delivers the bottom row first, while the image is promised top down.
    image->FlipRows();
    return 1;
}

int ZuglOffscreenContext::ReadPixelsBGR(Buffer buffer, unsigned char *bits)
{
    if (!bits || !m_procs || !MakeCurrent())
        return 0;
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    GLint packBuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    // Refused before the framebuffer binding or pack state is changed, so this early return has
    // nothing to undo.
    if (packBuffer != 0)
        return 0;
    m_procs->bindFramebuffer(GL_READ_FRAMEBUFFER, GetFramebuffer(buffer));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // OpenGL's own row order is the bitmap's (bottom first); an alignment
    // of 4 pads each row as the bitmap does.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    // For a width of 5, a row is 15 bytes of colour padded to 16, which is what GetBGRRowSize(5)
    // gives; the caller's array has to be laid out with that stride.
    glReadPixels(0, 0, m_width, m_height, GL_BGR, GL_UNSIGNED_BYTE, bits);
    glPopClientAttrib();
    m_procs->bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(bound));
    return 1;
}

// An averaging run of 4 passes could add the back buffer with value 0.25 after each pass and
// finish with a return of value 1. The buffer is made lazily; if Create fails, the object is kept
// and creation is tried again on the next call.
int ZuglOffscreenContext::Accumulate(AccumOp op, Buffer buffer, float value)
{
    if (!m_procs || !MakeCurrent())
        return 0;
    if (!m_accum)
        m_accum = new ZuglAccumBuffer;
    if (!m_accum->IsCreated() && !m_accum->Create(m_width, m_height))
        return 0;
    // The cast relies on AccumOp and ZuglAccumBuffer::Op having matching numbers, so a change to
    // one enumeration has to be made in both.
    return m_accum->Apply(static_cast<ZuglAccumBuffer::Op>(op), GetFramebuffer(buffer), value);
}

// A 0 can mean either that the extension is absent or that the context could not be made current.
int ZuglOffscreenContext::HasExtension(const char *name)
{
    if (!MakeCurrent())
        return 0;
    return ZuglExtensions::HasGLExtension(name);
}

void *ZuglOffscreenContext::GetProcAddress(const char *name) const
{
    return ZuglExtensions::GetProcAddress(name);
}
