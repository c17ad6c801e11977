#pragma once
// ZuglOffscreenContext: an OpenGL context that draws without a window.
//
// A compatibility-profile desktop OpenGL context on EGL's surfaceless platform
// (Mesa), drawing into a pair of framebuffer objects of its own that stand in
// for a window's front and back buffers: each has an RGBA colour buffer and a
// depth and stencil buffer. Drawing goes to the back buffer; SwapBuffers
// exchanges the two and ReadPixels copies either into a ZuglImage. The
// off-screen viewer, the snapshots and every drawing test use it.
//
// The EGL display is shared by every context of the process and is kept
// until the process ends: terminating it would unload the driver under
// contexts made elsewhere (Qt's), and nothing is gained by it at exit.
//
// Component "ZuglOffscreenContext" (it owns the process-wide display).

#include <string>

#include "error/LcUComponent.h"

class ZuglAccumBuffer;
class ZuglImage;

class ZuglOffscreenContext
{
public:
    // Which buffer of the pair a call means.
    enum Buffer
    {
        eBACK = 0,
        eFRONT = 1
    };

    // The reason GetErrorText gives for a size beyond GetMaxSize.
    static constexpr const char *kTooLargeText =
        "the size is larger than the largest framebuffer of this OpenGL";

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
    // Whether the process's display was opened with the driver's own thread
    // asked for (ZuglDriverThread: drawing on a software rasteriser); 0
    // while no display is open.
    static int IsDriverThreadAsked();

    ZuglOffscreenContext();
    // Destroys the context (making no other context current).
    ~ZuglOffscreenContext();
    ZuglOffscreenContext(const ZuglOffscreenContext &) = delete;
    ZuglOffscreenContext &operator=(const ZuglOffscreenContext &) = delete;

    // The operations of glAccum on the stand-in accumulation buffer.
    enum AccumOp
    {
        eACCUM_LOAD = 0,  // accumulation = value × colour of the buffer
        eACCUM_ADD = 1,   // accumulation += value × colour of the buffer
        eACCUM_RETURN = 2 // colour of the buffer = value × accumulation
    };

    // Makes the context with a buffer pair of width × height pixels, sharing
    // display lists and textures with share when it is given, and leaves it
    // current with the back buffer bound for drawing. 1 on success; 0 when no
    // EGL display, no compatibility-profile context or no framebuffer can be
    // made, or when a side is larger than the context's framebuffers can be
    // (GetMaxSize; refused before anything of that size is allocated), with
    // the reason in GetErrorText (also posted as a warning). Before the
    // display is opened and before the context is made, what the driver
    // needs (ZuglRendererMemory) is compared with the memory and address
    // space the process has: short of it, the context is refused with
    // IsOutOfMemory set and a reason that begins "not enough memory", where
    // the driver would otherwise fault.
    int Create(int width, int height, ZuglOffscreenContext *share = nullptr);
    // The same, sharing display lists and textures with a context made
    // elsewhere on EGL (an on-screen window's): shareDisplay and
    // shareContext are its EGLDisplay and EGLContext. The new context is
    // made on that display, which must let a context be current without a
    // surface (EGL_KHR_surfaceless_context).
    int CreateShared(int width, int height, void *shareDisplay, void *shareContext);
    // Releases the buffers and the context; nothing when it was not made.
    void Destroy();
    int IsCreated() const { return m_context != nullptr; }
    // The EGLDisplay and EGLContext, for a context made to share with this
    // one; null before Create.
    void *GetEGLDisplay() const { return m_display; }
    void *GetEGLContext() const { return m_context; }
    const char *GetErrorText() const { return m_error; }
    // 1 when the last Create, CreateShared or Resize failed for want of
    // memory (GetErrorText then begins "not enough memory").
    int IsOutOfMemory() const { return m_out_of_memory; }

    // Makes the context current on the calling thread with the back buffer
    // bound for drawing; 1 on success.
    int MakeCurrent();
    // Leaves the calling thread without a current context (when it is this one).
    void DoneCurrent();
    int IsCurrent() const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Gives both buffers a new size (their contents are lost); makes the
    // context current; 1 on success, 0 for a size of 0 or below, or one
    // OpenGL refuses.
    int Resize(int width, int height);

    // Binds one buffer of the pair for drawing and reading (glDrawBuffer and
    // glReadBuffer then name its colour attachment).
    void BindBuffer(Buffer buffer);
    // Exchanges the front and back buffers and binds the new back buffer.
    void SwapBuffers();
    // Copies the colour of one buffer into the other (both must exist).
    void CopyBuffer(Buffer from, Buffer to);
    // The framebuffer object name of a buffer (0 before Create).
    unsigned GetFramebuffer(Buffer buffer) const;

    // Reads a buffer into image, rows top down; makes the context current
    // first. 1 on success, 0 when the context was not made.
    int ReadPixels(Buffer buffer, ZuglImage *image);
    // Reads a buffer in the layout of a 24-bit device-independent bitmap:
    // blue, green, red bytes, the bottom row first, every row padded to a
    // multiple of 4 bytes. bits holds GetBGRRowSize(width) × height bytes.
    // 1 on success, 0 when the context was not made or bits is null.
    int ReadPixelsBGR(Buffer buffer, unsigned char *bits);
    // Bytes of one such row: width × 3 rounded up to a multiple of 4.
    static int GetBGRRowSize(int width) { return (width * 3 + 3) & ~3; }

    // The largest width or height this context's framebuffers take: the
    // smallest of OpenGL's renderbuffer, texture and viewport limits; 0
    // before Create.
    int GetMaxSize() const { return m_max_size; }

    // Applies op between one buffer of the pair and a floating-point
    // accumulation buffer of the pair's size (made on first use, cleared to
    // 0, freed with the buffers), as glAccum does with a window's
    // accumulation buffer; value is not clamped (a return may scale up),
    // the 8-bit buffers clamp what they store. Makes the context current. 1
    // on success; 0 when the context was not made or has no float
    // framebuffers.
    int Accumulate(AccumOp op, Buffer buffer, float value);
    // The extension test and entry-point look-up against this context (made
    // current first).
    int HasExtension(const char *name);
    void *GetProcAddress(const char *name) const;

private:
    int Fail(const char *reason);
    // Fail with a reason of ZuglRendererMemory's, kept in m_error_text.
    int FailForMemory(const std::string &reason);
    int CreateOn(void *display, int width, int height, void *shareContext);
    // 1 made; 0 refused; -1 refused for want of memory.
    int MakeBuffers();
    void FreeBuffers();

    void *m_display = nullptr;
    void *m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_back = 0; // index of the back buffer in the pair
    unsigned m_framebuffer[2] = {0, 0};
    unsigned m_colour[2] = {0, 0};
    unsigned m_depth[2] = {0, 0};
    int m_max_size = 0;
    const char *m_error = "";
    std::string m_error_text;
    int m_out_of_memory = 0;
    int m_counted = 0; // counted as a renderer (ZuglRendererMemory)
    ZuglAccumBuffer *m_accum = nullptr;

    // Framebuffer entry points, bound when the context is made.
    struct FramebufferProcs;
    FramebufferProcs *m_procs = nullptr;
};
