/*
 * Runs one OpenGL view window: registry settings shape a navigation window and its context, and
 * window messages become redraw bits, paints and navigation input. PrePaintCheck sorts a paint
 * region into repair or redraw, and OnPaint then repairs, postpones or draws with GLRender. While
 * a frame is drawn, IsUserEventPending says when to break off, and the redraw bits left over mark
 * the picture as unfinished. Viewers share the application's active flag and a note of which of
 * them still has a picture to finish, so that one can give way to another.
 */
#include "viewer/LcOmViewer.h"

#include <GL/gl.h>
#include <time.h>

#include <QGuiApplication>
#include <QOpenGLContext>

#include <cmath>
#include <cstring>

#include "driver/LcNvNavigator.h"
#include "driver/LcOmGraphicsDriver.h"
#include "driver/LcOmViewerOpenGLInfo.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "partition/LcOaPartition.h"
#include "plugin/LcOpInputPlugin.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "tool/LcOpKernelTool.h"
#include "viewer/LcOaCustomRender.h"
#include "window/LcOmUpdateRegion.h"
#include "window/LcOmVirtualKey.h"
#include "window/LcOmWindow.h"

namespace
{

LcUComponent s_component;

// User copy first, older versions searched, the default written back.
constexpr LcUSysRegistry::Mode kReadMode = 11;
// The deepest near-clip setting; deeper ones give its offset.
constexpr int kDeepestNearClip = 20;
// Redraw bits whose set decides whether a frame is a pure continuation.
constexpr unsigned kFrameBits = LcOaViewer::eREDRAW_WINDOW | LcOaViewer::eREDRAW_VIEWER |
                                LcOaViewer::eREDRAW_CONTINUE | LcOaViewer::eREDRAW_RESIZED;
// Keys that act on the walk settings while no tool is selected.
constexpr unsigned kKeyCrouch = 32; // space
constexpr unsigned kKeyToggleCrouch = 67;
constexpr unsigned kKeyCollision = 68;
constexpr unsigned kKeyGravity = 71;
constexpr unsigned kKeyCameraMode = 84;

// The monotonic clock at the resolution of the system tick: the rules it
// times are in hundreds of milliseconds, and the user-event test that reads
// it runs inside every traversal.
std::int64_t MonotonicTicks(void *)
{
    // Folded into whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

LcOmViewer::TickClock s_tick_clock = MonotonicTicks;
void *s_tick_data = nullptr;

// True when CONTINUE is the only one of the four frame bits that is set; bits outside kFrameBits
// are masked off and do not change the answer.
int IsPureContinuation(unsigned bits)
{
    return (bits & kFrameBits) == LcOaViewer::eREDRAW_CONTINUE;
}

const char *Text(const LcUString &text)
{
    return text.GetString() ? text.GetString() : "";
}

} // namespace

// Shared by all viewers: while it is 0, viewers with inactive detail off postpone continuations
// and break off their frames.
int LcOmViewer::s_active_app = 1;
int LcOmViewer::s_deferred_count = 0;
// The viewer whose last frame ended as a pure continuation, or null. It is only compared with, not
// owned.
LcOmViewer *LcOmViewer::s_pending_viewer = nullptr;

// The navigation window works on the base class's navigator and gets this viewer as its navigation
// input. The context is made later, in OnCreate.
LcOmViewer::LcOmViewer(LcOmWindow *window, unsigned timerId)
    : LcOmWin32KernelViewerEx(window, nullptr),
      m_nav_wnd(GetNavigator(), 0, timerId, 1, 1, static_cast<LcOpNavInput *>(this))
{
    std::fegetenv(&m_saved_fenv);
    LcUError::Log("LcOmViewer::LcOmViewer\n");
    SetPickLastRendered(0);
    SetTargetFrameTime(kTargetFrameTime);
    if (LcNvNavigator *navigator = GetNavigator()) {
        navigator->RegisterDrivers(LcOmVirtualKey::eVK_UP, LcOmVirtualKey::eVK_DOWN, LcOmVirtualKey::eVK_LEFT,
                                   LcOmVirtualKey::eVK_RIGHT);
        navigator->SetDefaultParadigm(LcNvViewPoint::Paradigm(kDefaultParadigm));
        navigator->SetDefaultWorldUpParadigm(LcNvViewPoint::Paradigm(kDefaultWorldUpParadigm));
        navigator->SetDefaultRenderStyle(LcNvViewPoint::RenderStyle(kDefaultRenderStyle));
        // Setting the mask also stops a running animation.
        navigator->SetDriverAnimationEnabled(~(1u << kNoAnimationParadigm));
        navigator->KillAnimation();
    }
}

LcOmViewer::~LcOmViewer()
{
    LcUError::Log("LcOmViewer::~LcOmViewer\n");
    // Otherwise the other viewers would go on giving way to a viewer that no longer exists, until
    // kMaxDeferrals is reached.
    if (s_pending_viewer == this)
        s_pending_viewer = nullptr;
}

// Answers 1 only for the first start, which alone also starts the navigation window component;
// Terminate mirrors this.
int LcOmViewer::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmViewer", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOmNavWnd::Initialise();
    return 1;
}

int LcOmViewer::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOmNavWnd::Terminate();
    return 1;
}

int LcOmViewer::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmViewer::GetComponent()
{
    return &s_component;
}

void LcOmViewer::SetTickClock(TickClock clock, void *data)
{
    s_tick_clock = clock ? clock : MonotonicTicks;
    s_tick_data = clock ? data : nullptr;
}

std::int64_t LcOmViewer::GetTickCount()
{
    return s_tick_clock(s_tick_data);
}

int LcOmViewer::PreCreateWindow(LcOmWindow *window)
{
    LcUError::Log("LcOmViewer::PreCreateWindow\n");
    return LcOmGLWnd::PreCreateWindow(window);
}

// Turns a stored exponent into a distance: 3 gives 0.001, 20 and more give 1e-20. Zero and
// negative settings pass unchanged, so -1 survives as the automatic mark that ResolveAutoNearClip
// looks for.
double LcOmViewer::NearClipOffsetFromSetting(int n)
{
    if (n <= 0)
        return n;
    if (n >= kDeepestNearClip)
        return 1e-20;
    return std::pow(0.1, n);
}

double LcOmViewer::ResolveAutoNearClip(double offset, int depthBits)
{
    // The exact comparison holds although the offset went through a float, because -1 has an exact
    // float value.
    if (offset != -1.0)
        return offset;
    return depthBits > 16 ? kAutoNearClipDeep : kAutoNearClipShallow;
}

// Vertex arrays are left out only for the two vendors tested here when they offer a single texture
// unit; with 2 units, or for another or a null vendor, they are on. Each output switch is written
// only for its own vendor, so otherwise the caller's value stays.
unsigned LcOmViewer::ComputeFeatures(const char *vendor, int textureUnits, int *inactiveDetail,
                                     int *forceClear)
{
    unsigned features = 0;
    const int ati = vendor && std::strncmp(vendor, "ATI", 3) == 0;
    const int s3 = vendor && std::strcmp(vendor, "S3") == 0;
    if (textureUnits > 1 || (!ati && !s3))
        features |= kFeatureVertexArrays;
    if (ati)
        *inactiveDetail = 0;
    if (s3)
        *forceClear = 1;
    return features;
}

// A negative value, which is also what a missing entry reads as, gives defaultValue; 0 gives 0,
// and a larger value such as 7 gives 1.
int LcOmViewer::ReadSwitch(const char *name, int defaultValue)
{
    const int v = LcUSysRegistry::GetInt32(kSection, name, -1, kReadMode);
    if (v < 0)
        return defaultValue;
    return v > 0 ? 1 : 0;
}

// The order matters: settings, window and context, driver facts, feature bits, viewer record, and
// last the clip offsets, which depend on the depth the context really got. Answers 0 when no
// context can be made or made current.
int LcOmViewer::OnCreate()
{
    LcUError::Log("LcOmViewer::OnCreate\n");
    SetTransparencyMode(TranspMode(LcUSysRegistry::GetInt32(kSection, "Transparency Mode", 2, kReadMode)));
    const int pixelFormat = LcUSysRegistry::GetInt32(kSection, "Pixel Format", 0, kReadMode);
    const int acceleration = LcUSysRegistry::GetInt32(kSection, "Acceleration", 1, kReadMode);
    const int color = LcUSysRegistry::GetInt32(kSection, "Color", 5, kReadMode);
    const int depth = LcUSysRegistry::GetInt32(kSection, "Depth", 6, kReadMode);
    m_disabled_detail = ReadSwitch("Disabled Detail", 0);
    m_move_detail = ReadSwitch("Move Detail", 0);
    m_inactive_detail = ReadSwitch("Inactive Detail", 1);
    m_force_clear = ReadSwitch("Force Clear", 0);
    SetCopyDetail(ReadSwitch("Copy Detail", 0));
    SetNearClipOffset(float(
        NearClipOffsetFromSetting(LcUSysRegistry::GetInt32(kSection, "Near Clip Offset", -1, kReadMode))));
    SetTextureNearClipOffset(float(NearClipOffsetFromSetting(
        LcUSysRegistry::GetInt32(kSection, "Texture Near Clip Offset", -1, kReadMode))));

    LcOmWindow *window = GetHWnd();
    int created = 0;
    if (window) {
        LcOmGraphicsDriverBracket driverTest;
        if (pixelFormat > 0)
            created = m_nav_wnd.OnCreateFromFormat(window, pixelFormat, 1);
        else
            created = m_nav_wnd.OnCreate(window, acceleration, color, depth, 2);
        // The second attempt uses the same 1, 5 and 6 that serve as defaults above, so stored
        // settings that cannot be met do not by themselves stop the creation.
        if (!created)
            created = m_nav_wnd.OnCreate(window, 1, 5, 6, 2);
    }
    if (!created) {
        LcUError::Log("eLOG: LcOmViewer, Failed to create window with pixel format %d\n", pixelFormat);
        return 0;
    }

    LcOmViewerOpenGLInfo info;
    GetOpenGLInfo(&info);
    LcUError::Log("LcOmViewer, Pixel Format %d, Color %d bits, Depth %d bits\n", info.m_pixel_format,
                  info.m_color_bits, info.m_depth_bits);
    LcUError::Log("LcOmViewer, OpenGL Vendor(%s), Renderer(%s), version(%s)\n", Text(info.m_vendor),
                  Text(info.m_renderer), Text(info.m_version));
    if (*Text(info.m_driver_description))
        LcUError::Log("LcOmViewer, Graphics Driver: %s\n", Text(info.m_driver_description));
    if (*Text(info.m_driver_file))
        LcUError::Log("LcOmViewer, OpenGL Driver Version: %s (%s)\n",
                      *Text(info.m_driver_version) ? Text(info.m_driver_version) : "Unknown",
                      Text(info.m_driver_file));
    LcUError::Log("LcOmViewer, OpenGL Extentions: %s\n", Text(info.m_extensions));

    // Must follow the ReadSwitch calls: for some vendors it overwrites the inactive-detail and
    // force-clear values read there.
    unsigned features =
        ComputeFeatures(Text(info.m_vendor), info.m_max_texture_units, &m_inactive_detail, &m_force_clear);
    // A stored value other than -1 replaces the whole computed set, so 0 switches every feature
    // off; the switches ComputeFeatures may have changed stay changed.
    const int forced = LcUSysRegistry::GetInt32(kSection, "Features", -1, kReadMode);
    if (forced != -1)
        features = unsigned(forced);
    // The viewer record starts with the new context current.
    if (!m_nav_wnd.StartFrame()) {
        LcUError::Log("eLOG: LcOmViewer, Failed to create window with pixel format %d\n", pixelFormat);
        m_nav_wnd.OnDestroy();
        return 0;
    }
    LcOaViewer::OnCreate(unsigned(m_nav_wnd.GetPixelFormat()), features);
    m_nav_wnd.EndFrame();

    SetNearClipOffset(float(ResolveAutoNearClip(GetNearClipOffset(), m_nav_wnd.GetDepthBits())));
    const double texture = GetTextureNearClipOffset();
    if (texture == -1.0)
        SetTextureNearClipOffset(float(ResolveAutoNearClip(texture, m_nav_wnd.GetDepthBits())));

    // Starting values for the comparisons in OnPaint; without them the first paint could take
    // itself for a move or a change of the disabled state.
    m_window_rect = GetWindowRect();
    m_disabled = IsWindowDisabled(1);
    LcUError::Log("eLOG: LcOmViewer, Disabled Detail(%d), Move Detail(%d), Inactive Detail(%d), Copy "
                  "Detail(%d)\n",
                  m_disabled_detail, m_move_detail, m_inactive_detail, GetCopyDetail());
    LcUError::Log("eLOG: LcOmViewer, Force Clear(%d), Local Viewer(%d), Vertex Array(%d)\n", m_force_clear,
                  (features & kFeatureLocalViewer) ? 1 : 0, (features & kFeatureVertexArrays) ? 1 : 0);
    return 1;
}

// The viewer record ends with the context current, before the navigation window is destroyed.
// Without a usable context that step is skipped, and the window is destroyed all the same.
void LcOmViewer::OnDestroy()
{
    m_picture_drawn = 0;
    m_repair_pending = 0;
    if (m_nav_wnd.GetRC() && m_nav_wnd.StartFrame()) {
        LcOaViewer::OnDestroy();
        m_nav_wnd.EndFrame();
    }
    m_nav_wnd.OnDestroy();
}

int LcOmViewer::IsUsingHardwareAccel(int &best)
{
    return LcOmGraphicsDriver::IsUsingHardwareAccel(&m_nav_wnd, best);
}

void LcOmViewer::GetOpenGLInfo(LcOmViewerOpenGLInfo *info)
{
    LcOmGraphicsDriver::GetOpenGLInfo(&m_nav_wnd, info);
}

void LcOmViewer::SetGraphicsDriverTest(int on)
{
    LcOmGraphicsDriver::SetGraphicsDriverTest(on);
}

int LcOmViewer::HasGraphicsDriverTestFailed()
{
    return LcOmGraphicsDriver::HasGraphicsDriverTestFailed();
}

int LcOmViewer::GetFileVersionInfoA(const unsigned short *file, LcUStringBuffer *out)
{
    return LcOmGraphicsDriver::GetFileVersionInfoA(file, out);
}

int LcOmViewer::IsWindowDisabled(int chain) const
{
    if (m_window_disabled)
        return 1;
    if (!chain)
        return 0;
    // A modal window of ours other than the viewer's disables it, as a
    // modal dialog disables its owner.
    const QWindow *modal = QGuiApplication::instance() ? QGuiApplication::modalWindow() : nullptr;
    if (!modal)
        return 0;
    // A modal window that is the viewer's own or one of its ancestors contains the viewer and does
    // not disable it.
    for (const QWindow *w = GetHWnd(); w; w = w->parent())
        if (w == modal)
            return 0;
    return 1;
}

// Screen coordinates, so moving a parent window changes the result too; OnPaint detects moves by
// comparing it between paints. Null without a window.
QRect LcOmViewer::GetWindowRect() const
{
    const LcOmWindow *window = GetHWnd();
    if (!window)
        return QRect();
    return QRect(window->ClientToScreen(QPoint(0, 0)), window->size());
}

void LcOmViewer::PrePaintCheck(const LcOmUpdateRegion &region)
{
    long w = 0, h = 0;
    m_nav_wnd.GetSize(&w, &h);
    const QRect client(0, 0, int(w), int(h));
    m_paint_region = region.GetRegion();
    // An undamaged region equal to the marker comes from a redraw request, whose bits are already
    // set. Adding eREDRAW_WINDOW here would keep a continuation from counting as one in OnPaint.
    if (!region.IsDamaged() && !region.IsEmpty() &&
        region.GetRegion() == QRegion(LcOmGLWnd::GetRedrawMarker(w, h))) {
        m_paint_region = QRegion(client);
        return;
    }
    // Damage over a picture the window has drawn is repaired from that
    // picture by the paint, without drawing it anew (RepairPicture).
    if (region.IsDamaged() && m_picture_drawn) {
        m_repair_pending = 1;
        m_paint_region = QRegion(client);
        return;
    }
    // Damage without a stored picture, or a region other than the marker, needs a frame. With
    // eREDRAW_VIEWER pending, the paint region grows from the given part to the whole client area.
    AddRedrawBits(eREDRAW_WINDOW);
    if (GetRedrawBits() & eREDRAW_VIEWER)
        m_paint_region = QRegion(client);
}

// Leaves the redraw bits alone when the repair works; where it cannot finish the job itself it
// adds a bit, and OnPaint goes on to draw a frame.
void LcOmViewer::RepairPicture()
{
    // With an overlay the back buffer holds the picture without it, and the
    // overlay redraw puts both on the window.
    if (IsOverlayMode()) {
        AddRedrawBits(eREDRAW_OVERLAY);
        return;
    }
    if (!StartFrame()) {
        AddRedrawBits(eREDRAW_WINDOW);
        return;
    }
    // A picture a module shows in place of the viewer's frames (a render
    // kept in the window) is not in the viewer's buffers: the module puts
    // it back, as it does when a frame is asked for.
    if (LcOaCustomRender *custom = GetCustomRender()) {
        custom->SetViewer(this);
        const int repaired = custom->RepairPicture();
        custom->SetViewer(nullptr);
        if (repaired) {
            EndFrame();
            return;
        }
    }
    // The drawing layer keeps the front buffer apart from the window's
    // pixels, so a covered part of the window loses nothing of it: passing
    // it through the back buffer puts it on the window again.
    m_nav_wnd.CopyFrontToBack();
    m_nav_wnd.CopyBackToFront();
    EndFrame();
}

int LcOmViewer::PrePaint()
{
    return m_nav_wnd.PrePaint();
}

// Each way out calls EndPainting first, and a postponed picture asks for a delayed redraw so that
// it is not forgotten.
void LcOmViewer::OnPaint(int measure)
{
    const QRect previousRect = m_window_rect;
    m_window_rect = GetWindowRect();
    const int previousDisabled = m_disabled;
    m_disabled = IsWindowDisabled(1);

    // With chain 0 only the viewer's own flag stops painting outright; an open modal window can
    // merely hold back continuations further down.
    if (IsWindowDisabled(0)) {
        EndPainting();
        return;
    }
    // An earlier paint found the window moving. Drawing resumes once two paints in a row find it
    // in the same place: x going from 100 to 120 waits, 120 followed by 120 draws.
    if (m_moving) {
        if (m_window_rect != previousRect) {
            EndPainting();
            RequestDelayedRedraw(eREDRAW_WINDOW);
            return;
        }
        m_moving = 0;
    }

    if (m_repair_pending) {
        m_repair_pending = 0;
        // A frame that draws the whole window anyway repairs it as well.
        if (!(GetRedrawBits() & (eREDRAW_WINDOW | eREDRAW_VIEWER | eREDRAW_RESIZED)))
            RepairPicture();
        if (GetRedrawBits() == 0) {
            EndPainting();
            return;
        }
    }

    LcOaPartition *partition = GetPartition();
    // Only the refinement of an up-to-date picture may wait; a partition that needs an update, or
    // another frame bit, goes straight to the draw.
    if (partition && !partition->IsUpdateNeeded() && IsPureContinuation(GetRedrawBits())) {
        if ((!m_inactive_detail && !s_active_app) || (!m_disabled_detail && m_disabled != previousDisabled)) {
            // The old state is put back so that the next paint sees the same change and waits
            // again: with 0 before and 1 now, refinement stays on hold until the state is 0 again.
            m_disabled = previousDisabled;
            EndPainting();
            RequestDelayedRedraw(eREDRAW_CONTINUE);
            return;
        }
        // First sign of a move during refinement: m_moving makes the following paints wait, and
        // eREDRAW_WINDOW makes the eventual frame more than a continuation.
        if (!m_move_detail && m_window_rect != previousRect) {
            m_moving = 1;
            EndPainting();
            RequestDelayedRedraw(eREDRAW_WINDOW);
            return;
        }
        // Gives way to another viewer with a picture to finish. The count is shared and goes back
        // to 0 with each drawn frame, so after kMaxDeferrals postponements in a row this viewer
        // draws anyway.
        if (!ActiveViewer() && s_deferred_count < kMaxDeferrals && s_pending_viewer &&
            s_pending_viewer != this) {
            EndPainting();
            RequestDelayedRedraw(eREDRAW_CONTINUE);
            ++s_deferred_count;
            return;
        }
    }

    // Taken before drawing, because IsUserEventPending measures the time limit from here.
    m_last_paint_time = GetTickCount();
    GLRender(measure);
    s_deferred_count = 0;
    // A frame with only refinement left makes this viewer the one others give way to; any other
    // outcome clears the note, even if it named another viewer.
    s_pending_viewer = IsPureContinuation(GetRedrawBits()) ? this : nullptr;
    m_picture_drawn = m_nav_wnd.GetRC() != nullptr;
    EndPainting();
}

// Non-zero asks the running frame to break off: for a disabled window or inactive application, for
// waiting input, or for the time limit, checked in that order.
int LcOmViewer::IsUserEventPending()
{
    if (IsWindowDisabled(1) || (!m_inactive_detail && !s_active_app))
        return 1;
    if (IsInputWaiting())
        return 1;
    // The time limit counts only once a fragment has been drawn, so slow frames cannot follow each
    // other without any progress.
    if (GetFragmentsRendered() < 1)
        return 0;
    const std::int64_t now = GetTickCount();
    if (now - m_last_paint_time > kMaxFrameMs) {
        m_last_paint_time = now;
        return 1;
    }
    return 0;
}

int LcOmViewer::IsInputWaiting()
{
    if (LcOmWindow::IsUserEventPending())
        return 1;
    for (int i = 0, n = LcOpDB::GetNumInputPlugins(); i < n; ++i)
        if (LcOpInputPlugin *plugin = LcOpDB::GetInputPlugin(i))
            if (plugin->HasEventPending())
                return 1;
    return 0;
}

// The bits are recorded before the window is told, so that the paint finds them. With the driving
// bit the navigation window is only marked dirty and gets no redraw request.
void LcOmViewer::RequestRedraw(unsigned bits)
{
    AddRedrawBits(bits);
    if (bits & eREDRAW_DRIVING)
        m_nav_wnd.SetDirty(1);
    else
        m_nav_wnd.RequestRedraw();
}

void LcOmViewer::RequestDelayedRedraw(unsigned bits)
{
    AddRedrawBits(bits);
    if (bits & eREDRAW_DRIVING)
        m_nav_wnd.SetDirty(1);
    else
        m_nav_wnd.RequestDelayedRedraw();
}

// Counts nested frames: the outer start takes the depth from 0 to 1 and saves the floating-point
// environment, an inner one goes to 2 and saves nothing. Each start that answers 1 needs one
// EndFrame; one that answers 0 has already undone its count.
int LcOmViewer::StartFrame()
{
    // A frame started inside another (a pick while drawing) keeps the
    // environment the outer frame saved.
    if (m_frame_depth++ == 0) {
        std::fegetenv(&m_saved_fenv);
        // A frame meets degenerate geometry now and then: an invalid
        // operation gives a NaN there, never a trap. The other exceptions
        // stay as the caller set them.
        fedisableexcept(FE_INVALID);
    }
    if (!m_nav_wnd.StartFrame()) {
        if (--m_frame_depth == 0) {
            std::feclearexcept(FE_ALL_EXCEPT);
            std::fesetenv(&m_saved_fenv);
        }
        return 0;
    }
    return 1;
}

void LcOmViewer::EndFrame()
{
    m_nav_wnd.EndFrame();
    // Going from 2 to 1 restores nothing, from 1 to 0 the caller's environment returns. A surplus
    // call leaves the depth at 0.
    if (m_frame_depth > 0 && --m_frame_depth == 0) {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetenv(&m_saved_fenv);
    }
}

void LcOmViewer::SwapBuffers()
{
    m_nav_wnd.SwapBuffers();
}

void LcOmViewer::CopyBackToFront()
{
    m_nav_wnd.CopyBackToFront();
}

void LcOmViewer::CopyFrontToBack()
{
    m_nav_wnd.CopyFrontToBack();
}

void LcOmViewer::ReleaseGLContext()
{
    // Context and surface are kept together because ClaimGLContext needs both. With no context
    // current both become null, and the claim does nothing.
    m_released_context = QOpenGLContext::currentContext();
    m_released_surface = m_released_context ? m_released_context->surface() : nullptr;
    if (m_released_context)
        m_released_context->doneCurrent();
}

void LcOmViewer::ClaimGLContext()
{
    if (m_released_context && m_released_surface)
        m_released_context->makeCurrent(m_released_surface);
}

void LcOmViewer::GetWindowSize(int *w, int *h) const
{
    long width = 0, height = 0;
    m_nav_wnd.GetSize(&width, &height);
    *w = int(width);
    *h = int(height);
}

// With force clear on, both matrices are left replaced and the depth test enabled, so a caller
// must load its own matrices afterwards.
void LcOmViewer::SetupFrameBuffer(double r, double g, double b)
{
    LcOmWin32KernelViewerEx::SetupFrameBuffer(r, g, b);
    if (!m_force_clear)
        return;
    // Some drivers keep stale tiles until something is drawn after a
    // clear: one invisible point.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // With colour writes masked and the depth test off, the point changes neither the colour nor
    // the depth buffer.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void LcOmViewer::OnSize(unsigned type, int cx, int cy)
{
    LcOmWin32KernelViewerEx::OnSize(type, cx, cy);
    // The buffers of another size hold no picture yet.
    m_picture_drawn = 0;
    m_repair_pending = 0;
    AddRedrawBits(eREDRAW_RESIZED);
    ForceNextFrameInteractive();
    m_nav_wnd.OnSize(type, cx, cy, 0);
    // 800 by 600 gives about 1.33; a height of 0 gives 1.0 instead of a division by zero.
    if (LcNvNavigator *navigator = GetNavigator())
        navigator->SetExternalAspectRatio(cy > 0 ? double(cx) / double(cy) : 1.0);
}

int LcOmViewer::OnQueryNewPalette()
{
    return m_nav_wnd.OnQueryNewPalette();
}

void LcOmViewer::OnPaletteChanged(LcOmWindow *changer)
{
    m_nav_wnd.OnPaletteChanged(changer);
}

void LcOmViewer::OnLButtonDown(unsigned flags, int x, int y)
{
    m_nav_wnd.OnLButtonDown(flags, x, y);
}

void LcOmViewer::OnMButtonDown(unsigned flags, int x, int y)
{
    m_nav_wnd.OnMButtonDown(flags, x, y);
}

void LcOmViewer::OnLButtonUp(unsigned flags, int x, int y)
{
    m_nav_wnd.OnLButtonUp(flags, x, y);
}

void LcOmViewer::OnMButtonUp(unsigned flags, int x, int y)
{
    m_nav_wnd.OnMButtonUp(flags, x, y);
}

void LcOmViewer::OnMouseMove(unsigned flags, int x, int y)
{
    m_nav_wnd.OnMouseMove(flags, x, y);
}

void LcOmViewer::OnMouseWheel(unsigned flags, short delta, int x, int y)
{
    m_nav_wnd.OnMouseWheel(flags, delta, x, y);
}

void LcOmViewer::OnTimer(unsigned id)
{
    m_nav_wnd.OnTimer(id);
}

void LcOmViewer::OnKeyDown(unsigned vk, unsigned repeat, unsigned flags)
{
    if (!WalkKey(vk, 1))
        m_nav_wnd.OnKeyDown(vk, repeat, flags);
}

void LcOmViewer::OnKeyUp(unsigned vk, unsigned repeat, unsigned flags)
{
    if (!WalkKey(vk, 0))
        m_nav_wnd.OnKeyUp(vk, repeat, flags);
}

// Answers 1 when the key is taken, even if the paradigm allows no change, which keeps it from the
// navigation window. Answers 0 for other keys and while a tool is selected.
int LcOmViewer::WalkKey(unsigned vk, int down)
{
    if (vk != kKeyCrouch && vk != kKeyToggleCrouch && vk != kKeyCollision && vk != kKeyGravity &&
        vk != kKeyCameraMode)
        return 0;
    LcOpKernelTool *kernel = LcOpKernelToolViewer::GetKernel();
    if (kernel && kernel->GetTool() != 0)
        return 0;
    LcNvNavigator *navigator = GetNavigator();
    if (!navigator)
        return 1;
    const LcNvViewPoint::Paradigm paradigm = navigator->GetParadigm();
    const int collisionAllowed = LcNvViewPoint::IsParadigmCollisionDetectionAllowed(paradigm);
    const int gravityAllowed = LcNvViewPoint::IsParadigmGravityAllowed(paradigm);
    LcNvViewPoint *vp = navigator->BeginEditing();
    // Changes are made on a copy and written back only if there were any; EndEditing closes the
    // edit either way.
    LcNvViewer walk = vp->GetViewer();
    int changed = 0;
    if (vk == kKeyCrouch) {
        // Holding the key crouches, releasing it ends that. A repeated key-down finds auto-crouch
        // already on, so the comparison fails and nothing is written.
        if (collisionAllowed && walk.IsCollisionDetection() && walk.IsAutoCrouch() == !down) {
            walk.SetAutoCrouch(down);
            changed = 1;
        }
    } else if (!down) {
        // The remaining keys act on release, so the repeated key-downs of a held key do not switch
        // back and forth.
        if (vk == kKeyToggleCrouch && collisionAllowed) {
            walk.SetAutoCrouch(!walk.IsAutoCrouch());
            walk.SetCollisionDetection(1);
            changed = 1;
        } else if (vk == kKeyCollision && collisionAllowed) {
            walk.SetCollisionDetection(!walk.IsCollisionDetection());
            changed = 1;
        } else if (vk == kKeyGravity && gravityAllowed) {
            walk.SetGravity(!walk.IsGravity());
            walk.SetCollisionDetection(1);
            changed = 1;
        } else if (vk == kKeyCameraMode) {
            // Not tied to what the paradigm allows; a mode other than third person switches to
            // third person.
            walk.SetCameraMode(walk.GetCameraMode() == LcNvViewer::eTHIRD_PERSON ? LcNvViewer::eFIRST_PERSON
                                                                                 : LcNvViewer::eTHIRD_PERSON);
            changed = 1;
        }
    }
    if (changed)
        vp->SetViewer(walk);
    navigator->EndEditing(0);
    return 1;
}
