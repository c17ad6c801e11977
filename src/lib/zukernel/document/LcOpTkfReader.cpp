/*
 * Loads a file set in two phases around the building of the root partition. Begin resolves and
 * opens the file, reads the stream's contents, then the props and scene set chunks, and leaves the
 * stream open in the reader. End sets the partition on that stream, reads the path map before the
 * remaining chunks, and closes everything. If a file opened here has no chunk header, Begin reads
 * it whole from the same FILE instead.
 */
#include "document/LcOpTkfReader.h"

#include "chunk/LcUChunkFileHandle.h"
#include "document/LcOpQelLegacy.h"
#include "document/LcOpTkdScenePropsWriteChunk.h"
#include "document/LcOpTkfFormat.h"
#include "document/LcOpTkfReadStream.h"
#include "fileurl/LcUFileURL.h"
#include "object/LcOaBase.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpSceneSet.h"
#include "status/LcOpFileStatus.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamFileHandle.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The share of a load's progress that fetching a remote file takes.
constexpr double kResolveShare = 0.1;

} // namespace

LcOpTkfReader::~LcOpTkfReader()
{
    Close();
}

void LcOpTkfReader::Close()
{
    // The chunks read through the file: the stream goes before it.
    m_stream.reset();
    m_handle.reset();
    if (m_opened)
        std::fclose(m_opened);
    // Nulling the pointer lets the destructor run Close again after End without a second fclose.
    m_opened = nullptr;
}

int LcOpTkfReader::ReadSingleStream(FILE *file, LcOpSceneSet *set)
{
    // The attempt to read the file as chunks has already used it, so reading restarts at the first
    // byte.
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return LcOpFileStatus::eCANNOT_READ;
    LcUStreamFileHandle sink(file);
    LcUReadStream stream(&sink);
    stream.SetFormat(LcOaBase::GetStreamFormat());
    if (!stream.Begin(0, 0))
        return LcOpFileStatus::eCANNOT_READ;
    LcOpSceneRefList refs;
    int status = LcOpQelLegacy::ReadSingleStreamFileSet(&stream, &refs, &set->EditElements());
    stream.End(1);
    // References collect in a local list and are swapped in only on status 0, so a failed read
    // keeps the set's previous ones; elements are read straight into the set.
    if (status == 0)
        set->EditSceneRefs().Swap(refs);
    return status;
}

int LcOpTkfReader::Begin(const LcUWideString &name, LcOpSceneSet *set, LcUChunkFile *forced,
                         LcOpProgress *progress, LcOpTkfReader **out)
{
    *out = nullptr;
    if (!set)
        return LcOpFileStatus::eCANNOT_READ;
    // Until release is called below, each early return destroys the reader, which closes what it
    // had opened.
    std::unique_ptr<LcOpTkfReader> reader(new LcOpTkfReader);
    LcUChunkFile *file = forced;
    if (!forced) {
        if (progress)
            progress->BeginSubOp(kResolveShare, name.GetString());
        LcUWideStringBuffer local;
        // A null name counts as unresolved and ends in eCANNOT_OPEN unless the progress was
        // cancelled.
        int resolved = name.GetString() && LcUFileURL::ResolveURLName(name.GetString(), &local, progress);
        if (progress)
            progress->EndSubOp(1);
        // A download the user stopped through the progress is a cancel.
        if (!resolved && progress && progress->WasCanceled())
            return LcOpFileStatus::eCANCELLED;
        if (!resolved || !local.GetString())
            return LcOpFileStatus::eCANNOT_OPEN;
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(local.GetString(), &path);
        reader->m_opened = path.GetString() ? std::fopen(path.GetString(), "rb") : nullptr;
        if (!reader->m_opened)
            return LcOpFileStatus::eCANNOT_OPEN;
        reader->m_handle = std::make_unique<LcUChunkFileHandle>(reader->m_opened);
        file = reader->m_handle.get();
    }

    reader->m_stream = std::make_unique<LcOpTkfReadStream>(file, set);
    LcOpTkfReadStream *stream = reader->m_stream.get();
    if (!stream->ReadContents()) {
        const int error = stream->GetError();
        reader->m_stream.reset();
        // Only a bad header in a file opened here reaches the fallback. A forced file leaves
        // m_opened null, so it has to return at this point.
        if (forced || error != LcUChunkStream::eBAD_HEADER)
            return error == LcUChunkStream::eNEWER_VERSION ? LcOpFileStatus::eWRONG_FORMAT
                                                           : LcOpFileStatus::eCANNOT_READ;
        // No chunk-file header: the older single-stream layout.
        return ReadSingleStream(reader->m_opened, set);
    }

    stream->SetProgressTotal((double)stream->GetTotalSize(0));
    stream->SetProgressPosition(0.0);
    int props = stream->FindChunk(LcOpTkdScenePropsWriteChunk::kName);
    // The props record may be absent, but one that is present and fails to read ends the load. The
    // scene set below is required.
    if (props >= 0 && !stream->ReadChunkWithProgress(props, progress))
        return LcOpFileStatus::eCANNOT_READ;
    int s = stream->FindChunk(LcOpTkfFormat::kSceneSet);
    if (s < 0 || !stream->ReadChunkWithProgress(s, progress))
        return LcOpFileStatus::eCANNOT_READ;
    const int unknown = stream->ReportUnknownChunks();
    *out = reader.release();
    // With unknown chunks the reader is handed out as well, so End is still due.
    return unknown ? LcOpFileStatus::eUNKNOWN_CHUNKS : LcOpFileStatus::eLOADED;
}

int LcOpTkfReader::End(int goOn, LcOaPartition *partition, LcOpProgress *progress)
{
    int ok = 0;
    if (goOn && m_stream) {
        LcOpTkfReadStream *stream = m_stream.get();
        // Has to precede the path map, whose chunk takes its root from the stream.
        stream->SetRootPartition(partition);
        ok = 1;
        int p = stream->FindChunk(LcOpTkfFormat::kPathMap);
        // A missing path map is no error: ok stays 1 and the elements are still read.
        if (p >= 0)
            ok = stream->ReadChunkWithProgress(p, progress);
        if (ok) {
            const double position = stream->GetProgressPosition();
            // The remaining chunks get what is left of the progress: a position of 0.3 leaves 0.7,
            // and 1.0 or more leaves 0.0.
            ok = stream->ReadAllChunks(progress, position, position < 1.0 ? 1.0 - position : 0.0);
        }
        stream->GetBaseStreamContext()->Clear();
    }
    Close();
    // An abandoned load also returns eCANNOT_READ, because ok never leaves 0.
    return ok ? LcOpFileStatus::eLOADED : LcOpFileStatus::eCANNOT_READ;
}
