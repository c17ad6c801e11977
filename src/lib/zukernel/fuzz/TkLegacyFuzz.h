// The reading road of the oldest-layout fuzz target, shared with the test
// that builds its seeds and reads their truncations under the sanitizers.
//
// Input: one byte choosing the layout (even: a single-stream file set, odd:
// a single-archive published document), then the document. The standard
// element classes must be started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/LcOaArchive.h"
#include "document/LcOpQelLegacy.h"
#include "element/LcOpElementList.h"
#include "object/LcOaBase.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOpSceneRefList.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"
#include "string/LcUWideStringBuffer.h"

// The reader's status: 0, 128 or 512; -1 when the stream or archive could
// not begin.
inline int TkLegacyFuzzRead(const uint8_t *data, size_t size)
{
    if (size < 1)
        return -1;
    std::vector<unsigned char> bytes(data + 1, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOpElementList elements;
    if ((data[0] & 1) == 0) {
        LcUReadStream stream(&buffer);
        stream.SetFormat(LcOaBase::GetStreamFormat());
        if (!stream.Begin(0, 0))
            return -1;
        LcOpSceneRefList refs;
        const int status = LcOpQelLegacy::ReadSingleStreamFileSet(&stream, &refs, &elements);
        stream.End(1);
        return status;
    }
    LcOaArchive archive(&buffer);
    archive.GetZFilter()->SetReadLimit(64 << 20);
    if (!archive.BeginRead(0))
        return -1;
    LcOaPartition *partition = nullptr;
    LcUWideStringBuffer statistics;
    int hasStatistics = 0;
    const int status =
        LcOpQelLegacy::ReadSingleArchive(&archive, &partition, &elements, &statistics, &hasStatistics);
    if (partition) {
        partition->Ref();
        partition->Unref();
    }
    // A document whose archive does not end well is damaged, as the
    // published-document plug-in reads it.
    if (!archive.EndRead(1) && status == 0)
        return 128;
    return status;
}
