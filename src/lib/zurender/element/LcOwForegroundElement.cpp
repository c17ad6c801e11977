// The foreground element's component, class and record.
#include "element/LcOwForegroundElement.h"

#include "element/LcOwModuleElement.h"
#include "element/LcOwVistrelElement.h"
#include "error/LcUComponent.h"
#include "resource/LcUResource.h"
#include "string/LcUWideLiteral.h"

namespace
{

constexpr const char *kUserNameKey = "lcow_foreground_undo";
constexpr LcUWideLiteral kUserNameDefault(u"Foreground");

LcUComponent s_component;

} // namespace

const unsigned short *LcOwForegroundElement::ClassUserName()
{
    return LcUResource::FindString(kUserNameKey, kUserNameDefault);
}

int LcOwForegroundElement::Initialise()
{
    LcUComponent::Start start(&s_component, kClassName, __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOwVistrelElement::Initialise();
    ElementT::Initialise();
    return 1;
}

int LcOwForegroundElement::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    ElementT::Terminate();
    LcOwVistrelElement::Terminate();
    return 1;
}

int LcOwForegroundElement::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOwForegroundElement::GetComponent()
{
    return &s_component;
}

void LcOwForegroundElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcOwModuleElement::WriteShaderEntity(context, m_entity);
}

void LcOwForegroundElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcOwModuleElement::ReadShaderEntity(context, &m_entity);
}
