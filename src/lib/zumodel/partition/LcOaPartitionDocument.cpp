/*
 * Loads a partition from a chunked file and saves one to it, keeping the file open afterwards so
 * that paged properties can still be read. Open puts a Reader over the file and reads four chunks
 * in a fixed order; the first sets m_partition and the others fill it in. Save writes the same
 * four, with a property chunk for newer versions, into a replacement file, then closes the old
 * document and attaches to the new one. Reader, file, partition and stream contexts depend on one
 * another, and Close releases them in a set order. Failures are left in m_error.
 */
#include "partition/LcOaPartitionDocument.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "chunk/LcUChunkFileReplace.h"
#include "chunk/LcUReadChunk.h"
#include "chunk/LcUReadChunkStream.h"
#include "chunk/LcUWriteChunk.h"
#include "chunk/LcUWriteChunkStream.h"
#include "error/LcUError.h"
#include "node/ZuglDB.h"
#include "object/LcOaBase.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaPartitionPropsReadChunk.h"
#include "partition/LcOaPartitionPropsWriteChunk.h"
#include "platform/LcUSysFilePosix.h"

namespace
{

// A chunk whose contents one call writes.
class CallWriteChunk : public LcUWriteChunk
{
public:
    // The call is stored here and runs only when the contents are written, so whatever it captures
    // must live until then.
    CallWriteChunk(LcUWriteChunkStream *container, const char *name,
                   std::function<void(LcUWriteStream *)> write)
        : LcUWriteChunk(container, name), m_write(std::move(write))
    {}
    int WriteContents(LcUWriteStream *stream) override
    {
        m_write(stream);
        // The call returns nothing; it reports failure by setting an error on the stream.
        return !stream->IsError();
    }

private:
    std::function<void(LcUWriteStream *)> m_write;
};

// A chunk whose contents one call reads.
class CallReadChunk : public LcUReadChunk
{
public:
    CallReadChunk(LcUReadChunkStream *container, const char *name, std::function<void(LcUReadStream *)> read)
        : LcUReadChunk(container, name), m_read(std::move(read))
    {}

protected:
    int ReadContents(LcUReadStream *stream) override
    {
        // As in writing, the stream's error state decides whether the chunk counts as read.
        m_read(stream);
        return !stream->IsError();
    }

private:
    std::function<void(LcUReadStream *)> m_read;
};

} // namespace

class LcOaPartitionDocument::Reader : public LcUReadChunkStream
{
public:
    // The stream receives the addresses of the document's filter and contexts, so the reader must
    // not outlive them.
    Reader(LcUChunkFile *file, LcOaPartitionDocument *document)
        : LcUReadChunkStream(file), m_document(document)
    {
        file->SetFilePtr(0);
        if (const LcUStreamFormat *format = LcOaBase::GetStreamFormat())
            ConfigStream()->AddAvailableFormat(format);
        ConfigStream()->AddAvailableFilter(&document->m_zfilter);
        LcOaBase::SetBaseStreamContext(ConfigStream(), &document->m_base_context);
        ZuglDB::SetStreamContext(ConfigStream(), &document->m_gl_context);
    }

    // Matches a chunk name to the code that reads it, with property chunks tried first. The
    // callbacks run later, when the chunk is read. A name that nothing matches gives null.
    LcUReadChunk *CreateChunk(const char *name) override
    {
        if (LcUReadChunk *props = LcOaPartition::CreatePropsReadChunk(this, name))
            return props;
        LcOaPartitionDocument *document = m_document;
        if (!std::strcmp(name, kPartitionChunk))
            return new CallReadChunk(this, name, [document](LcUReadStream *stream) {
                LcOaBase *object = LcOaBase::ReadChecked(stream, LcOaPartition::GetClassType());
                if (!object) {
                    stream->SetError(LcUStream::ePARSE_ERROR);
                    return;
                }
                // The document's own reference, given back in Close.
                object->Ref();
                document->m_partition = static_cast<LcOaPartition *>(object);
            });
        if (!std::strcmp(name, kLogicalHierarchyChunk))
            return new CallReadChunk(this, name, [this](LcUReadStream *stream) {
                // Props() is null for a document without a property chunk, and that null is passed
                // on.
                if (LcOaPartition *partition = Partition(stream))
                    partition->ReadLogicalHierarchy(stream, Props());
            });
        if (!std::strcmp(name, kFragmentsChunk))
            return new CallReadChunk(this, name, [this](LcUReadStream *stream) {
                if (LcOaPartition *partition = Partition(stream))
                    partition->ReadFragments(stream);
            });
        if (!std::strcmp(name, kSpatialHierarchyChunk))
            return new CallReadChunk(this, name, [this](LcUReadStream *stream) {
                if (LcOaPartition *partition = Partition(stream))
                    partition->ReadSpatialHierarchy(stream);
            });
        return nullptr;
    }

    LcOaPartitionPropsReadChunk *Props() const
    {
        const int i = FindChunk(LcOaPartitionPropsReadChunk::GetClassNameA());
        return i < 0 ? nullptr : dynamic_cast<LcOaPartitionPropsReadChunk *>(GetChunk(i));
    }

    // Reads the named chunk; 1 when it is there and read.
    int Read(const char *name)
    {
        // A missing chunk gives 0 without setting an error, which is why Open has eCHUNK_ERROR to
        // fall back on.
        const int i = FindChunk(name);
        return i >= 0 && ReadChunk(i, nullptr);
    }

private:
    // The partition read so far; a hierarchy chunk without one is an error.
    LcOaPartition *Partition(LcUReadStream *stream) const
    {
        if (!m_document->m_partition)
            stream->SetError(LcUStream::ePARSE_ERROR);
        return m_document->m_partition;
    }

    // Not owned: the document owns this reader.
    LcOaPartitionDocument *m_document;
};

namespace
{

// Properties are paged in documents of later versions than this one.
constexpr int kLastUnpagedPropsVersion = 42;
// Older layouts keep run paths the partition no longer reads.
constexpr int kOldestWriteVersion = 29;

} // namespace

// Paired with Terminate in the destructor, which comes last, after the reader that uses the filter
// is gone.
LcOaPartitionDocument::LcOaPartitionDocument() : m_write_version(LcOaBase::eCURRENT_VERSION)
{
    LcUZFilter::Initialise();
}

LcOaPartitionDocument::~LcOaPartitionDocument()
{
    Close();
    m_reader.reset();
    LcUZFilter::Terminate();
}

// Returns the document to its empty state. The reader goes before the partition, and the file is
// closed only when neither is held any more. Pointers are nulled as they are released, so a second
// call does nothing further.
void LcOaPartitionDocument::Close()
{
    // The property chunk detaches itself from the partition as it goes.
    m_reader.reset();
    if (m_partition)
        m_partition->Unref();
    m_partition = nullptr;
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_handle.SetFile(nullptr);
    m_base_context.Clear();
    m_base_context.SetRootPartition(nullptr);
    m_gl_context.Clear();
}

// Returns the partition or null. The document holds the reference, so a caller who needs the
// partition beyond the next Open or Close must take its own. The previous document is closed even
// if the new file cannot be opened.
LcOaPartition *LcOaPartitionDocument::Open(const char *path)
{
    Close();
    m_error = 0;
    m_file = LcUSysFilePosix::OpenRegularFileForReading(path);
    if (!m_file) {
        m_error = LcUChunkStream::eNO_FILE;
        return nullptr;
    }
    m_handle.SetFile(m_file);
    // Set after Close has cleared the context and before the reader hands it to its stream.
    m_base_context.SetPaged(1);
    m_reader = std::make_unique<Reader>(&m_handle, this);
    // The order matters: the partition chunk creates the object that the other three fill in. The
    // chain stops at the first failure.
    const int ok = m_reader->ReadContents() && m_reader->Read(kPartitionChunk) &&
                   m_reader->Read(kLogicalHierarchyChunk) && m_reader->Read(kFragmentsChunk) &&
                   m_reader->Read(kSpatialHierarchyChunk);
    if (!ok) {
        m_error = m_reader->GetError() ? (int)m_reader->GetError() : (int)LcUChunkStream::eCHUNK_ERROR;
        const int error = m_error;
        Close();
        m_error = error;
        return nullptr;
    }
    return m_partition;
}

// Sets one version throughout: in the stream, in its format name and for proxies in the context.
// m_version_word is a member so that the string passed to SetFormatName remains after this
// returns.
void LcOaPartitionDocument::ConfigWriteStream(LcUWriteStream *stream, LcOaBaseStreamContext *base,
                                              ZuglStreamContext *gl)
{
    const int version = m_write_version;
    stream->SetFormat(LcOaBase::GetStreamFormat());
    stream->SetFormatVersion(version);
    stream->SetWideStringEncoding(LcUStream::eUTF8);
    LcOaBase::VersionToVersionString(version, &m_version_word);
    stream->SetFormatName(m_version_word.IsEmpty() ? nullptr : m_version_word.GetString());
    base->SetProxyWriteVersion(version);
    LcOaBase::SetBaseStreamContext(stream, base);
    ZuglDB::SetStreamContext(stream, gl);
}

// Writes the given partition, or the document's own when it is null. The result is 1 once the file
// has been committed, even if reading it back fails; m_error then holds the reason, so callers
// should check both.
int LcOaPartitionDocument::Save(const char *path, LcOaPartition *partition)
{
    m_error = 0;
    if (!partition)
        partition = m_partition;
    if (!partition) {
        m_error = LcUChunkStream::eCHUNK_ERROR;
        return 0;
    }
    // The placeholders would replace the properties they stand for.
    if (partition->HasLoadFailedProps()) {
        LcUError::Post(LcUError::eWARNING, nullptr,
                       "LcOaPartitionDocument::Save: properties that failed to load would be lost");
        m_error = LcUChunkStream::eCHUNK_ERROR;
        return 0;
    }
    // Both ends are allowed: 29 can be written, 28 is refused.
    if (m_write_version < kOldestWriteVersion || m_write_version > LcOaBase::eCURRENT_VERSION) {
        LcUError::Post(LcUError::eWARNING, nullptr,
                       "LcOaPartitionDocument::Save: version %d cannot be written", m_write_version);
        m_error = LcUChunkStream::eCHUNK_ERROR;
        return 0;
    }
    LcUChunkFileReplace replace;
    if (!replace.Open(path)) {
        m_error = LcUChunkStream::eNO_FILE;
        return 0;
    }
    LcOaBaseStreamContext base;
    ZuglStreamContext gl;
    base.SetPaged(1);
    base.SetRootPartition(partition);
    // Its own filter: the open document may read properties meanwhile.
    LcUZFilter compress;
    // Declared after the contexts and the filter, so it is destroyed before the things its streams
    // point to.
    LcUWriteChunkStream writer(replace.GetFile());
    writer.SetVersion(LcUChunkStream::eLATEST_VERSION);
    ConfigWriteStream(writer.ConfigStream(), &base, &gl);
    // The container owns the chunks.
    new CallWriteChunk(&writer, kPartitionChunk,
                       [partition](LcUWriteStream *stream) { LcOaBase::Write(stream, partition); });
    // Stays null up to version 42; version 43 is the first to get a property chunk. It must be
    // settled before the logical hierarchy chunk is made, because that callback captures the
    // pointer by value.
    LcOaPartitionPropsWriteChunk *props = nullptr;
    if (m_write_version > kLastUnpagedPropsVersion) {
        props = partition->CreatePropsWriteChunk(&writer);
        // With a segment size of 0, neither the size nor the compression filter is set.
        if (m_props_segment_size) {
            props->SetSegmentSize(m_props_segment_size);
            props->ConfigStream()->AddActiveFilter(&compress);
        }
    }
    new CallWriteChunk(&writer, kLogicalHierarchyChunk, [partition, props](LcUWriteStream *stream) {
        partition->WriteLogicalHierarchy(stream, props);
    });
    new CallWriteChunk(&writer, kFragmentsChunk,
                       [partition](LcUWriteStream *stream) { partition->WriteFragments(stream); });
    new CallWriteChunk(&writer, kSpatialHierarchyChunk,
                       [partition](LcUWriteStream *stream) { partition->WriteSpatialHierarchy(stream); });
    // The callbacks above run inside this call. If it fails, the replacement is abandoned and the
    // open document stays as it was.
    if (!writer.Write(nullptr)) {
        m_error = writer.GetError() ? (int)writer.GetError() : (int)LcUChunkStream::eCHUNK_ERROR;
        replace.Abandon();
        return 0;
    }
    if (!replace.Commit()) {
        m_error = LcUChunkStream::eFILE_ERROR;
        return 0;
    }

    // The partition now reads its properties from the new document: every
    // one is loaded, since writing them loaded them.
    partition->Ref();
    // This extra reference carries the old partition through Close. Saving the document's own
    // partition at count 1 goes to 2 and 3 here, back to 2 in Close and to 1 after the last Unref,
    // which is the reference m_partition holds. A different partition simply gains one.
    if (m_partition)
        m_partition->Ref();
    LcOaPartition *previous = m_partition;
    Close();
    if (previous)
        previous->Unref();
    m_partition = partition;
    m_file = LcUSysFilePosix::OpenRegularFileForReading(path);
    if (!m_file) {
        m_error = LcUChunkStream::eNO_FILE;
        return 1;
    }
    m_handle.SetFile(m_file);
    m_base_context.SetPaged(1);
    m_reader = std::make_unique<Reader>(&m_handle, this);
    if (!m_reader->ReadContents()) {
        m_error = m_reader->GetError() ? (int)m_reader->GetError() : (int)LcUChunkStream::eCHUNK_ERROR;
        return 1;
    }
    // A document without paged properties has every property in the graph.
    if (!props) {
        partition->ResetPropsPostWrite(nullptr, nullptr, 1);
        return 1;
    }
    // Matches the chunk just written with the same chunk read back. This happens while the writer
    // still exists, because props belongs to it.
    LcOaPartitionPropsReadChunk *readProps = m_reader->Props();
    if (readProps && readProps->ReadMultiChunkContents())
        partition->ResetPropsPostWrite(props, readProps, 1);
    else
        m_error = m_reader->GetError() ? (int)m_reader->GetError() : (int)LcUChunkStream::eCHUNK_ERROR;
    return 1;
}
