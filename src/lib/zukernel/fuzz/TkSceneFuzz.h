// The reading road of the scene-set fuzz target, shared with the test that
// checks its seeds. Input: one byte choosing the reader, one byte giving the
// document version, then a document stream's bytes. What was read is then
// used: written again, copied, compared and checked for validity (which
// examines the named files without opening them), so that damaged values
// must be safe wherever they travel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cache/LcOpSceneValidData.h"
#include "object/LcOaBase.h"
#include "scene/LcOpSceneSet.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

enum TkSceneFuzzMode : unsigned char
{
    eSCENE_FUZZ_SET = 0,
    eSCENE_FUZZ_VALID_DATA = 1,
    eSCENE_FUZZ_XREF = 2,
    eSCENE_FUZZ_COUNT = 3
};

// A document stream's bytes written at version.
template <class Body>
inline std::vector<unsigned char> TkWriteSceneBytes(int version, Body body)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(LcOaBase::GetStreamFormat());
    writer.SetFormatVersion(version);
    if (!writer.Begin(0, 0))
        return {};
    body(&writer);
    if (!writer.End())
        return {};
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedSize());
}

// Reads the input; 1 when the reader took it without error.
inline int TkSceneFuzzRead(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    int mode = data[0] % eSCENE_FUZZ_COUNT;
    int version = data[1];
    std::vector<unsigned char> body(data + 2, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(body.data(), (int)body.size(), LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetFormat(LcOaBase::GetStreamFormat());
    if (!reader.Begin(0, 0))
        return 0;
    reader.SetCurrentReadVersion(version);
    LcOpSceneSet set;
    LcOpSceneValidData valid;
    LcOpCacheXref xref;
    switch (mode) {
    case eSCENE_FUZZ_SET:
        set.ReadContents(&reader);
        break;
    case eSCENE_FUZZ_VALID_DATA:
        valid.ReadContents(&reader);
        break;
    default:
        xref.ReadContents(&reader);
        break;
    }
    int ok = !reader.IsError();
    reader.End(0);

    // Use what was read.
    LcOpSceneSet copy(set);
    for (int i = 0; i < copy.GetSceneRefs().GetSize(); ++i) {
        const LcOpSceneRef *ref = copy.GetSceneRefs().Get(i);
        (void)(*ref == *set.GetSceneRefs().Get(i));
        ref->GetValidData().CheckResolvedValid(nullptr, nullptr, nullptr);
    }
    LcOpSceneValidData validCopy(valid);
    (void)(validCopy == valid);
    valid.CheckResolvedValid(nullptr, nullptr, nullptr);
    xref.IsResolvedValid();
    TkWriteSceneBytes(version, [&](LcUWriteStream *stream) {
        copy.WriteContents(stream);
        validCopy.WriteContents(stream);
        xref.WriteContents(stream);
    });
    return ok;
}
