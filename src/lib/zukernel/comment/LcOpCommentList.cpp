#include "comment/LcOpCommentList.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Room reserved up front for a count read from a stream, so that a damaged
// count cannot make the reader allocate for comments that are not there.
constexpr int kMaxReserve = 128;

} // namespace

void LcOpCommentList::Append(const LcOpCommentList &other)
{
    if (&other == this) {
        LcOpCommentList copy(other);
        Append(copy);
        return;
    }
    for (int i = 0; i < other.Size(); ++i)
        PushBackCopy(*other[i]);
}

void LcOpCommentList::Merge(LcOpCommentList *other)
{
    if (!other || other == this)
        return;
    int before = Size();
    for (int i = 0; i < other->Size(); ++i) {
        LcOpComment *c = (*other)[i];
        int duplicate = 0;
        for (int j = 0; j < before && !duplicate; ++j)
            duplicate = *(*this)[j] == *c;
        if (duplicate || !PushBackOwn(c))
            delete c;
    }
    other->ClearAndTakeOwn();
}

void LcOpCommentList::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->WriteContents(stream);
}

void LcOpCommentList::ReadContents(LcUReadStream *stream)
{
    Clear();
    int n = stream->ReadInt32();
    if (n <= 0 || stream->IsError())
        return;
    Reserve(n < kMaxReserve ? n : kMaxReserve);
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        LcOpComment *c = new LcOpComment(0);
        c->ReadContents(stream);
        if (!PushBackOwn(c)) {
            delete c;
            break;
        }
    }
}
