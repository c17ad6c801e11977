// Helpers of the standard element tests: a small model whose path links
// selections name, and one element written and read through an object
// archive at a format version, with that model rooting the archive's path
// link map.
#pragma once

#include <functional>
#include <vector>

#include "archive/LcOaArchive.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "scene/LcOaGroup.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"

// A partition holding four groups, the second holding two more.
struct StandardModel
{
    StandardModel() : partition(new LcOaPartition)
    {
        partition->Ref();
        for (int i = 0; i < 4; ++i)
            partition->AddChild(new LcOaGroup);
        LcOaGroup *second = static_cast<LcOaGroup *>(partition->GetChild(1));
        second->AddChild(new LcOaGroup);
        second->AddChild(new LcOaGroup);
        partition->BuildRunPaths();
    }
    ~StandardModel() { partition->Unref(); }
    StandardModel(const StandardModel &) = delete;
    StandardModel &operator=(const StandardModel &) = delete;

    const LcOaPathLink *Root() const { return partition->GetRootLink(); }
    static const LcOaPathLink *Child(const LcOaPathLink *link, int i)
    {
        const LcOaPathLink *child = link ? link->GetFirstChild() : nullptr;
        for (; child && i > 0; --i)
            child = child->GetNextSibling();
        return child;
    }
    const LcOaPathLink *Link(int i) const { return Child(Root(), i); }

    LcOaPartition *partition;
};

// The archive bytes of an element's WriteContents at version; links are
// numbered over the whole model (model may be none).
inline std::vector<unsigned char>
WriteElement(const LcOpElement &element, int version, StandardModel *model,
             LcOpElementRWContext::Action action = LcOpElementRWContext::eACTION_TKF)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetCompressed(0);
        if (!archive.SetWriteVersion(version) || !archive.BeginWrite(0))
            return {};
        LcOpElementWriteContext context(&archive, action, nullptr, model ? model->partition : nullptr,
                                        nullptr);
        if (model) {
            LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(&archive);
            base->SetRootPartition(model->partition);
            base->GetPathLinkMap()->GenerateWriteMap(&archive);
        }
        element.WriteContents(&context, nullptr);
        if (archive.IsError() || !archive.EndWrite())
            return {};
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// Reads the bytes into element; the read stream's error (-1 when the
// archive does not open).
inline int ReadElement(const std::vector<unsigned char> &bytes, LcOpElement *element, StandardModel *model,
                       LcOpElementRWContext::Action action = LcOpElementRWContext::eACTION_TKF)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return -1;
    LcUReadStream *stream = archive.GetReadStream();
    {
        LcOpElementReadContext context(stream, action, nullptr, model ? model->partition : nullptr, nullptr);
        if (model) {
            LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream);
            base->SetRootPartition(model->partition);
            base->GetPathLinkMap()->GenerateReadMap(stream);
        }
        element->ReadContents(&context, nullptr);
    }
    int error = stream->GetError();
    archive.EndRead(0);
    return error;
}

// The archive bytes of whatever write puts into a document at version.
inline std::vector<unsigned char> TkWriteElementBytes(int version,
                                                      const std::function<void(LcUWriteStream *)> &write)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetCompressed(0);
        if (!archive.SetWriteVersion(version) || !archive.BeginWrite(0))
            return {};
        write(&archive);
        if (!archive.EndWrite())
            return {};
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// Calls read on the document's read stream; 0 when it does not open.
inline int TkReadElementBytes(const std::vector<unsigned char> &bytes,
                              const std::function<void(LcUReadStream *)> &read)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return 0;
    read(archive.GetReadStream());
    archive.EndRead(0);
    return 1;
}
