#include "status/LcOpFileStatus.h"

#include "chunk/LcUChunkFileReplace.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUResolvedURL.h"
#include "kernel/LcOpKernelPlugins.h"
#include "paging/LcUPage.h"
#include "platform/LcUSysFilePosix.h"
#include "progress/LcOpProgress.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

const unsigned short kEmpty[1] = {0};

void AppendAscii(LcUWideStringBuffer *out, const char *text)
{
    for (; *text; ++text)
        out->Append((unsigned short)(unsigned char)*text);
}

// The length of a placeholder at text (which points at '%'), 0 when none.
int PlaceholderLength(const unsigned short *text)
{
    if (text[1] == 's' || text[1] == 'd' || text[1] == 'i')
        return 2;
    if (text[1] == 'l' && text[2] == 's')
        return 3;
    return 0;
}

} // namespace

void LcOpFileStatus::ClearLoadStatus()
{
    m_load_status = 0;
    m_out_of_memory_reported = 0;
}

int LcOpFileStatus::CheckFileCanOpen(const unsigned short *name, LcOpProgress *progress)
{
    int can = LcUFileURL::CheckURLCanOpen(name, progress);
    if (!can) {
        // Kept like any failure, so that a load that asks again midway (a
        // server that answered first and fails now) fails with it. A check
        // that the user cancelled (Escape while a window waited for the
        // server) is a cancelled load.
        const int cancelled = progress && progress->WasCanceled();
        m_load_status |= cancelled ? eCANCELLED : eCANNOT_OPEN;
        if (cancelled)
            ReportUpdateCancel(progress);
        else
            ReportFileError(eCANNOT_OPEN, kKeyCannotOpen, name, progress);
        return can;
    }
    // What saves that were killed left beside a local document goes when
    // the document is opened, not only when the same name is saved again.
    if (LcUFileURL::CrackURL(name) == LcUFileURL::eLOCAL) {
        if (LcUResolvedURL *local = LcUFileURL::ResolveURL(name, 0)) {
            LcUChunkFileReplace::RemoveLeftoversBeside(LcUSysFilePosix::ToNative(local->GetPath()).c_str());
            LcUFileURL::CloseResolvedURL(local, 0);
        }
    }
    return can;
}

int LcOpFileStatus::KeyForFailure(int value)
{
    switch (value) {
    case eCANNOT_OPEN:
        return kKeyCannotOpen;
    case eCANNOT_READ:
    case eNOTHING_USABLE:
        return kKeyCannotRead;
    case eWRONG_FORMAT:
        return kKeyWrongFormat;
    case eCANCELLED:
        return kKeyCancelled;
    case eNO_SEGMENT_STORE:
        return kKeyNoTemporaryStore;
    default:
        // A loader's failure reported through the status check, several
        // failure bits at once, or a value the table does not list.
        return kKeyNotLoaded;
    }
}

int LcOpFileStatus::CheckLoadStatus(int status, const unsigned short *name, LcOpProgress *progress)
{
    // Memory ran out while loading, whatever the loader answered.
    const int exhausted = LcUPage::PageOut(0, 0, nullptr) == LcUPage::ePAGE_OUT_FAILED;
    if (exhausted)
        status = eOUT_OF_MEMORY;
    m_load_status |= status & kWarningMask;
    int value = status & ~kWarningMask;
    if (value == 0)
        return 1;
    m_load_status |= value;
    int key = KeyForFailure(value);
    if (value == eCANCELLED) {
        if (m_out_of_memory_reported)
            return 0;
        // Only the memory manager knows that memory ran out; a loader that
        // answers this bit by itself was cancelled or lacked a password.
        if (LcUPage::IsOutOfMemory())
            key = kKeyPagerOutOfMemory;
        else if (exhausted)
            key = kKeyOutOfMemory;
        else if (progress && progress->GetErrorCode() == LcOpProgress::kPasswordErrorCode)
            key = kKeyPasswordNotAccepted;
        else
            key = kKeyCancelled;
        LcUPage::ClearOutOfMemory();
        m_out_of_memory_reported = 1;
    }
    ReportFileError(value, key, name, progress);
    return 0;
}

const unsigned short *LcOpFileStatus::LookupText(int key)
{
    LcOpKernelPlugins *plugins = LcOpKernelPlugins::Get();
    return plugins ? plugins->LookupResourceString(kResourceModule, key) : nullptr;
}

void LcOpFileStatus::FillPlaceholder(const unsigned short *text, const unsigned short *argument,
                                     LcUWideStringBuffer *out)
{
    out->SetString(kEmpty);
    if (!text)
        return;
    int filled = 0;
    for (const unsigned short *p = text; *p;) {
        if (*p == '%' && p[1] == '%') {
            out->Append((unsigned short)'%');
            p += 2;
            continue;
        }
        int length = *p == '%' && !filled ? PlaceholderLength(p) : 0;
        if (length) {
            if (argument)
                out->Append(argument);
            filled = 1;
            p += length;
            continue;
        }
        out->Append(*p++);
    }
}

void LcOpFileStatus::ComposeReport(int key, const unsigned short *displayName, const LcOpProgress *progress,
                                   LcUWideStringBuffer *out)
{
    FillPlaceholder(LookupText(key), displayName, out);
    if (!progress || !progress->GetErrorCode())
        return;
    AppendAscii(out, "\n\n");
    const unsigned short *message = progress->GetErrorMessage();
    if (message && *message) {
        out->Append(message);
        AppendAscii(out, "\n");
    }
    LcUWideStringBuffer code;
    code.Format(reinterpret_cast<const unsigned short *>(u"%d"), progress->GetErrorCode());
    LcUWideStringBuffer line;
    FillPlaceholder(LookupText(kKeyErrorCode), code.GetString(), &line);
    if (!line.IsNull())
        out->Append(line.GetString());
}

void LcOpFileStatus::ReportFileError(int code, int key, const unsigned short *name, LcOpProgress *progress)
{
    if (!progress)
        return;
    // The report names the file; progress displays keep their own title.
    LcUWideString kept(progress->GetWorkingFilename());
    if (kept.IsEmpty())
        progress->SetWorkingFilename(name);
    LcUWideStringBuffer display;
    if (!name || !LcUFileURL::CalculateURLDisplayName(name, &display))
        display.SetString(name ? name : kEmpty);
    LcUWideStringBuffer message;
    ComposeReport(key, display.GetString(), progress, &message);
    // A remote document that failed says what the server did.
    LcUWideStringBuffer cause;
    if ((code & kFailureMask) && code != eCANCELLED && name &&
        LcUFileURL::CrackURL(name) == LcUFileURL::eREMOTE && LcUFileURL::GetLastRemoteFailure(&cause)) {
        AppendAscii(&message, "\n");
        message.Append(cause.GetString());
    }
    progress->ProgressError(code, message.IsNull() ? kEmpty : message.GetString(), 1);
    progress->SetWorkingFilename(kept.GetString());
}

void LcOpFileStatus::ReportUpdateCancel(LcOpProgress *progress)
{
    if (m_out_of_memory_reported || LcUPage::IsOutOfMemory())
        return;
    if (progress) {
        LcUWideStringBuffer message;
        FillPlaceholder(LookupText(kKeyCancelled), nullptr, &message);
        progress->ProgressError(eCANCELLED, message.IsNull() ? kEmpty : message.GetString(), 1);
    }
    m_out_of_memory_reported = 1;
}
