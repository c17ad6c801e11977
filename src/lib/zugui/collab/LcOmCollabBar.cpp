// The collaboration bar: its toolbar and the forwarding to the collaborator.
#include "collab/LcOmCollabBar.h"

#include "collab/LcOmCollaborator.h"
#include "error/LcUComponent.h"
#include "frame/LcOmFrame.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"


void LcOmCollabBar::StartParts()
{
    LcOmCollaborator::Initialise();
}

void LcOmCollabBar::StopParts()
{
    LcOmCollaborator::Terminate();
}

LcOmCollabBar::LcOmCollabBar(const LcOmDesktopResourceModule *module, QWidget *parent)
    : LcOmToolBar(module, parent), LcOmBar(module)
{}

// Defined here because the header only declares LcOmCollaborator, and the unique_ptr needs the
// whole type to delete it.
LcOmCollabBar::~LcOmCollabBar() = default;

int LcOmCollabBar::Create(LcOmFrame *frame, LcOpState *state, unsigned titleId, unsigned id)
{
    m_state = state;
    if (!frame || !LcOmToolBar::Create(frame, kToolBar, id, titleId))
        return 0;
    // Set only once the toolbar exists; until then DelayShow finds no frame and asks for no
    // redraw.
    m_frame = frame;
    // The resource's layout is the template and the default, as for the
    // frame's other toolbars, so a saved arrangement keeps these buttons.
    Init();
    SetDefault();
    // A fallback for a title string that left the window title empty.
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Collaborate"));
    // Both tests are needed, since the result of a start stays readable after the component has
    // ended. When either fails the pointer stays null and the forwarding calls answer 0.
    if (LcOmCollaborator::IsInitialised() &&
        LcOmCollaborator::GetInitError() == LcOmCollaborator::eINIT_READY)
        m_collaborator = std::make_unique<LcOmCollaborator>(state);
    return 1;
}

void LcOmCollabBar::DelayShow(int show)
{
    setVisible(show != 0);
    // There may be no active view, or a view without a viewer; the bar is shown or hidden all the
    // same.
    LcOmView *view = m_frame ? m_frame->GetActiveOmView() : nullptr;
    if (view && view->EditViewer())
        view->EditViewer()->RequestDelayedRedraw(kRedrawOnShow);
}

int LcOmCollabBar::CanCollaborate()
{
    return m_collaborator ? m_collaborator->CanCollaborate() : 0;
}

int LcOmCollabBar::Collaborating()
{
    return m_collaborator ? m_collaborator->Collaborating() : 0;
}

int LcOmCollabBar::Driving()
{
    return m_collaborator ? m_collaborator->Driving() : 0;
}

int LcOmCollabBar::GetDriver(LcUWideStringBuffer *out)
{
    return m_collaborator ? m_collaborator->GetDriver(out) : 0;
}

int LcOmCollabBar::CollaborationPossible()
{
    return m_collaborator ? m_collaborator->CollaborationPossible() : 0;
}

void LcOmCollabBar::ToggleCollaborating()
{
    if (!m_collaborator)
        return;
    // The collaborator is asked at each toggle and the bar keeps no flag of its own, so the two
    // cannot disagree.
    if (m_collaborator->Collaborating())
        m_collaborator->StopCollaborating();
    else
        m_collaborator->StartCollaborating();
}

void LcOmCollabBar::ToggleDriver()
{
    if (!m_collaborator)
        return;
    // StopDriving may leave the collaborator driving when its goodbye cannot be sent; the next
    // toggle then tries to stop again.
    if (m_collaborator->Driving())
        m_collaborator->StopDriving();
    else
        m_collaborator->StartDriving();
}

void LcOmCollabBar::Refresh()
{
    if (m_collaborator)
        m_collaborator->Refresh();
}
