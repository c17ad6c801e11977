// The configuration reader: a stack of file records over the base record
// of standard input, each with a line buffer of 1024 bytes. Lines longer
// than 1023 bytes arrive in parts, each counted as a line.
#include "sn_confg.h"

#include "limemman.h"

#include <cstring>

namespace
{

// Holds one file's reading state, so an enclosing file resumes at its own line and token once the
// file above it is popped.
struct FileRecord
{
    FILE *file = nullptr;
    char *line = nullptr;
    char *tokenStart = nullptr;
    // Next unread character in the line buffer; null when the line is used up or none has been
    // read.
    char *position = nullptr;
    long lineOffset = 0;
    long lineNumber = 0;
};

// `current` points at `base` or at the top entry of `records`; while the reader is initialised it
// is never null.
struct ReaderState
{
    FileRecord *current = nullptr;
    FileRecord base;
    int depth = 0;
    FileRecord records[kRlConfigDepth];
    LtNat32 owner = 0;
    bool initialised = false;
};

ReaderState g_reader;

// Newline is left out on purpose: the callers test for it separately as the end of the line.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The closing mark for an opening one, or 0 when the character opens nothing, which the tokeniser
// takes as a plain token.
char Closing(char c)
{
    switch (c) {
    case '"':
        return '"';
    case '[':
        return ']';
    case '(':
        return ')';
    case '{':
        return '}';
    default:
        return 0;
    }
}

} // namespace

LtStatus RlConfigInitialise()
{
    ReaderState &r = g_reader;
    if (r.initialised)
        return 0x20000012;
    r.base = FileRecord{};
    r.base.file = stdin;
    r.base.line = static_cast<char *>(LiAllocate(kRlConfigLineBuffer));
    if (!r.base.line)
        return 0x20000006;
    for (FileRecord &record : r.records)
        record = FileRecord{};
    r.current = &r.base;
    r.depth = 0;
    r.owner = 0;
    r.initialised = true;
    return 0;
}

LtStatus RlConfigTerminate()
{
    ReaderState &r = g_reader;
    if (!r.initialised)
        return 0x20000012;
    LiDeallocate(r.base.line);
    for (int i = 0; i < r.depth; ++i)
        LiDeallocate(r.records[i].line);
    r = ReaderState{};
    return 0;
}

// With no files pushed, any owner may push and becomes the owner until the last pop. The buffer is
// allocated before the depth changes, so a failed push leaves the stack as it was.
LtStatus RlConfigFilePush(FILE *file, LtNat32 owner)
{
    ReaderState &r = g_reader;
    if (!r.initialised || !file || r.depth >= kRlConfigDepth || (r.depth > 0 && r.owner != owner))
        return 2;
    char *line = static_cast<char *>(LiAllocate(kRlConfigLineBuffer));
    if (!line)
        return 2;
    FileRecord &record = r.records[r.depth++];
    record = FileRecord{};
    record.file = file;
    record.line = line;
    r.owner = owner;
    r.current = &record;
    return 0;
}

FILE *RlConfigFilePop(LtNat32 owner)
{
    ReaderState &r = g_reader;
    if (!r.initialised || r.depth == 0 || r.owner != owner)
        return nullptr;
    FileRecord &top = r.records[--r.depth];
    LiDeallocate(top.line);
    top = FileRecord{};
    // Back on standard input the answer is null, although reading can go on from there.
    if (r.depth == 0) {
        r.current = &r.base;
        r.owner = 0;
        return nullptr;
    }
    r.current = &r.records[r.depth - 1];
    return r.current->file;
}

int RlConfigFileSkipBOM()
{
    ReaderState &r = g_reader;
    if (!r.initialised || !r.current->file)
        return 0;
    FILE *f = r.current->file;
    // A mark counts only at the very start, so a file already read from is left where it stands.
    if (std::ftell(f) != 0)
        return 0;
    unsigned char mark[3] = {};
    size_t got = std::fread(mark, 1, 3, f);
    if (got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        return 1;
    // A file shorter than three bytes has hit its end here; the state is cleared and the bytes
    // read are given back.
    std::clearerr(f);
    std::fseek(f, 0, SEEK_SET);
    return 0;
}

char *RlConfigReadLine()
{
    ReaderState &r = g_reader;
    if (!r.initialised)
        return nullptr;
    FileRecord &c = *r.current;
    c.tokenStart = nullptr;
    for (;;) {
        c.lineOffset = std::ftell(c.file);
        if (!std::fgets(c.line, static_cast<int>(kRlConfigLineBuffer), c.file)) {
            c.position = nullptr;
            return nullptr;
        }
        // Blank and comment lines count too, so the number matches the position in the file.
        ++c.lineNumber;
        char *p = c.line;
        while (IsBlank(*p))
            ++p;
        if (!*p || *p == '\n' || *p == '#')
            continue;
        size_t length = std::strlen(p);
        if (length >= 2 && p[length - 2] == '\r' && p[length - 1] == '\n') {
            if (length == 2)
                continue;
            p[length - 2] = '\n';
            p[length - 1] = 0;
        }
        // Tokens are then cut from this same line, writing terminators into the buffer the caller
        // was handed.
        c.position = p;
        return p;
    }
}

// Returns null once at the end of each line, then moves on. For "a, b # c" the calls give "a",
// "b", null, and then the next line's first token.
char *RlConfigReadToken()
{
    ReaderState &r = g_reader;
    if (!r.initialised)
        return nullptr;
    FileRecord &c = *r.current;
    if (!c.position) {
        // A token was handed out and the line is finished: report the line end once, and clear the
        // mark so that the next call reads on.
        if (c.tokenStart) {
            c.tokenStart = nullptr;
            return nullptr;
        }
        if (!RlConfigReadLine())
            return nullptr;
    }
    char *p = c.position;
    char *start = p;
    char *end;
    // A quoted or bracketed token keeps its spaces and commas: "[x y] z" gives "x y", then "z".
    // The first closing mark ends it, so brackets do not nest; without one it runs to the newline.
    if (char closing = Closing(*p)) {
        start = p + 1;
        end = std::strchr(start, closing);
        if (!end)
            end = std::strchr(start, '\n');
    } else {
        end = std::strpbrk(start, " ,\n");
    }
    bool atEnd = !end;
    char *next = nullptr;
    if (end) {
        *end = 0;
        next = end + 1;
        while (IsBlank(*next))
            ++next;
        if (!*next || *next == '\n' || *next == '#')
            atEnd = true;
    }
    c.position = atEnd ? nullptr : next;
    c.tokenStart = start;
    return start;
}

long RlConfigGetLineNumber()
{
    ReaderState &r = g_reader;
    return r.initialised && r.depth > 0 ? r.current->lineNumber : 0;
}

long RlConfigGetLineOffset()
{
    ReaderState &r = g_reader;
    return r.initialised && r.depth > 0 ? r.current->lineOffset : -1;
}
