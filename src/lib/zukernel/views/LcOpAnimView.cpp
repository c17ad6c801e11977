/*
 * Merges animations and stores them as stream or XML, leaving the children to the group class.
 */
#include "views/LcOpAnimView.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"

void LcOpAnimView::Merge(LcOpSavedView *other, const unsigned short *suffix)
{
    if (!other || other == this || other->GetType() != eANIM)
        return;
    // Children are merged first; loop and smoothing are then replaced by the other animation's
    // values.
    LcOpGroupView::Merge(other, suffix);
    const LcOpAnimView *from = static_cast<const LcOpAnimView *>(other);
    m_loop = from->m_loop;
    m_smoothing = from->m_smoothing;
}

void LcOpAnimView::WriteContents(LcUWriteStream *stream) const
{
    // Calls the saved view's version, not the group's, so that loop and smoothing come before the
    // children. ReadContents must keep this order.
    LcOpSavedView::WriteContents(stream);
    stream->WriteBitfield(m_loop);
    stream->WriteEnum(m_smoothing);
    WriteGroupContents(stream);
}

void LcOpAnimView::ReadContents(LcUReadStream *stream, LcOaPartition *partition)
{
    LcOpSavedView::ReadContents(stream, partition);
    m_loop = stream->ReadBitfield();
    m_smoothing = stream->ReadEnum();
    ReadGroupContents(stream, partition);
}

void LcOpAnimView::SerialiseXML(LcUXMLStream *stream)
{
    static constexpr LcUWideLiteral kElement(u"animation");
    SerialiseElementXML(stream, kElement);
}
