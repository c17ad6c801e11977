// LcOmDIBViewer: off-screen pictures of a review, with anti-aliasing passes
// accumulated in a floating-point buffer and read back as a bitmap.
#include "offscreen/LcOmDIBViewer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "context/ZuglJitter.h"
#include "context/ZuglOffscreenContext.h"
#include "driver/LcNvNavDriver.h"
#include "driver/LcNvNavigator.h"
#include "driver/LcOmGraphicsDriver.h"
#include "error/LcUError.h"
#include "hud/LcOaHud.h"
#include "kernel/LcOmWin32Kernel.h"
#include "kernelex/LcOpKernelEx.h"
#include "offscreen/LcOmWglExtensions.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpProgress.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOpSceneSet.h"
#include "standard/LcOpBackgroundElement.h"
#include "state/LcOpState.h"
#include "viewer/LcOaGLContext.h"
#include "viewer/LcOmViewer.h"
#include "views/LcOpAnonView.h"
#include "window/LcOmGLWnd.h"
#include "window/LcOmWindow.h"

namespace
{

LcUComponent s_component;

// The settings this viewer reads, mode 11: the user's section first, then
// older versions'.
constexpr LcUSysRegistry::Mode kSettingsMode = 11;
constexpr const char *kOpenGLSection = "OpenGL";
// The OpenGL features the viewer record is started with: vertex arrays.
constexpr unsigned kFeatures = 2;


// "Use WGL Extensions" in "OpenGL": absent or negative means on.
int UseSharedContexts()
{
    const int value = LcUSysRegistry::GetInt32(kOpenGLSection, "Use WGL Extensions", -1, kSettingsMode);
    return value < 0 ? 1 : value != 0;
}

} // namespace

int LcOmDIBViewer::Initialise()
{
    if (s_component.Initialise("LcOmDIBViewer", nullptr)) {
        LcUError::Initialise();
        LcUSysRegistry::Initialise();
        ZuglOffscreenContext::Initialise();
    }
    return s_component.IsInitialised();
}

int LcOmDIBViewer::Terminate()
{
    if (s_component.Terminate()) {
        ZuglOffscreenContext::Terminate();
        LcUSysRegistry::Terminate();
        LcUError::Terminate();
    }
    return s_component.IsInitialised();
}

int LcOmDIBViewer::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmDIBViewer::GetComponent()
{
    return &s_component;
}

LcOmDIBViewer::LcOmDIBViewer(int width, int height, LcOpKernelEx *kernel, const LcNvNavDriver *navigator)
    : m_width(width), m_height(height)
{
    LcUError::Log("LcOmDIBViewer::LcOmDIBViewer (%d, %d)\n", width, height);
    SetAutoRedraw(0);
    SetKernel(kernel);
    // The image's context shares display lists with the window of the
    // kernel's own viewer, when it has one on screen.
    if (kernel) {
        std::vector<LcOaViewer *> viewers;
        kernel->GetViewers(&viewers);
        for (LcOaViewer *viewer : viewers)
            if (auto *window = dynamic_cast<LcOmViewer *>(viewer)) {
                SetContextWindow(&window->EditNavWnd());
                break;
            }
    }
    GetNavigator()->SetAutoClipping(1);
    if (navigator)
        SetView(navigator);
    const int mode =
        LcUSysRegistry::GetInt32(kOpenGLSection, "Transparency Mode", eTRANSP_SORTED, kSettingsMode);
    SetTransparencyMode(mode >= eTRANSP_NONE && mode <= eTRANSP_SORTED ? static_cast<TranspMode>(mode)
                                                                       : eTRANSP_SORTED);
}

LcOmDIBViewer::~LcOmDIBViewer()
{
    LcUError::Log("LcOmDIBViewer::~LcOmDIBViewer\n");
    EndImage();
    Detach();
}

void LcOmDIBViewer::Fail(int id, const char *format, int a, int b, int c)
{
    std::snprintf(m_error, sizeof m_error, format, a, b, c);
    LcUError::Post(LcUError::eWARNING, &s_component, id, nullptr, "LcOmDIBViewer: %s", m_error);
}

void LcOmDIBViewer::SetKernel(LcOpKernelEx *kernel)
{
    if (!kernel) {
        Detach();
        return;
    }
    Attach(kernel);
    // A desktop kernel's viewers draw points and lines as its speed options
    // say; another kernel's keep the defaults.
    if (auto *desktop = dynamic_cast<LcOmWin32Kernel *>(kernel)) {
        const LcOmSpeedProps &speed = desktop->GetOmGlobalProps().m_speed;
        SetPointSize(float(speed.m_point_size));
        SetSnapPointSize(float(speed.m_snap_point_size));
        SetLineWidth(float(speed.m_line_size));
        const int mode = speed.m_heads_up_mode;
        if (LcOaHud *hud = EditHud())
            hud->SetDisplayMode(mode == LcOaHud::eAXES || mode == LcOaHud::eCOMPASS
                                    ? static_cast<LcOaHud::DisplayMode>(mode)
                                    : LcOaHud::eNONE);
    }
}

void LcOmDIBViewer::SetContextWindow(LcOmGLWnd *window)
{
    m_context_window = window;
    m_extensions.reset();
    if (window && UseSharedContexts())
        m_extensions = std::make_unique<LcOmWglExtensions>(window);
}

void LcOmDIBViewer::SetShareContext(void *display, void *context)
{
    m_share_display = context ? display : nullptr;
    m_share_context = context;
}

int LcOmDIBViewer::SetTarget(Target target)
{
    if (target != eTARGET_DIB && !(m_extensions && m_extensions->CanShare()) && !m_share_context)
        return 0;
    m_target = target;
    return 1;
}

void LcOmDIBViewer::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void LcOmDIBViewer::SetNumAAPasses(int passes)
{
    m_passes = std::clamp(passes, 1, kMaxAAPasses);
}

int LcOmDIBViewer::BeginImage()
{
    LcUError::Log("LcOmDIBViewer::LcOmDIBViewer (%d, %d)\n", m_width, m_height);
    EndImage();
    m_error[0] = 0;
    if (m_width <= 0 || m_height <= 0) {
        Fail(eERR_TOO_LARGE, "an image of %dx%d pixels has no pixels", m_width, m_height, 0);
        return 0;
    }
    // Refused before anything is allocated: the bitmap alone would be
    // 12 MB at the limit, and a context's framebuffers and float
    // accumulation buffer several times that.
    if (m_width > kMaxImageSize || m_height > kMaxImageSize) {
        Fail(eERR_TOO_LARGE, "an image of %dx%d pixels is larger than the largest image (%d pixels a side)",
             m_width, m_height, kMaxImageSize);
        return 0;
    }

    // A context sharing display lists with the window's when there is one
    // and the settings allow it; otherwise (unless the picture is to stay
    // in the shared framebuffer) one of its own.
    void *shareDisplay = nullptr;
    void *shareContext = nullptr;
    // The window may have made its context anew since it was probed (and
    // the new one may have the old one's address): probe it again.
    if (m_extensions && m_context_window)
        m_extensions = std::make_unique<LcOmWglExtensions>(m_context_window);
    if (m_extensions && m_extensions->CanShare()) {
        shareDisplay = m_extensions->GetDisplay();
        shareContext = m_extensions->GetContext();
    } else if (m_share_context) {
        shareDisplay = m_share_display;
        shareContext = m_share_context;
    }
    int made = 0;
    {
        LcOmGraphicsDriverBracket bracket;
        if (shareContext) {
            made = CreateSharing(m_width, m_height, shareDisplay, shareContext, kFeatures);
            if (!made)
                LcUError::Post(LcUError::eWARNING, &s_component,
                               "LcOmDIBViewer: no context sharing with the window's: %s", CreateErrorText());
        }
        if (!made && m_target == eTARGET_DIB)
            made = CreateSharing(m_width, m_height, nullptr, nullptr, kFeatures);
    }
    if (!made) {
        std::snprintf(m_error, sizeof m_error, "no OpenGL context for an image of %dx%d pixels: %s", m_width,
                      m_height,
                      m_target == eTARGET_DIB ? CreateErrorText()
                                              : "the framebuffer target needs a window's context to share");
        // A size beyond the context's framebuffers is the caller's to fix.
        const int id = m_target == eTARGET_DIB && CreateErrorText() == ZuglOffscreenContext::kTooLargeText
                           ? eERR_TOO_LARGE
                           : eERR_NO_CONTEXT;
        LcUError::Post(LcUError::eWARNING, &s_component, id, nullptr, "LcOmDIBViewer: %s", m_error);
        LcUError::Log("LcOmDIBViewer::BeginImage Can't create pbuffer\n");
        return 0;
    }
    if (m_target == eTARGET_DIB) {
        LcUError::Log("LcOmDIBViewer::CreateDIB (%d, %d)\n", m_width, m_height);
        if (!m_bitmap.CreateImage(
                LcOpImageHeader(unsigned(m_height), unsigned(m_width), LcOpImageHeader::eRGB))) {
            Fail(eERR_NO_MEMORY, "no memory for a bitmap of %dx%d pixels", m_width, m_height, 0);
            EndImage();
            return 0;
        }
    }
    // The context was left current by its making; frames claim it anew.
    GetOffscreenContext()->DoneCurrent();
    m_image_begun = 1;
    return 1;
}

const char *LcOmDIBViewer::CreateErrorText() const
{
    const char *text = LcOaOffscreenViewerOf<LcOpKernelViewerEx>::GetErrorText();
    return text && *text ? text : "unknown reason";
}

int LcOmDIBViewer::EndImage()
{
    LcUError::Log("LcOmDIBViewer::EndImage\n");
    EndRender();
    m_bitmap.Clear();
    return 1;
}

void LcOmDIBViewer::EndRender()
{
    LcUError::Log("LcOmDIBViewer::EndRender\n");
    // Destroy ends the viewer record on the context (OnDestroy) first.
    Destroy();
    m_image_begun = 0;
}

void LcOmDIBViewer::SetView(const LcNvNavBase *navigator)
{
    if (!navigator)
        return;
    LcNvNavigator *own = GetNavigator();
    own->SetBoundingBox(navigator->GetBoundingBox());
    own->SetViewPoint(navigator->GetViewPoint());
    SetAspectMapping(eASPECT_KEEP_WIDTH);
}

void LcOmDIBViewer::SetView(LcOpState *state)
{
    SetView(state, state ? state->GetViewer() : nullptr, nullptr);
}

void LcOmDIBViewer::SetView(LcOpState *state, const LcOpAnonView *view)
{
    SetView(state, state ? state->GetViewer() : nullptr, view);
}

void LcOmDIBViewer::SetView(LcOpState *state, const LcOaViewer *source, const LcOpAnonView *view)
{
    LcOpAnonView current;
    if (!view) {
        if (!source)
            return;
        *current.EditViewPoint() = source->GetNavigator()->GetViewPoint();
        *current.EditClipPlanes() = source->GetClipPlaneSet();
        view = &current;
    }
    if (state && state->GetSceneSet())
        if (const LcOpBackgroundElement *background = state->GetSceneSet()->GetBackgroundElement()) {
            const LcLVec3f &color = background->GetColor();
            for (int i = 0; i < 3; ++i)
                m_background[i] = color[i];
        }
    LcNvNavigator *navigator = GetNavigator();
    // The viewer holds a reference to the partition it draws; the review
    // keeps owning it.
    if (source) {
        SetPartition(source->GetPartition());
        const LcNvNavigator *from = source->GetNavigator();
        navigator->SetBoundingBox(from->GetBoundingBox());
        navigator->SetMinFarDistance(from->GetMinFarDistance());
        navigator->SetMaxNearDistance(from->GetMaxNearDistance());
        SetHighlightAppearance(source->GetHighlightAppearance());
        SetHeadlightIntensity(source->GetHeadlightIntensity());
        SetHeadlightAmbient(source->GetHeadlightAmbient());
        const AspectMapping mapping = source->GetAspectMapping();
        SetAspectMapping(mapping == eASPECT_FOLLOW_WINDOW ? eASPECT_KEEP_WIDTH : mapping);
        SetCustomRender(source->GetCustomRender());
        for (unsigned i = 1; i < kNumIndexedAppearances; ++i)
            SetIndexedAppearance(i, source->GetIndexedAppearance(i));
    } else {
        const LcOaPartition *partition = state ? state->GetPartition() : nullptr;
        SetPartition(const_cast<LcOaPartition *>(partition));
        LcLBox3f box;
        box.MakeEmpty();
        if (partition)
            box = partition->GetBoundingBox();
        navigator->SetBoundingBox(box);
        for (unsigned i = 1; i < kNumIndexedAppearances; ++i)
            SetIndexedAppearance(i, nullptr);
    }
    navigator->SetViewPoint(view->GetViewPoint());
    if (const LcOaClipPlane *plane = view->GetClipPlanes().Get(0))
        SetClipPlane(0, *plane);
}

void LcOmDIBViewer::ClearView()
{
    SetPartition(nullptr);
}

void LcOmDIBViewer::SetYieldToInput(int yield)
{
    m_yield_to_input = yield ? 1 : 0;
    GetRenderingContext()->SetGeometryWait(!m_yield_to_input);
}

void LcOmDIBViewer::PreRender(LcOpProgress *progress)
{
    m_cancelled = 0;
    m_interrupted = 0;
    m_progress = progress;
    m_outside_render = !m_rendering;
}

void LcOmDIBViewer::PostRender()
{
    m_progress = nullptr;
    if (m_outside_render && m_frame_started && m_image_begun)
        GetOffscreenContext()->DoneCurrent();
    if (m_outside_render)
        m_frame_started = 0;
    m_outside_render = 0;
}

void LcOmDIBViewer::RenderFromView(LcOpState *state, const LcOpAnonView *view, LcOpProgress *progress)
{
    SetView(state, view);
    GLRender(progress);
}

void LcOmDIBViewer::RenderFromView(LcOpState *state, const LcOaViewer *source, const LcOpAnonView *view,
                                   LcOpProgress *progress)
{
    SetView(state, source, view);
    GLRender(progress);
}

void LcOmDIBViewer::GLRender(LcOpProgress *progress)
{
    LcUError::Log("LcOmDIBViewer::GLRender\n");
    // A render asked for from inside a pass (a redraw of the kernel's
    // viewers) is part of the one under way.
    if (m_rendering)
        return;
    PreRender(progress);
    m_passes_drawn = 0;
    m_picture_whole = 0;
    if (!m_image_begun) {
        PostRender();
        return;
    }
    m_rendering = 1;
    // The caller's floating-point environment is saved whole and the
    // invalid-operation trap masked for the render (degenerate views divide
    // zero by zero); the end restores it, pending flags included.
    std::fegetenv(&m_saved_fenv);
    m_fenv_saved = 1;
    fedisableexcept(FE_INVALID);
    ZuglOffscreenContext *gl = GetOffscreenContext();
    const float weight = 1.0f / float(m_passes);
    int drawn = 0;
    int cutShort = 0;
    for (int pass = 0; pass < m_passes && !m_cancelled; ++pass) {
        m_pass = pass;
        m_frame_started = 0;
        double jx = 0.0, jy = 0.0;
        ZuglJitter::Get(m_passes, pass, &jx, &jy);
        SetJitter(jx, jy);
        LcOpKernelViewerEx::GLRender(0);
        // A pass that could not start a frame (the partition is being
        // updated, the context was lost) ends the picture with the passes
        // drawn so far.
        if (!m_frame_started)
            break;
        // A frame the traversal ended early, or that left out geometry
        // still on its way, drew part of the model only.
        const LcOcPrioritizedTraversal *traversal = GetRenderTraversal();
        if (GetPartition() && (traversal->IsFrameClipped() || traversal->IsFrameDropped() ||
                               GetRenderingContext()->GetFragmentsSkipped() > 0))
            cutShort = 1;
        if (m_passes > 1 &&
            !gl->Accumulate(drawn == 0 ? ZuglOffscreenContext::eACCUM_LOAD : ZuglOffscreenContext::eACCUM_ADD,
                            ZuglOffscreenContext::eBACK, weight)) {
            LcUError::Post(LcUError::eWARNING, &s_component, "LcOmDIBViewer: %s",
                           "the passes cannot be accumulated: the picture has one pass");
            m_passes = 1;
            drawn = 1;
            break;
        }
        ++drawn;
        ReportProgress(double(pass + 1) / double(m_passes));
    }
    if (drawn > 0 && gl->IsCurrent()) {
        // The passes drawn make the whole picture: a cancelled render is
        // scaled up to full brightness.
        if (m_passes > 1)
            gl->Accumulate(ZuglOffscreenContext::eACCUM_RETURN, ZuglOffscreenContext::eFRONT,
                           float(m_passes) / float(drawn));
        else
            gl->CopyBuffer(ZuglOffscreenContext::eBACK, ZuglOffscreenContext::eFRONT);
        if (m_target == eTARGET_DIB && m_bitmap.GetPixels())
            gl->ReadPixelsBGR(ZuglOffscreenContext::eFRONT, m_bitmap.GetPixels());
    }
    m_passes_drawn = drawn;
    m_picture_whole = drawn > 0 && drawn == m_passes && !m_cancelled && !cutShort;
    SetJitter(0.0, 0.0);
    gl->DoneCurrent();
    RestoreFloatingPoint();
    m_rendering = 0;
    PostRender();
}

void LcOmDIBViewer::GLRender(int measure)
{
    // A frame asked for from outside (a redraw of the kernel's viewers) is
    // a whole picture of its own.
    if (!m_rendering) {
        GLRender(static_cast<LcOpProgress *>(nullptr));
        return;
    }
    LcOpKernelViewerEx::GLRender(measure);
}

void LcOmDIBViewer::ReportProgress(double fraction)
{
    if (!m_progress || m_cancelled)
        return;
    if (!m_progress->Progress(std::min(fraction, 1.0)))
        m_cancelled = 1;
}

int LcOmDIBViewer::IsUserEventPending()
{
    if (m_yield_to_input && LcOmWindow::IsUserEventPending()) {
        m_interrupted = 1;
        return 1;
    }
    if (!m_progress)
        return 0;
    if (m_cancelled)
        return 1;
    ReportProgress((m_pass + GetRenderProgress()) / m_passes);
    return m_cancelled;
}

void LcOmDIBViewer::GetWindowSize(int *w, int *h) const
{
    *w = m_width;
    *h = m_height;
}

int LcOmDIBViewer::StartFrame()
{
    if (!(m_rendering || m_outside_render) || !m_image_begun)
        return 0;
    ZuglOffscreenContext *gl = GetOffscreenContext();
    if (!gl->MakeCurrent())
        return 0;
    gl->BindBuffer(ZuglOffscreenContext::eBACK);
    m_frame_started = 1;
    return 1;
}

void LcOmDIBViewer::EndFrame()
{
    // The context stays current until the last pass is accumulated.
}

void LcOmDIBViewer::RestoreFloatingPoint()
{
    if (!m_fenv_saved)
        return;
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&m_saved_fenv);
    m_fenv_saved = 0;
}

void LcOmDIBViewer::SelectDrawBuffer(int)
{
    GetOffscreenContext()->BindBuffer(ZuglOffscreenContext::eBACK);
}

void LcOmDIBViewer::ConfigureRenderTraversal(LcOcPrioritizedTraversal *traversal)
{
    LcOpKernelViewerEx::ConfigureRenderTraversal(traversal);
    // Yielding frames are cut short by the user's input (and only by it,
    // the frame being no interactive one); the others by the progress's
    // cancel only.
    traversal->SetPolicy(m_yield_to_input ? LcOcRenderTraversal::ePOLICY_ADAPTIVE
                                          : LcOcRenderTraversal::ePOLICY_INTERRUPT);
}

void LcOmDIBViewer::SetupFrameBuffer(double, double, double)
{
    LcOpKernelViewerEx::SetupFrameBuffer(m_background[0], m_background[1], m_background[2]);
}

void LcOmDIBViewer::GetJitter(int passes, int pass, double *x, double *y)
{
    ZuglJitter::Get(passes, pass, x, y);
}

const LcOpImageHeader *LcOmDIBViewer::GetBitmapInfo() const
{
    return m_bitmap.GetPixels() ? &m_bitmap.GetHeader() : nullptr;
}

const LcOpImage *LcOmDIBViewer::GetBitmap() const
{
    return m_bitmap.GetPixels() ? &m_bitmap : nullptr;
}

unsigned char *LcOmDIBViewer::GetBits()
{
    return m_bitmap.GetPixels();
}

void LcOmDIBViewer::GetBackgroundColor(double *r, double *g, double *b) const
{
    *r = m_background[0];
    *g = m_background[1];
    *b = m_background[2];
}
