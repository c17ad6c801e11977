// Where the file a shader names is now: the module runtime's file resolver.
#include "runtime/ZurenderRuntime.h"

#include "element/LcOpElementReadContext.h"
#include "fileurl/LcUURL.h"
#include "kernel/LcOpKernel.h"
#include "plugin/LcOpPlugin.h"
#include "resource/LcOwResource.h"
#include "resource/LcUResource.h"
#include "runtime/ZurenderFileAccess.h"
#include "runtime/ZurenderFileNames.h"
#include "scene/LcOpSceneSet.h"
#include "scope/ZurenderResourceScope.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Turns the file name a shader gives into a local path by trying one place after another, ending
// at the first hit. ResolveFileName converts between wide text and UTF-8 around
// ResolveFileNameUTF8, which learns from GetDocumentPaths where the document is and then probes
// folders through FindBelow and servers through FetchChecked. Names still not found go to
// LcOpPlugin::ResolveXRefApp, whose answers count only once TakeXrefAnswer accepts them.
// m_resolved and m_missing, keyed by document and name, remember how its second call ended.
std::string Narrow(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.IsNull() ? std::string() : std::string(out.GetString());
}

void Widen(const std::string &text, LcUWideStringBuffer *out)
{
    out->SetFromUTF8String(text.c_str());
}

// A "file:" URL of an absolute path, as the path.
std::string LocalFromFileURL(const std::string &name)
{
    if (name.compare(0, 8, "file:///") == 0)
        return name.substr(7);
    return name;
}

std::string SearchFolder(int which, const unsigned short *sub)
{
    const unsigned short *dir = LcUResource::GetDataSearchDir(which);
    // Without this test a folder that is not set would give "/" plus sub, a real path under the
    // file system's root.
    if (!dir || !dir[0])
        return std::string();
    return Narrow(dir) + "/" + Narrow(sub);
}

// These types get an extra look in the document's maps folder and, at the end, the missing image
// instead of a failure.
bool IsPlaceholderType(int type)
{
    return type == LcOwFileResolver::eFILE_IMAGE || type == LcOwFileResolver::eFILE_PHOTOMETRIC;
}

} // namespace

void ZurenderRuntime::SetReadContext(LcOpElementReadContext *context)
{
    // Only the pointer is kept, and KernelDocumentPaths reads through it later, so the context
    // must outlive its use here or be replaced with null first.
    m_read_context = context;
}

ZurenderRuntime::DocumentPaths ZurenderRuntime::GetDocumentPaths() const
{
    DocumentPaths paths;
    const auto *kernel = dynamic_cast<const LcOpKernel *>(GetState());
    // An override wins even when the state is no LcOpKernel. With neither, the document stays
    // empty, which switches off each step below that needs one.
    if (!m_document_override.empty()) {
        paths.document = m_document_override;
        paths.base = m_base_override;
    } else if (!kernel) {
        return paths;
    } else {
        paths = KernelDocumentPaths(kernel);
    }
    paths.document = LocalFromFileURL(ZurenderFileNames::Normalise(paths.document));
    paths.local = ZurenderFileNames::IsAbsolute(paths.document) || !ZurenderFileNames::IsURL(paths.document);
    return paths;
}

void ZurenderRuntime::SetDocumentOverride(const std::string &document, const std::string &base)
{
    m_document_override = document;
    // A base belongs to its document: clearing the document drops the base too, and
    // GetDocumentPaths goes back to the kernel's names.
    m_base_override = document.empty() ? std::string() : base;
}

ZurenderRuntime::DocumentPaths ZurenderRuntime::KernelDocumentPaths(const LcOpKernel *kernel) const
{
    DocumentPaths paths;
    const std::string load = Narrow(kernel->GetLoadFilename());
    // In these two actions the base comes from the scene properties being read or written, not
    // from the kernel's scene set, and the load name is used even when it is empty.
    if (m_read_context && (m_read_context->GetAction() == LcOpElementRWContext::eACTION_TKD ||
                           m_read_context->GetAction() == LcOpElementRWContext::eACTION_TKF)) {
        paths.document = load;
        if (const LcOpSceneProps *props = m_read_context->GetSceneProps())
            paths.base = Narrow(props->GetSavedFilename().GetString());
    } else if (!load.empty()) {
        // The base stays empty in this case, so DocumentURL gives no URL for an absolute name.
        paths.document = load;
    } else {
        paths.document = Narrow(kernel->GetCurrentFilename());
        if (const LcOpSceneSet *set = kernel->GetSceneSet())
            paths.base = Narrow(set->GetSavedFilename().GetString());
    }
    return paths;
}

int ZurenderRuntime::FindBelow(const std::string &root, const std::string &relative, std::string *found)
{
    // An empty join counts as not found. The output is written only on a hit, so callers can reuse
    // one string over several tries.
    const std::string path = ZurenderFileNames::JoinBelow(root, relative);
    if (path.empty() || !m_access->Exists(path))
        return 0;
    *found = path;
    return 1;
}

int ZurenderRuntime::FetchChecked(const std::string &url, std::string *local)
{
    // Server names and plug-in answers alike pass this test before m_access is asked to fetch.
    if (!ZurenderFileNames::IsFetchable(url))
        return 0;
    LcOpState *state = GetState();
    if (state)
        state->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr);
    std::string copy;
    // Success with an empty path counts as failure. The result is held until the progress is
    // ended, so that both outcomes close it.
    const int ok = m_access->Fetch(url, &copy) && !copy.empty();
    if (state)
        state->EndProgress();
    if (ok)
        *local = copy;
    return ok;
}

std::string ZurenderRuntime::DocumentURL(const DocumentPaths &paths, const std::string &name) const
{
    if (ZurenderFileNames::IsURL(name))
        return name;
    // A name that climbs out of its folder is not placed on a server.
    if (ZurenderFileNames::HasDotDotSegment(name) || paths.document.empty())
        return std::string();
    std::string relative = name;
    if (ZurenderFileNames::IsAbsolute(name)) {
        // An absolute name keeps its place relative to where the document
        // was saved, when it lay below that folder: the URL is worked out
        // here, without asking the server, so that every request goes
        // through the access.
        if (paths.base.empty())
            return std::string();
        // With a base of "/p/a/scene" and a name of "/p/a/maps/wood.png", the relative part is
        // "maps/wood.png", which is then combined with the document's URL.
        relative = ZurenderFileNames::RelativeBelow(
            ZurenderFileNames::Folder(LocalFromFileURL(ZurenderFileNames::Normalise(paths.base))), name);
        if (relative.empty())
            return std::string();
    }
    std::string combined;
    if (!LcUURL::Combine(paths.document, relative, &combined))
        return std::string();
    return combined;
}

// Accepts a plug-in answer, new or remembered, only if it leads to a file now: a URL must be
// fetched, and a path must be absolute and exist. A relative answer is refused, since nothing here
// says what it is relative to.
int ZurenderRuntime::TakeXrefAnswer(const std::string &answer, std::string *local)
{
    const std::string name = LocalFromFileURL(ZurenderFileNames::Normalise(answer));
    if (ZurenderFileNames::IsURL(name))
        return FetchChecked(name, local);
    if (!ZurenderFileNames::IsAbsolute(name) || !m_access->Exists(name))
        return 0;
    *local = name;
    return 1;
}

std::string ZurenderRuntime::PlaceholderImage() const
{
    LcUWideStringBuffer dir;
    LcOwResource::GetTessalyDir(&dir);
    return Narrow(dir.GetString()) + "/" + kMissingImage;
}

int ZurenderRuntime::ResolveFileName(const unsigned short *name, FileType type, LcUWideStringBuffer *resolved,
                                     LcUWideStringBuffer *reference)
{
    // The reference starts as the caller's own text and is replaced below only when the resolver
    // chose another, so an unchanged name does not go through UTF-8 and back.
    if (reference)
        reference->SetString(name);
    if (!name)
        return 0;
    std::string found, newReference;
    const int result = ResolveFileNameUTF8(Narrow(name), type, &found, &newReference);
    // The resolver can return 1 without a path; the caller's buffer then keeps what it held.
    if (!found.empty() && resolved)
        Widen(found, resolved);
    if (reference && newReference != Narrow(name))
        Widen(newReference, reference);
    return result;
}

int ZurenderRuntime::ResolveFileNameUTF8(const std::string &given, int type, std::string *resolved,
                                         std::string *reference)
{
    *reference = given;
    const std::string name = ZurenderFileNames::Normalise(given);
    // A name with a NUL inside would be checked whole and opened cut short.
    if (name.empty() || name.find('\0') != std::string::npos)
        return 0;
    const bool isURL = ZurenderFileNames::IsURL(name) != 0;
    const bool isAbsolute = !isURL && ZurenderFileNames::IsAbsolute(name);
    if (isAbsolute && m_access->Exists(name)) {
        *resolved = name;
        return 1;
    }
    const DocumentPaths paths = GetDocumentPaths();
    // A name with a ".." segment is never placed on a server, not even by
    // its base name.
    const bool mayFetch =
        !paths.local && !paths.document.empty() && !ZurenderFileNames::HasDotDotSegment(name);
    std::string found;
    if (!isURL && !isAbsolute) {
        // These folders come before the document's own, so a file here hides one of the same
        // relative name beside the document.
        for (int which : {LcUResource::eSearchApp, LcUResource::eSearchInstall})
            if (FindBelow(SearchFolder(which, LcOwResource::GetTessalySubDir()), name, &found)) {
                *resolved = found;
                return 1;
            }
        if (!paths.document.empty()) {
            if (paths.local) {
                if (FindBelow(ZurenderFileNames::Folder(paths.document), name, &found)) {
                    *resolved = found;
                    return 1;
                }
            } else if (mayFetch) {
                // A fetched file changes the reference to its URL, whereas a local hit leaves the
                // relative name as given.
                const std::string url = DocumentURL(paths, name);
                if (!url.empty() && FetchChecked(url, &found)) {
                    *resolved = found;
                    *reference = url;
                    return 1;
                }
            }
        }
        for (int which : {LcUResource::eSearchUser, LcUResource::eSearchLocal})
            if (FindBelow(SearchFolder(which, LcOwResource::GetVistrelSubDir()), name, &found)) {
                *resolved = found;
                return 1;
            }
    }
    if (IsPlaceholderType(type) && !isURL && !paths.document.empty()) {
        // Only the last part of the name counts here: "textures/wood.png" is looked for as
        // "wood.png" in the maps folder.
        const std::string base = ZurenderFileNames::BaseName(name);
        const std::string maps = ZurenderFileNames::MapsFolder(paths.document);
        if (paths.local) {
            if (FindBelow(maps, base, &found)) {
                *resolved = found;
                // An absolute name that no longer exists is replaced by the path found; a relative
                // one still serves as the reference.
                if (isAbsolute)
                    *reference = found;
                return 1;
            }
        } else if (mayFetch) {
            const std::string url = maps + "/" + base;
            if (FetchChecked(url, &found)) {
                *resolved = found;
                *reference = url;
                return 1;
            }
        }
    }
    // A name that is itself a URL is fetched here only if the document is remote too; with a local
    // document it goes on to the plug-in.
    if (mayFetch) {
        const std::string url = DocumentURL(paths, name);
        if (!url.empty() && FetchChecked(url, &found)) {
            *resolved = found;
            *reference = url;
            return 1;
        }
    }
    // These buffers own the text that document and base point into, so they must live until the
    // second plug-in call.
    LcUWideStringBuffer wideDocument, wideBase, wideName;
    Widen(paths.document, &wideDocument);
    Widen(paths.base, &wideBase);
    Widen(name, &wideName);
    static const unsigned short kNone[] = {0};
    const unsigned short *document = paths.document.empty() ? kNone : wideDocument.GetString();
    const unsigned short *base = paths.base.empty() ? nullptr : wideBase.GetString();
    {
        LcUWideString answer(wideName.GetString());
        // Asked before the remembered answers are looked at, so an answer accepted here wins over
        // them.
        if (LcOpPlugin::ResolveXRefApp(document, base, &answer, 0) == LcOpPlugin::eXREF_RESOLVED &&
            TakeXrefAnswer(Narrow(answer.GetString()), &found)) {
            *resolved = found;
            return 1;
        }
    }
    if (type == kFileNoPlaceholder)
        return 0;
    // The document is part of the key, as "/p/a|wood.png", because the same name can mean another
    // file in another document.
    const std::string key = paths.document + "|" + name;
    const auto cached = m_resolved.find(key);
    // The stored text is the plug-in's answer, not the local copy, so it is checked or fetched
    // again on each use; if that fails, the plug-in is asked anew.
    if (cached != m_resolved.end() && TakeXrefAnswer(cached->second, &found)) {
        *resolved = found;
        *reference = cached->second;
        return 1;
    }
    // Reached only after the places above were tried again, so a file that turns up there later is
    // still found.
    if (IsPlaceholderType(type) && m_missing.count(key)) {
        *resolved = PlaceholderImage();
        return 1;
    }
    int status;
    // Starts from the name again, as the first call may have changed its own answer.
    LcUWideString answer(wideName.GetString());
    {
        ZurenderResourceScope scope(ZurenderResourceScope::eMODULE_INSTANCE);
        status = LcOpPlugin::ResolveXRefApp(document, base, &answer, 1);
    }
    if (status == LcOpPlugin::eXREF_RESOLVED) {
        const std::string located = Narrow(answer.GetString());
        if (TakeXrefAnswer(located, &found)) {
            *resolved = found;
            *reference = located;
            m_resolved[key] = located;
        }
        return 1;
    }
    // A range test: it relies on the order of the status values, and a value added between these
    // two would be treated as a failure.
    if (status >= LcOpPlugin::eXREF_FAILED && status <= LcOpPlugin::eXREF_UNRESOLVED) {
        if (!IsPlaceholderType(type))
            return 0;
        *resolved = PlaceholderImage();
        m_missing.insert(key);
        return 1;
    }
    return 1;
}
