#pragma once
// LcOcPrioritizedTraversal: draws a scene in order of priority within a
// frame-time budget.
//
// The walk is best-first: it always works on the most urgent node it knows
// of (the smallest cull priority), expands a node into its children only
// when it is reached, and stops (the frame is clipped) when the budget is
// spent. Shapes reached by the walk are handed to the rendering context,
// which queues and draws them and calls back into CheckFrameExpired while it
// does. Occlusion queries, issued one candidate ahead, let the walk skip
// hidden nodes. A clipped frame asks the viewer for its continuation, and a
// long full-quality frame can show its partial picture once.
//
// The walk allocates nothing per node from the general heap: states, cull
// objects, transforms and frusta come from block arenas emptied once per
// frame; only the ancestor stack is a heap block.
#include "clock/LcOcTimeOut.h"
#include "memory/LcUFastArena.h"
#include "render/LcOcRenderTraversal.h"

class LcOcTravState;
class LcUComponent;

class LcOcPrioritizedTraversal : public LcOcRenderTraversal
{
public:
    explicit LcOcPrioritizedTraversal(LcOcContext *context);
    ~LcOcPrioritizedTraversal() override;
    LcOcPrioritizedTraversal(const LcOcPrioritizedTraversal &) = delete;
    LcOcPrioritizedTraversal &operator=(const LcOcPrioritizedTraversal &) = delete;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The frame expiry test the context makes while it draws queued shapes;
    // every few milliseconds it also asks whether input waits.
    void CheckFrameExpired()
    {
        if (!m_frame_clipped && m_input_timeout.HasExpired())
            CheckInput();
        if (!m_frame_clipped && (GetTrisRendered() > GetTriangleTarget() || m_frame_timeout.HasExpired()))
            RealCheckFrameExpired();
    }
    // The context calls it while it draws the rest of its queue in its EndRender.
    void CheckEndRenderExpired();

    int IsFrameClipped() const { return m_frame_clipped; }
    int IsEndRenderClipped() const { return m_end_render_clipped; }
    int IsFrameShown() const { return m_frame_shown; }
    int IsDiving() const { return m_diving; }
    void ForceFrameClipped() { m_frame_clipped = 1; }
    LcOcTravState *GetCurrTravState() const { return m_current_state; }

    // The arenas of the frame, for the states' Append and the cull factories.
    LcUFastArena *GetTransformArena() { return &m_transform_arena; }
    LcUFastArena *GetFrustumArena() { return &m_frustum_arena; }
    LcUFastArena *GetCullArena() { return &m_cull_arena; }
    LcUFastArena *GetStateArena() { return &m_state_arena; }

protected:
    void StartRender(LcOcTraversable *root) override;
    int EndRender() override;

private:
    friend class LcOcPrioritizedWalk;
    void RealCheckFrameExpired();
    // Ends the frame when the context says input waits that the frame may
    // give way to, and sets the time of the next such check.
    void CheckInput();
    // The budget test of the walk itself, after a leaf or an opened group.
    void CheckWalkExpired(const LcOcTravState *s);
    // Expands one node; 0 when the node has surviving children to walk.
    int FirstTraverse(LcOcTravState *state);
    void ShowOnce();
    int IsClippedByPolicy();

    static LcUComponent m_component;

    int m_frame_shown;
    LcUFastArena m_transform_arena;
    LcUFastArena m_frustum_arena;
    LcUFastArena m_cull_arena;
    LcUFastArena m_state_arena;
    int m_frame_clipped;
    // Set when the budget ran out before the frame drew a shape: the walk
    // then descends to the nearest leaf without weighing the alternatives.
    int m_diving;
    int m_end_render_clipped;
    LcOcTimeOut m_frame_timeout;
    LcOcTimeOut m_end_render_timeout;
    LcOcTimeOut m_input_timeout;
    // Seconds between marks of the renderer's progress, and the time into
    // the frame at which the next is due.
    double m_mark_interval;
    double m_next_mark;
    LcOcTravState *m_current_state;
};
