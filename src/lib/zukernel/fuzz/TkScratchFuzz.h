// The reading road of the scratch page file fuzz target, shared with the
// test that checks its seed. Input: the bytes of one scratch file entry (an
// uncompressed object archive holding one geometry). The entry is stored
// in a fresh scratch file and read back as a drawn geometry would be; a
// geometry that reads is paged out again into the same file and read once
// more, so that whatever was read must be safe to write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/LcOpScratchPageFile.h"
#include "fileurl/LcUFileURL.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"

// The read status of the input's entry (0 read, 2 refused).
inline int TkScratchFuzzRead(LcUFileURL *access, const uint8_t *data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 2;
    LcOpScratchPageFile *pages = new LcOpScratchPageFile(access);
    pages->Ref();
    LcUPageFile::Status status = 2;
    const unsigned id = pages->AppendEntryBytes(data, (std::uint32_t)size);
    if (id) {
        ZuglGeometry *read = pages->ReadGeom(id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
        if (read) {
            ZuglGeomRef *ref = new ZuglGeomRef;
            ref->Ref();
            ref->SetGeometry(read);
            pages->AddGeometry(ref);
            ref->PageOut();
            if (ref->GetPageId() && !ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT))
                status = 2;
            pages->RemovePageOut();
            ref->Unref();
        }
    }
    pages->Unref();
    return status;
}
