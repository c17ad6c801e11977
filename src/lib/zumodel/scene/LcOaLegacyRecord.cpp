// The legacy modification records: registered so that old documents name a
// known class, read and thrown away.
#include "scene/LcOaLegacyRecord.h"

#include "object/LcOaBase.h"
#include "object/LcOaBaseVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamExtData.h"
#include "stream/LcUWriteStream.h"

namespace
{

const char *const kNames[2] = {"LcOaNodeModified", "LcOaGroupModified"};
int s_class_ids[2] = {-1, -1};
int s_counts[2] = {0, 0};
// A record has no state of its own: every one read is this placeholder.
char s_placeholder[2];

void *CreateRecord(LcUReadStream *, int classId)
{
    return classId == s_class_ids[1] ? &s_placeholder[1] : &s_placeholder[0];
}

int WriteNodeRecord(LcUWriteStream *stream, int, const void *)
{
    LcOaBase::Write(stream, nullptr);
    LcOaBase::Write(stream, nullptr);
    return stream->IsError() ? 0 : 1;
}

int ReadNodeRecord(LcUReadStream *stream, int, void *)
{
    for (int i = 0; i < 2 && !stream->IsError(); ++i)
        LcOaBase::TakeAndRelease(LcOaBase::Read(stream));
    return stream->IsError() ? 0 : 1;
}

int WriteGroupRecord(LcUWriteStream *stream, int, const void *)
{
    LcOaBaseVector empty;
    empty.WriteContents(stream);
    empty.WriteContents(stream);
    return stream->IsError() ? 0 : 1;
}

int ReadGroupRecord(LcUReadStream *stream, int, void *)
{
    for (int i = 0; i < 2 && !stream->IsError(); ++i) {
        LcOaBaseVector objects;
        objects.ReadContents(stream);
    }
    return stream->IsError() ? 0 : 1;
}

} // namespace

void LcOaLegacyRecord::Register(Kind kind)
{
    if (s_counts[kind]++ > 0)
        return;
    if (kind == eNODE_MODIFIED)
        s_class_ids[kind] =
            LcOaBase::RegisterPersistentClass(kNames[kind], WriteNodeRecord, CreateRecord, ReadNodeRecord, 0);
    else
        s_class_ids[kind] = LcOaBase::RegisterPersistentClass(kNames[kind], WriteGroupRecord, CreateRecord,
                                                              ReadGroupRecord, 0);
}

void LcOaLegacyRecord::Unregister(Kind kind)
{
    if (s_counts[kind] <= 0 || --s_counts[kind] > 0)
        return;
    LcOaBase::UnregisterPersistentClass(s_class_ids[kind]);
    s_class_ids[kind] = -1;
}

void LcOaLegacyRecord::ReadAndDiscard(LcUReadStream *stream, Kind kind)
{
    int classId = -1;
    LcUStreamExtData *ext = nullptr;
    void *raw = stream->ReadObjectExt(&classId, &ext);
    if (ext)
        ext->Unref();
    if (!raw)
        return;
    // Anything but the record is refused and freed, also when its own read
    // failed half-way and left the stream in error.
    if (classId != s_class_ids[kind] || classId < 0) {
        LcOaBase::ReleaseRefusedObject(stream, classId, raw);
        if (!stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
    }
}
