// Opening, appending and saving documents: the source name's resolution,
// the pending open, the kernel's load, append and save, the file error
// codes, the progress strip and the kernel's questions during a load.
#include <mutex>
#include <string>

#include "control/ControlKernel.h"
#include "control/ControlLoadPump.h"
#include "control/ControlProgress.h"
#include "control/ControlProgressStrip.h"
#include "control/ControlView.h"
#include "control/tkControl.h"
#include "control/tkControlModule.h"
#include "attribute/tkOaPublishAttribute.h"
#include "convert/LcOcomValueConvert.h"
#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "document/LcOpSafeFileWrite.h"
#include "error/LcUError.h"
#include "lock/LcOcomLock.h"
#include "lock/LcOcomLockSet.h"
#include "scene/LcOcomAttributeRef.h"
#include "script/tkScriptActivity.h"
#include "resource/LcUResource.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"
#include "window/LcOmWindow.h"

namespace
{
// The status word a load starts with: every failure bit set.
constexpr int kStatusPreset = LcOpFileStatus::kFailureMask;
// The navigation mode that leaves the mouse to the tools, and the select
// tool.
constexpr int kApplicationParadigm = 6;
constexpr int kToolSelect = 1;
// The dispatch identifier of SRC, for the property-change sinks.
constexpr DISPID kDispSRC = 5;
// The description of a save refused because a script runs against the
// control.
constexpr char16_t kSaveRefusedToScripts[] =
    u"Saving is refused while a script runs against this control; stop the script, then save.";
// The failure of an append.
constexpr int kAppendFailed = LcOpFileStatus::eCANNOT_OPEN;

// The status bits that decide a file error code, in the order they are
// tested; a failure with none of them is code 4.
struct StatusCode
{
    int bit;
    int code;
};
constexpr StatusCode kStatusCodes[] = {
    {0x80, tkControl::eFILE_CORRUPT},      {0x100, tkControl::eFILE_UNSUPPORTED},
    {0x200, tkControl::eFILE_BAD_VERSION}, {0x400, tkControl::eFILE_NOT_IMPLEMENTED},
    {0x800, tkControl::eFILE_CANCELLED},
};

int FileErrorOfStatus(int status)
{
    for (const StatusCode &s : kStatusCodes)
        if (status & s.bit)
            return s.code;
    return tkControl::eFILE_LOAD_FAILED;
}

// The external-reference context of the open in progress (one per
// process: opens are serialised by the open lock).
struct XRefContext
{
    tkControl *control = nullptr;
    bool cancelAll = false;
    bool skipAll = false;
};
XRefContext g_xref;

const unsigned short *Text(const LcUWideString &s)
{
    return s.GetString() ? s.GetString() : reinterpret_cast<const unsigned short *>(u"");
}

int Length(const unsigned short *s)
{
    int n = 0;
    while (s && s[n])
        ++n;
    return n;
}

bool Same(const unsigned short *a, const unsigned short *b)
{
    int n = Length(a);
    if (n != Length(b))
        return false;
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

std::string Utf8(const unsigned short *text)
{
    std::string out;
    BSTR b = SysAllocString(text ? text : reinterpret_cast<const unsigned short *>(u""));
    LcAuBstrToUtf8(b, &out);
    SysFreeString(b);
    return out;
}

// The progress-error message from a localised format that takes the file
// name and then the error text. A format that takes anything else (a
// number, a third argument, a conversion we do not know) is not used: the
// built-in one stands in, so a damaged translation never reads an argument
// that is not there.
std::string ProgressErrorText(const unsigned short *format, const std::string &file, const std::string &error)
{
    std::string fmt = format ? Utf8(format) : std::string();
    std::string out;
    int used = 0;
    bool ok = !fmt.empty();
    for (std::size_t i = 0; ok && i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        std::size_t j = i + 1;
        if (j < fmt.size() && fmt[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        if (j < fmt.size() && fmt[j] == 'l')
            ++j;
        if (j < fmt.size() && (fmt[j] == 's' || fmt[j] == 'S') && used < 2) {
            out += used == 0 ? file : error;
            ++used;
            i = j;
            continue;
        }
        ok = false;
    }
    if (!ok || used != 2)
        return "Error while loading " + file + ":\n" + error;
    return out;
}
} // namespace

HRESULT tkControl::OpenSourceFile(const unsigned short *name, int append)
{
    m_stop_asking = false;
    m_last_file_error = -1;
    if (!append && !RequestEdit(kDispSRC))
        return S_FALSE;
    LcUWideString copy(name ? name : reinterpret_cast<const unsigned short *>(u""));
    if (!append) {
        m_src = copy;
        m_src_set = true;
        m_dirty = true;
        NotifyChanged(kDispSRC);
    } else {
        ControlKernel *kernel = GetKernel();
        if (!kernel || kernel->IsEmpty())
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    const unsigned short *text = Text(copy);
    int length = Length(text);
    if (length == 0) {
        ReportFileError(eFILE_BAD_NAME);
        return S_OK;
    }
    if (text[0] == '@') {
        if (length == 2) {
            ReportFileError(eFILE_BAD_NAME);
            return S_OK;
        }
        m_open_name = LcUWideString(text + 1);
    } else if (!m_absolute_src && m_has_container) {
        LcUWideString resolved;
        if (!ResolveRelativeName(Text(m_container), text, &resolved, 0)) {
            ReportFileError(eFILE_BAD_NAME);
            return S_OK;
        }
        m_open_name = resolved;
    } else {
        m_open_name = copy;
    }
    m_append = append != 0;
    m_pending_open = true;
    RunPendingOpen();
    if (m_window)
        m_window->InvalidateRect();
    return S_OK;
}

void tkControl::RunPendingOpen()
{
    ControlKernel *kernel = GetKernel();
    // A request made while a load waits for a download (by a host's event
    // handler or a message the waiting window answered) stays pending and
    // runs once that load has ended.
    if (!kernel || m_loading)
        return;
    while (m_pending_open)
        RunOneOpen(kernel);
}

void tkControl::RunOneOpen(ControlKernel *kernel)
{
    m_pending_open = false;
    // What this request opens, kept apart from the members a request made
    // during the load replaces.
    const LcUWideString name = m_open_name;
    const bool append = m_append;
    const int type = m_file_type;
    m_file_error_text = LcUWideString();
    kernel->SetControlProgress(m_progress.get());
    m_progress->ClearCanceled();
    Fire_OnFileDownload();
    int ok = 0;
    int status = kStatusPreset;
    {
        struct Loading
        {
            bool *m_flag;
            ~Loading() { *m_flag = false; }
        } loading{&m_loading};
        m_loading = true;
        ControlLoadPump pump(m_progress.get(), m_window);
        if (!append) {
            // The review shown stays until the new document is in hand: a
            // document that cannot be opened leaves it as it was.
            kernel->SetKeepReviewOnFailedLoad(1);
            std::lock_guard<std::recursive_mutex> lock(tkControlModule::GetOpenLock());
            g_xref = XRefContext{this, false, false};
            ++m_view->m_documents_opened;
            LcOpProgress *progress = kernel->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr);
            switch (type) {
            case eFILE_AUTOMATIC:
                status = kernel->LoadFile(name.GetString(), progress);
                break;
            case eFILE_TKD:
                status = kernel->LoadTKD(nullptr, progress, name.GetString());
                break;
            case eFILE_TKF:
                status = kernel->LoadTKF(nullptr, progress, name.GetString());
                break;
            default:
                break;
            }
            kernel->EndProgress();
            g_xref.control = nullptr;
            ok = (status & LcOpFileStatus::kFailureMask) == 0;
        } else if (type != eFILE_AUTOMATIC) {
            status = kAppendFailed;
        } else {
            LcOpProgress *progress = kernel->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr);
            ok = kernel->AppendFiles(1, &name, progress);
            kernel->EndProgress();
            status = ok ? 0 : kAppendFailed;
        }
    }
    if (ok && !append) {
        // A new document: geometry it cannot bring in is reported afresh.
        m_geometry_reported = false;
        // A document that brings the application mode leaves the mouse to
        // the select tool.
        RefreshSavedViewPoint(LcNvViewPoint::ePARADIGM | LcNvViewPoint::eLIGHTING |
                              LcNvViewPoint::eRENDER_STYLE);
        if (m_view->m_saved_viewpoint.GetParadigm() == kApplicationParadigm && kernel->GetTool() == 0)
            SetTool(kToolSelect);
    }
    if (ok) {
        Fire_OnFileOpen();
        m_last_open_succeeded = 1;
    } else {
        Fire_OnFileError(FileErrorOfStatus(status));
    }
    m_progress->ResetLastFraction();
    UpdateProgressBar(-1.0);
}

int tkControl::CheckGeometryPageIns()
{
    ControlKernel *kernel = GetKernel();
    if (m_geometry_reported || m_loading || !kernel || kernel->IsEmpty())
        return 0;
    LcUWideStringBuffer text;
    int key = 0;
    if (kernel->CheckGeometryPageIns(&text, &key) <= 0)
        return 0;
    m_geometry_reported = true;
    m_file_error_text = LcUWideString(text.GetString());
    // A damaged file is the corrupt document of a failed open; a remote
    // file the connection or the server failed is a failed load.
    Fire_OnFileError(key == LcOpFileStatus::kKeyGeometryDamaged ? eFILE_CORRUPT : eFILE_LOAD_FAILED);
    return 1;
}

HRESULT tkControl::SyncResult()
{
    if (!m_last_open_succeeded)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return S_OK;
}

HRESULT tkControl::SyncSRC(BSTR file_name)
{
    return Guard([&] {
        m_last_open_succeeded = 0;
        m_append = false;
        m_file_type = eFILE_AUTOMATIC;
        OpenSourceFile(file_name, 0);
        return SyncResult();
    });
}

HRESULT tkControl::SRC_As(BSTR file_name, std::int32_t file_type)
{
    return Guard([&] {
        m_append = false;
        m_file_type = file_type;
        return OpenSourceFile(file_name, 0);
    });
}

HRESULT tkControl::SyncSRC_As(BSTR file_name, std::int32_t file_type)
{
    return Guard([&] {
        m_last_open_succeeded = 0;
        m_append = false;
        m_file_type = file_type;
        OpenSourceFile(file_name, 0);
        return SyncResult();
    });
}

HRESULT tkControl::AppendFile(BSTR file_name)
{
    return Guard([&] {
        ControlKernel *kernel = GetKernel();
        LcOcomLockSet *set = kernel ? LcOcomLockSet::Of(kernel) : nullptr;
        if (!set)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        set->GetWritable().Check(LcOcomLock::eCHECK_VALID);
        m_file_type = eFILE_AUTOMATIC;
        return OpenSourceFile(file_name, 1);
    });
}

HRESULT tkControl::SyncAppendFile(BSTR file_name)
{
    return Guard([&] {
        m_last_open_succeeded = 0;
        // The type of the last request stays.
        OpenSourceFile(file_name, 1);
        return SyncResult();
    });
}

HRESULT tkControl::AppendFile_As(BSTR, std::int32_t)
{
    return E_NOTIMPL;
}

HRESULT tkControl::SyncAppendFile_As(BSTR, std::int32_t)
{
    return E_NOTIMPL;
}

HRESULT tkControl::SaveFile(BSTR file_name)
{
    return Guard([&] { return DoSave(file_name, eFILE_AUTOMATIC); });
}

HRESULT tkControl::SaveFile_As(BSTR file_name, std::int32_t file_type)
{
    return Guard([&] { return DoSave(file_name, file_type); });
}

// A save runs only for a host that did not mark the control safe for
// untrusted callers or data: a page that embeds the control must not write
// the user's files, whichever of the two options it set. While a script
// runs against the control, a save may come from that script and is
// refused too, with a description that says so: the host stops its script
// first. Every save goes through an exclusive temporary file renamed over
// the target, so a failed save leaves the old document in place.
HRESULT tkControl::DoSave(const unsigned short *name, int type)
{
    ControlKernel *kernel = GetKernel();
    LcOcomLockSet *set = kernel ? LcOcomLockSet::Of(kernel) : nullptr;
    if (!set)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    set->GetWritable().Check(LcOcomLock::eCHECK_VALID);
    kernel->SetControlProgress(m_progress.get());
    m_file_type = type;
    const bool scripted = tkScriptActivity::IsActiveFor(GetState());
    if ((m_safety & (kSafeForUntrustedCaller | kSafeForUntrustedData)) || scripted) {
        ReportFileError(eFILE_SAVE_REFUSED);
        ReportFileError(eFILE_SAVE_FAILED);
        if (scripted)
            throw LcOcomErr(reinterpret_cast<const unsigned short *>(kSaveRefusedToScripts), 0);
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    int ok = 0;
    const unsigned short *target = name ? name : reinterpret_cast<const unsigned short *>(u"");
    if (!kernel->IsEmpty() && Length(target) > 0) {
        LcOpProgress *progress = kernel->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr);
        if (type == eFILE_AUTOMATIC) {
            ok = kernel->SaveFile(target, progress);
        } else if (type == eFILE_TKD || type == eFILE_TKF) {
            LcOpSafeFileWrite write;
            if (write.Begin(Utf8(target).c_str())) {
                ok = type == eFILE_TKD ? kernel->SaveTKD(write.GetFile(), progress, target)
                                       : kernel->SaveTKF(write.GetFile(), progress, target);
                ok = write.Commit(ok ? 1 : 0) && ok;
            }
        }
        kernel->EndProgress();
    }
    m_progress->ResetLastFraction();
    UpdateProgressBar(-1.0);
    if (!ok) {
        ReportFileError(eFILE_SAVE_FAILED);
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    return S_OK;
}

// The progress strip ---------------------------------------------------

void tkControl::UpdateProgressBar(double fraction)
{
    if (!m_window || !m_show_progress)
        return;
    ControlKernel *kernel = GetKernel();
    if (kernel && kernel->IsProgressDelayOver() && fraction > 0) {
        int percent = static_cast<int>(fraction * 100);
        if (percent == m_progress_percent)
            return;
        m_progress_percent = percent;
    } else if (m_progress_percent != -1) {
        m_progress_percent = -1;
    } else {
        return;
    }
    if (m_progress_percent >= 0)
        ++m_strip_shows;
    if (m_progress_listener) {
        LcUWideStringBuffer message;
        if (m_progress_percent >= 0)
            CurrentFileName(&message);
        const unsigned short *text = message.GetString();
        m_progress_listener(m_progress_percent,
                            text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString());
    }
    if (m_strip)
        m_strip->ShowPercent(QString::fromUtf16(reinterpret_cast<const char16_t *>(Text(m_progress_msg))),
                             m_progress_percent, m_window->GetClientWidth(), m_window->GetClientHeight());
}

// The kernel's questions -------------------------------------------------

// The file the kernel is working on: the progress's message names it; a
// load that gave none is working on the name being opened.
void tkControl::CurrentFileName(LcUWideStringBuffer *out) const
{
    m_progress->GetCurrentProgressMessage(out);
    if (Length(out->GetString()) == 0)
        out->SetString(Text(m_open_name));
}

int tkControl::IsCancelAll() const
{
    return g_xref.control == this && g_xref.cancelAll;
}

int tkControl::OnProgressErrorAsked(int code, const unsigned short *text)
{
    LcUWideStringBuffer file;
    CurrentFileName(&file);
    bool cancel = true, handled = true;
    Fire_OnProgressError(code, text, file.GetString(), &cancel, &handled);
    if (handled)
        return cancel ? 0 : 1;
    if (m_stop_asking)
        return 1;
    std::string message = ProgressErrorText(LcUResource::FindString("zucontrol_res_PROGESS_ERROR_FMT"),
                                            Utf8(file.GetString()), Utf8(text));
    int answer =
        LcUError::MessageBoxA(message.c_str(), LcUError::eMB_OKCANCEL, LcUError::eMB_ICONINFORMATION, 0);
    if (answer == LcUError::eID_OK)
        return 1;
    m_stop_asking = true;
    return 0;
}

namespace
{
// Every value of a document's publish information, the flags last, as
// they were read.
void CopyPublishInformation(const LcOaPublishAttribute &from, LcOaPublishAttribute *to)
{
    to->SetTitle(from.GetTitle());
    to->SetSubject(from.GetSubject());
    to->SetAuthor(from.GetAuthor());
    to->SetPublisher(from.GetPublisher());
    to->SetCopyright(from.GetCopyright());
    to->SetPublishedFor(from.GetPublishedFor());
    to->SetComments(from.GetComments());
    to->SetKeywords(from.GetKeywords());
    to->SetPassword(from.GetPassword());
    to->SetPublishDate(from.GetPublishDate());
    if (from.GetExpiryDate())
        to->SetExpiryDate(from.GetExpiryDate());
    to->SetFlags(from.GetFlags());
}
} // namespace

int tkControl::OnProgressPublishedAsked(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password)
{
    LcUWideStringBuffer file;
    CurrentFileName(&file);
    if (password) {
        password->SetString(reinterpret_cast<const unsigned short *>(u""));
        LcUWideString answer;
        bool handled = false;
        // The host gets the document's publish information as a standalone
        // copy under the permanent lock, so what it keeps of it outlives
        // the load that asks.
        LcAuVariant published;
        if (attribute) {
            ControlKernel *kernel = GetKernel();
            LcOcomLockSet *set = kernel ? LcOcomLockSet::Of(kernel) : nullptr;
            LcOcomAttributeRef *ref = set ? tkOaPublishAttribute::NewStandalone() : nullptr;
            tkOaPublishAttribute *wrapper = nullptr;
            if (!ref || tkOaPublishAttribute::CreateInstance(&wrapper) != S_OK) {
                delete ref;
                return E_FAIL;
            }
            CopyPublishInformation(*attribute, static_cast<LcOaPublishAttribute *>(ref->Resolve()));
            wrapper->Attach(ref, set->GetPermanent(), true);
            published.vt = VT_UNKNOWN;
            published.punkVal = static_cast<IDispatch *>(static_cast<ItkOaPublishAttribute *>(wrapper));
        }
        Fire_OnProgressPublished(file.GetString(), published, &answer, &handled);
        if (handled) {
            password->SetString(Text(answer));
            return Length(Text(answer));
        }
    }
    const unsigned short *full =
        file.GetString() ? file.GetString() : reinterpret_cast<const unsigned short *>(u"");
    int start = 0;
    for (int i = 0; full[i]; ++i)
        if (full[i] == '/' || full[i] == '\\')
            start = i + 1;
    return LcOmWin32LocaleDlgCreator::DoPublishGUI(LcOmWin32GetGResourceHandle(), attribute, password,
                                                   LcUWideString(full + start));
}

// The kernel asks with the referencing document and the reference's name
// in the output name, which the answer replaces when it resolves.
LcOpPlugin::XrefStatus tkControl::ResolveXRef(const unsigned short *, const LcUWideString &,
                                              LcUWideString *reference, int, void *)
{
    if (g_xref.cancelAll)
        return LcOpPlugin::eXREF_FAILED;
    if (g_xref.skipAll)
        return LcOpPlugin::eXREF_UNRESOLVED;
    tkControl *control = g_xref.control;
    if (!control || !reference)
        return LcOpPlugin::eXREF_UNRESOLVED;
    const LcUWideString name(Text(*reference));
    LcUWideString resolved(Text(name));
    bool handled = false;
    control->Fire_OnXRefResolve(Text(name), &resolved, &handled);
    int answer;
    if (handled) {
        *reference = resolved;
        if (Length(Text(resolved)) == 0)
            answer = LcOpPlugin::eXREF_UNRESOLVED;
        else if (Same(Text(resolved), Text(name)))
            answer = LcOpPlugin::eXREF_NOT_FOUND;
        else
            answer = LcOpPlugin::eXREF_RESOLVED;
    } else {
        LcUWideStringBuffer location;
        answer = LcOmWin32LocaleDlgCreator::DoResolveXRef(LcOmWin32GetGResourceHandle(), nullptr, Text(name),
                                                          &location, control->GetWidget());
        if (answer == LcOpPlugin::eXREF_RESOLVED)
            *reference = LcUWideString(location.GetString());
    }
    if (answer == LcOpPlugin::eXREF_FAILED)
        g_xref.cancelAll = true;
    if (answer == LcOpPlugin::eXREF_UNRESOLVED)
        g_xref.skipAll = true;
    return static_cast<LcOpPlugin::XrefStatus>(answer);
}

// ControlProgress ---------------------------------------------------------

int ControlProgress::UpdateProgress(double overall, double)
{
    if (overall >= m_last + kMinStep) {
        m_last = overall;
        m_control->UpdateProgressBar(overall);
    }
    return 1;
}

int ControlProgress::BeginSubOp(double fraction, const unsigned short *message)
{
    int r = LcOpKernelProgress::BeginSubOp(fraction, message);
    m_last = -1.0;
    m_control->UpdateProgressBar(fraction);
    return r;
}

int ControlProgress::EndSubOp(int completed)
{
    int r = LcOpKernelProgress::EndSubOp(completed);
    m_last = -1.0;
    m_control->UpdateProgressBar(-1.0);
    return r;
}

int ControlProgress::WasCanceled()
{
    return m_control->IsCancelAll() || LcOpKernelProgress::WasCanceled();
}

int ControlProgress::ProgressError(int code, const unsigned short *message, int)
{
    return m_control->OnProgressErrorAsked(code, message);
}

int ControlProgress::ReportPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password)
{
    return m_control->OnProgressPublishedAsked(attribute, password);
}
