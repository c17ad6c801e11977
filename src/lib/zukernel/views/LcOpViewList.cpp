/*
 * Stores the children of a group as a counted run of nodes, reads them back, and forwards model
 * changes to each child.
 */
#include "views/LcOpViewList.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Room reserved up front for a count read from a document.
constexpr int kMaxReserve = 128;

} // namespace

void LcOpViewList::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    for (int i = 0; i < Size(); ++i)
        LcOpSavedView::WriteView(stream, (*this)[i]);
}

void LcOpViewList::ReadContents(LcUReadStream *stream, LcOaPartition *partition)
{
    Clear();
    int n = stream->ReadInt32();
    if (n <= 0 || stream->IsError())
        return;
    // The count is only a hint: 1000 reserves 128, and the list grows as nodes really arrive.
    Reserve(n < kMaxReserve ? n : kMaxReserve);
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        LcOpSavedView *view = LcOpSavedView::ReadView(stream, partition);
        // A view that PushBackOwn refuses still belongs to this loop, so it is freed here.
        if (view && !PushBackOwn(view))
            delete view;
    }
}

void LcOpViewList::UpdateModel(LcOpModelAction *action)
{
    for (int i = 0; i < Size(); ++i)
        if ((*this)[i])
            (*this)[i]->UpdateModel(action);
}
