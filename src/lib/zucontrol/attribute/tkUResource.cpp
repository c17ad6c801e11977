/*
 * Gives scripts the localised texts, the locale codes and temporary files of the base library.
 * Script text is converted to UTF-8 for lookups and checks, and text that cannot be converted
 * raises an invalid-argument error. Folders named by a script pass through IsPrivateTempFolder
 * before the base library sees them, with the auto-delete key as the one exception, in
 * MakeTempFileName. Returned strings are newly allocated and belong to the caller.
 */
#include "attribute/tkUResource.h"

#include <climits>
#include <cstdlib>
#include <new>

#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
// Just the terminator: stands in for null texts where a valid pointer is wanted.
const unsigned short kEmpty[] = {0};

BSTR Utf8Bstr(const std::string &text)
{
    BSTR b = nullptr;
    if (!LcAuUtf8ToBstr(text.c_str(), text.size(), &b))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return b;
}

// The UTF-8 form of a script's text; 508 when it is no text.
std::string Utf8(BSTR text)
{
    // A null BSTR gives the empty string, not an error.
    std::string out;
    if (text && !LcAuBstrToUtf8(text, &out))
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    return out;
}

std::string RealPath(const std::string &path)
{
    // With a null buffer, realpath allocates the result, which must go back through free. It fails
    // for a path that does not exist, and the empty string reports that.
    char *real = realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

// A part of a file name: no folder separators, no NUL.
bool IsNamePart(const std::string &text)
{
    // A std::string can carry a NUL in the middle, where code reading it as a C string would stop,
    // so it is searched for explicitly.
    return text.find('/') == std::string::npos && text.find('\0') == std::string::npos;
}
} // namespace

tkUResource::tkUResource()
    : LcAuDispatchImpl<ItkUResource2>(Table()), LcOcomErrorSource(CLSID_tkUtilityObject, IID_ItkUResource)
{}

void *tkUResource::QueryOtherInterface(REFIID iid)
{
    // ItkUResource2 extends ItkUResource entry for entry, so one table
    // serves both.
    if (iid == IID_ItkUResource)
        return static_cast<ItkUResource2 *>(this);
    // Error support lives in a member object that passes reference counting and other queries back
    // to this one.
    if (iid == IID_ISupportErrorInfo)
        return static_cast<ISupportErrorInfo *>(&m_error_info);
    return nullptr;
}

tkUResource *tkUResource::Create()
{
    return new (std::nothrow) tkUResource();
}

bool tkUResource::IsPrivateTempFolder(const std::string &folder)
{
    std::string base;
    if (!LcUSysFilePosix::UserTempDir(&base))
        return false;
    const std::string root = RealPath(base), real = RealPath(folder);
    // An empty root must not reach the comparison below: its prefix would be "/", which matches
    // every absolute path.
    if (root.empty() || real.empty())
        return false;
    // The slash keeps sibling folders out. With the root /tmp/u, both /tmp/u and /tmp/u/a pass,
    // but /tmp/u2 does not.
    return real == root || real.rfind(root + "/", 0) == 0;
}

HRESULT tkUResource::get_CurPrimaryLocaleCode(BSTR *result)
{
    return Guard([&] {
        // The library delivers both codes in one call, so each getter fetches the pair and returns
        // its half.
        LcUStringBuffer primary, secondary;
        LcUResource::GetCurrentLocaleCodes(&primary, &secondary);
        *result = Utf8Bstr(primary.GetString() ? primary.GetString() : "");
        return S_OK;
    });
}

HRESULT tkUResource::get_CurSecondaryLocaleCode(BSTR *result)
{
    return Guard([&] {
        LcUStringBuffer primary, secondary;
        LcUResource::GetCurrentLocaleCodes(&primary, &secondary);
        *result = Utf8Bstr(secondary.GetString() ? secondary.GetString() : "");
        return S_OK;
    });
}

HRESULT tkUResource::HasString(BSTR string_name, VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = LcUResource::HasString(Utf8(string_name).c_str()) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkUResource::FindString(BSTR string_name, BSTR default_string, BSTR *result)
{
    return Guard([&] {
        // The default is what the library returns for an unknown key; a null default is replaced
        // by empty text.
        const unsigned short *text =
            LcUResource::FindString(Utf8(string_name).c_str(), default_string ? default_string : kEmpty);
        *result = SysAllocString(text ? text : kEmpty);
        if (!*result)
            throw std::bad_alloc();
        return S_OK;
    });
}

HRESULT tkUResource::AddStrings(BSTR directory, VARIANT, VARIANT)
{
    // A null directory is refused as well: it converts to an empty path, which realpath cannot
    // resolve.
    return Guard([&] {
        // Text files come only from the user's private temporary folder.
        if (!IsPrivateTempFolder(Utf8(directory)))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        LcUResource::AddStrings(directory, nullptr, nullptr);
        return S_OK;
    });
}

HRESULT tkUResource::MakeTempFileName(BSTR prefix, BSTR extension, VARIANT directory, BSTR *result)
{
    return Guard([&]() -> HRESULT {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        // The UTF-8 forms serve only for checking; the original wide strings are passed on below.
        const std::string p = Utf8(prefix), e = Utf8(extension);
        if (!IsNamePart(p) || !IsNamePart(e))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // A folder passed (not the "missing" VARIANT) that converts to a
        // text must be the auto-delete key or lie in the private folder.
        const bool missing = directory.vt == VT_ERROR || directory.vt == VT_EMPTY;
        LcAuVariant text;
        const bool named = !missing && VariantChangeType(&text, &directory, 0, VT_BSTR) == S_OK &&
                           text.vt == VT_BSTR && text.bstrVal && *text.bstrVal;
        // Stays null when no folder was named, including when the argument is empty text or cannot
        // be converted to text.
        const unsigned short *dir = nullptr;
        if (named) {
            const std::u16string given(reinterpret_cast<const char16_t *>(text.bstrVal),
                                       SysStringLen(text.bstrVal));
            const std::u16string key(reinterpret_cast<const char16_t *>(LcUSysFile::GetAutoDeleteDirKey()));
            // The key is compared first and exactly, since it is a marker and not a path that
            // could be resolved.
            if (given != key && !IsPrivateTempFolder(Utf8(text.bstrVal)))
                throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
            // Points into the string owned by `text`, which therefore has to live until the file
            // has been made.
            dir = text.bstrVal;
        }
        // The file is made here, exclusively: the name is the caller's.
        LcUWideStringBuffer name;
        if (!LcUSysFile::MakeTempFileW(dir, prefix ? prefix : kEmpty, extension ? extension : kEmpty, 0,
                                       &name) ||
            name.GetLength() <= 0)
            return E_FAIL;
        *result = SysAllocString(name.GetString());
        // The file already exists at this point, even if its name cannot be returned for lack of
        // memory.
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT tkUResource::CleanAutoDeleteDir()
{
    return Guard([&] {
        LcUSysFile::CleanAutoDeleteDir();
        return S_OK;
    });
}
