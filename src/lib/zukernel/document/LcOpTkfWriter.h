// LcOpTkfWriter: writes a file-set document (see LcOpTkfFormat) from a
// scene set and the root partition its models make up: the scene set's
// model references, the path-link map, the scene props record and the
// element chunks of the classes file sets store (or their captured copies).
// The elements enter every path they refer to into the map before anything
// is written, so the map, written second, holds them all.
//
// The target is replaced only when everything was written: the document
// goes to an exclusive temporary file beside it, is synced and renamed over
// it (LcOpSafeFileWrite). A forced chunk file is written in place instead.
// The elements hear before and after how the save went.
#pragma once

#include "document/LcOpTkdFormat.h"

class LcOaPartition;
class LcOpProgress;
class LcOpSceneSet;
class LcOpTkdWriteStream;
class LcUChunkFile;

class LcOpTkfWriter
{
public:
    // The save status (as LcOpTkdWriter's).
    enum Status
    {
        eSAVED = 0,
        eCANNOT_CREATE = 1,
        eWRITE_FAILED = 2,
        eCANCELLED = 5
    };

    // name: the target file (UTF-16), unused with a forced chunk file.
    // partition: the root partition the set's paths lie in (may be null).
    // progress and forced may be null.
    static Status Save(const unsigned short *name, const LcOpSceneSet *set, const LcOaPartition *partition,
                       LcOpProgress *progress, int version = LcOpTkdFormat::kCurrentVersion,
                       LcUChunkFile *forced = nullptr);

    // Adds the document's chunks in the layout's order to a stream made
    // with the partition.
    static void AddChunks(LcOpTkdWriteStream *stream, LcOpSceneSet *set, LcOaPartition *partition);

private:
    static void Configure(LcOpTkdWriteStream *stream, int version);
    static Status WriteTo(LcOpTkdWriteStream *stream, LcOpSceneSet *set, LcOaPartition *partition,
                          LcOpProgress *progress);
};
