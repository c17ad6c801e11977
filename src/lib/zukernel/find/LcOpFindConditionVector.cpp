#include "find/LcOpFindConditionVector.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Room reserved up front for a count read from a document.
constexpr int kMaxReserve = 50;

} // namespace

bool LcOpFindConditionVector::operator==(const LcOpFindConditionVector &other) const
{
    if (Size() != other.Size())
        return false;
    for (int i = 0; i < Size(); ++i)
        if (*(*this)[i] != *other[i])
            return false;
    return true;
}

int LcOpFindConditionVector::DependsOn(const LcOpUserPropertyData &data) const
{
    for (int i = 0; i < Size(); ++i)
        if ((*this)[i]->DependsOn(data))
            return 1;
    return 0;
}

void LcOpFindConditionVector::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->WriteContents(stream);
}

void LcOpFindConditionVector::ReadContents(LcUReadStream *stream)
{
    Clear();
    int n = stream->ReadInt32();
    if (n <= 0 || stream->IsError())
        return;
    Reserve(n < kMaxReserve ? n : kMaxReserve);
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        LcOpFindCondition *c = new LcOpFindCondition();
        c->ReadContents(stream);
        if (stream->IsError() || !PushBackOwn(c)) {
            delete c;
            return;
        }
    }
}
