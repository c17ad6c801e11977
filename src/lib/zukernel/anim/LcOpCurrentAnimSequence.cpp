/*
 * Copies the state's current animation once, then answers each time asked for with a view of that
 * copy, so the copy is fixed at construction. On a tool kernel the frame's records and redlines
 * are also written into the state first.
 */
#include "anim/LcOpCurrentAnimSequence.h"

#include "standard/LcOpRedlineElement.h"
#include "state/LcOpAutoLock.h"
#include "tool/LcOpKernelTool.h"

LcOpCurrentAnimSequence::LcOpCurrentAnimSequence(LcOpState *state)
{
    if (const LcOpAnimView *current = state ? state->GetCurrentAnimation() : nullptr)
        m_animation.SetAnimation(current, state);
}

LcOpAnonView LcOpCurrentAnimSequence::GetSequenceView(LcOpState *state, double time, int restart)
{
    LcOpView view = m_animation.GetView(time);
    // Ended only after this call's view is taken, so a restart concerns later calls.
    if (restart)
        m_animation.EndGetViewSequence();
    if (auto *kernel = dynamic_cast<LcOpKernelTool *>(state)) {
        kernel->ApplyElementRecordList(view.GetRecords(), nullptr);
        // The frame's redlines are shown for the picture only: no step of
        // the user's to undo.
        LcOpAutoLock lock(LcOpRedlineElement::GetClass(), kernel, LcOpPluginEnum::ePART_UNDO);
        // Without the lock the redlines are skipped and the view is still returned.
        if (LcOpRedlineElement *element =
                lock.IsLocked() ? LcOpRedlineElement::Edit(kernel, lock) : nullptr) {
            element->m_redlines = view.GetRedlines();
            element->m_text.SetFromMultiString(kOwner);
            element->m_value = 1;
            element->m_camera = view.GetViewPoint().GetRenderCamera();
        }
    }
    return LcOpAnonView(view);
}
