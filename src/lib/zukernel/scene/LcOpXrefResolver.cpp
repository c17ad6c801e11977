#include "scene/LcOpXrefResolver.h"

#include <string>
#include <vector>

#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Text = std::u16string;

LcOpXrefResolver::Hook s_hook = nullptr;

Text Str(const unsigned short *text)
{
    Text out;
    if (text)
        for (; *text; ++text)
            out.push_back(char16_t(*text));
    return out;
}

const unsigned short *Raw(const Text &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

bool IsSep(char16_t c)
{
    return c == u'/' || c == u'\\';
}

int Exists(const Text &path)
{
    return LcUSysFile::ExistsW(Raw(path));
}

// The folders of path from its own folder up to the root.
std::vector<Text> FoldersUp(const unsigned short *path)
{
    std::vector<Text> out;
    LcUWideStringBuffer dir;
    LcUSysFile::PopPathW(path, &dir);
    while (dir.GetString()) {
        Text d = Str(dir.GetString());
        if (!out.empty() && out.back() == d)
            break;
        out.push_back(d);
        LcUWideStringBuffer up;
        LcUSysFile::PopPathW(dir.GetString(), &up);
        dir.Swap(up);
    }
    return out;
}

// The trailing parts of a path: "c", "b/c", "a/b/c" for "/a/b/c".
std::vector<Text> Tails(const Text &path)
{
    std::vector<Text> parts;
    Text part;
    for (char16_t c : path) {
        if (IsSep(c)) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    std::vector<Text> out;
    Text tail;
    for (size_t i = parts.size(); i-- > 0;) {
        tail = tail.empty() ? parts[i] : parts[i] + u"/" + tail;
        out.push_back(tail);
    }
    return out;
}

int FindLocal(const unsigned short *baseName, LcUWideString *reference)
{
    Text ref = Str(reference->GetString());
    for (char16_t &c : ref)
        if (c == u'\\')
            c = u'/';
    *reference = Raw(ref);
    if (LcUSysFile::IsAbsoluteW(Raw(ref))) {
        if (Exists(ref))
            return LcOpXrefResolver::eXREF_RESOLVED;
        if (!LcUSysFile::IsAbsoluteW(baseName))
            return LcOpXrefResolver::eXREF_NOT_FOUND;
        std::vector<Text> tails = Tails(ref);
        for (const Text &dir : FoldersUp(baseName))
            for (const Text &tail : tails) {
                LcUWideStringBuffer candidate;
                LcUSysFile::MakeAbsoluteW(Raw(dir), Raw(tail), &candidate);
                if (candidate.GetString() && LcUSysFile::ExistsW(candidate.GetString())) {
                    *reference = candidate.GetString();
                    return LcOpXrefResolver::eXREF_RESOLVED;
                }
            }
        return LcOpXrefResolver::eXREF_NOT_FOUND;
    }
    if (!LcUSysFile::IsAbsoluteW(baseName))
        return LcOpXrefResolver::eXREF_NOT_FOUND;
    for (const Text &dir : FoldersUp(baseName)) {
        LcUWideStringBuffer candidate;
        LcUSysFile::MakeAbsoluteW(Raw(dir), Raw(ref), &candidate);
        if (candidate.GetString() && LcUSysFile::ExistsW(candidate.GetString())) {
            *reference = candidate.GetString();
            return LcOpXrefResolver::eXREF_RESOLVED;
        }
    }
    return LcOpXrefResolver::eXREF_NOT_FOUND;
}

std::string Lower(const char *text)
{
    std::string out = text ? text : "";
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Scheme and host of a web address, lower-cased: its origin.
std::string Origin(const unsigned short *url)
{
    LcUStringBuffer scheme, host;
    if (LcUFileURL::CrackURL(url, &scheme, &host) != LcUFileURL::eREMOTE)
        return std::string();
    return Lower(scheme.GetString()) + "://" + Lower(host.GetString());
}

// A relative name that may be joined to a web address: no scheme or drive,
// no leading separator, no escaped dot or separator that could climb past
// the checks below.
bool IsPlainRelative(const Text &ref)
{
    if (ref.empty() || IsSep(ref[0]))
        return false;
    for (size_t i = 0; i < ref.size(); ++i) {
        char16_t c = ref[i];
        if (c == u':' || c < 0x20)
            return false;
        if (c == u'%' && i + 2 < ref.size()) {
            char16_t a = ref[i + 1], b = ref[i + 2];
            if (b >= u'a' && b <= u'z')
                b = char16_t(b - u'a' + u'A');
            if ((a == u'2' && (b == u'E' || b == u'F')) || (a == u'5' && b == u'C'))
                return false;
        }
    }
    return true;
}

// base's folder joined with ref, "." and ".." applied; empty when ".."
// would climb above the site's root.
Text JoinURL(const Text &base, const Text &ref)
{
    size_t schemeEnd = base.find(u"://");
    if (schemeEnd == Text::npos)
        return Text();
    size_t pathStart = base.find(u'/', schemeEnd + 3);
    Text prefix = pathStart == Text::npos ? base : base.substr(0, pathStart);
    Text path = pathStart == Text::npos ? Text() : base.substr(pathStart);
    size_t cut = path.find_first_of(u"?#");
    if (cut != Text::npos)
        path.erase(cut);
    std::vector<Text> parts;
    Text part;
    for (char16_t c : path) {
        if (c == u'/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    // The last part, the document's own name, is left in part: not a folder.
    Text all = ref;
    for (char16_t &c : all)
        if (c == u'\\')
            c = u'/';
    part.clear();
    auto apply = [&parts](const Text &p) {
        if (p.empty() || p == u".")
            return true;
        if (p == u"..") {
            if (parts.empty())
                return false;
            parts.pop_back();
            return true;
        }
        parts.push_back(p);
        return true;
    };
    for (char16_t c : all) {
        if (c == u'/') {
            if (!apply(part))
                return Text();
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (part.empty() || part == u"." || part == u"..")
        return Text();
    parts.push_back(part);
    Text out = prefix;
    for (const Text &p : parts)
        out += u"/" + p;
    return out;
}

// A reference that a document saved at the local path savedName stored as
// an absolute local path, expressed relative to the folder the document was
// saved in ("doc.tkd" for "/site/doc.tkd" saved with "/site/review.tkf");
// empty when either name is no absolute local path. Nothing is looked up on
// disk: the result is only a name to join to the document's address.
Text RelativeToSaved(const unsigned short *savedName, const Text &ref)
{
    if (!savedName || LcUFileURL::CrackURL(savedName) != LcUFileURL::eLOCAL ||
        !LcUSysFile::IsAbsoluteW(savedName) || ref.empty() || ref[0] != u'/')
        return Text();
    LcUWideStringBuffer folder, relative;
    LcUSysFile::PopPathW(savedName, &folder);
    if (!folder.GetString())
        return Text();
    LcUSysFile::MakeRelativeW(folder.GetString(), Raw(ref), &relative);
    return relative.GetString() ? Str(relative.GetString()) : Text();
}

// The reference of a document opened from a web address, confined to the
// document's origin: rewritten as an address there, or refused. A relative
// name is joined to the document's address; an absolute local path is
// taken relative to where the document was saved (savedName) and joined
// the same way, so that a review saved beside its models finds them beside
// it on the server. No other local path is ever used.
int ConfineRemote(const unsigned short *savedName, const unsigned short *baseName, LcUWideString *reference)
{
    const unsigned short *ref = reference->GetString();
    std::string origin = Origin(baseName);
    if (origin.empty())
        return LcOpXrefResolver::eXREF_FAILED;
    if (LcOpXrefResolver::IsRemote(ref))
        return Origin(ref) == origin ? LcOpXrefResolver::eXREF_RESOLVED : LcOpXrefResolver::eXREF_FAILED;
    Text r = Str(ref);
    if (!r.empty() && r[0] == u'/') {
        r = RelativeToSaved(savedName, r);
        if (r.empty())
            return LcOpXrefResolver::eXREF_FAILED;
    }
    if (!IsPlainRelative(r))
        return LcOpXrefResolver::eXREF_FAILED;
    // Parent steps may climb the site's folders, never above its root.
    Text joined = JoinURL(Str(baseName), r);
    if (joined.empty())
        return LcOpXrefResolver::eXREF_FAILED;
    *reference = Raw(joined);
    return LcOpXrefResolver::eXREF_RESOLVED;
}

} // namespace

int LcOpXrefResolver::IsRemote(const unsigned short *name)
{
    return name && LcUFileURL::CrackURL(name) == LcUFileURL::eREMOTE ? 1 : 0;
}

int LcOpXrefResolver::ResolveDefault(const unsigned short *documentName, const unsigned short *baseName,
                                     LcUWideString *reference)
{
    if (!reference || reference->IsEmpty())
        return eXREF_NOT_FOUND;
    LcUFileURL::ECrackURLType kind = LcUFileURL::CrackURL(reference->GetString());
    if (kind == LcUFileURL::eREMOTE)
        return LcUFileURL::CheckURLCanOpen(reference->GetString()) ? eXREF_RESOLVED : eXREF_FAILED;
    if (IsRemote(baseName)) {
        LcUWideString confined(reference->GetString());
        if (ConfineRemote(documentName, baseName, &confined) != eXREF_RESOLVED)
            return eXREF_FAILED;
        if (!LcUFileURL::CheckURLCanOpen(confined.GetString()))
            return eXREF_FAILED;
        *reference = confined;
        return eXREF_RESOLVED;
    }
    if (kind != LcUFileURL::eLOCAL)
        return eXREF_FAILED;
    return FindLocal(baseName, reference);
}

int LcOpXrefResolver::Resolve(const unsigned short *documentName, const unsigned short *baseName,
                              LcUWideString *reference, int noDownload)
{
    if (!reference || reference->IsEmpty())
        return eXREF_NOT_FOUND;
    // A remote document's references never reach a local path, whatever the
    // hook would do with them.
    if (IsRemote(baseName) || (!baseName && IsRemote(documentName))) {
        const unsigned short *origin = IsRemote(baseName) ? baseName : documentName;
        LcUWideString confined(reference->GetString());
        if (ConfineRemote(documentName, origin, &confined) != eXREF_RESOLVED)
            return eXREF_FAILED;
        if (s_hook) {
            int status = s_hook(documentName, baseName, &confined, noDownload);
            if (status == eXREF_RESOLVED && !IsRemote(confined.GetString()))
                return eXREF_FAILED;
            if (status == eXREF_RESOLVED)
                *reference = confined;
            return status;
        }
        if (!LcUFileURL::CheckURLCanOpen(confined.GetString()))
            return eXREF_FAILED;
        *reference = confined;
        return eXREF_RESOLVED;
    }
    if (s_hook)
        return s_hook(documentName, baseName, reference, noDownload);
    return ResolveDefault(documentName, baseName, reference);
}

int LcOpXrefResolver::ConfineToOrigin(const unsigned short *savedName, const unsigned short *baseName,
                                      LcUWideString *reference)
{
    if (!reference || reference->IsEmpty())
        return eXREF_FAILED;
    LcUWideString confined(reference->GetString());
    if (ConfineRemote(savedName, baseName, &confined) != eXREF_RESOLVED)
        return eXREF_FAILED;
    *reference = confined;
    return eXREF_RESOLVED;
}

void LcOpXrefResolver::SetHook(Hook hook)
{
    s_hook = hook;
}

LcOpXrefResolver::Hook LcOpXrefResolver::GetHook()
{
    return s_hook;
}
