// tkUResource: the base library's localised texts and temporary file names
// for scripts and plug-ins; made only by the utility object's factory. It
// holds no state: every member calls the base library's static services.
//
// MakeTempFileName makes the name with mkstemps in the per-user private
// temporary folder (or the folder given, or the auto-delete folder for its
// key): the file is created there, empty, mode 0600, so no other user can
// take the name or plant a link under it between the answer and its use.
// A prefix or extension holding '/' or a NUL makes no name (E_FAIL), so a
// name never leaves its folder.
#pragma once

#include "ItkUResource2.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "error/LcOcomErrorSource.h"

// {B0E23EA7-8598-47EC-8242-AE444037ED47}
constexpr IID IID_ItkUResource = {
    0xB0E23EA7, 0x8598, 0x47EC, {0x82, 0x42, 0xAE, 0x44, 0x40, 0x37, 0xED, 0x47}};

class tkUResource : public LcAuDispatchImpl<ItkUResource2>, private LcOcomErrorSource
{
public:
    static HRESULT CreateInstance(tkUResource **out);

    HRESULT get_CurPrimaryLocaleCode(BSTR *result) override;
    HRESULT get_CurSecondaryLocaleCode(BSTR *result) override;
    HRESULT HasString(BSTR string_name, VARIANT_BOOL *result) override;
    HRESULT FindString(BSTR string_name, BSTR default_string, BSTR *result) override;
    HRESULT AddStrings(BSTR directory, VARIANT primary_locale_code, VARIANT secondaryy_locale_code) override;
    HRESULT MakeTempFileName(BSTR prefix, BSTR extension, VARIANT directoy, BSTR *result) override;
    HRESULT CleanAutoDeleteDir() override;

protected:
    void *QueryOtherInterface(REFIID iid) override;

private:
    tkUResource();
    ~tkUResource() override = default;
};
