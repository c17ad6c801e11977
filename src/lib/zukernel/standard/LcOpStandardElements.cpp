/*
 * Registers a fixed set of element classes on the first start and unregisters them on the last
 * stop, with a shared component object deciding which call is first or last. A class added to
 * Initialise needs its matching line in Terminate.
 */
#include "standard/LcOpStandardElements.h"

#include "element/LcOpElement.h"
#include "error/LcUComponent.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpNextCommentIdElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSectionViewElement.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "standard/LcOpSpeedElement.h"

namespace
{

LcUComponent s_component;

} // namespace

int LcOpStandardElements::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpStandardElements", __FILE__);
    if (!start.IsFirst())
        return 0;
    // The base element component has to be up before a class registers with it, and for the same
    // reason it is the last to go in Terminate.
    LcOpElement::Initialise();
    // Registration order decides the class indices of this process.
    LcOpSavedViewsElement::Initialise();
    // A class put in the middle of this list shifts the index of those after it, so indices are
    // not to be kept beyond the process.
    LcOpCurrentViewElement::Initialise();
    LcOpPlanViewElement::Initialise();
    LcOpSectionViewElement::Initialise();
    LcOpCurrentAnimationElement::Initialise();
    LcOpHeadlightElement::Initialise();
    LcOpSpeedElement::Initialise();
    LcOpCullingElement::Initialise();
    LcOpBackgroundElement::Initialise();
    LcOpSelectionElement::Initialise();
    LcOpSelectionSetsElement::Initialise();
    LcOpRedlineElement::Initialise();
    LcOpFindSpecElement::Initialise();
    LcOpNextCommentIdElement::Initialise();
    return 1;
}

int LcOpStandardElements::Terminate()
{
    // Stops before the last one return 0 here and leave the classes registered for the remaining
    // users, so starts and stops must be paired.
    if (!s_component.Terminate())
        return 0;
    LcOpNextCommentIdElement::Terminate();
    LcOpFindSpecElement::Terminate();
    LcOpRedlineElement::Terminate();
    LcOpSavedViewsElement::Terminate();
    LcOpCurrentViewElement::Terminate();
    LcOpPlanViewElement::Terminate();
    LcOpSectionViewElement::Terminate();
    LcOpCurrentAnimationElement::Terminate();
    LcOpHeadlightElement::Terminate();
    LcOpSpeedElement::Terminate();
    LcOpCullingElement::Terminate();
    LcOpBackgroundElement::Terminate();
    LcOpSelectionElement::Terminate();
    LcOpSelectionSetsElement::Terminate();
    LcOpElement::Terminate();
    return 1;
}

int LcOpStandardElements::IsInitialised()
{
    return s_component.IsInitialised();
}
