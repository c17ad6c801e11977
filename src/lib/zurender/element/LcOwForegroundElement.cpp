// The foreground element's component, class and record.
#include "element/LcOwForegroundElement.h"

#include "element/LcOwModuleElement.h"
#include "error/LcUComponent.h"
#include "resource/LcUResource.h"
#include "string/LcUWideLiteral.h"

namespace
{

constexpr const char *kUserNameKey = "lcow_foreground_undo";
constexpr LcUWideLiteral kUserNameDefault(u"Foreground");

// One instance for the whole process: start, stop and the initialised query all work on it, so
// that state belongs to the class and not to any one element.
LcUComponent s_component;

} // namespace

const unsigned short *LcOwForegroundElement::ClassUserName()
{
    return LcUResource::FindString(kUserNameKey, kUserNameDefault);
}

int LcOwForegroundElement::Initialise()
{
    // The class registration goes in as a callback, so StartComponent decides when it runs;
    // Terminate mirrors this with the same component.
    return LcOwModuleElement::StartComponent(&s_component, kClassName, [] { ElementT::Initialise(); });
}

int LcOwForegroundElement::Terminate()
{
    return LcOwModuleElement::StopComponent(&s_component, [] { ElementT::Terminate(); });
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
    // Must consume exactly what WriteContents emits, which is the entity alone; the address is
    // passed so the helper can set the member itself.
    LcOwModuleElement::ReadShaderEntity(context, &m_entity);
}
