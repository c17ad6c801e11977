#include "scene/LcOpSceneProps.h"

#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{

LcUComponent s_component;

bool IsSceneProp(unsigned prop)
{
    switch (prop) {
    case LcOpPluginEnum::ePART_SAVED_VIEWS:
    case LcOpPluginEnum::ePART_BACKGROUND:
    case LcOpPluginEnum::ePART_HEADLIGHT:
    case LcOpPluginEnum::ePART_SPEED:
    case LcOpPluginEnum::ePART_CULLING:
    case LcOpPluginEnum::ePART_CURRENT_VIEW:
    case LcOpPluginEnum::ePART_PLAN_VIEW:
    case LcOpPluginEnum::ePART_SECTION_VIEW:
    case LcOpPluginEnum::ePART_CURRENT_ANIMATION:
        return true;
    default:
        return false;
    }
}

} // namespace

int LcOpSceneProps::GetIndexForProp(Prop prop)
{
    if (!IsSceneProp(prop))
        return -1;
    int count = LcOpElement::GetNumElements();
    for (int i = 0; i < count; ++i) {
        const LcOpElementClass *c = LcOpElement::GetClass(i);
        if (c && c->GetShadowedPart() == prop)
            return i;
    }
    return -1;
}

int LcOpSceneProps::HasProp(Prop prop) const
{
    int index = GetIndexForProp(prop);
    return index >= 0 && m_elements.GetElement(index) ? 1 : 0;
}

void LcOpSceneProps::RemovePropA(Prop prop)
{
    int index = GetIndexForProp(prop);
    if (index >= 0)
        m_elements.DeleteElement(index);
}

const LcOpElement *LcOpSceneProps::GetProp(Prop prop) const
{
    int index = GetIndexForProp(prop);
    return index >= 0 ? m_elements.GetElement(index) : nullptr;
}

LcOpElement *LcOpSceneProps::EditProp(Prop prop)
{
    int index = GetIndexForProp(prop);
    return index >= 0 ? m_elements.RequireElement(index) : nullptr;
}

void LcOpSceneProps::CopyFrom(const LcOpSceneProps &other)
{
    if (this != &other)
        m_elements.Overlay(other.m_elements, LcOpElementList::eOVERLAY_REPLACE, nullptr);
}

int LcOpSceneProps::Initialise()
{
    if (!s_component.Initialise("LcOpSceneProps", ""))
        return 1;
    LcUError::Initialise();
    LcOpElement::Initialise();
    return 1;
}

int LcOpSceneProps::Terminate()
{
    if (!s_component.Terminate())
        return 1;
    LcOpElement::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpSceneProps::IsInitialised()
{
    return s_component.IsInitialised();
}
