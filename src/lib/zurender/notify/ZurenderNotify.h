#pragma once
// ZurenderNotify: the module's handler of kit session events while its
// dock bar lives. Materials dropped into the session's library become the
// review's materials, and materials dragged out of it leave the review
// with their assignments, each as one named edit (one undo step); renames
// follow into the review; light, scenery and material list events go to
// the dock bar's managers; render progress goes to an attached host
// progress object or the status bar, and the user can stop a render from
// it. Editors pick 3D points in the viewer through Pick3DPoint.
//
// Library events are guarded by a busy mark so that the handler's own
// edits, which raise further events, go to the base handler. The mark is
// cleared on every way out of the handler: a mark left set would turn
// every later event (render progress and its cancel included) away.
#include "notify/ZurenderRuntimeNotify.h"

#include <string>

#include "vector/LcLPos3f.h"

class LcOpProgress;
class QPoint;
class LcOpState;
class ZurenderDialog;
class ZurenderDialogNotifyTargets;

class ZurenderNotify : public ZurenderRuntimeNotify
{
public:
    // The event codes the handler reads.
    enum Code : unsigned
    {
        eLEFT_CONTAINER = 105,
        eENTERED_CONTAINER = 106,
        eRENAMED = 116,
        eSTAGE_BEGINS = 600,
        eSTAGE_ENDS = 601,
        ePERCENT_DONE = 602,
        ePREPROCESS_TEXT = 605,
        eRENDER_PASS_TEXT = 617
    };
    // The progress stages of a render by one of the kit's renderers, and of
    // an interactive cache rendering (the interactive renderer's own
    // progress, process 1), as code 600 names them.
    static constexpr unsigned kRenderingStage = 0x170200, kCacheRenderingStage = 0x720100;
    // The text the status bar shows once a render came from the interactive
    // renderer's cache, shading again only what changed.
    static constexpr const char *kCacheRenderingKey = "zurender_render_from_cache";
    // The answer to code 602 that asks the renderer to stop.
    static constexpr int kStop = 6;
    // The kit session variable of the session's library entity.
    static constexpr unsigned kLibraryVariable = 0xC08403;

    // targets: the dock bar's lists and progress display (may be null).
    ZurenderNotify(LcOpState *state, ZurenderDialog *dialog, ZurenderDialogNotifyTargets *targets,
                   void *owner);

    int SessionNotifyHandler(_LtEntity *entity, unsigned kind, unsigned code, void *data, LtData *value,
                             char *arguments) override;
    // 0 after writing point and calling callback; 2 when nothing was
    // picked (also when the pick ends because the window or the program
    // closes), the output then left at (2, 2, 2).
    int Pick3DPoint(QWidget *window, double *point, PickCallback callback) override;
    // What a pick is for, by the window that asks: a point in the selected
    // item's frame (the texture-space page), a light's position (the light
    // editor) or a plain world point.
    enum Purpose
    {
        ePICK_LIGHT = 0,
        ePICK_ITEM_FRAME = 1,
        ePICK_WORLD = 2
    };
    int PickPurpose(const QWidget *window) const;

    // Progress reporting around a render: to progress (on when given) for
    // frames frames; ResetProgress detaches it and reports to the status
    // bar when on.
    void AttachProgress(LcOpProgress *progress, int frames);
    void ResetProgress(int on);

    // Kind 0 a preprocessing message, 1 a render-pass message; text may be
    // null (the default text). Only while a message is pending.
    void ShowProgressMessage(int kind, const char *text);

    int IsBusy() const { return m_busy; }
    double GetLightNudgeFactor() const { return m_nudge; }
    // The last text shown in the status bar (without a progress object).
    const std::string &GetLastStatus() const { return m_last_status; }
    // The status bar's sign of how a render was made: a cache rendering
    // shows kCacheRenderingKey's text; the next render takes it away.
    void NoteRenderStage(unsigned stage);

private:
    // The point under global in the first of the main frame's views whose
    // window holds it; false when no view is there or none picks a surface.
    static bool PickInViews(const QPoint &global, LcLPos3f *hit);
    int HandleContainerEvent(unsigned code, const LtData *arguments);
    void HandleRename(const LtData *arguments);

    LcOpState *m_state;
    ZurenderDialog *m_dialog;
    ZurenderDialogNotifyTargets *m_targets;
    void *m_owner;
    int m_busy = 0;
    LcOpProgress *m_progress = nullptr;
    int m_frames = 1;
    int m_render_count = 0;
    int m_preprocess_count = 0;
    int m_reporting = 0;
    int m_pending = 0;
    double m_nudge;
    std::string m_last_status;
};
