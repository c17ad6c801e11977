// LcOpTkfReader: reads a file-set document in the two phases a review
// load needs. Begin reads the scene props record and the scene set (the
// model references, units and vectors) and leaves the reader open; the
// kernel then loads the models and builds the root partition; End reads the
// path-link map against that partition, then the element chunks, and
// releases the file. A reader that Begin handed out must always be ended,
// with goOn 0 when the load is abandoned, and deleted after End.
//
// Files without a chunk-file header are read in the older single-stream
// layout at once: Begin then hands out no reader.
//
// Status values are the file codes of LcOpFileStatus: 0, 0x10000 (read, but
// unknown chunks were skipped), 64 (cannot open), 128 (cannot read), 512
// (written by a newer version).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

class LcOaPartition;
class LcOpProgress;
class LcOpSceneSet;
class LcOpTkfReadStream;
class LcUChunkFile;
class LcUChunkFileHandle;
class LcUWideString;

class LcOpTkfReader
{
public:
    ~LcOpTkfReader();
    LcOpTkfReader(const LcOpTkfReader &) = delete;
    LcOpTkfReader &operator=(const LcOpTkfReader &) = delete;

    // name: the document (a local path or a URL, fetched to a local copy);
    // ignored with a forced chunk file, which is read from where it stands
    // and stays the caller's. set receives the models and, after End, the
    // review data; it must outlive the reader. progress may be null. On
    // success *out is the open reader (the caller owns it) or null when
    // the file was read whole in the older layout.
    static int Begin(const LcUWideString &name, LcOpSceneSet *set, LcUChunkFile *forced,
                     LcOpProgress *progress, LcOpTkfReader **out);

    // goOn: read the rest against partition (may be null: paths then find
    // nothing). 0 when the rest was read, else 128; the file is released
    // either way.
    int End(int goOn, LcOaPartition *partition, LcOpProgress *progress);

    LcOpTkfReadStream *GetStream() const { return m_stream.get(); }

private:
    LcOpTkfReader() = default;
    void Close();
    static int ReadSingleStream(FILE *file, LcOpSceneSet *set);

    FILE *m_opened = nullptr;
    std::unique_ptr<LcUChunkFileHandle> m_handle;
    std::unique_ptr<LcOpTkfReadStream> m_stream;
};
