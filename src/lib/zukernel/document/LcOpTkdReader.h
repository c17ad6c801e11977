// LcOpTkdReader: reads a published document (see LcOpTkdFormat) into an
// LcOpTkdDocument, enforcing its author's publish settings: an expired
// document is refused, the publish information is shown when the author
// asked for it, and a password-protected partition is read with the
// password the progress object supplies, asked again while it does not fit.
//
// Chunks are read in the order that lets a model appear quickly: publish
// attribute, compression record, partition, then everything else in
// directory order. The answer is a file status (LcOpFileStatus): 0 when
// loaded, with LcOpFileStatus::eUNKNOWN_CHUNKS added when chunks that no
// reader claims were skipped, or the failure (StatusForError turns the
// chunk stream's error into it, for the document's container and for every
// chunk alike):
//   64     the file cannot be opened;
//   128    the file is damaged, not a chunk file or a cache file, a chunk
//          failed to read, or the document expired;
//   512    the document was written by a newer version;
//   2048   the user cancelled (declined the password or the publish
//          information) or a needed key is missing (no password could be
//          asked for, or none of those given fitted);
//   0x8000 the temporary segment store could not be written.
//
// A paged document keeps its geometry and the nodes' properties in the
// file: the document holds the open file and a geometry page file bound to
// it, and geometry is read on demand while drawing. With the "Disable Paged
// read" setting, or from a forced chunk file, every geometry is read at once
// and the file is closed after reading. With the "Close File ASAP" setting a
// paged local document opened through the file access is closed as soon as
// it is read: its properties and geometry are copied ahead into private
// segment stores and paged from there.
#pragma once

#include <string>

#include "document/LcOpTkdFormatSettings.h"

class LcOaPartition;
class LcOpProgress;
class LcOpTkdDocument;
class LcOpTkdDocumentReadStream;
class LcOpTkdFileRef;
class LcOpTkdGeomPageFile;
class LcOpTkdReadStream;
class LcUChunkFile;
class LcUFileURL;
class LcUReadChunk;

class LcOpTkdReader
{
public:
    // The error code reported for an expired document.
    static constexpr int kExpiredErrorCode = 53;
    static constexpr const char *kExpiredTextKey = "zupqel_published_file_expired";
    // Password prompts before a protected document counts as cancelled.
    static constexpr int kMaxPasswordPrompts = 16;

    explicit LcOpTkdReader(const char *section = LcOpTkdFormatSettings::kSection) : m_section(section) {}
    virtual ~LcOpTkdReader();

    // The review state's file access: with one, names may be URLs (local
    // files, "file://", "http://" and "https://"), read in prefetched
    // blocks; without, names are local paths. Not owned.
    void SetFileURL(LcUFileURL *fileURL) { m_file_url = fileURL; }

    // name: the file (UTF-16); forced: a chunk file to read instead.
    int Read(const unsigned short *name, LcOpTkdDocument *document, LcOpProgress *progress,
             LcUChunkFile *forced = nullptr);

    // The current time in seconds, for the expiry test.
    virtual long Now() const;

    // A forced chunk file is read without paging, since it is the caller's;
    // a caller that keeps it for as long as the document lives may let the
    // document page from it.
    void SetPageForcedFile(int page) { m_page_forced = page ? 1 : 0; }

    LcOpTkdFormatSettings &EditSettings() { return m_settings; }
    void SetReadSettings(int read) { m_read_settings = read ? 1 : 0; }

    // The file status of a chunk stream's error id after a failed read: the
    // one mapping that every reader of published documents and model caches
    // uses. A newer version gives 512, a cancel or a missing key 2048, a
    // failed segment store 0x8000, anything else (no container header
    // included) 128.
    static int StatusForError(int error);
    // status with eCANNOT_READ turned into eCANNOT_OPEN when the stream's
    // remote file failed on its server rather than being damaged.
    static int StatusForRemoteFailure(LcOpTkdReadStream *stream, int status);

    // The archive version of the partition of the last document read; 0
    // when none was read.
    int GetReadVersion() const { return m_read_version; }
    // The chunk stream's error when the document's container could not be
    // read (LcUChunkStream::ErrorId; eBAD_HEADER for a file without the
    // container's header, as the oldest documents are); 0 otherwise.
    int GetContainerError() const { return m_container_error; }

    // Opens name (or reads the forced chunk file) and reads its header and
    // directory into a new open document for document (*out, one reference
    // the caller owns). 0, or the file status of the failure (*out null).
    int Open(const unsigned short *name, LcOpTkdDocument *document, LcUChunkFile *forced,
             LcOpTkdFileRef **out);

    // Geometry references of partition bound to pages lose the page file
    // and their ids (what they hold in memory stays).
    static void DetachGeometry(LcOaPartition *partition, LcOpTkdGeomPageFile *pages);

    // The chunk stream's error when the last read failed; 0 otherwise.
    int GetStreamError() const { return m_stream_error; }

    // Readers of documents that lead with chunks of their own (model
    // caches) make the readers of those chunks here; null for a chunk that
    // the document stream makes itself or that stays unread.
    virtual LcUReadChunk *CreateLeadingChunk(LcOpTkdDocumentReadStream *stream, const char *name);

protected:
    // Runs once the directory is read, before any chunk: 0 lets the read
    // go on, anything else is the file status the read fails with. A plain
    // published document must not be a cache file.
    virtual int CheckLeadingChunks(LcOpTkdDocumentReadStream *stream);

private:
    // 1 read; 0 failed with the stream's error telling why.
    // kept: the page file the document keeps (paged reading), else null;
    // pages: the page file the partition's references are bound to.
    // file: the open document, closed early when the settings ask for it.
    int ReadDocument(LcOpTkdDocumentReadStream *stream, LcOpProgress *progress, LcOpTkdGeomPageFile *kept,
                     LcOpTkdGeomPageFile *pages, LcOpTkdFileRef *file);
    // Copies the props (when read) and geometry chunks into segment stores
    // with progress from start on, then closes file; 1 when it was closed.
    int CloseFileEarly(LcOpTkdDocumentReadStream *stream, LcOpProgress *progress, LcOpTkdFileRef *file,
                       double start);
    // The props, hierarchy and geometry chunks of a paged document; with
    // leading, the first pages decode on the decoding threads meanwhile.
    int ReadPagedChunks(LcOpTkdDocumentReadStream *stream, LcOpProgress *progress, LcOaPartition *root,
                        LcOpTkdGeomPageFile *kept, LcOpTkdGeomPageFile *pages, int leading);

    std::string m_section;
    LcOpTkdFormatSettings m_settings;
    int m_read_settings = 1;
    int m_page_forced = 0;
    int m_read_version = 0;
    int m_container_error = 0;
    int m_stream_error = 0;
    LcUFileURL *m_file_url = nullptr;
};
