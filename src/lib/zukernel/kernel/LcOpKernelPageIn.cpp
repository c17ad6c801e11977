// LcOpKernel's account of geometry that could not be paged in. A reference
// whose page fails to read draws nothing, and a frame with holes looks
// complete: the failure only reaches a log. The kernel counts the review's
// items whose geometry failed, and reports the first such count of a load
// once, as an error naming why: not enough memory, a damaged file, or for a
// remote document the failure its file layer recorded (no connection or an
// error answer, a server too slow, a file changed on the server since it
// was opened). The report goes to the log as a warning; telling the user is
// the host's, from the text CheckGeometryPageIns answers.
#include <string>
#include <vector>

#include "chunk/LcUChunkFile.h"
#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdReadStream.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "fragment/LcOaFragment.h"
#include "kernel/LcOpKernel.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Why the geometry of ref could not be read, as a text key.
int KeyForFailedRef(const ZuglGeomRef *ref)
{
    if (ref->IsPageInFailedForMemory())
        return LcOpFileStatus::kKeyGeometryNoMemory;
    const auto *pages = dynamic_cast<const LcOpTkdGeomPageFile *>(ref->GetPageFile());
    LcOpTkdFileRef *document = pages ? pages->GetDocument() : nullptr;
    LcOpTkdReadStream *stream = document ? document->GetStream() : nullptr;
    LcUChunkFile *file = stream ? stream->GetFile() : nullptr;
    LcUFileURLHandle *handle = nullptr;
    if (!file || !file->GetFileURL(&handle))
        return LcOpFileStatus::kKeyGeometryDamaged;
    switch (LcUFileURL::GetRemoteFailure(handle)) {
    case LcUFileURL::eREMOTE_NETWORK:
        return LcOpFileStatus::kKeyGeometryNetwork;
    case LcUFileURL::eREMOTE_STALLED:
        return LcOpFileStatus::kKeyGeometryStalled;
    case LcUFileURL::eREMOTE_CHANGED:
        return LcOpFileStatus::kKeyGeometryChanged;
    default:
        return LcOpFileStatus::kKeyGeometryDamaged;
    }
}

} // namespace

int LcOpKernel::CheckGeometryPageIns(LcUWideStringBuffer *report, int *reason)
{
    if (report)
        report->SetString(reinterpret_cast<const unsigned short *>(u""));
    if (reason)
        *reason = 0;
    const LcOaPartition *root = GetPartition();
    if (!root)
        return 0;
    std::vector<LcOaFragment *> fragments;
    root->GetFragments(&fragments);
    int failed = 0;
    int key = LcOpFileStatus::kKeyGeometryDamaged;
    for (const LcOaFragment *fragment : fragments) {
        const ZuglGeomRef *ref = fragment->GetGeomRef();
        if (!ref || !ref->IsPageInFailed())
            continue;
        // The reason of the first failed item stands for all: they share the
        // file. Memory that ran out for any of them is the reason, though:
        // it fails reads whatever the file.
        if (failed++ == 0 || ref->IsPageInFailedForMemory())
            key = KeyForFailedRef(ref);
    }
    if (failed == 0)
        return 0;
    LcUWideStringBuffer display, count, counted, text;
    const unsigned short *name = GetCurrentFilename();
    if (!name || !LcUFileURL::CalculateURLDisplayName(name, &display) || display.IsEmpty())
        display.SetString(name ? name : reinterpret_cast<const unsigned short *>(u""));
    count.Format(reinterpret_cast<const unsigned short *>(u"%d"), failed);
    // The count first: a name may hold a '%' of its own.
    LcOpFileStatus::FillPlaceholder(LcOpFileStatus::LookupText(key), count.GetString(), &counted);
    LcOpFileStatus::FillPlaceholder(counted.GetString(), display.GetString(), &text);
    if (!m_page_in_failures_reported) {
        m_page_in_failures_reported = 1;
        LcUStringBuffer narrow;
        LcUWideString::ExtractUTF8String(text.GetString(), &narrow);
        // A warning: the log keeps it, and the host tells the user through
        // report. As an error it would reach a GUI handler's Abort box,
        // whose answer ends the program with the model on screen.
        LcUError::Post(LcUError::eWARNING, GetComponent(), "%s",
                       narrow.GetString() ? narrow.GetString() : "");
    }
    if (report)
        report->SetString(text.GetString());
    if (reason)
        *reason = key;
    return failed;
}
