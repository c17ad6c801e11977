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

private:
    tkUResource();
};
