#include "views/LcOpView.h"

#include "action/LcOpModelAction.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Views of older documents carry neither redlines nor records.
constexpr int kRedlinesVersion = 3;

} // namespace

void LcOpView::Merge(LcOpSavedView *other, const unsigned short *suffix)
{
    LcOpSavedView::Merge(other, suffix);
    if (!other || other == this || other->GetType() != eVIEW)
        return;
    LcOpView *from = static_cast<LcOpView *>(other);
    LcOpAnonView::operator=(*from);
    m_redlines.Merge(&from->m_redlines);
    if (from->m_records.Size() > 0)
        m_records = from->m_records;
}

void LcOpView::WriteContents(LcUWriteStream *stream) const
{
    LcOpSavedView::WriteContents(stream);
    *stream << static_cast<const LcOpAnonView &>(*this);
    m_redlines.WriteContents(stream);
    m_records.WriteContentsImplicit(stream);
}

void LcOpView::ReadContents(LcUReadStream *stream, LcOaPartition *partition)
{
    LcOpSavedView::ReadContents(stream, partition);
    *stream >> static_cast<LcOpAnonView &>(*this);
    m_redlines.Clear();
    m_records.Clear();
    if (stream->GetCurrentReadVersion() >= kRedlinesVersion && !stream->IsError()) {
        m_redlines.ReadContents(stream);
        if (!stream->IsError())
            m_records.ReadContentsImplicit(stream);
    }
}

void LcOpView::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    if (action->GetType() == LcOpModelAction::eUPDATE_WORLD_SPACE)
        Transform(action->UpdateWorldSpace());
    m_records.UpdateModel(action);
}
