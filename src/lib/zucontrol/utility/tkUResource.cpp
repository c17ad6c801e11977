/*
 * Turns script calls into calls of the base library's static resource and file services,
 * converting BSTR arguments to narrow or wide texts on the way in and answers to new BSTRs on the
 * way out. The small helpers ahead of the class members settle what a null text means, so that the
 * members need no such case of their own. Making a temporary name is the one longer path: it picks
 * a folder, checks the two name parts, builds a template and lets the system create the file.
 */
#include "utility/tkUResource.h"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "errorinfo/LcAuErrorInfo.h"
#include "file/LcUSysFile.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "utility/tkUtilityObject.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
// A null text counts as empty. When the conversion fails, an empty BSTR is made in its place, so
// bad UTF-8 reads as an empty text instead of an error. The caller owns the result.
BSTR FromUtf8(const char *text)
{
    BSTR b = nullptr;
    const std::string s = text ? text : "";
    if (!LcAuUtf8ToBstr(s.data(), s.size(), &b))
        LcAuUtf8ToBstr("", 0, &b);
    return b;
}

BSTR FromWide(const unsigned short *text)
{
    return SysAllocString(text ? text : reinterpret_cast<const OLECHAR *>(u""));
}

// A BSTR as a zero-ended wide text (null BSTR: "").
LcAuWideText Wide(BSTR text)
{
    return LcAuWideText(text ? text : reinterpret_cast<const OLECHAR *>(u""), text ? SysStringLen(text) : 0);
}

// Whether a name part keeps the name inside its folder.
bool SafePart(const std::string &part)
{
    return part.find('/') == std::string::npos && part.find('\0') == std::string::npos;
}
} // namespace

HRESULT tkUResource::CreateInstance(tkUResource **out)
{
    if (!out)
        return E_POINTER;
    *out = new (std::nothrow) tkUResource;
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Errors carry the utility object's class as their source, because scripts obtain this object
// through that one.
tkUResource::tkUResource()
    : LcAuDispatchImpl<ItkUResource2>(kItkUResource2Table),
      LcOcomErrorSource(CLSID_tkUtilityObject, IID_ItkUResource)
{}

// The dispatch base is set up for ItkUResource2; this hook lets the ItkUResource id answer with
// the same pointer. A null return means the id is not known here either.
void *tkUResource::QueryOtherInterface(REFIID iid)
{
    if (iid == IID_ItkUResource)
        return static_cast<ItkUResource2 *>(this);
    return nullptr;
}

HRESULT tkUResource::get_CurPrimaryLocaleCode(BSTR *result)
{
    if (!result)
        return E_POINTER;
    return Guard([&] {
        // The service fills both codes in one call; the one not asked for is dropped.
        LcUStringBuffer primary, secondary;
        LcUResource::GetCurrentLocaleCodes(&primary, &secondary);
        *result = FromUtf8(primary.GetString());
        return S_OK;
    });
}

HRESULT tkUResource::get_CurSecondaryLocaleCode(BSTR *result)
{
    if (!result)
        return E_POINTER;
    return Guard([&] {
        LcUStringBuffer primary, secondary;
        LcUResource::GetCurrentLocaleCodes(&primary, &secondary);
        *result = FromUtf8(secondary.GetString());
        return S_OK;
    });
}

HRESULT tkUResource::HasString(BSTR string_name, VARIANT_BOOL *result)
{
    if (!result)
        return E_POINTER;
    return Guard([&] {
        const std::string key = LcAuNarrowBstr(string_name);
        *result = LcUResource::HasString(key.c_str()) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkUResource::FindString(BSTR string_name, BSTR default_string, BSTR *result)
{
    if (!result)
        return E_POINTER;
    return Guard([&] {
        const std::string key = LcAuNarrowBstr(string_name);
        // The fallback stays a named local until FromWide has copied the answer, so a result
        // pointing into it would still be valid. A null default reads as an empty text.
        const LcAuWideText fallback = Wide(default_string);
        *result = FromWide(LcUResource::FindString(key.c_str(), fallback.c_str()));
        return S_OK;
    });
}

HRESULT tkUResource::AddStrings(BSTR directory, VARIANT, VARIANT)
{
    return Guard([&] {
        const LcAuWideText dir = Wide(directory);
        LcUResource::AddStrings(dir.c_str(), nullptr, nullptr);
        return S_OK;
    });
}

HRESULT tkUResource::MakeTempFileName(BSTR prefix, BSTR extension, VARIANT directoy, BSTR *result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // A null prefix or extension is refused, while an empty one is accepted. The result is already
    // null here, so each failure below leaves it null.
    if (!prefix || !extension)
        return E_FAIL;
    // The directory when one is passed and converts to a text.
    LcAuWideText dir;
    bool hasDir = false;
    // An optional argument left out by the caller arrives as VT_ERROR with DISP_E_PARAMNOTFOUND.
    // That case, a value that will not convert and an empty text all leave hasDir false, and
    // GetTempDir then gets a null folder.
    if (!(directoy.vt == VT_ERROR && directoy.scode == DISP_E_PARAMNOTFOUND)) {
        LcAuVariant text;
        if (VariantChangeType(&text, &directoy, 0, VT_BSTR) == S_OK && text.vt == VT_BSTR) {
            dir = Wide(text.bstrVal);
            hasDir = !dir.empty();
        }
    }
    LcUWideStringBuffer folderWide;
    if (!LcUSysFile::GetTempDir(hasDir ? dir.c_str() : nullptr, &folderWide))
        return E_FAIL;
    const std::string p = LcAuNarrowBstr(prefix), e = LcAuNarrowBstr(extension);
    // The length comparison catches text lost on the way to a zero-ended narrow string: a
    // four-unit prefix with a NUL in third place widens back to two units and is refused.
    if (!SafePart(p) || !SafePart(e) || SysStringLen(prefix) != LcAuWiden(p.c_str()).size() ||
        SysStringLen(extension) != LcAuWiden(e.c_str()).size())
        return E_FAIL;
    BSTR folderB = FromWide(folderWide.GetString());
    std::string path = LcAuNarrowBstr(folderB);
    SysFreeString(folderB);
    // prefix_<process>_<unique>.ext, the unique part from mkstemps.
    path += "/" + p + "_" + std::to_string(getpid()) + "_XXXXXX";
    // mkstemps must know how many characters follow the six X's. Extension "txt" gives 3 + 1 = 4
    // for ".txt"; an empty extension gives 0 and no dot is added.
    const int suffix = e.empty() ? 0 : int(e.size() + 1);
    if (suffix)
        path += "." + e;
    // The X's are replaced inside the path's own buffer, so afterwards it holds the real name.
    const int fd = mkstemps(path.data(), suffix);
    if (fd < 0)
        return E_FAIL;
    // Only the descriptor is given up; the file stays on disk to hold the name for the caller.
    close(fd);
    *result = FromUtf8(path.c_str());
    return S_OK;
}

HRESULT tkUResource::CleanAutoDeleteDir()
{
    return Guard([&] {
        LcUSysFile::CleanAutoDeleteDir();
        return S_OK;
    });
}
