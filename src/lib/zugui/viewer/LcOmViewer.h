// LcOmViewer: the interactive kernel viewer of a desktop window. It draws
// the review of a desktop kernel through an OpenGL navigation window
// (LcOmNavWnd) that it owns and binds to the host's window, and answers the
// messages the host forwards: paint, timers, size, mouse, wheel and keys.
//
// Creation reads the graphics settings (section "OpenGL"), chooses a pixel
// format and falls back on the plain one, describes the driver and sets the
// rendering features from its vendor. A paint goes through the paint check
// and the deferral rules, which let several viewers and the user share the
// processor while a picture develops over several frames: a continuation
// frame (the rest of a frame the time budget cut) waits while the
// application is inactive or disabled, while the window moves, and - at
// most kMaxDeferrals times in a row - while another viewer's picture is
// developing and this one is not the kernel's active viewer.
//
// Frames run with the floating-point invalid-operation exception masked;
// the caller's whole floating-point environment is restored after each
// frame. The tick clock that times paints can be replaced (SetTickClock),
// so the timed rules are tested exactly.
//
// The host derives its own viewer and implements SetStatusBarText. Host
// order: construct, PreCreateWindow, OnCreate once the window exists; per
// paint PrePaintCheck, PrePaint and, when it answers 1, OnPaint; OnDestroy;
// delete. Everything runs on the user-interface thread; the deferral count
// and the viewer that left a continuation pending are shared by every
// viewer of the process.
#pragma once

#include <QRect>
#include <QRegion>

#include <cfenv>
#include <cstdint>

#include "kernel/LcOmWin32KernelViewerEx.h"
#include "nav/LcOmNavWnd.h"

class LcOmUpdateRegion;
class LcOmViewerOpenGLInfo;
class LcUStringBuffer;
class LcOmWindow;
class LcUComponent;
class QOpenGLContext;
class QSurface;

class LcOmViewer : public LcOmWin32KernelViewerEx
{
public:
    // Continuation paints a non-active viewer defers in a row at most.
    static constexpr int kMaxDeferrals = 32;
    // A frame that has drawn something is told to stop after this long.
    static constexpr std::int64_t kMaxFrameMs = 1000;
    // The frame time the viewer starts with: a sixth of a second.
    static constexpr double kTargetFrameTime = 1.0 / 6.0;
    // Navigator settings: default paradigm, world-up paradigm and render
    // style; driver animation for every paradigm but kNoAnimationParadigm.
    static constexpr int kDefaultParadigm = 2;
    static constexpr int kDefaultWorldUpParadigm = 3;
    static constexpr int kDefaultRenderStyle = 2;
    static constexpr int kNoAnimationParadigm = 11;
    // Near-clip offsets chosen for an automatic setting, by depth buffer.
    static constexpr double kAutoNearClipDeep = 1e-7;
    static constexpr double kAutoNearClipShallow = 1e-5;
    // Rendering feature bits.
    static constexpr unsigned kFeatureLocalViewer = 1;
    static constexpr unsigned kFeatureVertexArrays = 2;
    // The settings section of the graphics settings.
    static constexpr const char *kSection = "OpenGL";

    // Milliseconds on a monotonic scale.
    typedef std::int64_t (*TickClock)(void *data);

    // window: the host's window (may be none: the viewer then draws
    // nothing); timerId: the base timer id of the navigation window.
    LcOmViewer(LcOmWindow *window, unsigned timerId);
    ~LcOmViewer() override;

    // Component "LcOmViewer": starts the navigation window.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Logs and prepares the window about to be made; 1.
    static int PreCreateWindow(LcOmWindow *window);
    // 1 when the window has an OpenGL format and context, else 0.
    int OnCreate();
    void OnDestroy();

    // The paint check, before painting: region is what the window asks to
    // have redrawn. The redraw marker alone widens the paint to the whole
    // client area. Damage reported by the window system over a picture the
    // viewer has drawn at the window's size asks the paint to repair it from
    // that picture (IsRepairPending), so that a window that was covered and
    // uncovered does not start its picture over. Any other region (damage
    // before a picture, or none) adds redraw bit 1 and widens the paint
    // only when a full-quality frame (bit 2) is wanted. GetPaintRegion
    // answers the region the paint covers.
    void PrePaintCheck(const LcOmUpdateRegion &region);
    const QRegion &GetPaintRegion() const { return m_paint_region; }
    int IsRepairPending() const { return m_repair_pending; }
    // A frame has been drawn since the window got its size.
    int HasPictureDrawn() const { return m_picture_drawn; }
    // The navigation window's PrePaint: 0 when the window is not shown.
    int PrePaint();
    // Repairs the picture when the paint check asked for it; then draws
    // what the redraw bits ask for unless the deferral rules defer the
    // paint; ends painting.
    void OnPaint(int measure);

    // Messages the host forwards (client positions, top-left origin).
    void OnLButtonDown(unsigned flags, int x, int y);
    void OnMButtonDown(unsigned flags, int x, int y);
    void OnLButtonUp(unsigned flags, int x, int y);
    void OnMButtonUp(unsigned flags, int x, int y);
    void OnMouseMove(unsigned flags, int x, int y);
    void OnMouseWheel(unsigned flags, short delta, int x, int y);
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags);
    void OnKeyUp(unsigned vk, unsigned repeat, unsigned flags);
    void OnTimer(unsigned id);
    void OnSize(unsigned type, int cx, int cy) override;
    int OnQueryNewPalette();
    void OnPaletteChanged(LcOmWindow *changer);

    // The driver report and the graphics-driver test (LcOmGraphicsDriver).
    int IsUsingHardwareAccel(int &best);
    void GetOpenGLInfo(LcOmViewerOpenGLInfo *info);
    static void SetGraphicsDriverTest(int on);
    static int HasGraphicsDriverTestFailed();
    static int GetFileVersionInfoA(const unsigned short *file, LcUStringBuffer *out);

    const LcOmNavWnd &GetNavWnd() const { return m_nav_wnd; }
    LcOmNavWnd &EditNavWnd() { return m_nav_wnd; }

    // LcOaViewer window services.
    void GetWindowSize(int *w, int *h) const override;
    int IsUserEventPending() override;
    // Input has reached the window or waits at the X server's connection,
    // or an input plug-in has events.
    int IsInputWaiting() override;
    void RequestDelayedRedraw(unsigned bits) override;
    void RequestRedraw(unsigned bits) override;
    int StartFrame() override;
    void SwapBuffers() override;
    void CopyBackToFront() override;
    void CopyFrontToBack() override;
    void EndFrame() override;
    void ReleaseGLContext() override;
    void ClaimGLContext() override;
    void SetupFrameBuffer(double r, double g, double b) override;

    // Application activation, as the host reports it (active at first).
    static int IsActiveApp() { return s_active_app; }
    static void SetActiveApp(int active) { s_active_app = active; }
    // The deferral state shared by every viewer.
    static int GetDeferredCount() { return s_deferred_count; }
    static const LcOmViewer *GetPendingViewer() { return s_pending_viewer; }

    // The clock of the paint times; null restores the monotonic clock.
    static void SetTickClock(TickClock clock, void *data);
    static std::int64_t GetTickCount();

    // Detail switches and the state the paint rules keep.
    int GetDisabledDetail() const { return m_disabled_detail; }
    int GetMoveDetail() const { return m_move_detail; }
    int GetInactiveDetail() const { return m_inactive_detail; }
    int GetForceClear() const { return m_force_clear; }
    void SetDisabledDetail(int on) { m_disabled_detail = on ? 1 : 0; }
    void SetMoveDetail(int on) { m_move_detail = on ? 1 : 0; }
    void SetInactiveDetail(int on) { m_inactive_detail = on ? 1 : 0; }
    void SetForceClear(int on) { m_force_clear = on ? 1 : 0; }
    int IsMoving() const { return m_moving; }
    std::int64_t GetLastPaintTime() const { return m_last_paint_time; }

    // The window itself, or the window or one of its ancestors (chain), is
    // disabled: the host disabled it (SetWindowDisabled), or a modal window
    // other than ours is up.
    virtual int IsWindowDisabled(int chain) const;
    void SetWindowDisabled(int disabled) { m_window_disabled = disabled ? 1 : 0; }
    // The window's rectangle on the screen; empty without a window.
    virtual QRect GetWindowRect() const;

    // A "Near Clip Offset" setting n: n itself when n <= 0 (-1, also for an
    // absent value, means automatic), 1e-20 when n >= 20, else 0.1^n.
    static double NearClipOffsetFromSetting(int n);
    // An automatic offset (exactly -1) resolved for the depth buffer: 1e-7
    // with more than 16 depth bits, else 1e-5; other offsets unchanged.
    static double ResolveAutoNearClip(double offset, int depthBits);
    // The rendering features for a vendor string and a texture-unit count,
    // and the detail switches the vendor changes.
    static unsigned ComputeFeatures(const char *vendor, int textureUnits, int *inactiveDetail,
                                    int *forceClear);

private:
    // A switch read with -1 as default: negative gives defaultValue, 0
    // gives 0, positive gives 1.
    static int ReadSwitch(const char *name, int defaultValue);
    // The navigator's viewpoint viewer changes of the walk keys; 1 when
    // the key was one of them and is taken.
    int WalkKey(unsigned vk, int down);
    // Puts the picture of the last frame on the window again, or asks for
    // the redraw that does.
    void RepairPicture();
    void EndPainting() { m_nav_wnd.PostPaint(); }

    static int s_active_app;
    static int s_deferred_count;
    static LcOmViewer *s_pending_viewer;

    LcOmNavWnd m_nav_wnd;
    std::fenv_t m_saved_fenv;
    // Frames started and not yet ended (a frame may start inside another).
    int m_frame_depth = 0;
    int m_disabled_detail = 0;
    int m_move_detail = 0;
    int m_inactive_detail = 0;
    int m_disabled = 0;
    QRect m_window_rect;
    int m_moving = 0;
    int m_force_clear = 0;
    std::int64_t m_last_paint_time = 0;
    int m_window_disabled = 0;
    QRegion m_paint_region;
    int m_picture_drawn = 0;
    int m_repair_pending = 0;
    QOpenGLContext *m_released_context = nullptr;
    QSurface *m_released_surface = nullptr;
};
