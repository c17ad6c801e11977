/*
 * Brings the shadow element classes up and down as one component. s_component decides whether a
 * call does the work or returns 0 at once. An element class has to appear in both Initialise and
 * Terminate to be started and stopped with the rest.
 */
#include "shadow/LcOpShadowElements.h"

#include "element/LcOpElement.h"
#include "error/LcUComponent.h"
#include "shadow/LcOpShadFragMaterialElement.h"
#include "shadow/LcOpShadFragTransformElement.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "shadow/LcOpShadOrientationElement.h"
#include "shadow/LcOpShadOverridesElement.h"
#include "shadow/LcOpShadSceneLightsElement.h"

namespace
{

LcUComponent s_component;

} // namespace

int LcOpShadowElements::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpShadowElements", __FILE__);
    if (!start.IsFirst())
        return 0;
    // The base registry comes first, because the element classes below build on it.
    LcOpElement::Initialise();
    LcOpShadOverridesElement::Initialise();
    LcOpShadNodeAttribsElement::Initialise();
    LcOpShadOrientationElement::Initialise();
    LcOpShadSceneLightsElement::Initialise();
    LcOpShadFragTransformElement::Initialise();
    LcOpShadFragMaterialElement::Initialise();
    return 1;
}

int LcOpShadowElements::Terminate()
{
    // When the component answers zero, the element classes stay up and the caller gets 0.
    if (!s_component.Terminate())
        return 0;
    LcOpShadOverridesElement::Terminate();
    LcOpShadNodeAttribsElement::Terminate();
    LcOpShadOrientationElement::Terminate();
    LcOpShadSceneLightsElement::Terminate();
    LcOpShadFragTransformElement::Terminate();
    LcOpShadFragMaterialElement::Terminate();
    // The base goes last, after the classes that depend on it.
    LcOpElement::Terminate();
    return 1;
}

int LcOpShadowElements::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpShadowElements::GetComponent()
{
    return &s_component;
}
