// LcOpTkdFileRef: an open published document, shared by the scene that
// shows it and by the geometry page file that pages geometry out of it. It
// owns the document's read stream and what the stream reads through (the
// chunk file and the local file or URL handle behind it); releasing the
// last reference destroys the stream and closes the file.
#pragma once

#include <cstdio>

class LcOpTkdReadStream;
class LcUChunkFile;
class LcUFileURL;
class LcUFileURLHandle;

class LcOpTkdFileRef
{
public:
    // Takes over the stream and the chunk file (either may be null), and
    // closes the local file or URL handle when given. The count starts at 0.
    LcOpTkdFileRef(LcOpTkdReadStream *stream, LcUChunkFile *file, FILE *local = nullptr,
                   LcUFileURL *fileURL = nullptr, LcUFileURLHandle *handle = nullptr);
    LcOpTkdFileRef(const LcOpTkdFileRef &) = delete;
    LcOpTkdFileRef &operator=(const LcOpTkdFileRef &) = delete;

    void Ref() { ++m_ref_count; }
    // Destroys the document with the last reference.
    void Unref();
    int GetRefCount() const { return m_ref_count; }

    LcOpTkdReadStream *GetStream() const { return m_stream; }
    LcUFileURL *GetFileURL() const { return m_file_url; }

private:
    ~LcOpTkdFileRef();

    int m_ref_count = 0;
    LcOpTkdReadStream *m_stream;
    LcUChunkFile *m_file;
    FILE *m_local;
    LcUFileURL *m_file_url;
    LcUFileURLHandle *m_handle;
};
