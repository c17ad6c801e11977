/*
 * Streams a placement change in a fixed field order that both methods must share: node path,
 * transform, mirror flag, units.
 */
#include "shadow/LcOpShadNodeAttribsDelta.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

void LcOpShadNodeAttribsDelta::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    context->WriteNodeImplicit(m_node);
    *stream << m_transform;
    stream->WriteBoolean(m_reverses);
    stream->WriteEnum((unsigned)m_linear_units);
}

void LcOpShadNodeAttribsDelta::ReadContents(LcOpElementReadContext *context)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    m_node = context->ReadNodeImplicit();
    LcLTransform3f transform;
    *stream >> transform;
    int reverses = stream->ReadBoolean();
    unsigned units = stream->ReadEnum();
    // The error test follows all four reads, so a failure at any point drops the node, and
    // ApplyDelta then hands the delta back without moving anything.
    if (stream->IsError()) {
        m_node = nullptr;
        return;
    }
    Set(transform, reverses, (int)units);
}
