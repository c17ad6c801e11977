// tkUResource: the base library's localised texts for scripts — the current
// locale codes, texts by key, further text files — and temporary files.
//
// Folders a script names are taken only inside the user's private temporary
// folder (mode 0700, the base library's UserTempDir) or as the auto-delete
// key: a script can neither load text files from nor place files in any
// other folder (508). A temporary file name is handed out with its file
// already made (exclusively, mode 0600, under a random name), so no other
// process can take the name between the call and its use.
#pragma once

#include <string>

#include "ItkUResource2.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "error/LcOcomErrorSource.h"
#include "errorinfo/LcAuSupportErrorInfo.h"

// {B0E23EA7-8598-47EC-8242-AE444037ED47}: the first form of the interface,
// which ItkUResource2 extends; the object answers it too, and its failures
// are reported through it.
constexpr IID IID_ItkUResource = {
    0xB0E23EA7, 0x8598, 0x47EC, {0x82, 0x42, 0xAE, 0x44, 0x40, 0x37, 0xED, 0x47}};

class tkUResource : public LcAuDispatchImpl<ItkUResource2>, protected LcOcomErrorSource
{
public:
    static const LcAuMemberTable &Table() { return kItkUResource2Table; }
    // A new object holding one reference for the caller; null when out of
    // memory.
    static tkUResource *Create();

    HRESULT get_CurPrimaryLocaleCode(BSTR *result) override;
    HRESULT get_CurSecondaryLocaleCode(BSTR *result) override;
    HRESULT HasString(BSTR string_name, VARIANT_BOOL *result) override;
    HRESULT FindString(BSTR string_name, BSTR default_string, BSTR *result) override;
    HRESULT AddStrings(BSTR directory, VARIANT primary_locale_code, VARIANT secondary_locale_code) override;
    HRESULT MakeTempFileName(BSTR prefix, BSTR extension, VARIANT directory, BSTR *result) override;
    HRESULT CleanAutoDeleteDir() override;

    // Whether `folder` (UTF-8) is the user's private temporary folder or a
    // folder inside it, symbolic links resolved.
    static bool IsPrivateTempFolder(const std::string &folder);

protected:
    void *QueryOtherInterface(REFIID iid) override;

private:
    tkUResource();

    // Error information is claimed for ItkUResource2 only.
    class ErrorInfoSupport : public ISupportErrorInfo
    {
    public:
        explicit ErrorInfoSupport(tkUResource *owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void **out) override { return m_owner->QueryInterface(iid, out); }
        std::uint32_t AddRef() override { return m_owner->AddRef(); }
        std::uint32_t Release() override { return m_owner->Release(); }
        HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
        {
            return iid == IID_ItkUResource2 ? S_OK : S_FALSE;
        }

    private:
        tkUResource *m_owner;
    };
    ErrorInfoSupport m_error_info{this};
};
