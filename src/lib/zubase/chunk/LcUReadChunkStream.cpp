// Chunk-file reader: header, directory and chunk table with its checksum
// check; then chunks one by one, all at once or on demand.
#include "chunk/LcUReadChunkStream.h"

#include <charconv>
#include <cstring>

#include "chunk/LcUChunkFile.h"
#include "chunk/LcUUnknownChunk.h"
#include "fileurl/LcUFileURL.h"
#include "string/LcUStringBuffer.h"

// Reads a chunk file in a fixed order: header, directory pointer, directory, then the table of
// chunk starts, with ReadContents driving each step and stopping at the first that fails. The
// directory creates the chunk objects, and the table then gives them their positions and sizes.
// Both steps feed m_checksum, so the comparison at the end of the table covers names, flags and
// pointers together. After that chunks load through their own ReadChunk, while this class shares
// out progress and forwards prepare and cancel calls. The directory stream uses this object as its
// sink, which is why ReadBegin and ReadEnd keep a flag.
LcUReadChunkStream::LcUReadChunkStream(LcUChunkFile *file) : LcUChunkStream(file), m_stream(this) {}

LcUReadChunkStream::~LcUReadChunkStream() = default;

LcUReadChunk *LcUReadChunkStream::GetChunk(int i) const
{
    // The cast holds because ReadDirectory adds nothing but LcUReadChunk objects to the list.
    return static_cast<LcUReadChunk *>(GetChunkAt(i));
}

void LcUReadChunkStream::CopyConfig(const LcUReadStream *from, LcUReadStream *to)
{
    if (from && to)
        to->CopyConfig(*from);
}

int LcUReadChunkStream::ReadHeader()
{
    char header[kHeaderSize];
    if (GetFile()->Read((std::uint8_t *)header, kHeaderSize) != (std::uint32_t)kHeaderSize) {
        SetError(eBAD_HEADER);
        return 0;
    }
    int ascii;
    if (std::memcmp(header, kBinaryMagic, kMagicSize) == 0)
        ascii = 0;
    else if (std::memcmp(header, kAsciiMagic, kMagicSize) == 0)
        ascii = 1;
    else {
        SetError(eBAD_HEADER);
        return 0;
    }
    // The mode has to be set on both the raw reads of the container and the directory stream,
    // since the pointers and the table are read raw and the directory through m_stream.
    SetRawAscii(ascii);
    m_stream.SetAscii(ascii);

    const char *p = header + kMagicSize;
    const char *end = header + kHeaderSize;
    int number = 0;
    // The digits must follow the magic directly, as from_chars skips no white space. A number too
    // large for int sets result.ec and so counts as a bad header, not as a newer version.
    auto result = std::from_chars(p, end, number, 10);
    if (result.ec != std::errc() || result.ptr == p || number <= 0) {
        SetError(eBAD_HEADER);
        return 0;
    }
    if (number - 1 > eLATEST_VERSION) {
        SetError(eNEWER_VERSION);
        return 0;
    }
    // The file stores the version plus one: a written 1 becomes Version 0. Zero and negative
    // numbers were refused above, so the result is never negative.
    SetVersion((Version)(number - 1));
    return 1;
}

int LcUReadChunkStream::ReadDirectory(std::uint64_t tablePos)
{
    std::uint64_t here = GetFile()->GetFilePtr();
    if (tablePos < here) {
        SetError(eBAD_DATA);
        return 0;
    }
    // Limits the stream to the bytes between the pointer and the table, so a damaged string length
    // cannot make the directory read on into the table. The subtraction cannot wrap, as tablePos <
    // here was refused.
    SetReadRange(tablePos - here);
    SetProgress(nullptr);
    SetCancelled(0);

    if (!m_stream.Begin(IsAutoConfig(), GetNeedFormat())) {
        SetError(m_stream.GetError() == LcUStream::eUNKNOWN_CONFIG ? eNEWER_VERSION : eDIRECTORY_ERROR);
        return 0;
    }
    // The checksum started here stays open after this method returns; ReadTable adds the file
    // pointers and ends it. Names and flags must go in entry by entry, in file order, or the sum
    // will differ.
    m_checksum.Begin();
    int count = m_stream.ReadInt32();
    // Every entry takes at least one byte of the directory, so a count
    // beyond the directory's bytes is damage, not a large document.
    if (count < 0 || (std::uint64_t)count > tablePos - here)
        SetError(eBAD_DATA);
    LcUStringBuffer name;
    for (int i = 0; !IsError() && i < count && !m_stream.IsError(); ++i) {
        name.SetString("");
        m_stream.ReadString(&name);
        if (m_stream.IsError())
            break;
        if (name.GetLength() == 0) {
            SetError(eBAD_DATA);
            break;
        }
        m_checksum.AddString(name.GetString());
        LcUReadChunk *chunk = CreateChunk(name.GetString());
        // A name CreateChunk does not know still gets an object, because the table holds one entry
        // for each directory entry and is matched to the chunks by index.
        if (chunk)
            chunk->m_unknown = 0;
        else
            chunk = new LcUUnknownChunk(this, name.GetString());
        chunk->m_prepared = 0;
        chunk->m_loaded = 0;
        std::uint32_t flags = m_stream.ReadBitfield();
        chunk->SetFlags(flags);
        int word = (int)flags;
        m_checksum.AddInt32Array(&word, 1);
        AddChunk(chunk);
    }
    // Runs after a failed entry too, so that a stream that was begun is also ended. An error
    // already set is kept, since it tells more than eDIRECTORY_ERROR.
    if (!m_stream.End(1) && !IsError())
        SetError(eDIRECTORY_ERROR);
    return !IsError();
}

int LcUReadChunkStream::ReadTable(std::uint64_t tablePos)
{
    LcUChunkFile *file = GetFile();
    if (!file->SetFilePtr(tablePos)) {
        SetError(eFILE_ERROR);
        return 0;
    }
    // The enciphered checksum stands before the pointers but can only be compared once they have
    // all been added, so it is held here until the end. Files older than eVERSION_1 have none.
    std::uint32_t block[2] = {0, 0};
    if (GetVersion() >= eVERSION_1 && !(ReadRawNat32(&block[0]) && ReadRawNat32(&block[1])))
        return 0;
    int count = GetNumChunks();
    int ordered = 1;
    std::uint64_t previous = 0;
    for (int i = 0; i < count; ++i) {
        LcUReadChunk *chunk = GetChunk(i);
        std::uint64_t start = 0;
        if (!ReadRawFilePtr(&start))
            return 0;
        if (GetVersion() >= eVERSION_6) {
            std::uint32_t header = 0, footer = 0;
            if (!(ReadRawNat32(&header) && ReadRawNat32(&footer)))
                return 0;
            chunk->SetHeader(header);
            chunk->SetFooter(footer);
        }
        chunk->SetStartFilePtr(start);
        AddFilePtrToChecksum(start);
        // A chunk's size is known only when the next start has been read. Starts 100 and 250 with
        // end pointer 400 give sizes 150 and 150; the last one is set after the loop. Equal starts
        // are allowed and give an empty chunk.
        if (i > 0) {
            if (start < previous)
                ordered = 0;
            else
                GetChunk(i - 1)->m_size = start - previous;
        }
        previous = start;
    }
    std::uint64_t end = 0;
    if (!ReadRawFilePtr(&end))
        return 0;
    AddFilePtrToChecksum(end);
    m_end = end;
    if (count > 0) {
        if (end < previous)
            ordered = 0;
        else
            GetChunk(count - 1)->m_size = end - previous;
    }
    if (GetVersion() >= eVERSION_1) {
        unsigned c = m_checksum.End();
        unsigned plain[2];
        DecryptTableBlock(block, plain);
        // Both deciphered words must equal the computed sum. This comes before the order check, so
        // a damaged table is reported as eCHECKSUM_ERROR even when its starts also fall back.
        if (plain[0] != plain[1] || plain[0] != c) {
            SetError(eCHECKSUM_ERROR);
            return 0;
        }
    }
    // Chunks lie in directory order, one after the other: starts that fall
    // back would give sizes that wrap around.
    if (!ordered) {
        for (int i = 0; i < count; ++i)
            GetChunk(i)->m_size = 0;
        SetError(eBAD_DATA);
        return 0;
    }
    return 1;
}

int LcUReadChunkStream::ReadContents()
{
    // Clears what an earlier call left, so the method can be called again on the same object.
    // Chunk pointers obtained before are invalid from here on.
    m_error_chunk = nullptr;
    SetError(eNO_ERROR);
    DeleteChunks();
    m_end = 0;
    if (!GetFile()) {
        SetError(eNO_FILE);
        return 0;
    }
    if (!ReadHeader())
        return 0;
    std::uint64_t tablePos = 0;
    if (!ReadRawFilePtr(&tablePos)) {
        // A header without the pointer after it is a broken header.
        if (GetError() == eFILE_ERROR)
            SetError(eBAD_HEADER);
        return 0;
    }
    if (!ReadDirectory(tablePos))
        return 0;
    return ReadTable(tablePos);
}

int LcUReadChunkStream::ReadChunk(int i, LcUProgress *progress, double start, double scale)
{
    LcUReadChunk *chunk = GetChunk(i);
    return chunk ? chunk->ReadChunk(progress, start, scale) : 0;
}

int LcUReadChunkStream::ReadAllChunks(LcUProgress *progress, double start, double scale)
{
    PrepareAllChunks();
    double d = (double)GetTotalSize(1);
    // With nothing left to load, or no progress to report, 1.0 avoids a division by zero below.
    if (!progress || d == 0.0)
        d = 1.0;
    double s = 0.0;
    int count = GetNumChunks();
    for (int i = 0; i < count; ++i) {
        LcUReadChunk *chunk = GetChunk(i);
        if (chunk->IsLoaded())
            continue;
        // Each chunk gets a part of the progress range in proportion to its size. With start 0.2,
        // scale 0.6 and unloaded sizes 100 and 300, the chunks get 0.2 to 0.35 and 0.35 to 0.8.
        // The first failure ends the loop; chunks loaded before it stay loaded.
        double e = scale / d;
        double size = (double)chunk->GetSize();
        if (!chunk->ReadChunk(progress, start + e * s, e * size))
            return 0;
        s += size;
    }
    return 1;
}

void LcUReadChunkStream::PrepareReadChunk(int i)
{
    LcUReadChunk *chunk = GetChunk(i);
    if (chunk)
        chunk->PrepareReadChunk();
}

void LcUReadChunkStream::PrepareAllChunks()
{
    int count = GetNumChunks();
    for (int i = 0; i < count; ++i)
        if (!GetChunk(i)->IsPrepared())
            GetChunk(i)->PrepareReadChunk();
}

void LcUReadChunkStream::CancelPreparedRequests()
{
    LcUFileURLHandle *handle = nullptr;
    LcUChunkFile *file = GetFile();
    LcUFileURL *url = file ? file->GetFileURL(&handle) : nullptr;
    // Requests are cancelled once at the file's URL, if it has one, and then each chunk is told
    // through its own hook.
    if (url && handle)
        url->CancelPreparedRequests(handle);
    int count = GetNumChunks();
    for (int i = 0; i < count; ++i)
        GetChunk(i)->ICancelPreparedRequests();
}

std::uint64_t LcUReadChunkStream::GetTotalSize(int onlyNotLoaded) const
{
    std::uint64_t total = 0;
    int count = GetNumChunks();
    for (int i = 0; i < count; ++i) {
        const LcUReadChunk *chunk = GetChunk(i);
        // The sum counts stored bytes from the chunk table; before ReadTable has set the sizes it
        // is 0.
        if (!onlyNotLoaded || !chunk->IsLoaded())
            total += chunk->GetSize();
    }
    return total;
}

int LcUReadChunkStream::ReadBegin(const LcUReadStream *stream)
{
    int ok = LcUChunkStream::ReadBegin(stream);
    // A begin that failed leaves the flag at 0, so a later ReadEnd is not taken for the end of a
    // stream.
    m_stream_reading = ok;
    return ok;
}

int LcUReadChunkStream::ReadEnd()
{
    // The flag tells the two uses of this call apart: the end of a stream that reads through the
    // container, or a caller's request to move to the end pointer. It is cleared first, so a
    // second call does the seek.
    if (m_stream_reading) {
        m_stream_reading = 0;
        return LcUChunkStream::ReadEnd();
    }
    LcUChunkFile *file = GetFile();
    return file && file->SetFilePtr(m_end);
}
