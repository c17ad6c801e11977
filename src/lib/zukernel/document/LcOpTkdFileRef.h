// LcOpTkdFileRef: an open published document, shared by the scene that
// shows it and by the geometry page file that pages geometry out of it. It
// owns the document's read stream and what the stream reads through (the
// chunk file and the local file or URL handle behind it); releasing the
// last reference destroys the stream and closes the file.
//
// A local document reached through a URL handle can be closed early, once
// what is read later has been copied into private segment stores: the
// chunk file then has no handle, so that any read of the document itself
// fails cleanly instead of reaching a closed handle.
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

    // 1 when the document owns an open URL handle to a local file, which
    // CloseFile may close.
    int CanCloseFile() const;
    // 1 when the document is a local file, opened directly or through an
    // open URL handle, and not closed.
    int IsLocalFile() const;
    // Closes the URL handle ahead of time; 1 when it was closed.
    int CloseFile();
    int IsFileClosed() const { return m_closed; }

private:
    ~LcOpTkdFileRef();

    int m_ref_count = 0;
    LcOpTkdReadStream *m_stream;
    LcUChunkFile *m_file;
    FILE *m_local;
    LcUFileURL *m_file_url;
    LcUFileURLHandle *m_handle;
    int m_closed = 0;
};
