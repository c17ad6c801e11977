// The element's chunk written to and read from bytes as documents carry it:
// an object archive whose path link map numbers the model's links, so the
// tests' selections and result links travel as they do in a document.
// Shared by the element tests and the element reader's fuzz target.
#pragma once

#include <vector>

#include "archive/LcOaArchive.h"
#include "element/LcOpCollidorElement.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"

// The element's chunk over model; empty when the write failed.
inline std::vector<unsigned char> TkCollidorElementWrite(const LcOpCollidorElement &element,
                                                         LcOaPartition *model)
{
    LcUStreamBlockBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        if (!archive.SetWriteVersion((int)LcOaBase::eCURRENT_VERSION))
            return {};
        archive.SetCompressed(0);
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(&archive);
        base->SetRootPartition(model);
        base->GetPathLinkMap()->GenerateWriteMap(&archive);
        LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_TKD, nullptr, model, nullptr);
        if (!archive.BeginWrite(0))
            return {};
        element.WriteContents(&context, nullptr);
        const bool failed = archive.IsError();
        if (!archive.EndWrite() || failed)
            return {};
    }
    std::vector<unsigned char> bytes;
    for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
        const int length = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
        bytes.insert(bytes.end(), b->GetData(), b->GetData() + length);
    }
    return bytes;
}

// Reads bytes into element over model; whether the archive opened. The
// element takes the chunk or stays empty, whatever the bytes.
inline bool TkCollidorElementRead(const unsigned char *bytes, size_t size, LcOaPartition *model,
                                  LcOpCollidorElement *element)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes), (int)size, LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(archive.GetReadStream());
    base->SetRootPartition(model);
    if (!archive.BeginRead(0))
        return false;
    base->GetPathLinkMap()->GenerateReadMap(archive.GetReadStream());
    {
        LcOpElementReadContext context(archive.GetReadStream(), LcOpElementRWContext::eACTION_TKD, nullptr,
                                       model, nullptr);
        element->ReadContents(&context, nullptr);
    }
    archive.EndRead(0);
    return true;
}
