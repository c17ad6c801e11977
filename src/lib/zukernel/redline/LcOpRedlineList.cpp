#include "redline/LcOpRedlineList.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Room reserved up front for a count read from a document.
constexpr int kMaxReserve = 128;

} // namespace

void LcOpRedlineList::WriteContents(LcUWriteStream *stream) const
{
    int version = stream->GetFormatVersion();
    int n = 0;
    for (int i = 0; i < Size(); ++i)
        n += LcOpRedline::IsSupported((*this)[i], version) ? 1 : 0;
    stream->WriteInt32(n);
    for (int i = 0; i < Size(); ++i) {
        const LcOpRedline *r = (*this)[i];
        if (!LcOpRedline::IsSupported(r, version))
            continue;
        stream->WriteEnum((unsigned)r->GetType());
        r->WriteContents(stream);
    }
}

void LcOpRedlineList::ReadContents(LcUReadStream *stream)
{
    Clear();
    int n = stream->ReadInt32();
    if (n <= 0 || stream->IsError())
        return;
    Reserve(n < kMaxReserve ? n : kMaxReserve);
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        unsigned type = stream->ReadEnum();
        if (stream->IsError())
            return;
        LcOpRedline *r =
            type <= (unsigned)LcOpRedline::eRL_TEXT ? LcOpRedline::CreateFromType((int)type) : nullptr;
        if (!r) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        r->ReadContents(stream);
        if (!PushBackOwn(r))
            delete r;
    }
}

void LcOpRedlineList::Merge(LcOpRedlineList *other)
{
    if (!other || other == this)
        return;
    int before = Size();
    for (int i = 0; i < other->Size(); ++i) {
        LcOpRedline *r = (*other)[i];
        int duplicate = !r;
        for (int j = 0; j < before && !duplicate; ++j)
            duplicate = (*this)[j] && (*this)[j]->Equals(r);
        if (duplicate || !PushBackOwn(r))
            delete r;
    }
    other->ClearAndTakeOwn();
}
