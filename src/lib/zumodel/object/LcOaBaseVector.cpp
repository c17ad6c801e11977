// Counted reference vectors of scene objects and their stream form.
#include "object/LcOaBaseVector.h"

#include "object/LcOaBase.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

LcOaBaseVector::LcOaBaseVector(const LcOaBaseVector &other) : m_items(other.m_items)
{
    for (LcOaBase *item : m_items)
        if (item)
            item->Ref();
}

LcOaBaseVector &LcOaBaseVector::operator=(const LcOaBaseVector &other)
{
    if (this == &other)
        return *this;
    // Reference the new elements first: they may be the old ones.
    for (LcOaBase *item : other.m_items)
        if (item)
            item->Ref();
    std::vector<LcOaBase *> copy = other.m_items;
    Clear();
    m_items.swap(copy);
    return *this;
}

LcOaBaseVector::~LcOaBaseVector()
{
    Clear();
}

void LcOaBaseVector::PushBack(LcOaBase *object)
{
    if (object)
        object->Ref();
    m_items.push_back(object);
}

void LcOaBaseVector::Clear()
{
    std::vector<LcOaBase *> items;
    items.swap(m_items);
    for (LcOaBase *item : items)
        if (item)
            item->Unref();
}

void LcOaBaseVector::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32((int)m_items.size());
    for (LcOaBase *item : m_items)
        LcOaBase::Write(stream, item);
}

void LcOaBaseVector::ReadContents(LcUReadStream *stream)
{
    Clear();
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // The count is not trusted for the reservation: the vector grows with
    // the elements that actually arrive.
    m_items.reserve((size_t)(count < kMaxReserve ? count : kMaxReserve));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaBase *item = LcOaBase::Read(stream);
        if (!item) {
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            Clear();
            return;
        }
        PushBack(item);
    }
    if (stream->IsError())
        Clear();
}
