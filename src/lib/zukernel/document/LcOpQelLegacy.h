// LcOpQelLegacy: readers of the oldest document layouts, written before the
// chunk-file container; they are only read, never written.
//
// A published document of that kind is one object archive: the root
// partition, then tagged records with the review data. A file-set document
// is a plain stream: a layout version, the model references and the same
// tagged records. Every record starts with an Enum tag; the records common
// to both layouts fill a scene's element list (background, headlight,
// speed, culling, the current, plan and section views, the current
// animation and the saved views).
#pragma once

class LcOaArchive;
class LcOaPartition;
class LcOpElementList;
class LcOpSceneRefList;
class LcUReadStream;
class LcUWideStringBuffer;

class LcOpQelLegacy
{
public:
    // Counts a record may give at most; more is damage.
    static constexpr int kMaxFirstFormViews = 100;
    static constexpr int kMaxEntries = 65536;

    // Reads the record of tag into elements (created when missing). 1 when
    // the records go on, 0 when they end: tag 0, a tag this reader does not
    // know, or a tag of 999 and above, which also marks the stream failed
    // with bad data.
    static int ReadCommonRecord(LcUReadStream *stream, unsigned tag, LcOpElementList *elements,
                                LcOaPartition *partition);

    // The records of a single-archive published document after its archive
    // began reading. partition receives the root (may be none; the caller
    // takes its reference), statistics the statistics text with
    // *hasStatistics set. 0, or 128 when the stream failed.
    static int ReadSingleArchive(LcOaArchive *archive, LcOaPartition **partition, LcOpElementList *elements,
                                 LcUWideStringBuffer *statistics, int *hasStatistics);

    // A single-stream file-set document over stream (begun): the model
    // references into refs and the records into elements. 0, 128 when the
    // stream failed, 512 for a layout version this reader does not know.
    static int ReadSingleStreamFileSet(LcUReadStream *stream, LcOpSceneRefList *refs,
                                       LcOpElementList *elements);
};
