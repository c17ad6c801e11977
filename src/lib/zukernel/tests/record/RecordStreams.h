// Helpers of the element record tests and the record fuzz target's seeds:
// lists of records written through an object archive at a format version,
// with the root partition in the element context, and read back the same way.
#pragma once

#include <vector>

#include "archive/LcOaArchive.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "record/LcOpElementRecord.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"

// The archive's bytes after writing the lists at version.
inline std::vector<unsigned char> WriteRecordLists(const std::vector<const LcOpElementRecordList *> &lists,
                                                   int version, LcOaPartition *root)
{
    LcUStreamBlockBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        if (!archive.SetWriteVersion(version))
            return {};
        // Plain bytes, so that tests and seeds reach the records themselves.
        archive.SetCompressed(0);
        LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_TKF, nullptr, root, nullptr);
        if (!archive.BeginWrite(0))
            return {};
        for (const LcOpElementRecordList *list : lists)
            list->WriteContentsImplicit(&archive);
        if (!archive.EndWrite())
            return {};
    }
    std::vector<unsigned char> bytes;
    for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
        int length = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
        bytes.insert(bytes.end(), b->GetData(), b->GetData() + length);
    }
    return bytes;
}

// Reads count lists back; the answers of each list's read, and whether the
// archive's read ended well, through ok.
inline std::vector<int> ReadRecordLists(const std::vector<unsigned char> &bytes, LcOaPartition *root,
                                        std::vector<LcOpElementRecordList> *lists, int *ok)
{
    std::vector<int> answers;
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    LcOpElementReadContext context(archive.GetReadStream(), LcOpElementRWContext::eACTION_TKF, nullptr, root,
                                   nullptr);
    *ok = 0;
    if (!archive.BeginRead(0))
        return answers;
    for (LcOpElementRecordList &list : *lists)
        answers.push_back(list.ReadContentsImplicit(archive.GetReadStream()));
    *ok = archive.EndRead(1) && !archive.GetReadStream()->IsError();
    return answers;
}
