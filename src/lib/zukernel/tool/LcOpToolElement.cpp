/*
 * Copies, names and streams the current tool number. WriteContents and ReadContents must stay
 * mirror images, one enum each, or whatever follows in the stream is misread.
 */
#include "tool/LcOpToolElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "resource/LcUResource.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"

const unsigned short *LcOpToolElement::ClassUserName()
{
    static constexpr LcUWideLiteral kFallback(u"LcOpToolElement");
    return LcUResource::FindString(kClassName, kFallback);
}

void LcOpToolElement::CopyFrom(const LcOpElement *other)
{
    // The type check makes the static_cast valid; null or another element type leaves m_tool as it
    // was.
    if (other && other->GetTypeData() == GetTypeData())
        m_tool = static_cast<const LcOpToolElement *>(other)->m_tool;
}

void LcOpToolElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    context->GetStream()->WriteEnum(m_tool);
}

void LcOpToolElement::ReadContents(LcOpElementReadContext *context, void *)
{
    m_tool = context->GetStream()->ReadEnum();
}
