#pragma once
// LcOmDIBViewer: renders a view of a review into an image in memory instead
// of a window.
//
// It is the extended kernel viewer drawn through the off-screen buffer pair
// that every window-less drawing of the system uses (LcOaOffscreenViewerOf
// over ZuglOffscreenContext): an EGL context with framebuffer objects,
// sharing display lists with a window's context when one is given
// (SetContextWindow). The finished picture is read back as a device-
// independent bitmap: 24-bit blue-green-red pixels, the bottom row first,
// rows padded to 4 bytes (GetBits, described by GetBitmapInfo), or left in
// the front buffer of the pair for the caller (target eTARGET_FRAMEBUFFER).
//
// A view is drawn with the review's background colour at full quality
// (render policy 4: never cut short by time). With several anti-aliasing
// passes every pass shifts the projection by a sub-pixel offset from the
// jitter tables of the OpenGL Programming Guide and is added with weight
// 1 / passes into a floating-point accumulation buffer, whose sum becomes
// the picture. Progress is reported to a progress object after every pass;
// when it declines, the remaining passes are skipped and WasCanceled says
// so. Frames run with the floating-point invalid-operation exception
// masked; the caller's floating-point environment is restored whole.
//
// Sizes are bounded: an image wider or taller than kMaxImageSize, or than
// the OpenGL context's framebuffers can be, is refused by BeginImage with an
// error and nothing of that size is allocated. The pass count is bounded by
// the largest jitter table (kMaxAAPasses).
//
// Lifecycle: constructed → BeginImage → any number of SetView and GLRender →
// EndImage → possibly SetSize and BeginImage again → destroyed. Everything
// runs on one thread, the one that draws.
//
// Component "LcOmDIBViewer": warnings and errors are posted under it.

#include <cfenv>
#include <memory>

#include "context/ZuglJitter.h"
#include "imageformat/LcOpImage.h"
#include "kernelex/LcOpKernelViewerEx.h"
#include "viewer/LcOaOffscreenViewerOf.h"

class LcNvNavBase;
class LcNvNavDriver;
class LcOaViewer;
class LcOmGLWnd;
class LcOmWglExtensions;
class LcOpAnonView;
class LcOpKernelEx;
class LcOpProgress;
class LcOpState;
class LcUComponent;

class LcOmDIBViewer : public LcOaOffscreenViewerOf<LcOpKernelViewerEx>
{
public:
    // Which framebuffer layout is asked for. Every layout here is 8-bit
    // RGBA with a 24-bit depth and 8-bit stencil buffer; the type is kept
    // for callers that choose it.
    enum Type
    {
        eTYPE_RGBA_DEPTH = 0,
        eTYPE_DEPTH = 1,
        eTYPE_ANY = 2
    };
    // Where the finished picture ends: read back into the bitmap, or left
    // in the framebuffer's front buffer (GetOffscreenContext) for a caller
    // that reads it itself.
    enum Target
    {
        eTARGET_DIB = 0,
        eTARGET_FRAMEBUFFER = 1
    };

    // The largest image side; larger images are refused.
    static constexpr int kMaxImageSize = 2048;
    // The largest number of anti-aliasing passes: the largest jitter
    // table. More are clamped to it.
    static constexpr int kMaxAAPasses = ZuglJitter::kMaxSamples;
    // Error ids posted with the component.
    enum ErrorId
    {
        eERR_TOO_LARGE = 1,
        eERR_NO_CONTEXT = 2,
        eERR_NO_MEMORY = 3
    };

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // An image of width × height pixels of the kernel's review (kernel
    // may be null), with the viewpoint and bounds of navigator when one
    // is given.
    LcOmDIBViewer(int width, int height, LcOpKernelEx *kernel, const LcNvNavDriver *navigator);
    ~LcOmDIBViewer() override;

    // Attaches to kernel and takes the point sizes, line width and head-up
    // mode of its speed options; null detaches.
    void SetKernel(LcOpKernelEx *kernel);
    // The window whose context the image's context shares display lists
    // with; null for none. Its context is probed now (LcOmWglExtensions)
    // unless the settings switch "Use WGL Extensions" in "OpenGL" is off;
    // takes effect at the next BeginImage.
    void SetContextWindow(LcOmGLWnd *window);
    LcOmGLWnd *GetContextWindow() const { return m_context_window; }
    // An EGL context that is not a window's (another off-screen viewer's)
    // for the image's context to share display lists and textures with,
    // used when no window is given; both null for none. Allows the
    // framebuffer target as a window's context does.
    void SetShareContext(void *display, void *context);
    // The probe of the window's context; null without a window or while
    // sharing is switched off.
    const LcOmWglExtensions *GetWglExtensions() const { return m_extensions.get(); }
    // 1 when the target is taken. The framebuffer target needs a context
    // that shares with a window's, so without a probed window that allows
    // it the target is refused and kept.
    int SetTarget(Target target);
    Target GetTarget() const { return m_target; }
    void SetType(Type type) { m_type = type; }
    Type GetType() const { return m_type; }
    // The size of the next image (BeginImage makes it).
    void SetSize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Passes below 1 become 1, above kMaxAAPasses become kMaxAAPasses.
    void SetNumAAPasses(int passes);
    int GetNumAAPasses() const { return m_passes; }
    int GetCurrentPass() const { return m_pass; }

    // Makes the context, its buffers and (target eTARGET_DIB) the bitmap for
    // the current size; 1 on success. 0 when the size is not positive or
    // is too large (error eERR_TOO_LARGE, nothing allocated), when no
    // context can be made (eERR_NO_CONTEXT) or when the bitmap cannot be had
    // (eERR_NO_MEMORY). GetErrorText says why.
    int BeginImage();
    // Ends the image and frees the bitmap; always 1.
    int EndImage();
    // Ends the viewer on the context and frees the context.
    void EndRender();
    int IsImageBegun() const { return m_image_begun; }
    const char *GetErrorText() const { return m_error; }

    // The view to draw: a navigator's viewpoint and bounds; the state's own
    // viewer's; a view seen as the state's viewer sees it; a view seen as
    // source sees it (source's current viewpoint and clip planes when
    // view is null). The background colour is the state's.
    void SetView(const LcNvNavBase *navigator);
    void SetView(LcOpState *state);
    void SetView(LcOpState *state, const LcOpAnonView *view);
    void SetView(LcOpState *state, const LcOaViewer *source, const LcOpAnonView *view);
    // No partition: the next picture shows the background only.
    void ClearView();

    // Draws the view in every pass; progress may be null.
    void GLRender(LcOpProgress *progress);
    void RenderFromView(LcOpState *state, const LcOpAnonView *view, LcOpProgress *progress);
    void RenderFromView(LcOpState *state, const LcOaViewer *source, const LcOpAnonView *view,
                        LcOpProgress *progress);
    // Bracket a drawing of the caller's own into the image (a shadow map
    // drawn through the viewer's Render): between them StartFrame makes the
    // image's context current, and PostRender releases it.
    void PreRender(LcOpProgress *progress);
    void PostRender();
    int WasCanceled() const { return m_cancelled; }
    // For a picture a window's program draws while it answers the user (an
    // overview bar's): its frames end as soon as input waits, rather than
    // when the picture is whole, and they never wait for geometry still on
    // its way from a server: they draw what is here, and the picture is not
    // whole (IsPictureWhole 0) until a later one finds the rest. Nothing
    // holds up the window's input or its repaints. WasInterrupted says the
    // last GLRender ended for input: its picture may lack what had not been
    // drawn yet.
    void SetYieldToInput(int yield);
    int WasInterrupted() const { return m_interrupted; }
    // The passes the last GLRender drew; 0 when it could draw none (no
    // image begun, the review's model being updated), and the bitmap then
    // holds no new picture.
    int GetPassesDrawn() const { return m_passes_drawn; }
    // 1 when the last GLRender drew every pass and no pass's frame was cut
    // short before the whole model was drawn (a pending interaction, the
    // triangle limit) or left out geometry still on its way; a picture
    // that is not whole is to be drawn again.
    int IsPictureWhole() const { return m_picture_whole; }

    // The bitmap: its header (height, width, format 3), the image, and its
    // first pixel byte (the bottom row); null before an image is begun with
    // target eTARGET_DIB.
    const LcOpImageHeader *GetBitmapInfo() const;
    const LcOpImage *GetBitmap() const;
    unsigned char *GetBits();
    // The background colour taken at SetView.
    void GetBackgroundColor(double *r, double *g, double *b) const;

    // The window services of the viewer record.
    void GetWindowSize(int *w, int *h) const override;
    int IsUserEventPending() override;
    void RequestDelayedRedraw(unsigned) override {}
    void RequestRedraw(unsigned) override {}
    int StartFrame() override;
    void EndFrame() override;
    // The image is single-buffered: every pass is drawn into the back
    // buffer of the pair, and only the finished picture reaches the front.
    void SwapBuffers() override {}
    void CopyBackToFront() override {}
    void CopyFrontToBack() override {}
    void ConfigureRenderTraversal(LcOcPrioritizedTraversal *traversal) override;
    void ConfigureNavigator(LcNvNavDriver *) override {}
    void SetupFrameBuffer(double r, double g, double b) override;
    void GLRender(int measure) override;
    // An off-screen picture never writes its view back to the review.
    int ActiveViewer() const override { return 0; }

    // The sub-pixel offset of pass (from 0) of passes, in pixels; (0, 0) for
    // one pass or more than kMaxAAPasses (ZuglJitter's tables).
    static void GetJitter(int passes, int pass, double *x, double *y);

protected:
    void SelectDrawBuffer(int front) override;

private:
    void Fail(int id, const char *format, int a, int b, int c);
    // Why the context could not be made.
    const char *CreateErrorText() const;
    // Tells the progress how far the render has come; a refusal cancels.
    void ReportProgress(double fraction);
    void RestoreFloatingPoint();

    int m_width;
    int m_height;
    double m_background[3] = {0.0, 0.0, 0.0};
    int m_passes = 1;
    int m_pass = 0;
    Type m_type = eTYPE_RGBA_DEPTH;
    Target m_target = eTARGET_DIB;
    LcOmGLWnd *m_context_window = nullptr;
    std::unique_ptr<LcOmWglExtensions> m_extensions;
    void *m_share_display = nullptr;
    void *m_share_context = nullptr;
    LcOpImage m_bitmap;
    int m_image_begun = 0;
    LcOpProgress *m_progress = nullptr;
    int m_cancelled = 0;
    int m_yield_to_input = 0;
    int m_interrupted = 0;
    int m_passes_drawn = 0;
    int m_picture_whole = 0;
    // The caller's floating-point environment while a render runs.
    std::fenv_t m_saved_fenv;
    int m_fenv_saved = 0;
    // GLRender(progress) is running; a frame of the current pass started.
    int m_rendering = 0;
    int m_frame_started = 0;
    // Between PreRender and PostRender called from outside GLRender.
    int m_outside_render = 0;
    char m_error[160] = "";
};
