// The reading road of the published document fuzz target, shared with the
// test that checks its seeds. Input: a whole published document. The
// reader reads it as a user would open it, with a progress object that
// accepts the publish information and answers a password prompt with
// kTkdFuzzPassword; a document that reads is saved again into memory, so
// that whatever was read must be safe to write. Half the inputs are read
// paged, every geometry paged in from the input before the save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chunk/LcUChunkFileBuffer.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpDummyProgress.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"

inline const unsigned short *TkTkdFuzzPassword()
{
    static const unsigned short password[] = {'f', 'u', 'z', 'z', 0};
    return password;
}

class TkTkdFuzzProgress : public LcOpDummyProgress
{
public:
    int ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password) override
    {
        if (!password)
            return 1;
        if (m_asked++)
            return 0;
        password->SetString(TkTkdFuzzPassword());
        return 1;
    }

private:
    int m_asked = 0;
};

// The document saved into memory at version with the built-in settings.
inline std::vector<unsigned char> TkTkdFuzzSave(LcOpTkdDocument *document, int version)
{
    LcUChunkFileBuffer file;
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(nullptr, document, nullptr, version, &file) != LcOpTkdWriter::eSAVED)
        return {};
    std::uint64_t used = file.GetFilePtr();
    return std::vector<unsigned char>(file.GetSink(), file.GetSink() + used);
}

// The reader's file status for the input. paged: the document pages its
// geometry from the input, all of it asked for before the save; else every
// geometry is read with the document.
inline int TkTkdReadFuzz(const uint8_t *data, size_t size, int paged = 0)
{
    if (size > (1u << 24))
        return LcOpFileStatus::eCANNOT_READ;
    // The file outlives the document that may page from it.
    LcUChunkFileBuffer file;
    if (size && !file.Assign(data, (std::uint32_t)size))
        return LcOpFileStatus::eCANNOT_READ;
    LcOpTkdDocument document;
    TkTkdFuzzProgress progress;
    LcOpTkdReader reader;
    reader.SetReadSettings(0);
    reader.SetPageForcedFile(paged);
    int status = reader.Read(nullptr, &document, &progress, &file);
    if (LcOpFileStatus::IsFailure(status))
        return status;
    if (paged && document.GetPartition()) {
        std::vector<LcOaFragment *> fragments;
        document.GetPartition()->GetFragments(&fragments);
        for (LcOaFragment *fragment : fragments)
            if (ZuglGeomRef *ref = fragment->GetGeomRef())
                ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
    }
    TkTkdFuzzSave(&document, 72);
    return status;
}
