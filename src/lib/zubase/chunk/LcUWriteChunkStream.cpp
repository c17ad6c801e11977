// Chunk-file writer: header, directory, chunk table with its enciphered
// checksum, then every chunk's contents; the table is filled in last.
#include "chunk/LcUWriteChunkStream.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "chunk/LcUChunkFile.h"
#include "chunk/LcUChunkFileHandle.h"
#include "file/LcUSysFile.h"
#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUStreamSink.h"

namespace
{

// The file as a chunk written on another thread reaches it: every call goes
// through until Stop, after which writes and seeks fail, so that the chunk
// gives up soon once the others have failed.
class StoppableFile : public LcUChunkFile
{
public:
    explicit StoppableFile(LcUChunkFile *file) : m_file(file) {}

    void Stop() { m_stopped.store(1); }
    // Whether a write or seek was refused after Stop.
    int Refused() const { return m_refused.load(); }

    std::uint64_t GetFilePtr() override { return m_file->GetFilePtr(); }
    int SetFilePtr(std::uint64_t pos) override { return Allowed() && m_file->SetFilePtr(pos); }
    int Write(const std::uint8_t *data, std::uint32_t len) override
    {
        return Allowed() && m_file->Write(data, len);
    }
    std::uint32_t Read(std::uint8_t *data, std::uint32_t len) override { return m_file->Read(data, len); }
    LcUFileURL *GetFileURL(LcUFileURLHandle **out) override { return m_file->GetFileURL(out); }

private:
    int Allowed()
    {
        if (!m_stopped.load())
            return 1;
        m_refused.store(1);
        return 0;
    }

    LcUChunkFile *m_file;
    std::atomic<int> m_stopped{0};
    std::atomic<int> m_refused{0};
};

// The temporary file of the chunks written after the one beside: it keeps
// its position itself instead of asking the stream, which costs a system
// call each time, and a multi-chunk asks after every record that may end
// one of its sub-streams.
class ScratchFile : public LcUChunkFile
{
public:
    explicit ScratchFile(FILE *file) : m_handle(file), m_pos(m_handle.GetFilePtr()) {}

    std::uint64_t GetFilePtr() override { return m_known ? m_pos : m_handle.GetFilePtr(); }
    int SetFilePtr(std::uint64_t pos) override
    {
        m_known = m_handle.SetFilePtr(pos);
        m_pos = pos;
        return m_known;
    }
    int Write(const std::uint8_t *data, std::uint32_t len) override
    {
        // After a short write the stream alone knows where it stands.
        const int ok = m_handle.Write(data, len);
        if (ok)
            m_pos += len;
        else
            m_known = 0;
        return ok;
    }
    std::uint32_t Read(std::uint8_t *data, std::uint32_t len) override
    {
        const std::uint32_t n = m_handle.Read(data, len);
        m_pos += n;
        if (n != len)
            m_known = 0;
        return n;
    }

private:
    LcUChunkFileHandle m_handle;
    std::uint64_t m_pos;
    int m_known = 1;
};

// Bytes copied from the temporary file at a time.
constexpr std::uint32_t kCopyBlock = 1u << 20;
// How often the progress is asked while the chunk written beside is still
// being written once the later chunks are done.
constexpr std::chrono::milliseconds kPollInterval{20};

} // namespace

LcUWriteChunkStream::LcUWriteChunkStream(LcUChunkFile *file) : LcUChunkStream(file), m_stream(this) {}

LcUWriteChunkStream::~LcUWriteChunkStream() = default;

LcUWriteChunk *LcUWriteChunkStream::GetChunk(int i) const
{
    return static_cast<LcUWriteChunk *>(GetChunkAt(i));
}

void LcUWriteChunkStream::CopyConfig(const LcUWriteStream *from, LcUWriteStream *to)
{
    if (from && to)
        to->CopyConfig(*from);
}

// Versions 0 and 1 store 32-bit file pointers: a position beyond them would
// be stored truncated and the document would read back wrong.
int LcUWriteChunkStream::FitsFilePtr(std::uint64_t pos)
{
    if (HasWideFilePtrs() || (pos >> 32) == 0)
        return 1;
    LcUStreamSink::PostWarning(
        "LcUWriteChunkStream::Write: file pointer %llu needs container version 2 or later",
        (unsigned long long)pos);
    SetError(eFILE_ERROR);
    return 0;
}

int LcUWriteChunkStream::Seek(std::uint64_t pos)
{
    if (GetFile()->SetFilePtr(pos))
        return 1;
    SetError(eFILE_ERROR);
    return 0;
}

int LcUWriteChunkStream::WriteHeader()
{
    char header[kHeaderSize + 1];
    std::snprintf(header, sizeof header, "%s%03d\n", IsRawAscii() ? kAsciiMagic : kBinaryMagic,
                  (int)GetVersion() + 1);
    if (!GetFile()->Write((const std::uint8_t *)header, kHeaderSize)) {
        SetError(eFILE_ERROR);
        return 0;
    }
    return 1;
}

void LcUWriteChunkStream::SettleFlags(LcUWriteChunk *chunk)
{
    // An ascii file keeps every chunk self-describing and plain.
    if (IsRawAscii())
        return;
    if (chunk->GetStream()->GetConfig().Equal(m_stream.GetConfig()))
        chunk->AddFlags(LcUChunk::eSHARED_CONFIG);
    if (chunk->HasEncryptKey() && GetVersion() >= eVERSION_1)
        chunk->AddFlags(LcUChunk::eSHARED_CONFIG | LcUChunk::eENCRYPTED);
}

int LcUWriteChunkStream::WriteChunk(LcUWriteChunk *chunk, LcUProgress *progress)
{
    std::uint64_t start = GetFile()->GetFilePtr();
    if (!FitsFilePtr(start))
        return 0;
    chunk->SetStartFilePtr(start);

    LcUWriteStream *stream = chunk->ConfigStream();
    std::uint32_t flags = chunk->GetFlags();
    LcUBlowfishFilter cipher;
    int enciphered = (flags & LcUChunk::eENCRYPTED) != 0;
    if (enciphered) {
        cipher.InitKey(chunk->GetEncryptKeyLength(), chunk->GetEncryptKey().GetString());
        stream->AddActiveFilter(&cipher);
    }
    // A filter alone may work beside a plain chunk. A cipher takes every
    // block as one thread writes it, and a multi-chunk may measure its
    // sub-streams by the file while they are written, where the thread's
    // bytes would arrive later.
    LcUStreamFilter *threaded = nullptr;
    if (m_write_threads && !enciphered && !chunk->IsMultiChunk() && stream->GetNumActiveFilters() == 1) {
        threaded = stream->GetActiveFilter(0);
        threaded->SetWriteThread(1);
    }
    LcUStreamFilter *first = nullptr;
    if (progress) {
        if (stream->GetNumActiveFilters() > 0) {
            first = stream->GetActiveFilter(0);
            m_progress_filter.Wrap(first, 0);
            stream->SetActiveFilter(0, &m_progress_filter);
        } else {
            m_progress_filter.Wrap(this, 1);
            stream->SetSink(&m_progress_filter);
        }
    }

    int ok = chunk->BeginWrite((flags & LcUChunk::eSHARED_CONFIG) == 0, IsWriteExtensions());
    if (ok) {
        int contents = chunk->WriteContents(stream);
        int ended = chunk->EndWrite();
        ok = contents && ended;
    }

    if (progress) {
        if (first)
            stream->SetActiveFilter(0, first);
        else
            stream->SetSink(this);
        m_progress_filter.Wrap(nullptr, 0);
    }
    if (enciphered)
        stream->PopActiveFilter();
    if (threaded)
        threaded->SetWriteThread(0);

    if (progress && m_progress_filter.IsCancelled()) {
        SetError(eCANCELLED);
        return 0;
    }
    if (!ok) {
        SetError(eCHUNK_ERROR);
        m_error_chunk = chunk;
        return 0;
    }
    return 1;
}

int LcUWriteChunkStream::WriteBeside(int first, LcUProgress *progress)
{
    // The later chunks go to a nameless scratch file in $TMPDIR; where none
    // can be made, the chunks are written one after the other instead.
    FILE *spill = LcUSysFile::fopenScratchFile();
    if (!spill)
        return -1;
    struct Close
    {
        FILE *file;
        ~Close() { std::fclose(file); }
    } close{spill};
    ScratchFile later(spill);
    LcUChunkFile *file = GetFile();
    // The chunk writes through a container of its own on the same file; the
    // file's position is its own until the thread ends.
    StoppableFile own(file);
    LcUWriteChunkStream beside(&own);
    beside.SetVersion(GetVersion());
    beside.SetRawAscii(IsRawAscii());
    beside.SetWriteExtensions(IsWriteExtensions());
    LcUWriteChunk *chunk = GetChunk(first);
    chunk->BindContainer(&beside);
    int besideOk = 0;
    std::atomic<int> finished{0};
    std::thread thread;
    try {
        thread = std::thread([&beside, chunk, &besideOk, &finished] {
            besideOk = beside.WriteChunk(chunk, nullptr);
            finished.store(1);
        });
    } catch (const std::system_error &) {
        chunk->BindContainer(this);
        return -1;
    }

    // The later chunks, here, into the temporary file: they store no
    // position in the file, so their bytes do not depend on where they go.
    SetFile(&later);
    int ok = 1;
    const int count = GetNumChunks();
    for (int i = first + 1; ok && i < count; ++i)
        ok = WriteChunk(GetChunk(i), progress);
    SetFile(file);
    // The save may still be cancelled while the chunk is written.
    while (ok && progress && !finished.load()) {
        if (!m_progress_filter.Poll()) {
            SetError(eCANCELLED);
            ok = 0;
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    if (!ok)
        own.Stop();
    thread.join();
    chunk->BindContainer(this);
    // A chunk that failed by itself comes first in the file: its error is
    // the one reported, unless the save was cancelled.
    if (!besideOk && !own.Refused() && GetError() != eCANCELLED) {
        SetError(beside.GetError());
        m_error_chunk = beside.GetErrorChunk();
        return 0;
    }
    if (!ok)
        return 0;

    const std::uint64_t base = file->GetFilePtr();
    const std::uint64_t size = later.GetFilePtr();
    if (!later.SetFilePtr(0)) {
        SetError(eFILE_ERROR);
        return 0;
    }
    std::vector<std::uint8_t> block((std::size_t)(size < kCopyBlock ? size : kCopyBlock));
    for (std::uint64_t done = 0; done < size;) {
        std::uint32_t n = (std::uint32_t)(size - done < kCopyBlock ? size - done : kCopyBlock);
        if (later.Read(block.data(), n) != n || !file->Write(block.data(), n)) {
            SetError(eFILE_ERROR);
            return 0;
        }
        done += n;
    }
    for (int i = first + 1; i < count; ++i) {
        LcUWriteChunk *moved = GetChunk(i);
        moved->SetStartFilePtr(moved->GetStartFilePtr() + base);
    }
    return 1;
}

int LcUWriteChunkStream::Write(LcUProgress *progress)
{
    m_error_chunk = nullptr;
    SetError(eNO_ERROR);
    LcUChunkFile *file = GetFile();
    if (!file) {
        SetError(eNO_FILE);
        return 0;
    }
    SetRawAscii(m_stream.IsAscii());
    int count = GetNumChunks();

    if (progress) {
        double total = 0.0;
        for (int i = 0; i < count; ++i)
            total += (double)GetChunk(i)->EstimateSize();
        m_progress_filter.Start(progress, total);
    }

    if (!WriteHeader())
        return 0;
    std::uint64_t tablePtrPos = file->GetFilePtr();
    if (!WriteRawFilePtr(0))
        return 0;

    // Directory.
    if (!m_stream.Begin(IsAutoConfig(), IsWriteExtensions())) {
        SetError(eDIRECTORY_ERROR);
        return 0;
    }
    m_checksum.Begin();
    m_stream.WriteInt32(count);
    for (int i = 0; i < count; ++i) {
        LcUWriteChunk *chunk = GetChunk(i);
        m_stream.WriteString(chunk->GetName().GetString());
        m_checksum.AddString(chunk->GetName().GetString());
        SettleFlags(chunk);
        std::uint32_t flags = chunk->GetFlags();
        m_stream.WriteBitfield(flags);
        int word = (int)flags;
        m_checksum.AddInt32Array(&word, 1);
    }
    if (!m_stream.End()) {
        SetError(eDIRECTORY_ERROR);
        return 0;
    }

    std::uint64_t table = file->GetFilePtr();
    if (!FitsFilePtr(table))
        return 0;
    if (!Seek(tablePtrPos) || !WriteRawFilePtr(table) || !Seek(table))
        return 0;

    // Table placeholders, filled in once the chunks are written.
    if (GetVersion() >= eVERSION_1 && !(WriteRawNat32(0) && WriteRawNat32(0)))
        return 0;
    for (int i = 0; i < count; ++i) {
        if (!WriteRawFilePtr(0))
            return 0;
        if (GetVersion() >= eVERSION_6 && !(WriteRawNat32(0) && WriteRawNat32(0)))
            return 0;
    }
    if (!WriteRawFilePtr(0))
        return 0;

    for (int i = 0; i < count; ++i) {
        LcUWriteChunk *chunk = GetChunk(i);
        if (m_write_threads && i + 1 < count && GetVersion() >= eVERSION_6 && chunk->CanWriteBeside()) {
            int written = WriteBeside(i, progress);
            if (written == 0)
                return 0;
            if (written > 0)
                break;
        }
        if (!WriteChunk(chunk, progress))
            return 0;
    }

    std::uint64_t end = file->GetFilePtr();
    if (!FitsFilePtr(end))
        return 0;
    for (int i = 0; i < count; ++i)
        AddFilePtrToChecksum(GetChunk(i)->GetStartFilePtr());
    AddFilePtrToChecksum(end);
    unsigned c = m_checksum.End();

    if (!Seek(table))
        return 0;
    if (GetVersion() >= eVERSION_1) {
        unsigned block[2] = {c, c};
        EncryptTableBlock(block, block);
        if (!(WriteRawNat32(block[0]) && WriteRawNat32(block[1])))
            return 0;
    }
    for (int i = 0; i < count; ++i) {
        LcUWriteChunk *chunk = GetChunk(i);
        if (!WriteRawFilePtr(chunk->GetStartFilePtr()))
            return 0;
        if (GetVersion() >= eVERSION_6 &&
            !(WriteRawNat32(chunk->GetHeader()) && WriteRawNat32(chunk->GetFooter())))
            return 0;
    }
    if (!WriteRawFilePtr(end))
        return 0;
    return Seek(end);
}
