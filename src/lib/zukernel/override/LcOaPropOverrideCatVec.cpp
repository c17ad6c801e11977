/*
 * Owns its categories through raw pointers: Clear deletes them, copying clones each one, and
 * reading builds them from a stream. WriteContents and ReadContents mirror each other field by
 * field, so a change to one needs the same change in the other. Reading appends a category only
 * once all its properties have arrived, which keeps half-read ones out of the list.
 */
#include "override/LcOaPropOverrideCatVec.h"

#include <algorithm>
#include <memory>

#include "name/LcOaName.h"
#include "property/LcOaProperty.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

LcOaPropOverrideCatVec &LcOaPropOverrideCatVec::operator=(const LcOaPropOverrideCatVec &other)
{
    // Without this, Clear would delete the categories about to be copied.
    if (this == &other)
        return *this;
    Clear();
    for (const LcOaPropOverrideCategory *category : other.m_categories)
        m_categories.push_back(new LcOaPropOverrideCategory(*category));
    return *this;
}

void LcOaPropOverrideCatVec::Clear()
{
    for (LcOaPropOverrideCategory *category : m_categories)
        delete category;
    m_categories.clear();
}

void LcOaPropOverrideCatVec::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    for (const LcOaPropOverrideCategory *category : m_categories) {
        stream->WriteWideString(category->GetName()->GetUserNameA());
        const LcOaPropertyVector &properties = category->GetProperties();
        stream->WriteInt32(properties.Size());
        for (int i = 0; i < properties.Size(); ++i)
            properties[i]->WriteContents(stream);
    }
}

void LcOaPropOverrideCatVec::ReadContents(LcUReadStream *stream)
{
    Clear();
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // The count comes from the stream, so it sets memory aside only up to the limit: a count of
    // 1000000 reserves 256, and the vector grows as categories really arrive.
    m_categories.reserve((size_t)std::min(count, kMaxReserve));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        // The unique_ptr frees the unfinished category on the early returns below; release hands a
        // complete one to the list.
        auto category = std::make_unique<LcOaPropOverrideCategory>();
        LcUWideStringBuffer userName;
        stream->ReadWideString(&userName);
        category->SetUserName(userName.GetString());
        int properties = stream->ReadInt32();
        if (stream->IsError())
            return;
        if (properties < 0) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        LcOaPropertyVector &out = category->EditProperties();
        for (int k = 0; k < properties && !stream->IsError(); ++k) {
            LcOaProperty property;
            property.ReadContents(stream);
            if (!stream->IsError())
                out.PushBackCopy(property);
        }
        if (stream->IsError())
            return;
        m_categories.push_back(category.release());
    }
}
