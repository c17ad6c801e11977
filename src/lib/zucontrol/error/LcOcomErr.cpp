// Texts and results of automation errors.
#include "error/LcOcomErr.h"

#include <mutex>
#include <string>

#include "plugindb/LcOpDB.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
// The module's string table, codes 500 to 513.
const char *const kModuleStrings[] = {
    "<<Tarnwick Error - Unspecific>>",
    "<<Tarnwick Error - Unspecific COM error>>",
    "<<Tarnwick Error - (failed to load error string (%d))>>",
    "<<Tarnwick Error - Read only>>",
    "<<Tarnwick Error - Lock failed>>",
    "<<Tarnwick Error - Invalid object>>",
    "<<Tarnwick Error - Not implemented>>",
    "<<Tarnwick Error - Invalid index>>",
    "<<Tarnwick Error - Invalid argument>>",
    "<<Tarnwick Error - First node must be root partition>>",
    "<<Tarnwick Error - Object not 'New'>>",
    "<<Tarnwick Error - Element not present>>",
    "<<Tarnwick Error - New node must be child of last node>>",
    "<<Tarnwick Error - Object status invalidated>>",
};
constexpr int kFirstCode = 500;
constexpr int kLastCode = 513;
// The text when neither a code's text nor string 502 can be had.
constexpr const char *kFallbackFormat = "Tarnwick Error - (failed to load error string (%d) and default)";

// Guards the set name and every look-up.
std::mutex s_lock;
// The localisation set; empty for none.
std::string s_set_name;

// Formats a text that reads exactly one int (a plain %d or %i; %% allowed)
// with `code`. A text with any other conversion, or none, or more than one,
// is not formatted: false, so a stray conversion in a table can never read
// an argument that was not passed.
bool FormatWithCode(const char *format, int code, std::string *out)
{
    std::string s;
    int conversions = 0;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            s.push_back(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            s.push_back('%');
        } else if ((*p == 'd' || *p == 'i') && conversions == 0) {
            s += std::to_string(code);
            ++conversions;
        } else {
            return false;
        }
    }
    if (conversions != 1)
        return false;
    *out = std::move(s);
    return true;
}

void SetUtf8(LcUWideString *out, const std::string &text)
{
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(text.c_str());
    out->SetString(wide.GetString());
}
} // namespace

const char *LcOcomModuleErrorString(int code)
{
    return code >= kFirstCode && code <= kLastCode ? kModuleStrings[code - kFirstCode] : nullptr;
}

void SetErrorLocalisationSet(const unsigned short *name)
{
    std::string narrow;
    if (name) {
        LcUStringBuffer utf8;
        LcUWideString::ExtractUTF8String(name, &utf8);
        narrow = utf8.GetString() ? utf8.GetString() : "";
    }
    std::lock_guard<std::mutex> lock(s_lock);
    s_set_name = narrow;
}

int LoadErrorString(LcOcomErr error, LcUWideString *out)
{
    const int hr = LcOcomErr::kResultBase | error.GetDetail();
    if (error.GetKind() == 0) {
        out->SetString(error.GetText().GetString());
        return hr;
    }
    const int code = error.GetCode();
    std::lock_guard<std::mutex> lock(s_lock);
    std::string text;
    bool found = false;
    if (!s_set_name.empty()) {
        // The set replaces the table: a missing entry gives the fallback.
        const unsigned short *entry = LcOpDB::LookupResourceString(s_set_name.c_str(), code - kFirstCode, 0);
        if (entry && *entry) {
            out->SetString(entry);
            return hr;
        }
    } else if (const char *own = LcOcomModuleErrorString(code)) {
        text = own;
        found = true;
    } else if (const char *missing = LcOcomModuleErrorString(LcOcomErr::eMISSING_STRING)) {
        found = FormatWithCode(missing, code, &text);
    }
    if (!found)
        FormatWithCode(kFallbackFormat, code, &text);
    SetUtf8(out, text);
    return hr;
}
