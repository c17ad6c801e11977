/*
 * Copies, streams and model updates are handed straight to the animation the element holds.
 */
#include "standard/LcOpCurrentAnimationElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"

void LcOpCurrentAnimationElement::CopyFrom(const LcOpElement *other)
{
    // The type check makes the static_cast valid; null, the element itself or an element of
    // another type leaves the animation unchanged.
    if (other && other != this && other->GetTypeData() == GetTypeData())
        m_animation = static_cast<const LcOpCurrentAnimationElement *>(other)->m_animation;
}

void LcOpCurrentAnimationElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    m_animation.WriteContents(context->GetStream());
}

void LcOpCurrentAnimationElement::ReadContents(LcOpElementReadContext *context, void *)
{
    m_animation.ReadContents(context->GetStream(), context->GetPartition());
}

void LcOpCurrentAnimationElement::UpdateModel(LcOpModelAction *action)
{
    m_animation.UpdateModel(action);
}
