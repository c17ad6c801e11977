// The process-wide string table, the language codes, language variants of
// files and the data search folders.

#include "resource/LcUResource.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "container/LcUDict.h"
#include "container/LcUStrVoidPtrDict.h"
#include "container/LcUStrVoidPtrDictIt.h"
#include "container/LcUWideStrVoidPtrDict.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "file/LcUSysDirHandle.h"
#include "file/LcUSysFile.h"
#include "file/LcUSysFileHandle.h"
#include "platform/LcUSysFilePosix.h"
#include "resource/LcUResourceParser.h"
#include "resource/LcUResourceSectionHandle.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Stores translated texts by key, works out the user's language codes and finds the matching
// files. The folder form of AddStrings picks one language variant per base name through
// FindResourceFile, and the stream form parses it into the table in s_state. Both variant searches
// take their codes from GetCurrentLocaleCodes, which combines the environment with any override.
// Data file lookups walk the folder slots filled by SetAppName, SetInheritAppName and
// SetSearchDir. Initialise comes first: without s_state the table, override and folder slots do
// nothing or report a miss.
LcUComponent s_component;

// Locale identifiers keep the numbers of the original platform, so the
// secondary code (the language in its default sub-language) is the
// identifier's low ten bits with sub-language 1.
struct Language
{
    // Null for a row that no environment name selects; it is then reached through its code or
    // identifier alone, so each scan by locale name tests for null first.
    const char *m_locale; // language_TERRITORY as the environment names it
    unsigned m_lcid;
    const char *m_code;
};

// Row order matters where rows share an identifier: CodeOf returns the first match. Each language
// also needs a row with sub-language 1, or the secondary code and the lookup of a bare language
// find nothing. For example 0x0C07 (dea) gives (0x0C07 & 0x3FF) | 0x400 = 0x0407, which is deu.
const Language kLanguages[] = {
    {"en_US", 0x0409, "enu"}, {"en_GB", 0x0809, "eng"}, {"en_AU", 0x0C09, "ena"}, {"en_CA", 0x1009, "enc"},
    {"en_NZ", 0x1409, "enz"}, {"en_IE", 0x1809, "eni"}, {"en_ZA", 0x1C09, "ens"}, {"de_DE", 0x0407, "deu"},
    {"de_CH", 0x0807, "des"}, {"de_AT", 0x0C07, "dea"}, {"de_LU", 0x1007, "del"}, {"fr_FR", 0x040C, "fra"},
    {"fr_BE", 0x080C, "frb"}, {"fr_CA", 0x0C0C, "frc"}, {"fr_CH", 0x100C, "frs"}, {"fr_LU", 0x140C, "frl"},
    {"es_ES", 0x040A, "esp"}, {"es_MX", 0x080A, "esm"}, {nullptr, 0x0C0A, "esn"}, {"it_IT", 0x0410, "ita"},
    {"it_CH", 0x0810, "its"}, {"ja_JP", 0x0411, "jpn"}, {"ko_KR", 0x0412, "kor"}, {"zh_TW", 0x0404, "cht"},
    {"zh_CN", 0x0804, "chs"}, {"zh_HK", 0x0C04, "zhh"}, {"zh_SG", 0x1004, "zhi"}, {"pt_BR", 0x0416, "ptb"},
    {"pt_PT", 0x0816, "ptg"}, {"nl_NL", 0x0413, "nld"}, {"nl_BE", 0x0813, "nlb"}, {"sv_SE", 0x041D, "sve"},
    {"da_DK", 0x0406, "dan"}, {"nb_NO", 0x0414, "nor"}, {"no_NO", 0x0414, "nor"}, {"fi_FI", 0x040B, "fin"},
    {"pl_PL", 0x0415, "plk"}, {"cs_CZ", 0x0405, "csy"}, {"hu_HU", 0x040E, "hun"}, {"ru_RU", 0x0419, "rus"},
    {"tr_TR", 0x041F, "trk"}, {"el_GR", 0x0408, "ell"},
};
constexpr unsigned kEnglishUS = 0x0409;

// Log labels indexed by search slot, so their order must follow the slot numbers.
const char *const kSearchLabels[LcUResource::eSearchCount] = {"User",    "Local",        "App",
                                                              "Install", "User Inherit", "Local Inherit"};

// Lives from Initialise to Terminate. The table holds bare pointers, so its texts must be freed
// one by one before the state is deleted.
struct State
{
    LcUStrVoidPtrDict m_strings; // key -> unsigned short * (AllocAndCopy)
    // Empty while no override is set; otherwise three characters in small letters.
    LcUStringBuffer m_override;
    // With 1 the override is used as the primary code even when kLanguages has no such code.
    int m_force = 0;
    // Indexed by search slot. FindDataFile goes through the slots upwards, so a lower slot number
    // wins.
    LcUWideString m_dirs[LcUResource::eSearchCount];
};
// Null before Initialise and after Terminate; the methods that use it test for that.
State *s_state = nullptr;

// Text for log lines. The returned string is a temporary, so its c_str() may be used within the
// same statement and no longer.
std::string Utf8(const unsigned short *text)
{
    return text ? LcUSysFilePosix::ToNative(text) : std::string("(null)");
}

// Does not stop at a terminator: both sides must have n readable characters, which is why callers
// compare lengths first.
int EqualNoCase(const char *a, const char *b, size_t n)
{
    // tolower is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return 0;
    return 1;
}

// The identifier of a locale name such as "de_DE.UTF-8@euro" or "de"; 0 when
// no known locale matches. A language alone means its default sub-language.
unsigned LcidFromLocaleName(const char *name, size_t length)
{
    // Cuts off the code set and modifier: "de_DE.UTF-8@euro" leaves end at 5, just past "de_DE".
    size_t end = 0;
    while (end < length && name[end] != '.' && name[end] != '@')
        ++end;
    size_t lang = 0;
    while (lang < end && name[lang] != '_' && name[lang] != '-')
        ++lang;
    // Language codes have two or three letters. This also turns away "C", whose length is 1, so
    // such a setting counts as naming no language.
    if (lang < 2 || lang > 3)
        return 0;
    // Exact match of language and territory. For "de_AT", lang is 2 and territory is 5 - 2 - 1 =
    // 2, so a row must be 2 + 1 + 2 = 5 characters long. The separator itself is not compared,
    // which lets "de-AT" match as well.
    if (lang < end) {
        size_t territory = end - lang - 1;
        for (const Language &l : kLanguages)
            if (l.m_locale && std::strlen(l.m_locale) == lang + 1 + territory &&
                EqualNoCase(l.m_locale, name, lang) &&
                EqualNoCase(l.m_locale + lang + 1, name + lang + 1, territory))
                return l.m_lcid;
    }
    // Reached for a bare language and also for an unknown territory: "de_XX" ends up at de_DE, as
    // 0x0407 is the German row that equals its own default form. The test for "_" at lang keeps a
    // short code from matching the start of a longer one.
    for (const Language &l : kLanguages)
        if (l.m_locale && l.m_locale[lang] == '_' && EqualNoCase(l.m_locale, name, lang) &&
            l.m_lcid == ((l.m_lcid & 0x3FF) | 0x400))
            return l.m_lcid;
    return 0;
}

// The user's interface locale from LANGUAGE (its first known entry),
// LC_MESSAGES or LANG, in that order; English (United States) when none names
// a known locale.
unsigned UserLcid()
{
    // An unset or empty variable, or one without a known entry, passes the choice on to the next
    // variable.
    for (const char *variable : {"LANGUAGE", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (!value || !*value)
            continue;
        const char *entry = value;
        // Entries are separated by ":". With "xx:fr_CA:de" the first gives 0 and the second
        // returns 0x0C0C, so "de" is not looked at. Empty entries have length 0 and are passed
        // over.
        while (*entry) {
            size_t n = std::strcspn(entry, ":");
            if (unsigned lcid = LcidFromLocaleName(entry, n))
                return lcid;
            entry += n;
            if (*entry == ':')
                ++entry;
        }
    }
    return kEnglishUS;
}

const char *CodeOf(unsigned lcid)
{
    for (const Language &l : kLanguages)
        if (l.m_lcid == lcid)
            return l.m_code;
    return nullptr;
}

// Makes a folder and any missing parents; 1 when it exists afterwards.
int MakeDirs(const unsigned short *path)
{
    std::string folder = LcUSysFilePosix::ToNative(path);
    if (folder.empty())
        return 0;
    // Starts at 1 so that the leading "/" of an absolute path is not taken as an empty folder
    // name. "/a/b" makes "/a" and then "/a/b"; parents must come first because mkdir makes one
    // level.
    for (size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/') {
            std::string part = folder.substr(0, i);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return 0;
        }
    // EEXIST is also reported when a plain file has the name, so the final check asks whether the
    // path really is a folder.
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

// An absolute folder named by an environment variable, else home + fallback.
std::string XdgFolder(const char *variable, const char *homeRelative)
{
    // A relative value is ignored as if unset, since its meaning would change with the working
    // directory. The result is empty when HOME is no absolute path either.
    const char *value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return std::string();
    return std::string(home) + homeRelative;
}

// The folder name of an application name: lower-case, as data folders are
// named here.
void FolderName(const unsigned short *name, LcUWideStringBuffer *out)
{
    // A null name leaves nothing to edit. Just A to Z are changed, so the length stays the same
    // and can be passed back to EndEditBuffer.
    out->SetString(name);
    if (out->GetString()) {
        unsigned short *units = out->BeginEditBuffer();
        for (int i = 0; i < out->GetLength(); ++i)
            if (units[i] >= 'A' && units[i] <= 'Z')
                units[i] = static_cast<unsigned short>(units[i] - 'A' + 'a');
        out->EndEditBuffer(out->GetLength());
    }
}

void Join3(const unsigned short *a, const unsigned short *b, const unsigned short *c,
           LcUWideStringBuffer *out)
{
    // The intermediate path gets a buffer of its own, so out is written once, after a and b have
    // been read.
    LcUWideStringBuffer first;
    LcUSysFile::PushPathW(a, b, &first);
    LcUSysFile::PushPathW(first.GetString(), c, out);
}

// base + "_" + code + suffix
void VariantName(const unsigned short *base, const char *code, const unsigned short *suffix,
                 LcUWideStringBuffer *out)
{
    // "menu", "deu" and ".name" give "menu_deu.name". out is overwritten before suffix is read, so
    // suffix must not point into out's own text; FindResourceFile copies its arguments for this
    // reason.
    static constexpr LcUWideLiteral kUnderscore(u"_");
    LcUWideStringBuffer wideCode;
    wideCode.SetFromMultiString(code);
    out->SetString(base);
    out->Append(kUnderscore);
    out->Append(wideCode.GetString());
    out->Append(suffix);
}

} // namespace

int LcUResource::Initialise()
{
    // When the component declines, the setup below is skipped and the call still reports success,
    // so s_state is not created a second time over a live one.
    if (!s_component.Initialise("LcUResource", "LcUResource.cpp"))
        return 1;
    LcUError::Initialise();
    LcUString::Initialise();
    LcUDict::Initialise();
    s_state = new State;
    // Done after s_state exists and the string classes are set up, as the lookup uses both. The
    // codes are only logged here; later searches work them out afresh.
    LcUStringBuffer primary, secondary;
    GetCurrentLocaleCodes(&primary, &secondary);
    auto shown = [](const LcUStringBuffer &code) {
        return code.IsNull() ? "(null)" : code.IsEmpty() ? "\"\"" : code.GetString();
    };
    LcUError::Log("LcUResource: Primary lang %s, Secondary lang %s\n", shown(primary), shown(secondary));
    return 1;
}

int LcUResource::Terminate()
{
    // Nothing is torn down until the component agrees; until then the table stays usable.
    if (!s_component.Terminate())
        return 0;
    if (s_state) {
        // The dictionary knows its values as void pointers, so the texts are freed here, while it
        // still exists.
        for (LcUStrVoidPtrDictIt it = s_state->m_strings.Begin(); it.IsValid(); it.Next())
            LcUWideString::Dealloc(static_cast<unsigned short *>(it.GetValue()));
        delete s_state;
        s_state = nullptr;
    }
    // The modules are shut down in the reverse order of Initialise, after the state that uses
    // their classes is gone.
    LcUDict::Terminate();
    LcUString::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUResource::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------
// The string table

void LcUResource::AddString(const char *key, const unsigned short *text)
{
    // A null text is stored as an empty one, so a key that is present yields a text that is not
    // null.
    if (!s_state || !key)
        return;
    static const unsigned short kEmpty[1] = {0};
    // The copy is made before the old text is freed, so text may be the pointer FindString
    // returned for this same key.
    unsigned short *copy = LcUWideString::AllocAndCopy(text ? text : kEmpty);
    if (!copy)
        return;
    s_state->m_strings.Enter(key);
    void **slot = s_state->m_strings.Find(key);
    if (!slot) {
        // No entry could be made.
        LcUWideString::Dealloc(copy);
        return;
    }
    // Replaces the text of an existing key. Pointers obtained earlier from FindString for this key
    // are invalid from here on.
    LcUWideString::Dealloc(static_cast<unsigned short *>(*slot));
    *slot = copy;
}

void LcUResource::RemoveString(const char *key)
{
    if (!s_state || !key)
        return;
    // Removal frees the text too, so a pointer obtained earlier for this key must no longer be
    // used.
    LcUWideString::Dealloc(static_cast<unsigned short *>(s_state->m_strings.FindAndRemove(key)));
}

int LcUResource::HasString(const char *key)
{
    return s_state && key && s_state->m_strings.Find(key) ? 1 : 0;
}

const unsigned short *LcUResource::FindString(const char *key)
{
    // Returns the table's own text, not a copy. It stays valid until the key is set again or
    // removed, or Terminate runs.
    if (!s_state || !key)
        return nullptr;
    void *value = nullptr;
    return s_state->m_strings.Find(key, &value) ? static_cast<const unsigned short *>(value) : nullptr;
}

int LcUResource::FindString(const char *key, LcUWideStringBuffer *out)
{
    const unsigned short *text = FindString(key);
    if (text) {
        if (out)
            out->SetString(text);
        return 1;
    }
    // On a miss out receives the key itself, so a caller that ignores the result still has
    // something to show.
    if (out)
        out->SetFromMultiString(key);
    return 0;
}

const unsigned short *LcUResource::FindString(const char *key, const unsigned short *fallback)
{
    // fallback is returned as given, so the result lives as long as the caller's own text in that
    // case.
    const unsigned short *text = FindString(key);
    return text ? text : fallback;
}

int LcUResource::AddStrings(FILE *file, const char *terminator, LcUResourceParser *parser)
{
    // Reads "key=value", "key=" with the value on the next content line, or "key={" with a block
    // up to "}". Returns 0 at the first bad line; strings defined before it stay in the table. The
    // caller keeps the file open or closes it, and the parser's line count tells where reading
    // stopped.
    if (!file || !parser)
        return 0;
    enum Mode
    {
        eNone,
        eValue, // the next content line is the value
        eBlock  // lines up to "}" are the value
    } mode = eNone;
    std::string key, block, raw;
    LcUStringBuffer line;
    LcUWideStringBuffer wide;
    // Turns the raw value into wide text through the parser and stores it under the current key. A
    // value the parser refuses ends the whole read.
    auto define = [&](const char *value) {
        if (!parser->ReadWideString(value, &wide))
            return 0;
        AddString(key.c_str(), wide.GetString());
        return 1;
    };
    for (;;) {
        // Read byte by byte so that a line of any length arrives whole, zero bytes can be
        // detected, and with a terminator the file is left just after that line. An empty raw
        // means end of file; a blank line still holds its "\n".
        raw.clear();
        int c;
        while ((c = std::fgetc(file)) != EOF) {
            raw += static_cast<char>(c);
            if (c == '\n')
                break;
        }
        if (raw.empty())
            break;
        parser->CountLine();
        // Texts are C strings: a zero byte inside a line is damage, not text.
        if (raw.find('\0') != std::string::npos)
            return 0;
        // Block lines skip preprocessing, the length limit and the terminator test, and keep their
        // line ends: "a", "b" and "}" give "a\nb\n". A "}" in the first column closes the block,
        // and whatever follows it on that line is dropped.
        if (mode == eBlock) {
            if (raw[0] == '}') {
                if (!define(block.c_str()))
                    return 0;
                mode = eNone;
            } else
                block += raw;
            continue;
        }
        size_t length = raw.size();
        if (length > 0 && raw[length - 1] == '\n')
            --length;
        // A longer line would be cut, and its rest read as a line of its own.
        if (length > static_cast<size_t>(LcUResourceParser::kMaxLine))
            return 0;
        raw.resize(length);
        line.SetString(raw.c_str());
        // Lines the preprocessor rejects do not count as content, so a pending "key=" goes on
        // waiting for its value.
        if (!parser->PreProcessLine(&line))
            continue;
        const char *text = line.GetString();
        // Tested before the value mode, so a key still waiting for its value makes the terminator
        // an error instead of becoming that value.
        if (terminator && std::strcmp(text, terminator) == 0)
            return mode == eNone ? 1 : 0;
        // Comes before the option and "=" tests, so a value on its own line may start with "$" or
        // contain "=".
        if (mode == eValue) {
            if (!define(text))
                return 0;
            mode = eNone;
            continue;
        }
        if (text[0] == '$') {
            if (!parser->ParseOptionLine(text))
                return 0;
            continue;
        }
        const char *equals = std::strchr(text, '=');
        if (!equals)
            return 0;
        // Split at the first "=": "a=b=c" defines key "a" with the value "b=c".
        key.assign(text, equals - text);
        const char *rest = equals + 1;
        if (!*rest)
            mode = eValue;
        else if (std::strcmp(rest, "{") == 0) {
            mode = eBlock;
            block.clear();
        } else {
            // Blanks are skipped after the block test, so "a= {" defines the one-character text
            // "{" and opens no block.
            while (*rest == ' ' || *rest == '\t')
                ++rest;
            if (!define(rest))
                return 0;
        }
    }
    // The end of the file is an error inside a block, after an unanswered "key=", or when a
    // terminator was asked for and not met.
    return mode == eNone && !terminator ? 1 : 0;
}

void LcUResource::AddStrings(const unsigned short *dir, const char *lang1, const char *lang2)
{
    // Works in two passes: the listing is reduced to base names, then one file per base is loaded,
    // so several languages of one base do not overwrite each other's strings.
    static constexpr LcUWideLiteral kSuffix(u".name");
    LcUSysDirHandle *listing = LcUSysFile::OpenDirW(dir);
    if (!listing)
        return;
    // The bases in the order the listing gives them, each once.
    LcUWideStrVoidPtrDict seen;
    struct Base
    {
        // A list in listing order; last points at the link to fill next, so appending needs no
        // walk.
        LcUWideString m_path;
        Base *m_next;
    } *first = nullptr, **last = &first;
    for (; listing->IsValid(); listing->Next()) {
        LcUSysFileHandle *file = listing->OpenFile();
        if (!file)
            continue;
        LcUWideStringBuffer full;
        file->GetFullNameW(&full);
        int isDir = file->IsDirectory();
        LcUSysFile::CloseFile(file);
        if (isDir || full.GetLength() < kSuffix.GetLength())
            continue;
        // The ending is compared in small letters, so ".NAME" is accepted as well.
        LcUWideStringBuffer ext;
        full.ExtractSubString(full.GetLength() - kSuffix.GetLength(), full.GetLength(), &ext);
        ext.LowerCase();
        if (!ext.Equal(kSuffix))
            continue;
        // A language part is "_" and three characters before the five of ".name", which puts "_"
        // at n - 9. For "/r/app_deu.name" n is 15, full[6] is "_" and cut becomes 10 - 4 = 6,
        // leaving "/r/app".
        int n = full.GetLength();
        int cut = n - kSuffix.GetLength();
        if (n > 9 && full[n - 9] == '_')
            cut -= 4;
        LcUWideStringBuffer base;
        full.ExtractSubString(0, cut, &base);
        if (seen.Find(base.GetString()))
            continue;
        // Entered with a null value, as presence of the key is all that is tested.
        seen.Enter(base.GetString(), nullptr);
        Base *entry = new Base{LcUWideString(base.GetString()), nullptr};
        *last = entry;
        last = &entry->m_next;
    }
    LcUSysFile::CloseDir(listing);

    while (first) {
        Base *entry = first;
        first = entry->m_next;
        LcUWideStringBuffer path;
        // Chooses the variant for the base: lang1 and lang2 are tried before the user's own
        // languages.
        if (FindResourceFile(entry->m_path, kSuffix, &path, lang1, lang2)) {
            FILE *file = LcUSysFile::fopenW(path, "r");
            if (file) {
                LcUResourceParser parser;
                // A syntax error is posted with its line, and loading goes on with the next base.
                if (!AddStrings(file, nullptr, &parser))
                    LcUError::Post(LcUError::eERROR, &s_component, "Syntax error in %s at line %d\n",
                                   Utf8(path).c_str(), parser.GetLineNumber());
                std::fclose(file);
            }
        }
        delete entry;
    }
}

// ---------------------------------------------------------------------------
// Languages

void LcUResource::GetCurrentLocaleCodes(LcUStringBuffer *primary, LcUStringBuffer *secondary)
{
    unsigned lcid = UserLcid();
    int forced = 0;
    // A forced override replaces the primary code alone, so the secondary still follows the user's
    // locale: "xyz" forced under en_GB gives xyz and enu. Without force the identifier itself is
    // replaced: "des" gives 0x0807, hence des and deu.
    if (s_state && !s_state->m_override.IsEmpty()) {
        if (s_state->m_force)
            forced = 1;
        else if (unsigned overridden = LCIDFromLocaleCode(s_state->m_override))
            lcid = overridden;
        else
            LcUError::Log("LcUResource: Ignoring override %s: has no lcid\n",
                          s_state->m_override.GetString());
    }
    // Every locale here shares the UTF-8 code page, so no user language is
    // refused for its code page.
    if (primary) {
        if (forced)
            primary->SetString(s_state->m_override);
        else
            LocaleCodeFromLCID(lcid, primary);
    }
    // Keeps the language bits and sets sub-language 1: 0x0809 becomes 0x0409, so eng has enu as
    // its secondary.
    if (secondary)
        LocaleCodeFromLCID((lcid & 0x3FF) | 0x400, secondary);
}

void LcUResource::OverridePrimaryLang(const char *code, int force)
{
    // Anything but three bytes is ignored, so an empty code does not clear an override set
    // earlier.
    if (!s_state || !code || std::strlen(code) != 3)
        return;
    s_state->m_override.SetString(code);
    s_state->m_override.LowerCase();
    s_state->m_force = force ? 1 : 0;
    LcUError::Log("LcUResource::OverridePrimaryLang %s\n", s_state->m_override.GetString());
}

const char *LcUResource::SetupLocale()
{
    LcUError::Log("LcUResource::SetupLocale: System codepage %d\n", 65001);
    // A null locale makes this a query that changes nothing. The returned text belongs to the C
    // library, and a later setlocale call may overwrite it.
    return setlocale(LC_ALL, nullptr);
}

unsigned LcUResource::LCIDFromLocaleCode(const char *code)
{
    if (!code)
        return 0;
    // The length is compared first because EqualNoCase reads n characters from both sides.
    size_t n = std::strlen(code);
    for (const Language &l : kLanguages)
        if (std::strlen(l.m_code) == n && EqualNoCase(l.m_code, code, n))
            return l.m_lcid;
    return 0;
}

int LcUResource::LocaleCodeFromLCID(unsigned lcid, LcUStringBuffer *out)
{
    // out may be null to ask just whether the identifier is known; on 0 it keeps its old contents.
    const char *code = CodeOf(lcid);
    if (!code)
        return 0;
    if (out)
        out->SetString(code);
    return 1;
}

// ---------------------------------------------------------------------------
// Language variants

int LcUResource::FindResourceFile(const unsigned short *base, const unsigned short *suffix,
                                  LcUWideStringBuffer *out, const char *name1, const char *name2)
{
    // For base "app", suffix ".name" and an Austrian user the order is app_dea.name, app_deu.name,
    // app.name, app_enu.name, app_eng.name, then any app_xxx.name in the folder. name1 and name2,
    // when given, come before all of these.
    if (!out)
        return 0;
    // base or suffix may be out's own text.
    LcUWideString baseCopy(base), suffixCopy(suffix);
    auto found = [&]() {
        if (!LcUSysFile::ExistsW(out->GetString()))
            return 0;
        LcUError::Log("LcUResource::FindResourceFile found %s\n", Utf8(out->GetString()).c_str());
        return 1;
    };
    LcUStringBuffer primary, secondary;
    GetCurrentLocaleCodes(&primary, &secondary);
    for (const char *code : {name1, name2, primary.GetString(), secondary.GetString()}) {
        if (!code)
            continue;
        VariantName(baseCopy, code, suffixCopy, out);
        if (found())
            return 1;
    }
    out->SetString(baseCopy);
    out->Append(suffixCopy);
    if (found())
        return 1;
    for (const char *code : {"enu", "eng"}) {
        VariantName(baseCopy, code, suffixCopy, out);
        if (found())
            return 1;
    }
    // The listing below writes its candidates to out, so the last fixed name tried is kept and put
    // back on failure. A caller that gets 0 thus finds the "eng" variant's path in out.
    LcUWideStringBuffer last(out->GetString());

    // Any other language of the same base in its folder.
    LcUWideStringBuffer folder, part, wanted(suffixCopy.GetString());
    LcUSysFile::PopPathW(baseCopy, &folder);
    LcUSysFile::RemovePathnameW(baseCopy, &part);
    static constexpr LcUWideLiteral kDot(u".");
    LcUSysDirHandle *listing = LcUSysFile::OpenDirW(folder.IsNull() ? kDot.Get() : folder.GetString());
    static const unsigned short kEmpty[1] = {0};
    if (part.IsNull())
        part.SetString(kEmpty);
    if (wanted.IsNull())
        wanted.SetString(kEmpty);
    part.LowerCase();
    wanted.LowerCase();
    int partLength = part.GetLength(), suffixLength = wanted.GetLength();
    int result = 0;
    for (; listing && listing->IsValid() && !result; listing->Next()) {
        LcUSysFileHandle *file = listing->OpenFile();
        if (!file)
            continue;
        LcUWideStringBuffer actual;
        file->GetNameW(&actual);
        int isDir = file->IsDirectory();
        LcUSysFile::CloseFile(file);
        // The exact length is checked first: "app" and ".name" require 3 + 4 + 5 = 12 characters,
        // as in "app_fra.name". This also makes the index partLength and both substrings below
        // valid.
        if (isDir || actual.GetLength() != partLength + 4 + suffixLength)
            continue;
        LcUWideStringBuffer name(actual), head, tail;
        name.LowerCase();
        name.ExtractSubString(0, partLength, &head);
        name.ExtractSubString(partLength + 4, name.GetLength(), &tail);
        // Compared in small letters, while the path is built from the name as the folder lists it,
        // because file names may depend on case.
        if (!head.Equal(part.GetString()) || name[partLength] != '_' || !tail.Equal(wanted.GetString()))
            continue;
        LcUSysFile::PushPathW(folder.GetString(), actual.GetString(), out);
        result = found();
    }
    if (listing)
        LcUSysFile::CloseDir(listing);
    if (!result)
        out->SetString(last.GetString());
    return result;
}

LcUSysDynamicLibHandle LcUResource::LoadResDLL(const unsigned short *name, const unsigned short *dir)
{
    static constexpr LcUWideLiteral kLib(u"lib");
    // The "lib" prefix goes on the file name before the folder is joined, and the language code
    // ends up between name and extension. Returns null when no variant exists.
    LcUWideStringBuffer file(kLib.Get()), base, extension, path;
    file.Append(name);
    LcUSysFile::PushPathW(dir, file.GetString(), &base);
    LcUSysDynamicLib::GetDynamicLibExtentionW(&extension);
    if (!FindResourceFile(base.GetString(), extension.GetString(), &path))
        return nullptr;
    return LcUSysDynamicLib::OpenW(path.GetString());
}

// ---------------------------------------------------------------------------
// Search folders

void LcUResource::SetSearchDir(int which, const unsigned short *dir)
{
    // Needs Initialise to have run; a folder set earlier is lost without notice.
    if (!s_state || which < 0 || which >= eSearchCount)
        return;
    s_state->m_dirs[which].SetString(dir);
    LcUError::Log("LcUResource: Search Dir %s = %s\n", kSearchLabels[which], Utf8(dir).c_str());
}

int LcUResource::FindCSIDLDir(int csidl, const unsigned short *sub, LcUWideStringBuffer *out)
{
    if (!out)
        return 0;
    // Returns 0 with out untouched for an unknown csidl, or when neither XDG_DATA_HOME nor HOME
    // gives an absolute path.
    std::string folder;
    switch (csidl) {
    case eCSIDLAppData:
    case eCSIDLLocalAppData:
        folder = XdgFolder("XDG_DATA_HOME", "/.local/share");
        // Creates the data folder itself but not sub, which is left to the caller. A failure is
        // ignored, as the path is still reported.
        if (!folder.empty()) {
            LcUWideStringBuffer made;
            LcUSysFilePosix::FromNative(folder.c_str(), &made);
            MakeDirs(made);
        }
        break;
    case eCSIDLCommonAppData: {
        // The machine's data folder names the application's own folder; its
        // parent stands for the data folder common to all programs.
        const char *machine = std::getenv("TK_MACHINE_DATA");
        if (machine && machine[0] == '/') {
            folder = machine;
            // Trailing slashes must go first, or rfind would find the last one and return the
            // folder itself instead of its parent. "/srv/data/app/" becomes "/srv/data/app" and
            // then "/srv/data"; "/app" has its slash at 0 and gives "/".
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            size_t slash = folder.rfind('/');
            folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
        } else
            folder = "/usr/local/share";
        break;
    }
    default:
        break;
    }
    if (folder.empty())
        return 0;
    LcUWideStringBuffer wide;
    LcUSysFilePosix::FromNative(folder.c_str(), &wide);
    LcUSysFile::PushPathW(wide.GetString(), sub, out);
    return 1;
}

void LcUResource::SetAppName(const unsigned short *name)
{
    LcUWideStringBuffer folderName, path;
    FolderName(name, &folderName);
    // The slot is set whether or not the folder could be made.
    if (FindCSIDLDir(eCSIDLAppData, folderName, &path)) {
        MakeDirs(path);
        SetSearchDir(eSearchUser, path);
    }
    if (FindCSIDLDir(eCSIDLCommonAppData, folderName, &path)) {
        MakeDirs(path); // usually refused for a user; the folder is read all the same
        SetSearchDir(eSearchLocal, path);
    }
}

void LcUResource::SetInheritAppName(const unsigned short *name)
{
    LcUWideStringBuffer folderName, path;
    FolderName(name, &folderName);
    // Unlike SetAppName this makes no application folder: the inherited ones are sources to read
    // and copy from.
    if (FindCSIDLDir(eCSIDLAppData, folderName, &path))
        SetSearchDir(eSearchUserInherit, path);
    if (FindCSIDLDir(eCSIDLCommonAppData, folderName, &path))
        SetSearchDir(eSearchLocalInherit, path);
}

void LcUResource::SetAppDir(const unsigned short *dir)
{
    SetSearchDir(eSearchApp, dir);
}
void LcUResource::SetInstallDir(const unsigned short *dir)
{
    SetSearchDir(eSearchInstall, dir);
}
const unsigned short *LcUResource::GetAppDir()
{
    return GetDataSearchDir(eSearchApp);
}
const unsigned short *LcUResource::GetInstallDir()
{
    return GetDataSearchDir(eSearchInstall);
}

const unsigned short *LcUResource::GetDataSearchDir(int which)
{
    // Returns the slot's own text, which a later SetSearchDir for the same slot or Terminate makes
    // stale.
    if (!s_state || which < 0 || which >= eSearchCount)
        return nullptr;
    return s_state->m_dirs[which].GetString();
}

void LcUResource::CreateSubDirs(const unsigned short *sub, unsigned mask)
{
    if (!s_state || LcUWideString::IsEmpty(sub))
        return;
    // Covers just the slots of the current application that files are copied into; mask has bit i
    // for slot i. The application, install and inherited folders are never given new subfolders
    // here.
    for (int i = eSearchUser; i <= eSearchLocal; ++i) {
        const unsigned short *dir = s_state->m_dirs[i].GetString();
        if (!(mask & (1u << i)) || LcUWideString::IsEmpty(dir))
            continue;
        LcUWideStringBuffer path;
        LcUSysFile::PushPathW(dir, sub, &path);
        if (!LcUSysFile::ExistsW(path))
            MakeDirs(path);
    }
}

void LcUResource::CopyInherited(int which, const unsigned short *sub, const unsigned short *name,
                                const unsigned short *found)
{
    if (!s_state || which < eSearchUserInherit || which > eSearchLocalInherit)
        return;
    // Subtracting eSearchUserInherit maps the two inherited slots to 0 and 1, the current
    // application's user and local folders. The slot numbers must keep this order.
    const unsigned short *current = s_state->m_dirs[which - eSearchUserInherit].GetString();
    if (LcUWideString::IsEmpty(current))
        return;
    LcUWideStringBuffer folder, target;
    LcUSysFile::PushPathW(current, sub, &folder);
    if (!LcUSysFile::ExistsW(folder))
        MakeDirs(folder);
    LcUSysFile::PushPathW(folder, name, &target);
    // A file already present in the current application's folder is left as it is.
    if (!LcUSysFile::ExistsW(target))
        LcUSysFile::CopyFileW(found, target, 1);
}

int LcUResource::FindDataFile(const unsigned short *sub, const unsigned short *name, LcUWideStringBuffer *out,
                              unsigned mask)
{
    if (!out)
        return 0;
    // out is cleared before sub and name are read, so neither may point into its text.
    out->SetString(nullptr);
    if (!s_state)
        return 0;
    // Even a search that finds nothing can leave new subfolders behind, in the folders mask
    // selects.
    CreateSubDirs(sub, mask);
    for (int i = 0; i < eSearchCount; ++i) {
        const unsigned short *dir = s_state->m_dirs[i].GetString();
        if (!(mask & (1u << i)) || LcUWideString::IsEmpty(dir))
            continue;
        // Writes each candidate straight into out, so after a return of 0 out may hold the last
        // path tried.
        Join3(dir, sub, name, out);
        if (!LcUSysFile::ExistsW(*out))
            continue;
        LcUError::Log("LcUResource::FindDataFile found %s\n", Utf8(*out).c_str());
        // Brings a file found in an inherited folder over to the current application, where later
        // searches meet it first. out still names the inherited file this time.
        CopyInherited(i, sub, name, *out);
        return 1;
    }
    return 0;
}

int LcUResource::FindDataFile(const unsigned short *sub, const char *name, LcUWideStringBuffer *out,
                              unsigned mask)
{
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(name);
    return FindDataFile(sub, wide.GetString(), out, mask);
}

int LcUResource::FindResourceDataFile(const unsigned short *sub, const unsigned short *base,
                                      const unsigned short *suffix, LcUWideStringBuffer *out, unsigned mask,
                                      const char *name1, const char *name2)
{
    if (!out)
        return 0;
    // FindDataFile clears out on each try, so base and suffix are copied in case they are out's
    // own text.
    LcUWideString baseCopy(base), suffixCopy(suffix);
    LcUStringBuffer primary, secondary;
    GetCurrentLocaleCodes(&primary, &secondary);
    LcUWideStringBuffer name;
    // The language is the outer loop and the folders the inner one: a German file in the install
    // folder beats a file without a code in the user's folder.
    for (const char *code : {name1, name2, primary.GetString(), secondary.GetString()}) {
        if (!code)
            continue;
        VariantName(baseCopy, code, suffixCopy, &name);
        if (FindDataFile(sub, name.GetString(), out, mask))
            return 1;
    }
    name.SetString(baseCopy);
    name.Append(suffixCopy);
    if (FindDataFile(sub, name.GetString(), out, mask))
        return 1;
    for (const char *code : {"enu", "eng"}) {
        VariantName(baseCopy, code, suffixCopy, &name);
        if (FindDataFile(sub, name.GetString(), out, mask))
            return 1;
    }
    // There is no last resort to any other language here, unlike in FindResourceFile.
    return 0;
}

LcUResourceSectionHandle *LcUResource::OpenSection(const unsigned short *sub, unsigned mask)
{
    if (!s_state)
        return nullptr;
    CreateSubDirs(sub, mask);
    // The caller owns the handle and gives it back through CloseSection. It has been advanced once
    // before it is returned.
    LcUResourceSectionHandle *handle = new LcUResourceSectionHandle(sub, mask);
    handle->Advance();
    return handle;
}

LcUResourceSectionHandle *LcUResource::OpenSection(const char *sub, unsigned mask)
{
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(sub);
    return OpenSection(wide.GetString(), mask);
}

void LcUResource::CloseSection(LcUResourceSectionHandle *handle)
{
    // A null handle is accepted, since deleting null does nothing.
    delete handle;
}
