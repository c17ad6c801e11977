// Message catalogues: tables over catalogue files, their loader, lookups by
// number, the built-in texts, message-reference names and the predefined
// names.
//
// An entry is one 64-bit word (0: no message): bits 0-3 the continuation
// lines, 4-7 the file, bit 8 no-newline, bit 9 present, bits 16-63 the
// byte offset of the first line, so catalogues of any size keep their
// offsets whole.
#include "sn_msgs.h"

#include "limemman.h"
#include "sn_class.h"
#include "sn_confg.h"
#include "sn_notfy.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_vars.h"

#include <dlfcn.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace
{

// This code and the next, like the 0x20000002 that ReadFile returns for a file not found, have the
// bit of value 2 set. Callers test a status with `& 2`, and OR-ing several statuses together keeps
// that bit.
constexpr LtStatus kBadArgument = 0x20000012;
// Adds the bit of value 4 to the failure bit, so a test for it must compare both bits: `(status &
// kNoMemory) == kNoMemory` is false for kBadArgument, which shares just the 2.
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kTableFreeList = 0x170005;
constexpr LtNat32 kReaderOwner = 0x170005;
// Tied to the entry format: an entry keeps its file index in four bits, so a larger limit would
// spill into the no-newline bit.
constexpr int kMaxFiles = 16;
// The text of one lookup: at most 1023 characters, all lines together.
constexpr size_t kTextSize = 1024;
constexpr const char kEnglishFolder[] = "english_us";

// The present bit keeps a message at offset 0 of file 0, with no continuation lines, distinct from
// the zero word that stands for no message.
constexpr uint64_t kEntryPresent = 0x200, kEntryNoNewline = 0x100;

struct Language
{
    const char *prefix; // language, or language_TERRITORY, of a locale name
    const char *code;
    const char *folder;
};

// Locale names to three-letter codes to catalogue folders; the first entry
// whose prefix matches wins, so territories come before their language.
const Language kLanguages[] = {
    {"en_GB", "eng", "english_uk"}, {"en_US", "enu", "english_us"}, {"en", "enu", "english_us"},
    {"de", "deu", "german"},        {"fr", "fra", "french"},        {"es", "esp", "spanish"},
    {"it", "ita", "italian"},       {"ja", "jpn", "japanese"},      {"nl", "nld", "dutch"},
};

const struct
{
    LtNat32 number;
    const char *text;
} kFallbackTexts[] = {
    {0, "Warning: Unknown message id: %d\n"},
    {1, "Open messages file"},
    {2, "Debug: %s\n"},
    {3, "%s\n"},
    {4, "Warning: %s\n"},
    {5, "Error: %s\n"},
    {9, "\"%s:%d\": Assertion failed: %s\n"},
    {16, "KIVO(status[0x%x], module[%u], code[%u]):\n   %s\n"},
    {55, "Message file syntax error at \"%s:%u\":\n   \"%s\"\n"},
    {56, "Failed to load message file \"%s\"\n"},
};

// Null for a number that has no built-in text, which callers must expect, as the numbers have gaps
// (6 to 8, for example).
const char *FallbackText(LtNat32 number)
{
    for (const auto &f : kFallbackTexts)
        if (f.number == number)
            return f.text;
    return nullptr;
}

// One predefined name in the session's encoding with its translated form. The meaning of `number`
// depends on the row: in a row without a literal it is an entity class number; in a literal row
// below 25 it is the class whose row holds the translation, and from 25 on an offset to 0x3000 in
// the catalogue. `name` and `translation` are owned copies, released with the session's string
// operations in RlMessagesTerminate, and either may be null.
struct Predefined
{
    const char *literal;
    LtNat32 number;
    char *name;
    char *translation;
};

// Six literal rows followed by 25 rows for the classes 0 to 24; the row of class n is therefore at
// kLiteralCount + n.
constexpr int kPredefinedCount = 31;
constexpr int kLiteralCount = 6;

} // namespace

// A three-level directory from message number to entry, plus the open catalogue files the entries
// point into. No text is kept in memory: a lookup seeks in the file, so the streams must stay open
// as long as the entries are in use.
struct RlMessageTable
{
    int fileCount = 0;
    FILE *files[kMaxFiles] = {};
    // RlEncodingCurrent means here that no format line has settled the encoding yet; Load turns it
    // into UTF-8 once the files are read.
    int encoding = RlEncodingCurrent;
    std::string name;
    std::string path;
    LtNat32 flags = 0;
    // How many bits of a message number select the entry, the block and the top slot. They fix the
    // sizes of the allocated arrays, so they must not change once the directory exists.
    int leafBits = 9, middleBits = 4, topBits = 0;
    // The highest number the three bit counts can address; Slot and the loader turn away anything
    // above it.
    uint64_t largest = 0;
    uint64_t ***top = nullptr;
    RlMessageTable *next = nullptr;
    // The English table whose texts this table's are checked against;
    // none when this one was read from the English folder (trusted).
    RlMessageTable *reference = nullptr;
    // Set for texts from the English folder, which CheckedText hands out without comparing their
    // conversions.
    bool trusted = false;
};

namespace
{

struct MessagesModule
{
    RlFreeList *records = nullptr;
    // Held while TextIn seeks and reads in a shared stream and while HandOut converts and copies.
    // It is not recursive, so neither may be called with it held.
    std::mutex lock;
    // Start of the list of linked tables. Default lookups read this table, and Link keeps the
    // first linked one in this place.
    RlMessageTable *head = nullptr;
    // English companions of tables read in another language.
    std::vector<RlMessageTable *> references;
    RlMessageTable *defaultTable = nullptr;
    Predefined predefined[kPredefinedCount] = {};
    bool started = false;
    // Opened by the first conversion that needs it; -1 is the value iconv_open returns on failure
    // and also marks it as not yet opened.
    iconv_t sbcs = reinterpret_cast<iconv_t>(-1);
    std::mutex sbcsLock;
    // The loader: directories under which files 0 to 15 of the table being
    // read were opened, and the directory of the file being read.
    std::string fileDirectories[kMaxFiles];
    bool fileHasDirectory[kMaxFiles] = {};
    std::string currentDirectory;
    bool hasCurrentDirectory = false;
    // What a load reports without failing the table: syntax errors and
    // included or loaded files that could not be read (the file limit
    // among them); the table keeps every message it could read.
    LtStatus softStatus = 0;
};

MessagesModule *g_msgs = nullptr;

// Holds the text of a lookup made without a buffer. The returned pointer is good until the same
// thread's next such lookup.
thread_local std::string t_result;
// Backs the table selector that RlNameToMessageId returns, until the same thread parses another
// name with a table in it.
thread_local std::string t_tableName;

// Refuses null, the empty name, both kinds of slash and any "..", so that a table name joined to a
// folder stays inside that folder.
bool BareName(const char *name)
{
    return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

uint64_t LeafSize(const RlMessageTable *t)
{
    return uint64_t(1) << t->leafBits;
}

// Frees the blocks of the two lower levels, and the top array too when `all` is set. Without `all`
// the top array stays, with its slots nulled, so that a reload can fill it again.
void FreeDirectory(RlMessageTable *t, bool all)
{
    if (!t->top)
        return;
    const uint64_t tops = uint64_t(1) << t->topBits, middles = uint64_t(1) << t->middleBits;
    for (uint64_t i = 0; i < tops; ++i) {
        if (!t->top[i])
            continue;
        for (uint64_t j = 0; j < middles; ++j)
            LiDeallocate(t->top[i][j]);
        LiDeallocate(t->top[i]);
        t->top[i] = nullptr;
    }
    if (all) {
        LiDeallocate(t->top);
        t->top = nullptr;
    }
}

// The entry of an id, made (with its blocks) when `create` is set; none
// when the table has no directory, the id is beyond the largest or memory
// runs out.
uint64_t *Slot(RlMessageTable *t, uint64_t id, bool create)
{
    // An id past the largest would index outside the arrays, so it is refused before any index is
    // computed.
    if (!t->top || id > t->largest)
        return nullptr;
    // With the default 9, 4 and 0 bits, id 4660 gives top index 0, middle index 9 (9 * 512 = 4608)
    // and leaf index 52.
    const uint64_t topIndex = t->topBits ? id >> (t->leafBits + t->middleBits) : 0;
    const uint64_t middleIndex = (id & ((uint64_t(1) << (t->leafBits + t->middleBits)) - 1)) >> t->leafBits;
    const uint64_t leafIndex = id & (LeafSize(t) - 1);
    // A reference into the directory, so that a block allocated below is stored in its slot by the
    // same assignment.
    uint64_t **&middle = t->top[topIndex];
    if (!middle) {
        if (!create)
            return nullptr;
        const size_t bytes = sizeof(uint64_t *) << t->middleBits;
        middle = static_cast<uint64_t **>(LiAllocate(bytes));
        if (!middle)
            return nullptr;
        // Zeroing makes every slot read as "no block yet"; the test on `leaf` below depends on it.
        std::memset(middle, 0, bytes);
    }
    uint64_t *&leaf = middle[middleIndex];
    if (!leaf) {
        if (!create)
            return nullptr;
        const size_t bytes = sizeof(uint64_t) << t->leafBits;
        leaf = static_cast<uint64_t *>(LiAllocate(bytes));
        if (!leaf)
            return nullptr;
        // A zero word is an entry without a message, so a new block starts with none of its
        // numbers present.
        std::memset(leaf, 0, bytes);
    }
    return &leaf[leafIndex];
}

// Makes an empty, unlinked table; a negative bit count asks for the default of that level. Returns
// null when the module is not initialised, the bits add up to more than 32, the name is not a bare
// one or no record is to be had. The caller links it or puts it among the references, as
// RlMessagesTerminate finds tables nowhere else.
RlMessageTable *NewTable(int leafBits, int middleBits, int topBits, const char *name, LtNat32 flags)
{
    if (!g_msgs)
        return nullptr;
    if (leafBits < 0)
        leafBits = 9;
    if (middleBits < 0)
        middleBits = 4;
    if (topBits < 0)
        topBits = 0;
    if (leafBits + middleBits + topBits > 32 || (name && !BareName(name)))
        return nullptr;
    void *record = LiFreeListAllocate(g_msgs->records);
    if (!record)
        return nullptr;
    // The record is raw memory from the free list, so the object is constructed in place, and
    // DestroyTable has to run the destructor itself.
    auto *t = new (record) RlMessageTable;
    t->name = name ? name : "messages";
    // Just the two search flags are taken from the caller; the loaded and failed flags belong to
    // Load.
    t->flags = flags & (kRlMessagesGivenDirectoryFirst | kRlMessagesTryBothWays);
    t->leafBits = leafBits;
    t->middleBits = middleBits;
    t->topBits = topBits;
    const int bits = leafBits + middleBits + topBits;
    // The default 9 + 4 + 0 bits give 13, so the largest number is 8191; a full 32 bits give
    // 0xFFFFFFFF.
    t->largest = bits >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << bits) - 1;
    return t;
}

// Closes the streams, frees the directory and returns the record to the free list. It does not
// unlink the table, so the caller must first take it off the list or be tearing the whole list
// down.
void DestroyTable(RlMessageTable *t)
{
    for (int i = 0; i < t->fileCount; ++i)
        if (t->files[i])
            std::fclose(t->files[i]);
    FreeDirectory(t, true);
    t->~RlMessageTable();
    LiFreeListDeallocate(g_msgs->records, t);
}

// The conversion letters of a format with their length modifiers.
std::string Conversions(const std::string &format)
{
    return RlFormatConversions(format.c_str());
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One line's text after its number, with the escapes turned into their
// characters, appended to out (at most kTextSize - 1 bytes in all).
void AppendLine(const char *raw, bool noNewline, std::string *out)
{
    // The line end is taken off first, with a carriage return before it, and put back at the end
    // as a single newline; a last line that ends without one gets none.
    size_t n = std::strlen(raw);
    bool lineEnd = false;
    if (n && raw[n - 1] == '\n') {
        lineEnd = true;
        --n;
        if (n && raw[n - 1] == '\r')
            --n;
    }
    // The line is read from its start, so the blanks, the number and the blanks after it are
    // skipped here: "  12 Hello" leaves "Hello". Blanks at the end of the text are kept.
    const char *p = raw, *end = raw + n;
    while (p < end && IsBlank(*p))
        ++p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    while (p < end && IsBlank(*p))
        ++p;
    bool cut = noNewline;
    // Characters past the limit are dropped without an error, which cuts the message rather than
    // failing the lookup.
    auto put = [out](char c) {
        if (out->size() < kTextSize - 1)
            out->push_back(c);
    };
    for (; p < end; ++p) {
        // A backslash that is the last character of the line has nothing to escape and is kept as
        // it is.
        if (*p != '\\' || p + 1 >= end) {
            put(*p);
            continue;
        }
        switch (*++p) {
        case 'b':
            put('\b');
            break;
        case 'f':
            put('\f');
            break;
        case 'n':
            put('\n');
            break;
        case 'r':
            put('\r');
            break;
        case 't':
            put('\t');
            break;
        case 'v':
            put('\v');
            break;
        // Suppresses the newline at the end of this line; any characters after the escape are
        // still appended.
        case 'c':
            cut = true;
            break;
        // Any other escaped character stands for itself, so a doubled backslash yields one and an
        // escaped quote yields the quote.
        default:
            put(*p);
            break;
        }
    }
    if (lineEnd && !cut)
        put('\n');
}

// Blank lines and comment lines are not lines of a message, as the loader
// did not see them either.
bool Significant(const char *raw)
{
    // Carriage returns are skipped too, so that an empty line in a file with CR LF line ends
    // counts as blank.
    while (IsBlank(*raw) || *raw == '\r')
        ++raw;
    return *raw && *raw != '\n' && *raw != '#';
}

std::string ToUtf8(int encoding, const std::string &text, bool *ok);

// The UTF-8 text of a message of one table; false when it has none.
bool TextIn(RlMessageTable *t, LtNat32 number, std::string *utf8)
{
    // The table must be loaded and not marked failed; a failed load may have left entries behind,
    // and they are not used.
    if (!t || (t->flags & (kRlMessagesLoaded | kRlMessagesFailed)) != kRlMessagesLoaded)
        return false;
    // The stream position is shared by all lookups in the table, so the seek and the reads after
    // it must not be interleaved with another thread's.
    std::lock_guard<std::mutex> hold(g_msgs->lock);
    // Called without `create`, so a lookup allocates no blocks for numbers the catalogue lacks.
    const uint64_t *slot = Slot(t, number, false);
    if (!slot || !(*slot & kEntryPresent))
        return false;
    // Example: 0x01F00211 is a present entry (0x200) in file 1 (0x10) with one continuation line
    // (0x1), whose first line starts at byte 0x1F0.
    const uint64_t entry = *slot;
    const int file = static_cast<int>((entry >> 4) & 0xF);
    FILE *f = file < t->fileCount ? t->files[file] : nullptr;
    const uint64_t offset = entry >> 16;
    if (!f || offset > static_cast<uint64_t>(INT64_MAX) ||
        fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    std::string text;
    char raw[kTextSize];
    // The low four bits count the lines after the first, so the total is one more, from 1 to 16.
    const int lines = static_cast<int>(entry & 0xF) + 1;
    for (int read = 0; read < lines && text.size() < kTextSize - 1;) {
        if (!std::fgets(raw, sizeof raw, f))
            break;
        // Skipped without counting, so a comment or blank line between two lines of a message does
        // not take the place of one of them.
        if (!Significant(raw))
            continue;
        AppendLine(raw, entry & kEntryNoNewline, &text);
        ++read;
    }
    // Leaves no end-of-file or error mark of this read on the stream, which stays open for later
    // lookups.
    std::clearerr(f);
    // The conversion takes the converter's own lock while the module lock is held. Code holding
    // sbcsLock must therefore not take the module lock, or two threads could block each other.
    bool ok = true;
    *utf8 = ToUtf8(t->encoding, text, &ok);
    return ok;
}

// Text of a single-byte table as UTF-8 through iconv (WINDOWS-1252),
// under a lock of its own: lookups and the loader share one converter.
std::string ToUtf8(int encoding, const std::string &text, bool *ok)
{
    // Text in any other encoding is passed through unchanged; just the single-byte one goes
    // through the converter.
    if (encoding != RlEncodingNarrow)
        return text;
    MessagesModule *m = g_msgs;
    std::lock_guard<std::mutex> hold(m->sbcsLock);
    if (m->sbcs == reinterpret_cast<iconv_t>(-1))
        m->sbcs = iconv_open("UTF-8", "WINDOWS-1252");
    if (m->sbcs == reinterpret_cast<iconv_t>(-1)) {
        *ok = false;
        return {};
    }
    // Puts the converter back into its initial state, so that nothing of an earlier, perhaps
    // failed, conversion carries over into this one.
    iconv(m->sbcs, nullptr, nullptr, nullptr, nullptr);
    // Room for the worst case: a Windows-1252 character takes at most three bytes in UTF-8, as the
    // euro sign (0x80) does with E2 82 AC.
    std::string out(text.size() * 3 + 1, '\0');
    char *in = const_cast<char *>(text.data());
    size_t inLeft = text.size(), outLeft = out.size();
    char *to = out.data();
    // One byte that cannot be converted fails the whole text; no partial result is returned.
    if (iconv(m->sbcs, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) {
        *ok = false;
        return {};
    }
    // Trims the buffer to what was written: outLeft is the part the converter did not use.
    out.resize(out.size() - outLeft);
    return out;
}

// The text of a table after the check against the English text: the
// table's own when it is trusted or its conversions match, else the
// English text, else none.
bool CheckedText(RlMessageTable *t, LtNat32 number, std::string *utf8)
{
    if (!TextIn(t, number, utf8))
        return false;
    if (t->trusted)
        return true;
    std::string english;
    // The companion table's text comes first; the built-in text stands in when there is no
    // companion, its load failed or it lacks the number.
    bool haveEnglish = t->reference && TextIn(t->reference, number, &english);
    if (!haveEnglish)
        if (const char *builtIn = FallbackText(number)) {
            english = builtIn;
            haveEnglish = true;
        }
    // A text whose conversions differ could not be formatted with the arguments meant for the
    // English one. If the English has "%s" and the translation "%d", the English is handed out.
    // Without an English text the message passes only if it has no conversions at all.
    if (Conversions(*utf8) == (haveEnglish ? Conversions(english) : std::string()))
        return true;
    if (!haveEnglish)
        return false;
    *utf8 = english;
    return true;
}

// Hands a UTF-8 text out in the session's encoding: into out (cut to
// size) or the calling thread's own string.
const char *HandOut(const std::string &utf8, char *out, size_t size)
{
    // Held until the converted text has been copied into the caller's buffer or the thread's
    // string.
    std::lock_guard<std::mutex> hold(g_msgs->lock);
    const char *converted = RlSessionStringConvert(utf8.c_str(), RlEncodingUtf8, RlEncodingCurrent);
    if (!converted)
        return nullptr;
    size_t bytes = 0;
    RlSessionStringOps()->length(converted, &bytes);
    // Wide text ends in a 16-bit zero, any other in one zero byte.
    const size_t unit = RlSessionGetTextEncoding() == RlEncodingWide ? 2 : 1;
    if (out) {
        // A buffer that cannot hold even the terminator is refused and left untouched.
        if (size < unit)
            return nullptr;
        // Cuts to whole units and leaves room for the terminator. With wide text of 20 bytes and a
        // size of 9, (9 - 2) / 2 * 2 gives 6 bytes, and the two zero bytes after them make 8.
        size_t n = bytes < size - unit ? bytes : (size - unit) / unit * unit;
        std::memcpy(out, converted, n);
        std::memset(out + n, 0, unit);
        return out;
    }
    t_result.assign(converted, bytes);
    // Written explicitly because the zero byte that c_str() guarantees is too short to end wide
    // text.
    t_result.append(unit, '\0');
    return t_result.c_str();
}

// ---- Loader ----------------------------------------------------------------

LtStatus ReadFile(RlMessageTable *t, const char *directory, const char *fileName, bool optional, bool quiet);

// An empty directory leaves the name alone, rather than turning it into a path from the root.
std::string Join(const std::string &directory, const std::string &name)
{
    return directory.empty() ? name : directory + "/" + name;
}

// The folders of the kit's own data after the session's search paths: the
// folder of the kit's library, where the build puts the data beside it,
// and the machine's data folder ($TK_MACHINE_DATA, by default
// /usr/local/share/tarnwick), where it is installed.
std::vector<std::string> KitDataFolders()
{
    std::vector<std::string> folders;
    Dl_info info{};
    // dladdr tells which loaded object holds the address of a function of this library; its path
    // gives the folder to search.
    if (dladdr(reinterpret_cast<void *>(&RlMessagesStart), &info) && info.dli_fname) {
        std::string library = info.dli_fname;
        const size_t slash = library.rfind('/');
        if (slash != std::string::npos)
            folders.push_back(library.substr(0, slash));
    }
    const char *machine = std::getenv("TK_MACHINE_DATA");
    // A relative value is ignored in favour of the default, so the folder does not depend on the
    // working directory.
    folders.push_back(machine && machine[0] == '/' ? machine : "/usr/local/share/tarnwick");
    return folders;
}

// A found file that is a catalogue: a regular file (a folder of the same
// name opens too, and reads nothing); anything else is closed.
FILE *Regular(FILE *file)
{
    // Takes over the stream: the caller gets the same one back or null, and in the second case it
    // is already closed. The check is made on the open stream, not on the path, so it concerns the
    // very file that will be read.
    struct stat st;
    if (file && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode))
        return file;
    if (file)
        std::fclose(file);
    return nullptr;
}

// A UTF-8 text in the session's current encoding, with its terminator
// (two zero bytes for wide text); empty when it cannot be converted. Names
// and paths are kept in UTF-8 here and handed to the session's file
// search and notifications only in the session's encoding, which a
// catalogue's "string-type" line may have changed.
std::string SessionText(const std::string &utf8)
{
    const char *converted = RlSessionStringConvert(utf8.c_str(), RlEncodingUtf8, RlEncodingCurrent);
    // Two zero bytes rather than an empty string, so that data() is a terminated text in wide
    // encoding too.
    if (!converted)
        return std::string(2, '\0');
    size_t bytes = 0;
    RlSessionStringOps()->length(converted, &bytes);
    std::string out(converted, bytes);
    out.append(2, '\0');
    return out;
}

// A session-encoded text back in UTF-8.
std::string Utf8Text(const char *session)
{
    const char *converted =
        session ? RlSessionStringConvert(session, RlEncodingCurrent, RlEncodingUtf8) : nullptr;
    return converted ? std::string(converted) : std::string();
}

// One search, through the session's search paths, then the kit's data
// folders, then (unless quiet) the application; the open file and its
// path, none when not found.
FILE *Search(const std::string &name, bool quiet, std::string *path)
{
    FILE *file = nullptr;
    const char *found = nullptr;
    // Kept in a variable for the whole function, as both session searches below are given a
    // pointer to its bytes.
    const std::string sessionName = SessionText(name);
    // A name found here that is not a regular file does not end the search; the kit's folders are
    // tried next.
    if (!(RlSessionFindFile(sessionName.data(), kRlFileList0 | kRlFileRead, nullptr, &file, &found) & 2))
        if ((file = Regular(file))) {
            *path = found ? Utf8Text(found) : name;
            return file;
        }
    // An absolute path is not looked for below the kit's folders.
    if (!name.empty() && name[0] != '/')
        for (const std::string &folder : KitDataFolders()) {
            const std::string candidate = folder + "/" + name;
            if (FILE *f = Regular(std::fopen(candidate.c_str(), "rb"))) {
                *path = candidate;
                return f;
            }
        }
    // The same session search once more, now with the flag that lets it ask the application. It
    // comes last, so nobody is asked about a file that the kit's folders hold.
    if (quiet || (RlSessionFindFile(sessionName.data(), kRlFileList0 | kRlFileRead | kRlFileAsk, nullptr,
                                    &file, &found) &
                  2))
        return nullptr;
    if (!(file = Regular(file)))
        return nullptr;
    *path = found ? Utf8Text(found) : name;
    return file;
}

// Reports the word with the file and line, and adds kBadArgument to `status`; reading goes on
// afterwards. A word that cannot be converted is reported as an empty text.
void SyntaxError(const RlMessageTable *t, const char *word, LtStatus *status)
{
    bool ok = true;
    const std::string utf8 = ToUtf8(t->encoding, word, &ok);
    // Both texts need names of their own, because the notification receives pointers to their
    // bytes.
    const std::string file = SessionText(t->path), shown = SessionText(ok ? utf8 : std::string());
    RlSessionNotify(3, 55,
                    {RlDataText(file.data()), RlDataNat32(static_cast<LtNat32>(RlConfigGetLineNumber())),
                     RlDataText(shown.data())});
    *status |= kBadArgument;
}

// Gives the number added to those on the following lines: after "context shader" a line numbered
// 12 defines message 4012. A word that is not in the list is read as a decimal number, and gives 0
// if it does not start with one.
LtNat32 ContextBase(const char *word)
{
    static const struct
    {
        const char *word;
        LtNat32 base;
    } kContexts[] = {
        {"default", 0}, {"shader", 4000}, {"framework", 8000}, {"names", 0x3000}, {"user", 0x5000}};
    for (const auto &c : kContexts)
        if (std::strcmp(word, c.word) == 0)
            return c.base;
    return static_cast<LtNat32>(std::strtoul(word, nullptr, 10));
}

// Reads the rest of the current line's words.
void DrainLine()
{
    // The reader returns null at the end of a line. That null is used up here, so ReadLines has to
    // set lastNull itself after each call.
    while (RlConfigReadToken()) {
    }
}

// Reads the lines of the configuration reader's current file into the
// table (file index `file`).
LtStatus ReadLines(RlMessageTable *t, int file, bool quiet)
{
    // A line that starts with a digit defines or continues a message; any other first word is a
    // directive. Syntax errors and trouble in nested files go to softStatus, so the returned
    // status reports only running out of memory.
    LtStatus status = 0;
    // Local to this file: an included file starts again at 0, and a context set there does not
    // reach back to the including one.
    LtNat32 base = 0;
    bool noNewline = false, previousWasMessage = false, lastNull = false;
    uint64_t previous = 0;
    for (;;) {
        char *word = RlConfigReadToken();
        if (!word) {
            // One null ends a line; a second one in a row, with no word between, ends the file.
            if (lastNull)
                break;
            lastNull = true;
            continue;
        }
        lastNull = false;
        // Taken right after the line's first word, before further words are read. It is the byte
        // position TextIn seeks to later.
        const long offset = RlConfigGetLineOffset();
        if (*word >= '0' && *word <= '9') {
            const char *p = word;
            uint64_t value = 0;
            // Stays set once the value has passed 32 bits, so a digit string long enough to wrap
            // the 64-bit value is still recognised as too large.
            bool tooLarge = false;
            for (; *p >= '0' && *p <= '9'; ++p) {
                value = value * 10 + static_cast<uint64_t>(*p - '0');
                tooLarge = tooLarge || value > 0xFFFFFFFFull;
            }
            if (*p) {
                SyntaxError(t, word, &g_msgs->softStatus);
                previousWasMessage = false;
                DrainLine();
                lastNull = true;
                continue;
            }
            // Added in 64 bits, so a high number plus the base cannot wrap around to a low one;
            // the comparison with the largest then turns it away.
            const uint64_t number = value + base;
            // The same number on the next message line continues the message: the count in the low
            // four bits goes up. It stops at 15, as one more would carry into the file index, so
            // lines after the sixteenth are dropped.
            if (previousWasMessage && number == previous && !tooLarge) {
                if (uint64_t *slot = Slot(t, number, false); slot && (*slot & 0xF) < 0xF)
                    ++*slot;
            } else if (!tooLarge && number <= t->largest) {
                // If the number was defined before, but not on the message line just above, the
                // new entry replaces the old one. A later file thus overrides an earlier one.
                uint64_t *slot = Slot(t, number, true);
                if (!slot) {
                    status |= kNoMemory;
                    DrainLine();
                    break;
                }
                *slot = (static_cast<uint64_t>(offset < 0 ? 0 : offset) << 16) | kEntryPresent |
                        (noNewline ? kEntryNoNewline : 0) | (static_cast<uint64_t>(file) << 4);
            }
            // Also recorded for a number beyond the largest; its continuation lines then find no
            // slot and are ignored.
            previous = number;
            previousWasMessage = !tooLarge;
            DrainLine();
            lastNull = true;
            continue;
        }
        // Any directive ends the current message, even if the same number follows it.
        previousWasMessage = false;
        if (std::strcmp(word, "format") == 0) {
            if (const char *w = RlConfigReadToken()) {
                const int e = std::strcmp(w, "UTF-8") == 0  ? RlEncodingUtf8
                              : std::strcmp(w, "SBCS") == 0 ? RlEncodingNarrow
                                                            : RlEncodingCurrent;
                // The first format line with a known name decides for the whole table, nested
                // files included; later ones change nothing. An unknown name leaves the encoding
                // open for a later line.
                if (t->encoding == RlEncodingCurrent)
                    t->encoding = e;
            }
        } else if (std::strcmp(word, "include") == 0) {
            const char *w = RlConfigReadToken();
            bool optional = false;
            if (w && std::strcmp(w, "opt") == 0) {
                optional = true;
                w = RlConfigReadToken();
            }
            if (w) {
                bool ok = true;
                // File names are handled in UTF-8 from here on; an include whose name cannot be
                // converted is skipped.
                const std::string name = ToUtf8(t->encoding, w, &ok);
                if (ok)
                    g_msgs->softStatus |= ReadFile(t, nullptr, name.c_str(), optional, quiet);
            }
        } else if (std::strcmp(word, "newline") == 0) {
            noNewline = false;
        } else if (std::strcmp(word, "nonewline") == 0) {
            noNewline = true;
        } else if (std::strcmp(word, "load") == 0) {
            if (const char *w = RlConfigReadToken()) {
                const std::string directory = w;
                // Without a file name ReadFile uses the table's own, so this line reads the
                // catalogue of the same name from another directory.
                g_msgs->softStatus |= ReadFile(t, directory.c_str(), nullptr, false, quiet);
            }
        } else if (std::strcmp(word, "context") == 0 || std::strcmp(word, "offset") == 0) {
            if (const char *w = RlConfigReadToken())
                base = ContextBase(w);
        } else if (std::strcmp(word, "string-type") == 0) {
            // Changes the text encoding of the whole session, not just of this table; names and
            // paths are therefore converted anew each time they are handed to the session.
            if (const char *w = RlConfigReadToken())
                RlTextEncodingFromName(w);
        } else if (std::strcmp(word, "version") == 0) {
            // The number is parsed and dropped; it has no effect on how the file is read.
            if (const char *w = RlConfigReadToken())
                (void)std::strtoul(w, nullptr, 16);
        } else {
            SyntaxError(t, word, &g_msgs->softStatus);
        }
        DrainLine();
        lastNull = true;
        if ((status & kNoMemory) == kNoMemory)
            break;
    }
    return status;
}

LtStatus ReadFile(RlMessageTable *t, const char *directory, const char *fileName, bool optional, bool quiet)
{
    MessagesModule *m = g_msgs;
    // Counts the files of the table at all nesting levels. It also ends a chain of files that
    // include each other, since each level takes one more index.
    if (t->fileCount >= kMaxFiles)
        return kBadArgument;
    const std::string name = fileName ? fileName : t->name;
    const bool given = directory != nullptr;
    // A nested file named without a directory is looked for in the directory of the nearest
    // enclosing load that gave one.
    const std::string withDirectory = given                    ? std::string(directory)
                                      : m->hasCurrentDirectory ? m->currentDirectory
                                                               : std::string();
    const bool firstWith = t->flags & kRlMessagesGivenDirectoryFirst;
    // When a second way is still to be tried, the first one stays quiet, so the application is not
    // asked before both names have been searched for.
    const bool firstQuiet = quiet || optional || (t->flags & kRlMessagesTryBothWays);
    std::string path;
    const std::string firstName = firstWith ? Join(withDirectory, name) : name;
    FILE *file = Search(firstName, firstQuiet, &path);
    if (!file && (t->flags & kRlMessagesTryBothWays))
        file = Search(firstWith ? name : Join(withDirectory, name), quiet || optional, &path);
    if (!file) {
        // Even when nothing was found the path is set, so that the failure message can name the
        // file that was looked for.
        if (t->fileCount == 0)
            t->path = firstName;
        return optional ? 0 : 0x20000002;
    }
    if (t->fileCount == 0)
        t->path = path;
    // Fixed before reading, since nested files raise fileCount while this one is still being read
    // and its entries need their own index.
    const int index = t->fileCount;
    const std::string savedDirectory = m->currentDirectory;
    const bool savedHas = m->hasCurrentDirectory;
    if (given) {
        // Becomes the directory for the files nested in this one; the saved values are put back on
        // each way out below.
        m->currentDirectory = directory;
        m->hasCurrentDirectory = true;
        m->fileDirectories[index] = directory;
        m->fileHasDirectory[index] = true;
    } else {
        m->fileHasDirectory[index] = false;
    }
    if (RlConfigFilePush(file, kReaderOwner) != 0) {
        // The stream does not belong to the table yet, so it is closed here.
        std::fclose(file);
        m->currentDirectory = savedDirectory;
        m->hasCurrentDirectory = savedHas;
        return 0x20000002;
    }
    // From here on the table owns the stream, and lookups read from it after loading. The count
    // goes up before the lines are read, so that a nested file gets the next index.
    t->files[t->fileCount++] = file;
    // Must come before the first word is read, or the byte order mark would become part of it.
    RlConfigFileSkipBOM();
    LtStatus status = ReadLines(t, index, quiet);
    RlConfigFilePop(kReaderOwner);
    // Back in the enclosing file, whose directory is current again.
    m->currentDirectory = savedDirectory;
    m->hasCurrentDirectory = savedHas;
    return status;
}

// Loads a table; without `ask` no search asks the application for the
// file, without `notify` the load is not told (the English companions).
LtStatus Load(RlMessageTable *t, const char *directory, bool ask, bool notify)
{
    MessagesModule *m = g_msgs;
    if (!t || !m)
        return kBadArgument;
    // A table that is not in a good loaded state is emptied first. One that is loaded keeps its
    // entries and files, and this load adds to them, with new entries replacing those of the same
    // number.
    if ((t->flags & (kRlMessagesLoaded | kRlMessagesFailed)) != kRlMessagesLoaded) {
        t->flags &= ~(kRlMessagesLoaded | kRlMessagesFailed);
        if (!t->top) {
            const size_t bytes = sizeof(uint64_t **) << t->topBits;
            t->top = static_cast<uint64_t ***>(LiAllocate(bytes));
            if (!t->top)
                return kNoMemory;
            std::memset(t->top, 0, bytes);
        } else {
            // Frees the old blocks but keeps the top array, which is empty again afterwards.
            FreeDirectory(t, false);
        }
        // The entries that pointed into these streams are gone by now, so nothing reads from them
        // any more.
        for (int i = 0; i < t->fileCount; ++i)
            if (t->files[i])
                std::fclose(t->files[i]);
        t->fileCount = 0;
        t->encoding = RlEncodingCurrent;
        t->path.clear();
    }
    // Loader state is shared through the module, so what an earlier load left there is cleared
    // before reading.
    m->hasCurrentDirectory = false;
    m->currentDirectory.clear();
    m->softStatus = 0;
    const LtStatus status = ReadFile(t, directory, nullptr, false, !ask);
    const LtStatus soft = m->softStatus;
    const std::string path = t->path;
    if (status & 2) {
        // The loaded flag may still be set from an earlier load; the failed one overrules it in
        // TextIn and makes the next Load start afresh.
        t->flags |= kRlMessagesFailed;
        if (notify)
            RlSessionNotify(3, 56, {RlDataText(SessionText(path).data())});
    } else {
        t->flags |= kRlMessagesLoaded;
        // No format line was found, so the texts count as UTF-8. This also settles the encoding
        // for files added by a later load.
        if (t->encoding == RlEncodingCurrent)
            t->encoding = RlEncodingUtf8;
        if (notify)
            RlSessionNotify(0, 53, {RlDataText(SessionText(path).data())});
    }
    for (int i = 0; i < kMaxFiles; ++i) {
        m->fileDirectories[i].clear();
        m->fileHasDirectory[i] = false;
    }
    // Includes the soft errors, so the failure bit can be set although the table was loaded; the
    // table's flags tell the two cases apart.
    return status | soft;
}

void Link(RlMessageTable *t)
{
    MessagesModule *m = g_msgs;
    if (!m->head) {
        m->head = t;
        return;
    }
    // Inserted behind the head rather than before it, so that the first table linked remains the
    // one default lookups use.
    t->next = m->head->next;
    m->head->next = t;
}

// The catalogue folder of the user's language and whether it is English.
const char *MessageFolder()
{
    return RlMessagesFolderOfLanguage(RlMessagesUserLanguage());
}

// Loads a table from the user's language folder; a table of another
// language gets an English companion for the conversion check. Neither
// asks the application: the session manager's start and a lookup on any
// thread must not wait for a file dialog.
LtStatus LoadInLanguage(RlMessageTable *t)
{
    const char *folder = MessageFolder();
    t->trusted = std::strcmp(folder, kEnglishFolder) == 0;
    const LtStatus status = Load(t, folder, false, true);
    // The companion is made once; loading the table again keeps the one it has.
    if (!t->trusted && !t->reference) {
        // The same bit counts give the companion the same range of numbers as the table it is
        // compared with.
        if (RlMessageTable *english = NewTable(t->leafBits, t->middleBits, t->topBits, t->name.c_str(),
                                               kRlMessagesGivenDirectoryFirst)) {
            english->trusted = true;
            Load(english, kEnglishFolder, false, false);
            // Kept apart from the linked list, so that FindTable does not return a companion for
            // the name it shares with its table.
            g_msgs->references.push_back(english);
            // Set even if the companion could not be loaded: TextIn then finds nothing in it, and
            // CheckedText goes on to the built-in text.
            t->reference = english;
        }
    }
    return status;
}

RlMessageTable *FindTable(const char *name)
{
    for (RlMessageTable *t = g_msgs->head; t; t = t->next)
        if (t->name == name)
            return t;
    return nullptr;
}

char *Duplicate(const char *s)
{
    return s ? RlSessionStringOps()->duplicate(s) : nullptr;
}

// Null equals nothing, not even another null, so rows without a name or translation match no text.
bool Same(const char *a, const char *b)
{
    return a && b && RlSessionStringOps()->equal(a, b);
}

} // namespace

// A null or unknown code gives the English folder, so the result is never null.
const char *RlMessagesFolderOfLanguage(const char *code)
{
    for (const Language &l : kLanguages)
        if (code && std::strcmp(l.code, code) == 0)
            return l.folder;
    return kEnglishFolder;
}

const char *RlMessagesUserLanguage()
{
    // The first variable with a known language decides; one that is set but holds no known
    // language is passed over for the next. For example, LANGUAGE "pt:fr_CA" skips "pt" and gives
    // "fra".
    for (const char *variable : {"LANGUAGE", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (!value || !*value)
            continue;
        for (const char *entry = value; *entry;) {
            const size_t n = std::strcspn(entry, ":");
            const std::string locale(entry, n);
            for (const Language &l : kLanguages) {
                const size_t p = std::strlen(l.prefix);
                // The prefix must end where the locale does or at a separator: "de_AT.UTF-8"
                // matches "de", while a longer word that merely starts with "de" does not.
                if (locale.compare(0, p, l.prefix) == 0 &&
                    (locale.size() == p || locale[p] == '_' || locale[p] == '.' || locale[p] == '@'))
                    return l.code;
            }
            entry += n;
            if (*entry == ':')
                ++entry;
        }
    }
    return "enu";
}

LtStatus RlMessagesInitialise()
{
    if (g_msgs)
        return kBadArgument;
    auto *m = new (std::nothrow) MessagesModule;
    if (!m)
        return kNoMemory;
    m->records = LiFreeListCreate(kTableFreeList, sizeof(RlMessageTable));
    if (!m->records) {
        delete m;
        return kNoMemory;
    }
    static const char *const kLiterals[kLiteralCount] = {"Pre-defined",  "Materials", "Light Studios",
                                                         "render style", "Current",   "Pre-defined Archives"};
    // In the order of the literals above. The values below 25 are class numbers, so "Materials"
    // (3) takes its translation from the row of class 3; 1000, 990 and 991 lead to catalogue
    // messages of their own.
    static const LtNat32 kLiteralNumbers[kLiteralCount] = {1000, 3, 6, 17, 990, 991};
    for (int i = 0; i < kLiteralCount; ++i)
        m->predefined[i] = Predefined{kLiterals[i], kLiteralNumbers[i], nullptr, nullptr};
    for (int i = kLiteralCount; i < kPredefinedCount; ++i)
        m->predefined[i] = Predefined{nullptr, static_cast<LtNat32>(i - kLiteralCount), nullptr, nullptr};
    // Published last, after the steps that can fail, so a failed initialisation leaves the pointer
    // null and can be repeated.
    g_msgs = m;
    return 0;
}

LtStatus RlMessagesStart()
{
    MessagesModule *m = g_msgs;
    if (!m)
        return kBadArgument;
    if (m->started)
        return 0;
    // Set before the work is done, so a second call returns 0 even if the first one ran out of
    // memory partway.
    m->started = true;
    const char *name = g_snState ? g_snState->catalogueName.c_str() : "messages";
    // 9 + 11 + 12 bits cover every 32-bit number. Blocks are made on demand, so the wide range
    // costs little more than the top array of 4096 pointers.
    m->defaultTable = NewTable(9, 11, 12, BareName(name) ? name : "messages", kRlMessagesGivenDirectoryFirst);
    if (m->defaultTable) {
        Link(m->defaultTable);
        LoadInLanguage(m->defaultTable);
    }
    for (Predefined &p : m->predefined) {
        const char *source =
            p.literal ? RlSessionStringFromMultiByte(p.literal) : RlEntityClassGetName(p.number);
        if (!source)
            continue;
        // Copied because the module keeps the name until it terminates.
        p.name = Duplicate(source);
        if (!p.name)
            return kNoMemory;
        // Class 3 has message 0x3000 + 3100 + 3 = 15391, and the literal with 990 has 0x3000 + 990
        // = 13278. Literals below 25 get none, as RlPredefinedNameEqual sends them to the class
        // row.
        LtNat32 message = 0;
        if (!p.literal)
            message = 0x3000 + 3100 + p.number;
        else if (p.number >= 25)
            message = 0x3000 + p.number;
        // The text comes back in this thread's result string, which the next lookup overwrites,
        // hence the copy. A message that is not found leaves the translation null.
        if (message)
            if (const char *text = RlMessageLookup(kRlMessagesDefault, message, nullptr, 0))
                if (!(p.translation = Duplicate(text)))
                    return kNoMemory;
    }
    return 0;
}

LtStatus RlMessagesPurge()
{
    return g_msgs ? LiFreeListPurge(g_msgs->records) : 0;
}

// The order matters: DestroyTable returns records to the free list through g_msgs, so the tables
// go first, then the free list, and the pointer is cleared last.
LtStatus RlMessagesTerminate()
{
    MessagesModule *m = g_msgs;
    if (!m)
        return 0;
    for (RlMessageTable *t = m->head; t;) {
        // Read before the table is destroyed, as its link goes with it.
        RlMessageTable *next = t->next;
        DestroyTable(t);
        t = next;
    }
    for (RlMessageTable *t : m->references)
        DestroyTable(t);
    for (Predefined &p : m->predefined) {
        if (p.name)
            RlSessionStringOps()->free(p.name);
        if (p.translation)
            RlSessionStringOps()->free(p.translation);
    }
    if (m->sbcs != reinterpret_cast<iconv_t>(-1))
        iconv_close(m->sbcs);
    LiFreeListDestroy(m->records);
    delete m;
    g_msgs = nullptr;
    return 0;
}

RlMessageTable *RlMessageTableCreate(int leafBits, int middleBits, int topBits, const char *name,
                                     LtNat32 flags)
{
    RlMessageTable *t = NewTable(leafBits, middleBits, topBits, name, flags);
    if (t)
        Link(t);
    return t;
}

// Refuses the default table and any pointer that is not on the list. An English companion of the
// table stays until RlMessagesTerminate.
LtStatus RlMessageTableDestroy(RlMessageTable *table)
{
    MessagesModule *m = g_msgs;
    if (!m || !table || table == m->defaultTable)
        return kBadArgument;
    // Walks the links themselves rather than the tables, so that removing the head needs no case
    // of its own.
    RlMessageTable **link = &m->head;
    while (*link && *link != table)
        link = &(*link)->next;
    if (!*link)
        return kBadArgument;
    *link = table->next;
    DestroyTable(table);
    return 0;
}

LtStatus RlMessageTableLoad(RlMessageTable *table, const char *directory)
{
    // A table read from an English catalogue folder holds the kit's own
    // texts.
    if (table && directory) {
        // Just the last part of the path is compared, so the English folder is recognised wherever
        // it lies. Without a directory the mark stays as it was.
        const char *slash = std::strrchr(directory, '/');
        table->trusted = std::strcmp(slash ? slash + 1 : directory, kEnglishFolder) == 0;
    }
    return Load(table, directory, true, true);
}

LtNat32 RlMessageTableFlags(const RlMessageTable *table)
{
    return table ? table->flags : 0;
}

int RlMessageTableEncoding(const RlMessageTable *table)
{
    return table ? table->encoding : RlEncodingCurrent;
}

const char *RlMessageTablePath(const RlMessageTable *table)
{
    return table ? table->path.c_str() : nullptr;
}

RlMessageTable *RlMessagesDefaultTable()
{
    return g_msgs ? g_msgs->defaultTable : nullptr;
}

const char *RlMessageLookup(RlMessageSelector selector, LtNat32 number, char *out, size_t size)
{
    MessagesModule *m = g_msgs;
    const bool noTable = !m || !m->head;
    auto fallback = [&]() -> const char * {
        const char *text = FallbackText(number);
        // HandOut needs the module's lock, so without a module even a built-in text cannot be
        // handed out.
        return text && m ? HandOut(text, out, size) : nullptr;
    };
    // The assertion text is tried before the selector is looked at, so with no table it is
    // available even to a caller that selects none.
    if (noTable && number == 9)
        return fallback();
    if (selector == kRlMessagesNone)
        return nullptr;
    if (noTable)
        return fallback();
    std::string utf8;
    // The default selector means the head of the list, and a number missing there may still have a
    // built-in text. Named tables, below, have no such fallback for a missing number.
    if (selector == kRlMessagesDefault)
        return CheckedText(m->head, number, &utf8) ? HandOut(utf8, out, size) : fallback();
    // Table names arrive in message-reference names from stored documents:
    // only a bare name names a table, so no name leads the search to
    // another folder.
    if (!BareName(selector))
        return nullptr;
    RlMessageTable *t = FindTable(selector);
    // The table is linked before it is loaded, so one whose file was not found is met again by the
    // next lookup, which gives null without searching the disk again.
    if (!t) {
        t = RlMessageTableCreate(-1, -1, -1, selector, kRlMessagesTryBothWays);
        if (!t || (LoadInLanguage(t) & 2))
            return nullptr;
    }
    return CheckedText(t, number, &utf8) ? HandOut(utf8, out, size) : nullptr;
}

LtStatus RlTextEncodingFromName(const char *name)
{
    // No name means no change and is not an error; an unknown name, by contrast, is refused below.
    if (!name || !*name)
        return 0;
    static const struct
    {
        const char *name;
        int encoding;
    } kNames[] = {{"ascii", RlEncodingNarrow},
                  {"single-byte", RlEncodingNarrow},
                  {"unicode", RlEncodingWide},
                  {"wchar", RlEncodingWide},
                  {"multi-byte", RlEncodingMultiByte}};
    for (const auto &n : kNames)
        if (std::strcmp(name, n.name) == 0)
            return RlSessionSetTextEncoding(n.encoding);
    return kBadArgument;
}

// Writes a reference that RlNameToMessageId can read back: byte 1 and the number, with a "u"
// before the number for user messages, or an "f", the table name and another byte 1 for a named
// table.
LtStatus RlMessageIdToNameIn(RlMessageSelector selector, LtNat32 number, char *out, size_t size)
{
    if (selector == kRlMessagesNone || !out || size == 0)
        return kBadArgument;
    int n;
    if (selector == kRlMessagesDefault) {
        // User messages are written relative to 0x5000 (20480), so 20485 becomes "u5" after the
        // leading byte, while 4012 is written as it is.
        n = number >= 0x5000 ? std::snprintf(out, size, "\x01u%u", number - 0x5000)
                             : std::snprintf(out, size, "\x01%u", number);
    } else {
        if (!BareName(selector))
            return kBadArgument;
        // The literal is split because "f" is a hexadecimal digit and would otherwise be read as
        // part of the escape before it.
        n = std::snprintf(out, size,
                          "\x01"
                          "f%s\x01%u",
                          selector, number);
    }
    if (n < 0 || static_cast<size_t>(n) >= size) {
        // A reference that did not fit is wiped, so that a shortened number is not taken for
        // another message.
        out[0] = 0;
        return kBadArgument;
    }
    return 0;
}

LtStatus RlMessageIdToName(LtNat32 table, LtNat32 id, char *buffer)
{
    // The buffer must hold 16 bytes. The longest result needs 13: byte 1, the "u", ten digits and
    // the terminator.
    return RlMessageIdToNameIn(table == 0 ? kRlMessagesNone : kRlMessagesDefault, id, buffer, 16);
}

LtNat32 RlNameToMessageId(const char *name, RlMessageSelector *table, const char **rest)
{
    // Set before the first return, so that a text that is no reference leaves both outputs
    // defined.
    if (table)
        *table = kRlMessagesNone;
    if (rest)
        *rest = nullptr;
    if (!name || name[0] != '\x01')
        return 0;
    const char *p = name + 1;
    LtNat32 base = 0;
    RlMessageSelector which = kRlMessagesDefault;
    if (*p == 'u') {
        base = 0x5000;
        ++p;
    } else if (*p == 'f') {
        // The table name runs up to the next byte 1; without one the text is not taken as a
        // reference.
        const char *end = std::strchr(++p, '\x01');
        if (!end)
            return 0;
        t_tableName.assign(p, end);
        which = t_tableName.c_str();
        p = end + 1;
    }
    uint64_t number = 0;
    // Tested at each digit, so the value stays far from the 64-bit limit; a number beyond 32 bits
    // gives 0.
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((number = number * 10 + static_cast<uint64_t>(*p - '0')) > 0xFFFFFFFFull)
            return 0;
    // Text after the number is passed on only if there is some and the number is not 0.
    if (number != 0 && *p && rest)
        *rest = p;
    if (table)
        *table = which;
    // Example: byte 1 followed by "u5" gives 0x5000 + 5 = 20485 with the default selector.
    return static_cast<LtNat32>(base + number);
}

int RlPredefinedNameEqual(const char *a, const char *b)
{
    MessagesModule *m = g_msgs;
    if (!m || !m->started || !a || !b)
        return 0;
    for (int i = 0; i < kLiteralCount; ++i) {
        const Predefined &p = m->predefined[i];
        // Picks the side that is not the literal; that one is then compared with the translations,
        // so the order of the arguments does not matter.
        const char *other = Same(p.name, a) ? b : Same(p.name, b) ? a : nullptr;
        if (!other)
            continue;
        if (p.number < 25) {
            // "Materials" has number 3, so it equals the name of class 3 or its translation.
            const Predefined &c = m->predefined[kLiteralCount + p.number];
            return Same(c.name, other) || Same(c.translation, other);
        }
        return Same(p.translation, other);
    }
    for (int i = kLiteralCount; i < kPredefinedCount; ++i) {
        const Predefined &p = m->predefined[i];
        if (!p.name || !p.translation)
            continue;
        if (Same(p.name, a))
            return Same(p.translation, b);
        // The same comparison with the arguments exchanged. The first row whose name matches
        // either side decides the result.
        if (Same(p.name, b))
            return Same(p.translation, a);
    }
    return 0;
}

// Tells whether a text is one of the predefined names or one of their translations, whichever row
// it comes from.
int RlPredefinedNameKnown(const char *text)
{
    MessagesModule *m = g_msgs;
    if (!m || !m->started || !text)
        return 0;
    for (int i = 0; i < kPredefinedCount; ++i)
        if (Same(m->predefined[i].name, text) || Same(m->predefined[i].translation, text))
            return 1;
    return 0;
}

const char *RlSessionMessageLookup(LtNat32 table, LtNat32 id)
{
    MessagesModule *m = g_msgs;
    std::string utf8;
    // Any table number but 0 means the head table. Unlike RlMessageLookup, a number missing there
    // gives null, with no built-in text in its place.
    if (table == 0 || !m || !m->head || !CheckedText(m->head, id, &utf8))
        return nullptr;
    return HandOut(utf8, nullptr, 0);
}
