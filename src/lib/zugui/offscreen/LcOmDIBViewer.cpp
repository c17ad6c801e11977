// LcOmDIBViewer: off-screen pictures of a review, with anti-aliasing passes
// accumulated in a floating-point buffer and read back as a bitmap.
#include "offscreen/LcOmDIBViewer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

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
#include "registry/LcUSysRegistry.h"
#include "scene/LcOpSceneSet.h"
#include "standard/LcOpBackgroundElement.h"
#include "state/LcOpState.h"
#include "viewer/LcOmViewer.h"
#include "views/LcOpAnonView.h"
#include "window/LcOmGLWnd.h"

namespace
{

LcUComponent s_component;

// The settings this viewer reads, mode 11: the user's section first, then
// older versions'.
constexpr LcUSysRegistry::Mode kSettingsMode = 11;
constexpr const char *kOpenGLSection = "OpenGL";
// The OpenGL features the viewer record is started with: vertex arrays.
constexpr unsigned kFeatures = 2;

// Sub-pixel offsets, in pixels, for 2, 3, 4, 8, 15, 24 and 66 samples: the
// jitter tables of the OpenGL Programming Guide, each spread about the
// pixel's centre within half a pixel.
struct Jitter
{
    float x, y;
};
constexpr Jitter kJitter2[] = {{0.246490f, 0.249999f}, {-0.246490f, -0.249999f}};
constexpr Jitter kJitter3[] = {{-0.373411f, -0.250550f}, {0.256263f, 0.368119f}, {0.117148f, -0.117570f}};
constexpr Jitter kJitter4[] = {
    {-0.208147f, 0.353730f}, {0.203849f, -0.353780f}, {-0.292626f, -0.149945f}, {0.296924f, 0.149994f}};
constexpr Jitter kJitter8[] = {{-0.334818f, 0.435331f},  {0.286438f, -0.393495f}, {0.459462f, 0.141540f},
                               {-0.414498f, -0.192829f}, {-0.183790f, 0.082102f}, {-0.079263f, -0.317383f},
                               {0.102254f, 0.299133f},   {0.164216f, -0.054399f}};
constexpr Jitter kJitter15[] = {{0.285561f, 0.188437f},   {0.360176f, -0.065688f},  {-0.111751f, 0.275019f},
                                {-0.055918f, -0.215197f}, {-0.080231f, -0.470965f}, {0.138721f, 0.409168f},
                                {0.384120f, 0.458500f},   {-0.454968f, 0.134088f},  {0.179271f, -0.331196f},
                                {-0.307049f, -0.364927f}, {0.105354f, -0.010099f},  {-0.154180f, 0.021794f},
                                {-0.370135f, -0.116425f}, {0.451636f, -0.300013f},  {-0.370610f, 0.387504f}};
constexpr Jitter kJitter24[] = {
    {0.030245f, 0.136384f},   {0.018865f, -0.348867f},  {-0.350114f, -0.472309f}, {0.222181f, 0.149524f},
    {-0.393670f, -0.266873f}, {0.404568f, 0.230436f},   {0.098381f, 0.465337f},   {0.462671f, 0.442116f},
    {0.400373f, -0.212720f},  {-0.409988f, 0.263345f},  {-0.115878f, -0.001981f}, {0.348425f, -0.009237f},
    {-0.464016f, 0.066467f},  {-0.138674f, -0.468006f}, {0.144932f, -0.022780f},  {-0.250195f, 0.150161f},
    {-0.181400f, -0.264219f}, {0.196097f, -0.234139f},  {-0.311082f, -0.078815f}, {0.268379f, 0.366778f},
    {-0.040601f, 0.327109f},  {-0.234392f, 0.354659f},  {-0.003102f, -0.154402f}, {0.297997f, -0.417965f}};
constexpr Jitter kJitter66[] = {
    {0.266377f, -0.218171f},  {-0.170919f, -0.429368f}, {0.047356f, -0.387135f},  {-0.430063f, 0.363413f},
    {-0.221638f, -0.313768f}, {0.124758f, -0.197109f},  {-0.400021f, 0.482195f},  {0.247882f, 0.152010f},
    {-0.286709f, -0.470214f}, {-0.426790f, 0.004977f},  {-0.361249f, -0.104549f}, {-0.040643f, 0.123453f},
    {-0.189296f, 0.438963f},  {-0.453521f, -0.299889f}, {0.408216f, -0.457699f},  {0.328973f, -0.101914f},
    {-0.055540f, -0.477952f}, {0.194421f, 0.453510f},   {0.404051f, 0.224974f},   {0.310136f, 0.419700f},
    {-0.021743f, 0.403898f},  {-0.466210f, 0.248839f},  {0.341369f, 0.081490f},   {0.124156f, -0.016859f},
    {-0.461321f, -0.176661f}, {0.013210f, 0.234401f},   {0.174258f, -0.311854f},  {0.294061f, 0.263364f},
    {-0.114836f, 0.328189f},  {0.041206f, -0.106205f},  {0.079227f, 0.345021f},   {-0.109319f, -0.242380f},
    {0.425005f, -0.332397f},  {0.009146f, 0.015098f},   {-0.339084f, -0.355707f}, {-0.224596f, -0.189548f},
    {0.083475f, 0.117028f},   {0.295962f, -0.334699f},  {0.452998f, 0.025397f},   {0.206511f, -0.104668f},
    {0.447544f, -0.096004f},  {-0.108006f, -0.002471f}, {-0.380810f, 0.130036f},  {-0.242440f, 0.186934f},
    {-0.200363f, 0.070863f},  {-0.344844f, -0.230814f}, {0.408660f, 0.345826f},   {-0.233016f, 0.305203f},
    {0.158475f, -0.430762f},  {0.486972f, 0.139163f},   {-0.301610f, 0.009319f},  {0.282245f, -0.458671f},
    {0.482046f, 0.443890f},   {-0.121527f, 0.210223f},  {-0.477606f, -0.424878f}, {-0.083941f, -0.121440f},
    {-0.345773f, 0.253779f},  {0.234646f, 0.034549f},   {0.394102f, -0.210901f},  {-0.312571f, 0.397656f},
    {0.200906f, 0.333293f},   {0.018703f, -0.261792f},  {-0.209349f, -0.065383f}, {0.076248f, 0.478538f},
    {-0.073036f, -0.355064f}, {0.145087f, 0.221726f}};
static_assert(sizeof(kJitter66) / sizeof(kJitter66[0]) == LcOmDIBViewer::kMaxAAPasses);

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
        if (LcOaHud *hud = EditHud())
            hud->SetDisplayMode(static_cast<LcOaHud::DisplayMode>(speed.m_heads_up_mode));
    }
}

void LcOmDIBViewer::SetContextWindow(LcOmGLWnd *window)
{
    m_context_window = window;
    m_extensions.reset();
    if (window && UseSharedContexts())
        m_extensions = std::make_unique<LcOmWglExtensions>(window);
}

int LcOmDIBViewer::SetTarget(Target target)
{
    if (target != eTARGET_DIB && !(m_extensions && m_extensions->CanShare()))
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
    if (m_extensions && m_extensions->CanShare()) {
        shareDisplay = m_extensions->GetDisplay();
        shareContext = m_extensions->GetContext();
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

void LcOmDIBViewer::PreRender(LcOpProgress *progress)
{
    m_cancelled = 0;
    m_progress = progress;
}

void LcOmDIBViewer::PostRender()
{
    m_progress = nullptr;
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
    PreRender(progress);
    if (!m_image_begun || m_rendering) {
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
    for (int pass = 0; pass < m_passes && !m_cancelled; ++pass) {
        m_pass = pass;
        m_frame_started = 0;
        LcOpKernelViewerEx::GLRender(0);
        // A pass that could not start a frame (the partition is being
        // updated, the context was lost) ends the picture with the passes
        // drawn so far.
        if (!m_frame_started)
            break;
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
    if (!m_rendering || !m_image_begun)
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
    traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_INTERRUPT);
}

void LcOmDIBViewer::SetupFrameBuffer(double, double, double)
{
    LcOpKernelViewerEx::SetupFrameBuffer(m_background[0], m_background[1], m_background[2]);
}

void LcOmDIBViewer::SetupView()
{
    LcOpKernelViewerEx::SetupView();
    double jx = 0.0, jy = 0.0;
    GetJitter(m_passes, m_pass, &jx, &jy);
    if (jx == 0.0 && jy == 0.0)
        return;
    // A shift of (jx, jy) pixels is (2 jx / width, 2 jy / height) in clip
    // space, applied after the projection.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslated(2.0 * jx / m_width, 2.0 * jy / m_height, 0.0);
    glMultMatrixd(projection);
    glMatrixMode(GLenum(mode));
}

void LcOmDIBViewer::GetJitter(int passes, int pass, double *x, double *y)
{
    *x = *y = 0.0;
    if (passes < 2 || pass < 0 || pass >= passes || passes > kMaxAAPasses)
        return;
    const Jitter *table = nullptr;
    if (passes == 2)
        table = kJitter2;
    else if (passes == 3)
        table = kJitter3;
    else if (passes == 4)
        table = kJitter4;
    else if (passes <= 8)
        table = kJitter8;
    else if (passes <= 15)
        table = kJitter15;
    else if (passes <= 24)
        table = kJitter24;
    else
        table = kJitter66;
    *x = table[pass].x;
    *y = table[pass].y;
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
