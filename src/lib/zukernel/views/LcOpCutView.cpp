/*
 * Merges cuts and stores them, adding one delay value after the saved view's own data in both the
 * stream and the XML form.
 */
#include "views/LcOpCutView.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "xml/LcUXMLStream.h"

namespace
{

constexpr LcUWideLiteral kCutView(u"cutview");
constexpr LcUWideLiteral kDelay(u"delay");

} // namespace

void LcOpCutView::Merge(LcOpSavedView *other, const unsigned short *suffix)
{
    LcOpSavedView::Merge(other, suffix);
    // The base merge runs for any other view, but the delay is taken from another cut alone. The
    // longer one wins: 2 merged with 5 gives 5, and 5 with 2 stays 5.
    if (other && other != this && other->GetType() == eCUT) {
        double delay = static_cast<const LcOpCutView *>(other)->m_delay;
        if (delay > m_delay)
            m_delay = delay;
    }
}

void LcOpCutView::WriteContents(LcUWriteStream *stream) const
{
    LcOpSavedView::WriteContents(stream);
    stream->WriteFloat(m_delay);
}

void LcOpCutView::ReadContents(LcUReadStream *stream, LcOaPartition *partition)
{
    // Must read in the order WriteContents writes, base data first.
    LcOpSavedView::ReadContents(stream, partition);
    m_delay = stream->ReadFloat();
}

void LcOpCutView::SerialiseXML(LcUXMLStream *stream)
{
    SerialiseElementXML(stream, kCutView);
}

void LcOpCutView::SerialiseContentsXML(LcUXMLStream *stream)
{
    LcOpSavedView::SerialiseContentsXML(stream);
    stream->ChildElement(kDelay, delayCallback, this);
}

void LcOpCutView::delayCallback(LcUXMLStream *stream, const unsigned short *, void *cut)
{
    stream->BeginElement(kDelay);
    // Passes the member's address, so the stream works on the cut's own delay.
    stream->ContentDouble(&static_cast<LcOpCutView *>(cut)->m_delay);
    stream->EndElement();
}
