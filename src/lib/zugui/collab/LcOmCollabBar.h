#pragma once
// LcOmCollabBar: the small dockable toolbar of the collaboration commands
// (join or leave, drive or stop driving, refresh). It owns the main frame's
// one collaborator and is the frame's only way to reach it: the frame's
// command handlers and their update handlers call the forwarding
// operations, each of which answers 0 (or does nothing) when the
// conferencing module did not start and so there is no collaborator. The
// bar shows its buttons either way; the frame greys them out.
//
// Component "LcOmCollabBar": the first start also starts LcOmCollaborator,
// the last end ends it.

#include <memory>

#include "bars/LcOmBar.h"
#include "toolbar/LcOmToolBar.h"

class LcOmCollaborator;
class LcOmFrame;
class LcOpState;
class LcUComponent;
class LcUWideStringBuffer;

class LcOmCollabBar : public LcOmToolBar, public LcOmBar<LcOmCollabBar>
{
public:
    // Component "LcOmCollabBar" (LcOmBar): starts the collaborator's.
    static constexpr const char *kComponentName = "LcOmCollabBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmCollabBar";
    static void StartParts();
    static void StopParts();
    // The toolbar resource of the buttons.
    static constexpr unsigned kToolBar = 13156;
    // The redraw the active view is asked for when the bar is shown or
    // hidden, so it repaints the area the bar took or gave up.
    static constexpr unsigned kRedrawOnShow = 2;

    explicit LcOmCollabBar(const LcOmDesktopResourceModule *module, QWidget *parent = nullptr);
    ~LcOmCollabBar() override;

    // The toolbar of frame from resource kToolBar under id, its title the
    // string titleId; the collaborator over state when the component
    // started. 0 when the toolbar cannot be made; 1 also without a
    // collaborator.
    int Create(LcOmFrame *frame, LcOpState *state, unsigned titleId, unsigned id);

    // Shows or hides the bar, then asks the frame's active view for a
    // delayed redraw.
    virtual void DelayShow(int show);

    int CanCollaborate();
    int Collaborating();
    int Driving();
    int GetDriver(LcUWideStringBuffer *out);
    int CollaborationPossible();
    void ToggleCollaborating();
    void ToggleDriver();
    void Refresh();

    LcOmCollaborator *GetCollaborator() const { return m_collaborator.get(); }

private:
    LcOpState *m_state = nullptr;
    LcOmFrame *m_frame = nullptr;
    std::unique_ptr<LcOmCollaborator> m_collaborator;
};
