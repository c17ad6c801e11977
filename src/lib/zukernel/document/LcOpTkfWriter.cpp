/*
 * Writes a file set by preparing the elements, queueing chunks on a write stream and writing that
 * stream to a temporary or forced file. AddChunks queues the scene set and the path map first,
 * then the element chunks, whose preparation fills the map already queued. Save settles the
 * status, commits the target and reports the outcome to the elements through a second write
 * context.
 */
#include "document/LcOpTkfWriter.h"

#include <memory>

#include "action/LcOpModelAction.h"
#include "document/LcOpSafeFileWrite.h"
#include "document/LcOpTkdWriteStream.h"
#include "document/LcOpTkfPathMapWriteChunk.h"
#include "document/LcOpTkfSceneSetWriteChunk.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpSceneSet.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

void LcOpTkfWriter::Configure(LcOpTkdWriteStream *stream, int version)
{
    stream->SetAscii(0);
    stream->SetDebug(0);
    stream->SetWriteVersion(version);
    stream->SetWriteExtensions(0);
}

void LcOpTkfWriter::AddChunks(LcOpTkdWriteStream *stream, LcOpSceneSet *set, LcOaPartition *partition)
{
    LcOaBaseStreamContext *base = stream->GetArchive()->GetBaseStreamContext();
    new LcOpTkfSceneSetWriteChunk(stream, set);
    // The chunk holds only a pointer to the map, so it can be queued here, ahead of the elements,
    // and still store the paths they enter below.
    new LcOpTkfPathMapWriteChunk(stream, base->GetPathLinkMap());
    base->SetRootPartition(partition);
    LcOpElementWriteContext context(stream->GetArchive(), LcOpElementRWContext::eACTION_TKF, nullptr,
                                    partition, set);
    // Only the paths the elements enter are stored, rooted at the partition.
    LcOaPathLinkMap *map = base->GetPathLinkMap();
    // Entries left from earlier use of the map would otherwise be stored as well. A null partition
    // gives a null root.
    map->Clear();
    map->SetRoot(partition ? partition->GetRootLink() : nullptr);
    LcOpModelAction action(map, &context, nullptr);
    stream->AddElementChunks(set, &action);
}

LcOpTkfWriter::Status LcOpTkfWriter::WriteTo(LcOpTkdWriteStream *stream, LcOpSceneSet *set,
                                             LcOaPartition *partition, LcOpProgress *progress)
{
    AddChunks(stream, set, partition);
    if (stream->Write(progress))
        return eSAVED;
    return stream->GetError() == LcUChunkStream::eCANCELLED ? eCANCELLED : eWRITE_FAILED;
}

LcOpTkfWriter::Status LcOpTkfWriter::Save(const unsigned short *name, const LcOpSceneSet *constSet,
                                          const LcOaPartition *constPartition, LcOpProgress *progress,
                                          int version, LcUChunkFile *forced)
{
    // Returns before the elements are told of a save, so no closing call is owed to them.
    if (!constSet)
        return eWRITE_FAILED;
    // The elements enter their paths into the stream's map while they are
    // prepared; the set and partition themselves are not changed.
    auto *set = const_cast<LcOpSceneSet *>(constSet);
    auto *partition = const_cast<LcOaPartition *>(constPartition);
    Status status;
    {
        LcOpSafeFileWrite target;
        LcUChunkFile *file = forced;
        if (!forced) {
            LcUStringBuffer path;
            LcUWideString::ExtractUTF8String(name, &path);
            // A target that cannot be created only nulls the file here. Returning at once would
            // skip the PreWriteSceneOrSet and PostWriteSceneOrSet calls, which are made as a pair.
            if (!path.GetString() || !target.Begin(path.GetString()))
                file = nullptr;
            else
                file = target.GetFile();
        }
        auto stream =
            std::make_unique<LcOpTkdWriteStream>(file, LcOpElementRWContext::eACTION_TKF, partition);
        Configure(stream.get(), version);
        {
            LcOpElementWriteContext context(stream->GetArchive(), LcOpElementRWContext::eACTION_TKF, nullptr,
                                            partition, set);
            set->EditElements().PreWriteSceneOrSet(&context);
        }
        if (!file) {
            status = eCANNOT_CREATE;
        } else if (stream->GetWriteVersion() != version) {
            // The stream did not take the requested version, so nothing is written rather than a
            // document in another version.
            status = eWRITE_FAILED;
        } else {
            status = WriteTo(stream.get(), set, partition, progress);
        }
        // The chunks go before the file they wrote into is closed.
        stream.reset();
        // Commit also runs after a failed or cancelled write, with 0. Its own failure changes the
        // status only when that was eSAVED, so eCANCELLED stays eCANCELLED.
        if (!forced && file && !target.Commit(status == eSAVED) && status == eSAVED)
            status = eCANNOT_CREATE;
    }

    // The writing stream is already gone, so a stream without a file, configured alike, supplies
    // the archive for the closing context.
    LcOpTkdWriteStream after(nullptr, LcOpElementRWContext::eACTION_TKF, partition);
    Configure(&after, version);
    LcOpElementWriteContext context(after.GetArchive(), LcOpElementRWContext::eACTION_TKF, nullptr, partition,
                                    set);
    // Every status besides eSAVED and eCANCELLED, eCANNOT_CREATE included, is told as
    // eSAVE_FAILED.
    LcOpPluginEnum::SaveStatus told = status == eSAVED       ? LcOpPluginEnum::eSAVE_OK
                                      : status == eCANCELLED ? LcOpPluginEnum::eSAVE_CANCELLED
                                                             : LcOpPluginEnum::eSAVE_FAILED;
    set->EditElements().PostWriteSceneOrSet(&context, told);
    return status;
}
