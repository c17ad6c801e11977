#include "views/LcOpCutView.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

void LcOpCutView::Merge(LcOpSavedView *other, const unsigned short *suffix)
{
    LcOpSavedView::Merge(other, suffix);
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
    LcOpSavedView::ReadContents(stream, partition);
    m_delay = stream->ReadFloat();
}
