// LcOaViewer: binds one partition (the loaded model) to one OpenGL drawing
// surface and draws it frame by frame.
//
// It owns what draws a frame: the prioritised render traversal and the
// frustum pick traversal (both embedded), the rendering context that the
// traversals call back into, a navigator that moves the viewpoint, the clip
// planes, the head-up display, the view correction and four statistics
// plots. It keeps the lighting, appearance and transparency settings of the
// view and runs the frame: clear, view, clip planes, lighting, render style,
// the partition's traversal, avatars, user drawing, head-up display,
// statistics and buffer swap.
//
// The class is abstract: the window-system services (size, redraw requests,
// buffers, claiming the OpenGL context) are pure virtual operations of the
// subclass that binds it to a window or to an off-screen buffer pair.
// Everything runs on the thread that owns the OpenGL context.
//
// Component "LcOaViewer".
#pragma once

#include "box/LcLBox2f.h"
#include "box/LcLBox3f.h"
#include "camera/LcNvCamera.h"
#include "clip/LcOaClipPlaneSet.h"
#include "container/LcUPtrVector.h"
#include "matrix/LcLMatrix4f.h"
#include "navigation/LcNvNavBase.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "plot/ZuglTimePlot.h"
#include "priority/LcOcPrioritizedVisitor.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "state/ZuglContext.h"
#include "time/LcUTime.h"
#include "viewpoint/LcNvViewPoint.h"

class LcLPos3f;
class LcNvNavDriver;
class LcNvNavigator;
class LcOaAvatarSet;
class LcOaCustomRender;
class LcOaFragment;
class LcOaGLContext;
class LcOaHud;
class LcOaPartition;
class LcOaSensor;
class LcOaViewCorrect;
class LcUComponent;
class ZuglAppearance;

class LcOaViewer
{
public:
    enum TranspMode
    {
        eTRANSP_NONE = 0,    // transparent fragments are not drawn
        eTRANSP_REVERSE = 1, // drawn after the opaque ones, last arrived first
        eTRANSP_SORTED = 2   // sorted by distance, farthest first
    };
    enum AspectMapping
    {
        eASPECT_FOLLOW_WINDOW = 0,
        eASPECT_KEEP_WIDTH = 1, // as 0; a narrow window grows the vertical extent
        eASPECT_AS_VIEWPOINT = 2
    };
    enum StatsFlag : unsigned
    {
        eSTAT_FRAME_RATE = 0x01,
        eSTAT_FRAME_TIME = 0x02,
        eSTAT_TRI_RATE = 0x04,
        eSTAT_MEM_ALLOC = 0x08,
        eSTAT_MEM_USAGE = 0x10
    };
    // Redraw bits: accumulated by redraw requests, read and cleared by GLRender.
    enum RedrawBits : unsigned
    {
        eREDRAW_WINDOW = 0x01,
        eREDRAW_VIEWER = 0x02,
        eREDRAW_CONTINUE = 0x04,
        eREDRAW_DRIVING = 0x08,
        eREDRAW_RESIZED = 0x10,
        eREDRAW_OVERLAY = 0x20,
        eREDRAW_OVERLAY_NO_COPY = 0x40
    };
    // Render bits: returned by SetupRender, passed to Render and kept by the
    // rendering context for the frame.
    enum RenderBits : unsigned
    {
        eRENDER_NO_NORMALS = 0x01,
        eRENDER_NO_COLORS = 0x02,
        eRENDER_NO_TEXCOORDS = 0x04,
        eRENDER_NO_TEXTURES = 0x10,
        eRENDER_HEADLIGHT = 0x20,
        eRENDER_NO_TRANSPARENT = 0x40,
        eRENDER_NO_QUERIES = 0x80,
        eRENDER_PREVIEW = 0x100,
        eRENDER_ANOTHER_PASS = 0x1000
    };
    // Indexed appearances 1 to 15; index 0 means none.
    static constexpr unsigned kNumIndexedAppearances = 16;
    static constexpr int kPlotSamples = 500;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    LcOaViewer();
    virtual ~LcOaViewer();
    LcOaViewer(const LcOaViewer &) = delete;
    LcOaViewer &operator=(const LcOaViewer &) = delete;

    // Interaction.
    virtual void StartInteractive();
    virtual void EndInteractive();

    // Draws one frame. measure = 0 restarts the statistics; otherwise the
    // frame is measured, with overhead compensation when that is on.
    virtual void GLRender(int measure);

    // Window-system services of the subclass.
    virtual void GetWindowSize(int *w, int *h) const = 0;
    virtual int IsUserEventPending() = 0;
    // Input (a button, a key, the wheel, a drag's move) has arrived that
    // the frame being drawn cannot show. A budgeted frame that draws the
    // view already on show (a developing picture, a frame of a drive that
    // has not moved the view yet) then ends at its next check and is not
    // shown, so that the next frame starts from what the input did and its
    // swap shows it. 0 by default: the window's viewer asks its window.
    virtual int IsInputWaiting() { return 0; }
    virtual void RequestDelayedRedraw(unsigned bits) = 0;
    virtual void RequestRedraw(unsigned bits) = 0;
    // Claims the surface and makes the OpenGL context current; 0 when
    // drawing is impossible now.
    virtual int StartFrame() = 0;
    virtual void SwapBuffers() = 0;
    virtual void CopyBackToFront() = 0;
    virtual void CopyFrontToBack() = 0;
    virtual void EndFrame() = 0;
    virtual void ReleaseGLContext() = 0;
    virtual void ClaimGLContext() = 0;

    virtual void ConfigureRenderTraversal(LcOcPrioritizedTraversal *traversal);
    virtual void ConfigureNavigator(LcNvNavDriver *navigator);
    virtual void ConfigureTimePlot(ZuglTimePlot *plot);
    virtual void ConfigureRatePlot(ZuglTimePlot *plot);
    virtual void UpdateStats(int sampled, unsigned valid);

    // Drawing steps of a frame, in the order GLRender calls them.
    virtual void SetupFrameBuffer(double r, double g, double b);
    virtual void SetupView();
    virtual void SetupClipPlane();
    virtual unsigned SetupRender(int pass);
    virtual void Render(unsigned bits);
    virtual void UserRender();
    virtual int HasUserOverlay();
    virtual void UserOverlayRender();
    virtual void MakeRenderBoundingBox(LcLBox3f *box);

    // The window binding calls OnCreate once the OpenGL surface exists (with
    // its context current) and OnDestroy before it goes.
    void OnCreate(unsigned context_id, unsigned opengl_features);
    void OnDestroy();

    LcOaPartition *GetPartition() const { return m_partition; }
    void SetPartition(LcOaPartition *partition);
    int IsAutoRedraw() const { return m_auto_redraw; }
    void SetAutoRedraw(int on);

    ZuglAppearance *GetHighlightAppearance() const { return m_highlight_appearance; }
    void SetHighlightAppearance(ZuglAppearance *appearance);
    // Needs i < 16.
    ZuglAppearance *GetIndexedAppearance(unsigned i) const { return m_indexed_appearances[i]; }
    // Ignores i = 0 and i >= 16.
    void SetIndexedAppearance(unsigned i, ZuglAppearance *appearance);

    void ForceNextFrameInteractive();

    static void DefaultConfigureRenderTraversal(LcOcPrioritizedTraversal *traversal);
    static void DefaultConfigureRenderTraversalView(LcOcPrioritizedTraversal *traversal,
                                                    const LcNvViewPoint &vp, const LcNvCamera *camera);

    void SetupCamera(const LcNvCamera &camera, int absolute);
    unsigned SetupLighting(LcNvViewPoint::Lighting lighting);
    // Called by the rendering context when a developing frame is shown.
    void ShowRender();
    void DoOverlayRender(int skip_copy);
    void SetOverlayMode(int on);
    void ViewerRender();
    void HudRender();

    LcNvCamera GetAspectMappedCamera();
    LcNvCamera GetAspectMappedCamera(const LcLBox3f &extra);

    ZuglContext *GetGLContext() const { return m_zugl; }
    LcOaGLContext *GetRenderingContext() const { return m_gl_context; }
    LcLVec3f GetPendingTranslation() const;
    int IsOcclusionCullingAvailable();
    float GetTextureNearClipOffset() const
    {
        return m_texture_near_clip_offset >= 0.0f ? m_texture_near_clip_offset : m_near_clip_offset;
    }
    unsigned GetFragmentsRendered() const;
    unsigned GetTrisRendered() const;

    // Plain settings.
    int IsCompensateForOverhead() const { return m_compensate_for_overhead; }
    void SetCompensateForOverhead(int on) { m_compensate_for_overhead = on; }
    int IsInteractiveTransparency() const { return m_interactive_transparency; }
    void SetInteractiveTransparency(int on) { m_interactive_transparency = on; }
    TranspMode GetTransparencyMode() const { return m_transparency_mode; }
    void SetTransparencyMode(TranspMode mode) { m_transparency_mode = mode; }
    int IsOverlayMode() const { return m_overlay_mode; }
    int IsOverlayModePreferred() const { return m_overlay_mode_preferred; }
    void SetOverlayModePreferred(int on) { m_overlay_mode_preferred = on; }
    int IsOcclusionCullingRequested() const { return m_occlusion_culling_requested; }
    void SetOcclusionCullingRequested(int on) { m_occlusion_culling_requested = on; }
    LcOaCustomRender *GetCustomRender() const { return m_custom_render; }
    void SetCustomRender(LcOaCustomRender *custom) { m_custom_render = custom; }
    LcOaAvatarSet *GetAvatarSet() const { return m_avatar_set; }
    void SetAvatarSet(LcOaAvatarSet *set) { m_avatar_set = set; }
    const LcOaViewCorrect *GetViewCorrect() const { return m_view_correct; }
    LcOaViewCorrect *EditViewCorrect() { return m_view_correct; }
    const LcOaHud *GetHud() const { return m_hud; }
    LcOaHud *EditHud() { return m_hud; }
    double GetHeadlightIntensity() const { return m_headlight_intensity; }
    void SetHeadlightIntensity(double v) { m_headlight_intensity = v; }
    double GetHeadlightAmbient() const { return m_headlight_ambient; }
    void SetHeadlightAmbient(double v) { m_headlight_ambient = v; }
    unsigned GetRedrawBits() const { return m_redraw_bits; }
    void AddRedrawBits(unsigned bits) { m_redraw_bits |= bits; }
    AspectMapping GetAspectMapping() const { return m_aspect_mapping; }
    void SetAspectMapping(AspectMapping mapping) { m_aspect_mapping = mapping; }
    unsigned GetContextId() const { return m_context_id; }
    unsigned GetOpenGLFeatures() const { return m_opengl_features; }
    float GetNearClipOffset() const { return m_near_clip_offset; }
    void SetNearClipOffset(float v) { m_near_clip_offset = v; }
    void SetTextureNearClipOffset(float v) { m_texture_near_clip_offset = v; }
    ZuglContext::BackfaceCull GetBackfaceCull() const { return m_backface_cull; }
    void SetBackfaceCull(ZuglContext::BackfaceCull mode) { m_backface_cull = mode; }
    float GetPointSize() const { return m_point_size; }
    void SetPointSize(float size) { m_point_size = size; }
    void SetSnapPointSize(float size) { m_snap_point_size = size; }
    float GetLineWidth() const { return m_line_width; }
    void SetLineWidth(float width) { m_line_width = width; }
    const LcLMatrix4f &GetWorldToClipMatrix() const { return m_world_to_clip; }
    const LcLMatrix4f &GetClipToWorldMatrix() const { return m_clip_to_world; }
    int IsFrameShown() const { return m_frame_shown; }

    // The navigator and the render traversal.
    LcNvNavigator *GetNavigator() const { return m_navigator; }
    LcOcPrioritizedTraversal *GetRenderTraversal() { return &m_render_traversal; }
    double GetCullArea() const { return m_render_traversal.GetCullArea(); }
    void SetCullArea(double v) { m_render_traversal.SetCullArea(v); }
    double GetCullExtent() const { return m_render_traversal.GetCullExtent(); }
    void SetCullExtent(double v) { m_render_traversal.SetCullExtent(v); }
    double GetMaxStress() const { return m_render_traversal.GetMaxStress(); }
    void SetMaxStress(double v) { m_render_traversal.SetMaxStress(v); }
    LcOcRenderTraversal::Policy GetPolicy() const { return m_render_traversal.GetPolicy(); }
    void SetPolicy(LcOcRenderTraversal::Policy v) { m_render_traversal.SetPolicy(v); }
    double GetTargetFrameTime() const { return m_render_traversal.GetTargetFrameTime(); }
    int SetTargetFrameTime(double seconds) { return m_render_traversal.SetTargetFrameTime(seconds); }
    double GetLastFrameTime() const { return m_render_traversal.GetLastFrameTime(); }
    double GetLastFrameToFrameTime() const { return m_render_traversal.GetLastFrameToFrameTime(); }
    int GetInteractiveCount() const { return m_render_traversal.GetInteractiveCount(); }
    LcOcRenderTraversal::DynamicPriorityCallback GetDynamicPriorityCallback() const
    {
        return m_render_traversal.GetDynamicPriorityCallback();
    }
    void *GetDynamicPriorityData() const { return m_render_traversal.GetDynamicPriorityData(); }
    void SetDynamicPriorityCallback(LcOcRenderTraversal::DynamicPriorityCallback cb, void *data)
    {
        m_render_traversal.SetDynamicPriorityCallback(cb, data);
    }
    LcOcRenderTraversal::DynamicShapeCullCallback GetDynamicShapeCullCallback() const
    {
        return m_render_traversal.GetDynamicShapeCullCallback();
    }
    void *GetDynamicShapeCullData() const { return m_render_traversal.GetDynamicShapeCullData(); }
    void SetDynamicShapeCullCallback(LcOcRenderTraversal::DynamicShapeCullCallback cb, void *data)
    {
        m_render_traversal.SetDynamicShapeCullCallback(cb, data);
    }

    // Clip planes: reads go to Get, writes to Edit of the clip plane set.
    // The getters need an existing plane, the setters an index from 0 to 5.
    const LcOaClipPlane &GetClipPlane(int i) const { return *m_clip_plane_set.Get(i); }
    const LcLPlane3f &GetClipPlaneData(int i) const { return m_clip_plane_set.Get(i)->m_plane; }
    const LcOaClipPlaneSet &GetClipPlaneSet() const { return m_clip_plane_set; }
    LcOaClipPlane *EditClipPlane(int i) { return m_clip_plane_set.Edit(i); }
    int IsClipPlaneSetLinked() const { return m_clip_plane_set.IsLinked(); }
    const LcOaClipPlane &GetCurrentClipPlane() const { return *m_clip_plane_set.GetCurrentPlane(); }
    const LcLPlane3f &GetCurrentClipPlaneData() const { return m_clip_plane_set.GetCurrentPlane()->m_plane; }
    int GetCurrentClipPlanePos() const { return m_clip_plane_set.GetCurrentPlanePos(); }
    void SetClipPlane(int i, const LcOaClipPlane &plane);
    void SetClipPlaneEnabled(int i, int on);
    void SetClipPlaneData(int i, const LcLPlane3f &plane);
    void SetClipPlaneSet(const LcOaClipPlaneSet &set) { m_clip_plane_set = set; }
    void SetCurrentClipPlaneEnabled(int on);
    int IsClipPlaneEnabled(int i) const;
    int IsCurrentClipPlaneEnabled() const;

    // Picking. Window coordinates have their origin at the bottom left; a
    // box is given in fractions of the window.
    LcOaFragment *PickPixel(int x, int y, double size, int last_rendered, LcLPos3f *point, int pick_bits,
                            unsigned property_bits);
    LcOaFragment *PickBox(const LcLBox2f &box, int last_rendered, LcLPos3f *point, int pick_bits,
                          unsigned property_bits);
    int PickBoxIntersecting(LcUPtrVector<LcOaFragment> *out, const LcLBox2f &box, int contained_only,
                            int last_rendered);
    const LcOcPickFrustumTraversal *GetLastPick() const { return &m_pick_traversal; }
    int IsPickLastRendered() const { return m_pick_traversal.IsPickLastRendered(); }
    void SetPickLastRendered(int on) { m_pick_traversal.SetPickLastRendered(on); }

    // Navigator callbacks, installed with this viewer as data.
    static void ViewCorrectCallback(const LcNvViewPoint &from, LcNvViewPoint *to, int flag, void *viewer);
    static double DistanceCallback(const LcNvNavBase *nav, LcNvNavBase::DistanceType type,
                                   const LcLBox2f &box, void *viewer);
    static void AdjustClipPlanesCallback(const LcNvNavBase *nav, LcNvViewPoint *vp, void *viewer);

    // Statistics.
    double GetFrameRate() const { return m_frame_rate; }
    double GetFrameTime() const { return m_frame_time; }
    double GetTriRate() const { return m_tri_rate; }
    int IsStat(StatsFlag flag) const { return (m_calc_stats & flag) != 0; }
    void StatOn(StatsFlag flag) { m_calc_stats |= flag; }
    void StatOff(StatsFlag flag) { m_calc_stats &= ~unsigned(flag); }
    unsigned GetCalcStats() const { return m_calc_stats; }
    void SetCalcStats(unsigned flags) { m_calc_stats = flags; }
    unsigned GetValidStats() const { return m_valid_stats; }
    int IsFrameTimePlotEnabled() const { return m_frame_time_plot.IsEnabled(); }
    void SetFrameTimePlotEnabled(int on) { m_frame_time_plot.SetEnabled(on); }
    void SetTriRatePlotEnabled(int on) { m_tri_rate_plot.SetEnabled(on); }
    int IsMemAllocPlotEnabled() const { return m_mem_alloc_plot.IsEnabled(); }
    void SetMemAllocPlotEnabled(int on);
    int IsMemUsagePlotEnabled() const { return m_mem_usage_plot.IsEnabled(); }
    void SetMemUsagePlotEnabled(int on);
    const ZuglTimePlot &GetFrameTimePlot() const { return m_frame_time_plot; }
    const ZuglTimePlot &GetTriRatePlot() const { return m_tri_rate_plot; }
    const ZuglTimePlot &GetMemAllocPlot() const { return m_mem_alloc_plot; }
    const ZuglTimePlot &GetMemUsagePlot() const { return m_mem_usage_plot; }
    unsigned GetFrameTriCount() const { return m_frame_tri_count; }
    void MemoryStatsSample();
    // How far the current picture has come: 0 to 1.
    double GetRenderProgress();

protected:
    // Selects the buffer that drawing goes to: a window's front or back
    // buffer by default; an off-screen binding binds its own pair instead.
    virtual void SelectDrawBuffer(int front);
    // Selects the buffer that both reading and drawing use: a window's
    // front or back buffer by default; an off-screen binding binds its own.
    virtual void SelectReadAndDrawBuffer(int front);

private:
    static void SensorCallback(LcOaSensor *sensor, unsigned flags, void *data);
    void DrawStatsGraphs(int measure);
    // The resize step of a frame: claims the surface and passes the read
    // and draw buffers through the front and back to the back buffer.
    void ReestablishBuffers();
    // The pick traversal set up for one pick over the camera's frustum
    // narrowed to the window fractions given; 0 when the camera has none.
    int RunPick(double x0, double x1, double y0, double y1, int last_rendered, int pick_bits,
                unsigned property_bits, int contained_only);

    static LcUComponent m_component;

    LcOaGLContext *m_gl_context = nullptr;
    LcNvNavigator *m_navigator = nullptr;
    LcOaPartition *m_partition = nullptr;
    LcOcPrioritizedTraversal m_render_traversal;
    LcOcPickFrustumTraversal m_pick_traversal;
    // The block pools lent to each clip-plane fit's visitor.
    LcOcPrioritizedVisitorPools m_clip_pools;
    LcOaViewCorrect *m_view_correct = nullptr;
    LcOaAvatarSet *m_avatar_set = nullptr;
    ZuglTimePlot m_frame_time_plot;
    ZuglTimePlot m_tri_rate_plot;
    ZuglTimePlot m_mem_alloc_plot;
    ZuglTimePlot m_mem_usage_plot;
    LcUTime m_stats_timer;
    unsigned m_frame_tri_count = 0;
    double m_frame_rate = 0.0;
    double m_frame_time = 0.0;
    double m_tri_rate = 0.0;
    unsigned m_calc_stats = eSTAT_FRAME_RATE | eSTAT_FRAME_TIME | eSTAT_TRI_RATE;
    unsigned m_valid_stats = 0;
    int m_compensate_for_overhead = 1;
    int m_interactive_transparency = 0;
    TranspMode m_transparency_mode = eTRANSP_SORTED;
    int m_overlay_mode = 0;
    int m_overlay_mode_preferred = 0;
    int m_occlusion_culling_requested = 1;
    LcOaClipPlaneSet m_clip_plane_set;
    int m_auto_redraw = 0;
    LcOaSensor *m_redraw_sensor = nullptr;
    LcOaHud *m_hud = nullptr;
    ZuglAppearance *m_highlight_appearance = nullptr;
    ZuglAppearance *m_indexed_appearances[kNumIndexedAppearances] = {};
    LcOaCustomRender *m_custom_render = nullptr;
    double m_headlight_intensity = 1.0;
    double m_headlight_ambient = 0.3;
    unsigned m_redraw_bits = 0;
    AspectMapping m_aspect_mapping = eASPECT_FOLLOW_WINDOW;
    int m_resized_before = 0;
    int m_frame_shown = 0;
    unsigned m_last_rendered_frame_id = 0;
    // The view of the last frame drawn, whether that frame ended for input,
    // and since when frames have been ending for input in a row: a frame
    // gives way to input only when it draws that same view, and only while
    // the frames before it have given way for less than one frame budget,
    // so that input that moves nothing cannot hold the picture back.
    LcNvViewPoint m_drawn_view;
    int m_has_drawn_view = 0;
    int m_last_ended_for_input = 0;
    LcUTime m_giving_way_since;
    unsigned m_context_id = 0;
    unsigned m_opengl_features = 3;
    float m_near_clip_offset = 1e-12f;
    float m_texture_near_clip_offset = -1.0f;
    ZuglContext::BackfaceCull m_backface_cull = ZuglContext::eBACKFACE_SOLID;
    float m_point_size = 1.0f;
    float m_snap_point_size = 1.0f;
    float m_line_width = 1.0f;
    LcLMatrix4f m_world_to_clip;
    LcLMatrix4f m_clip_to_world;
    // Not in the record of a viewer's settings: the drawing layer context
    // made by OnCreate, and the custom render active in the current frame.
    ZuglContext *m_zugl = nullptr;
    LcOaCustomRender *m_active_custom_render = nullptr;
};
