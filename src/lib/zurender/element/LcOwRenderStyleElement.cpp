// The render-style element's component, class and record.
#include "element/LcOwRenderStyleElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "element/LcOwModuleElement.h"
#include "error/LcUComponent.h"
#include "resource/LcUResource.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"

namespace
{

// Registers the render-style element through the start and stop shared by the module's elements,
// and stores its value as a shader entity followed by a versioned switch. Writing and reading walk
// the same order, so a change to one must be made in the other.
constexpr const char *kUserNameKey = "lcow_render_style_undo";
constexpr LcUWideLiteral kUserNameDefault(u"Render Style");

LcUComponent s_component;

} // namespace

const unsigned short *LcOwRenderStyleElement::ClassUserName()
{
    return LcUResource::FindString(kUserNameKey, kUserNameDefault);
}

int LcOwRenderStyleElement::Initialise()
{
    return LcOwModuleElement::StartComponent(&s_component, kClassName, [] { ElementT::Initialise(); });
}

int LcOwRenderStyleElement::Terminate()
{
    return LcOwModuleElement::StopComponent(&s_component, [] { ElementT::Terminate(); });
}

int LcOwRenderStyleElement::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOwRenderStyleElement::GetComponent()
{
    return &s_component;
}

void LcOwRenderStyleElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcOwModuleElement::WriteShaderEntity(context, m_entity);
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    // The format being written decides: version 65 ends after the entity, version 66 adds the
    // Boolean.
    if (stream && stream->GetFormatVersion() >= kFirstAutoExposureVersion)
        stream->WriteBoolean(m_auto_exposure);
}

void LcOwRenderStyleElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcOwModuleElement::ReadShaderEntity(context, &m_entity);
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    // After a failed entity read the position in the stream means nothing, so the switch is not
    // attempted and keeps its value.
    if (!stream || stream->IsError() || stream->GetCurrentReadVersion() < kFirstAutoExposureVersion)
        return;
    const int on = stream->ReadBoolean();
    // Stored only once the read has succeeded, so a truncated record cannot change the switch.
    if (!stream->IsError())
        m_auto_exposure = on ? 1 : 0;
}
