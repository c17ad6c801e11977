/*
 * Copies the count of applied segments between elements and streams it as a single 32-bit integer,
 * so WriteContents and ReadContents must keep the same layout.
 */
#include "tool/LcOpMeasureTransformObjectsElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"

const unsigned short *LcOpMeasureTransformObjectsElement::ClassUserName()
{
    static constexpr LcUWideLiteral kName(u"LcOpMeasureTransformObjectsElement");
    return kName;
}

void LcOpMeasureTransformObjectsElement::CopyFrom(const LcOpElement *other)
{
    // The type check is what makes the cast below valid; a null or an element of another class
    // leaves the count as it was.
    if (other && other->GetTypeData() == GetTypeData())
        m_count = static_cast<const LcOpMeasureTransformObjectsElement *>(other)->m_count;
}

void LcOpMeasureTransformObjectsElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    context->GetStream()->WriteInt32(m_count);
}

void LcOpMeasureTransformObjectsElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context->GetStream();
    const int count = stream->ReadInt32();
    // A count below zero would index before the first anchor.
    if (count < 0) {
        // The failure is reported through the stream because the method itself returns nothing.
        stream->SetError(LcUStream::ePARSE_ERROR);
        m_count = 0;
        return;
    }
    m_count = count;
}
