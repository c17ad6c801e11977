#include "document/LcOpTkdFileRef.h"

#include "chunk/LcUChunkFile.h"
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

void LcOpTkdFileRef::Unref()
{
    if (--m_ref_count <= 0)
        delete this;
}
