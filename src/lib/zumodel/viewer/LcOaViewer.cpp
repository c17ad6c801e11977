// The viewer's life cycle and its frame: clear, view, clip planes,
// lighting, render style, the partition's traversal, user drawing and the
// buffer swap.
#include "viewer/LcOaViewer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "appearance/ZuglAppearance.h"
#include "avatar/LcOaAvatarSet.h"
#include "clock/LcOcClock.h"
#include "correct/LcOaViewCorrect.h"
#include "driver/LcNvNavigator.h"
#include "error/LcUComponent.h"
#include "hud/LcOaHud.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaSensor.h"
#include "time/LcUTime.h"
#include "viewer/LcOaCustomRender.h"
#include "viewer/LcOaGLContext.h"

// Shared by all viewers: the subsystems below are started or ended only when this component's own
// Initialise or Terminate returns nonzero.
LcUComponent LcOaViewer::m_component;

namespace
{

// 180 divided by pi: the camera's angles are in radians, while gluPerspective and glRotated take
// degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;
// Update style of the partition before each frame and pick.
constexpr int kUpdateIfNeeded = 1;
// The drawing layer's vertex properties: normals, colours, texture coordinates.
constexpr unsigned kAllVertexProps = 7;
// The share of the frame budget below which a frame may draw more, and the
// share at which it stops.
constexpr double kLowBand = 0.8;
// With the target frame time of 0.1 set below, the two bands lie at 0.08 and 0.095.
constexpr double kHighBand = 0.95;

} // namespace

int LcOaViewer::Initialise()
{
    if (!m_component.Initialise("LcOaViewer", "zumodel viewer/LcOaViewer.cpp"))
        return 0;
    LcNvNavigator::Initialise();
    LcOaGLContext::Initialise();
    LcOcPrioritizedTraversal::Initialise();
    LcOcPickFrustumTraversal::Initialise();
    ZuglTimePlot::Initialise();
    LcUTime::Initialise();
    LcOaPartition::Initialise();
    LcOaViewCorrect::Initialise();
    LcOaHud::Initialise();
    // The clip plane set borrows the address of the static component; Terminate takes it back
    // before it ends the other subsystems.
    LcOaClipPlaneSet::SetReportComponent(&m_component);
    return 1;
}

int LcOaViewer::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOaClipPlaneSet::SetReportComponent(nullptr);
    LcNvNavigator::Terminate();
    LcOaGLContext::Terminate();
    LcOcPrioritizedTraversal::Terminate();
    LcOcPickFrustumTraversal::Terminate();
    ZuglTimePlot::Terminate();
    LcUTime::Terminate();
    LcOaPartition::Terminate();
    LcOaViewCorrect::Terminate();
    LcOaHud::Terminate();
    return 1;
}

int LcOaViewer::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOaViewer::GetComponent()
{
    return &m_component;
}

LcOaViewer::LcOaViewer()
    : m_navigator(new LcNvNavigator), m_render_traversal(nullptr), m_pick_traversal(nullptr),
      m_frame_time_plot(kPlotSamples), m_tri_rate_plot(kPlotSamples), m_mem_alloc_plot(kPlotSamples),
      m_mem_usage_plot(kPlotSamples)
{
    // The navigator calls back into this viewer through raw pointers, which the destructor clears
    // before it takes anything apart.
    m_navigator->SetViewCorrectCB(ViewCorrectCallback, this);
    m_navigator->SetDistanceCB(DistanceCallback, this);
    m_navigator->SetAdjustClipPlanesCB(AdjustClipPlanesCallback, this);
    // The context comes before the view correction, which is built on it, and both traversals are
    // pointed at it. The destructor lets go in the opposite direction.
    m_gl_context = new LcOaGLContext(this);
    m_gl_context->SetRenderTraversal(&m_render_traversal);
    m_render_traversal.SetContext(m_gl_context);
    m_pick_traversal.SetContext(m_gl_context);
    m_view_correct = new LcOaViewCorrect(m_gl_context);
    m_view_correct->SetNavigator(m_navigator);
    m_hud = new LcOaHud;
    SetAutoRedraw(1);
}

LcOaViewer::~LcOaViewer()
{
    // The navigator is deleted near the end, so its callbacks are unhooked first; otherwise it
    // could call into a viewer that is already half gone.
    m_navigator->SetViewCorrectCB(nullptr, nullptr);
    m_navigator->SetDistanceCB(nullptr, nullptr);
    m_navigator->SetAdjustClipPlanesCB(nullptr, nullptr);
    if (m_highlight_appearance)
        m_highlight_appearance->Unref();
    for (ZuglAppearance *&a : m_indexed_appearances) {
        if (a)
            a->Unref();
        a = nullptr;
    }
    // The view correction holds both the context and the navigator, so it goes before either of
    // them.
    delete m_view_correct;
    m_view_correct = nullptr;
    // The traversals are members and outlive this body, so they must drop the context before it is
    // deleted.
    m_render_traversal.SetContext(nullptr);
    m_pick_traversal.SetContext(nullptr);
    delete m_gl_context;
    m_gl_context = nullptr;
    if (m_redraw_sensor) {
        // The sensor stops watching before the partition is released, and can no longer call back
        // with this viewer's address even if something else still holds a reference to it.
        m_redraw_sensor->SetTarget(nullptr);
        m_redraw_sensor->Unref();
        m_redraw_sensor = nullptr;
    }
    if (m_partition)
        m_partition->Unref();
    m_partition = nullptr;
    delete m_navigator;
    m_navigator = nullptr;
    delete m_hud;
    m_hud = nullptr;
    // Null already if OnDestroy has run; deleting a null pointer does nothing.
    delete m_zugl;
    m_zugl = nullptr;
}

// ---------------------------------------------------------------------------
// Set-up

void LcOaViewer::OnCreate(unsigned context_id, unsigned opengl_features)
{
    m_context_id = context_id;
    m_opengl_features = opengl_features;
    // A second OnCreate without an OnDestroy between replaces the drawing context, and the call to
    // SetZuglContext below then hands the new one on.
    delete m_zugl;
    m_zugl = new ZuglContext;
    if (m_zugl)
        m_zugl->SetFeatureBits(opengl_features);
    m_gl_context->SetZuglContext(m_zugl);
    // The Configure calls are the places to adjust the navigator, the traversal and the plots;
    // they run on each OnCreate, so settings made earlier on these objects may be overwritten
    // here.
    ConfigureNavigator(m_navigator);
    ConfigureRenderTraversal(&m_render_traversal);
    ConfigureTimePlot(&m_frame_time_plot);
    ConfigureRatePlot(&m_tri_rate_plot);
    m_mem_usage_plot.AddDecoration(ZuglTimePlot::eTARGET | ZuglTimePlot::eBAND_HIGH);
    m_mem_alloc_plot.AddDecoration(ZuglTimePlot::eTARGET | ZuglTimePlot::eBAND_LOW |
                                   ZuglTimePlot::eBAND_HIGH);
}

void LcOaViewer::OnDestroy()
{
    // The rendering context only borrows the pointer, so it is cleared before the object goes.
    // Until the next OnCreate, GLRender finds m_zugl null and ends its frame without drawing.
    m_gl_context->SetZuglContext(nullptr);
    delete m_zugl;
    m_zugl = nullptr;
}

void LcOaViewer::SensorCallback(LcOaSensor *, unsigned, void *data)
{
    // The data pointer is the viewer that SetAutoRedraw registered. Nothing is drawn here: the
    // change only asks for a frame, so many changes can share one.
    static_cast<LcOaViewer *>(data)->RequestDelayedRedraw(eREDRAW_VIEWER);
}

void LcOaViewer::SetPartition(LcOaPartition *partition)
{
    // Setting the same partition again leaves its reference count alone and asks for no redraw.
    if (partition == m_partition)
        return;
    // The sensor lets go of the old partition before the viewer's reference to it is dropped, and
    // is aimed at the new one, or at null, once that is held.
    if (m_redraw_sensor)
        m_redraw_sensor->SetTarget(nullptr);
    if (m_partition)
        m_partition->Unref();
    m_partition = partition;
    if (m_partition)
        m_partition->Ref();
    if (m_redraw_sensor)
        m_redraw_sensor->SetTarget(m_partition);
    // With automatic redraw off, whoever changes the partition has to request the frame.
    if (m_auto_redraw)
        RequestDelayedRedraw(eREDRAW_VIEWER);
}

void LcOaViewer::SetAutoRedraw(int on)
{
    // Reduced to 0 or 1 so that the comparison sees 1 and 5 as the same state and does not make a
    // second sensor.
    on = on ? 1 : 0;
    if (on == m_auto_redraw)
        return;
    m_auto_redraw = on;
    if (on) {
        m_redraw_sensor = new LcOaSensor;
        m_redraw_sensor->Ref();
        m_redraw_sensor->SetCallback(SensorCallback, this);
        // The partition may have been set while automatic redraw was off, so a new sensor has to
        // pick it up here.
        if (m_partition)
            m_redraw_sensor->SetTarget(m_partition);
    } else if (m_redraw_sensor) {
        m_redraw_sensor->SetTarget(nullptr);
        m_redraw_sensor->Unref();
        m_redraw_sensor = nullptr;
    }
}

void LcOaViewer::SetHighlightAppearance(ZuglAppearance *appearance)
{
    // The new reference is taken before the old one is dropped, so setting the same appearance
    // again cannot destroy it in between. SetIndexedAppearance keeps the same order.
    if (appearance)
        appearance->Ref();
    if (m_highlight_appearance)
        m_highlight_appearance->Unref();
    m_highlight_appearance = appearance;
}

void LcOaViewer::SetIndexedAppearance(unsigned i, ZuglAppearance *appearance)
{
    // Slot 0 cannot be set and is silently ignored, as is an index past the end; the usable slots
    // run from 1 to kNumIndexedAppearances - 1.
    if (i == 0 || i >= kNumIndexedAppearances)
        return;
    if (appearance)
        appearance->Ref();
    if (m_indexed_appearances[i])
        m_indexed_appearances[i]->Unref();
    m_indexed_appearances[i] = appearance;
}

void LcOaViewer::ForceNextFrameInteractive()
{
    m_gl_context->RaiseForceInteractive();
}

void LcOaViewer::StartInteractive()
{
    m_render_traversal.StartInteractive();
}

void LcOaViewer::EndInteractive()
{
    m_render_traversal.EndInteractive();
    // Interactive spans nest. After two starts, the first end leaves a count of 1 and asks for
    // nothing; the second brings it to 0 and requests the redraw. GLRender turns away requests to
    // continue a frame while the count is not 0.
    if (m_render_traversal.GetInteractiveCount() == 0)
        RequestDelayedRedraw(eREDRAW_VIEWER);
}

void LcOaViewer::ConfigureRenderTraversal(LcOcPrioritizedTraversal *traversal)
{
    DefaultConfigureRenderTraversal(traversal);
}

void LcOaViewer::ConfigureNavigator(LcNvNavDriver *) {}

void LcOaViewer::DefaultConfigureRenderTraversal(LcOcPrioritizedTraversal *t)
{
    // The bands may not pass each other: the one that moves towards the
    // other goes second.
    if (kLowBand <= t->GetHighBand()) {
        // With a high band of 0.9, for instance, 0.8 fits below it, so the low band goes first and
        // the high band then rises to 0.95.
        t->SetLowBand(kLowBand);
        t->SetHighBand(kHighBand);
    } else {
        // With a high band of 0.5, a low band of 0.8 would pass it, so the high band rises to 0.95
        // first.
        t->SetHighBand(kHighBand);
        t->SetLowBand(kLowBand);
    }
    t->SetTargetFrameTime(0.1);
    t->SetMaxStress(1.0);
    t->SetCullArea(1.0);
    t->SetCullExtent(1.0);
    t->SetPolicy(LcOcRenderTraversal::ePOLICY_ADAPTIVE);
    t->SetPrimary(2);
    t->SetSecondary(13);
    t->SetDevelopFrame(1);
    // Thresholds and scales are read in pairs, so both arrays must have the length passed as the
    // count. DefaultConfigureRenderTraversalView sets the scales again for each view.
    static const double thresholds[3] = {10.0, 100.0, 1000.0};
    static const double scales[3] = {0.1, 0.25, 0.5};
    t->SetDistanceScales(thresholds, scales, 3);
    static const double hysteresis[2] = {0.001, 1000.0};
    t->SetHysteresisScales(hysteresis, 2);
}

void LcOaViewer::DefaultConfigureRenderTraversalView(LcOcPrioritizedTraversal *t, const LcNvViewPoint &vp,
                                                     const LcNvCamera *camera)
{
    // A named copy, since camera may point to it for the rest of the method.
    const LcNvCamera own = vp.GetRenderCamera();
    if (!camera)
        camera = &own;
    // A view point without a primitives part gets 15, all four of the lowest bits.
    t->SetPrimitiveBits(vp.HasPart(LcNvViewPoint::ePRIMITIVES) ? vp.GetPrimitives() : 15u);
    LcLFrustum3f frustum;
    // Without a valid frustum the traversal keeps the view frustum and distance scales of the last
    // good view; only the primitive bits have changed by then.
    if (!camera->Frustum(&frustum, 0.0))
        return;
    t->SetViewFrustum(frustum);
    if (vp.HasPart(LcNvViewPoint::eVIEWER)) {
        const LcNvViewer &viewer = vp.GetViewer();
        // The reach around the viewer, taken as the largest of several lengths. With radius 0.5
        // and height 1.8 it is 1.8; a linear speed of 1.2 raises it to 1.2 * 10 + 0.5 = 12.5; in
        // third person at a distance of 8 it becomes 16.
        double b = 0.0;
        const int third = viewer.GetCameraMode() == 1;
        if (vp.IsCollisionDetection() || third) {
            b = std::fmax(2.0 * viewer.GetRadius(), viewer.GetHeight());
            if (vp.HasPart(LcNvViewPoint::eLINEAR_SPEED))
                b = std::fmax(b, vp.GetLinearSpeed() * 10.0 + viewer.GetRadius());
        }
        if (third)
            b = std::fmax(b, 2.0 * viewer.GetFirstToThirdDistance());
        // A single pair replaces the table of three. A reach of 0, from a viewer without size or
        // speed, falls through to the default table.
        if (b != 0.0) {
            const double scale = 1e-6;
            t->SetDistanceScales(&b, &scale, 1);
            return;
        }
    }
    // Set again for each view that gets here, because an earlier view may have left its single
    // pair in the traversal.
    static const double thresholds[3] = {10.0, 100.0, 1000.0};
    static const double scales[3] = {0.1, 0.25, 0.5};
    t->SetDistanceScales(thresholds, scales, 3);
}

// ---------------------------------------------------------------------------
// The frame

void LcOaViewer::SelectDrawBuffer(int front)
{
    // Off-screen viewers override this to bind a buffer of their own, so frame code has to choose
    // its buffer through this method and not call glDrawBuffer itself.
    glDrawBuffer(front ? GL_FRONT : GL_BACK);
}

void LcOaViewer::SelectReadAndDrawBuffer(int front)
{
    glReadBuffer(front ? GL_FRONT : GL_BACK);
    glDrawBuffer(front ? GL_FRONT : GL_BACK);
}

void LcOaViewer::ReestablishBuffers()
{
    // After the window changed size the buffers may be new: touching the
    // front buffer inside a drawing-layer frame and then going back to the
    // back buffer leaves both bound to the new surface before the first
    // frame of the new size draws.
    if (!StartFrame())
        return;
    if (m_zugl)
        m_zugl->Begin(m_context_id);
    SelectReadAndDrawBuffer(1);
    if (m_zugl)
        m_zugl->End();
    SelectReadAndDrawBuffer(0);
    EndFrame();
}

// Draws one frame for the pending redraw bits: settles the kind of frame, handles overlay-only
// requests and custom renderers, draws the model, then brings the picture to the front buffer. The
// early returns differ in whether the bits stay pending, which DrawPending and any other caller
// looping on them must allow for.
void LcOaViewer::GLRender(int measure)
{
    int w = 0, h = 0;
    GetWindowSize(&w, &h);
    // An empty window draws nothing and keeps its redraw bits, so the request still stands when
    // the window has a size.
    if (w < 1 || h < 1)
        return;
    if (m_partition) {
        // The update comes first because it can change the bounding box read next. The navigator
        // is told only when the box differs from the one it has.
        m_partition->Update(kUpdateIfNeeded);
        const LcLBox3f box = m_partition->GetBoundingBox();
        const LcLBox3f &nav = m_navigator->GetBoundingBox();
        if (!(box == nav))
            m_navigator->SetBoundingBox(box);
    }

    // m_redraw_bits is cleared before drawing starts, but the test for giving way to input still
    // needs to know what this frame was asked for.
    const unsigned redraw_bits = m_redraw_bits;
    LcOcRenderTraversal::FrameType type;
    // The last frame is carried on only if eREDRAW_CONTINUE is the sole bit set within the mask,
    // no interaction is under way and the frame id is still the one drawn last. During interaction
    // such a request returns at once with its bits kept. Everything else starts a new frame.
    if ((m_redraw_bits & 0x17) == eREDRAW_CONTINUE && !m_render_traversal.IsInteractive() &&
        LcOcRenderTraversal::GetFrameId() == m_last_rendered_frame_id)
        type = LcOcRenderTraversal::eFRAME_SAME_ID;
    else if ((m_redraw_bits & 0x17) == eREDRAW_CONTINUE && m_render_traversal.GetInteractiveCount() != 0)
        return;
    else
        type = (m_compensate_for_overhead && measure) ? LcOcRenderTraversal::eFRAME_OVERHEAD
                                                      : LcOcRenderTraversal::eFRAME_ORDINARY;
    m_render_traversal.SetFrameType(type);
    const int continuation = type == LcOcRenderTraversal::eFRAME_SAME_ID;

    if (m_redraw_bits & eREDRAW_RESIZED) {
        // The first resize is the window's own first size: its buffers are
        // the ones the context was made with.
        if (!m_resized_before)
            m_resized_before = 1;
        else
            ReestablishBuffers();
    }
    if (!StartFrame()) {
        // The bits have not been cleared yet; requesting them again makes sure that another frame
        // is asked for.
        RequestDelayedRedraw(m_redraw_bits);
        return;
    }
    // Before OnCreate and after OnDestroy there is no drawing context, yet the frame that was
    // started must still be ended.
    if (!m_zugl) {
        EndFrame();
        return;
    }

    // Records whether this frame's picture has reached the front buffer. ShowRender sets it in
    // mid-frame, and the end of the frame uses it to decide between swapping and just going back
    // to the back buffer.
    m_frame_shown = 0;
    m_zugl->SetBackfaceCull(m_backface_cull);
    m_zugl->SetDefaultPointSize(m_point_size);
    m_zugl->SetDefaultSnapPointSize(m_snap_point_size);
    glLineWidth(m_line_width);

    const int overlay_wanted = m_overlay_mode_preferred ? 1 : HasUserOverlay();
    const unsigned overlay_bits = eREDRAW_OVERLAY | eREDRAW_OVERLAY_NO_COPY;
    // When nothing but overlay bits are pending, the model is not drawn again: the view is set up
    // for the overlay, which is drawn over the picture already there. A single bit of any other
    // kind leads to a full frame.
    if (m_redraw_bits && !(m_redraw_bits & ~overlay_bits) && (m_overlay_mode || overlay_wanted)) {
        SetOverlayMode(1);
        SetupView();
        // The copy is skipped only if eREDRAW_OVERLAY_NO_COPY stands alone; together with
        // eREDRAW_OVERLAY the back buffer is copied forward first.
        DoOverlayRender(m_redraw_bits == eREDRAW_OVERLAY_NO_COPY);
        EndFrame();
        m_redraw_bits = 0;
        return;
    }
    SetOverlayMode(overlay_wanted);
    // Cleared before any drawing, so a redraw requested during the frame stays pending for the
    // next one and is not wiped out at the end.
    m_redraw_bits = 0;

    m_active_custom_render = nullptr;
    if (m_custom_render) {
        // The custom renderer knows the viewer only for the length of the frame, so each way out
        // from here on has to reset it to null.
        m_custom_render->SetViewer(this);
        const LcOaCustomRender::Status status = m_custom_render->PreRender();
        if (status == LcOaCustomRender::eABANDON) {
            m_custom_render->SetViewer(nullptr);
            EndFrame();
            RequestDelayedRedraw(m_redraw_bits);
            return;
        }
        // The frame ends here with no drawing, no buffer swap and no PostRender, and
        // m_last_rendered_frame_id keeps its value.
        if (status == LcOaCustomRender::eSUPPLIED) {
            m_custom_render->SetViewer(nullptr);
            EndFrame();
            return;
        }
        if (status == LcOaCustomRender::eRENDER)
            m_active_custom_render = m_custom_render;
    }
    // Set even when null, so the context does not keep a custom renderer from an earlier frame.
    m_gl_context->SetActiveCustomRender(m_active_custom_render);

    // BeginRender takes the place of Begin, and the end of the frame picks EndRender or End by the
    // same test. The two choices must stay matched.
    if (m_active_custom_render)
        m_active_custom_render->BeginRender();
    else
        m_zugl->Begin(m_context_id);

    // Set before the frame buffer is cleared, because glClear fills the depth buffer with this
    // value.
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);

    // A continued frame clears nothing and adds to the picture on show, straight into the front
    // buffer. Counting it as shown keeps the avatars, user drawing and HUD from being drawn twice
    // and prevents a swap. In overlay mode it stays in the back buffer, which DoOverlayRender
    // copies forward.
    if (continuation) {
        if (!m_overlay_mode)
            SelectDrawBuffer(1);
        m_frame_shown = 1;
    } else if (m_active_custom_render)
        m_active_custom_render->SetupFrameBuffer(0, 0, 0);
    else
        SetupFrameBuffer(0, 0, 0);

    const LcNvViewPoint &view = m_navigator->GetViewPoint();
    // Limits how long frames may keep giving way. With a target of 0.1 and a first interrupted
    // frame at time 5.0, a frame starting at 5.1 or later no longer yields and can finish, even if
    // input keeps coming.
    const int held = m_last_ended_for_input && LcOcClock::GetTimeOfDay() - m_giving_way_since >=
                                                   m_render_traversal.GetTargetFrameTime();
    // A frame for a damaged or resized window must reach the window: only
    // frames that redraw what is already on show give way.
    m_gl_context->SetYieldToInput(m_render_traversal.GetPolicy() == LcOcRenderTraversal::ePOLICY_ADAPTIVE &&
                                  !(redraw_bits & (eREDRAW_WINDOW | eREDRAW_RESIZED)) && !held &&
                                  m_has_drawn_view && view == m_drawn_view);
    // Stored only after the comparison above; the other way round, each view would match itself.
    m_drawn_view = view;
    m_has_drawn_view = 1;
    if (m_partition) {
        // The order matters: SetupView leaves the rotation in the matrix and the render offset in
        // the context, and SetupClipPlane relies on both. The bits from SetupRender then go to the
        // context through Render.
        SetupView();
        SetupClipPlane();
        m_gl_context->SetHighlightAppearance(m_highlight_appearance);
        const unsigned bits = SetupRender(0);
        if (m_active_custom_render)
            m_active_custom_render->BeginFragments();
        Render(bits);
        // What is drawn after the model finds the matrix as it set it.
        m_gl_context->EndPlacement();
        if (m_active_custom_render)
            m_active_custom_render->EndFragments();
    }
    // Only the model's traversal may give way; the drawing that follows runs to its end.
    m_gl_context->SetYieldToInput(0);
    // A frame that gave way to input before it showed anything is not
    // shown: the picture on show is of the same view and further on, and
    // the frame after it starts afresh rather than continue this one.
    const int ended_for_input = m_partition && m_render_traversal.WasEndedForInput();
    // Only the first of several interrupted frames starts the clock; resetting it each time would
    // keep the limit above from ever being reached.
    if (ended_for_input && !m_last_ended_for_input)
        m_giving_way_since = LcOcClock::GetTimeOfDay();
    m_last_ended_for_input = ended_for_input;
    // A frame interrupted after ShowRender has put it on show is not dropped: its picture is
    // already in the front buffer.
    const int dropped = ended_for_input && !m_frame_shown;
    // If ShowRender has run, it has drawn these three already. Without a partition only the user
    // drawing has an effect, since the other two return at once.
    if (!m_frame_shown && !dropped) {
        ViewerRender();
        UserRender();
        HudRender();
    }
    DrawStatsGraphs(measure);

    if (m_active_custom_render) {
        m_active_custom_render->EndRender();
        m_gl_context->SetActiveCustomRender(nullptr);
    } else
        m_zugl->End();
    if (m_custom_render) {
        // The argument tells the custom renderer whether it drew the frame (1) or left it to the
        // viewer (0).
        m_custom_render->PostRender(m_active_custom_render ? 1 : 0);
        m_custom_render->SetViewer(nullptr);
    }
    m_active_custom_render = nullptr;

    // There are three ways to finish: overlay mode copies the back buffer forward and draws the
    // overlay, a picture already on show only needs the back buffer selected again, and anything
    // else is swapped. A dropped frame does none of these and leaves the front buffer as it was.
    if (!dropped) {
        if (m_overlay_mode) {
            DoOverlayRender(0);
            m_frame_shown = 1;
        } else if (m_frame_shown)
            SelectDrawBuffer(0);
        else
            SwapBuffers();
    }
    EndFrame();
    // A dropped frame records 0 in place of its id, so that a later continue request does not take
    // it for a frame to carry on.
    m_last_rendered_frame_id = dropped ? 0 : LcOcRenderTraversal::GetFrameId();
}

void LcOaViewer::ShowRender()
{
    // The first call in a frame completes the picture with avatars, user drawing and HUD and puts
    // it on show. After the swap, the rest of the model goes directly into the front buffer, so
    // later calls have nothing to do outside overlay mode.
    if (!m_frame_shown) {
        if (m_active_custom_render)
            m_active_custom_render->OnShowRender();
        ViewerRender();
        UserRender();
        HudRender();
        m_frame_shown = 1;
        if (!m_overlay_mode) {
            SwapBuffers();
            SelectDrawBuffer(1);
            return;
        }
        DoOverlayRender(0);
        return;
    }
    // In overlay mode the model goes on developing in the back buffer, so each further call has to
    // copy it forward and draw the overlay on top again.
    if (m_overlay_mode) {
        if (m_active_custom_render)
            m_active_custom_render->OnShowRender();
        DoOverlayRender(0);
    }
}

void LcOaViewer::DoOverlayRender(int skip_copy)
{
    if (!skip_copy)
        CopyBackToFront();
    // This attribute group covers the draw buffer, blending and the colour mask, which the overlay
    // may change. The depth mask is not part of it and is therefore switched back by hand.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    SelectDrawBuffer(1);
    // The overlay must not write depth, since the model may still be drawn on against the same
    // depth buffer after ShowRender.
    glDepthMask(GL_FALSE);
    UserOverlayRender();
    glDepthMask(GL_TRUE);
    glPopAttrib();
    SelectDrawBuffer(0);
}

void LcOaViewer::SetOverlayMode(int on)
{
    on = on ? 1 : 0;
    if (on == m_overlay_mode)
        return;
    m_overlay_mode = on;
    // On entering, the back buffer receives the picture on show, so that a first overlay-only
    // frame has something valid to copy forward. Leaving the mode only clears the flag.
    if (on) {
        glPushAttrib(GL_COLOR_BUFFER_BIT);
        SelectDrawBuffer(1);
        CopyFrontToBack();
        glPopAttrib();
        SelectDrawBuffer(0);
    }
}

void LcOaViewer::SetupFrameBuffer(double r, double g, double b)
{
    glClearColor((float)r, (float)g, (float)b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void LcOaViewer::SetupView()
{
    int w = 0, h = 0;
    GetWindowSize(&w, &h);
    glViewport(0, 0, w, h);
    const LcNvCamera camera = GetAspectMappedCamera();
    LcLFrustum3f frustum;
    // An invalid frustum leaves the matrices, the render offset and the traversal's view as they
    // were for the last good view.
    if (!camera.Frustum(&frustum, 0.0))
        return;
    DefaultConfigureRenderTraversalView(&m_render_traversal, m_navigator->GetViewPoint(), &camera);
    frustum.GetMatrixAndInverse(&m_world_to_clip, &m_clip_to_world);
    // Not absolute: the camera position goes to the context as the render offset and stays out of
    // the OpenGL matrix.
    SetupCamera(camera, 0);
}

LcNvCamera LcOaViewer::GetAspectMappedCamera()
{
    return GetAspectMappedCamera(LcLBox3f());
}

LcNvCamera LcOaViewer::GetAspectMappedCamera(const LcLBox3f &extra)
{
    // A copy: the clip planes are changed for this picture only and the navigator's view point
    // stays as it is.
    LcNvViewPoint vp = m_navigator->GetViewPoint();
    if (m_aspect_mapping != eASPECT_AS_VIEWPOINT) {
        int w = 0, h = 0;
        GetWindowSize(&w, &h);
        // A window 1920 by 1080 gives 1.78. The zero height case avoids a division by zero.
        const double a = h == 0 ? 1.0 : double(w) / double(h);
        if (a != m_navigator->GetViewPoint().GetCamera().GetAspectRatio())
            m_navigator->AdjustClipPlanes(&vp);
    }
    LcLBox3f box;
    box.MakeEmpty();
    MakeRenderBoundingBox(&box);
    if (!extra.IsEmpty())
        box.ExtendBy(extra);
    if (!box.IsEmpty()) {
        LcLVec3f dir = vp.GetCamera().ViewDir();
        const double len = dir.Length();
        // A view direction of length 0 cannot be normalised, so the clip planes are then left
        // unfitted.
        if (len > 0.0) {
            dir = dir * (1.0 / len);
            const LcLPlane3f plane(LcLUnitVec3f(dir), vp.GetPosition());
            LcNvCamera *camera = vp.EditCamera();
            const double near = plane.MinDistanceFromPlane(box);
            const double far = plane.MaxDistanceFromPlane(box);
            // The range is only ever widened here: with near 1 and far 100, a box reaching from
            // 0.5 to 50 moves near to 0.5 and leaves far alone. The call below then applies the
            // navigator's limits to the result.
            if (near < camera->GetNear())
                camera->SetNear(near);
            if (far > camera->GetFar())
                camera->SetFar(far);
            vp.AdjustClipPlanes(m_navigator->GetMaxNearDistance(), m_navigator->GetMinFarDistance(),
                                m_navigator->GetMinZRatio());
        }
    }
    return vp.GetRenderCamera();
}

// Loads the projection and the inverse of the camera's placement, hence the negative angle and
// position. The height field is an angle in radians in perspective, so 0.785 gives about 45
// degrees, but a length in an orthographic view, where 10 at an aspect ratio of 1.5 gives half
// sizes of 5 and 7.5.
void LcOaViewer::SetupCamera(const LcNvCamera &c, int absolute)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (c.GetProjection() != LcNvCamera::eORTHOGRAPHIC)
        gluPerspective(c.GetHeightField() * kDegreesPerRadian, c.GetAspectRatio(), c.GetNear(), c.GetFar());
    else {
        const double hh = c.GetHeightField() * 0.5;
        const double hw = hh * c.GetAspectRatio();
        glOrtho(-hw, hw, -hh, hh, c.GetNear(), c.GetFar());
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    LcLUnitVec3f axis;
    const double angle = c.GetRotation().GetValue(&axis);
    glRotated(-angle * kDegreesPerRadian, axis[0], axis[1], axis[2]);
    const LcLPos3f &p = c.GetPosition();
    // With absolute set, the whole placement is in the matrix. Otherwise the matrix holds the
    // rotation alone, and whatever draws in world coordinates has to add the render offset itself.
    if (absolute)
        glTranslated(-p[0], -p[1], -p[2]);
    else
        m_gl_context->SetRenderOffset(LcLVec3f(-p[0], -p[1], -p[2]));
}

void LcOaViewer::SetupClipPlane()
{
    LcLPlane3f planes[LcOaClipPlaneSet::kMaxPlanes];
    int count = 0;
    const LcLVec3f &offset = m_gl_context->GetRenderOffset();
    for (int i = 0; i < LcOaClipPlaneSet::kMaxPlanes; ++i) {
        const LcOaClipPlane *plane = m_clip_plane_set.Get(i);
        if (!plane || !plane->m_enabled) {
            // OpenGL keeps a clip plane enabled from frame to frame, so one that was removed or
            // switched off must be disabled explicitly.
            glDisable(GL_CLIP_PLANE0 + i);
            continue;
        }
        const LcLPlane3f &p = plane->m_plane;
        const LcLVec3f &n = p.GetNormal();
        // Moving the plane by the offset moves its distance by n . offset.
        const double d = p.GetDistance() + n.Dot(offset);
        // OpenGL keeps the points where the equation is not negative. For the plane z = 10 facing
        // up and a camera at z = 50, the offset is -50 and d is -40, so the equation (0, 0, 1, 40)
        // keeps z >= -40, which is z >= 10 in the world.
        const GLdouble equation[4] = {n[0], n[1], n[2], -d};
        // The equation is transformed by the modelview matrix in force at this call, so the
        // camera's rotation must already be loaded.
        glClipPlane(GL_CLIP_PLANE0 + i, equation);
        glEnable(GL_CLIP_PLANE0 + i);
        // The traversal gets the planes in world coordinates, without the offset, and packed: with
        // planes 0 and 3 enabled, count is 2.
        planes[count++] = p;
    }
    m_render_traversal.SetClipPlanes(planes, count);
}

// Sets the lights and the override appearance for one lighting mode and returns the render bits
// that go with it, which SetupRender adds to its own.
unsigned LcOaViewer::SetupLighting(LcNvViewPoint::Lighting lighting)
{
    ZuglAppearance *override_appearance = m_gl_context->GetOverrideAppearance();
    unsigned bits = 0;
    switch (lighting) {
    case LcNvViewPoint::eLIGHTING_NONE:
        override_appearance->SetEnableLighting(0);
        override_appearance->SetShadeModel(GL_SMOOTH);
        return eRENDER_NO_NORMALS | eRENDER_HEADLIGHT;
    case LcNvViewPoint::eLIGHTING_USER:
        // Only light 0, the one used as headlight, is switched off; the other lights stay as the
        // user's code has set them.
        glDisable(GL_LIGHT0);
        break;
    case LcNvViewPoint::eLIGHTING_HEADLIGHT:
    case LcNvViewPoint::eLIGHTING_FULL: {
        // The ambient is the share of the light that reaches every surface;
        // the light from the eye gives the rest of the intensity. A white
        // surface facing the eye at intensity 1 so shows white, and turned
        // away it darkens to the ambient share; ambient on top of a full
        // diffuse would wash white out over most of its face.
        const float a = (float)m_headlight_ambient;
        const float i = (float)m_headlight_intensity;
        // At intensity 1 and ambient 0.2, the diffuse part is 0.8: a surface facing the eye gets
        // 1.0 in all, one turned away 0.2. An ambient above 1 gives a diffuse part of 0, not a
        // negative one.
        const float d = i * std::max(0.0f, 1.0f - a);
        const GLfloat ambient[4] = {a, a, a, 1.0f};
        const GLfloat diffuse[4] = {d, d, d, 1.0f};
        const GLfloat specular[4] = {i, i, i, 1.0f};
        const GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        const GLfloat direction[3] = {0.0f, 0.0f, -1.0f};
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // OpenGL transforms a light's position and direction by the current modelview matrix, so
        // with the identity loaded the light stays fixed to the eye. The fourth position value of
        // 0 makes it a directional light.
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
        glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
        // A cutoff of 180 means no cone at all: the light shines evenly in all directions.
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
        glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
        glPopMatrix();
        glEnable(GL_LIGHT0);
        // Eight is the least number of lights OpenGL guarantees, and it stands if the query leaves
        // the variable untouched.
        GLint max_lights = 8;
        glGetIntegerv(GL_MAX_LIGHTS, &max_lights);
        for (int l = 1; l < max_lights; ++l)
            glDisable(GL_LIGHT0 + l);
        bits = eRENDER_HEADLIGHT;
        break;
    }
    default:
        // An unknown mode changes nothing, so the override appearance keeps the lighting of its
        // last use.
        return 0;
    }
    override_appearance->SetEnableLighting(1);
    override_appearance->SetShadeModel(GL_SMOOTH);
    const GLfloat model_ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // OpenGL starts with a global ambient of 0.2, which would come on top of the headlight's own
    // ambient share.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
    return bits;
}

unsigned LcOaViewer::SetupRender(int pass)
{
    ZuglAppearance *override_appearance = m_gl_context->GetOverrideAppearance();
    m_zugl->InvalidateAppearance();
    // The override appearance is kept from frame to frame, so the line mode of an earlier
    // wireframe frame has to be undone before the style is chosen.
    override_appearance->SetPolygonMode(GL_FILL);
    unsigned bits = m_occlusion_culling_requested ? 0u : unsigned(eRENDER_NO_QUERIES);
    const LcNvViewPoint::Lighting lighting = m_navigator->GetLighting();
    switch (m_navigator->GetRenderStyle()) {
    case LcNvViewPoint::eTEXTURED:
        bits |= SetupLighting(lighting);
        break;
    case LcNvViewPoint::ePREVIEW:
        bits |= SetupLighting(lighting) | eRENDER_PREVIEW;
        break;
    case LcNvViewPoint::eSHADED:
        bits |= SetupLighting(lighting) | 0x14;
        break;
    case LcNvViewPoint::eWIREFRAME:
        bits |= SetupLighting(LcNvViewPoint::eLIGHTING_NONE) | 0x94;
        override_appearance->SetPolygonMode(GL_LINE);
        break;
    case LcNvViewPoint::eHIDDENLINE:
        bits |= SetupLighting(LcNvViewPoint::eLIGHTING_NONE) | 0x94;
        // Pass 0 fills the triangles into the depth buffer only, pushed back slightly by the
        // polygon offset so that lines on the same surface pass the depth test. Another pass
        // restores colour and appearances and draws the lines. Until that call, colour writes stay
        // off.
        if (pass == 0) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.0f, 1.0f);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            m_zugl->SetEnableAppearance(0);
            m_zugl->SendEnableLighting(0);
            m_zugl->SetPrimitiveBits(ZuglContext::eTRIANGLE_STRIPS);
            bits |= 0x1002;
        } else {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDisable(GL_POLYGON_OFFSET_FILL);
            m_zugl->SetEnableAppearance(1);
            m_zugl->SetPrimitiveBits(15);
            override_appearance->SetPolygonMode(GL_LINE);
        }
        break;
    default:
        break;
    }
    m_zugl->SendEnableNormalize(0);
    m_zugl->SendCullFace(0);
    m_zugl->SetOverrideAppearance(override_appearance);
    // The lowest three render bits name vertex properties to leave out: with only 4 set among
    // them, 7 - 4 = 3 is sent. Masking first keeps the higher bits out of the subtraction.
    m_zugl->SendVertexProps(kAllVertexProps - (bits & kAllVertexProps));
    return bits;
}

void LcOaViewer::Render(unsigned bits)
{
    // The context must have the bits before the traversal starts drawing through it.
    m_gl_context->SetRenderBits(bits);
    if (m_partition)
        m_partition->GLRender(&m_render_traversal);
}

void LcOaViewer::UserRender() {}

int LcOaViewer::HasUserOverlay()
{
    // With no user overlay, overlay mode is entered only when m_overlay_mode_preferred is set. A
    // viewer that overrides UserOverlayRender should return nonzero here as well.
    return 0;
}

void LcOaViewer::UserOverlayRender() {}

void LcOaViewer::MakeRenderBoundingBox(LcLBox3f *box)
{
    box->MakeEmpty();
    if (m_active_custom_render) {
        LcLBox3f custom;
        // Starts empty, so a custom renderer that leaves the box alone does not widen the clip
        // range in GetAspectMappedCamera.
        custom.MakeEmpty();
        m_active_custom_render->MakeRenderBoundingBox(&custom);
        if (!custom.IsEmpty())
            box->ExtendBy(custom);
    }
}

void LcOaViewer::ViewerRender()
{
    if (!m_avatar_set || !m_partition)
        return;
    LcNvViewPoint vp = m_navigator->GetViewPoint();
    // A view point may come without an up vector; the default is put into the local copy only,
    // before NormViewDir works on it.
    if (!vp.HasPart(LcNvViewPoint::eWORLD_UP_VECTOR))
        vp.SetWorldUpVector(m_navigator->GetDefaultWorldUpVector());
    const LcLUnitVec3f facing = m_navigator->NormViewDir(&vp, 1);
    m_avatar_set->Render(m_gl_context, m_view_correct, vp, facing);
}

void LcOaViewer::HudRender()
{
    if (!m_hud || !m_partition)
        return;
    int w = 0, h = 0;
    GetWindowSize(&w, &h);
    m_hud->Render(m_navigator, LcLUnitVec3f(m_partition->GetUpVector()),
                  LcLUnitVec3f(m_partition->GetNorthVector()), w, h);
}

LcLVec3f LcOaViewer::GetPendingTranslation() const
{
    // The translation SetupCamera kept out of the matrix. Drawing code working in world
    // coordinates has to apply it, or its shapes appear displaced by the camera position.
    return m_gl_context->GetRenderOffset();
}

int LcOaViewer::IsOcclusionCullingAvailable()
{
    // The query needs a current context, so it runs inside a frame of its own that draws and swaps
    // nothing. If no frame can be started, culling counts as unavailable.
    if (!StartFrame())
        return 0;
    int bits = 0;
    if (m_zugl) {
        m_zugl->Begin(m_context_id);
        bits = m_zugl->GetQueryCounterBitsARB();
        m_zugl->End();
    }
    EndFrame();
    // An occlusion query counter of 0 bits means that the driver accepts the calls but cannot
    // count samples.
    return bits != 0;
}

unsigned LcOaViewer::GetFragmentsRendered() const
{
    return m_gl_context->GetShapesRendered();
}

unsigned LcOaViewer::GetTrisRendered() const
{
    return m_gl_context->GetTrisRendered();
}

// ---------------------------------------------------------------------------
// Clip planes

void LcOaViewer::SetClipPlane(int i, const LcOaClipPlane &plane)
{
    // An index for which Edit gives no plane is ignored without an error. No redraw is requested
    // here, nor in the setters below.
    if (LcOaClipPlane *p = m_clip_plane_set.Edit(i))
        *p = plane;
}

void LcOaViewer::SetClipPlaneEnabled(int i, int on)
{
    if (LcOaClipPlane *p = m_clip_plane_set.Edit(i))
        p->m_enabled = on;
}

void LcOaViewer::SetClipPlaneData(int i, const LcLPlane3f &plane)
{
    if (LcOaClipPlane *p = m_clip_plane_set.Edit(i))
        p->m_plane = plane;
}

void LcOaViewer::SetCurrentClipPlaneEnabled(int on)
{
    if (LcOaClipPlane *p = m_clip_plane_set.EditCurrentPlane())
        p->m_enabled = on;
}

int LcOaViewer::IsClipPlaneEnabled(int i) const
{
    const LcOaClipPlane *p = m_clip_plane_set.Get(i);
    // A plane that does not exist reads as disabled, which matches how SetupClipPlane treats it.
    return p ? p->m_enabled : 0;
}

int LcOaViewer::IsCurrentClipPlaneEnabled() const
{
    const LcOaClipPlane *p = m_clip_plane_set.GetCurrentPlane();
    return p ? p->m_enabled : 0;
}
