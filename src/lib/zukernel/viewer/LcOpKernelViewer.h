// LcOpKernelViewer: the scene viewer of a review kernel. It watches the
// kernel and keeps itself in step with the review: the root partition it
// draws, its navigator's bounding box, up vector, viewpoint and speeds, the
// headlight, frame-time and culling settings, the clip planes, the
// background colour and the look of highlighted items. While it is the
// kernel's active viewer every change of its navigator's view is written
// back into the kernel's current view, and the gestures it starts and ends
// reach the kernel, so that the writes of one gesture are one undo step. It
// draws nothing while the kernel is inside an update.
//
// The class is abstract like LcOaViewer: the window services are the host
// viewer's. The kernel neither creates nor owns its viewers. Everything runs
// on the user-interface thread; the changing-view flag is the only guard
// against re-entry from the navigator's callback.
#pragma once

#include "viewer/LcOaViewer.h"
#include "watcher/LcOpStateWatcher.h"

class LcOpGlobalProps;
class LcOpKernel;

class LcOpKernelViewer : public LcOaViewer, public LcOpStateWatcher
{
public:
    // What ResetViewer brings up to date.
    enum ResetBits : unsigned
    {
        eRESET_VIEW = 0x1,
        eRESET_BOUNDS = 0x2,
        eRESET_SPEEDS = 0x4,
        eRESET_SETTINGS = 0x8,
        eRESET_REDRAW = 0x10,
        eRESET_ALL = 0x1F
    };
    // The kernel parts a viewer watches: headlight, speed, culling, current
    // view, global props, model contents, scene, selection, node overrides,
    // fragment transforms and the node part.
    static constexpr unsigned kWatchedParts = 0x14274134;
    // Viewpoint parts whose change is seen: camera, viewer, lighting,
    // render style and primitives.
    static constexpr unsigned kDrawnViewParts = 0xB03;

    // Detached. The host's window services do not exist while this runs, so
    // a host viewer made for a kernel attaches from its own constructor.
    LcOpKernelViewer();
    ~LcOpKernelViewer() override;

    // Watches kernel and takes everything from it but a redraw; a viewer
    // attached elsewhere leaves that kernel first. None does nothing.
    void Attach(LcOpKernel *kernel);
    // Ends the watch and lets go of the kernel's model: its paged geometry
    // reads through the kernel's file access, which ends with the kernel.
    void Detach();
    LcOpKernel *GetKernel() const;
    int IsChangingView() const { return m_changing_view; }
    int IsKernelInteractive() const { return m_kernel_interactive; }

    // LcOaViewer.
    void StartInteractive() override;
    void EndInteractive() override;
    // Draws unless the kernel is changing what would be drawn; then the
    // redraw is asked for again.
    void GLRender(int measure) override;
    // The background element's colour when the kernel has one.
    void SetupFrameBuffer(double r, double g, double b) override;

    // The navigator's view changed (not by the viewer itself).
    virtual void ViewChanged(const LcNvViewPoint &previous);
    // 1 when attached and the kernel's main viewer.
    virtual int ActiveViewer() const;
    // Brings the parts named by bits (ResetBits) up to date from the kernel.
    virtual void ResetViewer(unsigned bits);
    // The highlight appearance of the select props.
    virtual void ApplyGlobalProps(const LcOpGlobalProps *props);
    // Writes the navigator's viewpoint and the clip planes into the
    // kernel's current view, unless the kernel refuses the write.
    virtual void SetKernelView();
    // 0 here; a host viewer that is a window answers 1.
    virtual int IsWindowViewer() const { return 0; }

    // LcOpStateWatcher.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    // The kernel ending revokes the watch: the viewer lets go of its model
    // then, while the kernel's file access still exists.
    void Revoke(LcOpLock *lock) override;

private:
    static void ViewChangedCallback(LcNvNavBase *navigator, const LcNvViewPoint &previous, void *data);
    // The kernel's current view from a viewer that is not the active one:
    // only its navigation mode.
    void FollowParadigm();

    int m_changing_view = 0;
    int m_kernel_interactive = 0;
    int m_was_empty = 0;
};
