#include "document/LcOpTkdFileRef.h"

#include "chunk/LcUChunkFile.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "document/LcOpTkdReadStream.h"
#include "fileurl/LcUFileURL.h"

LcOpTkdFileRef::LcOpTkdFileRef(LcOpTkdReadStream *stream, LcUChunkFile *file, FILE *local,
                               LcUFileURL *fileURL, LcUFileURLHandle *handle)
    : m_stream(stream), m_file(file), m_local(local), m_file_url(fileURL), m_handle(handle)
{}

LcOpTkdFileRef::~LcOpTkdFileRef()
{
    // The stream reads through the file: it goes first.
    delete m_stream;
    delete m_file;
    if (m_local)
        std::fclose(m_local);
    if (m_file_url && m_handle)
        m_file_url->CloseURL(m_handle);
}

int LcOpTkdFileRef::CanCloseFile() const
{
    return m_file_url && m_handle && dynamic_cast<LcUChunkFileURLHandle *>(m_file) &&
           !m_file_url->IsRemote(m_handle);
}

int LcOpTkdFileRef::IsLocalFile() const
{
    if (m_closed)
        return 0;
    if (m_local)
        return 1;
    return m_file_url && m_handle && !m_file_url->IsRemote(m_handle);
}

int LcOpTkdFileRef::CloseFile()
{
    if (!CanCloseFile())
        return 0;
    // The chunk file forgets the handle first: a later read of the
    // document finds none and fails instead of using a closed one.
    static_cast<LcUChunkFileURLHandle *>(m_file)->SetHandle(nullptr);
    m_file_url->CloseURL(m_handle);
    m_handle = nullptr;
    m_closed = 1;
    return 1;
}

void LcOpTkdFileRef::Unref()
{
    if (--m_ref_count <= 0)
        delete this;
}
