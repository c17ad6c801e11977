#pragma once
// LcUResource: everything that depends on the user's language or lives outside
// the program files.
//
// It decides the current three-letter language codes (from LANGUAGE,
// LC_MESSAGES or LANG through a table of known locales, English (United
// States) when none matches), keeps the process-wide table of user-interface
// texts read from ".name" text tables, picks the best language variant of a
// resource file, and finds data files in six ordered search folders: the
// user's and the machine's data folders, the program's folders, and the
// folders of an older product whose files are inherited.
//
// Nothing here is locked: the set-up calls and AddStrings run at start-up on
// one thread; look-ups may then run on any thread while nobody adds strings.

#include <cstdio>

#include "library/LcUSysDynamicLib.h"

class LcUResourceParser;
class LcUResourceSectionHandle;
class LcUStringBuffer;
class LcUWideStringBuffer;

class LcUResource
{
public:
    // The search folders, in search order; bit i of a search mask selects folder i.
    enum SearchDir
    {
        eSearchUser = 0,
        eSearchLocal = 1,
        eSearchApp = 2,
        eSearchInstall = 3,
        eSearchUserInherit = 4,
        eSearchLocalInherit = 5,
        eSearchCount = 6
    };
    static constexpr unsigned kSearchAll = 63;

    // Special folders known to FindCSIDLDir: the user's data folder
    // ($XDG_DATA_HOME, default ~/.local/share) for the roaming and the local
    // application data, and the machine's data folder (the parent of
    // $TK_MACHINE_DATA, default /usr/local/share) for the common one.
    enum CSIDL
    {
        eCSIDLAppData = 26,
        eCSIDLLocalAppData = 28,
        eCSIDLCommonAppData = 35
    };

    // Component "LcUResource"; starts LcUError, the strings and the dictionaries.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // The text tables.
    // Loads every ".name" table of dir in its best language variant; lang1 and
    // lang2 (either may be null) are tried before the current codes.
    static void AddStrings(const unsigned short *dir, const char *lang1, const char *lang2);
    // Reads definitions from an open text file; with a terminator it stops at
    // the line equal to it. 1 on success; 0 on a syntax error, the parser's line
    // number then naming the failing line.
    static int AddStrings(FILE *file, const char *terminator, LcUResourceParser *parser);
    // Stores a copy of text under key, freeing the text it replaces.
    static void AddString(const char *key, const unsigned short *text);
    static int HasString(const char *key);
    // Forgets the text of key; nothing when there is none.
    static void RemoveString(const char *key);
    // 1 and out = the text when key is present; 0 and out = key itself when absent.
    static int FindString(const char *key, LcUWideStringBuffer *out);
    // The stored text, or fallback when key is absent.
    static const unsigned short *FindString(const char *key, const unsigned short *fallback);
    // The stored text, or null.
    static const unsigned short *FindString(const char *key);

    // Languages.
    static void GetCurrentLocaleCodes(LcUStringBuffer *primary, LcUStringBuffer *secondary);
    // Takes a code of exactly three characters (stored lower-case); anything
    // else is ignored. With force the code is the primary code even when no
    // known locale has it.
    static void OverridePrimaryLang(const char *code, int force);
    // Logs the code page and gives the name of the C run-time locale in force.
    // The process locale itself is the application's to set.
    static const char *SetupLocale();
    // The locale identifier whose code equals code without regard to case; 0 when none.
    static unsigned LCIDFromLocaleCode(const char *code);
    // out = the three-letter code of lcid; 0 when there is none.
    static int LocaleCodeFromLCID(unsigned lcid, LcUStringBuffer *out);

    // Language variants of files. base is a path without suffix; 1 when found,
    // else 0 with out holding the last candidate tried.
    static int FindResourceFile(const unsigned short *base, const unsigned short *suffix,
                                LcUWideStringBuffer *out, const char *name1 = nullptr,
                                const char *name2 = nullptr);
    // Loads the best language variant of the resource library dir/lib<name>.so.
    static LcUSysDynamicLibHandle LoadResDLL(const unsigned short *name, const unsigned short *dir);

    // Search folders.
    static void SetAppName(const unsigned short *name);
    static void SetInheritAppName(const unsigned short *name);
    static void SetAppDir(const unsigned short *dir);
    static void SetInstallDir(const unsigned short *dir);
    static const unsigned short *GetAppDir();
    static const unsigned short *GetInstallDir();
    // The folder which (a SearchDir), or null when it is not set.
    static const unsigned short *GetDataSearchDir(int which);
    // out = the special folder csidl (made when missing) joined with sub; 1 on success.
    static int FindCSIDLDir(int csidl, const unsigned short *sub, LcUWideStringBuffer *out);

    // Data files across the search folders selected by mask; 1 when found.
    static int FindDataFile(const unsigned short *sub, const char *name, LcUWideStringBuffer *out,
                            unsigned mask = kSearchAll);
    static int FindDataFile(const unsigned short *sub, const unsigned short *name, LcUWideStringBuffer *out,
                            unsigned mask = kSearchAll);
    static int FindResourceDataFile(const unsigned short *sub, const unsigned short *base,
                                    const unsigned short *suffix, LcUWideStringBuffer *out,
                                    unsigned mask = kSearchAll, const char *name1 = nullptr,
                                    const char *name2 = nullptr);
    // Lists the files of sub across the selected search folders; a name found in
    // an earlier folder hides the same name in later ones.
    static LcUResourceSectionHandle *OpenSection(const unsigned short *sub, unsigned mask = kSearchAll);
    static LcUResourceSectionHandle *OpenSection(const char *sub, unsigned mask = kSearchAll);
    static void CloseSection(LcUResourceSectionHandle *handle);

private:
    friend class LcUResourceSectionHandle;
    LcUResource() = delete;

    static void SetSearchDir(int which, const unsigned short *dir);
    // Copies a file found in an inherit folder into the current folder's sub.
    static void CopyInherited(int which, const unsigned short *sub, const unsigned short *name,
                              const unsigned short *found);
    static void CreateSubDirs(const unsigned short *sub, unsigned mask);
};
