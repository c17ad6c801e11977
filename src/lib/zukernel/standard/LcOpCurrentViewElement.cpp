/*
 * Sets a new viewpoint and empties the clip planes, the latter even for a null viewpoint.
 */
#include "standard/LcOpCurrentViewElement.h"

void LcOpCurrentViewElement::SetViewPoint(const LcNvViewPoint *viewPoint)
{
    if (viewPoint)
        *m_view.EditViewPoint() = *viewPoint;
    *m_view.EditClipPlanes() = LcOaClipPlaneSet();
}
