/*
 * Compares tree specifications, finds their level runs, and moves them to and from streams and
 * files. The overloads for a path open the file and the ones for a FILE wrap it; both kinds of
 * write end in WriteArchive and both kinds of read in ReadArchive, which add the layout number and
 * call the stream form. The stream form carries no field names, so its writer and reader must
 * handle the same fields in the same order.
 */
#include "tree/LcOpUserSelectionTreeSpec.h"
#include "platform/LcUSysFilePosix.h"

#include "archive/LcOaArchive.h"
#include "chunk/LcUChunkFileReplace.h"
#include "chunk/LcUChunkFileSink.h"
#include "file/LcUSysFile.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamFileHandle.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

const unsigned short kEmpty[] = {0};

// Turns a null string into an empty one, so that a title never set equals an empty title and is
// written as one.
const unsigned short *OrEmpty(const LcUWideString &text)
{
    return text.GetString() ? text.GetString() : kEmpty;
}

// The first Int32 of the file form: the only layout there is.
constexpr int kFileLayout = 0;

} // namespace

bool LcOpUserSelectionTreeSpec::operator==(const LcOpUserSelectionTreeSpec &other) const
{
    // The sizes are compared before the loop, which indexes both lists with the same i.
    if (!LcUWideString::Equal(OrEmpty(m_user_string), OrEmpty(other.m_user_string)) || m_top != other.m_top ||
        m_bottom != other.m_bottom || m_sync_with_selection != other.m_sync_with_selection ||
        m_specs.Size() != other.m_specs.Size())
        return false;
    for (int i = 0; i < m_specs.Size(); ++i)
        if (*m_specs[i] != *other.m_specs[i])
            return false;
    return true;
}

int LcOpUserSelectionTreeSpec::GetRunEnd(int start) const
{
    const int count = m_specs.Size();
    if (start < 0 || start >= count)
        return start;
    int end = start;
    // The flag on an entry joins it to the next one. With flags 1, 0, 0 a run from 0 ends at 2 and
    // a run from 2 ends at 3. A set flag on the last entry is harmless, as the count stops the
    // loop.
    while (end < count) {
        const int continued = m_specs[end]->IsContinued();
        ++end;
        if (!continued)
            break;
    }
    return end;
}

void LcOpUserSelectionTreeSpec::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteWideString(OrEmpty(m_user_string));
    stream->WriteEnum(m_top);
    stream->WriteInt32(m_specs.Size());
    for (int i = 0; i < m_specs.Size(); ++i)
        m_specs[i]->WriteContents(stream);
    stream->WriteEnum(m_bottom);
    stream->WriteBoolean(m_sync_with_selection);
}

void LcOpUserSelectionTreeSpec::ReadContents(LcUReadStream *stream)
{
    LcUWideStringBuffer title;
    stream->ReadWideString(&title);
    m_user_string = title.GetString();
    m_top = (Top)stream->ReadEnum();
    const int count = stream->ReadInt32();
    m_specs.Clear();
    // The count comes from the stream, so it does not decide the allocation alone: a count of 5000
    // reserves room for 100. A negative count reserves nothing and skips the loop.
    if (count > 0 && !stream->IsError())
        m_specs.Reserve(count < kMaxReserve ? count : kMaxReserve);
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOpUserFindSpec *spec = new LcOpUserFindSpec();
        spec->ReadContents(stream);
        // A level specification cut short by an error is not kept.
        if (stream->IsError() || !m_specs.PushBackOwn(spec)) {
            delete spec;
            break;
        }
    }
    m_bottom = (Bottom)stream->ReadEnum();
    m_sync_with_selection = stream->ReadBoolean();
}

int LcOpUserSelectionTreeSpec::WriteArchive(LcUStreamSink *sink) const
{
    LcOaArchive archive(sink);
    archive.SetAscii(1);
    archive.SetDouble(1);
    archive.SetDebug(0);
    archive.SetCompressed(0);
    if (!archive.BeginWrite(0))
        return 0;
    archive.WriteInt32(kFileLayout);
    WriteContents(&archive);
    // The error state is taken before the archive is closed, and EndWrite stands first in the
    // condition so that it runs even after a failed write.
    const int failed = archive.IsError();
    return archive.EndWrite() && !failed ? 1 : 0;
}

int LcOpUserSelectionTreeSpec::ReadArchive(LcUStreamSink *sink)
{
    LcOaArchive archive(sink);
    if (!archive.BeginRead(0))
        return 0;
    LcUReadStream *stream = archive.GetReadStream();
    // The layout is checked before ReadContents touches any member, so a file with another number
    // leaves the specification unchanged.
    if (stream->ReadInt32() != kFileLayout || stream->IsError()) {
        archive.EndRead(0);
        return 0;
    }
    ReadContents(stream);
    const int failed = stream->IsError();
    return archive.EndRead(1) && !failed ? 1 : 0;
}

int LcOpUserSelectionTreeSpec::WriteContents(FILE *file) const
{
    if (!file)
        return 0;
    LcUStreamFileHandle sink(file);
    return WriteArchive(&sink);
}

int LcOpUserSelectionTreeSpec::ReadContents(FILE *file)
{
    if (!file)
        return 0;
    LcUStreamFileHandle sink(file);
    return ReadArchive(&sink);
}

int LcOpUserSelectionTreeSpec::WriteContents(const unsigned short *path) const
{
    if (LcUWideString::IsEmpty(path))
        return 0;
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(path, &utf8);
    LcUChunkFileReplace target;
    if (!utf8.GetString() || !target.Open(utf8.GetString()))
        return 0;
    int written = 0;
    {
        LcUChunkFileSink sink(target.GetFile());
        written = WriteArchive(&sink);
    }
    // Without a commit the temporary is removed and the old file stays.
    return written && target.Commit() ? 1 : 0;
}

int LcOpUserSelectionTreeSpec::ReadContents(const unsigned short *path)
{
    if (LcUWideString::IsEmpty(path))
        return 0;
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(path, &utf8);
    // Only a regular file: a FIFO would block the open.
    FILE *file = LcUSysFilePosix::OpenRegularFileForReading(utf8.GetString());
    if (!file)
        return 0;
    const int read = ReadContents(file);
    // Closed here whether or not the read worked, since ReadContents does not close a FILE passed
    // to it.
    std::fclose(file);
    return read;
}
